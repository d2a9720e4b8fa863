#pragma once
// The stock sheet's three printable documents (report kinds 0, 5 and 6) as the dispatcher sees
// them: one report snapshot shared by the three, a renderer per mode, and the sheet's report
// file. The main window makes one over its live sheet; it registers the three kinds with the
// dispatcher and removes them when it goes.

#include "print/dispatcher.h"
#include "sheet/Print.h"
#include "sheet/sheet_report.h"

#include <array>
#include <functional>
#include <memory>

namespace torgal {

// What the documents read of the live sheet, at the moment they need it.
struct SheetReportSource {
    const StringGrid* sheet = nullptr;
    std::function<SheetReportHeader()> header; // the print parameters' texts and the base name
    std::function<SheetTotals()> totals;       // the five totals as shown
    SheetRenderer::Settings settings;          // margins and zero printing
};

class SheetDocuments {
public:
    SheetDocuments(PrintDispatcher& dispatcher, SheetReportSource source);
    ~SheetDocuments();
    SheetDocuments(const SheetDocuments&) = delete;
    SheetDocuments& operator=(const SheetDocuments&) = delete;

    // SetReport from the live sheet.
    void takeSnapshot();
    const TReportRead1& report() const { return report_; }
    ReportDocument& document(SheetMode mode);

    // The live sheet as a report file; a report file into the snapshot; the live sheet as HTML.
    void saveReport(const QString& path) const;
    void openReport(const QString& path);
    void saveHtml(const QString& path) const;

private:
    class Document;

    PrintDispatcher& dispatcher_;
    SheetReportSource source_;
    TReportRead1 report_;
    std::array<std::unique_ptr<Document>, 3> documents_;
};

} // namespace torgal
