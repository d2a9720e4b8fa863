// Waybill lines built from the stock sheet, posting back into it, the party lists and the
// waybill settings of the program file.
#include "waybill/waybill.h"

#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/errors.h"
#include "data/ini_file.h"
#include "data/locations.h"
#include "sheet/sheet_link.h"
#include "sheet/sheet_table.h"
#include "support/mock_clock.h"
#include "support/temp_home.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace torgal;

namespace {

// One product row of a test sheet; quantities of the kind under test and the price.
struct Row {
    // Fields are filled by position in braces, so their order is name, code, price, incoming,
    // posted incoming, outgoing, posted outgoing. Omitted quantities default to "0".
    const char* name;
    const char* code;
    const char* price;
    const char* incoming = "0";
    const char* postedIn = "0";
    const char* outgoing = "0";
    const char* postedOut = "0";
};

// Row 0 stays free for headings, and products go from row 1 on. Each row is first made an empty
// product row, and then the seven tested columns are overwritten.
StringGrid makeSheet(std::initializer_list<Row> rows) {
    StringGrid sheet(sheetcol::Count, 1 + int(rows.size()), 1, 1);
    sheet::shapeSheetGrid(sheet);
    int r = 1;
    for (const Row& row : rows) {
        sheet::setEmptyProductRow(sheet, r);
        sheet.setCell(sheetcol::Name, r, QString::fromUtf8(row.name));
        sheet.setCell(sheetcol::Code, r, QString::fromUtf8(row.code));
        sheet.setCell(sheetcol::Price, r, QString::fromUtf8(row.price));
        sheet.setCell(sheetcol::IncomingQty, r, QString::fromUtf8(row.incoming));
        sheet.setCell(sheetcol::PostedIncoming, r, QString::fromUtf8(row.postedIn));
        sheet.setCell(sheetcol::OutgoingQty, r, QString::fromUtf8(row.outgoing));
        sheet.setCell(sheetcol::PostedOutgoing, r, QString::fromUtf8(row.postedOut));
        ++r;
    }
    return sheet;
}

// The data rows of a line grid, each as its six texts joined by "|".
QStringList linesOf(const StringGrid& lines) {
    QStringList out;
    for (int r = 1; r < lines.rowCount(); ++r)
        out << lines.rowTexts(r).join(QLatin1Char('|'));
    return out;
}

// ---------------------------------------------------------------- line lists

TEST(WaybillLines, GridsHaveTheirColumnsHeadingsAndWidths) {
    Waybill wb;
    // Both line grids get the same six columns, headings and widths. The sixth column, hidden,
    // carries the product code in GridNew.
    for (const StringGrid* g : {&wb.GridNew, &wb.GridAll}) {
        EXPECT_EQ(g->colCount(), 6);
        EXPECT_EQ(g->rowTexts(0), (QStringList{"N п/п", "Наименование товара", "Кол - во", "Цена", "Сумма", ""}));
        EXPECT_EQ(g->colWidth(0), 34);
        EXPECT_EQ(g->colWidth(1), 242);
        EXPECT_EQ(g->colWidth(2), 63);
        EXPECT_EQ(g->colWidth(3), 88);
        EXPECT_EQ(g->colWidth(4), 91);
        EXPECT_TRUE(g->isColHidden(5));
        EXPECT_EQ(g->defaultRowHeight(), 16);
    }
}

// The cases of one sheet row: which list shows it and with what quantity.
TEST(WaybillLines, EachRowGivesTheDifferenceToTheLastWaybillAndTheQuantityToTheShift) {
    // For a row, the quantity minus the posted amount goes to GridNew when it is positive, and the
    // quantity goes to GridAll when it is positive. Each list numbers its own lines from 1.
    const StringGrid sheet = makeSheet({
        {"Хлеб", "1", "25,00", "10", "0"},    // new: 10 and 10
        {"Молоко", "2", "48,50", "15", "10"}, // raised after posting 10: 5 and 15
        {"Кефир", "3", "40,00", "10", "10"},  // all posted: shift only
        {"Сыр", "4", "300,00", "4", "7"},     // posted exceeds quantity: shift only
        {"Чай", "5", "90,00", "0", "0"},      // nothing: in neither
        {"Соль", "6", "12,00", "2", "0"},
    });
    Waybill wb;
    // open reports whether GridAll got any line. unposted reports whether GridNew did.
    ASSERT_TRUE(wb.open(sheet, WaybillKind::Incoming));
    EXPECT_TRUE(wb.unposted);
    // GridNew lines keep the sheet code in the hidden column, so posting can find their rows;
    // GridAll lines leave it empty.
    EXPECT_EQ(linesOf(wb.GridNew),
              (QStringList{"1|Хлеб|10|25,00|250,00|1", "2|Молоко|5|48,50|242,50|2", "3|Соль|2|12,00|24,00|6"}));
    EXPECT_EQ(linesOf(wb.GridAll),
              (QStringList{"1|Хлеб|10|25,00|250,00|", "2|Молоко|15|48,50|727,50|", "3|Кефир|10|40,00|400,00|",
                           "4|Сыр|4|300,00|1200,00|", "5|Соль|2|12,00|24,00|"}));
    EXPECT_EQ(wb.GridNew.fixedRows(), 1);
    EXPECT_EQ(wb.GridAll.fixedRows(), 1);
    // 250,00 + 242,50 + 24,00 = 516,50 for the new lines.
    EXPECT_EQ(wb.lastTotal(), "516,50");
    // 250,00 + 727,50 + 400,00 + 1200,00 + 24,00 = 2601,50 for the whole shift.
    EXPECT_EQ(wb.shiftTotal(), "2601,50");
}

TEST(WaybillLines, OutgoingKindReadsTheOutgoingColumns) {
    const StringGrid sheet = makeSheet({
        {"Хлеб", "1", "25,00", "10", "0", "3", "1"},
        {"Молоко", "2", "48,50", "7", "0", "0", "0"},
    });
    Waybill wb;
    ASSERT_TRUE(wb.open(sheet, WaybillKind::Outgoing));
    EXPECT_EQ(linesOf(wb.GridNew), QStringList{"1|Хлеб|2|25,00|50,00|1"});
    EXPECT_EQ(linesOf(wb.GridAll), QStringList{"1|Хлеб|3|25,00|75,00|"});
}

TEST(WaybillLines, NothingOfTheKindMeansNothingToShow) {
    // The row has only an outgoing quantity, so an incoming opening finds nothing. Both grids keep
    // just their heading row.
    const StringGrid sheet = makeSheet({{"Хлеб", "1", "25,00", "0", "0", "5", "0"}});
    Waybill wb;
    EXPECT_FALSE(wb.open(sheet, WaybillKind::Incoming));
    EXPECT_FALSE(wb.unposted);
    EXPECT_EQ(wb.GridAll.rowCount(), 1);
    EXPECT_EQ(wb.GridNew.rowCount(), 1);
    EXPECT_EQ(wb.shiftTotal(), "0,00");
}

TEST(WaybillLines, AReopeningForgetsTheLinesOfTheLastOne) {
    Waybill wb;
    // The second opening must drop Хлеб and the old Соль line, not add to them.
    ASSERT_TRUE(wb.open(makeSheet({{"Хлеб", "1", "25,00", "10"}, {"Соль", "2", "12,00", "3"}}), WaybillKind::Incoming));
    ASSERT_TRUE(wb.open(makeSheet({{"Соль", "2", "12,00", "1"}}), WaybillKind::Incoming));
    EXPECT_EQ(linesOf(wb.GridNew), QStringList{"1|Соль|1|12,00|12,00|2"});
    EXPECT_EQ(linesOf(wb.GridAll), QStringList{"1|Соль|1|12,00|12,00|"});
}

TEST(WaybillLines, PricesAreCopiedAsTheyStandAndSumsAreExact) {
    // Sums are computed exactly and rounded to two decimals. The whole-shift total is 3,45 + 0,00
    // + 0,00 + 2,68 = 6,13.
    const StringGrid sheet = makeSheet({
        {"Хлеб", "1", "1,15", "3"},    // 3 x 1,15 = 3,45 exactly
        {"Соль", "2", "    ,  ", "4"}, // a price mask never typed into counts as 0
        {"Чай", "3", "", "2"},         // so does an empty price
        {"Сыр", "4", "2,675", "1"},    // halves away from zero
    });
    Waybill wb;
    ASSERT_TRUE(wb.open(sheet, WaybillKind::Incoming));
    // The price text is copied unchanged, spaces and empty text included, even where it counts as
    // zero in the sum.
    EXPECT_EQ(linesOf(wb.GridAll),
              (QStringList{"1|Хлеб|3|1,15|3,45|", "2|Соль|4|    ,  |0,00|", "3|Чай|2||0,00|", "4|Сыр|1|2,675|2,68|"}));
    EXPECT_EQ(wb.shiftTotal(), "6,13");
}

TEST(WaybillLines, ShiftTotalBeyondEightIntegerDigitsFallsBackToGeneralFormat) {
    // Each line is 9999 × 9999,99 = 99989900,01. The two lines together give 199979800,02.
    const StringGrid sheet = makeSheet({{"Склад", "1", "9999,99", "9999"}, {"Склад", "2", "9999,99", "9999"}});
    Waybill wb;
    ASSERT_TRUE(wb.open(sheet, WaybillKind::Incoming));
    EXPECT_EQ(wb.GridAll.cell(wbcol::Sum, 1), "99989900,01");
    EXPECT_EQ(wb.shiftTotal(), "1,999798E8"); // nine integer digits: general format, 8 digits
}

// Each case is refused with ConversionError. The cases are a quantity with a decimal part, an
// empty quantity (unlike an empty price), a posted value that is not a number, a decimal outgoing
// posted value, and a price that is not a number.
TEST(WaybillLines, ACellThatIsNoWholeNumberStopsTheOpening) {
    const struct {
        Row row;
        WaybillKind kind;
    } cases[] = {
        {{"Хлеб", "1", "25,00", "5,0"}, WaybillKind::Incoming},
        {{"Хлеб", "1", "25,00", ""}, WaybillKind::Incoming},
        {{"Хлеб", "1", "25,00", "5", "x"}, WaybillKind::Incoming},
        {{"Хлеб", "1", "25,00", "0", "0", "1", "1.5"}, WaybillKind::Outgoing},
        {{"Хлеб", "1", "abc", "5"}, WaybillKind::Incoming},
    };
    for (const auto& c : cases) {
        Waybill wb;
        // A valid row comes first, so the error is raised after part of the sheet has already been
        // read.
        EXPECT_THROW(wb.open(makeSheet({{"Соль", "9", "12,00", "2", "0", "2"}, c.row}), c.kind), ConversionError)
            << c.row.incoming << " " << c.row.postedIn << " " << c.row.postedOut << " " << c.row.price;
    }
}

// ---------------------------------------------------------------- posting

TEST(WaybillPosting, PostedLinesLeaveTheLastWaybillAndRaisedQuantitiesComeBack) {
    StringGrid sheet = makeSheet({{"Хлеб", "1", "25,00", "10"}});
    Waybill wb;
    ASSERT_TRUE(wb.open(sheet, WaybillKind::Incoming));
    EXPECT_EQ(wb.GridNew.cell(wbcol::Quantity, 1), "10");
    EXPECT_EQ(wb.GridAll.cell(wbcol::Quantity, 1), "10");

    // The sheet before posting, so every other column can be checked as untouched.
    const StringGrid before = sheet;
    // Posting writes posted amount plus new quantity, here 0 + 10, into the posted column of the
    // opened kind.
    wb.post(sheet);
    EXPECT_FALSE(wb.unposted);
    EXPECT_EQ(sheet.cell(sheetcol::PostedIncoming, 1), "10");
    for (int c = 0; c < sheetcol::Count; ++c)
        if (c != sheetcol::PostedIncoming) {
            EXPECT_EQ(sheet.cell(c, 1), before.cell(c, 1)) << "posting changed column " << c;
        }

    // After posting, nothing is new, so unposted is false. GridAll still lists the line, so open
    // still returns true.
    ASSERT_TRUE(wb.open(sheet, WaybillKind::Incoming));
    EXPECT_FALSE(wb.unposted);
    EXPECT_EQ(wb.GridNew.rowCount(), 1);
    EXPECT_EQ(linesOf(wb.GridAll), QStringList{"1|Хлеб|10|25,00|250,00|"});

    // Raising the quantity by 5 brings just the 5 back as a new line. Posting it makes the posted
    // value 15.
    sheet.setCell(sheetcol::IncomingQty, 1, "15");
    ASSERT_TRUE(wb.open(sheet, WaybillKind::Incoming));
    EXPECT_TRUE(wb.unposted);
    EXPECT_EQ(linesOf(wb.GridNew), QStringList{"1|Хлеб|5|25,00|125,00|1"});
    EXPECT_EQ(linesOf(wb.GridAll), QStringList{"1|Хлеб|15|25,00|375,00|"});
    wb.post(sheet);
    EXPECT_EQ(sheet.cell(sheetcol::PostedIncoming, 1), "15");
}

TEST(WaybillPosting, OutgoingPostsIntoThePostedOutgoingColumnOnly) {
    StringGrid sheet = makeSheet({{"Хлеб", "1", "25,00", "10", "2", "4", "1"}});
    Waybill wb;
    ASSERT_TRUE(wb.open(sheet, WaybillKind::Outgoing));
    // 1 posted + 3 new = 4 in posted outgoing. Posted incoming keeps its 2.
    wb.post(sheet);
    EXPECT_EQ(sheet.cell(sheetcol::PostedOutgoing, 1), "4");
    EXPECT_EQ(sheet.cell(sheetcol::PostedIncoming, 1), "2");
}

TEST(WaybillPosting, EveryRowWithTheCodeReceivesEveryLineOfThatCode) {
    // Two rows share code 7. New lines are 10 and 4 for code 7 and 3 − 1 = 2 for code 2; Чай, with
    // nothing, gets no line.
    StringGrid sheet = makeSheet({
        {"Хлеб", "7", "25,00", "10"},
        {"Соль", "2", "12,00", "3", "1"},
        {"Хлеб (витрина)", "7", "25,00", "4"},
        {"Чай", "5", "90,00", "0"},
    });
    Waybill wb;
    ASSERT_TRUE(wb.open(sheet, WaybillKind::Incoming));
    ASSERT_EQ(wb.GridNew.rowCount(), 4);
    wb.post(sheet);
    // Each row with code 7 gets 0 + 10 + 4 = 14, not only its own quantity. Соль gets 1 + 2 = 3.
    EXPECT_EQ(sheet.cell(sheetcol::PostedIncoming, 1), "14");
    EXPECT_EQ(sheet.cell(sheetcol::PostedIncoming, 2), "3");
    EXPECT_EQ(sheet.cell(sheetcol::PostedIncoming, 3), "14");
    EXPECT_EQ(sheet.cell(sheetcol::PostedIncoming, 4), "0");
}

TEST(WaybillPosting, ABadPostedCellLeavesTheWholeSheetAsItWas) {
    StringGrid sheet = makeSheet({{"Хлеб", "1", "25,00", "10"}, {"Соль", "2", "12,00", "3"}});
    Waybill wb;
    ASSERT_TRUE(wb.open(sheet, WaybillKind::Incoming));
    // The bad cell is on row 2. Row 1 alone could have been posted, but nothing may change.
    sheet.setCell(sheetcol::PostedIncoming, 2, "две");
    const StringGrid before = sheet;
    EXPECT_THROW(wb.post(sheet), ConversionError);
    // Every row must match the copy, so posting checks all cells before it writes any.
    for (int r = 1; r < sheet.rowCount(); ++r)
        EXPECT_EQ(sheet.rowTexts(r), before.rowTexts(r));
}

// ---------------------------------------------------------------- party lists

struct WaybillParties : ::testing::Test {
    test::TempHome home;
    Locations loc{home.path()};

