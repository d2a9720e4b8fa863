/*
 * Print jobs for the system's default printer and for PDF files, both drawing with one QPainter
 * through a QPainterCanvas. QtPrinterAccess picks the default printer, or else the first available
 * one, and reports its printable area. It starts a PrinterJob or a PdfJob, and each job begins its
 * painter in its constructor. A caller draws through canvas(), calls newPage() between pages and
 * end() once. Each of these calls first checks the shared abort and finished flags and throws
 * PrintError. A job dropped before end() discards its output: the printer job is aborted, and the
 * PDF file is never committed.
 */
#include "print/ui/qt_printer.h"

#include "data/errors.h"
#include "print/ui/qpainter_canvas.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

namespace torgal {

namespace {

// What every job shares: the painter, the canvas on it, the abort flag.
class PainterJob : public PrintJob {
public:
    // Checking first means drawing after abort() or end() throws instead of reaching an ended
    // painter.
    Canvas& canvas() override {
        check();
        return *canvas_;
    }
    PageGeometry page() const override { return page_; }
    bool printing() const override { return printing_; }
    void abort() override { aborted_ = true; }
    // Lets the event loop deliver an abort() request in the middle of a job; the check right after
    // turns it into a PrintError.
    void processEvents() override {
        QCoreApplication::processEvents();
        check();
    }

protected:
    // Called last in each derived constructor, once the device exists. If the painter fails to
    // begin, it throws before printing_ is set, so the destructors have nothing to end.
    void start(QPaintDevice& device, const PageGeometry& page, const QString& what) {
        page_ = page;
        if (!painter_.begin(&device))
            throw PrintError(QStringLiteral("Не удалось начать печать: %1").arg(what));
        // On paper the lines and texts of a page are drawn together (qpainter_canvas.h).
        canvas_ = std::make_unique<QPainterCanvas>(painter_, page.resolution, true);
        printing_ = true;
    }
    // An abort ends the painter before throwing, so the device gets no more output. Because finish
    // cleared printing_, any later call throws the "already finished" error.
    void check() {
        if (aborted_) {
            finish();
            throw PrintError(QStringLiteral("Печать прервана"));
        }
        if (!printing_)
            throw PrintError(QStringLiteral("Задание печати уже закончено"));
    }
    // What still waits is drawn before the page ends.
    void endPage() {
        // Skipped after an abort because check has already ended the painter.
        if (painter_.isActive() && !aborted_)
            canvas_->flush();
    }
    // Ends the painter; true when everything drawn reached the device.
    bool finish() {
        // printing_ drops first, so later checks and destructors treat the job as over. A painter
        // that is no longer active counts as success.
        printing_ = false;
        return painter_.isActive() ? painter_.end() : true;
    }

