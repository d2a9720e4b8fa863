/*
 * Drives a GridView over a StringGrid with real key and mouse events, sent to the focus widget and
 * to cell centres. The Sheet fixture shows a 7-column, 6-row grid with one fixed row and one fixed
 * column, focused and active. Grid cells are (col, row); the Qt model exposes only the non-fixed
 * part, shifted by one in each direction. The tests check that every move passes the selectCell
 * veto, that masked editing writes the text into the cell as it is typed, and how the keyPress,
 * keyDown, editTextChanged and drawCell hooks behave. They also cover painting a very large grid
 * and a view that outlives its grid.
 */
#include "platform/grid_view.h"
#include "platform/masked_line_edit.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace torgal;

namespace {

// A small stock-sheet-like grid: heading row 0, name column 0, a price column 3 with the price
// mask, quantity columns 1, 2 and 4, and hidden columns 5 and 6.
struct Sheet {
    // From the checks below: 7 columns and 6 rows, with 1 fixed column and 1 fixed row, so the
    // model has 6 columns and 5 rows.
    StringGrid grid{7, 6, 1, 1};
    GridView view{&grid};

    Sheet() {
        grid.setDefaultRowHeight(18);
        grid.setRowHeight(0, 35);
        // A width of -1 hides a column: grid columns 5 and 6 become hidden model columns 4 and 5,
        // and they have no cell rectangle.
        const int widths[] = {120, 40, 40, 52, 40, -1, -1};
        for (int c = 0; c < 7; ++c)
            grid.setColWidth(c, widths[c]);
        const char* heading[] = {"Наименование", "Нач", "Прих", "Цена", "Ост", "Код", "Пров"};
        for (int c = 0; c < 7; ++c)
            grid.setCell(c, 0, QString::fromUtf8(heading[c]));
        for (int r = 1; r < 6; ++r) {
            grid.setCell(0, r, QString::fromUtf8("Товар %1").arg(r));
            grid.setCell(5, r, QString::number(100 + r));
        }
        // In the editor this mask shows "____,__", while the cell receives the same text with
        // spaces for blanks ("    ,  ").
        view.setColumnMask(3, "!9999,99;1");
        view.resize(420, 220);
        view.show();
        view.activateWindow();
        // The window must be active, or the key events sent to the focus widget are not delivered
        // as a user's would be.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
        view.setFocus();
        QCoreApplication::processEvents();
    }

