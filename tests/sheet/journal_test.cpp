/*
 * Tests for the event journal. EventOptions holds thirteen on/off flags and a keep period, which
 * are loaded from and saved to [EventList] of the program file. LogEvent appends the date, time
 * and text of an event to the journal table, but only when that event's option is on. PurgeJournal
 * drops old entries from the front of the table. StartJournal loads the options, logs the start of
 * work and then purges. SetupJournalGrid, LoadJournal and ClearJournal serve the viewer. Every
 * test builds a fresh Base whose mock clock stands at a fixed moment, so the expected dates and
 * times can be written out in full.
 */
#include "sheet/journal.h"

#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/errors.h"
#include "data/formats.h"
#include "data/ini_file.h"
#include "support/mock_clock.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_services.h"
#include "support/temp_home.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace torgal;
using namespace torgal::test;

namespace {

// One journal record as its three text fields. The defaulted equality lets expectations compare
// whole lists.
struct Entry {
    QString date, time, event;
    bool operator==(const Entry&) const = default;
};

// Found by gtest by name, so a failed comparison prints the three fields instead of raw bytes.
void PrintTo(const Entry& e, std::ostream* os) {
    *os << "{" << e.date.toStdString() << ", " << e.time.toStdString() << ", " << e.event.toStdString() << "}";
}

// A base in a temporary program directory with an empty journal; the clock stands at
// 14.03.2026 10:30:00.
struct Base : test::ScriptedServices {

    // Creates the empty journal table in the program directory. The tests below reach it as
    // "SPR3.DBF" there.
    Base() { DbfTable::create(home.path(), tables::kJournal, tables::journalFields()); }

    QDate today() const { return clock.today(); }
    // Formatted like the stored dates. Relative to the mock clock, one day ago comes out as
    // "13.03.2026".
    QString daysAgo(int days) const { return fmt::shortDate(today().addDays(-days)); }

    // Every added record gets the fixed time 9:00:00. The table is closed after each append, so
    // the record is on disk before the code under test opens the table.
    void add(const QString& date, const QString& event = QStringLiteral("Начало работы")) {
        DbfTable t;
        t.open(home.path(), tables::kJournal);
        t.append({date, QStringLiteral("9:00:00"), event});
        t.close();
    }
    // Reopens the table on each call, so the result always shows what is on disk, in record order.
    QList<Entry> entries() const {
        QList<Entry> out;
        DbfTable t;
        t.open(home.path(), tables::kJournal);
        for (t.first(); !t.eof(); t.next())
            out << Entry{t.asString("Date"), t.asString("Time"), t.asString("Event")};
        return out;
    }
    QStringList dates() const {
        QStringList out;
        for (const Entry& e : entries())
            out << e.date;
        return out;
    }
    IniFile ini() const { return IniFile(loc.programIni()); }
};

} // namespace

// ---------------------------------------------------------------- options

TEST(EventOptions, TextsAreTheThirteenOptionsOfTheList) {
    // The list length must equal kCount. The indexes used here are the ones LogEvent and the file
    // keys refer to.
    const QStringList& texts = EventOptions::texts();
    ASSERT_EQ(texts.size(), EventOptions::kCount);
    EXPECT_EQ(texts[0], "Начало/Конец работы");
    EXPECT_EQ(texts[1], "Открыта/Закрыта  касса") << "two blanks before the last word";
    EXPECT_EQ(texts[11], "Добавить/Вставить товар");
    EXPECT_EQ(texts[12], "Удалить товар");
}

// When the program file is missing, load leaves an earlier change in place and does not create the
// file. A fresh object has every option on and a period of 2. Indexes outside 0..12 read as off.
TEST(EventOptions, WithoutTheProgramFileEveryOptionIsOnForTwoDays) {
    Base b;
    EventOptions o;
    o.set(4, false);
    o.load(b.loc);
    EXPECT_FALSE(o.isOn(4)) << "a missing file changes nothing";
    EXPECT_FALSE(QFile::exists(b.loc.programIni())) << "reading does not create the file";

    EventOptions fresh;
    for (int i = 0; i < EventOptions::kCount; ++i)
        EXPECT_TRUE(fresh.isOn(i)) << i;
    EXPECT_EQ(fresh.period(), 2);
    EXPECT_FALSE(fresh.isOn(-1));
    EXPECT_FALSE(fresh.isOn(13));
}

