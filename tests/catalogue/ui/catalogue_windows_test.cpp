// The catalogue editor TfmSprEdit and the product chooser TForm2 over a demo base (41 products,
// codes 1 .. 41, every one of them in the stock sheet), driven through their keys and commands,
// with the stock sheet grid loaded from the base as the main window would hold it.

#include "catalogue/catalogue_table.h"
#include "catalogue/ui/SprEdit.h"
#include "catalogue/ui/Tovar2.h"
#include "catalogue/ui/Unit5.h"
#include "catalogue/ui/catalogue_windows.h"

#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/ini_file.h"
#include "data/progress.h"
#include "data/settings.h"
#include "platform/grid_view.h"
#include "sheet/sheet_table.h"
#include "support/mdx_check.h"
#include "support/mock_clock.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_print_house.h"
#include "support/scripted_services.h"
#include "support/temp_home.h"
#include "support/widgets.h"

#include "support/modal_steps.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace torgal {
namespace {

using test::ModalSteps;
using test::ScriptedDialogs;
using test::ShownDialog;

using test::child;

// One key event per character, with the text attached (Cyrillic included).
void type(QWidget* w, const QString& text) {
    // Each character goes as a click with Qt::Key_unknown and the character as its text, so the
    // widget gets text but no key code. A digit starts cell editing the way a typed key would, and
    // no F-key shortcut can fire by accident.
    for (QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Row 0 is the heading row (the chooser's row 0 holds "       Наименование"), so the texts start
// at row 1. For the 41-product demo this yields 41 texts, one per product.
QStringList column(const StringGrid& g, int col) {
    QStringList out;
    for (int r = 1; r < g.rowCount(); ++r)
        out << g.cell(col, r);
    return out;
}

// Each test gets a fresh demo base under the scripted home directory. It opens the stock sheet and
// catalogue tables, loads the sheet grid from them, and routes the SheetLink callbacks into the
// counters below. It then builds the Catalogue that owns the editor and chooser windows. The home
// directory, clock, location, dialogs and services come from ScriptedServices.
struct CatalogueWindows : ::testing::Test, test::ScriptedServices {
    EventOptions options;
    QString base;
    // Both tables stay open for the fixture's life. spr is the table handed to Catalogue. The disk
    // helpers below open their own copies, so they read what was written.
    DbfTable sheetTable, spr;
    // The stock sheet as the main window would hold it. link.grid points here, so every change the
    // catalogue windows make to the sheet lands in this grid.
    StringGrid sheet;
    SheetLink link;
    // One entry per setAutosaveEnabled call, in call order. The expectations show false when a
    // window opens and true when it closes.
    QList<bool> autosave;
    // Counts setModified calls. Renames and deletions must raise it, and tests check it with
    // EXPECT_GE because the number of calls per action is not fixed here.
    int modified = 0;
    int totals = 0;
    // Created last because Catalogue takes the options, link and spr built above. The fixture
    // members must outlive it, and member destruction order guarantees that.
    std::unique_ptr<Catalogue> cat;

    CatalogueWindows() {
        base = home.file("base");
        // The demo base is dated by the mock clock, so its contents do not depend on the real
        // date.
        tables::createDemoBase(base, clock.today());
        // The base name "Демо" is what the window titles end with, e.g. "Справочник
        // [редактирование]: Демо".
        loc.setBase(QStringLiteral("Демо"), base);
        sheetTable.open(base, tables::kSheet);
        spr.open(base, tables::kCatalogue);
        NullProgress gauge;
        // A NullProgress gauge stands in for the progress display, so the load runs without any
        // window.
        LoadSheet(sheetTable, spr, sheet, gauge);
        link.grid = &sheet;
        // Only the totals and modified callbacks are counted; row recounts and row scrolling are
        // ignored by these tests.
        link.recountRow = [](int) {};
        link.recountTotals = [this] { ++totals; };
        link.setModified = [this] { ++modified; };
        link.setAutosaveEnabled = [this](bool on) { autosave << on; };
        link.showRow = [](int) {};
        cat = std::make_unique<Catalogue>(services, options, link, spr, nullptr);
    }

    // ensureEditor creates the editor on first use; cat->editor() stays nullptr until then
    // (SheetPricesIntoTheCatalogue relies on that). work() lets tests read and write the editor's
    // working copy directly, bypassing the grid view.
    TfmSprEdit* editor() { return cat->ensureEditor(); }
    StringGrid& work() { return editor()->workingCopy(); }
    GridView* view() { return editor()->StrGrid1(); }

    // Key-driven tests need the editor to be the active window with focus. Activation is also when
    // the in-sheet flags are rebuilt and the cursor is put in the name column.
    TfmSprEdit* showEditor() {
        TfmSprEdit* e = editor();
        e->show();
        e->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(e));
        return e;
    }

    // The catalogue row of a code.
    int rowOf(const QString& code) {
        // Linear search from row 1 over the working copy, comparing codes as exact texts. On a
        // miss it records a failure and returns -1, so a later moveTo on that row fails its
        // ASSERT.
        for (int r = 1; r < work().rowCount(); ++r)
            if (work().cell(catcol::Code, r) == code)
                return r;
        ADD_FAILURE() << "no product " << code.toStdString();
        return -1;
    }
    // The sheet rows carrying a code.
    QList<int> sheetRows(const QString& code) const {
        // Unlike rowOf, this collects every matching row, because duplicateSheetRow can leave one
        // code in several sheet rows.
        QList<int> rows;
        for (int r = 1; r < sheet.rowCount(); ++r)
            if (sheet.cell(sheetcol::Code, r) == code)
                rows << r;
        return rows;
    }
    // A copy of sheet row `row` put right after it.
    void duplicateSheetRow(int row) {
        // The row is inserted at row + 1, so every sheet row below moves down by one. Row numbers
        // taken earlier from sheetRows for those rows are stale afterwards.
        const QStringList texts = sheet.rowTexts(row);
        sheet.insertRow(row + 1);
        sheet.setRowTexts(row + 1, texts);
    }
    // "KOD NAIM Price" of every SPR record on disk.
    QStringList sprOnDisk() const {
        // A separate table object reads the file as saved, independent of the open spr table. Each
        // entry joins three fields with spaces, e.g. "41 Авоська 5,00".
        DbfTable t;
        t.open(base, tables::kCatalogue);
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.asString("KOD") + " " + t.asString("NAIM") + " " + t.asString("Price");
        return out;
    }
    QStringList journal() const {
        // The Event text of each journal record. The demo base already holds one record, which is
        // why tests compare journal().mid(1) and expect a size of 3 after two logged events.
        DbfTable t;
        t.open(base, tables::kJournal);
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.asString("Event");
        return out;
    }
};

// ---------------------------------------------------------------- the busy window

TEST(BusyWindow, UpForTheOutermostScopeOnly) {
    {
        // The outermost scope shows the busy window. ExistingBusyWindow returns it without
        // creating one, and after the scope ends it still returns the now hidden window.
        BusyScope outer;
        TForm5* w = ExistingBusyWindow();
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(w->testAttribute(Qt::WA_TransparentForMouseEvents)) << "it takes no input";
        // Panel1 is the window's only checked text.
        EXPECT_EQ(child<QLabel>(w, "Panel1")->text(), "Обработка данных...");
        { BusyScope inner; }
        // Scopes nest like a counter: ending the inner one must not hide what the outer one still
        // needs.
        EXPECT_TRUE(w->isVisible()) << "an inner scope leaves it up";
    }
    // Dereferenced without a check, because the window outlives the scopes that showed it.
    EXPECT_FALSE(ExistingBusyWindow()->isVisible());
}

// ---------------------------------------------------------------- the editor's face

TEST_F(CatalogueWindows, EditorMenusToolbarLegendAndStatus) {
    // The window must be active first; the status-panel checks at the end depend on the layout of
    // a shown window.
    TfmSprEdit* e = showEditor();
    EXPECT_EQ(e->windowTitle(), "Справочник [редактирование]: Демо");
    EXPECT_EQ(e->minimumSize(), QSize(510, 400));
    EXPECT_TRUE(e->windowState() & Qt::WindowMaximized);
    // 41 is the demo base's product count, so the working copy starts with one row per product.
    EXPECT_EQ(e->productCount(), 41);

    // One row per menu command: menu title, object name, caption, shortcut text (empty means no
    // shortcut) and whether it is enabled. Only price-tag printing (N2) and the HTML export are
    // disabled.
    const struct {
        const char* menu;
        const char* item;
        const char* text;
        const char* shortcut;
        bool enabled;
    } items[] = {
        {"Правка", "NAdd", "Добавить", "F2", true},          {"Правка", "NDel", "Удалить", "F5", true},
        {"Правка", "NFind", "Найти...", "F4", true},         {"Правка", "N4", "Перенести цены", "Ctrl+F2", true},
        {"Правка", "NBarcodes", "Штрихкоды...", "F8", true}, {"Правка", "N6", "Перенести товары", "", true},
        {"Правка", "NExit", "Закрыть", "Esc", true},         {"Ценники", "N2", "Печать ценников...", "F6", false},
        {"Ценники", "N3", "Обнулить метки", "F3", true},     {"Ценники", "N7", "Проставить метки", "", true},
        {"Сервис", "HTML1", "Сохранить в HTML", "", false},
    };
    // The top-level titles are checked first; each item is then looked up by object name inside
    // the menu with its title, so an item put under the wrong menu is not found.
    auto* bar = child<QMenuBar>(e, "MainMenu1");
    QStringList titles;
    for (QAction* m : bar->actions())
        titles << m->text();
    EXPECT_EQ(titles, QStringList({"Правка", "Ценники", "Сервис"}));
    for (const auto& it : items) {
        QAction* found = nullptr;
        for (QAction* m : bar->actions())
            if (m->text() == QString::fromUtf8(it.menu))
                for (QAction* a : m->menu()->actions())
                    if (a->objectName() == QLatin1String(it.item))
                        found = a;
        ASSERT_TRUE(found) << it.item;
        EXPECT_EQ(found->text(), QString::fromUtf8(it.text)) << it.item;
        // QKeySequence of an empty string is the empty sequence, so the rows with "" require that
        // the action has no shortcut.
        EXPECT_EQ(found->shortcut(), QKeySequence(QString::fromLatin1(it.shortcut))) << it.item;
        EXPECT_EQ(found->isEnabled(), it.enabled) << it.item;
    }
    EXPECT_EQ(child<QAction>(e, "N4")->toolTip(), "Прености цены в таблицу учета");
    EXPECT_EQ(child<QAction>(e, "N6")->toolTip(), "Добавить все товары в таблицу учета");

    // Toolbar: flat buttons in order, "|" separators disabled, the price-tag button with its command.
    QStringList hints;
    QList<bool> enabled;
    // The speed buttons are numbered 1 to 9 in toolbar order. A separator button is recognised by
    // its "|" text, because it carries no hint worth comparing.
    for (int i = 1; i <= 9; ++i) {
        auto* b = child<QToolButton>(e, QStringLiteral("SpeedButton%1").arg(i).toLatin1().constData());
        EXPECT_TRUE(b->autoRaise());
        hints << (b->text() == "|" ? QStringLiteral("|") : b->toolTip());
        enabled << b->isEnabled();
    }
    EXPECT_EQ(hints,
              QStringList({"Найти товар", "Добавить товар в конец", "Удалить товар", "Перенести цены в таблицу учета",
                           "|", "Обнулить метки ценников", "Печать ценников", "|", "Закрыть справочник"}));
    // Buttons 5 and 8 are the separators. Button 7, price-tag printing, is disabled like its menu
    // item N2.
    EXPECT_EQ(enabled, QList<bool>({true, true, true, true, false, true, false, false, true}));

    // Both lists are sorted before comparing, so the order in which the group box returns its
    // labels does not matter. That is why the out-of-order F3 entry below still matches.
    QStringList legend;
    for (QLabel* l : child<QGroupBox>(e, "GroupBox1")->findChildren<QLabel*>())
        legend << l->text();
    legend.sort();
    QStringList expected = {"F1 - вызов справки",
                            "F2 - добавить товар в конец",
                            "F4 - найти",
                            "F5 - удалить",
                            "F6 - печать ценников;",
                            "F3 - обнулить ценники",
                            "Tab - перемещение вдоль строки (+Shift)",
                            "F8 - штрихкоды товара"};
    expected.sort();
    EXPECT_EQ(child<QGroupBox>(e, "GroupBox1")->title(), "Горячие клавиши");
    EXPECT_EQ(legend, expected);

    // The status bar follows the working copy's cursor, not the view's. Note the two spaces after
    // the colon in both panels.
    e->workingCopy().setCurrent(1, 5);
    EXPECT_EQ(child<QLabel>(e, "StatusPanel0")->text(), "Текущая строка:  5");
    EXPECT_EQ(child<QLabel>(e, "StatusPanel1")->text(), "Всего строк:  41");
    EXPECT_GE(child<QLabel>(e, "StatusPanel0")->width(), 125);
    // Adding a product grows the count to 42 and moves the cursor onto the new row, so both panels
    // show 42.
    e->NAddClick();
    EXPECT_EQ(child<QLabel>(e, "StatusPanel0")->text(), "Текущая строка:  42");
    EXPECT_EQ(child<QLabel>(e, "StatusPanel1")->text(), "Всего строк:  42");
}

TEST_F(CatalogueWindows, StatusBarShowsTheRowNumberWhole) {
    TfmSprEdit* e = showEditor();
    auto* row = child<QLabel>(e, "StatusPanel0");
    // setRowCount includes the heading row, so the last product row is rows - 1. The cases show
    // 41, 1000 and 20000, which are two, four and five digits wide, and each must fit in the
    // panel.
    for (int rows : {42, 1001, 20001}) {
        SCOPED_TRACE(rows);
        work().setRowCount(rows);
        work().setCurrent(catcol::Name, rows - 1);
        // Processing events lets the panels update and lay out before their widths are checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(row->text(), "Текущая строка:  " + QString::number(rows - 1));
        EXPECT_TRUE(test::showsWhole(row)) << row->width();
        EXPECT_TRUE(test::showsWhole(child<QLabel>(e, "StatusPanel1")));
    }
}

TEST_F(CatalogueWindows, ChooserTitleShowsWhole) {
    // A long base name, as the chooser's title carries it.
    loc.setBase(QStringLiteral("Информационная база #1"), base);
    TForm2* chooser = cat->ensureChooser();
    chooser->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser));
    EXPECT_EQ(chooser->windowTitle(), "Список товаров: Информационная база #1");
    EXPECT_GE(chooser->width(), test::titleBarWidth(chooser->windowTitle()));
    EXPECT_TRUE(test::cutHeadings(chooser->StrGrid1()).isEmpty());
    chooser->hide();
}

// ---------------------------------------------------------------- showing and closing

TEST_F(CatalogueWindows, FlagsAreRebuiltAtEveryShowAndClosingSaves) {
    TfmSprEdit* e = showEditor();
    // Every demo product is in the sheet, so all 41 in-sheet flags are "1" right after the first
    // showing.
    EXPECT_EQ(column(work(), catcol::InSheet), QStringList(41, QStringLiteral("1")));
    EXPECT_EQ(work().col(), catcol::Name) << "activation puts the cursor in the name column";
    EXPECT_EQ(autosave, QList<bool>{false});

    work().setCurrent(catcol::Price, 7);
    // Closing hides the window and turns autosave back on. It also remembers the code under the
    // cursor; row 7 holds code 7 because the demo codes run 1 .. 41 in row order.
    e->NExitClick();
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(autosave, QList<bool>({false, true}));
    EXPECT_EQ(e->lastProductCode(), "7");

    // Products 2 and 3 leave the sheet, a sheet row gets a code the catalogue does not have.
    sheet.deleteRow(sheetRows("3").first());
    sheet.deleteRow(sheetRows("2").first());
    // Sheet row 1 held code 1, as the expected flags show. "01" is not "1" as text, so product 1
    // loses its flag along with 2 and 3.
    sheet.setCell(sheetcol::Code, 1, QStringLiteral("01"));
    showEditor();
    QStringList flags(41, QStringLiteral("1"));
    flags[0] = flags[1] = flags[2] = QString();
    EXPECT_EQ(column(work(), catcol::InSheet), flags) << "codes are matched as exact texts";
    EXPECT_EQ(work().row(), 7) << "the working copy keeps its cursor between openings";
    EXPECT_EQ(work().col(), catcol::Name);
}

TEST_F(CatalogueWindows, OpeningThePriceEditorLeavesAWidePriceAsItIs) {
    // Prices wider than the cell's mask "!9999,99;1", stored by an earlier closing.
    TfmSprEdit* e = showEditor();
    // Codes 7 and 8 are in rows 7 and 8. Their prices are set wider than the mask so that the mask
    // would have to cut them.
    const int wide = rowOf("7"), wider = rowOf("8");
    work().setCell(catcol::Price, wide, QStringLiteral("12345,00"));
    work().setCell(catcol::Price, wider, QStringLiteral("100000,00"));
    e->NExitClick();
    ASSERT_FALSE(e->isVisible());
    // The byte snapshot after the first closing is the reference. Opening and leaving the price
    // editor must change nothing that a later save would write.
    const QByteArray before = test::readAll(base + "/" + tables::kCatalogue);

    // The seller opens the price editor on each and leaves it: by Enter, by Esc, by moving on.
    showEditor();
    // Two rows times three ways of leaving the cell make six edit sessions. Each starts with
    // Return and must end with the grid out of editing.
    for (int row : {wide, wider}) {
        for (Qt::Key leave : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Up}) {
            ASSERT_TRUE(view()->moveTo(catcol::Price, row));
            view()->setFocus();
            QTest::keyClick(view(), Qt::Key_Return); // F2 is "Добавить" here
            ASSERT_TRUE(view()->isEditing());
            // The in-cell editor holds the focus while editing, so the leaving key must go to it
            // and not to the grid.
            QTest::keyClick(QApplication::focusWidget(), leave);
            EXPECT_FALSE(view()->isEditing());
        }
    }
    EXPECT_EQ(work().cell(catcol::Price, wide), "12345,00");
    EXPECT_EQ(work().cell(catcol::Price, wider), "100000,00");
    e->NExitClick();
    ASSERT_FALSE(e->isVisible());
    EXPECT_EQ(test::readAll(base + "/" + tables::kCatalogue), before) << "SPR.DBF is byte for byte as it was";
}

