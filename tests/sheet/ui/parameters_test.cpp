// The password dialog and the parameters dialog over a temporary program directory, with a
// separate base directory so that the two "Torg.ini" files can be told apart.

#include "sheet/ui/Parameters.h"
#include "sheet/ui/Password.h"

#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/ini_file.h"
#include "sheet/password.h"
#include "support/mock_clock.h"
#include "support/scripted_dialogs.h"
#include "support/temp_home.h"
#include "support/widgets.h"

#include "support/modal_steps.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace torgal {
namespace {

using test::ModalSteps;
using test::ScriptedDialogs;
using test::ShownDialog;

// The message the password dialog shows when the typed text does not match the stored password;
// the tests compare script.texts() against it.
const QString kWrong = QStringLiteral("Пароль неверный!");
// The message the parameters dialog shows when a field cannot be read as a number; saving stops at
// that field.
const QString kInputError = QStringLiteral("Ошибка при вводе символа!");

using test::child;

// Members are initialised in declaration order, so home must come before loc, and loc, script and
// clock must come before services, which is built from them. Each test gets its own temporary
// home, so no program or base file carries over from one test to the next.
struct Params : ::testing::Test {
    test::TempHome home;
    Locations loc{home.path()};
    ScriptedDialogs script;
    test::MockClock clock;
    Services services{loc, script, clock};

    // The base directory sits inside the home, so loc.programIni() and loc.baseIni() name
    // different files. The journal table is created here so that journal() can open it even in
    // tests that record nothing.
    Params() {
        const QString base = home.file("base");
        QDir().mkpath(base);
        loc.setBase(QStringLiteral("Магазин"), base);
        DbfTable::create(base, tables::kJournal, tables::journalFields());
    }

    // Builds a new IniFile over the path on each call, so the helpers below never hold on to a
    // file handle.
    IniFile program() const { return IniFile(loc.programIni()); }
    IniFile baseIni() const { return IniFile(loc.baseIni()); }
    // Reads Options/Password from the program file. Tests expect "" when there is no file or no
    // key.
    QString stored() const { return program().readString("Options", "Password"); }
    void setStored(const QString& value) { program().writeString("Options", "Password", value); }

