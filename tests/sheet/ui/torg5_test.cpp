// The main window over a demo information base: caption, sheet, totals, status line, menu and
// toolbar, and the close sequence with its question and its save.
#include "app/ui/app_windows.h"
#include "catalogue/ui/catalogue_windows.h"
#include "sheet/ui/Torg5.h"

#include "app/info_base.h"
#include "app/ui/About.h"
#include "data/base_tables.h"
#include "data/errors.h"
#include "data/formats.h"
#include "platform/grid_view.h"
#include "platform/help.h"
#include "sheet/sheet_table.h"
#include "support/mock_clock.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_services.h"
#include "support/sheet_on_disk.h"
#include "support/temp_home.h"
#include "support/widgets.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace torgal;
using namespace torgal::test;

namespace {

// Number of product rows in the demo base. The grid has one header row on top, so it holds 42
// rows, while the status line counts only the 41 products.
constexpr int kDemoProducts = 41;

// The fixture builds a demo base in a temporary home and opens its tables itself. It then hands
// them to TForm1. `home`, `loc`, `services` and `dialogs` come from the ScriptedServices base.
// `dialogs` is scripted with an answer before each command that asks a question, and it records
// every dialog shown.
class Torg5Test : public ::testing::Test, public test::ScriptedServices {
protected:
    // A demo base in its own directory, chosen under the name "Магазин у дома"; with
    // `withBaseName` false the chooser was not shown and the base is the program directory. The
    // other subsystems' windows are the program's unless `windows` is given.
    void open(bool withBaseName = true, SubsystemWindowsFactory windows = {}) {
        // Without a chooser, the temporary home itself stands for the program directory. With a
        // chooser, the base gets its own "base" subdirectory.
        baseDir = withBaseName ? home.file("base") : home.path();
        // The fixed date makes the demo base the same on every run, so exact cell texts and sums
        // can be asserted.
        tables::createDemoBase(baseDir, QDate(2026, 3, 14));
        if (withBaseName)
            loc.setBase(QStringLiteral("Магазин у дома"), baseDir);
        // The tables are opened before the form is built. The grid and totals tests read the sheet
        // right after construction, so the form must find the data already there.
        tables.sheet.open(baseDir, tables::kSheet);
        tables.catalogue.open(baseDir, tables::kCatalogue);
        tables.paidOut.open(baseDir, tables::kPaidOut);
        // The default factory builds the real AppWindows. It keeps a raw pointer so a test can
        // reach the catalogue window, while ownership passes to the form through the returned
        // unique_ptr.
        if (!windows)
            windows = [this](const MainWindowParts& parts) {
                auto made = std::make_unique<AppWindows>(parts);
                // This pointer stays valid only as long as `form` lives, because the form owns the
                // object.
                appWindows = made.get();
                return std::unique_ptr<SubsystemWindows>(std::move(made));
            };
        // The form gets the services, the fixture's tables, a progress gauge that shows nothing,
        // and the subsystem window factory.
        form = std::make_unique<TForm1>(services, tables, gauge, windows);
    }

    QLabel* label(const char* name) const { return child<QLabel>(form.get(), name); }
    // The sheet file path is resolved the same way the table layer resolves it. The tests compare
    // its raw bytes before and after a close to prove that nothing was written.
    QString sheetFile() const { return DbfTable::resolve(baseDir, tables::kSheet); }

    // The tables belong to the fixture, not to the form. The failed-save test destroys the form
    // first and then closes the tables itself.
    BaseTables tables;
    NullProgress gauge;
    QString baseDir;
    std::unique_ptr<TForm1> form;
    // Set only by the default factory in open(). It stays null when a test hands in its own
    // windows.
    AppWindows* appWindows = nullptr;
};

} // namespace

// The caption is the program name, a colon, then the name the base was chosen under.
TEST_F(Torg5Test, CaptionNamesTheChosenBase) {
    open(true);
    EXPECT_EQ(form->windowTitle(), "Торгаль: Магазин у дома");
    EXPECT_GE(form->minimumWidth(), 660);
    EXPECT_GE(form->minimumHeight(), 460);
    // The window starts maximized. The minimum sizes are only lower bounds.
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
}

TEST_F(Torg5Test, CaptionWithoutChooserIsTheProgramName) {
    open(false);
    EXPECT_EQ(form->windowTitle(), "Торгаль");
}

