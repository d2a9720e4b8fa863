// The cash window TForm6 over a temporary base: the first tab's figures and day fields, the
// paid-out list and its "in use" flag, the debt notebook with the add-debt dialog TForm11,
// closing, and the owner Cash that the main window keeps (journal, new day).

#include "cash/ui/Cash.h"
#include "cash/ui/Unit11.h"

#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/ini_file.h"
#include "platform/grid_view.h"
#include "platform/masked_line_edit.h"
#include "sheet/sheet_table.h"
#include "support/mock_clock.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_services.h"
#include "support/temp_home.h"
#include "support/widgets.h"

#include "support/modal_steps.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace torgal {
namespace {

using test::child;
using test::ModalSteps;
using test::ScriptedDialogs;
using test::ShownDialog;

// The confirmation that F4 shows while the paid-out list is not in use.
const QString kStartList =
    QStringLiteral("Нет информации для просмотра (или корректировки).\rВвести новую информацию?");
// The plain message shown when the cursor leaves a fully repaid debt row by moving up or down.
const QString kPaidOff = QStringLiteral("Долг выплачен !!!\rРекомендуется удалить эту строку!");

// A base "Киоск" in its own directory with the four tables of a new base; the sheet's sold total
// (the takings) is whatever `takings` holds.
struct CashTest : ::testing::Test, test::ScriptedServices {
    QString base = home.file("base");
    DbfTable paidOut;
    QString takings = QStringLiteral("1000,00");
    std::unique_ptr<TForm6> form;

    // Every test starts from the four tables of a new base and no base INI file. Tests that need
    // settings write them before the window is created, because the window reads them when it is
    // shown or activated.
    CashTest() {
        QDir().mkpath(base);
        loc.setBase(QStringLiteral("Киоск"), base);
        tables::createEmptyBase(base);
        paidOut.open(base, tables::kPaidOut);
    }
    // The window is destroyed before the table and services it was built over.
    ~CashTest() override { form.reset(); }

    // Each call opens the INI anew, so reads made after closing the window see what it wrote.
    IniFile baseIni() const { return IniFile(loc.baseIni()); }
    void addPaidOut(double amount, const QString& note) {
        // Flushing at once lets a window that is created or activated later read the record from
        // disk.
        paidOut.append({1, amount, note});
        paidOut.flush();
    }
    // The worked example's settings: bottle price 1,50, salary 5 %, 10 bottles in the morning,
    // 4 given out, 20 in the evening.
    void writeExampleSettings() {
        IniFile ini = baseIni();
        ini.writeString("PriceList", "Bottle", "1,5");
        ini.writeString("Options", "SalaryPercent", "5");
        // With these counts the bottles come to 4 given out + 20 in the evening - 10 in the
        // morning = 14, which at 1,50 is 21,00.
        ini.writeString("Cash", "PosNew", "10");
        ini.writeString("Cash", "PosRasx", "4");
        ini.writeString("Cash", "PosOst", "20");
    }

    TForm6* create() {
        // The window is built only once per test and is not shown here, so a test can check what
        // the constructor alone did. The lambda reads takings at each call, so a test can change
        // the sold total between activations.
        if (!form)
            form = std::make_unique<TForm6>(services, SheetLink{}, paidOut, [this] { return takings; });
        return form.get();
    }
    TForm6* showWindow() {
        create();
        // Shown and activated so key clicks reach the focused widget. The wait fails the test if
        // the window never becomes active.
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form.get();
    }

    QString label(const char* name) const { return child<QLabel>(form.get(), name)->text(); }
    QLineEdit* edit(const char* name) const { return child<QLineEdit>(form.get(), name); }
    QTabWidget* tabs() const { return child<QTabWidget>(form.get(), "PageControl1"); }
    StringGrid& out() const { return form->paidOutGrid(); }
    StringGrid& debts() const { return form->debtGrid(); }

