#pragma once
// The stock sheet's computations, shared by every window that changes the sheet:
//
//   RecountSheetRow     sums and sold quantity of one product row from its quantities and price
//   RecountSheetTotals  the five column totals (opening, incoming, sold, remainder, outgoing)
//   NormalizeCell       a typed money cell rewritten with two decimals ("   5,  " -> "5,00")
//
// Every value is computed in long double from the cell texts and written back with the money
// rules of data/decimal.h, so 3 x 1,15 shows 3,45. A non-empty cell that is not a number raises
// ConversionError; the cells then keep the texts they had.
//
// A window that recounts the totals after every keystroke keeps a SheetTotalsCache on its grid:
// it remembers the converted sums of each row and converts again only the rows that changed,
// with exactly the results of RecountSheetTotals.

#include "data/string_grid.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace torgal {

// The five sheet totals as shown, with two decimals.
struct SheetTotals {
    QString opening, incoming, sold, remainder, outgoing;
    bool operator==(const SheetTotals&) const = default;
};

// Recomputes columns 2, 5, 7, 8, 9 and 11 of product row `row` from columns 1, 3, 4, 6 and 10:
// each sum is its quantity x the price when both cells are filled (else 0,00); the sold quantity
// is opening + incoming - remainder - outgoing when all four are filled (else 0), and the sold
// sum is that sold quantity x the price. An empty price gives 0,00 in every sum while the sold
// quantity is still computed. Throws ConversionError before writing anything.
void RecountSheetRow(StringGrid& grid, int row);

// Adds up columns 2, 5, 9, 11 and 7 over the product rows (1 .. last). Every cell must be a
// number; an empty or non-numeric cell raises ConversionError naming it.
SheetTotals RecountSheetTotals(const StringGrid& grid);

// Rewrites cell (col, row) with two decimals after taking out every space. A text that is then
// empty or just "," (an untouched price mask) is left as it was. Throws ConversionError.
void NormalizeCell(StringGrid& grid, int col, int row);
// The same on the grid's current cell.
void NormalizeCell(StringGrid& grid);

// The five total columns of every product row, converted once and kept until the row changes.
// totals() gives what RecountSheetTotals(grid) gives (the same values added in the same order),
// and raises ConversionError for the same cell. A keystroke costs one row: while every sum cell is
// a plain text of whole hundredths and the column's magnitudes stay below 10^8, the column's total
// is kept as an exact running sum of hundredths, which the long double sum over the rows rounds to
// as well (its error stays far below half a hundredth there); otherwise the column is added up
// over the rows as RecountSheetTotals does.
class SheetTotalsCache final : public StringGridObserver {
public:
    explicit SheetTotalsCache(StringGrid& grid);
    ~SheetTotalsCache() override;
    SheetTotalsCache(const SheetTotalsCache&) = delete;
    SheetTotalsCache& operator=(const SheetTotalsCache&) = delete;

    SheetTotals totals();

    void cellChanged(int col, int row) override;
    void rowsChanged(int first, int last) override;
    void rowsInserted(int first, int count) override;
    void rowsRemoved(int first, int count) override;
    void resetDone() override;
    void gridDestroyed() override;

private:
    struct RowSums {
        std::array<long double, 5> values{};
        std::array<qint64, 5> hundredths{}; // of plain cells
        std::uint8_t plain = 0;             // bit i: cell i is plain
    };
    struct ColumnSum {
        __int128 exact = 0;     // hundredths of the plain cells of the known rows
        __int128 magnitude = 0; // their absolute values added up
        int notPlain = 0;       // known rows whose cell is not plain
    };
    void forgetAll();
    void forget(size_t row); // takes a known row's cells out of the running sums
    void learn(size_t row);  // converts a row's cells and adds them; throws ConversionError

    StringGrid* grid_;
    std::vector<RowSums> sums_;       // one entry per grid row (row 0 unused)
    std::vector<std::uint8_t> known_; // 1 when sums_[row] holds the row's converted cells
    std::array<ColumnSum, 5> columns_{};
};

} // namespace torgal
