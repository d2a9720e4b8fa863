#pragma once
// The main window's icon in the desktop's notification area: tip "Torgal v.1.5", a menu to
// restore or close the window, a double click to restore it. While the icon exists, minimising
// the main window hides it (it leaves the task bar and only the icon remains). Without a
// notification area (a bare X server, the offscreen platform) nothing is added and the window
// minimises as usual, so it always stays reachable.
//
// The old program also closed the window on a right-button double click on the icon; Qt reports
// no such click for tray icons, so closing goes through the menu's "Закрыть" only.

#include <QIcon>
#include <QObject>

#include <functional>
#include <memory>

class QMainWindow;
class QMenu;
class QSystemTrayIcon;

namespace torgal {

// The application's icon (the picture in several sizes).
QIcon applicationIcon();

class TrayIcon : public QObject {
    Q_OBJECT
public:
    // Detect: add the icon only when the desktop has a notification area. Assume: act as if it
    // had one (tests of the hiding on a platform without one).
    enum class Presence { Detect, Assume };

    // `closeMain` runs the main window's normal close sequence, question included.
    TrayIcon(QMainWindow* window, std::function<void()> closeMain, QObject* parent = nullptr,
             Presence presence = Presence::Detect);
    ~TrayIcon() override;

    bool available() const { return tray_ != nullptr; }
    QSystemTrayIcon* trayIcon() const { return tray_; }
    QMenu* menu() const { return menu_.get(); }

public slots:
    // Shows the main window if hidden, takes it out of the minimised state, brings it to the front.
    void restore();
    // "Восстановить": as restore(), but only when the main window is hidden.
    void restoreIfHidden();
    // "Закрыть": the main window's close sequence.
    void closeMain();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMainWindow* window_;
    std::function<void()> closeMain_;
    std::unique_ptr<QMenu> menu_;
    QSystemTrayIcon* tray_ = nullptr;
};

} // namespace torgal
