#pragma once
// torgal-base pdf for waybill report files: the .wrp file drawn by the waybill renderer into a PDF
// file of the fallback page, every page, with the margins of the program's print parameters.

#include <QString>

namespace torgal {

// True for the files this command renders (".wrp", any case).
bool isWaybillReportFile(const QString& path);
// Renders `wrpPath` into `pdfPath`. Throws FileError for a file that cannot be read and
// PrintError when the PDF cannot be written; an existing PDF is then left as it was.
void pdfWaybill(const QString& wrpPath, const QString& pdfPath);

} // namespace torgal
