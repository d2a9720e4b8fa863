// torgal-base html --catalogue and torgal-base import, as a nightly script runs them.

#include "catalogue/catalogue_csv.h"
#include "catalogue/catalogue_html.h"
#include "catalogue/catalogue_table.h"
#include "data/atomic_file.h"
#include "data/base_tables.h"
#include "data/clock.h"
#include "data/codec.h"
#include "data/dbf_table.h"
#include "data/locations.h"
#include "print/print_params.h"
#include "support/dbf_builder.h"
#include "support/paradox_builder.h"
#include "support/temp_home.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <cstring>
#include <gtest/gtest.h>

// Lets gtest show QString values in its failure messages as quoted text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace torgal {
namespace {

struct ToolResult {
    int code;
    QString err;
};

// Keeps only the exit code and stderr, because that is where the tool writes its messages. It runs
// the tool in the test's temporary home and waits up to 60 seconds, like torgalBase in the barcode
// tests.
ToolResult torgalBase(const QStringList& args, const QString& home) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TORGAL_HOME", home);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TORGAL_BINARY_DIR "/tools/torgal-base"), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

// Walks the table from first to eof and joins each record's named fields, as text, with single
// blanks. For example, fields KOD and NAIM give lines such as "1 А". An empty table gives an empty
// list.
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
    // The output is named without an extension; the page is read back as shop.html.
    const ToolResult r = torgalBase({"html", base, "--catalogue", home.file("shop")}, home.path());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QByteArray page = test::readAll(home.file("shop.html"));
    // The page is Windows-1251 text with CRLF line ends.
    const QStringList lines = cp1251::decode(page).split("\r\n");
    EXPECT_EQ(lines.value(0), "<html>");
    // Every product of SPR once, numbered in order.
    const int products = records(base, tables::kCatalogue, {"NAIM"}).size();
    // There is one <tr> per product plus two more. The cell with the last number is present and
    // the one after it is absent, so the numbering stops at exactly the product count.
    EXPECT_EQ(lines.count("<tr>"), 2 + products);
    EXPECT_TRUE(
        lines.contains(QString("<td width=\"20\" height=\"15\"><font size=\"1\">%1</font></td>").arg(products)));
    EXPECT_FALSE(
        lines.contains(QString("<td width=\"20\" height=\"15\"><font size=\"1\">%1</font></td>").arg(products + 1)));
}

TEST_F(CatalogueCommands, ImportAppendsFromACsvList) {
    // The first name is quoted because it holds the separator. The two prices use a comma and a
    // dot as their decimal marks.
    const QString list = csv("Наименование;Цена;Ед\r\n\"Конфеты; ассорти\";120,5;кг\r\nЧай;45.00;пачка\r\n");
    const QStringList before = records(base, tables::kCatalogue, {"KOD"});
    const ToolResult r =
        torgalBase({"import", base, list, "--append", "--map", "name=Наименование,price=Цена,unit=Ед"}, home.path());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err.trimmed(), "Данные успешно импортированы!");
    const QStringList after = records(base, tables::kCatalogue, {"KOD", "NAIM", "Price", "Kol"});
    ASSERT_EQ(after.size(), before.size() + 2);
    // New products continue from the last existing KOD. If it were 12, they would get 13 and 14.
    // Prices come back with two decimals and a comma: 120,5 gives 120,50 and 45.00 gives 45,00.
    const qint64 last = before.last().toLongLong();
    EXPECT_EQ(after.mid(before.size()), (QStringList{QString("%1 Конфеты; ассорти 120,50 кг").arg(last + 1),
                                                     QString("%1 Чай 45,00 пачка").arg(last + 2)}));
}

TEST_F(CatalogueCommands, ImportReplacesAndEmptiesTheSheet) {
    const QString list = csv("name;price\r\nА;1\r\nБ;x\r\nВ;3\r\n");
    const ToolResult r = torgalBase({"import", base, list, "--replace", "--map", "name=name,price=price"}, home.path());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The non-numeric price x does not fail the import, which exits 0. It warns, stores 0,00 for
    // Б, and --replace numbers the products from 1.
    EXPECT_EQ(r.err.trimmed(), "Данные импортированы.\nОбнаружена ошибка при копировании цен!!!");
    EXPECT_EQ(records(base, tables::kCatalogue, {"KOD", "NAIM", "Price"}),
              (QStringList{"1 А 1,00", "2 Б 0,00", "3 В 3,00"}));
    // Replacing also empties the sheet down to one "***" record with KOD 0.
    EXPECT_EQ(records(base, tables::kSheet, {"TNaim", "KOD"}), QStringList{"*** 0"});
}