    // While editing, the focus widget is the editor rather than the view, so keys go wherever a
    // user's keys would.
    QWidget* focus() const {
        QWidget* w = QApplication::focusWidget();
        EXPECT_NE(w, nullptr);
        return w;
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(focus(), k, mods); }
    // One key event per character with its text, which also works for Cyrillic letters.
    void type(const QString& text) {
        for (QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, focus(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    QPoint cellCenter(int col, int row) const {
        // cellRect is in view coordinates, but mouse events are delivered to the viewport, so the
        // point is mapped.
        return view.viewport()->mapFrom(&view, view.cellRect(col, row).center());
    }
    void click(int col, int row) { QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cellCenter(col, row)); }
    // The grid's own current cell, which can differ from Qt's current index.
    QPair<int, int> current() const { return {grid.col(), grid.row()}; }
};

using Cell = QPair<int, int>;

} // namespace

TEST(GridView, ModelMapsTheNonFixedCellsAndHeadersShowTheFixedOnes) {
    Sheet s;
    QAbstractItemModel* model = s.view.model();
    EXPECT_EQ(model->rowCount(), 5);
    EXPECT_EQ(model->columnCount(), 6);
    // Model index = grid cell minus one fixed row and one fixed column.
    EXPECT_EQ(model->index(0, 4).data().toString(), "101") << "model (0, 4) is grid cell (5, 1)";
    EXPECT_TRUE(s.view.horizontalHeader()->isVisible());
    EXPECT_EQ(s.view.horizontalHeader()->height(), 36);
    EXPECT_EQ(s.view.verticalHeader()->width(), 121);
    EXPECT_TRUE(s.view.isColumnHidden(4));
    EXPECT_TRUE(s.view.isColumnHidden(5));
    EXPECT_EQ(s.view.cellRect(3, 2).size(), QSize(52, 18));
    EXPECT_EQ(s.view.cellRect(0, 0).size(), QSize(120, 35));
    EXPECT_TRUE(s.view.cellRect(5, 1).isEmpty()) << "a hidden column has no rectangle";

    // The view follows structural changes of the grid.
    s.grid.insertRow(2);
    // Giving column 5 a width shows model column 4 again. Dropping the fixed row hides the heading
    // and adds a model row: 5 + 1 inserted + 1 unfixed = 7.
    s.grid.setColWidth(5, 30);
    s.grid.setFixedRows(0);
    EXPECT_EQ(model->rowCount(), 7);
    EXPECT_FALSE(s.view.isColumnHidden(4));
    EXPECT_FALSE(s.view.horizontalHeader()->isVisible());
}

TEST(GridView, VetoSeesTheTargetAndCanRefuseEveryKindOfMove) {
    Sheet s;
    QList<Cell> asked;
    bool allow = false;
    s.view.selectCell = [&](int c, int r) {
        asked << Cell{c, r};
        return allow;
    };
    // Setting the current cell on the grid directly does not ask the veto.
    s.grid.setCurrent(2, 2);

    s.key(Qt::Key_Down);
    s.key(Qt::Key_Right);
    s.click(4, 4);
    EXPECT_FALSE(s.view.moveTo(1, 1));
    EXPECT_EQ(s.current(), Cell(2, 2));
    // Each refused move asked the veto once with its target: Down (2,3), Right (3,2), the click
    // (4,4), then moveTo (1,1).
    EXPECT_EQ(asked, (QList<Cell>{{2, 3}, {3, 2}, {4, 4}, {1, 1}}));

    allow = true;
    s.key(Qt::Key_Down);
    EXPECT_EQ(s.current(), Cell(2, 3));
    // Grid (2,3) is model (row 2, column 1).
    EXPECT_EQ(s.view.currentIndex(), s.view.model()->index(2, 1)) << "Qt's current index follows the grid";
}

TEST(GridView, VetoCanRedirectTheMove) {
    Sheet s;
    // Like the sheet: a move into the fourth column goes to the second instead.
    s.view.selectCell = [&](int c, int r) {
        // Moving from inside the veto and then refusing means the Tab's own target (4,1) is
        // dropped in favour of (2,1).
        if (c == 4) {
            s.view.moveTo(2, r);
            return false;
        }
        return true;
    };
    s.grid.setCurrent(3, 1);
    s.key(Qt::Key_Tab);
    EXPECT_EQ(s.current(), Cell(2, 1));
}

TEST(GridView, FixedAndHiddenCellsAreNeverCurrent) {
    Sheet s;
    int asked = 0;
    s.view.selectCell = [&](int, int) { return ++asked, true; };
    // Targets: fixed column 0, fixed row 0, hidden column 5, and row 6 past the last row. None of
    // them reaches the veto.
    EXPECT_FALSE(s.view.moveTo(0, 2));
    EXPECT_FALSE(s.view.moveTo(2, 0));
    EXPECT_FALSE(s.view.moveTo(5, 2));
    EXPECT_FALSE(s.view.moveTo(2, 6));
    EXPECT_EQ(asked, 0);
    // A Sheet starts at the first non-fixed cell (1,1).
    EXPECT_EQ(s.current(), Cell(1, 1));
}

TEST(GridView, TabMovesAlongTheRowSkippingHiddenColumnsAndStaysInTheGrid) {
    Sheet s;
    QList<Cell> asked;
    s.view.selectCell = [&](int c, int r) { return asked << Cell{c, r}, true; };
    s.grid.setCurrent(3, 2);
    s.key(Qt::Key_Tab);
    EXPECT_EQ(s.current(), Cell(4, 2));
    s.key(Qt::Key_Tab);
    s.key(Qt::Key_Tab);
    // Columns 5 and 6 are hidden, so further Tabs neither move nor ask the veto.
    EXPECT_EQ(s.current(), Cell(4, 2)) << "the last visible column is the end of the row";
    EXPECT_EQ(s.focus(), &s.view) << "Tab does not move the focus away";

    for (int i = 0; i < 4; ++i)
        s.key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(s.current(), Cell(1, 2)) << "Shift+Tab stops at the first non-fixed column";
    // The fourth Shift+Tab, from column 1, has no target and asks nothing.
    EXPECT_EQ(asked, (QList<Cell>{{4, 2}, {3, 2}, {2, 2}, {1, 2}})) << "every step asked the veto once";
}

TEST(GridView, NavigationKeysMoveWithinTheNonFixedPart) {
    Sheet s;
    s.grid.setCurrent(2, 3);
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        Cell expected;
    };
    // End and Home stay in the row. With Ctrl they go to the last or first non-fixed row in the
    // same column. With only five rows, PageDown and PageUp reach the ends.
    const Step steps[] = {
        {Qt::Key_End, Qt::NoModifier, {4, 3}},       {Qt::Key_Right, Qt::NoModifier, {4, 3}},
        {Qt::Key_Home, Qt::NoModifier, {1, 3}},      {Qt::Key_Left, Qt::NoModifier, {1, 3}},
        {Qt::Key_End, Qt::ControlModifier, {1, 5}},  {Qt::Key_Down, Qt::NoModifier, {1, 5}},
        {Qt::Key_Home, Qt::ControlModifier, {1, 1}}, {Qt::Key_Up, Qt::NoModifier, {1, 1}},
        {Qt::Key_PageDown, Qt::NoModifier, {1, 5}},  {Qt::Key_PageUp, Qt::NoModifier, {1, 1}},
    };
    for (const Step& step : steps) {
        s.key(step.key, step.mods);
        EXPECT_EQ(s.current(), step.expected) << "key " << step.key;
    }
}

TEST(GridView, TypingIntoAMaskedPriceCellGivesTheMaskTexts) {
    Sheet s;
    s.grid.setCurrent(3, 1);

    // Opened and left untouched: the cell holds the mask's blanks and its comma.
    s.key(Qt::Key_F2);
    ASSERT_TRUE(s.view.isEditing());
    EXPECT_EQ(s.view.editor()->text(), "____,__");
    s.key(Qt::Key_Return);
    EXPECT_FALSE(s.view.isEditing());
    // Enter commits the untouched mask text, with spaces where the editor showed blanks.
    EXPECT_EQ(s.grid.cell(3, 1), "    ,  ");

    // Typing on a cell that is not being edited starts editing with that character.
    s.grid.setCurrent(3, 2);
    s.type("5");
    ASSERT_TRUE(s.view.isEditing());
    // The first digit goes into the integer part: the editor shows it at the left ("5___"), while
    // the cell gets it right-aligned ("   5").
    EXPECT_EQ(s.view.editor()->text(), "5___,__");
    EXPECT_EQ(s.grid.cell(3, 2), "   5,  ");
    s.type(",7");
    EXPECT_EQ(s.grid.cell(3, 2), "   5, 7");
    // Backspace removes the 7, then "75" fills both decimal places, so the following "9" has no
    // place.
    s.key(Qt::Key_Backspace);
    s.type("75");
    EXPECT_EQ(s.grid.cell(3, 2), "   5,75");
    s.type("9");
    EXPECT_EQ(s.grid.cell(3, 2), "   5,75") << "no position left";

    // A price already in the cell is replaced by what is typed.
    s.key(Qt::Key_Down);
    // The cell is not being edited, so the typed "8" replaces "12,50" rather than being merged
    // into it.
    s.grid.setCell(3, 3, "12,50");
    s.type("8");
    EXPECT_EQ(s.grid.cell(3, 3), "   8,  ");
}

TEST(GridView, OpeningTheEditorNeverChangesAValueTheMaskCannotHold) {
    // Opened and closed again (Enter, Esc, a move): a value wider than "!9999,99;1", or one
    // with a sign or letters, is edited without the mask and comes back as it was.
    const char* values[] = {"12345,00", "100000,00", "-5,00", "1E20", "abc"};
    // Each value is tried with each way of leaving the editor, in a fresh Sheet.
    for (const char* v : values) {
        for (Qt::Key leave : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Down}) {
            Sheet s;
            const QString value = QString::fromUtf8(v);
            s.grid.setCell(3, 1, value);
            s.grid.setCurrent(3, 1);
            s.key(Qt::Key_F2);
            ASSERT_TRUE(s.view.isEditing());
            // Opening the editor must not rewrite the cell, even before any key is typed.
            EXPECT_EQ(s.grid.cell(3, 1), value) << v << " while the editor is open";
            EXPECT_EQ(s.view.editor()->text(), value) << v;
            s.key(leave);
            EXPECT_FALSE(s.view.isEditing());
            EXPECT_EQ(s.grid.cell(3, 1), value) << v << " after key " << leave;
        }
    }
    // A value the mask holds is still edited through it.
    Sheet s;
    s.grid.setCell(3, 1, "1234,50");
    s.grid.setCurrent(3, 1);
    s.key(Qt::Key_F2);
    // A value that fits the mask opens with the mask applied.
    EXPECT_EQ(s.view.editor()->editMask(), "!9999,99;1");
    EXPECT_EQ(s.grid.cell(3, 1), "1234,50");
    s.key(Qt::Key_Escape);
    // And the wide one keeps what the seller types into it unmasked.
    s.grid.setCell(3, 2, "12345,00");
    s.grid.setCurrent(3, 2);
    s.key(Qt::Key_F2);
    // End and Backspace remove the final 0, so typing 7 gives "12345,07" without the mask.
    s.key(Qt::Key_End);
    s.key(Qt::Key_Backspace);
    s.type("7");
    s.key(Qt::Key_Return);
    EXPECT_EQ(s.grid.cell(3, 2), "12345,07");
}

