// The new day: the sheet grid's rollover, the [Cash] keys of the base file, the debt notebook
// (table and live grid), the paid-out list, the question and the journal entry.

#include "sheet/new_day.h"

#include "cash/cash.h"
#include "cash/debts.h"
#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/errors.h"
#include "data/ini_file.h"
#include "data/progress.h"
#include "data/settings.h"
#include "sheet/sheet_table.h"
#include "support/mock_clock.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_services.h"
#include "support/temp_home.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace torgal;
using namespace torgal::test;

namespace {

// Two product rows of yesterday: opening, price, incoming, outgoing, remainder and their sums,
// posted quantities 4 and 1.
const QStringList kRowA = {"Кефир", "10",    "150,00", "15,00",  "5",   "75,00", "1", "15,00",
                           "6",     "90,00", "8",      "120,00", "101", "4",     "1"};
// A row with zero remainder, so after the rollover its opening quantity is 0.
const QStringList kRowB = {"Батон", "3",     "30,00", "10,00", "0",   "0,00", "0", "0,00",
                           "3",     "30,00", "0",     "0,00",  "102", "0",    "0"};

// A base in a separate directory (so the base file is not the program file), with the journal,
// a paid-out list of two records and a debt notebook of one new and one older debt.
struct NewDayTest : ::testing::Test, test::ScriptedServices {
    // Default options, all on, so NewDay writes its journal entry under option 10.
    EventOptions options;

    // Row 0 is the heading row; rows 1 and 2 receive kRowA and kRowB in the constructor.
    StringGrid sheet{sheetcol::Count, 3, 1, 1};
    // The paid-out list as the window holds it open. Its in-memory record count is checked
    // separately from the file's.
    DbfTable paidOut;
    // Stands for the cash window's debt grid. rollCash hands it out only while cashExists is true.
    StringGrid liveDebts;
    // Whether the cash window exists. The creator passed to RollCashDay sets it and counts each
    // creation in cashCreated.
    bool cashExists = false;
    int cashCreated = 0;

    // What the sheet callbacks saw.
    QStringList calls;
    // The opening quantity each row held when it was recounted, which shows that the roll happened
    // before the recount.
    QStringList openingAtRecount;
    // A marker value that shows whether showPreviousDayTotal was ever called.
    QString previousDay = "unchanged";

    // The base gets its own directory, so its settings file is not the program file. The paid-out
    // list starts with two records, and the notebook holds Иванов's debt and Петров's debt; the
    // saved notebook also becomes the live grid.
    NewDayTest() {
        const QString base = home.file("base");
        QDir().mkpath(base);
        loc.setBase("Киоск", base);
        tables::createEmptyBase(base);
        sheet.setRowTexts(1, kRowA);
        sheet.setRowTexts(2, kRowB);

        paidOut.open(base, tables::kPaidOut);
        paidOut.append({1, 60.0, QString("аренда")});
        paidOut.append({1, 40.0, QString("мусор")});
        paidOut.flush();

        CreateDebtTable(base);
        StringGrid d;
        ShapeDebtGrid(d);
        d.setRowCount(3);
        d.setRowTexts(1, {"100,00", "0,00", "100,00", "70,00", "Иванов", "01.03.26", "30", "1"});
        d.setRowTexts(2, {"40,00", "35,00", "5,00", "5,00", "Петров", "14.03.26", "0", "0"});
        SaveDebts(base, d);
        liveDebts = d;
    }

    QString baseDir() const { return loc.baseDir(); }
    IniFile baseIni() const { return IniFile(loc.baseIni()); }

    // The callbacks only record what they see. openingTotal "180,00" should come back through
    // showPreviousDayTotal and SumLast.
    NewDayContext context() {
        NewDayContext c;
        c.sheet.grid = &sheet;
        c.sheet.recountRow = [this](int row) {
            calls << QString("row %1").arg(row);
            openingAtRecount << sheet.cell(sheetcol::OpeningQty, row);
        };
        c.sheet.recountTotals = [this] { calls << "totals"; };
        c.sheet.setModified = [this] { calls << "modified"; };
        c.openingTotal = "180,00";
        c.showPreviousDayTotal = [this](const QString& t) { previousDay = t; };
        c.paidOut = &paidOut;
        // The cash part's rollover, as the cash window passes it in.
        c.rollCash = [this, total = c.openingTotal] {
            RollCashDay(
                loc, total,
                [this] {
                    if (!cashExists) {
                        cashExists = true;
                        ++cashCreated;
                    }
                    return CrateCounts{6, 3, 20};
                },
                [this]() -> StringGrid* { return cashExists ? &liveDebts : nullptr; });
        };
        return c;
    }

