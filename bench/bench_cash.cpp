// The cash report of a busy day: 2,000 paid-out entries and 2,000 debts. Drawing any preview page
// (pagination included, as the preview does for every page) on the preview image, and saving and
// opening the report file. Target: each under 50 ms.
#include "cash/PrintCash.h"
#include "cash/cash_report.h"
#include "print/ui/qpainter_canvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace torgal;

namespace {

// Rows 1 to kRows of each grid hold entries; row 0 is left as the Shape functions set it, which is
// why each grid is sized to kRows + 1.
constexpr int kRows = 2000;

// Holds the day's figures, grids and print parameters. The input() result only points into them,
// so a BusyDay must outlive every CashReportInput it returns.
struct BusyDay {
    CashFigures figures;
    StringGrid paidOut{paidcol::Count, 2, 0, 1};
    StringGrid debts{debtcol::Count, 2, 0, 1};
    PrintParams params;

    BusyDay() {
        ShapePaidOutGrid(paidOut);
        ShapeDebtGrid(debts);
        paidOut.setRowCount(kRows + 1);
        debts.setRowCount(kRows + 1);
        for (int i = 1; i <= kRows; ++i) {
            paidOut.setRowTexts(i, {QStringLiteral("%1,50").arg(i), QStringLiteral("Выдача поставщику №%1").arg(i)});
            // Debt row i has i as its first amount and i / 2 (integer division) as its second. For
            // i = 7 the row starts "7,00", "3,00".
            debts.setRowTexts(i, {QStringLiteral("%1,00").arg(i), QStringLiteral("%1,00").arg(i / 2), "0,00", "0,00",
                                  QStringLiteral("Долг покупателя №%1").arg(i), "13.12.2026", "0", "1"});
        }
        params.date = QDate(2026, 12, 13);
        params.seller = QStringLiteral("Петрова");
    }
    // Builds a fresh input on each call; figures, paidOut and debts are pointers, while params is
    // a copy.
    CashReportInput input() const {
        CashReportInput in;
        in.figures = &figures;
        in.paidOut = &paidOut;
        in.debts = &debts;
        in.params = params;
        in.baseName = QStringLiteral("Киоск");
        return in;
    }
};

// The argument chooses the page: 1 is the first, 2 the second, 0 the last. The last page's number
// is only known after paginate() has run.
void BM_CashPreviewPage(benchmark::State& state) {
    const BusyDay day;
    TReadReportCash report;
    SetReport(report, day.input());
    PrintCash renderer(
        report, [&] { return day.params; }, true);
    QImage image(794, 1087, QImage::Format_RGB32);
    int pages = 0;
    const int which = static_cast<int>(state.range(0)); // 1: the first page, 0: the last
    for (auto _ : state) {
        // The painter is made inside the loop, so it ends on the image before the next pass
        // begins.
        QPainter painter(&image);
        QPainterCanvas::mapPage(painter, image, kFallbackPage.width, kFallbackPage.height);
        QPainterCanvas canvas(painter, QPainterCanvas::kScreenPixelsPerInch);
        const RenderTarget target = previewTarget(canvas, kFallbackPage);
        // Pagination is repeated in every pass, so its cost is part of each drawn page.
        pages = renderer.paginate(target);
        renderer.drawPage(target, which == 0 ? pages : which);
    }
    // Holds the page count from the final pass.
    state.counters["pages"] = pages;
}
BENCHMARK(BM_CashPreviewPage)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_CashReportSave(benchmark::State& state) {
    const BusyDay day;
    QTemporaryDir dir;
    const QString path = dir.filePath("13_12_26.crp");
    // Each pass overwrites the same file.
    for (auto _ : state)
        SaveReport(path, day.input(), true);
}
BENCHMARK(BM_CashReportSave)->Unit(benchmark::kMillisecond);

void BM_CashReportOpen(benchmark::State& state) {
    const BusyDay day;
    QTemporaryDir dir;
    const QString path = dir.filePath("13_12_26.crp");
    // The file is saved once before the loop, so each pass only measures opening it into the same
    // report object.
    SaveReport(path, day.input(), true);
    TReadReportCash report;
    for (auto _ : state) {
        OpenReport(path, report);
        benchmark::DoNotOptimize(report.debts.rowCount());
    }
}
BENCHMARK(BM_CashReportOpen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The platform is always forced to offscreen, whatever the environment says, so the benchmark
    // runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
