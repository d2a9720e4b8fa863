#pragma once
// torgal-base pdf BASE-DIR --tags OUT.pdf: the price tags of the base's marked products.

#include <QString>

namespace torgal {

// Renders the price tags of BASE-DIR's catalogue (SPR, read only) with the tag settings of the
// program directory's "Torg.ini" and the print parameters' date into OUT on the fallback page.
// Needs a QGuiApplication. Throws Error (TableError, ConversionError, PrintError).
void pdfTags(const QString& baseDir, const QString& out);

// Runs the command with its own application (the offscreen platform when there is no display);
// the exit code of the tool.
int runPdfTags(int argc, char** argv, const QString& baseDir, const QString& out);

} // namespace torgal