TEST(GridView, DateMaskShowsItsBlankCharacter) {
    Sheet s;
    // The third part makes "_" the blank character. The '/' of the mask appears as '.' in both the
    // editor and the cell.
    s.view.setColumnMask(2, "!99/99/00;1;_");
    s.grid.setCurrent(2, 1);
    s.key(Qt::Key_F2);
    EXPECT_EQ(s.view.editor()->text(), "__.__.__");
    EXPECT_EQ(s.grid.cell(2, 1), "  .  .  ");
    s.type("050324");
    EXPECT_EQ(s.view.editor()->text(), "05.03.24");
    EXPECT_EQ(s.grid.cell(2, 1), "05.03.24");
}

TEST(GridView, KeyFilterDropsReplacesAndSeesEnterAndBackspace) {
    Sheet s;
    QString seen;
    // Digits only, as in the quantity columns; "+" becomes "1".
    s.view.keyPress = [&](QChar& ch) {
        seen += ch;
        if (ch == u'+')
            ch = u'1';
        return ch.isDigit() || ch == u'\b' || ch == u'\r';
    };
    s.grid.setCell(1, 1, "3");
    s.grid.setCurrent(1, 1);
    // The Cyrillic "а" and the Latin "z" are both refused before any editing starts.
    s.type(QString::fromUtf8("аz"));
    EXPECT_FALSE(s.view.isEditing()) << "a dropped character does not start editing";
    EXPECT_EQ(s.grid.cell(1, 1), "3");

    // "4" starts editing and replaces the "3", "ы" is dropped, and "+" arrives as "1": the result
    // is "41".
    s.type(QString::fromUtf8("4ы+"));
    EXPECT_EQ(s.grid.cell(1, 1), "41");
    s.key(Qt::Key_Backspace);
    EXPECT_EQ(s.grid.cell(1, 1), "4");
    s.key(Qt::Key_Return);
    EXPECT_FALSE(s.view.isEditing());
    EXPECT_EQ(seen, QString::fromUtf8("аz4ы+\b\r"));
}

