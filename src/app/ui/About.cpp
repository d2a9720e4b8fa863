/*
 * Shows the about dialog as a modeless child of the main window, reused on each call, and closes
 * it as soon as another window becomes active.
 */
#include "app/ui/About.h"

#include "platform/resources.h"
#include "platform/tray_icon.h"
#include "ui_About.h"

#include <QEvent>
#include <QPushButton>

namespace torgal {

TfmAbout* TfmAbout::showAbout(QWidget* mainWindow) {
    // Only direct children are searched. With no main window, each call makes a new dialog that
    // has no parent.
    TfmAbout* about = mainWindow ? mainWindow->findChild<TfmAbout*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!about)
        about = new TfmAbout(mainWindow);
    about->show();
    about->raise();
    about->activateWindow();
    return about;
}

TfmAbout::TfmAbout(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TfmAbout>()) {
    initResources();
    ui_->setupUi(this);
    setModal(false);
    setWindowIcon(applicationIcon());
    // A fixed little window without the help button some window managers add to dialogs.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    connect(ui_->OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

TfmAbout::~TfmAbout() = default;

bool TfmAbout::event(QEvent* e) {
    // Window activation and deactivation drive the two Form handlers, and each event still goes on
    // to QDialog.
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    else if (e->type() == QEvent::WindowDeactivate)
        FormDeactivate();
    return QDialog::event(e);
}

// The product name is set again on each activation, over whatever the form's label holds.
void TfmAbout::FormActivate() { ui_->ProductName->setText(QStringLiteral("Торгаль")); }

void TfmAbout::FormDeactivate() {
    if (isVisible())
        close();
}

} // namespace torgal
