/*
 * Keeps a table of texts with at least one row and one column, a count of leading fixed columns
 * and rows, column widths, optional per-row heights, and a current cell that never lies in the
 * fixed part. Every change is reported to the registered observers. Changes to the fixed part, the
 * column count or the whole grid are told as an aboutToReset/resetDone pair; plain row growth and
 * shrinkage use the insert and remove calls, and edits use cellChanged or rowsChanged. Readers
 * give empty or default values outside the grid, while most writers throw std::out_of_range;
 * setCurrent clamps instead.
 */
#include "data/string_grid.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace torgal {

namespace {

// QStringList::resize fills the new slots with null strings, so the row holds cols empty texts.
QStringList emptyRow(int cols) {
    QStringList row;
    row.resize(cols);
    return row;
}

} // namespace

// Counts below 1 become 1, and each fixed count is cut so that at least one column and one row
// stay non-fixed. For example, StringGrid(5, 1, 1, 1) gets fixedRows 0. The current cell starts at
// the first non-fixed cell.
StringGrid::StringGrid(int colCount, int rowCount, int fixedCols, int fixedRows) {
    colCount_ = std::max(1, colCount);
    rows_.resize(std::max(1, rowCount), emptyRow(colCount_));
    colWidths_.resize(colCount_, defaultColWidth_);
    fixedCols_ = std::clamp(fixedCols, 0, colCount_ - 1);
    fixedRows_ = std::clamp(fixedRows, 0, int(rows_.size()) - 1);
    col_ = fixedCols_;
    row_ = fixedRows_;
}

// observers_ and updateDepth_ are left out of the list, so the other grid's observers are not
// carried over to the copy.
StringGrid::StringGrid(const StringGrid& other)
    : rows_(other.rows_), colCount_(other.colCount_), fixedCols_(other.fixedCols_), fixedRows_(other.fixedRows_),
      defaultColWidth_(other.defaultColWidth_), defaultRowHeight_(other.defaultRowHeight_),
      colWidths_(other.colWidths_), rowHeights_(other.rowHeights_), col_(other.col_), row_(other.row_) {}

StringGrid& StringGrid::operator=(const StringGrid& other) {
    if (this == &other)
        return *this;
    // The observers told here are this grid's own, since they are not replaced by other's;
    // self-assignment returned above with no notification.
    notify([](StringGridObserver* o) { o->aboutToReset(); });
    rows_ = other.rows_;
    colCount_ = other.colCount_;
    fixedCols_ = other.fixedCols_;
    fixedRows_ = other.fixedRows_;
    defaultColWidth_ = other.defaultColWidth_;
    defaultRowHeight_ = other.defaultRowHeight_;
    colWidths_ = other.colWidths_;
    rowHeights_ = other.rowHeights_;
    col_ = other.col_;
    row_ = other.row_;
    notify([](StringGridObserver* o) { o->resetDone(); });
    return *this;
}

StringGrid::~StringGrid() {
    // Works on a copy because a gridDestroyed handler may call removeObserver. Unlike notify, this
    // runs even while quiet.
    const auto observers = observers_;
    for (StringGridObserver* o : observers)
        o->gridDestroyed();
}

template <typename F> void StringGrid::notify(F&& f) const {
    if (quiet())
        return;
    // An observer may remove itself while being told.
    const auto observers = observers_;
    for (StringGridObserver* o : observers)
        f(o);
}

void StringGrid::addObserver(StringGridObserver* observer) {
    // A null observer or one already registered is ignored, so each observer hears each event
    // once.
    if (observer && !observers_.contains(observer))
        observers_.append(observer);
}

void StringGrid::removeObserver(StringGridObserver* observer) { observers_.removeAll(observer); }

void StringGrid::checkCell(int col, int row) const {
    if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount())
        throw std::out_of_range("StringGrid: cell (" + std::to_string(col) + ", " + std::to_string(row) +
                                ") is outside a grid of " + std::to_string(colCount_) + " x " +
                                std::to_string(rowCount()));
}

