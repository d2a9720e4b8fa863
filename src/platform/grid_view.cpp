/*
 * Shows a StringGrid as a Qt table. The body holds the non-fixed cells; the two headers and the
 * corner button paint the fixed ones, all through paintCell, which calls the window's drawCell
 * hook or the default look. The grid, not Qt, owns the current cell: GridModel relays grid
 * notifications to the grid* methods, which resize sections, move the editor and resync Qt's
 * current index. Keys go first to keyDown, then to navigation, then to the in-place
 * MaskedLineEdit, whose edits are written straight into the grid with writingFromEditor_ set, so
 * the echo is not fed back. Every move goes through moveTo, which asks selectCell first.
 */
#include "platform/grid_view.h"

#include "platform/grid_model.h"
#include "platform/masked_line_edit.h"
#include "platform/text_width.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>

namespace torgal {

// ---------------------------------------------------------------- helpers inside the view

// Paints every non-fixed cell through GridView::paintCell.
class GridDelegate : public QAbstractItemDelegate {
public:
    explicit GridDelegate(GridView* view) : QAbstractItemDelegate(view), view_(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const StringGrid* g = view_->grid();
        // Body cells are model-indexed; adding the fixed counts gives grid coordinates, so model
        // (0,0) with one fixed row and one fixed column is grid cell (1,1).
        if (g)
            view_->paintCell(*painter, index.column() + g->fixedCols(), index.row() + g->fixedRows(), option.rect);
    }
    // Section sizes set by applySizes decide each cell's size, so the hint only echoes the rect it
    // is given.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override { return option.rect.size(); }

private:
    GridView* view_;
};

// The fixed rows (horizontal) or fixed columns (vertical) of the grid. Each section of the
// horizontal header is one non-fixed column and shows that column's cells of all fixed rows,
// stacked; each section of the vertical header is one non-fixed row and shows its fixed cells.
class GridHeader : public QHeaderView {
public:
    GridHeader(Qt::Orientation orientation, GridView* view) : QHeaderView(orientation, view), view_(view) {
        // Section sizes come only from the grid's widths and heights; the user cannot resize, move
        // or click sections.
        setSectionResizeMode(QHeaderView::Fixed);
        setSectionsClickable(false);
        setSectionsMovable(false);
        setHighlightSections(false);
        setMinimumSectionSize(0);
        setFocusPolicy(Qt::NoFocus);
    }

    // The grid cell under a point of the header's viewport.
    bool cellAt(const QPoint& pos, int* col, int* row) const {
        const StringGrid* g = view_->grid();
        if (!g)
            return false;
        if (orientation() == Qt::Horizontal) {
            const int section = logicalIndexAt(pos.x());
            if (section < 0)
                return false;
            // Each fixed row takes its height plus a one-pixel grid line, as in paintSection: with
            // heights 24 and 20, y 0..24 is row 0 and y 25..45 is row 1.
            int y = 0;
            for (int r = 0; r < g->fixedRows(); ++r) {
                y += g->rowHeight(r) + 1;
                if (pos.y() < y) {
                    *col = section + g->fixedCols();
                    *row = r;
                    return true;
                }
            }
            // A point below the last fixed row hits no cell.
            return false;
        }
        const int section = logicalIndexAt(pos.y());
        if (section < 0)
            return false;
        int x = 0;
        for (int c = 0; c < g->fixedCols(); ++c) {
            // Hidden fixed columns take no room, in step with paintSection, applyFixedSizes and
            // paintCorner.
            if (g->isColHidden(c))
                continue;
            x += view_->shownColWidth(c) + 1;
            if (pos.x() < x) {
                *col = c;
                *row = section + g->fixedRows();
                return true;
            }
        }
        return false;
    }

protected:
    // A horizontal section stacks its column's fixed-row cells from the top; a vertical section
    // lines up its row's fixed-column cells from the left. Each cell is one pixel short of its
    // share, which leaves room for the grid line that paintFixedCell draws just outside it.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        const StringGrid* g = view_->grid();
        if (!g)
            return;
        if (orientation() == Qt::Horizontal) {
            const int col = logicalIndex + g->fixedCols();
            int y = rect.top();
            for (int r = 0; r < g->fixedRows(); ++r) {
                const QRect cell(rect.left(), y, rect.width() - 1, g->rowHeight(r));
                view_->paintFixedCell(*painter, col, r, cell);
                y += cell.height() + 1;
            }
        } else {
            const int row = logicalIndex + g->fixedRows();
            int x = rect.left();
            for (int c = 0; c < g->fixedCols(); ++c) {
                if (g->isColHidden(c))
                    continue;
                const QRect cell(x, rect.top(), view_->shownColWidth(c), rect.height() - 1);
                view_->paintFixedCell(*painter, c, row, cell);
                x += cell.width() + 1;
            }
        }
    }

