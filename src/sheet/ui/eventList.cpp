/*
 * Dialog for viewing the journal in a three-column, row-selecting, read-only grid that is reloaded
 * each time the dialog is shown. One button opens the journal options dialog, one empties both the
 * journal and the grid, and one closes. openJournal asks for the password first, then shows
 * modally the viewer the main window already owns, or a new one.
 */
#include "sheet/ui/eventList.h"

#include "ui_eventList.h"

#include "data/guarded.h"
#include "platform/grid_view.h"
#include "platform/help.h"
#include "sheet/ui/EventOpt.h"
#include "sheet/ui/Password.h"

#include <QScrollBar>

namespace torgal {

TfmEventList::TfmEventList(Services& services, EventOptions& options, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfmEventList>()), grid_(3, 2, 0, 1), services_(services),
      options_(options) {
    ui->setupUi(this);
    installHelpKey(this, helpctx::Journal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    SetupJournalGrid(grid_);
    view_ = std::make_unique<GridView>(&grid_, this);
    view_->setObjectName(QStringLiteral("StringGrid1"));
    view_->setEditingEnabled(false);
    view_->setRowSelect(true);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Room for the three columns, their grid lines and the scroll bar; about fifteen rows.
    int width = 2 * view_->frameWidth() + view_->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < grid_.colCount(); ++c)
        width += grid_.colWidth(c) + 1;
    view_->setFixedSize(width, 16 * (grid_.defaultRowHeight() + 1) + 2 * view_->frameWidth());
    ui->gridLayout->addWidget(view_.get());
    setTabOrder(view_.get(), ui->Button1);

    connect(ui->Button1, &QPushButton::clicked, this, &TfmEventList::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TfmEventList::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TfmEventList::Button3Click);
}

TfmEventList::~TfmEventList() = default;

void TfmEventList::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The base handler runs first and the journal is reloaded after it, so every showing reflects
    // the current journal, not just the first.
    FormActivate();
}

void TfmEventList::FormActivate() {
    guarded(services_.dialogs, [&] { LoadJournal(services_.locations, grid_); });
    view_->setFocus();
    view_->viewport()->update();
}

void TfmEventList::Button1Click() {
    // The options dialog is made on the first click, parented to this viewer and reused on later
    // clicks.
    if (!options_window_)
        options_window_ = new TfmEventOpt(services_, options_, this);
    options_window_->exec();
}

void TfmEventList::Button2Click() {
    guarded(services_.dialogs, [&] {
        ClearJournal(services_.locations);
        grid_.beginUpdate();
        // After the journal is cleared, the grid keeps just two rows: row 0 is left as it was and
        // all three cells of row 1 are emptied.
        grid_.setRowCount(2);
        grid_.setCell(0, 1, QString());
        grid_.setCell(1, 1, QString());
        grid_.setCell(2, 1, QString());
        grid_.endUpdate();
    });
}

void TfmEventList::Button3Click() { close(); }

void openJournal(Services& services, EventOptions& options, QWidget* mainWindow) {
    guarded(services.dialogs, [&] {
        // A refused password ends the command before any viewer is found or made.
        if (!askPassword(services, mainWindow))
            return;
        // Only a direct child of the main window is reused, so repeated calls show one dialog
        // instead of adding a new one each time.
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