    QStringList journal() const {
        DbfTable t;
        t.open(baseDir(), tables::kJournal);
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.asString("Event");
        return out;
    }
    // Opens a second handle, so the count is the file's and not the open table's in-memory one.
    int paidOutOnDisk() const {
        DbfTable t;
        t.open(baseDir(), tables::kPaidOut);
        return t.recordCount();
    }
};

} // namespace

// RollSheetGrid alone moves the remainder into the opening quantity: 8 for Кефир and 0 for Батон.
// The movement quantities are reset to 0, the code and remainder cells keep their text, and the
// heading row stays empty.
TEST_F(NewDayTest, SheetRowsStartFromYesterdaysRemainder) {
    RollSheetGrid(sheet);
    EXPECT_EQ(sheet.rowTexts(1), (QStringList{"Кефир", "8", "150,00", "15,00", "0", "0", "0", "15,00", "0", "0", "8",
                                              "120,00", "101", "0", "0"}));
    EXPECT_EQ(sheet.rowTexts(2), (QStringList{"Батон", "0", "30,00", "10,00", "0", "0", "0", "0,00", "0", "0", "0",
                                              "0,00", "102", "0", "0"}));
    EXPECT_EQ(sheet.rowTexts(0), QStringList(sheetcol::Count, QString())) << "the heading row stays";
}

// The order is modified, then each product row, then totals. At recount time the opening
// quantities are already 8 and 0.
TEST_F(NewDayTest, RolloverShowsYesterdaysOpeningTotalAndRecountsEveryRowAfterTheRoll) {
    RollOverDay(context());
    EXPECT_EQ(previousDay, "180,00");
    EXPECT_EQ(calls, (QStringList{"modified", "row 1", "row 2", "totals"}));
    EXPECT_EQ(openingAtRecount, (QStringList{"8", "0"}));
    EXPECT_EQ(sheet.cell(sheetcol::OpeningQty, 1), "8");
    EXPECT_EQ(sheet.cell(sheetcol::IncomingQty, 1), "0");
    EXPECT_EQ(sheet.cell(sheetcol::OutgoingQty, 1), "0");
    EXPECT_EQ(sheet.cell(sheetcol::SoldQty, 1), "0");
}

// Writing the keys creates the base file. Since no cash window exists yet, one is created once to
// read its counts. The six movement keys become 0 and SumLast takes the opening total. The newly
// made window's debt grid is rolled as well.
TEST_F(NewDayTest, CashKeysCarryTheEndOfDayCountsWhenTheBaseFileExists) {
    IniFile ini = baseIni();
    for (const char* key : {"PolPrix", "PolRasx", "PakPrix", "PakRasx", "PosRasx", "PosOst"})
        ini.writeString("Cash", key, "7");
    ini.writeString("Cash", "PolNew", "5");

    RollOverDay(context());
    EXPECT_EQ(cashCreated, 1) << "the cash window is made to read its counts";
    namespace c = settings::cash;
    EXPECT_EQ(settings::read(ini, c::PolNew), 6);
    EXPECT_EQ(settings::read(ini, c::PakNew), 3);
    EXPECT_EQ(settings::read(ini, c::PosNew), 20);
    for (const auto& key : {c::PolPrix, c::PolRasx, c::PakPrix, c::PakRasx, c::PosRasx, c::PosOst})
        EXPECT_EQ(ini.readString("Cash", key.name.key()), "0") << key.name.key().toStdString();
    EXPECT_EQ(ini.readString("Cash", "SumLast"), "180,00") << "the opening total as it was shown";
    // The rolled debt grid of the window just made.
    EXPECT_EQ(liveDebts.cell(debtcol::Flag, 2), "1");
}