    // A press on a fixed cell goes to the view as a header press; the event is accepted either
    // way, so QHeaderView's own section handling never runs.
    void mousePressEvent(QMouseEvent* event) override {
        int col = 0, row = 0;
        if (cellAt(event->position().toPoint(), &col, &row))
            view_->headerPressed(col, row, event->button());
        event->accept();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        int col = 0, row = 0;
        if (cellAt(event->position().toPoint(), &col, &row) && view_->doubleClicked)
            view_->doubleClicked(col, row);
        event->accept();
    }
    // No resizing, moving or selecting by dragging.
    void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }

private:
    GridView* view_;
};

// ---------------------------------------------------------------- construction

GridView::GridView(StringGrid* grid, QWidget* parent) : QTableView(parent) {
    hHeader_ = new GridHeader(Qt::Horizontal, this);
    vHeader_ = new GridHeader(Qt::Vertical, this);
    setHorizontalHeader(hHeader_);
    setVerticalHeader(vHeader_);
    // The model registers itself with the grid on construction, so grid notifications start
    // reaching this view from here on.
    model_ = new GridModel(grid, this);
    setModel(model_);
    setItemDelegate(new GridDelegate(this));

    // Selection, editing and keyboard handling are the grid's own (see the header).
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setTabKeyNavigation(false);
    setAutoScroll(false);
    setWordWrap(false);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    // The first direct QAbstractButton child is taken as QTableView's corner button; the filter
    // lets the view paint there the cells that are in both a fixed row and a fixed column, and
    // handle presses on them.
    corner_ = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    if (corner_)
        corner_->installEventFilter(this);

    // As a child of the viewport, the editor can be placed directly on visualRect, which is in
    // viewport coordinates.
    editor_ = new MaskedLineEdit(viewport());
    editor_->setObjectName("GridEditor");
    editor_->setFrame(false);
    // Characters must arrive as key events so that keyPress sees every one of them.
    editor_->setAttribute(Qt::WA_InputMethodEnabled, false);
    editor_->hide();
    editor_->installEventFilter(this);
    // The viewport filter swallows key events the editor passes up to its parent; see eventFilter.
    viewport()->installEventFilter(this);
    // Every user edit goes to editorEdited, which writes it into the grid.
    connect(editor_, &MaskedLineEdit::maskedTextEdited, this, [this](const QString& text) { editorEdited(text); });

    // Sizes and the current index are pushed once here; later changes arrive as grid
    // notifications.
    applySizes();
    syncCurrentIndex();
}

GridView::~GridView() {
    // The model stops listening before the view's parts go away.
    delete model_;
    // With model_ null, grid() returns nullptr from here on.
    model_ = nullptr;
}

// Null once the model is gone or after the grid was destroyed (GridModel::gridDestroyed clears its
// pointer).
StringGrid* GridView::grid() const { return model_ ? model_->grid() : nullptr; }

// ---------------------------------------------------------------- options

void GridView::setEditingEnabled(bool on) {
    // Turning editing off closes an open editor without restoring its text; what was typed stays
    // in the cell.
    editingEnabled_ = on;
    if (!on)
        hideEditor();
}

void GridView::setRowSelect(bool on) {
    rowSelect_ = on;
    // Row selection rules out editing (canEdit), so an open editor is closed; everything repaints
    // because the highlight changes from one cell to a whole row.
    if (on)
        hideEditor();
    repaintAll();
}

void GridView::setTabNavigation(bool on) { tabNavigation_ = on; }

void GridView::setFitHeadings(bool on) {
    fitHeadings_ = on;
    applySizes();
}

// The width used for drawing: the grid's width, widened under fitHeadings_ to fit the text of row
// 0. A width of 40 and a heading 50 pixels wide give 54.
int GridView::shownColWidth(int col) const {
    const StringGrid* g = grid();
    // -1 means both hidden and outside the grid.
    if (!g || col < 0 || col >= g->colCount())
        return -1;
    const int width = g->colWidth(col);
    // Hidden columns stay at -1 even when headings are fitted.
    if (width < 0 || !fitHeadings_ || g->rowCount() == 0)
        return width;
    // Drawn 2 pixels in from the left; as much room on the right.
    return std::max(width, textWidth(font(), g->cell(col, 0)) + 4);
}

// Masks are kept per grid column index; an empty mask removes the entry.
void GridView::setColumnMask(int col, const QString& mask) {
    if (mask.isEmpty())
        masks_.remove(col);
    else
        masks_.insert(col, mask);
    // An editor open in that column takes the new mask at once, or no mask if its current text
    // does not fit it.
    if (editing_ && editCol_ == col)
        editor_->setEditMask(editorMask(col, editor_->maskedText()));
}

// A mask is used only when the text already fits it; an existing text that does not fit is edited
// without a mask.
QString GridView::editorMask(int col, const QString& text) const {
    const QString mask = masks_.value(col);
    return EditMask(mask).fits(text) ? mask : QString();
}

void GridView::showInEditor(const QString& text) {
    // A program write the mask cannot hold switches the mask off; it stays off until the editor closes.
    if (!editor_->mask().fits(text))
        editor_->setEditMask(QString());
    editor_->setMaskedText(text);
}

// ---------------------------------------------------------------- sizes

