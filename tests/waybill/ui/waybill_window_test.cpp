// The waybill window TForm3 and its entry OpenWaybill, over a temporary program directory with a
// small stock sheet held in memory.

#include "waybill/ui/waybill.h"

#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/ini_file.h"
#include "platform/grid_view.h"
#include "platform/help.h"
#include "sheet/sheet_table.h"
#include "support/mock_clock.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_services.h"
#include "support/temp_home.h"
#include "support/widgets.h"

#include "support/modal_steps.h"

#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace torgal {
namespace {

using Party = TForm3::Party;
using test::ModalSteps;
using test::ScriptedDialogs;
using test::ShownDialog;

// The question the window asks on closing while incoming lines are unposted; Ok posts them, Cancel
// leaves them.
const QString kQuestion = QStringLiteral("Оприходовать накладную?");
// The warning OpenWaybill shows when the sheet has no lines of the requested kind to report.
const QString kNothing = QStringLiteral("Нет информации для вывода отчета");

// Sheet rows: name, code, price, incoming, posted incoming, outgoing, posted outgoing.
struct Row {
    const char* name;
    const char* code;
    const char* price;
    // Whole quantities written as text into the sheet; the last waybill of a kind lists a row with
    // the difference between its quantity and the posted one.
    int in, postedIn, out, postedOut;
};

// Replaces the sheet's rows with the given ones, with row 0 the header and products from row 1;
// tests call it again to swap the whole sheet.
void fillSheet(StringGrid& sheet, std::initializer_list<Row> rows) {
    sheet.setRowCount(1 + int(rows.size()));
    sheet::shapeSheetGrid(sheet);
    int r = 1;
    for (const Row& row : rows) {
        // Each row first gets the empty product row's cells, so the columns not set below keep
        // those values.
        sheet::setEmptyProductRow(sheet, r);
        sheet.setCell(sheetcol::Name, r, QString::fromUtf8(row.name));
        sheet.setCell(sheetcol::Code, r, QString::fromUtf8(row.code));
        sheet.setCell(sheetcol::Price, r, QString::fromUtf8(row.price));
        sheet.setCell(sheetcol::IncomingQty, r, QString::number(row.in));
        sheet.setCell(sheetcol::PostedIncoming, r, QString::number(row.postedIn));
        sheet.setCell(sheetcol::OutgoingQty, r, QString::number(row.out));
        sheet.setCell(sheetcol::PostedOutgoing, r, QString::number(row.postedOut));
        ++r;
    }
}

// A control of the window by its name.
using test::child;

// Typing as the seller does, one key event per character (Cyrillic included).
void type(QWidget* w, const QString& text) {
    // The character travels as the event's text rather than as a key code, so Cyrillic letters
    // arrive as typed input.
    for (QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// All texts of a combo box in list order, used to compare both pages' party lists.
QStringList items(const QComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// Each test builds the three-product sheet and an empty journal table; the window outlives its
// open() calls within one test, as within one program run.
struct WaybillWindow : ::testing::Test, test::ScriptedServices {
    // Passed through to OpenWaybill; the tests leave it at its defaults.
    EventOptions options;
    StringGrid sheet{sheetcol::Count, 2, 1, 1};
    QList<bool> autosave; // every switch of the autosave timer, in order
    // Counts setModified calls; the tests expect one per posting and none when nothing gets
    // posted.
    int modified = 0;
    std::unique_ptr<TForm3> window;

    WaybillWindow() {
        // Хлеб has 10 in with nothing posted, Молоко 15 with 10 posted, Кефир 4 fully posted: the
        // last waybill holds Хлеб 10 and Молоко 5 (250,00 + 242,50 = 492,50), the shift all three
        // (250,00 + 727,50 + 160,00 = 1137,50).
        fillSheet(sheet, {{"Хлеб", "1", "25,00", 10, 0, 0, 0},
                          {"Молоко", "2", "48,50", 15, 10, 2, 0},
                          {"Кефир", "3", "40,00", 4, 4, 0, 0}});
        // The journal lives in the base directory; OpenWaybill writes its opening and closing
        // entries there, and journal() reads them back.
        DbfTable::create(loc.baseDir(), tables::kJournal, tables::journalFields());
    }

    // A link to the in-memory sheet whose callbacks record into modified and autosave instead of
    // touching a real document.
    SheetLink link() {
        SheetLink l;
        l.grid = &sheet;
        l.setModified = [this] { ++modified; };
        l.setAutosaveEnabled = [this](bool on) { autosave << on; };
        return l;
    }

    // A window opened on the sheet as OpenWaybill does, shown without a modal loop.
    TForm3& open(WaybillKind kind = WaybillKind::Incoming) {
        // Reuses an existing window, so numbers, date and party choices from earlier in the test
        // are still there on the next open.
        if (!window)
            window = std::make_unique<TForm3>(services);
        window->setSheet(link());
        // Fill runs on every open, so lines added to the sheet since the previous one show up; it
        // must return true here.
        EXPECT_TRUE(window->Fill(kind));
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }

    // The Event field of every journal record, in table order.
    QStringList journal() const {
        QStringList out;
        DbfTable t;
        t.open(loc.baseDir(), tables::kJournal);
        for (t.first(); !t.eof(); t.next())
            out << t.asString("Event");
        return out;
    }
    // One field of every record of a table in the program directory, such as the saved party
    // lists.
    QStringList table(const QString& name, const char* field) const {
        QStringList out;
        DbfTable t;
        t.open(loc.programDir(), name);
        for (t.first(); !t.eof(); t.next())
            out << t.asString(field);
        return out;
    }
    // Creates a party table with one single-field record per entry and closes it before the window
    // reads it.
    void writeTable(const QString& name, const QList<FieldDef>& fields, const QStringList& entries) {
        DbfTable::create(loc.programDir(), name, fields);
        DbfTable t;
        t.open(loc.programDir(), name);
        for (const QString& e : entries)
            t.append({e});
        t.close();
    }
    QTabWidget* tabs() const { return child<QTabWidget>(window.get(), "PageControl1"); }
    QString posted(int row) const { return sheet.cell(sheetcol::PostedIncoming, row); }
};

// ---------------------------------------------------------------- look

TEST_F(WaybillWindow, TextsFollowTheKindAndTheBaseName) {
    // Each kind sets the caption, the title and the tab texts; only the second case sets a base,
    // and the caption then carries it after a colon.
    const struct {
        WaybillKind kind;
        const char* base;
        const char* caption;
        const char* title;
        const char* page0;
        const char* page1;
    } cases[] = {
        {WaybillKind::Incoming, "", "Приходная накладная", "Приходная накладная №", "Последний приход",
         "Приход за всю смену"},
        {WaybillKind::Outgoing, "Киоск", "Расходная накладная: Киоск", "Расходная накладная №", "Последний расход",
         "Расход за всю смену"},
    };
    // Both cases run on the same window, so the second shows that Fill redoes the texts for the
    // new kind.
    for (const auto& c : cases) {
        if (*c.base)
            loc.setBase(QString::fromUtf8(c.base), loc.programDir());
        TForm3& w = open(c.kind);
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(tabs()->tabText(0), QString::fromUtf8(c.page0));
        EXPECT_EQ(tabs()->tabText(1), QString::fromUtf8(c.page1));
        for (int p = 0; p < 2; ++p) {
            EXPECT_EQ(w.page(p).title->text(), QString::fromUtf8(c.title));
            EXPECT_EQ(w.page(p).from->text(), "от");
            EXPECT_EQ(w.page(p).totalCaption->text(), "Итого:");
            EXPECT_EQ(w.page(p).director->text(), "Директор:");
            EXPECT_EQ(w.page(p).accountant->text(), "Гл. бухгалтер:");
            EXPECT_EQ(w.page(p).received->text(), "Получил:");
            EXPECT_EQ(w.page(p).released->text(), "Отпустил:");
            EXPECT_EQ(w.page(p).addSender->text(), "Добавить в список");
            EXPECT_EQ(w.page(p).removeAddressee->text(), "Удалить из списка");
            EXPECT_EQ(w.page(p).date->displayFormat(), "dd.MM.yyyy");
        }
        // The F4 hint is split over two labels, with only the key part in bold.
        EXPECT_EQ(child<QLabel>(&w, "Label29")->text(), "F4 - ");
        EXPECT_TRUE(child<QLabel>(&w, "Label29")->font().bold());
        EXPECT_EQ(child<QLabel>(&w, "Label30")->text(), " выбор типа прихода");
        // Queued before each close, because unposted lines make the window ask.
        dialogs.answer(Answer::Cancel);
        w.close();
    }
}

TEST_F(WaybillWindow, MenuHoldsItsCommandsWithPrintingAndHtmlDisabled) {
    TForm3& w = open();
    QStringList texts;
    // Flattens the menu bar into menu titles plus indented item texts with their shortcuts,
    // skipping separators.
    for (QAction* menu : child<QMenuBar>(&w, "MainMenu1")->actions()) {
        texts << menu->text();
        for (QAction* a : menu->menu()->actions())
            if (!a->isSeparator())
                texts << "  " + a->text() + (a->shortcut().isEmpty() ? "" : " " + a->shortcut().toString());
    }
    EXPECT_EQ(texts,
              (QStringList{"Накладная", "  Оприходовать", "  Выбор типа прихода F4", "  Печать F6", "  Закрыть Esc",
                           "Сервис", "  Сохранить в HTML", "Справка", "  Справка по накладной"}));
    // The window is built with services only, without a print house, so printing and HTML stay off
    // while posting is on.
    EXPECT_FALSE(child<QAction>(&w, "NPrint")->isEnabled());
    EXPECT_FALSE(child<QAction>(&w, "NHtml")->isEnabled());
    EXPECT_TRUE(child<QAction>(&w, "NPost")->isEnabled());
    dialogs.answer(Answer::Cancel);
    w.close();
}

TEST_F(WaybillWindow, GridsShowTheirLinesAndTotals) {
    TForm3& w = open();
    // page(p).grid is the view; grid() gives its StringGrid, whose row 0 is the header.
    const StringGrid& last = *w.page(0).grid->grid();
    const StringGrid& all = *w.page(1).grid->grid();
    EXPECT_EQ(w.page(0).grid->objectName(), "GridNew");
    EXPECT_EQ(w.page(1).grid->objectName(), "GridAll");
    EXPECT_EQ(last.rowCount(), 3);
    // Молоко on the last waybill: 15 in minus 10 posted = 5, which at 48,50 is 242,50.
    EXPECT_EQ(last.rowTexts(2), (QStringList{"2", "Молоко", "5", "48,50", "242,50", "2"}));
    EXPECT_EQ(all.rowCount(), 4);
    // Кефир is fully posted, so it shows only on the shift page, with its full 4 and an empty last
    // cell.
    EXPECT_EQ(all.rowTexts(3), (QStringList{"3", "Кефир", "4", "40,00", "160,00", ""}));
    EXPECT_EQ(w.page(0).total->text(), "492,50");
    EXPECT_EQ(w.page(1).total->text(), "1137,50");
    EXPECT_TRUE(w.page(0).total->font().bold());
    // Rows are selected whole and cannot be edited in place.
    EXPECT_TRUE(w.page(0).grid->rowSelect());
    EXPECT_FALSE(w.page(0).grid->editingEnabled());
    EXPECT_EQ(last.col(), 1) << "the cursor starts in the name column";
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(test::cutHeadings(w.page(p).grid), QStringList()) << "page " << p;
        EXPECT_EQ(w.page(p).grid->horizontalScrollBar()->maximum(), 0) << "no sideways scrolling";
    }
    dialogs.answer(Answer::Cancel);
    w.close();
}

// ---------------------------------------------------------------- pages

TEST_F(WaybillWindow, WithUnpostedLinesTheWindowOpensOnTheLastWaybillAndF4SwitchesPages) {
    TForm3& w = open();
    // Хлеб and Молоко have unposted incoming, so the first tab is shown and chosen.
    EXPECT_TRUE(tabs()->isTabVisible(0));
    EXPECT_EQ(w.shownPage(), 0);
    EXPECT_TRUE(child<QWidget>(&w, "Panel3")->isVisible()) << "the F4 hint";
    // NTypeClick and F4 both toggle between the two pages.
    w.NTypeClick();
    EXPECT_EQ(w.shownPage(), 1);
    QTest::keyClick(&w, Qt::Key_F4);
    EXPECT_EQ(w.shownPage(), 0);
    dialogs.answer(Answer::Cancel);
    w.close();
}

TEST_F(WaybillWindow, WithNothingUnpostedTheFirstTabIsHiddenAndF4StaysOnTheShift) {
    // Posting Хлеб and Молоко fully leaves nothing for the last waybill, since Кефир is already
    // posted.
    sheet.setCell(sheetcol::PostedIncoming, 1, "10");
    sheet.setCell(sheetcol::PostedIncoming, 2, "15");
    TForm3& w = open();
    EXPECT_FALSE(tabs()->isTabVisible(0));
    EXPECT_EQ(w.shownPage(), 1);
    EXPECT_FALSE(child<QWidget>(&w, "Panel3")->isVisible());
    EXPECT_FALSE(child<QAction>(&w, "NPost")->isEnabled());
    QTest::keyClick(&w, Qt::Key_F4);
    EXPECT_EQ(w.shownPage(), 1);
    EXPECT_EQ(w.page(0).grid->grid()->rowCount(), 1);
    w.close();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << "nothing to post, nothing asked";
}

TEST_F(WaybillWindow, AReopeningWithNewLinesShowsTheFirstTabAgain) {
    // Everything is posted first; the reopening then raises Кефир's incoming from 4 to 6, leaving
    // 6 - 4 = 2 × 40,00 = 80,00 on the last waybill.
    sheet.setCell(sheetcol::PostedIncoming, 1, "10");
    sheet.setCell(sheetcol::PostedIncoming, 2, "15");
    // The first opening hides tab 0; the second must show it again, on the same window.
    open().close();
    sheet.setCell(sheetcol::IncomingQty, 3, "6");
    TForm3& w = open();
    EXPECT_TRUE(tabs()->isTabVisible(0));
    EXPECT_EQ(w.shownPage(), 0);
    EXPECT_EQ(w.page(0).grid->grid()->rowTexts(1), (QStringList{"1", "Кефир", "2", "40,00", "80,00", "3"}));
    dialogs.answer(Answer::Cancel);
    w.close();
}

// ---------------------------------------------------------------- posting and closing

TEST_F(WaybillWindow, PostingFillsThePostedColumnAndHidesTheLastWaybill) {
    TForm3& w = open();
    // Posting copies each row's incoming into its posted column: 10, 15, and Кефир's unchanged 4.
    w.NPostClick();
    EXPECT_EQ(posted(1), "10");
    EXPECT_EQ(posted(2), "15");
    EXPECT_EQ(posted(3), "4");
    // One setModified call for the whole posting, not one per row.
    EXPECT_EQ(modified, 1);
    EXPECT_FALSE(tabs()->isTabVisible(0));
    EXPECT_EQ(w.shownPage(), 1);
    EXPECT_FALSE(child<QWidget>(&w, "Panel3")->isVisible());
    EXPECT_FALSE(child<QAction>(&w, "NPost")->isEnabled());
    // Two rows had unposted quantities, Хлеб and Молоко, hence the 2 in the status message.
    EXPECT_EQ(child<QStatusBar>(&w, "StatusMessages")->currentMessage(), "Оприходовано строк: 2");
    w.close();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << "posted already: no question at closing";
}

TEST_F(WaybillWindow, TheClosingQuestionPostsOnOkOnly) {
    // The window is reused for both answers: Cancel leaves the sheet untouched, so the Ok round
    // still finds the same unposted lines.
    for (Answer a : {Answer::Cancel, Answer::Ok}) {
        // Clears the record of shown dialogs so that each round sees exactly one.
        dialogs.clear();
        TForm3& w = open();
        dialogs.answer(a);
        w.close();
        EXPECT_FALSE(w.isVisible());
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.shown()[0].kind, ShownDialog::Confirmation);
        EXPECT_EQ(dialogs.shown()[0].text, kQuestion);
        if (a == Answer::Cancel) {
            EXPECT_EQ(posted(1), "0");
            EXPECT_EQ(posted(2), "10");
            EXPECT_EQ(modified, 0);
        } else {
            EXPECT_EQ(posted(1), "10");
            EXPECT_EQ(posted(2), "15");
            EXPECT_EQ(modified, 1);
        }
    }
}

// The window switches the autosave off when it opens; no switch back on may come before the close.
TEST_F(WaybillWindow, AutosaveIsOffWhileOpenAndOnAfterClosing) {
    TForm3& w = open();
    ASSERT_FALSE(autosave.isEmpty());
    EXPECT_FALSE(autosave.contains(true));
    dialogs.answer(Answer::Cancel);
    w.close();
    EXPECT_EQ(autosave.last(), true);
}

TEST_F(WaybillWindow, TheWindowComingBackActiveAfterTheClosingQuestionLeavesTheAutosaveOn) {
    TForm3& w = open();
    QWidget box; // stands for the message box, which takes the activation away and gives it back
    dialogs.onShown = [&](const ShownDialog& shown) {
        // Only dialogs of a kind ordered before ShownDialog::Plain get the activation round trip.
        if (shown.kind >= ShownDialog::Plain)
            return; // only while a message box is up
        // The box takes the activation and hands it back to the window while the question is still
        // up; the autosave must still end up on.
        box.show();
        box.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
        box.hide();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    };
    dialogs.answer(Answer::Cancel);
    w.close();
    // Reset so that no later dialog runs this round trip.
    dialogs.onShown = nullptr;
    EXPECT_EQ(dialogs.texts(), QStringList{kQuestion});
    EXPECT_EQ(autosave.last(), true);
}

TEST_F(WaybillWindow, EscClosesAndTheTitleBarClosesThroughTheSameSteps) {
    TForm3& w = open();
    dialogs.answer(Answer::Cancel);
    // Esc goes through the same closing steps: the posting question is asked and the program ini
    // file gets written.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(dialogs.texts(), QStringList{kQuestion});
    EXPECT_TRUE(QFile::exists(loc.programIni()));
}

TEST_F(WaybillWindow, ClosingWritesTheSettingsAndBothPartyTables) {
    // Two senders and one addressee are on disk before the window opens, which loads them into
    // both pages' lists.
    writeTable(tables::kSenders, tables::senderFields(), {"ООО Ромашка", "ИП Петров"});
    writeTable(tables::kAddressees, tables::addresseeFields(), {"Иванова"});
    TForm3& w = open();
    // ChooseEntry(party, page, index) chooses ИП Петров on page 1 and Иванова on page 0; a choice
    // on one page holds on both.
    w.ChooseEntry(Party::Sender, 1, 1);
    w.ChooseEntry(Party::Addressee, 0, 0);
    // Setting page 1's date sets the shared date, which is written as dd.MM.yyyy.
    w.page(1).date->setDate(QDate(2026, 3, 9));
    w.RemoveClick(Party::Sender, 0); // "ИП Петров" goes; no sender chosen any more
    dialogs.answer(Answer::Cancel);
    w.close();

    const IniFile ini(loc.programIni());
    // The "?" default tells a written empty sender from a missing key: the ini must hold an empty
    // Sender.
    EXPECT_EQ(ini.readString("Personnel", "Sender", "?"), "");
    EXPECT_EQ(ini.readString("Personnel", "Addressee"), "Иванова");
    EXPECT_EQ(ini.readString("Waybill", "Waybill Date"), "09.03.2026");
    // Senders are saved in field Out and addressees in field In; the removed entry is gone from
    // the table.
    EXPECT_EQ(table(tables::kSenders, "Out"), QStringList{"ООО Ромашка"});
    EXPECT_EQ(table(tables::kAddressees, "In"), QStringList{"Иванова"});

    // A window of the next program run reads them back.
    TForm3 next(services);
    EXPECT_EQ(items(next.page(0).senders), QStringList{"ООО Ромашка"});
    // The empty saved sender leaves the list with no choice.
    EXPECT_EQ(next.page(0).senders->currentIndex(), -1);
    EXPECT_EQ(next.page(1).addressees->currentText(), "Иванова");
    EXPECT_EQ(next.page(0).date->date(), QDate(2026, 3, 9));
    EXPECT_EQ(next.page(1).date->date(), QDate(2026, 3, 9));
}

TEST_F(WaybillWindow, WithoutTheProgramFileTheDateStartsToday) {
    TForm3 w(services);
    // With no program ini, both pages take the date from the scripted clock's today.
    EXPECT_EQ(w.page(0).date->date(), clock.today());
    EXPECT_EQ(w.page(1).date->date(), clock.today());
}

// ---------------------------------------------------------------- number and date

TEST_F(WaybillWindow, EachPageKeepsItsNumberAndBothShowOneDate) {
    TForm3& w = open();
    w.page(0).number->setFocus();
    // Typed into page 0 only; page 1 keeps its own number, which is empty.
    type(w.page(0).number, "17/А");
    EXPECT_EQ(w.waybill().numbers[0], "17/А");
    EXPECT_EQ(w.page(1).number->text(), "");
    EXPECT_EQ(w.waybill().numbers[1], "");

    // The date is one value shown on both pages: setting either page's date moves the other.
    w.page(0).date->setDate(QDate(2026, 4, 1));
    EXPECT_EQ(w.page(1).date->date(), QDate(2026, 4, 1));
    w.page(1).date->setDate(QDate(2026, 4, 2));
    EXPECT_EQ(w.page(0).date->date(), QDate(2026, 4, 2));
    EXPECT_EQ(w.waybill().dateText(), "02.04.2026");
    dialogs.answer(Answer::Cancel);
    w.close();

    // Numbers and date stay for the next opening of the same run.
    TForm3& again = open();
    // open() reuses the window, which keeps the number and the date across Fill.
    EXPECT_EQ(again.page(0).number->text(), "17/А");
    EXPECT_EQ(again.page(0).date->date(), QDate(2026, 4, 2));
    dialogs.answer(Answer::Cancel);
    again.close();
}

// ---------------------------------------------------------------- party lists

TEST_F(WaybillWindow, AnEntryChosenOnOnePageIsChosenOnBoth) {
    writeTable(tables::kSenders, tables::senderFields(), {"ООО Ромашка", "ИП Петров"});
    TForm3& w = open();
    QComboBox* second = w.page(1).senders;
    second->setFocus();
    // With no sender chosen at the start, the first Down chooses index 0 and the second index 1.
    QTest::keyClick(second, Qt::Key_Down); // a move in a closed list chooses the entry
    QTest::keyClick(second, Qt::Key_Down);
    EXPECT_EQ(w.page(0).senders->currentIndex(), 1);
    // The sender fills three signature names on both pages; the received name belongs to the
    // addressee, and none is chosen here.
    EXPECT_EQ(w.waybill().senders.text(), "ИП Петров");
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(w.page(p).directorName->text(), "ИП Петров");
        EXPECT_EQ(w.page(p).accountantName->text(), "ИП Петров");
        EXPECT_EQ(w.page(p).releasedName->text(), "ИП Петров");
        EXPECT_EQ(w.page(p).receivedName->text(), "");
    }
    dialogs.answer(Answer::Cancel);
    w.close();
}

TEST_F(WaybillWindow, AddingOnTheSecondPageAddsToBothListsAndEnterCommits) {
    writeTable(tables::kAddressees, tables::addresseeFields(), {"Иванова"});
    TForm3& w = open();
    w.NTypeClick();
    const TForm3::Page& pg = w.page(1);
    // The add button swaps the addressee list for a line edit that takes the focus.
    QTest::mouseClick(pg.addAddressee, Qt::LeftButton);
    EXPECT_TRUE(pg.newAddressee->isVisible());
    EXPECT_FALSE(pg.addressees->isVisible());
    EXPECT_TRUE(pg.newAddressee->hasFocus());
    type(pg.newAddressee, "Петрова");
    EXPECT_EQ(w.page(0).receivedName->text(), "Петрова") << "the signature follows the typing";
    // Return commits: the new entry is appended to both pages' lists and chosen on both, and the
    // focus returns to the list.
    QTest::keyClick(pg.newAddressee, Qt::Key_Return);
    EXPECT_FALSE(pg.newAddressee->isVisible());
    EXPECT_TRUE(pg.addressees->isVisible());
    EXPECT_TRUE(pg.addressees->hasFocus());
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(items(w.page(p).addressees), (QStringList{"Иванова", "Петрова"}));
        EXPECT_EQ(w.page(p).addressees->currentIndex(), 1);
    }
    EXPECT_TRUE(w.isVisible()) << "Enter in the field is not the dialog's default button";
    dialogs.answer(Answer::Cancel);
    w.close();
    // Closing saves the list, including the added entry, in field In.
    EXPECT_EQ(table(tables::kAddressees, "In"), (QStringList{"Иванова", "Петрова"}));
}