TEST(GridView, EnterDroppedByTheFilterKeepsTheEditorOpen) {
    Sheet s;
    // Only Enter is refused, so the editor can never be closed with it.
    s.view.keyPress = [](QChar& ch) { return ch != u'\r'; };
    s.grid.setCurrent(2, 2);
    s.type("7");
    s.key(Qt::Key_Return);
    EXPECT_TRUE(s.view.isEditing());
}

TEST(GridView, EditChangedSeesTheNewTextAlreadyInTheCell) {
    Sheet s;
    QStringList cellTexts, passedTexts;
    // The hook runs after the cell has been written, so the cell text and the passed text match on
    // each call.
    s.view.editTextChanged = [&](int c, int r, const QString& text) {
        cellTexts << s.grid.cell(c, r);
        passedTexts << text;
    };
    s.grid.setCurrent(2, 4);
    s.type(QString::fromUtf8("12Ж"));
    s.key(Qt::Key_Backspace);
    // One call for each typed character, including the Cyrillic one, and one for the Backspace.
    const QStringList expected{"1", "12", QString::fromUtf8("12Ж"), "12"};
    EXPECT_EQ(cellTexts, expected);
    EXPECT_EQ(passedTexts, expected);
}

TEST(GridView, HandlerWritingTheEditedCellIsShownInTheEditor) {
    Sheet s;
    // Like "Слишком большое число": a fifth digit puts 9999 into the cell.
    s.view.editTextChanged = [&](int c, int r, const QString& text) {
        // Writing the edited cell from the hook replaces the editor's text as well.
        if (text.size() > 4)
            s.grid.setCell(c, r, "9999");
    };
    s.grid.setCurrent(1, 2);
    s.type("12345");
    EXPECT_EQ(s.grid.cell(1, 2), "9999");
    EXPECT_EQ(s.view.editor()->text(), "9999");
    s.type("0");
    // "9999" + "0" is five characters again, so the hook puts 9999 back.
    EXPECT_EQ(s.grid.cell(1, 2), "9999") << "typing goes on from the new text";
}

