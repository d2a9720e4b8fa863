// The debt notebook: derived cells, day totals, the messages on leaving a row, spr6.DBF and the
// new day's rollover.

#include "cash/debts.h"

#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/errors.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

using namespace torgal;
using namespace torgal::test;

namespace {

// Builds a debt grid shaped by ShapeDebtGrid, with the header in row 0 and the given rows from row
// 1. The row count is 1 + max(1, n), so an empty list still leaves one data row: {} gives 2 rows.
StringGrid debtGrid(const QList<QStringList>& rows) {
    StringGrid g;
    ShapeDebtGrid(g);
    g.setRowCount(1 + std::max<int>(1, int(rows.size())));
    for (int i = 0; i < rows.size(); ++i)
        g.setRowTexts(i + 1, rows[i]);
    return g;
}

// One debt of 100,00 with 30,00 received in earlier days and `today` typed today.
StringGrid hundredDebt(const QString& today) {
    // The column order matches the headers checked in GridShape: amount, remainder, received,
    // today's payment, note, date, then two unnamed columns. Here the first unnamed column holds
    // the earlier 30,00 and the second holds a flag of 1.
    return debtGrid({{"100,00", "70,00", "30,00", today, "Иванов", "01.03.26", "30", "1"}});
}

// Mirrors one spr6 record in field order KOD2 to KOD7. The defaulted == lets EXPECT_EQ compare
// whole lists of records.
struct Record {
    double amount, remainder, received, today;
    QString note, date;
    double earlier, flag;
    bool operator==(const Record&) const = default;
};

// gtest calls this so that a failed record comparison prints the field values instead of raw
// bytes.
void PrintTo(const Record& r, std::ostream* os) {
    *os << "{" << r.amount << ", " << r.remainder << ", " << r.received << ", " << r.today << ", "
        << r.note.toStdString() << ", " << r.date.toStdString() << ", " << r.earlier << ", " << r.flag << "}";
}

// Reads every record of the debt table in file order and widens each numeric field to double.
QList<Record> records(const QString& dir) {
    DbfTable t;
    t.open(dir, tables::kDebts);
    QList<Record> out;
    for (t.first(); !t.eof(); t.next())
        out << Record{double(t.asFloat("Kod2")), double(t.asFloat("Kod3")), double(t.asFloat("Kod4")),
                      double(t.asFloat("Kod5")), t.asString("Naim2"),       t.asString("Naim3"),
                      double(t.asFloat("Kod6")), double(t.asFloat("Kod7"))};
    return out;
}

} // namespace

// Received is earlier plus today, so 30 + 70 = 100. The remainder is amount minus received, so 100
// − 100 = 0,00, and that remainder gives the paid-off message.
TEST(Debts, RepaidDebtShowsReceivedAndZeroRemainderAndThePaidOffMessage) {
    StringGrid g = hundredDebt("70,00");
    RecountDebtRows(g);
    EXPECT_EQ(g.cell(debtcol::Received, 1), "100,00");
    EXPECT_EQ(g.cell(debtcol::Remainder, 1), "0,00");
    EXPECT_EQ(DebtRowMessage(g.cell(debtcol::Remainder, 1)),
              QString("Долг выплачен !!!\rРекомендуется удалить эту строку!"));
}

// Here 30 + 80 = 110 is received, so the remainder is 100 − 110 = −10,00. The message prints the
// amount without trailing zeros, as 10.
TEST(Debts, OverpaidDebtShowsTheOverpaidAmount) {
    StringGrid g = hundredDebt("80,00");
    RecountDebtRows(g);
    EXPECT_EQ(g.cell(debtcol::Remainder, 1), "-10,00");
    EXPECT_EQ(DebtRowMessage(g.cell(debtcol::Remainder, 1)), QString("Долг переплачен на 10 ден. единиц!"));
}

// The message depends only on the remainder text. A negative value reports the overpayment in its
// shortest form ("-0,50" gives 0,5). Zero gives the paid-off text. A positive, empty or
// masked-blank value gives no message.
TEST(Debts, MessageFollowsTheRemainderText) {
    const struct {
        const char* remainder;
        const char* message; // nullptr: none
    } cases[] = {
        {"-0,50", "Долг переплачен на 0,5 ден. единиц!"},
        {"-1234,56", "Долг переплачен на 1234,56 ден. единиц!"},
        {"0", "Долг выплачен !!!\rРекомендуется удалить эту строку!"},
        {"0,01", nullptr},
        {"", nullptr},
        {"    ,  ", nullptr},
    };
    for (const auto& c : cases) {
        const auto m = DebtRowMessage(QString::fromUtf8(c.remainder));
        if (c.message)
            EXPECT_EQ(m, QString::fromUtf8(c.message)) << c.remainder;
        else
            EXPECT_FALSE(m.has_value()) << c.remainder;
    }
}