// The view must show the form's own StringGrid object, not a copy, so edits made through
// form->sheet() appear in the view.
TEST_F(Torg5Test, GridShowsTheDemoSheet) {
    open();
    auto* view = child<GridView>(form.get(), "StringGrid1");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->grid(), &form->sheet());
    const StringGrid& g = form->sheet();
    // One header row plus one row per demo product.
    ASSERT_EQ(g.rowCount(), kDemoProducts + 1);
    // Row 1 is the first product. It has 15 cells: the name, then quantities and sums with comma
    // decimals. Its tenth cell, 1694,00, is used again in the totals test.
    EXPECT_EQ(g.rowTexts(1), (QStringList{"Хлеб \"Бородинский\"", "20", "770,00", "38,50", "30", "1155,00", "0", "0,00",
                                          "44", "1694,00", "6", "231,00", "1", "0", "0"}));
    // cell() takes the column first and the row second, so this reads the name of the last product
    // row.
    EXPECT_EQ(g.cell(0, kDemoProducts), "Пакет-майка");
    EXPECT_EQ(g.rowHeight(0), 35);
    // The last three of the 15 columns are hidden from view.
    EXPECT_TRUE(g.isColHidden(12) && g.isColHidden(13) && g.isColHidden(14));
    EXPECT_TRUE(view->editingEnabled());
    // Only the price column has an input mask. The loop below checks that every other column's
    // mask is empty.
    EXPECT_EQ(view->columnMask(sheet::ColPrice), "!9999,99;1");
    for (int col = 0; col < sheet::kColumnCount; ++col) {
        if (col != sheet::ColPrice) {
            EXPECT_EQ(view->columnMask(col), "") << "column " << col;
        }
    }
}

// The expected totals are summed from a second, independent handle on the sheet table, so the
// check does not repeat the form's own arithmetic.
TEST_F(Torg5Test, TotalsAreTheColumnSums) {
    open();
    // Summed straight from the table, not from the grid the window shows.
    long double opening = 0, incoming = 0, sold = 0, remainder = 0, outgoing = 0;
    DbfTable t;
    t.open(baseDir, tables::kSheet);
    // Each total is the sum of one numeric field over every record. long double keeps 41 additions
    // of two-decimal sums from drifting before formatting.
    for (t.first(); !t.eof(); t.next()) {
        opening += t.asFloat("P5");
        incoming += t.asFloat("P8");
        sold += t.asFloat("P10");
        remainder += t.asFloat("P12");
        outgoing += t.asFloat("P14");
    }
    EXPECT_EQ(label("LabelOpening")->text(), fmt::money(opening));
    EXPECT_EQ(label("LabelIncoming")->text(), fmt::money(incoming));
    EXPECT_EQ(label("LabelSold")->text(), fmt::money(sold));
    EXPECT_EQ(label("LabelRemainder")->text(), fmt::money(remainder));
    EXPECT_EQ(label("LabelOutgoing")->text(), fmt::money(outgoing));
    // sheetTotals() must agree with the label, because other windows read the sold total through
    // it.
    EXPECT_EQ(form->sheetTotals().sold, fmt::money(sold));
    // A non-zero sold total keeps the checks above from passing only because everything is zero.
    EXPECT_NE(fmt::money(sold), "0,00");
    EXPECT_EQ(label("LabelPrevDay")->text(), "0,00") << "no base configuration file";

    // A changed cell shows in the totals once they are recounted.
    form->sheet().setCell(sheet::ColSoldSum, 1, "1000000,00");
    // Editing a cell does not update the totals by itself. The labels change only after
    // showSheetTotals() recounts the grid.
    form->showSheetTotals();
    // Row 1's sold sum was 1694,00. Replacing it with 1000000,00 moves the total by that
    // difference, for example 5000,00 becomes 1003306,00.
    EXPECT_EQ(label("LabelSold")->text(), fmt::money(sold - 1694 + 1000000));
}

