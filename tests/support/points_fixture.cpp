/*
 * Builds archived test days and scratch PostgreSQL databases for the tests. archiveFixtureDay
 * makes an empty base and fills a sheet grid from a FixtureDay. It saves that grid into the sheet
 * table and derives the cash figures from the recounted totals. It then passes sheet and cash
 * report writers to archive::ArchiveDay and returns the folder that call gives back.
 * archiveFixtureDays repeats this over consecutive dates. privateServer turns the TORGAL_PG_*
 * variables into a connection string; ScratchDatabase uses it to create a uniquely named database
 * when built and drop it when destroyed.
 */
#include "support/points_fixture.h"

#include "cash/cash_report.h"
#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/formats.h"
#include "points/pg.h"
#include "sheet/day_archive.h"
#include "sheet/recount.h"
#include "sheet/sheet_report.h"
#include "sheet/sheet_table.h"

#include <QDir>
#include <QUuid>

namespace torgal::test {

namespace {

// Row 0 is the header row; product i goes to row i + 1. Every value follows from i. For i = 8 the
// code is 1008, the price is 10 + 1 + 0,5 = 11,50, the opening quantity is 23 and the incoming
// quantity is 2.
StringGrid sheetOf(const FixtureDay& day) {
    StringGrid grid(sheet::kColumnCount, int(day.names.size()) + 1, 1, 1);
    sheet::shapeSheetGrid(grid);
    grid.setRowCount(int(day.names.size()) + 1);
    for (int i = 0; i < day.names.size(); ++i) {
        const int row = i + 1;
        sheet::setEmptyProductRow(grid, row);
        grid.setCell(sheet::ColName, row, day.names[i]);
        grid.setCell(sheet::ColCode, row, QString::number(1000 + i));
        grid.setCell(sheet::ColPrice, row, fmt::money(10 + i % 7 + 0.5L));
        grid.setCell(sheet::ColOpeningQty, row, QString::number(20 + i % 5));
        grid.setCell(sheet::ColIncomingQty, row, QString::number(i % 3));
        grid.setCell(sheet::ColOutgoingQty, row, QStringLiteral("0"));
        // Remainder = opening + incoming − outgoing (always 0) − soldEach; for i = 8 and soldEach
        // 2 that is 23 + 2 − 2 = 23.
        grid.setCell(sheet::ColRemainderQty, row, QString::number(20 + i % 5 + i % 3 - day.soldEach));
        // Runs after every input cell of the row is set, so the recount works from the final
        // values.
        RecountSheetRow(grid, row);
    }
    return grid;
}

} // namespace

QString archiveFixtureDay(const QString& baseDir, const FixtureDay& day) {
    QDir().mkpath(baseDir);
    tables::createEmptyBase(baseDir);
    const StringGrid grid = sheetOf(day);
    const SheetTotals totals = RecountSheetTotals(grid);
    {
        DbfTable t;
        t.open(baseDir, tables::kSheet);
        SaveSheet(t, grid);
        t.close();
    }

    // The cash window of that day.
    CashFigures figures;
    figures.takings = totals.sold;
    // The grid always has a header and at least one data row. With two notes it has 3 rows and
    // paidCents ends at 2000; with none, row 1 gets a 0,00 line marked "***".
    StringGrid paidOut(2, int(std::max<qsizetype>(day.paidOutNotes.size(), 1)) + 1, 1, 0);
    qint64 paidCents = 0;
    for (int i = 0; i < day.paidOutNotes.size(); ++i) {
        paidOut.setCell(0, i + 1, QStringLiteral("10,00"));
        paidOut.setCell(1, i + 1, day.paidOutNotes[i]);
        paidCents += 1000;
    }
    if (day.paidOutNotes.isEmpty()) {
        paidOut.setCell(0, 1, QStringLiteral("0,00"));
        paidOut.setCell(1, 1, QStringLiteral("***"));
    }
    // One 8-column debt row of 50,00 per note, dated the fixture day; with no notes, the single
    // data row stays blank.
    StringGrid debts(8, int(std::max<qsizetype>(day.debtNotes.size(), 1)) + 1, 1, 0);
    for (int i = 0; i < day.debtNotes.size(); ++i) {
        const QStringList cells{QStringLiteral("50,00"), QStringLiteral("50,00"), QStringLiteral("0,00"),
                                QStringLiteral("0,00"),  day.debtNotes[i],        fmt::shortDate(day.date),
                                QStringLiteral("0"),     QStringLiteral("0")};
        for (int c = 0; c < cells.size(); ++c)
            debts.setCell(c, i + 1, cells[c]);
    }
    figures.paidOutListTotal = fmt::money((long double)paidCents / 100);
    // The list total plus 50 per debt: one note and two debts give 10 + 100 = 110.
    figures.paidOutTotal = fmt::money((long double)paidCents / 100 + 50.0L * day.debtNotes.size());
    figures.newDebts = fmt::money(50.0L * day.debtNotes.size());
    long double sold = 0;
    // If totals.sold does not parse, sold stays 0 and the handover below goes negative.
    fmt::tryToNumber(totals.sold, sold);
    // Sold minus paid-outs minus new debts; sold 120,50 with one note and no debts gives 110,50.
    figures.handOver = fmt::money(sold - (long double)paidCents / 100 - 50.0L * day.debtNotes.size());

    PrintParams params;
    params.date = day.date;
    params.seller = day.seller;
    params.day = weekdayName(day.date);
    CashReportInput input{&figures, &paidOut, &debts, params, QStringLiteral("Точка")};

    archive::DaySummary summary;
    summary.date = day.date;
    summary.takings = totals.sold;
    summary.remainder = totals.remainder;
    summary.handOver = figures.handOver;
    archive::ReportWriters writers;
    // Both writers capture local grid, totals, params and input by reference, so they are valid
    // only during the ArchiveDay call below.
    writers.sheet = [&](const QString& path) {
        SaveReport(path, SheetReportHeader{fmt::shortDate(day.date), params.day, QStringLiteral("Точка"), day.seller},
                   grid, totals);
    };
    writers.cash = [&](const QString& path) { SaveReport(path, input, !day.debtNotes.isEmpty()); };

    return archive::ArchiveDay(baseDir, summary, writers);
}

void archiveFixtureDays(const QString& baseDir, const QDate& first, int count, int products) {
    QStringList names;
    for (int i = 1; i <= products; ++i)
        names << QStringLiteral("Товар %1").arg(i);
    for (int d = 0; d < count; ++d) {
        FixtureDay day;
        day.date = first.addDays(d);
        day.names = names;
        // Sales cycle 1, 2, 3, 4, 1, … so consecutive days differ.
        day.soldEach = 1 + d % 4;
        day.paidOutNotes = {QStringLiteral("хлеб")};
        archiveFixtureDay(baseDir, day);
    }
}

// The port defaults to 5432; an unset TORGAL_PG_USER leaves user empty in the string.
std::optional<QString> privateServer(const QString& dbname) {
    const QString host = qEnvironmentVariable("TORGAL_PG_HOST");
    if (host.isEmpty())
        return std::nullopt;
    return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
        .arg(host, qEnvironmentVariable("TORGAL_PG_PORT", QStringLiteral("5432")),
             qEnvironmentVariable("TORGAL_PG_USER"), dbname);
}

QString ScratchDatabase::skipReason() {
    return QStringLiteral("нет PostgreSQL для тестов: запустите их через scripts/test.sh (scripts/postgres.sh)");
}

ScratchDatabase::ScratchDatabase(const QString& purpose) {
    const auto admin = privateServer();
    if (!admin)
        return;
    // Gives t_<purpose>_ plus the first 12 hex digits of a fresh UUID, so parallel or repeated
    // tests do not collide.
    const QString name = QStringLiteral("t_%1_%2").arg(purpose, QUuid::createUuid().toString(QUuid::Id128).left(12));
    points::Connection db(*admin);
    // Names of databases cannot be parameters; this one is made of letters, digits and "_".
    db.exec(QStringLiteral("CREATE DATABASE %1").arg(name).toUtf8().constData());
    // name_ is assigned only after exec returns, so available() stays false until the database is
    // made.
    name_ = name;
}

ScratchDatabase::~ScratchDatabase() {
    if (name_.isEmpty())
        return;
    try {
        // Connects to the default "postgres" database, because PostgreSQL cannot drop the database
        // a session is connected to. FORCE ends other sessions still attached to it.
        points::Connection db(*privateServer());
        db.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_).toUtf8().constData());
    } catch (const std::exception&) {
        // the server goes away with the run
    }
}

// Call only when available(): without TORGAL_PG_HOST the optional is empty.
QString ScratchDatabase::conninfo() const { return *privateServer(name_); }

} // namespace torgal::test
