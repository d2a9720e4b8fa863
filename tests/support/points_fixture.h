#pragma once
// Test support for publishing: bases with archived days made as the new day makes them, and a
// fresh database on the private PostgreSQL of the test run (scripts/postgres.sh).

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace torgal::test {

// One archived day of a made-up point.
struct FixtureDay {
    QDate date;
    QStringList names;        // product names (each line's price and quantities follow from its index)
    int soldEach = 1;         // sold quantity of every line
    QStringList paidOutNotes; // one paid-out line of 10,00 per note
    QStringList debtNotes;    // one debt of 50,00 per note
    QString seller = QStringLiteral("Иванова");
};

// Writes `day` into the base `baseDir` (made empty when missing): the sheet into 1.DBF, then
// the archive folder with the sheet and cash report files, as the new day's archive does (a
// second closing of a date gets the folder "-2"). Returns the folder.
QString archiveFixtureDay(const QString& baseDir, const FixtureDay& day);

// `count` days from `first`, each with `products` lines named "Товар N" and varying sales.
void archiveFixtureDays(const QString& baseDir, const QDate& first, int count, int products);

// The connection string of the private server for `dbname`; nothing when the run has none
// (TORGAL_PG_HOST unset).
std::optional<QString> privateServer(const QString& dbname = QStringLiteral("postgres"));

// A database of its own on the private server, dropped at the end. `name()` is empty when there
// is no private server: the test then skips (skipReason() says why).
class ScratchDatabase {
public:
    explicit ScratchDatabase(const QString& purpose);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    bool available() const { return !name_.isEmpty(); }
    const QString& name() const { return name_; }
    QString conninfo() const;
    static QString skipReason();

private:
    QString name_;
};

} // namespace torgal::test
