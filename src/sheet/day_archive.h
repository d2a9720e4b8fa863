#pragma once
// The day archive: every closed day kept in the base's "archive" folder, so yesterday's sheet,
// cash report and tables can be looked at again and a mistaken new day undone.
//
// One folder per archived day, named by the date its reports carry "YYYY-MM-DD"; a second
// closing on the same date gets "YYYY-MM-DD-2", then "-3" and so on. A folder holds:
//   dd_mm_yy.mrp   the stock sheet report file, as the preview saves it
//   dd_mm_yy.crp   the cash report file with the day's debts (with the notebook's page when
//                  debts were given or repaid that day)
//   1.DBF, spr2.DBF, spr6.DBF, Torg.ini   copies of the base's files (those that exist)
//   day.ini        the day's summary: date, takings, remainder, cash handed over, why it was made.
//                  The archive window reads only this file of each day, never the tables.
//
// A folder is written under a hidden temporary name (".YYYY-MM-DD.part") and renamed to its final
// name only when every file in it is written and synced, so a folder under a final name is always
// whole. A temporary folder left by a killed program is removed by the next archiving.
//
// Restoring a day copies its tables back into the base (each file replaced atomically) and its
// [Cash] keys back into the base's Torg.ini; the other settings of Torg.ini stay as they are now.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace torgal {
class Locations;
}

namespace torgal::archive {

// Why a folder was made.
enum class Reason {
    NewDay,  // the closing of a day ("Но&вый день")
    Restore, // the state a restore replaced
};

// What day.ini holds; the figures are the texts the windows showed.
struct DaySummary {
    QDate date;
    QString takings;   // "Реализация": the sheet's sold total
    QString remainder; // "Остаток": the sheet's remainder total
    QString handOver;  // the cash window's remainder to hand over
    Reason reason = Reason::NewDay;
    QString restored; // Restore: the folder name of the day put back
    bool operator==(const DaySummary&) const = default;
};

struct ArchivedDay {
    QString name; // folder name, "2026-12-13" or "2026-12-13-2"
    QString path; // the folder
    int sequence = 1;
    DaySummary summary;
    QString sheetReport; // the .mrp file in the folder; empty when there is none
    QString cashReport;  // the .crp file; empty when there is none
};

// Writers of the two report files; each writes the live document to the path given and throws
// FileError. An empty one is skipped.
struct ReportWriters {
    std::function<void(const QString& path)> sheet;
    std::function<void(const QString& path)> cash;
};

// The files copied from the base, in the spelling used inside an archive folder.
QStringList copiedFiles();

// "<baseDir>/archive".
QString archiveDir(const QString& baseDir);

// The folder name a day closed on `date` gets next in `dir`.
QString nextFolderName(const QString& dir, const QDate& date);

// Parses a folder name; false for names that are no archived day.
bool parseFolderName(const QString& name, QDate& date, int& sequence);

// Writes the archive folder of the closing day (see above) and returns its path. Throws FileError
// naming what failed; then no folder is left under a final name.
QString ArchiveDay(const QString& baseDir, const DaySummary& summary, const ReportWriters& writers);

// The new day's archiving in the current base: ArchiveDay, then the retention of the base's
// [Archive] Days. A failing retention is not the archive's failure: its folders stay until the
// next new day. Returns the folder written; throws as ArchiveDay.
QString ArchiveClosingDay(const Locations& locations, const DaySummary& summary, const ReportWriters& writers);

// Keeps the `keep` newest days of `dir` and removes the older folders (keep <= 0: keeps all).
// Returns the names removed.
QStringList ApplyRetention(const QString& dir, int keep);

// The archived days of `dir`, newest first (by date, then by sequence). Reads each day's day.ini
// only; a folder without one shows its date from the name and empty figures.
QList<ArchivedDay> ListDays(const QString& dir);

// Reads one day's folder (as ListDays does for each).
ArchivedDay ReadDay(const QString& folder);

// Puts the day of `folder` back into `baseDir`: each table the folder holds replaces the base's
// (matched without regard to case), and the [Cash] keys of its Torg.ini are written into the
// base's Torg.ini. Throws FileError / TableError naming the file.
void RestoreDayFiles(const QString& folder, const QString& baseDir);

// day.ini's text and its reading (exposed for the tests of old or hand-edited folders).
QByteArray summaryText(const DaySummary& summary);
DaySummary parseSummary(const QByteArray& text);

} // namespace torgal::archive