TEST_F(WaybillWindow, AddingAnExistingEntryAddsAndChoosesNothing) {
    writeTable(tables::kSenders, tables::senderFields(), {"ООО Ромашка", "ИП Петров"});
    TForm3& w = open();
    // ИП Петров is chosen first; typing an existing name must neither duplicate it nor move the
    // choice to it.
    w.ChooseEntry(Party::Sender, 0, 1);
    w.AddClick(Party::Sender, 0);
    type(w.page(0).newSender, "ООО Ромашка");
    QTest::keyClick(w.page(0).newSender, Qt::Key_Return);
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(items(w.page(p).senders), (QStringList{"ООО Ромашка", "ИП Петров"}));
        EXPECT_EQ(w.page(p).senders->currentIndex(), 1);
    }
    dialogs.answer(Answer::Cancel);
    w.close();
}

TEST_F(WaybillWindow, LeavingTheFieldCommitsAndEscDropsTheTypingWithoutClosing) {
    TForm3& w = open();
    const TForm3::Page& pg = w.page(0);

    w.AddClick(Party::Sender, 0);
    type(pg.newSender, "ИП Сидоров");
    // Moving the focus away with Tab commits like Return, adding the entry to both pages' lists.
    pg.number->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(pg.newSender->isVisible());
    EXPECT_EQ(items(pg.senders), QStringList{"ИП Сидоров"});
    EXPECT_EQ(items(w.page(1).senders), QStringList{"ИП Сидоров"});

    w.AddClick(Party::Sender, 0);
    type(pg.newSender, "Черновик");
    QTest::keyClick(pg.newSender, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible()) << "Esc while typing only drops the typing";
    EXPECT_FALSE(pg.newSender->isVisible());
    EXPECT_TRUE(pg.senders->isVisible());
    EXPECT_EQ(items(pg.senders), QStringList{"ИП Сидоров"});
    EXPECT_EQ(pg.directorName->text(), "ИП Сидоров") << "the signature shows the chosen entry again";
    EXPECT_TRUE(dialogs.texts().isEmpty());

    dialogs.answer(Answer::Cancel);
    // With the field gone, Esc reaches the window and closes it, after the queued answer to the
    // posting question.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    // Only the committed entry is saved; the dropped typing never reached the list.
    EXPECT_EQ(table(tables::kSenders, "Out"), QStringList{"ИП Сидоров"});
}

