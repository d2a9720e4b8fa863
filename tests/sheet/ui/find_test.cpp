// Finding a product by the beginning of its name: FindInGrid over a sheet-like grid (names in
// the fixed column 0) and the program's one find window.

#include "sheet/ui/Find.h"

#include "platform/grid_view.h"
#include "platform/qt_dialogs.h"
#include "support/scripted_dialogs.h"
#include "support/widgets.h"

#include <QApplication>
#include <QInputDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace torgal {
namespace {

using test::child;
using test::ScriptedDialogs;
using test::ShownDialog;

// The warning text the find window raises when OK or Enter is used with no name current; the tests
// compare against it character for character.
const QString kChoose = QStringLiteral("Неомходимо выбрать товар!");

// A window holding a grid of product names in column 0 (fixed, as in the stock sheet) and a
// quantity column; the current cell starts at (1, 1).
struct Sheet {
    QWidget window;
    StringGrid grid;
    GridView* view;

    // Row 0 holds the heading, so name i goes to row i + 1: with kDairy, Хлеб lands in row 1 and
    // Молоко in row 4, and the grid has names.size() + 1 rows.
    explicit Sheet(const QStringList& names) : grid(2, int(names.size()) + 1, 1, 1) {
        grid.setCell(0, 0, QStringLiteral("Наименование"));
        for (int r = 0; r < names.size(); ++r)
            grid.setCell(0, r + 1, names[r]);
        grid.setColWidth(0, 160);
        // The view is parented to the window, so destroying the window destroys it as well; the
        // struct keeps only a raw pointer.
        view = new GridView(&grid, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(view);
        window.resize(300, 200);
        // The window is shown and must become active, because the find window closes when it loses
        // the focus and the keyboard tests need an active window.
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // When no find window exists, the conditional yields &window, so the check passes; otherwise
    // the find window's parent must be this window.
    ~Sheet() {
        // The find window belongs to this window: it goes with it.
        EXPECT_EQ(ExistingFindWindow() ? ExistingFindWindow()->parentWidget() : &window, &window);
    }
};

// The list's texts in display order, or an empty list when no find window exists, so it can be
// called after the window was destroyed.
QStringList listed() {
    QStringList out;
    if (TfmFindWindow* w = ExistingFindWindow()) {
        auto* list = child<QListWidget>(w, "ListBox1");
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
    }
    return out;
}
// False both when no find window exists and when it exists but is hidden.
bool findShown() { return ExistingFindWindow() && ExistingFindWindow()->isVisible(); }
// Only valid while a find window exists; child is called on whatever ExistingFindWindow returns.
QListWidget* findList() { return child<QListWidget>(ExistingFindWindow(), "ListBox1"); }

// Rows 1 to 5: Хлеб, Молоко топлёное, Кефир, Молоко, Молоко 3,2%. Three names start with "мол",
// and only row 4 equals "молоко" ignoring case.
const QStringList kDairy = {"Хлеб", "Молоко топлёное", "Кефир", "Молоко", "Молоко 3,2%"};

// The scan goes down from row 1. Row 2 starts with "молоко" but is longer, so it is listed. Row 4
// matches exactly, becomes current and ends the scan, so row 5 never reaches the list.
TEST(FindInGrid, ExactNameStopsTheScanAfterListingLongerNamesAboveIt) {
    Sheet s(kDairy);
    ScriptedDialogs dialogs;
    dialogs.input(QStringLiteral("молоко"));
    // The preset "Хлеб" is only the box's starting text; the queued input replaces it.
    FindInGrid(dialogs, *s.view, 0, QStringLiteral("Хлеб"));
    EXPECT_EQ(dialogs.shown()[0].kind, ShownDialog::Input);
    // The box's title and prompt, as ScriptedDialogs records them, joined by "|".
    EXPECT_EQ(dialogs.shown()[0].text, "Найти товар|Найти:");
    EXPECT_EQ(s.grid.row(), 4);
    EXPECT_EQ(s.grid.col(), 1) << "the column stays";
    EXPECT_TRUE(findShown());
    EXPECT_EQ(listed(), QStringList{"Молоко топлёное"}) << "row 5 was never scanned";
    EXPECT_EQ(dialogs.texts(), QStringList()) << "a match: no message";
}

TEST(FindInGrid, LetterCaseDoesNotMatterCyrillicIncluded) {
    const struct {
        const char* typed;
        int row; // the exact match
    } cases[] = {{"МОЛОКО", 4}, {"кЕфИр", 3}, {"ЁЖИК", 6}, {"ёжик", 6}, {"ЁжИк", 6}, {"хлеб", 1}};
    for (const auto& c : cases) {
        Sheet s(kDairy + QStringList{"Ёжик"});
        ScriptedDialogs dialogs;
        dialogs.input(QString::fromUtf8(c.typed));
        FindInGrid(dialogs, *s.view, 0, {});
        EXPECT_EQ(s.grid.row(), c.row) << c.typed;
        EXPECT_TRUE(dialogs.texts().isEmpty()) << c.typed;
    }
}

// "ЛОКО" occurs inside "Молоко" but not at its start, so nothing matches: the row is left alone
// and no find window appears.
TEST(FindInGrid, OnlyTheBeginningOfANameMatches) {
    Sheet s(kDairy);
    // Starting from row 2 rather than row 1 shows that a failed search does not move the current
    // row at all.
    s.grid.setCurrent(1, 2);
    ScriptedDialogs dialogs;
    dialogs.input(QStringLiteral("ЛОКО"));
    FindInGrid(dialogs, *s.view, 0, {});
    // The message quotes the typed text in lower case.
    EXPECT_EQ(dialogs.texts(), QStringList{"Текст 'локо' не найден."});
    EXPECT_EQ(dialogs.shown().last().kind, ShownDialog::Information);
    EXPECT_EQ(s.grid.row(), 2);
    EXPECT_FALSE(findShown());

    dialogs.clear();
    // An empty answer is queued, so the box returns it instead of the preset "Кефир", and nothing
    // is found.
    dialogs.input(QString());
    FindInGrid(dialogs, *s.view, 0, QStringLiteral("Кефир"));
    EXPECT_EQ(dialogs.texts(), QStringList{"Текст '' не найден."}) << "an empty text finds nothing";
}

TEST(FindInGrid, CancelledBoxSearchesThePreset) {
    Sheet s(kDairy);
    // With nothing queued, ScriptedDialogs answers with the preset, so "Кефир" is searched and its
    // row 3 becomes current.
    ScriptedDialogs dialogs; // no input queued: the box returns its preset
    FindInGrid(dialogs, *s.view, 0, QStringLiteral("Кефир"));
    EXPECT_EQ(s.grid.row(), 3);
}

TEST(FindInGrid, TheMoveGoesThroughTheViewAndScrollsToTheRow) {
    QStringList names;
    for (int i = 1; i <= 200; ++i)
        names << QStringLiteral("Товар %1").arg(i, 3, 10, QLatin1Char('0'));
    Sheet s(names);
    QList<int> asked;
    // The view's selectCell hook gets the move: it records the row asked for, and returning true
    // lets the move happen.
    s.view->selectCell = [&](int, int row) {
        asked << row;
        return true;
    };
    ScriptedDialogs dialogs;
    dialogs.input(QStringLiteral("товар 180"));
    FindInGrid(dialogs, *s.view, 0, {});
    EXPECT_EQ(asked, QList<int>{180});
    EXPECT_EQ(s.grid.row(), 180);
    // The centre of cell (1, 180) lies inside the view only if the grid scrolled to that row.
    EXPECT_TRUE(s.view->rect().contains(s.view->cellRect(1, 180).center())) << "the grid scrolled to the row";

    // A hook that returns false refuses every move, so the exact match on row 7 leaves the current
    // row at 180.
    s.view->selectCell = [](int, int) { return false; };
    dialogs.input(QStringLiteral("товар 007"));
    FindInGrid(dialogs, *s.view, 0, {});
    EXPECT_EQ(s.grid.row(), 180) << "the window's checks may refuse the move";
}

// ---------------------------------------------------------------- the find window

TEST(FindWindow, ListsEveryLongerNameSortedAndChoosingMovesToIt) {
    Sheet s(kDairy);
    ScriptedDialogs dialogs;
    // "мол" matches three names but none exactly, so all three are listed and no row is made
    // current.
    dialogs.input(QStringLiteral("мол"));
    FindInGrid(dialogs, *s.view, 0, {});
    EXPECT_EQ(s.grid.row(), 1) << "no exact match: the row stays";
    TfmFindWindow* w = ExistingFindWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Выбор товара");
    EXPECT_EQ(child<QPushButton>(w, "Button1")->text(), "OK");
    EXPECT_TRUE(child<QPushButton>(w, "Button1")->isDefault());
    EXPECT_EQ(child<QPushButton>(w, "Button2")->text(), "Отмена");
    // Sorted by text, not in row order: rows 4, 5 and 2.
    EXPECT_EQ(listed(), (QStringList{"Молоко", "Молоко 3,2%", "Молоко топлёное"}));
    // Not modal, so FindInGrid returns while the window is still open.
    EXPECT_FALSE(w->isModal());

    // List entry 2 is "Молоко топлёное", which is in grid row 2.
    findList()->setCurrentRow(2);
    child<QPushButton>(w, "Button1")->click();
    EXPECT_EQ(s.grid.row(), 2);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST(FindWindow, ChoosingANameOfSeveralRowsMakesTheLastCurrent) {
    // Rows: Сок 1, Сок яблочный 2, Хлеб 3, Сок 4, Чай 5. "со" matches three rows, and both Сок
    // rows are listed, duplicate included.
    Sheet s({"Сок", "Сок яблочный", "Хлеб", "Сок", "Чай"});
    ScriptedDialogs dialogs;
    dialogs.input(QStringLiteral("со"));
    FindInGrid(dialogs, *s.view, 0, {});
    EXPECT_EQ(listed(), (QStringList{"Сок", "Сок", "Сок яблочный"}));
    findList()->setCurrentRow(0);
    // Calling Button1Click directly does what clicking OK does.
    ExistingFindWindow()->Button1Click();
    // Both rows 1 and 4 hold "Сок"; the choice lands on row 4, the later one.
    EXPECT_EQ(s.grid.row(), 4);
}

TEST(FindWindow, ChoosingWithoutASelectionWarnsAndStays) {
    Sheet s(kDairy);
    ScriptedDialogs dialogs;
    dialogs.input(QStringLiteral("мол"));
    FindInGrid(dialogs, *s.view, 0, {});
    TfmFindWindow* w = ExistingFindWindow();
    // Key clicks only act once the find window is active, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == w; }));
    findList()->setCurrentItem(nullptr);
    // Return acts as OK.
    QTest::keyClick(findList(), Qt::Key_Return);
    EXPECT_EQ(dialogs.texts(), QStringList{kChoose});
    EXPECT_EQ(dialogs.shown().last().kind, ShownDialog::Warning);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(listed().size(), 3);
    EXPECT_EQ(s.grid.row(), 1);

    // Enter chooses a selected name, Esc closes without moving.
    findList()->setCurrentRow(0);
    // List entry 0 is "Молоко", in grid row 4.
    QTest::keyClick(findList(), Qt::Key_Return);
    EXPECT_EQ(s.grid.row(), 4);
    EXPECT_FALSE(w->isVisible());

    // The same window object is filled again by the new search.
    dialogs.input(QStringLiteral("мол"));
    FindInGrid(dialogs, *s.view, 0, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == w; }));
    findList()->setCurrentRow(2);
    // Esc hides the window without moving, even with list entry 2 (grid row 2) current.
    QTest::keyClick(findList(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(s.grid.row(), 4);
}

TEST(FindWindow, OneNameIsChosenFromTheKeyboard) {
    // The common case: one longer name. The list has the focus and its name is selected, so
    // Enter chooses it at once; Down, Up, Home and End keep it selected as in any list.
    const struct {
        // Keys pressed before Return; the first case presses none.
        std::vector<Qt::Key> keys;
    } cases[] = {{{}}, {{Qt::Key_Down}}, {{Qt::Key_Up}}, {{Qt::Key_Home}}, {{Qt::Key_Down, Qt::Key_Up, Qt::Key_End}}};
    for (const auto& c : cases) {
        // Only "Молоко топлёное", in row 3, starts with "мол", so the list holds one name.
        Sheet s({"Хлеб", "Кефир", "Молоко топлёное", "Чай"});
        ScriptedDialogs dialogs;
        dialogs.input(QStringLiteral("мол"));
        FindInGrid(dialogs, *s.view, 0, {});
        TfmFindWindow* w = ExistingFindWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == w; }));
        // On showing, the focus goes to the list.
        EXPECT_EQ(QApplication::focusWidget(), findList());
        for (Qt::Key k : c.keys) {
            QTest::keyClick(findList(), k);
            EXPECT_EQ(findList()->selectedItems().size(), 1) << "after key " << k;
        }
        QTest::keyClick(findList(), Qt::Key_Return);
        EXPECT_TRUE(dialogs.texts().isEmpty());
        EXPECT_EQ(s.grid.row(), 3);
        EXPECT_FALSE(w->isVisible());
    }
}

TEST(FindWindow, DownAndUpMoveTheSelectionThroughSeveralNames) {
    Sheet s(kDairy);
    ScriptedDialogs dialogs;
    dialogs.input(QStringLiteral("мол"));
    FindInGrid(dialogs, *s.view, 0, {});
    TfmFindWindow* w = ExistingFindWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == w; }));
    // The first name starts as current; Down, Down, Up lands on entry 1, "Молоко 3,2%", which is
    // grid row 5.
    EXPECT_EQ(findList()->currentRow(), 0);
    QTest::keyClick(findList(), Qt::Key_Down);
    QTest::keyClick(findList(), Qt::Key_Down);
    QTest::keyClick(findList(), Qt::Key_Up);
    ASSERT_EQ(findList()->selectedItems().size(), 1);
    EXPECT_EQ(findList()->selectedItems().first()->text(), "Молоко 3,2%");
    QTest::keyClick(findList(), Qt::Key_Return);
    EXPECT_EQ(s.grid.row(), 5);
}