TEST(GridView, EscPutsBackTheTextFromBeforeEditing) {
    Sheet s;
    QStringList changes;
    s.view.editTextChanged = [&](int, int, const QString& text) { changes << text; };
    s.grid.setCell(3, 2, "12,50");
    s.grid.setCurrent(3, 2);
    s.type("7");
    EXPECT_EQ(s.grid.cell(3, 2), "   7,  ");
    s.key(Qt::Key_Escape);
    EXPECT_FALSE(s.view.isEditing());
    EXPECT_EQ(s.grid.cell(3, 2), "12,50");
    // Esc notifies a second time, with the text restored from before editing.
    EXPECT_EQ(changes, (QStringList{"   7,  ", "12,50"}));
    EXPECT_EQ(s.focus(), &s.view);
}

TEST(GridView, MovingClosesTheEditorAndKeepsTheText) {
    Sheet s;
    QList<bool> editingWhenAsked;
    // Records, at each veto call, whether the editor was still open.
    s.view.selectCell = [&](int, int) { return editingWhenAsked << s.view.isEditing(), true; };
    s.grid.setCurrent(2, 1);
    s.type("8");
    s.key(Qt::Key_Tab);
    EXPECT_FALSE(s.view.isEditing());
    // The Tab from (2,1) committed "8" and moved to (3,1).
    EXPECT_EQ(s.grid.cell(2, 1), "8");
    EXPECT_EQ(s.current(), Cell(3, 1));
    EXPECT_EQ(editingWhenAsked, (QList<bool>{true})) << "the veto runs while the editor is still open";
}

TEST(GridView, EditingOffOrRowSelectionNeverOpensTheEditor) {
    Sheet s;
    s.grid.setCurrent(2, 2);
    // With editing off, neither typing nor F2 opens the editor.
    s.view.setEditingEnabled(false);
    s.type("5");
    s.key(Qt::Key_F2);
    EXPECT_FALSE(s.view.isEditing());
    s.view.setEditingEnabled(true);
    // In row selection, Enter and typing also leave the cell untouched.
    s.view.setRowSelect(true);
    s.key(Qt::Key_Return);
    s.type("5");
    EXPECT_FALSE(s.view.isEditing());
    EXPECT_TRUE(s.grid.cell(2, 2).isEmpty());
    s.key(Qt::Key_Right);
    EXPECT_EQ(s.current(), Cell(2, 2)) << "left and right do nothing in row selection";
}

