#pragma once
// GridView: the window control that shows and edits a StringGrid, with the behaviour the old
// toolkit's string grid gave every window of the program.
//
// Layout. Non-fixed cells are the cells of a QTableView over GridModel (no per-cell items; 20,000
// rows scroll like 20). The fixed rows are drawn in the horizontal header and the fixed columns in
// the vertical header, so they stay in place when the grid scrolls; the fixed-by-fixed corner is
// drawn in the corner. Every cell, fixed ones included, is painted through one path: drawCell
// when it is set, else paintDefaultCell(). Column widths and row heights are the StringGrid's, in
// pixels, plus a one-pixel grid line; a width of -1 hides the column.
//
// Current cell. The StringGrid's current cell is the truth; the view follows it. Every move the
// user makes (keys, mouse) and every moveTo() asks selectCell first; fixed and hidden cells are
// never current. The handler may refuse (return false) and may redirect by calling moveTo()
// itself before refusing. StringGrid::setCurrent() moves without asking.
//
// Keys, in this order:
//  1. keyDown(key, modifiers) sees every key press, also while the editor is open; returning true
//     means the window handled the key and the grid does nothing more.
//  2. Arrows, PageUp/PageDown, Home/End (Ctrl: first/last row) move through selectCell; moving
//     closes the editor (its text stays in the cell). Tab / Shift+Tab move to the next / previous
//     visible column of the same row and stop at the last / first one; they never leave the grid
//     while tab navigation is on. Up/Down/PageUp/PageDown/Tab also work while editing.
//  3. Characters go through keyPress(ch) first, which may drop them (return false or set ch to
//     null) or replace them. Enter arrives as u'\r' and Backspace as u'\b'. Esc and Tab do not.
//     A character that passes starts editing on the current cell with just that character (the
//     old text is replaced); inside the editor it is typed at the caret.
//  4. Enter (after keyPress) opens the editor or, when it is open, closes it keeping the text.
//     F2 opens it. Esc in the editor puts back the text the cell had when the editor opened and
//     closes it; Esc outside the editor is left to the window.
//  keyUp(key, modifiers) sees every key release.
//
// Editing. Only with editing enabled and row selection off. The editor is a MaskedLineEdit with
// the column's mask. Every change the user makes is written into the StringGrid at once, then
// editTextChanged(col, row, text) is called. Opening the editor on a masked cell writes the
// mask's form of the text into the cell ("" becomes "    ,  " under "!9999,99;1"), without a
// call. A text the mask cannot hold whole ("12345,00", "-5,00" under that mask) is edited
// without the mask, so that opening an editor never changes a stored value. A program write to
// the cell being edited shows up in the editor.
//
// Mouse. A left press on a cell moves to it (through selectCell); a press on the current cell
// opens the editor. Then mouseDown(col, row, button) is called, also for fixed cells and for
// the other buttons. A double click calls doubleClicked(col, row). The wheel scrolls.

#include "data/string_grid.h"

#include <QHash>
#include <QTableView>
#include <functional>

namespace torgal {

class GridModel;
class GridHeader;
class MaskedLineEdit;

class GridView : public QTableView {
    Q_OBJECT
public:
    struct CellState {
        bool selected = false; // the current cell, or any cell of the current row in row selection
        bool focused = false;  // the current cell while the grid (or its editor) has the focus
        bool fixed = false;    // a heading cell of the fixed rows or columns
    };

    // The grid must outlive the view, or the view shows nothing from the grid's destruction on.
    explicit GridView(StringGrid* grid, QWidget* parent = nullptr);
    ~GridView() override;

    StringGrid* grid() const;

    // --- options
    void setEditingEnabled(bool on); // off: the editor closes and does not open
    bool editingEnabled() const { return editingEnabled_; }
    void setRowSelect(bool on); // whole rows shown as selected; no editing; Left/Right do nothing
    bool rowSelect() const { return rowSelect_; }
    void setTabNavigation(bool on); // off: Tab moves the focus out of the grid
    bool tabNavigation() const { return tabNavigation_; }
    void setColumnMask(int col, const QString& mask); // e.g. "!9999,99;1"; "" for none
    QString columnMask(int col) const { return masks_.value(col); }
    // On: no column is shown narrower than the one-line text of its heading (row 0) in the
    // view's font. The grid keeps its own widths; only the view widens.
    void setFitHeadings(bool on);
    // The width column `col` is shown with (without its grid line); -1 when hidden.
    int shownColWidth(int col) const;

