/*
 * Tests preparing a program directory and the first-run setup, which records the program folder
 * and a Run flag in a registry store and asks a desktop integration for a menu entry and a desktop
 * shortcut. Machine builds a temporary home with a program folder whose name holds a blank, a
 * desktop folder named through user-dirs.dirs, and an icon to install. FakeDesktop stands in for
 * the integration: it logs each call together with whether Run was already set, and it throws
 * FileError on request. The tests check which writes happen on first, later and moved starts, and
 * the order Run, then menu, then shortcut. They also check that desktop failures end up in the
 * result instead of being thrown, and they cover the parsing and escaping helpers behind the
 * .desktop files.
 */
#include "app/desktop_integration.h"
#include "app/info_base.h"
#include "app/program_dir.h"
#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/errors.h"
#include "data/registry_store.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

using namespace torgal;
using torgal::test::readAll;
using torgal::test::TempHome;
using torgal::test::writeAll;

namespace {

// A machine for the first-run tests: a program folder with a blank in its name, HOME with a
// desktop folder named by user-dirs.dirs, and an icon to install.
struct Machine {
    TempHome home;
    // Points HOME at the user folder, so the $HOME in user-dirs.dirs resolves to the desktop
    // folder made below.
    test::ScopedEnv homeVar{"HOME", home.file("user")};
    // The blank in this name is what forces the quoted Exec line checked in the first-start test.
    QString programDir = home.file("Мой магазин");
    QString programFile = programDir + "/torgal";
    QString desktop = home.file("user/Рабочий стол");
    QString icon = home.file("icon.png");

    Machine() {
        QDir().mkpath(programDir);
        QDir().mkpath(desktop);
        writeAll(icon, "picture bytes");
        // The download line sits beside the desktop line so that the parser has to pick the right
        // key; the desktop line names the folder made just above.
        writeAll(userDirs(), "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Рабочий стол\"\n"
                             "XDG_DOWNLOAD_DIR=\"$HOME/Загрузки\"\n");
    }
    // Expected locations under the temporary home's xdg-config and xdg-data folders, where the
    // integration is expected to read and write.
    QString userDirs() const { return home.file("xdg-config/user-dirs.dirs"); }
    QString menuEntry() const { return home.file("xdg-data/applications/torgal.desktop"); }
    QString shortcut() const { return desktop + "/Торгаль.desktop"; }
    QString installedIcon() const { return home.file("xdg-data/icons/hicolor/256x256/apps/torgal.png"); }
};

// Records the calls and the registry's state at each, and fails on request.
class FakeDesktop : public DesktopIntegration {
public:
    explicit FakeDesktop(RegistryStore& registry) : registry_(registry) {}
    void addMenuEntry(const QString& programFile, const QString& programDir) override {
        // The Run state is read at the moment of the call, so the log proves whether Run was
        // written before this desktop step.
        calls << "menu " + programFile + " " + programDir + runState();
        if (failMenu)
            throw FileError("меню недоступно");
    }
    QString addDesktopShortcut(const QString& programFile) override {
        calls << "shortcut " + programFile + runState();
        if (failShortcut)
            throw FileError("рабочий стол недоступен");
        // When the step does not fail, this string becomes the shortcut path reported in the
        // result.
        return shortcutResult;
    }
    QStringList calls;
    bool failMenu = false;
    bool failShortcut = false;
    QString shortcutResult = "/desk/Торгаль.desktop";

private:
    QString runState() const {
        return registry_.hasValue("Software\\Torgal", "Run") ? QString(" [Run set]") : QString(" [no Run]");
    }
    RegistryStore& registry_;
};

// The key under which the tests read and write AppPath and Run.
const QString kKey = "\\Software\\Torgal";

} // namespace