TEST(FindWindow, TheWarningBoxDoesNotCloseTheWindow) {
    // With real message boxes: the warning takes the focus from the find window for a while.
    Sheet s(kDairy);
    // Real message boxes, not scripted ones.
    QtDialogs dialogs;
    // The window is made with the sheet window as parent. remember gives it the dialogs, view and
    // column, and addName fills the list directly, without a search.
    TfmFindWindow* w = FindWindow(&s.window);
    w->remember(dialogs, *s.view, 0);
    w->addName(QStringLiteral("Молоко"));
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == w; }));
    findList()->setCurrentItem(nullptr); // no name current: the warning
    QString boxText;
    QWidget* boxOwner = nullptr;
    // Button1Click does not return until the modal warning closes, so the timer fires inside the
    // box's own event loop. It records the text and parent, then clicks the box's first button to
    // close it.
    QTimer::singleShot(50, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxText = box->text();
            boxOwner = box->parentWidget();
            box->buttons().first()->click();
        }
    });
    w->Button1Click();
    EXPECT_EQ(boxText, kChoose);
    EXPECT_EQ(boxOwner, w) << "the box belongs to the find window, which gets the focus back";
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(listed(), QStringList{"Молоко"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == w; }));

    // Once active again, losing the focus closes it as before.
    s.window.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }));
}

