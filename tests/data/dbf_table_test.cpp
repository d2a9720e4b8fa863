/*
 * Tests DbfTable against files built byte by byte with DbfBuilder or made by DbfTable::create.
 * Reading covers dBase III/IV, FoxPro and level-7 headers, cp1251 text, numeric, date, logical,
 * memo and binary fields, deleted records skipped by the cursor, and names matched without regard
 * to case. Writing covers exact header bytes on create, right-justified numbers with decimal
 * rounding, byte-exact rewrites of untouched fields, and restructuring. Edits stay in memory until
 * flush or close: a table destroyed without them leaves the file as it was. A failed write, a
 * broken file or a read-only mark leaves the old file and its mode untouched, with no temporary
 * file left in the folder.
 */
#include "data/dbf_table.h"

#include "data/codec.h"
#include "data/errors.h"
#include "support/dbf_builder.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <charconv>
#include <csignal>
#include <cstring>
#include <ostream>
#include <random>
#include <sys/resource.h>
#include <typeinfo>

// Readable failure output for texts.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace torgal {
namespace {

using test::DbfBuilder;
using test::readAll;
using test::TempHome;
using test::writeAll;

QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

// Each byte passes through quint8 before shifting, so bytes above 0x7F add their value and never
// sign-extend.
quint32 le32(const QByteArray& b, int at) {
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16 |
           quint32(quint8(b[at + 3])) << 24;
}
// Used for the header length (bytes 8–9) and the record length (bytes 10–11).
int le16(const QByteArray& b, int at) { return quint8(b[at]) | quint8(b[at + 1]) << 8; }

// Field bytes of record `rec` (0-based) as stored on disk.
QByteArray fieldBytes(const QByteArray& file, int rec, int offset, int width) {
    // Record rec begins at header + rec * recLen. offset counts the deletion byte, so a record's
    // first field sits at offset 1.
    const int header = le16(file, 8);
    const int recLen = le16(file, 10);
    return file.mid(header + rec * recLen + offset, width);
}

// Hidden files are listed too, so a leftover temporary file fails the comparison even if its name
// starts with a dot; sorting by name keeps lists comparable.
QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

// Only an exception of type E is caught; any other kind propagates out of the test.
template <class E, class F> QString errorText(F&& f) {
    try {
        f();
    } catch (const E& e) {
        return e.text();
    }
    // With no exception the result is empty, so the caller's contains() checks fail as well.
    ADD_FAILURE() << "no exception";
    return {};
}

// A dBase III table with cp1251 text and a deleted record in the middle.
DbfBuilder goodsTable() {
    DbfBuilder b;
    // Record length 1 + 5 + 12 + 8 = 26.
    b.fields = {{"KOD", 'N', 5}, {"NAIM", 'C', 12}, {"PRICE", 'N', 8, 2}};
    b.record({"1", "Молоко", "12.50"});
    // The second argument is the deletion byte; '*' hides this record from the cursor.
    b.record({"2", "Удалённый", "1.00"}, '*');
    b.record({"3", "Хлеб белый", "3,75"});
    return b;
}

// --- reading ----------------------------------------------------------------------------------

TEST(DbfRead, Dbase3TextDecodedAndDeletedRecordSkipped) {
    TempHome home;
    writeAll(home.file("GOODS.DBF"), goodsTable().build());
    DbfTable t;
    t.open(home.path(), "goods");
    // Three records are stored, but the deleted one is not counted.
    ASSERT_EQ(t.recordCount(), 2);
    ASSERT_EQ(t.fieldCount(), 3);
    EXPECT_EQ(t.fieldDefs()[2], (FieldDef{"PRICE", FieldType::Numeric, 8, 2}));
    EXPECT_FALSE(t.eof());
    EXPECT_EQ(t.asInteger("KOD"), 1);
    EXPECT_EQ(t.asString("NAIM"), u"Молоко");
    EXPECT_EQ(t.asFloat("PRICE"), 12.5L);
    // A numeric read as text loses trailing zeros and uses a comma: "12.50" gives "12,5".
    EXPECT_EQ(t.asString("PRICE"), u"12,5");
    t.next();
    EXPECT_EQ(t.asInteger("KOD"), 3);
    EXPECT_EQ(t.asString("NAIM"), u"Хлеб белый");
    EXPECT_EQ(t.asFloat("PRICE"), 3.75L); // written with a comma by some programs
    t.next();
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.asInteger("KOD"), 3) << "the last record stays current after moving past it";
}

TEST(DbfRead, VersionBytesWithClassicDescriptors) {
    // Every version byte here is read with classic 32-byte descriptors.
    for (unsigned char version : {0x03, 0x83, 0x8B, 0x30, 0xF5, 0x43}) {
        SCOPED_TRACE(int(version));
        TempHome home;
        DbfBuilder b = goodsTable();
        b.version = version;
        // ldid is the language driver byte of the header.
        b.ldid = 0x26;
        writeAll(home.file("T.DBF"), b.build());
        DbfTable t;
        t.open(home.path(), "T");
        ASSERT_EQ(t.recordCount(), 2);
        // last() lands on the third stored record; the deleted one is not counted.
        t.last();
        EXPECT_EQ(t.asString("naim"), u"Хлеб белый");
        EXPECT_EQ(t.asFloat("price"), 3.75L);
    }
}

TEST(DbfRead, FoxProIntegerIsLittleEndian) {
    TempHome home;
    DbfBuilder b;
    b.version = 0x30;
    b.fields = {{"N", 'I', 4}};
    // A raw record is the deletion byte followed by the field bytes; "feffffff" must read as -2.
    b.rawRecord(QByteArray(" ") + hex("feffffff"));
    writeAll(home.file("F.DBF"), b.build());
    DbfTable t;
    t.open(home.path(), "F");
    EXPECT_EQ(t.asInteger("N"), -2);
}

TEST(DbfRead, MemoFieldGivesItsBlockNumber) {
    TempHome home;
    DbfBuilder b;
    b.version = 0x83;
    b.fields = {{"NAME", 'C', 4}, {"NOTES", 'M', 10}};
    // The memo holds its block number as right-aligned text; the second record's memo is blank.
    b.record({"a", "        17"}).record({"b", ""});
    writeAll(home.file("M.DBF"), b.build());
    DbfTable t;
    t.open(home.path(), "M");
    EXPECT_EQ(t.fieldDefs()[1].type, FieldType::Memo);
    EXPECT_EQ(t.asString("NOTES"), u"17");
    EXPECT_EQ(t.asInteger("NOTES"), 17);
    // Memo fields cannot be written.
    EXPECT_THROW(t.setField("NOTES", 5), TableError);
    t.setField("NAME", "c");
    t.close();
    // NOTES starts at offset 5 (deletion byte plus NAME's width 4); writing NAME and closing must
    // keep its bytes exactly.
    EXPECT_EQ(fieldBytes(readAll(home.file("M.DBF")), 0, 5, 10), QByteArray("        17"));
}

TEST(DbfRead, RecordsStartAtTheHeaderLength) {
    // Descriptors end at 0x0D or at the header's end; whatever follows the terminator inside
    // the header (FoxPro's backlink, level-7 properties) is skipped and kept.
    const QByteArray plain = goodsTable().build();
    // Both variants move where records begin, so the reader must use the header length and not the
    // end of the descriptors.
    const int headerLen = le16(plain, 8);
    QByteArray padded = plain;
    // 263 filler bytes after the header, with bytes 8–9 raised by 263 to match.
    padded.insert(headerLen, QByteArray(263, '\x07'));
    padded[8] = char((headerLen + 263) & 0xFF);
    padded[9] = char((headerLen + 263) >> 8);
    QByteArray unterminated = plain;
    // The last header byte, the 0x0D terminator, is removed, and the header length is lowered by
    // one, so the descriptors end at the header's end.
    unterminated.remove(headerLen - 1, 1);
    unterminated[8] = char(headerLen - 1);
    for (const QByteArray& bytes : {padded, unterminated}) {
        TempHome home;
        writeAll(home.file("G.DBF"), bytes);
        {
            DbfTable t;
            t.open(home.path(), "G");
            ASSERT_EQ(t.recordCount(), 2);
            EXPECT_EQ(t.asString("NAIM"), u"Молоко");
            t.last();
            EXPECT_EQ(t.asFloat("PRICE"), 3.75L);
            // Writing a field and closing rewrites the file, so the header bytes must survive the
            // rewrite.
            t.setField("KOD", 4);
            t.close();
        }
        const QByteArray f = readAll(home.file("G.DBF"));
        const int len = le16(bytes, 8);
        // Bytes 0–7 hold version, date and count; the date is renewed on writing, so the
        // comparison starts at byte 8.
        EXPECT_EQ(f.mid(8, len - 8), bytes.mid(8, len - 8));
        // KOD of the second record, right-justified to width 5.
        EXPECT_EQ(fieldBytes(f, 1, 1, 5), QByteArray("    4"));
    }
}