// Keys match regardless of case, so "event12" counts. Load also resets options that are absent
// from the file, which turns option 5 back on. A period that is not a number falls back to 2, and
// 250 is clamped to the field's maximum of 99.
TEST(EventOptions, LoadReadsTheFileAndMissingKeysTakeTheirDefaults) {
    Base b;
    writeAll(b.loc.programIni(), "[EventList]\r\nEvent3=0\r\nevent12=0\r\nPeriod=7\r\n");
    EventOptions o;
    o.set(5, false); // not in the file: back to its default
    o.load(b.loc);
    for (int i = 0; i < EventOptions::kCount; ++i)
        EXPECT_EQ(o.isOn(i), i != 3 && i != 12) << i;
    EXPECT_EQ(o.period(), 7);

    writeAll(b.loc.programIni(), "[EventList]\r\nPeriod=abc\r\n");
    o.load(b.loc);
    EXPECT_EQ(o.period(), 2) << "an unreadable period is the default";
    writeAll(b.loc.programIni(), "[EventList]\r\nPeriod=250\r\n");
    o.load(b.loc);
    EXPECT_EQ(o.period(), 99) << "the period field holds 0..99";
}

// Save writes Event0 through Event12 as 0 or 1 and then Period, each line ending in CRLF. Loading
// the file back restores the same values.
TEST(EventOptions, SaveWritesEveryOptionAndThePeriodInOrder) {
    Base b;
    EventOptions o;
    o.set(0, false);
    o.set(7, false);
    o.setPeriod(0);
    o.save(b.loc);
    QByteArray expected = "[EventList]\r\n";
    for (int i = 0; i < EventOptions::kCount; ++i)
        expected += "Event" + QByteArray::number(i) + "=" + (i == 0 || i == 7 ? "0" : "1") + "\r\n";
    expected += "Period=0\r\n";
    EXPECT_EQ(readAll(b.loc.programIni()), expected);

    EventOptions back;
    back.load(b.loc);
    EXPECT_FALSE(back.isOn(0));
    EXPECT_FALSE(back.isOn(7));
    EXPECT_TRUE(back.isOn(8));
    EXPECT_EQ(back.period(), 0);
}

// ---------------------------------------------------------------- logging

TEST(LogEvent, AppendsDateTimeAndTextWhenTheOptionIsOn) {
    // The first entry is stamped with the clock's 10:30:00. Advancing by 10805 seconds gives
    // 13:30:05. After option 1 is turned off, CashClosed writes nothing, and no dialog is ever
    // shown.
    Base b;
    EventOptions o;
    LogEvent(b.services, o, events::CashOpened);
    b.clock.advanceSeconds(3600 * 3 + 5);
    LogEvent(b.services, o, 9, QStringLiteral("Печать ценников"));
    o.set(1, false);
    LogEvent(b.services, o, events::CashClosed);
    EXPECT_EQ(b.entries(), (QList<Entry>{{"14.03.2026", "10:30:00", "Открыта касса"},
                                         {"14.03.2026", "13:30:05", "Печать ценников"}}));
    EXPECT_TRUE(b.dialogs.shown().isEmpty());
}

// Each event constant carries its option index. With every option on except that one, nothing is
// written. Once that option is on, exactly the event's text is written.
TEST(LogEvent, EventConstantsCarryTheirOption) {
    // A few of the table's pairs: the option index decides whether the text is written.
    const struct {
        JournalEvent event;
        int option;
        const char* text;
    } cases[] = {{events::End, 0, "Конец работы"},
                 {events::CatalogueClosed, 2, "Закрыт справочник товаров (ред)"},
                 {events::ParametersOpened, 5, "Открыты параметры"},
                 {events::NewDay, 10, "Переход в новый день"},
                 {events::ProductAdded, 11, "Добавление/Вставка товара"},
                 {events::ProductDeleted, 12, "Удаление товара"}};
    // A new Base for each case keeps entries from earlier cases out of the count.
    for (const auto& c : cases) {
        Base b;
        EventOptions o;
        for (int i = 0; i < EventOptions::kCount; ++i)
            o.set(i, i != c.option);
        LogEvent(b.services, o, c.event);
        EXPECT_TRUE(b.entries().isEmpty()) << c.text << " is switched by option " << c.option;
        o.set(c.option, true);
        LogEvent(b.services, o, c.event);
        ASSERT_EQ(b.entries().size(), 1);
        EXPECT_EQ(b.entries()[0].event, QString::fromUtf8(c.text));
    }
}

