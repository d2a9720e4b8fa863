// The catalogue table SPR and its working copy: upgrades of older layouts, loading, saving in
// code order with the production index kept valid, the in-sheet flags, codes, the cell
// normaliser and the three transfers between catalogue and stock sheet.

#include "catalogue/catalogue_table.h"
#include "sheet/recount.h"

#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/errors.h"
#include "data/formats.h"
#include "sheet/sheet_table.h"
#include "support/mdx_check.h"
#include "support/temp_home.h"

#include "support/dbf_builder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace torgal {
namespace {

using test::DbfBuilder;
using test::DbfField;

// Joins a list with semicolons for failure messages about index problems and leftover files.
std::string joined(const QStringList& l) { return l.join(QStringLiteral("; ")).toStdString(); }

// A product row of the working copy: code, name, mark, price (the rest empty unless given).
QStringList product(const QString& code, const QString& name, const QString& price = QString(),
                    const QString& mark = QString()) {
    // Fills code, name, mark and price in a row of catcol::Count cells and leaves the rest empty.
    QStringList t(catcol::Count);
    t[catcol::Code] = code;
    t[catcol::Name] = name;
    t[catcol::Mark] = mark;
    t[catcol::Price] = price;
    return t;
}

StringGrid catalogueOf(const QList<QStringList>& rows) {
    StringGrid g;
    catalogue::shapeCatalogueGrid(g);
    g.setRowCount(int(rows.size()) + 1);
    // Unlike the import test's helper, this one makes the heading row fixed even for an empty
    // catalogue.
    g.setFixedRows(1);
    for (int r = 0; r < rows.size(); ++r)
        g.setRowTexts(r + 1, rows[r]);
    return g;
}

QStringList column(const StringGrid& g, int col) {
    QStringList out;
    for (int r = 1; r < g.rowCount(); ++r)
        out << g.cell(col, r);
    return out;
}

// A sheet grid with rows of (name, code, price); quantities 1, sums empty until recounted.
StringGrid sheetOf(const QList<std::tuple<QString, QString, QString>>& rows) {
    // Each sheet row starts from setEmptyProductRow and then gets the given name, code and price
    // plus an opening quantity of 1. The sums are left to the recount.
    StringGrid g;
    sheet::shapeSheetGrid(g);
    g.setRowCount(int(rows.size()) + 1);
    for (int r = 0; r < rows.size(); ++r) {
        sheet::setEmptyProductRow(g, r + 1);
        g.setCell(sheetcol::Name, r + 1, std::get<0>(rows[r]));
        g.setCell(sheetcol::Code, r + 1, std::get<1>(rows[r]));
        g.setCell(sheetcol::Price, r + 1, std::get<2>(rows[r]));
        g.setCell(sheetcol::OpeningQty, r + 1, QStringLiteral("1"));
    }
    return g;
}

// A sheet link whose recount writes the opening sum (quantity x price) and counts the calls.
struct LinkedSheet {
    // The link stores a pointer to grid and lambdas that capture this, so a LinkedSheet must stay
    // where it was built. A copy would keep driving the original's grid and counters.
    StringGrid grid;
    QList<int> recounted;
    int totals = 0;
    int modified = 0;
    SheetLink link;

