#pragma once
// The printing house of the program: the print parameters dialog, the preview and the abort
// window (each made on first need and kept), the printer and the dispatcher the subsystems
// register their documents with.

#include "data/services.h"
#include "print/ui/CashDate.h"
#include "print/ui/abort.h"
#include "print/ui/prev.h"
#include "print/ui/print_house.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace torgal {

class QtPrintHouse : public PrintHouse {
public:
    // `printer` is the Qt printer in the program, a recording one in tests. `parent` is the window
    // the house's windows are shown over (it may be set later).
    QtPrintHouse(Services& services, std::unique_ptr<PrinterAccess> printer, QWidget* parent = nullptr);
    ~QtPrintHouse() override;

    void setParent(QWidget* parent) { parent_ = parent; }

    PrintDispatcher& dispatcher() override { return dispatcher_; }
    PrinterAccess& printer() override { return *printer_; }
    PrintParams params() override;
    bool askParams(ParamsUse use) override;
    void preview(ReportKind kind) override;
    void print(ReportKind kind) override;
    void printToPdf(ReportKind kind, const QString& path) override;
    void setPriceTagOptions(std::function<void()> open) override;
    void setAutosaveSwitch(std::function<void(bool run)> autosave) override;
    bool printing() const override { return job_ != nullptr && job_->printing(); }
    bool abortPrinting() override;

    // The windows, made on first need.
    TForm7& paramsDialog();
    TFormPrev& previewWindow();
    TfmAbort& abortWindow();
    bool hasAbortWindow() const { return abort_ != nullptr; }

private:
    // Prints the kind through `job`; returns the sheets printed. Throws PrintError.
    int runJob(ReportKind kind, std::unique_ptr<PrintJob> job);
    void offerPdf(ReportKind kind);

    Services& services_;
    std::unique_ptr<PrinterAccess> printer_;
    QPointer<QWidget> parent_;
    PrintDispatcher dispatcher_;
    std::function<void(bool)> autosave_;
    std::function<void()> priceTagOptions_;
    // The windows are children of the parent window, which may go first.
    QPointer<TForm7> form7_;
    QPointer<TFormPrev> prev_;
    QPointer<TfmAbort> abort_;
    PrintJob* job_ = nullptr; // the running job
    bool aborted_ = false;
};

} // namespace torgal
