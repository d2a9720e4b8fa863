// Barcodes through torgal-base: import with barcode=FIELD writes SHK.DBF beside SPR.DBF, dump
// shows it, and a wrong check digit stops the import with the base as it was.

#include "data/base_tables.h"
#include "data/codec.h"
#include "data/dbf_table.h"
#include "support/temp_home.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace torgal {
namespace {

struct ToolRun {
    int code;
    QString out, err;
};

// Runs the built torgal-base with TORGAL_HOME pointing at the test's temporary home, so the tool
// reads and writes only there. A run still going after 60 seconds fails the test, but whatever
// exit code and output there are get returned anyway.
ToolRun torgalBase(const QStringList& args, const QString& home) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TORGAL_HOME", home);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TORGAL_BINARY_DIR "/tools/torgal-base"), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

struct BarcodeCommands : ::testing::Test {
    test::TempHome home;
    QString base = home.file("base");
    // Every test starts from a fresh demo base with a fixed date, so what the import finds in
    // SPR.DBF does not depend on the day the test runs.
    BarcodeCommands() { tables::createDemoBase(base, QDate(2026, 3, 7)); }
    // Encodes the text as Windows-1251 and writes it to list.csv, overwriting that file on each
    // call.
    QString csv(const QString& text) {
        const QString path = home.file("list.csv");
        test::writeAll(path, cp1251::encode(text));
        return path;
    }
};

TEST_F(BarcodeCommands, ImportWritesTheBarcodesAndDumpShowsThem) {
    // Сыр has an empty barcode, so only two barcodes are expected. The third product's code has 12
    // digits.
    const QString list = csv("name;ean\r\nМолоко;4006381333931\r\nСыр;\r\nКефир;036000291452\r\n");
    const ToolRun r = torgalBase({"import", base, list, "--replace", "--map", "name=name,barcode=ean"}, home.path());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const ToolRun dump = torgalBase({"dump", base + "/SHK.DBF"}, home.path());
    ASSERT_EQ(dump.code, 0) << dump.err.toStdString();
    const QStringList lines = dump.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3) << dump.out.toStdString(); // the field names, then one line per barcode
    EXPECT_TRUE(lines[0].contains("KOD") && lines[0].contains("SHK")) << lines[0].toStdString();
    EXPECT_EQ(lines[1].split('\t'), (QStringList{"1", "4006381333931"}));
    // The 12-digit code comes back padded to 13 digits with a leading zero. Under --replace the
    // products are numbered 1, 2, 3 in list order, so the barcode lines carry KOD 1 and 3 and skip
    // Сыр.
    EXPECT_EQ(lines[2].split('\t'), (QStringList{"3", "0036000291452"}));
}

TEST_F(BarcodeCommands, AWrongCheckDigitLeavesTheBaseAsItWas) {
    const QString spr = DbfTable::resolve(base, tables::kCatalogue);
    const QByteArray before = test::readAll(spr);
    // The second code differs from the valid first one only in its last digit.
    const QString list = csv("name;ean\r\nМолоко;4006381333931\r\nСыр;4006381333932\r\n");
    const ToolRun r = torgalBase({"import", base, list, "--replace", "--map", "name=name,barcode=ean"}, home.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("Запись 2") && r.err.contains("4006381333932")) << r.err.toStdString();
    // The catalogue keeps its exact bytes and no SHK.DBF appears, so a bad barcode in record 2
    // also undoes record 1.
    EXPECT_EQ(test::readAll(spr), before);
    EXPECT_FALSE(QFile::exists(base + "/SHK.DBF"));
}

} // namespace
} // namespace torgal
