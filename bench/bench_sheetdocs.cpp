// Speed of the stock sheet's documents for a 10,000-row sheet: any preview page (pagination
// included) on a canvas that only measures and on the preview image, every page into a PDF
// file, the HTML page, the report file saved and opened.
#include "platform/fonts.h"
#include "print/renderer.h"
#include "print/ui/qpainter_canvas.h"
#include "print/ui/qt_printer.h"
#include "sheet/Print.h"
#include "sheet/sheet_report.h"
#include "sheet/sheet_table.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "null_canvas.h"

#include <benchmark/benchmark.h>

using namespace torgal;

namespace {

constexpr int kRows = 10000;

using bench::NullCanvas;

StringGrid bigSheet() {
    StringGrid g(sheet::kColumnCount, 2, 1, 1);
    sheet::shapeSheetGrid(g);
    g.setRowCount(kRows + 1);
    for (int r = 1; r <= kRows; ++r)
        g.setRowTexts(r, {QStringLiteral("Товар пробный №%1 «Марка %2»").arg(r).arg(r % 97), "12", "150,00", "12,50",
                          "4", "50,00", "0", "0,00", "9", "112,50", "7", "87,50", QString::number(r), "4", "0"});
    return g;
}

const SheetReportHeader kHeader{"14.03.2026", "Суббота", "Магазин у дома", "Иванова"};
const SheetTotals kTotals{"1500000,00", "500000,00", "1125000,00", "875000,00", "0,00"};

// The preview of page `range(0)` (1, the middle one, the last) of the table.
void BM_PreviewPage_NullCanvas(benchmark::State& state) {
    TReportRead1 report;
    SetReport(report, bigSheet(), kHeader, kTotals);
    SheetRenderer renderer(report, SheetMode::Table, [] { return SheetPrintSettings{}; });
    NullCanvas canvas;
    const RenderTarget target = previewTarget(canvas, std::nullopt);
    const int pages = renderer.paginate(target);
    const int page = state.range(0) == 0 ? 1 : state.range(0) == 1 ? pages / 2 : pages;
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.previewPage(target, page));
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PreviewPage_NullCanvas)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The same on the preview's page image (700 pixels wide, as the preview opens), text drawn.
void BM_PreviewPage_QPainter(benchmark::State& state) {
    TReportRead1 report;
    SetReport(report, bigSheet(), kHeader, kTotals);
    SheetRenderer renderer(report, SheetMode::Table, [] { return SheetPrintSettings{}; });
    QImage image(700, 700 * kFallbackPage.height / kFallbackPage.width, QImage::Format_RGB32);
    int pages = 0;
    for (auto _ : state) {
        QPainter painter(&image);
        QPainterCanvas::mapPage(painter, image, kFallbackPage.width, kFallbackPage.height);
        QPainterCanvas canvas(painter, QPainterCanvas::kScreenPixelsPerInch);
        const RenderTarget target = previewTarget(canvas, std::nullopt);
        if (!pages)
            pages = renderer.paginate(target);
        const int page = state.range(0) == 0 ? 1 : state.range(0) == 1 ? pages / 2 : pages;
        benchmark::DoNotOptimize(renderer.previewPage(target, page));
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PreviewPage_QPainter)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Every page of the table into a PDF file on the fallback page (what torgal-base pdf does).
void BM_AllPagesToPdf(benchmark::State& state) {
    TReportRead1 report;
    SetReport(report, bigSheet(), kHeader, kTotals);
    SheetRenderer renderer(report, SheetMode::Table, [] { return SheetPrintSettings{}; });
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("sheet.pdf"));
    for (auto _ : state) {
        const std::unique_ptr<PrintJob> job = beginPdfJob(path, QStringLiteral("bench"));
        renderer.print(*job, {});
    }
}
BENCHMARK(BM_AllPagesToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// The HTML page written whole (safe replacement with fsync).
void BM_SaveAsHtml(benchmark::State& state) {
    const StringGrid sheet = bigSheet();
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("sheet.html"));
    for (auto _ : state)
        SaveAsHtml(path, kHeader, sheet, kTotals);
}
BENCHMARK(BM_SaveAsHtml)->Unit(benchmark::kMillisecond);

void BM_SaveReport(benchmark::State& state) {
    const StringGrid sheet = bigSheet();
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("14_03_26.mrp"));
    for (auto _ : state)
        SaveReport(path, kHeader, sheet, kTotals);
}
BENCHMARK(BM_SaveReport)->Unit(benchmark::kMillisecond);

void BM_OpenReport(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("14_03_26.mrp"));
    SaveReport(path, kHeader, bigSheet(), kTotals);
    TReportRead1 report;
    sheet::shapeSheetGrid(report.grid);
    for (auto _ : state) {
        OpenReport(path, report);
        benchmark::DoNotOptimize(report.grid.rowCount());
    }
}
BENCHMARK(BM_OpenReport)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    installFontSubstitutes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
