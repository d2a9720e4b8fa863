// The colour settings window TForm10 over a temporary program directory.

#include "sheet/ui/service.h"

#include "data/ini_file.h"
#include "platform/colors.h"
#include "support/mock_clock.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_services.h"
#include "support/temp_home.h"
#include "support/widgets.h"

#include "support/modal_steps.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace torgal {
namespace {

using test::ScriptedDialogs;

using test::child;

// A scheme unlike the defaults in every entry.
ColorScheme customScheme() {
    // Entry i gets the values 100 + i and 200 + i, so no two entries are equal; for i = 0 the pair
    // is {100, 200}.
    ColorScheme s;
    for (int i = 0; i < ColorScheme::Count; ++i)
        s.entries[i] = {100 + i, 200 + i};
    return s;
}

// TForm10 is built over inForce, and the tests read inForce back after Accept or Cancel to see
// whether the window wrote into it. The window's colour dialogs and error messages go through the
// scripted services.
struct ColourSettings : ::testing::Test, test::ScriptedServices {
    ColorScheme inForce = customScheme();
    QList<bool> autosave; // every call of the autosave hook
    // Counts the calls of the schemeApplied hook. A successful Accept or the close box adds one,
    // while Cancel, Esc or a failed write adds none.
    int applied = 0;

    // Both hooks are set before show(), so the autosave call made on showing is recorded too;
    // AutosaveOffWhileShownOnAfterClosing expects {false} right after open().
    std::unique_ptr<TForm10> open() {
        auto w = std::make_unique<TForm10>(services, inForce);
        w->setAutosaveEnabled = [this](bool on) { autosave << on; };
        w->schemeApplied = [this] { ++applied; };
        w->show();
        return w;
    }
    QString iniPath() const { return loc.programIni(); }
    // A swatch carries its colour in the Base role of the line edit's palette, not as text; the
    // edits stay empty.
    static QColor swatch(TForm10& w, const char* name) {
        return child<QLineEdit>(&w, name)->palette().color(QPalette::Base);
    }
    // Changing the list's current row is what makes the window load that entry's colours into the
    // two swatches.
    static void select(TForm10& w, int entry) { child<QListWidget>(&w, "ListBox1")->setCurrentRow(entry); }
};

TEST_F(ColourSettings, WindowShowsTheEntriesAndControls) {
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Настройка"));
    EXPECT_EQ(child<QGroupBox>(w.get(), "GroupBox1")->title(), QStringLiteral(" Настройка цветов: "));
    EXPECT_EQ(child<QLabel>(w.get(), "Label1")->text(), QStringLiteral("Элементы:"));
    auto* list = child<QListWidget>(w.get(), "ListBox1");
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    EXPECT_EQ(items, ColorScheme::entryTexts());
    // On opening, the first entry is current and the list holds the focus.
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(w->focusWidget(), list);

    // Each button's object name, its caption with & before the mnemonic letter, and its tooltip.
    const struct {
        const char* name;
        const char* text;
        const char* hint;
    } buttons[] = {
        {"Button1", "Ф&он ячеек...", "Цвет фона ячеек"},         {"Button2", "Ш&рифт...", "Цвет шрифта"},
        {"Button3", "По у&молчан.", "Настройки по умолчанию"},   {"Button4", "П&ринять", "Утвердить текущие настройки"},
        {"Button5", "О&тмена", "Оставить предыдущие настройки"},
    };
    for (const auto& b : buttons) {
        auto* button = child<QPushButton>(w.get(), b.name);
        ASSERT_TRUE(button);
        // The literals are UTF-8 bytes in const char*, so they are converted with fromUtf8 before
        // comparing.
        EXPECT_EQ(button->text(), QString::fromUtf8(b.text));
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(b.hint));
    }
    // Fixed size: the layout pins the window to its size hint.
    EXPECT_EQ(w->layout()->sizeConstraint(), QLayout::SetFixedSize);
    // Equal minimum and maximum sizes follow from SetFixedSize once the window is shown.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());

    // The first entry's colours in the swatches.
    EXPECT_EQ(swatch(*w, "Edit1"), toQColor(inForce[ColorScheme::Sum].background));
    EXPECT_EQ(swatch(*w, "Edit2"), toQColor(inForce[ColorScheme::Sum].font));
}