TEST_F(WaybillWindow, RemovingDeletesFromBothListsAndIsIgnoredWhileTyping) {
    writeTable(tables::kSenders, tables::senderFields(), {"А", "Б", "В"});
    TForm3& w = open();
    // Б is chosen; the add field is then opened on page 1, so the remove button meets an open
    // field.
    w.ChooseEntry(Party::Sender, 0, 1);

    w.NTypeClick();
    w.AddClick(Party::Sender, 1);
    QTest::mouseClick(w.page(1).removeSender, Qt::LeftButton);
    EXPECT_EQ(items(w.page(0).senders), (QStringList{"А", "Б", "В"})) << "ignored while the field is shown";
    EXPECT_TRUE(w.page(1).newSender->isVisible()) << "the small buttons take no focus";
    QTest::keyClick(w.page(1).newSender, Qt::Key_Escape);

    // After Esc, the remove button deletes the chosen Б from both lists, leaves no choice and
    // clears the signatures.
    QTest::mouseClick(w.page(1).removeSender, Qt::LeftButton);
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(items(w.page(p).senders), (QStringList{"А", "В"}));
        EXPECT_EQ(w.page(p).senders->currentIndex(), -1);
        EXPECT_EQ(w.page(p).directorName->text(), "");
    }
    QTest::mouseClick(w.page(0).removeSender, Qt::LeftButton); // nothing chosen: nothing happens
    EXPECT_EQ(items(w.page(0).senders), (QStringList{"А", "В"}));
    dialogs.answer(Answer::Cancel);
    w.close();
}

