// The waybill's report file in torgal-base: a saved .wrp drawn by the waybill renderer, with the
// margins of the program's print parameters (its Torg.ini), on the fallback page.

#include "documents.h"

#include "data/clock.h"
#include "data/locations.h"
#include "waybill/PrintWb.h"
#include "waybill/waybill_report.h"

namespace torgal::tool {

namespace {

class WaybillFileDocument final : public ReportDocument {
public:
    WaybillFileDocument()
        : params_(loadPrintParams(Locations(), SystemClock())), renderer_(report, [this] { return params_; }) {}
    Renderer& renderer() override { return renderer_; }

    WaybillReport report;

private:
    PrintParams params_;
    WaybillRenderer renderer_;
};

std::unique_ptr<ReportDocument> openWaybillReport(const PdfRequest& request) {
    if (request.mode >= 0)
        throw UsageError(QStringLiteral("--mode не применяется к накладной"));
    auto document = std::make_unique<WaybillFileDocument>();
    OpenReport(request.source, document->report);
    return document;
}

const RegisterPdfKind waybillReport{{QStringLiteral(".wrp"),
                                     QStringLiteral("ОТЧЕТ.wrp ВЫХОД.pdf [--pages СПИСОК]  накладная из файла отчета"),
                                     openWaybillReport}};

} // namespace

} // namespace torgal::tool
