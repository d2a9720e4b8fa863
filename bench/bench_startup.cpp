// Start-up to the main window shown: opening a base with a 10,000-row stock sheet and a
// 50,000-product catalogue, creating the main window (which loads the sheet) and painting it,
// on the offscreen platform.
#include "app/info_base.h"
#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/locations.h"
#include "data/progress.h"
#include "sheet/ui/Torg5.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include "silent_dialogs.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace torgal;

namespace {

// Answers nothing: the start-up shows no dialogs when all is well.
using bench::SilentDialogs;

// Sheet row i gets code i × 5 and that product's catalogue name, so with 10,000 rows and 50,000
// products every sheet code from 5 to 50,000 is in the catalogue. Each sheet record carries 16
// values, with the name last.
void makeBase(const QString& dir, int rows, int products) {
    tables::createEmptyBase(dir);
    DbfTable cat;
    cat.open(dir, tables::kCatalogue);
    for (int i = 1; i <= products; ++i)
        cat.append({1, i, QStringLiteral("Товар №%1 «Марка %2»").arg(i).arg(i % 97), QString(), QString(), QString(),
                    QStringLiteral("шт"), QString(), QString(), QStringLiteral("12,50")});
    cat.close();
    DbfTable sheet;
    sheet.open(dir, tables::kSheet);
    for (int i = 1; i <= rows; ++i)
        sheet.append({i * 5, 10, 0, 12.5, 125.0, 4, 0, 50.0, 6, 75.0, 8, 100.0, 0, 0, 0.0,
                      QStringLiteral("Товар №%1 «Марка %2»").arg(i * 5).arg((i * 5) % 97)});
    sheet.close();
}

// Each iteration opens the base, builds and shows the main window and lets it paint; only
// destroying the window is left out of the time.
void BM_StartupToMainWindowShown(benchmark::State& state) {
    QTemporaryDir dir;
    makeBase(dir.path(), 10000, 50000);
    SilentDialogs dialogs;
    SystemClock clock;
    for (auto _ : state) {
        Locations loc(dir.path());
        Services services{loc, dialogs, clock};
        BaseTables tables;
        BaseLock lock;
        // A non-empty result from openBase is taken as failure, and the run stops rather than time
        // a half-opened base.
        if (!openBase(loc, false, {}, {}, tables, lock).isEmpty()) {
            state.SkipWithError("base did not open");
            return;
        }
        NullProgress gauge;
        auto w = std::make_unique<TForm1>(services, tables, gauge, SubsystemWindowsFactory{});
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get())) {
            state.SkipWithError("window not shown");
            return;
        }
        // Runs the events queued by showing the window, so the first paint falls inside the timed
        // part.
        QCoreApplication::processEvents();
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}
// Real time is measured, since waiting for the window to be exposed is not CPU time.
BENCHMARK(BM_StartupToMainWindowShown)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is set only when none is chosen, so a run can still use a real
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
