/*
 * Checks the password module against the program's settings file. A typed password is turned into
 * a salted argon2id string that only the exact same text verifies. A stored value not in that form
 * is an older clear-text password and is compared character for character. An empty stored value
 * means no password. upgrade and change write to the Options/Password key of an existing program
 * file and never create one.
 */
#include "sheet/password.h"

#include "data/ini_file.h"
#include "data/locations.h"
#include "support/temp_home.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace torgal;
using namespace torgal::test;

namespace {
// Reads the raw Options/Password value straight from the file, past the password module, so the
// checks see exactly what was written.
QString storedIn(const Locations& loc) { return IniFile(loc.programIni()).readString("Options", "Password"); }
} // namespace

TEST(Password, HashIsAnArgon2StringThatVerifiesOnlyTheSameText) {
    const QString h = password::hash(QStringLiteral("Ёлка-2"));
    EXPECT_TRUE(h.startsWith("$argon2id$")) << h.toStdString();
    EXPECT_FALSE(h.contains(QStringLiteral("Ёлка")));
    // Two hashes of one text differ because each call draws a fresh salt, so a hash can only be
    // checked through verify and never by equality.
    EXPECT_NE(password::hash(QStringLiteral("Ёлка-2")), h) << "salted";
    EXPECT_FALSE(password::isLegacy(h));

    EXPECT_TRUE(password::verify(h, QStringLiteral("Ёлка-2")));
    // Each near miss must fail: a lower-case first letter, a trailing space, Е in place of Ё, and
    // the empty entry. Verification neither folds case nor trims.
    for (const char* wrong : {"ёлка-2", "Ёлка-2 ", "Елка-2", ""})
        EXPECT_FALSE(password::verify(h, QString::fromUtf8(wrong))) << wrong;
    // A truncated hash is refused outright rather than being read as a clear-text password that
    // matches nothing.
    EXPECT_FALSE(password::verify(h.left(h.size() - 4), QStringLiteral("Ёлка-2"))) << "a damaged hash opens nothing";
}

TEST(Password, ClearTextValuesOfOlderVersionsCompareExactly) {
    const struct {
        const char* stored;
        const char* typed;
        bool passes;
    } cases[] = {
        {"", "", true},     // no password
        {"", "abc", false}, // with no password only the empty entry passes
        {"abc", "abc", true},
        {"abc", "ABC", false},
        {"abc", "", false},
        {"Пароль", "Пароль", true},
        {"Пароль", "пароль", false},
        {"$argon", "$argon", true}, // not a hash of ours: clear text
    };
    // "$argon" passes only when typed as it stands, because a value that merely starts like a hash
    // is still compared as clear text.
    for (const auto& c : cases)
        EXPECT_EQ(password::verify(QString::fromUtf8(c.stored), QString::fromUtf8(c.typed)), c.passes)
            << c.stored << " / " << c.typed;

    // isLegacy marks a non-empty value that is not a full argon2id string; an empty value means no
    // password and needs no upgrade.
    EXPECT_FALSE(password::isLegacy(""));
    EXPECT_TRUE(password::isLegacy("abc"));
    EXPECT_TRUE(password::isLegacy("$argon"));
    EXPECT_FALSE(password::isLegacy("$argon2id$v=19$m=65536,t=2,p=1$x$y"));
}

TEST(Password, UpgradeReplacesTheClearTextInAnExistingFileOnly) {
    TempHome home;
    Locations loc(home.path());
    IniFile(loc.programIni()).writeString("Options", "Password", "abc");
    // A second key in the same section shows that upgrade rewrites only the Password entry and
    // keeps the others.
    IniFile(loc.programIni()).writeString("Options", "I.P", QStringLiteral("Иванов"));
    EXPECT_EQ(password::readStored(loc), "abc");
    password::upgrade(loc, "abc");
    const QString stored = storedIn(loc);
    EXPECT_TRUE(stored.startsWith("$argon2"));
    EXPECT_TRUE(password::verify(stored, "abc"));
    // Looks at the raw file text, so the old clear value must be gone and not merely hidden by the
    // hash.
    EXPECT_FALSE(readAll(loc.programIni()).contains("=abc"));
    EXPECT_EQ(IniFile(loc.programIni()).readString("Options", "I.P"), QStringLiteral("Иванов"));

    TempHome empty;
    Locations none(empty.path());
    password::upgrade(none, "abc");
    EXPECT_FALSE(QFile::exists(none.programIni()));
}

TEST(Password, ChangeStoresTheHashAndAnEmptyTextRemovesThePassword) {
    TempHome home;
    Locations loc(home.path());
    // The file is written by hand with CRLF line ends, as an older version would have left it.
    writeAll(loc.programIni(), "[Options]\r\nPassword=old\r\n");

    const QString now = password::change(loc, QStringLiteral("новый"));
    EXPECT_TRUE(password::verify(now, QStringLiteral("новый")));
    EXPECT_EQ(storedIn(loc), now);
    EXPECT_FALSE(now.contains(QStringLiteral("новый")));

    // An empty text returns and stores an empty value, and verify then accepts only the empty
    // entry.
    EXPECT_EQ(password::change(loc, ""), "");
    EXPECT_EQ(storedIn(loc), "") << "no password";
    EXPECT_TRUE(password::verify(storedIn(loc), ""));

    // Without the program file the new password is not stored (and no file is made).
    TempHome bare;
    Locations noFile(bare.path());
    // change still returns a usable hash when there is no file to hold it.
    const QString kept = password::change(noFile, "x");
    EXPECT_TRUE(password::verify(kept, "x"));
    EXPECT_FALSE(QFile::exists(noFile.programIni()));
    EXPECT_EQ(password::readStored(noFile), "");
}
