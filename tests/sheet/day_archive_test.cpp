// The day archive's folders: their names, what they hold, the temporary name until complete,
// retention, listing newest first from the summaries, and restoring a day into the base.

#include "sheet/day_archive.h"

#include "data/base_tables.h"
#include "data/errors.h"
#include "data/ini_file.h"
#include "data/locations.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace torgal;
using namespace torgal::archive;
using namespace torgal::test;

namespace {

// The fixed closing date used by most tests. It yields the folder name "2026-03-14" and the report
// stem "14_03_26" that the expectations below spell out.
const QDate kDay(2026, 3, 14);

// The fixture holds a base folder under a temporary home and the archive folder that archiveDir
// derives from it. Members are initialised in declaration order, so home must come before base and
// base before dir.
struct DayArchiveTest : ::testing::Test {
    // Owns the temporary directory, so every path below lives under it.
    TempHome home;
    QString base = home.file("base");
    // Computed from base, which is why it has to follow base.
    QString dir = archiveDir(base);
    // What the report writers were given.
    QStringList written;

    // Each base file gets its own contents, so the copies in the archive and the restored files
    // can be told apart by their bytes.
    DayArchiveTest() {
        QDir().mkpath(base);
        writeAll(QDir(base).filePath("1.DBF"), "sheet of the day");
        writeAll(QDir(base).filePath("spr2.DBF"), "paid out");
        writeAll(QDir(base).filePath("spr6.DBF"), "debts");
        writeAll(QDir(base).filePath("Torg.ini"), "[Cash]\r\nPolPrix=3\r\n");
    }

    // Both writers record the path they were handed and write a marker. The first writer's output
    // ends up as the .mrp sheet report and the second's as the .crp cash report.
    ReportWriters writers() {
        return {[this](const QString& path) {
                    written << path;
                    writeAll(path, "mrp");
                },
                [this](const QString& path) {
                    written << path;
                    writeAll(path, "crp");
                }};
    }

    // The default values are exactly the ones the day.ini expectation spells out. Callers pass
    // another date or another takings value to tell folders apart in the listing.
    DaySummary summary(QDate date = kDay, QString takings = "1500,00") {
        return {date, takings, "820,50", "1320,00", Reason::NewDay, {}};
    }