void GridView::applySizes() {
    // Only non-fixed columns become header sections; fixed ones are sized by applyFixedSizes,
    // which applyRowHeights ends with.
    const StringGrid* g = grid();
    if (!g)
        return;
    for (int c = g->fixedCols(); c < g->colCount(); ++c)
        applyColumnWidth(c);
    applyRowHeights();
}

void GridView::applyColumnWidth(int col) {
    const StringGrid* g = grid();
    // A fixed column changes the vertical header's width, not a section.
    const int section = col - g->fixedCols();
    if (section < 0) {
        applyFixedSizes();
        return;
    }
    const int width = shownColWidth(col);
    if (width < 0) {
        hHeader_->setSectionHidden(section, true);
        return;
    }
    hHeader_->setSectionHidden(section, false);
    // Sections are one pixel wider than the cell, for the grid line, as rows are one pixel taller:
    // a width of 64 gives a 65-pixel section.
    hHeader_->resizeSection(section, width + 1);
}

void GridView::applyRowHeights() {
    const StringGrid* g = grid();
    // New sections take this default; the loop then resizes only the sections whose size differs
    // from their row's height.
    vHeader_->setDefaultSectionSize(g->defaultRowHeight() + 1);
    const int sections = g->rowCount() - g->fixedRows();
    for (int s = 0; s < sections; ++s) {
        const int height = g->rowHeight(s + g->fixedRows()) + 1;
        if (vHeader_->sectionSize(s) != height)
            vHeader_->resizeSection(s, height);
    }
    applyFixedSizes();
}

void GridView::applyFixedSizes() {
    const StringGrid* g = grid();
    // A header is as thick as the sum of the fixed row heights (or shown fixed column widths),
    // plus one grid line each: two fixed rows of 24 give 50. With no fixed rows or columns, that
    // header is hidden.
    int height = 0;
    for (int r = 0; r < g->fixedRows(); ++r)
        height += g->rowHeight(r) + 1;
    int width = 0;
    for (int c = 0; c < g->fixedCols(); ++c)
        if (!g->isColHidden(c))
            width += shownColWidth(c) + 1;
    hHeader_->setVisible(height > 0);
    if (height > 0)
        hHeader_->setFixedHeight(height);
    vHeader_->setVisible(width > 0);
    if (width > 0)
        vHeader_->setFixedWidth(width);
    // The headers may have changed thickness, so the viewport margins and the editor's place are
    // recomputed.
    updateGeometries();
    repaintAll();
}

void GridView::updateGeometries() {
    QTableView::updateGeometries();
    // The open editor is a plain child of the viewport, so it is moved after every relayout and
    // scroll.
    placeEditor();
}

void GridView::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    placeEditor();
}

// ---------------------------------------------------------------- grid notifications

void GridView::gridCellChanged(int col, int row) {
    const StringGrid* g = grid();
    // Under fitHeadings_, a new heading text can widen its column.
    if (fitHeadings_ && row == 0)
        applyColumnWidth(col);
    // Fixed cells have no model index, so the model's dataChanged never repaints them; body cells
    // are left to it.
    if (row < g->fixedRows() || col < g->fixedCols())
        invalidateCell(col, row);
    // Writes made by the editor itself are skipped (writingFromEditor_); a program write to the
    // edited cell is shown in the editor.
    if (editing_ && !writingFromEditor_ && col == editCol_ && row == editRow_)
        showInEditor(g->cell(col, row));
}

void GridView::gridRowsChanged(int first, int last) {
    const StringGrid* g = grid();
    // The fixed cells of these rows are in the vertical header and the heading rows are in the
    // horizontal one, so either case repaints everything.
    if (first < g->fixedRows() || g->fixedCols() > 0)
        repaintAll();
    if (editing_ && !writingFromEditor_ && editRow_ >= first && editRow_ <= last)
        showInEditor(g->cell(editCol_, editRow_));
}

void GridView::gridRowsMoved() {
    const StringGrid* g = grid();
    // The editor keeps its row index across inserts and removals and closes only when that index
    // falls past the last row.
    if (editing_ && editRow_ >= g->rowCount())
        hideEditor();
    syncCurrentIndex();
    placeEditor();
    repaintAll();
}

void GridView::gridReset() {
    // A reset may change any count, so the editor is always closed first.
    hideEditor();
    if (!grid()) {
        repaintAll();
        return;
    }
    applySizes();
    syncCurrentIndex();
}

void GridView::gridColWidthChanged(int col) {
    if (col < 0)
        applySizes();
    else
        applyColumnWidth(col);
    // Hiding the edited column closes the editor.
    if (editing_ && grid()->isColHidden(editCol_))
        hideEditor();
}

void GridView::gridRowHeightChanged(int row) {
    const StringGrid* g = grid();
    // -1 means all rows. A fixed row changes only the horizontal header's thickness; a body row
    // resizes its own section, one pixel taller for the grid line.
    if (row < 0)
        applyRowHeights();
    else if (row < g->fixedRows())
        applyFixedSizes();
    else
        vHeader_->resizeSection(row - g->fixedRows(), g->rowHeight(row) + 1);
}