TEST(DbfRead, CyrillicFieldNamesMatchWithoutCase) {
    TempHome home;
    DbfBuilder b;
    // The name is stored as cp1251 bytes but reported as a QString.
    b.fields = {{cp1251::encode(u"ЦЕНА").toStdString(), 'N', 6, 2}, {"Kod", 'N', 3}};
    b.record({"1.25", "7"});
    writeAll(home.file("C.DBF"), b.build());
    DbfTable t;
    t.open(home.path(), "C");
    EXPECT_EQ(t.fieldDefs()[0].name, u"ЦЕНА");
    // Case is ignored for Cyrillic letters too, through the char*, char16_t, QLatin1String and
    // QString overloads.
    EXPECT_EQ(t.asFloat("цена"), 1.25L);
    EXPECT_EQ(t.asFloat(u"Цена"), 1.25L);
    EXPECT_EQ(t.asInteger(QLatin1String("kOD")), 7);
    EXPECT_EQ(t.asInteger(QStringLiteral("KOD")), 7);
    // A prefix of a name is no match.
    EXPECT_EQ(t.fieldIndex("ЦЕН"), -1);
    EXPECT_EQ(t.fieldIndex("KO"), -1);
}

// dBase 7: 48-byte descriptors after the 32-byte language driver name, binary fields.
DbfBuilder level7Table() {
    DbfBuilder b;
    b.version = 0x04;
    b.driver = "DBWINUS0";
    b.fields = {{"NAME", 'C', 6}, {"QTY", 'I', 4}, {"SUM", 'O', 8}, {"STAMP", '@', 8}, {"ID", '+', 4}};
    // Binary field bytes; the asserts in Level7BinaryFields give the readings each must produce.
    b.rawRecord(QByteArray(" ") + cp1251::encode(u"Сыр   ") + hex("80000001") + hex("bff0000000000000") +
                hex("c2cd089317f64800") + hex("80000007"));
    b.rawRecord(QByteArray(" ") + QByteArray("x     ") + hex("7fffffff") + hex("3ffbffffffffffff") +
                hex("0000000000000000") + hex("80000008"));
    b.rawRecord(QByteArray(" ") + QByteArray("      ") + hex("00000000") + hex("0000000000000000") +
                hex("0000000000000000") + hex("80000009"));
    return b;
}

TEST(DbfRead, Level7BinaryFields) {
    TempHome home;
    writeAll(home.file("L7.DBF"), level7Table().build());
    DbfTable t;
    t.open(home.path(), "L7");
    ASSERT_EQ(t.fieldCount(), 5);
    // An 'I' descriptor reads as Integer, width 4, no decimals.
    EXPECT_EQ(t.fieldDefs()[1], (FieldDef{"QTY", FieldType::Integer, 4, 0}));
    EXPECT_EQ(t.fieldDefs()[3].type, FieldType::Timestamp);
    EXPECT_EQ(t.asString("NAME"), u"Сыр");
    EXPECT_EQ(t.asInteger("QTY"), 1);
    EXPECT_EQ(t.asFloat("SUM"), 1.0L);
    EXPECT_EQ(t.asDateTime("STAMP"), QDateTime(QDate(2024, 3, 5), QTime(13, 45, 30)));
    // As a date the timestamp drops its time; as text it reads dd.MM.yyyy hh:mm:ss.
    EXPECT_EQ(t.asDate("STAMP"), QDate(2024, 3, 5));
    EXPECT_EQ(t.asString("STAMP"), u"05.03.2024 13:45:30");
    EXPECT_EQ(t.asInteger("ID"), 7);
    t.next();
    EXPECT_EQ(t.asInteger("QTY"), -1);
    EXPECT_EQ(t.asFloat("SUM"), -2.5L);
    EXPECT_EQ(t.asString("SUM"), u"-2,5");
    // An all-zero timestamp is null and gives an invalid QDateTime, not an error.
    EXPECT_TRUE(t.isNull("STAMP"));
    EXPECT_FALSE(t.asDateTime("STAMP").isValid());
    t.next();
    // All-zero binary fields are null and read as 0 or an empty text, while ID holds 9 and is not
    // null.
    EXPECT_TRUE(t.isNull("QTY"));
    EXPECT_EQ(t.asInteger("QTY"), 0);
    EXPECT_EQ(t.asString("QTY"), u"");
    EXPECT_TRUE(t.isNull("SUM"));
    EXPECT_FALSE(t.isNull("ID"));
}

struct NumberCase {
    const char* stored;
    long double asFloat;
    qint64 asInteger;
    const char* asString;
};

TEST(DbfRead, NumericTexts) {
    // Integer reading truncates toward zero (-12.7 gives -12, .5 gives 0), text drops trailing
    // zeros and writes a comma, blanks read as 0, 0 and "", and "-0.00" gives "0".
    const NumberCase cases[] = {
        {"      12.50", 12.5L, 12, "12,5"},
        {"      12,50", 12.5L, 12, "12,5"},
        {"           ", 0, 0, ""},
        {"  -12.70000", -12.7L, -12, "-12,7"},
        {"    0012.00", 12, 12, "12"},
        {"      -0.00", 0, 0, "0"},
        {"   1.5E+03 ", 1500, 1500, "1500"},
        {"         .5", 0.5L, 0, "0,5"},
        {"        -.5", -0.5L, 0, "-0,5"},
        {"         5.", 5, 5, "5"},
        {"-9999999999", -9999999999.0L, -9999999999LL, "-9999999999"},
    };
    TempHome home;
    DbfBuilder b;
    // Width 11 with two decimals, but the texts are written raw, so exponents and other decimal
    // counts reach the reader unchanged.
    b.fields = {{"V", 'N', 11, 2}};
    for (const auto& c : cases)
        b.rawRecord(QByteArray(" ") + c.stored);
    writeAll(home.file("N.DBF"), b.build());
    DbfTable t;
    t.open(home.path(), "N");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(t.asFloat("V"), c.asFloat);
        EXPECT_EQ(t.asInteger("V"), c.asInteger);
        EXPECT_EQ(t.asString("V"), QString::fromLatin1(c.asString));
        t.next();
    }
}

TEST(DbfRead, DecimalTextsReadExactly) {
    // Reading rounds once, correctly: the value is the long double nearest to the text.
    TempHome home;
    DbfBuilder b;
    b.fields = {{"V", 'N', 20, 4}};
    // A fixed seed keeps the 2000 texts the same on every run.
    std::mt19937_64 rng(7);
    std::vector<std::string> texts;
    for (int i = 0; i < 2000; ++i) {
        // The right shift by 0 to 49 bits spreads magnitudes from fourteen digits down to zero.
        const unsigned long long whole = rng() % 100000000000000ull >> (rng() % 50);
        const unsigned frac = unsigned(rng() % 10000);
        char buf[40];
        // A random sign and four decimals; the longest text, 20 characters, still fits the field.
        std::snprintf(buf, sizeof buf, "%s%llu.%04u", (rng() & 1) ? "-" : "", whole, frac);
        texts.push_back(buf);
        b.record({QString::fromLatin1(buf)});
    }
    writeAll(home.file("R.DBF"), b.build());
    DbfTable t;
    t.open(home.path(), "R");
    for (const auto& text : texts) {
        long double expected = 0;
        // from_chars gives the nearest long double to the text, so equality checks that the reader
        // rounds exactly once.
        std::from_chars(text.data(), text.data() + text.size(), expected);
        ASSERT_EQ(t.asFloat("V"), expected) << text;
        t.next();
    }
}