// Row 1 has a masked blank in today and row 2 has an empty earlier cell. In both rows the derived
// cells keep the 7,77 and 8,88 that were typed. Row 3's " 5,  " reads as 5 and its earlier is 0,
// so received is 5 and the remainder is 50 − 5 = 45.
TEST(Debts, RowWithACellThatHoldsNoNumberKeepsItsDerivedCells) {
    StringGrid g = debtGrid({{"100,00", "7,77", "8,88", "    ,  ", "***", "", "30", "1"},
                             {"100,00", "7,77", "8,88", "5,00", "***", "", "", "1"},
                             {"50,00", "", "", " 5,  ", "***", "", "0", "0"}});
    RecountDebtRows(g);
    for (int row : {1, 2}) {
        EXPECT_EQ(g.cell(debtcol::Remainder, row), "7,77") << row;
        EXPECT_EQ(g.cell(debtcol::Received, row), "8,88") << row;
    }
    // A masked cell that holds a number does count.
    EXPECT_EQ(g.cell(debtcol::Received, 3), "5,00");
    EXPECT_EQ(g.cell(debtcol::Remainder, 3), "45,00");
}

TEST(Debts, DayTotals) {
    StringGrid g = debtGrid({{"30,00", "", "", "0,00", "***", "", "0", "0"},
                             {"500,00", "", "", "12,50", "***", "", "0", "1"},
                             {"20,00", "", "", "abc", "***", "", "0", "0"},
                             {"1000,00", "", "", "1,50", "***", "", "0", ""},
                             {"x", "", "", "", "***", "", "0", "0"}});
    // Only rows whose flag is exactly "0" count, and only when their amount is a number: 30 + 20 =
    // 50. Row 4's empty flag and row 5's "x" amount add nothing.
    EXPECT_EQ(double(SumNewDebts(g)), 50.0) << "rows flagged exactly \"0\"";
    // Repayments add the today column of every row whatever its flag: 0 + 12,5 + 1,5 = 14. "abc"
    // and "" are skipped.
    EXPECT_EQ(double(SumRepayments(g)), 14.0);
}

TEST(Debts, AddingAndResettingRows) {
    StringGrid g = debtGrid({});
    // A reset row holds zeros, "***" as the note, an empty date and flag "0". The earlier column
    // is written as "0,00" here, while a loaded null shows "0".
    SetEmptyDebtRow(g, 1);
    EXPECT_EQ(g.rowTexts(1), (QStringList{"0,00", "0,00", "0,00", "0,00", "***", "", "0,00", "0"}));
    // Only the amount and the date change. The flag stays "0", so the row counts as a new debt and
    // the sum is 250.
    SetNewDebtRow(g, 1, "250,00", "14.03.26");
    EXPECT_EQ(g.rowTexts(1), (QStringList{"250,00", "0,00", "0,00", "0,00", "***", "14.03.26", "0,00", "0"}));
    EXPECT_EQ(double(SumNewDebts(g)), 250.0);
}

TEST(Debts, GridShape) {
    StringGrid g;
    ShapeDebtGrid(g);
    EXPECT_EQ(g.colCount(), 8);
    EXPECT_EQ(g.fixedRows(), 1);
    EXPECT_EQ(g.fixedCols(), 0);
    EXPECT_EQ(g.rowTexts(0), (QStringList{"Сумма", "Остаток", "Получено", "Приход", "Примечание", "Дата", "", ""}));
    const int widths[] = {55, 55, 55, 55, 225, 55, -1, -1};
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(g.colWidth(c), widths[c]) << c;
    EXPECT_EQ(g.rowHeight(1), 18);
}

// ---------------------------------------------------------------- spr6.DBF

