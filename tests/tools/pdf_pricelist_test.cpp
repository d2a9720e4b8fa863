// torgal-base pdf BASE-DIR --price-list OUT.pdf: the base's price list as a PDF file, headless.

#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/ini_file.h"
#include "support/temp_home.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace torgal;

namespace {

struct PdfRun {
    int code;
    QString err;
};

// Removing the display variables makes the tool draw the PDF headless. TORGAL_HOME still comes
// through from the test's TempHome, which is how the Torg.ini written there reaches the tool.
PdfRun priceListPdf(const QString& base, const QString& out) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TORGAL_BINARY_DIR "/tools/torgal-base"), {"pdf", base, "--price-list", out});
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

// The text of a PDF page through poppler's pdftotext; empty when the tool is missing.
QString pageText(const QString& pdf, int page) {
    // Returns an empty string when pdftotext is missing; callers treat that as a reason to skip.
    // The -f and -l options limit the text to one page.
    const QString tool = QStandardPaths::findExecutable("pdftotext");
    if (tool.isEmpty())
        return {};
    QProcess p;
    p.start(tool, {"-f", QString::number(page), "-l", QString::number(page), "-layout", pdf, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

void writeGroups(const QString& base, const QList<QStringList>& rows) {
    // Creates the price-group table with two 30-character text fields. A row with fewer than two
    // texts gets empty strings from value().
    DbfTable::create(base, tables::kPriceGroups, {fields::text("grup0", 30), fields::text("grup2", 30)});
    DbfTable t;
    t.open(base, tables::kPriceGroups);
    for (const QStringList& r : rows)
        t.append({r.value(0), r.value(1)});
    t.close();
}

TEST(TorgalBasePdf, PriceListOfADemoBase) {
    test::TempHome home;
    const QString base = home.file("base");
    tables::createDemoBase(base, QDate(2026, 12, 13));
    writeGroups(base, {{"Хлеб и выпечка", "Пропавшие"}, {"Батон нарезной", "Нет в каталоге"}});
    // These bytes are compared after the run to show that the tool only reads the base.
    const QByteArray groups = test::readAll(base + "/spr9.dbf");
    // Sets the heading text that must then appear on the product page.
    IniFile(home.file("Torg.ini")).writeString("PlistOpt", "UpRowText", "Киоск у вокзала");

    const QString out = home.file("list.pdf");
    const PdfRun run = priceListPdf(base, out);
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(test::readAll(out).startsWith("%PDF"));
    EXPECT_EQ(test::readAll(base + "/spr9.dbf"), groups) << "the base is only read";

    const QString contents = pageText(out, 2);
    if (contents.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_TRUE(contents.contains("Содержание"));
    EXPECT_TRUE(contents.contains("Пропавшие"));
    const QString products = pageText(out, 3);
    // Page 3 must carry its number between dashes. The \s* allows pdftotext to drop or add blanks
    // around the 3.
    EXPECT_TRUE(products.contains(QRegularExpression("-\\s*3\\s*-"))); // pdftotext may drop the blanks
    EXPECT_TRUE(products.contains("Киоск у вокзала"));
    EXPECT_TRUE(products.contains("Хлеб и выпечка"));
    EXPECT_TRUE(products.contains("31,00")); // the demo's "Батон нарезной"
    // Page 4 has no text, so the list ends on page 3.
    EXPECT_TRUE(pageText(out, 4).trimmed().isEmpty());
}

TEST(TorgalBasePdf, ABaseWithoutCatalogueIsNamedAndNoFileIsLeft) {
    test::TempHome home;
    // The directory exists but holds no catalogue. The error must name SPR, exit with code 1, and
    // leave no PDF file behind.
    QDir().mkpath(home.file("empty"));
    const QString out = home.file("list.pdf");
    const PdfRun run = priceListPdf(home.file("empty"), out);
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("SPR")) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace
