#pragma once
// GridModel: the Qt item model over a StringGrid, used by GridView. Model rows and columns are the
// grid's non-fixed rows and columns (model row 0 is grid row fixedRows()); the fixed cells are
// painted by GridView's headers. No item objects: data() reads the grid's texts directly.

#include "data/string_grid.h"

#include <QAbstractTableModel>

namespace torgal {

class GridView;

class GridModel : public QAbstractTableModel, private StringGridObserver {
    Q_OBJECT
public:
    GridModel(StringGrid* grid, GridView* view);
    ~GridModel() override;

    StringGrid* grid() const { return grid_; }
    int fixedRows() const { return grid_ ? grid_->fixedRows() : 0; }
    int fixedCols() const { return grid_ ? grid_->fixedCols() : 0; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void cellChanged(int col, int row) override;
    void rowsChanged(int first, int last) override;
    void rowsAboutToBeInserted(int first, int count) override;
    void rowsInserted(int first, int count) override;
    void rowsAboutToBeRemoved(int first, int count) override;
    void rowsRemoved(int first, int count) override;
    void aboutToReset() override;
    void resetDone() override;
    void colWidthChanged(int col) override;
    void rowHeightChanged(int row) override;
    void currentChanged(int oldCol, int oldRow) override;
    void gridDestroyed() override;

    StringGrid* grid_;
    GridView* view_;
};

} // namespace torgal