    // Collects the Event column of each journal record, in table order from first to eof. An empty
    // list means nothing was recorded.
    QStringList journal() const {
        QStringList out;
        DbfTable t;
        t.open(loc.baseDir(), tables::kJournal);
        for (t.first(); !t.eof(); t.next())
            out << t.asString("Event");
        return out;
    }
};

// ---------------------------------------------------------------- password dialog

TEST_F(Params, PasswordDialogLooksAsItShould) {
    TPasswordDlg dlg(services);
    EXPECT_EQ(dlg.windowTitle(), "Ввод пароля");
    EXPECT_EQ(child<QLabel>(&dlg, "Label1")->text(), "Пароль:");
    EXPECT_EQ(child<QLineEdit>(&dlg, "Password")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(child<QPushButton>(&dlg, "OKBtn")->text(), "OK");
    EXPECT_TRUE(child<QPushButton>(&dlg, "OKBtn")->isDefault());
    EXPECT_EQ(child<QPushButton>(&dlg, "CancelBtn")->text(), "Отмена");
}

TEST_F(Params, PasswordDialogComparesTheTypedTextExactly) {
    // Each case starts with the program file removed. A null stored value leaves the file absent,
    // so the no-file case is tested apart from an empty key.
    const struct {
        const char* stored; // nullptr: no program file at all
        const char* typed;
        bool passes;
    } cases[] = {{nullptr, "", true},  {"", "", true},        {"", "x", false},
                 {"abc", "abc", true}, {"abc", "ABC", false}, {"abc", "", false}};
    for (const auto& c : cases) {
        QFile::remove(loc.programIni());
        if (c.stored)
            setStored(QString::fromUtf8(c.stored));
        // Cleared for each case so that texts() only holds what the current case showed.
        script.clear();
        TPasswordDlg dlg(services);
        dlg.show();
        child<QLineEdit>(&dlg, "Password")->setText(QString::fromUtf8(c.typed));
        dlg.OKBtnClick();
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.passes) << c.typed;
        EXPECT_EQ(dlg.isVisible(), !c.passes) << "a wrong password keeps the dialog open";
        // A failure shows exactly one message, the wrong-password text, and a success shows none.
        // For example, {"abc","ABC",false} differs only in case, so it fails with one error.
        EXPECT_EQ(script.texts(), c.passes ? QStringList() : QStringList{kWrong});
        if (!c.passes) {
            EXPECT_EQ(script.shown()[0].kind, ShownDialog::Error);
        }
    }
}

// A stored plain-text value is accepted once by comparing it directly, and is then replaced by its
// hash.
TEST_F(Params, ClearTextPasswordOpensOnceAndIsThenStoredHashed) {
    setStored("abc");
    {
        TPasswordDlg dlg(services);
        dlg.show();
        child<QLineEdit>(&dlg, "Password")->setText("abc");
        dlg.OKBtnClick();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    // After the dialog is accepted, the key holds an argon2 hash. The readAll check then makes
    // sure the plain text is gone from the whole file, not only from that key.
    EXPECT_TRUE(stored().startsWith("$argon2")) << stored().toStdString();
    EXPECT_FALSE(test::readAll(loc.programIni()).contains("abc"));

    // The hash now guards the dialog: the same password passes, another does not.
    TPasswordDlg again(services);
    again.show();
    child<QLineEdit>(&again, "Password")->setText("ABC");
    again.OKBtnClick();
    // "ABC" leaves the dialog visible and records one wrong-password message. "abc" then passes,
    // so the message list ends with that single entry.
    EXPECT_TRUE(again.isVisible());
    child<QLineEdit>(&again, "Password")->setText("abc");
    again.OKBtnClick();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(script.texts(), QStringList{kWrong});
}

// The stored value changes between hide and show. The second show must empty the field and compare
// against "two", not against the "one" read at the first show.
TEST_F(Params, ActivationClearsTheFieldAndReadsThePasswordAgain) {
    setStored("one");
    TPasswordDlg dlg(services);
    dlg.show();
    child<QLineEdit>(&dlg, "Password")->setText("typed");
    dlg.hide();
    setStored("two");
    dlg.show();
    EXPECT_EQ(child<QLineEdit>(&dlg, "Password")->text(), "");
    child<QLineEdit>(&dlg, "Password")->setText("two");
    dlg.OKBtnClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(Params, PasswordDialogCancelAndOkThroughTheWindow) {
    setStored("pw");
    ModalSteps steps;
    // The step clicks Cancel on the dialog that askPassword shows, so askPassword reports false.
    steps.then<TPasswordDlg>([](TPasswordDlg* d) { child<QPushButton>(d, "CancelBtn")->click(); });
    EXPECT_FALSE(askPassword(services, nullptr));

    ModalSteps typed;
    typed.then<TPasswordDlg>([](TPasswordDlg* d) {
        // Typing through QTest and pressing Return tests that OKBtn is the default button, rather
        // than calling OKBtnClick directly.
        QTest::keyClicks(child<QLineEdit>(d, "Password"), "pw");
        QTest::keyClick(child<QLineEdit>(d, "Password"), Qt::Key_Return);
    });
    EXPECT_TRUE(askPassword(services, nullptr)) << "Enter presses the default OK";
}

// ---------------------------------------------------------------- parameters dialog

TEST_F(Params, CreationMakesAMissingBaseFileWithZeros) {
    // The program file gets values that differ from the defaults, so the fields can be seen to
    // come from it. The base file does not exist yet.
    program().writeString("AutoSave", "Interval", "7");
    program().writeBool("Start", "Show", false);
    program().writeBool("Printer", "Nulls", false);
    ASSERT_NE(loc.programIni(), loc.baseIni());
    TForm4 dlg(services);
    // Building the dialog alone writes the base file: CRLF line ends, the three PriceList keys and
    // SalaryPercent, each set to zero. The four fields then show zero with two decimals and a
    // comma.
    EXPECT_EQ(test::readAll(loc.baseIni()),
              "[PriceList]\r\nBottle=0\r\nBoxPolymer=0\r\nBoxPack=0\r\n\r\n[Options]\r\nSalaryPercent=0\r\n");
    EXPECT_EQ(child<QLineEdit>(&dlg, "Edit1")->text(), "0,00");
    EXPECT_EQ(child<QLineEdit>(&dlg, "Edit2")->text(), "0,00");
    EXPECT_EQ(child<QLineEdit>(&dlg, "Edit3")->text(), "0,00");
    EXPECT_EQ(child<QLineEdit>(&dlg, "Edit4")->text(), "0,00");
    EXPECT_EQ(child<QSpinBox>(&dlg, "SpinEdit1")->value(), 7);
    EXPECT_FALSE(child<QCheckBox>(&dlg, "CheckBox1")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(&dlg, "CheckBox2")->isChecked());
}

TEST_F(Params, CreationShowsTheStoredValuesInTheirFormats) {
    // The values are written in mixed ways, as floats and as a comma string, to check how each
    // field is formatted for display.
    baseIni().writeFloat("PriceList", "Bottle", 1.5L);
    baseIni().writeFloat("PriceList", "BoxPolymer", 3);
    baseIni().writeString("PriceList", "BoxPack", "2,25");
    baseIni().writeFloat("Options", "SalaryPercent", 1234.5L);
    const QByteArray before = test::readAll(loc.baseIni());
    TForm4 dlg(services);
    // 1.5 is shown as "1,50" with two decimals. 3 is shown with no fraction, and the stored string
    // "2,25" is shown as it is.
    EXPECT_EQ(child<QLineEdit>(&dlg, "Edit1")->text(), "1,50");
    EXPECT_EQ(child<QLineEdit>(&dlg, "Edit2")->text(), "3");
    EXPECT_EQ(child<QLineEdit>(&dlg, "Edit3")->text(), "2,25");
    EXPECT_TRUE(child<QLineEdit>(&dlg, "Edit4")->text().contains('E'))
        << "more than three integer digits: exponent form, got "
        << child<QLineEdit>(&dlg, "Edit4")->text().toStdString();
    EXPECT_EQ(test::readAll(loc.baseIni()), before) << "an existing file is only read";
    // No program file: the built-in values.
    EXPECT_EQ(child<QSpinBox>(&dlg, "SpinEdit1")->value(), 2);
    EXPECT_TRUE(child<QCheckBox>(&dlg, "CheckBox1")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(&dlg, "CheckBox2")->isChecked());
    EXPECT_FALSE(QFile::exists(loc.programIni()));
}

TEST_F(Params, AnIntervalTheTimerCannotCountIsToldInTheDialog) {
    const struct {
        const char* stored;
        bool told;
    } cases[] = {{"7", false}, {"99", false}, {"35791", false}, {"35792", true}, {"50000", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        program().writeString("AutoSave", "Interval", c.stored);
        TForm4 dlg(services);
        auto* note = child<QLabel>(&dlg, "Label6");
        ASSERT_NE(note, nullptr);
        // isVisibleTo is checked against the dialog, because the dialog itself is never shown in
        // this test.
        EXPECT_EQ(note->isVisibleTo(&dlg), c.told);
        if (c.told) {
            EXPECT_EQ(note->text(),
                      QStringLiteral("Интервал %1 мин. слишком велик: автосохранение идёт раз в 35791 мин.")
                          .arg(QString::fromLatin1(c.stored)));
        }
    }
}

TEST_F(Params, ParametersDialogLooksAsItShould) {
    TForm4 dlg(services);
    EXPECT_EQ(dlg.windowTitle(), "Параметры...");
    EXPECT_EQ(child<QGroupBox>(&dlg, "GroupBox1")->title(), "Остаток ящиков");
    EXPECT_EQ(child<QCheckBox>(&dlg, "CheckBox1")->text(), "Показывать окно запуска при старте");
    EXPECT_EQ(child<QCheckBox>(&dlg, "CheckBox2")->text(), "Пропечатывать нулевые значения");
    EXPECT_EQ(child<QPushButton>(&dlg, "Button1")->text(), "П&ароль...");
    EXPECT_EQ(child<QPushButton>(&dlg, "Button2")->text(), "П&рименить");
    EXPECT_EQ(child<QPushButton>(&dlg, "Button3")->text(), "О&тмена");
    // The spin box only offers 0 to 99, while larger values can still arrive from the program
    // file.
    EXPECT_EQ(child<QSpinBox>(&dlg, "SpinEdit1")->minimum(), 0);
    EXPECT_EQ(child<QSpinBox>(&dlg, "SpinEdit1")->maximum(), 99);
    EXPECT_EQ(child<QAction>(&dlg, "NExit")->text(), "Выход");
    // Escape is the shortcut of NExit. EscAsksWhetherToSave tests what it does.
    EXPECT_EQ(child<QAction>(&dlg, "NExit")->shortcut(), QKeySequence(Qt::Key_Escape));
}

TEST_F(Params, ApplySavesEveryFieldAndHandsOverTheInterval) {
    TForm4 dlg(services);
    QList<bool> autosave;
    QList<int> intervals;
    // The callbacks record every call. Showing the dialog turns autosave off once; applying turns
    // it back on and passes the new interval on.
    dlg.setAutosaveEnabled = [&](bool on) { autosave << on; };
    dlg.onIntervalChanged = [&](int m) { intervals << m; };
    dlg.show();
    EXPECT_EQ(autosave, QList<bool>{false}) << "the autosave is off while the dialog is shown";
    child<QLineEdit>(&dlg, "Edit1")->setText("2,5");
    // These inputs test the parser. A leading space, the exponent "1E1" and a trailing comma are
    // all accepted and written back in normal form: " 4" becomes "4", "1E1" becomes "10" and "10,"
    // becomes "10", while "2,5" stays "2,5".
    child<QLineEdit>(&dlg, "Edit2")->setText(" 4");
    child<QLineEdit>(&dlg, "Edit3")->setText("1E1");
    child<QLineEdit>(&dlg, "Edit4")->setText("10,");
    child<QSpinBox>(&dlg, "SpinEdit1")->setValue(15);
    child<QCheckBox>(&dlg, "CheckBox1")->setChecked(false);
    child<QPushButton>(&dlg, "Button2")->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(autosave, (QList<bool>{false, true}));
    EXPECT_EQ(intervals, QList<int>{15});
    EXPECT_EQ(baseIni().readString("PriceList", "Bottle"), "2,5");
    EXPECT_EQ(baseIni().readString("PriceList", "BoxPolymer"), "4");
    EXPECT_EQ(baseIni().readString("PriceList", "BoxPack"), "10");
    EXPECT_EQ(baseIni().readString("Options", "SalaryPercent"), "10");
    // The program file gets its three sections in this order. CheckBox1 was cleared, which gives
    // Show=0. CheckBox2 was left alone, so Nulls keeps its default of 1.
    EXPECT_EQ(test::readAll(loc.programIni()), "[AutoSave]\r\nInterval=15\r\n\r\n[Start]\r\nShow=0\r\n\r\n[Printer]\r\n"
                                               "Nulls=1\r\n");
    // A successful apply shows no message.
    EXPECT_TRUE(script.shown().isEmpty());
}

TEST_F(Params, AnEmptiedIntervalIsSavedAsZero) {
    TForm4 dlg(services);
    QList<int> intervals;
    dlg.onIntervalChanged = [&](int m) { intervals << m; };
    dlg.show();
    // The spin box's inner line edit is cleared directly, because setValue cannot produce an empty
    // text.
    auto* edit = child<QSpinBox>(&dlg, "SpinEdit1")->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->clear();
    ASSERT_EQ(child<QSpinBox>(&dlg, "SpinEdit1")->cleanText(), "");
    child<QPushButton>(&dlg, "Button2")->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(program().readString("AutoSave", "Interval"), "0");
    EXPECT_EQ(intervals, QList<int>{0});
    // After applying, the empty text is replaced by 0 in the spin box, as well as being written as
    // "0" and passed on.
    EXPECT_EQ(child<QSpinBox>(&dlg, "SpinEdit1")->cleanText(), "0");
}

TEST_F(Params, TheIntervalFieldIgnoresTheDecimalSeparator) {
    TForm4 dlg(services);
    dlg.show();
    dlg.activateWindow();
    auto* edit = child<QSpinBox>(&dlg, "SpinEdit1")->findChild<QLineEdit*>();
    child<QSpinBox>(&dlg, "SpinEdit1")->setFocus();
    edit->selectAll();
    // Keys go to the spin box. "1,5" gives 15 because the comma is dropped, and a following "." is
    // dropped as well, so the text stays 15.
    QTest::keyClicks(child<QSpinBox>(&dlg, "SpinEdit1"), "1,5");
    EXPECT_EQ(child<QSpinBox>(&dlg, "SpinEdit1")->cleanText(), "15");
    QTest::keyClicks(child<QSpinBox>(&dlg, "SpinEdit1"), ".");
    EXPECT_EQ(child<QSpinBox>(&dlg, "SpinEdit1")->cleanText(), "15");
}

TEST_F(Params, ANonNumberIsAnErrorAndTheDialogStaysOpen) {
    TForm4 dlg(services); // makes the base file with zeros
    QList<bool> autosave;
    bool intervalCalled = false;
    dlg.setAutosaveEnabled = [&](bool on) { autosave << on; };
    dlg.onIntervalChanged = [&](int) { intervalCalled = true; };
    dlg.show();
    // Fields are saved in order from Edit1 to Edit4, and writing stops at the first field that
    // fails. Edit1's 3,5 is written, Edit2's 5.5 fails, and so Edit3's 7 never reaches BoxPack.
    child<QLineEdit>(&dlg, "Edit1")->setText("3,5");
    child<QLineEdit>(&dlg, "Edit2")->setText("5.5"); // a point is no decimal separator here
    child<QLineEdit>(&dlg, "Edit3")->setText("7");
    child<QPushButton>(&dlg, "Button2")->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(script.texts(), QStringList{kInputError});
    EXPECT_EQ(script.shown()[0].kind, ShownDialog::Error);
    EXPECT_EQ(baseIni().readString("PriceList", "Bottle"), "3,5") << "written before the failing value";
    EXPECT_EQ(baseIni().readString("PriceList", "BoxPack"), "0") << "not written after it";
    // A failed save writes no program file, does not call the interval callback and leaves
    // autosave off.
    EXPECT_FALSE(QFile::exists(loc.programIni()));
    EXPECT_FALSE(intervalCalled);
    EXPECT_EQ(autosave, QList<bool>{false});

    // The close box saves as well, and fails the same way; an empty field is no number either.
    child<QLineEdit>(&dlg, "Edit2")->setText("5,5");
    child<QLineEdit>(&dlg, "Edit4")->setText("");
    // close() goes through the same save. Edit2 now parses, but the empty Edit4 fails, so the
    // dialog stays visible and a second input error is recorded.
    dlg.close();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(script.texts(), (QStringList{kInputError, kInputError}));

    child<QLineEdit>(&dlg, "Edit4")->setText("0");
    // With Edit4 set to 0, the save succeeds: the dialog closes, the interval is passed on and
    // autosave comes back on.
    dlg.close();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(baseIni().readString("PriceList", "BoxPolymer"), "5,5");
    EXPECT_TRUE(intervalCalled);
    EXPECT_EQ(autosave, (QList<bool>{false, true}));
}

// Cancel parses nothing, so "junk" raises no error and both files stay as they were. Autosave is
// still turned back on.
TEST_F(Params, CancelClosesWithoutSaving) {
    TForm4 dlg(services);
    QList<bool> autosave;
    dlg.setAutosaveEnabled = [&](bool on) { autosave << on; };
    dlg.show();
    const QByteArray base = test::readAll(loc.baseIni());
    child<QLineEdit>(&dlg, "Edit1")->setText("9");
    child<QLineEdit>(&dlg, "Edit2")->setText("junk");
    child<QPushButton>(&dlg, "Button3")->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(test::readAll(loc.baseIni()), base);
    EXPECT_FALSE(QFile::exists(loc.programIni()));
    EXPECT_TRUE(script.shown().isEmpty());
    EXPECT_EQ(autosave, (QList<bool>{false, true}));
}

TEST_F(Params, EscAsksWhetherToSave) {
    TForm4 dlg(services);
    dlg.show();
    dlg.activateWindow();
    // Waits until the dialog is active so that the Escape key click reaches the focused Edit1.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    child<QLineEdit>(&dlg, "Edit1")->setFocus();
    child<QLineEdit>(&dlg, "Edit1")->setText("4");

    // Answering Cancel to the save question keeps the dialog open and writes nothing.
    script.answer(Answer::Cancel);
    QTest::keyClick(child<QLineEdit>(&dlg, "Edit1"), Qt::Key_Escape);
    EXPECT_EQ(script.texts(), QStringList{"Сохранить текущие параметры?"});
    EXPECT_EQ(script.shown()[0].kind, ShownDialog::Confirmation);
    EXPECT_TRUE(dlg.isVisible()) << "Cancel stays";
    EXPECT_FALSE(QFile::exists(loc.programIni()));

    // Answering OK saves both files and then closes the dialog.
    script.answer(Answer::Ok);
    QTest::keyClick(child<QLineEdit>(&dlg, "Edit1"), Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(baseIni().readString("PriceList", "Bottle"), "4");
    EXPECT_TRUE(QFile::exists(loc.programIni()));
}

// ---------------------------------------------------------------- new password

TEST_F(Params, NewPasswordBoxStartsEmptyAndStoresAHash) {
    setStored("old");
    TForm4 dlg(services);
    // The dialog reads the stored password when it is built; here that is the plain "old".
    ASSERT_EQ(dlg.password(), "old");

    // Cancelled: the old password stays, nothing is written.
    script.cancelInput();
    dlg.Button1Click();
    EXPECT_EQ(script.inputPresets(), QStringList{""}) << "the old password is never shown";
    // The script records the input box as its title and prompt joined by "|".
    EXPECT_EQ(script.shown().last().text, "Новый пароль...|Пароль:");
    EXPECT_EQ(dlg.password(), "old");
    EXPECT_EQ(stored(), "old");

    script.input(QStringLiteral("Секрет"));
    // The entered value is hashed and written to the program file at once, and the dialog's own
    // copy becomes that stored hash.
    dlg.Button1Click();
    EXPECT_EQ(script.inputPresets(), (QStringList{"", ""}));
    EXPECT_TRUE(stored().startsWith("$argon2"));
    EXPECT_EQ(dlg.password(), stored());
    EXPECT_TRUE(password::verify(stored(), QStringLiteral("Секрет")));
    EXPECT_FALSE(stored().contains(QStringLiteral("Секрет")));

    // The parameters' "О&тмена" does not take the new password back: it was stored at once.
    dlg.show();
    child<QPushButton>(&dlg, "Button3")->click();
    EXPECT_TRUE(password::verify(stored(), QStringLiteral("Секрет")));
}

TEST_F(Params, AnEmptyNewPasswordConfirmedWithOkRemovesIt) {
    // The password is stored as a hash from the start, so a cancelled input box leaves it
    // verifiable.
    setStored(password::hash("pw"));
    TForm4 dlg(services);

    script.cancelInput();
    dlg.Button1Click();
    EXPECT_TRUE(password::verify(stored(), "pw")) << "Cancel keeps it";

    // An empty input confirmed with OK clears the password. The key is rewritten in place, so the
    // file still has exactly one Password= line.
    script.input(QString());
    dlg.Button1Click();
    EXPECT_EQ(stored(), "") << "no password";
    EXPECT_EQ(dlg.password(), "");
    EXPECT_EQ(test::readAll(loc.programIni()).count("Password="), 1);

    // The password dialog now lets an empty entry pass, and nothing else.
    TPasswordDlg ask(services);
    ask.show();
    child<QLineEdit>(&ask, "Password")->setText("pw");
    ask.OKBtnClick();
    EXPECT_TRUE(ask.isVisible());
    child<QLineEdit>(&ask, "Password")->setText("");
    ask.OKBtnClick();
    EXPECT_FALSE(ask.isVisible());

    // A new one is stored as its hash again.
    script.input(QStringLiteral("новый"));
    dlg.Button1Click();
    EXPECT_TRUE(stored().startsWith("$argon2"));
    EXPECT_TRUE(password::verify(stored(), QStringLiteral("новый")));
}

TEST_F(Params, NewPasswordIsNotStoredWithoutAProgramFile) {
    // With no program file, the new password is not written anywhere, and readStored still gives
    // "".
    TForm4 dlg(services); // makes only the base file
    ASSERT_FALSE(QFile::exists(loc.programIni()));
    script.input("x");
    dlg.Button1Click();
    EXPECT_FALSE(QFile::exists(loc.programIni()));
    EXPECT_EQ(password::readStored(loc), "") << "the old (empty) password stays in force";
}

// ---------------------------------------------------------------- opening from the main window

TEST_F(Params, OpeningAsksForThePasswordFirst) {
    // With options as constructed, opening the parameters is recorded in the journal. Turning
    // option 5 off below stops that.
    setStored(password::hash("pw"));
    EventOptions options;
    QList<bool> autosave;
    QList<int> intervals;

    ModalSteps wrong;
    // The step clicks OK with "PW", which shows one wrong-password message and leaves the dialog
    // open, and then clicks Cancel. openParameters then returns without building TForm4, so there
    // are no journal entries, no autosave calls and no base file.
    wrong.then<TPasswordDlg>([](TPasswordDlg* d) {
        child<QLineEdit>(d, "Password")->setText("PW");
        child<QPushButton>(d, "OKBtn")->click();
        child<QPushButton>(d, "CancelBtn")->click();
    });
    openParameters(
        services, options, nullptr, [&](int m) { intervals << m; }, [&](bool on) { autosave << on; });
    EXPECT_EQ(script.texts(), QStringList{kWrong});
    EXPECT_TRUE(journal().isEmpty()) << "no parameters without the password";
    EXPECT_TRUE(autosave.isEmpty());
    EXPECT_FALSE(QFile::exists(loc.baseIni()));

    ModalSteps right;
    right.then<TPasswordDlg>([](TPasswordDlg* d) {
        child<QLineEdit>(d, "Password")->setText("pw");
        child<QPushButton>(d, "OKBtn")->click();
    });
    // This second step runs on the parameters dialog that follows a correct password.
    right.then<TForm4>([](TForm4* f) {
        child<QSpinBox>(f, "SpinEdit1")->setValue(5);
        child<QPushButton>(f, "Button2")->click();
    });
    openParameters(
        services, options, nullptr, [&](int m) { intervals << m; }, [&](bool on) { autosave << on; });
    // Opening and closing each add one journal event, in that order, around the dialog.
    EXPECT_EQ(journal(), (QStringList{"Открыты параметры", "Закрыты параметры"}));
    EXPECT_EQ(intervals, QList<int>{5});
    EXPECT_EQ(autosave, (QList<bool>{false, true}));

    // With option 5 off the dialog opens all the same, unrecorded.
    options.set(5, false);
    ModalSteps off;
    off.then<TPasswordDlg>([](TPasswordDlg* d) {
        child<QLineEdit>(d, "Password")->setText("pw");
        child<QPushButton>(d, "OKBtn")->click();
    });
    off.then<TForm4>([](TForm4* f) { child<QPushButton>(f, "Button3")->click(); });
    // Empty callbacks are passed here. The journal stays at the two entries from before.
    openParameters(services, options, nullptr, {}, {});
    EXPECT_EQ(journal().size(), 2);
}

} // namespace
} // namespace torgal
