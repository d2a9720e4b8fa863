#pragma once
// TPasswordDlg, "Ввод пароля": asks for the seller's password before the parameters and the
// journal viewer open. See sheet/password.h for how the password is stored.

#include "data/services.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TPasswordDlg;
}

namespace torgal {

class TPasswordDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPasswordDlg(Services& services, QWidget* parent = nullptr);
    ~TPasswordDlg() override;

    // Activation: clears and focuses the field, reads the stored password.
    void FormActivate();
    // "OK": closes with Accepted when the typed text is the password (a clear-text value of older
    // versions is then replaced by its hash); otherwise "Пароль неверный!" and the dialog stays.
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TPasswordDlg> ui;
    Services& services_;
    QString stored_;
};

// Shows the password dialog modally, centred on `owner`; true when it closed with OK.
bool askPassword(Services& services, QWidget* owner);

} // namespace torgal
