#include "sheet/ui/eventList.h"

#include "ui_eventList.h"

#include "data/guarded.h"
#include "platform/grid_view.h"
#include "sheet/ui/EventOpt.h"
#include "sheet/ui/Password.h"

#include <QScrollBar>

namespace torgal {

TfmEventList::TfmEventList(Services& services, EventOptions& options, QWidget* parent)
    : QDialog(parent), grid(3, 2, 0, 1), ui(std::make_unique<Ui::TfmEventList>()), services_(services),
      options_(options) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    SetupJournalGrid(grid);
    StringGrid1 = new GridView(&grid, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setEditingEnabled(false);
    StringGrid1->setRowSelect(true);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Room for the three columns, their grid lines and the scroll bar; about fifteen rows.
    int width = 2 * StringGrid1->frameWidth() + StringGrid1->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < grid.colCount(); ++c)
        width += grid.colWidth(c) + 1;
    StringGrid1->setFixedSize(width, 16 * (grid.defaultRowHeight() + 1) + 2 * StringGrid1->frameWidth());
    ui->gridLayout->addWidget(StringGrid1);
    setTabOrder(StringGrid1, ui->Button1);

    connect(ui->Button1, &QPushButton::clicked, this, &TfmEventList::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TfmEventList::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TfmEventList::Button3Click);
}

TfmEventList::~TfmEventList() = default;

void TfmEventList::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TfmEventList::FormActivate() {
    guarded(services_.dialogs, [&] { LoadJournal(services_.locations, grid); });
    StringGrid1->setFocus();
    StringGrid1->viewport()->update();
}

void TfmEventList::Button1Click() {
    if (!options_window_)
        options_window_ = new TfmEventOpt(services_, options_, this);
    options_window_->exec();
}

void TfmEventList::Button2Click() {
    guarded(services_.dialogs, [&] {
        ClearJournal(services_.locations);
        grid.beginUpdate();
        grid.setRowCount(2);
        grid.setCell(0, 1, QString());
        grid.setCell(1, 1, QString());
        grid.setCell(2, 1, QString());
        grid.endUpdate();
    });
}

void TfmEventList::Button3Click() { close(); }

void openJournal(Services& services, EventOptions& options, QWidget* mainWindow) {
    guarded(services.dialogs, [&] {
        if (!askPassword(services, mainWindow))
            return;
        TfmEventList* viewer =
            mainWindow ? mainWindow->findChild<TfmEventList*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
        if (!viewer)
            viewer = new TfmEventList(services, options, mainWindow);
        if (mainWindow) {
            viewer->exec();
        } else {
            // Without a main window to own it, the viewer lives for this showing only.
            std::unique_ptr<TfmEventList> owned(viewer);
            owned->exec();
        }
    });
}

} // namespace torgal
