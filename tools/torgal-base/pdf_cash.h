#pragma once

#include <QString>

namespace torgal {

// Writes the cash report file `crpPath` as a PDF (all pages, the fallback page, the margins of the
// program's print parameters). Throws FileError for a broken file, PrintError for the PDF.
void pdfCashReport(const QString& crpPath, const QString& pdfPath);

} // namespace torgal
