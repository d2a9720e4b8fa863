#pragma once
// What other windows need of the stock sheet: its grid (the live copy of the day's data, read and
// written by (column, row)) and the operations to call after changing it. The main window fills
// this in; the catalogue, chooser, waybills and cash get it passed down.

#include "data/string_grid.h"

#include <functional>

namespace torgal {

// Columns of the sheet grid.
namespace sheetcol {
inline constexpr int Name = 0;
inline constexpr int OpeningQty = 1;
inline constexpr int OpeningSum = 2;
inline constexpr int Price = 3;
inline constexpr int IncomingQty = 4;
inline constexpr int IncomingSum = 5;
inline constexpr int OutgoingQty = 6;
inline constexpr int OutgoingSum = 7;
inline constexpr int SoldQty = 8;
inline constexpr int SoldSum = 9;
inline constexpr int RemainderQty = 10;
inline constexpr int RemainderSum = 11;
inline constexpr int Code = 12;
inline constexpr int PostedIncoming = 13;
inline constexpr int PostedOutgoing = 14;
inline constexpr int Count = 15;
} // namespace sheetcol

struct SheetLink {
    StringGrid* grid = nullptr;
    // Recount of one product row and of the five totals (they may throw ConversionError).
    std::function<void(int row)> recountRow;
    std::function<void()> recountTotals;
    // Marks the sheet modified so the next save stores it.
    std::function<void()> setModified;
    // Switches the autosave timer off while a window that must not be interrupted is open.
    std::function<void(bool on)> setAutosaveEnabled;
    // Makes `row` the sheet's current row on screen.
    std::function<void(int row)> showRow;
};

} // namespace torgal
