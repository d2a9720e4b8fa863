// The information-base chooser and the register-a-base dialog, driven through their handlers
// with scripted message boxes over a temporary program directory.

#include "app/ui/Unit8.h"
#include "app/ui/start.h"
#include "data/base_tables.h"
#include "support/mock_clock.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_services.h"
#include "support/temp_home.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

// Tests the start-up chooser TfmStart and the register-a-base dialog TForm8 by calling their
// handlers directly over a temporary program directory. Message boxes are scripted and recorded.
// The list of bases is a DBF table in the program directory. Fixtures write it before a window is
// built, then read it back or compare its raw bytes to see what each action stored. The dialog is
// reached through the chooser's add and edit buttons, with runModal replaced so a test acts inside
// the dialog while it is open. The PrintTo overloads let gtest print QString and Record values.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace torgal {
namespace {

using test::ScriptedDialogs;
using test::ShownDialog;
using test::TempHome;

// One row of the base list, a name and a directory. The defaulted == lets whole vectors of rows be
// compared in one expectation.
struct Record {
    QString base, alias;
    bool operator==(const Record&) const = default;
};

void PrintTo(const Record& r, std::ostream* os) {
    *os << "(" << r.base.toStdString() << ", " << r.alias.toStdString() << ")";
}

// The name registered when the list is missing or left empty. It always points at the program
// directory.
const QString kDefault = QStringLiteral("Информационная база #1");
const QString kNoTables = QStringLiteral("В указанном каталоге нет нужных баз данных!!!");
const QString kDuplicate = QStringLiteral("База с таким названием уже существует!!!");
const QString kBadPath = QStringLiteral("Ошибка в указании пути или путь не существует!!!");
const QString kDontDelete = QStringLiteral("Эту базу не рекомендуется удалять!!!");

struct StartFixture : ::testing::Test, test::ScriptedServices {
    // The program directory comes from the scripted services, so every table these tests touch
    // lives under the temporary home.
    QString prog = loc.programDir();

    // Rows come back in file order, which is the order the chooser is expected to keep.
    std::vector<Record> readList() const {
        DbfTable t;
        t.open(prog, tables::kBaseList);
        std::vector<Record> result;
        for (t.first(); !t.eof(); t.next())
            result.push_back({t.asString("Base"), t.asString("Alias")});
        return result;
    }

    void writeList(const std::vector<Record>& records) const {
        // Each case of the deleting test calls this and expects exactly its records, so create
        // must start the table empty. close() makes the rows reach disk before a window opens the
        // file.
        DbfTable::create(prog, tables::kBaseList, tables::baseListFields());
        DbfTable t;
        t.open(prog, tables::kBaseList);
        for (const Record& r : records)
            t.append({r.base, r.alias});
        t.close();
    }

    // Comparing raw bytes proves that an action wrote nothing at all, not merely that the rows
    // read back the same.
    QByteArray listBytes() const { return test::readAll(DbfTable::resolve(prog, tables::kBaseList)); }

    // A directory under the program directory holding the given files (empty files will do: the
    // dialog only counts them).
    QString makeDir(const QString& name, const QStringList& files = {}) const {
        const QString dir = QDir(prog).filePath(name);
        QDir().mkpath(dir);
        for (const QString& f : files)
            test::writeAll(QDir(dir).filePath(f), QByteArray());
        return dir;
    }

    static QStringList entries(const QListWidget* list) {
        QStringList result;
        for (int i = 0; i < list->count(); ++i)
            result << list->item(i)->text();
        return result;
    }

