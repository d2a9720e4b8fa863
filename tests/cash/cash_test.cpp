// The cash report's figures on their shown texts, the base file's cash keys, and the paid-out
// list spr2.DBF loaded into and saved from its grid.

#include "cash/cash.h"

#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/errors.h"
#include "data/ini_file.h"
#include "data/locations.h"
#include "support/temp_home.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace torgal;
using namespace torgal::test;

namespace {

// A grid with the given data rows (texts per row).
StringGrid paidOutGrid(const QList<QStringList>& rows) {
    // A header row plus the given rows, as ShapePaidOutGrid shapes them, always with at least one
    // data row.
    StringGrid g;
    ShapePaidOutGrid(g);
    g.setRowCount(1 + std::max<int>(1, int(rows.size())));
    for (int i = 0; i < rows.size(); ++i)
        g.setRowTexts(i + 1, rows[i]);
    return g;
}

// The debt counterpart, eight texts per row.
StringGrid debtGrid(const QList<QStringList>& rows) {
    StringGrid g;
    ShapeDebtGrid(g);
    g.setRowCount(1 + std::max<int>(1, int(rows.size())));
    for (int i = 0; i < rows.size(); ++i)
        g.setRowTexts(i + 1, rows[i]);
    return g;
}

// The worked example of the day: takings 1000,00, salary 5 %, bottle price 1,50, bottles at the
// start 10, given out 4, at the end 20.
CashFigures workedExample() {
    // Only the inputs are set; every derived text keeps its default until a recount.
    CashFigures f;
    f.takings = "1000,00";
    f.salaryPercent = "5,00";
    f.bottlePrice = "1,50";
    f.bottlesStart = "10";
    f.bottlesOut = "4";
    f.bottlesEnd = "20";
    return f;
}

} // namespace

// ---------------------------------------------------------------- first tab figures

TEST(CashFigures, WorkedExampleGivesTheRemainderToHandOver) {
    CashFigures f = workedExample();
    StringGrid paidOut = paidOutGrid({{"60,00", "аренда"}, {"40,00", "вывоз мусора"}});
    StringGrid debts = debtGrid({});
    // Totals come first: RecountCashTotals takes the paid-out sum 60 + 40 = 100 from the grid, and
    // RecountCashDay then subtracts it: 1000 − 21 − 50 − 100 = 829,00, with 14 bottles (20 − 10 +
    // 4) at 1,50.
    RecountCashTotals(paidOut, debts, f);
    RecountCashDay(f);
    EXPECT_EQ(f.bottleCount, "14");
    EXPECT_EQ(f.bottleSum, "21,00");
    EXPECT_EQ(f.salarySum, "50,00");
    EXPECT_EQ(f.paidOutListTotal, "100,00");
    EXPECT_EQ(f.paidOutTotal, "100,00");
    EXPECT_EQ(f.repayments, "0,00");
    EXPECT_EQ(f.handOver, "829,00");
}

TEST(CashFigures, DebtsOfTheDayArePaidOutAndRepaymentsComeIn) {
    CashFigures f = workedExample();
    StringGrid paidOut = paidOutGrid({{"100,00", "***"}});
    // A debt given today (30), an older one (500) and 12,50 repaid on the older one.
    StringGrid debts = debtGrid({{"30,00", "", "", "0,00", "***", "01.03.26", "0,00", "0"},
                                 {"500,00", "", "", "12,50", "***", "01.02.26", "100,00", "1"}});
    // The first debt row, flagged "0", counts as given today, so its 30,00 is new debt and joins
    // the paid-out total (100 + 30 = 130). The second, flagged "1", adds its fourth text, 12,50,
    // as today's repayment.
    RecountCashTotals(paidOut, debts, f);
    RecountCashDay(f);
    EXPECT_EQ(f.newDebts, "30,00");
    EXPECT_EQ(f.repayments, "12,50");
    EXPECT_EQ(f.paidOutTotal, "130,00");
    EXPECT_EQ(f.handOver, "811,50"); // 1000 - 21 - 50 - 130 + 12,50
    // RecountTotals also recounts the debt rows.
    EXPECT_EQ(debts.cell(debtcol::Received, 2), "112,50");
    EXPECT_EQ(debts.cell(debtcol::Remainder, 2), "387,50");
}