    // Without QDir::Hidden, names the platform treats as hidden, such as the dot-prefixed
    // temporary folder, are left out. allFolders adds them, to prove that none is left behind.
    QStringList visibleFolders() const { return QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name); }
    QStringList allFolders() const {
        return QDir(dir).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

// Only yyyy-MM-dd with an optional "-N" suffix parses. N must be 2 or more and have no leading
// zero, so each folder has exactly one spelling, and a bare date means sequence 1. An impossible
// date (30 February), full-width digits, a one-digit month, the temporary ".part" form and any
// other suffix are all rejected.
TEST(DayArchiveNames, FolderNamesParseOnlyInTheirOwnForm) {
    struct Case {
        const char* name;
        bool ok;
        QDate date;
        int seq;
    };
    const Case cases[] = {
        {"2026-03-14", true, kDay, 1},      {"2026-03-14-2", true, kDay, 2},  {"2026-03-14-12", true, kDay, 12},
        {"2026-03-14-1", false, {}, 0},     {"2026-03-14-02", false, {}, 0},  {"2026-03-14-", false, {}, 0},
        {"2026-02-30", false, {}, 0},       {"2026-3-14", false, {}, 0},      {".2026-03-14.part", false, {}, 0},
        {"2026-03-14 копия", false, {}, 0}, {"２０２６-03-14", false, {}, 0}, {"2026-03-14-x", false, {}, 0},
    };
    // Date and sequence are checked only for names that parse. For rejected names their values are
    // not asserted.
    for (const Case& c : cases) {
        QDate date;
        int seq = 0;
        // QString::fromUtf8 is needed for the Cyrillic and full-width cases, so that they reach
        // the parser as text rather than as raw bytes.
        EXPECT_EQ(parseFolderName(QString::fromUtf8(c.name), date, seq), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(date, c.date) << c.name;
            EXPECT_EQ(seq, c.seq) << c.name;
        }
    }
}

// The first closing of a date takes the bare date. The second and third take "-2" and "-3". A new
// date starts again without a suffix.
TEST_F(DayArchiveTest, SecondAndThirdClosingOfADateGetNumberedFolders) {
    EXPECT_EQ(nextFolderName(dir, kDay), "2026-03-14");
    const QString first = ArchiveDay(base, summary(), writers());
    const QString second = ArchiveDay(base, summary(), writers());
    const QString third = ArchiveDay(base, summary(), writers());
    EXPECT_EQ(QFileInfo(first).fileName(), "2026-03-14");
    EXPECT_EQ(QFileInfo(second).fileName(), "2026-03-14-2");
    EXPECT_EQ(QFileInfo(third).fileName(), "2026-03-14-3");
    EXPECT_EQ(nextFolderName(dir, kDay.addDays(1)), "2026-03-15");
}

// The final folder holds byte-for-byte copies of the four base files, the two reports named after
// the date, and day.ini.
TEST_F(DayArchiveTest, FolderHoldsReportsTableCopiesAndSummary) {
    const QString folder = ArchiveDay(base, summary(), writers());
    EXPECT_EQ(folder, QDir(dir).filePath("2026-03-14"));
    for (const char* name : {"1.DBF", "spr2.DBF", "spr6.DBF", "Torg.ini"})
        EXPECT_EQ(readAll(QDir(folder).filePath(name)), readAll(QDir(base).filePath(name))) << name;
    EXPECT_EQ(readAll(QDir(folder).filePath("14_03_26.mrp")), "mrp");
    EXPECT_EQ(readAll(QDir(folder).filePath("14_03_26.crp")), "crp");
    // The writers wrote into the temporary folder, never under the final name.
    ASSERT_EQ(written.size(), 2);
    // The writers must have been handed paths inside ".2026-03-14.part". The final name therefore
    // appears only once the folder is complete.
    for (const QString& path : written)
        EXPECT_EQ(QFileInfo(path).dir().dirName(), ".2026-03-14.part") << path.toStdString();
    EXPECT_EQ(allFolders(), QStringList{"2026-03-14"}) << "no temporary folder is left";

    // ReadDay reads day.ini back. The report paths point into the final folder, even though the
    // writers wrote into the temporary one.
    const ArchivedDay day = ReadDay(folder);
    EXPECT_EQ(day.summary, summary());
    EXPECT_EQ(day.sheetReport, QDir(folder).filePath("14_03_26.mrp"));
    EXPECT_EQ(day.cashReport, QDir(folder).filePath("14_03_26.crp"));
    // day.ini layout: a [Day] section, the date as dd.MM.yyyy, amounts kept as their comma-decimal
    // text, the reason by its name, and CRLF line ends.
    EXPECT_EQ(
        readAll(QDir(folder).filePath("day.ini")),
        "[Day]\r\nDate=14.03.2026\r\nTakings=1500,00\r\nRemainder=820,50\r\nHandOver=1320,00\r\nReason=NewDay\r\n");
}

// Here spr6.DBF and Torg.ini are gone, and the sheet is spelt 1.dbf. The sheet is still copied,
// under the name 1.DBF, and the missing files are simply skipped. With empty writers no report is
// made, so sheetReport stays empty.
TEST_F(DayArchiveTest, MissingBaseFilesAreSkippedAndTablesAreFoundWithoutRegardToCase) {
    QFile::remove(QDir(base).filePath("spr6.DBF"));
    QFile::remove(QDir(base).filePath("Torg.ini"));
    QFile::rename(QDir(base).filePath("1.DBF"), QDir(base).filePath("1.dbf"));
    const QString folder = ArchiveDay(base, summary(), {});
    EXPECT_EQ(readAll(QDir(folder).filePath("1.DBF")), "sheet of the day");
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath("spr6.DBF")));
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath("Torg.ini")));
    const ArchivedDay day = ReadDay(folder);
    EXPECT_TRUE(day.sheetReport.isEmpty()) << "no writer, no report";
}