TEST_F(CatalogueCommands, ImportErrorsLeaveTheBaseAlone) {
    const QString list = csv("name;price\r\nА;1\r\n");
    const QByteArray spr = test::readAll(DbfTable::resolve(base, tables::kCatalogue));
    const QByteArray sheet = test::readAll(DbfTable::resolve(base, tables::kSheet));
    // Code 1 covers a bad field map, a missing list and a missing base. Code 2 covers usage
    // errors: no mode, both modes, or an unknown map key.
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
    // All cases run against the same base, and the base is compared once after the last one, so no
    // failing case may touch it.
    for (const auto& c : cases) {
        const ToolResult r = torgalBase(c.args, home.path());
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }
    EXPECT_EQ(test::readAll(DbfTable::resolve(base, tables::kCatalogue)), spr);
    EXPECT_EQ(test::readAll(DbfTable::resolve(base, tables::kSheet)), sheet);
}

// The damaged Paradox tables that hung the import or gave wrong prices: each answers within
// seconds, in Russian, naming the file, and the base stays as it was.
TEST_F(CatalogueCommands, DamagedParadoxTablesAreRefusedQuicklyAndTheBaseStays) {
    std::vector<std::vector<QVariant>> records;
    for (int i = 0; i < 5; ++i)
        records.push_back({QString("Товар %1").arg(i), 10 * i});
    const QByteArray good = test::paradoxBytes({{"Имя", pxfAlpha, 20}, {"Цена", pxfLong, 4}}, records, 2);
    QByteArray selfChain = good; // block 2 names itself as the next one
    test::putLE16(selfChain, 0x800 + 0x800, 2);
    QByteArray hugeCount = good; // a record count of 0x7fffffff
    test::putLE32(hugeCount, 0x06, 0x7fffffff);
    const QByteArray spr = test::readAll(DbfTable::resolve(base, tables::kCatalogue));
    const QByteArray sheet = test::readAll(DbfTable::resolve(base, tables::kSheet));
    // Each entry gives a file name, its damaged bytes and a word the error must contain.
    for (const auto& [name, bytes, says] :
         {std::tuple{"цепочка.db", selfChain, "замкнута"}, std::tuple{"счетчик.db", hugeCount, "2147483647"}}) {
        const QString path = home.file(QString::fromUtf8(name));
        test::writeAll(path, bytes);
        QElapsedTimer clock;
        clock.start();
        const ToolResult r =
            torgalBase({"import", base, path, "--replace", "--map", "name=Имя,price=Цена"}, home.path());
        // Ten seconds is the bound for "quickly". A run that hangs would instead hit torgalBase's
        // 60-second wait.
        EXPECT_LT(clock.elapsed(), 10000) << name;
        EXPECT_EQ(r.code, 1) << name;
        EXPECT_TRUE(r.err.contains(path)) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(says))) << r.err.toStdString();
        // The message must not contain the raw text of an allocation failure or of the Paradox
        // library.
        EXPECT_FALSE(r.err.contains("bad_alloc") || r.err.contains("PX_")) << r.err.toStdString();
    }
    EXPECT_EQ(test::readAll(DbfTable::resolve(base, tables::kCatalogue)), spr);
    EXPECT_EQ(test::readAll(DbfTable::resolve(base, tables::kSheet)), sheet);
}

TEST_F(CatalogueCommands, AnEmptyParadoxNumberImportsAsNoPrice) {
    const QString path = home.file("прайс.db");
    // The null QVariant leaves Квас without a price, and the import turns that into 0,00 rather
    // than an error.
    test::writePdx(path, {{"Имя", pxfAlpha, 20}, {"Цена", pxfLong, 4}},
                   {{QString("Квас"), QVariant()}, {QString("Чай"), 45}});
    const ToolResult r = torgalBase({"import", base, path, "--replace", "--map", "name=Имя,price=Цена"}, home.path());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Данные успешно импортированы!")) << r.err.toStdString();
    EXPECT_EQ(records(base, tables::kCatalogue, {"NAIM", "Price"}), (QStringList{"Квас 0,00", "Чай 45,00"}));
}