TEST(CashFigures, ComputationsReadTheRoundedTextsAsShown) {
    // 1,555 per bottle shows as 1,56 (halves away from zero), and 3 bottles cost 4,68, not 4,665.
    TempHome home;
    Locations loc(home.path());
    IniFile ini(loc.baseIni());
    ini.writeString("PriceList", "Bottle", "1,555");
    ini.writeString("Options", "SalaryPercent", "3,335");
    CashFigures f;
    // ReadCashSettings also rounds the percent, 3,335 to 3,34. The recount works on the shown
    // texts: 3 bottles (end 3, start and given out 0) × 1,56 = 4,68, 3,34 % of 1000 = 33,40, and
    // 1000 − 4,68 − 33,40 = 961,92.
    ReadCashSettings(loc, f);
    EXPECT_EQ(f.bottlePrice, "1,56");
    EXPECT_EQ(f.salaryPercent, "3,34");
    f.bottlesEnd = "3";
    f.takings = "1000,00";
    RecountCashDay(f);
    EXPECT_EQ(f.bottleSum, "4,68");
    EXPECT_EQ(f.salarySum, "33,40");
    EXPECT_EQ(f.handOver, "961,92");
}

TEST(CashFigures, CratesAtTheEndOfTheDay) {
    CashFigures f;
    f.polymerStart = "5";
    f.polymerIn = "3";
    f.polymerOut = "2";
    f.packStart = "1";
    f.packIn = "0";
    f.packOut = "4";
    // End counts are start + in − out: polymer 5 + 3 − 2 = 6, pack 1 + 0 − 4 = −3, which stays
    // negative. EndOfDayCounts returns the polymer end, pack end and bottles end as numbers.
    RecountCashDay(f);
    EXPECT_EQ(f.polymerEnd, "6");
    EXPECT_EQ(f.packEnd, "-3");
    f.bottlesEnd = "17";
    EXPECT_EQ(EndOfDayCounts(f), (CrateCounts{6, -3, 17}));
}

// A changed day field recounts only what follows from it.
TEST(CashFigures, ChangedDayFieldRecountsWhatFollowsFromIt) {
    // Day fields 0–1 reach only the polymer end (5 + 3 = 8) and 2–3 only the pack end (1 + 2 = 3).
    // Fields 4–5 reach the bottle count 4, its sum 4 × 1,50 = 6,00 and the hand-over 100 − 6 =
    // 94,00, since no salary percent is set. Whatever is not recounted keeps its default "0" or
    // "0,00".
    const struct {
        int field;
        bool polymer, pack, bottles;
    } cases[] = {
        {0, true, false, false}, {1, true, false, false}, {2, false, true, false},
        {3, false, true, false}, {4, false, false, true}, {5, false, false, true},
    };
    for (const auto& c : cases) {
        CashFigures f;
        f.polymerStart = "5";
        f.polymerIn = "3";
        f.packStart = "1";
        f.packIn = "2";
        f.bottlesOut = "4";
        f.bottlePrice = "1,50";
        f.takings = "100,00";
        RecountAfterDayField(f, c.field);
        EXPECT_EQ(f.polymerEnd, c.polymer ? "8" : "0") << c.field;
        EXPECT_EQ(f.packEnd, c.pack ? "3" : "0") << c.field;
        EXPECT_EQ(f.bottleCount, c.bottles ? "4" : "0") << c.field;
        EXPECT_EQ(f.bottleSum, c.bottles ? "6,00" : "0,00") << c.field;
        EXPECT_EQ(f.handOver, c.bottles ? "94,00" : "0,00") << c.field;
    }
}

TEST(CashFigures, EmptyOrForeignTextsCountZero) {
    CashFigures f = workedExample();
    f.bottlesOut = ""; // a day field the seller has just emptied
    f.takings = "abc";
    // The emptied field and the foreign text count as 0: bottles 20 − 10 + 0 = 10 at 15,00, the
    // salary on takings 0 is 0,00, and the hand-over 0 − 15,00 goes negative.
    RecountCashDay(f);
    EXPECT_EQ(f.bottleCount, "10");
    EXPECT_EQ(f.bottleSum, "15,00");
    EXPECT_EQ(f.salarySum, "0,00");
    EXPECT_EQ(f.handOver, "-15,00");

    // FillEmptyDayFields writes "0" only into empty day fields.
    FillEmptyDayFields(f);
    EXPECT_EQ(f.bottlesOut, "0");
    EXPECT_EQ(f.bottlesEnd, "20") << "filled fields stay";
}

