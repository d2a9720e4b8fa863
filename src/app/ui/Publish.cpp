/*
 * Edits the base's publish settings, starting from the stored database and point. Button1 tests a
 * connection with the fields' current values without storing them. Button2 stores the values, then
 * calls onSaved and closes, but only when storing did not throw.
 */
#include "app/ui/Publish.h"

#include "ui_Publish.h"

#include "data/guarded.h"
#include "points/publish.h"

#include <QApplication>
#include <QCursor>

namespace torgal {

namespace {

points::PublishSettings fieldsOf(const Ui::TfmPublish& ui) {
    // Both fields are trimmed, so a field of spaces is passed as empty.
    return {ui.Edit1->text().trimmed(), ui.Edit2->text().trimmed()};
}

} // namespace

TfmPublish::TfmPublish(Services& services, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfmPublish>()), services_(services) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("TfmPublish"));
    const points::PublishSettings s = points::readPublishSettings(services_.locations);
    ui->Edit1->setText(s.database);
    ui->Edit2->setText(s.point);
    connect(ui->Button1, &QPushButton::clicked, this, &TfmPublish::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TfmPublish::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &QDialog::reject);
}

TfmPublish::~TfmPublish() = default;

void TfmPublish::Button1Click() {
    guarded(services_.dialogs, [&] {
        QString found;
        {
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            // The destructor restores the cursor even when checkConnection throws, before
            // guarded() reports the error.
            struct Restore {
                ~Restore() { QApplication::restoreOverrideCursor(); }
            } restore;
            found = points::checkConnection(fieldsOf(*ui));
        }
        services_.dialogs.message(MsgKind::Information, found, MsgButtons::Ok);
    });
}

void TfmPublish::Button2Click() {
    // guarded() returns false when the write threw. The dialog then stays open with the user's
    // text, and onSaved is not called.
    const bool saved =
        guarded(services_.dialogs, [&] { points::writePublishSettings(services_.locations, fieldsOf(*ui)); });
    if (!saved)
        return;
    if (onSaved)
        onSaved();
    accept();
}

} // namespace torgal
