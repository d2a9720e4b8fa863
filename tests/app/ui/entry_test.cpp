// The whole entry sequence on a temporary program directory, with scripted dialogs.
#include "app/program_dir.h"
#include "app/ui/entry.h"
#include "app/ui/start.h"
#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/registry_store.h"
#include "sheet/ui/Torg5.h"
#include "support/scripted_dialogs.h"
#include "support/temp_home.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace torgal;

namespace {

// Assumes the test program's main made a QApplication; static_cast does no check, so the instance
// must really be one.
QApplication& app() { return *static_cast<QApplication*>(QCoreApplication::instance()); }

// Writes a Torg.ini whose [Start] section sets Show=0, with CRLF line ends. The tests that call it
// expect runProgram then to open the main window without calling the chooser hook.
void withoutChooser(const test::TempHome& home) { test::writeAll(home.file("Torg.ini"), "[Start]\r\nShow=0\r\n"); }

// Every base list 2.dbf under `dir`, wherever it lies.
QStringList baseListsUnder(const QString& dir) {
    QStringList found;
    // QDir::Hidden counts lists inside hidden folders too, and Subdirectories walks the whole tree
    // below `dir`.
    QDirIterator it(dir, {"2.dbf"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    // Sorting makes the result independent of the iterator's order, so it can be compared with a
    // fixed list.
    found.sort();
    return found;
}

// Fails the test when a start made a program directory next to the test program (where the
// executable lives), and removes what it made there.
class NothingBesideTheExecutable {
public:
    // Records whether a list already lay beside the executable, so that only one made during the
    // guard's lifetime fails the test.
    NothingBesideTheExecutable() : list_(QCoreApplication::applicationDirPath() + "/2.dbf") {
        existed_ = QFileInfo::exists(list_);
    }
    // Checked when the guard leaves scope, which is after every runProgram call of the test has
    // returned.
    ~NothingBesideTheExecutable() {
        if (!existed_ && QFileInfo::exists(list_)) {
            ADD_FAILURE() << "a program directory was made beside the executable";
            // Only the list file is removed; any other table made beside it stays.
            QFile::remove(list_);
        }
    }

private:
    QString list_;
    bool existed_ = false;
};

// A start that is cancelled in the chooser; the names the chooser listed.
QStringList chooserNames(test::ScriptedDialogs& dialogs) {
    QStringList names;
    EntryHooks hooks;
    hooks.dialogs = &dialogs;
    // Reads every row of the chooser's list before rejecting it. Rejecting and returning false
    // ends runProgram without the main window.
    hooks.runChooser = [&](TfmStart& chooser) {
        for (int i = 0; i < chooser.list()->count(); ++i)
            names << chooser.list()->item(i)->text();
        chooser.done(QDialog::Rejected);
        return false;
    };
    // Closes the window as well as failing, so the program can still end if it opens anyway.
    hooks.mainWindowShown = [](TForm1& w) {
        ADD_FAILURE() << "the main window must not open";
        w.close();
    };
    EXPECT_EQ(runProgram(app(), hooks), 0);
    return names;
}

QString menuEntryLine(const test::TempHome& home, const QByteArray& key) {
    // Returns the text after "key=" on the first matching line of the desktop entry, or a null
    // QString when no line matches. For example, key "Path" and the line "Path=/tmp/x/" give
    // "/tmp/x/".
    for (const QByteArray& line : test::readAll(home.file("xdg-data/applications/torgal.desktop")).split('\n'))
        if (line.startsWith(key + "="))
            return QString::fromUtf8(line.mid(key.size() + 1));
    return {};
}

} // namespace

TEST(Entry, WithoutChooserWorksInTheProgramDirectoryAndSavesOnClose) {
    test::TempHome home;
    // The demo base is made directly in the temporary home, so the home itself is the base that
    // opens.
    tables::createDemoBase(home.path(), QDate(2026, 3, 14));
    withoutChooser(home);
    test::ScriptedDialogs dialogs;
    // A single Ok is queued for the exit question. The texts check below shows that this question
    // was the only dialog of the run.
    dialogs.answer(Answer::Ok); // "Вы действительно хотите выйти?"

    QString caption;
    EntryHooks hooks;
    hooks.dialogs = &dialogs;
    hooks.runChooser = [](TfmStart&) {
        ADD_FAILURE() << "the chooser must not be shown";
        return false;
    };
    hooks.mainWindowShown = [&](TForm1& w) {
        caption = w.windowTitle();
        // Row 10, column 1 of the grid is read back below as field P11 of the sheet table, so the
        // value reaches the file only if closing saved it.
        w.sheet().setCell(10, 1, "5");
        w.close();
    };
    EXPECT_EQ(runProgram(app(), hooks), 0);
    EXPECT_EQ(caption, QString::fromUtf8("Торгаль"));
    EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8("Вы действительно хотите выйти?")});