// Everything the rollover writes in the base goes to disk as one: a step that fails leaves every
// file as it was, and a rollover that ends has stored the rolled sheet with the rest.
TEST_F(NewDayTest, TheRolloverReachesTheDiskAsOne) {
    // Writing SumLast creates the base file, and saving the sheet gives the sheet table a known
    // state. Then the four files are snapshotted.
    baseIni().writeString("Cash", "SumLast", "0,00");
    DbfTable sheetTable;
    sheetTable.open(baseDir(), tables::kSheet);
    SaveSheet(sheetTable, sheet);
    const QStringList files = {DbfTable::resolve(baseDir(), tables::kSheet),
                               DbfTable::resolve(baseDir(), tables::kPaidOut),
                               DbfTable::resolve(baseDir(), tables::kDebts), loc.baseIni()};
    QList<QByteArray> before;
    for (const QString& f : files)
        before << test::readAll(f);

    NewDayContext failing = context();
    failing.sheet.table = &sheetTable;
    // Runs the real cash roll and then fails. All four files must match the snapshot, and no .tmp
    // file may remain in the base directory.
    failing.rollCash = [roll = failing.rollCash] {
        roll(); // the cash keys and the notebook are written, then the disk gives out
        throw FileError("на диске нет места");
    };
    EXPECT_THROW(RollOverDay(failing), FileError);
    for (int i = 0; i < files.size(); ++i)
        EXPECT_EQ(test::readAll(files[i]), before[i]) << files[i].toStdString();
    EXPECT_EQ(QDir(baseDir()).entryList(QDir::Hidden | QDir::Files).filter(".tmp"), QStringList());

    // Puts yesterday's rows back before the run that is meant to succeed.
    sheet.setRowTexts(1, kRowA);
    sheet.setRowTexts(2, kRowB);
    NewDayContext day = context();
    day.sheet.table = &sheetTable;
    RollOverDay(day);
    EXPECT_EQ(baseIni().readString("Cash", "SumLast"), "180,00");
    DbfTable stored, spr;
    stored.open(baseDir(), tables::kSheet);
    spr.open(baseDir(), tables::kCatalogue);
    StringGrid back;
    NullProgress gauge;
    // Reloads the stored sheet with the catalogue and a NullProgress. Row 1's opening quantity
    // must equal the window's remainder.
    LoadSheet(stored, spr, back, gauge);
    EXPECT_EQ(back.cell(sheetcol::OpeningQty, 1), sheet.cell(sheetcol::RemainderQty, 1))
        << "the rolled sheet is stored";
    EXPECT_EQ(back.cell(sheetcol::IncomingQty, 1), "0");
}

TEST_F(NewDayTest, AFailedRolloverLeavesTheWindowsSheetAndPaidOutListAsTheFiles) {
    baseIni().writeString("Cash", "SumLast", "0,00");
    DbfTable sheetTable;
    sheetTable.open(baseDir(), tables::kSheet);
    SaveSheet(sheetTable, sheet);
    const QByteArray iniBefore = test::readAll(loc.baseIni());
    // A remainder the opening quantity's field cannot hold: the rolled sheet cannot be stored,
    // after the cash keys are written.
    QStringList wide = kRowB;
    wide[sheetcol::RemainderQty] = "123456789012345";
    sheet.setRowTexts(2, wide);

    NewDayContext day = context();
    day.sheet.table = &sheetTable;
    EXPECT_THROW(RollOverDay(day), TableError);
    EXPECT_EQ(test::readAll(loc.baseIni()), iniBefore);
    EXPECT_EQ(sheet.rowTexts(1), kRowA) << "the window keeps the closing day";
    EXPECT_EQ(sheet.rowTexts(2), wide);
    EXPECT_EQ(paidOut.recordCount(), 2) << "the paid-out list is not emptied in the window";
    EXPECT_EQ(paidOutOnDisk(), 2);
    paidOut.flush();
    EXPECT_EQ(paidOutOnDisk(), 2) << "nor by its next save";
}

// With no base file, no [Cash] keys are written and the creator is never called. On disk, each
// debt's fourth column becomes 0,00 and its seventh takes the third column's value (100 and 5),
// with the flag set to 1. The live grid holds the same value with two decimals.
TEST_F(NewDayTest, BaseWithoutItsFileStillRollsSheetDebtsAndPaidOutList) {
    cashExists = true; // the cash window was opened earlier today
    RollOverDay(context());
    EXPECT_FALSE(baseIni().exists()) << "no [Cash] keys are written";
    EXPECT_EQ(cashCreated, 0);
    EXPECT_EQ(sheet.cell(sheetcol::OpeningQty, 1), "8");
    EXPECT_EQ(paidOutOnDisk(), 0);
    EXPECT_EQ(paidOut.recordCount(), 0);

    StringGrid onDisk;
    LoadDebts(baseDir(), onDisk);
    EXPECT_EQ(onDisk.rowTexts(1), (QStringList{"100,00", "0,00", "100,00", "0,00", "Иванов", "01.03.26", "100", "1"}));
    EXPECT_EQ(onDisk.rowTexts(2), (QStringList{"40,00", "35,00", "5,00", "0,00", "Петров", "14.03.26", "5", "1"}));
    EXPECT_EQ(liveDebts.rowTexts(2),
              (QStringList{"40,00", "35,00", "5,00", "0,00", "Петров", "14.03.26", "5,00", "1"}));
}

// With neither a window nor a base file, the getter returns null and the live grid keeps its rows.
TEST_F(NewDayTest, WithoutACashWindowTheLiveGridIsLeftAlone) {
    const StringGrid before = liveDebts;
    RollOverDay(context());
    EXPECT_EQ(liveDebts.rowTexts(2), before.rowTexts(2));
    EXPECT_EQ(cashCreated, 0);
}

