// The print parameters dialog over a temporary program directory: its defaults and keys, the
// surname list in spr8.dbf, Cancel, the callers' restrictions and the key filters.

#include "print/ui/CashDate.h"

#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/ini_file.h"
#include "support/scripted_services.h"
#include "support/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace torgal {
namespace {

using test::child;

// Fixture for the print parameters dialog tests: gtest builds a new one for each test, so every
// test starts with its own ScriptedServices s, whose loc gives the program ini and program
// directory and whose clock gives today's date.
struct PrintParamsDialog : ::testing::Test {
    test::ScriptedServices s;

    // A new IniFile on the program file is built on each call, so key() reads whatever the dialog
    // or the test wrote before it.
    IniFile program() const { return IniFile(s.loc.programIni()); }
    QString key(const char* section, const char* name) const { return program().readString(section, name); }

    // Creates the addressee table in the program directory and appends one record per name in the
    // given order, duplicates included; the table is closed before any dialog opens it.
    void writeSurnames(const QStringList& names) {
        DbfTable::create(s.loc.programDir(), tables::kAddressees, tables::addresseeFields());
        DbfTable t;
        t.open(s.loc.programDir(), tables::kAddressees);
        for (const QString& n : names)
            t.append({n});
        t.close();
    }
    // Walks the addressee table from first() to eof() and collects field "In" of every record in
    // record order, so tests can see what the dialog wrote back at close.
    QStringList storedSurnames() const {
        QStringList out;
        DbfTable t;
        t.open(s.loc.programDir(), tables::kAddressees);
        for (t.first(); !t.eof(); t.next())
            out << t.asString("In");
        return out;
    }
    // Copies a combo box's entries in index order, so whole lists can be compared.
    static QStringList items(QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
};

// With no program file the dialog falls back on defaults: the scripted clock's date and its
// weekday, an empty seller, margins "4" and "1", and every page.
TEST_F(PrintParamsDialog, WithoutProgramFileShowsTheDefaults) {
    TForm7 dlg(s.services);
    EXPECT_EQ(dlg.windowTitle(), "Параметры для печати");
    // Read before show(): the defaults already hold once the dialog is constructed.
    const PrintParams p = dlg.params();
    EXPECT_EQ(p.date, s.clock.today());
    EXPECT_EQ(p.day, "Суббота"); // today's weekday (14.03.2026)
    EXPECT_EQ(p.seller, "");
    EXPECT_EQ(p.left, "4");
    EXPECT_EQ(p.right, "1");
    EXPECT_FALSE(p.pages.numbers);
    EXPECT_TRUE(child<QRadioButton>(&dlg, "RadioButton1")->isChecked());
    // Edit2 takes the page list and is enabled only while RadioButton2 is checked.
    EXPECT_FALSE(child<QLineEdit>(&dlg, "Edit2")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(&dlg, "Button3")->isHidden());
    EXPECT_TRUE(child<QLineEdit>(&dlg, "Edit1")->isHidden());
    EXPECT_TRUE(child<QLineEdit>(&dlg, "Edit5")->isHidden());
    EXPECT_EQ(child<QToolButton>(&dlg, "SpeedButton2")->toolTip(), "Добавить в список");
    EXPECT_EQ(child<QToolButton>(&dlg, "SpeedButton3")->toolTip(), "Удалить из списка");
    EXPECT_EQ(child<QPushButton>(&dlg, "Button1")->text(), "П&ринять");
    EXPECT_EQ(child<QPushButton>(&dlg, "Button2")->text(), "О&тмена");
    // The seven weekdays, Monday first; a text not in the list, such as "Праздник", can still be
    // typed as the day.
    EXPECT_EQ(items(child<QComboBox>(&dlg, "ComboBox1")),
              QStringList({"Понедельник", "Вторник", "Среда", "Четверг", "Пятница", "Суббота", "Воскресенье"}));
}

// The stored addressee matches entries 0 and 2; the later one, index 2, is the one chosen.
TEST_F(PrintParamsDialog, LoadsTheKeysAndChoosesTheLastEqualSurname) {
    writeSurnames({"Иванова", "Петрова", "Иванова"});
    IniFile ini = program();
    ini.writeString("Personnel", "Addressee", "Иванова");
    ini.writeString("Waybill", "Waybill Date", "05.03.2024");
    ini.writeString("Printer", "Left", "7");
    ini.writeString("Printer", "Right", "");
    ini.writeString("Printer", "Day", "Праздник");
    // DayDate equals Waybill Date, so the stored "Праздник" holds instead of Tuesday, the weekday
    // of 05.03.2024.
    ini.writeString("Printer", "DayDate", "05.03.2024");

    TForm7 dlg(s.services);
    auto* list = child<QComboBox>(&dlg, "ComboBox2");
    EXPECT_EQ(items(list), QStringList({"Иванова", "Петрова", "Иванова"}));
    EXPECT_EQ(list->currentIndex(), 2);
    const PrintParams p = dlg.params();
    EXPECT_EQ(p.seller, "Иванова");
    EXPECT_EQ(p.date, QDate(2024, 3, 5));
    EXPECT_EQ(p.left, "7");
    EXPECT_EQ(p.rightCoefficient(), 1); // empty counts as 1
    EXPECT_EQ(p.day, "Праздник");       // any typed day is kept
}

// The day follows the date the seller picks; a day typed afterwards holds, across showings, until
// the date changes again, here or in the waybill window (which writes the same date key).
TEST_F(PrintParamsDialog, TheDayFollowsTheDateUntilADayIsTyped) {
    program().writeString("Printer", "Day", "Понедельник"); // as every close of the older program left it
    TForm7 dlg(s.services);
    auto* date = child<QDateEdit>(&dlg, "MaskEdit1");
    auto* day = child<QComboBox>(&dlg, "ComboBox1");
    // Each show() reads the keys anew; here Day has no DayDate, so it does not hold.
    dlg.show();
    EXPECT_EQ(day->currentText(), "Суббота") << "no day chosen for 14.03.2026";
    // Changing the date moves the day with it: 5 March 2024 is a Tuesday.
    date->setDate(QDate(2024, 3, 5));
    EXPECT_EQ(dlg.params().day, "Вторник");
    day->setCurrentText("Праздник");
    // Accept writes the typed day together with the date it was chosen for, so the next showing
    // keeps it.
    dlg.accept();
    EXPECT_EQ(key("Printer", "Day"), "Праздник");

    dlg.show();
    EXPECT_EQ(dlg.params().day, "Праздник") << "the same date keeps the typed day";
    dlg.accept();
    // Only the date key changes between showings, as the waybill window does; the stored day then
    // belongs to another date, and the day becomes the weekday of 6 March 2024, a Wednesday.
    program().writeString("Waybill", "Waybill Date", "06.03.2024");
    dlg.show();
    EXPECT_EQ(dlg.params().day, "Среда");
    // 13 December 2026 is a Sunday.
    date->setDate(QDate(2026, 12, 13));
    EXPECT_EQ(dlg.params().day, "Воскресенье");
    // Cancel writes back the date remembered at show, 06.03.2024, and its weekday, not the Sunday
    // chosen after it.
    dlg.reject();
    EXPECT_EQ(key("Printer", "Day"), "Среда") << "Cancel restores the date, and the day that followed it";
    EXPECT_EQ(key("Waybill", "Waybill Date"), "06.03.2024");
}

// The date shown is the last one written, by this dialog or by the waybill window in between.
TEST_F(PrintParamsDialog, EveryShowingReadsTheKeysAgain) {
    TForm7 dlg(s.services);
    dlg.show();
    // Closing before the keys change shows that the next show() reads the file again.
    dlg.accept();
    program().writeString("Waybill", "Waybill Date", "01.02.2025");
    program().writeString("Personnel", "Addressee", "Сидорова");
    dlg.show();
    EXPECT_EQ(dlg.params().date, QDate(2025, 2, 1));
    EXPECT_EQ(dlg.params().seller, "Сидорова");
    dlg.reject();
}

TEST_F(PrintParamsDialog, OkWritesTheFiveKeysAndTheSurnameList) {
    writeSurnames({"Иванова"});
    TForm7 dlg(s.services);
    dlg.show();
    child<QDateEdit>(&dlg, "MaskEdit1")->setDate(QDate(2024, 12, 31));
    child<QComboBox>(&dlg, "ComboBox1")->setCurrentText("Среда");
    child<QLineEdit>(&dlg, "Edit3")->setText("12");
    child<QLineEdit>(&dlg, "Edit4")->setText("3");
    // SpeedButton2Click hides the surname list and shows Edit5 for a new surname.
    dlg.SpeedButton2Click();
    child<QLineEdit>(&dlg, "Edit5")->insert("Кузнецова");
    QTest::keyClick(child<QLineEdit>(&dlg, "Edit5"), Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible()) << "Enter in the new surname must not close the dialog";
    // Button1 accepts and writes the keys and the surname table.
    QTest::mouseClick(child<QPushButton>(&dlg, "Button1"), Qt::LeftButton);

    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(key("Personnel", "Addressee"), "Кузнецова");
    EXPECT_EQ(key("Waybill", "Waybill Date"), "31.12.2024");
    EXPECT_EQ(key("Printer", "Left"), "12");
    EXPECT_EQ(key("Printer", "Right"), "3");
    EXPECT_EQ(key("Printer", "Day"), "Среда");
    // The new surname is appended after the records already stored.
    EXPECT_EQ(storedSurnames(), QStringList({"Иванова", "Кузнецова"}));
}

TEST_F(PrintParamsDialog, CancelRestoresWhatActivationRememberedAndWritesIt) {
    writeSurnames({"Иванова", "Петрова"});
    IniFile ini = program();
    ini.writeString("Personnel", "Addressee", "Иванова");
    ini.writeString("Waybill", "Waybill Date", "05.03.2024");
    TForm7 dlg(s.services);
    dlg.show();
    auto* numbers = child<QRadioButton>(&dlg, "RadioButton2");
    numbers->click();
    child<QLineEdit>(&dlg, "Edit2")->setText("2,4");
    child<QComboBox>(&dlg, "ComboBox2")->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's pick, so the
    // test emits it to make the seller follow ComboBox2.
    emit child<QComboBox>(&dlg, "ComboBox2")->activated(1);
    child<QDateEdit>(&dlg, "MaskEdit1")->setDate(QDate(2024, 4, 1));
    child<QLineEdit>(&dlg, "Edit3")->setText("9");
    child<QLineEdit>(&dlg, "Edit4")->setText("8");
    child<QComboBox>(&dlg, "ComboBox1")->setCurrentText("Пятница");
    ASSERT_EQ(dlg.params().seller, "Петрова");

    // Button2 is Cancel: everything remembered at show is put back and written, except the day.
    QTest::mouseClick(child<QPushButton>(&dlg, "Button2"), Qt::LeftButton);

    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    const PrintParams p = dlg.params();
    EXPECT_EQ(p.seller, "Иванова");
    EXPECT_EQ(p.date, QDate(2024, 3, 5));
    EXPECT_EQ(p.left, "4");
    EXPECT_EQ(p.right, "1");
    EXPECT_FALSE(p.pages.numbers);
    EXPECT_EQ(p.pages.list, "");
    EXPECT_FALSE(child<QLineEdit>(&dlg, "Edit2")->isEnabled());
    EXPECT_EQ(p.day, "Пятница"); // the day is not restored
    EXPECT_EQ(key("Personnel", "Addressee"), "Иванова");
    EXPECT_EQ(key("Waybill", "Waybill Date"), "05.03.2024");
    EXPECT_EQ(key("Printer", "Left"), "4");
    EXPECT_EQ(key("Printer", "Day"), "Пятница");
}

TEST_F(PrintParamsDialog, CancelKeepsNumbersChosenAtActivation) {
    // The first showing is accepted with numbers "1,3", so that is what the second showing
    // remembers.
    TForm7 dlg(s.services);
    dlg.show();
    child<QRadioButton>(&dlg, "RadioButton2")->click();
    EXPECT_TRUE(child<QLineEdit>(&dlg, "Edit2")->isEnabled());
    child<QLineEdit>(&dlg, "Edit2")->setText("1,3");
    dlg.accept();
    dlg.show();
    child<QRadioButton>(&dlg, "RadioButton1")->click();
    EXPECT_FALSE(child<QLineEdit>(&dlg, "Edit2")->isEnabled());
    // Cancel puts back the page choice seen at show, enabling Edit2 again even though RadioButton1
    // was clicked after it.
    dlg.reject();
    const PrintParams p = dlg.params();
    EXPECT_TRUE(p.pages.numbers);
    EXPECT_EQ(p.pages.list, "1,3");
    EXPECT_TRUE(p.pages.selects(3));
    EXPECT_FALSE(p.pages.selects(2));
    EXPECT_TRUE(child<QLineEdit>(&dlg, "Edit2")->isEnabled());
}

TEST_F(PrintParamsDialog, SurnameAddDuplicateAndDelete) {
    writeSurnames({"Иванова", "Петрова"});
    TForm7 dlg(s.services);
    dlg.show();
    auto* list = child<QComboBox>(&dlg, "ComboBox2");
    auto* typed = child<QLineEdit>(&dlg, "Edit5");

    // A new surname goes to the end and is chosen; typing shows in the printed surname at once.
    dlg.SpeedButton2Click();
    // While a surname is typed, Edit5 stands in the combo box's place.
    EXPECT_TRUE(list->isHidden());
    EXPECT_FALSE(typed->isHidden());
    typed->insert("Орлова");
    // Every keystroke in Edit5 becomes the seller at once, before the entry is added.
    EXPECT_EQ(dlg.params().seller, "Орлова");
    // Leaving Edit5 appends the new surname, selects it and shows the list again.
    dlg.Edit5Exit();
    EXPECT_FALSE(list->isHidden());
    EXPECT_TRUE(typed->isHidden());
    EXPECT_EQ(items(list), QStringList({"Иванова", "Петрова", "Орлова"}));
    EXPECT_EQ(list->currentIndex(), 2);

    // One already listed adds nothing and chooses nothing new, but is still the printed surname.
    list->setCurrentIndex(0);
    // Index 0 is picked as a user would; the duplicate typed next must not move the choice.
    emit list->activated(0);
    dlg.SpeedButton2Click();
    typed->insert("Петрова");
    // "Петрова" is already listed at index 1: nothing is added and index 0 stays chosen, yet the
    // typed text stays the seller.
    dlg.Edit5Exit();
    EXPECT_EQ(items(list), QStringList({"Иванова", "Петрова", "Орлова"}));
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(dlg.params().seller, "Петрова");

    // Deleting removes the chosen entry and empties the printed surname.
    dlg.SpeedButton3Click();
    // SpeedButton3Click removes the chosen entry and leaves no entry chosen.
    EXPECT_EQ(items(list), QStringList({"Петрова", "Орлова"}));
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(dlg.params().seller, "");
    // With nothing chosen, nothing goes.
    dlg.SpeedButton3Click();
    EXPECT_EQ(items(list), QStringList({"Петрова", "Орлова"}));

    // Even after Cancel the deletion and the earlier addition reach the table: the surname list is
    // written at close either way.
    dlg.reject();
    EXPECT_EQ(storedSurnames(), QStringList({"Петрова", "Орлова"}));
}

// Each case types a string and then Backspace, so the text must be the kept characters less the
// last one; the Backspace check shows editing keys still pass the filter. Example: "1,3-5;a 7"
// keeps "1,3-57", and Backspace leaves "1,3-5".
TEST_F(PrintParamsDialog, KeyFiltersKeepOnlyTheirCharacters) {
    TForm7 dlg(s.services);
    dlg.show();
    // Edit2 takes keys only when enabled, which RadioButton2 does.
    child<QRadioButton>(&dlg, "RadioButton2")->click();
    const struct {
        const char* edit;
        const char* typed;
        const char* kept;
    } cases[] = {
        {"Edit3", "1a2 ,-3", "123"},
        {"Edit4", "x9.", "9"},
        {"Edit2", "1,3-5;a 7", "1,3-57"},
    };
    for (const auto& c : cases) {
        auto* edit = child<QLineEdit>(&dlg, c.edit);
        edit->clear();
        QTest::keyClicks(edit, QString::fromUtf8(c.typed));
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.kept).chopped(1)) << c.edit;
    }
    dlg.reject();
}