    explicit LinkedSheet(StringGrid g) : grid(std::move(g)) {
        link.grid = &grid;
        // Each recount appends its row number and writes OpeningQty times Price, formatted as
        // money, into OpeningSum. Quantity 1 and price 64,40 give 64,40.
        link.recountRow = [this](int row) {
            recounted << row;
            const long double v =
                fmt::toNumber(grid.cell(sheetcol::OpeningQty, row)) * fmt::toNumber(grid.cell(sheetcol::Price, row));
            grid.setCell(sheetcol::OpeningSum, row, fmt::money(v));
        };
        // The totals and modified counters let tests check that each is called once per transfer.
        link.recountTotals = [this] { ++totals; };
        link.setModified = [this] { ++modified; };
    }
};

// ---------------------------------------------------------------- the table on disk

struct OldSpr {
    // Width of NAIM in the old layout. Below 80, the upgrade also widens Label, Price and Naim1.
    int naimWidth;
    bool extraPrice; // the table already has DopPrice
    // Width of NAIM1. The upgrade brings a narrow one to 80 and leaves a wider one alone.
    int naim1Width = 40;
};

// An SPR written the way an older version of the program (or another dBase program) left it.
QByteArray oldSpr(const OldSpr& o, const std::vector<std::vector<QString>>& records) {
    // The old layout has ten fields with upper-case names, numeric RAZD and KOD, and the price
    // stored as text. DOPPRICE, 25 wide, is appended when extraPrice is set.
    DbfBuilder b;
    b.fields = {{"RAZD", 'N', 5},
                {"KOD", 'N', 10},
                {"NAIM", 'C', o.naimWidth},
                {"LABEL", 'C', 10},
                {"NAIM1", 'C', o.naim1Width},
                {"NAIM2", 'C', 40},
                {"KOL", 'C', 20},
                {"EMC", 'C', 20},
                {"MADEIN", 'C', 20},
                {"PRICE", 'C', 20}};
    if (o.extraPrice)
        b.fields.push_back({"DOPPRICE", 'C', 25});
    for (const auto& r : records)
        b.record(r);
    return b.build();
}

QStringList entries(const QString& dir) {
    // Hidden entries are included so that any extra file left by a rebuild is counted too.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

int widthOf(const DbfTable& t, const char* name) {
    // Returns -1 when the field is absent, so a missing field fails the width check instead of
    // indexing out of range.
    const int i = t.fieldIndex(QLatin1StringView(name));
    return i < 0 ? -1 : t.fieldDefs()[i].width;
}

TEST(CatalogueUpgrade, OlderLayoutsAreRebuiltWithTheirRecordsAndAValidIndex) {
    const std::vector<std::vector<QString>> records = {
        {"7", "12", "Чай \"Липовый\"", "2", "Чай", "липовый", "пачка", "100 г", "Фабрика", "45,00"},
        {"0", "3", "Кофе", "", "", "", "банка", "", "", "abc"},
        {"", "40", "Сахар", "1", "", "", "кг", "1 кг", "", "70,50"},
    };
    const struct {
        const char* what;
        OldSpr layout;
        const char* file; // the table's file name in the base
        int dopPrice;     // expected width of DopPrice
        int naim1;        // expected width of Naim1
    } cases[] = {
        {"10 fields, narrow", {40, false}, "SPR.DBF", 30, 80},
        {"10 fields, names already 80 wide", {80, false}, "spr.dbf", 30, 40},
        {"11 fields, narrow; a wider field keeps its width", {40, true, 100}, "SPR.DBF", 25, 100},
    };
    // The expected widths follow these rules. NAIM becomes 80. A narrow NAIM also brings Label to
    // 20, Price to 40 and Naim1 to 80, while an 80-wide NAIM leaves them at 10, 20 and 40.
    // DopPrice is added at 30 or keeps the 25 it had, and a 100-wide Naim1 keeps 100.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempHome home;
        const QString base = home.file("base");
        std::vector<std::vector<QString>> rows = records;
        // The eleven-field layout needs a DopPrice value for each record.
        if (c.layout.extraPrice)
            for (auto& r : rows)
                r.push_back(QStringLiteral("доп"));
        // The case of the file name differs between cases, and the upgrade must keep whichever
        // name the base had.
        test::writeAll(QDir(base).filePath(c.file), oldSpr(c.layout, rows));

        DbfTable spr;
        spr.open(base, tables::kCatalogue);
        StringGrid grid;
        // Loading triggers the upgrade; no separate call is made here.
        catalogue::LoadCatalogue(spr, grid);

        ASSERT_TRUE(spr.isOpen());
        EXPECT_EQ(spr.fieldCount(), 11);
        EXPECT_EQ(widthOf(spr, "NAIM"), 80);
        // widthOf is called with mixed-case names, so the field lookup ignores case.
        EXPECT_EQ(widthOf(spr, "Label"), c.layout.naimWidth < 80 ? 20 : 10);
        EXPECT_EQ(widthOf(spr, "Naim1"), c.naim1);
        EXPECT_EQ(widthOf(spr, "Price"), c.layout.naimWidth < 80 ? 40 : 20);
        EXPECT_EQ(widthOf(spr, "DopPrice"), c.dopPrice);
        ASSERT_EQ(spr.recordCount(), 3);
        QStringList kods, names, prices, razd, extra;
        for (spr.first(); !spr.eof(); spr.next()) {
            razd << spr.asString("RAZD");
            kods << spr.asString("KOD");
            names << spr.asString("NAIM");
            prices << spr.asString("Price");
            extra << spr.asString("DopPrice");
        }
        EXPECT_EQ(razd, QStringList({"1", "1", "1"})) << "every rebuilt record gets RAZD 1";
        EXPECT_EQ(kods, QStringList({"12", "3", "40"})) << "records keep their order";
        EXPECT_EQ(names, QStringList({"Чай \"Липовый\"", "Кофе", "Сахар"}));
        // Price is a character field, so abc survives the rebuild as text.
        EXPECT_EQ(prices, QStringList({"45,00", "abc", "70,50"}));
        EXPECT_EQ(extra, c.layout.extraPrice ? QStringList({"доп", "доп", "доп"}) : QStringList({"", "", ""}));

        const QString path = DbfTable::resolve(base, tables::kCatalogue);
        EXPECT_EQ(QFileInfo(path).fileName(), QString::fromLatin1(c.file)) << "the file keeps its name";
        EXPECT_FALSE(findProductionIndex(path).isEmpty()) << "the rebuilt table carries SPR.MDX";
        EXPECT_TRUE(checkProductionIndex(path).isEmpty()) << joined(checkProductionIndex(path));
        EXPECT_EQ(entries(base).size(), 2)
            << "nothing but the table and its index is left behind: " << joined(entries(base));

        // The grid shows what was read, the codes as whole numbers.
        EXPECT_EQ(column(grid, catcol::Code), QStringList({"12", "3", "40"}));
        EXPECT_EQ(grid.rowTexts(1), QStringList({"12", "Чай \"Липовый\"", "2", "45,00", "Чай", "липовый", "пачка",
                                                 "100 г", "Фабрика", c.layout.extraPrice ? "доп" : "", "", "", ""}));
    }
}

TEST(CatalogueUpgrade, CurrentLayoutIsLeftAlone) {
    test::TempHome home;
    tables::createDemoBase(home.path(), QDate(2026, 3, 14));
    const QString path = DbfTable::resolve(home.path(), tables::kCatalogue);
    // The whole file is read first, so any rewrite at all, even of identical records, would show.
    const QByteArray before = test::readAll(path);
    DbfTable spr;
    spr.open(home.path(), tables::kCatalogue);
    // upgradeCatalogue returns false for a layout that is already current, and then the file must
    // be untouched.
    EXPECT_FALSE(catalogue::upgradeCatalogue(spr));
    spr.close();
    EXPECT_EQ(test::readAll(path), before);
}

TEST(CatalogueUpgrade, MissingFieldStopsBeforeAnythingIsWritten) {
    test::TempHome home;
    DbfBuilder b;
    // The tenth field is CENA where PRICE belongs, so the layout lacks Price.
    b.fields = {{"RAZD", 'N', 5},   {"KOD", 'N', 10}, {"NAIM", 'C', 40}, {"LABEL", 'C', 10},  {"NAIM1", 'C', 40},
                {"NAIM2", 'C', 40}, {"KOL", 'C', 20}, {"EMC", 'C', 20},  {"MADEIN", 'C', 20}, {"CENA", 'C', 20}};
    b.record({"1", "5", "Хлеб"});
    const QByteArray bytes = b.build();
    const QString base = home.file("base");
    test::writeAll(QDir(base).filePath("SPR.DBF"), bytes);
    DbfTable spr;
    spr.open(base, tables::kCatalogue);
    StringGrid grid;
    try {
        catalogue::LoadCatalogue(spr, grid);
        ADD_FAILURE() << "no error";
    } catch (const TableError& e) {
        // The error names the missing field.
        EXPECT_TRUE(e.text().contains("Price")) << e.text().toStdString();
    }
    spr.close();
    // The file is the same byte for byte and no other file appeared, so the check runs before any
    // rebuild starts.
    EXPECT_EQ(test::readAll(QDir(base).filePath("SPR.DBF")), bytes);
    EXPECT_EQ(entries(base), QStringList{"SPR.DBF"});
}

TEST(CatalogueLoad, GridShapeAndAnEmptyCatalogue) {
    test::TempHome home;
    tables::createEmptyBase(home.path());
    DbfTable spr;
    spr.open(home.path(), tables::kCatalogue);
    StringGrid grid;
    catalogue::LoadCatalogue(spr, grid);
    EXPECT_EQ(grid.rowCount(), 1) << "the heading row alone";
    EXPECT_EQ(grid.colCount(), 13);
    // The heading texts keep their leading blanks, and three columns have empty headings.
    EXPECT_EQ(grid.rowTexts(0), QStringList({"КОД", "       Наименование", "Метка", "  Цена", "   Наим1 для ценника",
                                             "   Наим2 для ценника", "Един. измерен.", "   Емкость", " Производитель",
                                             "  Доп. цена", "", "Штрихкод", ""}));
    // Widths are checked column by column; the two columns at -1 are among those with empty
    // headings.
    const QList<int> widths = {30, 200, 35, 50, 140, 140, 100, 100, 100, 80, -1, 100, -1};
    for (int c = 0; c < 13; ++c)
        EXPECT_EQ(grid.colWidth(c), widths[c]) << c;
    EXPECT_TRUE(grid.isColHidden(catcol::InSheet));
    EXPECT_EQ(grid.rowHeight(0), 18);
    EXPECT_EQ(grid.fixedCols(), 0);
}

// A save killed between the table's rename and the index's rename leaves the index of the old
// table beside the new one. Loading finds that out and rebuilds the index; a good index is
// left as it is.
TEST(CatalogueLoad, IndexOfAnotherTableIsRebuiltAndAGoodOneLeftAlone) {
    using Records = QList<std::pair<int, QString>>;
    struct Case {
        const char* what;
        Records old, now;
    };
    const Records three = {{1, "Хлеб"}, {2, "Молоко"}, {3, "Соль"}};
    const Case cases[] = {
        {"the old table was shorter", three, three + Records{{4, "Сахар"}, {5, "Чай"}}},
        {"the old table was longer", three + Records{{4, "Сахар"}}, three},
        {"same count, other keys", three, {{1, "Хлеб"}, {2, "Кефир"}, {3, "Соль"}}},
        {"same keys in another order", three, {{2, "Молоко"}, {1, "Хлеб"}, {3, "Соль"}}},
        {"the new table is empty", three, {}},
        {"the old table was empty", {}, three},
    };
    // Creates a current-layout table with its production index in dir and appends one (RAZD 1,
    // KOD, NAIM) record per pair.
    auto write = [](const QString& dir, const Records& records) {
        DbfTable::create(dir, tables::kCatalogue, tables::catalogueFields(), tables::catalogueIndexes());
        DbfTable t;
        t.open(dir, tables::kCatalogue);
        for (const auto& [kod, naim] : records)
            t.append({1, kod, naim});
        t.close();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempHome home;
        const QString oldDir = home.file("old"), dir = home.file("base");
        // Two directories let the old table's index be built by the same code and then copied
        // beside the new table.
        ASSERT_TRUE(QDir().mkpath(oldDir) && QDir().mkpath(dir));
        write(oldDir, c.old);
        write(dir, c.now);
        const QString path = DbfTable::resolve(dir, tables::kCatalogue);
        const QString index = QDir(dir).filePath("SPR.MDX");
        const QByteArray table = test::readAll(path);
        const QByteArray goodIndex = test::readAll(index);
        // Before any loading, the freshly written index matches its table.
        ASSERT_TRUE(checkProductionIndex(path).isEmpty());

        // A good index: loading writes nothing.
        {
            DbfTable spr;
            spr.open(dir, tables::kCatalogue);
            StringGrid grid;
            catalogue::LoadCatalogue(spr, grid);
            EXPECT_EQ(grid.rowCount(), c.now.size() + 1);
        }
        // With a matching index, loading leaves both files unchanged byte for byte.
        EXPECT_EQ(test::readAll(path), table);
        EXPECT_EQ(test::readAll(index), goodIndex);

        // The old table's index beside the new table.
        test::writeAll(index, test::readAll(QDir(oldDir).filePath("SPR.MDX")));
        // Every case must be seen as a mismatch, including an empty old or new table and the same
        // keys in another order.
        ASSERT_FALSE(checkProductionIndex(path).isEmpty());
        {
            DbfTable spr;
            spr.open(dir, tables::kCatalogue);
            StringGrid grid;
            catalogue::LoadCatalogue(spr, grid);
            ASSERT_EQ(grid.rowCount(), c.now.size() + 1);
            for (int r = 0; r < c.now.size(); ++r)
                EXPECT_EQ(grid.cell(catcol::Name, r + 1), c.now[r].second);
        }
        EXPECT_TRUE(checkProductionIndex(path).isEmpty()) << joined(checkProductionIndex(path));
        // Only the 32-byte dBase file header, which holds the last update date, may change when
        // the index is rebuilt. The fields and records after it must stay.
        EXPECT_EQ(test::readAll(path).mid(32), table.mid(32)) << "the records and fields stay as they were";
        // The rebuilt index has the size of one built fresh for the same records.
        EXPECT_EQ(test::readAll(index).size(), goodIndex.size());
    }
}

// ---------------------------------------------------------------- saving

struct CatalogueSave : ::testing::Test {
    // spr is declared after home, so it is destroyed first, in reverse order of declaration.
    test::TempHome home;
    DbfTable spr;