TEST_F(Torg5Test, PreviousDayTotalComesFromTheBaseFile) {
    const struct {
        const char* ini;
        const char* shown;
    } cases[] = {
        {"[Cash]\r\nSumLast=1234,5\r\n", "1234,50"},
        {"[Cash]\r\nPolNew=3\r\n", "0,00"},
        {"[Cash]\r\nSumLast=много\r\n", "0,00"},
    };
    // Each case builds its own home, locations, base and form. A configuration file written for
    // one case therefore cannot be read by the next.
    for (const auto& c : cases) {
        TempHome caseHome;
        Locations loc(caseHome.path());
        const QString dir = caseHome.file("base");
        tables::createDemoBase(dir, QDate(2026, 3, 14));
        loc.setBase(QStringLiteral("Б"), dir);
        // The file is written before the form is built, because the form reads the previous-day
        // total while it is being constructed.
        writeAll(QDir(dir).filePath("Torg.ini"), QByteArray(c.ini));
        // Only the locations are per case. The scripted dialogs and clock are the fixture's.
        Services s{loc, dialogs, clock};
        BaseTables t;
        t.sheet.open(dir, tables::kSheet);
        t.catalogue.open(dir, tables::kCatalogue);
        // AppWindows::make is passed as the factory, so this form gets the program's own subsystem
        // windows.
        TForm1 w(s, t, gauge, AppWindows::make);
        EXPECT_EQ(w.previousDayTotal(), QString::fromUtf8(c.shown)) << c.ini;
        EXPECT_EQ(child<QLabel>(&w, "LabelPrevDay")->text(), QString::fromUtf8(c.shown));
    }
}

TEST_F(Torg5Test, BottomPanelTexts) {
    open();
    EXPECT_EQ(label("CaptionTotal")->text(), "Итого:");
    EXPECT_EQ(label("CaptionOpening")->text(), "На начало:");
    EXPECT_EQ(label("CaptionIncoming")->text(), "Приход:");
    EXPECT_EQ(label("CaptionSold")->text(), "Реализация:");
    EXPECT_EQ(label("CaptionRemainder")->text(), "Остаток:");
    EXPECT_EQ(label("CaptionOutgoing")->text(), "Расход:");
    EXPECT_EQ(label("CaptionPrevDay")->text(), "На нач. пред. дня:");
    // LabelPrevDay is not in this list. Only the five column totals are required to be bold and
    // right-aligned.
    for (const char* total : {"LabelOpening", "LabelIncoming", "LabelSold", "LabelRemainder", "LabelOutgoing"}) {
        EXPECT_TRUE(label(total)->font().bold()) << total;
        EXPECT_TRUE(label(total)->alignment() & Qt::AlignRight) << total;
    }
    auto* group = child<QGroupBox>(form.get(), "GroupBox1");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), "Горячие клавиши");
    QStringList hotKeys;
    // The hot-key lines are labels named StaticText1 to StaticText7 inside the group box. They are
    // read in that order.
    for (int i = 1; i <= 7; ++i)
        hotKeys << child<QLabel>(group, QStringLiteral("StaticText%1").arg(i).toLatin1().constData())->text();
    EXPECT_EQ(hotKeys,
              (QStringList{"F2 - добавить товар в конец", "ПРОБЕЛ - выбрать название", "F4 - найти товар",
                           "F5 - удалить товар", "F6 - печать", "F8 - новый день", "Tab - перемещение вдоль строки"}));
}

TEST_F(Torg5Test, StatusLineFollowsTheCurrentRowAndTheRowCount) {
    open();
    // The count and the current row appear after two spaces. Right after opening, the cursor is on
    // the first product row.
    EXPECT_EQ(label("LabelCurrentRow")->text(), "Текущая строка:  1");
    EXPECT_EQ(label("LabelRowCount")->text(), "Всего строк:  41");
    auto* view = form->StringGrid1();
    // moveTo takes the column first and the row second. Moving to row 7 must update the status
    // line at once.
    ASSERT_TRUE(view->moveTo(4, 7));
    EXPECT_EQ(label("LabelCurrentRow")->text(), "Текущая строка:  7");
    // The row count follows inserts and deletes made directly on the grid, with no call to the
    // form: one insert gives 42, and two deletes then give 40.
    form->sheet().insertRow(3);
    EXPECT_EQ(label("LabelRowCount")->text(), "Всего строк:  42");
    form->sheet().deleteRow(3);
    form->sheet().deleteRow(3);
    EXPECT_EQ(label("LabelRowCount")->text(), "Всего строк:  40");
}

