// torgal-base pdf REPORT.crp OUT.pdf: the cash report file as the preview shows it (kind 1 or 8 as
// the file says), through the program's renderer, with the margins of the program's print
// parameters.

#include "documents.h"

#include "cash/PrintCash.h"
#include "cash/cash_report.h"
#include "data/clock.h"
#include "data/locations.h"

namespace torgal::tool {

namespace {

class CashFileDocument final : public ReportDocument {
public:
    explicit CashFileDocument(const QString& path) {
        OpenReport(path, report_);
        params_ = loadPrintParams(Locations(), SystemClock());
        renderer_ = std::make_unique<PrintCash>(
            report_, [this] { return params_; }, report_.variant);
    }
    Renderer& renderer() override { return *renderer_; }

private:
    TReadReportCash report_;
    PrintParams params_;
    std::unique_ptr<PrintCash> renderer_;
};

std::unique_ptr<ReportDocument> openCashReport(const PdfRequest& request) {
    if (request.mode >= 0)
        throw UsageError(QStringLiteral("--mode не относится к отчету по кассе: вариант записан в файле"));
    return std::make_unique<CashFileDocument>(request.source);
}

const RegisterPdfKind cashReport{
    {QStringLiteral(".crp"), QStringLiteral("ОТЧЕТ.crp ВЫХОД.pdf [--pages СПИСОК]  отчет по кассе (вариант из файла)"),
     openCashReport}};

} // namespace

} // namespace torgal::tool