// ---------------------------------------------------------------- drawing

TEST_F(WaybillWindow, LinesAreDrawnWithNumbersRightAlignedAndTheCurrentRowInItsColours) {
    // Colours are read as 0xBBGGRR integers: 255 gives red for the current row's background
    // (Color3) and 16711680, 0xFF0000, gives blue for its text (Color8), matching the QColors
    // checked below.
    IniFile(loc.programIni()).writeString("Service", "Color3", "255");      // red
    IniFile(loc.programIni()).writeString("Service", "Color8", "16711680"); // blue
    TForm3& w = open();
    GridView* view = w.page(0).grid;
    const QImage image = view->grab().toImage();

    // Row 1 is the current row: red background, blue text in every column.
    const QRect current = view->cellRect(wbcol::Name, 1);
    // The pixel just inside the bottom-right corner is background, away from any text.
    EXPECT_EQ(image.pixelColor(current.right() - 1, current.bottom() - 1), QColor(255, 0, 0));
    // Any blue pixel in the cell counts as the current row's text colour.
    bool blue = false;
    for (int x = current.left(); x <= current.right(); ++x)
        for (int y = current.top(); y <= current.bottom(); ++y)
            blue = blue || image.pixelColor(x, y) == QColor(0, 0, 255);
    EXPECT_TRUE(blue);

    // Row 2: numbers end 2 pixels before the cell's right edge; the name starts at its left.
    auto inkColumns = [&](const QRect& cell) {
        int first = -1, last = -1;
        const QColor back = image.pixelColor(cell.right(), cell.bottom());
        for (int x = cell.left(); x <= cell.right(); ++x)
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                if (image.pixelColor(x, y) != back) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
        return std::pair{first - cell.left(), cell.right() - last};
    };
    // Numeric columns are right-aligned: their ink ends 2 to 4 pixels before the edge and starts
    // more than 10 pixels in.
    for (int col : {wbcol::Quantity, wbcol::Price, wbcol::Sum}) {
        const auto [left, right] = inkColumns(view->cellRect(col, 2));
        EXPECT_GE(right, 2) << "column " << col;
        EXPECT_LE(right, 4) << "column " << col;
        EXPECT_GT(left, 10) << "column " << col;
    }
    // The name is left-aligned: its ink starts within 4 pixels and leaves over 100 free at the
    // right.
    const auto [nameLeft, nameRight] = inkColumns(view->cellRect(wbcol::Name, 2));
    EXPECT_LE(nameLeft, 4);
    EXPECT_GT(nameRight, 100);
    dialogs.answer(Answer::Cancel);
    w.close();
}