void StringGrid::checkRow(int row) const {
    if (row < 0 || row >= rowCount())
        throw std::out_of_range("StringGrid: row " + std::to_string(row) + " is outside a grid of " +
                                std::to_string(rowCount()) + " rows");
}

void StringGrid::clampCurrent() {
    // currentChanged carries the old position and is sent only when clamping actually moved the
    // cell.
    const int oldCol = col_, oldRow = row_;
    col_ = std::clamp(col_, fixedCols_, colCount_ - 1);
    row_ = std::clamp(row_, fixedRows_, rowCount() - 1);
    if (col_ != oldCol || row_ != oldRow)
        notify([&](StringGridObserver* o) { o->currentChanged(oldCol, oldRow); });
}

// ---------------------------------------------------------------- counts

void StringGrid::setColCount(int count) {
    count = std::max(1, count);
    if (count == colCount_)
        return;
    notify([](StringGridObserver* o) { o->aboutToReset(); });
    // Rows are padded with null texts or cut at the end; the widths of new columns start at the
    // default width.
    for (QStringList& r : rows_)
        r.resize(count);
    colWidths_.resize(count, defaultColWidth_);
    colCount_ = count;
    // Keeps at least one non-fixed column; for example, 3 columns with 2 fixed cut to 2 columns
    // leaves 1 fixed.
    fixedCols_ = std::min(fixedCols_, count - 1);
    const int oldCol = col_, oldRow = row_;
    col_ = std::clamp(col_, fixedCols_, colCount_ - 1);
    notify([](StringGridObserver* o) { o->resetDone(); });
    if (col_ != oldCol)
        notify([&](StringGridObserver* o) { o->currentChanged(oldCol, oldRow); });
}

void StringGrid::setRowCount(int count) {
    count = std::max(1, count);
    const int old = rowCount();
    if (count == old)
        return;
    // For example, 4 rows with 2 fixed and setRowCount(2): the rows become 2, fixedRows becomes 1,
    // and the current row clamps to 1.
    if (count <= fixedRows_) {
        // The grid shrinks into its fixed part: the fixed count goes down with it.
        notify([](StringGridObserver* o) { o->aboutToReset(); });
        rows_.resize(count);
        // rowHeights_ is either empty (every row at the default) or holds one height per row, so
        // it is resized only when it is in use.
        if (!rowHeights_.isEmpty())
            rowHeights_.resize(count);
        fixedRows_ = count - 1;
        const int oldCol = col_, oldRow = row_;
        row_ = std::clamp(row_, fixedRows_, count - 1);
        notify([](StringGridObserver* o) { o->resetDone(); });
        if (row_ != oldRow)
            notify([&](StringGridObserver* o) { o->currentChanged(oldCol, oldRow); });
        return;
    }
    if (count > old) {
        // New rows go after the old ones: going from 3 to 5 rows sends rowsAboutToBeInserted(3,
        // 2).
        notify([&](StringGridObserver* o) { o->rowsAboutToBeInserted(old, count - old); });
        rows_.resize(count, emptyRow(colCount_));
        if (!rowHeights_.isEmpty())
            rowHeights_.resize(count, defaultRowHeight_);
        notify([&](StringGridObserver* o) { o->rowsInserted(old, count - old); });
    } else {
        notify([&](StringGridObserver* o) { o->rowsAboutToBeRemoved(count, old - count); });
        rows_.resize(count);
        if (!rowHeights_.isEmpty())
            rowHeights_.resize(count);
        notify([&](StringGridObserver* o) { o->rowsRemoved(count, old - count); });
        // The removal is told before the current cell is clamped, so views already know the rows
        // are gone when currentChanged arrives.
        clampCurrent();
    }
}

void StringGrid::setFixedCols(int count) {
    count = std::clamp(count, 0, colCount_ - 1);
    if (count == fixedCols_)
        return;
    notify([](StringGridObserver* o) { o->aboutToReset(); });
    fixedCols_ = count;
    const int oldCol = col_, oldRow = row_;
    col_ = std::clamp(col_, fixedCols_, colCount_ - 1);
    notify([](StringGridObserver* o) { o->resetDone(); });
    if (col_ != oldCol)
        notify([&](StringGridObserver* o) { o->currentChanged(oldCol, oldRow); });
}

