#pragma once
// What other windows need of the stock sheet: its grid (the live copy of the day's data, read and
// written by (column, row)) and the operations to call after changing it. The main window fills
// this in; the catalogue, chooser, waybills and cash get it passed down.

#include "data/errors.h"
#include "data/string_grid.h"
#include "sheet/sheet_table.h"

#include <functional>

namespace torgal {

// Columns of the sheet grid (the numbers are those of sheet_table.h).
namespace sheetcol {
inline constexpr int Name = sheet::ColName;
inline constexpr int OpeningQty = sheet::ColOpeningQty;
inline constexpr int OpeningSum = sheet::ColOpeningSum;
inline constexpr int Price = sheet::ColPrice;
inline constexpr int IncomingQty = sheet::ColIncomingQty;
inline constexpr int IncomingSum = sheet::ColIncomingSum;
inline constexpr int OutgoingQty = sheet::ColOutgoingQty;
inline constexpr int OutgoingSum = sheet::ColOutgoingSum;
inline constexpr int SoldQty = sheet::ColSoldQty;
inline constexpr int SoldSum = sheet::ColSoldSum;
inline constexpr int RemainderQty = sheet::ColRemainderQty;
inline constexpr int RemainderSum = sheet::ColRemainderSum;
inline constexpr int Code = sheet::ColCode;
inline constexpr int PostedIncoming = sheet::ColPostedIn;
inline constexpr int PostedOutgoing = sheet::ColPostedOut;
inline constexpr int Count = sheet::kColumnCount;
} // namespace sheetcol

struct SheetLink {
    StringGrid* grid = nullptr;
    // The sheet's table (1.DBF), for a save that must go together with the catalogue's.
    DbfTable* table = nullptr;
    // Recount of one product row and of the five totals (they may throw ConversionError).
    std::function<void(int row)> recountRow;
    std::function<void()> recountTotals;
    // The totals recounted after a change that may have left a cell without a number: such a
    // cell leaves the totals as they were, as at every recount of the sheet.
    void refreshTotals() const {
        if (!recountTotals)
            return;
        try {
            recountTotals();
        } catch (const ConversionError&) {
        }
    }
    // Marks the sheet modified so the next save stores it.
    std::function<void()> setModified;
    // Switches the autosave timer off while a window that must not be interrupted is open.
    std::function<void(bool on)> setAutosaveEnabled;
    // Makes `row` the sheet's current row on screen.
    std::function<void(int row)> showRow;
};

} // namespace torgal