void GridView::gridCurrentChanged(int, int) {
    const StringGrid* g = grid();
    // The current cell moved away from the edited one, by navigation or by the program, so the
    // editor closes; its text is already in the grid.
    if (editing_ && (g->col() != editCol_ || g->row() != editRow_))
        hideEditor();
    syncCurrentIndex();
    // Keep the current cell in sight; a hidden current column scrolls only vertically.
    const int section = g->col() - g->fixedCols();
    // When the current column is hidden, the leftmost shown section stands in for it, so scrollTo
    // only brings the row into view.
    const int scrollSection = hHeader_->isSectionHidden(section) ? hHeader_->logicalIndexAt(0) : section;
    if (scrollSection >= 0)
        scrollTo(model_->index(g->row() - g->fixedRows(), scrollSection));
    repaintAll();
}

// Mirrors the grid's current cell into Qt's selection model without selecting anything.
void GridView::syncCurrentIndex() {
    const StringGrid* g = grid();
    if (!g || !selectionModel())
        return;
    const QModelIndex index = model_->index(g->row() - g->fixedRows(), g->col() - g->fixedCols());
    if (selectionModel()->currentIndex() == index)
        return;
    // syncingCurrent_ stops currentChanged from answering this change with another sync.
    syncingCurrent_ = true;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    syncingCurrent_ = false;
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // The grid's current cell is the truth: undo moves Qt makes on its own (focus, resets).
    if (!syncingCurrent_)
        syncCurrentIndex();
}

// ---------------------------------------------------------------- moving

bool GridView::isVisibleCell(int col, int row) const {
    // Fixed cells and hidden columns can never be current.
    const StringGrid* g = grid();
    return g && col >= g->fixedCols() && col < g->colCount() && row >= g->fixedRows() && row < g->rowCount() &&
           !g->isColHidden(col);
}

// Returns true when the current cell ends up at (col, row), including when it was already there.
// selectCell may refuse the move or call moveTo itself to redirect it, so the target is checked
// again after the handler returns.
bool GridView::moveTo(int col, int row) {
    StringGrid* g = grid();
    if (!isVisibleCell(col, row))
        return false;
    if (col == g->col() && row == g->row())
        return true;
    // A handler that keeps redirecting to cells it refuses must not recurse for ever.
    if (moveDepth_ >= 16)
        return false;
    // The depth counts nested moveTo calls made from selectCell; the 17th nested call is refused.
    ++moveDepth_;
    const bool allowed = !selectCell || selectCell(col, row);
    --moveDepth_;
    if (!allowed || !isVisibleCell(col, row))
        return false;
    // setCurrent notifies the observers, which reaches gridCurrentChanged; that closes the editor,
    // scrolls and repaints.
    g->setCurrent(col, row);
    return true;
}

// Scans from the column after `from` in the direction of step, skipping hidden columns and never
// entering fixed ones; returns -1 when none is left. With fixed column 0 and column 2 hidden, from
// 1 with step +1 gives 3.
int GridView::nextVisibleCol(int from, int step) const {
    const StringGrid* g = grid();
    for (int c = from + step; c >= g->fixedCols() && c < g->colCount(); c += step)
        if (!g->isColHidden(c))
            return c;
    return -1;
}

// The number of rows in one page, from the first to the last visible row; when the viewport
// reaches past the last row, the count runs to the end. At least 1 is returned.
int GridView::pageRows() const {
    const int top = rowAt(0);
    int bottom = rowAt(viewport()->height() - 1);
    if (bottom < 0)
        bottom = model_->rowCount() - 1;
    return std::max(1, bottom - top);
}