    // A missing widget records a failure that names it. The pointer, null included, is still
    // returned to the caller.
    template <class T> static T* child(QWidget& w, const char* name) {
        T* c = w.findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
};

// ---------------------------------------------------------------------------------------------
// Chooser

TEST_F(StartFixture, ChooserShowsTheBasesInRecordOrderAndTheSelectedDirectory) {
    const QString kiosk = makeDir("kiosk"), shop = makeDir("shop");
    // The first record points somewhere other than the program directory. The last record repeats
    // a name with another directory.
    writeList({{"Главная", "/where/the/program/was"}, {"Магазин", shop}, {"Киоск", kiosk}, {"Магазин", "/dup"}});

    TfmStart w(services);
    ASSERT_FALSE(w.failed());
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(entries(w.list()), (QStringList{"Главная", "Магазин", "Киоск", "Магазин"}));

    // Activation selects row 0 and rewrites the first record's directory, on disk too, to the
    // program directory.
    w.FormActivate();
    EXPECT_EQ(w.list()->currentRow(), 0);
    EXPECT_EQ(w.shownDir(), prog) << "the first base follows the program directory";
    EXPECT_EQ(readList().front().alias, prog);

    w.list()->setCurrentRow(2);
    EXPECT_EQ(w.shownDir(), kiosk);
    // Two entries of one name both show the first record's directory.
    w.list()->setCurrentRow(3);
    EXPECT_EQ(w.shownDir(), shop);
}

TEST_F(StartFixture, ChooserControls) {
    TfmStart w(services);
    w.show();
    EXPECT_EQ(w.windowTitle(), "Запуск Торгаля");
    EXPECT_EQ(child<QLabel>(w, "Label1")->text(), "Информационные базы:");
    // Each pair is a button's object name and its caption with the accelerator mark.
    const std::pair<const char*, const char*> buttons[] = {{"Button1", "&OK"},
                                                           {"Button2", "Д&обавить"},
                                                           {"Button3", "И&зменить"},
                                                           {"Button4", "У&далить"},
                                                           {"Button5", "По&мощь"}};
    for (const auto& [name, text] : buttons)
        EXPECT_EQ(child<QPushButton>(w, name)->text(), text) << name;
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "fixed size";
    // Showing activates: the first base is selected and its directory shown.
    EXPECT_EQ(w.list()->currentRow(), 0);
    EXPECT_EQ(child<QLabel>(w, "Label2")->toolTip(), QDir::toNativeSeparators(prog));

    int helpContext = -1;
    w.onHelp = [&](int context) { helpContext = context; };
    child<QPushButton>(w, "Button5")->click();
    // The button passes its help context to onHelp rather than opening help itself.
    EXPECT_EQ(helpContext, 8);

    // Esc does not close the chooser (that would end the program); the close box cancels.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    w.close();
    EXPECT_EQ(w.result(), QDialog::Rejected);
}

// With no list file, the chooser creates one holding just the default base.
TEST_F(StartFixture, FirstStartRegistersTheDefaultBase) {
    TfmStart w(services);
    ASSERT_FALSE(w.failed());
    EXPECT_EQ(entries(w.list()), QStringList{kDefault});
    EXPECT_EQ(readList(), (std::vector<Record>{{kDefault, prog}}));
}

TEST_F(StartFixture, UnreadableListFailsWithTheMessageAndTheFile) {
    // A two-byte file that cannot be read as a table is put where the list is looked for. The
    // first line of the error is the fixed message, and the text also names the file in native
    // separators.
    test::writeAll(QDir(prog).filePath("2.dbf"), QByteArray("\x03\x7e", 2));
    TfmStart w(services);
    EXPECT_TRUE(w.failed());
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].kind, ShownDialog::Error);
    const QStringList lines = dialogs.lastText().split('\n');
    EXPECT_EQ(lines[0], "Ошибка при открытии баз!!!");
    EXPECT_TRUE(dialogs.lastText().contains(QDir::toNativeSeparators(QDir(prog).filePath("2.dbf"))))
        << dialogs.lastText().toStdString();
}

TEST_F(StartFixture, FirstBaseCannotBeDeleted) {
    // The first row is protected: deleting it only warns, and both the list and the file stay as
    // they were, byte for byte.
    writeList({{"Главная", prog}, {"Вторая", "/b"}});
    const QByteArray before = listBytes();
    TfmStart w(services);
    w.FormActivate();
    w.Button4Click();
    EXPECT_EQ(dialogs.texts(), QStringList{kDontDelete});
    EXPECT_EQ(dialogs.shown()[0].kind, ShownDialog::Warning);
    EXPECT_EQ(entries(w.list()), (QStringList{"Главная", "Вторая"}));
    EXPECT_EQ(listBytes(), before);
}

