// Loading 1.DBF into the sheet grid (all three layouts) and saving the grid back.
#include "sheet/sheet_table.h"

#include "data/base_tables.h"
#include "data/errors.h"
#include "data/formats.h"
#include "support/dbf_builder.h"
#include "support/sheet_on_disk.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <vector>

using namespace torgal;
using namespace torgal::test;

namespace {

// A gauge that remembers every position it was set to.
class RecordingProgress final : public Progress {
public:
    // Keeps a fake gauge so the tests can read the maximum, every position and the number of event
    // calls a load makes.
    int maximum() const override { return max; }
    void setMaximum(int m) override { max = m; }
    int position() const override { return pos; }
    // Each position is also pushed onto positions, so a test can compare the whole sequence,
    // repeats included.
    void setPosition(int p) override {
        pos = p;
        positions.push_back(p);
    }
    void processEvents() override { ++events; }

    // Starts at 100; the current-layout test expects LoadSheet to replace it with the grid's row
    // count.
    int max = 100;
    int pos = 0;
    int events = 0;
    std::vector<int> positions;
};

struct CatalogueEntry {
    qint64 code;
    QString name;
};

// Creates the catalogue table and appends each entry in order with 1 in its first field, so
// duplicate codes keep their order on disk.
void makeCatalogue(const QString& dir, const std::vector<CatalogueEntry>& entries) {
    DbfTable::create(dir, tables::kCatalogue, tables::catalogueFields());
    DbfTable t;
    t.open(dir, tables::kCatalogue);
    for (const auto& e : entries)
        t.append({1, e.code, e.name});
    t.close();
}

// One record of the current layout, in field order KOD, P2 .. P12, P6P, P13, P14, TNaim.
struct Record16 {
    qint64 kod, p2, p3;
    double p4, p5;
    qint64 p6, p7;
    double p8;
    qint64 p9;
    double p10;
    qint64 p11;
    double p12;
    qint64 p6p, p13;
    double p14;
    QString name;
};

// Creates the sheet table in the current sixteen-field layout and appends the records in the order
// given.
void makeSheet16(const QString& dir, const std::vector<Record16>& records) {
    DbfTable::create(dir, tables::kSheet, tables::sheetFields());
    DbfTable t;
    t.open(dir, tables::kSheet);
    for (const auto& r : records)
        t.append(
            {r.kod, r.p2, r.p3, r.p4, r.p5, r.p6, r.p7, r.p8, r.p9, r.p10, r.p11, r.p12, r.p6p, r.p13, r.p14, r.name});
    t.close();
}

// Every product gets the same figures; only p7 varies, so the save tests can tell records apart by
// a field the grid never shows.
Record16 product(qint64 kod, const QString& name, qint64 p7 = 0) {
    return {kod, 10, 0, 2.5, 25, 4, p7, 10, 9, 22.5, 5, 12.5, 0, 0, 0, name};
}

// The 13 fields of the oldest layout as another program laid them out: widths that differ from
// the ones this program creates, so the upgrade can be seen to keep them.
std::vector<DbfField> oldFields13() {
    // KOD is 6 wide, the counts 5 and the sums 12 with 2 decimals; the upgrade test checks that
    // these definitions survive unchanged.
    return {{"KOD", 'N', 6}, {"P2", 'N', 5},      {"P3", 'N', 5},     {"P4", 'N', 9, 2}, {"P5", 'N', 12, 2},
            {"P6", 'N', 5},  {"P7", 'N', 5},      {"P8", 'N', 12, 2}, {"P9", 'N', 5},    {"P10", 'N', 12, 2},
            {"P11", 'N', 5}, {"P12", 'N', 12, 2}, {"P6P", 'N', 5}};
}

// Writes the builder's bytes straight into 1.DBF, so a test can set up layouts and field kinds
// that DbfTable::create would not make.
void writeTable(const QString& dir, const DbfBuilder& b) { writeAll(QDir(dir).filePath("1.DBF"), b.build()); }

QStringList row(const StringGrid& g, int r) { return g.rowTexts(r); }

// Reads P7 of each record in file order.
std::vector<qint64> p7Values(const QString& dir) {
    DbfTable t;
    t.open(dir, tables::kSheet);
    std::vector<qint64> out;
    for (t.first(); !t.eof(); t.next())
        out.push_back(t.asInteger("P7"));
    return out;
}

// Hidden and system files are listed too, so a leftover temporary file starting with '.' would
// show up.
QStringList hiddenFilesOf(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System); }

} // namespace

