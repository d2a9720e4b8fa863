#include "print/ui/qt_print_house.h"

#include "data/guarded.h"
#include "platform/file_places.h"
#include "platform/status_message.h"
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

namespace {

// Counts the sheets of a job, for the word to the seller when it is done.
class CountingJob final : public PrintJob {
public:
    explicit CountingJob(std::unique_ptr<PrintJob> job) : job_(std::move(job)) {}
    Canvas& canvas() override { return job_->canvas(); }
    PageGeometry page() const override { return job_->page(); }
    void newPage() override {
        job_->newPage();
        ++sheets_;
    }
    void end() override { job_->end(); }
    void abort() override { job_->abort(); }
    bool printing() const override { return job_->printing(); }
    void processEvents() override { job_->processEvents(); }
    int sheets() const { return sheets_; }

private:
    std::unique_ptr<PrintJob> job_;
    int sheets_ = 1;
};

// The document's name as the seller knows it: the bracketed part of its preview caption.
QString documentName(ReportKind kind) {
    const QString caption = reportKindInfo(kind).caption;
    const qsizetype open = caption.indexOf(u'['), close = caption.lastIndexOf(u']');
    QString name = open >= 0 && close > open ? caption.mid(open + 1, close - open - 1) : caption;
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

} // namespace

int QtPrintHouse::runJob(ReportKind kind, std::unique_ptr<PrintJob> job) {
    CountingJob counted(std::move(job));
    job_ = &counted;
    aborted_ = false;
    struct Clear {
        PrintJob*& job;
        ~Clear() { job = nullptr; }
    } clear{job_};
    dispatcher_.printDocument(kind, counted, params().pages);
    if (aborted_)
        throw PrintError(printFailedText());
    return counted.sheets();
}

void QtPrintHouse::print(ReportKind kind) {
    if (job_)
        return; // F6 again while a document prints: the running job goes on alone
    if (!printer_->installed()) {
        offerPdf(kind);
        return;
    }
    QWidget* asking = QApplication::activeWindow();
    TfmAbort& window = abortWindow();
    window.show();
    QCoreApplication::processEvents();
    int sheets = 0;
    try {
        sheets = runJob(kind, printer_->begin(reportKindInfo(kind).caption));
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
    // The window that asked: the preview, or none when it was the print parameters dialog (the
    // main window then, by the fallback).
    showStatusMessage(asking, printedMessage(documentName(kind), sheets));
}

void QtPrintHouse::printToPdf(ReportKind kind, const QString& path) {
    runJob(kind, printer_->beginPdf(path, reportKindInfo(kind).caption));
}

// No printer installed: offer the PDF file instead, so the document can still be handed over.
void QtPrintHouse::offerPdf(ReportKind kind) {
    if (!services_.dialogs.confirm(QStringLiteral("Принтер не установлен. Сохранить документ в PDF?")))
        return;
    const auto chosen =
        places::askSaveFile(services_.dialogs, DocumentKind::Pdf, QStringLiteral("Сохранить в PDF"),
                            QStringLiteral("PDF (*.pdf)"), proposedReportFile(services_.clock, QStringLiteral(".pdf")));
    if (!chosen)
        return;
    const QString path = withDefaultExtension(*chosen, QStringLiteral(".pdf"));
    QWidget* asking = QApplication::activeWindow();
    try {
        printToPdf(kind, path);
    } catch (const NoPagesError& e) {
        services_.dialogs.warning(e.text());
        return;
    } catch (const std::exception&) {
        services_.dialogs.warning(printFailedText());
        return;
    }
    showStatusMessage(asking, savedMessage(path));
}

void QtPrintHouse::setPriceTagOptions(std::function<void()> open) { priceTagOptions_ = std::move(open); }

void QtPrintHouse::setAutosaveSwitch(std::function<void(bool run)> autosave) { autosave_ = std::move(autosave); }

} // namespace torgal
