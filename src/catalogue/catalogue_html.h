#pragma once
// The catalogue as an HTML page ("Сохранить в HTML" of the catalogue editor, and the command line
// for a shop's web page): a heading with the base name and the date, then one table row per
// product in grid order. Windows-1251, CR LF after every line; every inserted text is escaped.

#include "data/string_grid.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace torgal::catalogue {

// The page's bytes for the working copy `grid` (rows 1 .. N), the base name and the date.
QByteArray catalogueHtml(const StringGrid& grid, const QString& baseName, const QDate& date);

// Writes the page to `path` with the safe file replacement; FileError naming the file on failure
// (an old file of that name is then left as it was).
void SaveAsHtml(const QString& path, const StringGrid& grid, const QString& baseName, const QDate& date);

// `name` with ".html" appended when it has no extension.
QString withHtmlExtension(const QString& name);

} // namespace torgal::catalogue
