/*
 * Checks that DbfReader, which reads a table from disk a chunk of bytes at a time, gives the same
 * results as DbfTable for the same file. Each table is written as raw bytes built with DbfBuilder.
 * Both classes open it, and the test compares their record counts, field definitions and path. It
 * then compares every reading of every field of every record, as a value or as an error class and
 * text, visiting records forward, backward and in shuffled order at chunk sizes smaller than,
 * around and well above one record. Broken headers must give identical errors from both. A file
 * shortened under an open reader must fail, naming the file, only for records no longer on disk.
 */
#include "data/dbf_reader.h"

#include "data/codec.h"
#include "data/dbf_table.h"
#include "data/errors.h"
#include "support/dbf_builder.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>
#include <random>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include <unistd.h>

// Readable failure output for texts.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace torgal {
namespace {

using test::DbfBuilder;
using test::level7Double;
using test::level7Int;
using test::TempHome;
using test::writeAll;

// Turns a text of hex digits into raw bytes, for binary field contents written straight into
// records.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

// What a call gives: its value, or the kind and text of the error it raises.
template <class F> QString outcome(F&& f) {
    // A value gets a "= " prefix so it can never equal an error text; two outcomes compare equal
    // only when both calls return the same text, or both throw the same class with the same
    // message.
    try {
        return QStringLiteral("= ") + f();
    } catch (const Error& e) {
        return QString::fromLatin1(typeid(e).name()) + QStringLiteral(": ") + e.text();
    }
}

QString longDouble(long double v) {
    char buf[64];
    // %La prints the long double in hexadecimal floating form, so two readings match only if every
    // bit agrees and no decimal rounding can hide a difference.
    std::snprintf(buf, sizeof buf, "%La", v);
    return QString::fromLatin1(buf);
}

// Every reading of field `f` of the current record.
template <class T> QStringList fieldReadings(const T& t, int f) {
    // All seven readers run, including those that throw for the field's type, so the two classes
    // must agree on refusals as well as on values.
    return {
        outcome([&] { return t.asString(f); }),
        outcome([&] { return QString::number(t.asInteger(f)); }),
        outcome([&] { return longDouble(t.asFloat(f)); }),
        outcome([&] { return t.asDate(f).toString(Qt::ISODate); }),
        outcome([&] { return t.asDateTime(f).toString(Qt::ISODateWithMs); }),
        outcome([&] { return QString::number(t.asBool(f)); }),
        outcome([&] { return QString::number(t.isNull(f)); }),
    };
}

// Visits the records in `order` both ways and requires the same readings of every field.
void expectSameRecords(DbfTable& table, DbfReader& reader, const std::vector<int>& order) {
    // ASSERT_EQ in this void helper returns from the helper only, ending the comparison for this
    // visiting order.
    for (int r : order) {
        table.moveTo(r);
        reader.moveTo(r);
        // recNo counts live records only, so the reader must map r to the same file position as
        // the table does.
        ASSERT_EQ(reader.recNo(), r);
        for (int f = 0; f < table.fieldCount(); ++f) {
            SCOPED_TRACE(QStringLiteral("record %1, field %2").arg(r).arg(f).toStdString());
            EXPECT_EQ(fieldReadings(reader, f), fieldReadings(table, f));
        }
    }
}

// The fields, fourteen bytes a record, and records named by their place in the file.
DbfBuilder goods(const QByteArray& flags) {
    DbfBuilder b;
    // Record length is the deletion byte plus widths 6 and 7, which is 14.
    b.fields = {{"NAIM", 'C', 6}, {"CENA", 'N', 7, 2}};
    // One record per flag byte: ' ' leaves it live and '*' deletes it. Record i is named Тов<i>
    // and priced i*1.25 (record 4 gets "5.00"), so a value read back tells which file position it
    // came from.
    for (int i = 0; i < flags.size(); ++i)
        b.record({QStringLiteral("Тов%1").arg(i), QString::number(i * 1.25, 'f', 2)}, flags[i]);
    return b;
}

// Every kind of field dBase III/IV tables hold, with garbage that the readers refuse.
DbfBuilder everyClassicKind() {
    DbfBuilder b;
    b.fields = {{"NAIM", 'C', 8}, {"KOL", 'N', 6}, {"CENA", 'N', 9, 3}, {"F", 'F', 8, 2},
                {"DAT", 'D', 8},  {"OK", 'L', 1},  {"MEMO", 'M', 10}};
    b.record({"Сыр", "12", "3.125", "-0.5", "20240305", "T", "         7"});
    b.record({"", "", "", "", "", "", ""});
    // The record with the most garbage is deleted, so neither reader may show it; the fourth and
    // fifth records carry odd texts in live records, which both readers must meet alike.
    b.record({"Хлеб", "1 2", "12a", "1e5", "20241399", "y", ""}, '*');
    b.record({"Молоко", "-7", "1,5", "  .25", "2024031", "?", "x"});
    b.record({"  пробел", "  7.9", "--1", "0", "00000000", "f", ""});
    return b;
}

// Level 7: binary integers, doubles, timestamps and counters, with a deleted record between.
DbfBuilder level7() {
    DbfBuilder b;
    // Version 0x04 with a driver name gives the level-7 header whose descriptors describe the
    // binary 'I', 'O', '@' and '+' fields.
    b.version = 0x04;
    b.driver = "DBWINUS0";
    b.fields = {{"NAME", 'C', 6}, {"QTY", 'I', 4}, {"SUM", 'O', 8}, {"STAMP", '@', 8}, {"ID", '+', 4}};
    // Each record is the deletion byte, a six-byte cp1251 name and the binary fields; the '+'
    // counter runs 7, 8, 9, 10 over the four records.
    b.rawRecord(QByteArray(" ") + cp1251::encode(u"Сыр   ") + level7Int(1) + level7Double(1.0) +
                hex("c2cd089317f64800") + level7Int(7));
    b.rawRecord(QByteArray("*") + QByteArray("gone  ") + level7Int(5) + level7Double(9.0) + hex("0000000000000000") +
                level7Int(8));
    b.rawRecord(QByteArray(" ") + QByteArray("x     ") + level7Int(-1) + level7Double(-2.5) + hex("ffffffffffffffff") +
                level7Int(9));
    // All-zero QTY, SUM and STAMP bytes give the blank case for every binary kind.
    b.rawRecord(QByteArray(" ") + QByteArray("      ") + hex("00000000") + hex("0000000000000000") +
                hex("0000000000000000") + level7Int(10));
    return b;
}

// FoxPro: little-endian integers and a four-byte memo block; byte 15 set is no encryption there.
DbfBuilder foxPro() {
    DbfBuilder b;
    // Version 0x30 selects the FoxPro reading of 'I' fields and of the four-byte memo.
    b.version = 0x30;
    b.fields = {{"NAIM", 'C', 5}, {"N", 'I', 4}, {"M", 'M', 4}, {"CENA", 'N', 6, 2}};
    // Memo contents are raw four-byte values; the third record's " 1x.00" is a garbage numeric in
    // a live record.
    b.rawRecord(QByteArray(" ") + QByteArray("Sok  ") + hex("feffffff") + hex("05000000") + QByteArray("  1.50"));
    b.rawRecord(QByteArray("*") + QByteArray("Del  ") + hex("01000000") + hex("00000000") + QByteArray("  2.00"));
    b.rawRecord(QByteArray(" ") + QByteArray("Voda ") + hex("00000080") + hex("00000000") + QByteArray(" 1x.00"));
    return b;
}

struct TableCase {
    const char* what;
    QByteArray bytes;
};

std::vector<TableCase> tableCases() {
    // The builder has no setting for header byte 15, so it is patched into the built bytes.
    QByteArray foxEncryptedByte = foxPro().build();
    foxEncryptedByte[15] = 1;
    DbfBuilder noEofMark = goods("    ");
    // The file then ends right after the last record, without the trailing 0x1A byte.
    noEofMark.eofMark = false;
    DbfBuilder version83 = everyClassicKind();
    version83.version = 0x83;
    const QByteArray longRun(40, ' ');
    // Deleted records fall at the start, in a pair, in a run of three (13–15) and at the very end
    // (39).
    QByteArray scattered = longRun;
    for (int i : {0, 1, 5, 13, 14, 15, 27, 39})
        scattered[i] = '*';
    return {
        {"no record deleted", goods("     ").build()},
        {"deleted at the start", goods("**   ").build()},
        {"deleted in the middle", goods("  *  ").build()},
        {"deleted at the end", goods("   **").build()},
        {"every record deleted", goods("****").build()},
        {"no records", goods("").build()},
        {"no end-of-file mark", noEofMark.build()},
        {"forty records", goods(longRun).build()},
        {"forty records, deleted ones scattered", goods(scattered).build()},
        {"every classic kind, garbage included", everyClassicKind().build()},
        {"dBase III with memo version byte", version83.build()},
        {"level 7", level7().build()},
        {"FoxPro", foxPro().build()},
        {"FoxPro with byte 15 set", foxEncryptedByte},
    };
}

TEST(DbfReader, ReadsEveryFieldAsDbfTableDoes) {
    for (const TableCase& c : tableCases()) {
        // Record length from header bytes 10–11, little-endian; for goods tables it is 14, giving
        // chunks of 1, 13, 15, 31 and 69 bytes before the default.
        const int recLen = int(quint8(c.bytes[10]) | quint8(c.bytes[11]) << 8);
        // One record a chunk (the chunk smaller than a record, or not a whole number of records),
        // two and a bit, and the default that holds the whole table.
        for (size_t chunk : {size_t(1), size_t(recLen - 1), size_t(recLen + 1), size_t(2 * recLen + 3),
                             size_t(5 * recLen - 1), DbfReader::kDefaultChunk}) {
            SCOPED_TRACE(QStringLiteral("%1, chunk %2").arg(QString::fromUtf8(c.what)).arg(chunk).toStdString());
            // A fresh folder for each chunk size, so every pass reads a newly written file.
            TempHome home;
            // The file is written as LIST.DBF and opened as "list.dbf", so both classes must
            // resolve the name without regard to case.
            writeAll(home.file("LIST.DBF"), c.bytes);
            DbfTable table;
            table.open(home.path(), "list.dbf");
            DbfReader reader(home.path(), "list.dbf", chunk);
            // Counts and definitions are asserted first, because the loops below index records and
            // fields by the table's values.
            ASSERT_EQ(reader.recordCount(), table.recordCount());
            ASSERT_EQ(reader.fieldDefs(), table.fieldDefs());
            EXPECT_EQ(reader.path(), table.path());
            const int n = table.recordCount();

            // Positions 0..n-1 in file order; reversing them and shuffling them with the fixed
            // seed 7 (so failures repeat) forces the reader to load chunks backward and at random.
            std::vector<int> order(static_cast<size_t>(n));
            for (int r = 0; r < n; ++r)
                order[size_t(r)] = r;
            expectSameRecords(table, reader, order);
            std::reverse(order.begin(), order.end());
            expectSameRecords(table, reader, order);
            std::shuffle(order.begin(), order.end(), std::mt19937(7));
            expectSameRecords(table, reader, order);
        }
    }
}

TEST(DbfReader, SkipsDeletedRecordsByPosition) {
    TempHome home;
    writeAll(home.file("L.DBF"), goods("*  * **  *").build());
    // A 30-byte chunk holds two 14-byte records and two bytes of a third.
    DbfReader reader(home.path(), "L", 30);
    QStringList names;
    for (int r = 0; r < reader.recordCount(); ++r) {
        reader.moveTo(r);
        names << reader.asString(reader.requireField("naim"));
    }
    // The flags "*  * **  *" delete file positions 0, 3, 5, 6 and 9, leaving 1, 2, 4, 7 and 8
    // live.
    EXPECT_EQ(names, (QStringList{"Тов1", "Тов2", "Тов4", "Тов7", "Тов8"}));
    reader.moveTo(2);
    // Live record 2 is file position 4, priced 4 * 1.25 = 5.
    EXPECT_EQ(reader.asFloat(1), 5.0L);
}

TEST(DbfReader, WrongRecordsAndFieldsSayWhatIsMissing) {
    struct Case {
        const char* what;
        QByteArray bytes;
        std::function<void(DbfTable&)> onTable;
        std::function<void(DbfReader&)> onReader;
    };
    // Each case makes the same wrong call on both objects; the last one uses a table whose two
    // records are both deleted, so no record is current.
    const Case cases[] = {
        {"record past the end", goods("  ").build(), [](DbfTable& t) { t.moveTo(2); },
         [](DbfReader& r) { r.moveTo(2); }},
        {"negative record", goods("  ").build(), [](DbfTable& t) { t.moveTo(-1); }, [](DbfReader& r) { r.moveTo(-1); }},
        {"field number", goods("  ").build(), [](DbfTable& t) { t.asString(2); }, [](DbfReader& r) { r.asString(2); }},
        {"field name", goods("  ").build(), [](DbfTable& t) { t.requireField("KOD"); },
         [](DbfReader& r) { r.requireField("KOD"); }},
        {"value of an empty table", goods("**").build(), [](DbfTable& t) { t.asString(0); },
         [](DbfReader& r) { r.asString(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempHome home;
        writeAll(home.file("L.DBF"), c.bytes);
        DbfTable table;
        table.open(home.path(), "L");
        DbfReader reader(home.path(), "L");
        const QString fromTable = outcome([&] {
            c.onTable(table);
            return QString();
        });
        const QString fromReader = outcome([&] {
            c.onReader(reader);
            return QString();
        });
        // DbfTable must refuse with a TableError, and the reader must give exactly the same class
        // and message.
        EXPECT_TRUE(fromTable.contains("TableError")) << fromTable.toStdString();
        EXPECT_EQ(fromReader, fromTable);
    }
    TempHome home;
    writeAll(home.file("L.DBF"), goods("  ").build());
    DbfReader reader(home.path(), "L");
    // Lookup ignores case but needs the whole name: the prefix "CEN" gives -1, not an error.
    EXPECT_EQ(reader.fieldIndex("cena"), 1);
    EXPECT_EQ(reader.fieldIndex("CEN"), -1);
}

// --- broken tables ----------------------------------------------------------------------------

TEST(DbfReader, BrokenTablesGiveDbfTablesVerdict) {
    // Four records with the third deleted, the base that each patched case alters.
    const QByteArray good = goods("  * ").build();
    // Overwrites bytes of a copy of the good file, starting at offset at.
    auto patched = [&](int at, const QByteArray& with) {
        QByteArray b = good;
        b.replace(at, with.size(), with);
        return b;
    };
    DbfBuilder badType = goods("  ");
    // fields[1] is CENA; 'X' is no known field type.
    badType.fields[1].type = 'X';
    DbfBuilder noFields;
    DbfBuilder badWidth;
    // Binary 'I' fields are four bytes wide, so width 5 must be refused.
    badWidth.fields = {{"I", 'I', 5}};
    DbfBuilder level7Short = level7();
    QByteArray level7Header = level7Short.build();
    // Header length bytes 8–9 become 60, though a level-7 header needs 68 bytes before its first
    // descriptor.
    level7Header[8] = char(60); // below the 68 bytes before a level-7 descriptor
    level7Header[9] = 0;
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* fragment; // of DbfTable's message, so that each case breaks what it says
    };
    // Header length goes into bytes 8–9, record length into 10–11 (27 against the real 14), record
    // count into 4–7 (5 against the four stored), and byte 15 is the encryption flag.
    const Case cases[] = {
        {"missing file", {}, "не найдена"},
        {"empty file", QByteArray(), "короче 32 байт"},
        {"header shorter than 32 bytes", good.left(31), "короче 32 байт"},
        {"header length too small", patched(8, QByteArray("\x20\x00", 2)), "слишком мала"},
        {"level-7 header length too small", level7Header, "длина заголовка 60 слишком мала"},
        {"header length beyond the file", patched(8, QByteArray("\xff\x7f", 2)), "больше размера файла"},
        {"encrypted", patched(15, QByteArray("\x01", 1)), "зашифрована"},
        {"record length not the sum of the widths", patched(10, QByteArray("\x1b\x00", 2)), "длина записи 27"},
        {"unknown field type", badType.build(), "неизвестный тип"},
        {"no fields", noFields.build(), "нет ни одного поля"},
        {"binary field of the wrong width", badWidth.build(), "ширину 5"},
        {"truncated records", good.left(good.size() - 10), "файл обрезан"},
        {"more records declared than stored", patched(4, QByteArray("\x05\x00\x00\x00", 4)), "файл обрезан"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempHome home;
        // The missing-file case writes nothing, so the open must fail on the absent name.
        if (std::string_view(c.what) != "missing file")
            writeAll(home.file("1.DBF"), c.bytes);
        DbfTable table;
        const QString fromTable = outcome([&] {
            table.open(home.path(), "1.DBF");
            return QString();
        });
        const QString fromReader = outcome([&] {
            DbfReader reader(home.path(), "1.DBF");
            return QString();
        });
        // The message must name the file as given, "1.DBF", besides carrying the case's fragment.
        EXPECT_TRUE(fromTable.contains("TableError") && fromTable.contains("1.DBF")) << fromTable.toStdString();
        EXPECT_TRUE(fromTable.contains(QString::fromUtf8(c.fragment))) << fromTable.toStdString();
        EXPECT_EQ(fromReader, fromTable);
    }
}

TEST(DbfReader, NotARegularFileAndTooManyRecords) {
    TempHome home;
    // A directory with a table's name must be refused as not a table file.
    ASSERT_TRUE(QDir(home.path()).mkdir("DIR.DBF"));
    // More records than any table may have, in a sparse file long enough for them all.
    QByteArray huge = goods("").build();
    huge.replace(4, 4, QByteArray("\x00\x00\x00\x40", 4)); // 2^30 records of 14 bytes
    writeAll(home.file("HUGE.DBF"), huge);
    QFile file(home.file("HUGE.DBF"));
    // The sparse file is made long enough for every declared record, so the size check passes and
    // only the record-count limit is left to refuse it.
    ASSERT_TRUE(file.resize(qint64(huge.size()) + (qint64(1) << 30) * 14));
    // Each pair is a file name and a fragment that DbfTable's message must contain.
    for (const auto& [name, fragment] : {std::pair{"DIR.DBF", "не является файлом таблицы"},
                                         std::pair{"HUGE.DBF", "слишком много записей (1073741824)"}}) {
        SCOPED_TRACE(name);
        DbfTable table;
        const QString fromTable = outcome([&] {
            table.open(home.path(), name);
            return QString();
        });
        const QString fromReader = outcome([&] {
            DbfReader reader(home.path(), name);
            return QString();
        });
        EXPECT_TRUE(fromTable.contains("TableError") && fromTable.contains(name)) << fromTable.toStdString();
        EXPECT_TRUE(fromTable.contains(QString::fromUtf8(fragment))) << fromTable.toStdString();
        EXPECT_EQ(fromReader, fromTable);
    }
}

TEST(DbfReader, FileShortenedWhileOpenIsAnErrorNamingIt) {
    TempHome home;
    const QByteArray bytes = goods(QByteArray(20, ' ')).build();
    // Header length from bytes 8–9, needed to cut the file at an exact record boundary.
    const int headerLen = int(quint8(bytes[8]) | quint8(bytes[9]) << 8);
    writeAll(home.file("L.DBF"), bytes);
    // A 56-byte chunk holds exactly four 14-byte records.
    DbfReader reader(home.path(), "L", 4 * 14); // four records a chunk
    ASSERT_EQ(reader.recordCount(), 20);
    // The file keeps header, nine whole records (0–8) and 5 bytes of record 9, so records 9–19 are
    // no longer readable.
    ASSERT_EQ(::truncate(QFile::encodeName(home.file("L.DBF")).constData(), headerLen + 9 * 14 + 5), 0);

    // Records already in the buffer still read; the first chunk beyond the end is an error.
    EXPECT_EQ(reader.asString(0), u"Тов0");
    // With no deleted records, record r is named Тов<r>, so the name shows which record the reader
    // serves.
    reader.moveTo(5);
    EXPECT_EQ(reader.asString(0), u"Тов5");
    // Record 9 is cut short; records 12 and 19 lie wholly past the new end.
    for (int r : {9, 12, 19}) {
        SCOPED_TRACE(r);
        try {
            reader.moveTo(r);
            ADD_FAILURE() << "no error";
        } catch (const TableError& e) {
            // The message must name the file and say it is shorter than expected.
            EXPECT_TRUE(e.text().contains("L.DBF")) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains("короче")) << e.text().toStdString();
        }
        // The record that could not be read is no value either.
        EXPECT_THROW(reader.asString(0), TableError);
    }
    // What is still there reads again.
    reader.moveTo(8);
    EXPECT_EQ(reader.asString(0), u"Тов8");
}

} // namespace
} // namespace torgal
