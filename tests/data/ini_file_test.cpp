/*
 * Tests IniFile, which reads and writes Torg.ini-style settings. Section and key names compare
 * without regard to case, values are trimmed, and text is stored in Windows-1251. A write changes
 * only its key's own line, puts a new key after the last key of its section, or appends a new
 * section after one blank line. A failed write throws FileError and leaves the old file as it was.
 * A Batch collects writes and applies them at commit to the file as it is at that moment. Each
 * test writes raw bytes with writeAll, acts through IniFile and compares the whole file with
 * readAll.
 */
#include "data/codec.h"
#include "data/errors.h"
#include "data/ini_file.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <ostream>

using namespace torgal;
using torgal::test::readAll;
using torgal::test::TempHome;
using torgal::test::writeAll;

static void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
// Prints bytes between quotes, with CR and LF escaped and every other byte outside printable ASCII
// shown as \xHH, so differences in line ends or encoding show up in a failure.
static void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << '"';
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '\r')
            *os << "\\r";
        else if (c == '\n')
            *os << "\\n";
        else if (b < 0x20 || b >= 0x7F)
            *os << "\\x"
                << "0123456789ABCDEF"[b >> 4] << "0123456789ABCDEF"[b & 15];
        else
            *os << c;
    }
    *os << '"';
}

namespace {

// u8 turns a UTF-8 literal into a QString; cp encodes one into the Windows-1251 bytes the file
// holds.
QString u8(const char* text) { return QString::fromUtf8(text); }
QByteArray cp(const char* utf8) { return cp1251::encode(QString::fromUtf8(utf8)); }

// A file with everything a hand-edited "Torg.ini" may hold: comments, blank lines, blanks around
// "=", odd spelling of names, Windows-1251 text, and a last line without a line end.
QByteArray richFile() {
    // Every line ends in CRLF except the last, "Password=", which has no line end, so writes must
    // cope with an unterminated last line.
    return "; settings of the point\r\n"
           "[Start]\r\n"
           "Show=1\r\n"
           "\r\n"
           "[ PRINTER ]\r\n"
           "  left =  4  \r\n"
           "Right=1\r\n"
           "Day=" +
           cp("Понедельник") +
           "\r\n"
           "; margins above are in tenths\r\n"
           "\r\n"
           "\r\n"
           "[" +
           cp("Касса") +
           "]\r\n"
           "SumLast=12,50\r\n"
           "[Options]\r\n"
           "Password=";
}

// Replaces the first occurrence of from in a copy of bytes; the EXPECT marks the test failed when
// from is absent.
QByteArray replaced(QByteArray bytes, const QByteArray& from, const QByteArray& to) {
    const qsizetype at = bytes.indexOf(from);
    EXPECT_GE(at, 0) << from.toStdString();
    return bytes.replace(at, from.size(), to);
}

} // namespace

TEST(IniFile, ReadsTrimmedValuesWithoutRegardToCase) {
    TempHome home;
    writeAll(home.file("Torg.ini"), richFile());
    const IniFile ini(home.file("Torg.ini"));
    EXPECT_TRUE(ini.exists());
    // "[ PRINTER ]" with blanks inside the brackets matches "printer", and "  left =  4  " gives
    // "4" once the blanks around the name and the value are dropped.
    EXPECT_EQ(ini.readString("printer", "LEFT"), "4");
    EXPECT_EQ(ini.readString("Printer", "Day"), u8("Понедельник"));
    // Matching without regard to case also holds for Cyrillic section names stored in
    // Windows-1251.
    EXPECT_EQ(ini.readString(u8("КАССА"), "sumlast"), "12,50");
    EXPECT_EQ(ini.readString("Options", "Password", "x"), ""); // present but empty: not the default
    EXPECT_EQ(ini.readString("Options", "Svid", "x"), "x");
    EXPECT_EQ(ini.readString("Nowhere", "Show", "x"), "x");
    EXPECT_EQ(ini.readString("Printer", "; margins above are in tenths", "x"), "x"); // a comment is no key
    EXPECT_TRUE(ini.hasKey("START", "show"));
    EXPECT_FALSE(ini.hasKey("Start", "Hide"));
}