// The table spelt spr3.dbf is still found and appended to, and no upper-case twin is created. Once
// the table is removed, LogEvent throws TableError instead of making a new one.
TEST(LogEvent, FindsTheTableWhateverTheLetterCaseAndFailsWithoutIt) {
    Base b;
    QFile::rename(b.home.file("SPR3.DBF"), b.home.file("spr3.dbf"));
    EventOptions o;
    LogEvent(b.services, o, events::NewDay);
    ASSERT_EQ(b.entries().size(), 1);
    EXPECT_FALSE(QFile::exists(b.home.file("SPR3.DBF"))) << "no second table is made";

    QFile::remove(b.home.file("spr3.dbf"));
    EXPECT_THROW(LogEvent(b.services, o, events::NewDay), TableError);
}

// ---------------------------------------------------------------- start and purge

TEST(PurgeJournal, RemovesEntriesOlderThanThePeriod) {
    // Entries stay when they are at most period days old, so period 0 keeps only today's. Example:
    // with period 1, the entries from 5, 3 and 2 days ago go, three remain, and the return value
    // is 6 - 3 = 3. The second entry of today always stays.
    const struct {
        int period;
        QList<int> kept; // days ago of the entries that stay, of 5, 3, 2, 1, 0
    } cases[] = {{0, {0}}, {1, {1, 0}}, {2, {2, 1, 0}}, {5, {5, 3, 2, 1, 0}}, {99, {5, 3, 2, 1, 0}}};
    for (const auto& c : cases) {
        Base b;
        for (int d : {5, 3, 2, 1, 0})
            b.add(b.daysAgo(d));
        b.add(b.daysAgo(0), QStringLiteral("Конец работы"));
        QStringList expected;
        for (int d : c.kept)
            expected << b.daysAgo(d);
        expected << b.daysAgo(0);
        EXPECT_EQ(PurgeJournal(b.services, c.period), 6 - expected.size()) << "period " << c.period;
        EXPECT_EQ(b.dates(), expected) << "period " << c.period;
        EXPECT_TRUE(b.dialogs.shown().isEmpty());
    }
}

TEST(PurgeJournal, StopsAtTheFirstRecentEntry) {
    // The first record is taken as the oldest: an old entry after a recent one stays.
    Base b;
    b.add(b.daysAgo(10));
    b.add(b.daysAgo(0));
    b.add(b.daysAgo(10));
    PurgeJournal(b.services, 2);
    // The recent entry stops the purge, so the second ten-day-old entry after it stays in the
    // table.
    EXPECT_EQ(b.dates(), (QStringList{b.daysAgo(0), b.daysAgo(10)}));
}

// The first old entry is removed. The unreadable date then stops the purge without throwing and
// returns 1. Everything after it stays, even the old entry. A single error dialog quotes the value
// and names SPR3.DBF.
TEST(PurgeJournal, AnUnreadableDateStopsThePurgeWithAMessage) {
    Base b;
    b.add(b.daysAgo(10));
    b.add(QStringLiteral("03/01/2026"));
    b.add(b.daysAgo(10));
    int removed = -1;
    EXPECT_NO_THROW(removed = PurgeJournal(b.services, 2));
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(b.dates(), (QStringList{"03/01/2026", b.daysAgo(10)}));
    ASSERT_EQ(b.dialogs.shown().size(), 1);
    EXPECT_EQ(b.dialogs.shown()[0].kind, ShownDialog::Error);
    EXPECT_TRUE(b.dialogs.lastText().contains("'03/01/2026'")) << b.dialogs.lastText().toStdString();
    EXPECT_TRUE(b.dialogs.lastText().contains("SPR3.DBF")) << b.dialogs.lastText().toStdString();
}

// "01.03.26" is read as 2026, which makes it 13 days old, so it goes, while today's "14.03.26"
// stays. A blank first date stops the purge at once: nothing is removed and one dialog appears.
TEST(PurgeJournal, ReadsTwoDigitYearsAndStopsAtABlankDate) {
    Base b;
    b.add(QStringLiteral("01.03.26"));
    b.add(QStringLiteral("14.03.26"));
    PurgeJournal(b.services, 2);
    EXPECT_EQ(b.dates(), QStringList{"14.03.26"});

    Base blank;
    blank.add(QString());
    blank.add(blank.daysAgo(30));
    PurgeJournal(blank.services, 2);
    EXPECT_EQ(blank.entries().size(), 2);
    EXPECT_EQ(blank.dialogs.shown().size(), 1);
}

// The start entry is logged first and then the default period of 2 is applied. The 3-day-old entry
// goes, while yesterday's and the new start entry stay.
TEST(StartJournal, LogsTheStartThenPurges) {
    Base b;
    b.add(b.daysAgo(3));
    b.add(b.daysAgo(1));
    EventOptions o;
    StartJournal(b.services, o);
    EXPECT_EQ(b.entries(),
              (QList<Entry>{{b.daysAgo(1), "9:00:00", "Начало работы"}, {"14.03.2026", "10:30:00", "Начало работы"}}));
}

