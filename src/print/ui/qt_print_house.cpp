#include "print/ui/qt_print_house.h"

#include "data/guarded.h"
#include "print/ui/CashDate.h"
#include "print/ui/abort.h"
#include "print/ui/prev.h"
#include "print/ui/report_names.h"

#include <QApplication>

namespace torgal {

QtPrintHouse::QtPrintHouse(Services& services, std::unique_ptr<PrinterAccess> printer, QWidget* parent)
    : services_(services), printer_(std::move(printer)), parent_(parent) {}

QtPrintHouse::~QtPrintHouse() {
    delete abort_.data();
    delete prev_.data();
    delete form7_.data();
}

TForm7& QtPrintHouse::paramsDialog() {
    if (!form7_) {
        form7_ = new TForm7(services_, parent_);
        form7_->setAutosaveSwitch([this](bool run) {
            if (autosave_)
                autosave_(run);
        });
        form7_->setPriceTagOptions([this] {
            if (priceTagOptions_)
                priceTagOptions_();
        });
    }
    return *form7_;
}

TFormPrev& QtPrintHouse::previewWindow() {
    if (!prev_) {
        // The logical page is read once, when the preview is made.
        std::optional<PageGeometry> page;
        try {
            page = printer_->query();
        } catch (const std::exception&) {
            page.reset();
        }
        prev_ = new TFormPrev(services_, *this, page, parent_);
        prev_->setAutosaveSwitch([this](bool run) {
            if (autosave_)
                autosave_(run);
        });
    }
    return *prev_;
}

TfmAbort& QtPrintHouse::abortWindow() {
    if (!abort_)
        abort_ = new TfmAbort([this] { abortPrinting(); }, parent_);
    return *abort_;
}

PrintParams QtPrintHouse::params() { return paramsDialog().params(); }

bool QtPrintHouse::askParams(ParamsUse use) { return paramsDialog().ask(use); }

void QtPrintHouse::preview(ReportKind kind) {
    // The renderers read the parameters dialog: it exists before the first snapshot.
    paramsDialog();
    if (!guarded(services_.dialogs, [&] { dispatcher_.document(kind).takeSnapshot(); }))
        return;
    previewWindow().open(kind);
}

bool QtPrintHouse::abortPrinting() {
    if (!job_)
        return false;
    job_->abort();
    aborted_ = true;
    return true;
}

void QtPrintHouse::runJob(ReportKind kind, std::unique_ptr<PrintJob> job) {
    job_ = job.get();
    aborted_ = false;
    struct Clear {
        PrintJob*& job;
        ~Clear() { job = nullptr; }
    } clear{job_};
    dispatcher_.printDocument(kind, *job, params().pages);
    if (aborted_)
        throw PrintError(printFailedText());
}

void QtPrintHouse::print(ReportKind kind) {
    if (job_)
        return; // F6 again while a document prints: the running job goes on alone
    if (!printer_->installed()) {
        offerPdf(kind);
        return;
    }
    TfmAbort& window = abortWindow();
    window.show();
    QCoreApplication::processEvents();
    try {
        runJob(kind, printer_->begin(reportKindInfo(kind).caption));
    } catch (const NoPagesError& e) {
        window.hide();
        services_.dialogs.warning(e.text());
        return;
    } catch (const std::exception&) {
        // Any failure between the start and the end of the job ends it, without a retry.
        window.hide();
        services_.dialogs.warning(printFailedText());
        return;
    }
    window.hide();
}

void QtPrintHouse::printToPdf(ReportKind kind, const QString& path) {
    runJob(kind, printer_->beginPdf(path, reportKindInfo(kind).caption));
}

// No printer installed: offer the PDF file instead, so the document can still be handed over.
void QtPrintHouse::offerPdf(ReportKind kind) {
    if (!services_.dialogs.confirm(QStringLiteral("Принтер не установлен. Сохранить документ в PDF?")))
        return;
    const QString proposed = proposedReportName(services_.locations, services_.clock, QStringLiteral(".pdf"));
    const auto chosen =
        services_.dialogs.saveFile(QStringLiteral("Сохранить в PDF"), proposed, QStringLiteral("PDF (*.pdf)"));
    if (!chosen)
        return;
    const QString path = withDefaultExtension(*chosen, QStringLiteral(".pdf"));
    try {
        printToPdf(kind, path);
    } catch (const NoPagesError& e) {
        services_.dialogs.warning(e.text());
    } catch (const std::exception&) {
        services_.dialogs.warning(printFailedText());
    }
}

void QtPrintHouse::setPriceTagOptions(std::function<void()> open) { priceTagOptions_ = std::move(open); }

void QtPrintHouse::setAutosaveSwitch(std::function<void(bool run)> autosave) { autosave_ = std::move(autosave); }

} // namespace torgal