TEST_F(CatalogueWindows, CloseBoxRefusesADuplicateCodeAndSavesOtherwise) {
    TfmSprEdit* e = showEditor();
    // Typing into the code cell of row 3 replaces its text, so "1" makes a second code 1.
    view()->moveTo(catcol::Code, 3);
    type(view(), "1");
    // The close request is refused while the edited code duplicates another. The editor stays up
    // with the cell back in editing, so the next typed text is appended.
    e->close();
    EXPECT_EQ(dialogs.texts(), QStringList{"Код 1 уже существует!"});
    EXPECT_TRUE(e->isVisible());
    EXPECT_TRUE(view()->isEditing()) << "the cell is back in editing";
    // Appending "00" to "1" gives 100, which no product has, so this close goes through.
    type(view(), "00");
    e->close();
    EXPECT_FALSE(e->isVisible());
    const QStringList disk = sprOnDisk();
    ASSERT_EQ(disk.size(), 41);
    // "100" sorts after "41" only as a number; as text it would come before it. The product
    // formerly coded 3 is therefore the last record.
    EXPECT_EQ(disk.last(), "100 Молоко 3,2% 72,90") << "saved in code order";
    EXPECT_EQ(sheet.cell(sheetcol::Code, sheetRows("100").value(0)), "100") << "the sheet follows the new code";
    // The catalogue file's production index must agree with the records after the save.
    EXPECT_TRUE(checkProductionIndex(DbfTable::resolve(base, tables::kCatalogue)).isEmpty());
}