TEST(CashFigures, SettingsAreReadOnlyWhenTheBaseFileExists) {
    TempHome home;
    Locations loc(home.path());
    CashFigures f = workedExample();
    // Without the base ini file nothing is read, so the example's texts survive unchanged.
    ReadCashSettings(loc, f);
    EXPECT_EQ(f, workedExample()) << "no file: the figures keep what they showed";

    // Once the file exists every key is read: BoxPolymer and BoxPack give the two "should remain"
    // counts as written, PolNew the polymer start and PosOst the bottles at the end. Unreadable or
    // absent keys give 0, overwriting the example's price, percent and counts.
    IniFile ini(loc.baseIni());
    ini.writeString("PriceList", "BoxPolymer", "2,5");
    ini.writeString("PriceList", "BoxPack", "10");
    ini.writeString("Cash", "PolNew", "5");
    ini.writeString("Cash", "PosOst", "20");
    ini.writeString("Cash", "PakRasx", "x"); // unreadable: 0
    ReadCashSettings(loc, f);
    EXPECT_EQ(f.polymerShould, "2,5");
    EXPECT_EQ(f.packShould, "10");
    EXPECT_EQ(f.polymerStart, "5");
    EXPECT_EQ(f.bottlesEnd, "20");
    EXPECT_EQ(f.packOut, "0");
    // Missing keys read 0.
    EXPECT_EQ(f.bottlePrice, "0,00");
    EXPECT_EQ(f.salaryPercent, "0,00");
    EXPECT_EQ(f.bottlesStart, "0");
    EXPECT_EQ(f.bottlesOut, "0");
}

TEST(CashFigures, ClosingWritesTheEndCountsAndTheDayFieldsInOneGo) {
    TempHome home;
    Locations loc(home.path());
    CashFigures f;
    f.polymerStart = "5";
    f.polymerIn = "3";
    f.polymerOut = "2";
    f.packStart = "2";
    f.packIn = "1";
    f.packOut = "0";
    f.bottlesOut = "4";
    f.bottlesEnd = "20";
    // The recount must come first, because PolOst and PakOst are the end counts it derives: 5 + 3
    // − 2 = 6 and 2 + 1 − 0 = 3.
    RecountCashDay(f);
    WriteCashDay(loc, f);
    // All eight keys land in one [Cash] section, in this order, with CRLF line ends.
    EXPECT_EQ(readAll(loc.baseIni()), QByteArray("[Cash]\r\nPolOst=6\r\nPakOst=3\r\nPolPrix=3\r\nPolRasx=2\r\n"
                                                 "PakPrix=1\r\nPakRasx=0\r\nPosRasx=4\r\nPosOst=20\r\n"));
}

TEST(CashFigures, ReportKindLeavesTheNotebookOutOnlyWhenNothingHappenedToday) {
    const struct {
        const char* amount;
        const char* today;
        const char* flag;
        int kind;
    } cases[] = {
        {"500,00", "0,00", "1", 8}, // older debts only
        {"30,00", "0,00", "0", 1},  // a debt given today
        {"500,00", "5,00", "1", 1}, // a repayment today
        {"0,00", "0,00", "0", 8},   // a blank starting row
    };
    for (const auto& c : cases) {
        // Kind 8 leaves the debt notebook out. A nonzero amount flagged "0" (given today) or a
        // nonzero fourth text (repaid today) gives kind 1, but a zero amount flagged "0", as in a
        // fresh row, does not.
        StringGrid debts = debtGrid({{c.amount, "", "", c.today, "***", "", "0,00", c.flag}});
        EXPECT_EQ(CashReportKind(debts), c.kind) << c.amount << " " << c.today << " " << c.flag;
    }
}

// ---------------------------------------------------------------- paid-out list

namespace {

// Creates the paid-out table in a temporary home and opens it. add() flushes after each append, so
// onDisk(), which opens its own DbfTable on the same file, sees the records.
struct PaidOutTable : ::testing::Test {
    TempHome home;
    DbfTable table;

    PaidOutTable() {
        DbfTable::create(home.path(), tables::kPaidOut, tables::paidOutFields());
        table.open(home.path(), tables::kPaidOut);
    }
    void add(double first, double amount, const QString& note) {
        table.append({first, amount, note});
        table.flush();
    }
    // The records on disk: first field, amount and note.
    QList<QStringList> onDisk() const {
        // Field 0 is read by index, and the other two by the names KOD and NAIM; numbers come back
        // without trailing zeros, so 20,50 reads as 20,5.
        DbfTable t;
        t.open(home.path(), tables::kPaidOut);
        QList<QStringList> out;
        for (t.first(); !t.eof(); t.next())
            out << QStringList{t.asString(0), t.asString("KOD"), t.asString("NAIM")};
        return out;
    }
};

} // namespace

TEST_F(PaidOutTable, EmptyTableGivesOneFreshRow) {
    StringGrid g;
    // An empty table still gives one data row, amount 0,00 and note "***", in a grid with one
    // fixed row and no fixed column.
    LoadPaidOut(table, g);
    EXPECT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.fixedRows(), 1);
    EXPECT_EQ(g.fixedCols(), 0);
    EXPECT_EQ(g.rowTexts(0), (QStringList{"Сумма", "Примечание"}));
    EXPECT_EQ(g.rowTexts(1), (QStringList{"0,00", "***"}));
    EXPECT_EQ(g.colWidth(0), 80);
    EXPECT_EQ(g.colWidth(1), 440);
    EXPECT_EQ(g.rowHeight(1), 18);
}

