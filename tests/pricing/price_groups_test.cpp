// The price list's composition: spr9.dbf and its grid, the unassigned list and the clean-up, the
// group and product moves, and the table written at close.

#include "pricing/price_groups.h"

#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/errors.h"
#include "support/dbf_builder.h"
#include "support/temp_home.h"

#include <QDate>
#include <QDir>
#include <gtest/gtest.h>

// Lets gtest print QString values as quoted UTF-8 text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace torgal::pricelist {
namespace {

// The table's field names and its records as texts.
struct Table {
    // Field names are stored in lower case so they compare directly with groupFieldName.
    QStringList fields;
    QList<QStringList> records;
};

// Reads every record as a list of strings in field order, from the first record to eof.
Table readTable(const QString& dir) {
    DbfTable t;
    t.open(dir, tables::kPriceGroups);
    Table out;
    for (const FieldDef& f : t.fieldDefs())
        out.fields << f.name.toLower(); // dBase keeps field names in capitals
    for (t.first(); !t.eof(); t.next()) {
        QStringList r;
        for (int f = 0; f < t.fieldCount(); ++f)
            r << t.asString(f);
        out.records << r;
    }
    return out;
}

// Creates every field as text of kGroupFieldWidth. The first record holds the group names and
// later records hold each group's products, row by row.
void writeTable(const QString& dir, const QStringList& fields, const QList<QStringList>& records) {
    QList<FieldDef> defs;
    for (const QString& f : fields)
        defs << fields::text(f, kGroupFieldWidth);
    DbfTable::create(dir, tables::kPriceGroups, defs);
    DbfTable t;
    t.open(dir, tables::kPriceGroups);
    for (const QStringList& r : records) {
        QList<QVariant> v;
        for (const QString& s : r)
            v << s;
        t.append(v);
    }
    t.close();
}

// Puts the names in column 0 starting at row 1 and leaves row 0 as the sheet's header row; as
// setCell and column show, the column comes first and the row second.
StringGrid sheetOf(const QStringList& names) {
    StringGrid g(15, int(names.size()) + 1);
    for (int i = 0; i < names.size(); ++i)
        g.setCell(0, i + 1, names[i]);
    return g;
}

// Collects one column from top to bottom, including empty cells.
QStringList column(const StringGrid& g, int col) {
    QStringList out;
    for (int r = 0; r < g.rowCount(); ++r)
        out << g.cell(col, r);
    return out;
}

// Index 0 maps to grup0 and any later index i maps to grup(i+1), so 10 becomes grup11.
TEST(PriceGroupFields, NamesSkipGrup1) {
    EXPECT_EQ(groupFieldName(0), "grup0");
    EXPECT_EQ(groupFieldName(1), "grup2");
    EXPECT_EQ(groupFieldName(2), "grup3");
    EXPECT_EQ(groupFieldName(10), "grup11");
}

// With no table present, loading creates one holding only the grup0 field, and the grid gets one
// column whose single row is the default group name. Every sheet name is then unassigned.
TEST(PriceComposition, FirstUseCreatesTheTableWithOneNewGroup) {
    test::TempHome home;
    StringGrid grid;
    LoadComposition(home.path(), grid);
    ASSERT_TRUE(DbfTable::exists(home.path(), tables::kPriceGroups));
    const Table t = readTable(home.path());
    EXPECT_EQ(t.fields, QStringList{"grup0"});
    EXPECT_TRUE(t.records.isEmpty()); // the new group lives in the grid until the window closes
    EXPECT_EQ(grid.colCount(), 1);
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(groupNames(grid), QStringList{"Новая группа"});

    const QStringList sheet{"Чай", "Сок"};
    EXPECT_EQ(unassignedProducts(sheet, grid), sheet);

    SaveComposition(home.path(), grid);
    const Table saved = readTable(home.path());
    EXPECT_EQ(saved.records, (QList<QStringList>{{"Новая группа"}}));
}

TEST(PriceComposition, AnExistingTableLoadsWithAStrayRowThatTheCleanUpRemoves) {
    test::TempHome home;
    // The first record is the group names; the second column is one product shorter, so its last
    // cell reads back as empty.
    writeTable(home.path(), {"grup0", "grup2"}, {{"Напитки", "Сладости"}, {"Чай", "Торт"}, {"Сок", ""}});
    StringGrid grid;
    LoadComposition(home.path(), grid);
    EXPECT_EQ(grid.colCount(), 2);
    // Loading adds the default group name in a fourth row under the first column; this is the
    // stray row.
    EXPECT_EQ(column(grid, 0), (QStringList{"Напитки", "Чай", "Сок", "Новая группа"}));
    EXPECT_EQ(column(grid, 1), (QStringList{"Сладости", "Торт", "", ""}));

    // "Торт" has left the sheet: it goes, and the stray row with it.
    const QStringList sheet = sheetProductNames(sheetOf({"Чай", "Сок", "Хлеб"}));
    EXPECT_EQ(unassignedProducts(sheet, grid), QStringList{"Хлеб"});
    // Two cells go: "Торт", and the stray "Новая группа", which is not on the sheet. The freed
    // cell becomes empty and the row count stays 4.
    EXPECT_EQ(dropMissingProducts(grid, sheet), 2);
    EXPECT_EQ(column(grid, 0), (QStringList{"Напитки", "Чай", "Сок", ""}));
    EXPECT_EQ(groupProducts(grid, 1), QStringList{});

    SaveComposition(home.path(), grid);
    // The trailing all-empty row is not written, leaving three records.
    EXPECT_EQ(readTable(home.path()).records, (QList<QStringList>{{"Напитки", "Сладости"}, {"Чай", ""}, {"Сок", ""}}));
}

TEST(PriceComposition, ABrokenTableIsReportedAndLeftAlone) {
    test::TempHome home;
    const QString path = home.file("spr9.dbf");
    // Twelve bytes of nonsense must raise TableError and leave the file byte-for-byte unchanged.
    test::writeAll(path, QByteArray("\x03\x7e\x01\x01garbage", 12));
    StringGrid grid;
    EXPECT_THROW(LoadComposition(home.path(), grid), TableError);
    EXPECT_EQ(test::readAll(path), QByteArray("\x03\x7e\x01\x01garbage", 12));
}

// Made by another program with a number and a date among the groups: rewriting it from texts at
// close would change those values, so it is refused before anything is loaded.
TEST(PriceComposition, ATableWithFieldsThatAreNotTextsIsRefusedAndLeftAlone) {
    test::TempHome home;
    DbfTable::create(home.path(), "spr9.dbf",
                     {fields::text("grup0", 30), fields::floating("grup2"), fields::date("grup3")});
    {
        DbfTable t;
        t.open(home.path(), "spr9.dbf");
        t.append({QString("Напитки"), 12.5, QDate(2026, 3, 1)});
        t.close();
    }
    const QString path = DbfTable::resolve(home.path(), "spr9.dbf");
    const QByteArray before = test::readAll(path);
    StringGrid grid;
    // A try block is used instead of EXPECT_THROW so the message can be checked for both the field
    // name and the native path.
    try {
        LoadComposition(home.path(), grid);
        ADD_FAILURE() << "loaded";
    } catch (const TableError& e) {
        EXPECT_TRUE(e.text().contains("grup2")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QDir::toNativeSeparators(path))) << e.text().toStdString();
    }
    EXPECT_EQ(test::readAll(path), before);
}