TEST(GridView, KeyDownHandlesKeysBeforeTheGrid) {
    Sheet s;
    QList<int> keys;
    // Returning true takes the key away from the grid. Every key is seen once, including a typed
    // character, which arrives as Key_unknown.
    s.view.keyDown = [&](int key, Qt::KeyboardModifiers) {
        keys << key;
        return key == Qt::Key_Down || key == Qt::Key_F5;
    };
    QList<int> released;
    s.view.keyUp = [&](int key, Qt::KeyboardModifiers) { released << key; };
    s.key(Qt::Key_Down);
    s.key(Qt::Key_F5);
    EXPECT_EQ(s.current(), Cell(1, 1)) << "the handler took the Down key";
    s.type("4");
    s.key(Qt::Key_Down); // also while editing
    EXPECT_TRUE(s.view.isEditing());
    s.key(Qt::Key_F7); // neither the handler nor the editor wants it: still seen only once
    EXPECT_EQ(keys, (QList<int>{Qt::Key_Down, Qt::Key_F5, Qt::Key_unknown, Qt::Key_Down, Qt::Key_F7}));
    // keyUp sees the releases of the same keys, in the same order.
    EXPECT_EQ(released, keys);
}

TEST(GridView, MouseMovesThroughTheVetoAndReportsFixedCells) {
    Sheet s;
    QList<QList<int>> presses;
    s.view.mouseDown = [&](int c, int r, Qt::MouseButton b) { presses << QList<int>{c, r, int(b)}; };
    QList<Cell> doubles;
    s.view.doubleClicked = [&](int c, int r) { doubles << Cell{c, r}; };

    s.click(4, 3);
    EXPECT_EQ(s.current(), Cell(4, 3));
    EXPECT_FALSE(s.view.isEditing());
    // The second click lands on the cell that is already current, so it starts editing.
    s.click(4, 3);
    EXPECT_TRUE(s.view.isEditing()) << "a click on the current cell edits it";
    s.view.hideEditor();

    // The name column is fixed: a press there moves nothing, the window decides.
    QWidget* names = s.view.verticalHeader()->viewport();
    // The fixed name column is drawn by the vertical header, so the press goes to the header's
    // viewport. It is still reported to mouseDown as (0,2).
    QTest::mouseClick(names, Qt::LeftButton, {}, names->mapFrom(&s.view, s.view.cellRect(0, 2).center()));
    EXPECT_EQ(s.current(), Cell(4, 3));
    QTest::mouseClick(s.view.viewport(), Qt::RightButton, {}, s.cellCenter(2, 5));
    EXPECT_EQ(s.current(), Cell(4, 3)) << "only the left button moves";
    // A real double click is a press, a release and then the double click itself.
    s.click(1, 1);
    // The list of presses has only one entry for (1,1): the double click goes to doubleClicked and
    // not to mouseDown.
    QTest::mouseDClick(s.view.viewport(), Qt::LeftButton, {}, s.cellCenter(1, 1));
    EXPECT_EQ(s.current(), Cell(1, 1));
    EXPECT_FALSE(s.view.isEditing()) << "a double click is not a second click on the current cell";

    const int left = int(Qt::LeftButton), right = int(Qt::RightButton);
    EXPECT_EQ(presses, (QList<QList<int>>{{4, 3, left}, {4, 3, left}, {0, 2, left}, {2, 5, right}, {1, 1, left}}));
    EXPECT_EQ(doubles, (QList<Cell>{{1, 1}}));
}

