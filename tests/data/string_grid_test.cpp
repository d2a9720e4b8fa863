/*
 * Checks StringGrid, a grid of texts addressed as (column, row). It has fixed heading rows and
 * columns, a size for each column and row, and a current cell kept inside the non-fixed part.
 * Observers added by address are told of each change. Most edits bring a narrow notification,
 * while a new column count, a change inside the fixed rows, assignment of a whole grid and a batch
 * of updates bring an aboutToReset/resetDone pair. A recorder that dies before its grid is removed
 * first, so the grid never calls into it afterwards.
 */
#include "data/string_grid.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace torgal;

namespace {

// Writes "c,r" into every cell so moved and dropped texts are easy to see.
void fillCoordinates(StringGrid& g) {
    for (int r = 0; r < g.rowCount(); ++r)
        for (int c = 0; c < g.colCount(); ++c)
            g.setCell(c, r, QString("%1,%2").arg(c).arg(r));
}

// Collects one column's texts from top to bottom, to show row order after inserts, deletes and
// moves.
QStringList column(const StringGrid& g, int col) {
    QStringList out;
    for (int r = 0; r < g.rowCount(); ++r)
        out << g.cell(col, r);
    return out;
}

// Records what an observer is told, one line per call.
struct Recorder : StringGridObserver {
    QStringList log;
    void cellChanged(int c, int r) override { log << QString("cell %1 %2").arg(c).arg(r); }
    void rowsChanged(int f, int l) override { log << QString("rows %1..%2").arg(f).arg(l); }
    void rowsAboutToBeInserted(int f, int n) override { log << QString("before insert %1+%2").arg(f).arg(n); }
    void rowsInserted(int f, int n) override { log << QString("insert %1+%2").arg(f).arg(n); }
    void rowsAboutToBeRemoved(int f, int n) override { log << QString("before remove %1+%2").arg(f).arg(n); }
    void rowsRemoved(int f, int n) override { log << QString("remove %1+%2").arg(f).arg(n); }
    void aboutToReset() override { log << "before reset"; }
    void resetDone() override { log << "reset"; }
    void colWidthChanged(int c) override { log << QString("width %1").arg(c); }
    void rowHeightChanged(int r) override { log << QString("height %1").arg(r); }
    // The arguments are the previous current position, as the expected log of the change-kinds
    // test shows.
    void currentChanged(int c, int r) override { log << QString("current from %1 %2").arg(c).arg(r); }
    void gridDestroyed() override { log << "destroyed"; }
};

} // namespace

TEST(StringGrid, StartsWithTheToolkitDefaults) {
    StringGrid g;
    // The defaults are 5 by 5, one fixed row and one fixed column, current cell (1,1), width 64
    // and height 24.
    EXPECT_EQ(g.colCount(), 5);
    EXPECT_EQ(g.rowCount(), 5);
    EXPECT_EQ(g.fixedCols(), 1);
    EXPECT_EQ(g.fixedRows(), 1);
    EXPECT_EQ(g.col(), 1);
    EXPECT_EQ(g.row(), 1);
    EXPECT_EQ(g.colWidth(3), 64);
    EXPECT_EQ(g.rowHeight(3), 24);
    EXPECT_TRUE(g.cell(2, 2).isEmpty());
}

TEST(StringGrid, CellsAreAddressedColumnFirst) {
    // The first two arguments are the column and row counts and the last two the fixed counts.
    // With no fixed part, any cell can be written.
    StringGrid g(3, 4, 0, 0);
    g.setCell(2, 1, "x");
    EXPECT_EQ(g.cell(2, 1), "x");
    EXPECT_TRUE(g.cell(1, 2).isEmpty());
    // rowTexts lists one row across all columns, so the text set in column 2 comes third.
    EXPECT_EQ(g.rowTexts(1), (QStringList{"", "", "x"}));
}

TEST(StringGrid, OutsideTheGridReadsEmptyAndWritingThrows) {
    StringGrid g(3, 4);
    // Reads outside the grid, negative indices included, return empty text. Writes and row
    // operations outside throw out_of_range. insertRow accepts one past the last row, which
    // appends, but nothing beyond that.
    EXPECT_TRUE(g.cell(3, 0).isEmpty());
    EXPECT_TRUE(g.cell(0, -1).isEmpty());
    EXPECT_THROW(g.setCell(3, 0, "x"), std::out_of_range);
    EXPECT_THROW(g.setCell(0, 4, "x"), std::out_of_range);
    EXPECT_THROW(g.setRowTexts(4, {}), std::out_of_range);
    EXPECT_THROW(g.insertRow(5), std::out_of_range);
    EXPECT_THROW(g.deleteRow(4), std::out_of_range);
}