TEST(DebtTable, CreatedWithOneStartingRecordAndNeverRemade) {
    TempHome home;
    // A fresh table gets one starting record with null KOD6 and KOD7 and "***" as the note.
    CreateDebtTable(home.path());
    DbfTable t;
    t.open(home.path(), tables::kDebts);
    QStringList names;
    for (const FieldDef& f : t.fieldDefs())
        names << f.name;
    EXPECT_EQ(names, (QStringList{"KOD2", "KOD3", "KOD4", "KOD5", "NAIM2", "NAIM3", "KOD6", "KOD7"}));
    ASSERT_EQ(t.recordCount(), 1);
    EXPECT_TRUE(t.isNull("Kod6"));
    EXPECT_TRUE(t.isNull("Kod7"));
    EXPECT_EQ(t.asString("Naim2"), "***");
    t.close();

    StringGrid g;
    // The starting record loads with its null earlier and flag shown as "0" and "0".
    LoadDebts(home.path(), g);
    EXPECT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.rowTexts(1), (QStringList{"0,00", "0,00", "0,00", "0,00", "***", "", "0", "0"}));

    SaveDebts(home.path(), debtGrid({{"5,00", "", "", "", "a", "", "", "0"}, {"6,00", "", "", "", "b", "", "", "0"}}));
    // Creating again over an existing table keeps its two saved records.
    CreateDebtTable(home.path());
    EXPECT_EQ(records(home.path()).size(), 2) << "an existing table stays";
}

TEST(DebtTable, LoadShowsEveryColumnInItsForm) {
    TempHome home;
    // The table is created straight from debtFields, so the records are exactly the two appended
    // below.
    DbfTable::create(home.path(), tables::kDebts, tables::debtFields());
    {
        DbfTable t;
        t.open(home.path(), tables::kDebts);
        t.append({100.0, 70.0, 30.0, 0.0, QString("Петров"), QString("01.03.26"), 30.5, 1.0});
        t.append({12.345, 0.0, 0.0, 2.5, QString("***"), QString(), 0.0, 0.0});
        t.close();
    }
    StringGrid g;
    LoadDebts(home.path(), g);
    ASSERT_EQ(g.rowCount(), 3);
    // Money columns show two decimals with a comma, so 12.345 becomes "12,35". The earlier column
    // shows its shortest form, "30,5", and the flag shows as an integer.
    EXPECT_EQ(g.rowTexts(1), (QStringList{"100,00", "70,00", "30,00", "0,00", "Петров", "01.03.26", "30,5", "1"}));
    EXPECT_EQ(g.rowTexts(2), (QStringList{"12,35", "0,00", "0,00", "2,50", "***", "", "0", "0"}));
}

TEST(DebtTable, EmptyTableLoadsOneBlankRow) {
    TempHome home;
    DbfTable::create(home.path(), tables::kDebts, tables::debtFields());
    StringGrid g = debtGrid({{"1,00", "", "", "", "", "", "", ""}, {"2,00", "", "", "", "", "", "", ""}});
    // Loading an empty table replaces the grid's two rows with a single reset row, the same one
    // SetEmptyDebtRow makes.
    LoadDebts(home.path(), g);
    EXPECT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.rowTexts(1), (QStringList{"0,00", "0,00", "0,00", "0,00", "***", "", "0,00", "0"}));
}

TEST(DebtTable, SaveRewritesRecordByRowAndStoresZeroForNoNumber) {
    TempHome home;
    CreateDebtTable(home.path());
    const QString longNote(40, QChar(u'ж'));
    StringGrid g = debtGrid({{"100,00", "0,00", "100,00", "70,00", longNote, "01.03.26", "30", "1"},
                             {"    ,  ", "", "abc", " 5,  ", "***", "", "", "0"},
                             {"20,00", "20,00", "0,00", "0,00", "***", "14.03.26", "0,00", "0"}});
    // Saving writes one record per grid row. The 40-character note is stored as its first 30
    // characters, any cell without a number is stored as 0, and " 5,  " is stored as 5.
    SaveDebts(home.path(), g);
    EXPECT_EQ(records(home.path()), (QList<Record>{{100, 0, 100, 70, longNote.left(30), "01.03.26", 30, 1},
                                                   {0, 0, 0, 5, "***", "", 0, 0},
                                                   {20, 20, 0, 0, "***", "14.03.26", 0, 0}}));

    // After the first row is deleted, saving again leaves two records. The second record now holds
    // what was row 3.
    g.deleteRow(1);
    SaveDebts(home.path(), g);
    EXPECT_EQ(records(home.path()).size(), 2);
    EXPECT_EQ(records(home.path()).at(1).date, "14.03.26");
}

TEST(DebtTable, SaveMakesTheTableAgainWhenItHasGone) {
    TempHome home;
    // SaveDebts creates the table when none exists.
    SaveDebts(home.path(), debtGrid({{"7,00", "7,00", "0,00", "0,00", "x", "", "0", "0"}}));
    EXPECT_EQ(records(home.path()).size(), 1);
}

