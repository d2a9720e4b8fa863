#pragma once
// The printer through Qt: the default CUPS printer, no dialog, at its own resolution; and PDF files
// of the same pages at a fixed resolution (the fallback page when no printer can be queried).

#include "print/printer.h"

namespace torgal {

class QtPrinterAccess : public PrinterAccess {
public:
    bool installed() const override;
    std::optional<PageGeometry> query() override;
    std::unique_ptr<PrintJob> begin(const QString& title) override;
    std::unique_ptr<PrintJob> beginPdf(const QString& path, const QString& title) override;
};

// A PDF file of pages of `page` (device pixels at page.resolution dpi), written whole at end() or
// not at all. Throws PrintError when the file cannot be started.
std::unique_ptr<PrintJob> beginPdfJob(const QString& path, const QString& title,
                                      const PageGeometry& page = kFallbackPage);

} // namespace torgal
