/*
 * Adapts a StringGrid to Qt's table model by subtracting the fixed counts from every index. It
 * turns each grid notification into the matching model signal and then forwards it to the owning
 * GridView. Insertions and removals pair the grid's about-to and done calls with Qt's begin and
 * end calls, so the grid must report both halves in that order. When the grid is destroyed first,
 * the model drops its pointer and reports zero rows and columns from then on.
 */
#include "platform/grid_model.h"

#include "platform/grid_view.h"

namespace torgal {

// The view is the QObject parent; registering as an observer starts the notifications at once.
GridModel::GridModel(StringGrid* grid, GridView* view) : QAbstractTableModel(view), grid_(grid), view_(view) {
    if (grid_)
        grid_->addObserver(this);
}

GridModel::~GridModel() {
    if (grid_)
        grid_->removeObserver(this);
}

int GridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !grid_)
        return 0;
    return grid_->rowCount() - grid_->fixedRows();
}

int GridModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !grid_)
        return 0;
    return grid_->colCount() - grid_->fixedCols();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!grid_ || !index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return grid_->cell(index.column() + grid_->fixedCols(), index.row() + grid_->fixedRows());
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    // Editing goes through GridView's own editor, never through Qt's item editing.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void GridModel::cellChanged(int col, int row) {
    // Fixed cells have no model index: a change in the heading row gives r < 0, so only the view
    // is told, and it repaints its headers.
    const int c = col - grid_->fixedCols(), r = row - grid_->fixedRows();
    if (c >= 0 && r >= 0) {
        const QModelIndex i = index(r, c);
        emit dataChanged(i, i, {Qt::DisplayRole});
    }
    view_->gridCellChanged(col, row);
}

void GridModel::rowsChanged(int first, int last) {
    // Clipped to the non-fixed rows: with one fixed row, grid rows 0..3 become model rows 0..2.
    const int f = std::max(0, first - grid_->fixedRows()), l = last - grid_->fixedRows();
    if (l >= f && columnCount() > 0)
        emit dataChanged(index(f, 0), index(l, columnCount() - 1), {Qt::DisplayRole});
    view_->gridRowsChanged(first, last);
}

void GridModel::rowsAboutToBeInserted(int first, int count) {
    const int f = first - grid_->fixedRows();
    // The grid reports inserts inside the fixed rows as a reset, so first is at least fixedRows()
    // here; with one fixed row, inserting 2 rows at grid row 3 begins model rows 2..3.
    beginInsertRows({}, f, f + count - 1);
}

void GridModel::rowsInserted(int, int) {
    endInsertRows();
    view_->gridRowsMoved();
}

void GridModel::rowsAboutToBeRemoved(int first, int count) {
    const int f = first - grid_->fixedRows();
    beginRemoveRows({}, f, f + count - 1);
}

void GridModel::rowsRemoved(int, int) {
    endRemoveRows();
    view_->gridRowsMoved();
}

void GridModel::aboutToReset() { beginResetModel(); }

void GridModel::resetDone() {
    endResetModel();
    view_->gridReset();
}

void GridModel::colWidthChanged(int col) { view_->gridColWidthChanged(col); }

void GridModel::rowHeightChanged(int row) { view_->gridRowHeightChanged(row); }

void GridModel::currentChanged(int oldCol, int oldRow) { view_->gridCurrentChanged(oldCol, oldRow); }

// The reset brackets the pointer change, so Qt sees the counts drop to zero, which rowCount and
// columnCount return without a grid.
void GridModel::gridDestroyed() {
    beginResetModel();
    grid_ = nullptr;
    endResetModel();
    view_->gridReset();
}

} // namespace torgal
