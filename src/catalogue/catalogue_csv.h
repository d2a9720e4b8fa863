#pragma once
// The catalogue as a CSV page ("Сохранить в CSV" in the catalogue editor), in the form of
// sheet/sheet_csv.h and with the columns of its HTML page: the base name and the date, a heading
// row, then per product its number, name, price, the two price-tag lines, unit, capacity, producer
// and extra price. The mark and the code are not written.

#include "data/string_grid.h"

#include <QByteArray>
#include <QString>

namespace torgal {

QByteArray CatalogueCsv(const StringGrid& grid, const QString& baseName, const QString& date);
// Writes CatalogueCsv into `path`. Throws FileError.
void SaveCatalogueCsv(const QString& path, const StringGrid& grid, const QString& baseName, const QString& date);

} // namespace torgal