    QWidget* focus() const {
        QWidget* w = QApplication::focusWidget();
        EXPECT_NE(w, nullptr);
        // After flagging a missing focus widget it falls back to the window, so one lost focus
        // fails the test without crashing the key helpers.
        return w ? w : form.get();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(focus(), k, mods); }
    void type(const QString& text) {
        for (QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, focus(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }

    // The records of spr2.DBF on disk: amount and note.
    QList<QStringList> paidOutOnDisk() const {
        DbfTable t;
        t.open(base, tables::kPaidOut);
        QList<QStringList> rows;
        for (t.first(); !t.eof(); t.next())
            rows << QStringList{t.asString("KOD"), t.asString("NAIM")};
        return rows;
    }
    QList<QStringList> debtsOnDisk() const {
        // Reads four fields of spr6.DBF per record. The tests below show the first holding the
        // amount, unformatted, and the third the date.
        DbfTable t;
        t.open(base, tables::kDebts);
        QList<QStringList> rows;
        for (t.first(); !t.eof(); t.next())
            rows << QStringList{t.asString("Kod2"), t.asString("Kod5"), t.asString("Naim3"), t.asString("Kod7")};
        return rows;
    }
    // Puts debts into the notebook table before the window loads it.
    void writeDebts(const QList<QStringList>& rows) {
        StringGrid g;
        ShapeDebtGrid(g);
        // Row 0 is the header, so debt i goes to row i + 1. SaveDebts writes the grid so the
        // window loads it as it would any saved notebook.
        g.setRowCount(1 + int(rows.size()));
        for (int i = 0; i < rows.size(); ++i)
            g.setRowTexts(i + 1, rows[i]);
        SaveDebts(base, g);
    }
};

// ---------------------------------------------------------------- creation and first tab

TEST_F(CashTest, KeyHintsOfTheListTabsSpeakOfRecordsNotProducts) {
    create();
    // Only labels beginning with F count as key hints. Sorting makes the comparison independent of
    // the order the widgets were laid out in.
    for (const char* tab : {"TabSheet2", "TabSheet3"}) {
        QStringList hints;
        for (const QLabel* l : child<QWidget>(form.get(), tab)->findChildren<QLabel*>())
            if (l->text().startsWith("F"))
                hints << l->text();
        hints.sort();
        EXPECT_EQ(hints, (QStringList{"F2 - добавить запись", "F5 - удалить запись", "F6 - печать"})) << tab;
    }
}

TEST_F(CashTest, CreationMakesTheNotebookAndShowsTheWindowsParts) {
    create();
    EXPECT_EQ(form->windowTitle(), "Касса: Киоск");
    // Building the window alone is enough to write the notebook table with its starting record.
    EXPECT_EQ(debtsOnDisk(), (QList<QStringList>{{"0", "0", "", ""}})) << "spr6.DBF with its starting record";

    QStringList tabTexts;
    for (int i = 0; i < tabs()->count(); ++i)
        tabTexts << tabs()->tabText(i);
    EXPECT_EQ(tabTexts, (QStringList{"К&асса", "В&ыдача из кассы", "Дол&говая тетрадь"}));

    QStringList menus, items;
    // Each item of each top menu is checked as text plus shortcut, with separators skipped. An
    // item with no shortcut therefore ends in a space.
    for (QAction* m : form->MainMenu1()->actions()) {
        menus << m->text();
        for (QAction* a : m->menu()->actions())
            if (!a->isSeparator())
                items << a->text() + " " + a->shortcut().toString();
    }
    EXPECT_EQ(menus, (QStringList{"Правка", "Печать", "Сервис", "Справка"}));
    EXPECT_EQ(items, (QStringList{"Добавить F2", "Удалить F5", "Выдача из кассы ", "Закрыть Esc", "Печать... F6",
                                  "Сохранить в HTML ", "Справка по кассе "}));
    EXPECT_EQ(child<QAction>(form.get(), "NOutKey")->shortcut(), QKeySequence(Qt::Key_F4));
    // No printing house was passed, so both print commands stay off.
    EXPECT_FALSE(child<QAction>(form.get(), "NPrint")->isEnabled());
    EXPECT_FALSE(child<QAction>(form.get(), "NHtml")->isEnabled());
    // On the first tab the list commands are off.
    EXPECT_FALSE(child<QAction>(form.get(), "NAdd")->isEnabled());
    EXPECT_FALSE(child<QAction>(form.get(), "NDel")->isEnabled());

    // Without a chosen base the caption is the window's name alone.
    loc.clearBase();
    // Built after clearBase, so the caption has no base name to add.
    TForm6 plain(services, SheetLink{}, paidOut, [] { return QString("0,00"); });
    EXPECT_EQ(plain.windowTitle(), "Касса");
}

TEST_F(CashTest, GridHeadingsShowWhole) {
    showWindow();
    // Row 0 of the notebook grid holds the headings.
    EXPECT_EQ(debts().cell(debtcol::Received, 0), "Получено");
    // cutHeadings lists the headings that do not fit their columns, and both grids have none.
    EXPECT_EQ(test::cutHeadings(form->SGrid2()), QStringList());
    EXPECT_EQ(test::cutHeadings(form->SGrid1()), QStringList());
    // The widened columns still fit the window: the lists never scroll sideways.
    EXPECT_FALSE(form->SGrid2()->horizontalScrollBar()->isVisible());
    EXPECT_EQ(form->debtGrid().colWidth(debtcol::Received), 55) << "the grid keeps its own widths";
}

TEST_F(CashTest, WorkedExampleOnTheFirstTab) {
    writeExampleSettings();
    addPaidOut(100, "аренда");
    showWindow();
    EXPECT_EQ(label("Label4"), "1000,00");
    EXPECT_EQ(label("Label5"), "100,00");
    // 14 = 4 given out + 20 in the evening - 10 in the morning.
    EXPECT_EQ(label("Label12"), "14");
    EXPECT_EQ(label("Label13"), "1,50");
    EXPECT_EQ(label("Label14"), "21,00");
    EXPECT_EQ(label("Label15"), "5,00");
    EXPECT_EQ(label("Label16"), "50,00");
    // 829,00 = 1000,00 - 100,00 paid out (Label5) - 21,00 bottles (Label14) - 50,00 salary
    // (Label16, 5 % of 1000,00).
    EXPECT_EQ(label("Label6"), "829,00");
    EXPECT_EQ(label("Label37"), "10");
    EXPECT_EQ(edit("Edit5")->text(), "4");
    EXPECT_EQ(edit("Edit6")->text(), "20");
}

TEST_F(CashTest, TakingsAreTheSheetsSoldTotalAtEveryActivation) {
    writeExampleSettings();
    showWindow();
    // The takings lambda reads this member, so the next activation sees 2000,00 and recounts
    // everything that depends on it.
    takings = "2000,00";
    form->FormActivate();
    EXPECT_EQ(label("Label4"), "2000,00");
    EXPECT_EQ(label("Label16"), "100,00");
    // 1879,00 = 2000,00 - 21,00 bottles - 100,00 salary (5 % of 2000,00). There are no paid-out
    // records in this test.
    EXPECT_EQ(label("Label6"), "1879,00");
}

TEST_F(CashTest, WithoutABaseFileTheFiguresKeepWhatTheyShowed) {
    showWindow();
    EXPECT_FALSE(baseIni().exists());
    EXPECT_EQ(label("Label13"), "0,00");
    // With no settings and nothing paid out, the result is the takings alone.
    EXPECT_EQ(label("Label6"), "1000,00");
    EXPECT_EQ(edit("Edit1")->text(), "0");
    edit("Edit1")->setText("7");
    form->FormActivate();
    EXPECT_EQ(edit("Edit1")->text(), "7") << "nothing read, nothing replaced";
}

TEST_F(CashTest, ShouldRemainIsShownInGeneralFormat) {
    IniFile ini = baseIni();
    ini.writeString("PriceList", "BoxPolymer", "10");
    ini.writeString("PriceList", "BoxPack", "2,5");
    showWindow();
    // General format keeps whole numbers bare and drops trailing zeros: 10 and 2,5, not 10,00 and
    // 2,50.
    EXPECT_EQ(label("Label32"), "10");
    EXPECT_EQ(label("Label33"), "2,5");
}

TEST_F(CashTest, DayFieldsTakeDigitsAndRecountTheirFigures) {
    writeExampleSettings();
    baseIni().writeString("Cash", "PolNew", "5");
    showWindow();
    edit("Edit1")->setFocus();
    edit("Edit1")->selectAll();
    // Only the digit is kept; the letter, the comma and the minus are dropped.
    type("3x,-");
    EXPECT_EQ(edit("Edit1")->text(), "3");
    edit("Edit2")->setFocus();
    edit("Edit2")->selectAll();
    type("2");
    EXPECT_EQ(label("Label38"), "6") << "polymer 5 + 3 - 2";

    edit("Edit6")->setFocus();
    edit("Edit6")->selectAll();
    type("25");
    EXPECT_EQ(edit("Edit6")->text(), "25");
    // 19 bottles = 4 + 25 - 10, which at 1,50 is 28,50, and 921,50 = 1000,00 - 28,50 - 50,00
    // salary.
    EXPECT_EQ(label("Label12"), "19");
    EXPECT_EQ(label("Label14"), "28,50");
    EXPECT_EQ(label("Label6"), "921,50");

    // Emptied, the field recounts nothing until it is left; then it holds 0.
    key(Qt::Key_Backspace);
    EXPECT_EQ(label("Label12"), "-4") << "4 + 2 - 10";
    key(Qt::Key_Backspace);
    EXPECT_EQ(edit("Edit6")->text(), "");
    EXPECT_EQ(label("Label12"), "-4");
    // Leaving the empty field fills in 0 and recounts: 4 + 0 - 10 = -6.
    key(Qt::Key_Tab);
    EXPECT_EQ(edit("Edit6")->text(), "0");
    EXPECT_EQ(label("Label12"), "-6");
}

TEST_F(CashTest, TypedDayFieldSurvivesActivationAndIsStoredOnlyByClosing) {
    writeExampleSettings();
    showWindow();
    edit("Edit6")->setText("33");
    // 27 = 4 + 33 - 10, recounted from the typed value at once.
    EXPECT_EQ(label("Label12"), "27");
    EXPECT_EQ(baseIni().readString("Cash", "PosOst"), "20") << "typing stores nothing";
    // Activated again (after the add-debt dialog, say): what was typed stays, nothing is read back.
    form->FormActivate();
    EXPECT_EQ(edit("Edit6")->text(), "33");
    EXPECT_EQ(label("Label12"), "27");

    // An emptied day field is stored as 0 on closing and shows 0 afterwards.
    edit("Edit3")->setText("");
    form->close();
    EXPECT_FALSE(form->isVisible());
    IniFile ini = baseIni();
    EXPECT_EQ(ini.readString("Cash", "PosOst"), "33");
    EXPECT_EQ(ini.readString("Cash", "PakPrix"), "0") << "an empty day field is stored as 0";
    EXPECT_EQ(ini.readString("Cash", "PolOst"), "0");
    EXPECT_EQ(edit("Edit3")->text(), "0");
}

TEST_F(CashTest, ClosingWritesTheCrateKeysAndCreatesTheBaseFile) {
    showWindow();
    edit("Edit1")->setText("3");
    edit("Edit2")->setText("1");
    edit("Edit4")->setText("2");
    // With no base INI the close creates one holding only the [Cash] keys. PolOst 2 = 0 + 3 in - 1
    // out, PakOst -2 = 0 + 0 in - 2 out, and the untouched bottle keys are written as 0.
    form->close();
    EXPECT_EQ(test::readAll(loc.baseIni()), QByteArray("[Cash]\r\nPolOst=2\r\nPakOst=-2\r\nPolPrix=3\r\nPolRasx=1\r\n"
                                                       "PakPrix=0\r\nPakRasx=2\r\nPosRasx=0\r\nPosOst=0\r\n"));
}

// ---------------------------------------------------------------- paid-out list

TEST_F(CashTest, EmptyListIsHiddenAndClosingLeavesTheTableEmpty) {
    showWindow();
    EXPECT_FALSE(form->paidOutInUse());
    // An empty spr2.DBF leaves the list off and hides its tab.
    EXPECT_FALSE(tabs()->isTabVisible(TForm6::PaidOutTab));

    // F4 asks; Cancel leaves the list hidden and goes on to the next visible tab.
    dialogs.answer(Answer::Cancel);
    key(Qt::Key_F4);
    EXPECT_EQ(dialogs.texts(), QStringList{kStartList});
    EXPECT_EQ(dialogs.shown().last().kind, ShownDialog::Confirmation);
    EXPECT_FALSE(tabs()->isTabVisible(TForm6::PaidOutTab));
    EXPECT_EQ(tabs()->currentIndex(), int(TForm6::DebtTab));

    form->close();
    // A list that was never started writes no records on close.
    EXPECT_TRUE(paidOutOnDisk().isEmpty());
}

TEST_F(CashTest, StartingTheListShowsItsTabAndClosingSavesIt) {
    showWindow();
    dialogs.answer(Answer::Ok);
    // Called directly, OK turns the list on, shows its tab, makes that tab current and enables the
    // list commands.
    form->NOutClick();
    EXPECT_TRUE(form->paidOutInUse());
    EXPECT_TRUE(tabs()->isTabVisible(TForm6::PaidOutTab));
    EXPECT_EQ(tabs()->currentIndex(), int(TForm6::PaidOutTab));
    EXPECT_TRUE(child<QAction>(form.get(), "NAdd")->isEnabled());

    // The fresh row takes an amount through the mask; Enter normalises it.
    EXPECT_EQ(out().rowTexts(1), (QStringList{"0,00", "***"}));
    out().setCurrent(paidcol::Amount, 1);
    form->SGrid1()->setFocus();
    type("75");
    key(Qt::Key_Return);
    EXPECT_EQ(out().cell(paidcol::Amount, 1), "75,00");
    EXPECT_EQ(label("Label40"), "75,00");
    // Label40 is the list's own total and Label5 the whole amount paid out. The two agree while no
    // debt is given today.
    EXPECT_EQ(label("Label5"), "75,00");

    // F2 adds a row at the end on its amount.
    key(Qt::Key_F2);
    // The header plus two rows; the new row is added at the end with the cursor on its amount.
    EXPECT_EQ(out().rowCount(), 3);
    EXPECT_EQ(out().rowTexts(2), (QStringList{"0,00", "***"}));
    EXPECT_EQ(out().col(), paidcol::Amount);
    EXPECT_EQ(out().row(), 2);
    type("12");
    key(Qt::Key_Tab);
    EXPECT_EQ(out().cell(paidcol::Amount, 2), "12,00") << "leaving the cell normalises it";
    // After Tab the cursor is on the note cell, which takes free text.
    type("мусор");
    key(Qt::Key_Return);

    form->close();
    // Amounts are stored unformatted, so 75,00 is written as 75.
    EXPECT_EQ(paidOutOnDisk(), (QList<QStringList>{{"75", "***"}, {"12", "мусор"}}));
    // A second day field write is not needed; the flag lives with the records now.
    form->show();
    EXPECT_TRUE(form->paidOutInUse());
    EXPECT_EQ(out().rowTexts(2), (QStringList{"12,00", "мусор"}));
}

TEST_F(CashTest, ListStartedThisSessionSurvivesAddingADebt) {
    // spr2.DBF empty: F4 → OK, one payment typed, then a debt added on the notebook tab.
    showWindow();
    dialogs.answer(Answer::Ok);
    key(Qt::Key_F4);
    ASSERT_EQ(tabs()->currentIndex(), int(TForm6::PaidOutTab));
    out().setCurrent(paidcol::Amount, 1);
    form->SGrid1()->setFocus();
    type("75,00");
    key(Qt::Key_Tab);
    type("аренда");
    key(Qt::Key_Return);
    // With the list in use, F4 from the list's own tab moves on to the notebook.
    key(Qt::Key_F4);
    ASSERT_EQ(tabs()->currentIndex(), int(TForm6::DebtTab));
    {
        ModalSteps steps;
        // The step runs in the add-debt dialog that F2 opens on the notebook tab: it enters 20 and
        // presses OK.
        steps.then<TForm11>([](TForm11* d) {
            child<MaskedLineEdit>(d, "MaskEdit2")->setMaskedText("20");
            d->Button1Click();
        });
        key(Qt::Key_F2);
    }
    EXPECT_EQ(debts().cell(debtcol::Amount, 1), "20,00");
    EXPECT_TRUE(form->paidOutInUse()) << "activation after the dialog keeps the list the seller started";
    EXPECT_TRUE(tabs()->isTabVisible(TForm6::PaidOutTab));
    EXPECT_EQ(label("Label5"), "95,00") << "the payment and today's debt";

    form->close();
    // Only the typed payment goes to spr2.DBF; the debt belongs to the notebook table.
    EXPECT_EQ(paidOutOnDisk(), (QList<QStringList>{{"75", "аренда"}}));

    // A later showing decides from the table again: the saved list is in use.
    form->show();
    EXPECT_TRUE(form->paidOutInUse());
}

TEST_F(CashTest, OpeningAmountEditorsLeavesWideAmountsAsTheyAre) {
    // Amounts wider than their masks ("!99999,99;1" paid out, "!9999,99;1" repaid today).
    addPaidOut(123456, "ремонт");
    writeDebts({{"20000,00", "7655,00", "12345,00", "12345,00", "Иванов", "01.03.26", "0", "1"}});
    showWindow();
    // A first show and close saves both tables once, so the bytes compared at the end come from a
    // save in the window's own form.
    form->close();
    const QByteArray paidBefore = test::readAll(base + "/" + tables::kPaidOut);
    const QByteArray debtsBefore = test::readAll(base + "/" + tables::kDebts);

    showWindow();
    tabs()->setCurrentIndex(TForm6::PaidOutTab);
    ASSERT_TRUE(form->SGrid1()->moveTo(paidcol::Amount, 1));
    // Each pass opens the amount's editor with Return, then leaves it once with Return and once
    // with Escape.
    for (Qt::Key leave : {Qt::Key_Return, Qt::Key_Escape}) {
        form->SGrid1()->setFocus();
        key(Qt::Key_Return); // F2 is "Добавить" here
        ASSERT_TRUE(form->SGrid1()->isEditing());
        key(leave);
    }
    // The amount wider than its mask is kept whole rather than cut to fit.
    EXPECT_EQ(out().cell(paidcol::Amount, 1), "123456,00");
    tabs()->setCurrentIndex(TForm6::DebtTab);
    ASSERT_TRUE(form->SGrid2()->moveTo(debtcol::Today, 1));
    for (Qt::Key leave : {Qt::Key_Return, Qt::Key_Escape}) {
        form->SGrid2()->setFocus();
        key(Qt::Key_Return);
        ASSERT_TRUE(form->SGrid2()->isEditing());
        key(leave);
    }
    EXPECT_EQ(debts().cell(debtcol::Today, 1), "12345,00");
    form->close();
    ASSERT_FALSE(form->isVisible());
    // Byte-identical tables show that opening and leaving the editors changed nothing that is
    // saved.
    EXPECT_EQ(test::readAll(base + "/" + tables::kPaidOut), paidBefore);
    EXPECT_EQ(test::readAll(base + "/" + tables::kDebts), debtsBefore);
}

TEST_F(CashTest, ActivationSetsTheFlagWhenTheTableHasRecords) {
    showWindow();
    ASSERT_FALSE(form->paidOutInUse());
    addPaidOut(10, "вывоз"); // written while the window is up
    // Activation rereads the table and turns the flag on as soon as it finds records.
    form->FormActivate();
    EXPECT_TRUE(form->paidOutInUse());
    EXPECT_TRUE(tabs()->isTabVisible(TForm6::PaidOutTab));
}

TEST_F(CashTest, ListWithRecordsIsShownAndReloadedAtEveryShowing) {
    addPaidOut(60, "аренда");
    addPaidOut(40, "вывоз мусора");
    showWindow();
    EXPECT_TRUE(form->paidOutInUse());
    EXPECT_TRUE(tabs()->isTabVisible(TForm6::PaidOutTab));
    // The header plus the two records, with Label40 = 60 + 40.
    EXPECT_EQ(out().rowCount(), 3);
    EXPECT_EQ(label("Label40"), "100,00");

    // F4 with the list in use asks nothing.
    key(Qt::Key_F4);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(tabs()->currentIndex(), int(TForm6::PaidOutTab));

    // Hiding and showing again reloads spr2.DBF, which picks up the third record.
    form->hide();
    addPaidOut(5, "ещё");
    form->show();
    EXPECT_EQ(out().rowCount(), 4) << "reloaded from spr2.DBF";
}

TEST_F(CashTest, DeletingPaidOutRows) {
    addPaidOut(60, "аренда");
    addPaidOut(40, "мусор");
    showWindow();
    tabs()->setCurrentIndex(TForm6::PaidOutTab);
    out().setCurrent(paidcol::Note, 1);

    dialogs.answer(Answer::Cancel);
    // Cancel deletes nothing.
    form->NDelClick();
    EXPECT_EQ(out().rowCount(), 3);
    dialogs.answer(Answer::Ok);
    form->NDelClick();
    EXPECT_EQ(dialogs.texts(),
              (QStringList{"Вы действительно хотите удалить запись?", "Вы действительно хотите удалить запись?"}));
    EXPECT_EQ(out().rowCount(), 2);
    // The second record moves up to row 1 and the list total is recounted to 40,00.
    EXPECT_EQ(out().rowTexts(1), (QStringList{"40,00", "мусор"}));
    EXPECT_EQ(label("Label40"), "40,00");

    // The only row is reset instead, and saved as one record.
    dialogs.clear();
    dialogs.answer(Answer::Ok);
    form->NDelClick();
    // Deleting the only row asks with different wording and resets the row instead of removing it.
    EXPECT_EQ(dialogs.texts(), QStringList{"Вы действительно хотите удалить товар?"});
    EXPECT_EQ(out().rowTexts(1), (QStringList{"0,00", "***"}));
    form->close();
    // The reset row is still saved, as one record with amount 0 and note ***.
    EXPECT_EQ(paidOutOnDisk(), (QList<QStringList>{{"0", "***"}}));
}

TEST_F(CashTest, BlankedAmountCountsZeroAndIsStoredAsZero) {
    addPaidOut(60, "аренда");
    addPaidOut(40, "мусор");
    showWindow();
    tabs()->setCurrentIndex(TForm6::PaidOutTab);
    out().setCurrent(paidcol::Amount, 1);
    form->SGrid1()->setFocus();
    type("5");
    // Typing 5 and then Backspace leaves only the mask's comma, and Down ends the edit.
    key(Qt::Key_Backspace);
    key(Qt::Key_Down);
    EXPECT_EQ(out().cell(paidcol::Amount, 1).trimmed(), ",") << "the mask's comma stays";
    // The blanked amount counts as 0, leaving 40,00 from the second record.
    EXPECT_EQ(label("Label40"), "40,00");
    form->close();
    EXPECT_EQ(paidOutOnDisk(), (QList<QStringList>{{"0", "аренда"}, {"40", "мусор"}}));
}

TEST_F(CashTest, FirstEscLeavesTheEditorSecondCloses) {
    addPaidOut(60, "аренда");
    showWindow();
    tabs()->setCurrentIndex(TForm6::PaidOutTab);
    out().setCurrent(paidcol::Amount, 1);
    form->SGrid1()->setFocus();
    type("8");
    ASSERT_TRUE(form->SGrid1()->isEditing());
    // While an editor is open, Esc only ends the edit; the typed 8 is kept and normalised.
    key(Qt::Key_Escape);
    EXPECT_FALSE(form->SGrid1()->isEditing());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(out().cell(paidcol::Amount, 1), "8,00") << "the typed amount stays, normalised";
    EXPECT_EQ(label("Label40"), "8,00");
    // With no editor open, Esc closes the window as rejected, and that close still saves the list.
    key(Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), int(QDialog::Rejected));
    EXPECT_EQ(paidOutOnDisk(), (QList<QStringList>{{"8", "аренда"}}));
}

// ---------------------------------------------------------------- debt notebook

TEST_F(CashTest, DebtGridEditsOnlyTodaysRepaymentAndTheNote) {
    writeDebts({{"100,00", "70,00", "30,00", "0,00", "Иванов", "01.03.26", "30", "1"},
                {"50,00", "50,00", "0,00", "0,00", "Петров", "14.03.26", "0", "0"}});
    showWindow();
    tabs()->setCurrentIndex(TForm6::DebtTab);
    GridView* g = form->SGrid2();
    const struct {
        int col;
        bool editable;
    } cases[] = {{debtcol::Amount, false}, {debtcol::Remainder, false}, {debtcol::Received, false},
                 {debtcol::Today, true},   {debtcol::Note, true},       {debtcol::Date, false}};
    // The cursor is moved onto each visible column of row 1; only today's repayment and the note
    // allow editing.
    for (const auto& c : cases) {
        ASSERT_TRUE(g->moveTo(c.col, 1));
        EXPECT_EQ(g->editingEnabled(), c.editable) << c.col;
    }
    EXPECT_FALSE(g->moveTo(debtcol::Earlier, 1)) << "hidden columns are never current";
    // The refused move leaves the cursor on the date column from the last case.
    EXPECT_EQ(debts().col(), debtcol::Date);
}

TEST_F(CashTest, RepaymentRecountsAndLeavingTheRowTellsItIsPaidOff) {
    writeDebts({{"100,00", "70,00", "30,00", "0,00", "Иванов", "01.03.26", "30", "1"},
                {"50,00", "50,00", "0,00", "0,00", "Петров", "14.03.26", "0", "0"},
                {"20,00", "20,00", "0,00", "0,00", "Сидоров", "14.03.26", "0", "0"}});
    showWindow();
    tabs()->setCurrentIndex(TForm6::DebtTab);
    GridView* g = form->SGrid2();
    g->moveTo(debtcol::Today, 1);
    g->setFocus();
    type("70");
    key(Qt::Key_Return);
    EXPECT_EQ(debts().cell(debtcol::Today, 1), "70,00");
    // Typing 70 into today's repayment of row 1: received becomes 30 earlier + 70 = 100, and the
    // remainder 100 - 100 = 0.
    EXPECT_EQ(debts().cell(debtcol::Received, 1), "100,00");
    EXPECT_EQ(debts().cell(debtcol::Remainder, 1), "0,00");
    // Label41 is the day's repayments.
    EXPECT_EQ(label("Label41"), "70,00");
    EXPECT_EQ(label("Label42"), "70,00") << "the two debts given today";
    // Enter alone does not report the paid-off row; only leaving it up or down does.
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // Sideways or two rows at once: no message.
    g->moveTo(debtcol::Note, 1);
    g->moveTo(debtcol::Note, 3);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    // Up or down from the repaid row: the plain message.
    g->moveTo(debtcol::Today, 1);
    key(Qt::Key_Down);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].kind, ShownDialog::Plain);
    EXPECT_EQ(dialogs.shown()[0].text, kPaidOff);
    // The message does not block the move; the cursor still reaches row 2.
    EXPECT_EQ(debts().row(), 2);
}

TEST_F(CashTest, OverpaidDebtIsToldWhenMovingUp) {
    writeDebts({{"50,00", "50,00", "0,00", "0,00", "Петров", "14.03.26", "0", "0"},
                {"100,00", "70,00", "30,00", "0,00", "Иванов", "01.03.26", "30", "1"}});
    showWindow();
    tabs()->setCurrentIndex(TForm6::DebtTab);
    GridView* g = form->SGrid2();
    g->moveTo(debtcol::Today, 2);
    g->setFocus();
    type("80");
    key(Qt::Key_Up);
    // A 100,00 debt with 30 received earlier and 80 today gives 110 received and -10 remaining, so
    // moving up reports an overpayment of 10.
    EXPECT_EQ(debts().cell(debtcol::Remainder, 2), "-10,00");
    EXPECT_EQ(dialogs.texts(), QStringList{"Долг переплачен на 10 ден. единиц!"});
    EXPECT_EQ(label("Label6"), "950,00") << "recounted by the first tab, not by the notebook";
    tabs()->setCurrentIndex(TForm6::CashTab);
    // The first tab's recount adds today's repayments and subtracts today's new debts through the
    // paid-out total.
    EXPECT_EQ(label("Label6"), "1030,00") << "1000 - 50 given today + 80 repaid";
}

