/*
 * Works out the stock sheet's row sums, its totals and its money cells from the grid texts. It
 * also keeps a per-row cache of the total columns, which follows grid changes as a
 * StringGridObserver. RecountSheetRow converts cells only when they are needed, and writes the six
 * derived cells only after every conversion has succeeded. SheetTotalsCache keeps each row's five
 * converted sums in sums_, marks the row in known_ and keeps exact per-column sums of hundredths
 * in columns_. The observer callbacks forget or shift rows; totals() then learns the forgotten
 * rows before it picks the exact sum or a long double sum over the rows.
 */
#include "sheet/recount.h"

#include "data/decimal.h"
#include "data/errors.h"
#include "sheet/sheet_table.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace torgal {

using namespace sheet;

namespace {

// Sum columns behind the five totals, in the order opening, incoming, sold, remainder, outgoing.
constexpr int kTotalColumns[5] = {ColOpeningSum, ColIncomingSum, ColSoldSum, ColRemainderSum, ColOutgoingSum};

// Maps a grid column to its slot in kTotalColumns, or gives -1 for a column that feeds no total.
// cellChanged uses this to ignore edits elsewhere in the row.
constexpr int totalIndex(int col) {
    for (int i = 0; i < 5; ++i)
        if (kTotalColumns[i] == col)
            return i;
    return -1;
}

SheetTotals totalsOf(const long double (&sums)[5]) {
    return {fmt::money(sums[0]), fmt::money(sums[1]), fmt::money(sums[2]), fmt::money(sums[3]), fmt::money(sums[4])};
}

// Cells are converted through the number module's fast paths for the sheet's plain texts.
using Number = decimal::CellNumber;

Number toNumber(QStringView text) { return decimal::cellNumber(text); }

} // namespace

void RecountSheetRow(StringGrid& grid, int row) {
    // A cell is converted when a step first needs it (and once), so a cell no step reads may
    // hold anything, and the error names the first bad cell in the order of the steps.
    struct Cell {
        explicit Cell(QString t) : text(std::move(t)) {}
        QString text;
        bool converted = false;
        Number number;
        bool filled() const { return !text.isEmpty(); }
        // Price is read by up to five steps but converted once. A ConversionError thrown here
        // comes before any setCell, so the row is left untouched.
        const Number& get() {
            if (!converted) {
                number = toNumber(text);
                converted = true;
            }
            return number;
        }
        long double value() { return get().value; }
    };
    Cell price{grid.cell(ColPrice, row)};
    Cell opening{grid.cell(ColOpeningQty, row)};
    Cell incoming{grid.cell(ColIncomingQty, row)};
    Cell remainder{grid.cell(ColRemainderQty, row)};
    Cell outgoing{grid.cell(ColOutgoingQty, row)};

    const QString zero = decimal::moneyOfHundredths(0);
    QString openingSum = zero, incomingSum = zero, remainderSum = zero, outgoingSum = zero, soldSum = zero;
    if (price.filled() && opening.filled())
        openingSum = decimal::moneyOfProduct(opening.get(), price.get());
    if (price.filled() && incoming.filled())
        incomingSum = decimal::moneyOfProduct(incoming.get(), price.get());
    if (price.filled() && remainder.filled())
        remainderSum = decimal::moneyOfProduct(remainder.get(), price.get());
    if (price.filled() && outgoing.filled())
        outgoingSum = decimal::moneyOfProduct(outgoing.get(), price.get());
    // Sold stays 0 unless all four quantities are filled. For example, opening 10, incoming 5,
    // remainder 8 and outgoing 2 give (10 + 5) - 8 - 2 = 5.
    long double sold = 0;
    if (opening.filled() && incoming.filled() && remainder.filled() && outgoing.filled())
        sold = (opening.value() + incoming.value()) - remainder.value() - outgoing.value();
    Number soldWritten; // the sold quantity as written: the sold sum is taken from it
    const QString soldText = decimal::generalOf(sold, soldWritten);
    if (price.filled())
        soldSum = decimal::moneyOfProduct(soldWritten, price.get());

    // Nothing can fail from here on: the row is written whole.
    grid.setCell(ColSoldQty, row, soldText);
    grid.setCell(ColOpeningSum, row, openingSum);
    grid.setCell(ColIncomingSum, row, incomingSum);
    grid.setCell(ColSoldSum, row, soldSum);
    grid.setCell(ColRemainderSum, row, remainderSum);
    grid.setCell(ColOutgoingSum, row, outgoingSum);
}

SheetTotals RecountSheetTotals(const StringGrid& grid) {
    long double sums[5] = {};
    const int n = grid.rowCount();
    // Row 0 is the heading, so only product rows are added, in row order. An empty cell reaches
    // toNumber too, which the header says raises ConversionError.
    for (int row = 1; row < n; ++row)
        for (int i = 0; i < 5; ++i)
            sums[i] += toNumber(grid.cell(kTotalColumns[i], row)).value;
    return totalsOf(sums);
}

void NormalizeCell(StringGrid& grid, int col, int row) {
    QString text = grid.cell(col, row);
    text.remove(QLatin1Char(' '));
    // After the spaces are removed, "" and "," are left alone rather than converted.
    if (text.isEmpty() || text == QLatin1String(","))
        return;
    grid.setCell(col, row, fmt::money(fmt::toNumber(text)));
}

void NormalizeCell(StringGrid& grid) { NormalizeCell(grid, grid.col(), grid.row()); }

// ---------------------------------------------------------------- SheetTotalsCache

