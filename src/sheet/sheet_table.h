#pragma once
// The stock sheet table 1.DBF and the sheet grid: loading the table into the grid (with the two
// in-place upgrades of older layouts) and saving the grid back.
//
// Grid columns and the fields behind them:
//   0 TNaim (name)       1 P2 (opening qty)    2 P5 (opening sum)    3 P4 (price)
//   4 P6 (incoming qty)  5 P8 (incoming sum)   6 P13 (outgoing qty)  7 P14 (outgoing sum)
//   8 P9 (sold qty)      9 P10 (sold sum)     10 P11 (remainder qty) 11 P12 (remainder sum)
//  12 KOD (code)        13 P6P (posted in)    14 P3 (posted out)
// P7 is never shown and never written by SaveSheet; columns 12..14 are hidden.

#include "data/dbf_table.h"
#include "data/progress.h"
#include "data/string_grid.h"

#include <QString>

#include <array>

namespace torgal {

namespace sheet {

inline constexpr int kColumnCount = 15;

// Grid columns by meaning.
enum Column : int {
    ColName = 0,
    ColOpeningQty = 1,
    ColOpeningSum = 2,
    ColPrice = 3,
    ColIncomingQty = 4,
    ColIncomingSum = 5,
    ColOutgoingQty = 6,
    ColOutgoingSum = 7,
    ColSoldQty = 8,
    ColSoldSum = 9,
    ColRemainderQty = 10,
    ColRemainderSum = 11,
    ColCode = 12,
    ColPostedIn = 13,
    ColPostedOut = 14,
};

// Pixel widths of the sheet's columns; -1 hides the code and the two posted quantities.
inline constexpr std::array<int, kColumnCount> kColumnWidths = {230, 40, 72, 52, 40, 72, 40, 72,
                                                                40,  72, 40, 72, -1, -1, -1};

// The name a product row has before a product is chosen.
inline QString noNameText() { return QStringLiteral("***"); }

// True for the columns shown as money (two decimals): 2, 3, 5, 7, 9, 11.
constexpr bool isMoneyColumn(int col) {
    return col == ColOpeningSum || col == ColPrice || col == ColIncomingSum || col == ColOutgoingSum ||
           col == ColSoldSum || col == ColRemainderSum;
}

// The field of 1.DBF behind grid column `col` (0..14).
const char* fieldOfColumn(int col);

// Gives the sheet grid its shape: 15 columns with their widths, heading row 0, name column 0.
void shapeSheetGrid(StringGrid& grid);

// Makes row `row` a fresh product row: "***" and zeros (money columns "0,00").
void setEmptyProductRow(StringGrid& grid, int row);

} // namespace sheet

// Fills `grid` from the open stock sheet table: row 0 is the (empty) heading, rows 1..n the
// records in table order. A table of the current layout (more than 15 fields) is read directly.
// An older one takes its names from the open `catalogue` (first record of each code; products
// whose code is not in the catalogue are left out of the grid) and is rewritten once in the
// current layout: a 13-field table first gains P13 and P14 (0), then every old table gains TNaim
// holding those names. Fields of kinds the writer does not create (the binary integers and doubles
// of a level-7 table) become numeric fields, keeping their values. Each rewrite replaces the table
// whole (DbfTable::restructure), so an interrupted upgrade leaves the old table whole. `sheet` is
// open again afterwards.
//
// A table without records gives one fresh product row ("***" and zeros), so the sheet always
// has a current product row; the next save stores it.
//
// The gauge advances by 20 whenever the rows read are more than 20 ahead of it (current layout,
// maximum = row count), or by 20 per record while below 100 (old layout).
void LoadSheet(DbfTable& sheet, DbfTable& catalogue, StringGrid& grid, Progress& gauge);

// Makes the table hold exactly the grid's product rows, in grid order, and writes it to disk:
// records are appended (0 in the first fifteen fields) or removed from the end as needed, then
// every record is rewritten; P7 keeps its stored value. Every cell is converted first: a cell
// that is not a number (or a number too wide for its field) raises ConversionError (TableError)
// naming the row, the column and the text, and then neither the table nor its file is changed.
void SaveSheet(DbfTable& sheet, const StringGrid& grid);

} // namespace torgal