void StringGrid::setFixedRows(int count) {
    count = std::clamp(count, 0, rowCount() - 1);
    if (count == fixedRows_)
        return;
    notify([](StringGridObserver* o) { o->aboutToReset(); });
    fixedRows_ = count;
    const int oldCol = col_, oldRow = row_;
    row_ = std::clamp(row_, fixedRows_, rowCount() - 1);
    notify([](StringGridObserver* o) { o->resetDone(); });
    if (row_ != oldRow)
        notify([&](StringGridObserver* o) { o->currentChanged(oldCol, oldRow); });
}

// ---------------------------------------------------------------- texts

QString StringGrid::cell(int col, int row) const {
    if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount())
        return {};
    return rows_[row][col];
}

void StringGrid::setCell(int col, int row, const QString& text) {
    checkCell(col, row);
    QString& c = rows_[row][col];
    // An unchanged text sends no notification.
    if (c == text)
        return;
    c = text;
    notify([&](StringGridObserver* o) { o->cellChanged(col, row); });
}

QStringList StringGrid::rowTexts(int row) const {
    if (row < 0 || row >= rowCount())
        return emptyRow(colCount_);
    return rows_[row];
}

void StringGrid::setRowTexts(int row, const QStringList& texts) {
    checkRow(row);
    // Longer lists are cut and shorter ones padded: with 3 columns, {"a"} becomes {"a", "", ""}.
    QStringList r = texts.mid(0, colCount_);
    r.resize(colCount_);
    if (rows_[row] == r)
        return;
    rows_[row] = r;
    notify([&](StringGridObserver* o) { o->rowsChanged(row, row); });
}

void StringGrid::clear() {
    for (QStringList& r : rows_)
        r = emptyRow(colCount_);
    // One rowsChanged covers every row, the fixed ones too; widths and heights are kept.
    notify([&](StringGridObserver* o) { o->rowsChanged(0, rowCount() - 1); });
}

// ---------------------------------------------------------------- rows as a whole

void StringGrid::insertRow(int at) {
    // at equal to rowCount() appends a row at the end.
    if (at < 0 || at > rowCount())
        throw std::out_of_range("StringGrid: cannot insert a row at " + std::to_string(at));
    // Inside the fixed part a view's headings change meaning: tell it as a reset.
    const bool structural = at < fixedRows_;
    if (structural)
        notify([](StringGridObserver* o) { o->aboutToReset(); });
    else
        notify([&](StringGridObserver* o) { o->rowsAboutToBeInserted(at, 1); });
    rows_.insert(at, emptyRow(colCount_));
    if (!rowHeights_.isEmpty())
        rowHeights_.insert(at, defaultRowHeight_);
    if (structural)
        notify([](StringGridObserver* o) { o->resetDone(); });
    else
        notify([&](StringGridObserver* o) { o->rowsInserted(at, 1); });
}

void StringGrid::deleteRow(int at) {
    checkRow(at);
    // The only row is emptied rather than removed, so the grid keeps at least one row.
    if (rowCount() == 1) {
        setRowTexts(0, {});
        return;
    }
    // Also structural when the removal would leave no non-fixed row. For example, 3 rows with 2
    // fixed: deleting row 2 sends a reset, and fixedRows drops to 1.
    const bool structural = at < fixedRows_ || rowCount() - 1 <= fixedRows_;
    const int oldCol = col_, oldRow = row_;
    if (structural)
        notify([](StringGridObserver* o) { o->aboutToReset(); });
    else
        notify([&](StringGridObserver* o) { o->rowsAboutToBeRemoved(at, 1); });
    rows_.remove(at);
    if (!rowHeights_.isEmpty())
        rowHeights_.remove(at);
    fixedRows_ = std::min(fixedRows_, rowCount() - 1);
    if (structural) {
        row_ = std::clamp(row_, fixedRows_, rowCount() - 1);
        notify([](StringGridObserver* o) { o->resetDone(); });
        if (row_ != oldRow)
            notify([&](StringGridObserver* o) { o->currentChanged(oldCol, oldRow); });
    } else {
        notify([&](StringGridObserver* o) { o->rowsRemoved(at, 1); });
        clampCurrent();
    }
}

