/*
 * Implements the wait window that Progress drives. The gauge values live in max_ and pos_, and
 * showGauge redraws the bar after every change. The window is centred only once: either by an
 * explicit centreOn call before it is shown, or by showEvent on its owner's window or on the
 * screen. Window activation and the Progress processEvents both run pending events, so the window
 * keeps painting during a long load.
 */
#include "app/ui/Wait.h"

#include "platform/resources.h"
#include "platform/tray_icon.h"
#include "ui_Wait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace torgal {

TFormWait::TFormWait(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui_(std::make_unique<Ui::TFormWait>()) {
    initResources();
    ui_->setupUi(this);
    setWindowIcon(applicationIcon());
    // Without this call the bar would keep the range set in the .ui form until the first
    // setMaximum or setPosition; here it takes the initial 0 .. 100 with position 0.
    showGauge();
}

TFormWait::~TFormWait() = default;

void TFormWait::showAndRepaint() {
    show();
    repaint();
    QCoreApplication::processEvents();
}

void TFormWait::centreOn(const QWidget* form) {
    adjustSize();
    QRect area;
    if (form && form->isVisible()) {
        area = form->frameGeometry();
    } else {
        const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
        if (!s)
            return;
        area = s->availableGeometry();
    }
    // The frame is not known before the window is first shown: centre the client area then.
    const QSize outer = isVisible() ? frameGeometry().size() : size();
    move(area.center() - QPoint(outer.width() / 2, outer.height() / 2));
    // The flag stops showEvent from centring the window a second time. For example, entry calls
    // centreOn(nullptr) before showAndRepaint, and that placement stays.
    placed_ = true;
}

void TFormWait::setMaximum(int max) {
    max_ = std::max(max, 0);
    // Example: with position 80, setMaximum(50) gives a position of 50. With setMaximum(-3), the
    // maximum becomes 0 and so does the position.
    pos_ = std::min(pos_, max_);
    showGauge();
}

void TFormWait::setPosition(int pos) {
    pos_ = std::clamp(pos, 0, max_);
    showGauge();
}

void TFormWait::processEvents() { QCoreApplication::processEvents(); }

void TFormWait::showGauge() {
    // A bar whose range is 0 .. 0 shows a busy animation instead of an empty gauge.
    ui_->Gauge1->setRange(0, std::max(max_, 1));
    ui_->Gauge1->setValue(pos_);
}

bool TFormWait::event(QEvent* e) {
    // The base class handles the event first; activation then runs pending events without changing
    // the result the base class returned.
    const bool result = QWidget::event(e);
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return result;
}

void TFormWait::showEvent(QShowEvent* e) {
    if (!placed_) {
        // The owner is the parent's top-level window. With no parent, centreOn falls back to the
        // screen.
        const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        centreOn(owner);
    }
    QWidget::showEvent(e);
}

void TFormWait::FormActivate() { QCoreApplication::processEvents(); }

} // namespace torgal