TEST(IniFile, MissingFileGivesDefaultsAndIsNotCreatedByReads) {
    TempHome home;
    const IniFile ini(home.file("Torg.ini"));
    EXPECT_FALSE(ini.exists());
    EXPECT_EQ(ini.readString("Printer", "Day", u8("Понедельник")), u8("Понедельник"));
    EXPECT_EQ(ini.readInteger("AutoSave", "Interval", 2), 2);
    EXPECT_TRUE(ini.readBool("Start", "Show", true));
    EXPECT_FALSE(QFile::exists(home.file("Torg.ini")));
}

TEST(IniFile, RewritingAKeyChangesOnlyItsLine) {
    TempHome home;
    const QString path = home.file("Torg.ini");
    const QByteArray before = richFile();
    const struct {
        const char* section;
        const char* key;
        const char* value;
        QByteArray oldLine, newLine;
    } cases[] = {
        {"printer", "LEFT", "7", "  left =  4  \r\n", "left=7\r\n"},
        {"Printer", "Day", "Вторник", "Day=" + cp("Понедельник"), "Day=" + cp("Вторник")},
        {"Касса", "SUMLAST", "0", "SumLast=12,50", "SumLast=0"},
        {"Options", "Password", "abc", "Password=", "Password=abc"}, // last line keeps having no line end
        {"start", "show", "", "Show=1", "Show="},
    };
    // Each case starts again from richFile and expects a file that differs in one line only. A
    // rewritten line loses its blanks but keeps the spelling of the name already in the file and
    // its own line end.
    for (const auto& c : cases) {
        writeAll(path, before);
        IniFile(path).writeString(u8(c.section), u8(c.key), u8(c.value));
        EXPECT_EQ(readAll(path), replaced(before, c.oldLine, c.newLine)) << c.section << "/" << c.key;
        EXPECT_EQ(IniFile(path).readString(u8(c.section), u8(c.key)), u8(c.value));
    }
}

TEST(IniFile, ALastLineEndingInALoneCrKeepsItsValueWhenKeysAreAdded) {
    TempHome home;
    const QString path = home.file("Torg.ini");
    writeAll(path, "[S]\nK=v\r");
    // The lone CR at the end is a line end, not part of the value.
    EXPECT_EQ(IniFile(path).readString("S", "K"), "v");
    // The file's first line end is LF, so the key and the section added next are written with LF
    // line ends.
    IniFile(path).writeString("S", "L", "1");
    IniFile(path).writeString("A", "B", "2");
    EXPECT_EQ(IniFile(path).readString("S", "K"), "v");
    EXPECT_EQ(readAll(path), "[S]\nK=v\nL=1\n\n[A]\nB=2\n") << "the lone CR becomes the file's LF line end";
}

TEST(IniFile, NewKeyGoesAfterTheLastKeyOfItsSection) {
    TempHome home;
    const QString path = home.file("Torg.ini");
    const QByteArray before = richFile();

    writeAll(path, before);
    IniFile(path).writeString("Printer", "Nulls", "0");
    // After "Day=...", before the comment and the blank lines that lead to the next section.
    EXPECT_EQ(readAll(path),
              replaced(before, "Day=" + cp("Понедельник") + "\r\n", "Day=" + cp("Понедельник") + "\r\nNulls=0\r\n"));

    writeAll(path, before);
    // A key name containing a point is written as it stands.
    IniFile(path).writeString("Options", "I.P", "X");
    EXPECT_EQ(readAll(path), before + "\r\nI.P=X\r\n"); // the unterminated last line gets its line end

    // An empty section gets its first key right after its header, before the next section begins.
    writeAll(path, "[Empty]\r\n[Next]\r\nA=1\r\n");
    IniFile(path).writeString("empty", "Key", "v");
    EXPECT_EQ(readAll(path), "[Empty]\r\nKey=v\r\n[Next]\r\nA=1\r\n");
}