    // Creates the table in the program directory and appends each entry as a one-field record.
    void writeTable(const QString& table, const QList<FieldDef>& fields, const QStringList& entries) {
        DbfTable::create(loc.programDir(), table, fields);
        DbfTable t;
        t.open(loc.programDir(), table);
        for (const QString& e : entries)
            t.append({e});
        t.close();
    }
    // Reads one named field of every record in table order.
    QStringList readTable(const QString& table, const char* field) {
        QStringList out;
        DbfTable t;
        t.open(loc.programDir(), table);
        for (t.first(); !t.eof(); t.next())
            out << t.asString(field);
        return out;
    }
};

TEST_F(WaybillParties, AddingAnExistingEntryAddsAndSelectsNothing) {
    WaybillParty p = WaybillParty::senders();
    // add returns true only for a text not yet in the list.
    EXPECT_TRUE(p.add("ООО Ромашка"));
    EXPECT_TRUE(p.add("ИП Иванов"));
    p.select(0);
    // A duplicate adds nothing and leaves the chosen entry as it was.
    EXPECT_FALSE(p.add("ИП Иванов"));
    EXPECT_EQ(p.entries(), (QStringList{"ООО Ромашка", "ИП Иванов"}));
    EXPECT_EQ(p.selected(), 0);
    // listText is the chosen entry's text, as opposed to the typed text.
    EXPECT_EQ(p.listText(), "ООО Ромашка");

    // The comparison is exact: another letter case is a new entry, and so is the empty text,
    // once.
    EXPECT_TRUE(p.add("ип иванов"));
    // A new entry becomes the chosen one, here at index 2.
    EXPECT_EQ(p.selected(), 2);
    EXPECT_TRUE(p.add(""));
    EXPECT_FALSE(p.add(""));
    EXPECT_EQ(p.entries().size(), 4);
}

TEST_F(WaybillParties, TheTextFollowsTypingAndTheChosenEntry) {
    WaybillParty p = WaybillParty::addressees();
    p.add("Петров");
    // Typing changes text but not the chosen entry.
    p.setText("Сид");
    EXPECT_EQ(p.text(), "Сид");
    EXPECT_EQ(p.listText(), "Петров");
    EXPECT_TRUE(p.add("Сидоров"));
    EXPECT_EQ(p.text(), "Сидоров");
    p.select(0);
    EXPECT_EQ(p.text(), "Петров");
    // Removing the chosen entry leaves nothing chosen and clears the text.
    EXPECT_TRUE(p.removeSelected());
    EXPECT_EQ(p.selected(), -1);
    EXPECT_EQ(p.text(), "");
    EXPECT_EQ(p.entries(), QStringList{"Сидоров"});
    EXPECT_FALSE(p.removeSelected()) << "nothing chosen: nothing deleted";
    EXPECT_EQ(p.entries(), QStringList{"Сидоров"});
}

TEST_F(WaybillParties, SelectingByTextTakesTheLastEqualEntry) {
    WaybillParty p = WaybillParty::senders();
    writeTable(tables::kSenders, tables::senderFields(), {"А", "Б", "А", "В"});
    p.load(loc);
    // Entries 0 and 2 are both "А". The last one, index 2, is chosen.
    p.selectText("А");
    EXPECT_EQ(p.selected(), 2);
    // An unknown text chooses nothing and empties the text.
    p.selectText("Г");
    EXPECT_EQ(p.selected(), -1);
    EXPECT_EQ(p.text(), "");
}

TEST_F(WaybillParties, ListsSurviveReopeningInListOrder) {
    writeTable(tables::kSenders, tables::senderFields(), {"Старый поставщик"});
    {
        Waybill wb;
        wb.create(loc, test::MockClock());
        EXPECT_EQ(wb.senders.entries(), QStringList{"Старый поставщик"});
        wb.senders.add("ООО «Ёлка» & сыновья");
        // A 70-character name is stored cut to the table field's 60 characters.
        wb.senders.add(QString(70, QChar(u'Ж')));
        wb.addressees.add("Продавец Иванова");
        wb.saveParties(loc);
    }
    // The table keeps the loaded entries first and the added ones after them, in list order.
    EXPECT_EQ(readTable(tables::kSenders, "Out"),
              (QStringList{"Старый поставщик", "ООО «Ёлка» & сыновья", QString(60, QChar(u'Ж'))}));
    Waybill again;
    again.create(loc, test::MockClock());
    EXPECT_EQ(again.senders.entries(),
              (QStringList{"Старый поставщик", "ООО «Ёлка» & сыновья", QString(60, QChar(u'Ж'))}));
    EXPECT_EQ(again.addressees.entries(), QStringList{"Продавец Иванова"});

    // Emptied lists empty their tables.
    again.senders.select(0);
    // Removal clears the selection, so the first entry is chosen again each time. The loop ends
    // once removeSelected finds nothing chosen.
    while (again.senders.removeSelected())
        again.senders.select(0);
    // Saving an empty list leaves an empty table behind rather than the old records.
    again.saveParties(loc);
    EXPECT_TRUE(readTable(tables::kSenders, "Out").isEmpty());
}

TEST_F(WaybillParties, MissingTablesGiveEmptyListsAndAreMadeOnSaving) {
    Waybill wb;
    wb.create(loc, test::MockClock());
    EXPECT_TRUE(wb.senders.entries().isEmpty());
    EXPECT_TRUE(wb.addressees.entries().isEmpty());
    wb.addressees.add("Иванова");
    wb.saveParties(loc);
    // Saving makes both tables, even the one whose list stays empty.
    EXPECT_TRUE(readTable(tables::kSenders, "Out").isEmpty());
    EXPECT_EQ(readTable(tables::kAddressees, "In"), QStringList{"Иванова"});
}

TEST_F(WaybillParties, ATableOfAnotherLayoutIsMadeAnew) {
    // An existing table with fields that don't fit the list layout.
    DbfTable::create(loc.programDir(), tables::kAddressees, {fields::text("NAME", 20), fields::whole("N")});
    WaybillParty p = WaybillParty::addressees();
    p.add("Иванова");
    p.save(loc);
    DbfTable t;
    t.open(loc.programDir(), tables::kAddressees);
    // Saving replaces it with one 60-character field named "In" holding the list.
    ASSERT_EQ(t.fieldCount(), 1);
    EXPECT_EQ(t.fieldIndex("In"), 0);
    EXPECT_EQ(t.fieldDefs()[0].width, 60);
    t.close();
    EXPECT_EQ(readTable(tables::kAddressees, "In"), QStringList{"Иванова"});
}

TEST_F(WaybillParties, AnUnreadableTableIsAnErrorAndStaysUntouched) {
    // Bytes that are not a table. Loading throws TableError and must not rewrite or remove the
    // file.
    test::writeAll(home.file("spr7.dbf"), "not a table");
    WaybillParty p = WaybillParty::senders();
    EXPECT_THROW(p.load(loc), TableError);
    EXPECT_EQ(test::readAll(home.file("spr7.dbf")), "not a table");
}

// ---------------------------------------------------------------- settings

struct WaybillSettings : WaybillParties {
    // The mock clock supplies "today" for every case where the program file gives no usable date.
    test::MockClock clock{QDateTime(QDate(2026, 3, 14), QTime(10, 0))};
    IniFile ini() const { return IniFile(loc.programIni()); }
};

TEST_F(WaybillSettings, WithoutTheProgramFileNothingIsChosenAndTheDateIsToday) {
    writeTable(tables::kSenders, tables::senderFields(), {"А"});
    Waybill wb;
    wb.create(loc, clock);
    EXPECT_EQ(wb.senders.selected(), -1);
    EXPECT_EQ(wb.date, QDate(2026, 3, 14));
    EXPECT_EQ(wb.dateText(), "14.03.2026");
    // Reading settings from a missing program file must not create it.
    EXPECT_FALSE(QFile::exists(loc.programIni())) << "reading must not make the file";
}

// The program file names the last chosen entries and the waybill date.
TEST_F(WaybillSettings, TheProgramFileChoosesTheLastPartiesAndTheDate) {
    writeTable(tables::kSenders, tables::senderFields(), {"А", "Б"});
    writeTable(tables::kAddressees, tables::addresseeFields(), {"Иванова", "Петрова", "Иванова"});
    ini().writeString("Personnel", "Sender", "Б");
    ini().writeString("Personnel", "Addressee", "Иванова");
    ini().writeString("Waybill", "Waybill Date", "05.03.2026");
    Waybill wb;
    wb.create(loc, clock);
    EXPECT_EQ(wb.senders.selected(), 1);
    EXPECT_EQ(wb.senders.text(), "Б");
    // "Иванова" is entries 0 and 2, and the last equal entry is chosen, as with selectText.
    EXPECT_EQ(wb.addressees.selected(), 2);
    EXPECT_EQ(wb.addressees.text(), "Иванова");
    EXPECT_EQ(wb.date, QDate(2026, 3, 5));
}

TEST_F(WaybillSettings, AnExistingFileWithoutADateGivesToday) {
    // A null pointer stands for a file without the date key. The other value is a date text that
    // cannot be parsed; both fall back to the clock's day.
    for (const char* stored : {static_cast<const char*>(nullptr), "вчера"}) {
        // The file is made afresh each round, so the key from a previous round cannot remain.
        QFile::remove(loc.programIni());
        ini().writeString("Start", "Show", "1");
        if (stored)
            ini().writeString("Waybill", "Waybill Date", stored);
        Waybill wb;
        wb.create(loc, clock);
        EXPECT_EQ(wb.date, QDate(2026, 3, 14)) << (stored ? stored : "no key");
    }
}

TEST_F(WaybillSettings, ClosingWritesTheChosenEntriesNotTheTypedTextAndTheyReadBack) {
    Waybill wb;
    wb.senders.add("ООО Ромашка");
    wb.addressees.add("Иванова");
    // The typed text differs from the chosen entry. writeSettings stores the chosen entry.
    wb.senders.setText("ООО Ром"); // typing a new entry that was never committed
    wb.date = QDate(2026, 2, 28);
    wb.writeSettings(loc);
    EXPECT_EQ(ini().readString("Personnel", "Sender"), "ООО Ромашка");
    EXPECT_EQ(ini().readString("Personnel", "Addressee"), "Иванова");
    // The date is written as two-digit day, two-digit month and four-digit year, separated by
    // dots.
    EXPECT_EQ(ini().readString("Waybill", "Waybill Date"), "28.02.2026");

    // The parties are saved too, so the reopened lists contain the stored names and can choose
    // them.
    wb.saveParties(loc);
    Waybill again;
    again.create(loc, clock);
    EXPECT_EQ(again.senders.text(), "ООО Ромашка");
    EXPECT_EQ(again.addressees.text(), "Иванова");
    EXPECT_EQ(again.date, QDate(2026, 2, 28));
}

// The kind selects the document title. The caption appends the base name only when it is not
// empty. Page 0 is the last waybill and page 1 the whole shift.
TEST(WaybillTexts, KindGivesTitleCaptionAndPageCaptions) {
    EXPECT_EQ(waybillTitle(WaybillKind::Incoming), "Приходная накладная №");
    EXPECT_EQ(waybillTitle(WaybillKind::Outgoing), "Расходная накладная №");
    EXPECT_EQ(waybillCaption(WaybillKind::Incoming, ""), "Приходная накладная");
    EXPECT_EQ(waybillCaption(WaybillKind::Outgoing, "Киоск"), "Расходная накладная: Киоск");
    EXPECT_EQ(waybillPageCaption(WaybillKind::Incoming, 0), "Последний приход");
    EXPECT_EQ(waybillPageCaption(WaybillKind::Incoming, 1), "Приход за всю смену");
    EXPECT_EQ(waybillPageCaption(WaybillKind::Outgoing, 0), "Последний расход");
    EXPECT_EQ(waybillPageCaption(WaybillKind::Outgoing, 1), "Расход за всю смену");
}

} // namespace