TEST(ProgramDir, MissingOrEmptyDirectoryIsPreparedAndAnythingElseLeftAlone) {
    TempHome home;
    const QString dir = home.file("программа");
    // True means the directory was filled. A missing one is created with two bases, the demo base
    // in dir/demo, and a demo journal dated with the passed date in dd.MM.yyyy form.
    ASSERT_TRUE(prepareProgramDir(dir, QDate(2026, 3, 14)));
    BaseList bases(dir);
    EXPECT_EQ(bases.names(), (QStringList{"Информационная база #1", "Демонстрационная база"}));
    EXPECT_EQ(bases.dirOf("Демонстрационная база"), dir + "/demo");
    DbfTable journal;
    journal.open(dir + "/demo", tables::kJournal);
    EXPECT_EQ(journal.asString("Date"), "14.03.2026");
    journal.close();

    // Prepared once: a second call, or a directory holding anything at all, is not touched.
    const QByteArray list = readAll(dir + "/2.dbf");
    EXPECT_FALSE(prepareProgramDir(dir, QDate(2026, 3, 15)));
    EXPECT_EQ(readAll(dir + "/2.dbf"), list);
    const QString used = home.file("used");
    // One hidden file is enough for the directory to count as in use.
    writeAll(used + "/.hidden", "x");
    EXPECT_FALSE(prepareProgramDir(used, QDate(2026, 3, 14)));
    // The listing includes hidden entries, so any file added by the call would show here.
    EXPECT_EQ(QDir(used).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{".hidden"});

    // An empty directory counts as missing.
    const QString empty = home.file("empty");
    QDir().mkpath(empty);
    EXPECT_TRUE(prepareProgramDir(empty, QDate(2026, 3, 14)));
    EXPECT_TRUE(DbfTable::exists(empty, tables::kSheet));

    // A place that cannot be made is a FileError naming it.
    writeAll(home.file("file"), "a file where the directory should be");
    // A plain file stands where the parent folder should be, so file/torgal cannot be created.
    try {
        prepareProgramDir(home.file("file/torgal"), QDate(2026, 3, 14));
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.text().contains(home.file("file/torgal"))) << e.text().toStdString();
    }
}

TEST(ProgramDir, UnwritableStoreIsAFileError) {
    TempHome home;
    writeAll(home.file("blocker"), "a file where the store's folder should be");
    // The store's folder would have to be made under a plain file, so writing fails; the setup
    // must throw before it makes any desktop call.
    RegistryStore registry(home.file("blocker/torgal/registry.ini"));
    FakeDesktop desktop(registry);
    EXPECT_THROW(firstRunSetup(registry, home.path(), home.file("torgal"), desktop), FileError);
    EXPECT_TRUE(desktop.calls.isEmpty());
}

TEST(FirstRun, FirstStartWritesTheRegistryAndBothDesktopFiles) {
    Machine m;
    RegistryStore registry;
    XdgDesktopIntegration desktop(m.icon);

    const FirstRunResult r = firstRunSetup(registry, m.programDir, m.programFile, desktop);
    EXPECT_TRUE(r.appPathWritten);
    EXPECT_TRUE(r.firstRun);
    EXPECT_TRUE(r.menuEntryMade) << r.menuEntryError.toStdString();
    EXPECT_EQ(r.shortcutPath, m.shortcut());
    EXPECT_TRUE(r.shortcutError.isEmpty());

    // AppPath is kept with a trailing slash, and Run is kept as the dword 1.
    EXPECT_EQ(registry.readString(kKey, "AppPath"), m.programDir + "/");
    EXPECT_EQ(registry.readDword(kKey, "Run"), 1u);

    const QByteArray exec = "Exec=\"" + m.programFile.toUtf8() + "\"\n"; // the blank needs quotes
    // The menu entry's Name carries the version, Path ends with a slash, and Icon points to the
    // installed copy, not to the source icon.
    EXPECT_EQ(readAll(m.menuEntry()), "[Desktop Entry]\n"
                                      "Type=Application\n"
                                      "Version=1.0\n"
                                      "Name=Торгаль 1.5\n" +
                                          exec + "Path=" + m.programDir.toUtf8() + "/\n" +
                                          "Icon=" + m.installedIcon().toUtf8() + "\n" +
                                          "Terminal=false\n"
                                          "Categories=Office;\n");
    // Unlike the menu entry, the shortcut has a Comment line and no Path or Categories lines.
    EXPECT_EQ(readAll(m.shortcut()), "[Desktop Entry]\n"
                                     "Type=Application\n"
                                     "Version=1.0\n"
                                     "Name=Торгаль\n"
                                     "Comment=Запуск \"Торгаль\" 1.5\n" +
                                         exec + "Icon=" + m.installedIcon().toUtf8() + "\n" + "Terminal=false\n");
    EXPECT_EQ(readAll(m.installedIcon()), "picture bytes");

    // Owner read, write and execute plus read and execute for group and others, that is 0755.
    const auto exe755 = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                        QFile::ReadOther | QFile::ExeOther;
    for (const QString& f : {m.menuEntry(), m.shortcut()}) {
        // The mask also takes in group and other write, so a file created as 0775 or 0777 would
        // fail, while the separate user bits that Qt reports are ignored.
        const auto perms = QFileInfo(f).permissions() & (exe755 | QFile::WriteGroup | QFile::WriteOther);
        EXPECT_EQ(perms, exe755) << f.toStdString();
    }
}

