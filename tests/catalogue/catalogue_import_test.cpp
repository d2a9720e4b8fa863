// Catalogue import: the three kinds of source (dBase through the table layer, Paradox through our
// own reader, CSV price lists), the mapping into the working copy, codes, the price-error rule,
// the emptied stock sheet, and sources that cannot be opened.

#include "catalogue/catalogue_import.h"
#include "catalogue/import_source.h"

#include "data/errors.h"
#include "sheet/sheet_link.h"
#include "support/dbf_builder.h"
#include "support/paradox_builder.h"
#include "support/temp_home.h"

#include <QDir>
#include <gtest/gtest.h>

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace torgal {
namespace {

using namespace catalogue;
using test::DbfBuilder;
using test::DbfField;

// Builds a product row of catcol::Count cells with only code, name and price filled. The default
// price 1,00 is what an untouched old row shows in the price column after an append.
QStringList product(const QString& code, const QString& name, const QString& price = QStringLiteral("1,00")) {
    QStringList t(catcol::Count);
    t[catcol::Code] = code;
    t[catcol::Name] = name;
    t[catcol::Price] = price;
    return t;
}

// Row 0 is the heading and each given row lands one below its index, so the grid always has
// rows.size() + 1 rows.
StringGrid catalogueOf(const QList<QStringList>& rows) {
    StringGrid g;
    shapeCatalogueGrid(g);
    g.setRowCount(int(rows.size()) + 1);
    // The heading is made fixed only when there are products. So in the empty case of the code
    // test, it is importCatalogue itself that must leave fixedRows() at 1.
    if (!rows.isEmpty())
        g.setFixedRows(1);
    for (int r = 0; r < rows.size(); ++r)
        g.setRowTexts(r + 1, rows[r]);
    return g;
}

// Collects one column from row 1 down, leaving out the heading, so results compare directly with
// lists of product values.
QStringList column(const StringGrid& g, int col) {
    QStringList out;
    for (int r = 1; r < g.rowCount(); ++r)
        out << g.cell(col, r);
    return out;
}

QStringList fieldNames(const ImportSource& s) {
    QStringList out;
    for (const SourceField& f : s.fields())
        out << f.name;
    return out;
}

// Keeps only the fields the source marks priceCapable, in the source's own field order, so each
// format's offer of price fields can be checked.
QStringList priceFields(const ImportSource& s) {
    QStringList out;
    for (const SourceField& f : s.fields())
        if (f.priceCapable)
            out << f.name;
    return out;
}

// Builds an ImportMapping in the order name, price, unit, capacity, maker, tag1, tag2. An empty
// text leaves that column unmapped, and an unmapped price gives 0,00 without a price error.
ImportMapping mapping(const QString& name, const QString& price = {}, const QString& unit = {},
                      const QString& capacity = {}, const QString& maker = {}, const QString& tag1 = {},
                      const QString& tag2 = {}) {
    return {name, price, unit, capacity, maker, tag1, tag2};
}

// A supplier's dBase price list: NAIM, CENA N(10,2), ED, EMK, PROIZ, T1, T2, one record per name.
QString priceListDbf(const QString& dir, const QStringList& names, const QStringList& prices = {}) {
    DbfBuilder b;
    b.fields = {{"NAIM", 'C', 30},  {"CENA", 'N', 10, 2}, {"ED", 'C', 6}, {"EMK", 'C', 6},
                {"PROIZ", 'C', 12}, {"T1", 'C', 10},      {"T2", 'C', 10}};
    for (int i = 0; i < names.size(); ++i)
        b.record({names[i], i < prices.size() ? prices[i] : QString::number(i + 1) + ".50", "шт", "0,5л",
                  "Завод " + QString::number(i + 1), "верх" + QString::number(i + 1), "низ" + QString::number(i + 1)});
    // The file is always named price.dbf inside dir, so a second call in the same directory
    // overwrites the first.
    const QString path = QDir(dir).filePath("price.dbf");
    test::writeAll(path, b.build());
    return path;
}

// Names run from Товар 1 to Товар n, the same texts the imported name column is compared with.
QStringList names(int n) {
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << "Товар " + QString::number(i);
    return out;
}

// ---------------------------------------------------------------- sources

TEST(ImportSource, DbaseOffersFloatingAndWholeNumberFieldsForThePrice) {
    test::TempHome home;
    DbfBuilder b;
    b.version = 0x04; // level 7: binary integers, doubles and counters
    b.fields = {{"NAIM", 'C', 10}, {"NUM", 'N', 8, 2}, {"FLT", 'F', 8, 2}, {"LONG", 'I', 4},
                {"DBL", 'O', 8},   {"CNT", '+', 4},    {"DAY", 'D', 8},    {"OK", 'L', 1}};
    test::writeAll(home.file("kinds.dbf"), b.build());
    const auto s = openImportSource(home.file("kinds.dbf"));
    EXPECT_EQ(fieldNames(*s), (QStringList{"NAIM", "NUM", "FLT", "LONG", "DBL", "CNT", "DAY", "OK"}));
    // The numeric, floating, integer and double fields qualify as price fields; the counter, date
    // and logical fields are listed but not offered.
    EXPECT_EQ(priceFields(*s), (QStringList{"NUM", "FLT", "LONG", "DBL"}));
    // A table with fields but no records opens and reports zero records.
    EXPECT_EQ(s->recordCount(), 0);
}

TEST(ImportSource, DbaseReadsTextsAndNumbersOfEveryRecord) {
    test::TempHome home;
    // The second price is blank, which the dBase reader must turn into zero rather than an error.
    const auto s = openImportSource(priceListDbf(home.path(), {"Сок яблочный", "Квас"}, {"12.5", ""}));
    ASSERT_EQ(s->recordCount(), 2);
    // CENA is the second field, index 1, and the padded lower-case name still finds it.
    EXPECT_EQ(s->fieldIndex(" cena "), 1) << "names are found without regard to case and blanks";
    EXPECT_EQ(s->text(0, 0), "Сок яблочный");
    // Record 1, field 3 is EMK, which priceListDbf fills with the same text for every record.
    EXPECT_EQ(s->text(1, 3), "0,5л");
    EXPECT_EQ(double(s->number(0, 1)), 12.5);
    EXPECT_EQ(double(s->number(1, 1)), 0.0) << "a blank number is zero";
}

TEST(ImportSource, ParadoxTableWithWindows1251NamesAndTexts) {
    test::TempHome home;
    // The Cyrillic file name checks that the path, not only the contents, reaches the Paradox
    // reader intact.
    const QString path = home.file("прайс.db");
    test::writePdx(path,
                   {{"Наименование", pxfAlpha, 30},
                    {"Цена", pxfNumber, 8},
                    {"Кол", pxfLong, 4},
                    {"Мал", pxfShort, 2},
                    {"Сумма", pxfCurrency, 8},
                    {"Ед", pxfAlpha, 5}},
                   {{QString("Чай «Грузинский»"), 45.9, 12, 3, 7.5, QString("пачка")},
                    {QString("Хлеб ржаной"), QVariant(), 0, 1, 0.0, QVariant()}});
    const auto s = openImportSource(path);
    EXPECT_EQ(fieldNames(*s), (QStringList{"Наименование", "Цена", "Кол", "Мал", "Сумма", "Ед"}));
    EXPECT_EQ(priceFields(*s), (QStringList{"Цена", "Кол"}))
        << "only floating-point and 32-bit integer fields; money and short fields are neither";
    ASSERT_EQ(s->recordCount(), 2);
    EXPECT_EQ(s->text(0, 0), "Чай «Грузинский»");
    EXPECT_EQ(s->text(0, 5), "пачка");
    // A number field read as text comes out with a decimal comma.
    EXPECT_EQ(s->text(0, 1), "45,9");
    EXPECT_EQ(double(s->number(0, 1)), 45.9);
    // The 32-bit integer field also reads through number(), giving 12.0.
    EXPECT_EQ(double(s->number(0, 2)), 12.0);
    // The second record was written with null values for the price and the unit; they read back as
    // zero and as empty text.
    EXPECT_EQ(s->text(1, 0), "Хлеб ржаной");
    EXPECT_EQ(s->text(1, 5), "");
    EXPECT_EQ(double(s->number(1, 1)), 0.0) << "an empty number is zero";
}

TEST(ImportSource, CsvLayoutIsDetected) {
    const struct {
        const char* bytes;
        char16_t separator;
        bool utf8;
    } cases[] = {
        {"Наименование;Цена\r\nЧай;1,5\r\n", u';', true},
        {"\xCD\xE0\xE8\xEC;\xD6\xE5\xED\xE0\r\n", u';', false}, // "Наим;Цена" in Windows-1251
        {"name,price\nTea,1.5\n", u',', true},
        {"name\tprice\tunit\n", u'\t', true},
        {"\"a;b\",c,d\n", u',', true},    // a separator inside quotes does not count
        {"name;price,old\n", u';', true}, // a tie goes to ';'
        {"name\n", u';', true},           // one column
        {"\xEF\xBB\xBFname;price\n", u';', true},
        // The whole file decides: Cyrillic UTF-8 with one damaged byte stays UTF-8 ...
        {"Наименование;Цена\r\nЧай\xFF;1,5\r\nКвас;2\r\n", u';', true},
        // ... and Windows-1251 whose pair of letters happens to be a UTF-8 sequence stays 1251.
        {"\xD5\xEB\xE5\xE1;\xD6\xE5\xED\xE0\r\n\xD0\xB0\xEA\xE2\xE0\xF1;1\r\n", u';', false},
    };
    for (const auto& c : cases) {
        // Detection works on the raw bytes before any decoding and returns both the separator and
        // whether the bytes are taken as UTF-8.
        const CsvLayout l = detectCsvLayout(QByteArray(c.bytes));
        EXPECT_EQ(l.separator, QChar(c.separator)) << c.bytes;
        EXPECT_EQ(l.utf8, c.utf8) << c.bytes;
    }
}

TEST(ImportSource, CsvWithQuotedFieldsAndLineBreaksInsideQuotes) {
    test::TempHome home;
    test::writeAll(home.file("list.csv"), "\xEF\xBB\xBF"
                                          "name,price,note\r\n"
                                          "\"Tea \"\"Gold\"\"\",1.25,\"two\nlines\"\r\n"
                                          "\r\n"
                                          "Milk,\"2,5\",\r\n"
                                          "Bread,x,\r\n");
    const auto s = openImportSource(home.file("list.csv"));
    EXPECT_EQ(fieldNames(*s), (QStringList{"name", "price", "note"}));
    EXPECT_EQ(priceFields(*s), fieldNames(*s)) << "every column of a list may hold the price";
    ASSERT_EQ(s->recordCount(), 3) << "the empty line is no record";
    EXPECT_EQ(s->text(0, 0), "Tea \"Gold\"");
    EXPECT_EQ(s->text(0, 2), "two lines") << "a line break inside a name is a space";
    EXPECT_EQ(double(s->number(0, 1)), 1.25);
    EXPECT_EQ(double(s->number(1, 1)), 2.5) << "decimal comma";
    EXPECT_EQ(s->text(1, 2), "");
    // Opening did not fail on the unreadable x. Conversion happens only when number() is called
    // for that record, and only then does it throw.
    EXPECT_THROW(s->number(2, 1), ConversionError);
}

TEST(ImportSource, CsvRowsOfAnotherWidthAreRefusedWithTheirLine) {
    test::TempHome home;
    const struct {
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"name,price\r\nTea,38\r\nBread,38,50\r\n", "в строке 3 полей 3, а в заголовке 2"},
        {"name;price\n\"two\nlines\";1\nMilk\n", "в строке 4 полей 1, а в заголовке 2"},
        {cp1251::encode(u"Товар;Цена\r\nХлеб\r\n"), "в строке 2 полей 1, а в заголовке 2"},
    };
    for (const auto& c : cases) {
        // Each case overwrites the same file, so the path expected in the message is the same
        // every time.
        test::writeAll(home.file("list.csv"), c.bytes);
        try {
            openImportSource(home.file("list.csv"));
            ADD_FAILURE() << c.bytes.toStdString() << " opened";
        } catch (const FileError& e) {
            // The message must carry the file line, both field counts, the file path and a mention
            // of the encoding.
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.says))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(home.file("list.csv"))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains("кодировка")) << e.text().toStdString();
        }
    }
}