TEST(FindWindow, StaysUpAfterTheRealSearchBoxCloses) {
    // The "Найти товар" box gives the focus back when it closes; the find window shown right
    // after it must keep the focus and stay open.
    Sheet s(kDairy);
    // Real dialogs parented to the sheet window.
    QtDialogs dialogs(&s.window);
    // A zero timer fires once the search box's modal loop runs. It types "мол" and accepts, as a
    // user would.
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
            box->setTextValue(QStringLiteral("мол"));
            box->accept();
        }
    });
    FindInGrid(dialogs, *s.view, 0, {});
    TfmFindWindow* w = ExistingFindWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == w; }));
    // The extra wait catches a late return of the focus to the sheet, which would hide the find
    // window.
    QTest::qWait(50);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(listed().size(), 3);
    // Closed explicitly so the window is hidden before the sheet is destroyed.
    w->Button2Click();
}

TEST(FindWindow, LosingTheFocusEmptiesTheListAndCloses) {
    Sheet s(kDairy);
    ScriptedDialogs dialogs;
    dialogs.input(QStringLiteral("мол"));
    FindInGrid(dialogs, *s.view, 0, {});
    TfmFindWindow* w = ExistingFindWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == w; }));
    ASSERT_EQ(listed().size(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == w; }));

    // Losing the focus both hides the window and empties its list; the window object itself
    // remains.
    s.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &s.window; }));
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(listed().isEmpty());

    // The next search starts with an empty list.
    dialogs.input(QStringLiteral("молоко т"));
    FindInGrid(dialogs, *s.view, 0, {});
    EXPECT_EQ(listed(), QStringList{"Молоко топлёное"});
}