TEST_F(StartFixture, DeletingSelectsTheSamePositionOrThePreviousOne) {
    // Each case gives the row deleted, the names left, the row then selected and the directory
    // shown. For example, deleting row 3 of four leaves three rows. Position 3 no longer exists,
    // so row 2 (Б, /b) is selected.
    struct Case {
        int row;
        QStringList left;
        int selected;
        QString shown;
    };
    const Case cases[] = {
        {1, {"Главная", "Б", "В"}, 1, "/b"}, // the next entry moves up into place
        {2, {"Главная", "А", "В"}, 2, "/c"},
        {3, {"Главная", "А", "Б"}, 2, "/b"}, // the last one: the previous is selected
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        writeList({{"Главная", prog}, {"А", "/a"}, {"Б", "/b"}, {"В", "/c"}});
        TfmStart w(services);
        w.list()->setCurrentRow(c.row);
        w.Button4Click();
        // Deletion asks for no confirmation.
        EXPECT_TRUE(dialogs.shown().isEmpty()) << "deleted without asking";
        EXPECT_EQ(entries(w.list()), c.left);
        EXPECT_EQ(w.list()->currentRow(), c.selected);
        EXPECT_EQ(w.shownDir(), c.shown);
        std::vector<Record> expected;
        for (const QString& n : c.left)
            expected.push_back({n, n == "Главная" ? prog : n == "А" ? "/a" : n == "Б" ? "/b" : "/c"});
        EXPECT_EQ(readList(), expected);
    }
}

// The list drops the selected row 3, but the file loses the first record named Дубль (/first). The
// /second record stays last in the file.
TEST_F(StartFixture, DeletingADuplicateNameRemovesTheFirstRecordOfThatName) {
    writeList({{"Главная", prog}, {"Дубль", "/first"}, {"Другая", "/o"}, {"Дубль", "/second"}});
    TfmStart w(services);
    w.list()->setCurrentRow(3);
    w.Button4Click();
    EXPECT_EQ(entries(w.list()), (QStringList{"Главная", "Дубль", "Другая"}));
    EXPECT_EQ(readList(), (std::vector<Record>{{"Главная", prog}, {"Другая", "/o"}, {"Дубль", "/second"}}));
}

TEST_F(StartFixture, ClosingWithOkRemembersTheSelectedBasesDirectory) {
    const QString shop = makeDir("shop");
    writeList({{"Главная", prog}, {"Магазин", shop}});
    TfmStart w(services);
    w.FormActivate();
    w.list()->setCurrentRow(1);
    // selectedBase and chosenDir come from the record behind the selected row.
    w.accept();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.selectedBase(), "Магазин");
    EXPECT_EQ(w.chosenDir(), shop);
}

TEST_F(StartFixture, ClosingWithAnEmptyListRegistersTheDefaultBaseAgain) {
    // The list file exists but has no rows, so nothing is selected and no directory is shown.
    // Closing, by OK or Cancel, registers the default base again.
    writeList({});
    TfmStart w(services);
    EXPECT_EQ(w.list()->count(), 0);
    w.FormActivate();
    EXPECT_EQ(w.shownDir(), "");
    w.reject(); // Cancel restores the default base too
    EXPECT_EQ(entries(w.list()), QStringList{kDefault});
    EXPECT_EQ(w.selectedBase(), kDefault);
    EXPECT_EQ(w.chosenDir(), prog);
    EXPECT_EQ(readList(), (std::vector<Record>{{kDefault, prog}}));
}

TEST_F(StartFixture, DeletingEveryOtherBaseLeavesTheFirstSelected) {
    writeList({{"Главная", prog}, {"А", "/a"}, {"Б", "/b"}});
    TfmStart w(services);
    w.FormActivate();
    // Deleting row 2 (Б) moves the selection back to row 1 (А). The second press deletes А and
    // leaves row 0 selected.
    w.list()->setCurrentRow(2);
    w.Button4Click();
    w.Button4Click();
    EXPECT_EQ(entries(w.list()), QStringList{"Главная"});
    w.accept();
    EXPECT_EQ(w.selectedBase(), "Главная");
    EXPECT_EQ(w.chosenDir(), prog);
}