TEST(DbfRead, GarbageNumberNamesFileRecordAndField) {
    // Texts the numeric reader must refuse, each stored as the second record.
    for (const char* stored : {"  12a", "*****", "1.2.3", "    -", "1 2  "}) {
        SCOPED_TRACE(stored);
        TempHome home;
        DbfBuilder b;
        b.fields = {{"KOD", 'N', 5}};
        // The valid first record puts the garbage at record 2, which the message must name.
        b.record({"1"}).rawRecord(QByteArray(" ") + stored);
        writeAll(home.file("1.DBF"), b.build());
        DbfTable t;
        t.open(home.path(), "1");
        t.next();
        // Unary plus turns the captureless lambdas into function pointers, so the braced list has
        // one element type; the three spellings of KOD must all give the stored name in the
        // message.
        for (auto read : {+[](DbfTable& x) { x.asFloat("KOD"); }, +[](DbfTable& x) { x.asInteger("kod"); },
                          +[](DbfTable& x) { x.asString("Kod"); }}) {
            const QString text = errorText<ConversionError>([&] { read(t); });
            EXPECT_TRUE(text.contains("1.DBF")) << text.toStdString();
            EXPECT_TRUE(text.contains("KOD")) << text.toStdString();
            EXPECT_TRUE(text.contains(" 2 ")) << "record number: " << text.toStdString();
        }
    }
}

TEST(DbfRead, DatesAndLogicals) {
    TempHome home;
    DbfBuilder b;
    b.fields = {{"D", 'D', 8}, {"L", 'L', 1}};
    // Rows: a valid date and "T"; blanks; zeros and "?"; a garbage date and "Y".
    b.record({"20240229", "T"}).record({"", "f"}).record({"00000000", "?"}).record({"2024x229", "Y"});
    writeAll(home.file("D.DBF"), b.build());
    DbfTable t;
    t.open(home.path(), "d.dbf");
    EXPECT_EQ(t.asDate("D"), QDate(2024, 2, 29));
    EXPECT_EQ(t.asString("D"), u"29.02.2024");
    EXPECT_TRUE(t.asBool("L"));
    t.next();
    // A blank date is invalid but no error, and a blank logical is false.
    EXPECT_FALSE(t.asDate("D").isValid());
    EXPECT_FALSE(t.asBool("L"));
    t.next();
    // "00000000" is an invalid date without an error, and "?" is false.
    EXPECT_FALSE(t.asDate("D").isValid());
    EXPECT_FALSE(t.asBool("L"));
    t.next();
    // A date text that is not digits throws, while "Y" reads true.
    EXPECT_THROW(t.asDate("D"), ConversionError);
    EXPECT_TRUE(t.asBool("L"));
}

TEST(DbfRead, UnknownFieldAndEmptyTable) {
    TempHome home;
    // create writes a table with no records; opening it leaves the cursor at eof.
    DbfTable::create(home.path(), "E", {fields::whole("KOD")});
    DbfTable t;
    t.open(home.path(), "E");
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.recordCount(), 0);
    t.first();
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.fieldIndex("nope"), -1);
    EXPECT_EQ(t.fieldIndex("kod"), 0);
    // Reading a field with no current record is a TableError.
    EXPECT_THROW(t.asInteger("KOD"), TableError); // no current record
    t.append({5});
    // After the append a record exists, so the error is the unknown field, named together with the
    // file.
    const QString text = errorText<TableError>([&] { t.asInteger("NOPE"); });
    EXPECT_TRUE(text.contains("NOPE") && text.contains("E.DBF")) << text.toStdString();
}

// --- names ------------------------------------------------------------------------------------

TEST(DbfNames, ResolveIgnoresCaseAndExtension) {
    TempHome home;
    writeAll(home.file("1.dbf"), goodsTable().build());
    writeAll(home.file("spr.DBF"), goodsTable().build());
    const QString dir = home.path();
    // An existing file is found whatever the case of its name and the extension, and ".DBF" is
    // added to a bare name.
    EXPECT_EQ(DbfTable::resolve(dir, "1.DBF"), home.file("1.dbf"));
    EXPECT_EQ(DbfTable::resolve(dir, "1"), home.file("1.dbf"));
    EXPECT_EQ(DbfTable::resolve(dir, "SPR"), home.file("spr.DBF"));
    EXPECT_EQ(DbfTable::resolve(dir, "Spr.dbf"), home.file("spr.DBF"));
    // With no such file, the name keeps its spelling and gets ".DBF"; a name with another
    // extension is kept as it is.
    EXPECT_EQ(DbfTable::resolve(dir, "spr9"), home.file("spr9.DBF"));
    EXPECT_EQ(DbfTable::resolve(dir, "old.bak"), home.file("old.bak"));
    EXPECT_TRUE(DbfTable::exists(dir, "SPR"));
    EXPECT_TRUE(DbfTable::exists(dir, "1.Dbf"));
    EXPECT_FALSE(DbfTable::exists(dir, "spr9"));

    DbfTable t;
    t.open(dir, "SPR");
    // path() gives the name as spelled on disk.
    EXPECT_EQ(t.path(), home.file("spr.DBF"));
    EXPECT_EQ(t.asString("naim"), t.asString("NAIM"));
    EXPECT_EQ(t.asString("Naim"), u"Молоко");
    EXPECT_EQ(t.fieldIndex("Price"), 2);
}

TEST(DbfNames, MissingTableIsAnErrorNamingIt) {
    TempHome home;
    DbfTable t;
    // The message names the file as it would be spelled, SPR6.DBF.
    const QString text = errorText<TableError>([&] { t.open(home.path(), "SPR6"); });
    EXPECT_TRUE(text.contains("SPR6.DBF")) << text.toStdString();
    EXPECT_FALSE(t.isOpen());
    // A failed open creates no file.
    EXPECT_TRUE(filesIn(home.path()).filter(".DBF", Qt::CaseInsensitive).isEmpty());
}

// --- creating ---------------------------------------------------------------------------------

TEST(DbfCreate, HeaderBytes) {
    TempHome home;
    DbfTable::create(home.path(), "spr2",
                     {fields::whole("Kod"), fields::text("Naim", 80), fields::floating("Sum"), fields::date("Day"),
                      fields::logical("Ok")});
    const QByteArray f = readAll(home.file("spr2.DBF"));
    const QDate today = QDate::currentDate();
    // 32 header bytes, five 32-byte descriptors, the 0x0D terminator and the 0x1A end mark, with
    // no records.
    ASSERT_EQ(f.size(), 32 + 32 * 5 + 1 + 1);
    EXPECT_EQ(quint8(f[0]), 0x03);
    // Bytes 1–3 are years since 1900, month and day of the last write.
    EXPECT_EQ(QDate(1900 + quint8(f[1]), quint8(f[2]), quint8(f[3])), today);
    EXPECT_EQ(le32(f, 4), 0u);
    EXPECT_EQ(le16(f, 8), 32 + 32 * 5 + 1);
    // 1 deletion byte + 11 (whole) + 80 (text) + 20 (floating) + 8 (date) + 1 (logical) = 121.
    EXPECT_EQ(le16(f, 10), 1 + 11 + 80 + 20 + 8 + 1);
    // Byte 28 is the production index flag, byte 29 the language driver.
    EXPECT_EQ(quint8(f[28]), 0);
    EXPECT_EQ(quint8(f[29]), 0xC9);
    EXPECT_EQ(quint8(f[32 + 32 * 5]), 0x0D);
    EXPECT_EQ(quint8(f[f.size() - 1]), 0x1A);
    // Descriptor of Naim: upper-case name, NUL padded, type, width, decimals.
    const QByteArray naim = f.mid(64, 32);
    // Naim's descriptor is the second one, at 64.
    EXPECT_EQ(naim.left(11), QByteArray("NAIM\0\0\0\0\0\0\0", 11));
    EXPECT_EQ(naim[11], 'C');
    EXPECT_EQ(quint8(naim[16]), 80);
    // Sum's descriptor, at 96, is numeric with width 20 and 4 decimals.
    EXPECT_EQ(f.mid(96, 32)[11], 'N');
    EXPECT_EQ(quint8(f.mid(96, 32)[16]), 20);
    EXPECT_EQ(quint8(f.mid(96, 32)[17]), 4);

    DbfTable t;
    t.open(home.path(), "SPR2");
    // Fewer values than fields leave the remaining fields blank.
    t.append({1, "a"});
    t.append({2});
    t.close();
    const QByteArray g = readAll(home.file("spr2.DBF"));
    EXPECT_EQ(le32(g, 4), 2u);
    // Header, two records and the 0x1A end mark.
    EXPECT_EQ(g.size(), le16(g, 8) + 2 * le16(g, 10) + 1);
    EXPECT_EQ(quint8(g[g.size() - 1]), 0x1A);
    // A live record's deletion byte is a space.
    EXPECT_EQ(g[le16(g, 8)], ' ');
}