    // An SPR of the current layout (with its index) holding these (RAZD, KOD, NAIM) records.
    void make(const QList<std::tuple<int, int, QString>>& records) {
        // The table is created, filled through a separate handle and closed before spr opens it,
        // so spr starts from what the file holds.
        DbfTable::create(home.path(), tables::kCatalogue, tables::catalogueFields(), tables::catalogueIndexes());
        DbfTable t;
        t.open(home.path(), tables::kCatalogue);
        for (const auto& [razd, kod, naim] : records)
            t.append({razd, kod, naim});
        t.close();
        // spr stays open for the whole test and is the table every save writes through.
        spr.open(home.path(), tables::kCatalogue);
    }
    QString path() const { return DbfTable::resolve(home.path(), tables::kCatalogue); }
    // "RAZD KOD NAIM" of every record on disk.
    QStringList onDisk() const {
        // A fresh handle reads the file, so onDisk shows what a save left on disk.
        DbfTable t;
        t.open(home.path(), tables::kCatalogue);
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.asString("RAZD") + " " + t.asString("KOD") + " " + t.asString("NAIM");
        return out;
    }
};

TEST_F(CatalogueSave, RecordsFollowTheCodeOrderAndGrowWithTheGrid) {
    make({{7, 1, "старый 1"}, {0, 2, "старый 2"}});
    StringGrid grid = catalogueOf(
        {product("30", "Тридцать"), product("5", "Пять"), product("12", "Двенадцать"), product("05", "Ноль пять")});
    // With an empty last product code, the current row follows its product through the sort.
    catalogue::SaveCatalogue(spr, grid, QString());
    // Codes sort by numeric value, and the sort is stable. 5 and 05 are equal, so 5, which came
    // earlier in the grid, stays first.
    EXPECT_EQ(column(grid, catcol::Code), QStringList({"5", "05", "12", "30"})) << "equal codes keep their order";
    // The two existing records are overwritten in place by the first two sorted products and keep
    // RAZD 7 and 0, while the two appended records get 1.
    EXPECT_EQ(onDisk(), QStringList({"7 5 Пять", "0 5 Ноль пять", "1 12 Двенадцать", "1 30 Тридцать"}))
        << "RAZD of existing records is never written; new records get 1";
    EXPECT_TRUE(checkProductionIndex(path()).isEmpty()) << joined(checkProductionIndex(path()));
}

TEST_F(CatalogueSave, SurplusRecordsGoFromTheEnd) {
    make({{1, 1, "a"}, {2, 2, "b"}, {3, 3, "c"}, {4, 4, "d"}, {5, 5, "e"}});
    StringGrid grid = catalogueOf({product("9", "Девять"), product("8", "Восемь")});
    catalogue::SaveCatalogue(spr, grid, QString());
    // The two grid products overwrite records 1 and 2, which keep RAZD 1 and 2, and records 3 to 5
    // are deleted.
    EXPECT_EQ(onDisk(), QStringList({"1 8 Восемь", "2 9 Девять"}));
    EXPECT_TRUE(checkProductionIndex(path()).isEmpty()) << joined(checkProductionIndex(path()));

    StringGrid empty = catalogueOf({});
    empty.setRowCount(1);
    // Saving a catalogue with only the heading deletes every record, and the index must still
    // match.
    catalogue::SaveCatalogue(spr, empty, QString());
    EXPECT_EQ(onDisk(), QStringList());
    EXPECT_TRUE(checkProductionIndex(path()).isEmpty()) << joined(checkProductionIndex(path()));
}

TEST_F(CatalogueSave, EveryColumnReachesItsField) {
    make({});
    // The eleventh value sits in the column after DopPrice, which has no field in the list below
    // and is not compared.
    QStringList row = {"4", "Имя", "2", "12,50", "Строка 1", "Строка 2", "шт", "0,5 л", "Завод", "13,00", "1"};
    StringGrid grid = catalogueOf({row});
    catalogue::SaveCatalogue(spr, grid, QString());
    DbfTable t;
    t.open(home.path(), tables::kCatalogue);
    ASSERT_EQ(t.recordCount(), 1);
    const QStringList fieldsInGridOrder = {"KOD",   "NAIM", "Label", "Price",  "Naim1",
                                           "Naim2", "Kol",  "Emc",   "MadeIn", "DopPrice"};
    for (int c = 0; c < fieldsInGridOrder.size(); ++c)
        EXPECT_EQ(t.asString(fieldsInGridOrder[c]), row[c]) << fieldsInGridOrder[c].toStdString();
}

TEST_F(CatalogueSave, CurrentRowAfterSorting) {
    make({});
    StringGrid grid = catalogueOf({product("3", "В"), product("1", "А"), product("2", "Б")});
    // Code 3 sorts to row 3, so that row must be current after the save, with the column
    // unchanged.
    grid.setCurrent(1, 1); // code 3
    catalogue::SaveCatalogue(spr, grid, QString());
    EXPECT_EQ(grid.row(), 3) << "without a last product code the current product stays current";
    EXPECT_EQ(grid.col(), 1);

    grid.setCurrent(1, 3);
    // With last product code 2, the row holding code 2 after sorting (row 2) becomes current, not
    // the product at row 3.
    catalogue::SaveCatalogue(spr, grid, QStringLiteral("2"));
    EXPECT_EQ(grid.row(), 2) << "the row of the last product code becomes current";
}

TEST_F(CatalogueSave, BadCodesStopTheSaveBeforeAnythingChanges) {
    make({{1, 1, "a"}});
    const QByteArray before = test::readAll(path());
    const struct {
        const char* code;
        bool conversion; // ConversionError, else TableError
    } cases[] = {{"", true}, {"1,5", true}, {"abc", true}, {"1234567890123456", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The bad code sits in grid row 2, the row the conversion error must name.
        StringGrid grid = catalogueOf({product("9", "Девять"), product(c.code, "Плохой"), product("1", "Один")});
        const QStringList order = column(grid, catcol::Code);
        try {
            catalogue::SaveCatalogue(spr, grid, QString());
            ADD_FAILURE() << "no error";
        } catch (const ConversionError& e) {
            EXPECT_TRUE(c.conversion);
            EXPECT_TRUE(e.text().contains(QStringLiteral("строке 2"))) << e.text().toStdString();
        } catch (const TableError& e) {
            EXPECT_FALSE(c.conversion);
            EXPECT_TRUE(e.text().contains(QStringLiteral("1234567890123456"))) << e.text().toStdString();
        }
        // Codes are checked before any sorting, so the grid keeps its unsorted order.
        EXPECT_EQ(column(grid, catcol::Code), order) << "the grid is not sorted";
        // spr holds no pending change, and the file bytes are unchanged.
        EXPECT_FALSE(spr.isModified());
        EXPECT_EQ(test::readAll(path()), before);
    }
    StringGrid longest = catalogueOf({product("999999999999999", "Пятнадцать девяток")});
    catalogue::SaveCatalogue(spr, longest, QString());
    // Fifteen digits is the widest code that still saves.
    EXPECT_EQ(onDisk(), QStringList({"1 999999999999999 Пятнадцать девяток"})) << "the widest code KOD holds";
}

// ---------------------------------------------------------------- flags and codes

TEST(CatalogueFlags, ExactCodeTextsOfTheSheet) {
    // Codes are compared as exact texts, so 05 does not match the sheet's 5 and 50 does not match
    // 500.
    StringGrid cat = catalogueOf(
        {product("5", "Пять"), product("05", "Ноль пять"), product("50", "Пятьдесят"), product("7", "Семь")});
    // A flag left from earlier must be cleared, not kept.
    cat.setCell(catcol::InSheet, 4, QStringLiteral("1")); // stale: 7 is no longer in the sheet
    const StringGrid sheet = sheetOf({{"Пять", "5", "1,00"}, {"Нечто", "500", "1,00"}, {"Пять", "5", "1,00"}});
    // The result is 1 for code 5, although the sheet holds that code twice.
    EXPECT_EQ(catalogue::markInSheet(cat, sheet), 1);
    EXPECT_EQ(column(cat, catcol::InSheet), QStringList({"1", "", "", ""}));
}

TEST(CatalogueCodes, NextCode) {
    const struct {
        QStringList codes;
        const char* after;
        int exceptRow;
        const char* expected;
    } cases[] = {
        {{"1", "2", "41"}, "41", -1, "42"},
        {{"1", "42", "41"}, "41", -1, "43"},      // 42 is taken: past the largest
        {{"7", "3", "100", "4"}, "3", -1, "101"}, // 4 is taken
        {{"7", "3"}, "КОД", -1, "8"},             // the heading above row 1: past the largest
        {{"7", "", "3"}, "7", 2, "8"},
        {{"7", "8"}, "7", 2, "8"}, // the row being repaired itself does not count
        {{"7", "8"}, "7", -1, "9"},
        {{}, "", -1, "1"},
        {{"abc"}, "", -1, "1"},
    };
    // The code after `after` is taken when it is free; otherwise the result is the largest number
    // plus one. After 3, the 4 is taken and the largest is 100, so the result is 101. A text that
    // is no number, like the heading КОД, goes straight to the largest plus one, and codes that
    // are no number are ignored. exceptRow names a grid row whose code does not count as taken, so
    // after 7 in {7, 8} with row 2 excepted the result is 8.
    for (const auto& c : cases) {
        QList<QStringList> rows;
        for (const QString& code : c.codes)
            rows << product(code, "x");
        const StringGrid g = catalogueOf(rows);
        EXPECT_EQ(catalogue::nextCode(g, QString::fromUtf8(c.after), c.exceptRow), c.expected)
            << c.codes.join(',').toStdString() << " after " << c.after;
    }
}

// The price cell normaliser the editor shares with the stock sheet, on a catalogue grid.
QString normalizedCell(const QString& text) {
    // An 11 by 2 grid is enough, because column 3 is the price column of the catalogue layout and
    // row 1 is a product row.
    StringGrid grid(11, 2);
    grid.setCell(3, 1, text);
    // NormalizeCell takes the column before the row, as setCell does.
    NormalizeCell(grid, 3, 1);
    return grid.cell(3, 1);
}

TEST(CatalogueCells, NormalizedCell) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"   5,  ", "5,00"},   {"    ,  ", "    ,  "}, {"", ""},        {"12,5", "12,50"},
                 {" 1 2,3 4", "12,34"}, {"0012,345", "12,35"},  {"-3", "-3,00"}, {"5,", "5,00"}};
    // Blanks anywhere are dropped and leading zeros go. The fraction is rounded to two places
    // (12,345 becomes 12,35) or padded (5, becomes 5,00). An empty cell, and one holding only
    // blanks around a lone comma, are left exactly as they were.
    for (const auto& c : cases)
        EXPECT_EQ(normalizedCell(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    // A letter, or a decimal point in place of the comma, makes the cell unreadable and throws.
    EXPECT_THROW(normalizedCell(QStringLiteral("  1a,  ")), ConversionError);
    EXPECT_THROW(normalizedCell(QStringLiteral("1.5")), ConversionError);
}

// ---------------------------------------------------------------- transfers

TEST(CatalogueTransfer, PricesGoToTheFirstSheetRowOfEachCode) {
    StringGrid cat = catalogueOf({product("3", "Кефир", "64,40"), product("9", "Нет в листе", "1,00"),
                                  product("4", "Сметана", "abc"), product("5", "Творог", "95,5")});
    LinkedSheet s(sheetOf({{"Кефир", "3", "60,00"},
                           {"Сметана", "4", "80,00"},
                           {"Кефир", "3", "61,00"},
                           {"Творог", "5", "90,00"},
                           {"Без кода в справочнике", "77", "5,00"}}));
    // Two prices are sent. The first sheet row of code 3 gets 64,40 and the row of code 5 gets
    // 95,5. Code 4's price abc is no number and is not sent, and code 9 has no sheet row.
    EXPECT_EQ(catalogue::transferPrices(cat, s.link), 2);
    // Prices are copied as text without normalising, so 95,5 stays 95,5.
    EXPECT_EQ(column(s.grid, sheetcol::Price), QStringList({"64,40", "80,00", "61,00", "95,5", "5,00"}))
        << "later rows of a code and prices that are no number stay";
    EXPECT_EQ(column(cat, catcol::InSheet), QStringList({"1", "", "1", "1"})) << "flags refreshed first";
    // Every sheet row is recounted, including rows whose price did not change. Then totals and the
    // modified mark follow, once each.
    EXPECT_EQ(s.recounted, QList<int>({1, 2, 3, 4, 5}));
    EXPECT_EQ(s.grid.cell(sheetcol::OpeningSum, 1), "64,40") << "rows recounted after the prices changed";
    EXPECT_EQ(s.totals, 1);
    EXPECT_EQ(s.modified, 1);
}

TEST(CatalogueTransfer, MissingProductsAppendedOnceInCatalogueOrder) {
    StringGrid cat = catalogueOf({product("1", "Хлеб", "38,50"), product("2", "Квас", "abc"), product("3", "Соль", ""),
                                  product("4", "Сода", "12,5")});
    LinkedSheet s(sheetOf({{"Хлеб", "1", "38,00"}}));
    // Codes 2, 3 and 4 have no sheet row and are appended. Code 1 is present and keeps its sheet
    // price 38,00, while the catalogue keeps 38,50.
    EXPECT_EQ(catalogue::transferProducts(cat, s.link), 3);
    ASSERT_EQ(s.grid.rowCount(), 5);
    EXPECT_EQ(column(s.grid, sheetcol::Name), QStringList({"Хлеб", "Квас", "Соль", "Сода"}));
    EXPECT_EQ(column(s.grid, sheetcol::Price), QStringList({"38,00", "0,00", "0,00", "12,5"}));
    EXPECT_EQ(column(cat, catcol::Price), QStringList({"38,50", "0,00", "0,00", "12,5"}))
        << "a price that is no number becomes 0,00 in the catalogue too";
    QStringList expected(sheetcol::Count, QStringLiteral("0"));
    expected[sheetcol::Name] = "Квас";
    expected[sheetcol::Price] = "0,00";
    expected[sheetcol::Code] = "2";
    expected[sheetcol::OpeningSum] = "0,00"; // written by the recount
    // A new sheet row has every cell 0 except name, price and code, plus the OpeningSum written by
    // the recount.
    EXPECT_EQ(s.grid.rowTexts(2), expected);
    EXPECT_EQ(column(cat, catcol::InSheet), QStringList({"1", "1", "1", "1"}));
    // All four rows, old and new, are recounted.
    EXPECT_EQ(s.recounted, QList<int>({1, 2, 3, 4}));
    EXPECT_EQ(s.totals, 1);

    s.recounted.clear();
    EXPECT_EQ(catalogue::transferProducts(cat, s.link), 0) << "the second run finds every product in the sheet";
    EXPECT_EQ(s.grid.rowCount(), 5);

    // A product whose sheet rows were removed meanwhile counts as missing again.
    s.grid.deleteRow(3);
    EXPECT_EQ(catalogue::transferProducts(cat, s.link), 1);
    EXPECT_EQ(s.grid.cell(sheetcol::Name, 4), "Соль");
}

TEST(CatalogueTransfer, SheetPricesIntoTheCatalogue) {
    StringGrid cat = catalogueOf({product("3", "Кефир", "64,40"), product("4", "Сметана", "89,00"),
                                  product("3", "Кефир второй", "1,00"), product("8", "Соль", "15,00")});
    const StringGrid sheet =
        sheetOf({{"Кефир", "3", "60,00"}, {"Сметана", "4", "80,00"}, {"Кефир", "3", "61,00"}, {"Чужой", "77", "5,00"}});
    // Three sheet rows carry codes the catalogue holds, code 3 twice, and each writes into the
    // first catalogue row of its code. So the first Кефир row takes 60,00 and then 61,00.
    EXPECT_EQ(catalogue::copySheetPrices(sheet, cat), 3);
    EXPECT_EQ(column(cat, catcol::Price), QStringList({"61,00", "80,00", "1,00", "15,00"}))
        << "the later sheet row wins; the second catalogue row of a code and unknown codes stay";
}

} // namespace
} // namespace torgal
