#pragma once
// The rules of editing the stock sheet grid, apart from any window: which columns are typed and
// which follow from others, the largest quantity, what counts as a cell with nothing typed, and
// what leaving a cell does. The main window runs them on its grid; the reports that read the
// sheet find the same rules here.

#include "data/string_grid.h"
#include "sheet/sheet_table.h"

#include <QString>

#include <functional>

namespace torgal::sheet {

// The edit mask of the price column: up to four integer digits, the comma, two decimals.
inline QString priceMask() { return QStringLiteral("!9999,99;1"); }

// Columns whose cells follow from others and are never typed into.
constexpr bool isDerivedColumn(int col) {
    return col == ColName || col == ColOpeningSum || col == ColIncomingSum || col == ColOutgoingSum ||
           col == ColSoldQty || col == ColSoldSum || col == ColRemainderSum;
}
// Columns of the quantities the seller types: digits only.
constexpr bool isTypedQuantityColumn(int col) {
    return col == ColOpeningQty || col == ColIncomingQty || col == ColOutgoingQty || col == ColRemainderQty;
}
// Columns checked against the largest quantity.
constexpr bool isQuantityColumn(int col) { return isTypedQuantityColumn(col) || col == ColSoldQty; }

// The largest quantity a cell may hold, and what is said when a typed one is larger.
inline constexpr long double kLargestQuantity = 9999;
inline QString tooLargeMessage() { return QStringLiteral("Слишком большое число"); }
// True when `text`, typed into column `col`, is a quantity larger than kLargestQuantity.
bool isTooLargeQuantity(int col, const QString& text);

// A cell with nothing typed: empty, or a price mask with only its comma.
bool isBlank(const QString& text);

// The warning when the seller leaves, for the row above or below, a row with a negative value.
inline QString negativeWarning() {
    return QStringLiteral("Отрицательное значение суммы или количества!\rПроверьте правильность ввода данных.");
}
// True when one of the row's quantities and sums (opening quantity .. remainder sum) is negative.
bool rowHasNegative(const StringGrid& grid, int row);

// The current cell, when it is a price: rewritten with two decimals, "0,00" when it holds no number.
void normalizePrice(StringGrid& grid);

// A current cell with nothing typed gets "0" ("0,00" in the price column).
void fillBlankCell(StringGrid& grid);

// How the current cell is left.
struct CellLeave {
    bool editing = false;         // the cell editor is open
    bool recountUnedited = false; // the row is recounted even when nothing was typed (Esc)
};

// Leaving the grid's current cell, by a move or by Esc: a price being typed gets two decimals
// ("0,00" when it holds no number), a cell with nothing typed gets its zero (fillBlankCell), and the row is recounted
// through `recount` (row and totals; false when a cell holds no number) when the cell was being
// typed or `recountUnedited`. When that recount fails, the cell left becomes zero ("0,00" for a
// price) and the row is recounted once more. Returns rowHasNegative of the row, as it was before
// the recount.
bool leaveCell(StringGrid& grid, const CellLeave& how, const std::function<bool(int row)>& recount);

// Before the sheet is saved on closing: a price being typed gets two decimals (left empty when
// nothing was typed), then every empty opening, price, incoming, remainder and outgoing cell of
// the product rows gets "0".
void fillEmptyCellsOnClose(StringGrid& grid, bool editingPrice);

} // namespace torgal::sheet
