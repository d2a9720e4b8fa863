// The day archive's speed:
// - archiving the closing day of a 10,000-row stock sheet as the new day does it (the live sheet
//   saved into 1.DBF, the report files written, the tables and Torg.ini copied, the folder synced
//   and renamed); target under 300 ms;
// - the archive window opened over 1,000 archived days (each day's summary read, the list and the
//   chart filled, the window shown); target under 300 ms.
#include "app/day_closing.h"
#include "app/ui/DayArchive.h"
#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/ini_file.h"
#include "data/locations.h"
#include "data/progress.h"
#include "sheet/day_archive.h"
#include "sheet/sheet_table.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "silent_dialogs.h"

#include <benchmark/benchmark.h>

#include <optional>

using namespace torgal;

namespace {

using bench::SilentDialogs;

class FixedClock final : public Clock {
public:
    QDateTime at{QDate(2026, 3, 14), QTime(21, 0)};
    QDateTime now() const override { return at; }
};

void BM_ArchiveDayOf10000Rows(benchmark::State& state) {
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    tables::createEmptyBase(dir);
    StringGrid grid;
    sheet::shapeSheetGrid(grid);
    grid.setRowCount(10001);
    for (int r = 1; r < grid.rowCount(); ++r) {
        grid.setRowTexts(r, {QStringLiteral("Товар пробный №%1 «Марка %2»").arg(r).arg(r % 97), "10", "125,00", "12,50",
                             "4", "50,00", "0", "0,00", "9", "112,50", "5", "62,50", QString::number(r), "1", "0"});
    }
    IniFile(QDir(dir).filePath("Torg.ini")).writeString("Archive", "Days", "3");
    Locations loc(dir);
    SilentDialogs dialogs;
    FixedClock clock;
    Services services{loc, dialogs, clock};
    BaseTables base;
    base.sheet.open(dir, tables::kSheet);
    base.catalogue.open(dir, tables::kCatalogue);
    base.paidOut.open(dir, tables::kPaidOut);
    SaveSheet(base.sheet, grid);
    LiveDay live{services, SheetLink{.grid = &grid}, base, [] { return QStringLiteral("1125000,00"); }, {}, {}};
    for (auto _ : state) {
        grid.setCell(sheetcol::RemainderQty, 1, QString::number(state.iterations() % 7));
        ArchiveLiveDay(live);
        clock.at = clock.at.addDays(1);
    }
}
BENCHMARK(BM_ArchiveDayOf10000Rows)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_ArchiveWindowOver1000Days(benchmark::State& state) {
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    QDir().mkpath(archive::archiveDir(dir));
    // Folders as the new day leaves them, tables stood in by small files: the window reads only
    // the summaries.
    for (int i = 0; i < 1000; ++i) {
        const archive::DaySummary s{QDate(2023, 1, 1).addDays(i),
                                    QString::number(1000 + i % 300) + ",50",
                                    "5000,00",
                                    "900,00",
                                    archive::Reason::NewDay,
                                    {}};
        const QString folder = QDir(archive::archiveDir(dir)).filePath(s.date.toString("yyyy-MM-dd"));
        QDir().mkpath(folder);
        QFile summary(QDir(folder).filePath("day.ini"));
        summary.open(QIODevice::WriteOnly);
        summary.write(archive::summaryText(s));
        for (const char* name : {"1.DBF", "spr2.DBF", "spr6.DBF", "Torg.ini", "01_01_23.mrp", "01_01_23.crp"}) {
            QFile f(QDir(folder).filePath(name));
            f.open(QIODevice::WriteOnly);
            f.write("x");
        }
    }
    Locations loc(dir);
    SilentDialogs dialogs;
    FixedClock clock;
    Services services{loc, dialogs, clock};
    for (auto _ : state) {
        TfmDayArchive window(services, {});
        window.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(window.days().size());
    }
}
BENCHMARK(BM_ArchiveWindowOver1000Days)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