// Returns true for every navigation key even when the cell does not change, so the caller consumes
// it. Tab and Backtab count only with tab navigation on and with neither Ctrl nor Alt held.
bool GridView::navigate(int key, Qt::KeyboardModifiers modifiers) {
    const StringGrid* g = grid();
    int col = g->col();
    int row = g->row();
    // Up and down keep the column; a hidden current column gives way to the nearest visible one.
    auto visibleCol = [&] {
        if (!g->isColHidden(col))
            return col;
        const int right = nextVisibleCol(col, +1);
        return right >= 0 ? right : nextVisibleCol(col, -1);
    };
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    switch (key) {
    case Qt::Key_Up:
        row -= 1;
        col = visibleCol();
        break;
    case Qt::Key_Down:
        row += 1;
        col = visibleCol();
        break;
    case Qt::Key_PageUp:
        row -= pageRows();
        col = visibleCol();
        break;
    case Qt::Key_PageDown:
        row += pageRows();
        col = visibleCol();
        break;
    case Qt::Key_Left:
        // With row selection, Left and Right are consumed but do nothing.
        if (rowSelect_)
            return true;
        col = nextVisibleCol(col, -1);
        break;
    case Qt::Key_Right:
        if (rowSelect_)
            return true;
        col = nextVisibleCol(col, +1);
        break;
    case Qt::Key_Home:
        // Ctrl+Home (or Home with row selection) goes to the first body row; plain Home goes to
        // the first visible column.
        if (ctrl || rowSelect_) {
            row = g->fixedRows();
            col = visibleCol();
        } else {
            // Starting one column before the first body column makes that column the first
            // candidate.
            col = nextVisibleCol(g->fixedCols() - 1, +1);
        }
        break;
    case Qt::Key_End:
        if (ctrl || rowSelect_) {
            row = g->rowCount() - 1;
            col = visibleCol();
        } else {
            // Starting past the last column makes colCount() - 1 the first candidate, scanning
            // leftwards.
            col = nextVisibleCol(g->colCount(), -1);
        }
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!tabNavigation_ || (modifiers & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        // Shift+Tab counts as Backtab.
        col = nextVisibleCol(col, key == Qt::Key_Backtab || shift ? -1 : +1);
        break;
    default:
        return false;
    }
    if (col < 0)
        col = g->col(); // no visible column further on: stay
    // Page keys past either end land on the first or last body row: body rows 1..10, at row 3,
    // with a 20-row page, give -17, clamped to 1.
    row = std::clamp(row, g->fixedRows(), g->rowCount() - 1);
    // selectCell may still refuse the move; the key is consumed either way.
    if (col != g->col() || row != g->row())
        moveTo(col, row);
    return true;
}

// ---------------------------------------------------------------- keys

bool GridView::passKey(QChar& ch) {
    // keyPress may replace the character or refuse it, and setting it to null also refuses it.
    // Without a handler every character passes.
    if (!keyPress)
        return true;
    return keyPress(ch) && !ch.isNull();
}

// Editing needs a grid, editing enabled and single-cell selection.
bool GridView::canEdit() const { return grid() && editingEnabled_ && !rowSelect_; }

// Each character is filtered on its own; the first one that passes opens the editor, and typeChar
// inserts it. A character is dropped when the editor cannot open.
void GridView::typeText(const QString& text) {
    for (QChar ch : text) {
        if (!passKey(ch))
            continue;
        if (!editing_ && !showEditor())
            continue;
        editor_->typeChar(ch);
    }
}

bool GridView::event(QEvent* event) {
    // Tab belongs to the grid while tab navigation is on; without this it would move the focus.
    if (event->type() == QEvent::KeyPress && tabNavigation_) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if ((ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) &&
            !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Handled here, before QWidget::event turns Tab into a focus move.
            keyPressEvent(ke);
            return true;
        }
    }
    return QTableView::event(event);
}

void GridView::keyPressEvent(QKeyEvent* event) {
    if (!grid()) {
        event->ignore();
        return;
    }
    if (editing_) {
        // The focus came back to the grid while the editor stays open (a refused move).
        editor_->setFocus(Qt::OtherFocusReason);
        // The editor's filter passes the event to editorKey, as for keys typed in the editor
        // itself.
        QApplication::sendEvent(editor_, event);
        event->accept();
        return;
    }
    const int key = event->key();
    const auto modifiers = event->modifiers();
    // keyDown sees every key first and may consume it.
    if (keyDown && keyDown(key, modifiers)) {
        event->accept();
        return;
    }
    if (navigate(key, modifiers)) {
        event->accept();
        return;
    }
    switch (key) {
    case Qt::Key_F2:
        if (showEditor()) {
            event->accept();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter goes through keyPress as a carriage return; the editor opens only if the character
        // comes back unchanged.
        QChar ch = u'\r';
        if (passKey(ch) && ch == u'\r' && canEdit())
            showEditor();
        event->accept();
        return;
    }
    case Qt::Key_Backspace: {
        QChar ch = u'\b';
        // Backspace opens the editor and passes the backspace to typeChar.
        if (passKey(ch) && showEditor())
            editor_->typeChar(ch);
        event->accept();
        return;
    }
    default:
        break;
    }
    // Any other printable text without Ctrl, Alt or Meta starts editing with that text.
    const QString text = event->text();
    if (!text.isEmpty() && text[0].isPrint() &&
        !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        typeText(text);
        event->accept();
        return;
    }
    // Unhandled keys are ignored, so they reach the parent window.
    event->ignore();
}

// Keys typed while the editor is open; true stops the editor from seeing the key. Up, Down and the
// page keys move the current cell, which closes the editor through gridCurrentChanged; Left and
// Right are left to the editor.
bool GridView::editorKey(QKeyEvent* event) {
    const int key = event->key();
    const auto modifiers = event->modifiers();
    if (keyDown && keyDown(key, modifiers))
        return true;
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (modifiers & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        // Without tab navigation, Tab leaves the grid: the editor closes and the focus moves to
        // the next or previous widget.
        if (!tabNavigation_) {
            const bool forward = key == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier);
            hideEditor();
            focusNextPrevChild(forward);
            return true;
        }
        navigate(key, modifiers);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        navigate(key, modifiers);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        QChar ch = u'\r';
        // Enter closes the editor and keeps its text, unless keyPress refused the key or replaced
        // it.
        if (passKey(ch) && ch == u'\r')
            hideEditor();
        return true;
    }
    case Qt::Key_Escape:
        // Escape puts back the text from before editing.
        cancelEditor();
        return true;
    case Qt::Key_Backspace: {
        QChar ch = u'\b';
        if (!passKey(ch))
            return true;
        editor_->typeChar(ch);
        return true;
    }
    default:
        break;
    }
    const QString text = event->text();
    if (!text.isEmpty() && text[0].isPrint() &&
        !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        // Printable keys go through typeText, so keyPress filters them here as well.
        typeText(text);
        return true;
    }
    // Other keys, such as Left, Right and Delete, reach the editor as usual.
    return false;
}