// One dialog serves all four uses in turn, so each close must undo the previous restrictions, or
// the next case would see widgets left disabled.
TEST_F(PrintParamsDialog, CallerRestrictionsAreUndoneAtClose) {
    const char* all[] = {"Label3",    "ComboBox1",    "Label1",       "MaskEdit1",    "Label2",
                         "ComboBox2", "Edit1",        "Edit3",        "Edit4",        "Label6",
                         "Label7",    "SpeedButton2", "SpeedButton3", "RadioButton1", "RadioButton2"};
    const struct {
        ParamsUse use;
        QSet<QString> disabled;
        bool extra;
    } cases[] = {
        {ParamsUse::Print, {}, false},
        {ParamsUse::Html, {"Edit3", "Edit4", "Label6", "Label7", "RadioButton1", "RadioButton2"}, false},
        {ParamsUse::Waybill, {"MaskEdit1", "Edit1"}, false},
        {ParamsUse::PriceTags,
         {"Label3", "ComboBox1", "Label2", "ComboBox2", "Edit1", "Edit3", "Edit4", "Label6", "SpeedButton2",
          "SpeedButton3"},
         true},
    };
    TForm7 dlg(s.services);
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.use));
        // restrictFor is called before show(), and its effect is checked while shown.
        dlg.restrictFor(c.use);
        dlg.show();
        for (const char* name : all)
            EXPECT_EQ(child<QWidget>(&dlg, name)->isEnabled(), !c.disabled.contains(name)) << name;
        EXPECT_EQ(child<QPushButton>(&dlg, "Button3")->isVisible(), c.extra);
        if (c.use == ParamsUse::Html) {
            // For Html the radio buttons are disabled and Edit2 stays disabled, since the
            // all-pages choice is checked.
            EXPECT_FALSE(child<QLineEdit>(&dlg, "Edit2")->isEnabled());
        }
        dlg.reject();
        for (const char* name : all)
            EXPECT_TRUE(child<QWidget>(&dlg, name)->isEnabled()) << name;
        // Closing hides Button3 again; only PriceTags shows it.
        EXPECT_TRUE(child<QPushButton>(&dlg, "Button3")->isHidden());
    }
}