TEST(LoadSheet, CurrentLayoutFillsEveryColumnInItsFormat) {
    TempHome home;
    makeSheet16(home.path(), {{7, 12, 3, 12.5, 150, 4, 99, 50, 10, 125, 5, 62.5, 2, 1, 12.5, "Молоко 3,2%"},
                              {8, -2, 0, 2.675, 0.1, 0, 0, 0, 0, 0, 1234, 3301.95, 0, 0, 0, "Спички"}});
    DbfTable sheet, catalogue;
    sheet.open(home.path(), tables::kSheet);
    StringGrid grid;
    NullProgress gauge;
    // The catalogue is never opened here; a current-layout load takes names from TNaim.
    LoadSheet(sheet, catalogue, grid, gauge);

    EXPECT_EQ(grid.colCount(), 15);
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.fixedRows(), 1);
    EXPECT_EQ(grid.fixedCols(), 1);
    EXPECT_EQ(row(grid, 0), QStringList(15, QString())) << "the heading row is painted, not filled";
    // Column mapping, shown by the first record: name, P2 12, P5 150,00, P4 12,50, P6 4, P8 50,00,
    // P13 1, P14 12,50, P9 10, P10 125,00, P11 5, P12 62,50, KOD 7, P6P 2, P3 3; P7, 99, appears
    // nowhere.
    EXPECT_EQ(row(grid, 1), (QStringList{"Молоко 3,2%", "12", "150,00", "12,50", "4", "50,00", "1", "12,50", "10",
                                         "125,00", "5", "62,50", "7", "2", "3"}));
    // Sums are rounded to two decimals on display: 2.675 shows as "2,68" and 0.1 as "0,10".
    EXPECT_EQ(row(grid, 2), (QStringList{"Спички", "-2", "0,10", "2,68", "0", "0,00", "0", "0,00", "0", "0,00", "1234",
                                         "3301,95", "8", "0", "0"}));
    const int widths[] = {230, 40, 72, 52, 40, 72, 40, 72, 40, 72, 40, 72, -1, -1, -1};
    for (int c = 0; c < 15; ++c)
        EXPECT_EQ(grid.colWidth(c), widths[c]) << "column " << c;
    // After loading, the cursor sits on the first cell that is not fixed.
    EXPECT_EQ(grid.col(), 1);
    EXPECT_EQ(grid.row(), 1);
}

TEST(LoadSheet, StoredNameStaysWhenTheCodeLeftTheCatalogue) {
    TempHome home;
    // Code 41 is missing from the catalogue, yet its row is kept with the name stored in the
    // sheet.
    makeSheet16(home.path(), {product(41, "Снятый с продажи товар")});
    makeCatalogue(home.path(), {{1, "Хлеб"}});
    DbfTable sheet, catalogue;
    sheet.open(home.path(), tables::kSheet);
    catalogue.open(home.path(), tables::kCatalogue);
    StringGrid grid;
    NullProgress gauge;
    LoadSheet(sheet, catalogue, grid, gauge);
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.cell(0, 1), "Снятый с продажи товар");
    EXPECT_EQ(grid.cell(12, 1), "41");
}

TEST(LoadSheet, EmptyTableGivesOneFreshProductRow) {
    TempHome home;
    makeSheet16(home.path(), {});
    DbfTable sheet, catalogue;
    sheet.open(home.path(), tables::kSheet);
    StringGrid grid;
    NullProgress gauge;
    LoadSheet(sheet, catalogue, grid, gauge);
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.fixedRows(), 1);
    // An empty table still yields one product row named "***" with zero figures, and saving it
    // writes exactly one record with KOD 0.
    EXPECT_EQ(row(grid, 1), (QStringList{"***", "0", "0,00", "0,00", "0", "0,00", "0", "0,00", "0", "0,00", "0", "0,00",
                                         "0", "0", "0"}));

    SaveSheet(sheet, grid);
    DbfTable check;
    check.open(home.path(), tables::kSheet);
    ASSERT_EQ(check.recordCount(), 1);
    EXPECT_EQ(check.asString("TNaim"), "***");
    EXPECT_EQ(check.asInteger("KOD"), 0);
}

