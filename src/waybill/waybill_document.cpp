/*
 * Binds one waybill snapshot to a live page. takeSnapshot and saveReport call the live callback at
 * that moment, while openReport loads a file into the shared snapshot.
 */
#include "waybill/waybill_document.h"

namespace torgal {

WaybillDocument::WaybillDocument(WaybillReport& report, std::function<WaybillPageValues()> live,
                                 std::function<PrintParams()> params)
    : report_(report), live_(std::move(live)), renderer_(report, std::move(params)) {}

void WaybillDocument::takeSnapshot() { SetReport(report_, live_()); }

void WaybillDocument::saveReport(const QString& path) { SaveReport(path, live_()); }

void WaybillDocument::openReport(const QString& path) { OpenReport(path, report_); }

} // namespace torgal
