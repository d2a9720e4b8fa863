// Tables we write must read back the same in another dBase reader (Python's dbfread), which
// also takes the code page from our language driver byte.
#include "data/dbf_table.h"

#include "support/temp_home.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace torgal {
namespace {

// Strict decoding makes any byte invalid in the detected code page fail the script with a nonzero
// exit. Dates become ISO strings because JSON has no date type, and ensure_ascii=False keeps the
// Cyrillic text as is for comparison.
const char* kReader = R"(
import json, sys, datetime
from dbfread import DBF
t = DBF(sys.argv[1], char_decode_errors='strict')
def value(v):
    if isinstance(v, (datetime.date,)):
        return v.isoformat()
    return v
print(json.dumps({
    'encoding': t.encoding,
    'fields': [[f.name, f.type, f.length, f.decimal_count] for f in t.fields],
    'records': [[value(v) for v in r.values()] for r in t],
}, ensure_ascii=False))
)";

// Debian's interpreter first: python3-dbfread installs there, and a python3 earlier on PATH
// (pyenv, venv) may not see it.
QString pythonWithDbfread() {
    // Each candidate is probed by importing dbfread; the first that succeeds wins, and an empty
    // string means none did, which skips the test.
    for (const QString& python : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess p;
        p.start(python, {"-c", "import dbfread"});
        // A timeout, a crash or a failed import all count as not found.
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return python;
    }
    return {};
}

TEST(DbfInterop, DbfreadReadsWhatWeWrite) {
    const QString python = pythonWithDbfread();
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with dbfread is not installed";
    test::TempHome home;
    DbfTable::create(home.path(), "SPR",
                     {fields::whole("KOD"),
                      fields::text("Naim", 80),
                      fields::floating("Price"),
                      fields::smallWhole("Qty"),
                      fields::date("Day"),
                      fields::logical("Ok"),
                      {"F", FieldType::Float, 10, 3}});
    {
        DbfTable t;
        t.open(home.path(), "SPR");
        // The values test a leap day, negative numbers, a fraction needing three decimals and
        // Cyrillic with guillemets and a numero sign.
        t.append({1, QStringLiteral("Молоко «Весёлый молочник» 3,2%"), 12.5, 10, QDate(2024, 2, 29), true, -1.5});
        t.append({-2, QStringLiteral("Ёлка №5"), 0.1, -99999, QDate(1999, 1, 1), false, 0.001});
        // Only the first field is given; the expected rows show the text field reading back as ""
        // and every other field as null.
        t.append({3}); // the rest stays empty
        t.close();
    }

    QProcess p;
    p.start(python, {"-c", kReader, DbfTable::resolve(home.path(), "SPR")});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonObject out = QJsonDocument::fromJson(p.readAllStandardOutput()).object();

    EXPECT_EQ(out["encoding"].toString(), "cp1251");
    // Names come back upper-cased ("Naim" as NAIM), and the helpers' sizes show here: whole is N
    // 11.0, floating N 20.4, smallWhole N 6.0.
    const QJsonArray expectedFields = QJsonDocument::fromJson(R"([
        ["KOD", "N", 11, 0], ["NAIM", "C", 80, 0], ["PRICE", "N", 20, 4], ["QTY", "N", 6, 0],
        ["DAY", "D", 8, 0], ["OK", "L", 1, 0], ["F", "F", 10, 3]])")
                                          .array();
    EXPECT_EQ(out["fields"].toArray(), expectedFields);

    const QJsonArray records = out["records"].toArray();
    ASSERT_EQ(records.size(), 3);
    const QJsonArray expected = QJsonDocument::fromJson(R"([
        [1, "Молоко «Весёлый молочник» 3,2%", 12.5, 10, "2024-02-29", true, -1.5],
        [-2, "Ёлка №5", 0.1, -99999, "1999-01-01", false, 0.001],
        [3, "", null, null, null, null, null]])")
                                    .array();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(records[i].toArray(), expected[i].toArray())
            << i << ": " << QJsonDocument(records[i].toArray()).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace
} // namespace torgal
