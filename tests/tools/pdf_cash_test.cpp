// torgal-base pdf on a cash report file: the pages as a PDF, a broken file refused with its name.
#include "cash/cash_report.h"
#include "support/temp_home.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace torgal;

namespace {

struct ToolResult {
    int code;
    QString err;
};

// No environment is set here, so the tool inherits TORGAL_HOME from the TempHome of the calling
// test. Extra options follow the report and output paths.
ToolResult pdf(const QString& crp, const QString& out, const QStringList& options = {}) {
    QProcess p;
    p.start(QStringLiteral(TORGAL_BINARY_DIR "/tools/torgal-base"), QStringList{"pdf", crp, out} + options);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

// The worked example's day with one debt given today.
void writeReport(const QString& path) {
    // The figures are consistent with each other: 14 × 1,50 = 21,00; 5% of 1000,00 = 50,00; 100,00
    // + 40,00 = 140,00; and 1000 − 140 − 21 − 50 = 789,00.
    CashFigures f;
    f.takings = "1000,00";
    f.paidOutTotal = "140,00";
    f.bottleCount = "14";
    f.bottlePrice = "1,50";
    f.bottleSum = "21,00";
    f.salaryPercent = "5,00";
    f.salarySum = "50,00";
    f.handOver = "789,00";
    f.paidOutListTotal = "100,00";
    f.newDebts = "40,00";
    StringGrid paid;
    ShapePaidOutGrid(paid);
    paid.setRowTexts(1, {"100,00", "аренда"});
    StringGrid debts;
    ShapeDebtGrid(debts);
    // The debt row's date is the report's own date, so the 40,00 shows as lent that day.
    debts.setRowTexts(1, {"40,00", "40,00", "0,00", "0,00", "Иванов", "13.12.2026", "0", "0"});
    CashReportInput in;
    in.figures = &f;
    in.paidOut = &paid;
    in.debts = &debts;
    in.params.date = QDate(2026, 12, 13);
    in.params.seller = "Петрова";
    in.baseName = "Киоск";
    SaveReport(path, in, true);
}

TEST(ToolPdfCash, CashReportFileToPdf) {
    test::TempHome home;
    const QString crp = home.file("13_12_26.crp");
    writeReport(crp);
    const QString out = home.file("касса.pdf");
    const ToolResult r = pdf(crp, out);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Every PDF file begins with the "%PDF-" signature.
    EXPECT_EQ(f.read(5), "%PDF-");

    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    // Without pdftotext, the test stops here as skipped, but the exit code and PDF signature have
    // already been checked.
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the text is not checked";
    QProcess p;
    p.start(pdftotext, {"-layout", out, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* s : {"Отчет (касса) за 13.12.2026", "По торгалю: Петрова", "789,00", "Долговая тетрадь", "Иванов",
                          "Выдано в долг за день: 40,00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
}

QString pdfText(const QString& pdfPath) {
    QProcess p;
    p.start(QStandardPaths::findExecutable("pdftotext"), {"-layout", pdfPath, "-"});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(ToolPdfCash, ModeChoosesTheVariant) {
    test::TempHome home;
    const QString crp = home.file("13_12_26.crp");
    writeReport(crp);
    const QString out = home.file("8.pdf");
    // Only modes 1 and 8 are accepted. Mode 3 is a usage error, code 2, and it leaves no output
    // file.
    EXPECT_EQ(pdf(crp, home.file("3.pdf"), {"--mode", "3"}).code, 2) << "kinds 1 and 8 only";
    EXPECT_FALSE(QFile::exists(home.file("3.pdf")));
    const ToolResult r = pdf(crp, out, {"--mode", "8"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the text is not checked";
    const QString text = pdfText(out);
    EXPECT_TRUE(text.contains("789,00"));
    // The mode 8 PDF still shows the 789,00 hand-over but leaves out the debt book.
    EXPECT_FALSE(text.contains(QString::fromUtf8("Долговая тетрадь")));
}

TEST(ToolPdfCash, BrokenFileIsRefused) {
    test::TempHome home;
    const QString crp = home.file("broken.crp");
    writeReport(crp);
    // Cuts the saved report short, so the tool must refuse it while reading.
    QFile::resize(crp, 186 * 5);
    const QString out = home.file("out.pdf");
    const ToolResult r = pdf(crp, out);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(crp)) << r.err.toStdString();
    // The refusal exits 1, names the .crp file, and leaves no partly written PDF behind.
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace
