// The journal viewer and the journal options window over a temporary base.

#include "sheet/ui/EventOpt.h"
#include "sheet/ui/Password.h"
#include "sheet/ui/eventList.h"

#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/ini_file.h"
#include "platform/grid_view.h"
#include "support/mock_clock.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_services.h"
#include "support/temp_home.h"
#include "support/widgets.h"

#include "support/modal_steps.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace torgal {
namespace {

using test::ModalSteps;
using test::ScriptedDialogs;

using test::child;

// ScriptedServices supplies the temporary home, the file locations, the services and the scripted
// dialogs. The constructor creates an empty journal table there, so the viewer and LogEvent find
// it.
struct Journal : ::testing::Test, test::ScriptedServices {
    // The options both windows work on. Ticks and the period change this object as soon as they
    // are set.
    EventOptions options;

    Journal() { DbfTable::create(home.path(), tables::kJournal, tables::journalFields()); }

    // Each call opens the table, appends one record (date, time, event) and closes it, so the
    // record is on disk before a window reads the table.
    void add(const QString& date, const QString& time, const QString& event) {
        DbfTable t;
        t.open(home.path(), tables::kJournal);
        t.append({date, time, event});
        t.close();
    }
    // The record count as stored on disk, read through a fresh table each time.
    int records() const {
        DbfTable t;
        t.open(home.path(), tables::kJournal);
        return t.recordCount();
    }
    // A new IniFile over the program file on each call, so each read sees what the windows wrote.
    IniFile ini() const { return IniFile(loc.programIni()); }

    // The check state of each list entry, in list order.
    QList<bool> ticks(TfmEventOpt& w) const {
        QList<bool> out;
        auto* list = child<QListWidget>(&w, "CheckListBox1");
        for (int i = 0; i < list->count(); ++i)
            out << (list->item(i)->checkState() == Qt::Checked);
        return out;
    }
    // kCount entries, all true except the given indexes: allOnBut({2}) has entry 2 off and all
    // others on.
    static QList<bool> allOnBut(std::initializer_list<int> off) {
        QList<bool> out(EventOptions::kCount, true);
        for (int i : off)
            out[i] = false;
        return out;
    }
};

// ---------------------------------------------------------------- options window

TEST_F(Journal, OptionsWindowShowsTheThirteenOptions) {
    TfmEventOpt w(services, options);
    EXPECT_EQ(w.windowTitle(), "Регистрация событий");
    auto* list = child<QListWidget>(&w, "CheckListBox1");
    // The test fixes the count at 13 and compares each text with EventOptions::texts.
    ASSERT_EQ(list->count(), 13);
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(list->item(i)->text(), EventOptions::texts()[i]);
        EXPECT_TRUE(list->item(i)->flags() & Qt::ItemIsUserCheckable);
    }
    EXPECT_EQ(child<QLabel>(&w, "Label1")->text(), "Период хранения информации (в днях):");
    auto* spin = child<QSpinBox>(&w, "SpinEdit1");
    // The storage period ranges from 0 to 99 days.
    EXPECT_EQ(spin->minimum(), 0);
    EXPECT_EQ(spin->maximum(), 99);
    EXPECT_EQ(child<QPushButton>(&w, "Button1")->text(), "П&ринять");
    EXPECT_EQ(child<QPushButton>(&w, "Button2")->text(), "О&тмена");

    // No program file: everything on, two days.
    w.show();
    EXPECT_EQ(ticks(w), allOnBut({}));
    EXPECT_EQ(spin->value(), 2);
    EXPECT_EQ(w.focusWidget(), list) << "activation focuses the list";
}

TEST_F(Journal, ActivationReadsTheFileAgain) {
    // Written before the window exists; showing reads them.
    ini().writeBool("EventList", "Event2", false);
    ini().writeInteger("EventList", "Period", 5);
    TfmEventOpt w(services, options);
    w.show();
    EXPECT_EQ(ticks(w), allOnBut({2}));
    EXPECT_EQ(child<QSpinBox>(&w, "SpinEdit1")->value(), 5);
    EXPECT_FALSE(options.isOn(2)) << "the options in force are what the window shows";
    w.hide();

    // While hidden, the file changes; the next show reads it again, so Event2 is back on and
    // Event9 is off.
    ini().writeBool("EventList", "Event2", true);
    ini().writeBool("EventList", "Event9", false);
    w.show();
    EXPECT_EQ(ticks(w), allOnBut({9}));
}

TEST_F(Journal, TicksTakeEffectAtOnceAndCancelOnlySkipsTheFile) {
    TfmEventOpt w(services, options);
    w.show();
    auto* list = child<QListWidget>(&w, "CheckListBox1");
    // Unticking entry 4 and setting 9 days change the shared options at once, before any button is
    // used.
    list->item(4)->setCheckState(Qt::Unchecked);
    child<QSpinBox>(&w, "SpinEdit1")->setValue(9);
    EXPECT_FALSE(options.isOn(4));
    EXPECT_EQ(options.period(), 9);

    // Cancel only hides the window: the file is not created, and the changed states stay in the
    // options.
    child<QPushButton>(&w, "Button2")->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(QFile::exists(loc.programIni())) << "О&тмена writes nothing";
    EXPECT_FALSE(options.isOn(4)) << "the states shown stay in force";

    // Esc is О&тмена as well.
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(QFile::exists(loc.programIni()));
}

TEST_F(Journal, AcceptAndTheCloseBoxSave) {
    // One round accepts with the button, the other with the close box. The program file is removed
    // first, so each round starts from the defaults.
    for (bool viaButton : {true, false}) {
        QFile::remove(loc.programIni());
        EventOptions opts;
        TfmEventOpt w(services, opts);
        w.show();
        child<QListWidget>(&w, "CheckListBox1")->item(0)->setCheckState(Qt::Unchecked);
        child<QListWidget>(&w, "CheckListBox1")->item(12)->setCheckState(Qt::Unchecked);
        // 0, the lowest period allowed, must survive the save.
        child<QSpinBox>(&w, "SpinEdit1")->setValue(0);
        if (viaButton)
            child<QPushButton>(&w, "Button1")->click();
        else
            w.close();
        EXPECT_FALSE(w.isVisible());
        EventOptions back;
        back.load(loc);
        for (int i = 0; i < EventOptions::kCount; ++i)
            EXPECT_EQ(back.isOn(i), i != 0 && i != 12) << i;
        EXPECT_EQ(back.period(), 0);
        // The period is stored as the text "0".
        EXPECT_EQ(ini().readString("EventList", "Period"), "0");
    }
}

TEST_F(Journal, PeriodFieldIgnoresTheDecimalSeparator) {
    TfmEventOpt w(services, options);
    w.show();
    auto* spin = child<QSpinBox>(&w, "SpinEdit1");
    spin->setFocus();
    spin->findChild<QLineEdit*>()->selectAll();
    // Typing "3,0" over the selected text drops the comma and gives 30, which reaches the options
    // at once.
    QTest::keyClicks(spin, "3,0");
    EXPECT_EQ(spin->cleanText(), "30");
    EXPECT_EQ(options.period(), 30);
}

// ---------------------------------------------------------------- viewer

TEST_F(Journal, ViewerShowsTheJournalReadOnly) {
    add("13.03.2026", "9:00:00", "Начало работы");
    add("13.03.2026", "9:05:10", "Открыта касса");
    TfmEventList w(services, options);
    EXPECT_EQ(w.windowTitle(), "Журнал");
    EXPECT_EQ(child<QPushButton>(&w, "Button1")->text(), "На&стройка...");
    EXPECT_EQ(child<QPushButton>(&w, "Button2")->text(), "О&чистить");
    EXPECT_EQ(child<QPushButton>(&w, "Button3")->text(), "З&акрыть");
    auto* view = child<GridView>(&w, "StringGrid1");
    // Whole rows are selected, and cells cannot be edited.
    EXPECT_TRUE(view->rowSelect());
    EXPECT_FALSE(view->editingEnabled());

    w.show();
    const StringGrid& g = w.grid();
    // The heading, one row per record, and one more row: two records give 4 rows, and three give
    // 5.
    EXPECT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.rowTexts(0), (QStringList{" Дата", " Время", " Событие"}));
    EXPECT_EQ(g.rowTexts(2), (QStringList{"13.03.2026", "9:05:10", "Открыта касса"}));
    // The event column is 270 pixels wide; the date column is 100.
    EXPECT_EQ(view->cellRect(2, 1).width(), 270);
    EXPECT_EQ(view->cellRect(0, 1).width(), 100);

    // Each showing reads the table again.
    w.hide();
    add("14.03.2026", "8:00:00", "Начало работы");
    w.show();
    EXPECT_EQ(g.rowCount(), 5);
    // Column 2, row 3: the event of the third record.
    EXPECT_EQ(g.cell(2, 3), "Начало работы");
}

TEST_F(Journal, ClearEmptiesTheTableAtOnceWithoutAQuestion) {
    add("13.03.2026", "9:00:00", "Начало работы");
    add("14.03.2026", "9:00:00", "Начало работы");
    TfmEventList w(services, options);
    w.show();
    // Clear asks nothing (no dialog is recorded) and empties the table on disk at once. The grid
    // keeps its heading and one blank row.
    child<QPushButton>(&w, "Button2")->click();
    EXPECT_EQ(records(), 0) << "the table on disk is empty while the viewer is still open";
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(w.grid().rowCount(), 2);
    EXPECT_EQ(w.grid().rowTexts(1), (QStringList{"", "", ""}));
    EXPECT_EQ(w.grid().cell(0, 0), " Дата");

    // The recreated table takes new entries.
    LogEvent(services, options, events::NewDay);
    EXPECT_EQ(records(), 1);
}

TEST_F(Journal, SettingsOpensOneOptionsWindowModally) {
    TfmEventList w(services, options);
    w.show();
    // ModalSteps answers the modal windows opened by the next call, in order. Here it cancels the
    // options window.
    ModalSteps first;
    first.then<TfmEventOpt>([](TfmEventOpt* o) { child<QPushButton>(o, "Button2")->click(); });
    child<QPushButton>(&w, "Button1")->click();
    TfmEventOpt* made = w.optionsWindow();
    ASSERT_NE(made, nullptr);

    // The second opening must show the same window that was kept after the first; accepting it
    // writes the program file.
    ModalSteps second;
    TfmEventOpt* seen = nullptr;
    second.then<TfmEventOpt>([&](TfmEventOpt* o) {
        seen = o;
        child<QPushButton>(o, "Button1")->click();
    });
    child<QPushButton>(&w, "Button1")->click();
    EXPECT_EQ(seen, made) << "made once and kept";
    EXPECT_TRUE(QFile::exists(loc.programIni()));

    // The third button closes the viewer.
    child<QPushButton>(&w, "Button3")->click();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(Journal, OpeningAsksForThePasswordAndKeepsOneViewer) {
    // The password the dialog has to match.
    ini().writeString("Options", "Password", "pw");
    add("13.03.2026", "9:00:00", "Начало работы");
    QWidget mainWindow;

    ModalSteps refused;
    // A cancelled password dialog ends the opening with no viewer created.
    refused.then<TPasswordDlg>([](TPasswordDlg* d) { child<QPushButton>(d, "CancelBtn")->click(); });
    openJournal(services, options, &mainWindow);
    EXPECT_EQ(mainWindow.findChild<TfmEventList*>(), nullptr) << "no viewer without the password";

    // Each round asks for the password again and shows the viewer with one record (3 rows), then
    // closes it. After both rounds only one viewer child exists.
    for (int round = 0; round < 2; ++round) {
        ModalSteps steps;
        int rows = 0;
        steps.then<TPasswordDlg>([](TPasswordDlg* d) {
            child<QLineEdit>(d, "Password")->setText("pw");
            child<QPushButton>(d, "OKBtn")->click();
        });
        steps.then<TfmEventList>([&](TfmEventList* v) {
            rows = v->grid().rowCount();
            child<QPushButton>(v, "Button3")->click();
        });
        openJournal(services, options, &mainWindow);
        EXPECT_EQ(rows, 3);
        EXPECT_EQ(mainWindow.findChildren<TfmEventList*>().size(), 1);
    }
    // The clear text was replaced by its hash on the first right entry.
    EXPECT_TRUE(ini().readString("Options", "Password").startsWith("$argon2"));
}

} // namespace
} // namespace torgal
