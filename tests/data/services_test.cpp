/*
 * Checks Locations and guarded. Locations finds the program folder and an optional chosen base
 * folder, and resolves file names inside them. guarded runs an operation and turns any exception
 * into one error dialog. The environment is set per case with TempHome and ScopedEnv, and a
 * RegistryStore supplies the stored AppPath that Locations consults.
 */
#include "data/errors.h"
#include "data/guarded.h"
#include "data/locations.h"
#include "data/registry_store.h"
#include "support/scripted_dialogs.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace torgal;

TEST(Locations, ProgramDirComesFromTorgalHomeAndBaseFollowsUntilChosen) {
    test::TempHome home;
    Locations loc;
    EXPECT_EQ(loc.programDir(), QDir(home.path()).absolutePath());
    // With no base chosen, the base folder and its ini are the program's own.
    EXPECT_EQ(loc.baseDir(), loc.programDir());
    EXPECT_EQ(loc.programIni(), loc.baseIni());
    EXPECT_TRUE(loc.baseName().isEmpty());

    QDir(home.path()).mkpath("shop2");
    // Choosing a base moves only the base paths, and programIni stays in the program folder.
    // clearBase returns the base to the program folder.
    loc.setBase(QString::fromUtf8("Магазин №2"), home.file("shop2"));
    EXPECT_EQ(loc.baseDir(), home.file("shop2"));
    EXPECT_EQ(loc.baseIni(), home.file("shop2/Torg.ini"));
    EXPECT_EQ(loc.programIni(), home.file("Torg.ini"));

    loc.clearBase();
    EXPECT_EQ(loc.baseDir(), loc.programDir());
}

TEST(Locations, ProgramDirIsTorgalHomeElseTheStoredAppPathElseTheUsersDataFolder) {
    test::TempHome home;
    QDir(home.path()).mkpath("stored");
    QDir(home.path()).mkpath("own");
    const QString null;
    struct Case {
        const char* what;
        QString torgalHome, appPath, dataHome; // null: unset
        QString expected;
    };
    // The cases set the order of precedence. TORGAL_HOME comes first. Next is a stored AppPath
    // whose folder exists, with or without the trailing slash. Then an absolute XDG_DATA_HOME plus
    // "torgal", and last HOME plus ".local/share/torgal".
    const Case cases[] = {
        {"TORGAL_HOME wins", home.file("own"), home.file("stored") + "/", home.file("xdg-data"), home.file("own")},
        {"stored AppPath", null, home.file("stored") + "/", home.file("xdg-data"), home.file("stored")},
        {"stored AppPath without the slash", null, home.file("stored"), home.file("xdg-data"), home.file("stored")},
        {"AppPath of a removed folder", null, home.file("gone") + "/", home.file("xdg-data"),
         home.file("xdg-data/torgal")},
        {"nothing stored", null, null, home.file("xdg-data"), home.file("xdg-data/torgal")},
        {"relative XDG_DATA_HOME", null, null, "relative/data", home.file("user/.local/share/torgal")},
        {"no XDG_DATA_HOME", null, null, null, home.file("user/.local/share/torgal")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // HOME points inside the temp home so the last fallback can be predicted. A null value in
        // a case unsets its variable.
        test::ScopedEnv homeVar("HOME", home.file("user"));
        test::ScopedEnv torgalHome("TORGAL_HOME", c.torgalHome);
        test::ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        RegistryStore registry;
        // The registry file is removed first so that an AppPath stored by an earlier case cannot
        // leak into this one.
        QFile::remove(registry.path());
        if (!c.appPath.isNull())
            registry.writeString("\\Software\\Torgal", "AppPath", c.appPath);
        EXPECT_EQ(Locations::defaultProgramDir(), c.expected);
        // The static lookup and a freshly built instance must agree.
        EXPECT_EQ(Locations().programDir(), c.expected);
    }
}

TEST(Locations, FilesAreMatchedWithoutRegardToCase) {
    test::TempHome home;
    test::writeAll(home.file("1.dbf"), "x");
    test::writeAll(home.file("torg.INI"), "y");
    Locations loc;
    // An existing file matches whatever the letter case of either spelling, and the name comes
    // back as it is on disk.
    EXPECT_EQ(loc.baseFile("1.DBF"), home.file("1.dbf"));
    EXPECT_EQ(loc.programIni(), home.file("torg.INI"));
    // A file that does not exist keeps the name as the program spells it.
    EXPECT_EQ(loc.baseFile("spr6.DBF"), home.file("spr6.DBF"));
}

TEST(Guarded, ReportsTheErrorTextAndEndsOnlyTheOperation) {
    test::ScriptedDialogs dialogs;
    bool after = false;
    // The throw ends the lambda, so after stays false. guarded returns false and shows exactly one
    // Error dialog carrying the exception's text.
    const bool ok = guarded(dialogs, [&] {
        throw ConversionError(QString::fromUtf8("'abc' не является числом"));
        after = true;
    });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(after);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].kind, test::ShownDialog::Error);
    EXPECT_EQ(dialogs.lastText(), QString::fromUtf8("'abc' не является числом"));

    // A lambda that returns normally gives true and adds no dialog.
    EXPECT_TRUE(guarded(dialogs, [] {}));
    EXPECT_EQ(dialogs.shown().size(), 1);

    // A standard exception that is not one of the program's own error types is reported too, with
    // its what() text.
    EXPECT_FALSE(guarded(dialogs, [] { throw std::runtime_error("disk full"); }));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("disk full"));
}