void GridView::keyReleaseEvent(QKeyEvent* event) {
    // keyUp hears every release; the base class still handles it afterwards.
    if (keyUp)
        keyUp(event->key(), event->modifiers());
    QTableView::keyReleaseEvent(event);
}

void GridView::inputMethodEvent(QInputMethodEvent* event) {
    // Committed input-method text is typed like keys; preedit text is not shown.
    typeText(event->commitString());
    event->accept();
}

bool GridView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_) {
        if (event->type() == QEvent::KeyPress)
            return editorKey(static_cast<QKeyEvent*>(event));
        // Releases in the editor reach keyUp here; the viewport filter below stops them from
        // arriving again through keyReleaseEvent.
        if (event->type() == QEvent::KeyRelease && keyUp) {
            auto* ke = static_cast<QKeyEvent*>(event);
            keyUp(ke->key(), ke->modifiers());
        }
        return false;
    }
    if (watched == viewport() && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        // Keys reach the viewport only from the editor, which has already had them (and shown
        // them to keyDown / keyUp). They stop here instead of reaching the grid a second time.
        event->accept();
        return true;
    }
    if (watched == corner_ && grid()) {
        switch (event->type()) {
        case QEvent::Paint: {
            QPainter painter(corner_);
            paintCorner(painter);
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* me = static_cast<QMouseEvent*>(event);
            const QPoint pos = me->position().toPoint();
            const StringGrid* g = grid();
            int row = -1, col = -1;
            // The same hit tests as GridHeader::cellAt, in the corner button's own coordinates.
            for (int r = 0, y = 0; r < g->fixedRows() && row < 0; ++r) {
                y += g->rowHeight(r) + 1;
                if (pos.y() < y)
                    row = r;
            }
            for (int c = 0, x = 0; c < g->fixedCols() && col < 0; ++c) {
                if (g->isColHidden(c))
                    continue;
                x += shownColWidth(c) + 1;
                if (pos.x() < x)
                    col = c;
            }
            if (row >= 0 && col >= 0) {
                if (event->type() == QEvent::MouseButtonPress)
                    headerPressed(col, row, me->button());
                else if (doubleClicked)
                    doubleClicked(col, row);
            }
            // Presses are swallowed even outside any cell, so the button's own behaviour never
            // runs.
            return true;
        }
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            return true;
        default:
            break;
        }
    }
    return QTableView::eventFilter(watched, event);
}

// ---------------------------------------------------------------- mouse

void GridView::mousePressEvent(QMouseEvent* event) {
    StringGrid* g = grid();
    event->accept();
    if (!g)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    // A click on empty space past the last row or column takes the focus, unless an editor is
    // open, which keeps it.
    if (!index.isValid()) {
        if (!editing_)
            setFocus(Qt::MouseFocusReason);
        return;
    }
    const int col = index.column() + g->fixedCols();
    const int row = index.row() + g->fixedRows();
    // A left click on the current cell opens the editor; on another cell it moves through moveTo,
    // so selectCell can refuse. Other buttons never move the cell.
    if (event->button() == Qt::LeftButton) {
        if (col == g->col() && row == g->row()) {
            if (!editing_ && canEdit())
                showEditor();
        } else {
            moveTo(col, row);
        }
    }
    // The focus goes to the editor when one is open, for example after a refused move.
    if (editing_)
        editor_->setFocus(Qt::MouseFocusReason);
    else
        setFocus(Qt::MouseFocusReason);
    // mouseDown hears of every press on a body cell, after any move.
    if (mouseDown)
        mouseDown(col, row, event->button());
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    const StringGrid* g = grid();
    const QModelIndex index = indexAt(event->position().toPoint());
    // A double click neither moves nor edits; it only reaches doubleClicked.
    if (g && index.isValid() && doubleClicked)
        doubleClicked(index.column() + g->fixedCols(), index.row() + g->fixedRows());
}

// Accepting without calling the base class keeps drag selection out.
void GridView::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

void GridView::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void GridView::headerPressed(int col, int row, Qt::MouseButton button) {
    // Fixed cells are never current; the window decides what a press on them means.
    if (editing_)
        editor_->setFocus(Qt::MouseFocusReason);
    else
        setFocus(Qt::MouseFocusReason);
    if (mouseDown)
        mouseDown(col, row, button);
}

void GridView::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    // A focus returning to the view is passed on to an open editor.
    if (editing_)
        editor_->setFocus(event->reason());
    // The focus frame depends on focus, so everything repaints.
    repaintAll();
}

void GridView::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    repaintAll();
}

