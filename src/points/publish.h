#pragma once
// Publishing closed days to the central PostgreSQL database.
//
// The base stays the truth and the program works without the database: the new day archives the
// closing day as always (sheet/day_archive.h), and the archived days are published afterwards,
// in the background, oldest first. One day goes over in one transaction keyed by the point and
// the day's date: its days row, then its sheet lines, paid-out lines and debts, replacing what an
// earlier publishing of that point and date left (a day closed again after a restore replaces
// the first closing; an older closing of the same date never replaces a newer one). After the
// commit the archive folder gets its mark, "published", which names the point and the database
// it went to: a day is pending while its folder has no mark for the current settings, so a new
// database or a renamed point receives every archived day again. Folders kept before a restore
// (the state the restore replaced) are no closed days and are not published.
//
// What a day holds comes from its archive folder: the sheet lines from its copy of 1.DBF (name,
// code, price, quantities and sums), the five totals from those lines (the takings and the
// remainder as day.ini recorded them), and the cash figures, the paid-out list and the debt
// notebook from its cash report file (.crp).

#include "data/string_grid.h"
#include "sheet/day_archive.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <functional>

namespace torgal {
class Locations;
}

namespace torgal::points {

class Connection;

// [Publish] of the base's Torg.ini.
struct PublishSettings {
    QString database; // libpq connection string or URI; empty: the base does not publish
    QString point;    // the point's name in the database
    bool enabled() const { return !database.trimmed().isEmpty(); }
};

// The base's settings; Point defaults to the base's registered name (the first base's name when
// no base was chosen).
PublishSettings readPublishSettings(const Locations& locations);
// Writes both keys into the base's Torg.ini. Throws Error (nothing written) for a connection
// string that holds a password or cannot be read, or an empty point name; FileError.
void writePublishSettings(const Locations& locations, const PublishSettings& settings);

// One line of the published sheet, cash lists and debts: the texts as the program shows them.
struct SheetLine {
    QString code, name, price;
    QString openingQty, openingSum, incomingQty, incomingSum, outgoingQty, outgoingSum;
    QString soldQty, soldSum, remainderQty, remainderSum;
};
struct PaidOutLine {
    QString amount, note;
};
struct DebtLine {
    QString amount, remainder, received, receivedToday, note, given;
};

// Everything a day publishes.
struct DayRecord {
    QDate day;
    QString archive; // the archive folder's name
    int sequence = 1;
    QString reportDate, weekday, seller;
    QString opening, incoming, sold, remainder, outgoing;
    bool hasCash = false;
    std::array<QString, 25> cash; // the cash report's slots (cash/cash_report.h), when hasCash
    QString handOver;             // the cash slot, or day.ini's when there is no cash report
    QList<SheetLine> sheet;
    QList<PaidOutLine> paidOut;
    QList<DebtLine> debts;
};

// Reads a day from its archive folder. Throws FileError / TableError naming the file.
DayRecord readArchivedDay(const archive::ArchivedDay& day);

// The mark's file in a folder, and the mark the current settings give.
QString markPath(const QString& folder);
QByteArray markText(const PublishSettings& settings);
bool isPublished(const archive::ArchivedDay& day, const PublishSettings& settings);

// The archived closings of the base not yet published with `settings`, oldest first.
QList<archive::ArchivedDay> pendingDays(const QString& baseDir, const PublishSettings& settings);

// Publishes one day in one transaction (see above). Throws DatabaseError.
void publishDay(const Connection& db, const QString& point, const DayRecord& day);

// What a publishing run did.
struct PublishResult {
    int published = 0;
    int remaining = 0;  // days still pending afterwards
    QStringList errors; // Russian, one per failure (no connection, a day that cannot be read …)
    bool cancelled = false;
};

// What the caller may watch and stop.
struct PublishHooks {
    // Called with the connection once it is made (to cancel a running statement from another
    // thread), and with nullptr before it goes.
    std::function<void(Connection* db)> connected;
    // Called after each day that went over, with the days still pending.
    std::function<void(int remaining)> progress;
    // Checked between days.
    const std::atomic_bool* stop = nullptr;
};

// Publishes every pending day of the base: connects (checking the schema), then day after day,
// oldest first, each marked after its commit. A day that cannot be read is reported and skipped;
// a database failure ends the run. Never throws.
PublishResult publishPending(const QString& baseDir, const PublishSettings& settings, const PublishHooks& hooks = {});

// The text of a run's outcome for the journal and the command line, empty when all went over.
QString failureText(const PublishResult& result);

// "Проверить": connects, checks the schema and says in Russian what it found (server version,
// database, user, points and days published). Throws Error with the reason.
QString checkConnection(const PublishSettings& settings);

} // namespace torgal::points