TEST(FirstRun, LaterStartsWriteNothingUnlessTheProgramMoved) {
    Machine m;
    RegistryStore registry;
    {
        XdgDesktopIntegration desktop(m.icon);
        firstRunSetup(registry, m.programDir, m.programFile, desktop);
    }
    // The seller removed both desktop files; a later start must not bring them back.
    QFile::remove(m.menuEntry());
    QFile::remove(m.shortcut());
    // The bytes and the time stamp together prove that the registry file is not rewritten; the 20
    // ms pause gives any rewrite a later stamp.
    const QByteArray bytes = readAll(registry.path());
    const QDateTime mtime = QFileInfo(registry.path()).lastModified();
    QThread::msleep(20); // so that a rewrite would show in the time stamp

    // Any desktop step taken by the setup would show up in fake.calls.
    FakeDesktop fake(registry);
    FirstRunResult r = firstRunSetup(registry, m.programDir, m.programFile, fake);
    EXPECT_FALSE(r.appPathWritten);
    EXPECT_FALSE(r.firstRun);
    EXPECT_TRUE(fake.calls.isEmpty());
    EXPECT_EQ(readAll(registry.path()), bytes);
    EXPECT_EQ(QFileInfo(registry.path()).lastModified(), mtime);

    XdgDesktopIntegration desktop(m.icon);
    // The real integration does not bring the removed files back either, because firstRun is
    // false.
    r = firstRunSetup(registry, m.programDir, m.programFile, desktop);
    EXPECT_FALSE(r.firstRun);
    EXPECT_FALSE(QFile::exists(m.menuEntry()));
    EXPECT_FALSE(QFile::exists(m.shortcut()));

    // Moved: only AppPath changes, and the next read of the program directory gives the new one.
    const QString moved = m.home.file("Новое место");
    // A new folder makes AppPath differ, which causes a write, but Run is already set, so no
    // desktop step runs.
    r = firstRunSetup(registry, moved, moved + "/torgal", fake);
    EXPECT_TRUE(r.appPathWritten);
    EXPECT_FALSE(r.firstRun);
    EXPECT_TRUE(fake.calls.isEmpty());
    EXPECT_EQ(registry.readString(kKey, "AppPath"), moved + "/");
    EXPECT_EQ(registry.readDword(kKey, "Run"), 1u);
}

TEST(FirstRun, AppPathComparisonIsExact) {
    TempHome home;
    RegistryStore registry;
    // With Run preset, no call counts as a first run, so FakeDesktop must stay silent through all
    // three calls.
    registry.writeDword(kKey, "Run", 1);
    FakeDesktop fake(registry);
    const QString dir = home.file("prog");

    registry.writeString(kKey, "AppPath", dir); // no trailing separator: another text
    EXPECT_TRUE(firstRunSetup(registry, dir, dir + "/torgal", fake).appPathWritten);
    EXPECT_EQ(registry.readString(kKey, "AppPath"), dir + "/");

    registry.writeString(kKey, "AppPath", home.file("PROG") + "/"); // case matters
    // A directory passed with its slash still gives a single trailing slash, not two.
    EXPECT_TRUE(firstRunSetup(registry, dir + "/", dir + "/torgal", fake).appPathWritten);
    EXPECT_EQ(registry.readString(kKey, "AppPath"), dir + "/");

    // The passed directory dir/./ is normalised to dir/, which equals the stored text, so nothing
    // is written; the stored text itself is compared as it stands.
    EXPECT_FALSE(firstRunSetup(registry, dir + "/./", dir + "/torgal", fake).appPathWritten);
    EXPECT_TRUE(fake.calls.isEmpty());
}

