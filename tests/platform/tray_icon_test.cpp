#include "platform/tray_icon.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace torgal;

namespace {

struct MainWindow {
    QMainWindow window;
    int closeCalls = 0;
    MainWindow() {
        window.resize(300, 200);
        window.showMaximized();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    std::unique_ptr<TrayIcon> tray(TrayIcon::Presence presence) {
        return std::make_unique<TrayIcon>(
            &window, [this] { ++closeCalls; }, nullptr, presence);
    }
};

QAction* action(TrayIcon& tray, const QString& text) {
    for (QAction* a : tray.menu()->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

} // namespace

TEST(TrayIcon, WithoutANotificationAreaNothingIsAddedAndMinimisingKeepsTheWindow) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()); // the offscreen platform has none
    MainWindow m;
    auto tray = m.tray(TrayIcon::Presence::Detect);
    EXPECT_FALSE(tray->available());
    EXPECT_EQ(tray->trayIcon(), nullptr);
    EXPECT_EQ(tray->menu(), nullptr);

    m.window.showMinimized();
    QTest::qWait(50);
    EXPECT_TRUE(m.window.isMinimized());
    EXPECT_TRUE(m.window.isVisible()); // still on the task bar, so the seller can get it back
}

TEST(TrayIcon, IconTipAndMenu) {
    MainWindow m;
    auto tray = m.tray(TrayIcon::Presence::Assume);
    ASSERT_TRUE(tray->available());
    EXPECT_EQ(tray->trayIcon()->toolTip(), "Torgal v.1.5");
    EXPECT_FALSE(tray->trayIcon()->icon().isNull());
    EXPECT_EQ(tray->trayIcon()->contextMenu(), tray->menu());
    QStringList texts;
    for (QAction* a : tray->menu()->actions())
        texts << a->text();
    EXPECT_EQ(texts, QStringList({"Восстановить", "Закрыть", "Отмена"}));
}

TEST(TrayIcon, MinimisingHidesTheWindowAndRestoringBringsItBackMaximised) {
    MainWindow m;
    auto tray = m.tray(TrayIcon::Presence::Assume);

    m.window.showMinimized();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m.window.isHidden(); }, 1000));

    tray->restore();
    EXPECT_TRUE(m.window.isVisible());
    EXPECT_FALSE(m.window.isMinimized());
    EXPECT_TRUE(m.window.isMaximized());
    QTest::qWait(50);
    EXPECT_TRUE(m.window.isVisible()); // the restore is not undone by a late hide

    // A double click on the icon restores; a single click does nothing.
    m.window.showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.window.isHidden(); }, 1000));
    emit tray->trayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(m.window.isHidden());
    emit tray->trayIcon()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(m.window.isVisible());
    EXPECT_FALSE(m.window.isMinimized());

    // Once the icon is gone, minimising no longer hides the window.
    tray.reset();
    m.window.showMinimized();
    QTest::qWait(50);
    EXPECT_TRUE(m.window.isVisible());
}

TEST(TrayIcon, MenuActions) {
    MainWindow m;
    auto tray = m.tray(TrayIcon::Presence::Assume);

    action(*tray, "Отмена")->trigger();
    EXPECT_EQ(m.closeCalls, 0);
    EXPECT_TRUE(m.window.isVisible());

    action(*tray, "Закрыть")->trigger();
    EXPECT_EQ(m.closeCalls, 1); // the window's own close sequence decides whether it closes
    tray->closeMain();
    EXPECT_EQ(m.closeCalls, 2);

    m.window.hide();
    action(*tray, "Восстановить")->trigger();
    EXPECT_TRUE(m.window.isVisible());
    EXPECT_TRUE(m.window.isMaximized());
}

TEST(TrayIcon, RestoreFromTheMenuActsOnlyOnAHiddenWindow) {
    MainWindow m;
    auto tray = m.tray(TrayIcon::Presence::Detect); // no icon: the window stays visible when minimised
    m.window.showMinimized();
    ASSERT_TRUE(m.window.isVisible());
    tray->restoreIfHidden();
    EXPECT_TRUE(m.window.isMinimized());
    tray->restore();
    EXPECT_FALSE(m.window.isMinimized());
    EXPECT_TRUE(m.window.isMaximized());
}
