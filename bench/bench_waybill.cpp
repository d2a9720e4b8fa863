// Speed of the waybill's documents on a waybill of 10,000 lines:
// - one preview page (pagination of the whole waybill, then one page drawn): the first, a middle
//   and the last page, on a canvas that draws nothing (the renderer's own work) and on the Qt
//   canvas over a preview image (what the seller waits for); the target is under 50 ms each;
// - the .wrp report file saved (to memory and to a file, replaced safely) and opened again; the
//   target is under 100 ms each.
#include "platform/fonts.h"
#include "print/canvas.h"
#include "print/renderer.h"
#include "print/ui/qpainter_canvas.h"
#include "waybill/PrintWb.h"
#include "waybill/waybill.h"
#include "waybill/waybill_report.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "null_canvas.h"

#include <benchmark/benchmark.h>

using namespace torgal;

namespace {

constexpr int kLines = 10000;

using bench::NullCanvas;

StringGrid bigGrid() {
    StringGrid g;
    shapeWaybillGrid(g);
    g.setRowCount(kLines + 1);
    for (int n = 1; n <= kLines; ++n)
        g.setRowTexts(n, {QString::number(n), QStringLiteral("Товар пробный №%1 «Марка %2»").arg(n).arg(n % 97),
                          QString::number(n % 50 + 1), QStringLiteral("12,50"), QStringLiteral("25,00")});
    return g;
}

WaybillPageValues pageOf(const StringGrid& g) {
    WaybillPageValues p;
    p.sender = QStringLiteral("ООО «Ромашка»");
    p.addressee = QStringLiteral("ИП Петров");
    p.baseName = QStringLiteral("Киоск");
    p.title = QStringLiteral("Приходная накладная №");
    p.day = QStringLiteral("Вторник");
    p.number = QStringLiteral("17");
    p.total = QStringLiteral("250000,00");
    p.date = QStringLiteral("08.12.2026");
    p.lines = &g;
    return p;
}

void BM_PreviewPage(benchmark::State& state) {
    const StringGrid g = bigGrid();
    WaybillReport report;
    SetReport(report, pageOf(g));
    WaybillRenderer renderer(report, [] { return PrintParams{}; });
    NullCanvas canvas;
    const RenderTarget target = previewTarget(canvas, kFallbackPage);
    const int pages = renderer.paginate(target);
    const int page = state.range(0) == 0 ? 1 : state.range(0) == 1 ? pages / 2 : pages;
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.previewPage(target, page));
    state.counters["pages"] = pages;
    benchmark::DoNotOptimize(canvas.sum());
}
BENCHMARK(BM_PreviewPage)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The same on the preview image: the page mapped onto an image of about a screen's height.
void BM_PreviewPageOnImage(benchmark::State& state) {
    const StringGrid g = bigGrid();
    WaybillReport report;
    SetReport(report, pageOf(g));
    WaybillRenderer renderer(report, [] { return PrintParams{}; });
    QImage image(730, 1000, QImage::Format_RGB32);
    int pages = 0;
    for (auto _ : state) {
        QPainter painter(&image);
        QPainterCanvas::mapPage(painter, image, kFallbackPage.width, kFallbackPage.height);
        QPainterCanvas canvas(painter, QPainterCanvas::kScreenPixelsPerInch);
        const RenderTarget target = previewTarget(canvas, kFallbackPage);
        if (pages == 0)
            pages = renderer.paginate(target);
        const int page = state.range(0) == 0 ? 1 : state.range(0) == 1 ? pages / 2 : pages;
        benchmark::DoNotOptimize(renderer.previewPage(target, page));
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PreviewPageOnImage)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_SaveReportToMemory(benchmark::State& state) {
    const StringGrid g = bigGrid();
    const WaybillPageValues page = pageOf(g);
    for (auto _ : state) {
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        SaveReport(buf, QStringLiteral("bench.wrp"), page);
        benchmark::DoNotOptimize(buf.data().size());
    }
}
BENCHMARK(BM_SaveReportToMemory)->Unit(benchmark::kMillisecond);

void BM_SaveReportToFile(benchmark::State& state) {
    const StringGrid g = bigGrid();
    const WaybillPageValues page = pageOf(g);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.wrp"));
    for (auto _ : state)
        SaveReport(path, page);
}
BENCHMARK(BM_SaveReportToFile)->Unit(benchmark::kMillisecond);

void BM_OpenReport(benchmark::State& state) {
    const StringGrid g = bigGrid();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.wrp"));
    SaveReport(path, pageOf(g));
    WaybillReport report;
    for (auto _ : state) {
        OpenReport(path, report);
        benchmark::DoNotOptimize(report.lineCount());
    }
}
BENCHMARK(BM_OpenReport)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    installFontSubstitutes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