TEST(DbfCreate, RoundTripOfEveryKind) {
    TempHome home;
    DbfTable::create(home.path(), "ALL",
                     {fields::text("T", 10),
                      fields::whole("W"),
                      fields::smallWhole("S"),
                      fields::floating("F"),
                      fields::integer("I"),
                      fields::date("D"),
                      fields::logical("L"),
                      {"X", FieldType::Float, 12, 3}});
    {
        DbfTable t;
        t.open(home.path(), "all");
        // Values fill each kind to its limit: eleven characters of -9999999999 in a whole field,
        // five digits in smallWhole, and the largest 4-byte integer.
        t.append({QStringLiteral("Ёжик «в»№1"), qint64(-9999999999), 99999, 123456789012345.75, 2147483647,
                  QDate(1999, 12, 31), true, -0.125});
        // Null and invalid values leave every field blank, which isNull reports below.
        t.append({QString(), QVariant(), QVariant(), QVariant(), QVariant(), QDate(), QVariant(), QVariant()});
        // Texts are converted into each field's kind: "12,5" with a comma, "31.01.2024" as a date,
        // "1.0005" rounded to X's three decimals; 3.0 goes into an integer field.
        t.append({QStringLiteral("слишком длинный текст"), "42", "-7", "12,5", 3.0, "31.01.2024", false, "1.0005"});
        t.close();
    }
    DbfTable t;
    t.open(home.path(), "ALL");
    ASSERT_EQ(t.recordCount(), 3);
    EXPECT_EQ(t.asString("T"), u"Ёжик «в»№1");
    EXPECT_EQ(t.asInteger("W"), -9999999999LL);
    EXPECT_EQ(t.asInteger("S"), 99999);
    // The floating field keeps every digit of 123456789012345.75.
    EXPECT_EQ(t.asString("F"), u"123456789012345,75");
    EXPECT_EQ(t.asInteger("I"), 2147483647);
    EXPECT_EQ(t.asDate("D"), QDate(1999, 12, 31));
    EXPECT_TRUE(t.asBool("L"));
    EXPECT_EQ(t.asFloat("X"), -0.125L);
    t.next();
    for (const char* f : {"T", "W", "S", "F", "I", "D", "L", "X"})
        EXPECT_TRUE(t.isNull(f)) << f;
    EXPECT_EQ(t.asInteger("W"), 0);
    EXPECT_EQ(t.asFloat("F"), 0);
    t.next();
    EXPECT_EQ(t.asString("T"), u"слишком дл") << "cut to the width";
    EXPECT_EQ(t.asInteger("W"), 42);
    EXPECT_EQ(t.asInteger("S"), -7);
    EXPECT_EQ(t.asFloat("F"), 12.5L);
    EXPECT_EQ(t.asInteger("I"), 3);
    EXPECT_EQ(t.asDate("D"), QDate(2024, 1, 31));
    EXPECT_FALSE(t.asBool("L"));
    EXPECT_EQ(t.asString("X"), u"1,001") << "1.0005 rounds half away from zero to 1.001";
}

TEST(DbfCreate, MoneyAmountsStayExact) {
    TempHome home;
    DbfTable::create(home.path(), "M", {fields::floating("SUM")});
    DbfTable t;
    t.open(home.path(), "M");
    // 0.10L * 3 and 1.15L * 3 are not exact in binary, yet must be written as their decimal text.
    const long double amounts[] = {0.01L, 0.10L * 3, 1.15L * 3, 99999999999.99L, -123456789012.25L, 2.675L};
    // Blank records first; the loop below fills them from the first one onward.
    for (size_t i = 0; i < std::size(amounts); ++i)
        t.append({});
    t.first();
    for (long double a : amounts) {
        t.setFloat("SUM", a);
        t.next();
    }
    t.close();
    t.open(home.path(), "M");
    // 0.10 * 3 is written as "0,3", with no trailing digits from the binary product.
    const char* expected[] = {"0,01", "0,3", "3,45", "99999999999,99", "-123456789012,25", "2,675"};
    for (const char* e : expected) {
        EXPECT_EQ(t.asString("SUM"), QString::fromUtf8(e));
        t.next();
    }
}

TEST(DbfCreate, ReplacesTableAndItsIndex) {
    for (bool indexed : {false, true}) {
        SCOPED_TRACE(indexed);
        TempHome home;
        writeAll(home.file("spr.dbf"), goodsTable().build());
        // The table's index with a different spelling, and an index of another table that must be
        // left alone.
        writeAll(home.file("Spr.Mdx"), QByteArray(4096, '\x02'));
        writeAll(home.file("other.mdx"), QByteArray(10, 'x'));
        QList<IndexDef> indexes;
        if (indexed)
            indexes = {IndexDef{"SORT", "NAIM", true}};
        DbfTable::create(home.path(), "SPR", {fields::whole("KOD"), fields::text("NAIM", 80)}, indexes);
        const QByteArray f = readAll(home.file("spr.dbf"));
        if (indexed) {
            // The old index file is replaced under its own spelling, not joined by a second one.
            EXPECT_EQ(filesIn(home.path()), (QStringList{"Spr.Mdx", "other.mdx", "spr.dbf"}));
            // Byte 28 marks a production index; byte 31 of each 32-byte descriptor flags a tagged
            // field (KOD at 32, NAIM at 64).
            EXPECT_EQ(quint8(f[28]), 1);
            EXPECT_EQ(quint8(f[32 + 31]), 0) << "KOD has no tag";
            EXPECT_EQ(quint8(f[64 + 31]), 1) << "NAIM has a tag";
            // The new index file is 4096 bytes and carries the table name at bytes 4–7.
            EXPECT_EQ(readAll(home.file("Spr.Mdx")).size(), 4096);
            EXPECT_EQ(readAll(home.file("Spr.Mdx")).mid(4, 4), QByteArray("SPR\0", 4));
        } else {
            // Without indexes the old index file is deleted and byte 28 stays 0.
            EXPECT_EQ(filesIn(home.path()), (QStringList{"other.mdx", "spr.dbf"}));
            EXPECT_EQ(quint8(f[28]), 0);
            EXPECT_EQ(quint8(f[64 + 31]), 0);
        }
        DbfTable t;
        t.open(home.path(), "SPR");
        EXPECT_EQ(t.recordCount(), 0);
        EXPECT_EQ(t.fieldCount(), 2);
    }
}

TEST(DbfCreate, RejectsWhatDbaseCannotHold) {
    // Each list breaks one rule: no fields, an empty, eleven-character, digit-first or hyphenated
    // name, a duplicate name differing only in case, text width 0 or 255, numeric width 21, 4
    // decimals in width 5, date width 10, a binary integer or a memo.
    const QList<QList<FieldDef>> bad = {
        {},
        {fields::text("", 10)},
        {fields::text("ELEVENCHARS", 10)},
        {fields::text("1ST", 10)},
        {fields::text("NA-ME", 10)},
        {fields::text("KOD", 10), fields::whole("kod")},
        {fields::text("T", 0)},
        {fields::text("T", 255)},
        {{"N", FieldType::Numeric, 21, 0}},
        {{"N", FieldType::Numeric, 5, 4}},
        {{"D", FieldType::Date, 10, 0}},
        {{"I", FieldType::Integer, 4, 0}},
        {{"M", FieldType::Memo, 10, 0}},
    };
    for (const auto& list : bad) {
        TempHome home;
        // An existing table under the same name must be left byte for byte as it was.
        writeAll(home.file("T.DBF"), goodsTable().build());
        const QByteArray before = readAll(home.file("T.DBF"));
        const QString text = errorText<TableError>([&] { DbfTable::create(home.path(), "T", list); });
        EXPECT_TRUE(text.contains("T.DBF")) << text.toStdString();
        EXPECT_EQ(readAll(home.file("T.DBF")), before);
    }
}

// --- writing numbers --------------------------------------------------------------------------

struct WriteCase {
    int width, decimals;
    long double value;
    const char* text; // nullptr: too wide
};