TEST(StringGrid, GrowingKeepsTextsAndShrinkingDropsThem) {
    StringGrid g(3, 3, 0, 0);
    fillCoordinates(g);
    // Growing keeps the texts and gives empty new cells.
    g.setRowCount(5);
    g.setColCount(4);
    EXPECT_EQ(g.cell(2, 2), "2,2");
    EXPECT_TRUE(g.cell(3, 2).isEmpty());
    EXPECT_TRUE(g.cell(0, 4).isEmpty());

    // Shrinking to 2 by 2 and growing back to 3 by 3 shows that dropped cells are thrown away, not
    // hidden.
    g.setRowCount(2);
    g.setColCount(2);
    g.setRowCount(3);
    g.setColCount(3);
    EXPECT_EQ(g.cell(1, 1), "1,1");
    EXPECT_TRUE(g.cell(2, 1).isEmpty()) << "a dropped column comes back empty";
    EXPECT_TRUE(g.cell(0, 2).isEmpty()) << "a dropped row comes back empty";
}

TEST(StringGrid, CountsNeverFallBelowOneAndFixedPartStaysSmaller) {
    StringGrid g(3, 3, 1, 1);
    // Counts are clamped to at least 1, and the fixed counts to one less than the count, so a
    // one-row grid has no fixed row.
    g.setRowCount(0);
    g.setColCount(-2);
    EXPECT_EQ(g.rowCount(), 1);
    EXPECT_EQ(g.colCount(), 1);
    EXPECT_EQ(g.fixedRows(), 0) << "a heading-only grid has no fixed row";
    EXPECT_EQ(g.fixedCols(), 0);

    g.setRowCount(4);
    // With 4 rows the largest fixed count is 3. Shrinking to 1 row later brings it down to 0.
    g.setFixedRows(9);
    EXPECT_EQ(g.fixedRows(), 3);
    g.setFixedRows(1);
    g.setRowCount(1);
    EXPECT_EQ(g.fixedRows(), 0);
}

TEST(StringGrid, CurrentCellStaysInTheNonFixedPart) {
    StringGrid g(4, 6, 1, 1);
    // setCurrent clamps into the non-fixed part. With 4 columns and 6 rows, (0,0) becomes (1,1)
    // and (9,9) becomes (3,5).
    g.setCurrent(0, 0);
    EXPECT_EQ(g.col(), 1);
    EXPECT_EQ(g.row(), 1);
    g.setCurrent(9, 9);
    EXPECT_EQ(g.col(), 3);
    EXPECT_EQ(g.row(), 5);
    g.setRowCount(3);
    EXPECT_EQ(g.row(), 2) << "shrinking below the current row moves it to the last row";
    // Two fixed rows raise the lowest allowed current row to 2.
    g.setFixedRows(2);
    g.setCurrent(1, 1);
    EXPECT_EQ(g.row(), 2);
}

TEST(StringGrid, HiddenColumnKeepsItsTexts) {
    StringGrid g(15, 3);
    g.setCell(12, 1, "417");
    // A negative width hides the column. Any negative width is stored as -1, and the column keeps
    // its texts.
    g.setColWidth(12, -1);
    g.setColWidth(13, -7);
    EXPECT_TRUE(g.isColHidden(12));
    EXPECT_EQ(g.colWidth(13), -1);
    EXPECT_EQ(g.cell(12, 1), "417");
    g.setColWidth(12, 40);
    EXPECT_FALSE(g.isColHidden(12));
    EXPECT_EQ(g.cell(12, 1), "417");
}

TEST(StringGrid, DefaultSizesResetEveryColumnAndRow) {
    StringGrid g(3, 3);
    g.setColWidth(1, 200);
    g.setRowHeight(0, 35);
    // Setting a default size replaces every existing size, custom ones included. Custom sizes set
    // afterwards take effect again.
    g.setDefaultRowHeight(18);
    g.setDefaultColWidth(50);
    EXPECT_EQ(g.rowHeight(0), 18);
    EXPECT_EQ(g.colWidth(1), 50);
    g.setRowHeight(0, 35);
    EXPECT_EQ(g.rowHeight(0), 35);
    EXPECT_EQ(g.rowHeight(2), 18);
}

TEST(StringGrid, SetRowTextsFillsMissingCellsWithEmptyTexts) {
    StringGrid g(4, 2, 0, 0);
    fillCoordinates(g);
    // A short list is padded with empty texts, and a long one is cut at the column count.
    g.setRowTexts(1, {"a", "b"});
    EXPECT_EQ(g.rowTexts(1), (QStringList{"a", "b", "", ""}));
    g.setRowTexts(1, {"1", "2", "3", "4", "5"});
    EXPECT_EQ(g.rowTexts(1), (QStringList{"1", "2", "3", "4"}));
}

