/*
 * Turns cell texts into numbers for the cash lists, and refuses a value its table field cannot
 * hold before a rewrite touches any record.
 */
#include "cash/cell_values.h"

#include "data/decimal.h"
#include "data/errors.h"

#include <QFileInfo>

#include <cmath>

namespace torgal::cellvalue {

long double numberOr0(QStringView text) {
    long double value = 0;
    // Text that does not parse and a parsed infinity or NaN both give 0, so one odd cell never
    // stops a sum.
    if (!fmt::tryToNumber(text, value) || !std::isfinite(value))
        return 0;
    return value;
}

void requireFits(const DbfTable& table, int field, long double value, int row) {
    if (table.fits(field, value))
        return;
    const FieldDef& def = table.fieldDefs().at(field);
    // The message gives the value, the grid row the caller passes, the field's name and width, and
    // the table's file name.
    throw TableError(QStringLiteral("Значение %1 строки %2 не помещается в поле %3 (ширина %4) таблицы %5")
                         .arg(fmt::general(value))
                         .arg(row)
                         .arg(def.name)
                         .arg(def.width)
                         .arg(QFileInfo(table.path()).fileName()));
}

} // namespace torgal::cellvalue
