#pragma once
// StringGrid: the table of texts behind every grid of the program (the stock sheet, the catalogue,
// waybills, the cash lists) and behind the report snapshots, which are grids without a window.
//
// Cells are texts addressed (column, row), always in that order. The first fixedRows() rows and
// fixedCols() columns are fixed: headings and the name column, never current, never edited.
// Column widths and row heights are in pixels; a column width of -1 hides the column (its texts
// stay). The grid keeps a current cell (col(), row()) in the non-fixed area.
//
// Counts follow the old toolkit's rules, which the windows rely on:
// - there is always at least one row and one column;
// - fixed counts are always smaller than the counts: making the grid as small as its fixed part
//   lowers the fixed count (a heading-only grid of one row has no fixed row);
// - growing keeps every text, shrinking drops the texts of the removed rows or columns;
// - inserting or deleting rows keeps the current cell's index (it is clamped to the grid), so
//   inserting at the current row leaves the new empty row current.
//
// Change notification: a StringGrid is a plain copyable value (snapshots copy grids), so it does
// not use QObject signals. A view registers a StringGridObserver and is told about every change
// with "about to" calls where a Qt item model needs them. Copies never take observers along.

#include <QList>
#include <QString>
#include <QStringList>

namespace torgal {

class StringGrid;

// Receives the changes of one StringGrid. Rows and columns are grid indices (fixed ones included).
// Every method has an empty default, so an observer overrides only what it needs.
class StringGridObserver {
public:
    virtual ~StringGridObserver() = default;

    virtual void cellChanged(int col, int row) { (void)col, (void)row; }
    // Texts of rows first..last (all columns) changed: clear(), moveRow(), setRowTexts().
    virtual void rowsChanged(int first, int last) { (void)first, (void)last; }
    virtual void rowsAboutToBeInserted(int first, int count) { (void)first, (void)count; }
    virtual void rowsInserted(int first, int count) { (void)first, (void)count; }
    virtual void rowsAboutToBeRemoved(int first, int count) { (void)first, (void)count; }
    virtual void rowsRemoved(int first, int count) { (void)first, (void)count; }
    // Anything else structural: column count, fixed counts, assignment of another grid, rows
    // inserted or removed inside the fixed rows, and everything between beginUpdate/endUpdate.
    virtual void aboutToReset() {}
    virtual void resetDone() {}
    // Width of one column changed, or of all columns when col is -1.
    virtual void colWidthChanged(int col) { (void)col; }
    // Height of one row changed, or of all rows when row is -1.
    virtual void rowHeightChanged(int row) { (void)row; }
    // The current cell moved away from (oldCol, oldRow).
    virtual void currentChanged(int oldCol, int oldRow) { (void)oldCol, (void)oldRow; }
    // The grid is being destroyed; the observer must forget it.
    virtual void gridDestroyed() {}
};

class StringGrid {
public:
    static constexpr int kDefaultColWidth = 64;
    static constexpr int kDefaultRowHeight = 24;

    // The toolkit's defaults are 5 x 5 cells with one fixed row and one fixed column; windows set
    // the counts they need.
    explicit StringGrid(int colCount = 5, int rowCount = 5, int fixedCols = 1, int fixedRows = 1);
    StringGrid(const StringGrid& other);            // texts, sizes and current cell; no observers
    StringGrid& operator=(const StringGrid& other); // observers stay and see a reset
    ~StringGrid();

    // --- counts
    int colCount() const { return colCount_; }
    int rowCount() const { return int(rows_.size()); }
    void setColCount(int count); // at least 1
    void setRowCount(int count); // at least 1
    int fixedCols() const { return fixedCols_; }
    int fixedRows() const { return fixedRows_; }
    void setFixedCols(int count); // clamped to 0 .. colCount - 1
    void setFixedRows(int count); // clamped to 0 .. rowCount - 1

    // --- texts. cell() outside the grid is an empty text; setCell() outside it throws std::out_of_range.
    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);
    // The texts of a row, colCount() of them.
    QStringList rowTexts(int row) const;
    // Replaces a whole row: texts beyond colCount() are ignored, missing ones become empty.
    void setRowTexts(int row, const QStringList& texts);
    // Empties every cell; counts, sizes and the current cell stay.
    void clear();

    // --- rows as a whole
    void insertRow(int at);         // an empty row at `at` (0 .. rowCount); rows below move down
    void deleteRow(int at);         // rows below move up; the only row left is emptied instead
    void moveRow(int from, int to); // takes row `from` out and puts it back at index `to`

    // --- sizes in pixels
    int defaultColWidth() const { return defaultColWidth_; }
    void setDefaultColWidth(int width);   // resets every column to it
    int colWidth(int col) const;          // -1 when hidden
    void setColWidth(int col, int width); // -1 (or less) hides the column
    bool isColHidden(int col) const { return colWidth(col) < 0; }
    int defaultRowHeight() const { return defaultRowHeight_; }
    void setDefaultRowHeight(int height); // resets every row to it
    int rowHeight(int row) const;
    void setRowHeight(int row, int height);

    // --- current cell, always inside the non-fixed part. setCurrent() moves unconditionally
    // (clamped into that part); windows move through GridView::moveTo so their checks run.
    int col() const { return col_; }
    int row() const { return row_; }
    void setCurrent(int col, int row);
    void setCol(int col) { setCurrent(col, row_); }
    void setRow(int row) { setCurrent(col_, row); }

    // --- batches: between beginUpdate() and the matching endUpdate() observers hear nothing but
    // one aboutToReset() at the start and one resetDone() at the end. Use for bulk loading.
    void beginUpdate();
    void endUpdate();

    // --- observers
    void addObserver(StringGridObserver* observer);
    void removeObserver(StringGridObserver* observer);

private:
    template <typename F> void notify(F&& f) const;
    bool quiet() const { return updateDepth_ > 0; }
    void clampCurrent(); // keeps the current cell inside the non-fixed part, notifies a move
    void checkCell(int col, int row) const;
    void checkRow(int row) const;

    QList<QStringList> rows_;
    int colCount_ = 0;
    int fixedCols_ = 0;
    int fixedRows_ = 0;
    int defaultColWidth_ = kDefaultColWidth;
    int defaultRowHeight_ = kDefaultRowHeight;
    QList<int> colWidths_;  // colCount_ entries
    QList<int> rowHeights_; // empty while every row has the default height, else rowCount() entries
    int col_ = 0;
    int row_ = 0;
    int updateDepth_ = 0;
    QList<StringGridObserver*> observers_;
};

} // namespace torgal