TEST_F(StartFixture, CancelLeavesTheTablesUntouched) {
    // The base directory holds a sheet file whose bytes are checked after Cancel. spr7.dbf must
    // not appear in the program directory either.
    const QString shop = makeDir("shop", {"1.DBF"});
    writeList({{"Главная", prog}, {"Магазин", shop}});
    const QByteArray before = listBytes();
    const QByteArray sheet = test::readAll(QDir(shop).filePath("1.DBF"));
    {
        TfmStart w(services);
        w.FormActivate();
        w.list()->setCurrentRow(1);
        w.reject();
        EXPECT_EQ(w.result(), QDialog::Rejected);
    }
    EXPECT_EQ(listBytes(), before);
    EXPECT_EQ(test::readAll(QDir(shop).filePath("1.DBF")), sheet);
    EXPECT_FALSE(QFileInfo::exists(QDir(prog).filePath("spr7.dbf")));
}

// ---------------------------------------------------------------------------------------------
// Register-a-base dialog, add mode

struct AddFixture : StartFixture {
    // Opens the dialog through "Д&обавить"; `act` plays the seller's part while it is open.
    void add(TfmStart& w, const std::function<void(TForm8&)>& act) {
        // The lambda captures act by reference. This is valid because Button2Click runs the
        // dialog, through runModal, before add returns.
        w.runModal = [&](QDialog& d) {
            act(static_cast<TForm8&>(d));
            return d.result();
        };
        w.Button2Click();
    }
    // Edit2Exit is called as if focus had left the field. That is the step that checks the path
    // and moves the lists.
    static void typePath(TForm8& f, const QString& path) {
        f.findChild<QLineEdit*>("Edit2")->setText(path);
        f.Edit2Exit();
    }
};

TEST_F(AddFixture, DialogOpensAtTheProgramDirectoryInAddMode) {
    // files lists the program directory's .dbf names sorted, here 2.dbf and the spr7.dbf made
    // above.
    test::writeAll(QDir(prog).filePath("spr7.dbf"), {});
    TfmStart w(services);
    bool opened = false;
    add(w, [&](TForm8& f) {
        opened = true;
        EXPECT_EQ(f.windowTitle(), "Регистрация информационной базы");
        EXPECT_EQ(f.mode(), TForm8::Mode::Add);
        EXPECT_FALSE(child<QPushButton>(f, "Button1")->isHidden());
        EXPECT_TRUE(child<QPushButton>(f, "Button2")->isHidden());
        EXPECT_EQ(child<QPushButton>(f, "Button3")->text(), "О&тмена");
        EXPECT_EQ(child<QLabel>(f, "Label1")->text(), "Название:");
        EXPECT_EQ(child<QLabel>(f, "Label2")->text(), "Путь:");
        EXPECT_EQ(child<QGroupBox>(f, "GroupBox1")->title(), "Выбор пути информационной базы");
        EXPECT_EQ(f.name(), kDefault);
        EXPECT_EQ(f.directory(), prog);
        EXPECT_EQ(f.path(), QDir::toNativeSeparators(prog));
        EXPECT_EQ(f.files(), (QStringList{"2.dbf", "spr7.dbf"}));
        // Button3 cancels, so the list keeps only its default record.
        f.Button3Click();
    });
    EXPECT_TRUE(opened);
    EXPECT_EQ(readList().size(), 1u);
}

