/*
 * Checks RegistryStore, which keeps string and DWORD values under backslash-separated keys in an
 * INI file. Each test first builds a TempHome, which points XDG_CONFIG_HOME into a scratch folder,
 * so every store sees only what that test wrote.
 */
#include "data/errors.h"
#include "data/registry_store.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace torgal;
using torgal::test::readAll;
using torgal::test::TempHome;
using torgal::test::writeAll;

TEST(RegistryStore, LivesUnderXdgConfigHome) {
    TempHome home; // sets XDG_CONFIG_HOME to <home>/xdg-config
    EXPECT_EQ(RegistryStore::defaultPath(), home.file("xdg-config") + "/torgal/registry.ini");

    // The variable is saved and restored by hand. The checks in between are EXPECTs, which do not
    // leave the test, so the restore at the end is always reached.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(RegistryStore::defaultPath(), QDir::homePath() + "/.config/torgal/registry.ini");
    // A relative XDG_CONFIG_HOME gets the same fallback under the home folder as an unset one.
    qputenv("XDG_CONFIG_HOME", "relative/dir"); // not absolute: ignored
    EXPECT_EQ(RegistryStore::defaultPath(), QDir::homePath() + "/.config/torgal/registry.ini");
    qputenv("XDG_CONFIG_HOME", saved);
}

TEST(RegistryStore, ValuesSurviveANewInstanceAndTheFolderIsCreated) {
    TempHome home;
    ASSERT_FALSE(QDir(home.file("xdg-config/torgal")).exists());
    {
        // This first store lives only in this block, so the reads below come from a new instance
        // and therefore from the file.
        RegistryStore reg;
        EXPECT_FALSE(reg.hasValue("\\Software\\Torgal", "Run"));
        reg.writeString("\\Software\\Torgal", "AppPath", home.path() + "/");
        reg.writeDword("\\Software\\Torgal", "Run", 1);
    }
    const RegistryStore reg;
    EXPECT_EQ(reg.path(), home.file("xdg-config/torgal/registry.ini"));
    // Keys match with or without a leading or trailing backslash and in any letter case.
    EXPECT_TRUE(reg.hasValue("Software\\Torgal", "run")); // same key without the leading backslash, any case
    EXPECT_EQ(reg.readDword("SOFTWARE\\TORGAL\\", "Run"), 1u);
    EXPECT_EQ(reg.readString("Software\\Torgal", "AppPath"), home.path() + "/");
    EXPECT_EQ(reg.readString("Software\\Other", "AppPath", "none"), "none");
    // On disk the section loses its leading backslash, lines end in CRLF, and values appear in the
    // order they were written.
    EXPECT_EQ(readAll(reg.path()),
              QByteArray("[Software\\Torgal]\r\nAppPath=") + home.path().toUtf8() + "/\r\nRun=1\r\n");
}

TEST(RegistryStore, DwordRangeAndBadValues) {
    TempHome home;
    RegistryStore reg;
    reg.writeDword("K", "max", 4294967295u);
    EXPECT_EQ(reg.readDword("K", "max"), 4294967295u);
    // The file is written raw to hold values readDword cannot accept: a negative number, one above
    // 4294967295, and text. Each of them, like a missing value, gives the default 7.
    writeAll(reg.path(), "[K]\r\nneg=-1\r\nbig=4294967296\r\ntext=abc\r\n");
    EXPECT_EQ(reg.readDword("K", "neg", 7), 7u);
    EXPECT_EQ(reg.readDword("K", "big", 7), 7u);
    EXPECT_EQ(reg.readDword("K", "text", 7), 7u);
    EXPECT_EQ(reg.readDword("K", "missing", 7), 7u);
}

TEST(RegistryStore, FolderThatCannotBeCreatedIsAFileError) {
    TempHome home;
    // A plain file sits where the folder should be, so the folder cannot be made. The error comes
    // on the write, not when the store is built.
    writeAll(home.file("blocker"), "not a folder");
    RegistryStore reg(home.file("blocker/torgal/registry.ini"));
    EXPECT_THROW(reg.writeString("K", "v", "1"), FileError);
}
