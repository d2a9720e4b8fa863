// The Paradox reader: every field kind the import offers, tables spread over several blocks, and
// damaged tables, which are refused quickly with a message naming the file and what is wrong.

#include "data/errors.h"
#include "data/paradox_table.h"
#include "support/paradox_builder.h"
#include "support/temp_home.h"

#include <QDate>
#include <QElapsedTimer>
#include <QTime>

#include <gtest/gtest.h>

#include <functional>

namespace torgal {
namespace {

using test::PxFieldSpec;

const std::vector<PxFieldSpec> kAllKinds = {
    {"Имя", pxfAlpha, 20},      {"Кол", pxfLong, 4},  {"Мал", pxfShort, 2},        {"Цена", pxfNumber, 8},
    {"Деньги", pxfCurrency, 8}, {"Дата", pxfDate, 4}, {"Есть", pxfLogical, 1},     {"Время", pxfTime, 4},
    {"Счет", pxfAutoInc, 4},    {"Точно", pxfBCD, 2}, {"Заметка", pxfMemoBLOb, 10}};

TEST(ParadoxTable, ReadsEveryFieldKindWithEmptyValuesEmpty) {
    const QByteArray bytes = test::paradoxBytes(
        kAllKinds, {{QString("Квас «Хлебный»"), -2147483647, -32767, -12.25, 7.5, QDate(2024, 3, 5), true,
                     13 * 3600000 + 5 * 60000 + 9000, 17, QString("-1234.50"), QVariant()},
                    {QString("Чай"), 0, 0, 0.0, QVariant(), QDate(1, 1, 1), false, 0, 1, QString("0.05"), QVariant()},
                    {}});
    const ParadoxTable t = ParadoxTable::parse(bytes, "прайс.db");
    QStringList names;
    for (const ParadoxField& f : t.fields())
        names << f.name;
    EXPECT_EQ(names, (QStringList{"Имя", "Кол", "Мал", "Цена", "Деньги", "Дата", "Есть", "Время", "Счет", "Точно",
                                  "Заметка"}));
    ASSERT_EQ(t.recordCount(), 3);

    const QVariantList first = {
        QString("Квас «Хлебный»"), qint64(-2147483647), qint64(-32767),      -12.25,    7.5, QDate(2024, 3, 5), true,
        QTime(13, 5, 9),           qint64(17),          QString("-1234.50"), QVariant()};
    const QVariantList second = {QString("Чай"), qint64(0),       qint64(0), 0.0,
                                 QVariant(),     QDate(1, 1, 1),  false,     QTime(0, 0),
                                 qint64(1),      QString("0.05"), QVariant()};
    for (int f = 0; f < int(kAllKinds.size()); ++f) {
        SCOPED_TRACE(kAllKinds[size_t(f)].name.toStdString());
        EXPECT_EQ(t.value(0, f), first[f]);
        EXPECT_EQ(t.value(1, f), second[f]);
        // An empty field is empty, whatever its kind (an alpha field is an empty text).
        if (kAllKinds[size_t(f)].type == pxfAlpha)
            EXPECT_EQ(t.value(2, f), QVariant(QString()));
        else
            EXPECT_FALSE(t.value(2, f).isValid()) << t.value(2, f).toString().toStdString();
    }
}

TEST(ParadoxTable, FollowsTheBlockChainInOrder) {
    std::vector<std::vector<QVariant>> records;
    for (int i = 0; i < 7; ++i)
        records.push_back({QString("Товар %1").arg(i), i * 10});
    const ParadoxTable t =
        ParadoxTable::parse(test::paradoxBytes({{"N", pxfAlpha, 10}, {"K", pxfLong, 4}}, records, 2), "t.db");
    ASSERT_EQ(t.recordCount(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(t.value(i, 0).toString(), QString("Товар %1").arg(i));
        EXPECT_EQ(t.value(i, 1).toLongLong(), i * 10);
    }
}

void put16(QByteArray& b, int at, int v) { test::putLE16(b, at, v); }

struct Damage {
    const char* what;
    std::function<void(QByteArray&)> apply;
    const char* says; // a piece of the message
};

TEST(ParadoxTable, DamagedTablesAreRefusedQuicklyNamingTheFileAndTheFault) {
    constexpr int kBlockStart = 0x800;
    const std::vector<Damage> cases = {
        {"a data block names itself as the next one", [](QByteArray& b) { put16(b, kBlockStart + 0x800, 2); },
         "замкнута на блоке 2"},
        {"a chain back to the first block", [](QByteArray& b) { put16(b, kBlockStart + 0x1000, 1); },
         "замкнута на блоке 1"},
        {"a record count of 0x7fffffff", [](QByteArray& b) { test::putLE32(b, 0x06, 0x7fffffff); },
         "в заголовке 2147483647 записей"},
        {"fewer records in the header than in the blocks", [](QByteArray& b) { test::putLE32(b, 0x06, 3); },
         "больше записей"},
        {"more records in the header than in the blocks", [](QByteArray& b) { test::putLE32(b, 0x06, 6); },
         "в блоках данных 5"},
        {"the next block beyond the file", [](QByteArray& b) { put16(b, kBlockStart, 999); }, "за концом файла"},
        {"a header longer than the file", [](QByteArray& b) { put16(b, 0x02, 0xF000); }, "длина заголовка"},
        {"the field sizes not adding up to the record", [](QByteArray& b) { put16(b, 0x00, 15); }, "не совпадает"},
        {"a field of an unknown kind", [](QByteArray& b) { b[0x78] = char(0x42); }, "неизвестного типа"},
        {"a long field four bytes too wide", [](QByteArray& b) { b[0x7B] = 8; }, "неверная длина"},
        {"no end to a field name",
         [](QByteArray& b) {
             const int names = 0x78 + 2 * 2 + 4 + 4 * 2 + 261; // the header of two fields
             b.replace(names, 0x800 - names, QByteArray(0x800 - names, 'x'));
         },
         "имя поля"},
        {"a block's last-record offset past the block", [](QByteArray& b) { put16(b, kBlockStart + 4, 0x7F0); },
         "число записей в блоке 1"},
        {"a password", [](QByteArray& b) { test::putLE32(b, 0x5C, 0x1234); }, "паролем"},
        {"an index file", [](QByteArray& b) { b[0x04] = 1; }, "не является таблицей"},
        {"cut inside the header", [](QByteArray& b) { b.truncate(0x40); }, "короче заголовка"},
        {"cut inside the last block", [](QByteArray& b) { b.truncate(0x800 + 0x1000 + 10); }, "обрезан"},
    };
    std::vector<std::vector<QVariant>> records;
    for (int i = 0; i < 5; ++i)
        records.push_back({QString("Т%1").arg(i), i});
    const QByteArray good = test::paradoxBytes({{"N", pxfAlpha, 10}, {"K", pxfLong, 4}}, records, 2);
    ASSERT_NO_THROW(ParadoxTable::parse(good, "t.db"));
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = good;
        c.apply(bytes);
        QElapsedTimer clock;
        clock.start();
        try {
            ParadoxTable::parse(bytes, "/склад/прайс.db");
            ADD_FAILURE() << "read without a complaint";
        } catch (const TableError& e) {
            EXPECT_TRUE(e.text().contains("/склад/прайс.db")) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.says))) << e.text().toStdString();
        }
        EXPECT_LT(clock.elapsed(), 1000);
    }
}

TEST(ParadoxTable, FileErrorsNameTheFile) {
    test::TempHome home;
    EXPECT_THROW(
        {
            try {
                ParadoxTable::read(home.file("нет.db"));
            } catch (const TableError& e) {
                EXPECT_TRUE(e.text().contains("нет.db")) << e.text().toStdString();
                throw;
            }
        },
        TableError);
}

} // namespace
} // namespace torgal