void GridView::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The editor follows the grid's font; under fitHeadings_ the column widths depend on the
        // font too.
        editor_->setFont(font());
        if (fitHeadings_)
            applySizes();
        repaintAll();
    } else if (event->type() == QEvent::PaletteChange) {
        repaintAll();
    }
}

// ---------------------------------------------------------------- editing

bool GridView::showEditor() {
    // Opens the editor on the current cell; returns true when an editor is open afterwards.
    StringGrid* g = grid();
    if (editing_)
        return true;
    if (!canEdit() || !isVisibleCell(g->col(), g->row()))
        return false;
    const int col = g->col(), row = g->row();
    editCol_ = col;
    editRow_ = row;
    // Kept for cancelEditor.
    textBeforeEdit_ = g->cell(col, row);
    // setEditMask() refits the editor's old text: start from none, so nothing is lost in between.
    editor_->setEditMask(QString());
    editor_->setMaskedText(textBeforeEdit_);
    editor_->setEditMask(editorMask(col, textBeforeEdit_));
    editing_ = true;
    // The cell holds what the editor holds, blanks of the mask included, from the start.
    const QString text = editor_->maskedText();
    // A mask with blanks can turn the stored text into a longer one; that text is written to the
    // grid before any key is typed.
    if (text != textBeforeEdit_) {
        writingFromEditor_ = true;
        g->setCell(col, row, text);
        writingFromEditor_ = false;
    }
    // Scrolled before placeEditor, so the geometry comes from the cell's final position.
    scrollTo(model_->index(row - g->fixedRows(), col - g->fixedCols()));
    editor_->setFont(font());
    placeEditor();
    editor_->show();
    editor_->raise();
    editor_->selectAll();
    editor_->setFocus(Qt::OtherFocusReason);
    // editStarted runs once the editor is visible and focused.
    if (editStarted)
        editStarted(col, row);
    return true;
}

void GridView::hideEditor() {
    if (!editing_)
        return;
    editing_ = false;
    // Read before hide(), which moves the focus away from the editor.
    const bool hadFocus = editor_->hasFocus() || QApplication::focusWidget() == editor_;
    editor_->hide();
    // Only an editor that had the focus hands it back to the grid, so closing from another
    // widget's action does not take its focus.
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    if (grid())
        invalidateCell(editCol_, editRow_);
    editCol_ = editRow_ = -1;
}

void GridView::cancelEditor() {
    if (!editing_)
        return;
    StringGrid* g = grid();
    const int col = editCol_, row = editRow_;
    const QString before = textBeforeEdit_;
    // Only a changed cell is written back, and editTextChanged hears of the restore as of any
    // edit.
    if (g && g->cell(col, row) != before) {
        // The editor is updated directly because the write below is flagged as the editor's own,
        // which gridCellChanged skips.
        showInEditor(before);
        writingFromEditor_ = true;
        g->setCell(col, row, before);
        writingFromEditor_ = false;
        if (editTextChanged)
            editTextChanged(col, row, before);
    }
    hideEditor();
}

void GridView::editorEdited(const QString& text) {
    StringGrid* g = grid();
    if (!editing_ || !g)
        return;
    const int col = editCol_, row = editRow_;
    // Flagged so that gridCellChanged does not write the same text back into the editor.
    writingFromEditor_ = true;
    g->setCell(col, row, text);
    writingFromEditor_ = false;
    if (editTextChanged)
        editTextChanged(col, row, text);
}

void GridView::placeEditor() {
    const StringGrid* g = grid();
    if (!editing_ || !g)
        return;
    // visualRect is in viewport coordinates, which the editor, a child of the viewport, uses.
    editor_->setGeometry(visualRect(model_->index(editRow_ - g->fixedRows(), editCol_ - g->fixedCols())));
}

// ---------------------------------------------------------------- geometry and painting

QRect GridView::cellRect(int col, int row) const {
    // Gives a grid cell's rect in the view's own coordinates. Body cells are placed from the
    // header section positions; fixed cells are placed by summing the fixed sizes from 0 inside
    // the corner or the header viewport. The rect is empty for hidden or outside cells, and when
    // the corner button is missing.
    const StringGrid* g = grid();
    if (!g || col < 0 || col >= g->colCount() || row < 0 || row >= g->rowCount() || g->isColHidden(col))
        return {};
    const bool fixedRow = row < g->fixedRows();
    const bool fixedCol = col < g->fixedCols();
    int x = 0, y = 0;
    const QWidget* area = viewport();
    if (fixedCol) {
        for (int c = 0; c < col; ++c)
            if (!g->isColHidden(c))
                x += shownColWidth(c) + 1;
    } else {
        x = hHeader_->sectionViewportPosition(col - g->fixedCols());
    }
    if (fixedRow) {
        for (int r = 0; r < row; ++r)
            y += g->rowHeight(r) + 1;
    } else {
        y = vHeader_->sectionViewportPosition(row - g->fixedRows());
    }
    if (fixedRow && fixedCol)
        area = corner_;
    else if (fixedRow)
        area = hHeader_->viewport();
    else if (fixedCol)
        area = vHeader_->viewport();
    if (!area)
        return {};
    const QPoint origin = area->mapTo(this, QPoint(0, 0));
    return QRect(origin + QPoint(x, y), QSize(shownColWidth(col), g->rowHeight(row)));
}