TEST(DbfWrite, NumbersRightJustifiedWithDecimalPoint) {
    // Values are right-justified with every decimal filled. Halves round away from zero (12.5 →
    // 13, -12.5 → -13), -0.004 gives "0.00" with no sign, and a value whose rounded text is wider
    // than the field (123.45 in width 5) is refused.
    const WriteCase cases[] = {
        {20, 4, 12.5L, "             12.5000"},
        {11, 0, 42, "         42"},
        {8, 2, 2.675L, "    2.68"},    // 18 significant digits first, then halves away
        {8, 2, 1.15L * 3, "    3.45"}, // 3.4499999… in binary
        {8, 2, -0.004L, "    0.00"},   // no negative zero
        {8, 2, 0.005L, "    0.01"},
        {8, 2, -0.005L, "   -0.01"},
        {11, 0, 12.5L, "         13"},
        {11, 0, -12.5L, "        -13"},
        {20, 0, 1e18L, "1000000000000000000"},
        {20, 4, 1e-11L, "              0.0000"},
        {20, 4, -99999999999999.9999L, "-99999999999999.9999"},
        {5, 2, 99.99L, "99.99"},
        {5, 2, 123.45L, nullptr},
        {3, 0, 1000, nullptr},
        {3, 0, -100, nullptr},
        {8, 2, 999999.995L, nullptr}, // rounds up to 1000000.00
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "," + std::to_string(c.decimals) + " " + (c.text ? c.text : "-"));
        TempHome home;
        DbfTable::create(home.path(), "W", {{"VALUE", FieldType::Numeric, c.width, c.decimals}});
        DbfTable t;
        t.open(home.path(), "W");
        t.append({});
        // A refused value names file and field and leaves the field blank.
        if (!c.text) {
            const QString text = errorText<TableError>([&] { t.setFloat("VALUE", c.value); });
            EXPECT_TRUE(text.contains("W.DBF") && text.contains("VALUE")) << text.toStdString();
            EXPECT_TRUE(t.isNull("VALUE")) << "nothing written";
            continue;
        }
        t.setFloat("VALUE", c.value);
        t.close();
        const QByteArray f = readAll(home.file("W.DBF"));
        // Compared with the text padded on the left to the field width.
        EXPECT_EQ(fieldBytes(f, 0, 1, c.width), QByteArray(c.text).rightJustified(c.width, ' '));
    }
}

TEST(DbfWrite, TooWideValueNamesTheValue) {
    TempHome home;
    DbfTable::create(home.path(), "1", {fields::whole("KOD"), {"Q", FieldType::Numeric, 4, 0}});
    DbfTable t;
    t.open(home.path(), "1");
    t.append({});
    // Q is numeric of width 4, so 123456 is too wide, and the message must show the value.
    const QString text = errorText<TableError>([&] { t.setField("Q", 123456); });
    EXPECT_TRUE(text.contains("123456") && text.contains("1.DBF") && text.contains("Q")) << text.toStdString();
    // 99999 is too wide for Q, so the append fails and adds no record.
    EXPECT_THROW(t.append({1, 99999}), TableError);
    EXPECT_EQ(t.recordCount(), 1) << "a failed append adds nothing";
}

TEST(DbfWrite, TextForNumericFieldMustBeANumber) {
    TempHome home;
    DbfTable::create(home.path(), "1", {fields::floating("P4")});
    DbfTable t;
    t.open(home.path(), "1");
    t.append({});
    // A trailing letter makes the text no number, while surrounding spaces are allowed and an
    // empty text blanks the field.
    EXPECT_THROW(t.setField("P4", "12,5р"), ConversionError);
    t.setField("P4", " 12,5 ");
    EXPECT_EQ(t.asFloat("P4"), 12.5L);
    t.setField("P4", "");
    EXPECT_TRUE(t.isNull("P4"));
}

// setText is setField of a QString without the QVariant: every kind of field gets the same bytes
// and refuses the same texts.
TEST(DbfWrite, SetTextStoresWhatSetFieldStores) {
    const QList<FieldDef> defs = {{"NAME", FieldType::Character, 6, 0},
                                  {"PRICE", FieldType::Numeric, 8, 2},
                                  {"OK", FieldType::Logical, 1, 0},
                                  {"DAY", FieldType::Date, 8, 0}};
    // Texts that are too long, null and empty, with symbols and characters outside cp1251, comma
    // and spaced numbers, a number with a letter, a logical, a date and a long digit run: each
    // meets all four kinds.
    const QString texts[] = {QStringLiteral("Молоко"),
                             QStringLiteral("Хлеб белый длинный"),
                             QString(),
                             QStringLiteral(""),
                             QStringLiteral("№5 «ё»"),
                             QStringLiteral("中€—"),
                             QStringLiteral("12,5"),
                             QStringLiteral(" 3.75 "),
                             QStringLiteral("12,5р"),
                             QStringLiteral("T"),
                             QStringLiteral("01.02.2024"),
                             QStringLiteral("123456789")};
    for (int f = 0; f < defs.size(); ++f)
        for (const QString& text : texts) {
            SCOPED_TRACE(defs[f].name.toStdString() + " «" + text.toStdString() + "»");
            TempHome home;
            // Index 0 holds what setField does, index 1 what setText does.
            QByteArray written[2];
            QString refused[2];
            for (int way = 0; way < 2; ++way) {
                const QString name = way ? QStringLiteral("B") : QStringLiteral("A");
                // Tables A and B get the same definitions and the same starting record.
                DbfTable::create(home.path(), name, defs);
                DbfTable t;
                t.open(home.path(), name);
                t.append({});
                try {
                    if (way)
                        t.setText(f, text);
                    else
                        t.setField(f, QVariant(text));
                } catch (const Error& e) {
                    // The file name becomes X so that A's and B's messages can compare equal; the
                    // class name must match too.
                    refused[way] =
                        QString::fromLatin1(typeid(e).name()) + QString(e.text()).replace(name + ".DBF", "X");
                }
                t.close();
                const QByteArray file = readAll(home.file(name + ".DBF"));
                // Everything from the header length on is compared: records and end mark.
                written[way] = file.mid(le16(file, 8));
            }
            EXPECT_EQ(refused[0], refused[1]);
            EXPECT_EQ(written[0], written[1]);
        }
}

TEST(DbfWrite, SetTextNeedsAFieldAndARecord) {
    TempHome home;
    DbfBuilder b;
    b.version = 0x83;
    b.fields = {{"NAME", 'C', 4}, {"NOTES", 'M', 10}};
    writeAll(home.file("M.DBF"), b.build());
    DbfTable t;
    t.open(home.path(), "M");
    // With no current record even a valid field is refused.
    EXPECT_THROW(t.setText(0, QStringLiteral("a")), TableError) << "no current record";
    t.append({});
    // Memo field 1 is refused; 2 and -1 are outside the two fields.
    EXPECT_THROW(t.setText(1, QStringLiteral("5")), TableError) << "memo";
    EXPECT_THROW(t.setText(2, QStringLiteral("a")), TableError);
    EXPECT_THROW(t.setText(-1, QStringLiteral("a")), TableError);
    t.setText(0, QStringLiteral("бв"));
    EXPECT_EQ(t.asString(0), u"бв");
}

// Decimal texts that fit the field come back unchanged when written as long double: the
// writer's fast path must agree with exact decimal rounding.
TEST(DbfWrite, DecimalTextsRoundTripThroughLongDouble) {
    TempHome home;
    // V keeps four decimals, so each text comes back unchanged; W keeps two, so each is rounded.
    DbfTable::create(home.path(), "R", {{"V", FieldType::Numeric, 20, 4}, {"W", FieldType::Numeric, 20, 2}});
    DbfTable t;
    t.open(home.path(), "R");
    std::mt19937_64 rng(11);
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i) {
        const unsigned long long whole = rng() % 100000000000000ull >> (rng() % 50);
        char buf[48];
        std::snprintf(buf, sizeof buf, "%s%llu.%04u", (rng() & 1) ? "-" : "", whole, unsigned(rng() % 10000));
        // The writer prints no negative zero (as -0.004 → "0.00" shows), so "-0.0000" could never
        // come back as written.
        if (std::string(buf) == "-0.0000")
            continue;
        texts.push_back(buf);
        long double v = 0;
        std::from_chars(buf, buf + std::strlen(buf), v);
        t.append({});
        t.setFloat("V", v);
        t.setFloat("W", v);
    }
    t.close();
    const QByteArray f = readAll(home.file("R.DBF"));
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string& s = texts[i];
        // V, at offset 1 with width 20, must return the generated text exactly.
        ASSERT_EQ(fieldBytes(f, int(i), 1, 20).trimmed().toStdString(), s);
        // Two decimals: exact decimal rounding of the text, halves away from zero.
        const auto dot = s.find('.');
        // Cents from the whole part and two decimals, rounded on the next two: "-12.3456" gives
        // -1234, and 56 ≥ 50 makes it -1235, written "-12.35".
        long long cents = std::stoll(s.substr(0, dot) + s.substr(dot + 1, 2));
        const int rest = std::stoi(s.substr(dot + 3, 2));
        if (rest >= 50)
            cents += (s[0] == '-') ? -1 : 1;
        const bool neg = cents < 0;
        // The magnitude through unsigned negation, so the sign is handled once, here.
        const unsigned long long a = neg ? 0ull - (unsigned long long)cents : (unsigned long long)cents;
        const std::string expected =
            (neg ? "-" : "") + std::to_string(a / 100) + "." + (a % 100 < 10 ? "0" : "") + std::to_string(a % 100);
        ASSERT_EQ(fieldBytes(f, int(i), 21, 20).trimmed().toStdString(), expected) << s;
    }
}

