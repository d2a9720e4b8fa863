#include "data/errors.h"
#include "data/guarded.h"
#include "data/locations.h"
#include "support/scripted_dialogs.h"
#include "support/temp_home.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace torgal;

TEST(Locations, ProgramDirComesFromTorgalHomeAndBaseFollowsUntilChosen) {
    test::TempHome home;
    Locations loc;
    EXPECT_EQ(loc.programDir(), QDir(home.path()).absolutePath());
    EXPECT_EQ(loc.baseDir(), loc.programDir());
    EXPECT_EQ(loc.programIni(), loc.baseIni());
    EXPECT_TRUE(loc.baseName().isEmpty());

    QDir(home.path()).mkpath("shop2");
    loc.setBase(QString::fromUtf8("Магазин №2"), home.file("shop2"));
    EXPECT_EQ(loc.baseDir(), home.file("shop2"));
    EXPECT_EQ(loc.baseIni(), home.file("shop2/Torg.ini"));
    EXPECT_EQ(loc.programIni(), home.file("Torg.ini"));

    loc.clearBase();
    EXPECT_EQ(loc.baseDir(), loc.programDir());
}

TEST(Locations, FilesAreMatchedWithoutRegardToCase) {
    test::TempHome home;
    test::writeAll(home.file("1.dbf"), "x");
    test::writeAll(home.file("torg.INI"), "y");
    Locations loc;
    EXPECT_EQ(loc.baseFile("1.DBF"), home.file("1.dbf"));
    EXPECT_EQ(loc.programIni(), home.file("torg.INI"));
    // A file that does not exist keeps the name as the program spells it.
    EXPECT_EQ(loc.baseFile("spr6.DBF"), home.file("spr6.DBF"));
}

TEST(Guarded, ReportsTheErrorTextAndEndsOnlyTheOperation) {
    test::ScriptedDialogs dialogs;
    bool after = false;
    const bool ok = guarded(dialogs, [&] {
        throw ConversionError(QString::fromUtf8("'abc' не является числом"));
        after = true;
    });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(after);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].kind, test::ShownDialog::Error);
    EXPECT_EQ(dialogs.lastText(), QString::fromUtf8("'abc' не является числом"));

    EXPECT_TRUE(guarded(dialogs, [] {}));
    EXPECT_EQ(dialogs.shown().size(), 1);

    EXPECT_FALSE(guarded(dialogs, [] { throw std::runtime_error("disk full"); }));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("disk full"));
}
