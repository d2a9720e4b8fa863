// torgal-base pdf REPORT.crp OUT.pdf: the cash report file as the preview shows it (kind 1 or 8 as
// the file says), every page into a PDF on the fallback page, through the program's renderer.

#include "pdf_cash.h"

#include "cash/PrintCash.h"
#include "cash/cash_report.h"
#include "data/clock.h"
#include "data/locations.h"
#include "print/ui/qt_printer.h"

namespace torgal {

void pdfCashReport(const QString& crpPath, const QString& pdfPath) {
    TReadReportCash report;
    OpenReport(crpPath, report);
    const SystemClock clock;
    const PrintParams params = loadPrintParams(Locations(), clock);
    PrintCash renderer(
        report, [&] { return params; }, report.variant);
    const std::unique_ptr<PrintJob> job = beginPdfJob(pdfPath, QStringLiteral("Отчет по кассе"), kFallbackPage);
    renderer.print(*job, PageSelection{});
}

} // namespace torgal
