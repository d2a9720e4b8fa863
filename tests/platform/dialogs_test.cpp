/*
 * Tests the Qt-backed dialogs by answering each modal box from a zero-delay timer. The timer fires
 * inside the box's own event loop, so the test can read the box's caption, text, buttons, owner
 * and width, then close it so the blocking call returns. The tests cover the Russian captions and
 * buttons, which window owns a box and is active after it, that a box is at least as wide as its
 * title bar, password echo, and how settings colour integers map to QColor.
 */
#include "platform/colors.h"
#include "platform/qt_dialogs.h"
#include "support/widgets.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <gtest/gtest.h>

using namespace torgal;

namespace {
// Presses the button with `buttonText` on the next message box, remembering its caption and text.
struct BoxAnswerer {
    // Filled in from the box when the timer fires and read only after the blocking dialog call has
    // returned.
    QString caption, text;
    QStringList buttons;
    void pressNext(const QString& buttonText) {
        // A zero timer queued before the dialog call runs only once the box's modal loop processes
        // events; `this` is captured, so the answerer must outlive that call.
        QTimer::singleShot(0, [this, buttonText] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            caption = box->windowTitle();
            text = box->text();
            // All button texts are collected before any click, so `buttons` holds the box's whole
            // set in its order. The list is appended to and never cleared.
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            // Clicking the matching button closes the box; if no text matches, nothing is clicked.
            for (QAbstractButton* b : box->buttons())
                if (b->text() == buttonText)
                    b->click();
        });
    }
};
} // namespace

TEST(QtDialogs, MessageBoxesHaveRussianCaptionsAndButtons) {
    QtDialogs dialogs;
    struct Case {
        MsgKind kind;
        const char* caption;
    } cases[] = {{MsgKind::Error, "Ошибка"},
                 {MsgKind::Warning, "Предупреждение"},
                 {MsgKind::Confirmation, "Подтверждение"},
                 {MsgKind::Information, "Информация"}};
    for (const Case& c : cases) {
        BoxAnswerer answerer;
        answerer.pressNext("OK");
        // The "\r" in the message is expected to reach the box as "\n" (checked below).
        EXPECT_EQ(dialogs.message(c.kind, QString::fromUtf8("Строка 1\rСтрока 2")), Answer::Ok);
        EXPECT_EQ(answerer.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(answerer.text, QString::fromUtf8("Строка 1\nСтрока 2"));
        EXPECT_EQ(answerer.buttons, QStringList{"OK"});
    }
}

TEST(QtDialogs, OkCancelReturnsTheButtonPressed) {
    QtDialogs dialogs;
    BoxAnswerer answerer;
    answerer.pressNext(QString::fromUtf8("Отмена"));
    EXPECT_EQ(dialogs.message(MsgKind::Confirmation, "?", MsgButtons::OkCancel), Answer::Cancel);
    EXPECT_EQ(answerer.buttons, (QStringList{"OK", QString::fromUtf8("Отмена")}));
    // Because `buttons` keeps growing, it is not checked again after this second answer.
    answerer.pressNext("OK");
    EXPECT_EQ(dialogs.message(MsgKind::Confirmation, "?", MsgButtons::OkCancel), Answer::Ok);
}

TEST(QtDialogs, BoxesBelongToTheWindowThatAsksAndItStaysInFront) {
    // The program's dialogs are made for the main window; a maximised modal editor asks.
    QWidget main;
    main.setWindowTitle("main");
    main.show();
    QDialog editor(&main);
    editor.setWindowTitle("editor");
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    // The dialogs are made for `main`, yet each box below must be owned by the active `editor`.
    QtDialogs dialogs(&main);

    struct Seen {
        QWidget* owner = nullptr;
        QWindow* transientFor = nullptr;
    };
    auto answerNext = [](Seen& seen) {
        // `seen` is captured by reference; it is still alive when the timer fires, because the
        // asking call blocks until the box closes.
        QTimer::singleShot(0, [&seen] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            seen.owner = box->parentWidget();
            // The transient parent is the native window the box stays above. It is read only when
            // the box has a native window.
            seen.transientFor = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
            // Message boxes are closed by their first button; input dialogs are accepted.
            if (auto* m = qobject_cast<QMessageBox*>(box))
                m->buttons().first()->click();
            else if (auto* d = qobject_cast<QDialog*>(box))
                d->accept();
        });
    };
    const std::function<void()> asks[] = {
        [&] { dialogs.message(MsgKind::Warning, QString::fromUtf8("Код 5 уже существует!")); },
        [&] { dialogs.confirm(QString::fromUtf8("Вы действительно хотите удалить товар?")); },
        [&] { dialogs.inputBox(QString::fromUtf8("Найти товар"), QString::fromUtf8("Найти:"), ""); },
        [&] { dialogs.secretInputBox(QString::fromUtf8("Новый пароль..."), QString::fromUtf8("Пароль:")); },
    };
    for (size_t i = 0; i < std::size(asks); ++i) {
        Seen seen;
        answerNext(seen);
        asks[i]();
        EXPECT_EQ(seen.owner, &editor) << "box " << i;
        EXPECT_EQ(seen.transientFor, editor.windowHandle()) << "box " << i;
        // qWaitFor keeps processing events until the editor is the active window again, or it
        // times out.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &editor; }))
            << "box " << i << ": the asking window is the active one again";
    }

    // With no window active the box still has an owner: the program's main window.
    editor.hide();
    // With both windows hidden, no window is active when the next box opens.
    main.hide();
    Seen unowned;
    answerNext(unowned);
    dialogs.message(MsgKind::Information, "!");
    EXPECT_EQ(unowned.owner, &main);
}

