// Speed of the price list over a 50,000-product catalogue sorted into 200 groups, on the preview
// image through the Qt canvas (the fallback page, no printer):
// - the pagination pass (line list from the composition and catalogue, sorting by price, pages);
// - drawing one page after it: the contents page, the first, a middle and the last product page.
// Targets: pagination under 300 ms, any page under 50 ms.
#include "catalogue/catalogue_table.h"
#include "platform/fonts.h"
#include "pricing/PrintPl.h"
#include "print/ui/qpainter_canvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

using namespace torgal;

namespace {

constexpr int kProducts = 50000;
constexpr int kGroups = 200;

struct PriceListData {
    StringGrid catalogue{catcol::Count, kProducts + 1};
    StringGrid composition{kGroups, kProducts / kGroups + 1, 0, 0};

    PriceListData() {
        for (int i = 0; i < kProducts; ++i) {
            const int r = i + 1;
            const QString name = QStringLiteral("Товар пробный №%1").arg(i);
            catalogue.setCell(catcol::Code, r, QString::number(r));
            catalogue.setCell(catcol::Name, r, name);
            // Prices out of order, so that sorting has work to do.
            catalogue.setCell(catcol::Price, r,
                              QStringLiteral("%1,%2").arg((i * 7919) % 5000).arg(i % 100, 2, 10, QChar('0')));
            catalogue.setCell(catcol::TagName1, r, name);
            catalogue.setCell(catcol::TagName2, r, QStringLiteral("упаковка %1").arg(i % 13));
            catalogue.setCell(catcol::Unit, r, QStringLiteral("шт"));
            catalogue.setCell(catcol::Capacity, r, QStringLiteral("%1 г").arg(100 + i % 900));
            catalogue.setCell(catcol::ExtraPrice, r, QStringLiteral("%1,00").arg(i % 700));
        }
        for (int g = 0; g < kGroups; ++g) {
            composition.setCell(g, 0, QStringLiteral("Группа %1").arg(g));
            for (int k = 0; k < kProducts / kGroups; ++k)
                composition.setCell(g, k + 1, QStringLiteral("Товар пробный №%1").arg(k * kGroups + g));
        }
    }
};

PriceListData& data() {
    static PriceListData d;
    return d;
}

PriceListOptions options() {
    PriceListOptions o = noFilePriceListOptions();
    o.fieldn = true;
    return o;
}

struct Preview {
    QImage image{800, 1095, QImage::Format_RGB32};
    QPainter painter{&image};
    QPainterCanvas canvas{painter, QPainterCanvas::kScreenPixelsPerInch};
    PriceListRenderer renderer{[] { return &data().composition; }, [] { return &data().catalogue; },
                               [] { return options(); }, [] { return PrintParams{}; }};
    RenderTarget target = previewTarget(canvas, std::nullopt);
    Preview() { QPainterCanvas::mapPage(painter, image, target.pageWidth, target.pageHeight); }
};

void BM_PriceListPagination(benchmark::State& state) {
    Preview p;
    int pages = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(pages = p.renderer.paginate(p.target));
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PriceListPagination)->Unit(benchmark::kMillisecond);

// Page: 0 the contents, 1 the first product page, 2 a middle one, 3 the last.
void BM_PriceListPage(benchmark::State& state) {
    Preview p;
    const int count = p.renderer.paginate(p.target);
    const int first = p.renderer.firstProductPage();
    const int pages[] = {first - 1, first, (first + count) / 2, count};
    const int page = pages[state.range(0)];
    for (auto _ : state)
        p.renderer.drawPage(p.target, page);
    state.counters["page"] = page;
}
BENCHMARK(BM_PriceListPage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    installFontSubstitutes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