    DbfTable sheet;
    sheet.open(home.path(), tables::kSheet);
    EXPECT_EQ(sheet.asInteger("P11"), 5);

    // The first start recorded the program directory and made the desktop entry.
    RegistryStore registry;
    // The first start stores the program directory in the form programDirValue gives and sets Run
    // to 1.
    EXPECT_EQ(registry.readString(registry::kProgramKey, registry::kAppPath), programDirValue(home.path()));
    EXPECT_EQ(registry.readDword(registry::kProgramKey, registry::kRun), 1u);
    EXPECT_TRUE(QFileInfo::exists(home.file("xdg-data/applications/torgal.desktop")));
    // The party lists were made in the program directory.
    EXPECT_TRUE(DbfTable::exists(home.path(), tables::kSenders));
    EXPECT_TRUE(DbfTable::exists(home.path(), tables::kAddressees));
}

TEST(Entry, ChosenBaseGivesTheCaptionAndItsOwnTables) {
    test::TempHome home;
    // The home holds an empty base and the base list. The demo base in a subfolder is registered
    // under "Демо", so it becomes the second entry of the list.
    tables::createEmptyBase(home.path());
    tables::createDemoBase(home.file("demo"), QDate(2026, 3, 14));
    tables::registerBase(home.path(), QString::fromUtf8("Демо"), home.file("demo"));
    test::ScriptedDialogs dialogs;
    dialogs.answer(Answer::Ok);

    QString caption;
    int rows = 0;
    EntryHooks hooks;
    hooks.dialogs = &dialogs;
    hooks.runChooser = [](TfmStart& chooser) {
        // Row 0 is the home's own base; row 1 selects "Демо". The click handler is then called as
        // a user's click would call it.
        chooser.list()->setCurrentRow(1);
        chooser.ListBox1Click();
        chooser.done(QDialog::Accepted);
        return true;
    };
    hooks.mainWindowShown = [&](TForm1& w) {
        caption = w.windowTitle();
        // One less than rowCount is taken as the number of data rows. The demo base gives at least
        // 40.
        rows = w.sheet().rowCount() - 1;
        w.close();
    };
    EXPECT_EQ(runProgram(app(), hooks), 0);
    EXPECT_EQ(caption, QString::fromUtf8("Торгаль: Демо"));
    EXPECT_GE(rows, 40);
}

TEST(Entry, CancelInTheChooserEndsWithoutTouchingTheSheet) {
    test::TempHome home;
    tables::createDemoBase(home.path(), QDate(2026, 3, 14));
    // A byte-for-byte snapshot of the sheet file. Comparing it after the run shows that a
    // cancelled start writes nothing to it.
    const QByteArray before = test::readAll(home.file("1.DBF"));
    test::ScriptedDialogs dialogs;
    bool shown = false;
    EntryHooks hooks;
    hooks.dialogs = &dialogs;
    hooks.runChooser = [](TfmStart& chooser) {
        chooser.done(QDialog::Rejected);
        return false;
    };
    hooks.mainWindowShown = [&](TForm1& w) {
        shown = true;
        w.close();
    };
    EXPECT_EQ(runProgram(app(), hooks), 0);
    EXPECT_FALSE(shown);
    EXPECT_EQ(test::readAll(home.file("1.DBF")), before);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST(Entry, ABaseMissingATableEndsWithTheMessage) {
    test::TempHome home;
    tables::createEmptyBase(home.path());
    QDir(home.path()).mkpath("broken");
    tables::createDemoBase(home.file("broken"), QDate(2026, 3, 14));
    // resolve gives the journal's actual file name in the broken base. Removing it leaves that
    // base without one table.
    QFile::remove(DbfTable::resolve(home.file("broken"), tables::kJournal));
    tables::registerBase(home.path(), "broken", home.file("broken"));
    test::ScriptedDialogs dialogs;
    bool shown = false;
    EntryHooks hooks;
    hooks.dialogs = &dialogs;
    hooks.runChooser = [](TfmStart& chooser) {
        // The broken base is picked and accepted. The expected result is one error message, no
        // main window, and still a zero exit code.
        chooser.list()->setCurrentRow(1);
        chooser.done(QDialog::Accepted);
        return true;
    };
    hooks.mainWindowShown = [&](TForm1&) { shown = true; };
    EXPECT_EQ(runProgram(app(), hooks), 0);
    EXPECT_FALSE(shown);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].kind, test::ShownDialog::Error);
    EXPECT_TRUE(dialogs.lastText().startsWith(QString::fromUtf8("Неправильно задан путь или базы не существуют!")))
        << dialogs.lastText().toStdString();
}