TEST(FindWindow, OneWindowFollowsTheSearchingWindow) {
    Sheet first(kDairy);
    ScriptedDialogs dialogs;
    dialogs.input(QStringLiteral("мол"));
    FindInGrid(dialogs, *first.view, 0, {});
    TfmFindWindow* w = ExistingFindWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget(), &first.window);
    // Hidden, but still a child of the first window.
    w->Button2Click();

    {
        // A second searching window (the chooser) searching its column 1 gets the same window.
        Sheet second({"1", "2"});
        // Column 1 gets names: row 1 "Кефир 1%" is listed as a longer match, then row 2 matches
        // exactly and ends the scan.
        second.grid.setColCount(3);
        second.grid.setCell(1, 1, "Кефир 1%");
        second.grid.setCell(1, 2, "Кефир");
        dialogs.input(QStringLiteral("кефир"));
        // Column argument 1: the scan reads names from column 1 instead of 0.
        FindInGrid(dialogs, *second.view, 1, {});
        EXPECT_EQ(ExistingFindWindow(), w);
        EXPECT_EQ(w->parentWidget(), &second.window);
        EXPECT_EQ(listed(), (QStringList{"Кефир 1%"}));
        EXPECT_EQ(second.grid.row(), 2);
    }
    // Gone with the second window; the next search makes a new one.
    EXPECT_EQ(ExistingFindWindow(), nullptr);
    // The find window was a child of the second window and was destroyed with it at the block end;
    // this search creates a new one, parented to the first window.
    dialogs.input(QStringLiteral("мол"));
    FindInGrid(dialogs, *first.view, 0, {});
    ASSERT_NE(ExistingFindWindow(), nullptr);
    EXPECT_EQ(listed().size(), 3);
}

} // namespace
} // namespace torgal