TEST(LoadSheet, ThirteenFieldTableIsUpgradedWithCatalogueNames) {
    TempHome home;
    DbfBuilder b;
    b.fields = oldFields13();
    //        KOD   P2    P3   P4      P5       P6   P7    P8       P9   P10      P11  P12      P6P
    b.record({"1", "10", "1", "12.50", "125.00", "2", "71", "25.00", "3", "37.50", "9", "112.50", "2"});
    b.record({"9", "4", "0", "3.00", "12.00", "0", "72", "0.00", "1", "3.00", "3", "9.00", "0"});
    b.record({"2", "6", "0", "70.10", "420.60", "0", "73", "0.00", "2", "140.20", "4", "280.40", "0"});
    // The '*' flag marks the record deleted; it must vanish from both the grid and the upgraded
    // file.
    b.record({"5", "6", "0", "1.00", "6.00", "0", "74", "0.00", "0", "0.00", "6", "6.00", "0"}, '*'); // deleted
    writeTable(home.path(), b);
    // Code 2 appears twice: the first catalogue name is the one taken.
    makeCatalogue(home.path(), {{2, "Молоко"}, {1, "Хлеб"}, {2, "Молоко (дубль)"}});

    DbfTable sheet, catalogue;
    sheet.open(home.path(), tables::kSheet);
    catalogue.open(home.path(), tables::kCatalogue);
    StringGrid grid;
    NullProgress gauge;
    LoadSheet(sheet, catalogue, grid, gauge);

    // Code 9 is not in the catalogue: the product is left out of the sheet.
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(row(grid, 1), (QStringList{"Хлеб", "10", "125,00", "12,50", "2", "25,00", "0", "0,00", "3", "37,50", "9",
                                         "112,50", "1", "2", "1"}));
    EXPECT_EQ(row(grid, 2), (QStringList{"Молоко", "6", "420,60", "70,10", "0", "0,00", "0", "0,00", "2", "140,20", "4",
                                         "280,40", "2", "0", "0"}));

    // The table on disk now has the current layout: the stored definitions first, as they were.
    ASSERT_TRUE(sheet.isOpen());
    DbfTable disk;
    disk.open(home.path(), tables::kSheet);
    // The first 13 definitions keep the old widths and decimals; the last three, P13, P14 and
    // TNaim, follow sheetFields.
    ASSERT_EQ(disk.fieldCount(), 16);
    std::vector<DbfField> old = oldFields13();
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(disk.fieldDefs()[i].name.toStdString(), old[size_t(i)].name);
        EXPECT_EQ(disk.fieldDefs()[i].width, old[size_t(i)].width);
        EXPECT_EQ(disk.fieldDefs()[i].decimals, old[size_t(i)].decimals);
    }
    for (int i = 13; i < 16; ++i) {
        const FieldDef want = tables::sheetFields()[i];
        const FieldDef have = disk.fieldDefs()[i];
        EXPECT_EQ(have.name.toUpper(), want.name.toUpper()); // names are stored in capitals
        EXPECT_EQ(have.type, want.type);
        EXPECT_EQ(have.width, want.width);
        EXPECT_EQ(have.decimals, want.decimals);
    }
    ASSERT_EQ(disk.recordCount(), 3) << "the deleted record is gone, the unknown code not yet";
    const char* names[] = {"Хлеб", "", "Молоко"};
    const qint64 p7[] = {71, 72, 73};
    // recNo is used as the index into names and p7; code 9 stays on disk with an empty name, and
    // P7 values survive the upgrade.
    for (disk.first(); !disk.eof(); disk.next()) {
        const int i = disk.recNo();
        EXPECT_EQ(disk.asInteger("P13"), 0);
        EXPECT_EQ(disk.asFloat("P14"), 0);
        EXPECT_EQ(disk.asString("TNaim"), QString::fromUtf8(names[i]));
        EXPECT_EQ(disk.asInteger("P7"), p7[i]);
    }
    disk.close();
    // The upgrade must not leave a temporary file behind in the directory.
    for (const QString& f : hiddenFilesOf(home.path()))
        EXPECT_FALSE(f.startsWith('.')) << "temporary file left behind: " << f.toStdString();

    // The next save makes the table hold the sheet's two products only.
    SaveSheet(sheet, grid);
    const StringGrid again = test::sheetOnDisk(home.path());
    ASSERT_EQ(again.rowCount(), 3);
    EXPECT_EQ(row(again, 1), row(grid, 1));
    EXPECT_EQ(row(again, 2), row(grid, 2));
}