// Without a notebook the roll makes none, yet the paid-out list is still emptied and the sheet
// still rolls.
TEST_F(NewDayTest, BaseWithoutADebtNotebookRollsTheRest) {
    QFile::remove(DbfTable::resolve(baseDir(), tables::kDebts));
    RollOverDay(context());
    EXPECT_FALSE(DbfTable::exists(baseDir(), tables::kDebts)) << "no notebook is made";
    EXPECT_EQ(paidOutOnDisk(), 0);
    EXPECT_EQ(sheet.cell(sheetcol::OpeningQty, 1), "8");
}

// A ConversionError from row 1's recount is absorbed. Row 2 and the totals are still recounted.
TEST_F(NewDayTest, ConversionErrorOfOneRowDoesNotStopTheRecount) {
    NewDayContext c = context();
    c.sheet.recountRow = [this](int row) {
        calls << QString("row %1").arg(row);
        if (row == 1)
            throw ConversionError("x");
    };
    RollOverDay(c);
    EXPECT_EQ(calls, (QStringList{"modified", "row 1", "row 2", "totals"}));
}

// Cancel returns false after a single warning, whose two lines are split by "\r". The sheet, the
// paid-out file, the journal and the previous-day display are untouched.
TEST_F(NewDayTest, CommandAsksFirstAndCancelChangesNothing) {
    dialogs.answer(Answer::Cancel);
    EXPECT_FALSE(NewDay(services, options, context()));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].kind, ShownDialog::Warning);
    EXPECT_EQ(dialogs.shown()[0].text,
              "Вы действительно хотите начать новый день?\r(Перед началом нового дня необходимо распечатать кассу).");
    EXPECT_EQ(sheet.rowTexts(1), kRowA);
    EXPECT_EQ(paidOutOnDisk(), 2);
    EXPECT_TRUE(journal().isEmpty());
    EXPECT_EQ(previousDay, "unchanged");
}

// Ok returns true, logs the new day, rolls the sheet and empties the paid-out file. Run again with
// option 10 off, the day rolls without a second entry.
TEST_F(NewDayTest, CommandLogsAndRollsOnOk) {
    dialogs.answer(Answer::Ok);
    EXPECT_TRUE(NewDay(services, options, context()));
    EXPECT_EQ(journal(), QStringList{"Переход в новый день"});
    EXPECT_EQ(sheet.cell(sheetcol::OpeningQty, 1), "8");
    EXPECT_EQ(paidOutOnDisk(), 0);

    // With option 10 off, the day rolls without a journal entry.
    options.set(10, false);
    dialogs.answer(Answer::Ok);
    EXPECT_TRUE(NewDay(services, options, context()));
    EXPECT_EQ(journal().size(), 1);
}

// The archive callback runs only after Ok and before the roll. It still sees opening quantity 10
// and the two paid-out records.
TEST_F(NewDayTest, ArchiveRunsAfterTheQuestionAndBeforeAnythingRolls) {
    NewDayContext c = context();
    QStringList seen;
    c.archive = [&] { seen << sheet.cell(sheetcol::OpeningQty, 1) << QString::number(paidOutOnDisk()); };
    dialogs.answer(Answer::Cancel);
    EXPECT_FALSE(NewDay(services, options, c));
    EXPECT_TRUE(seen.isEmpty()) << "a cancelled new day archives nothing";

    dialogs.answer(Answer::Ok);
    EXPECT_TRUE(NewDay(services, options, c));
    EXPECT_EQ(seen, (QStringList{"10", "2"})) << "the archive sees the day being closed";
    EXPECT_EQ(sheet.cell(sheetcol::OpeningQty, 1), "8");
}

// A throwing archive stops everything. The sheet, the paid-out file, the [Cash] key and the
// display are unchanged, and no journal entry is written, so logging comes after the archive.
TEST_F(NewDayTest, FailingArchiveStopsTheNewDayBeforeAnyChange) {
    baseIni().writeString("Cash", "PolPrix", "7");
    NewDayContext c = context();
    c.archive = [] { throw FileError("диск полон"); };
    dialogs.answer(Answer::Ok);
    EXPECT_THROW(NewDay(services, options, c), FileError);
    EXPECT_EQ(sheet.rowTexts(1), kRowA);
    EXPECT_EQ(paidOutOnDisk(), 2);
    EXPECT_EQ(baseIni().readString("Cash", "PolPrix"), "7");
    EXPECT_TRUE(journal().isEmpty()) << "no new day is logged";
    EXPECT_EQ(previousDay, "unchanged");
}