TEST_F(Torg5Test, PressOnANameMakesItsRowCurrent) {
    open();
    // The window must be shown and given a size, or cellRect would return an empty rectangle and
    // there would be nothing to click.
    form->resize(1000, 700);
    form->show();
    auto* view = form->StringGrid1();
    ASSERT_TRUE(view->moveTo(3, 2));
    // This is the name cell of row 5, while the cursor sits in column 3 of row 2.
    const QRect r = view->cellRect(0, 5);
    ASSERT_FALSE(r.isEmpty());
    // The press is sent to the widget actually under the point, usually the view's viewport. The
    // position is mapped into that widget's coordinates.
    QWidget* target = view->childAt(r.center());
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(view, r.center()));
    // The press changes the current row to 5 but leaves the column at 3. A press on a name moves
    // only the row.
    EXPECT_EQ(form->sheet().row(), 5);
    EXPECT_EQ(form->sheet().col(), 3);
}

TEST_F(Torg5Test, MenuHasEveryCommandWithItsShortcut) {
    open();
    const struct {
        const char* text;
        const char* shortcut;
        bool enabled; // the commands whose windows are not part of the program yet are disabled;
                      // of the two painting items only "cancel" is enabled at start
    } items[] = {
        {"К&асса...", "Ctrl+F2", true},
        {"Приходная нак&ладная...", "Ctrl+F3", true},
        {"Расходная накла&дная...", "Ctrl+Shift+F3", true},
        {"С&правочник товаров...", "Ctrl+F4", true},
        {"Па&раметры...", "Ctrl+F5", true},
        {"В&ыход", "Esc", true},
        {"Н&аименование товара...", "Space", true},
        {"Д&обавить товар в конец", "F2", true},
        {"В&ставить товар", "F3", true},
        {"У&далить товар", "F5", true},
        {"Но&вый день", "F8", true},
        {"Перенести цены в справочник", "", true},
        {"П&рименить отрисовку ячеек", "", false},
        {"О&тменить отрисовку ячеек", "", true},
        {"На&йти товар...", "F4", true},
        {"П&редварительный просмотр...", "Ctrl+F6", false},
        {"П&ечать отчета...", "F6", false},
        {"Пе&чать ценников...", "Ctrl+P", true},
        {"Печать прайс-листов...", "Ctrl+F8", true},
        {"Печать пере&даточного реестра...", "Ctrl+R", false},
        {"Печа&ть переходной накладной...", "Ctrl+N", false},
        {"На&стройка...", "Ctrl+F7", true},
        {"Ж&урнал...", "", true},
        {"Архив дней...", "Ctrl+F9", true},
        {"Импорт данных...", "", true},
        {"Сохранить в HTML", "", false},
        {"Сохранить в CSV", "", true},
        {"С&правка по Торгалю...", "F1", true},
        {"О п&рограмме...", "", true},
    };
    // The items array lists every menu command in menu order. The text list built here is compared
    // against the form's full list after the loop.
    QStringList expected;
    for (const auto& item : items) {
        const QString text = QString::fromUtf8(item.text);
        expected << text;
        QAction* a = form->menuAction(text);
        ASSERT_NE(a, nullptr) << item.text;
        // An empty shortcut string builds an empty QKeySequence, so items without a shortcut must
        // have none at all.
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(item.shortcut))) << item.text;
        EXPECT_EQ(a->isEnabled(), item.enabled) << item.text;
    }
    // This comparison catches extra items, missing items and items out of order, which the
    // per-item lookups above cannot.
    EXPECT_EQ(form->menuTexts(), expected) << "every item, in menu order, and no other";

    QStringList menus;
    for (QAction* a : form->menuBar()->actions())
        menus << a->text();
    // The five top-level menus are checked by their texts, including the & that marks the
    // mnemonic.
    EXPECT_EQ(menus, (QStringList{"Р&ежим", "П&равка", "Пе&чать", "Серв&ис", "С&правка"}));
}

TEST_F(Torg5Test, ToolbarButtonsWithTheirHints) {
    open();
    auto* bar = child<QToolBar>(form.get(), "ToolBar1");
    ASSERT_NE(bar, nullptr);
    QStringList hints, separators, enabled;
    for (QAction* a : bar->actions()) {
        // Separators are recognised by the text "|" and must be disabled. They count toward
        // neither list.
        if (a->text() == "|") {
            separators << a->objectName();
            EXPECT_FALSE(a->isEnabled());
            continue;
        }
        hints << a->toolTip();
        if (a->isEnabled())
            enabled << a->toolTip();
    }
    // Twelve buttons in toolbar order. The preview hint's spelling is compared exactly as shown.
    EXPECT_EQ(hints, (QStringList{"Справочник товаров", "Касса", "Накладная", "Расходная накладная", "Параметры",
                                  "Найти товар", "Печать отчета", "Предворительный просмотр отчета", "Новый день",
                                  "Добавить товар в конец", "Вставить товар", "Удалить товар"}));
    EXPECT_EQ(separators.size(), 2);
    // The report and preview buttons are disabled, matching their disabled menu items.
    EXPECT_EQ(enabled,
              (QStringList{"Справочник товаров", "Касса", "Накладная", "Расходная накладная", "Параметры",
                           "Найти товар", "Новый день", "Добавить товар в конец", "Вставить товар", "Удалить товар"}));
}