TEST(DbfWrite, Level7FieldsWrittenInTheirBinaryForm) {
    TempHome home;
    const DbfBuilder b = level7Table();
    writeAll(home.file("L7.DBF"), b.build());
    const QByteArray before = readAll(home.file("L7.DBF"));
    {
        DbfTable t;
        t.open(home.path(), "L7");
        // The first record is set to the values it already holds, so its bytes must not change.
        t.setField("QTY", 1);
        t.setFloat("SUM", 1.0L);
        t.setField("STAMP", QDateTime(QDate(2024, 3, 5), QTime(13, 45, 30)));
        t.next();
        // The expected bytes of this value are checked below as "7ffe1dc0".
        t.setField("QTY", -123456);
        t.setField("SUM", "-2,5");
        // A bare date goes into the timestamp as midnight of that day.
        t.setField("STAMP", QDate(1, 1, 1));
        t.next();
        // 2^31 does not fit a 4-byte integer.
        EXPECT_THROW(t.setField("QTY", 2147483648LL), TableError);
        // The appended record gets no ID value, so the counter must give it one; STAMP is left
        // blank.
        t.append({"new", 5, 0.1});
        t.close();
    }
    const QByteArray f = readAll(home.file("L7.DBF"));
    // Header: everything but date and count as it was (version, driver name, descriptors).
    ASSERT_EQ(le16(f, 8), le16(before, 8));
    EXPECT_EQ(f[0], before[0]);
    // Three old records plus the appended one.
    EXPECT_EQ(le32(f, 4), 4u);
    // From byte 8 on the header is unchanged, so the rewrite keeps the level-7 layout.
    EXPECT_EQ(f.mid(8, le16(f, 8) - 8), before.mid(8, le16(before, 8) - 8));
    EXPECT_EQ(fieldBytes(f, 0, 7, 4), hex("80000001"));
    EXPECT_EQ(fieldBytes(f, 0, 11, 8), hex("bff0000000000000"));
    EXPECT_EQ(fieldBytes(f, 0, 19, 8), hex("c2cd089317f64800"));
    EXPECT_EQ(fieldBytes(f, 1, 7, 4), hex("7ffe1dc0"));
    EXPECT_EQ(fieldBytes(f, 1, 11, 8), hex("3ffbffffffffffff"));
    EXPECT_EQ(fieldBytes(f, 0, 27, 4), hex("80000007")) << "untouched field kept";
    EXPECT_EQ(fieldBytes(f, 3, 27, 4), hex("8000000a")) << "autoincrement continues";

    DbfTable t;
    t.open(home.path(), "L7");
    t.moveTo(1);
    EXPECT_EQ(t.asInteger("QTY"), -123456);
    EXPECT_EQ(t.asDateTime("STAMP"), QDateTime(QDate(1, 1, 1), QTime(0, 0)));
    t.last();
    EXPECT_EQ(t.asString("NAME"), u"new");
    EXPECT_EQ(t.asInteger("QTY"), 5);
    // SUM is an 8-byte double, so 0.1 reads back as the double nearest 0.1, widened.
    EXPECT_EQ(t.asFloat("SUM"), (long double)0.1);
    EXPECT_TRUE(t.isNull("STAMP"));
}

// --- rewriting existing tables ----------------------------------------------------------------

TEST(DbfRewrite, KeepsHeaderAndUntouchedFieldsByteExact) {
    TempHome home;
    DbfBuilder b;
    b.version = 0x03;
    b.ldid = 0x26;
    // Record length 1 + 6 + 6 + 5 + 8 = 26.
    b.fields = {{"KOD", 'N', 6}, {"P7", 'N', 6}, {"NOTE", 'C', 5}, {"TNAIM", 'C', 8}};
    // NUL bytes in NOTE and the zero-padded "  0007" in P7 must survive, since no write touches
    // those fields.
    b.rawRecord(QByteArray(" ") + "     1" + "  0007" + QByteArray("ab\0\0\0", 5) + cp1251::encode(u"Сыр     "));
    b.rawRecord(QByteArray("*") + "     9" + "     9" + "zzzzz" + "deleted ");
    b.rawRecord(QByteArray(" ") + "     2" + " 12.50" + QByteArray("\0\0\0\0\0", 5) + cp1251::encode(u"Хлеб    "));
    b.rawRecord(QByteArray(" ") + "     3" + "      " + "x    " + cp1251::encode(u"Соль    "));
    const QByteArray original = b.build();
    writeAll(home.file("1.DBF"), original);
    const int headerLen = le16(original, 8);
    {
        DbfTable t;
        t.open(home.path(), "1");
        // edit/post around each change, walking only live records.
        while (!t.eof()) {
            t.edit();
            t.setField("KOD", t.asInteger("KOD") * 10);
            t.setField("TNAIM", t.asString("TNAIM").toUpper());
            t.post();
            t.next();
        }
        t.close();
    }
    const QByteArray f = readAll(home.file("1.DBF"));
    ASSERT_EQ(le16(f, 8), headerLen);
    EXPECT_EQ(f[0], original[0]);
    // The count drops to 3: the deleted record is not written back.
    EXPECT_EQ(le32(f, 4), 3u) << "the deleted record is not written back";
    EXPECT_EQ(f.mid(8, headerLen - 8), original.mid(8, headerLen - 8)) << "LDID and descriptors kept";
    const QDate today = QDate::currentDate();
    EXPECT_EQ(QDate(1900 + quint8(f[1]), quint8(f[2]), quint8(f[3])), today);
    // Header, three 26-byte records and the end mark.
    EXPECT_EQ(f.size(), headerLen + 3 * 26 + 1);
    const QByteArray expected = QByteArray(" ") + "    10" + "  0007" + QByteArray("ab\0\0\0", 5) +
                                cp1251::encode(u"СЫР     ") + " " + "    20" + " 12.50" + QByteArray("\0\0\0\0\0", 5) +
                                cp1251::encode(u"ХЛЕБ    ") + " " + "    30" + "      " + "x    " +
                                cp1251::encode(u"СОЛЬ    ") + "\x1a";
    EXPECT_EQ(f.mid(headerLen), expected);
}

TEST(DbfRewrite, ReadingAloneNeverWrites) {
    TempHome home;
    writeAll(home.file("GOODS.DBF"), goodsTable().build());
    const QByteArray before = readAll(home.file("GOODS.DBF"));
    {
        DbfTable t;
        t.open(home.path(), "GOODS");
        while (!t.eof()) {
            t.asString("NAIM");
            t.next();
        }
        // Reading alone leaves the table unmodified, so flush writes nothing.
        EXPECT_FALSE(t.isModified());
        t.flush();
    }
    EXPECT_EQ(readAll(home.file("GOODS.DBF")), before) << "deleted record and old date still there";
}

TEST(DbfRewrite, ProductionIndexFlagDroppedOnlyWhenWritten) {
    for (unsigned char version : {0x03, 0x04}) {
        SCOPED_TRACE(int(version));
        TempHome home;
        DbfBuilder b;
        b.version = version;
        b.mdx = 1;
        b.ldid = 0xC9;
        // The fifth member of NAIM's descriptor marks it as tagged.
        b.fields = {{"KOD", 'N', 5}, {"NAIM", 'C', 10, 0, 1}};
        b.record({"1", "б"}).record({"2", "а"});
        writeAll(home.file("spr.dbf"), b.build());
        writeAll(home.file("SPR.MDX"), QByteArray(2048, '\x02'));
        // Version 0x04: 68 + 48 + 37 = 153; version 0x03: 32 + 32 + 31 = 95, the tag byte of the
        // second descriptor.
        const int flagAt = (version == 0x04 ? 68 + 48 : 32 + 32) + (version == 0x04 ? 37 : 31);
        {
            DbfTable t;
            t.open(home.path(), "SPR");
            // Only reading: the index file must stay.
            t.asString("NAIM");
        }
        EXPECT_TRUE(QFile::exists(home.file("SPR.MDX"))) << "untouched table keeps its index";
        {
            DbfTable t;
            t.open(home.path(), "SPR");
            // Once the table is written, the index flags are cleared, the language driver is kept
            // and the index file is removed.
            t.setField("NAIM", "в");
            t.flush();
            const QByteArray f = readAll(home.file("spr.dbf"));
            EXPECT_EQ(quint8(f[28]), 0);
            EXPECT_EQ(quint8(f[flagAt]), 0);
            EXPECT_EQ(quint8(f[29]), 0xC9);
            EXPECT_EQ(filesIn(home.path()), QStringList{"spr.dbf"});
        }
    }
}

