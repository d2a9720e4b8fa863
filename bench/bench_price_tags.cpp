// Speed of the price-tag preview with 5,000 marked products (1 to 3 tags each, about 10,000
// tags, 834 sheets of "3 x 4") and the tag options in "Torg.ini":
// - a page turn: any preview page, the settings read again, the page drawn (target: under 50 ms);
// - the snapshot: the tag list built from the catalogue working copy, once per preview.
#include "catalogue/catalogue_table.h"
#include "data/ini_file.h"
#include "data/locations.h"
#include "data/string_grid.h"
#include "pricing/PrintPrice.h"

#include <QTemporaryDir>

#include "null_canvas.h"

#include <benchmark/benchmark.h>

using namespace torgal;

namespace {

// The quantity column gives 1 + r % 3 tags per product, so the count of tags follows from this
// number.
constexpr int kProducts = 5000;

using bench::NullCanvas;

// Row 0 stays the header; rows 1 to kProducts fill columns 0 to 9. Quantities cycle 2, 3, 1 (r = 1
// gives 2, r = 3 gives 1), and the price has a decimal comma with two padded digits, e.g. r = 5
// gives "15,05".
StringGrid makeCatalogue() {
    StringGrid g;
    catalogue::shapeCatalogueGrid(g);
    g.setRowCount(kProducts + 1);
    for (int r = 1; r <= kProducts; ++r) {
        g.setCell(0, r, QString::number(r));
        g.setCell(1, r, QStringLiteral("Товар пробный №%1").arg(r));
        g.setCell(2, r, QString::number(1 + r % 3));
        g.setCell(3, r, QStringLiteral("%1,%2").arg(10 + r % 900).arg(r % 100, 2, 10, QLatin1Char('0')));
        g.setCell(4, r, QStringLiteral("Наименование %1").arg(r));
        g.setCell(5, r, QStringLiteral("вторая строка"));
        g.setCell(6, r, QStringLiteral("1 шт."));
        g.setCell(7, r, QStringLiteral("0,5 л"));
        g.setCell(8, r, QStringLiteral("Завод №%1").arg(r % 50));
        g.setCell(9, r, QStringLiteral("100 гр.-15р.65к."));
    }
    return g;
}

struct Fixture {
    QTemporaryDir dir;
    Locations locations{dir.path()};
    StringGrid grid = makeCatalogue();
    // The document reads the grid through a lambda that captures this, so a Fixture must stay
    // where it was built. The date is fixed so the tags do not change with the day of the run.
    // Members are made in declaration order: dir, then locations, then grid, then doc.
    pricing::PriceTagDocument doc{locations, [this] { return &grid; }, [] { return QStringLiteral("05.03.2024"); }};

    // The options go into the program ini in one batch and are written by the single commit; the
    // document reads them back on each page.
    Fixture() {
        IniFile ini(locations.programIni());
        auto batch = ini.batch();
        batch.writeString("Options", "Quantity", "3 x 4");
        batch.writeString("Options", "Quan1", "3");
        batch.writeString("Options", "Quan2", "4");
        batch.writeString("Options", "I.P", "ИП Петров");
        batch.writeString("Fonts", "PriceSize", "38");
        batch.writeString("Fonts", "PriceStyle", "[fsBold]");
        batch.commit();
    }
};

void BM_PreviewPageTurn(benchmark::State& state) {
    Fixture f;
    NullCanvas canvas;
    const RenderTarget target = previewTarget(canvas, std::nullopt);
    f.doc.takeSnapshot();
    // previewPage returns the page count, which this first call supplies.
    const int pages = f.doc.renderer().previewPage(target, 1);
    int page = 1;
    for (auto _ : state) {
        // Pages cycle 2, 3, …, pages, then 1: with 834 pages, 834 % 834 + 1 = 1.
        page = page % pages + 1;
        benchmark::DoNotOptimize(f.doc.renderer().previewPage(target, page));
    }
    state.counters["pages"] = pages;
    benchmark::DoNotOptimize(canvas.sum());
}
BENCHMARK(BM_PreviewPageTurn)->Unit(benchmark::kMillisecond);

void BM_PreviewLastPage(benchmark::State& state) {
    Fixture f;
    NullCanvas canvas;
    const RenderTarget target = previewTarget(canvas, std::nullopt);
    f.doc.takeSnapshot();
    const int pages = f.doc.renderer().previewPage(target, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(f.doc.renderer().previewPage(target, pages));
}
BENCHMARK(BM_PreviewLastPage)->Unit(benchmark::kMillisecond);

void BM_SnapshotAndFirstPage(benchmark::State& state) {
    Fixture f;
    NullCanvas canvas;
    const RenderTarget target = previewTarget(canvas, std::nullopt);
    for (auto _ : state) {
        // The snapshot is taken inside the loop, so every iteration rebuilds the tag list from the
        // grid before drawing page 1.
        f.doc.takeSnapshot();
        benchmark::DoNotOptimize(f.doc.renderer().previewPage(target, 1));
    }
}
BENCHMARK(BM_SnapshotAndFirstPage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