TEST_F(CashTest, AddingDebtsFillsTheBlankRowThenAppends) {
    showWindow();
    tabs()->setCurrentIndex(TForm6::DebtTab);
    {
        ModalSteps steps;
        steps.then<TForm11>([](TForm11* d) {
            child<MaskedLineEdit>(d, "MaskEdit1")->setMaskedText("05.03.26");
            child<MaskedLineEdit>(d, "MaskEdit2")->setMaskedText("150");
            d->Button1Click();
        });
        key(Qt::Key_F2);
    }
    EXPECT_EQ(debts().rowCount(), 2) << "the blank starting row is used";
    EXPECT_EQ(debts().rowTexts(1), (QStringList{"150,00", "150,00", "0,00", "0,00", "***", "05.03.26", "0,00", "0"}));
    // The cursor lands on the new row's amount, a column that cannot be edited.
    EXPECT_EQ(debts().col(), debtcol::Amount);
    EXPECT_FALSE(form->SGrid2()->editingEnabled());
    {
        ModalSteps steps;
        steps.then<TForm11>([](TForm11* d) {
            EXPECT_EQ(child<MaskedLineEdit>(d, "MaskEdit2")->maskedText(), "   0,00") << "each showing starts at 0,00";
            EXPECT_EQ(d->date(), "05.03.26") << "the date keeps what was typed";
            child<MaskedLineEdit>(d, "MaskEdit2")->setMaskedText("25,5");
            d->Button1Click();
        });
        form->NAddClick();
    }
    ASSERT_EQ(debts().rowCount(), 3);
    // The second debt is appended as row 2 and made current.
    EXPECT_EQ(debts().row(), 2);
    EXPECT_EQ(debts().cell(debtcol::Amount, 2), "25,50");
    // 175,50 = 150,00 + 25,50 given today. With no paid-out records, Label5 shows the same sum.
    EXPECT_EQ(label("Label42"), "175,50");
    EXPECT_EQ(label("Label5"), "175,50");
    {
        ModalSteps steps;
        // Button2 cancels the dialog.
        steps.then<TForm11>([](TForm11* d) { d->Button2Click(); });
        form->NAddClick();
    }
    EXPECT_EQ(debts().rowCount(), 3) << "cancelled: nothing added";

    form->close();
    // Amounts are stored unformatted (25,50 as 25,5), and both debts carry the date that was typed
    // once.
    EXPECT_EQ(debtsOnDisk(), (QList<QStringList>{{"150", "0", "05.03.26", "0"}, {"25,5", "0", "05.03.26", "0"}}));
}

