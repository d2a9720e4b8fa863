// The word to the seller after an action: the message goes to the status bar of the window the
// action ran in, not to one of the windows it owns, and leaves after a few seconds.

#include "platform/status_message.h"

#include <QDialog>
#include <QMainWindow>
#include <QStatusBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace torgal;

TEST(StatusMessage, Texts) {
    EXPECT_EQ(printedMessage("Таблица учета", 3), "Отправлено на печать: Таблица учета, 3 стр.");
    EXPECT_EQ(savedMessage("/home/продавец/Документы/лист.csv"), "Сохранено: /home/продавец/Документы/лист.csv");
    EXPECT_EQ(postedMessage(14), "Оприходовано строк: 14");
}

TEST(StatusMessage, GoesToTheBarOfTheAskingWindowOnly) {
    QMainWindow main;
    auto* mainBar = new QStatusBar;
    main.setStatusBar(mainBar);
    auto* central = new QWidget;
    main.setCentralWidget(central);

    // A dialog owned by the main window, with a bar of its own.
    QDialog owned(&main);
    auto* layout = new QVBoxLayout(&owned);
    auto* button = new QWidget;
    layout->addWidget(button);
    auto* ownedBar = new QStatusBar;
    layout->addWidget(ownedBar);
    // A dialog without a bar.
    QDialog bare(&main);

    EXPECT_EQ(windowStatusBar(central), mainBar) << "not the owned dialog's bar";
    EXPECT_EQ(windowStatusBar(button), ownedBar);
    EXPECT_EQ(windowStatusBar(&bare), nullptr);
    EXPECT_EQ(windowStatusBar(nullptr), nullptr);

    showStatusMessage(button, "Сохранено: /tmp/касса.html");
    EXPECT_EQ(ownedBar->currentMessage(), "Сохранено: /tmp/касса.html");
    EXPECT_TRUE(mainBar->currentMessage().isEmpty());
    showStatusMessage(&bare, "nowhere"); // no bar and no main window shown: nothing, and no failure
    EXPECT_TRUE(mainBar->currentMessage().isEmpty());
    main.show();
    showStatusMessage(nullptr, "Отправлено на печать: Касса, 1 стр.");
    EXPECT_EQ(mainBar->currentMessage(), "Отправлено на печать: Касса, 1 стр.") << "the main window's bar";
    showStatusMessage(central, "Оприходовано строк: 2");
    EXPECT_EQ(mainBar->currentMessage(), "Оприходовано строк: 2");
    EXPECT_TRUE(QTest::qWaitFor([&] { return mainBar->currentMessage().isEmpty(); }, kStatusMessageMillis + 2000))
        << "the message leaves by itself";
}