TEST(FirstRun, StepsRunInOrderAndDesktopFailuresAreNotFatal) {
    TempHome home;
    const QString dir = home.file("prog");
    {
        RegistryStore registry;
        FakeDesktop fake(registry);
        const FirstRunResult r = firstRunSetup(registry, dir, dir + "/torgal", fake);
        // Run is written before the desktop steps; the menu entry comes before the shortcut.
        EXPECT_EQ(fake.calls, QStringList({"menu " + dir + "/torgal " + dir + "/ [Run set]",
                                           "shortcut " + dir + "/torgal [Run set]"}));
        EXPECT_TRUE(r.menuEntryMade);
        EXPECT_EQ(r.shortcutPath, "/desk/Торгаль.desktop");
    }
    struct Case {
        bool failMenu, failShortcut;
    };
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
        TempHome h;
        RegistryStore registry;
        FakeDesktop fake(registry);
        fake.failMenu = c.failMenu;
        fake.failShortcut = c.failShortcut;
        // Declared outside so that EXPECT_NO_THROW can assign to it.
        FirstRunResult r;
        EXPECT_NO_THROW(r = firstRunSetup(registry, dir, dir + "/torgal", fake));
        EXPECT_EQ(fake.calls.size(), 2); // a failing menu entry does not skip the shortcut
        EXPECT_EQ(r.menuEntryMade, !c.failMenu);
        EXPECT_EQ(r.menuEntryError, c.failMenu ? "меню недоступно" : "");
        EXPECT_EQ(r.shortcutPath, c.failShortcut ? "" : "/desk/Торгаль.desktop");
        EXPECT_EQ(r.shortcutError, c.failShortcut ? "рабочий стол недоступен" : "");
        // Run stays written even when both desktop steps fail.
        EXPECT_EQ(registry.readDword(kKey, "Run"), 1u);
    }
}