TEST_F(Torg5Test, HelpAndAboutCommands) {
    open();
    form->show();
    form->menuAction("О п&рограмме...")->trigger();
    // The about window is looked up among the form's children, so it must be created with the main
    // window as its parent.
    auto* about = form->findChild<TfmAbout*>();
    ASSERT_NE(about, nullptr) << "the about window, a child of the main window";
    about->close();

    form->menuAction("С&правка по Торгалю...")->trigger();
    // The help viewer is one shared instance. It is hidden again so it does not stay visible after
    // this test.
    ASSERT_NE(HelpViewer::instance(), nullptr);
    EXPECT_TRUE(HelpViewer::instance()->isVisible());
    HelpViewer::instance()->hide();
}

// Records the commands that reach the other subsystems' windows.
class RecordingWindows final : public SubsystemWindows {
public:
    // The object keeps a reference to the caller's list, so that list must outlive these windows.
    explicit RecordingWindows(QStringList& calls) : calls_(calls) {}
    void openCash() override { calls_ << "cash"; }
    void openIncomingWaybill() override { calls_ << "incoming"; }
    void openOutgoingWaybill() override { calls_ << "outgoing"; }
    void openCatalogue() override { calls_ << "catalogue"; }
    void chooseProduct() override { calls_ << "choose"; }
    void copyPricesToCatalogue() override { calls_ << "prices"; }
    void showAbout() override { calls_ << "about"; }
    void openImport() override { calls_ << "import"; }
    void openPriceList() override { calls_ << "price list"; }
    // Records the opening total it was given. It then calls back with a fixed 12,34, so the test
    // can see that the form shows whatever the new-day window hands back.
    void newDay(const QString& openingTotal, std::function<void(const QString&)> showPreviousDayTotal) override {
        calls_ << "new day " + openingTotal;
        showPreviousDayTotal(QStringLiteral("12,34"));
    }

private:
    QStringList& calls_;
};

TEST_F(Torg5Test, OtherSubsystemsOpenThroughTheWindowsHandedIn) {
    QStringList calls;
    QWidget* mainWindow = nullptr;
    StringGrid* sheetGrid = nullptr;
    std::function<QString()> soldTotal;
    // The factory gets the parts while the form is being built and copies out what the test checks
    // afterwards.
    open(true, [&](const MainWindowParts& parts) {
        mainWindow = parts.mainWindow;
        sheetGrid = parts.sheet.grid;
        soldTotal = parts.soldTotal;
        // The parts must carry the fixture's own tables and dialogs, not copies.
        EXPECT_EQ(&parts.tables, &tables);
        EXPECT_EQ(&parts.services.dialogs, &services.dialogs);
        return std::make_unique<RecordingWindows>(calls);
    });
    EXPECT_EQ(mainWindow, form.get());
    EXPECT_EQ(sheetGrid, &form->sheet());
    ASSERT_TRUE(soldTotal);
    // The sold-total callback must return the same text the form shows.
    EXPECT_EQ(soldTotal(), form->sheetTotals().sold);

    const struct {
        const char* command;
        QString call;
    } cases[] = {
        {"К&асса...", "cash"},
        {"Приходная нак&ладная...", "incoming"},
        {"Расходная накла&дная...", "outgoing"},
        {"С&правочник товаров...", "catalogue"},
        {"Н&аименование товара...", "choose"},
        {"Перенести цены в справочник", "prices"},
        {"О п&рограмме...", "about"},
        {"Импорт данных...", "import"},
        {"Печать прайс-листов...", "price list"},
        {"Но&вый день", "new day " + form->sheetTotals().opening},
    };
    for (const auto& c : cases) {
        // The list is cleared for each command, so each command must make exactly one call, to the
        // window named in its case.
        calls.clear();
        QAction* action = form->menuAction(QString::fromUtf8(c.command));
        ASSERT_NE(action, nullptr) << c.command;
        action->trigger();
        EXPECT_EQ(calls, QStringList{c.call}) << c.command;
    }
    // The last command run was "new day". The value its callback passed in becomes both the stored
    // and the shown previous-day total.
    EXPECT_EQ(form->previousDayTotal(), "12,34");
    EXPECT_EQ(label("LabelPrevDay")->text(), "12,34");
    // Every command is only passed on, so no dialog comes from the sheet itself.
    EXPECT_TRUE(dialogs.shown().isEmpty()) << "the sheet itself asks nothing";
}

