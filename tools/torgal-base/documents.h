#pragma once
// The documents torgal-base writes without a display:
//   torgal-base pdf SOURCE OUT.pdf [--mode N] [--pages LIST]   a report file through its renderer
//   torgal-base pdf --KIND BASE-DIR OUT.pdf [...]              a document made from a base
//   torgal-base html BASE-DIR --KIND OUT.html                  a document's HTML page
// PDF pages are the page model's fallback page (2400 × 3285 device pixels at 300 dpi), so the
// output is the same on every machine; --pages follows the print parameters' page selection.
//
// Each document registers its kind from its own file (pdf_sheet.cpp, ...) with a static
// RegisterPdfKind / RegisterHtmlKind, so adding a document touches nothing here.

#include "data/errors.h"
#include "print/dispatcher.h"
#include "print/print_params.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace torgal::tool {

// A command line the commands cannot use: the caller shows the message and the usage.
class UsageError : public Error {
public:
    using Error::Error;
};

struct PdfRequest {
    QString source; // the report file, or the base directory after a kind's option
    QString output; // the PDF file
    int mode = -1;  // --mode; -1 when not given
    PageSelection pages;
};

struct PdfKind {
    // A report file's extension (".mrp": the source is such a file, matched without regard to
    // case), or an option ("--tags": the source is the base directory that follows it).
    QString selector;
    QString usage; // the arguments after "torgal-base pdf", for the usage text
    // The document to render; throws Error (UsageError for options it cannot take).
    std::function<std::unique_ptr<ReportDocument>(const PdfRequest& request)> open;
};

struct HtmlKind {
    QString option; // "--sheet"
    QString usage;  // the arguments after "torgal-base html"
    // Writes the page of the base in `baseDir` into `output`. Throws Error.
    std::function<void(const QString& baseDir, const QString& output)> write;
};

struct RegisterPdfKind {
    explicit RegisterPdfKind(PdfKind kind);
};
struct RegisterHtmlKind {
    explicit RegisterHtmlKind(HtmlKind kind);
};

// The usage lines of every registered kind.
QStringList documentUsage();

// The commands, with the arguments after "pdf" / "html"; the PDF through the print house's PDF job
// on the fallback page (a QGuiApplication must exist). Throw UsageError, Error.
void pdfCommand(const QStringList& args);
void htmlCommand(const QStringList& args);

} // namespace torgal::tool
