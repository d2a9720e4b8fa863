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
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

using namespace torgal;

namespace {

QApplication& app() {
    return *static_cast<QApplication*>(QCoreApplication::instance());
}

void withoutChooser(const test::TempHome& home) {
    test::writeAll(home.file("Torg.ini"), "[Start]\r\nShow=0\r\n");
}

} // namespace

TEST(Entry, WithoutChooserWorksInTheProgramDirectoryAndSavesOnClose) {
    test::TempHome home;
    tables::createDemoBase(home.path(), QDate(2026, 3, 14));
    withoutChooser(home);
    test::ScriptedDialogs dialogs;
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
    EXPECT_EQ(registry.readString(registry::kProgramKey, registry::kAppPath), programDirValue(home.path()));
    EXPECT_EQ(registry.readDword(registry::kProgramKey, registry::kRun), 1u);
    EXPECT_TRUE(QFileInfo::exists(home.file("xdg-data/applications/torgal.desktop")));
    // The party lists were made in the program directory.
    EXPECT_TRUE(DbfTable::exists(home.path(), tables::kSenders));
    EXPECT_TRUE(DbfTable::exists(home.path(), tables::kAddressees));
}

TEST(Entry, ChosenBaseGivesTheCaptionAndItsOwnTables) {
    test::TempHome home;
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
        chooser.list()->setCurrentRow(1);
        chooser.ListBox1Click();
        chooser.done(QDialog::Accepted);
        return true;
    };
    hooks.mainWindowShown = [&](TForm1& w) {
        caption = w.windowTitle();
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
    QFile::remove(DbfTable::resolve(home.file("broken"), tables::kJournal));
    tables::registerBase(home.path(), "broken", home.file("broken"));
    test::ScriptedDialogs dialogs;
    bool shown = false;
    EntryHooks hooks;
    hooks.dialogs = &dialogs;
    hooks.runChooser = [](TfmStart& chooser) {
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
        w.hide(); // as when minimised into the tray
        auto* box = new QMessageBox(QMessageBox::Information, "x", "y");
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
        QTimer::singleShot(0, box, [box] { box->close(); });
        QTimer::singleShot(200, &w, [&] {
            stillRunning = true;
            w.close();
        });
    };
    EXPECT_EQ(runProgram(app(), hooks), 0);
    EXPECT_TRUE(stillRunning);
    EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8("Вы действительно хотите выйти?")});
}