// Tab leaves the date for the next field instead of walking through the date's parts.
TEST_F(PrintParamsDialog, TabMovesFromFieldToField) {
    TForm7 dlg(s.services);
    dlg.show();
    dlg.activateWindow();
    // Focus moves only in the active window, so the test waits until the dialog is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    auto* date = child<QDateEdit>(&dlg, "MaskEdit1");
    // The date field holds the first focus at show.
    EXPECT_TRUE(date->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(child<QComboBox>(&dlg, "ComboBox1")->hasFocus());
    // Shift+Tab walks back from the day to the date as a whole, not into the date's parts.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(date->hasFocus());
    dlg.reject();
}

TEST_F(PrintParamsDialog, AutosaveStopsWhileShownAndPriceTagOptionsOpen) {
    TForm7 dlg(s.services);
    std::vector<bool> switched;
    // The switch is called with false at show and with true at close, so autosave is stopped only
    // while the dialog is up.
    dlg.setAutosaveSwitch([&](bool run) { switched.push_back(run); });
    int options = 0;
    dlg.setPriceTagOptions([&] { ++options; });
    // PriceTags makes Button3 visible; the click below needs it.
    dlg.restrictFor(ParamsUse::PriceTags);
    dlg.show();
    EXPECT_EQ(switched, std::vector<bool>({false}));
    // Button3 runs the price tag options callback once and does not close the dialog.
    QTest::mouseClick(child<QPushButton>(&dlg, "Button3"), Qt::LeftButton);
    EXPECT_EQ(options, 1);
    dlg.accept();
    EXPECT_EQ(switched, std::vector<bool>({false, true}));
}

} // namespace
} // namespace torgal