TEST(LoadSheet, FifteenFieldTableGainsNamesAndKeepsOutgoing) {
    TempHome home;
    DbfBuilder b;
    b.fields = oldFields13();
    b.fields.push_back({"P13", 'N', 11});
    b.fields.push_back({"P14", 'N', 20, 4});
    // P13 1 and P14 10.0000 reach the grid as "1" in column 6 and "10,00" in column 7, so the
    // fifteen-field upgrade keeps them instead of zeroing them.
    b.record({"5", "3", "0", "10.00", "30.00", "0", "0", "0.00", "1", "10.00", "1", "10.00", "0", "1", "10.0000"});
    b.record({"6", "1", "0", "1.50", "1.50", "0", "0", "0.00", "1", "1.50", "0", "0.00", "0", "0", "0.0000"});
    writeTable(home.path(), b);
    // Code 5 appears twice; the first name, "Квас", is the one that ends up in the grid.
    makeCatalogue(home.path(), {{6, "Вода"}, {5, "Квас"}, {5, "Квас хлебный"}});

    DbfTable sheet, catalogue;
    sheet.open(home.path(), tables::kSheet);
    catalogue.open(home.path(), tables::kCatalogue);
    StringGrid grid;
    NullProgress gauge;
    LoadSheet(sheet, catalogue, grid, gauge);

    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(row(grid, 1), (QStringList{"Квас", "3", "30,00", "10,00", "0", "0,00", "1", "10,00", "1", "10,00", "1",
                                         "10,00", "5", "0", "0"}));
    EXPECT_EQ(grid.cell(0, 2), "Вода");
    // Loading leaves the open table in the sixteen-field layout.
    EXPECT_EQ(sheet.fieldCount(), 16);

    // Loading again reads the current layout directly.
    const StringGrid again = test::sheetOnDisk(home.path());
    EXPECT_EQ(row(again, 1), row(grid, 1));
    EXPECT_EQ(row(again, 2), row(grid, 2));
}