TEST_F(Torg5Test, CancelInTheExitQuestionKeepsTheWindowWithEmptyCellsFilled) {
    open();
    form->show();
    StringGrid& g = form->sheet();
    // For each column listed, the cell in the row one below the column number is emptied: column 1
    // in row 2, 3 in 4, 4 in 5, 10 in 11, 6 in 7.
    for (int col : {1, 3, 4, 10, 6})
        g.setCell(col, col + 1, QString());
    g.setCell(8, 2, QString()); // sold quantity: not one of the filled columns
    // Raw file bytes, so any write during the cancelled exit shows up as a difference.
    const QByteArray before = readAll(sheetFile());

    // The answer is scripted before the command, because the question is asked synchronously
    // inside trigger().
    dialogs.answer(Answer::Cancel);
    form->menuAction("В&ыход")->trigger();

    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].kind, ShownDialog::Confirmation);
    EXPECT_EQ(dialogs.shown()[0].text, "Вы действительно хотите выйти?");
    // The empty cells get "0" even though the exit was cancelled. The filling happens before the
    // question is asked.
    for (int col : {1, 3, 4, 10, 6})
        EXPECT_EQ(g.cell(col, col + 1), "0") << "column " << col;
    EXPECT_EQ(g.cell(8, 2), "");
    EXPECT_EQ(readAll(sheetFile()), before) << "nothing saved";
}

// The window must really be active for the key press to reach the grid and bring up the question.
TEST_F(Torg5Test, EscAsksTheExitQuestion) {
    open();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    dialogs.answer(Answer::Cancel);
    QTest::keyClick(form->StringGrid1(), Qt::Key_Escape);
    EXPECT_EQ(dialogs.texts(), QStringList{"Вы действительно хотите выйти?"});
    EXPECT_TRUE(form->isVisible());
}

TEST_F(Torg5Test, OkSavesTheGridAndCloses) {
    open();
    form->show();
    StringGrid& g = form->sheet();
    g.setCell(0, 2, "Батон с изюмом");
    // An empty cell is turned into "0" before the save, so the file holds 0 where the grid was
    // left empty.
    g.setCell(1, 2, ""); // becomes "0" before the save
    // The last three rows are dropped: 42 rows become 39.
    g.setRowCount(g.rowCount() - 3);
    sheet::setEmptyProductRow(g, 5);

    dialogs.answer(Answer::Ok);
    // close() returns true once the question is answered with Ok and the save succeeds.
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(dialogs.texts(), QStringList{"Вы действительно хотите выйти?"});

    // The file is read back as a grid so every row, the header included, can be compared with what
    // the window showed.
    const StringGrid disk = sheetOnDisk(baseDir);
    ASSERT_EQ(disk.rowCount(), kDemoProducts + 1 - 3);
    for (int r = 0; r < disk.rowCount(); ++r)
        EXPECT_EQ(disk.rowTexts(r), g.rowTexts(r)) << "row " << r;
    EXPECT_EQ(disk.cell(1, 2), "0");
}