// ---------------------------------------------------------------- OpenWaybill

struct OpenWaybillTest : WaybillWindow {
    // The parent OpenWaybill receives; the tests check that the waybill window becomes its child.
    QMainWindow main;
};

TEST_F(OpenWaybillTest, NothingOfTheKindWarnsAndShowsNoWindow) {
    // Incoming only (one row fully posted), then nothing at all.
    fillSheet(sheet, {{"Хлеб", "1", "25,00", 10, 10, 0, 3}});
    OpenWaybill(services, options, link(), WaybillKind::Outgoing, &main);
    fillSheet(sheet, {{"Хлеб", "1", "25,00", 0, 0, 0, 0}});
    OpenWaybill(services, options, link(), WaybillKind::Incoming, &main);
    ASSERT_EQ(dialogs.shown().size(), 2);
    for (const ShownDialog& d : dialogs.shown()) {
        EXPECT_EQ(d.kind, ShownDialog::Warning);
        EXPECT_EQ(d.text, kNothing);
    }
    // A refused opening writes no journal entry either.
    EXPECT_TRUE(journal().isEmpty());
    EXPECT_TRUE(autosave.isEmpty()) << "the window was never shown";
}

TEST_F(OpenWaybillTest, OpensModallyBetweenTheJournalEntriesAndCancelKeepsTheLinesUnposted) {
    // steps.then<TForm3> queues a callback that runs on the waybill window once OpenWaybill shows
    // it modally; closing the window there ends the modal call.
    ModalSteps steps;
    TForm3* seen = nullptr;
    steps.then<TForm3>([&](TForm3* w) {
        seen = w;
        EXPECT_EQ(w->parentWidget(), &main);
        // The opening entry is already written when the window appears; the closing one follows
        // after it closes.
        EXPECT_EQ(journal().last(), "Открыта накладная");
        dialogs.answer(Answer::Cancel);
        w->close();
    });
    OpenWaybill(services, options, link(), WaybillKind::Incoming, &main);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(journal(), (QStringList{"Открыта накладная", "Закрыта накладная"}));
    EXPECT_EQ(dialogs.texts(), QStringList{kQuestion});
    // Cancel at the question left Хлеб unposted and the sheet unmodified.
    EXPECT_EQ(posted(1), "0");
    EXPECT_EQ(modified, 0);

    // The same window serves the next opening, where the same lines appear again; this time
    // they are posted at the question.
    TForm3* again = nullptr;
    steps.then<TForm3>([&](TForm3* w) {
        again = w;
        // The same three rows as before (header, Хлеб and Молоко), still unposted.
        EXPECT_EQ(w->page(0).grid->grid()->rowCount(), 3);
        dialogs.answer(Answer::Ok);
        w->close();
    });
    OpenWaybill(services, options, link(), WaybillKind::Incoming, &main);
    EXPECT_EQ(again, seen);
    // There is still a single waybill child of the main window: the second call reused the window
    // rather than creating a new one.
    EXPECT_EQ(main.findChildren<TForm3*>().size(), 1);
    EXPECT_EQ(posted(1), "10");
    EXPECT_EQ(modified, 1);
}

TEST_F(OpenWaybillTest, ABadSheetCellStopsTheOpeningWithTheConversionError) {
    // A non-numeric posted cell makes the opening fail with one error dialog and no journal entry.
    sheet.setCell(sheetcol::PostedIncoming, 2, "x");
    OpenWaybill(services, options, link(), WaybillKind::Incoming, &main);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].kind, ShownDialog::Error);
    EXPECT_TRUE(journal().isEmpty());
}

TEST_F(OpenWaybillTest, HelpOpensFromTheWindow) {
    ModalSteps steps;
    steps.then<TForm3>([&](TForm3* w) {
        // Triggering the help action creates the help viewer instance while the waybill is up.
        child<QAction>(w, "NHelp")->trigger();
        EXPECT_NE(HelpViewer::instance(), nullptr);
        dialogs.answer(Answer::Cancel);
        w->close();
    });
    OpenWaybill(services, options, link(), WaybillKind::Incoming, &main);
    // The viewer is closed afterwards so that it does not outlive the test.
    if (HelpViewer* viewer = HelpViewer::instance())
        viewer->close();
}

} // namespace
} // namespace torgal
