#include "sheet/ui/Password.h"

#include "ui_Password.h"

#include "data/guarded.h"
#include "platform/help.h"
#include "sheet/password.h"

namespace torgal {

TPasswordDlg::TPasswordDlg(Services& services, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TPasswordDlg>()), services_(services) {
    ui->setupUi(this);
    installHelpKey(this, helpctx::Parameters);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    connect(ui->OKBtn, &QPushButton::clicked, this, &TPasswordDlg::OKBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TPasswordDlg::~TPasswordDlg() = default;

void TPasswordDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TPasswordDlg::FormActivate() {
    ui->Password->clear();
    ui->Password->setFocus();
    guarded(services_.dialogs, [&] { stored_ = password::readStored(services_.locations); });
}

void TPasswordDlg::OKBtnClick() {
    const QString typed = ui->Password->text();
    bool right = false;
    if (!guarded(services_.dialogs, [&] { right = password::verify(stored_, typed); }))
        return;
    if (!right) {
        services_.dialogs.error(QStringLiteral("Пароль неверный!"));
        ui->Password->setFocus();
        return;
    }
    // The password was right: a clear text left by older versions is hashed now. A file that
    // cannot be written is reported but does not lock the seller out.
    if (password::isLegacy(stored_))
        guarded(services_.dialogs, [&] { password::upgrade(services_.locations, typed); });
    accept();
}

bool askPassword(Services& services, QWidget* owner) {
    TPasswordDlg dlg(services, owner);
    return dlg.exec() == QDialog::Accepted;
}

} // namespace torgal
