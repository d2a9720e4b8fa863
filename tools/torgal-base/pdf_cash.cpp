// The cash report in torgal-base: a cash report file (.crp) as PDF, with the debt notebook (kind 1)
// or without it (kind 8) as the file says, or as --mode 1 / 8 asks. Margins are the program's
// (its Torg.ini); the page is the fallback page.

#include "documents.h"

#include "cash/PrintCash.h"
#include "cash/cash_report.h"
#include "data/clock.h"
#include "data/locations.h"

namespace torgal::tool {

namespace {

class CashFileDocument final : public ReportDocument {
public:
    CashFileDocument(const QString& path, int mode) {
        if (mode >= 0 && mode != 1 && mode != 8)
            throw UsageError(QStringLiteral("--mode для отчета по кассе: 1 или 8"));
        OpenReport(path, report_);
        const bool withDebts = mode < 0 ? report_.variant : mode == 1;
        params_ = loadPrintParams(Locations(), SystemClock());
        renderer_ = std::make_unique<PrintCash>(
            report_, [this] { return params_; }, withDebts);
    }
    Renderer& renderer() override { return *renderer_; }

private:
    TReadReportCash report_;
    PrintParams params_;
    std::unique_ptr<PrintCash> renderer_;
};

const RegisterPdfKind cashReport{{QStringLiteral(".crp"),
                                  QStringLiteral("ОТЧЕТ.crp ВЫХОД.pdf [--mode 1|8] [--pages СПИСОК]  отчет по кассе с "
                                                 "долговой тетрадью (1) или без нее (8); без --mode - как в файле"),
                                  [](const PdfRequest& request) -> std::unique_ptr<ReportDocument> {
                                      return std::make_unique<CashFileDocument>(request.source, request.mode);
                                  }}};

} // namespace

} // namespace torgal::tool
