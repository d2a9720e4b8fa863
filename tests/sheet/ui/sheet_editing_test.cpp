// Working in the stock sheet: typing into the grid and leaving cells, the row commands, the
// window's activation, the autosave, the two-step Esc and the windows reached from the sheet.
#include "catalogue/ui/Tovar2.h"
#include "sheet/ui/Torg5.h"

#include "app/info_base.h"
#include "app/ui/app_windows.h"
#include "data/base_tables.h"
#include "data/errors.h"
#include "data/formats.h"
#include "data/settings.h"
#include "platform/colors.h"
#include "platform/grid_view.h"
#include "platform/masked_line_edit.h"
#include "sheet/journal.h"
#include "sheet/recount.h"
#include "sheet/sheet_table.h"
#include "sheet/ui/Parameters.h"
#include "sheet/ui/Password.h"
#include "sheet/ui/eventList.h"
#include "sheet/ui/service.h"
#include "support/mock_clock.h"
#include "support/modal_steps.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_services.h"
#include "support/sheet_on_disk.h"
#include "support/temp_home.h"
#include "support/widgets.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

// gtest uses this overload to print QString values as quoted text in failure messages;
// [[maybe_unused]] stops the warning when no assertion needs it.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace torgal;
using namespace torgal::sheet;
using namespace torgal::test;

namespace {

const QString kTooBig = QStringLiteral("Слишком большое число");
// The \r inside the text is the message's line break, and it is compared verbatim.
const QString kNegative =
    QStringLiteral("Отрицательное значение суммы или количества!\rПроверьте правильность ввода данных.");
const QString kDeleteQuestion = QStringLiteral("Вы действительно хотите удалить товар?");
const QString kExitQuestion = QStringLiteral("Вы действительно хотите выйти?");
// kAdded and kDeleted are journal event texts, while the other constants are dialog texts.
const QString kAdded = QStringLiteral("Добавление/Вставка товара");
const QString kDeleted = QStringLiteral("Удаление товара");

// The demo base's first rows (name; opening, price, incoming, outgoing, remainder):
//   1 Хлеб "Бородинский"  20  38,50  30  0   6
//   2 Батон нарезной      15  31,00  25  0   4
//   4 Кефир 1%            12  64,40  12  0   5
constexpr int kDemoProducts = 41;

// Each test builds the window over a fresh demo base in the temporary home; the scripted services
// record every dialog and supply its scripted answers.
class SheetEditing : public ::testing::Test, public test::ScriptedServices {
public:
    // A demo base in the program directory; `programIni` is written to Torg.ini before the
    // window is made.
    void open(const QByteArray& programIni = {}) {
        baseDir = home.path();
        tables::createDemoBase(baseDir, QDate(2026, 3, 14));
        // An empty argument writes no program file at all;
        // ActivationWithoutAProgramFileKeepsTwoMinutes relies on this.
        if (!programIni.isEmpty())
            writeAll(loc.programIni(), programIni);
        // The three tables are opened before TForm1 is constructed, because the window takes them
        // in its constructor.
        tables.sheet.open(baseDir, tables::kSheet);
        tables.catalogue.open(baseDir, tables::kCatalogue);
        tables.paidOut.open(baseDir, tables::kPaidOut);
        form = std::make_unique<TForm1>(services, tables, gauge, AppWindows::make);
        form->resize(1000, 700);
        view = form->StringGrid1();
    }

