#pragma once
// A printing house for window tests: a real dispatcher, recording printer and canvas, print
// parameters set by the test, and the print parameters dialog answered from a queue. preview()
// draws page 1 of the kind on a recording canvas (so the document's snapshot and renderer run);
// print() prints through the dispatcher into a recording job.

#include "print/ui/print_house.h"
#include "support/recording_canvas.h"

#include <deque>
#include <vector>

namespace torgal::test {

class ScriptedPrintHouse : public PrintHouse {
public:
    PrintParams values;                // what params() returns
    std::deque<bool> answers;          // askParams(): true = "П&ринять"; empty queue answers true
    std::vector<ParamsUse> asked;      // every askParams() call
    std::vector<ReportKind> previewed; // every preview() call
    std::vector<ReportKind> printed;   // every print() call
    QStringList pdfs;                  // every printToPdf() path
    RecordingPrinter printerDouble;
    RecordingCanvas lastPreview{96}; // page 1 of the last preview
    int lastPageCount = 0;
    std::vector<std::unique_ptr<RecordingPrintJob>> jobs;
    std::function<void()> priceTagOptions;
    std::function<void(bool)> autosave;

    PrintDispatcher& dispatcher() override { return dispatcher_; }
    PrinterAccess& printer() override { return printerDouble; }
    PrintParams params() override { return values; }
    bool askParams(ParamsUse use) override {
        asked.push_back(use);
        if (answers.empty())
            return true;
        const bool ok = answers.front();
        answers.pop_front();
        return ok;
    }
    void preview(ReportKind kind) override {
        previewed.push_back(kind);
        ReportDocument& doc = dispatcher_.document(kind);
        doc.takeSnapshot();
        lastPreview.clear();
        lastPageCount = dispatcher_.drawPreviewPage(kind, previewTarget(lastPreview, printerDouble.geometry), 1);
    }
    void print(ReportKind kind) override {
        printed.push_back(kind);
        jobs.push_back(std::make_unique<RecordingPrintJob>(printerDouble.geometry.value_or(kFallbackPage)));
        dispatcher_.printDocument(kind, *jobs.back(), values.pages);
    }
    void printToPdf(ReportKind kind, const QString& path) override {
        pdfs << path;
        print(kind);
    }
    void setPriceTagOptions(std::function<void()> open) override { priceTagOptions = std::move(open); }
    void setAutosaveSwitch(std::function<void(bool)> run) override { autosave = std::move(run); }

private:
    PrintDispatcher dispatcher_;
};

} // namespace torgal::test
