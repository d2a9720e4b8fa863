/*
 * Tests the about window opened over a shown main window. showAbout makes a non-modal child window
 * and, on later calls, returns and shows that same window. The product name label is filled in
 * only when the window becomes active. The window hides on the close button, Esc, Enter, keypad
 * Enter, or when another window becomes active; other keys leave it open.
 */
#include "app/ui/About.h"

#include "support/widgets.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace torgal;

namespace {

using test::child;

QLabel* label(QWidget* w, const char* name) { return child<QLabel>(w, name); }
QPushButton* closeButton(QWidget* w) { return child<QPushButton>(w, "OKButton"); }

struct Main {
    QMainWindow window;
    Main() {
        window.resize(400, 300);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Opens the about window and makes it the active window, as the window system would.
    TfmAbout* open() {
        TfmAbout* about = TfmAbout::showAbout(&window);
        // Activation is forced here because the tests depend on it: it fills in the product name,
        // and losing it closes the window.
        QApplication::setActiveWindow(about);
        EXPECT_TRUE(about->isActiveWindow());
        return about;
    }
};

} // namespace

TEST(TfmAbout, ShowsTheProgramAndIsCreatedOnce) {
    Main m;
    TfmAbout* about = TfmAbout::showAbout(&m.window);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->parentWidget(), &m.window);
    EXPECT_TRUE(about->isWindow());
    EXPECT_FALSE(about->isModal());
    EXPECT_EQ(about->windowTitle(), "О программе Торгаль");
    EXPECT_FALSE(label(about, "ProgramIcon")->pixmap().isNull());
    EXPECT_TRUE(label(about, "Version")->text().contains("1.5.1"));
    EXPECT_EQ(label(about, "Copyright")->text(), "24. 03. 2002");
    EXPECT_EQ(closeButton(about)->text(), "Закрыть");

    // The name is put in when the window becomes active.
    EXPECT_TRUE(label(about, "ProductName")->text().isEmpty());
    QApplication::setActiveWindow(about);
    EXPECT_EQ(label(about, "ProductName")->text(), "Торгаль");

    about->close();
    // After closing, a second call reuses the hidden window and shows it again instead of making
    // another child.
    EXPECT_EQ(TfmAbout::showAbout(&m.window), about);
    EXPECT_EQ(m.window.findChildren<TfmAbout*>().size(), 1);
    EXPECT_TRUE(about->isVisible());
}

TEST(TfmAbout, Closings) {
    Main m;
    struct Case {
        const char* what;
        std::function<void(TfmAbout*)> act;
    };
    const Case cases[] = {
        {"Закрыть", [](TfmAbout* a) { QTest::mouseClick(closeButton(a), Qt::LeftButton); }},
        {"Esc", [](TfmAbout* a) { QTest::keyClick(a, Qt::Key_Escape); }},
        {"Enter", [](TfmAbout* a) { QTest::keyClick(a, Qt::Key_Return); }},
        {"Enter of the keypad", [](TfmAbout* a) { QTest::keyClick(a, Qt::Key_Enter, Qt::KeypadModifier); }},
        {"another window becomes active", [&m](TfmAbout*) { QApplication::setActiveWindow(&m.window); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfmAbout* about = m.open();
        ASSERT_TRUE(about->isVisible());
        c.act(about);
        // The check polls for up to 1000 ms instead of testing visibility once.
        EXPECT_TRUE(QTest::qWaitFor([about] { return !about->isVisible(); }, 1000));
    }
    // Other keys leave it open.
    TfmAbout* about = m.open();
    // Neither A nor F1 is a closing key.
    QTest::keyClick(about, Qt::Key_A);
    QTest::keyClick(about, Qt::Key_F1);
    EXPECT_TRUE(about->isVisible());
}