TEST(ImportSource, CsvNulAndLineBreaksInsideANameBecomeSpaces) {
    test::TempHome home;
    // The explicit length 26 keeps the embedded NUL byte, where a plain C string literal would
    // end.
    test::writeAll(home.file("list.csv"), QByteArray("name;price\r\n\"a\r\nb\rc\0d\";1\r\n", 26));
    const auto s = openImportSource(home.file("list.csv"));
    ASSERT_EQ(s->recordCount(), 1);
    // CR LF, a lone CR and a NUL inside the quoted name each become a single space.
    EXPECT_EQ(s->text(0, 0), "a b c d");
    EXPECT_EQ(s->where(0), "строка 2");
}

// Damaged UTF-8 beside a separator or a quote becomes replacement characters (one per byte) in its
// own field: the separators and quotes around it still split the line.
TEST(ImportSource, CsvDamagedUtf8StaysInItsField) {
    test::TempHome home;
    test::writeAll(home.file("list.csv"), "Наименование;Цена;Ед\r\n"
                                          "Ча\xD0;1;\xE2\x82\r\n"
                                          "\"\xE2\x82\";2;шт\r\n"
                                          "\xFF\"\xD0\";3;\"\xD0\"\"\"\r\n");
    const auto s = openImportSource(home.file("list.csv"));
    ASSERT_EQ(s->recordCount(), 3);
    const QString bad(QChar(0xFFFD));
    const QStringList expected[] = {
        {"Ча" + bad, "1", bad + bad}, {bad + bad, "2", "шт"}, {bad + "\"" + bad + "\"", "3", bad + "\""}};
    for (int r = 0; r < 3; ++r)
        for (int f = 0; f < 3; ++f)
            EXPECT_EQ(s->text(r, f), expected[r][f]) << "record " << r << " field " << f;
}