TEST_F(AddFixture, DirectoryNeedsMoreThanTwoTables) {
    // Only 1.DBF and spr.dbf count here. The text file, the .bak and .MDX files and the directory
    // named sub.dbf do not. The "three" directory shows the extension is matched in any letter
    // case (Spr2.Dbf).
    const QString two = makeDir("two", {"1.DBF", "spr.dbf", "notes.txt", "spr2.dbf.bak", "SPR.MDX"});
    makeDir("two/sub.dbf"); // a directory is not a table
    const QString three = makeDir("three", {"1.DBF", "spr.dbf", "Spr2.Dbf"});
    TfmStart w(services);
    int result = -1;
    add(w, [&](TForm8& f) {
        f.setName("Магазин");
        typePath(f, two);
        EXPECT_EQ(f.files(), (QStringList{"1.DBF", "spr.dbf"}));
        // Two tables are refused with a warning and nothing is written. The third table in the
        // next directory is enough, and no further message follows.
        f.Button1Click();
        EXPECT_EQ(dialogs.texts(), QStringList{kNoTables});
        EXPECT_EQ(dialogs.shown().last().kind, ShownDialog::Warning);
        EXPECT_EQ(readList().size(), 1u) << "refused: nothing written";

        typePath(f, three);
        EXPECT_EQ(f.files().size(), 3);
        f.Button1Click();
        result = f.result();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialogs.texts(), QStringList{kNoTables});
    EXPECT_EQ(entries(w.list()), (QStringList{kDefault, "Магазин"}));
    EXPECT_EQ(readList(), (std::vector<Record>{{kDefault, prog}, {"Магазин", three}}));
}

TEST_F(AddFixture, NameAlreadyInTheListIsRefused) {
    const QString dir = makeDir("base", {"1.dbf", "spr.dbf", "spr2.dbf", "spr3.dbf"});
    writeList({{"Главная", prog}, {"Киоск", "/k"}});
    TfmStart w(services);
    add(w, [&](TForm8& f) {
        typePath(f, dir);
        // Each name already in the list is refused, including the first base's name.
        for (const QString& taken : {QString("Киоск"), QString("Главная")}) {
            dialogs.clear();
            f.setName(taken);
            f.Button1Click();
            EXPECT_EQ(dialogs.texts(), QStringList{kDuplicate});
        }
        // The comparison is exact: another letter case is another name.
        f.setName("киоск");
        f.Button1Click();
        EXPECT_EQ(f.result(), QDialog::Accepted);
    });
    // The accepted base is appended after the existing records.
    EXPECT_EQ(readList(), (std::vector<Record>{{"Главная", prog}, {"Киоск", "/k"}, {"киоск", dir}}));
}

TEST_F(AddFixture, PathTooLongForTheListIsRefusedWithoutWriting) {
    QString dir = "d";
    // Segments of 11 characters are appended until the full path under the program directory is
    // longer than 100 characters.
    while (QDir(prog).filePath(dir).size() <= 100)
        dir += "/dddddddddd";
    const QString deep = makeDir(dir, {"a.dbf", "b.dbf", "c.dbf"});
    TfmStart w(services);
    const QByteArray before = listBytes();
    add(w, [&](TForm8& f) {
        typePath(f, deep);
        f.setName("Глубокая");
        f.Button1Click();
        // The error names the 100-character limit. The dialog stays open until Button3, and the
        // list file is left unchanged.
        EXPECT_NE(f.result(), QDialog::Accepted);
        f.Button3Click();
    });
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].kind, ShownDialog::Error);
    EXPECT_TRUE(dialogs.lastText().contains("100")) << dialogs.lastText().toStdString();
    EXPECT_EQ(listBytes(), before);
    EXPECT_EQ(entries(w.list()), QStringList{kDefault});
}