TEST(Entry, ClosingAMessageBoxWhileTheMainWindowIsHiddenDoesNotEndTheProgram) {
    test::TempHome home;
    tables::createDemoBase(home.path(), QDate(2026, 3, 14));
    withoutChooser(home);
    test::ScriptedDialogs dialogs;
    dialogs.answer(Answer::Ok);
    bool stillRunning = false;
    EntryHooks hooks;
    hooks.dialogs = &dialogs;
    hooks.mainWindowShown = [&](TForm1& w) {
        // With the only main window hidden, closing the message box leaves no visible window. The
        // test checks that the program does not end at that point.
        w.hide(); // as when minimised into the tray
        auto* box = new QMessageBox(QMessageBox::Information, "x", "y");
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
        // The box is the timer's context and is deleted on close. It closes on the next turn of
        // the event loop, before the 200 ms timer fires.
        QTimer::singleShot(0, box, [box] { box->close(); });
        // If the program were still running only because of this timer, stillRunning would stay
        // false. Closing the window here leads to the one expected exit question.
        QTimer::singleShot(200, &w, [&] {
            stillRunning = true;
            w.close();
        });
    };
    EXPECT_EQ(runProgram(app(), hooks), 0);
    EXPECT_TRUE(stillRunning);
    EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8("Вы действительно хотите выйти?")});
}

TEST(Entry, WithoutTorgalHomeTheStoredAppPathIsTheProgramDirectory) {
    test::TempHome home;
    NothingBesideTheExecutable guard;
    // HOME points into the temporary home and TORGAL_HOME is given a null QString. The stored
    // AppPath, with its trailing slash, is then the only pointer to the shop directory.
    test::ScopedEnv homeVar("HOME", home.file("user"));
    test::ScopedEnv torgalHome("TORGAL_HOME", QString());
    const QString shop = home.file("Магазин");
    QDir().mkpath(shop);
    tables::createEmptyBase(shop);
    tables::createDemoBase(shop + "/second", QDate(2026, 3, 14));
    tables::registerBase(shop, "Второй магазин", shop + "/second");
    RegistryStore().writeString(registry::kProgramKey, registry::kAppPath, shop + "/");

    test::ScriptedDialogs dialogs;
    EXPECT_EQ(chooserNames(dialogs), (QStringList{"Информационная база #1", "Второй магазин"}));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_EQ(RegistryStore().readString(registry::kProgramKey, registry::kAppPath), shop + "/");
    // The start must reuse the stored directory. No second base list may appear anywhere in the
    // home, and no xdg-data/torgal folder may be made.
    EXPECT_EQ(baseListsUnder(home.path()), QStringList{shop + "/2.dbf"});
    EXPECT_FALSE(QFileInfo::exists(home.file("xdg-data/torgal")));
    // The menu entry runs this very program, which finds the same directory again.
    EXPECT_EQ(menuEntryLine(home, "Exec"), QCoreApplication::applicationFilePath());
    EXPECT_EQ(menuEntryLine(home, "Path"), shop + "/");
}

TEST(Entry, FreshHomeIsPreparedOnceAndEveryStartFindsTheSameBases) {
    struct Case {
        const char* what;
        bool staleAppPath; // AppPath names a folder that was removed since
    };
    // Each case gets a fresh temporary home. In both cases the first start prepares
    // xdg-data/torgal, and the second start reuses it.
    for (const Case c : {Case{"nothing stored", false}, Case{"AppPath of a removed folder", true}}) {
        SCOPED_TRACE(c.what);
        test::TempHome home;
        NothingBesideTheExecutable guard;
        test::ScopedEnv homeVar("HOME", home.file("user"));
        test::ScopedEnv torgalHome("TORGAL_HOME", QString());
        if (c.staleAppPath)
            RegistryStore().writeString(registry::kProgramKey, registry::kAppPath, home.file("removed") + "/");
        const QString dir = home.file("xdg-data/torgal");
        const QStringList expected{"Информационная база #1", "Демонстрационная база"};

        test::ScriptedDialogs first;
        EXPECT_EQ(chooserNames(first), expected);
        EXPECT_TRUE(first.texts().isEmpty()) << first.lastText().toStdString();
        // The list after the first start is kept. The second start must leave it byte-identical,
        // showing that preparation runs only once.
        const QByteArray list = test::readAll(dir + "/2.dbf");
        test::ScriptedDialogs second;
        EXPECT_EQ(chooserNames(second), expected);
        EXPECT_TRUE(second.texts().isEmpty()) << second.lastText().toStdString();
        EXPECT_EQ(test::readAll(dir + "/2.dbf"), list);

        EXPECT_EQ(baseListsUnder(home.path()), QStringList{dir + "/2.dbf"});
        // In the stale case, the removed folder in AppPath has been replaced by the prepared
        // directory.
        EXPECT_EQ(RegistryStore().readString(registry::kProgramKey, registry::kAppPath), dir + "/");
        BaseList bases(dir);
        EXPECT_EQ(bases.dirOf("Информационная база #1"), dir);
        EXPECT_EQ(bases.dirOf("Демонстрационная база"), dir + "/demo");
        for (const QString& table : {tables::kSheet, tables::kCatalogue, tables::kPaidOut, tables::kJournal}) {
            EXPECT_TRUE(DbfTable::exists(dir, table)) << table.toStdString();
            EXPECT_TRUE(DbfTable::exists(dir + "/demo", table)) << table.toStdString();
        }
        DbfTable demoSheet, demoCatalogue;
        demoSheet.open(dir + "/demo", tables::kSheet);
        demoCatalogue.open(dir + "/demo", tables::kCatalogue);
        EXPECT_GE(demoSheet.recordCount(), 40);
        // The demo base has one catalogue record for each sheet record.
        EXPECT_EQ(demoSheet.recordCount(), demoCatalogue.recordCount());
        EXPECT_EQ(menuEntryLine(home, "Path"), dir + "/");
    }
}