// The options are loaded into the object the caller passes. With start logging off and period 0,
// no entry is added and yesterday's entry is purged.
TEST(StartJournal, ReadsTheOptionsFromTheFile) {
    // All options off and period 0: nothing is written, yet the purge runs.
    Base b;
    QByteArray ini = "[EventList]\r\n";
    for (int i = 0; i < EventOptions::kCount; ++i)
        ini += "Event" + QByteArray::number(i) + "=0\r\n";
    ini += "Period=0\r\n";
    writeAll(b.loc.programIni(), ini);
    b.add(b.daysAgo(1));
    b.add(b.daysAgo(0));
    EventOptions o;
    StartJournal(b.services, o);
    EXPECT_FALSE(o.isOn(0));
    EXPECT_EQ(o.period(), 0);
    EXPECT_EQ(b.dates(), QStringList{b.daysAgo(0)});
}

// With start logging off, the empty journal gives the purge nothing to read, so no message is
// shown.
TEST(StartJournal, AnEmptyJournalWithTheStartOffStaysEmpty) {
    Base b;
    writeAll(b.loc.programIni(), "[EventList]\r\nEvent0=0\r\n");
    EventOptions o;
    StartJournal(b.services, o);
    EXPECT_TRUE(b.entries().isEmpty());
    EXPECT_TRUE(b.dialogs.shown().isEmpty());
}

// ---------------------------------------------------------------- viewer data

TEST(JournalGrid, LoadShowsEveryEntryBelowTheHeadings) {
    // Headings carry a leading blank. The column widths are 100, 100 and 270, with one fixed
    // heading row. Loading two entries into a grid that had nine rows leaves four: the heading,
    // the two entries and one empty row. The stale text does not survive.
    Base b;
    b.add(b.daysAgo(1), QStringLiteral("Открыта касса"));
    b.add(b.daysAgo(0), QStringLiteral("Закрыта касса"));
    StringGrid grid;
    SetupJournalGrid(grid);
    EXPECT_EQ(grid.rowTexts(0), (QStringList{" Дата", " Время", " Событие"}));
    EXPECT_EQ(grid.colWidth(0), 100);
    EXPECT_EQ(grid.colWidth(1), 100);
    EXPECT_EQ(grid.colWidth(2), 270);
    EXPECT_EQ(grid.fixedRows(), 1);
    EXPECT_EQ(grid.fixedCols(), 0);

    grid.setRowCount(9);
    grid.setCell(2, 5, "stale");
    LoadJournal(b.loc, grid);
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.rowTexts(1), (QStringList{"13.03.2026", "9:00:00", "Открыта касса"}));
    EXPECT_EQ(grid.rowTexts(2), (QStringList{"14.03.2026", "9:00:00", "Закрыта касса"}));
    EXPECT_EQ(grid.rowTexts(3), (QStringList{"", "", ""}));
}

// The old journal is replaced by spr3.dbf with widths 30, 30 and 80 and one record. Clearing keeps
// the file's own spelling, field names and widths, leaves zero records and makes no SPR3.DBF.
TEST(ClearJournal, RecreatesTheTableEmptyWithItsFields) {
    Base b;
    // A journal made by another program, with a wider event field and a lower-case name.
    QFile::remove(b.home.file("SPR3.DBF"));
    const QList<FieldDef> fields = {fields::text("Date", 30), fields::text("Time", 30), fields::text("Event", 80)};
    DbfTable::create(b.home.path(), "spr3.dbf", fields);
    b.add(b.daysAgo(0));
    ClearJournal(b.loc);
    DbfTable t;
    t.open(b.home.path(), tables::kJournal);
    EXPECT_EQ(t.recordCount(), 0);
    ASSERT_EQ(t.fieldCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.fieldDefs()[i].name.toUpper(), fields[i].name.toUpper());
        EXPECT_EQ(t.fieldDefs()[i].width, fields[i].width);
    }
    EXPECT_TRUE(t.path().endsWith("spr3.dbf"));
    EXPECT_FALSE(QFile::exists(b.home.file("SPR3.DBF")));
}

// A file that is not a table makes ClearJournal throw TableError and leaves the file's bytes as
// they were.
TEST(ClearJournal, LeavesABrokenTableAlone) {
    Base b;
    writeAll(b.home.file("SPR3.DBF"), "not a table");
    EXPECT_THROW(ClearJournal(b.loc), TableError);
    EXPECT_EQ(readAll(b.home.file("SPR3.DBF")), "not a table");
}