// What a killed command left: the next command that writes the base puts back the old files of
// an interrupted group and removes the temporary files, as the program's opening does.
TEST_F(CatalogueCommands, WritingCommandsRecoverTheBaseFirst) {
    const QString sprPath = DbfTable::resolve(base, tables::kCatalogue);
    const QString sprName = QFileInfo(sprPath).fileName();
    const QStringList oldNames = records(base, tables::kCatalogue, {"NAIM"});
    // A group killed after replacing SPR.DBF: the record names the kept old file.
    const QString keptName = "." + sprName + ".k1ll3d.tmp";
    ASSERT_TRUE(QFile::copy(sprPath, QDir(base).filePath(keptName)));
    test::writeAll(sprPath, QByteArray("garbage of a half-done group"));
    test::writeAll(QDir(base).filePath(FileGroup::kRecordName),
                   ("torgal-group 1\n" + keptName + "\t" + sprName + "\n").toUtf8());
    // A stray temporary file that the record does not name, which must still be removed.
    test::writeAll(QDir(base).filePath(".1.DBF.abc123.tmp"), QByteArray(1000, 'x'));

    // The import is an appending one, so the recovery must run before it reads the catalogue.
    const ToolResult r =
        torgalBase({"import", base, csv("Имя\r\nКвас\r\n"), "--append", "--map", "name=Имя"}, home.path());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // QDir::Hidden is needed because the temporary files and possibly the record start with a dot.
    const QStringList left = QDir(base).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& f : left)
        EXPECT_FALSE(f.endsWith(".tmp") || f == FileGroup::kRecordName) << f.toStdString();
    // The old catalogue came back before the import added its product to it.
    EXPECT_EQ(records(base, tables::kCatalogue, {"NAIM"}), oldNames + QStringList{"Квас"});
}

// Replacing does not read the old products, so a catalogue whose records are damaged can still
// be replaced; appending to it is refused with the base left as it was.
TEST_F(CatalogueCommands, ReplacingImportOverACatalogueWithDamagedRecords) {
    const QString sprPath = DbfTable::resolve(base, tables::kCatalogue);
    QByteArray bytes = test::readAll(sprPath);
    // The DBF header length is the little-endian 16-bit value at bytes 8 and 9. Records start
    // right after the header, and their first byte is the deletion flag.
    const int headerLength = quint8(bytes[8]) | quint8(bytes[9]) << 8;
    std::memcpy(bytes.data() + headerLength + 1 + 20, "       abc", 10); // KOD of the first record
    test::writeAll(sprPath, bytes);
    const QString list = csv("Имя;Цена\r\nКвас;12\r\nЧай;7,5\r\n");

    // Appending has to read the damaged KOD to number the new products, so it fails and leaves the
    // file unchanged byte for byte.
    ToolResult r = torgalBase({"import", base, list, "--append", "--map", "name=Имя,price=Цена"}, home.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(test::readAll(sprPath), bytes);

    // The same base and list with --replace succeeds without reading the old records.
    r = torgalBase({"import", base, list, "--replace", "--map", "name=Имя,price=Цена"}, home.path());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(records(base, tables::kCatalogue, {"KOD", "NAIM", "Price"}), (QStringList{"1 Квас 12,00", "2 Чай 7,50"}));
    EXPECT_EQ(records(base, tables::kSheet, {"TNaim", "KOD"}), QStringList{"*** 0"});
}

TEST_F(CatalogueCommands, ImportOfACsvSaysWhatIsWrongWithIt) {
    const struct {
        const char* what;
        QByteArray bytes;
        QString map;
        int code;
        QStringList says;
    } cases[] = {
        {"a row wider than the heading",
         cp1251::encode(u"Наименование,Цена\r\nКвас,38\r\nХлеб,38,50\r\n"),
         "name=Наименование,price=Цена",
         1,
         {"в строке 3 полей 3, а в заголовке 2", "кодировка Windows-1251"}},
        {"a row narrower than the heading",
         QByteArray("name;price;unit\nA;1;kg\nB;2\n"),
         "name=name",
         1,
         {"в строке 3 полей 2, а в заголовке 3", "кодировка UTF-8"}},
        {"no name heading",
         QByteArray("Товар;Цена\r\nКвас;1\r\n"),
         "name=Наименование",
         1,
         {"Не выбрано поле для наименования товара!!!", "«Товар», «Цена»", "кодировка UTF-8"}},
        {"one bad byte in UTF-8",
         QByteArray("Товар;Цена\r\nКв\xFFас;1\r\nЧай;2\r\n"),
         "name=Товар,price=Цена",
         0,
         {"строка 2: «Кв\uFFFDас» — знаки вне кодировки Windows-1251"}},
        {"a sign outside Windows-1251 and a long name",
         QByteArray("Товар\r\nЧай ☕\r\n\"") + QByteArray(85, 'A') + "\"\r\n",
         "name=Товар",
         0,
         {"строка 2: «Чай ☕» — знаки вне кодировки", "строка 3: «" + QString(85, 'A') + "» — длиннее 80 знаков"}},
    };
    // Every case overwrites the same list.csv and uses --append. Cases that exit 0 therefore add
    // products to the shared base. SCOPED_TRACE names the case in any failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = home.file("list.csv");
        test::writeAll(path, c.bytes);
        const ToolResult r = torgalBase({"import", base, path, "--append", "--map", c.map}, home.path());
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        for (const QString& piece : c.says)
            EXPECT_TRUE(r.err.contains(piece)) << r.err.toStdString() << "\nwanted: " << piece.toStdString();
    }
}