TEST(DebtTable, ValueTooWideLeavesTheTableAsItWas) {
    TempHome home;
    CreateDebtTable(home.path());
    const QByteArray before = readAll(DbfTable::resolve(home.path(), tables::kDebts));
    // "1E25" does not fit its field, so the save throws. The file must match its earlier bytes,
    // which means row 1 was not written either, even though it fits.
    EXPECT_THROW(SaveDebts(home.path(),
                           debtGrid({{"1,00", "", "", "", "", "", "", "0"}, {"1E25", "", "", "", "", "", "", "0"}})),
                 TableError);
    EXPECT_EQ(readAll(DbfTable::resolve(home.path(), tables::kDebts)), before);
}

// A value the check let through but the writer refused made the save throw half-way, and the
// table's destructor then wrote the rows already changed.
TEST(DebtTable, FailedSaveLeavesTheFileByteIdentical) {
    TempHome home;
    // Every numeric field is narrowed to width 4 with 2 decimals. That puts row 2's 9,995 at the
    // edge of what the fields can hold, while row 1 is valid and comes first.
    QList<FieldDef> narrow = tables::debtFields();
    for (FieldDef& f : narrow)
        if (f.type == FieldType::Numeric)
            f = FieldDef{f.name, FieldType::Numeric, 4, 2};
    DbfTable::create(home.path(), tables::kDebts, narrow);
    {
        DbfTable t;
        t.open(home.path(), tables::kDebts);
        t.append({5, 5, 0, 0, "старый", "01.03.26", 0, 1});
        t.append({7, 7, 0, 0, "старый", "01.03.26", 0, 1});
        t.close();
    }
    const QString path = DbfTable::resolve(home.path(), tables::kDebts);
    const QByteArray before = readAll(path);
    EXPECT_THROW(SaveDebts(home.path(), debtGrid({{"1,00", "1,00", "0,00", "0,00", "новый", "", "0", "0"},
                                                  {"9,995", "0,00", "0,00", "0,00", "новый", "", "0", "0"}})),
                 TableError);
    // A byte comparison catches even a single rewritten record.
    EXPECT_EQ(readAll(path), before);
}

// ---------------------------------------------------------------- new day

TEST(DebtRollover, TableFoldsTodaysRepaymentsIntoEarlierOnesAndMarksAllOld) {
    TempHome home;
    // With no table, the rollover reports false and does not create one.
    EXPECT_FALSE(RollDebtTable(home.path())) << "no table: nothing to roll";
    EXPECT_FALSE(DbfTable::exists(home.path(), tables::kDebts));

    CreateDebtTable(home.path());
    SaveDebts(home.path(), debtGrid({{"100,00", "0,00", "100,00", "70,00", "a", "01.03.26", "30", "1"},
                                     {"40,00", "35,00", "5,00", "5,00", "b", "14.03.26", "0", "0"}}));
    // The rollover sets earlier to the received total, zeroes today and sets the flag to 1. For
    // record a that gives 30 + 70 = 100 as earlier; for record b, 0 + 5 = 5.
    EXPECT_TRUE(RollDebtTable(home.path()));
    EXPECT_EQ(records(home.path()),
              (QList<Record>{{100, 0, 100, 0, "a", "01.03.26", 100, 1}, {40, 35, 5, 0, "b", "14.03.26", 5, 1}}));
}

TEST(DebtRollover, GridKeepsReceivedAndRemainderWhileTheDayTotalsBecomeZero) {
    StringGrid g = debtGrid({{"100,00", "", "", "70,00", "a", "01.03.26", "30", "1"},
                             {"40,00", "", "", "5,00", "b", "14.03.26", "0", "0"}});
    // This first recount fills received with 100 and 5, so that the rollover has totals to move.
    RecountDebtRows(g);
    // Received moves into the earlier column, today becomes zero and every flag becomes 1. The
    // second recount then gives the same received and remainder again.
    RollDebtGrid(g);
    RecountDebtRows(g);
    // No flag is "0" any more and no row has a payment today, so both sums are zero.
    EXPECT_EQ(double(SumNewDebts(g)), 0.0);
    EXPECT_EQ(double(SumRepayments(g)), 0.0);
    // Here the earlier column is written as "100,00", while a loaded value shows as "30,5".
    EXPECT_EQ(g.rowTexts(1), (QStringList{"100,00", "0,00", "100,00", "0,00", "a", "01.03.26", "100,00", "1"}));
    EXPECT_EQ(g.rowTexts(2), (QStringList{"40,00", "35,00", "5,00", "0,00", "b", "14.03.26", "5,00", "1"}));
}