    // Shown and active, so that the menu's shortcuts see the keys.
    void activate() {
        form->show();
        form->activateWindow();
        // Fails the test if the window never becomes active, since menu shortcuts and Esc would
        // otherwise miss the keys.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    StringGrid& g() { return form->sheet(); }
    QString cell(int col, int row) { return form->sheet().cell(col, row); }
    // Each character goes to the grid view as a key click; the view opens the editor by itself on
    // the first key it accepts.
    void type(const char* keys) {
        for (const char* k = keys; *k; ++k)
            QTest::keyClick(view, *k);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(view, k, m); }
    // Finds the menu action by its caption, & included. Asserting that it is enabled makes a
    // disabled command fail the test instead of silently doing nothing.
    void command(const char* text) {
        QAction* a = form->menuAction(QString::fromUtf8(text));
        ASSERT_NE(a, nullptr) << text;
        ASSERT_TRUE(a->isEnabled()) << text;
        a->trigger();
    }
    QString label(const char* name) { return child<QLabel>(form.get(), name)->text(); }

    // The events of the journal, oldest first.
    QStringList journal() {
        // Row 0 and the last row of the journal grid are skipped, and column 2 gives each event's
        // text.
        StringGrid grid;
        SetupJournalGrid(grid);
        LoadJournal(loc, grid);
        QStringList events;
        for (int r = 1; r < grid.rowCount() - 1; ++r)
            events << grid.cell(2, r);
        return events;
    }

    BaseTables tables;
    NullProgress gauge;
    QString baseDir;
    std::unique_ptr<TForm1> form;
    GridView* view = nullptr;
};

// ---------------------------------------------------------------- typing

TEST_F(SheetEditing, FifthDigitOfAQuantityIsTooBig) {
    open();
    // Every quantity column allows four digits, and a fifth one shows kTooBig and sets both the
    // cell and the editor to 9999. Return closes the editor before the next column.
    for (int col : {ColOpeningQty, ColIncomingQty, ColOutgoingQty, ColRemainderQty}) {
        SCOPED_TRACE(col);
        dialogs.clear();
        ASSERT_TRUE(view->moveTo(col, 3));
        type("1234");
        EXPECT_TRUE(view->isEditing());
        EXPECT_EQ(cell(col, 3), "1234");
        EXPECT_TRUE(dialogs.shown().isEmpty());
        type("5");
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.shown()[0].kind, ShownDialog::Error);
        EXPECT_EQ(dialogs.shown()[0].text, kTooBig);
        EXPECT_EQ(cell(col, 3), "9999");
        EXPECT_EQ(view->editor()->maskedText(), "9999");
        key(Qt::Key_Return);
    }
}

TEST_F(SheetEditing, EveryKeystrokeRecountsTheRowAndTheTotals) {
    open();
    // An explicit tick saves the sheet, so the modified flag starts out clear.
    form->Timer1Timer(); // saved: the flag is clear
    ASSERT_FALSE(form->isModified());
    const QString soldBefore = label("LabelSold");
    ASSERT_TRUE(view->moveTo(ColRemainderQty, 1)); // 20 + 30 - 6 - 0 = 44 sold
    // Typing replaces the cell's 6 with 1, so sold = 20 + 30 - 1 = 49, sold sum = 49 × 38,50 =
    // 1886,50 and the sold total grows by 5 × 38,50. The next digit makes 10, so sold = 40, 4
    // below the original 44.
    type("1");
    EXPECT_EQ(cell(ColSoldQty, 1), "49");
    EXPECT_EQ(cell(ColSoldSum, 1), "1886,50");
    EXPECT_EQ(cell(ColRemainderSum, 1), "38,50");
    EXPECT_EQ(label("LabelSold"), fmt::money(fmt::toNumber(soldBefore) + 5 * 38.5L));
    EXPECT_EQ(form->sheetTotals().sold, label("LabelSold"));
    EXPECT_TRUE(form->isModified());
    type("0");
    EXPECT_EQ(cell(ColSoldQty, 1), "40");
    EXPECT_EQ(label("LabelSold"), fmt::money(fmt::toNumber(soldBefore) - 4 * 38.5L));
}

TEST_F(SheetEditing, KeysEachColumnTakes) {
    const struct {
        int col;
        const char* keys;
        const char* cellAfter; // nullptr: the cell keeps its text
        bool editing;
    } cases[] = {
        {ColOpeningQty, "a,-5", "5", true}, // only digits
        {ColIncomingQty, " 7", "7", true},  // a blank is no digit
        {ColOutgoingQty, "x", nullptr, false},
        {ColOpeningSum, "5", nullptr, false}, // sums and the sold quantity are never typed into
        {ColIncomingSum, "1", nullptr, false},
        {ColOutgoingSum, "1", nullptr, false},
        {ColSoldQty, "9", nullptr, false},
        {ColSoldSum, "9", nullptr, false},
        {ColRemainderSum, "9", nullptr, false},
        {ColPrice, "12", "  12,  ", true}, // through the mask
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.col) + " " + c.keys);
        ASSERT_TRUE(view->moveTo(c.col, 2));
        const QString before = cell(c.col, 2);
        type(c.keys);
        if (c.cellAfter) {
            EXPECT_EQ(cell(c.col, 2), c.cellAfter);
        } else {
            EXPECT_EQ(cell(c.col, 2), before);
        }
        EXPECT_EQ(view->isEditing(), c.editing);
        // Closes the editor so that the next case starts on a cell that is not being edited.
        view->cancelEditor();
    }
    // Enter does not open the editor on a sum either.
    ASSERT_TRUE(view->moveTo(ColIncomingSum, 2));
    key(Qt::Key_Return);
    EXPECT_FALSE(view->isEditing());
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// Each way of leaving turns the masked "   5,  " into "5,00" and recounts the row's sums from the
// new price. The row advances by two each time, so every way works on a row of its own.
TEST_F(SheetEditing, APriceTypedAsFiveBecomesFiveRoublesOnLeavingOrEnter) {
    const struct {
        const char* how;
        std::function<void(SheetEditing&)> leave;
    } ways[] = {
        {"Enter", [](SheetEditing& t) { t.key(Qt::Key_Return); }},
        {"Tab", [](SheetEditing& t) { t.key(Qt::Key_Tab); }},
        {"Down", [](SheetEditing& t) { t.key(Qt::Key_Down); }},
        {"Up", [](SheetEditing& t) { t.key(Qt::Key_Up); }},
        {"Esc", [](SheetEditing& t) { t.command("В&ыход"); }},
        {"a mouse press on another row's name",
         [](SheetEditing& t) {
             // childAt finds the widget under the name cell's centre, and the click position is
             // mapped into that widget's coordinates.
             const QRect r = t.view->cellRect(0, 1);
             QWidget* target = t.view->childAt(r.center());
             ASSERT_NE(target, nullptr);
             QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(t.view, r.center()));
         }},
        {"F2, add at the end (last: it scrolls)", [](SheetEditing& t) { t.command("Д&обавить товар в конец"); }},
    };
    open();
    form->show();
    int row = 2;
    for (const auto& w : ways) {
        SCOPED_TRACE(w.how);
        ASSERT_TRUE(view->moveTo(ColPrice, row));
        type("5");
        EXPECT_EQ(cell(ColPrice, row), "   5,  ");
        w.leave(*this);
        EXPECT_FALSE(view->isEditing());
        EXPECT_EQ(cell(ColPrice, row), "5,00");
        EXPECT_EQ(cell(ColOpeningSum, row), fmt::money(fmt::toNumber(cell(ColOpeningQty, row)) * 5));
        EXPECT_EQ(cell(ColSoldSum, row), fmt::money(fmt::toNumber(cell(ColSoldQty, row)) * 5));
        EXPECT_TRUE(dialogs.shown().isEmpty());
        row += 2;
    }
}

