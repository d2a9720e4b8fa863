// torgal-base html --catalogue and torgal-base import, as a nightly script runs them.

#include "catalogue/catalogue_html.h"
#include "catalogue/catalogue_table.h"
#include "data/base_tables.h"
#include "data/codec.h"
#include "data/dbf_table.h"
#include "support/dbf_builder.h"
#include "support/temp_home.h"

#include <QDate>
#include <QProcess>
#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace torgal {
namespace {

struct ToolResult {
    int code;
    QString err;
};

ToolResult torgalBase(const QStringList& args, const QString& home) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TORGAL_HOME", home);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TORGAL_BINARY_DIR "/tools/torgal-base"), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

QStringList records(const QString& dir, const QString& table, const QStringList& fields) {
    DbfTable t;
    t.open(dir, table);
    QStringList out;
    for (t.first(); !t.eof(); t.next()) {
        QStringList parts;
        for (const QString& f : fields)
            parts << t.asString(f);
        out << parts.join(' ');
    }
    return out;
}

struct CatalogueCommands : ::testing::Test {
    test::TempHome home;
    QString base = home.file("base");
    CatalogueCommands() { tables::createDemoBase(base, QDate(2026, 3, 7)); }

    QString csv(const QString& text) {
        const QString path = home.file("price.csv");
        test::writeAll(path, cp1251::encode(text));
        return path;
    }
};

TEST_F(CatalogueCommands, HtmlWritesTheCataloguePage) {
    const ToolResult r = torgalBase({"html", base, "--catalogue", home.file("shop")}, home.path());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QByteArray page = test::readAll(home.file("shop.html"));
    const QStringList lines = cp1251::decode(page).split("\r\n");
    EXPECT_EQ(lines.value(0), "<html>");
    // Every product of SPR once, numbered in order.
    const int products = records(base, tables::kCatalogue, {"NAIM"}).size();
    EXPECT_EQ(lines.count("<tr>"), 2 + products);
    EXPECT_TRUE(
        lines.contains(QString("<td width=\"20\" height=\"15\"><font size=\"1\">%1</font></td>").arg(products)));
    EXPECT_FALSE(
        lines.contains(QString("<td width=\"20\" height=\"15\"><font size=\"1\">%1</font></td>").arg(products + 1)));
}

TEST_F(CatalogueCommands, ImportAppendsFromACsvList) {
    const QString list = csv("Наименование;Цена;Ед\r\n\"Конфеты; ассорти\";120,5;кг\r\nЧай;45.00;пачка\r\n");
    const QStringList before = records(base, tables::kCatalogue, {"KOD"});
    const ToolResult r =
        torgalBase({"import", base, list, "--append", "--map", "name=Наименование,price=Цена,unit=Ед"}, home.path());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err.trimmed(), "Данные успешно импортированы!");
    const QStringList after = records(base, tables::kCatalogue, {"KOD", "NAIM", "Price", "Kol"});
    ASSERT_EQ(after.size(), before.size() + 2);
    const qint64 last = before.last().toLongLong();
    EXPECT_EQ(after.mid(before.size()), (QStringList{QString("%1 Конфеты; ассорти 120,50 кг").arg(last + 1),
                                                     QString("%1 Чай 45,00 пачка").arg(last + 2)}));
}

TEST_F(CatalogueCommands, ImportReplacesAndEmptiesTheSheet) {
    const QString list = csv("name;price\r\nА;1\r\nБ;x\r\nВ;3\r\n");
    const ToolResult r = torgalBase({"import", base, list, "--replace", "--map", "name=name,price=price"}, home.path());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err.trimmed(), "Данные импортированы.\nОбнаружена ошибка при копировании цен!!!");
    EXPECT_EQ(records(base, tables::kCatalogue, {"KOD", "NAIM", "Price"}),
              (QStringList{"1 А 1,00", "2 Б 0,00", "3 В 3,00"}));
    EXPECT_EQ(records(base, tables::kSheet, {"TNaim", "KOD"}), QStringList{"*** 0"});
}

TEST_F(CatalogueCommands, ImportErrorsLeaveTheBaseAlone) {
    const QString list = csv("name;price\r\nА;1\r\n");
    const QByteArray spr = test::readAll(DbfTable::resolve(base, tables::kCatalogue));
    const QByteArray sheet = test::readAll(DbfTable::resolve(base, tables::kSheet));
    const struct {
        QStringList args;
        int code;
        const char* message; // part of the error text
    } cases[] = {
        {{"import", base, list, "--replace", "--map", "name=nope"}, 1, "Не выбрано поле для наименования товара!!!"},
        {{"import", base, home.file("missing.dbf"), "--replace", "--map", "name=name"}, 1, "missing.dbf"},
        {{"import", home.file("nobase"), list, "--replace", "--map", "name=name"}, 1, "nobase"},
        {{"import", base, list, "--map", "name=name"}, 2, "--append|--replace"},
        {{"import", base, list, "--append", "--replace", "--map", "name=name"}, 2, "--append|--replace"},
        {{"import", base, list, "--append", "--map", "title=name"}, 2, "--append|--replace"},
    };
    for (const auto& c : cases) {
        const ToolResult r = torgalBase(c.args, home.path());
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }
    EXPECT_EQ(test::readAll(DbfTable::resolve(base, tables::kCatalogue)), spr);
    EXPECT_EQ(test::readAll(DbfTable::resolve(base, tables::kSheet)), sheet);
}

} // namespace
} // namespace torgal
