#pragma once
// The print and preview dispatchers: each report kind has one document, registered by the
// subsystem that owns it (the stock sheet registers kinds 0, 5 and 6, the cash window 1 and 8 …).
// The dispatchers only select the kind's document and call its renderer.

#include "print/renderer.h"
#include "print/report_kind.h"

#include <array>
#include <functional>

namespace torgal {

// One printable document as the preview handles it.
class ReportDocument {
public:
    virtual ~ReportDocument() = default;
    // The renderer that draws the document's snapshot.
    virtual Renderer& renderer() = 0;
    // Takes the report snapshot again from the live document (after "П&ринять" and
    // "Открыть текущий отчет"). Documents without a snapshot do nothing.
    virtual void takeSnapshot() {}
    // Report files, for the kinds that have one (reportKindInfo(kind).fileExtension): saving
    // writes the live document; opening reads a file into the snapshot. Both throw FileError.
    virtual void saveReport(const QString& path);
    virtual void openReport(const QString& path);
    // After openReport(): the kind the opened file is shown as (a cash report file decides between
    // kinds 1 and 8); nothing: the kind it was opened from.
    virtual std::optional<ReportKind> openedKind() const { return std::nullopt; }
};

class PrintDispatcher {
public:
    using Logger = std::function<void(const JournalEvent& event)>;

    // Registers (or with nullptr removes) the document of a kind. The dispatcher does not own it.
    void setDocument(ReportKind kind, ReportDocument* document);
    // The registered document; throws Error when none is.
    ReportDocument& document(ReportKind kind) const;
    bool hasDocument(ReportKind kind) const;
    // Where the print dispatcher logs its journal events (the journal decides by its options).
    void setLogger(Logger logger) { logger_ = std::move(logger); }

    // DrawPreviewPage: draws page `page` of the kind on a preview target; returns the page count.
    int drawPreviewPage(ReportKind kind, const RenderTarget& target, int page);
    // PrintDocument: logs the kind's journal event (kinds 0–4 and 8) and prints the document into
    // the job with the page selection. Throws PrintError, or NoPagesError (nothing logged) when the
    // selection names no page of the document.
    void printDocument(ReportKind kind, PrintJob& job, const PageSelection& selection);

private:
    std::array<ReportDocument*, kReportKinds> documents_{};
    Logger logger_;
};

} // namespace torgal