TEST(StringGrid, InsertRowAtTheCurrentRowLeavesTheNewRowCurrent) {
    StringGrid g(2, 4, 1, 1);
    fillCoordinates(g);
    g.setRowHeight(0, 35);
    g.setCurrent(1, 1);
    // Row 1 is current. The new empty row takes index 1 and the old rows move down, so the current
    // index now points at the new row.
    g.insertRow(1);
    EXPECT_EQ(g.rowCount(), 5);
    EXPECT_EQ(column(g, 1), (QStringList{"1,0", "", "1,1", "1,2", "1,3"}));
    EXPECT_EQ(g.row(), 1);
    EXPECT_EQ(g.rowHeight(0), 35) << "the heading's height stays with the heading";
    // On 5 rows, inserting at 5 appends an empty last row.
    g.insertRow(5);
    EXPECT_TRUE(g.cell(1, 5).isEmpty());
}

TEST(StringGrid, DeleteRowMovesRowsUpAndClampsTheCurrentRow) {
    StringGrid g(2, 4, 1, 1);
    fillCoordinates(g);
    g.setCurrent(1, 3);
    // Deleting the current last row moves the current row up to the new last row, 2.
    g.deleteRow(3);
    EXPECT_EQ(column(g, 1), (QStringList{"1,0", "1,1", "1,2"}));
    EXPECT_EQ(g.row(), 2);
    g.deleteRow(1);
    EXPECT_EQ(column(g, 1), (QStringList{"1,0", "1,2"}));
    EXPECT_EQ(g.fixedRows(), 1);

    // Deleting the last body row leaves only the heading, so fixedRows drops to 0 to stay below
    // the count.
    g.deleteRow(1);
    EXPECT_EQ(g.rowCount(), 1);
    EXPECT_EQ(g.fixedRows(), 0);
    // The only row left is emptied in place, and the count stays 1.
    g.deleteRow(0);
    EXPECT_EQ(g.rowCount(), 1) << "the last row is emptied, not removed";
    EXPECT_TRUE(g.cell(1, 0).isEmpty());
}

TEST(StringGrid, MoveRowTakesTheRowOutAndPutsItBackAtTheTarget) {
    struct Case {
        int from, to;
        QStringList expected;
    };
    // The row is taken out first and then inserted at the target index of the shortened list.
    // Moving 1 to 3: taking out "1,1" leaves 1,0 1,2 1,3 1,4, and inserting it at 3 gives 1,0 1,2
    // 1,3 1,1 1,4.
    const Case cases[] = {
        {1, 3, {"1,0", "1,2", "1,3", "1,1", "1,4"}},
        {4, 1, {"1,0", "1,4", "1,1", "1,2", "1,3"}},
        {2, 2, {"1,0", "1,1", "1,2", "1,3", "1,4"}},
    };
    for (const Case& c : cases) {
        StringGrid g(2, 5, 1, 1);
        fillCoordinates(g);
        g.moveRow(c.from, c.to);
        EXPECT_EQ(column(g, 1), c.expected) << c.from << " -> " << c.to;
    }
}

TEST(StringGrid, ClearEmptiesTextsButKeepsShape) {
    StringGrid g(3, 4);
    fillCoordinates(g);
    g.setColWidth(2, -1);
    g.setCurrent(2, 3);
    // clear empties only the texts; the hidden width and current row 3 survive.
    g.clear();
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(g.rowTexts(r), (QStringList{"", "", ""}));
    EXPECT_EQ(g.colWidth(2), -1);
    EXPECT_EQ(g.row(), 3);
}

TEST(StringGrid, CopyTakesTextsAndSizesButNoObservers) {
    StringGrid g(3, 3);
    fillCoordinates(g);
    g.setColWidth(1, -1);
    Recorder rec;
    g.addObserver(&rec);

    // The copy gets texts and sizes but no observers. Changing it logs nothing and leaves the
    // original unchanged.
    StringGrid copy(g);
    copy.setCell(0, 0, "changed");
    EXPECT_TRUE(rec.log.isEmpty());
    EXPECT_EQ(copy.cell(2, 2), "2,2");
    EXPECT_EQ(copy.colWidth(1), -1);
    EXPECT_EQ(g.cell(0, 0), "0,0");

    // Assigning into g replaces everything at once, which g's observers hear as one reset.
    g = copy;
    EXPECT_EQ(rec.log, (QStringList{"before reset", "reset"}));
    EXPECT_EQ(g.cell(0, 0), "changed");
    // rec was declared after g and is destroyed first, so it is removed to keep g's destructor
    // from calling it.
    g.removeObserver(&rec);
}