TEST(DbfRewrite, EditAppendRemoveAndClearSurviveReopen) {
    TempHome home;
    DbfTable::create(home.path(), "1", {fields::whole("KOD"), fields::integer("P7"), fields::text("TNAIM", 80)});
    {
        DbfTable t;
        t.open(home.path(), "1");
        for (int i = 1; i <= 5; ++i)
            t.append({i, i * 100, QStringLiteral("Товар %1").arg(i)});
        EXPECT_TRUE(t.isModified());
        t.moveTo(1);
        // Removes record 1, KOD 2.
        t.remove();
        t.close();
    }
    DbfTable t;
    t.open(home.path(), "1");
    QList<qint64> kods;
    for (t.first(); !t.eof(); t.next())
        kods << t.asInteger("KOD");
    // KOD 2 is gone; the others keep their order.
    EXPECT_EQ(kods, (QList<qint64>{1, 3, 4, 5}));
    // clear leaves no records, and the close writes the empty table.
    t.clear();
    t.close();
    t.open(home.path(), "1");
    EXPECT_EQ(t.recordCount(), 0);
    EXPECT_TRUE(t.eof());
}

// --- cursor -----------------------------------------------------------------------------------

TEST(DbfCursor, RemoveMovesToFollowingOrNewLast) {
    TempHome home;
    DbfTable::create(home.path(), "C", {fields::whole("N")});
    DbfTable t;
    t.open(home.path(), "C");
    for (int i = 1; i <= 4; ++i)
        t.append({i});
    // recNo is 0-based: after four appends it is 3.
    EXPECT_EQ(t.recNo(), 3) << "append moves to the new record";
    t.moveTo(1);
    // Removing record 1 brings the following record, N 3, to position 1.
    t.remove(); // 1 3 4
    EXPECT_EQ(t.recNo(), 1);
    EXPECT_EQ(t.asInteger("N"), 3);
    EXPECT_FALSE(t.eof());
    t.last();
    // Removing the last record moves to the new last one, still position 1.
    t.remove(); // 1 3
    EXPECT_EQ(t.recNo(), 1);
    EXPECT_EQ(t.asInteger("N"), 3);
    EXPECT_FALSE(t.eof());
    t.first();
    // Removing the first record leaves only 3, which becomes current.
    t.remove(); // 3
    EXPECT_EQ(t.asInteger("N"), 3);
    // Removing the only record leaves eof, and both remove and moveTo on the empty table throw.
    t.remove();
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.recordCount(), 0);
    EXPECT_THROW(t.remove(), TableError);
    EXPECT_THROW(t.moveTo(0), TableError);
}

TEST(DbfCursor, NextPastLastAndAppendWithFewerValues) {
    TempHome home;
    DbfTable::create(home.path(), "C", {fields::whole("A"), fields::floating("B"), fields::text("C", 5)});
    DbfTable t;
    t.open(home.path(), "C");
    t.append({7});
    t.first();
    EXPECT_FALSE(t.eof());
    t.next();
    EXPECT_TRUE(t.eof());
    // Moving past the last record sets eof but keeps record 0 current.
    EXPECT_EQ(t.recNo(), 0);
    // Fields not given in the append are blank: B reads 0 and C an empty text.
    EXPECT_TRUE(t.isNull("B"));
    EXPECT_EQ(t.asFloat("B"), 0);
    EXPECT_EQ(t.asString("C"), u"");
    // Four values for three fields are refused, and no record is added.
    EXPECT_THROW(t.append({1, 2, "x", 4}), TableError);
    EXPECT_EQ(t.recordCount(), 1);
}

// --- broken tables ----------------------------------------------------------------------------

TEST(DbfBroken, OpeningFailsNamingTheFileAndNeverWrites) {
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* fragment;
    };
    const QByteArray good = goodsTable().build();
    auto patched = [&](int at, QByteArray with) {
        QByteArray b = good;
        b.replace(at, with.size(), with);
        return b;
    };
    DbfBuilder noFields;
    noFields.fields = {};
    DbfBuilder badType = goodsTable();
    badType.fields[1].type = 'X';
    DbfBuilder badWidth = goodsTable();
    // A single 'I' field of width 5 and no records.
    badWidth.fields = {{"I", 'I', 5}};
    badWidth.records.clear();
    // Each fragment is what the message must contain: 20 bytes fail the 32-byte minimum, header
    // length 32767, record length 27.
    const Case cases[] = {
        {"short header", good.left(20), "32"},
        {"header beyond file", patched(8, QByteArray("\xff\x7f", 2)), "32767"},
        {"record length", patched(10, QByteArray("\x1b\x00", 2)), "27"},
        {"truncated records", good.left(good.size() - 10), "обрезан"},
        {"unknown type", badType.build(), "X"},
        {"no fields", noFields.build(), "нет ни одного поля"},
        {"binary field width", badWidth.build(), "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempHome home;
        writeAll(home.file("1.DBF"), c.bytes);
        {
            DbfTable t;
            const QString text = errorText<TableError>([&] { t.open(home.path(), "1"); });
            EXPECT_TRUE(text.contains("1.DBF")) << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.fragment))) << text.toStdString();
            // After a failed open nothing is open: append throws, and close runs without throwing.
            EXPECT_FALSE(t.isOpen());
            EXPECT_THROW(t.append({1}), TableError);
            t.close();
        }
        // The broken file keeps its bytes, and no other file appears.
        EXPECT_EQ(readAll(home.file("1.DBF")), c.bytes);
        EXPECT_EQ(filesIn(home.path()), QStringList{"1.DBF"});
    }
}

TEST(DbfBroken, FailedOpenLeavesThePreviousTableClosedAndWritten) {
    TempHome home;
    DbfTable::create(home.path(), "A", {fields::whole("N")});
    writeAll(home.file("B.DBF"), QByteArray("broken"));
    DbfTable t;
    t.open(home.path(), "A");
    t.append({5});
    // The append to A is still pending when the open of B fails.
    EXPECT_THROW(t.open(home.path(), "B"), TableError);
    EXPECT_FALSE(t.isOpen());
    EXPECT_EQ(readAll(home.file("B.DBF")), QByteArray("broken"));
    t.open(home.path(), "A");
    // N reads 5, so the failed open closed A and wrote its pending append first.
    EXPECT_EQ(t.asInteger("N"), 5);
}

// A table is written whole or not at all: edits that were never flushed go with the object.
TEST(DbfBroken, EditsNotFlushedAreDroppedWithTheObject) {
    TempHome home;
    DbfTable::create(home.path(), "A", {fields::whole("N"), fields::text("T", 5)});
    {
        DbfTable t;
        t.open(home.path(), "A");
        t.append({1, "один"});
        t.close();
    }
    const QByteArray before = readAll(home.file("A.DBF"));
    {
        DbfTable t;
        t.open(home.path(), "A");
        // Edits are made but never flushed or closed before the object is destroyed.
        t.setField("N", 2);
        t.append({3, "три"});
        EXPECT_TRUE(t.isModified());
    }
    EXPECT_EQ(readAll(home.file("A.DBF")), before);
    // No temporary file remains either.
    EXPECT_EQ(filesIn(home.path()), QStringList{"A.DBF"});
}

// --- restructuring ---------------------------------------------------------------------------

