#pragma once
// A waybill page as a printable document (report kinds 2 and 3): the snapshot it is drawn from,
// taken again from the live page on demand, and the report file the preview saves and opens.
// The waybill window makes one per kind, both over its one snapshot.

#include "print/dispatcher.h"
#include "waybill/PrintWb.h"
#include "waybill/waybill_report.h"

#include <functional>

namespace torgal {

class WaybillDocument : public ReportDocument {
public:
    // `live` gives the values of the kind's page of the live waybill at the moment of the call.
    WaybillDocument(WaybillReport& report, std::function<WaybillPageValues()> live,
                    std::function<PrintParams()> params);

    Renderer& renderer() override { return renderer_; }
    // SetReport from the live page.
    void takeSnapshot() override;
    // The live page into a report file (not the snapshot being viewed).
    void saveReport(const QString& path) override;
    // A report file into the snapshot.
    void openReport(const QString& path) override;

private:
    WaybillReport& report_;
    std::function<WaybillPageValues()> live_;
    WaybillRenderer renderer_;
};

} // namespace torgal