TEST_F(CashTest, AddDebtDialogRefusesAnAmountWithoutDigits) {
    showWindow();
    tabs()->setCurrentIndex(TForm6::DebtTab);
    ModalSteps steps;
    steps.then<TForm11>([&](TForm11* d) {
        // An empty mask has no digits. OK shows an error and keeps the dialog open, and Button2
        // then cancels it.
        child<MaskedLineEdit>(d, "MaskEdit2")->setMaskedText("");
        d->Button1Click();
        EXPECT_TRUE(d->isVisible()) << "stays open";
        EXPECT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.shown().value(0).kind, ShownDialog::Error);
        d->Button2Click();
    });
    form->NAddClick();
    // The blank starting row is left untouched.
    EXPECT_EQ(debts().rowTexts(1), (QStringList{"0,00", "0,00", "0,00", "0,00", "***", "", "0", "0"}));
}

TEST_F(CashTest, AddDebtDialogNormalisesTheAmountWhenItIsLeft) {
    // The dialog stands alone here, on the scripted dialogs, with its fields at their defaults.
    TForm11 d(dialogs);
    EXPECT_EQ(d.windowTitle(), "Добавить долг");
    EXPECT_EQ(d.date(), "00.00.00");
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    auto* amount = child<MaskedLineEdit>(&d, "MaskEdit2");
    amount->setFocus();
    amount->selectAll();
    type("7");
    // Until the field is left, the mask shows the unfilled decimals as spaces.
    EXPECT_EQ(amount->maskedText(), "   7,  ");
    key(Qt::Key_Tab);
    EXPECT_EQ(amount->maskedText(), "   7,00");
    EXPECT_EQ(d.amount(), "7,00");
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(CashTest, DeletingDebts) {
    writeDebts({{"10,00", "", "", "0,00", "a", "", "0", "0"},
                {"20,00", "", "", "0,00", "b", "", "0", "0"},
                {"30,00", "", "", "0,00", "c", "", "0", "0"}});
    showWindow();
    tabs()->setCurrentIndex(TForm6::DebtTab);
    // The cursor is on the last of three debts.
    debts().setCurrent(debtcol::Note, 3);
    dialogs.answer(Answer::Ok);
    key(Qt::Key_F5);
    EXPECT_EQ(dialogs.texts(), QStringList{"Вы действительно хотите удалить долг?"});
    EXPECT_EQ(debts().rowCount(), 3);
    EXPECT_EQ(debts().row(), 2) << "the cursor goes to the new last row";
    // Label42 drops from 60,00 to 30,00 once the 30,00 debt is gone.
    EXPECT_EQ(label("Label42"), "30,00");

    debts().setCurrent(debtcol::Note, 1);
    dialogs.answer(Answer::Ok);
    form->NDelClick();
    // Deleting row 1 moves debt b up into its place.
    EXPECT_EQ(debts().cell(debtcol::Note, 1), "b");

    dialogs.clear();
    dialogs.answer(Answer::Ok);
    form->NDelClick();
    // With one row left, deletion asks with the product wording and resets the row to its blank
    // values.
    EXPECT_EQ(dialogs.texts(), QStringList{"Вы действительно хотите удалить товар?"});
    EXPECT_EQ(debts().rowTexts(1), (QStringList{"0,00", "0,00", "0,00", "0,00", "***", "", "0,00", "0"}));
}

TEST_F(CashTest, ReportKindFollowsTheDaysDebtMovements) {
    writeDebts({{"500,00", "", "", "0,00", "старый", "", "0", "1"}});
    create();
    // A debt with no repayment today gives kind 8; a repayment of 5,00 today gives kind 1.
    EXPECT_EQ(CashReportKind(debts()), 8);
    debts().setCell(debtcol::Today, 1, "5,00");
    EXPECT_EQ(CashReportKind(debts()), 1);
}

// ---------------------------------------------------------------- the owner the main window keeps

struct CashOwnerTest : CashTest {
    // The sheet the link points at; the new-day test fills row 1.
    StringGrid sheet{sheetcol::Count, 2, 1, 1};
    QStringList journal() const {
        DbfTable t;
        t.open(base, tables::kJournal);
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.asString("Event");
        return out;
    }
    SheetLink link() {
        SheetLink l;
        l.grid = &sheet;
        // No-op callbacks let the cash code touch the sheet without a main window.
        l.recountRow = [](int) {};
        l.recountTotals = [] {};
        l.setModified = [] {};
        return l;
    }
};

TEST_F(CashOwnerTest, OpenLogsAroundTheModalWindowAndKeepsIt) {
    EventOptions options;
    QWidget mainWindow;
    Cash cash(
        services, options, link(), paidOut, [] { return QString("10,00"); }, &mainWindow);
    // Nothing is made until the first open or new day.
    EXPECT_FALSE(cash.exists());
    TForm6* first = nullptr;
    {
        ModalSteps steps;
        // The step checks the takings that were passed in and closes through the exit command.
        // open returns once the modal window has closed.
        steps.then<TForm6>([&](TForm6* w) {
            first = w;
            EXPECT_EQ(child<QLabel>(w, "Label4")->text(), "10,00");
            w->NExitClick();
        });
        cash.open();
    }
    EXPECT_TRUE(cash.exists());
    // Each open logs once on showing and once on closing.
    EXPECT_EQ(journal(), (QStringList{"Открыта касса", "Закрыта касса"}));
    {
        ModalSteps steps;
        steps.then<TForm6>([&](TForm6* w) {
            EXPECT_EQ(w, first) << "made once";
            w->close();
        });
        cash.open();
    }
    // A second round adds two more entries.
    EXPECT_EQ(journal().size(), 4);
}

TEST_F(CashOwnerTest, NewDayMakesTheWindowForItsCountsAndRollsItsNotebook) {
    IniFile ini = baseIni();
    ini.writeString("Cash", "PolNew", "5");
    ini.writeString("Cash", "PolPrix", "3");
    ini.writeString("Cash", "PolRasx", "2");
    ini.writeString("Cash", "PosOst", "17");
    // Debt a has 70 repaid today and 30 earlier; debt b has flag 0.
    writeDebts({{"100,00", "", "", "70,00", "a", "", "30", "1"}, {"40,00", "", "", "0,00", "b", "", "0", "0"}});
    addPaidOut(60, "аренда");
    sheet.setRowTexts(1, {"Кефир", "10", "", "15,00", "5", "", "1", "", "", "", "8", "", "101", "4", "1"});

    EventOptions options;
    QWidget mainWindow;
    Cash cash(
        services, options, link(), paidOut, [] { return QString("0,00"); }, &mainWindow);
    QString previous;
    dialogs.answer(Answer::Ok);
    // OK answers the new-day warning, and the callback receives the previous day's total.
    EXPECT_TRUE(cash.newDay("150,00", [&](const QString& t) { previous = t; }));

    EXPECT_EQ(dialogs.shown().value(0).kind, ShownDialog::Warning);
    EXPECT_EQ(journal(), QStringList{"Переход в новый день"});
    EXPECT_EQ(previous, "150,00");
    ASSERT_TRUE(cash.exists()) << "made to read its counts";
    EXPECT_FALSE(cash.existing()->isVisible());
    // PolNew 6 = 5 + 3 in - 2 out, PosNew takes the evening bottle count of 17, and the day's
    // incoming count goes back to 0.
    EXPECT_EQ(ini.readString("Cash", "PolNew"), "6");
    EXPECT_EQ(ini.readString("Cash", "PosNew"), "17");
    EXPECT_EQ(ini.readString("Cash", "PolPrix"), "0");
    EXPECT_EQ(ini.readString("Cash", "SumLast"), "150,00");
    EXPECT_EQ(sheet.cell(sheetcol::OpeningQty, 1), "8");
    // The paid-out records are cleared for the new day.
    EXPECT_TRUE(paidOutOnDisk().isEmpty());

    // The window made before the rollover holds the rolled notebook; showing it again
    // the day totals are zero while every debt keeps what it has received.
    StringGrid& g = cash.existing()->debtGrid();
    // Debt b's flag becomes 1, and debt a's repayment for today is back to 0,00.
    EXPECT_EQ(g.cell(debtcol::Flag, 2), "1");
    EXPECT_EQ(g.cell(debtcol::Today, 1), "0,00");
    {
        ModalSteps steps;
        steps.then<TForm6>([&](TForm6* w) {
            EXPECT_EQ(child<QLabel>(w, "Label41")->text(), "0,00");
            EXPECT_EQ(child<QLabel>(w, "Label42")->text(), "0,00");
            // Debt a keeps 100,00 received (30 + 70) with nothing remaining.
            EXPECT_EQ(g.cell(debtcol::Received, 1), "100,00");
            EXPECT_EQ(g.cell(debtcol::Remainder, 1), "0,00");
            EXPECT_EQ(child<QLineEdit>(w, "Edit1")->text(), "0");
            // Label35 shows 6, the rolled PolNew.
            EXPECT_EQ(child<QLabel>(w, "Label35")->text(), "6");
            // The emptied paid-out table leaves the list off.
            EXPECT_FALSE(w->paidOutInUse());
            w->close();
        });
        cash.open();
    }
}

TEST_F(CashOwnerTest, NewDayCancelledChangesNothing) {
    EventOptions options;
    QWidget mainWindow;
    Cash cash(
        services, options, link(), paidOut, [] { return QString("0,00"); }, &mainWindow);
    // Written after the owner is built, to show that cancelling leaves it in place.
    addPaidOut(60, "аренда");
    dialogs.answer(Answer::Cancel);
    // Cancel on the warning returns false without calling back, making the window, clearing
    // spr2.DBF or writing to the journal.
    EXPECT_FALSE(cash.newDay("150,00", [](const QString&) { FAIL() << "no previous-day total"; }));
    EXPECT_FALSE(cash.exists());
    EXPECT_EQ(paidOutOnDisk().size(), 1);
    EXPECT_TRUE(journal().isEmpty());
}

} // namespace
} // namespace torgal