    QPainter painter_;
    std::unique_ptr<QPainterCanvas> canvas_;
    PageGeometry page_;
    bool printing_ = false;
    bool aborted_ = false;
};

class PrinterJob final : public PainterJob {
public:
    // HighResolution draws in the printer's own dots. setFullPage(false) puts the origin and the
    // paint rectangle on the printable area, so the geometry excludes the margins the printer
    // cannot reach.
    PrinterJob(const QPrinterInfo& info, const QString& title) : printer_(info, QPrinter::HighResolution) {
        printer_.setDocName(title);
        printer_.setFullPage(false);
        const QRect paint = printer_.pageLayout().paintRectPixels(printer_.resolution());
        start(printer_, PageGeometry{paint.width(), paint.height(), printer_.resolution()}, info.printerName());
    }
    // Runs when the job is dropped before end(), for example after a thrown PrintError. The
    // painter must be ended here while printer_ still exists, because the base destructor runs
    // only after printer_ is destroyed.
    ~PrinterJob() override {
        if (printing_) {
            printer_.abort();
            finish();
        }
    }
    void newPage() override {
        check();
        endPage();
        // endPage has just sent the pending lines and texts to the current page, before the
        // printer moves on.
        if (!printer_.newPage())
            throw PrintError(QStringLiteral("Принтер не принял новую страницу"));
    }
    void end() override {
        check();
        endPage();
        // The job fails if the painter could not finish or the printer reports an error state.
        if (!finish() || printer_.printerState() == QPrinter::Error)
            throw PrintError(QStringLiteral("Принтер не принял задание"));
    }
    void abort() override {
        PainterJob::abort();
        // Besides setting the flag, this cancels the QPrinter job at once; the throw comes at the
        // next check.
        printer_.abort();
    }

private:
    QPrinter printer_;
};

class PdfJob final : public PainterJob {
public:
    PdfJob(const QString& path, const QString& title, const PageGeometry& page) : file_(path) {
        // The file is opened before the writer is made, because the writer writes into the open
        // QSaveFile; QSaveFile replaces path only on commit.
        if (!file_.open(QIODevice::WriteOnly))
            throw PrintError(QStringLiteral("Не удалось создать файл %1: %2").arg(path, file_.errorString()));
        writer_ = std::make_unique<QPdfWriter>(&file_);
        writer_->setTitle(title);
        writer_->setCreator(QStringLiteral("Торгаль 1.5"));
        writer_->setResolution(page.resolution);
        // Inches are pixels over dpi: 4800 × 6600 at 600 dpi gives an 8 × 11 inch page. The page
        // size is exact and has no margins, so pixel (0,0) is the corner of the page.
        const QSizeF inches(static_cast<double>(page.width) / page.resolution,
                            static_cast<double>(page.height) / page.resolution);
        writer_->setPageLayout(QPageLayout(QPageSize(inches, QPageSize::Inch, QString(), QPageSize::ExactMatch),
                                           QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        start(*writer_, page, path);
    }
    ~PdfJob() override {
        if (printing_)
            finish();
        // A job dropped before end() leaves no partial file at path.
        file_.cancelWriting();
    }
    void newPage() override {
        check();
        endPage();
        if (!writer_->newPage())
            throw PrintError(QStringLiteral("Не удалось начать страницу в файле %1").arg(file_.fileName()));
    }
    void end() override {
        check();
        endPage();
        // Because || short-circuits, commit runs only when the painter ended well.
        if (!finish() || !file_.commit())
            throw PrintError(
                QStringLiteral("Не удалось записать файл %1: %2").arg(file_.fileName(), file_.errorString()));
    }

private:
    QSaveFile file_;
    // Declared after file_, so it is destroyed before the file it writes into.
    std::unique_ptr<QPdfWriter> writer_;
};

QPrinterInfo defaultPrinter() {
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // A null info here means no printer is installed at all.
    if (info.isNull()) {
        const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
        if (!all.isEmpty())
            info = all.first();
    }
    return info;
}

} // namespace

bool QtPrinterAccess::installed() const { return !defaultPrinter().isNull(); }

// Returns nullopt when there is no printer, the QPrinter is invalid, or the resolution or
// printable area is not positive. Otherwise it returns the printable area in device pixels, for
// example 4800 × 6600 at 600.
std::optional<PageGeometry> QtPrinterAccess::query() {
    const QPrinterInfo info = defaultPrinter();
    if (info.isNull())
        return std::nullopt;
    QPrinter printer(info, QPrinter::HighResolution);
    if (!printer.isValid())
        return std::nullopt;
    const int resolution = printer.resolution();
    const QRect paint = printer.pageLayout().paintRectPixels(resolution);
    if (resolution <= 0 || paint.width() <= 0 || paint.height() <= 0)
        return std::nullopt;
    return PageGeometry{paint.width(), paint.height(), resolution};
}

std::unique_ptr<PrintJob> QtPrinterAccess::begin(const QString& title) {
    const QPrinterInfo info = defaultPrinter();
    if (info.isNull())
        throw PrintError(QStringLiteral("Принтер не установлен"));
    return std::make_unique<PrinterJob>(info, title);
}

std::unique_ptr<PrintJob> QtPrinterAccess::beginPdf(const QString& path, const QString& title) {
    // PDFs take the printer's geometry so they match the paper output; when there is no printer,
    // the fallback page is used.
    return beginPdfJob(path, title, query().value_or(kFallbackPage));
}

std::unique_ptr<PrintJob> beginPdfJob(const QString& path, const QString& title, const PageGeometry& page) {
    return std::make_unique<PdfJob>(path, title, page);
}

} // namespace torgal
