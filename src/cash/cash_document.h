#pragma once
// The cash report as the printing house sees it: one document per report kind (1 with the debt
// notebook, 8 without), both over the cash window's one snapshot. The window registers them with
// the dispatcher; they read the live values through a callback, so they need no window.

#include "cash/PrintCash.h"
#include "cash/cash_report.h"
#include "print/dispatcher.h"

#include <functional>
#include <memory>

namespace torgal {

class CashReportDocument : public ReportDocument {
public:
    // `live` gives the cash window's values and the print parameters of the moment.
    CashReportDocument(TReadReportCash& report, std::function<CashReportInput()> live, bool withDebts);

    Renderer& renderer() override { return renderer_; }
    // SetReport from the live values.
    void takeSnapshot() override;
    // SaveReport of the live values: variant 1 for kind 1, 0 for kind 8.
    void saveReport(const QString& path) override;
    // OpenReport into the snapshot; the kind to show afterwards is openedKind().
    void openReport(const QString& path) override;
    std::optional<ReportKind> openedKind() const override;

private:
    TReadReportCash& report_;
    std::function<CashReportInput()> live_;
    bool withDebts_;
    PrintCash renderer_;
};

// The two documents of the cash window, registered with a dispatcher for their lifetime.
class CashReportDocuments {
public:
    CashReportDocuments(PrintDispatcher* dispatcher, std::function<CashReportInput()> live);
    ~CashReportDocuments();
    CashReportDocuments(const CashReportDocuments&) = delete;
    CashReportDocuments& operator=(const CashReportDocuments&) = delete;

    TReadReportCash& snapshot() { return report_; }
    CashReportDocument& withDebts() { return withDebts_; }
    CashReportDocument& withoutDebts() { return withoutDebts_; }

private:
    PrintDispatcher* dispatcher_;
    TReadReportCash report_;
    CashReportDocument withDebts_;
    CashReportDocument withoutDebts_;
};

} // namespace torgal
