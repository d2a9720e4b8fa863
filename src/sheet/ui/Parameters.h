#pragma once
// TForm4, "Параметры...": the bottle price, the crates that should remain and the salary
// percentage of the current base, and the program-wide settings (autosave interval, the start
// chooser, printing of zero values, the password).
//
// A new dialog is made for every opening (openParameters below). Every way of closing passes
// closeEvent(): "П&рименить", the close box and Esc answered with OK save first and the dialog
// stays open when the save fails; "О&тмена" closes without saving.

#include "data/services.h"
#include "sheet/journal.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TForm4;
}

class QAction;

namespace torgal {

class TForm4 : public QDialog {
    Q_OBJECT
public:
    // FormCreate: reads the base values (creating the base file with them when it is missing)
    // and the program-wide settings. Throws FileError when the base file cannot be created.
    explicit TForm4(Services& services, QWidget* parent = nullptr);
    ~TForm4() override;

    // Called after a closing that saved, with the interval re-read from the program file.
    std::function<void(int minutes)> onIntervalChanged;
    // false when the dialog is shown, true when it closes: the main window's autosave timer.
    std::function<void(bool on)> setAutosaveEnabled;
    // "Пу&бликация...": the publishing settings of the base, over this dialog. The button is
    // hidden while it is empty.
    std::function<void(QWidget* parent)> openPublishing;
    void setOpenPublishing(std::function<void(QWidget* parent)> open);

    // Writes every field; false (after "Ошибка при вводе символа!") when a value is no number.
    bool Save();
    void Button1Click(); // "П&ароль...": a new password
    void Button2Click(); // "П&рименить": close, saving
    void Button3Click(); // "О&тмена": close without saving
    void Button4Click(); // "Пу&бликация..."
    void NExitClick();   // Esc: ask whether to save, close on OK

    // The password the dialog holds (a hash, or an older clear text).
    const QString& password() const { return password_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    std::unique_ptr<Ui::TForm4> ui;
    QAction* NExit = nullptr;

    bool saveAndApply();

    Services& services_;
    bool saveOnClose_ = true;
    QString password_;
};

// The main window's "Па&раметры..." (Ctrl+F5, toolbar "Параметры"): the password dialog first;
// when it returns OK a new TForm4 is shown modally between the journal entries "Открыты
// параметры" and "Закрыты параметры". Errors are reported through the dialogs; nothing throws.
void openParameters(Services& services, const EventOptions& options, QWidget* mainWindow,
                    std::function<void(int minutes)> onIntervalChanged, std::function<void(bool on)> setAutosaveEnabled,
                    std::function<void(QWidget* parent)> openPublishing = {});

} // namespace torgal