// Level-7 tables of the older layouts hold binary integers (I) and doubles (O), which the writer
// does not create: the upgrade gives them the current layout's numeric kinds and keeps every value.
TEST(LoadSheet, Level7TablesOfTheOlderLayoutsAreUpgradedKeepingEveryValue) {
    for (const bool fifteen : {false, true}) {
        SCOPED_TRACE(fifteen ? "15 fields" : "13 fields");
        TempHome home;
        DbfBuilder b;
        // Version 0x04 with a driver name gives a level-7 header, where 'I' fields are 4-byte
        // integers and 'O' fields 8-byte doubles.
        b.version = 0x04;
        b.driver = "DBWINUS0";
        const char* names[] = {"KOD", "P2",  "P3",  "P4",  "P5",  "P6",  "P7", "P8",
                               "P9",  "P10", "P11", "P12", "P6P", "P13", "P14"};
        const bool isDouble[] = {false, false, false, true, true,  false, false, true,
                                 false, true,  false, true, false, false, true};
        const int count = fifteen ? 15 : 13;
        for (int i = 0; i < count; ++i)
            b.fields.push_back({names[i], isDouble[i] ? 'O' : 'I', isDouble[i] ? 8 : 4});
        // Record values in field order; the doubles carry cents and a large sum.
        const double values[2][15] = {
            {1, 10, 1, 12.5, 125, 2, 71, 25, 3, 37.5, 9, 112.5, 2, 4, 50.25},
            {2, -6, 0, 70.1, 1234567.89, 0, 2147483647, 0, 2, 140.2, 4, 280.4, 0, 0, 0},
        };
        for (const auto& rec : values) {
            // Each raw record starts with a space, the flag of a record that is not deleted,
            // followed by the binary values in field order.
            QByteArray raw(" ");
            for (int i = 0; i < count; ++i)
                raw += isDouble[i] ? level7Double(rec[i]) : level7Int(qint32(rec[i]));
            // The second record holds 2147483647, the largest 32-bit integer, in P7 and a sum of
            // over a million in P5, so a narrowing conversion would show up in the check below.
            b.rawRecord(raw);
        }
        writeTable(home.path(), b);
        makeCatalogue(home.path(), {{1, "Хлеб"}, {2, "Молоко"}});

        DbfTable sheet, catalogue;
        sheet.open(home.path(), tables::kSheet);
        catalogue.open(home.path(), tables::kCatalogue);
        StringGrid grid;
        NullProgress gauge;
        ASSERT_NO_THROW(LoadSheet(sheet, catalogue, grid, gauge));
        ASSERT_EQ(grid.rowCount(), 3);
        // The second record shows -6 in P2 and its large P5 as "1234567,89" in column 2.
        EXPECT_EQ(row(grid, 2), (QStringList{"Молоко", "-6", "1234567,89", "70,10", "0", "0,00", "0", "0,00", "2",
                                             "140,20", "4", "280,40", "2", "0", "0"}))
            << "one value of each kind shown as before";

        DbfTable disk;
        disk.open(home.path(), tables::kSheet);
        ASSERT_EQ(disk.fieldCount(), 16);
        for (int i = 0; i < 16; ++i) {
            const FieldDef want = tables::sheetFields()[i];
            EXPECT_EQ(disk.fieldDefs()[i].name.toUpper(), want.name.toUpper());
            EXPECT_EQ(disk.fieldDefs()[i].type, want.type) << want.name.toStdString();
            EXPECT_EQ(disk.fieldDefs()[i].width, want.width) << want.name.toStdString();
        }
        for (int r = 0; r < 2; ++r) {
            disk.moveTo(r);
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(disk.asString(i), fmt::general(values[r][i])) << names[i] << " of record " << r;
            EXPECT_EQ(disk.asString("TNaim"), r == 0 ? u"Хлеб" : u"Молоко");
        }
        for (const QString& f : hiddenFilesOf(home.path()))
            EXPECT_FALSE(f.startsWith('.')) << "temporary file left behind: " << f.toStdString();
    }
}

TEST(LoadSheet, TableWithFieldsMissingIsRefusedWithoutChange) {
    TempHome home;
    DbfBuilder b;
    b.fields = oldFields13();
    // Fourteen fields match neither older layout; LoadSheet must throw a TableError that names
    // P14.
    b.fields.push_back({"P13", 'N', 11}); // 14 fields: no P14
    b.record({"5", "3", "0", "10.00", "30.00", "0", "0", "0.00", "1", "10.00", "1", "10.00", "0", "1"});
    writeTable(home.path(), b);
    makeCatalogue(home.path(), {{5, "Квас"}});
    const QByteArray before = readAll(home.file("1.DBF"));

    DbfTable sheet, catalogue;
    sheet.open(home.path(), tables::kSheet);
    catalogue.open(home.path(), tables::kCatalogue);
    StringGrid grid;
    NullProgress gauge;
    try {
        LoadSheet(sheet, catalogue, grid, gauge);
        FAIL() << "a table without P14 loaded";
    } catch (const TableError& e) {
        EXPECT_TRUE(e.text().contains("P14")) << e.text().toStdString();
    }
    // The table is closed before its bytes are compared with the copy taken before the load.
    sheet.close();
    EXPECT_EQ(readAll(home.file("1.DBF")), before);
}