// ---------------------------------------------------------------- codes

TEST_F(CatalogueWindows, CodesFiveAndZeroFiveDifferWhileEditing) {
    TfmSprEdit* e = showEditor();
    ASSERT_TRUE(view()->moveTo(catcol::Code, 3));
    // The cell held "3"; typing starts editing with the whole text replaced.
    type(view(), "5"); // replaces "3"
    EXPECT_TRUE(e->codeEditing());
    // Tab is the moment the code is checked. A duplicate keeps the cursor in the code cell and the
    // cell in editing.
    QTest::keyClick(view(), Qt::Key_Tab);
    EXPECT_EQ(dialogs.texts(), QStringList{"Код 5 уже существует!"});
    EXPECT_EQ(dialogs.shown().last().kind, ShownDialog::Warning);
    EXPECT_EQ(work().col(), catcol::Code) << "the cursor stays";
    EXPECT_EQ(work().row(), 3);
    EXPECT_TRUE(view()->isEditing());

    // Backspace clears the "5"; the text "05" differs from every code as text, so Tab accepts it
    // and moves on to the name.
    QTest::keyClick(view(), Qt::Key_Backspace);
    type(view(), "05");
    QTest::keyClick(view(), Qt::Key_Tab);
    EXPECT_EQ(dialogs.texts().size(), 1) << "05 is not 5 while editing";
    EXPECT_EQ(work().col(), catcol::Name);
    EXPECT_FALSE(e->codeEditing());
    EXPECT_TRUE(sheetRows("3").isEmpty());
    EXPECT_EQ(sheetRows("05").size(), 1) << "the sheet row of the product follows its new code";

    e->NExitClick();
    ASSERT_FALSE(e->isVisible());
    const QStringList disk = sprOnDisk();
    // On disk the "05" is stored as 5, so two records carry code 5. mid(2, 3) takes the third to
    // fifth records, i.e. codes 4, 5, 5.
    EXPECT_EQ(disk.mid(2, 3), QStringList({"4 Кефир 1% 64,40", "5 Молоко 3,2% 72,90", "5 Сметана 20% 89,00"}))
        << "both stored as 5, in code order";
}

