/*
 * Wraps an abort callback in a modeless window: its one button runs the callback, then lets
 * pending window events run.
 */
#include "print/ui/abort.h"

#include "ui_abort.h"

#include <QCoreApplication>

namespace torgal {

TfmAbort::TfmAbort(std::function<void()> abort, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfmAbort>()), abort_(std::move(abort)) {
    ui->setupUi(this);
    // The system menu's close box only, no help or size buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);
    connect(ui->Button1, &QPushButton::clicked, this, &TfmAbort::Button1Click);
}

TfmAbort::~TfmAbort() = default;

void TfmAbort::Button1Click() {
    if (abort_)
        abort_();
    // Queued events, such as repaints that follow the abort, run before the click handler returns.
    QCoreApplication::processEvents();
}

} // namespace torgal