TEST(LoadSheet, GaugeAdvancesByTwentyRowsInTheCurrentLayout) {
    TempHome home;
    std::vector<Record16> records;
    for (int i = 1; i <= 65; ++i)
        records.push_back(product(i, QStringLiteral("Товар %1").arg(i)));
    makeSheet16(home.path(), records);
    DbfTable sheet, catalogue;
    sheet.open(home.path(), tables::kSheet);
    StringGrid grid;
    RecordingProgress gauge;
    // 65 records make 66 rows; the gauge's maximum is set to that count and its position advances
    // every twenty rows, 20, 40 and 60, with one event call at each step.
    LoadSheet(sheet, catalogue, grid, gauge);
    EXPECT_EQ(grid.rowCount(), 66);
    EXPECT_EQ(gauge.max, 66);
    EXPECT_EQ(gauge.positions, (std::vector<int>{20, 40, 60}));
    EXPECT_EQ(gauge.events, 3);
}

TEST(LoadSheet, GaugeAdvancesPerRecordUpToHundredInTheOldLayout) {
    TempHome home;
    DbfBuilder b;
    b.fields = oldFields13();
    for (int i = 1; i <= 7; ++i)
        b.record({QString::number(i), "1", "0", "1.00", "1.00", "0", "0", "0.00", "0", "0.00", "1", "1.00", "0"});
    writeTable(home.path(), b);
    makeCatalogue(home.path(), {{1, "А"}, {3, "В"}});
    DbfTable sheet, catalogue;
    sheet.open(home.path(), tables::kSheet);
    catalogue.open(home.path(), tables::kCatalogue);
    StringGrid grid;
    RecordingProgress gauge;
    // Seven old-layout records give seven event calls but only five positions, stopping at 100;
    // only codes 1 and 3 are known, so two product rows remain.
    LoadSheet(sheet, catalogue, grid, gauge);
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(gauge.positions, (std::vector<int>{20, 40, 60, 80, 100}));
    EXPECT_EQ(gauge.events, 7);
}

TEST(LoadSheet, OldTableWithNoKnownCodeGivesOneFreshRow) {
    TempHome home;
    DbfBuilder b;
    b.fields = oldFields13();
    b.record({"77", "1", "0", "1.00", "1.00", "0", "0", "0.00", "0", "0.00", "1", "1.00", "0"});
    writeTable(home.path(), b);
    makeCatalogue(home.path(), {});
    DbfTable sheet, catalogue;
    sheet.open(home.path(), tables::kSheet);
    catalogue.open(home.path(), tables::kCatalogue);
    StringGrid grid;
    NullProgress gauge;
    // No code is in the catalogue, so the grid falls back to one "***" row, yet the table is still
    // upgraded to sixteen fields.
    LoadSheet(sheet, catalogue, grid, gauge);
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.fixedRows(), 1);
    EXPECT_EQ(grid.cell(0, 1), "***");
    EXPECT_EQ(sheet.fieldCount(), 16);
}

class SaveSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Three products whose P7 values 11, 22 and 33 mark each record by its position in the
        // file.
        makeSheet16(home.path(), {product(1, "Хлеб", 11), product(2, "Молоко", 22), product(3, "Кефир", 33)});
        sheet.open(home.path(), tables::kSheet);
        // The catalogue stays unopened; the current layout needs only the stored names.
        LoadSheet(sheet, catalogue, grid, gauge);
    }

    TempHome home;
    DbfTable sheet, catalogue;
    StringGrid grid;
    NullProgress gauge;
};

TEST_F(SaveSheetTest, RewritesEveryRowInGridOrder) {
    // Kefir moves to row 1, but the records keep P7 11, 22 and 33 in file order, because a save
    // writes rows over the records by position.
    grid.moveRow(3, 1); // Кефир first
    grid.setRowTexts(
        2, {"Хлеб ржаной", "7", "17,50", "2,50", "3", "7,50", "1", "2,50", "6", "15,00", "3", "7,50", "12", "3", "1"});
    // "5," in the price column is read as five and comes back as "5,00".
    grid.setCell(3, 3, "5,"); // a price typed as "5," is five
    SaveSheet(sheet, grid);
    EXPECT_FALSE(sheet.isModified());

    const StringGrid disk = test::sheetOnDisk(home.path());
    ASSERT_EQ(disk.rowCount(), 4);
    EXPECT_EQ(row(disk, 1), row(grid, 1));
    EXPECT_EQ(row(disk, 2), row(grid, 2));
    EXPECT_EQ(disk.cell(3, 3), "5,00");
    EXPECT_EQ(p7Values(home.path()), (std::vector<qint64>{11, 22, 33})) << "P7 belongs to the record, not the row";
}