TEST(Entry, ProgramDirectoryTheBaseListCannotHoldIsRefusedAtFirstStart) {
    struct Case {
        const char* what;
        QString name; // of the program directory, in the temporary home
    };
    // The first name alone is 100 characters. The full path adds the temporary home in front of
    // it, so it cannot fit the list's 100 characters. The second name holds a character that
    // Windows-1251 cannot encode.
    const Case cases[] = {
        {"longer than the list's 100 characters", QString(100, QChar(u'д'))},
        {"a character outside Windows-1251", "Магазин 店"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempHome home;
        const QString dir = home.file(c.name);
        ASSERT_TRUE(QDir().mkpath(dir));
        // TORGAL_HOME names the unusable directory directly, so the refusal happens at the first
        // start, before the chooser.
        test::ScopedEnv torgalHome("TORGAL_HOME", dir);
        test::ScriptedDialogs dialogs;
        EntryHooks hooks;
        hooks.dialogs = &dialogs;
        bool chooserShown = false;
        hooks.runChooser = [&](TfmStart& chooser) {
            chooserShown = true;
            chooser.done(QDialog::Rejected);
            return false;
        };
        // The refusal ends with a nonzero code and one error naming the directory. Nothing is
        // written into the directory, and no AppPath is stored.
        EXPECT_NE(runProgram(app(), hooks), 0);
        EXPECT_FALSE(chooserShown);
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.shown()[0].kind, test::ShownDialog::Error);
        EXPECT_TRUE(dialogs.lastText().contains(dir)) << dialogs.lastText().toStdString();
        EXPECT_TRUE(dialogs.lastText().contains("не помещается")) << dialogs.lastText().toStdString();
        // Nothing is stored broken: the directory stays empty and no program directory is recorded.
        EXPECT_TRUE(QDir(dir).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        EXPECT_FALSE(RegistryStore().hasValue(registry::kProgramKey, registry::kAppPath));
    }
}

TEST(Entry, TheProgramIsCalledTorgalAndQtsOwnTextsAreRussian) {
    test::TempHome home;
    tables::createDemoBase(home.path(), QDate(2026, 3, 14));
    test::ScriptedDialogs dialogs;
    QString displayName, cancel, close, yes;
    EntryHooks hooks;
    hooks.dialogs = &dialogs;
    hooks.runChooser = [&](TfmStart& chooser) {
        // Read inside the hook, while runProgram is running, so the name and translations it
        // installs are in effect. Qt's standard buttons then carry Russian texts, including the
        // "&Да" mnemonic.
        displayName = QGuiApplication::applicationDisplayName();
        QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Close | QDialogButtonBox::Yes);
        cancel = box.button(QDialogButtonBox::Cancel)->text();
        close = box.button(QDialogButtonBox::Close)->text();
        yes = box.button(QDialogButtonBox::Yes)->text();
        chooser.done(QDialog::Rejected);
        return false;
    };
    EXPECT_EQ(runProgram(app(), hooks), 0);
    EXPECT_EQ(displayName, "Торгаль 1.5");
    EXPECT_EQ(cancel, "Отмена");
    EXPECT_EQ(close, "Закрыть");
    EXPECT_EQ(yes, "&Да");
}