TEST(IniFile, NewSectionGoesToTheEndAfterOneBlankLine) {
    TempHome home;
    const QString path = home.file("Torg.ini");
    const struct {
        QByteArray before, after;
    } cases[] = {
        {"", "[Service]\r\nColor1=5\r\n"},
        {"[A]\r\nx=1\r\n", "[A]\r\nx=1\r\n\r\n[Service]\r\nColor1=5\r\n"},
        {"[A]\r\nx=1", "[A]\r\nx=1\r\n\r\n[Service]\r\nColor1=5\r\n"},
        {"[A]\r\nx=1\r\n\r\n", "[A]\r\nx=1\r\n\r\n[Service]\r\nColor1=5\r\n"},
        {"; only a comment\r\n", "; only a comment\r\n\r\n[Service]\r\nColor1=5\r\n"},
    };
    // An empty file gets the section with no blank line before it. Otherwise exactly one blank
    // line separates the new section from the text before it, counting a blank line already at the
    // end, and an unterminated last line first gets its CRLF.
    for (const auto& c : cases) {
        writeAll(path, c.before);
        IniFile(path).writeInteger("Service", "Color1", 5);
        EXPECT_EQ(readAll(path), c.after) << c.before.toStdString();
    }
}

TEST(IniFile, FirstWriteCreatesTheFileInWindowsCyrillicWithCrLf) {
    TempHome home;
    const QString path = home.file("Torg.ini");
    IniFile ini(path);
    ini.writeString("Printer", "Day", u8("Понедельник"));
    ini.writeString("Printer", "Left", "4");
    ini.writeString(u8("Касса"), u8("Остаток"), u8("ёж"));
    // The expected bytes are the Windows-1251 encoding of the written texts, with CRLF line ends
    // and one blank line between the two sections.
    EXPECT_EQ(readAll(path), "[Printer]\r\nDay=\xCF\xEE\xED\xE5\xE4\xE5\xEB\xFC\xED\xE8\xEA\r\nLeft=4\r\n\r\n"
                             "[\xCA\xE0\xF1\xF1\xE0]\r\n\xCE\xF1\xF2\xE0\xF2\xEE\xEA=\xB8\xE6\r\n");
    // Lower- and upper-case Cyrillic spellings match the names as they were written.
    EXPECT_EQ(ini.readString(u8("касса"), u8("ОСТАТОК")), u8("ёж"));
}

