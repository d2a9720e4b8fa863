#pragma once
// TfmEventList, "Журнал": the journal of the current base, read-only, with the options window
// ("На&стройка...") and the clearing of the journal ("О&чистить", at once, without a question).

#include "data/services.h"
#include "data/string_grid.h"
#include "sheet/journal.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TfmEventList;
}

namespace torgal {

class GridView;
class TfmEventOpt;

class TfmEventList : public QDialog {
    Q_OBJECT
public:
    TfmEventList(Services& services, EventOptions& options, QWidget* parent = nullptr);
    ~TfmEventList() override;

    // Activation: fills the grid from SPR3.DBF.
    void FormActivate();
    void Button1Click(); // "На&стройка...": the options window, modal (made on first use)
    void Button2Click(); // "О&чистить"
    void Button3Click(); // "З&акрыть"

    const StringGrid& grid() const { return grid_; }
    GridView* StringGrid1() const { return view_.get(); }

    // The options window once it was made (a child of this window).
    TfmEventOpt* optionsWindow() const { return options_window_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TfmEventList> ui;
    StringGrid grid_;
    std::unique_ptr<GridView> view_; // after the grid it shows, so it goes first
    Services& services_;
    EventOptions& options_;
    TfmEventOpt* options_window_ = nullptr;
};

// The main window's "Ж&урнал...": the password dialog first; when it returns OK the journal
// viewer is shown modally. The viewer is made on first use as a child of `mainWindow` and kept
// (found again among its children), so it lives as long as the main window. Errors are reported
// through the dialogs; nothing throws.
void openJournal(Services& services, EventOptions& options, QWidget* mainWindow);

} // namespace torgal