TEST_F(AddFixture, WrongPathIsReportedAndTheListsDirectoryPutBack) {
    const QString sub = makeDir("sub", {"x.dbf"});
    TfmStart w(services);
    add(w, [&](TForm8& f) {
        // A missing directory, a file and an empty string are each refused with the same error.
        // Each time, the directory and path go back to the last good one, the program directory.
        for (const QString& bad : {QDir(prog).filePath("no-such-dir"), QDir(sub).filePath("x.dbf"), QString("")}) {
            SCOPED_TRACE(bad.toStdString());
            dialogs.clear();
            typePath(f, bad);
            EXPECT_EQ(dialogs.texts(), QStringList{kBadPath});
            EXPECT_EQ(dialogs.shown()[0].kind, ShownDialog::Error);
            EXPECT_EQ(f.directory(), prog);
            EXPECT_EQ(f.path(), QDir::toNativeSeparators(prog));
        }
        // A good path moves the lists; a relative one is taken from the current directory.
        dialogs.clear();
        typePath(f, "sub/");
        EXPECT_TRUE(dialogs.shown().isEmpty());
        EXPECT_EQ(f.directory(), sub);
        EXPECT_EQ(f.path(), QDir::toNativeSeparators(sub));
        EXPECT_EQ(f.files(), QStringList{"x.dbf"});

        // Enter in the path field checks the path and does not press OK.
        f.show();
        auto* edit = f.findChild<QLineEdit*>("Edit2");
        edit->setText(QDir(prog).filePath("gone"));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(dialogs.texts(), QStringList{kBadPath});
        EXPECT_TRUE(f.isVisible());
        // After a refused Return the path shows the last accepted directory, sub, not the program
        // directory.
        EXPECT_EQ(f.path(), QDir::toNativeSeparators(sub));
        f.Button3Click();
    });
}

TEST_F(AddFixture, DirectoryListEntersDirectoriesAndFollowsTheDrive) {
    const QString shop = makeDir("shop", {"1.DBF", "SPR.DBF"});
    makeDir("shop/archive");
    TfmStart w(services);
    add(w, [&](TForm8& f) {
        // find searches the whole tree, so a name is found at any depth. It returns the first
        // exact match or null.
        auto* tree = child<QTreeWidget>(f, "DirectoryListBox1");
        auto find = [&](const QString& text) -> QTreeWidgetItem* {
            const auto items = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
            return items.isEmpty() ? nullptr : items.first();
        };
        // The program directory is current, its subdirectory "shop" listed under it.
        ASSERT_NE(find("shop"), nullptr);
        EXPECT_EQ(tree->currentItem()->text(0), QFileInfo(prog).fileName());
        // Double-clicking an entry makes it current and refreshes the path and the file list. The
        // new directory's own subdirectories then appear.
        f.DirectoryListBox1DblClick(find("shop"));
        EXPECT_EQ(f.directory(), shop);
        EXPECT_EQ(f.path(), QDir::toNativeSeparators(shop));
        EXPECT_EQ(f.files(), (QStringList{"1.DBF", "SPR.DBF"}));
        EXPECT_NE(find("archive"), nullptr);
        // The chain above the current directory leads back up.
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        EXPECT_EQ(tree->topLevelItem(0)->text(0), "/");
        f.DirectoryListBox1DblClick(find(QFileInfo(prog).fileName()));
        EXPECT_EQ(f.directory(), prog);

        auto* drives = child<QComboBox>(f, "DriveComboBox1");
        const QString root = QStorageInfo(prog).rootPath();
        EXPECT_EQ(drives->currentData().toString(), root);
        // The root switch runs only when the drive box offers "/" as an entry. Choosing it makes
        // "/" both directory and path.
        const int rootIndex = drives->findData("/");
        if (rootIndex >= 0) {
            f.DriveComboBox1Change(rootIndex);
            EXPECT_EQ(f.directory(), "/");
            EXPECT_EQ(f.path(), "/");
        }
        EXPECT_TRUE(dialogs.shown().isEmpty());
        f.Button3Click();
    });
}

// ---------------------------------------------------------------------------------------------
// Register-a-base dialog, edit mode

struct EditFixture : AddFixture {
    // Same hook as add(), but opened through Button3, the change button, on the selected row.
    void edit(TfmStart& w, const std::function<void(TForm8&)>& act) {
        w.runModal = [&](QDialog& d) {
            act(static_cast<TForm8&>(d));
            return d.result();
        };
        w.Button3Click();
    }
};