TEST(IniFile, LfOnlyFilesAreReadAndKeepTheirLineEnds) {
    TempHome home;
    const QString path = home.file("Torg.ini");
    writeAll(path, "[A]\nx = 1\n[B]\ny=2\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readString("A", "x"), "1");
    ini.writeString("A", "z", "3");
    ini.writeString("C", "w", "4");
    // Added lines take the file's LF line ends, and "x = 1" keeps its blanks because existing
    // lines are not rewritten.
    EXPECT_EQ(readAll(path), "[A]\nx = 1\nz=3\n[B]\ny=2\n\n[C]\nw=4\n");
}

// Only the first of repeated sections ("[A]" and "[a]" match) and the first of repeated keys are
// read, so y in the second section is not seen and a write changes only the first x.
TEST(IniFile, RepeatedSectionsAndKeys_TheFirstWins) {
    TempHome home;
    const QString path = home.file("Torg.ini");
    writeAll(path, "[A]\r\nx=1\r\nx=2\r\n[a]\r\nx=3\r\ny=4\r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readString("A", "x"), "1");
    EXPECT_EQ(ini.readString("A", "y", "none"), "none");
    ini.writeString("a", "X", "9");
    EXPECT_EQ(readAll(path), "[A]\r\nx=9\r\nx=2\r\n[a]\r\nx=3\r\ny=4\r\n");
}

TEST(IniFile, ReadStringReturnsAtMost2047Characters) {
    TempHome home;
    IniFile ini(home.file("Torg.ini"));
    const QString longText(3000, QChar(u'ж'));
    ini.writeString("PlistOpt", "titabout0", longText);
    // All 3000 characters are stored, one byte each in Windows-1251, as the file size shows; only
    // reading is capped.
    EXPECT_EQ(readAll(ini.path()).size(), QByteArray("[PlistOpt]\r\ntitabout0=\r\n").size() + 3000);
    EXPECT_EQ(ini.readString("PlistOpt", "titabout0"), longText.left(2047));
    const QString exact(2047, QChar(u'a'));
    ini.writeString("PlistOpt", "titabout1", exact);
    EXPECT_EQ(ini.readString("PlistOpt", "titabout1"), exact);
}

TEST(IniFile, LineBreaksInsideAValueCannotSplitTheLine) {
    TempHome home;
    IniFile ini(home.file("Torg.ini"));
    ini.writeString("A", "x", "one\r\ntwo\nthree");
    ini.writeString("A", "y", "1");
    // Each CR and each LF in a written value becomes a blank, so "\r\n" gives two blanks and the
    // next key stays on its own line.
    EXPECT_EQ(ini.readString("A", "x"), "one  two three");
    EXPECT_EQ(ini.readString("A", "y"), "1");
}

TEST(IniFile, TypedReadsFallBackToTheirDefaults) {
    TempHome home;
    const QString path = home.file("Torg.ini");
    const struct {
        const char* text;
        int integer;        // default 7
        bool boolean;       // default true
        long double number; // default 1,5
        QDate date;         // default 01.01.2001
    } cases[] = {
        {"12", 12, true, 12, QDate(2001, 1, 1)},          {"0", 0, false, 0, QDate(2001, 1, 1)},
        {"-3", -3, true, -3, QDate(2001, 1, 1)},          {"abc", 7, true, 1.5L, QDate(2001, 1, 1)},
        {"", 7, true, 1.5L, QDate(2001, 1, 1)},           {"5,0", 7, true, 5, QDate(2001, 1, 1)},
        {"12,5", 7, true, 12.5L, QDate(2001, 1, 1)},      {"12.5", 7, true, 1.5L, QDate(2001, 1, 1)},
        {"3000000000", 7, true, 3e9L, QDate(2001, 1, 1)}, // beyond 32 bits: not an integer here
        {"05.03.2024", 7, true, 1.5L, QDate(2024, 3, 5)}, {"31.02.2024", 7, true, 1.5L, QDate(2001, 1, 1)},
    };
    // readInteger takes only whole numbers that fit 32 bits, readBool gives false for "0",
    // readFloat needs a decimal comma ("12.5" falls back to its default), and readDate needs a
    // real date.
    for (const auto& c : cases) {
        writeAll(path, QByteArray("[S]\r\nk=") + c.text + "\r\n");
        const IniFile ini(path);
        EXPECT_EQ(ini.readInteger("S", "k", 7), c.integer) << c.text;
        EXPECT_EQ(ini.readBool("S", "k", true), c.boolean) << c.text;
        EXPECT_EQ(ini.readFloat("S", "k", 1.5L), c.number) << c.text;
        EXPECT_EQ(ini.readDate("S", "k", QDate(2001, 1, 1)), c.date) << c.text;
    }
    writeAll(path, "[S]\r\nk=abc\r\n");
    // With a default of false, unreadable text and a missing key both give false, so the true seen
    // above for "abc" was the default.
    EXPECT_FALSE(IniFile(path).readBool("S", "k", false));
    EXPECT_FALSE(IniFile(path).readBool("S", "missing", false));
}

TEST(IniFile, TypedWritesUseTheFixedTextForms) {
    TempHome home;
    IniFile ini(home.file("Torg.ini"));
    ini.writeBool("S", "on", true);
    ini.writeBool("S", "off", false);
    ini.writeFloat("S", "f", 12.5L);
    ini.writeFloat("S", "g", 3 * 1.15L);
    ini.writeDate("S", "d", QDate(2024, 3, 5));
    ini.writeInteger("S", "i", -42);
    ini.writeColor("S", "c", -2147483633);
    ini.writeColor("S", "w", 16777215);
    // writeBool writes 1 or 0, writeFloat writes the general form with a comma (3*1.15 as 3,45),
    // writeDate writes dd.mm.yyyy, and writeColor writes the signed integer as given.
    EXPECT_EQ(readAll(ini.path()), "[S]\r\non=1\r\noff=0\r\nf=12,5\r\ng=3,45\r\nd=05.03.2024\r\ni=-42\r\n"
                                   "c=-2147483633\r\nw=16777215\r\n");
    EXPECT_TRUE(ini.readBool("S", "on", false));
    EXPECT_FALSE(ini.readBool("S", "off", true));
    EXPECT_EQ(ini.readFloat("S", "f", 0), 12.5L);
    EXPECT_EQ(ini.readDate("S", "d", {}), QDate(2024, 3, 5));
    EXPECT_EQ(ini.readColor("S", "c", 0), -2147483633);
    EXPECT_EQ(ini.readColor("S", "w", 0), 16777215);
}

TEST(IniFile, BatchGivesTheSameFileAsSingleWrites) {
    TempHome home;
    const QString one = home.file("one.ini"), many = home.file("many.ini");
    writeAll(one, richFile());
    writeAll(many, richFile());

    // Taking IniWriter lets the same calls go to a single IniFile and to a Batch, including a
    // second write of Color1 and a section name in another letter case.
    auto writeAllKeys = [](IniWriter& w) {
        w.writeString("Service", "Color1", "16776960");
        w.writeString("Printer", "Left", "9");
        w.writeInteger("Service", "Color2", 65280);
        w.writeBool("printer", "Nulls", false);
        w.writeString("Service", "Color1", "1"); // written twice: the last value stays, first position
        w.writeDate("Waybill", "Waybill Date", QDate(2024, 3, 5));
    };
    IniFile single(one);
    writeAllKeys(single);

    IniFile::Batch batch = IniFile(many).batch();
    writeAllKeys(batch);
    EXPECT_EQ(readAll(many), richFile()) << "nothing is written before commit";
    batch.commit();

    // The committed batch gives the same bytes as the single writes: new sections in the order
    // first written, each after one blank line, and the repeated key once with its last value.
    EXPECT_EQ(readAll(many), readAll(one));
    const QByteArray tail =
        "\r\n\r\n[Service]\r\nColor1=1\r\nColor2=65280\r\n\r\n[Waybill]\r\nWaybill Date=05.03.2024\r\n";
    EXPECT_TRUE(readAll(many).endsWith(tail)) << readAll(many).toStdString();
}

TEST(IniFile, BatchReadsTheFileAtCommit) {
    TempHome home;
    const QString path = home.file("Torg.ini");
    IniFile ini(path);
    IniFile::Batch batch = ini.batch();
    batch.writeString("A", "x", "1");
    // Because the batch reads the file only at commit, y written in the meantime survives and x is
    // added after it.
    ini.writeString("A", "y", "2"); // someone writes between the batch's start and its commit
    batch.commit();
    EXPECT_EQ(readAll(path), "[A]\r\ny=2\r\nx=1\r\n");
}

TEST(IniFile, FailingWritesThrowAndLeaveTheOldFile) {
    TempHome home;
    // Read-only folder.
    const QString dir = home.file("ro");
    QDir().mkpath(dir);
    const QString path = dir + "/Torg.ini";
    writeAll(path, richFile());
    // Without write permission on the folder, no replacement file can be created beside Torg.ini.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser);
    try {
        IniFile(path).writeString("Printer", "Left", "7");
        ADD_FAILURE() << "no error for a read-only folder";
    } catch (const FileError& e) {
        // The message must name the file and begin with the fixed prefix.
        EXPECT_TRUE(e.text().contains(path)) << e.text().toStdString();
        EXPECT_TRUE(e.text().startsWith(u8("Не удалось записать файл"))) << e.text().toStdString();
    }
    IniFile::Batch batch = IniFile(path).batch();
    batch.writeString("A", "x", "1");
    EXPECT_THROW(batch.commit(), FileError);
    // Write permission on the folder comes back before the file checks and the rest of the test.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(readAll(path), richFile());
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"Torg.ini"}) << "no temporary file left";

    // Read-only file in a writable folder.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser);
    // With the folder writable but the file read-only, the write is still refused.
    EXPECT_THROW(IniFile(path).writeString("Printer", "Left", "7"), FileError);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(readAll(path), richFile());

    // Missing folder: not created.
    const QString lost = home.file("missing/Torg.ini");
    EXPECT_THROW(IniFile(lost).writeString("A", "x", "1"), FileError);
    // A failed write does not create a missing folder.
    EXPECT_FALSE(QDir(home.file("missing")).exists());
}

TEST(IniFile, WriteReplacesTheFileWithoutTemporaryLeftovers) {
    TempHome home;
    const QString dir = home.file("base");
    QDir().mkpath(dir);
    IniFile ini(dir + "/Torg.ini");
    for (int i = 0; i < 5; ++i)
        ini.writeInteger("Cash", "PolNew", i);
    EXPECT_EQ(ini.readInteger("Cash", "PolNew", -1), 4);
    // Five writes in a row leave only Torg.ini in the folder, and the last value, 4, reads back.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"Torg.ini"});
}