// The cash writer throws after the sheet writer has run. The error comes back as a FileError whose
// text starts with the archive message and also carries the folder name and the original reason.
// No folder is left at all, not even the temporary one, and the base is untouched.
TEST_F(DayArchiveTest, FailingWriterLeavesNoFolderAndNamesTheDay) {
    ReportWriters w = writers();
    w.cash = [](const QString&) { throw FileError("Ошибка записи файла: на диске нет места"); };
    try {
        ArchiveDay(base, summary(), w);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.text().startsWith("Не удалось сохранить день в архив")) << e.what();
        EXPECT_TRUE(e.text().contains("2026-03-14")) << e.what();
        EXPECT_TRUE(e.text().contains("на диске нет места")) << e.what();
    }
    EXPECT_TRUE(allFolders().isEmpty()) << allFolders().join(",").toStdString();
    EXPECT_EQ(readAll(QDir(base).filePath("1.DBF")), "sheet of the day");
}

// A leftover dot-prefixed ".part" folder holding a partial copy is not listed as a day. The next
// archiving of that date replaces it with a complete folder.
TEST_F(DayArchiveTest, LeftoverOfAKilledArchivingIsNotADayAndIsRemovedNextTime) {
    const QString leftover = QDir(dir).filePath(".2026-03-14.part");
    writeAll(QDir(leftover).filePath("1.DBF"), "half");
    EXPECT_TRUE(ListDays(dir).isEmpty());
    ArchiveDay(base, summary(), writers());
    EXPECT_EQ(allFolders(), QStringList{"2026-03-14"});
    EXPECT_EQ(readAll(QDir(dir).filePath("2026-03-14/1.DBF")), "sheet of the day");
}

// Four closings, two of them on kDay, plus a folder whose name is not a date and a hand-made dated
// folder without day.ini. The listing runs newest first by date and then by sequence, so "-2"
// comes before the bare date. The hand-made folder shows with empty takings and a date taken from
// its name, and "заметки" is left out.
TEST_F(DayArchiveTest, ListIsNewestFirstFromSummariesAndIgnoresOtherFolders) {
    ArchiveDay(base, summary(kDay.addDays(-1), "10,00"), writers());
    ArchiveDay(base, summary(kDay, "20,00"), writers());
    ArchiveDay(base, summary(kDay, "30,00"), writers());
    ArchiveDay(base, summary(kDay.addDays(-30), "5,00"), writers());
    QDir(dir).mkdir("заметки");
    QDir(dir).mkdir("2026-03-20"); // made by hand: no summary
    const QList<ArchivedDay> days = ListDays(dir);
    QStringList names, takings;
    for (const ArchivedDay& d : days) {
        names << d.name;
        takings << d.summary.takings;
    }
    EXPECT_EQ(names, (QStringList{"2026-03-20", "2026-03-14-2", "2026-03-14", "2026-03-13", "2026-02-12"}));
    EXPECT_EQ(takings, (QStringList{"", "30,00", "20,00", "10,00", "5,00"}));
    EXPECT_EQ(days[0].summary.date, QDate(2026, 3, 20)) << "the date comes from the name";
    EXPECT_EQ(days[1].sequence, 2);
}

// Four days are archived, 14 to 17 March. A limit of 0 deletes nothing. A limit of 2 deletes the
// two oldest and returns their names newest first. A limit of 5, above the four that remain,
// deletes nothing.
TEST_F(DayArchiveTest, RetentionKeepsTheNewestDays) {
    for (int i = 0; i < 4; ++i)
        ArchiveDay(base, summary(kDay.addDays(i)), writers());
    EXPECT_TRUE(ApplyRetention(dir, 0).isEmpty()) << "0 keeps every day";
    EXPECT_EQ(visibleFolders().size(), 4);
    EXPECT_EQ(ApplyRetention(dir, 2), (QStringList{"2026-03-15", "2026-03-14"}));
    EXPECT_EQ(allFolders(), (QStringList{"2026-03-16", "2026-03-17"}));
    EXPECT_TRUE(ApplyRetention(dir, 5).isEmpty());
}

