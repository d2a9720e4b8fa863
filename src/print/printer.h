#pragma once
// The printer as renderers and the preview see it: the printable page in device pixels, the
// resolution, and print jobs. The Qt implementation (platform/qt_printer.h) prints on the default
// CUPS printer without a dialog, or into a PDF file at the fallback page; tests use a recording job.

#include "data/errors.h"
#include "print/canvas.h"

#include <QString>

#include <memory>
#include <optional>

namespace torgal {

// Any failure of a print job (the printer refused, the seller pressed "Прервать", the PDF file
// could not be written). The print entries end the job and show kPrintFailed.
class PrintError : public Error {
public:
    using Error::Error;
};

inline QString printFailedText() { return QStringLiteral("Ошибка при печати! Печать отменена!"); }

// A page selection that names no page of the document: nothing is printed (the job is dropped,
// a PDF file is not written) and the seller is told so.
class NoPagesError : public Error {
public:
    NoPagesError() : Error(noPagesText()) {}
    static QString noPagesText() { return QStringLiteral("Нет страниц с такими номерами"); }
};

// The printable page in printer device pixels and the printer's vertical resolution (dpi).
struct PageGeometry {
    int width = 2400;
    int height = 3285;
    int resolution = 300;
    bool operator==(const PageGeometry&) const = default;
};

// The logical page when the printer cannot be queried (no printer installed) and the page every
// headless PDF uses: 2400 × 3285 at 300 dpi, with the preview's font scale k = 3.125.
inline constexpr PageGeometry kFallbackPage{2400, 3285, 300};
inline constexpr double kFallbackFontScale = 3.125;

class PrintJob {
public:
    virtual ~PrintJob() = default;
    // The printer's canvas, no mapping: its pixelsPerInch() is the printer's resolution.
    virtual Canvas& canvas() = 0;
    virtual PageGeometry page() const = 0;
    // Starts the next sheet of paper. Throws PrintError.
    virtual void newPage() = 0;
    // Finishes the job and hands it to the printer (or closes the PDF file). Throws PrintError.
    virtual void end() = 0;
    // The seller's "Прервать": drops the job; the next operation of the job throws PrintError.
    virtual void abort() = 0;
    virtual bool printing() const = 0;
    // Lets pending window messages run (once per printed row or item), so the abort window
    // stays usable. Throws PrintError once the job was aborted.
    virtual void processEvents() = 0;
};

class PrinterAccess {
public:
    virtual ~PrinterAccess() = default;
    // Whether a printer is installed at all (the "no printer" case of a seller's laptop).
    virtual bool installed() const = 0;
    // The default printer's page and resolution; nothing when it cannot be queried.
    virtual std::optional<PageGeometry> query() = 0;
    // Starts a job on the default printer, without a dialog. Throws PrintError.
    virtual std::unique_ptr<PrintJob> begin(const QString& title) = 0;
    // Starts a job that writes a PDF file of the same pages (the fallback page when the printer
    // cannot be queried). Throws PrintError.
    virtual std::unique_ptr<PrintJob> beginPdf(const QString& path, const QString& title) = 0;
};

} // namespace torgal
