#pragma once
// Cell texts as the cash lists use them: numbers that count 0 when a cell holds none, and the
// check that lets a table rewrite refuse a value before anything is changed.

#include "data/dbf_table.h"

#include <QString>
#include <QStringView>

namespace torgal::cellvalue {

// The cell's number, or 0 when it holds none (empty, blanked mask, any other text).
long double numberOr0(QStringView text);

// Throws TableError naming the table, the field and the grid row when `value` does not fit
// field `field` of the open table, as the table writer would store it (DbfTable::fits).
void requireFits(const DbfTable& table, int field, long double value, int row);

} // namespace torgal::cellvalue