TEST(QtDialogs, BoxesAreWideEnoughForTheirTitles) {
    QtDialogs dialogs;
    QList<QPair<QString, int>> seen;
    auto answerNext = [&] {
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen << qMakePair(box->windowTitle(), box->width());
            if (auto* m = qobject_cast<QMessageBox*>(box))
                m->buttons().first()->click();
            else
                box->reject();
        });
    };
    answerNext();
    dialogs.secretInputBox(QString::fromUtf8("Новый пароль..."), QString::fromUtf8("Пароль:"));
    answerNext();
    dialogs.inputBox(QString::fromUtf8("Найти товар"), QString::fromUtf8("Найти:"), "");
    answerNext();
    dialogs.warning(QString::fromUtf8("Код 5 уже существует!"));
    answerNext();
    dialogs.confirm("?");
    answerNext();
    dialogs.showMessage("!");
    // One entry per call above: two input boxes and three message boxes.
    ASSERT_EQ(seen.size(), 5);
    for (const auto& [title, width] : seen)
        EXPECT_GE(width, test::titleBarWidth(title)) << title.toStdString();
}

TEST(Colors, SettingsValuesMapToQtColours) {
    // The low byte is red and the high byte is blue, so 0x0000FF is pure red. fromQColor does the
    // reverse: red 0x12, green 0x34, blue 0x56 give 0x563412.
    EXPECT_EQ(toQColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(toQColor(0xFF0000), QColor(0, 0, 255));
    EXPECT_EQ(fromQColor(QColor(0x12, 0x34, 0x56)), 0x563412);
    // Button face (system colour 15) and window text (8) come from the palette.
    EXPECT_EQ(toQColor(-2147483633), QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(toQColor(-2147483640), QApplication::palette().color(QPalette::Text));
    // The desktop colour (1) has no palette role; it stays dark so sums on aqua remain readable.
    EXPECT_LT(toQColor(-2147483647).lightness(), 128);
}

TEST(QtDialogs, SecretInputBoxHidesWhatIsTyped) {
    QtDialogs dialogs;
    QLineEdit::EchoMode mode = QLineEdit::Normal;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        auto* edit = box->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        // The echo mode is read while the dialog is still open, before it is accepted.
        mode = edit->echoMode();
        EXPECT_TRUE(edit->text().isEmpty());
        // The text set here is what secretInputBox returns once the dialog is accepted.
        box->setTextValue("s3cret");
        box->accept();
    });
    EXPECT_EQ(dialogs.secretInputBox(QString::fromUtf8("Новый пароль..."), QString::fromUtf8("Пароль:")), "s3cret");
    EXPECT_EQ(mode, QLineEdit::Password);
}
