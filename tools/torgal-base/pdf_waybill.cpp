#include "pdf_waybill.h"

#include "data/clock.h"
#include "data/locations.h"
#include "print/print_params.h"
#include "print/ui/qt_printer.h"
#include "waybill/PrintWb.h"
#include "waybill/waybill_report.h"

#include <QFileInfo>

namespace torgal {

bool isWaybillReportFile(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("wrp"), Qt::CaseInsensitive) == 0;
}

void pdfWaybill(const QString& wrpPath, const QString& pdfPath) {
    WaybillReport report;
    OpenReport(wrpPath, report);
    SystemClock clock;
    const PrintParams params = loadPrintParams(Locations(), clock);
    WaybillRenderer renderer(report, [params] { return params; });
    const std::unique_ptr<PrintJob> job = beginPdfJob(pdfPath, report.title, kFallbackPage);
    renderer.print(*job, PageSelection{});
}

} // namespace torgal
