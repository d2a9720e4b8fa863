// Speed of the sheet's computations on a 10,000-row sheet.
// - One keystroke: the seller changes a quantity, the window recounts that row and the totals.
//   Converting all 50,000 sum cells for the totals (plain RecountSheetTotals) is compared with
//   the per-row cache the main window keeps (SheetTotalsCache); the budget is 2 ms.
// - Full recount: every row, then the totals, as at each activation of the main window; the
//   budget is 20 ms.
#include "sheet/recount.h"
#include "sheet/sheet_table.h"

#include <benchmark/benchmark.h>

using namespace torgal;
using namespace torgal::sheet;

namespace {

constexpr int kRows = 10000;

StringGrid makeSheet() {
    StringGrid g(kColumnCount, kRows + 1, 1, 1);
    shapeSheetGrid(g);
    for (int r = 1; r <= kRows; ++r) {
        g.setRowTexts(r, {QStringLiteral("Товар №%1").arg(r), QString::number(10 + r % 50), QString(),
                          QStringLiteral("%1,%2").arg(12 + r % 300).arg(r % 100, 2, 10, QLatin1Char('0')),
                          QString::number(r % 7), QString(), QString::number(r % 3), QString(), QString(), QString(),
                          QString::number(r % 11), QString(), QString::number(r), "0", "0"});
        RecountSheetRow(g, r);
    }
    return g;
}

void BM_Keystroke_PlainTotals(benchmark::State& state) {
    StringGrid g = makeSheet();
    int n = 0;
    for (auto _ : state) {
        const int row = 1 + (n * 7919) % kRows;
        g.setCell(ColRemainderQty, row, QString::number(n++ % 40));
        RecountSheetRow(g, row);
        benchmark::DoNotOptimize(RecountSheetTotals(g));
    }
}
BENCHMARK(BM_Keystroke_PlainTotals)->Unit(benchmark::kMicrosecond);

void BM_Keystroke_CachedTotals(benchmark::State& state) {
    StringGrid g = makeSheet();
    SheetTotalsCache cache(g);
    cache.totals();
    int n = 0;
    for (auto _ : state) {
        const int row = 1 + (n * 7919) % kRows;
        g.setCell(ColRemainderQty, row, QString::number(n++ % 40));
        RecountSheetRow(g, row);
        benchmark::DoNotOptimize(cache.totals());
    }
}
BENCHMARK(BM_Keystroke_CachedTotals)->Unit(benchmark::kMicrosecond);

void BM_FullRecount(benchmark::State& state) {
    StringGrid g = makeSheet();
    SheetTotalsCache cache(g);
    int n = 0;
    for (auto _ : state) {
        // A new price everywhere, so every row really changes and every cached row is converted again.
        ++n;
        state.PauseTiming();
        for (int r = 1; r <= kRows; ++r)
            g.setCell(ColPrice, r,
                      QStringLiteral("%1,%2").arg(10 + (r + n) % 300).arg(n % 100, 2, 10, QLatin1Char('0')));
        state.ResumeTiming();
        for (int r = 1; r <= kRows; ++r)
            RecountSheetRow(g, r);
        benchmark::DoNotOptimize(cache.totals());
    }
}
BENCHMARK(BM_FullRecount)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