TEST_F(CatalogueWindows, CodeThatIsNoWholeNumber) {
    TfmSprEdit* e = showEditor();
    // The row above row 41 gets code 50, which is what the filled-in code is derived from below.
    work().setCell(catcol::Code, 40, QStringLiteral("50"));
    ASSERT_TRUE(view()->moveTo(catcol::Code, 41));
    QTest::keyClick(view(), Qt::Key_Backspace); // opens the editor on "41", all selected, and empties it
    ASSERT_TRUE(view()->isEditing());
    EXPECT_EQ(work().cell(catcol::Code, 41), "");

    // Escape with the code cell empty reports an input error and keeps the window open instead of
    // closing it.
    QTest::keyClick(view(), Qt::Key_Escape);
    EXPECT_EQ(dialogs.texts(), QStringList{"Неправильный ввод данных!"});
    EXPECT_EQ(dialogs.shown().last().kind, ShownDialog::Error);
    EXPECT_TRUE(e->isVisible());

    // Tab on the empty code fills it with the code above plus one: 50 + 1 = 51. The sheet row of
    // this product takes the new code too.
    QTest::keyClick(view(), Qt::Key_Tab);
    EXPECT_EQ(work().cell(catcol::Code, 41), "51") << "the code after the row above";
    EXPECT_EQ(sheetRows("51").size(), 1) << "and the sheet follows";
    EXPECT_EQ(work().col(), catcol::Name);
}

