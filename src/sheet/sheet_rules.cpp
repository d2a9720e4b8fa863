/*
 * Carries out the sheet's editing rules on a StringGrid's current cell. leaveCell runs the price
 * normalizing, the blank filling, the negative check and the row recount in that order, the
 * recount coming from the caller as a callback; fillEmptyCellsOnClose prepares the whole grid for
 * the save on closing.
 */
#include "sheet/sheet_rules.h"

#include "data/errors.h"
#include "data/formats.h"
#include "sheet/recount.h"

namespace torgal::sheet {

namespace {

// Columns that get "0" when empty before the sheet is saved on closing.
constexpr int kFilledOnClose[5] = {ColOpeningQty, ColPrice, ColIncomingQty, ColRemainderQty, ColOutgoingQty};

} // namespace

bool isTooLargeQuantity(int col, const QString& text) {
    long double value = 0;
    // Empty text, other columns and text that is not a number all give false; "10000" in a
    // quantity column gives true, "9999" false.
    return !text.isEmpty() && isQuantityColumn(col) && fmt::tryToNumber(text, value) && value > kLargestQuantity;
}

bool isBlank(const QString& text) {
    // Any character other than a space or comma makes the cell typed; with at most one comma ""
    // and "    ,  " count as blank, ",," does not.
    for (QChar c : text)
        if (c != u' ' && c != u',')
            return false;
    return text.count(u',') <= 1;
}

bool rowHasNegative(const StringGrid& grid, int row) {
    for (int col = ColOpeningQty; col <= ColRemainderSum; ++col)
        if (grid.cell(col, row).startsWith(u'-'))
            return true;
    return false;
}

void normalizePrice(StringGrid& grid) {
    try {
        NormalizeCell(grid);
    } catch (const ConversionError&) {
        // A price that cannot be normalized becomes money zero instead of raising.
        grid.setCell(grid.col(), grid.row(), fmt::money(0));
    }
}

void fillBlankCell(StringGrid& grid) {
    const int col = grid.col(), row = grid.row();
    if (isBlank(grid.cell(col, row)))
        grid.setCell(col, row, col == ColPrice ? fmt::money(0) : QStringLiteral("0"));
}

bool leaveCell(StringGrid& grid, const CellLeave& how, const std::function<bool(int row)>& recount) {
    const int col = grid.col(), row = grid.row();
    if (col == ColPrice && how.editing)
        normalizePrice(grid);
    fillBlankCell(grid);
    // Taken before the recount, so the result reflects the row as the seller left it, not any zero
    // the fallback below writes.
    const bool negative = rowHasNegative(grid, row);
    if ((how.editing || how.recountUnedited) && !recount(row)) {
        // The cell just left holds no number: it becomes zero, and the row follows it.
        grid.setCell(col, row, col == ColPrice ? fmt::money(0) : QStringLiteral("0"));
        // The second recount's result is not checked.
        recount(row);
    }
    return negative;
}

void fillEmptyCellsOnClose(StringGrid& grid, bool editingPrice) {
    if (editingPrice && grid.col() == ColPrice) {
        normalizePrice(grid);
        // A price still blank after normalizing is emptied, so the loop below gives it "0" like
        // the other empty cells of a product row.
        if (isBlank(grid.cell(grid.col(), grid.row())))
            grid.setCell(grid.col(), grid.row(), QString());
    }
    for (int row = grid.fixedRows(); row < grid.rowCount(); ++row)
        for (int col : kFilledOnClose)
            if (grid.cell(col, row).isEmpty())
                grid.setCell(col, row, QStringLiteral("0"));
}

} // namespace torgal::sheet