// Row 0 is the group name and is never tested. Removing "x" pulls "y" up into row 1, and "y" must
// be tested there too; otherwise it would be skipped. Three cells go, "Чай" rises to row 1, and
// the grid keeps its five rows with empty cells at the bottom.
TEST(PriceComposition, CleanUpRetestsTheRowThatMovedUp) {
    StringGrid grid(1, 5, 0, 0);
    const QStringList cells{"G", "x", "y", "Чай", "z"};
    for (int r = 0; r < 5; ++r)
        grid.setCell(0, r, cells[r]);
    EXPECT_EQ(dropMissingProducts(grid, {"Чай"}), 3);
    EXPECT_EQ(column(grid, 0), (QStringList{"G", "Чай", "", "", ""}));
}

TEST(PriceComposition, ADuplicatedSheetNameIsUnassignedTwiceUntilOneCopyIsPlaced) {
    StringGrid grid(1, 1, 0, 0);
    grid.setCell(0, 0, "G");
    const QStringList sheet{"Сок", "Чай", "Сок"};
    // Each copy on the sheet is listed, but one placed copy covers every copy of that name, so
    // both "Сок" entries disappear together.
    EXPECT_EQ(unassignedProducts(sheet, grid), (QStringList{"Сок", "Чай", "Сок"}));
    addProduct(grid, 0, "Сок");
    EXPECT_EQ(unassignedProducts(sheet, grid), QStringList{"Чай"});
    EXPECT_EQ(unassignedProducts({"сок"}, grid), QStringList{"сок"}); // exact, case included
}