TEST_F(CatalogueWindows, KeysTypedIntoTheGrid) {
    showEditor();
    const struct {
        // Each case types into a different row so that no case sees another's result; rows 11 to
        // 16 are used.
        int col;
        const char* typed;
        const char* cell; // after Tab
    } cases[] = {
        {catcol::Code, "a77b", "77"},                                   // digits only
        {catcol::Mark, "x2,", "2"},                                     // digits only
        {catcol::Name, "Сок", "Сок"},     {catcol::Price, "5", "5,00"}, // through the mask, normalised when left
        {catcol::Price, "12,3", "12,30"}, {catcol::Unit, "л.", "л."},
    };
    int row = 10;
    for (const auto& c : cases) {
        ++row;
        ASSERT_TRUE(view()->moveTo(c.col, row)) << c.typed;
        type(view(), QString::fromUtf8(c.typed));
        QTest::keyClick(view(), Qt::Key_Tab);
        EXPECT_EQ(work().cell(c.col, row), QString::fromUtf8(c.cell)) << c.typed;
    }
    // Enter in the price cell normalises at once.
    ASSERT_TRUE(view()->moveTo(catcol::Price, 20));
    type(view(), "7");
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_FALSE(view()->isEditing());
    EXPECT_EQ(work().cell(catcol::Price, 20), "7,00");
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// ---------------------------------------------------------------- adding and deleting

TEST_F(CatalogueWindows, AddingAfterCode41) {
    TfmSprEdit* e = showEditor();
    // F2 appends at the end whatever the cursor's cell is; here it sits in the mark column of row
    // 5.
    view()->moveTo(catcol::Mark, 5);
    QTest::keyClick(view(), Qt::Key_F2);
    ASSERT_EQ(e->productCount(), 42);
    // A new row gets the code one past 41, the name "***", the price "0,00" and empty other cells;
    // there are 13 columns in all.
    EXPECT_EQ(work().rowTexts(42), QStringList({"42", "***", "", "0,00", "", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(work().row(), 42);
    EXPECT_EQ(work().col(), catcol::Name);

    // Another add continues from the new last row, giving 43.
    e->NAddClick();
    EXPECT_EQ(work().cell(catcol::Code, 43), "43");
    e->NExitClick();
    const QStringList disk = sprOnDisk();
    ASSERT_EQ(disk.size(), 43) << "SPR grows by the rows added";
    EXPECT_EQ(disk.mid(41), QStringList({"42 *** 0,00", "43 *** 0,00"}));
    DbfTable t;
    t.open(base, tables::kCatalogue);
    t.last();
    // The new record's RAZD field is written as "1" on disk, a field the working-copy text above
    // does not show.
    EXPECT_EQ(t.asString("RAZD"), "1");
}

TEST_F(CatalogueWindows, DeletingRemovesTheSheetRowsOfTheName) {
    TfmSprEdit* e = showEditor();
    // Product 4 is "Кефир 1%". Its sheet row is copied and the copy gets code 99, so two adjacent
    // rows share the name under different codes.
    const int sheetRow = sheetRows("4").first(); // "Кефир 1%"
    duplicateSheetRow(sheetRow);
    sheet.setCell(sheetcol::Code, sheetRow + 1, QStringLiteral("99")); // same name, other code
    const int sheetCount = sheet.rowCount();
    view()->moveTo(catcol::Name, rowOf("4"));

    // With Cancel the question is asked and nothing changes, neither the catalogue nor the sheet.
    dialogs.answer(Answer::Cancel);
    QTest::keyClick(view(), Qt::Key_F5);
    EXPECT_EQ(dialogs.texts(), QStringList{"Вы действительно хотите удалить товар?"});
    EXPECT_EQ(dialogs.shown().last().kind, ShownDialog::Confirmation);
    EXPECT_EQ(e->productCount(), 41);
    EXPECT_EQ(sheet.rowCount(), sheetCount);

    dialogs.answer(Answer::Ok);
    e->NDelClick();
    EXPECT_EQ(e->productCount(), 40);
    EXPECT_EQ(work().cell(catcol::Code, 4), "5") << "rows below moved up";
    // Deletion removes sheet rows by name, not by code, so the row coded 99 goes as well: two rows
    // fewer.
    EXPECT_EQ(sheet.rowCount(), sheetCount - 2) << "both adjacent rows of the name went";
    for (int r = 1; r < sheet.rowCount(); ++r)
        EXPECT_NE(sheet.cell(sheetcol::Name, r), "Кефир 1%");
    EXPECT_GE(totals, 1);
    EXPECT_GE(modified, 1);

    e->NExitClick();
    EXPECT_EQ(sprOnDisk().size(), 40) << "SPR loses a record";
}

TEST_F(CatalogueWindows, DeletingTheOnlyProductDoesNothing) {
    TfmSprEdit* e = editor();
    // Row count 2 is the heading plus one product. It is set before showing, so the editor opens
    // with a single product.
    work().setRowCount(2);
    showEditor();
    e->NDelClick();
    EXPECT_TRUE(dialogs.shown().isEmpty()) << "no question";
    EXPECT_EQ(e->productCount(), 1);
}

TEST_F(CatalogueWindows, DeletingEverySheetRowLeavesAnEmptyProductRow) {
    TfmSprEdit* e = showEditor();
    // The sheet is cut to one data row, which carries product 1's name so that deleting product 1
    // removes it.
    sheet.setRowCount(2);
    sheet.setCell(sheetcol::Name, 1, work().cell(catcol::Name, 1));
    view()->moveTo(catcol::Name, 1);
    dialogs.answer(Answer::Ok);
    e->NDelClick();
    // The grid never drops below heading plus one row; the emptied row is left with the name
    // "***".
    EXPECT_EQ(sheet.rowCount(), 2);
    EXPECT_EQ(sheet.fixedRows(), 1);
    EXPECT_EQ(sheet.cell(sheetcol::Name, 1), "***");
}

// ---------------------------------------------------------------- the stock sheet follows

TEST_F(CatalogueWindows, RenamingReachesEverySheetRowOfTheCode) {
    TfmSprEdit* e = showEditor();
    // The three cases leave the name cell by Tab, Return and Escape. Each must carry the new name
    // to both sheet rows of the code.
    const struct {
        const char* code;
        int key; // how the cell is left
        const char* name;
    } cases[] = {
        {"3", Qt::Key_Tab, "Молоко 2,5%"}, {"4", Qt::Key_Return, "Кефир 2,5%"}, {"5", Qt::Key_Escape, "Сметана 15%"}};
    for (const auto& c : cases) {
        const QString code = QString::fromLatin1(c.code);
        // The sheet row is copied so that two rows carry the code and the rename must reach more
        // than the first match.
        duplicateSheetRow(sheetRows(code).first());
        ASSERT_TRUE(view()->moveTo(catcol::Name, rowOf(code)));
        type(view(), QString::fromUtf8(c.name));
        QTest::keyClick(view(), Qt::Key(c.key));
        EXPECT_TRUE(e->isVisible()) << "Esc while editing only ends the editing";
        EXPECT_FALSE(view()->isEditing());
        const QList<int> rows = sheetRows(code);
        ASSERT_EQ(rows.size(), 2);
        for (int r : rows)
            EXPECT_EQ(sheet.cell(sheetcol::Name, r), QString::fromUtf8(c.name)) << c.code;
    }
    EXPECT_EQ(sheet.cell(sheetcol::Name, sheetRows("6").first()), "Творог 9%") << "other products keep their names";
    EXPECT_GE(modified, 3);

    // The code: 7 becomes 70 in every sheet row.
    duplicateSheetRow(sheetRows("7").first());
    ASSERT_TRUE(view()->moveTo(catcol::Code, rowOf("7")));
    type(view(), "70");
    QTest::keyClick(view(), Qt::Key_Tab);
    EXPECT_TRUE(sheetRows("7").isEmpty());
    EXPECT_EQ(sheetRows("70").size(), 2);

    // The cell is no longer editing after Tab, so this Escape reaches the window and closes it.
    QTest::keyClick(view(), Qt::Key_Escape);
    EXPECT_FALSE(e->isVisible()) << "Esc with no editing closes";
}

// ---------------------------------------------------------------- commands

TEST_F(CatalogueWindows, MarksClearedAndSet) {
    TfmSprEdit* e = showEditor();
    // F3 clears the mark of all 41 products, and N7 then sets all of them to "1".
    QTest::keyClick(view(), Qt::Key_F3);
    EXPECT_EQ(column(work(), catcol::Mark), QStringList(41, QString()));
    e->N7Click();
    EXPECT_EQ(column(work(), catcol::Mark), QStringList(41, QStringLiteral("1")));
}

TEST_F(CatalogueWindows, CsvAsksOnlyForTheFileNameStartingInTheDocumentsFolder) {
    // The scripted print house records whether print parameters were asked. A CSV export must not
    // ask any.
    test::ScriptedPrintHouse print;
    TfmSprEdit* e = showEditor();
    e->setPrintHouse(&print);
    const QString documents = QDir(qEnvironmentVariable("HOME")).filePath("Documents");
    // The chosen name has no extension; the file found afterwards is "справочник.csv", so the
    // export adds ".csv".
    dialogs.file(home.file("справочник"));
    e->NCsvClick();
    EXPECT_TRUE(print.asked.empty()) << "a CSV page has no print parameters";
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].kind, ShownDialog::SaveFile);
    EXPECT_EQ(dialogs.shown()[0].text, "Сохранить в CSV");
    EXPECT_EQ(dialogs.fileStarts(), QStringList{documents});
    EXPECT_TRUE(QFileInfo(home.file("справочник.csv")).size() > 0);
    EXPECT_TRUE(e->isVisible()) << "the catalogue stays where it was";

    // The next CSV starts where the last one went; the HTML page still starts in the documents.
    dialogs.clear();
    dialogs.file(std::nullopt);
    e->NCsvClick();
    dialogs.file(std::nullopt);
    e->HTML1Click();
    EXPECT_EQ(dialogs.fileStarts(), (QStringList{home.path(), documents}));
    // The editor must not keep a pointer to this test's local print house after the test.
    e->setPrintHouse(nullptr);
}

TEST_F(CatalogueWindows, FindWaitsForAUniqueCode) {
    TfmSprEdit* e = showEditor();
    // Row 2's code becomes "3", a duplicate, while the cell is still being edited.
    ASSERT_TRUE(view()->moveTo(catcol::Code, 2));
    type(view(), "3");
    // F4 first runs the code check. The duplicate message is the only dialog shown, so no search
    // question appears.
    QTest::keyClick(view(), Qt::Key_F4);
    EXPECT_EQ(dialogs.texts(), QStringList{"Код 3 уже существует!"});
    EXPECT_EQ(dialogs.shown().size(), 1) << "no search before the code is unique";

    QTest::keyClick(view(), Qt::Key_Backspace);
    // With "300" the code is unique and the search may ask its question.
    type(view(), "300");
    // The answer is in capitals, and the cursor is expected on "Кефир 1%", so the search matches
    // names regardless of letter case.
    dialogs.input(QStringLiteral("КЕФИР 1%"));
    e->NFindClick();
    EXPECT_EQ(dialogs.shown().last().kind, ShownDialog::Input);
    EXPECT_EQ(work().row(), rowOf("4"));
}

TEST_F(CatalogueWindows, TransfersAskAndReport) {
    TfmSprEdit* e = showEditor();
    // Product 1's price is changed in the working copy only; the sheet still has the old price.
    work().setCell(catcol::Price, rowOf("1"), QStringLiteral("40,00"));
    const QString before = sheet.cell(sheetcol::Price, sheetRows("1").first());

    dialogs.answer(Answer::Cancel);
    QTest::keyClick(view(), Qt::Key_F2, Qt::ControlModifier);
    // The question has "\r" as its line break.
    EXPECT_EQ(dialogs.texts(), QStringList{"Цены в таблице учета будут заменены\rтекущими ценами! Продолжить?"});
    EXPECT_EQ(sheet.cell(sheetcol::Price, sheetRows("1").first()), before);

    dialogs.clear();
    dialogs.answer(Answer::Ok);
    e->N4Click();
    EXPECT_EQ(sheet.cell(sheetcol::Price, sheetRows("1").first()), "40,00");
    EXPECT_EQ(dialogs.texts().last(), "Цены успешно перенесены!");
    EXPECT_EQ(dialogs.shown().last().kind, ShownDialog::Information);

    // Product 9's only sheet row is removed, so exactly one product is missing from the sheet.
    sheet.deleteRow(sheetRows("9").first());
    const int rows = sheet.rowCount();
    dialogs.clear();
    child<QAction>(e, "N6")->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{"Товары успешно перенесены!"});
    // Adding every product appends just the missing one, as the new last row with index rows, and
    // sets its in-sheet flag. A second run finds nothing missing.
    ASSERT_EQ(sheet.rowCount(), rows + 1);
    EXPECT_EQ(sheet.cell(sheetcol::Code, rows), "9");
    EXPECT_EQ(work().cell(catcol::InSheet, rowOf("9")), "1");
    e->N6Click();
    EXPECT_EQ(sheet.rowCount(), rows + 1) << "the second run adds nothing";
    // The short-circuit allows for there being no busy window at all.
    EXPECT_FALSE(ExistingBusyWindow() && ExistingBusyWindow()->isVisible()) << "the busy window is gone";
}

TEST_F(CatalogueWindows, CurrentRowAndCellInTheSchemeColours) {
    // The ini file is picked by the Color3 setting, and both colours are written to it before the
    // editor is created.
    IniFile ini = settings::fileFor(loc, settings::service::Color3);
    // The value 255 comes out as pure red on screen, so red sits in the lowest byte; 16711680
    // likewise comes out as blue.
    settings::write(ini, settings::service::Color3, 255);      // red
    settings::write(ini, settings::service::Color5, 16711680); // blue
    TfmSprEdit* e = showEditor();
    // All marks are cleared first, so row 8 is the only marked row.
    e->N3Click();
    work().setCell(catcol::Mark, 8, QStringLiteral("1"));
    view()->moveTo(catcol::Name, 6);
    const QImage image = view()->grab().toImage();
    auto colourIn = [&](int col, int row) {
        const QRect r = view()->cellRect(col, row);
        // The pixel one inside the bottom-right corner lies inside the cell, off the grid lines
        // and usually clear of the text.
        return image.pixelColor(r.right() - 1, r.bottom() - 1);
    };
    EXPECT_EQ(colourIn(catcol::Name, 6), QColor(0, 0, 255)) << "current cell";
    EXPECT_EQ(colourIn(catcol::Unit, 6), QColor(255, 0, 0)) << "current row";
    EXPECT_EQ(colourIn(catcol::Mark, 8), QColor(0, 255, 0)) << "a mark";
    EXPECT_EQ(colourIn(catcol::Mark, 9), QColor(Qt::white)) << "no mark";
}

TEST_F(CatalogueWindows, SheetPricesIntoTheCatalogue) {
    // Only product 2's sheet price changes, so it is the only price that can move into the
    // catalogue.
    sheet.setCell(sheetcol::Price, sheetRows("2").first(), QStringLiteral("33,00"));
    const QStringList disk = sprOnDisk();

    dialogs.answer(Answer::Cancel);
    cat->copyPricesToCatalogue();
    EXPECT_EQ(dialogs.texts(), QStringList{"Цены в справочнике товаров будут заменены\rтекущими ценами! Продолжить?"});
    // Cancel returns before the editor is created, so the working copy is never loaded.
    EXPECT_EQ(cat->editor(), nullptr) << "nothing loaded after Cancel";

    dialogs.clear();
    dialogs.answer(Answer::Ok);
    // Ok loads the editor without showing it and writes the sheet prices into its working copy.
    cat->copyPricesToCatalogue();
    ASSERT_NE(cat->editor(), nullptr);
    EXPECT_FALSE(cat->editor()->isVisible());
    EXPECT_EQ(work().cell(catcol::Price, rowOf("2")), "33,00");
    // Index 1, because the question is the first text shown.
    EXPECT_EQ(dialogs.texts().value(1), "Цены успешно перенесены!");
    // Disk writes happen only when the editor closes, so SPR is unchanged until the showing and
    // closing below.
    EXPECT_EQ(sprOnDisk(), disk) << "SPR gets the prices when the editor next closes";
    showEditor()->NExitClick();
    EXPECT_EQ(sprOnDisk()[1], "2 Батон нарезной 33,00");
}

// ---------------------------------------------------------------- the chooser

TEST_F(CatalogueWindows, ChooserListSortedFlaggedAndChoosingWritesNameAndCode) {
    // Products not in the sheet, with names that show the collation.
    const QStringList extra = {"Ёлка", "ёлка", "елка", "Жук", "жук", "ель"};
    // Six products with codes 100 .. 105 are put into the working copy before the chooser exists.
    // None of them is in the sheet.
    for (int i = 0; i < extra.size(); ++i) {
        const int r = work().rowCount();
        work().insertRow(r);
        work().setCell(catcol::Code, r, QString::number(100 + i));
        work().setCell(catcol::Name, r, extra[i]);
    }
    TForm2* chooser = cat->ensureChooser();
    EXPECT_EQ(chooser->windowTitle(), "Список товаров: Демо");
    EXPECT_EQ(chooser->height(), 333);
    EXPECT_GE(chooser->width(), 244) << "wider when the title needs it";
    chooser->show();
    // 41 demo products plus the six added ones.
    ASSERT_EQ(chooser->productCount(), 47);
    const QStringList names = column(chooser->list(), TForm2::ColName);
    const int first = int(names.indexOf("елка"));
    ASSERT_GE(first, 0);
    // Sorted by Russian collation: ё is placed with е, and lower case goes before upper case.
    EXPECT_EQ(names.mid(first, 6), QStringList({"елка", "ёлка", "Ёлка", "ель", "жук", "Жук"}))
        << "Russian order (ё a variant of е, not after я), lower case before upper case";
    EXPECT_EQ(names.first(), "Бананы");
    EXPECT_EQ(names.last(), "Яйцо куриное С1");
    EXPECT_EQ(chooser->list().cell(TForm2::ColName, 0), "       Наименование");
    for (int r = 1; r <= 47; ++r) {
        // Only the demo codes, all below 100, are in the sheet. The added codes 100 .. 105 must
        // have an empty flag.
        const bool inSheet = chooser->list().cell(TForm2::ColCode, r).toInt() < 100;
        EXPECT_EQ(chooser->list().cell(TForm2::ColInSheet, r), inSheet ? "1" : "") << r;
    }
    EXPECT_EQ(autosave, QList<bool>{false});

    // Enter chooses the current product for the sheet's current row; nothing else of the row changes.
    sheet.setCurrent(1, 5);
    const QStringList sheetRow = sheet.rowTexts(5);
    // +1 because names start at row 1 of the list.
    ASSERT_TRUE(chooser->StrGrid1()->moveTo(TForm2::ColName, int(names.indexOf("Жук")) + 1));
    QTest::keyClick(chooser->StrGrid1(), Qt::Key_Return);
    EXPECT_FALSE(chooser->isVisible());
    // The dialog closes Rejected even though a product was chosen; the choice goes into the sheet,
    // not into the result code.
    EXPECT_EQ(chooser->result(), QDialog::Rejected);
    QStringList expected = sheetRow;
    expected[sheetcol::Name] = "Жук";
    // "Жук" is the fourth added name, so its code is 100 + 3 = 103. Only the name and code cells
    // of sheet row 5 change.
    expected[sheetcol::Code] = "103";
    EXPECT_EQ(sheet.rowTexts(5), expected);
    EXPECT_EQ(autosave, QList<bool>({false, true}));
    // The chooser and editor share the last chosen code, so the editor reports 103 too.
    EXPECT_EQ(editor()->lastProductCode(), "103");

    // The next showing puts the cursor on it again, and "Жук" is now in the sheet.
    chooser->show();
    EXPECT_EQ(chooser->list().cell(TForm2::ColName, chooser->list().row()), "Жук");
    EXPECT_EQ(chooser->list().cell(TForm2::ColInSheet, chooser->list().row()), "1");
    chooser->btExitClick();
    EXPECT_EQ(editor()->lastProductCode(), "103");
}

TEST_F(CatalogueWindows, ChooseProductThroughTheEditorAndBack) {
    // The queued steps run in order, one for each modal window as it opens: the chooser, then the
    // editor opened from it by F2, then the chooser again.
    ModalSteps steps;
    steps.then<TForm2>([](TForm2* c) {
        // +1 for the heading row.
        const int kefir = int(column(c->list(), TForm2::ColName).indexOf("Кефир 1%")) + 1;
        ASSERT_TRUE(c->StrGrid1()->moveTo(TForm2::ColName, kefir));
        QTest::keyClick(c->StrGrid1(), Qt::Key_F2);
    });
    steps.then<TfmSprEdit>([this](TfmSprEdit* e) {
        ASSERT_TRUE(e->StrGrid1()->moveTo(catcol::Name, rowOf("41")));
        type(e->StrGrid1(), QStringLiteral("Авоська"));
        // The first Escape only ends the name editing; the second, with no editing, closes the
        // editor.
        QTest::keyClick(e->StrGrid1(), Qt::Key_Escape); // ends the editing
        QTest::keyClick(e->StrGrid1(), Qt::Key_Escape); // closes
    });
    QStringList shown;
    steps.then<TForm2>([&](TForm2* c) {
        shown = column(c->list(), TForm2::ColName);
        // Back in the chooser, the cursor is on the product it was on when the editor was opened.
        EXPECT_EQ(c->list().cell(TForm2::ColName, c->list().row()), "Кефир 1%") << "the product last under the cursor";
        ASSERT_TRUE(c->StrGrid1()->moveTo(TForm2::ColName, 1));
        QTest::keyClick(c->StrGrid1(), Qt::Key_Return);
    });
    // The chosen product goes into sheet row 2, the sheet's current row.
    sheet.setCurrent(1, 2);
    cat->chooseProduct();

    // "Авоська" sorts first, so it is the product Return chose in row 1.
    EXPECT_EQ(shown.value(0), "Авоська") << "the renamed product at its sorted place";
    EXPECT_FALSE(shown.contains("Пакет-майка"));
    EXPECT_EQ(sheet.cell(sheetcol::Name, 2), "Авоська");
    EXPECT_EQ(sheet.cell(sheetcol::Code, 2), "41");
    EXPECT_EQ(sheet.cell(sheetcol::Name, sheetRows("41").first()), "Авоська");
    // The four events are logged in the order the windows opened and closed.
    EXPECT_EQ(journal().mid(1), QStringList({"Открыт список товаров", "Открыт справочник товаров (ред)",
                                             "Закрыт справочник товаров (ред)", "Закрыт список товаров"}));
    EXPECT_EQ(sprOnDisk().last(), "41 Авоська 5,00") << "the editor saved when it closed";
}

TEST_F(CatalogueWindows, EditorOpenedFromTheMainWindowIsLogged) {
    // With the option on, opening and closing the editor from the main window logs two events.
    options.set(events::CatalogueOpened.option, true);
    ModalSteps steps;
    steps.then<TfmSprEdit>([](TfmSprEdit* e) { e->NExitClick(); });
    cat->openEditor();
    EXPECT_EQ(journal().mid(1), QStringList({"Открыт справочник товаров (ред)", "Закрыт справочник товаров (ред)"}));

    options.set(events::CatalogueOpened.option, false);
    ModalSteps again;
    again.then<TfmSprEdit>([](TfmSprEdit* e) { e->NExitClick(); });
    cat->openEditor();
    // With it off, the journal stays at its three records: the initial one plus the two from the
    // first run.
    EXPECT_EQ(journal().size(), 3) << "option 2 off: nothing logged";
}

} // namespace
} // namespace torgal