void StringGrid::moveRow(int from, int to) {
    checkRow(from);
    checkRow(to);
    if (from == to)
        return;
    rows_.move(from, to);
    // A row's height moves with it, so every height may now differ and observers are then told -1
    // (all rows).
    if (!rowHeights_.isEmpty())
        rowHeights_.move(from, to);
    // With QList::move the row lands at index to, and every row between the two indices shifts by
    // one.
    notify([&](StringGridObserver* o) { o->rowsChanged(std::min(from, to), std::max(from, to)); });
    if (!rowHeights_.isEmpty())
        notify([](StringGridObserver* o) { o->rowHeightChanged(-1); });
}

// ---------------------------------------------------------------- sizes

void StringGrid::setDefaultColWidth(int width) {
    width = std::max(0, width);
    defaultColWidth_ = width;
    // Every column width is reset to the new default, so earlier per-column widths are lost.
    colWidths_.fill(width);
    notify([](StringGridObserver* o) { o->colWidthChanged(-1); });
}

int StringGrid::colWidth(int col) const {
    if (col < 0 || col >= colCount_)
        return defaultColWidth_;
    return colWidths_[col];
}

void StringGrid::setColWidth(int col, int width) {
    checkCell(col, 0);
    // Widths below -1 are raised to -1; this is a lower floor than the 0 that setDefaultColWidth
    // uses.
    width = std::max(-1, width);
    if (colWidths_[col] == width)
        return;
    colWidths_[col] = width;
    notify([&](StringGridObserver* o) { o->colWidthChanged(col); });
}

void StringGrid::setDefaultRowHeight(int height) {
    height = std::max(0, height);
    defaultRowHeight_ = height;
    // Dropping the list puts every row back at the new default height.
    rowHeights_.clear();
    notify([](StringGridObserver* o) { o->rowHeightChanged(-1); });
}

int StringGrid::rowHeight(int row) const {
    if (rowHeights_.isEmpty() || row < 0 || row >= rowCount())
        return defaultRowHeight_;
    return rowHeights_[row];
}

void StringGrid::setRowHeight(int row, int height) {
    checkRow(row);
    height = std::max(0, height);
    // The comparison goes through rowHeight, so setting the default height on a grid with no
    // per-row heights allocates nothing.
    if (rowHeight(row) == height)
        return;
    if (rowHeights_.isEmpty())
        rowHeights_.resize(rowCount(), defaultRowHeight_);
    rowHeights_[row] = height;
    notify([&](StringGridObserver* o) { o->rowHeightChanged(row); });
}

// ---------------------------------------------------------------- current cell

void StringGrid::setCurrent(int col, int row) {
    const int oldCol = col_, oldRow = row_;
    // Positions are clamped, never rejected: with 1 fixed column, setCurrent(0, r) puts the column
    // at 1.
    col_ = std::clamp(col, fixedCols_, colCount_ - 1);
    row_ = std::clamp(row, fixedRows_, rowCount() - 1);
    if (col_ != oldCol || row_ != oldRow)
        notify([&](StringGridObserver* o) { o->currentChanged(oldCol, oldRow); });
}

// ---------------------------------------------------------------- batches

void StringGrid::beginUpdate() {
    // Only the outermost beginUpdate sends aboutToReset, and it does so before the depth is
    // raised.
    if (updateDepth_ == 0)
        notify([](StringGridObserver* o) { o->aboutToReset(); });
    ++updateDepth_;
}

void StringGrid::endUpdate() {
    // An endUpdate with no matching beginUpdate is ignored.
    if (updateDepth_ == 0)
        return;
    // The depth is lowered before notifying, so only the outermost endUpdate sends resetDone.
    if (--updateDepth_ == 0)
        notify([](StringGridObserver* o) { o->resetDone(); });
}

} // namespace torgal
