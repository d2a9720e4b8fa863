/*
 * Connects the cash report to the print dispatcher. Each CashReportDocument forwards snapshot,
 * save and open to SetReport, SaveReport and OpenReport over a shared TReadReportCash, fetching
 * the live values through its callback each time. CashReportDocuments owns that one snapshot and
 * both documents, registers them as Cash1 and Cash0 when built, and unregisters them when
 * destroyed.
 */
#include "cash/cash_document.h"

namespace torgal {

CashReportDocument::CashReportDocument(TReadReportCash& report, std::function<CashReportInput()> live, bool withDebts)
    : report_(report), live_(std::move(live)), withDebts_(withDebts),
      renderer_(
          report, [this] { return live_().params; }, withDebts) {}

void CashReportDocument::takeSnapshot() { SetReport(report_, live_()); }

void CashReportDocument::saveReport(const QString& path) { SaveReport(path, live_(), withDebts_); }

void CashReportDocument::openReport(const QString& path) { OpenReport(path, report_); }

std::optional<ReportKind> CashReportDocument::openedKind() const {
    // Follows the variant last read by OpenReport: Cash1 for "1", Cash0 for "0".
    return report_.variant ? ReportKind::Cash1 : ReportKind::Cash0;
}

CashReportDocuments::CashReportDocuments(PrintDispatcher* dispatcher, std::function<CashReportInput()> live)
    : dispatcher_(dispatcher), withDebts_(report_, live, true), withoutDebts_(report_, live, false) {
    if (dispatcher_) {
        dispatcher_->setDocument(ReportKind::Cash1, &withDebts_);
        dispatcher_->setDocument(ReportKind::Cash0, &withoutDebts_);
    }
}

CashReportDocuments::~CashReportDocuments() {
    if (!dispatcher_)
        return;
    // Unregisters only while the dispatcher still holds this very document, so a document
    // registered since in its place stays.
    if (dispatcher_->hasDocument(ReportKind::Cash1) && &dispatcher_->document(ReportKind::Cash1) == &withDebts_)
        dispatcher_->setDocument(ReportKind::Cash1, nullptr);
    if (dispatcher_->hasDocument(ReportKind::Cash0) && &dispatcher_->document(ReportKind::Cash0) == &withoutDebts_)
        dispatcher_->setDocument(ReportKind::Cash0, nullptr);
}

} // namespace torgal