TEST_F(SaveSheetTest, MoreRowsAppendFewerRowsRemoveFromTheEnd) {
    grid.setRowCount(6);
    // The new row 4 gets the empty product row, and both appended records start with P7 0.
    sheet::setEmptyProductRow(grid, 4);
    grid.setRowTexts(
        5, {"Сметана", "1", "89,00", "89,00", "0", "0,00", "0", "0,00", "0", "0,00", "1", "89,00", "5", "0", "0"});
    SaveSheet(sheet, grid);
    StringGrid disk = test::sheetOnDisk(home.path());
    ASSERT_EQ(disk.rowCount(), 6);
    for (int r = 1; r < 6; ++r)
        EXPECT_EQ(row(disk, r), row(grid, r)) << "row " << r;
    EXPECT_EQ(p7Values(home.path()), (std::vector<qint64>{11, 22, 33, 0, 0}));

    // Saving twice more, with fewer rows: the last records go, the others keep P7.
    SaveSheet(sheet, grid);
    // Deleting row 1 and cutting the grid to two products removes the last records; the first two
    // keep P7 11 and 22, although they now hold Milk and Kefir.
    grid.deleteRow(1);
    grid.setRowCount(3);
    SaveSheet(sheet, grid);
    disk = test::sheetOnDisk(home.path());
    ASSERT_EQ(disk.rowCount(), 3);
    EXPECT_EQ(disk.cell(0, 1), "Молоко");
    EXPECT_EQ(disk.cell(0, 2), "Кефир");
    EXPECT_EQ(p7Values(home.path()), (std::vector<qint64>{11, 22}));
}

TEST_F(SaveSheetTest, BadCellChangesNeitherTableNorFile) {
    struct Case {
        int col, row;
        QString text;
        bool conversion; // ConversionError, else TableError (too wide for the field)
    };
    // "абв", an empty price, "12.50" with a point and "7 7" fail conversion; "1E30" converts but
    // is too wide for its field.
    const Case cases[] = {
        {4, 2, "абв", true},  {3, 3, "", true},      {2, 1, "12.50", true}, // "." is not a decimal separator
        {12, 3, "7 7", true}, {1, 2, "1E30", false},
    };
    const QByteArray before = readAll(home.file("1.DBF"));
    for (const Case& c : cases) {
        // Each case starts from a copy of the loaded grid, then renames row 1 and adds rows, so
        // any partial write would change the file or the open table.
        StringGrid bad = grid;
        bad.setRowCount(5); // a save would also have appended records
        sheet::setEmptyProductRow(bad, 4);
        bad.setCell(0, 1, "Изменённое имя");
        bad.setCell(c.col, c.row, c.text);
        try {
            SaveSheet(sheet, bad);
            ADD_FAILURE() << "saved with «" << c.text.toStdString() << "»";
        } catch (const Error& e) {
            EXPECT_EQ(dynamic_cast<const ConversionError*>(&e) != nullptr, c.conversion) << e.text().toStdString();
            // The message must name the row and column of the bad cell and contain the text that
            // was rejected.
            EXPECT_TRUE(e.text().contains(QStringLiteral("строка %1, столбец %2").arg(c.row).arg(c.col)))
                << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(c.text)) << e.text().toStdString();
        }
        // After the error the file's bytes, the modified flag, the record count and the first name
        // are all unchanged.
        EXPECT_EQ(readAll(home.file("1.DBF")), before);
        EXPECT_FALSE(sheet.isModified());
        EXPECT_EQ(sheet.recordCount(), 3);
        sheet.first();
        EXPECT_EQ(sheet.asString("TNaim"), "Хлеб");
    }
}