TEST_F(ColourSettings, SelectingAnEntryShowsItsColours) {
    // The built-in scheme is in force here, so the swatches are compared with its RGB values.
    inForce = ColorScheme::defaults();
    auto w = open();
    select(*w, ColorScheme::CurrentRow);
    EXPECT_EQ(swatch(*w, "Edit1"), QColor(0, 128, 128)); // teal
    EXPECT_EQ(swatch(*w, "Edit2"), QColor(0, 255, 0));   // lime
    select(*w, ColorScheme::CurrentCell);
    EXPECT_EQ(swatch(*w, "Edit1"), QColor(0, 0, 128)); // navy
    EXPECT_EQ(swatch(*w, "Edit2"), QColor(255, 255, 255));
}

TEST_F(ColourSettings, SwatchesIgnoreEveryKey) {
    auto w = open();
    for (const char* name : {"Edit1", "Edit2"}) {
        auto* edit = child<QLineEdit>(w.get(), name);
        EXPECT_TRUE(edit->isReadOnly());
        QTest::keyClick(edit, Qt::Key_A);
        // Ctrl+V is refused as well, so nothing can be pasted into a read-only swatch.
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit->text(), QString());
    }
    EXPECT_TRUE(w->isVisible());
}

// Button3 puts the defaults only into the working copy. Button5 then rejects: inForce keeps the
// custom scheme, no Torg.ini is written and the applied hook is not called.
TEST_F(ColourSettings, DefaultsThenCancelLeaveTheSchemeInForceAndTheFile) {
    auto w = open();
    w->Button3Click();
    EXPECT_EQ(w->workingCopy(), ColorScheme::defaults());
    EXPECT_EQ(swatch(*w, "Edit1"), QColor(0, 255, 255)); // aqua of the sum fields
    w->Button5Click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Rejected);
    EXPECT_EQ(inForce, customScheme());
    EXPECT_FALSE(QFile::exists(iniPath()));
    EXPECT_EQ(applied, 0);
}

// Accept copies the working copy into inForce, writes it to the program file and calls the applied
// hook once.
TEST_F(ColourSettings, DefaultsThenAcceptWriteTheBuiltInScheme) {
    auto w = open();
    w->Button3Click();
    w->Button4Click();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(inForce, ColorScheme::defaults());
    EXPECT_EQ(ColorScheme::read(IniFile(iniPath())), ColorScheme::defaults());
    // The file starts with the [Service] header and Color1, then Color2, each line ending in CRLF.
    EXPECT_TRUE(test::readAll(iniPath()).startsWith("[Service]\r\nColor1=16776960\r\nColor2=65280\r\nColor3="));
    EXPECT_EQ(applied, 1);
}

TEST_F(ColourSettings, ChosenColoursGoToTheSwatchAndOnAcceptToTheFile) {
    auto w = open();
    select(*w, ColorScheme::Price);
    // The next colour dialog is scripted to return 255; colorPresets() records the colour each
    // dialog was opened with.
    dialogs.color(255); // red background
    w->Button1Click();
    select(*w, ColorScheme::CurrentCell);
    dialogs.color(-2147483633); // a system colour for the font
    w->Button2Click();
    // Each dialog opened with the colour it changes.
    EXPECT_EQ(dialogs.colorPresets(), QList<WinColor>({customScheme()[ColorScheme::Price].background,
                                                       customScheme()[ColorScheme::CurrentCell].font}));
    EXPECT_EQ(swatch(*w, "Edit2"), toQColor(-2147483633));
    select(*w, ColorScheme::Price);
    EXPECT_EQ(swatch(*w, "Edit1"), QColor(255, 0, 0));
    // Until Accept, the chosen colours live only in the window's working copy.
    EXPECT_EQ(inForce, customScheme()) << "changed before accepting";

    w->Button4Click();
    ColorScheme expected = customScheme();
    expected[ColorScheme::Price].background = 255;
    expected[ColorScheme::CurrentCell].font = -2147483633;
    EXPECT_EQ(inForce, expected);
    const IniFile ini(iniPath());
    // Both values are stored as decimal text, and the negative one keeps its sign.
    EXPECT_EQ(ini.readString("Service", "Color2"), "255");
    EXPECT_EQ(ini.readString("Service", "Color51"), "-2147483633");
    EXPECT_EQ(ColorScheme::read(ini), expected);
    EXPECT_EQ(applied, 1);
}