    // --- current cell
    // Moves through selectCell. False when refused, when (col, row) is fixed, hidden or outside
    // the grid; true when the cell is (already) current.
    bool moveTo(int col, int row);

    // --- editing
    bool isEditing() const { return editing_; }
    bool showEditor();   // opens the editor on the current cell; false when it cannot
    void hideEditor();   // leaves editing; the cell keeps the text
    void cancelEditor(); // leaves editing and puts back the text the cell had when it opened
    MaskedLineEdit* editor() const { return editor_; }

    // --- geometry and painting
    // Rectangle of a cell (without its grid line) in this widget's coordinates; empty when the
    // cell is hidden or outside the grid. Fixed cells lie in the headers.
    QRect cellRect(int col, int row) const;
    void invalidateCell(int col, int row);
    void invalidateRow(int row);
    // The grid's own look: fixed cells raised on the button colour, selected cells highlighted,
    // text 2 pixels in from the top left corner, a focus frame on the focused cell.
    void paintDefaultCell(QPainter& painter, int col, int row, const QRect& rect, CellState state) const;

    // --- events of the windows
    std::function<bool(int col, int row)> selectCell;
    std::function<bool(QChar& ch)> keyPress;
    std::function<bool(int key, Qt::KeyboardModifiers modifiers)> keyDown;
    std::function<void(int key, Qt::KeyboardModifiers modifiers)> keyUp;
    std::function<void(int col, int row, const QString& text)> editTextChanged;
    std::function<void(int col, int row)> editStarted; // after the editor opened on (col, row)
    std::function<void(QPainter& painter, int col, int row, const QRect& rect, CellState state)> drawCell;
    std::function<void(int col, int row, Qt::MouseButton button)> mouseDown;
    std::function<void(int col, int row)> doubleClicked;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class GridModel;
    friend class GridHeader;
    friend class GridDelegate;

    // Called by GridModel when the grid changes.
    void gridCellChanged(int col, int row);
    void gridRowsChanged(int first, int last);
    void gridRowsMoved();
    void gridReset();
    void gridColWidthChanged(int col);
    void gridRowHeightChanged(int row);
    void gridCurrentChanged(int oldCol, int oldRow);

    void paintCell(QPainter& painter, int col, int row, const QRect& rect) const;
    void paintFixedCell(QPainter& painter, int col, int row, const QRect& rect) const;
    void paintCorner(QPainter& painter) const;
    void headerPressed(int col, int row, Qt::MouseButton button);
    void headerDoubleClicked(int col, int row);

    void applySizes();
    void applyColumnWidth(int col);
    void applyRowHeights();
    void applyFixedSizes();
    void syncCurrentIndex();
    void placeEditor();
    void repaintAll();
    // The column's mask, or none when it cannot hold `text` whole.
    QString editorMask(int col, const QString& text) const;
    void showInEditor(const QString& text);

    bool canEdit() const;
    bool navigate(int key, Qt::KeyboardModifiers modifiers);
    bool editorKey(QKeyEvent* event);
    void typeText(const QString& text);
    bool passKey(QChar& ch);
    void editorEdited(const QString& text);
    int nextVisibleCol(int from, int step) const;
    int pageRows() const;
    bool isVisibleCell(int col, int row) const;

    GridModel* model_ = nullptr;
    GridHeader* hHeader_ = nullptr;
    GridHeader* vHeader_ = nullptr;
    QWidget* corner_ = nullptr;
    MaskedLineEdit* editor_ = nullptr;
    QHash<int, QString> masks_;
    bool editingEnabled_ = true;
    bool rowSelect_ = false;
    bool tabNavigation_ = true;
    bool fitHeadings_ = false;
    bool editing_ = false;
    int editCol_ = -1;
    int editRow_ = -1;
    QString textBeforeEdit_;
    bool writingFromEditor_ = false;
    bool syncingCurrent_ = false;
    int moveDepth_ = 0;
};

} // namespace torgal
