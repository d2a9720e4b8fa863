#pragma once
// TfmEventOpt, "Регистрация событий": the journal options and the retention period.
//
// The check list shows and changes the EventOptions in force directly, so a tick takes effect at
// once; "О&тмена" only skips writing the file, and the next showing reads the file again.

#include "data/services.h"
#include "sheet/journal.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TfmEventOpt;
}

namespace torgal {

class TfmEventOpt : public QDialog {
    Q_OBJECT
public:
    TfmEventOpt(Services& services, EventOptions& options, QWidget* parent = nullptr);
    ~TfmEventOpt() override;

    // Activation: reads the options again when the program file exists, shows them, focuses the
    // list and marks the window to save on closing.
    void FormActivate();
    void Button1Click(); // "П&ринять": close, saving
    void Button2Click(); // "О&тмена": close without saving

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    std::unique_ptr<Ui::TfmEventOpt> ui;

    void showOptions();

    Services& services_;
    EventOptions& options_;
    bool saveOnClose_ = true;
    bool filling_ = false;
};

} // namespace torgal