// In edit mode OK is Button2. A name already taken and a directory without tables are both
// accepted without any message. Row 1's record is replaced in place.
TEST_F(EditFixture, RenamesAndRepointsWithoutChecks) {
    const QString shop = makeDir("shop", {"a.dbf", "b.dbf", "c.dbf"});
    const QString empty = makeDir("empty");
    writeList({{"Главная", prog}, {"Магазин", shop}, {"Киоск", "/k"}});
    TfmStart w(services);
    w.list()->setCurrentRow(1);
    edit(w, [&](TForm8& f) {
        EXPECT_EQ(f.mode(), TForm8::Mode::Edit);
        EXPECT_TRUE(child<QPushButton>(f, "Button1")->isHidden());
        EXPECT_FALSE(child<QPushButton>(f, "Button2")->isHidden());
        EXPECT_EQ(f.name(), "Магазин");
        EXPECT_EQ(f.directory(), shop);
        EXPECT_EQ(f.path(), QDir::toNativeSeparators(shop));
        // A name already taken and a directory without tables: no checks in edit mode.
        f.setName("Киоск");
        typePath(f, empty);
        f.Button2Click();
        EXPECT_EQ(f.result(), QDialog::Accepted);
    });
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(entries(w.list()), (QStringList{"Главная", "Киоск", "Киоск"}));
    EXPECT_EQ(readList(), (std::vector<Record>{{"Главная", prog}, {"Киоск", empty}, {"Киоск", "/k"}}));
}

// For the first base the path field and the directory group are disabled, so only the name can
// change.
TEST_F(EditFixture, FirstBaseOnlyChangesItsName) {
    writeList({{"Главная", prog}, {"Вторая", "/b"}});
    TfmStart w(services);
    w.FormActivate();
    edit(w, [&](TForm8& f) {
        EXPECT_FALSE(child<QLineEdit>(f, "Edit2")->isEnabled());
        EXPECT_FALSE(child<QGroupBox>(f, "GroupBox1")->isEnabled());
        EXPECT_EQ(f.path(), QDir::toNativeSeparators(prog));
        f.setName("Основная");
        f.Button2Click();
        // Closing enables them again for the next use.
        EXPECT_TRUE(child<QLineEdit>(f, "Edit2")->isEnabled());
        EXPECT_TRUE(child<QGroupBox>(f, "GroupBox1")->isEnabled());
    });
    EXPECT_EQ(readList(), (std::vector<Record>{{"Основная", prog}, {"Вторая", "/b"}}));
    EXPECT_EQ(entries(w.list()), (QStringList{"Основная", "Вторая"}));
}

// The stored directory does not exist, so the lists fall back to the program directory. The path
// text still holds the stored directory, and renaming writes that directory back unchanged.
TEST_F(EditFixture, BaseOnADirectoryNotThereKeepsItsPathWhenRenamed) {
    const QString gone = QDir(prog).filePath("unmounted/base");
    writeList({{"Главная", prog}, {"Флешка", gone}});
    TfmStart w(services);
    w.list()->setCurrentRow(1);
    edit(w, [&](TForm8& f) {
        EXPECT_EQ(f.directory(), prog) << "the lists fall back to the program directory";
        EXPECT_EQ(f.path(), QDir::toNativeSeparators(gone));
        f.setName("Флешка магазина");
        f.Button2Click();
    });
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(readList()[1], (Record{"Флешка магазина", gone}));
}

// Cancel writes nothing even after the name was edited.
TEST_F(EditFixture, CancelChangesNothingAndTheChooserShowsItsSelection) {
    writeList({{"Главная", prog}, {"Вторая", "/b"}});
    const QByteArray before = listBytes();
    TfmStart w(services);
    w.list()->setCurrentRow(1);
    edit(w, [&](TForm8& f) {
        f.setName("Другое имя");
        f.Button3Click();
        EXPECT_EQ(f.result(), QDialog::Rejected);
    });
    EXPECT_EQ(listBytes(), before);
    EXPECT_EQ(entries(w.list()), (QStringList{"Главная", "Вторая"}));
    // Back in the chooser the first base is selected again, with its directory.
    EXPECT_EQ(w.list()->currentRow(), 0);
    EXPECT_EQ(w.shownDir(), prog);
}

} // namespace
} // namespace torgal
