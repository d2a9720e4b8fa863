/*
 * Registers three report documents, one per SheetMode, with the print dispatcher, and routes their
 * snapshot and report-file calls back to the owning SheetDocuments. Each Document owns a
 * SheetRenderer built on the shared report_ with its own mode. takeSnapshot refills report_ from
 * the sheet, the header and the totals the source supplies. The destructor unregisters only those
 * documents the dispatcher still holds.
 */
#include "sheet/sheet_documents.h"

namespace torgal {

namespace {

// kKinds[mode] is the report kind for the SheetMode of value mode; the constructor and the
// destructor both index it that way.
constexpr ReportKind kKinds[] = {ReportKind::Sheet, ReportKind::TransitionWaybill, ReportKind::TransferRegister};

} // namespace

class SheetDocuments::Document final : public ReportDocument {
public:
    Document(SheetDocuments& owner, SheetMode mode)
        : owner_(owner), renderer_(owner.report_, mode, owner.source_.settings) {}

    Renderer& renderer() override { return renderer_; }
    void takeSnapshot() override { owner_.takeSnapshot(); }
    // Only the table has a report file; the other two modes keep the refusal of the base class.
    void saveReport(const QString& path) override {
        if (renderer_.mode() != SheetMode::Table)
            return ReportDocument::saveReport(path);
        owner_.saveReport(path);
    }
    void openReport(const QString& path) override {
        if (renderer_.mode() != SheetMode::Table)
            return ReportDocument::openReport(path);
        owner_.openReport(path);
    }

private:
    SheetDocuments& owner_;
    SheetRenderer renderer_;
};

SheetDocuments::SheetDocuments(PrintDispatcher& dispatcher, SheetReportSource source)
    : dispatcher_(dispatcher), source_(std::move(source)) {
    for (int mode = 0; mode < 3; ++mode) {
        // Each Document keeps a reference to this object, so the documents must not outlive
        // SheetDocuments; the destructor takes them off the dispatcher.
        documents_[mode] = std::make_unique<Document>(*this, static_cast<SheetMode>(mode));
        dispatcher_.setDocument(kKinds[mode], documents_[mode].get());
    }
}

SheetDocuments::~SheetDocuments() {
    for (int mode = 0; mode < 3; ++mode)
        if (dispatcher_.hasDocument(kKinds[mode]) && &dispatcher_.document(kKinds[mode]) == documents_[mode].get())
            dispatcher_.setDocument(kKinds[mode], nullptr);
}

// at() throws std::out_of_range for a mode outside 0..2 rather than reading past the array.
ReportDocument& SheetDocuments::document(SheetMode mode) { return *documents_.at(static_cast<size_t>(mode)); }

// The three renderers share report_, so one snapshot serves whichever mode is printed.
void SheetDocuments::takeSnapshot() { SetReport(report_, *source_.sheet, source_.header(), source_.totals()); }

void SheetDocuments::saveReport(const QString& path) const {
    SaveReport(path, source_.header(), *source_.sheet, source_.totals());
}

void SheetDocuments::openReport(const QString& path) { OpenReport(path, report_); }

void SheetDocuments::saveHtml(const QString& path) const {
    SaveAsHtml(path, source_.header(), *source_.sheet, source_.totals());
}

} // namespace torgal
