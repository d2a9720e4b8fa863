/*
 * Builds the application icon from the compiled-in pictures, and the tray icon that stands in for
 * a minimised main window. The constructor either stops early, leaving tray_ null so available()
 * is false, or creates the menu, the icon and an event filter on the main window. The filter hides
 * the window once it is minimised; restore() brings it back. The menu actions lead to
 * restoreIfHidden() and closeMain(), and a double click on the icon leads to restore().
 */
#include "platform/tray_icon.h"

#include "platform/resources.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

namespace torgal {

QIcon applicationIcon() {
    // The ":/" paths below resolve only after the resources are registered.
    initResources();
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/torgal.png"), QSize(64, 64));
    icon.addFile(QStringLiteral(":/icons/torgal-256.png"), QSize(256, 256));
    return icon;
}

TrayIcon::TrayIcon(QMainWindow* window, std::function<void()> closeMain, QObject* parent, Presence presence)
    : QObject(parent), window_(window), closeMain_(std::move(closeMain)) {
    // With Detect and no notification area the constructor stops here: menu_ and tray_ stay null
    // and no filter is installed, so minimising is left to the window system.
    if (presence == Presence::Detect && !QSystemTrayIcon::isSystemTrayAvailable())
        return;

    menu_ = std::make_unique<QMenu>();
    QAction* restoreAction = menu_->addAction(QStringLiteral("Восстановить"));
    restoreAction->setObjectName(QStringLiteral("NRestore"));
    QAction* closeAction = menu_->addAction(QStringLiteral("Закрыть"));
    closeAction->setObjectName(QStringLiteral("NClose"));
    QAction* cancelAction = menu_->addAction(QStringLiteral("Отмена")); // only closes the menu
    cancelAction->setObjectName(QStringLiteral("NCancel"));
    connect(restoreAction, &QAction::triggered, this, &TrayIcon::restoreIfHidden);
    connect(closeAction, &QAction::triggered, this, &TrayIcon::closeMain);

    // The application's window icon wins when one is set; applicationIcon() is only the fallback.
    const QIcon appIcon = qApp->windowIcon().isNull() ? applicationIcon() : qApp->windowIcon();
    tray_ = new QSystemTrayIcon(appIcon, this);
    tray_->setToolTip(QStringLiteral("Torgal v.1.5"));
    tray_->setContextMenu(menu_.get());
    // Other activation reasons do nothing here.
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            restore();
    });
    if (window_)
        window_->installEventFilter(this);
    tray_->show();
}

TrayIcon::~TrayIcon() {
    if (tray_)
        tray_->hide();
}

void TrayIcon::restore() {
    if (!window_)
        return;
    if (window_->isHidden())
        window_->show();
    // Keeps the maximised state the window had before it was minimised.
    window_->setWindowState((window_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window_->raise();
    window_->activateWindow();
}

void TrayIcon::restoreIfHidden() {
    if (window_ && window_->isHidden())
        restore();
}

void TrayIcon::closeMain() {
    if (closeMain_)
        closeMain_();
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::WindowStateChange && window_->isMinimized()) {
        // Hiding while the window system is still minimising confuses some window managers:
        // hide once the state change is through.
        QPointer<QMainWindow> w = window_;
        // The QPointer covers a window destroyed before the deferred call runs, and the state is
        // checked again because the window may have been restored in between.
        QTimer::singleShot(0, this, [w] {
            if (w && w->isMinimized())
                w->hide();
        });
    }
    // The event is never swallowed: the window still handles its state change.
    return QObject::eventFilter(watched, event);
}

} // namespace torgal