TEST_F(ColourSettings, CancelledColourDialogChangesNothing) {
    auto w = open();
    select(*w, ColorScheme::Sold);
    const QColor before1 = swatch(*w, "Edit1"), before2 = swatch(*w, "Edit2");
    // nullopt scripts a cancelled colour dialog. Both dialogs still open, which gives two presets,
    // but neither changes the working copy.
    dialogs.color(std::nullopt);
    w->Button1Click();
    dialogs.color(std::nullopt);
    w->Button2Click();
    EXPECT_EQ(dialogs.colorPresets().size(), 2);
    EXPECT_EQ(w->workingCopy(), customScheme());
    EXPECT_EQ(swatch(*w, "Edit1"), before1);
    EXPECT_EQ(swatch(*w, "Edit2"), before2);
}

// The close box works like Accept: it writes the file and updates inForce. Esc works like Cancel
// and keeps the 65535 written by the first window. Across both windows the applied hook runs once.
TEST_F(ColourSettings, CloseBoxSavesAndEscCancels) {
    {
        auto w = open();
        dialogs.color(65535);
        w->Button1Click();
        w->close();
        EXPECT_EQ(inForce[ColorScheme::Sum].background, 65535);
        EXPECT_EQ(ColorScheme::read(IniFile(iniPath()))[ColorScheme::Sum].background, 65535);
    }
    {
        auto w = open();
        dialogs.color(1);
        w->Button1Click();
        QTest::keyClick(w.get(), Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(inForce[ColorScheme::Sum].background, 65535);
        EXPECT_EQ(ColorScheme::read(IniFile(iniPath()))[ColorScheme::Sum].background, 65535);
    }
    EXPECT_EQ(applied, 1);
}

// Showing turns the autosave off, and hiding turns it on again, whether by Cancel or by Accept.
// Showing again repeats the off call.
TEST_F(ColourSettings, AutosaveOffWhileShownOnAfterClosing) {
    auto w = open();
    EXPECT_EQ(autosave, QList<bool>({false}));
    w->Button5Click();
    EXPECT_EQ(autosave, QList<bool>({false, true}));
    w->show();
    w->Button4Click();
    EXPECT_EQ(autosave, QList<bool>({false, true, false, true}));
}

// Each showing reloads the working copy from inForce. The defaults chosen before Cancel are
// dropped, and the changed entry 4242 appears in its swatch.
TEST_F(ColourSettings, ActivationStartsFromTheSchemeInForce) {
    auto w = open();
    w->Button3Click();
    w->Button5Click();
    // The scheme in force changed meanwhile (the main window reread the file).
    inForce[ColorScheme::Name].background = 4242;
    w->show();
    EXPECT_EQ(w->workingCopy(), inForce);
    select(*w, ColorScheme::Name);
    EXPECT_EQ(swatch(*w, "Edit1"), toQColor(4242));
}

TEST_F(ColourSettings, UnwritableFileKeepsTheWindowOpenAndTheSchemeInForce) {
    // A folder with the file's name makes the write fail. Accept then shows one error, keeps the
    // window open and inForce unchanged, leaves the autosave off and does not call the hook.
    ASSERT_TRUE(QDir(home.path()).mkdir("Torg.ini")); // a folder where the file should be
    auto w = open();
    w->Button3Click();
    w->Button4Click();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].kind, test::ShownDialog::Error);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(inForce, customScheme());
    EXPECT_EQ(autosave, QList<bool>({false}));
    EXPECT_EQ(applied, 0);
    // Cancelling still closes.
    w->Button5Click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(autosave, QList<bool>({false, true}));
}

// ModalSteps runs the scripted step once the dialog is shown modally; after Button3 and Button4,
// exec() returns Accepted and inForce holds the defaults.
TEST_F(ColourSettings, ShownModallyItAnswersExec) {
    TForm10 w(services, inForce);
    test::ModalSteps steps;
    steps.then<TForm10>([](TForm10* d) {
        d->Button3Click();
        d->Button4Click();
    });
    EXPECT_EQ(w.exec(), QDialog::Accepted);
    EXPECT_EQ(inForce, ColorScheme::defaults());
}

} // namespace
} // namespace torgal
