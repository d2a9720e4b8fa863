// The torgal-base tool as users and scripts run it.
#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "support/dbf_builder.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace torgal;

namespace {

struct ToolRun {
    int code;
    QString out, err;
};

// Runs the tool with the inherited environment and a 30-second limit; a timeout is recorded as a
// failure and the result is still returned.
ToolRun tool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(TORGAL_BINARY_DIR "/tools/torgal-base"), args);
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Tries /usr/bin/python3 before the python3 on PATH. An interpreter counts only if "import
// dbfread" exits with 0, and empty means none was found, so the test skips.
QString python() {
    // Debian's python3 carries python3-dbfread; a python3 earlier on PATH may not.
    for (const QString& p : {QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable("python3")})
        if (!p.isEmpty() && QFile::exists(p)) {
            QProcess probe;
            probe.start(p, {"-c", "import dbfread"});
            if (probe.waitForFinished(30000) && probe.exitCode() == 0)
                return p;
        }
    return {};
}

// The same table as dbfread sees it, in the dump's layout: names, then one line per record.
QString readWithDbfread(const QString& py, const QString& table) {
    // Prints the field names, then type+length.decimals per field, then one line per record. None
    // becomes empty, and a float loses a trailing ".0" and gets a decimal comma (115.0 → "115",
    // 12.5 → "12,5"), which matches the dump. With strict cp1251 decoding, any undecodable byte
    // makes the script exit non-zero.
    const char* script = R"(
import sys, dbfread
t = dbfread.DBF(sys.argv[1], encoding='cp1251', char_decode_errors='strict')
print('\t'.join(f.name for f in t.fields))
print('\t'.join(f.type + str(f.length) + '.' + str(f.decimal_count) for f in t.fields))
def show(v):
    if v is None: return ''
    if isinstance(v, float):
        s = repr(v)
        if s.endswith('.0'): s = s[:-2]
        return s.replace('.', ',')
    return str(v)
for r in t:
    print('\t'.join(show(v) for v in r.values()))
)";
    QProcess p;
    p.start(py, {"-c", script, table});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The same second line from our own field definitions, for example type 'N', width 8 and 2
// decimals giving "N8.2".
QString typesLine(const QString& dir, const QString& table) {
    DbfTable t;
    t.open(dir, table);
    QStringList parts;
    for (const FieldDef& f : t.fieldDefs())
        parts << QString("%1%2.%3").arg(QChar(char(f.type))).arg(f.width).arg(f.decimals);
    return parts.join('\t');
}

} // namespace