TEST(FirstRun, NoDesktopFolderMeansNoShortcutAndNoError) {
    Machine m;
    struct Case {
        const char* what;
        QByteArray userDirs; // empty: no user-dirs file at all
    };
    const Case cases[] = {
        {"no user-dirs file", {}},
        {"no desktop line", "XDG_DOWNLOAD_DIR=\"$HOME/Загрузки\"\n"},
        {"desktop switched off", "XDG_DESKTOP_DIR=\"$HOME/\"\n"},
        {"named folder missing", "XDG_DESKTOP_DIR=\"$HOME/Нет такой\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(m.userDirs());
        // An empty text stands for a case with no user-dirs file at all.
        if (!c.userDirs.isEmpty())
            writeAll(m.userDirs(), c.userDirs);
        // Removing the registry file left by the previous case makes each case a first run again.
        QFile::remove(m.home.file("xdg-config/torgal/registry.ini"));
        RegistryStore registry;
        XdgDesktopIntegration desktop(m.icon);
        FirstRunResult r;
        EXPECT_NO_THROW(r = firstRunSetup(registry, m.programDir, m.programFile, desktop));
        EXPECT_TRUE(r.firstRun);
        EXPECT_TRUE(r.menuEntryMade);
        EXPECT_TRUE(r.shortcutPath.isEmpty());
        EXPECT_TRUE(r.shortcutError.isEmpty());
        // No .desktop file is dropped anywhere in the user folder as a fallback.
        EXPECT_TRUE(QDir(m.home.file("user")).entryList({"*.desktop"}, QDir::Files).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(m.shortcut()));
    }
}

TEST(FirstRun, FailingMenuEntryIsIgnoredAndTheShortcutIsStillMade) {
    Machine m;
    // A plain file where the applications folder should be makes the menu step fail with an error
    // naming that folder.
    writeAll(m.home.file("xdg-data/applications"), "a file where the menu folder should be");
    RegistryStore registry;
    XdgDesktopIntegration desktop(m.icon);
    const FirstRunResult r = firstRunSetup(registry, m.programDir, m.programFile, desktop);
    EXPECT_TRUE(r.firstRun);
    EXPECT_FALSE(r.menuEntryMade);
    EXPECT_TRUE(r.menuEntryError.contains("applications")) << r.menuEntryError.toStdString();
    EXPECT_EQ(r.shortcutPath, m.shortcut());
    EXPECT_TRUE(readAll(m.shortcut()).startsWith("[Desktop Entry]\n"));
    EXPECT_EQ(registry.readDword(kKey, "Run"), 1u);
}

TEST(FirstRun, EntriesWithoutAnIconWhenThereIsNone) {
    Machine m;
    RegistryStore registry;
    // With the icon missing, both entries leave out the Icon line but keep their other lines.
    XdgDesktopIntegration desktop(m.home.file("no-such-icon.png"));
    firstRunSetup(registry, m.programDir, m.programFile, desktop);
    EXPECT_FALSE(readAll(m.menuEntry()).contains("Icon="));
    EXPECT_FALSE(readAll(m.shortcut()).contains("Icon="));
    EXPECT_TRUE(readAll(m.menuEntry()).contains("Categories=Office;\n"));
}

TEST(XdgUserDirs, ParsesTheDesktopFolder) {
    const QString home = "/home/продавец";
    struct Case {
        QByteArray text;
        QString dir;
    };
    // Blanks around the key, the equals sign and the line end are allowed, an absolute path loses
    // its trailing slash, escaped quotes are unescaped, the last matching line wins, and CRLF line
    // ends are accepted.
    const Case cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", "/home/продавец/Desktop"},
        {"  XDG_DESKTOP_DIR = \"$HOME/Рабочий стол\"  \n", "/home/продавец/Рабочий стол"},
        {"XDG_DESKTOP_DIR=\"/srv/общий стол/\"\n", "/srv/общий стол"},
        {"XDG_DESKTOP_DIR=\"$HOME/Стол \\\"новый\\\"\"\n", "/home/продавец/Стол \"новый\""},
        {"XDG_DESKTOP_DIR=\"$HOME/Old\"\nXDG_DESKTOP_DIR=\"$HOME/New\"\n", "/home/продавец/New"}, // last wins
        {"#XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", ""},
        {"XDG_DESKTOP_DIR=\"$HOME\"\n", ""},          // the home folder: switched off
        {"XDG_DESKTOP_DIR=\"Desktop\"\n", ""},        // relative: not allowed
        {"XDG_DESKTOP_DIR=$HOME/Desktop\n", ""},      // unquoted
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\n", ""},    // quote not closed
        {"XDG_DESKTOP_DIRS=\"$HOME/Desktop\"\n", ""}, // another name
        {"XDG_MUSIC_DIR=\"$HOME/Music\"\r\nXDG_DESKTOP_DIR=\"$HOME/D\"\r\n", "/home/продавец/D"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseXdgUserDir(c.text, "XDG_DESKTOP_DIR", home), c.dir) << c.text.toStdString();
}

TEST(DesktopEntryText, ExecArgumentsAndStringsAreEscaped) {
    struct Case {
        QString argument, exec;
    };
    const Case cases[] = {
        {"/opt/torgal/torgal", "/opt/torgal/torgal"},
        {"/opt/Торгаль/torgal", "/opt/Торгаль/torgal"},
        {"/opt/my shop/torgal", "\"/opt/my shop/torgal\""},
        {"/opt/$x/a\"b", "\"/opt/\\$x/a\\\"b\""},
        {"/opt/a\\b", "\"/opt/a\\\\b\""},
        {"/opt/100%/torgal", "/opt/100%%/torgal"},
        {"/opt/a=b", "\"/opt/a=b\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desktopEntryExecArgument(c.argument), c.exec) << c.argument.toStdString();

    // Backslash, newline and tab are escaped, and a leading blank becomes \s.
    EXPECT_EQ(desktopEntryString("a\\b"), "a\\\\b");
    EXPECT_EQ(desktopEntryString("line\nnext\tx"), "line\\nnext\\tx");
    EXPECT_EQ(desktopEntryString(" lead"), "\\slead");
    // A backslash inside a quoted Exec argument ends up as four.
    EXPECT_EQ(desktopEntryString(desktopEntryExecArgument("/a\\b")), "\"/a\\\\\\\\b\"");
}
