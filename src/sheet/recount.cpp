#include "sheet/recount.h"

#include "data/errors.h"
#include "data/formats.h"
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
    return {fmt::money(sums[0]), fmt::money(sums[1]), fmt::money(sums[2]), fmt::money(sums[3]),
            fmt::money(sums[4])};
}

// Fast paths. Recounting a whole sheet converts and formats some 100,000 numbers, and the
// general text conversions (strtold, 18-digit printf) would take most of the time. The sheet's
// cells almost always hold the plain forms "123" and "123,45", which are handled here directly
// with results identical to fmt::toNumber and fmt::money:
// - a plain text is an exact number of hundredths C; C / 100 in long double is the correctly
//   rounded value of the decimal, which is what strtold gives for the text;
// - a product of two plain values whose exact result E is a whole number of hundredths below
//   10^9 is computed as E: the long double product differs from E by less than 2^-62 of it
//   (two roundings of the operands, one of the product), far below half a unit of the 18th
//   significant digit fmt::money first writes, so fmt::money shows E exactly.
// Anything else goes the general way.

// A converted cell: its value, and its exact hundredths when the text is plain.
struct Number {
    long double value = 0;
    bool plain = false;
    qint64 hundredths = 0;
};

// Optional minus, 1 to 13 digits, optionally "," and 0 to 2 digits; nothing else.
bool readPlain(QStringView text, Number& out) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    const bool negative = n > 0 && text[0] == u'-';
    if (negative)
        ++i;
    qint64 whole = 0;
    int digits = 0;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits) {
        if (digits == 13)
            return false;
        whole = whole * 10 + (text[i].unicode() - u'0');
    }
    if (digits == 0)
        return false;
    qint64 fraction = 0;
    if (i < n && text[i] == u',') {
        ++i;
        int decimals = 0;
        for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i, ++decimals) {
            if (decimals == 2)
                return false;
            fraction = fraction * 10 + (text[i].unicode() - u'0');
        }
        if (decimals == 1)
            fraction *= 10;
    }
    if (i != n)
        return false;
    const qint64 hundredths = whole * 100 + fraction;
    const long double magnitude = static_cast<long double>(hundredths) / 100.0L;
    out.value = negative ? -magnitude : magnitude; // "-0" is -0, as strtold has it
    out.plain = true;
    out.hundredths = negative ? -hundredths : hundredths;
    return true;
}

Number toNumber(QStringView text) {
    Number n;
    if (!readPlain(text, n))
        n.value = fmt::toNumber(text);
    return n;
}

// Hundredths as a money text: "-123,45", "0,00".
QString moneyText(qint64 hundredths) {
    char buf[32];
    int n = 0;
    const bool negative = hundredths < 0;
    qint64 v = negative ? -hundredths : hundredths;
    char rev[24];
    int r = 0;
    do {
        rev[r++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0 || r < 3);
    if (negative)
        buf[n++] = '-';
    while (r > 2)
        buf[n++] = rev[--r];
    buf[n++] = ',';
    buf[n++] = rev[1];
    buf[n++] = rev[0];
    return QString::fromLatin1(buf, n);
}

// fmt::money(a.value * b.value).
QString moneyOfProduct(const Number& a, const Number& b) {
    constexpr qint64 kOperandLimit = 1'000'000'000; // hundredths; keeps the product inside qint64
    constexpr qint64 kResultLimit = 100'000'000'000; // hundredths of 10^9
    if (a.plain && b.plain && a.hundredths > -kOperandLimit && a.hundredths < kOperandLimit &&
        b.hundredths > -kOperandLimit && b.hundredths < kOperandLimit) {
        const qint64 tenThousandths = a.hundredths * b.hundredths;
        if (tenThousandths % 100 == 0) {
            const qint64 hundredths = tenThousandths / 100;
            if (hundredths > -kResultLimit && hundredths < kResultLimit)
                return moneyText(hundredths);
        }
    }
    return fmt::money(a.value * b.value);
}

// fmt::general(value) with the value read back from that text.
QString generalText(long double value, Number& written) {
    if (value == std::trunc(value) && std::fabs(value) < 1e13L) {
        const qint64 whole = static_cast<qint64>(value);
        written.value = static_cast<long double>(whole); // a zero of either sign reads back as 0
        written.plain = true;
        written.hundredths = whole * 100;
        return QString::number(whole);
    }
    const QString text = fmt::general(value);
    written = toNumber(text);
    return text;
}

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

    const QString zero = moneyText(0);
    QString openingSum = zero, incomingSum = zero, remainderSum = zero, outgoingSum = zero, soldSum = zero;
    if (price.filled() && opening.filled())
        openingSum = moneyOfProduct(opening.get(), price.get());
    if (price.filled() && incoming.filled())
        incomingSum = moneyOfProduct(incoming.get(), price.get());
    if (price.filled() && remainder.filled())
        remainderSum = moneyOfProduct(remainder.get(), price.get());
    if (price.filled() && outgoing.filled())
        outgoingSum = moneyOfProduct(outgoing.get(), price.get());
    long double sold = 0;
    if (opening.filled() && incoming.filled() && remainder.filled() && outgoing.filled())
        sold = (opening.value() + incoming.value()) - remainder.value() - outgoing.value();
    Number soldWritten; // the sold quantity as written: the sold sum is taken from it
    const QString soldText = generalText(sold, soldWritten);
    if (price.filled())
        soldSum = moneyOfProduct(soldWritten, price.get());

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
