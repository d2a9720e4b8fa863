// The report across points over a central database of 200 points × 365 closed days (73,000 days
// rows): the query, the table with its totals and the CSV page; target under a second. And the
// stock list of every point's latest day (200 points × 40 products).
//
// Needs a PostgreSQL to write into: the private one of scripts/postgres.sh,
//   eval "$(scripts/postgres.sh start)" && build-rel/bench/bench_points; scripts/postgres.sh stop
// Without one (TORGAL_PG_HOST unset) every case is skipped with the reason.
#include "points/pg.h"
#include "points/points_report.h"
#include "points/schema.h"

#include <QCoreApplication>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

using namespace torgal;
using namespace torgal::points;

namespace {

// Builds a key=value connection string for the named database, with the port falling back to 5432
// and the user taken as set; dbname is always last, which main relies on when it cuts the name
// back out. An empty or unset host gives nullopt.
std::optional<QString> server(const QString& dbname) {
    const QString host = qEnvironmentVariable("TORGAL_PG_HOST");
    if (host.isEmpty())
        return std::nullopt;
    return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
        .arg(host, qEnvironmentVariable("TORGAL_PG_PORT", QStringLiteral("5432")),
             qEnvironmentVariable("TORGAL_PG_USER"), dbname);
}

// One database for the whole run, filled once.
const QString* benchDatabase() {
    // The lambda runs once, on the first call of any case, and its result is kept even when it is
    // null, so a run without a server never retries. The eight-character suffix from a random UUID
    // keeps each run's database apart from any other left on the same server.
    static std::unique_ptr<QString> made = []() -> std::unique_ptr<QString> {
        const auto admin = server(QStringLiteral("postgres"));
        if (!admin)
            return nullptr;
        const QString name = QStringLiteral("bench_points_") + QUuid::createUuid().toString(QUuid::Id128).left(8);
        // The new database is created through a connection to the postgres database, then filled
        // through a second connection made to it by name.
        Connection(*admin).exec(QStringLiteral("CREATE DATABASE %1").arg(name).toUtf8().constData());
        const QString conninfo = *server(name);
        Connection db(conninfo);
        ensureSchema(db);
        db.exec("INSERT INTO torgal.points (name) SELECT 'Точка ' || g FROM generate_series(1, 200) g");
        // Every point gets one row for each day of 2025, 200 × 365 = 73,000, with random sums
        // rounded to two places and the archive column holding the day as text.
        db.exec("INSERT INTO torgal.days (point_id, day, archive, sold, remainder, hand_over)"
                " SELECT p.id, d::date, to_char(d, 'YYYY-MM-DD'), round((random() * 20000)::numeric, 2),"
                " round((random() * 100000)::numeric, 2), round((random() * 18000)::numeric, 2)"
                " FROM torgal.points p CROSS JOIN generate_series('2025-01-01'::date, '2025-12-31'::date, '1 day') d");
        // Forty rows per point, all on 2025-12-31, the latest day, so the stock list covers 8,000
        // rows. Codes run 1001 to 1040 and the quantity is g % 7, so every seventh product has
        // zero stock and a zero sum.
        db.exec("INSERT INTO torgal.sheet_rows (point_id, day, line, code, name, price, remainder_qty, remainder_sum)"
                " SELECT p.id, '2025-12-31'::date, g, 1000 + g, 'Товар ' || g, 10 + g, g % 7, (10 + g) * (g % 7)"
                " FROM torgal.points p CROSS JOIN generate_series(1, 40) g");
        // Statistics are gathered after the bulk inserts so that the planner sees the filled
        // tables when the timed queries run.
        db.exec("ANALYZE");
        return std::make_unique<QString>(conninfo);
    }();
    return made.get();
}

void BM_PointsReport200x365(benchmark::State& state) {
    const QString* conninfo = benchDatabase();
    if (!conninfo) {
        state.SkipWithError("нет PostgreSQL: запустите scripts/postgres.sh start");
        return;
    }
    Connection db(*conninfo);
    for (auto _ : state) {
        const PointsReport report = queryPointsReport(db, {});
        const QByteArray csv = tableCsv(pointsTable(report));
        benchmark::DoNotOptimize(csv.size());
        // 73,000 day lines, 200 more (as many as the points) and one more give 73,401; any other
        // count marks the case as failed, though it keeps running.
        if (report.lines.size() != 200 * 365 + 200 + 1)
            state.SkipWithError("unexpected report size");
    }
}
BENCHMARK(BM_PointsReport200x365)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PointsReportOneMonth(benchmark::State& state) {
    const QString* conninfo = benchDatabase();
    if (!conninfo) {
        state.SkipWithError("нет PostgreSQL: запустите scripts/postgres.sh start");
        return;
    }
    Connection db(*conninfo);
    for (auto _ : state) {
        // Only June: 30 days × 200 points = 6,000 day rows. No size check here.
        const PointsReport report = queryPointsReport(db, {QDate(2025, 6, 1), QDate(2025, 6, 30)});
        benchmark::DoNotOptimize(tableCsv(pointsTable(report)).size());
    }
}
BENCHMARK(BM_PointsReportOneMonth)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StockOfEveryPoint(benchmark::State& state) {
    const QString* conninfo = benchDatabase();
    if (!conninfo) {
        state.SkipWithError("нет PostgreSQL: запустите scripts/postgres.sh start");
        return;
    }
    Connection db(*conninfo);
    for (auto _ : state)
        benchmark::DoNotOptimize(tableCsv(stockTable({}, queryStock(db, {}))).size());
}
BENCHMARK(BM_StockOfEveryPoint)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (const QString* conninfo = benchDatabase()) {
        // The name is everything after "dbname=", and FORCE drops the database even if connections
        // to it remain open.
        const QString name = conninfo->section(QStringLiteral("dbname="), 1);
        Connection(*server(QStringLiteral("postgres")))
            .exec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name).toUtf8().constData());
    }
    benchmark::Shutdown();
    return 0;
}