TEST_F(Torg5Test, FailedSaveShowsTheErrorAndKeepsTheWindowOpen) {
    const struct {
        const char* what;
        std::function<void(TForm1& form, const QString& baseDir)> breakIt;
        const char* inMessage;
    } cases[] = {
        {"a sum that is no number", [](TForm1& f, const QString&) { f.sheet().setCell(2, 4, "12.50"); },
         "не является числом"},
        {"the base directory gone",
         [](TForm1& f, const QString& dir) {
             // The cell is changed so the save has something to write once the directory is gone.
             f.sheet().setCell(0, 1, "Другое имя"); // something to write
             QDir(dir).removeRecursively();
         },
         "1.DBF"},
    };
    // Each case starts from a fresh base and a cleared dialog record, because the previous case
    // broke its base.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.clear();
        open();
        form->show();
        const QByteArray before = readAll(sheetFile());
        c.breakIt(*form, baseDir);

        dialogs.answer(Answer::Ok);
        // close() returns false and the window stays open after the error.
        EXPECT_FALSE(form->close());
        EXPECT_TRUE(form->isVisible());
        // Two dialogs appear: the exit question first, then the error.
        ASSERT_EQ(dialogs.shown().size(), 2);
        EXPECT_EQ(dialogs.shown()[1].kind, ShownDialog::Error);
        EXPECT_TRUE(dialogs.shown()[1].text.contains(QString::fromUtf8(c.inMessage)))
            << dialogs.shown()[1].text.toStdString();
        // Only when the directory survives can the file be compared. It must be unchanged after a
        // failed save.
        if (QDir(baseDir).exists()) {
            EXPECT_EQ(readAll(sheetFile()), before);
        }

        // The form goes first, then the tables it used.
        form.reset();
        for (DbfTable* t : {&tables.sheet, &tables.catalogue, &tables.paidOut}) {
            try {
                // A close can throw Error here, and it is swallowed so the cleanup still reaches
                // the next cases.
                t->close(); // the sheet's pending rows cannot be written without the directory
            } catch (const Error&) {
            }
        }
        // The base directory is removed so the next case's open() builds it again from nothing.
        QDir(home.file("base")).removeRecursively();
    }
}

// The commands that hand over to the catalogue and the cash.
TEST_F(Torg5Test, NewDayRollsTheSheetAndShowsYesterdaysOpeningTotal) {
    open();
    StringGrid& g = form->sheet();
    // The remainder of row 1, the value the new day must carry into the opening quantity.
    const QString remainder1 = g.cell(10, 1);
    const QString openingTotal = form->sheetTotals().opening;
    dialogs.answer(Answer::Ok); // "Вы действительно хотите начать новый день?"
    // The scripted Ok answers the new-day question.
    form->N9Click();
    ASSERT_FALSE(dialogs.texts().isEmpty());
    EXPECT_TRUE(dialogs.texts()[0].startsWith("Вы действительно хотите начать новый день?"));
    // After the roll, yesterday's remainder becomes the opening quantity, and the incoming and
    // sold quantities (columns 4 and 8) return to 0.
    EXPECT_EQ(g.cell(1, 1), remainder1);
    EXPECT_EQ(g.cell(4, 1), "0");
    EXPECT_EQ(g.cell(8, 1), "0");
    // The previous-day total becomes the opening total the sheet had before the roll.
    EXPECT_EQ(form->previousDayTotal(), openingTotal);
    EXPECT_EQ(label("LabelPrevDay")->text(), openingTotal);
    // The roll marks the sheet modified, so it is offered for saving on exit.
    EXPECT_TRUE(form->isModified());

    // Cancel leaves the sheet as it is.
    const QStringList row1 = g.rowTexts(1);
    // With Cancel nothing in the row changes.
    dialogs.answer(Answer::Cancel);
    form->N9Click();
    EXPECT_EQ(g.rowTexts(1), row1);
}

TEST_F(Torg5Test, SheetPricesReachTheCatalogueWorkingCopy) {
    open();
    StringGrid& g = form->sheet();
    // The price of the first product is set in column 3. Column 0 of the catalogue holds the
    // product code.
    g.setCell(3, 1, "41,00");   // the first product, code 1
    dialogs.answer(Answer::Ok); // "Цены в справочнике товаров будут заменены ..."
    form->N10Click();
    EXPECT_EQ(dialogs.lastText(), "Цены успешно перенесены!");
    // The prices go into the catalogue window's working copy, reached through the AppWindows kept
    // by the default factory.
    StringGrid* catalogue = appWindows->catalogue().workingCopy();
    ASSERT_NE(catalogue, nullptr);
    bool found = false;
    // The row whose code is "1" must now hold the new price. The flag makes sure such a row exists
    // at all.
    for (int r = 1; r < catalogue->rowCount(); ++r)
        if (catalogue->cell(0, r) == "1") {
            EXPECT_EQ(catalogue->cell(3, r), "41,00");
            found = true;
        }
    EXPECT_TRUE(found);
}