void GridView::invalidateCell(int col, int row) {
    const StringGrid* g = grid();
    if (!g)
        return;
    // Fixed cells are spread over the headers and the corner, so repaintAll covers them.
    if (row < g->fixedRows() || col < g->fixedCols()) {
        repaintAll();
        if (row < g->fixedRows())
            hHeader_->viewport()->update();
        return;
    }
    viewport()->update(visualRect(model_->index(row - g->fixedRows(), col - g->fixedCols())));
}

void GridView::invalidateRow(int row) {
    const StringGrid* g = grid();
    if (!g)
        return;
    if (row < g->fixedRows()) {
        hHeader_->viewport()->update();
        if (corner_)
            corner_->update();
        return;
    }
    const int section = row - g->fixedRows();
    // The whole row of the body and its section of the vertical header are updated.
    viewport()->update(QRect(0, rowViewportPosition(section), viewport()->width(), rowHeight(section)));
    vHeader_->viewport()->update(
        QRect(0, vHeader_->sectionViewportPosition(section), vHeader_->width(), vHeader_->sectionSize(section)));
}

void GridView::repaintAll() {
    viewport()->update();
    vHeader_->viewport()->update();
    hHeader_->viewport()->update();
    if (corner_)
        corner_->update();
}

// Builds the state for drawing: fixed cells are never selected or focused; with rowSelect_ every
// cell of the current row is selected; the focus frame needs keyboard focus in the grid or in its
// editor.
void GridView::paintCell(QPainter& painter, int col, int row, const QRect& rect) const {
    const StringGrid* g = grid();
    CellState state;
    state.fixed = col < g->fixedCols() || row < g->fixedRows();
    if (!state.fixed) {
        const bool current = col == g->col() && row == g->row();
        state.selected = rowSelect_ ? row == g->row() : current;
        state.focused = current && (hasFocus() || (editing_ && editor_->hasFocus()));
    }
    painter.save();
    painter.setFont(font());
    // A drawCell hook replaces the default look entirely; the painter is saved and restored around
    // it either way.
    if (drawCell)
        drawCell(painter, col, row, rect, state);
    else
        paintDefaultCell(painter, col, row, rect, state);
    painter.restore();
}

void GridView::paintFixedCell(QPainter& painter, int col, int row, const QRect& rect) const {
    // The grid lines right of and below the cell first, so an owner-drawn heading may draw on them.
    painter.save();
    painter.setPen(palette().color(QPalette::Shadow));
    painter.drawLine(rect.right() + 1, rect.top(), rect.right() + 1, rect.bottom() + 1);
    painter.drawLine(rect.left(), rect.bottom() + 1, rect.right() + 1, rect.bottom() + 1);
    painter.restore();
    paintCell(painter, col, row, rect);
}

void GridView::paintCorner(QPainter& painter) const {
    const StringGrid* g = grid();
    // The corner is first filled with the button colour, so the area past the last fixed cell
    // matches the headings.
    painter.fillRect(corner_->rect(), palette().button());
    int y = 0;
    for (int r = 0; r < g->fixedRows(); ++r) {
        int x = 0;
        for (int c = 0; c < g->fixedCols(); ++c) {
            if (g->isColHidden(c))
                continue;
            const QRect cell(x, y, shownColWidth(c), g->rowHeight(r));
            paintFixedCell(painter, c, r, cell);
            x += cell.width() + 1;
        }
        y += g->rowHeight(r) + 1;
    }
}

void GridView::paintDefaultCell(QPainter& painter, int col, int row, const QRect& rect, CellState state) const {
    const StringGrid* g = grid();
    if (!g)
        return;
    const QPalette& pal = palette();
    QColor textColor;
    // Fixed cells are drawn as a raised bevel: light top and left edges, dark bottom and right
    // edges.
    if (state.fixed) {
        painter.fillRect(rect, pal.button());
        painter.setPen(pal.color(QPalette::Light));
        painter.drawLine(rect.topLeft(), rect.topRight());
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
        painter.setPen(pal.color(QPalette::Dark));
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        painter.drawLine(rect.topRight(), rect.bottomRight());
        textColor = pal.color(QPalette::ButtonText);
    } else if (state.selected) {
        painter.fillRect(rect, pal.highlight());
        textColor = pal.color(QPalette::HighlightedText);
    } else {
        painter.fillRect(rect, pal.base());
        textColor = pal.color(QPalette::Text);
    }
    painter.setPen(textColor);
    // The text starts 2 pixels in from the left and the top, matching the 4 pixels shownColWidth
    // adds for headings.
    painter.drawText(rect.adjusted(2, 2, -1, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, g->cell(col, row));
    if (state.focused) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect;
        // The focus frame is told the background it sits on, so the style can draw it over the
        // highlight as well as over the base colour.
        option.backgroundColor = state.selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

} // namespace torgal
