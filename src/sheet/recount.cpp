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
    for (int row = 1; row < n; ++row)
        for (int i = 0; i < 5; ++i)
            sums[i] += toNumber(grid.cell(kTotalColumns[i], row)).value;
    return totalsOf(sums);
}

void NormalizeCell(StringGrid& grid, int col, int row) {
    QString text = grid.cell(col, row);
    text.remove(QLatin1Char(' '));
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

SheetTotals SheetTotalsCache::totals() {
    if (!grid_)
        return totalsOf({});
    const int n = grid_->rowCount();
    if (int(known_.size()) != n)
        forgetAll();
    long double sums[5] = {};
    for (int row = 1; row < n; ++row) {
        RowSums& values = sums_[size_t(row)];
        if (!known_[size_t(row)]) {
            for (int i = 0; i < 5; ++i)
                values[size_t(i)] = toNumber(grid_->cell(kTotalColumns[i], row)).value;
            known_[size_t(row)] = 1;
        }
        for (int i = 0; i < 5; ++i)
            sums[i] += values[size_t(i)];
    }
    return totalsOf(sums);
}

void SheetTotalsCache::forgetAll() {
    const size_t n = grid_ ? size_t(grid_->rowCount()) : 0;
    sums_.assign(n, RowSums{});
    known_.assign(n, 0);
}

void SheetTotalsCache::cellChanged(int col, int row) {
    if (totalIndex(col) >= 0 && row >= 0 && size_t(row) < known_.size())
        known_[size_t(row)] = 0;
}

void SheetTotalsCache::rowsChanged(int first, int last) {
    for (int row = std::max(first, 0); row <= last && size_t(row) < known_.size(); ++row)
        known_[size_t(row)] = 0;
}

void SheetTotalsCache::rowsInserted(int first, int count) {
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
    sums_.erase(sums_.begin() + first, sums_.begin() + first + count);
    known_.erase(known_.begin() + first, known_.begin() + first + count);
}

void SheetTotalsCache::resetDone() { forgetAll(); }

void SheetTotalsCache::gridDestroyed() {
    grid_ = nullptr;
    sums_.clear();
    known_.clear();
}

} // namespace torgal