TEST(ImportSource, CsvSplittingRules) {
    const struct {
        QString text;
        QList<QStringList> rows;
        QList<int> lines;
    } cases[] = {
        {"a;b", {{"a", "b"}}, {1}},                                // no line break at the end
        {"a;\n;\n", {{"a", ""}, {"", ""}}, {1, 2}},                // a lone separator is a row
        {"ab\"c\";d\n", {{"ab\"c\"", "d"}}, {1}},                  // quotes inside a field are text
        {"\"a\"b\"c\";d\n", {{"ab\"c\"", "d"}}, {1}},              // text after a closing quote
        {"\"\";\"\"\"\"\n", {{"", "\""}}, {1}},                    // empty quoted, a doubled quote
        {"x\ry\r\n\r\nz", {{"x"}, {"y"}, {"z"}}, {1, 2, 4}},       // every kind of line end
        {QString::fromUtf8("p\0q;r", 5), {{"p q", "r"}}, {1}},     // NUL outside quotes
        {"\"a\nb\";c\nd;e\n", {{"a b", "c"}, {"d", "e"}}, {1, 3}}, // the row after a break in quotes
        {"\"open;x\n", {{"open;x "}}, {1}},                        // an unclosed quote runs to the end
        {"", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QList<int> lines;
        EXPECT_EQ(parseCsv(c.text, u';', &lines), c.rows);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(ImportSource, SourcesThatCannotBeOpenedNameTheFile) {
    test::TempHome home;
    // A four-byte file is too short to hold a dBase header.
    test::writeAll(home.file("short.dbf"), QByteArray("\x03\x63\x01\x01", 4));
    // Three hundred bytes of x make a .db file with no readable Paradox header.
    test::writeAll(home.file("junk.db"), QByteArray(300, 'x'));
    test::writeAll(home.file("empty.csv"), QByteArray());
    // This content would parse as CSV, as the splitting cases show, so only its .txt name sets it
    // apart.
    test::writeAll(home.file("list.txt"), "a;b\n");
    for (const char* name : {"missing.dbf", "short.dbf", "junk.db", "empty.csv", "list.txt"}) {
        const QString path = home.file(name);
        try {
            openImportSource(path);
            ADD_FAILURE() << name << " opened";
        } catch (const Error& e) {
            EXPECT_TRUE(e.text().contains(path)) << e.text().toStdString();
        }
    }
}

// ---------------------------------------------------------------- import

TEST(CatalogueImport, CodesContinueAfterTheLastRowOrFrom1002) {
    test::TempHome home;
    const auto source = openImportSource(priceListDbf(home.path(), names(3)));
    const struct {
        QList<QStringList> products;
        QStringList codes; // of the imported rows
    } cases[] = {
        {{product("12", "Соль"), product("57", "Сахар")}, {"58", "59", "60"}},
        {{}, {"1002", "1003", "1004"}}, // the heading is the last row: row count 1 + 1000 + 1
        {{product("3", "Соль"), product("", "Сахар")}, {"1004", "1005", "1006"}},
    };
    // When the last row holds a number, the codes go on from it, so 57 gives 58. Otherwise they
    // start at the row count plus 1001. The empty grid has one row and starts at 1002. The grid
    // whose last code is empty has three rows and starts at 1004, even though an earlier row holds
    // 3.
    for (const auto& c : cases) {
        StringGrid g = catalogueOf(c.products);
        const ImportResult r = importCatalogue(g, *source, mapping("NAIM", "CENA"), ImportMode::Append);
        const int old = int(c.products.size());
        // The grid holds the heading, the old products and the three new ones.
        ASSERT_EQ(g.rowCount(), old + 4);
        EXPECT_EQ(column(g, catcol::Code).mid(old), c.codes);
        EXPECT_EQ(column(g, catcol::Name).mid(old), names(3));
        QStringList oldNames;
        for (const QStringList& p : c.products)
            oldNames << p[catcol::Name];
        EXPECT_EQ(column(g, catcol::Name).mid(0, old), oldNames) << "the products before stay";
        EXPECT_EQ(r.rows, 3);
        // firstCode is the code of the first imported row, compared as text with the expected
        // code.
        EXPECT_EQ(QString::number(r.firstCode), c.codes.first());
        // The heading is fixed after the import, also in the empty case where catalogueOf set no
        // fixed row.
        EXPECT_EQ(g.fixedRows(), 1);
    }
}

TEST(CatalogueImport, ReplaceLeavesTheRecordsAloneWithCodesFromOne) {
    test::TempHome home;
    // Ten records replace twenty-five old products, whose codes (multiples of three) must not leak
    // into the new numbering.
    const auto source = openImportSource(priceListDbf(home.path(), names(10)));
    QList<QStringList> old;
    for (int i = 1; i <= 25; ++i)
        old << product(QString::number(i * 3), "Старый " + QString::number(i));
    StringGrid g = catalogueOf(old);
    const ImportResult r =
        importCatalogue(g, *source, mapping("NAIM", "CENA", "ED", "EMK", "PROIZ", "T1", "T2"), ImportMode::Replace);
    EXPECT_FALSE(r.priceError);
    // After a replace, only the heading and the ten imported rows remain.
    ASSERT_EQ(g.rowCount(), 11);
    QStringList codes;
    for (int i = 1; i <= 10; ++i)
        codes << QString::number(i);
    EXPECT_EQ(column(g, catcol::Code), codes);
    EXPECT_EQ(column(g, catcol::Name), names(10));
    // Every mapped field in its column; the mark, the extra price, the flag and the barcodes
    // (none mapped) stay empty.
    EXPECT_EQ(g.rowTexts(4),
              (QStringList{"4", "Товар 4", "", "4,50", "верх4", "низ4", "шт", "0,5л", "Завод 4", "", "", "", ""}));
}

TEST(CatalogueImport, PriceIsFixedWithTwoDecimalsAndAnUnreadableOneBecomesZero) {
    test::TempHome home;
    DbfBuilder b;
    // CENA has three decimals, so the two-decimal form in the grid needs rounding.
    b.fields = {{"NAIM", 'C', 10}, {"CENA", 'N', 12, 3}, {"TXT", 'C', 8}};
    b.record({"a", "12.5", "7,25"})
        .record({"b", "1234567.891", "abc"})
        .rawRecord(" c" + QByteArray(9, ' ') + "##garbage##!" + QByteArray(8, ' ')) // a price that is no number
        .record({"d", "", ""});
    test::writeAll(home.file("p.dbf"), b.build());
    const auto source = openImportSource(home.file("p.dbf"));

    StringGrid g = catalogueOf({});
    ImportResult r = importCatalogue(g, *source, mapping("NAIM", "CENA"), ImportMode::Replace);
    // The unreadable price and the blank one both end as 0,00. The CSV test with a blank price
    // shows a blank raises no error, so priceError here comes from the unreadable one, and the
    // import still fills every row.
    EXPECT_EQ(column(g, catcol::Price), (QStringList{"12,50", "1234567,90", "0,00", "0,00"}));
    EXPECT_TRUE(r.priceError);
    EXPECT_EQ(column(g, catcol::Name), (QStringList{"a", "b", "c", "d"})) << "the import completes";

    // A text field named as the price is read as a number too.
    r = importCatalogue(g, *source, mapping("NAIM", "TXT"), ImportMode::Replace);
    // TXT is a character field. 7,25 reads with its decimal comma, while abc becomes 0,00 and sets
    // the error flag.
    EXPECT_EQ(column(g, catcol::Price), (QStringList{"7,25", "0,00", "0,00", "0,00"}));
    EXPECT_TRUE(r.priceError);

    // Without a price field every price is 0,00, and that is no error.
    r = importCatalogue(g, *source, mapping("NAIM"), ImportMode::Replace);
    EXPECT_EQ(column(g, catcol::Price), (QStringList{"0,00", "0,00", "0,00", "0,00"}));
    EXPECT_FALSE(r.priceError);
}

TEST(CatalogueImport, ASourceThatFailsHalfWayLeavesTheCatalogueAsItWas) {
    test::TempHome home;
    DbfBuilder b;
    b.fields = {{"NAIM", 'C', 10}, {"KOL", 'N', 5}};
    // The second record's KOL bytes are no number, so reading it for the unit fails partway
    // through the source, after record 1 was read.
    b.record({"a", "1"}).rawRecord(" b         x?x!x");
    test::writeAll(home.file("bad.dbf"), b.build());
    const auto source = openImportSource(home.file("bad.dbf"));
    const StringGrid before = catalogueOf({product("1", "Соль"), product("2", "Сахар")});
    for (ImportMode mode : {ImportMode::Append, ImportMode::Replace}) {
        // Each mode starts from its own copy of the same grid.
        StringGrid g = before;
        // Unlike an unreadable price, which becomes 0,00 with a flag, a failing read of another
        // mapped field escapes as ConversionError.
        EXPECT_THROW(importCatalogue(g, *source, mapping("NAIM", {}, "KOL"), mode), ConversionError);
        // The row count and the names must be as before in both modes, so nothing of record 1 may
        // remain in the grid.
        EXPECT_EQ(g.rowCount(), 3);
        EXPECT_EQ(column(g, catcol::Name), (QStringList{"Соль", "Сахар"}));
    }
}

TEST(CatalogueImport, WithoutANameFieldNothingChanges) {
    test::TempHome home;
    const auto source = openImportSource(priceListDbf(home.path(), names(2)));
    // An empty field name and a name the source lacks are refused alike.
    for (const QString& name : {QString(), QStringLiteral("NONE")}) {
        StringGrid g = catalogueOf({product("1", "Соль")});
        try {
            importCatalogue(g, *source, mapping(name, "CENA"), ImportMode::Replace);
            ADD_FAILURE() << "imported without a name field";
        } catch (const TableError& e) {
            EXPECT_EQ(e.text(), "Не выбрано поле для наименования товара!!!");
        }
        // The refusal comes before any row is touched, even in Replace mode.
        EXPECT_EQ(column(g, catcol::Name), QStringList{"Соль"});
    }
}

TEST(CatalogueImport, Windows1251CsvWithSemicolonsAndAQuotedNameHoldingOne) {
    test::TempHome home;
    // The text is written in Windows-1251 with semicolons. The quoted first name holds a semicolon
    // and doubled quotes, the second price uses a decimal point, and the third price is empty.
    const QString text = "Наименование;Цена;Производитель\r\n"
                         "\"Конфеты \"\"Мишка\"\"; 200 г\";85,40;Красный Октябрь\r\n"
                         "Вода минеральная;32.5;\r\n"
                         "Печенье;;Большевик\r\n";
    test::writeAll(home.file("прайс.csv"), cp1251::encode(text));
    const auto source = openImportSource(home.file("прайс.csv"));
    StringGrid g = catalogueOf({product("57", "Соль")});
    const ImportResult r =
        importCatalogue(g, *source, mapping("Наименование", "Цена", {}, {}, "Производитель"), ImportMode::Append);
    // An empty price is no price error.
    EXPECT_FALSE(r.priceError);
    EXPECT_EQ(column(g, catcol::Code), (QStringList{"57", "58", "59", "60"}));
    EXPECT_EQ(column(g, catcol::Name),
              (QStringList{"Соль", "Конфеты \"Мишка\"; 200 г", "Вода минеральная", "Печенье"}));
    // 32.5 with a decimal point becomes 32,50, and the old row keeps the default 1,00 from
    // product().
    EXPECT_EQ(column(g, catcol::Price), (QStringList{"1,00", "85,40", "32,50", "0,00"}));
    // The maker column is empty for the old row and for the record whose maker field is empty.
    EXPECT_EQ(column(g, catcol::Maker), (QStringList{"", "Красный Октябрь", "", "Большевик"}));
}

TEST(CatalogueImport, ParadoxTableImportsCyrillicTexts) {
    test::TempHome home;
    test::writePdx(home.file("TOVAR.DB"),
                   {{"Название", pxfAlpha, 40}, {"Цена", pxfNumber, 8}, {"Изготовитель", pxfAlpha, 20}},
                   {{QString("Молоко «Домик в деревне»"), 64.9, QString("Вимм-Билль-Данн")},
                    {QString("Йогурт"), 31.0, QString("Данон")}});
    const auto source = openImportSource(home.file("TOVAR.DB"));
    StringGrid g = catalogueOf({});
    // Field names given in lower case still find the Paradox fields.
    importCatalogue(g, *source, mapping("название", "цена", {}, {}, "Изготовитель"), ImportMode::Replace);
    EXPECT_EQ(column(g, catcol::Name), (QStringList{"Молоко «Домик в деревне»", "Йогурт"}));
    EXPECT_EQ(column(g, catcol::Price), (QStringList{"64,90", "31,00"}));
    EXPECT_EQ(column(g, catcol::Maker), (QStringList{"Вимм-Билль-Данн", "Данон"}));
}

TEST(CatalogueImport, ReplacingEmptiesTheSheetToOneRow) {
    // Five data rows, each cell numbered r * 100 + c, sit below a heading row.
    StringGrid sheet(sheetcol::Count, 6);
    sheet.setCell(0, 0, "heading");
    for (int r = 1; r < 6; ++r)
        for (int c = 0; c < sheetcol::Count; ++c)
            sheet.setCell(c, r, QString::number(r * 100 + c));
    emptySheetForImport(sheet);
    ASSERT_EQ(sheet.rowCount(), 2);
    // The one row left has every cell 0 except the name, which is ***.
    QStringList expected(sheetcol::Count, QStringLiteral("0"));
    expected[sheetcol::Name] = "***";
    EXPECT_EQ(sheet.rowTexts(1), expected);
    // The heading row keeps its text.
    EXPECT_EQ(sheet.cell(0, 0), "heading");
}

} // namespace
} // namespace torgal