TEST_F(SheetEditing, NegativeSoldQuantityWarnsOnlyWhenMovingUpOrDown) {
    const struct {
        const char* move;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool warns;
    } moves[] = {
        {"down", Qt::Key_Down, {}, true},
        {"up", Qt::Key_Up, {}, true},
        {"tab along the row", Qt::Key_Tab, {}, false},
        {"back along the row", Qt::Key_Backtab, Qt::ShiftModifier, false},
        {"right", Qt::Key_Right, {}, false},
        {"to the last row", Qt::Key_End, Qt::ControlModifier, false},
        {"Enter stays", Qt::Key_Return, {}, false},
    };
    open();
    form->show();
    // Row 2: opening 15 + incoming 25, and a remainder of 50 counted.
    ASSERT_TRUE(view->moveTo(ColRemainderQty, 2));
    type("50");
    EXPECT_EQ(cell(ColSoldQty, 2), "-10");
    EXPECT_EQ(cell(ColSoldSum, 2), "-310,00");
    EXPECT_TRUE(dialogs.shown().isEmpty()) << "typing itself does not warn";
    for (const auto& m : moves) {
        SCOPED_TRACE(m.move);
        // Hides the editor so that each move starts from the committed cell with its negative sold
        // quantity.
        view->hideEditor();
        ASSERT_TRUE(view->moveTo(ColRemainderQty, 2));
        dialogs.clear();
        key(m.key, m.modifiers);
        if (m.warns) {
            ASSERT_EQ(dialogs.shown().size(), 1);
            EXPECT_EQ(dialogs.shown()[0].kind, ShownDialog::Warning);
            EXPECT_EQ(dialogs.shown()[0].text, kNegative);
            EXPECT_NE(g().row(), 2) << "the warning does not stop the move";
        } else {
            EXPECT_TRUE(dialogs.shown().isEmpty());
        }
    }
    // A row without a negative value moves without a word.
    view->hideEditor();
    ASSERT_TRUE(view->moveTo(ColRemainderQty, 3));
    dialogs.clear();
    key(Qt::Key_Down);
    EXPECT_EQ(g().row(), 4);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(SheetEditing, AnEmptiedCellBecomesZeroOnLeavingAndABlankPriceZeroRoubles) {
    open();
    form->show();
    ASSERT_TRUE(view->moveTo(ColIncomingQty, 1));
    // While a quantity is empty, its sum shows 0,00 and the sold quantity shows 0. Tab writes 0
    // into the cell, and sold becomes 20 + 0 - 6 = 14.
    key(Qt::Key_Backspace);
    EXPECT_EQ(cell(ColIncomingQty, 1), "");
    EXPECT_EQ(cell(ColIncomingSum, 1), "0,00");
    EXPECT_EQ(cell(ColSoldQty, 1), "0") << "no sold quantity without every quantity";
    key(Qt::Key_Tab);
    EXPECT_EQ(cell(ColIncomingQty, 1), "0");
    EXPECT_EQ(cell(ColSoldQty, 1), "14");

    // A price mask left with nothing typed is no number: the recount fails and the price is 0,00.
    ASSERT_TRUE(view->moveTo(ColPrice, 2));
    ASSERT_TRUE(view->showEditor());
    // Selecting all and deleting leaves only the mask's skeleton, which is no number; leaving the
    // cell stores 0,00 without an error.
    view->editor()->selectAll();
    view->editor()->typeChar(u'\b');
    ASSERT_EQ(cell(ColPrice, 2), "    ,  ");
    key(Qt::Key_Down);
    EXPECT_EQ(cell(ColPrice, 2), "0,00");
    EXPECT_EQ(cell(ColOpeningSum, 2), "0,00");
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(SheetEditing, HiddenColumnsAreNeverCurrent) {
    open();
    form->show();
    ASSERT_TRUE(view->moveTo(ColRemainderSum, 1));
    // Tab and Right do not move past the last visible column, and Backtab steps back to the
    // remainder quantity.
    key(Qt::Key_Tab);
    EXPECT_EQ(g().col(), ColRemainderSum) << "Tab from column 11 stays in 11";
    key(Qt::Key_Right);
    EXPECT_EQ(g().col(), ColRemainderSum);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(g().col(), ColRemainderQty);

    ASSERT_TRUE(view->moveTo(ColIncomingQty, 3));
    for (int col : {ColCode, ColPostedIn}) {
        // Selecting a hidden column is refused, and the current cell goes to the remainder sum
        // instead. moveTo is reset before each column because the refusal has moved it.
        EXPECT_FALSE(form->StringGrid1SelectCell(col, 3));
        EXPECT_EQ(g().col(), ColRemainderSum) << "column " << col << " sends the move to column 11";
        ASSERT_TRUE(view->moveTo(ColIncomingQty, 3));
    }
    for (int col : {ColCode, ColPostedIn, ColPostedOut})
        EXPECT_FALSE(view->moveTo(col, 3));
}

// ---------------------------------------------------------------- row commands

TEST_F(SheetEditing, AddInsertAndDeleteRows) {
    open();
    // A new row holds "***" as its name and "0" in every other column.
    const QStringList fresh = QStringList{"***"} + QStringList(kColumnCount - 1, "0");
    const QStringList first = g().rowTexts(1), second = g().rowTexts(2);
    const QStringList journalBefore = journal();

    // Insert at the first product row: every row moves down one.
    ASSERT_TRUE(view->moveTo(ColIncomingQty, 1));
    command("В&ставить товар");
    // The grid has a header row, so its row count is one more than the number of products; after
    // the insert that is 43 rows and the label counts 42.
    EXPECT_EQ(g().rowCount(), kDemoProducts + 2);
    EXPECT_EQ(g().rowTexts(1), fresh);
    EXPECT_EQ(g().rowTexts(2), first);
    EXPECT_EQ(g().rowTexts(3), second);
    EXPECT_EQ(g().row(), 1);
    EXPECT_EQ(label("LabelRowCount"), "Всего строк:  42");

    // Add at the end: the new last row becomes current, in the same column.
    ASSERT_TRUE(view->moveTo(ColOutgoingQty, 5));
    command("Д&обавить товар в конец");
    EXPECT_EQ(g().rowCount(), kDemoProducts + 3);
    EXPECT_EQ(g().rowTexts(kDemoProducts + 2), fresh);
    EXPECT_EQ(g().row(), kDemoProducts + 2);
    EXPECT_EQ(g().col(), ColOutgoingQty);

    // Delete asks; Cancel keeps the row.
    ASSERT_TRUE(view->moveTo(ColOutgoingQty, 4));
    const QString soldTotal = label("LabelSold");
    dialogs.answer(Answer::Cancel);
    command("У&далить товар");
    EXPECT_EQ(dialogs.texts(), QStringList{kDeleteQuestion});
    EXPECT_EQ(g().rowCount(), kDemoProducts + 3);
    // OK removes the current row (row 4 is the demo's third product), the rows below move up.
    const QStringList fifth = g().rowTexts(5);
    dialogs.answer(Answer::Ok);
    // After deleting, row 4 holds what was row 5, it stays current, and the totals are counted
    // again without the deleted row.
    command("У&далить товар");
    EXPECT_EQ(g().rowCount(), kDemoProducts + 2);
    EXPECT_EQ(g().rowTexts(4), fifth);
    EXPECT_EQ(g().row(), 4);
    EXPECT_EQ(label("LabelSold"), fmt::money(fmt::toNumber(soldTotal) - 3572.10L)) << "totals recounted";
    EXPECT_TRUE(form->isModified());

    EXPECT_EQ(journal(), journalBefore + (QStringList{kAdded, kAdded, kDeleted}));
}

TEST_F(SheetEditing, InsertingWhileACellIsEmptiedLeavesNoEmptyCellBehind) {
    open();
    form->show();
    ASSERT_TRUE(view->moveTo(ColOutgoingQty, 3));
    // Backspace empties the cell. The insert then closes the editor, and the cell, now in row 4,
    // gets a 0, so the following save meets no empty quantity and writes 43 rows.
    key(Qt::Key_Backspace);
    ASSERT_EQ(cell(ColOutgoingQty, 3), "");
    command("В&ставить товар");
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(cell(ColOutgoingQty, 4), "0");
    form->Timer1Timer();
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(sheetOnDisk(baseDir).rowCount(), kDemoProducts + 2);
}

TEST_F(SheetEditing, DeletingTheOnlyRowDoesNothingAndAsksNothing) {
    open();
    // Leaves the header and a single product row; the delete command then neither asks nor removes
    // anything.
    g().setRowCount(2);
    const QStringList row = g().rowTexts(1);
    const QStringList journalBefore = journal();
    command("У&далить товар");
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(g().rowCount(), 2);
    EXPECT_EQ(g().rowTexts(1), row);
    EXPECT_EQ(journal(), journalBefore);
}

TEST_F(SheetEditing, SpaceWhileAQuantityIsTypedOpensTheChooser) {
    open();
    activate();
    for (bool editing : {false, true}) {
        SCOPED_TRACE(editing ? "while typing" : "on the cell");
        ASSERT_TRUE(view->moveTo(ColIncomingQty, 2));
        view->setFocus();
        if (editing) {
            type("3");
            ASSERT_TRUE(view->isEditing());
        }
        bool chooserShown = false;
        {
            ModalSteps steps;
            // The step closes the product chooser as soon as it is shown modally, so the key click
            // returns.
            steps.then<TForm2>([&](TForm2* c) {
                chooserShown = true;
                c->btExitClick();
            });
            // The key goes where the seller's key would: the cell editor while typing.
            QWidget* target = view->isEditing() ? static_cast<QWidget*>(view->editor()) : view;
            QTest::keyClick(target, Qt::Key_Space);
        }
        EXPECT_TRUE(chooserShown);
        // While typing, the 3 stays in the cell; without the editor, the row keeps its incoming
        // 25. Each opening of the chooser is logged in the journal.
        EXPECT_EQ(cell(ColIncomingQty, 2), editing ? "3" : "25") << "the typed quantity stays";
    }
    const QStringList j = journal();
    EXPECT_EQ(j.count("Открыт список товаров"), 2);
}

TEST_F(SheetEditing, FailedAddOrInsertWritesNoJournalEntry) {
    // A price cell that holds no number cannot be normalised: the command stops with the error.
    open();
    for (const char* cmd : {"Д&обавить товар в конец", "В&ставить товар"}) {
        dialogs.clear();
        ASSERT_TRUE(view->moveTo(ColPrice, 2));
        // "1,2,3" cannot be read as a price. Each command shows one error and leaves no row and no
        // journal entry. The valid price is restored for the next command.
        g().setCell(ColPrice, 2, "1,2,3");
        const QStringList journalBefore = journal();
        command(cmd);
        EXPECT_EQ(dialogs.shown().size(), 1) << cmd;
        EXPECT_EQ(dialogs.shown().value(0).kind, ShownDialog::Error) << cmd;
        EXPECT_EQ(g().rowCount(), kDemoProducts + 1) << cmd << ": no row";
        EXPECT_EQ(journal(), journalBefore) << cmd;
        g().setCell(ColPrice, 2, "31,00");
    }
}

TEST_F(SheetEditing, RowCommandsWriteNoJournalEntryWithTheirOptionsOff) {
    // Event11 and Event12 set to 0 turn off the journal entries of these commands. The rows still
    // change: 41 + 2 - 1 products make 43 grid rows.
    open("[EventList]\r\nEvent11=0\r\nEvent12=0\r\n");
    const QStringList journalBefore = journal();
    command("Д&обавить товар в конец");
    command("В&ставить товар");
    dialogs.answer(Answer::Ok);
    command("У&далить товар");
    EXPECT_EQ(g().rowCount(), kDemoProducts + 2);
    EXPECT_EQ(journal(), journalBefore);
}

// ---------------------------------------------------------------- Esc and closing

TEST_F(SheetEditing, FirstEscLeavesTheEditorSecondAsksToExit) {
    open();
    activate();
    const QString openingTotal = label("LabelOpening");
    ASSERT_TRUE(view->moveTo(ColOpeningQty, 1));
    type("7"); // opening 20 -> 7 at 38,50
    ASSERT_TRUE(view->isEditing());

    // The first Esc only closes the editor and keeps the 7: the sum becomes 7 × 38,50 = 269,50,
    // and the opening total drops by 13 × 38,50. The second Esc asks to exit, and Cancel keeps the
    // window.
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(cell(ColOpeningQty, 1), "7") << "the typed text stays";
    EXPECT_EQ(cell(ColOpeningSum, 1), "269,50");
    EXPECT_EQ(label("LabelOpening"), fmt::money(fmt::toNumber(openingTotal) - 13 * 38.5L));
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_TRUE(form->isVisible());

    dialogs.answer(Answer::Cancel);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(dialogs.texts(), QStringList{kExitQuestion});
    EXPECT_TRUE(form->isVisible());
}

TEST_F(SheetEditing, EscOnAnEmptiedCellPutsZeroAndABlankPriceLeavesNoError) {
    open();
    form->show();
    ASSERT_TRUE(view->moveTo(ColRemainderQty, 1));
    key(Qt::Key_Backspace);
    // The exit command acts like Esc: the empty remainder becomes 0, and sold = 20 + 30 - 0 = 50.
    command("В&ыход");
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(cell(ColRemainderQty, 1), "0");
    EXPECT_EQ(cell(ColSoldQty, 1), "50");

    ASSERT_TRUE(view->moveTo(ColPrice, 1));
    ASSERT_TRUE(view->showEditor());
    view->editor()->selectAll();
    view->editor()->typeChar(u'\b');
    command("В&ыход");
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(cell(ColPrice, 1), "0,00") << "a price, as when the cell is left by a move";
    EXPECT_EQ(cell(ColOpeningSum, 1), "0,00");
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(SheetEditing, ClosingSavesWithABlankPriceBeingEditedAndLogsTheEnd) {
    open();
    form->show();
    EXPECT_EQ(journal().value(journal().size() - 1), "Начало работы") << "logged once the sheet is loaded";
    ASSERT_TRUE(view->moveTo(ColPrice, 3));
    ASSERT_TRUE(view->showEditor());
    view->editor()->selectAll();
    view->editor()->typeChar(u'\b');
    dialogs.answer(Answer::Ok);
    // Closing asks once. Ok saves the blank price as 0,00, writes the end event to the journal and
    // stops the autosave timer.
    EXPECT_TRUE(form->close());
    EXPECT_EQ(dialogs.texts(), QStringList{kExitQuestion}) << "no conversion error";
    EXPECT_EQ(sheetOnDisk(baseDir).cell(ColPrice, 3), "0,00");
    EXPECT_EQ(journal().value(journal().size() - 1), "Конец работы");
    EXPECT_FALSE(form->autosaveTimer()->isActive());
}

// ---------------------------------------------------------------- activation and autosave

TEST_F(SheetEditing, ActivationReadsTheSettingsAndRecountsEveryRow) {
    // No base was chosen: the program file is the base file too.
    open("[AutoSave]\r\nInterval=7\r\n[Cash]\r\nSumLast=512,3\r\n");
    // Wrong values are written into computed cells, and the tick clears the flag, so the recount
    // on activation is seen both in the cells and in the flag.
    g().setCell(ColOpeningSum, 1, "1,00");
    g().setCell(ColSoldQty, 5, "999");
    form->Timer1Timer();
    ASSERT_FALSE(form->isModified());
    EXPECT_FALSE(form->autosaveTimer()->isActive()) << "off until the first activation";

    form->FormActivate();
    // The opening sum is counted again as 20 × 38,50 = 770,00, and SumLast 512,3 is shown as
    // 512,30. Seven minutes give a 420000 ms interval.
    EXPECT_EQ(cell(ColOpeningSum, 1), "770,00");
    EXPECT_NE(cell(ColSoldQty, 5), "999");
    EXPECT_EQ(label("LabelOpening"), RecountSheetTotals(g()).opening);
    EXPECT_EQ(form->previousDayTotal(), "512,30");
    EXPECT_EQ(label("LabelPrevDay"), "512,30");
    EXPECT_TRUE(form->isModified());
    EXPECT_EQ(form->autosaveMinutes(), 7);
    EXPECT_TRUE(form->autosaveTimer()->isActive());
    EXPECT_EQ(form->autosaveTimer()->interval(), 7 * 60000);
    EXPECT_EQ(form->reportKind(), 0);
}

TEST_F(SheetEditing, ActivationWithoutAProgramFileKeepsTwoMinutes) {
    open();
    ASSERT_FALSE(QFile::exists(loc.programIni()));
    form->FormActivate();
    EXPECT_EQ(form->autosaveTimer()->interval(), 2 * 60000);
    EXPECT_TRUE(form->autosaveTimer()->isActive());
}

TEST_F(SheetEditing, AnIntervalBeyondTheTimersRangeIsClamped) {
    // 35791 minutes is the longest interval a timer of milliseconds in an int can count.
    open();
    const struct {
        const char* stored;
        int minutes;
    } cases[] = {{"99", 99}, {"35791", 35791}, {"35792", 35791}, {"50000", 35791}, {"2000000", 35791}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        writeAll(loc.programIni(), "[AutoSave]\r\nInterval=" + QByteArray(c.stored) + "\r\n");
        form->FormActivate();
        EXPECT_EQ(form->autosaveMinutes(), c.minutes);
        EXPECT_EQ(form->autosaveTimer()->interval(), c.minutes * 60000);
        EXPECT_TRUE(form->autosaveTimer()->isActive());
    }
}

TEST_F(SheetEditing, AutosaveWithIntervalZeroNeverRuns) {
    // An interval of zero keeps the timer stopped even after key releases and an explicit enable,
    // and the sheet file's bytes stay unchanged.
    open("[AutoSave]\r\nInterval=0\r\n");
    const QByteArray before = readAll(DbfTable::resolve(baseDir, tables::kSheet));
    form->show();
    form->FormActivate();
    EXPECT_FALSE(form->autosaveTimer()->isActive());
    ASSERT_TRUE(view->moveTo(ColOutgoingQty, 2));
    type("3"); // key releases restart the timer, which stays off
    EXPECT_FALSE(form->autosaveTimer()->isActive());
    form->setAutosaveEnabled(true);
    EXPECT_FALSE(form->autosaveTimer()->isActive());
    QTest::qWait(50);
    EXPECT_EQ(readAll(DbfTable::resolve(baseDir, tables::kSheet)), before);
}

TEST_F(SheetEditing, AutosaveWritesTheGridOnlyWhenModified) {
    open("[AutoSave]\r\nInterval=1\r\n");
    form->show();
    form->FormActivate();
    EXPECT_EQ(form->autosaveTimer()->interval(), 60000);
    ASSERT_TRUE(view->moveTo(ColOutgoingQty, 2));
    type("3");
    ASSERT_TRUE(view->moveTo(ColPrice, 2));
    type("7");
    key(Qt::Key_Return);
    command("Д&обавить товар в конец");
    ASSERT_TRUE(form->isModified());

    // Emitting the timer's timeout signal runs the autosave at once instead of after a minute.
    QMetaObject::invokeMethod(form->autosaveTimer(), "timeout");
    EXPECT_FALSE(form->isModified());
    const StringGrid disk = sheetOnDisk(baseDir);
    ASSERT_EQ(disk.rowCount(), g().rowCount());
    for (int r = 1; r < g().rowCount(); ++r) {
        EXPECT_EQ(disk.cell(ColName, r), cell(ColName, r));
        // Texts can differ between grid and disk, as "0" and "0,00" do, so the cells are compared
        // as numbers.
        for (int c = 1; c < kColumnCount; ++c) // the added row's "0" reads back as 0,00 in a sum
            EXPECT_EQ(fmt::toNumber(disk.cell(c, r)), fmt::toNumber(cell(c, r))) << "row " << r << " column " << c;
    }
    EXPECT_EQ(disk.cell(ColPrice, 2), "7,00");

    // A change that did not set the flag is not written by the next tick.
    g().setCell(ColName, 3, "Изменено без флага");
    form->Timer1Timer();
    EXPECT_NE(sheetOnDisk(baseDir).cell(ColName, 3), "Изменено без флага");
    form->setModified();
    form->Timer1Timer();
    EXPECT_EQ(sheetOnDisk(baseDir).cell(ColName, 3), "Изменено без флага");
}

TEST_F(SheetEditing, AutosaveWaitsWhileTheEditedCellIsEmpty) {
    open();
    form->show();
    ASSERT_TRUE(view->moveTo(ColIncomingQty, 2));
    key(Qt::Key_Backspace);
    ASSERT_EQ(cell(ColIncomingQty, 2), "");
    // While the edited cell is empty, the tick skips the save and keeps the flag, so the disk
    // still holds 25. Once Down has turned the cell into 0, the save goes through.
    form->Timer1Timer();
    EXPECT_TRUE(dialogs.shown().isEmpty()) << "no conversion error from the save";
    EXPECT_TRUE(form->isModified()) << "still to be saved";
    EXPECT_EQ(sheetOnDisk(baseDir).cell(ColIncomingQty, 2), "25");
    key(Qt::Key_Down);
    form->Timer1Timer();
    EXPECT_FALSE(form->isModified());
    EXPECT_EQ(sheetOnDisk(baseDir).cell(ColIncomingQty, 2), "0");
}

TEST_F(SheetEditing, AKeyReleaseCountsTheIntervalAnew) {
    open();
    form->show();
    form->FormActivate();
    // After 300 ms, less than two minutes minus 250 ms remain. A key release restarts the full
    // interval, which adds more than 200 ms to the remaining time.
    QTest::qWait(300);
    const int waited = form->autosaveTimer()->remainingTime();
    ASSERT_GT(waited, 0);
    ASSERT_LT(waited, 2 * 60000 - 250);
    QTest::keyRelease(view, Qt::Key_Down);
    EXPECT_GT(form->autosaveTimer()->remainingTime(), waited + 200);
    EXPECT_TRUE(form->autosaveTimer()->isActive());
}

TEST_F(SheetEditing, AFailedAutosaveKeepsTheSheetModified) {
    open();
    // A sum written with a dot fails the save's conversion: one error is shown and the sheet stays
    // modified.
    g().setCell(ColOpeningSum, 3, "12.50");
    form->setModified();
    form->Timer1Timer();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].kind, ShownDialog::Error);
    EXPECT_TRUE(form->isModified());
}

// ---------------------------------------------------------------- layout

TEST_F(SheetEditing, RemainderTotalEndsWhereTheOutgoingTotalEnds) {
    open();
    form->show();
    // Leaves the maximised state so that resize() takes the given widths.
    form->setWindowState(Qt::WindowNoState);
    QApplication::processEvents();
    for (int width : {1400, 1100, 700}) {
        SCOPED_TRACE(width);
        form->resize(width, 700);
        ASSERT_EQ(form->width(), width);
        QApplication::processEvents();
        form->FormActivate();
        QApplication::processEvents();
        auto* remainder = child<QLabel>(form.get(), "LabelRemainder");
        auto* outgoing = child<QLabel>(form.get(), "LabelOutgoing");
        // Both right edges are mapped into the form's coordinates so that they can be compared
        // directly.
        const int remainderRight = remainder->mapTo(form.get(), QPoint(remainder->width(), 0)).x();
        const int outgoingRight = outgoing->mapTo(form.get(), QPoint(outgoing->width(), 0)).x();
        // Never cut off: the whole total fits.
        EXPECT_GE(remainder->width(), remainder->sizeHint().width());
        if (width >= 1100) {
            EXPECT_EQ(remainderRight, outgoingRight);
        } else {
            EXPECT_GE(remainderRight, outgoingRight) << "too narrow to align: the total keeps its room";
        }
    }
}

// ---------------------------------------------------------------- other windows

TEST_F(SheetEditing, SheetLinkWorksOnTheWindowsGrid) {
    open();
    form->show();
    form->FormActivate();
    SheetLink link = form->sheetLink();
    ASSERT_EQ(link.grid, &form->sheet());
    // 35 × 31,00 = 1085,00. A price of "abc" makes recountRow throw ConversionError.
    link.grid->setCell(sheetcol::IncomingQty, 2, "35");
    link.recountRow(2);
    EXPECT_EQ(cell(ColIncomingSum, 2), "1085,00");
    link.recountTotals();
    EXPECT_EQ(label("LabelIncoming"), RecountSheetTotals(g()).incoming);
    link.grid->setCell(sheetcol::Price, 2, "abc");
    EXPECT_THROW(link.recountRow(2), ConversionError);

    form->Timer1Timer();
    link.setModified();
    EXPECT_TRUE(form->isModified());
    link.setAutosaveEnabled(false);
    EXPECT_FALSE(form->autosaveTimer()->isActive());
    link.setAutosaveEnabled(true);
    EXPECT_TRUE(form->autosaveTimer()->isActive());
    link.showRow(7);
    EXPECT_EQ(g().row(), 7);
}

TEST_F(SheetEditing, FindMovesToTheNamedProduct) {
    open();
    form->show();
    // The name is typed in capitals and still finds the product in row 4.
    dialogs.input(QStringLiteral("КЕФИР 1%"));
    command("На&йти товар...");
    EXPECT_EQ(g().row(), 4);
    EXPECT_EQ(dialogs.shown().value(0).kind, ShownDialog::Input);
}

TEST_F(SheetEditing, ParametersSwitchTheAutosaveOffWhileOpenAndApplyTheInterval) {
    open("[AutoSave]\r\nInterval=5\r\n");
    activate();
    ASSERT_TRUE(form->autosaveTimer()->isActive());
    bool activeWhileOpen = true;
    ModalSteps steps;
    // The password dialog is confirmed first, then the parameters window sets 0 minutes and is
    // closed with Button2. While it is open, the timer is off.
    steps.then<TPasswordDlg>([](TPasswordDlg* d) { child<QPushButton>(d, "OKBtn")->click(); });
    steps.then<TForm4>([&](TForm4* f) {
        activeWhileOpen = form->autosaveTimer()->isActive();
        child<QSpinBox>(f, "SpinEdit1")->setValue(0);
        child<QPushButton>(f, "Button2")->click();
    });
    command("Па&раметры...");
    EXPECT_FALSE(activeWhileOpen);
    EXPECT_EQ(form->autosaveMinutes(), 0);
    EXPECT_FALSE(form->autosaveTimer()->isActive()) << "0 minutes: no autosave";
    const QStringList j = journal();
    EXPECT_EQ(j.mid(j.size() - 2), (QStringList{"Открыты параметры", "Закрыты параметры"}));
}

TEST_F(SheetEditing, JournalViewerOpensAfterThePassword) {
    open();
    form->show();
    int rows = 0;
    ModalSteps steps;
    steps.then<TPasswordDlg>([](TPasswordDlg* d) { child<QPushButton>(d, "OKBtn")->click(); });
    steps.then<TfmEventList>([&](TfmEventList* v) {
        rows = v->grid().rowCount();
        child<QPushButton>(v, "Button3")->click();
    });
    command("Ж&урнал...");
    // The viewer's grid has two more rows than journal() returns, because journal() skips the
    // first and the last row.
    EXPECT_EQ(rows, journal().size() + 2);
    EXPECT_NE(form->findChild<TfmEventList*>(), nullptr);
}

// The colour of the sheet's pixel a few pixels in from the left edge of a cell (numbers are
// right-aligned, so that is background).
QColor cellBackground(GridView* view, int col, int row) {
    // Grabs the view's image and samples the pixel 3 px inside the cell's left edge at half its
    // height.
    const QImage image = view->grab().toImage();
    const QRect r = view->cellRect(col, row);
    return image.pixelColor(r.left() + 3, r.top() + r.height() / 2);
}

TEST_F(SheetEditing, CellsArePaintedWithTheSchemeInForceAndTheMode) {
    open("[Service]\r\nColor1=255\r\nColor3=32768\r\n"); // sums red, current row green
    form->show();
    form->FormActivate();
    // In this mode the header row is 35 px high.
    EXPECT_EQ(form->sheet().rowHeight(0), 35);
    ASSERT_TRUE(view->moveTo(ColPrice, 1));
    EXPECT_EQ(cellBackground(view, ColOpeningSum, 3), QColor(255, 0, 0));
    EXPECT_EQ(cellBackground(view, ColOpeningSum, 1), QColor(0, 128, 0)) << "the current row";
    EXPECT_EQ(cellBackground(view, ColPrice, 3), QColor(0, 255, 0)) << "price: default lime";
    EXPECT_EQ(cellBackground(view, ColPrice, 1), toQColor(settings::colors::Navy)) << "the current cell";

    command("О&тменить отрисовку ячеек");
    // With painting off, a plain cell takes the palette's Base colour, but the current row keeps
    // its green.
    EXPECT_EQ(cellBackground(view, ColOpeningSum, 3), view->palette().color(QPalette::Base));
    EXPECT_EQ(cellBackground(view, ColOpeningSum, 1), QColor(0, 128, 0));
    command("П&рименить отрисовку ячеек");
    EXPECT_EQ(cellBackground(view, ColOpeningSum, 3), QColor(255, 0, 0));
}

TEST_F(SheetEditing, ColourSettingsChangeTheSchemeAndTheBars) {
    open("[Service]\r\nColorBar2=65535\r\n"); // totals bars yellow
    activate();
    auto barColour = [&] { return child<QWidget>(form.get(), "PanelPrevDay")->palette().color(QPalette::Window); };
    EXPECT_EQ(barColour(), QColor(255, 255, 0));
    EXPECT_EQ(child<QWidget>(form.get(), "PanelOpening")->palette().color(QPalette::Window), QColor(255, 255, 0));

    bool activeWhileOpen = true;
    // The colour dialog will return 16711680 for the totals bar, and the bars turn blue once the
    // window's Accept has applied the scheme.
    dialogs.color(WinColor(16711680)); // blue
    ModalSteps steps;
    steps.then<TForm10>([&](TForm10* f) {
        activeWhileOpen = form->autosaveTimer()->isActive();
        child<QListWidget>(f, "ListBox1")->setCurrentRow(ColorScheme::TotalsBar);
        f->Button1Click();
        f->Button4Click();
    });
    command("На&стройка...");
    EXPECT_FALSE(activeWhileOpen) << "no autosave while the colours are set";
    EXPECT_TRUE(form->autosaveTimer()->isActive());
    EXPECT_EQ(form->colorScheme()[ColorScheme::TotalsBar].background, 16711680);
    EXPECT_EQ(barColour(), QColor(0, 0, 255));
    // After this run exactly one TForm10 remains among the form's children.
    EXPECT_EQ(form->findChildren<TForm10*>().size(), 1);
}

TEST_F(SheetEditing, PaintingModeItemsSwitchEachOther) {
    open();
    QAction* apply = form->menuAction("П&рименить отрисовку ячеек");
    QAction* cancel = form->menuAction("О&тменить отрисовку ячеек");
    // The window starts in the coloured mode. Each of the two items is enabled only while the
    // other mode is in force.
    EXPECT_TRUE(form->colouredMode());
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_TRUE(cancel->isEnabled());
    cancel->trigger();
    EXPECT_FALSE(form->colouredMode());
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_FALSE(cancel->isEnabled());
    apply->trigger();
    EXPECT_TRUE(form->colouredMode());
    EXPECT_FALSE(apply->isEnabled());
}

} // namespace