// Each product goes below the last filled cell of its group's column, and the grid grows when
// needed: three products under A make four rows, while "Хлеб" fills B's free row.
TEST(PriceComposition, ProductsAreAddedUnderTheLastAndRemovedExactly) {
    StringGrid grid(2, 1, 0, 0);
    setGroup(grid, 2, 0, "A");
    setGroup(grid, 2, 1, "B");
    addProduct(grid, 0, "Яблоко");
    addProduct(grid, 0, "Груша");
    addProduct(grid, 0, "Апельсин");
    addProduct(grid, 1, "Хлеб");
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(groupProducts(grid, 0), (QStringList{"Яблоко", "Груша", "Апельсин"}));
    EXPECT_EQ(groupProducts(grid, 1), QStringList{"Хлеб"});

    // The list shows them sorted; the grid keeps its order and loses exactly the chosen one.
    EXPECT_TRUE(removeProduct(grid, 0, "Груша"));
    EXPECT_EQ(column(grid, 0), (QStringList{"A", "Яблоко", "Апельсин", ""}));
    EXPECT_FALSE(removeProduct(grid, 0, "Груша"));
    EXPECT_EQ(groupProducts(grid, 1), QStringList{"Хлеб"});
}

TEST(PriceComposition, DeletingAGroupShiftsTheOthersAndTheTableLosesTheLastField) {
    test::TempHome home;
    writeTable(home.path(), {"grup0", "grup2", "grup3"}, {{"A", "B", "C"}, {"a1", "b1", "c1"}, {"", "", "c2"}});
    StringGrid grid;
    LoadComposition(home.path(), grid);
    dropMissingProducts(grid, {"a1", "b1", "c1", "c2"});
    // Deleting a group shifts the columns to its right one place left, and saving writes one field
    // fewer. Field names are recomputed by position, so C is stored as grup2.
    deleteGroup(grid, 1);
    EXPECT_EQ(groupNames(grid), (QStringList{"A", "C"}));
    EXPECT_EQ(groupProducts(grid, 1), (QStringList{"c1", "c2"}));
    SaveComposition(home.path(), grid);
    const Table t = readTable(home.path());
    EXPECT_EQ(t.fields, (QStringList{"grup0", "grup2"}));
    EXPECT_EQ(t.records, (QList<QStringList>{{"A", "C"}, {"a1", "c1"}, {"", "c2"}}));

    // A new group gets the next field name by the rule.
    setGroup(grid, 3, 2, "D");
    addProduct(grid, 2, "d1");
    SaveComposition(home.path(), grid);
    const Table grown = readTable(home.path());
    EXPECT_EQ(grown.fields, (QStringList{"grup0", "grup2", "grup3"}));
    EXPECT_EQ(grown.records.at(0), (QStringList{"A", "C", "D"}));
    EXPECT_EQ(grown.records.at(1), (QStringList{"a1", "c1", "d1"}));
}

TEST(PriceComposition, ANameLongerThanAGroupFieldComesBackWhole) {
    // Sheet names hold up to 80 characters; a group field of 30 would cut such a name, and the next
    // showing would drop the product from its group.
    test::TempHome home;
    StringGrid grid;
    LoadComposition(home.path(), grid);
    const QString name = QStringLiteral("Шоколад молочный с цельным фундуком и изюмом, 200 г");
    ASSERT_GT(name.size(), kGroupFieldWidth);
    addProduct(grid, 0, name);
    SaveComposition(home.path(), grid);
    StringGrid again;
    LoadComposition(home.path(), again);
    EXPECT_EQ(groupProducts(again, 0).value(0), name);
    // One removed cell means the long name matched the sheet exactly; only the stray group row
    // added by loading was removed.
    EXPECT_EQ(dropMissingProducts(again, {name}), 1); // only the stray row

    // Short names keep the 30-character fields.
    test::TempHome other;
    StringGrid plain;
    LoadComposition(other.path(), plain);
    addProduct(plain, 0, QStringLiteral("Чай"));
    SaveComposition(other.path(), plain);
    DbfTable t;
    t.open(other.path(), tables::kPriceGroups);
    // Fields stay at kGroupFieldWidth when every name fits.
    EXPECT_EQ(t.fieldDefs().at(0).width, kGroupFieldWidth);
}

// The grid keeps one column, with every cell emptied and its two rows kept.
TEST(PriceComposition, DeletingTheOnlyGroupLeavesOneEmptyColumn) {
    StringGrid grid(1, 2, 0, 0);
    grid.setCell(0, 0, "A");
    grid.setCell(0, 1, "a1");
    deleteGroup(grid, 0);
    EXPECT_EQ(grid.colCount(), 1);
    EXPECT_EQ(column(grid, 0), (QStringList{"", ""}));
}

} // namespace
} // namespace torgal::pricelist
