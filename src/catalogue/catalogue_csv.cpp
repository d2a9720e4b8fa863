/*
 * Builds the catalogue as CSV bytes: a line with the base name and date, a heading line, then one
 * line for each grid row from row 1. The two prices go through csv::field, the other texts through
 * csv::text, and the running number is written bare. SaveCatalogueCsv only hands these bytes to
 * csv::save.
 */
#include "catalogue/catalogue_csv.h"

#include "catalogue/catalogue_table.h"
#include "sheet/sheet_csv.h"

namespace torgal {

QByteArray CatalogueCsv(const StringGrid& grid, const QString& baseName, const QString& date) {
    using csv::field;
    using csv::text;
    QStringList lines;
    lines << csv::line({text(baseName), text(date)});
    lines << csv::line({text(QStringLiteral("№ п/п")), text(QStringLiteral("Наименование")),
                        text(QStringLiteral("Цена")), text(QStringLiteral("Наименование для ценника, строка 1")),
                        text(QStringLiteral("Наименование для ценника, строка 2")),
                        text(QStringLiteral("Един. измерения")), text(QStringLiteral("Емкость")),
                        text(QStringLiteral("Производитель")), text(QStringLiteral("Доп. цена"))});
    // Row 0 holds the grid's own heading; i numbers the products from 1 alongside the row index.
    for (int row = 1, i = 1; row < grid.rowCount(); ++row, ++i) { // row 0 is the heading
        // Columns are in the same order as the heading line above, so each value lines up with its
        // caption.
        lines << csv::line({QString::number(i), text(grid.cell(catcol::Name, row)),
                            field(grid.cell(catcol::Price, row)), text(grid.cell(catcol::TagName1, row)),
                            text(grid.cell(catcol::TagName2, row)), text(grid.cell(catcol::Unit, row)),
                            text(grid.cell(catcol::Capacity, row)), text(grid.cell(catcol::Maker, row)),
                            field(grid.cell(catcol::ExtraPrice, row))});
    }
    return csv::document(lines);
}

void SaveCatalogueCsv(const QString& path, const StringGrid& grid, const QString& baseName, const QString& date) {
    csv::save(path, CatalogueCsv(grid, baseName, date));
}

} // namespace torgal