SheetTotalsCache::SheetTotalsCache(StringGrid& grid) : grid_(&grid) {
    grid.addObserver(this);
    forgetAll();
}

SheetTotalsCache::~SheetTotalsCache() {
    if (grid_)
        grid_->removeObserver(this);
}

void SheetTotalsCache::learn(size_t row) {
    RowSums entry;
    for (int i = 0; i < 5; ++i) {
        const Number n = toNumber(grid_->cell(kTotalColumns[i], int(row)));
        entry.values[size_t(i)] = n.value;
        // Only a plain cell adds to the exact sum of hundredths. Any other cell raises notPlain,
        // and that alone sends the column's total down the long double path in totals().
        if (n.plain) {
            entry.hundredths[size_t(i)] = n.hundredths;
            entry.plain |= std::uint8_t(1u << i);
        }
    }
    for (size_t i = 0; i < 5; ++i) {
        ColumnSum& c = columns_[i];
        if (entry.plain & (1u << i)) {
            const qint64 h = entry.hundredths[i];
            c.exact += h;
            // magnitude adds absolute values, so the limit check still holds when positive and
            // negative cells cancel out in exact.
            c.magnitude += h < 0 ? -__int128(h) : __int128(h);
        } else {
            ++c.notPlain;
        }
    }
    sums_[row] = entry;
    known_[row] = 1;
}

void SheetTotalsCache::forget(size_t row) {
    // A row that is out of range or not yet learned has nothing in the sums. So repeated
    // notifications for one row subtract its cells only once.
    if (row >= known_.size() || !known_[row])
        return;
    const RowSums& entry = sums_[row];
    for (size_t i = 0; i < 5; ++i) {
        ColumnSum& c = columns_[i];
        if (entry.plain & (1u << i)) {
            const qint64 h = entry.hundredths[i];
            c.exact -= h;
            c.magnitude -= h < 0 ? -__int128(h) : __int128(h);
        } else {
            --c.notPlain;
        }
    }
    known_[row] = 0;
}

SheetTotals SheetTotalsCache::totals() {
    if (!grid_)
        return totalsOf({});
    const int n = grid_->rowCount();
    // When the row count no longer matches, the cache has missed a change, and every row is
    // learned again.
    if (int(known_.size()) != n)
        forgetAll();
    // Rows are converted in order, so the first bad cell raised is the one RecountSheetTotals
    // names: every row before it converts.
    for (auto it = std::find(known_.begin() + std::min<size_t>(1, known_.size()), known_.end(), 0); it != known_.end();
         it = std::find(it + 1, known_.end(), 0))
        learn(size_t(it - known_.begin()));

    // Below this total magnitude the exact sum is shown. The stored long double values over the
    // rows would round to the same hundredths.
    constexpr __int128 kExactLimit = 10'000'000'000; // hundredths of 10^8
    QString shown[5];
    for (int i = 0; i < 5; ++i) {
        const ColumnSum& c = columns_[size_t(i)];
        if (c.notPlain == 0 && c.magnitude < kExactLimit) {
            shown[i] = decimal::moneyOfHundredths(qint64(c.exact));
            continue;
        }
        // Adds the stored values from row 1 in row order, as RecountSheetTotals does, so both give
        // the same total for a column with a non-plain cell or a large magnitude.
        long double sum = 0;
        for (int row = 1; row < n; ++row)
            sum += sums_[size_t(row)].values[size_t(i)];
        shown[i] = fmt::money(sum);
    }
    return {shown[0], shown[1], shown[2], shown[3], shown[4]};
}

void SheetTotalsCache::forgetAll() {
    const size_t n = grid_ ? size_t(grid_->rowCount()) : 0;
    // Leaves one entry per grid row, each unknown, and zero column sums. The next totals() call
    // learns every product row again.
    sums_.assign(n, RowSums{});
    known_.assign(n, 0);
    columns_ = {};
}

void SheetTotalsCache::cellChanged(int col, int row) {
    // Only the five sum columns feed the cache; a change to a quantity or a price keeps the row's
    // entry until recounting writes the sums.
    if (totalIndex(col) >= 0 && row >= 0)
        forget(size_t(row));
}

void SheetTotalsCache::rowsChanged(int first, int last) {
    for (int row = std::max(first, 0); row <= last && size_t(row) < known_.size(); ++row)
        forget(size_t(row));
}

void SheetTotalsCache::rowsInserted(int first, int count) {
    // A position past the end cannot be mapped, so the cache is dropped. Otherwise the new rows go
    // in as unknown, and later rows keep their entries at shifted indices.
    if (first < 0 || size_t(first) > known_.size()) {
        forgetAll();
        return;
    }
    sums_.insert(sums_.begin() + first, size_t(count), RowSums{});
    known_.insert(known_.begin() + first, size_t(count), 0);
}

void SheetTotalsCache::rowsRemoved(int first, int count) {
    if (first < 0 || size_t(first) + size_t(count) > known_.size()) {
        forgetAll();
        return;
    }
    // Each removed row is forgotten before it is erased, so its cells leave the column sums.
    for (int row = first; row < first + count; ++row)
        forget(size_t(row));
    sums_.erase(sums_.begin() + first, sums_.begin() + first + count);
    known_.erase(known_.begin() + first, known_.begin() + first + count);
}

void SheetTotalsCache::resetDone() { forgetAll(); }

void SheetTotalsCache::gridDestroyed() {
    // With grid_ null, totals() returns zero totals and the destructor skips removeObserver.
    grid_ = nullptr;
    sums_.clear();
    known_.clear();
    columns_ = {};
}

} // namespace torgal