TEST(StringGrid, ObserverHearsEachKindOfChange) {
    StringGrid g(3, 3, 1, 1);
    Recorder rec;
    g.addObserver(&rec);

    g.setCell(1, 2, "a");
    // Writing the same text again is not reported.
    g.setCell(1, 2, "a"); // same text: nothing to tell
    g.setRowCount(5);
    g.insertRow(2);
    g.setCurrent(2, 5);
    g.deleteRow(5);
    g.setRowTexts(1, {"x"});
    g.moveRow(1, 3);
    g.setColWidth(2, -1);
    g.setRowHeight(0, 35);
    g.setColCount(4);
    // Trace: setRowCount from 3 to 5 adds rows 3 and 4 ("3+2"). The current cell then moves from
    // (1,1) to (2,5), which exists once there are 6 rows. Deleting row 5 clamps the current row to
    // 4, reported with the old position (2,5). setRowTexts and moveRow report the range of rows
    // they touched, and a new column count is a reset.
    EXPECT_EQ(rec.log, (QStringList{
                           "cell 1 2",
                           "before insert 3+2",
                           "insert 3+2",
                           "before insert 2+1",
                           "insert 2+1",
                           "current from 1 1",
                           "before remove 5+1",
                           "remove 5+1",
                           "current from 2 5",
                           "rows 1..1",
                           "rows 1..3",
                           "width 2",
                           "height 0",
                           "before reset",
                           "reset",
                       }));
    g.removeObserver(&rec);
}

TEST(StringGrid, ChangesInsideTheFixedRowsAreResets) {
    // There are two fixed rows. Inserting at row 1 and deleting row 0 both fall inside the fixed
    // part, and changing the fixed count alters the heading, so each is reported as a reset.
    StringGrid g(3, 4, 1, 2);
    Recorder rec;
    g.addObserver(&rec);
    g.insertRow(1);
    g.deleteRow(0);
    g.setFixedRows(1);
    EXPECT_EQ(rec.log, (QStringList{"before reset", "reset", "before reset", "reset", "before reset", "reset"}));
    g.removeObserver(&rec);
}

TEST(StringGrid, BatchIsOneResetWhateverHappensInside) {
    StringGrid g(15, 2);
    Recorder rec;
    g.addObserver(&rec);
    g.beginUpdate();
    // Updates nest, and only the outermost endUpdate ends the batch.
    g.beginUpdate();
    g.setRowCount(100);
    for (int r = 1; r < 100; ++r)
        g.setCell(0, r, QString::number(r));
    g.insertRow(1);
    g.endUpdate();
    // When the inner endUpdate returns, only the aboutToReset call has been heard. None of the
    // row, cell or insert changes is reported on its own.
    EXPECT_EQ(rec.log, (QStringList{"before reset"}));
    g.endUpdate();
    g.endUpdate(); // unbalanced: ignored
    EXPECT_EQ(rec.log, (QStringList{"before reset", "reset"}));
    // setRowCount(100) and then insertRow(1) leave 101 rows, so "99", written at row 99, now sits
    // at row 100.
    EXPECT_EQ(g.cell(0, 100), "99");
    g.removeObserver(&rec);
}

TEST(StringGrid, ObserverIsToldWhenTheGridGoesAway) {
    Recorder rec;
    {
        StringGrid g;
        // rec outlives the grid, so it stays attached and hears gridDestroyed.
        g.addObserver(&rec);
    }
    EXPECT_EQ(rec.log, (QStringList{"destroyed"}));
}

TEST(StringGrid, TwentyThousandRowsOfFifteenColumns) {
    StringGrid g(15, 2, 1, 1);
    // All 20001 rows are filled inside one batch. r*100+c gives each cell its own text; for
    // example, row 20000 in column 14 is "2000014".
    g.beginUpdate();
    g.setRowCount(20001);
    for (int r = 1; r <= 20000; ++r)
        for (int c = 0; c < 15; ++c)
            g.setCell(c, r, QString::number(r * 100 + c));
    g.endUpdate();
    // Trace: insertRow(1) shifts every filled row down by one. deleteRow(10000) then removes what
    // was row 9999. moveRow(20000,1) brings original row 20000 to the top and shifts rows 1 to
    // 19999 down by one. Row 2 is then the inserted empty row, row 3 holds original row 1 ("103"),
    // row 10001 holds original 10000, and row 20000 holds original 19999.
    g.insertRow(1);
    g.deleteRow(10000);
    g.moveRow(20000, 1);
    EXPECT_EQ(g.rowCount(), 20001);
    EXPECT_EQ(g.cell(14, 1), "2000014");
    EXPECT_TRUE(g.cell(0, 2).isEmpty());
    EXPECT_EQ(g.cell(3, 3), "103");
    EXPECT_EQ(g.cell(3, 10001), "1000003") << "row 9999 was deleted";
    EXPECT_EQ(g.cell(3, 20000), "1999903");
}