TEST(DbfRestructure, CopiesValuesByNameIntoTheWritersKinds) {
    TempHome home;
    writeAll(home.file("L7.DBF"), level7Table().build());
    DbfTable t;
    t.open(home.path(), "L7");
    QList<FieldDef> layout;
    // Each level-7 field is turned into a definition of a kind create accepts.
    for (const FieldDef& f : t.fieldDefs())
        layout << fields::creatable(f);
    layout << fields::text("NEW", 5);
    // The callback gets the new table and the 0-based record index; here NEW gets the index as
    // text.
    t.restructure(layout, {}, [](DbfTable& fresh, int record) { fresh.setField("NEW", QString::number(record)); });

    // After restructuring, the object is open on the new layout at the first record.
    EXPECT_EQ(t.fieldDefs(), layout);
    EXPECT_EQ(t.recordCount(), 3);
    EXPECT_EQ(t.asString("NAME"), u"Сыр");
    EXPECT_EQ(t.asInteger("QTY"), 1);
    EXPECT_EQ(t.asFloat("SUM"), 1.0L);
    // STAMP now reads only as a date.
    EXPECT_EQ(t.asDate("STAMP"), QDate(2024, 3, 5));
    EXPECT_EQ(t.asInteger("ID"), 7);
    EXPECT_EQ(t.asString("NEW"), u"0");
    t.next();
    EXPECT_EQ(t.asInteger("QTY"), -1);
    EXPECT_EQ(t.asString("SUM"), u"-2,5");
    EXPECT_TRUE(t.isNull("STAMP"));
    t.next();
    EXPECT_TRUE(t.isNull("QTY")) << "a blank value stays blank";
    EXPECT_EQ(t.asString("NEW"), u"2");

    const QByteArray f = readAll(home.file("L7.DBF"));
    EXPECT_EQ(f[0], char(0x03)) << "written in the format the program creates";
    EXPECT_EQ(filesIn(home.path()), QStringList{"L7.DBF"});
}

TEST(DbfRestructure, AValueThatDoesNotFitLeavesTheOldTable) {
    TempHome home;
    writeAll(home.file("L7.DBF"), level7Table().build());
    const QByteArray before = readAll(home.file("L7.DBF"));
    DbfTable t;
    t.open(home.path(), "L7");
    t.moveTo(1);
    // Width 1 holds record 0's QTY of 1 but not record 1's -1, so the copy fails part-way.
    const QString text = errorText<TableError>([&] {
        t.restructure({fields::text("NAME", 6), {"QTY", FieldType::Numeric, 1, 0}});
    });
    EXPECT_TRUE(text.contains("QTY") && text.contains("L7.DBF")) << text.toStdString();
    EXPECT_EQ(readAll(home.file("L7.DBF")), before);
    EXPECT_EQ(filesIn(home.path()), QStringList{"L7.DBF"});
    // The old table stays open, with the cursor still at record 1.
    EXPECT_EQ(t.fieldCount(), 5) << "still open on the old table";
    EXPECT_EQ(t.recNo(), 1);
}

// --- atomic writes ----------------------------------------------------------------------------

TEST(DbfAtomic, NoTemporaryFilesAndPermissionsKept) {
    TempHome home;
    writeAll(home.file("GOODS.DBF"), goodsTable().build());
    // An uncommon mode (owner read/write, group read) that the rewritten file must keep.
    QFile::setPermissions(home.file("GOODS.DBF"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    const auto permissions = QFile::permissions(home.file("GOODS.DBF"));
    DbfTable t;
    t.open(home.path(), "goods");
    t.setField("NAIM", "Кефир");
    t.flush();
    // A successful flush clears the modified state.
    EXPECT_FALSE(t.isModified());
    t.append({9, "x", 1});
    t.close();
    EXPECT_EQ(filesIn(home.path()), QStringList{"GOODS.DBF"});
    EXPECT_EQ(QFile::permissions(home.file("GOODS.DBF")), permissions);
}

// The user's read-only mark is obeyed even by root, who could replace the file: the write is
// refused naming the file, the file keeps its bytes and mode, and the edits stay in memory.
TEST(DbfAtomic, ReadOnlyTableIsNeverReplaced) {
    TempHome home;
    DbfTable::create(home.path(), "RO", {fields::whole("N")});
    const QString path = home.file("RO.DBF");
    // Read-only for everyone.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QByteArray before = readAll(path);
    const auto permissions = QFile::permissions(path);

    DbfTable t;
    t.open(home.path(), "RO");
    t.append({5});
    // The flush is refused even for a user who could write the file.
    const QString text = errorText<TableError>([&] { t.flush(); });
    EXPECT_TRUE(text.contains("RO.DBF") && text.contains(u"только для чтения")) << text.toStdString();
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(QFile::permissions(path), permissions);
    EXPECT_EQ(filesIn(home.path()), QStringList{"RO.DBF"});
    EXPECT_TRUE(t.isModified());
    EXPECT_EQ(t.recordCount(), 1) << "the data stays in memory";
    // restructure and create are refused the same way, and the file keeps its bytes.
    EXPECT_THROW(t.restructure({fields::whole("N"), fields::text("T", 3)}), TableError);
    EXPECT_EQ(readAll(path), before);
    EXPECT_THROW(DbfTable::create(home.path(), "RO", {fields::whole("M")}), TableError);
    EXPECT_EQ(readAll(path), before);

    // With owner write back, the same pending edits are written.
    QFile::setPermissions(path, permissions | QFile::WriteOwner);
    t.flush();
    DbfTable u;
    u.open(home.path(), "RO");
    EXPECT_EQ(u.recordCount(), 1);
}

TEST(DbfAtomic, SystemErrorsAreSaidInRussian) {
    // Each errno value and its Russian text.
    const std::pair<int, const char16_t*> cases[] = {{ENOSPC, u"на диске нет места"},
                                                     {EACCES, u"нет прав доступа"},
                                                     {EPERM, u"нет прав доступа"},
                                                     {EROFS, u"файловая система доступна только для чтения"},
                                                     {ENOENT, u"файл или папка не существует"}};
    for (const auto& [err, text] : cases)
        EXPECT_EQ(systemErrorText(err), QString::fromUtf16(text)) << err;
    // An errno not in the list gives a generic text that begins this way.
    EXPECT_TRUE(systemErrorText(EHOSTDOWN).startsWith(u"системная ошибка")) << "anything else names its number";
}

TEST(DbfAtomic, MissingFolderIsSaidInRussian) {
    TempHome home;
    // The folder is created, then removed under the open table, so the flush has nowhere to write.
    QDir(home.path()).mkdir("base");
    const QString dir = home.file("base");
    DbfTable::create(dir, "A", {fields::whole("N")});
    DbfTable t;
    t.open(dir, "A");
    t.append({1});
    // The table and its folder are gone while the append is still pending.
    QDir(dir).removeRecursively();
    const QString text = errorText<TableError>([&] { t.flush(); });
    EXPECT_TRUE(text.contains("A.DBF") && text.contains(u"не существует")) << text.toStdString();
    EXPECT_TRUE(t.isModified());
}

TEST(DbfAtomic, WriteFailureKeepsTheOldFile) {
    TempHome home;
    DbfTable::create(home.path(), "BIG", {fields::text("T", 200)});
    {
        DbfTable t;
        t.open(home.path(), "BIG");
        // 50 records of 201 bytes is 10050 bytes before the header, over the 4096-byte limit set
        // below.
        for (int i = 0; i < 50; ++i)
            t.append({QString(200, QChar('a' + i % 26))});
        t.close();
    }
    const QByteArray before = readAll(home.file("BIG.DBF"));
    ASSERT_GT(before.size(), 10000);

    DbfTable t;
    t.open(home.path(), "BIG");
    t.append({"one more"});
    // A file size limit makes the write fail part-way (this works even for root).
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit changes, so it can be raised back to the old value.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString text;
    try {
        t.flush();
    } catch (const TableError& e) {
        text = e.text();
    }
    // The limit and the handler are restored before the checks, so a failed expectation cannot
    // leave them set.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(text.contains("BIG.DBF")) << text.toStdString();
    EXPECT_TRUE(text.contains(u"файл слишком велик")) << "the system's reason in Russian: " << text.toStdString();
    // The old file is untouched, the partial file is gone, and the edit is still pending.
    EXPECT_EQ(readAll(home.file("BIG.DBF")), before);
    EXPECT_EQ(filesIn(home.path()), QStringList{"BIG.DBF"});
    EXPECT_TRUE(t.isModified());
    t.flush(); // the limit is gone: the pending change is written now
    EXPECT_EQ(filesIn(home.path()), QStringList{"BIG.DBF"});
    DbfTable u;
    u.open(home.path(), "BIG");
    // 50 records plus the one appended before the failed flush.
    EXPECT_EQ(u.recordCount(), 51);
}

} // namespace
} // namespace torgal