TEST(TorgalBase, NewBaseHasTheFourRequiredTablesInTheirLayouts) {
    test::TempHome home;
    const ToolRun r = tool({"new", home.file("base")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    struct Case {
        QString table;
        QList<FieldDef> fields;
    } cases[] = {{tables::kSheet, tables::sheetFields()},
                 {tables::kCatalogue, tables::catalogueFields()},
                 {tables::kPaidOut, tables::paidOutFields()},
                 {tables::kJournal, tables::journalFields()}};
    for (const Case& c : cases) {
        DbfTable t;
        t.open(home.file("base"), c.table);
        EXPECT_EQ(t.recordCount(), 0) << c.table.toStdString();
        // ASSERT stops here when the counts differ, so the name loop below never indexes past
        // either list; names are compared case-insensitively.
        ASSERT_EQ(t.fieldCount(), c.fields.size()) << c.table.toStdString();
        for (int i = 0; i < c.fields.size(); ++i)
            EXPECT_EQ(t.fieldDefs()[i].name.toUpper(), c.fields[i].name.toUpper());
    }
    // resolve finds the table regardless of case, so "1.dbf" maps to the file created as "1.DBF".
    EXPECT_EQ(DbfTable::resolve(home.file("base"), "1.dbf"), home.file("base/1.DBF"));
    // Pins the field counts of the sheet (16) and catalogue (11) layouts, so a change to either
    // list shows up here.
    EXPECT_EQ(tables::sheetFields().size(), 16);
    EXPECT_EQ(tables::catalogueFields().size(), 11);
}

TEST(TorgalBase, DumpAgreesWithDbfreadOnNewAndDemoBases) {
    test::TempHome home;
    ASSERT_EQ(tool({"new", home.file("empty")}).code, 0);
    ASSERT_EQ(tool({"demo", home.file("demo")}).code, 0);
    const QString py = python();
    if (py.isEmpty())
        GTEST_SKIP() << "python3 with dbfread is not installed";
    for (const QString& dir : {home.file("empty"), home.file("demo")})
        for (const QString& table : {tables::kSheet, tables::kCatalogue, tables::kPaidOut, tables::kJournal}) {
            const QString path = DbfTable::resolve(dir, table);
            const ToolRun dump = tool({"dump", path});
            ASSERT_EQ(dump.code, 0) << dump.err.toStdString();
            QStringList ours = dump.out.split('\n');
            // The dump prints names and records only, so the type line is inserted at index 1 to
            // match the script's second output line.
            ours.insert(1, typesLine(dir, table)); // dbfread also prints the types
            EXPECT_EQ(readWithDbfread(py, path), ours.join('\n')) << path.toStdString();
        }
}

TEST(TorgalBase, DemoBaseHoldsAConsistentDay) {
    test::TempHome home;
    ASSERT_EQ(tool({"demo", home.file("demo")}).code, 0);
    DbfTable sheet;
    sheet.open(home.file("demo"), tables::kSheet);
    EXPECT_GE(sheet.recordCount(), 40);
    for (sheet.first(); !sheet.eof(); sheet.next()) {
        // For every record, P9 must equal P2 + P6 − P11 − P13 and be non-negative, and P10 must
        // equal P9 × P4.
        const qint64 sold =
            sheet.asInteger("P2") + sheet.asInteger("P6") - sheet.asInteger("P11") - sheet.asInteger("P13");
        EXPECT_EQ(sheet.asInteger("P9"), sold) << sheet.asString("TNaim").toStdString();
        EXPECT_GE(sold, 0);
        EXPECT_FALSE(sheet.asString("TNaim").isEmpty());
        const long double price = sheet.asFloat("P4");
        // A tolerance of 0.005 means the values agree to two decimal places.
        EXPECT_NEAR(double(sheet.asFloat("P10")), double(sold * price), 0.005);
    }
}

TEST(TorgalBase, DumpReadsOtherProgramsTablesSkippingDeletedRecords) {
    test::TempHome home;
    struct Case {
        unsigned char version;
        std::string driver;
    } cases[] = {{0x03, ""}, {0x8B, ""}, {0x04, "DBWINUS0"}};
    for (const Case& c : cases) {
        test::DbfBuilder b;
        b.version = c.version;
        b.ldid = c.version == 0x03 ? 0x00 : 0xC9;
        b.driver = c.driver;
        b.fields = {{"KOD", 'N', 5}, {"NAIM", 'C', 20}, {"PRICE", 'N', 8, 2}};
        b.record({"7", QString::fromUtf8("Сок яблочный"), "115.00"});
        // The '*' flag marks this record deleted, so the expected dump goes from 7 straight to 9.
        b.record({"8", QString::fromUtf8("Удалённый"), "1.00"}, '*');
        b.record({"9", QString::fromUtf8("Ёлка №5"), "12.5"});
        test::writeAll(home.file("t.dbf"), b.build());
        const ToolRun r = tool({"dump", home.file("t.dbf")});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, QString::fromUtf8("KOD\tNAIM\tPRICE\n7\tСок яблочный\t115\n9\tЁлка №5\t12,5\n"))
            << "version " << int(c.version);
    }
}

TEST(TorgalBase, ErrorsGoToStderrWithNonZeroExit) {
    test::TempHome home;
    // A 3-byte header is too short to read. The dump must fail with nothing on stdout, name the
    // file on stderr, and leave the file at its 3 bytes.
    test::writeAll(home.file("broken.dbf"), QByteArray("\x03\x63\x0C", 3));
    const ToolRun broken = tool({"dump", home.file("broken.dbf")});
    EXPECT_NE(broken.code, 0);
    EXPECT_TRUE(broken.out.isEmpty());
    EXPECT_TRUE(broken.err.contains("broken.dbf")) << broken.err.toStdString();
    EXPECT_EQ(test::readAll(home.file("broken.dbf")).size(), 3);

    // A missing table, an unknown command and no arguments at all must each end with a non-zero
    // code.
    EXPECT_NE(tool({"dump", home.file("missing.dbf")}).code, 0);
    EXPECT_NE(tool({"frobnicate"}).code, 0);
    EXPECT_NE(tool({}).code, 0);
}

TEST(TorgalBase, RegisterKeepsTheFirstBaseAndAddsANameOnce) {
    test::TempHome home;
    ASSERT_EQ(tool({"register", home.path(), QString::fromUtf8("Склад"), home.file("s")}).code, 0);
    ASSERT_EQ(tool({"register", home.path(), QString::fromUtf8("Склад"), home.file("other")}).code, 0);
    // The list lives in 2.dbf in the program directory. Its first entry points at the program
    // directory itself, and "Склад" appears once with the first directory "s", not "other".
    const ToolRun r = tool({"dump", home.file("2.dbf")});
    EXPECT_EQ(r.out, QString::fromUtf8("BASE\tALIAS\nИнформационная база #1\t%1\nСклад\t%2\n")
                         .arg(QDir(home.path()).absolutePath(), home.file("s")));
}

TEST(TorgalBase, RegisterRefusesWhatTheListCannotHoldAndWritesNothing) {
    struct Case {
        const char* what;
        QString programDir, name, dir; // relative to the temporary home
    };
    // The limits tested are 100 characters for either directory, 60 for the name, and a base path
    // that can be written in Windows-1251.
    const Case cases[] = {
        {"base directory over 100 characters", "prog", "Склад", QString(100, QChar(u'д'))},
        {"base directory outside Windows-1251", "prog", "Склад", "Склад 店"},
        {"program directory over 100 characters", QString(100, QChar(u'п')), "Склад", "s"},
        {"name over 60 characters", "prog", QString(61, QChar(u'я')), "s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempHome home;
        const QString prog = home.file(c.programDir);
        QDir().mkpath(prog);
        // Only cases with the "prog" directory register a first base, so 2.dbf exists. For the
        // overlong program directory it must stay absent, as the last check requires.
        const bool listed = c.programDir == "prog";
        if (listed) {
            ASSERT_EQ(tool({"register", prog, "Первая", home.file("first")}).code, 0);
        }
        // The list's bytes before the refused call must equal its bytes after it.
        const QByteArray before = test::readAll(prog + "/2.dbf");
        const ToolRun r = tool({"register", prog, c.name, home.file(c.dir)});
        EXPECT_NE(r.code, 0);
        EXPECT_TRUE(r.err.contains("не помещается")) << r.err.toStdString();
        EXPECT_EQ(test::readAll(prog + "/2.dbf"), before);
        EXPECT_EQ(QFileInfo::exists(prog + "/2.dbf"), listed);
    }
}