TEST_F(PaidOutTable, LoadShowsAmountsWithTwoDecimalsAndDropsOldRows) {
    add(1, 12.5, "хлеб");
    add(1, 3, "");
    StringGrid g = paidOutGrid({{"1,00", "a"}, {"2,00", "b"}, {"3,00", "c"}});
    // Loading replaces the grid's three rows with the table's two; 12.5 shows as 12,50, and an
    // empty note stays empty.
    LoadPaidOut(table, g);
    ASSERT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.rowTexts(1), (QStringList{"12,50", "хлеб"}));
    EXPECT_EQ(g.rowTexts(2), (QStringList{"3,00", ""}));
}

// Saving writes row by row over the existing records: the old record keeps its first field 7 but
// takes the first row's amount and note.
TEST_F(PaidOutTable, SaveGrowsAndShrinksTheTableToTheGrid) {
    add(7, 1, "старая");
    // More rows than records: the new record gets 1 in its first field.
    SavePaidOut(table, paidOutGrid({{"10,00", "первая"}, {"20,50", "вторая"}, {"0,00", "***"}}));
    EXPECT_EQ(onDisk(), (QList<QStringList>{{"7", "10", "первая"}, {"1", "20,5", "вторая"}, {"1", "0", "***"}}));
    // Fewer: the last records go.
    SavePaidOut(table, paidOutGrid({{"5,00", "одна"}}));
    EXPECT_EQ(onDisk(), (QList<QStringList>{{"7", "5", "одна"}}));
}

TEST_F(PaidOutTable, AmountWithoutANumberIsStoredAsZeroAndNothingIsLost) {
    // Amounts with no digits, whether the blank mask or empty, are stored as 0 with their notes
    // kept, so no row is dropped and later rows keep their place.
    SavePaidOut(table,
                paidOutGrid({{"15,00", "до"}, {"     ,  ", "пустая сумма"}, {"", "совсем пустая"}, {"2,00", "после"}}));
    EXPECT_EQ(onDisk(),
              (QList<QStringList>{
                  {"1", "15", "до"}, {"1", "0", "пустая сумма"}, {"1", "0", "совсем пустая"}, {"1", "2", "после"}}));
}

TEST_F(PaidOutTable, AmountTooWideRefusesBeforeTouchingTheTable) {
    add(1, 1, "первая");
    add(1, 2, "вторая");
    const QString path = table.path();
    const QByteArray before = readAll(path);
    try {
        // "1E30" does not fit KOD, so SavePaidOut throws a TableError naming KOD before writing
        // anything. Even the first row's 9,00 is not stored.
        SavePaidOut(table, paidOutGrid({{"9,00", "a"}, {"1E30", "b"}}));
        FAIL() << "no error";
    } catch (const TableError& e) {
        EXPECT_TRUE(e.text().contains("KOD")) << e.text().toStdString();
    }
    // The table is not modified, and after closing, the file bytes equal those from before.
    EXPECT_FALSE(table.isModified());
    table.close();
    EXPECT_EQ(readAll(path), before);
}

TEST_F(PaidOutTable, LongNoteIsCutToTheField) {
    const QString longNote(100, QChar(u'я'));
    // The note field holds 60 characters; longer notes keep their first 60.
    SavePaidOut(table, paidOutGrid({{"1,00", longNote}}));
    EXPECT_EQ(onDisk().at(0).at(2), longNote.left(60));
}

TEST(PaidOutSum, NumbersOnlyCount) {
    StringGrid g = paidOutGrid({{"10,00", ""}, {"     ,  ", ""}, {"abc", ""}, {"0,55", ""}});
    // Only number texts add up: 10,00 + 0,55 = 10,55, while the blank mask and "abc" count
    // nothing.
    EXPECT_EQ(double(SumPaidOut(g)), 10.55);
    CashFigures f;
    StringGrid debts = debtGrid({});
    g.setCell(paidcol::Amount, 2, "");
    // RecountCashTotals fills the emptied amount with 0,00 but leaves "abc" as it is.
    RecountCashTotals(g, debts, f);
    EXPECT_EQ(g.cell(paidcol::Amount, 2), "0,00") << "an empty amount gets 0,00";
    EXPECT_EQ(g.cell(paidcol::Amount, 3), "abc") << "other texts stay";
    EXPECT_EQ(f.paidOutListTotal, "10,55");
}