// ArchiveClosingDay reads [Archive] Days from the base's own settings file. With 2, three closings
// leave only the 15th and 16th. Setting 0 turns pruning off, so the fourth closing leaves three
// folders.
TEST_F(DayArchiveTest, ClosingDayAppliesTheBasesRetention) {
    Locations loc(home.path());
    loc.setBase("Киоск", base);
    IniFile(loc.baseIni()).writeString("Archive", "Days", "2");
    for (int i = 0; i < 3; ++i)
        ArchiveClosingDay(loc, summary(kDay.addDays(i)), writers());
    EXPECT_EQ(visibleFolders(), (QStringList{"2026-03-15", "2026-03-16"}));

    IniFile(loc.baseIni()).writeString("Archive", "Days", "0");
    ArchiveClosingDay(loc, summary(kDay.addDays(3)), writers());
    EXPECT_EQ(visibleFolders().size(), 3);
}

// After archiving, the base changes: the sheet is recreated as 1.dbf, spr2 is emptied, and both
// [Cash] and [Options] get new values. Restoring writes the archived sheet into the existing
// 1.dbf, brings spr2 and spr6 back, and resets only the [Cash] keys.
TEST_F(DayArchiveTest, RestorePutsTablesBackAndOnlyTheCashKeysOfTheSettings) {
    writeAll(QDir(base).filePath("Torg.ini"),
             "[Cash]\r\nPolPrix=3\r\nSumLast=150,00\r\n[Options]\r\nSalaryPercent=5\r\n");
    const QString folder = ArchiveDay(base, summary(), writers());

    // The next day: other tables, other cash keys, a changed setting; the sheet now spelt 1.dbf.
    QFile::remove(QDir(base).filePath("1.DBF"));
    writeAll(QDir(base).filePath("1.dbf"), "sheet of the next day");
    writeAll(QDir(base).filePath("spr2.DBF"), "");
    writeAll(QDir(base).filePath("Torg.ini"),
             "[Cash]\r\nPolPrix=0\r\nSumLast=99,00\r\n[Options]\r\nSalaryPercent=7\r\n");

    RestoreDayFiles(folder, base);
    EXPECT_EQ(readAll(QDir(base).filePath("1.dbf")), "sheet of the day");
    EXPECT_FALSE(QFile::exists(QDir(base).filePath("1.DBF"))) << "the base's own spelling is kept";
    EXPECT_EQ(readAll(QDir(base).filePath("spr2.DBF")), "paid out");
    EXPECT_EQ(readAll(QDir(base).filePath("spr6.DBF")), "debts");
    const IniFile ini(QDir(base).filePath("Torg.ini"));
    EXPECT_EQ(ini.readString("Cash", "PolPrix"), "3");
    EXPECT_EQ(ini.readString("Cash", "SumLast"), "150,00");
    EXPECT_EQ(ini.readString("Options", "SalaryPercent"), "7") << "settings made since stay";
}

// The parser skips a comment line, a line without '=' and unknown keys. It matches section and key
// names regardless of case, trims blanks, and reads the two-digit year 26 as 2026. Writing the
// summary with summaryText and parsing it again gives back an equal value.
TEST(DayArchiveSummary, UnknownLinesAndBlanksAreTolerated) {
    const DaySummary s = parseSummary(QByteArray("; made by hand\n[day]\n date = 01.02.26 \nTAKINGS=5,00\n"
                                                 "Reason=Restore\nRestored=2026-01-31\nжурнал\n"));
    EXPECT_EQ(s.date, QDate(2026, 2, 1));
    EXPECT_EQ(s.takings, "5,00");
    EXPECT_EQ(s.reason, Reason::Restore);
    EXPECT_EQ(s.restored, "2026-01-31");
    EXPECT_EQ(parseSummary(summaryText(s)), s);
}

} // namespace