TEST(GridView, OwnerDrawingReachesHeadingFixedColumnAndCells) {
    Sheet s;
    QHash<Cell, GridView::CellState> states;
    QHash<Cell, QSize> sizes;
    // The handler does the painting: the yellow fill is checked on the grabbed pixels below.
    s.view.drawCell = [&](QPainter& p, int c, int r, const QRect& rect, GridView::CellState st) {
        states.insert({c, r}, st);
        sizes.insert({c, r}, rect.size());
        p.fillRect(rect, Qt::yellow);
    };
    s.grid.setCurrent(2, 3);
    const QImage image = s.view.grab().toImage();

    ASSERT_TRUE(states.contains(Cell(0, 0))) << "the corner of the heading";
    ASSERT_TRUE(states.contains(Cell(3, 0))) << "the heading row";
    ASSERT_TRUE(states.contains(Cell(0, 4))) << "the fixed name column";
    ASSERT_TRUE(states.contains(Cell(2, 3)));
    EXPECT_FALSE(states.contains(Cell(5, 1))) << "hidden columns are not drawn";
    EXPECT_TRUE(states[Cell(3, 0)].fixed);
    EXPECT_TRUE(states[Cell(0, 4)].fixed);
    EXPECT_FALSE(states[Cell(2, 2)].fixed);
    EXPECT_TRUE(states[Cell(2, 3)].selected);
    EXPECT_FALSE(states[Cell(1, 3)].selected);
    EXPECT_EQ(sizes[Cell(3, 0)], QSize(52, 35));
    EXPECT_EQ(sizes[Cell(0, 4)], QSize(120, 18));
    EXPECT_EQ(sizes[Cell(4, 2)], QSize(40, 18));
    // What the handler painted is what shows.
    const QPoint heading = s.view.cellRect(3, 0).center();
    // The grabbed image is in device pixels, so the point is scaled by the device pixel ratio.
    EXPECT_EQ(image.pixelColor(heading * image.devicePixelRatio()), QColor(Qt::yellow));

    // Row selection marks every cell of the current row.
    states.clear();
    s.view.setRowSelect(true);
    s.view.grab();
    EXPECT_TRUE(states[Cell(1, 3)].selected);
    EXPECT_TRUE(states[Cell(4, 3)].selected);
    EXPECT_FALSE(states[Cell(4, 2)].selected);
}

TEST(GridView, TwentyThousandRowsPaintOnlyWhatIsVisible) {
    // 15 columns and 2 rows, one of each fixed. Raising the row count to 20001 gives 20000 model
    // rows.
    StringGrid grid(15, 2, 1, 1);
    grid.setDefaultRowHeight(18);
    grid.beginUpdate();
    grid.setRowCount(20001);
    for (int r = 1; r <= 20000; ++r)
        for (int c = 0; c < 15; ++c)
            grid.setCell(c, r, QString::number(r));
    grid.endUpdate();
    // The last three columns are hidden, so each row draws at most 12 cells. The bound 15 × 40
    // below therefore allows well over the visible rows.
    for (int c = 12; c < 15; ++c)
        grid.setColWidth(c, -1);

    GridView view(&grid);
    int painted = 0;
    QSet<int> rows;
    view.drawCell = [&](QPainter&, int, int r, const QRect&, GridView::CellState) {
        ++painted;
        rows.insert(r);
    };
    view.resize(600, 400);
    view.show();
    view.setFocus();
    EXPECT_EQ(view.model()->rowCount(), 20000);

    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid.row(), 20000);
    painted = 0;
    rows.clear();
    view.grab();
    EXPECT_GT(painted, 0);
    // At 18 pixels a row, a 400-pixel view shows about 22 rows, far fewer than 20000.
    EXPECT_LT(painted, 15 * 40) << "only the rows in the window are painted";
    EXPECT_TRUE(rows.contains(20000)) << "the current row was scrolled into view";
    EXPECT_FALSE(rows.contains(10));

    view.moveTo(5, 10000);
    // The current model index stays at row 9999 and does not follow the moved rows up by one.
    grid.deleteRow(1);
    EXPECT_EQ(view.model()->rowCount(), 19999);
    EXPECT_EQ(view.currentIndex().row(), 9999) << "the index is kept: grid row 10000 is model row 9999";
}

TEST(GridView, OutlivingItsGridShowsNothingAndDoesNotCrash) {
    // Allocated on the heap so that it can be deleted while the view is still alive.
    auto* grid = new StringGrid(4, 4);
    GridView view(grid);
    view.resize(200, 120);
    view.show();
    grid->setCurrent(2, 2);
    ASSERT_TRUE(view.showEditor());
    delete grid;
    // The view drops its pointer when the grid is destroyed, and closes the open editor.
    EXPECT_EQ(view.grid(), nullptr);
    EXPECT_FALSE(view.isEditing());
    EXPECT_EQ(view.model()->rowCount(), 0);
    // Keys, moves and painting after the grid is gone must do nothing and must not crash.
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_5);
    EXPECT_FALSE(view.moveTo(1, 1));
    EXPECT_FALSE(view.grab().isNull());
}
