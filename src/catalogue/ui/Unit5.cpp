/*
 * Keeps one program-wide busy window: a frameless, always-on-top splash that takes neither focus
 * nor mouse input, shown while long work blocks the window thread. BusyWindow creates it on first
 * use through a QPointer, so a window that has been deleted is made again on the next call;
 * ExistingBusyWindow only looks. BusyScope shares one depth counter: only the first scope shows
 * the window and only the end of the last one hides it. Scopes must therefore end in reverse order
 * on the same thread.
 */
#include "catalogue/ui/Unit5.h"

#include "platform/colors.h"
#include "platform/resources.h"

#include "ui_Unit5.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace torgal {

namespace {

QPointer<TForm5>& instance() {
    // The QPointer becomes null when the window is destroyed, which is how BusyWindow knows to
    // make a new one.
    static QPointer<TForm5> window;
    return window;
}

int& depth() {
    static int d = 0;
    return d;
}

// The panel's colours: caption text on the desktop colour (system colours 9 and 1).
constexpr WinColor kCaptionText = -2147483639;
constexpr WinColor kDesktop = -2147483647;

} // namespace

TForm5::TForm5(QWidget* parent)
    : QWidget(parent,
              Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      ui(std::make_unique<Ui::TForm5>()) {
    initResources();
    ui->setupUi(this);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    QPalette pal = ui->Panel1->palette();
    const QColor back = toQColor(kDesktop);
    pal.setColor(QPalette::Window, back);
    QColor text = toQColor(kCaptionText);
    // QColor lightness runs 0–255; e.g. background 40 and text 90 differ by 50, below 100, so the
    // text becomes white because 40 is below 128.
    if (qAbs(text.lightness() - back.lightness()) < 100)
        text = back.lightness() < 128 ? Qt::white : Qt::black; // a palette whose caption text would vanish
    pal.setColor(QPalette::WindowText, text);
    ui->Panel1->setPalette(pal);
    QPalette frame = palette();
    frame.setColor(QPalette::Window, Qt::black);
    setPalette(frame);
    setAutoFillBackground(true);
}

TForm5::~TForm5() = default;

void TForm5::showBusy(const QWidget* over) {
    // Sizing comes first so that width() and height() used for centring match the contents.
    adjustSize();
    QRect area;
    // Centres on the top-level frame of `over` only when it is visible; with an invalid area the
    // window keeps its position.
    if (over && over->isVisible()) {
        area = over->window()->frameGeometry();
    } else if (const QScreen* s = QGuiApplication::primaryScreen()) {
        area = s->availableGeometry();
    }
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
    show();
    repaint();
    // Only painting: the seller cannot start anything else while the work runs.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TForm5::closeBusy() { hide(); }

TForm5* BusyWindow() {
    QPointer<TForm5>& w = instance();
    if (!w)
        w = new TForm5;
    return w;
}

TForm5* ExistingBusyWindow() { return instance(); }

BusyScope::BusyScope(const QWidget* over) {
    if (depth()++ == 0)
        BusyWindow()->showBusy(over);
}

BusyScope::~BusyScope() {
    if (--depth() == 0)
        if (TForm5* w = ExistingBusyWindow())
            w->closeBusy();
}

} // namespace torgal