// The first product's name is changed in place and posted, then the table is closed before the
// tool runs.
TEST_F(CatalogueCommands, CsvWritesTheFilesOfTheWindowsMarkingFormulas) {
    // A product whose name a spreadsheet would run.
    {
        DbfTable spr;
        spr.open(base, tables::kCatalogue);
        spr.first();
        spr.setField("NAIM", QStringLiteral("=HYPERLINK(\"http://x\")"));
        spr.post();
        spr.close();
    }
    const ToolResult r = torgalBase({"csv", base, "--catalogue", home.file("спр")}, home.path());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QByteArray written = test::readAll(home.file("спр.csv"));
    // The formula is written with a leading apostrophe, inside a quoted field whose inner quotes
    // are doubled.
    EXPECT_TRUE(written.contains("\"'=HYPERLINK(\"\"http://x\"\")\"")) << written.left(400).toStdString();

    DbfTable spr;
    spr.open(base, tables::kCatalogue);
    StringGrid grid;
    catalogue::LoadCatalogue(spr, grid);
    const Locations locations(home.path());
    // The whole file must equal what CatalogueCsv makes in process from the same catalogue. The
    // date text comes from the print parameters under the same home and the system clock.
    EXPECT_EQ(written, CatalogueCsv(grid, QString(), loadPrintParams(locations, SystemClock()).dateText()));

    const ToolResult sheet = torgalBase({"csv", base, "--sheet", home.file("day.csv")}, home.path());
    ASSERT_EQ(sheet.code, 0) << sheet.err.toStdString();
    // The sheet CSV starts with the UTF-8 byte order mark.
    EXPECT_TRUE(test::readAll(home.file("day.csv")).startsWith("\xEF\xBB\xBF"));
    // Asking for both tables at once is a usage error, code 2.
    EXPECT_EQ(torgalBase({"csv", base, "--both", home.file("x.csv")}, home.path()).code, 2);
}

TEST_F(CatalogueCommands, NothingInEnglish) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TORGAL_HOME", home.path());
    // With the runtime directory and display variables removed, the PDF is made headless. Any
    // warning the toolkit prints about them, or any other stderr text, fails the test.
    env.remove("XDG_RUNTIME_DIR");
    env.remove("DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TORGAL_BINARY_DIR "/tools/torgal-base"), {"pdf", "--sheet", base, home.file("л.pdf")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
}

} // namespace
} // namespace torgal
