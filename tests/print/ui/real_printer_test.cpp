// The printing house on the real Qt printer: printing through CUPS into the PDF printer that the
// test command sets up (scripts/cups.sh), and the no-printer case with CUPS_SERVER pointing
// nowhere, run in a child process so that the printer list is read afresh.

#include "print/ui/prev.h"
#include "print/ui/qt_print_house.h"
#include "print/ui/qt_printer.h"
#include "print_test_support.h"
#include "support/mock_clock.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

namespace torgal {
namespace {

// The text of a PDF file (pdftotext), empty when it cannot be read.
QString pdfText(const QString& path) {
    // -layout keeps the page's layout; empty text on a timeout or a non-zero exit.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// "Pages" and "Page size" of pdfinfo.
QString pdfInfo(const QString& path, const QString& key) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    if (!p.waitForFinished(30000))
        return {};
    // Multiline so ^ and $ match each line of the output; a missing key gives an empty capture.
    const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(key), QRegularExpression::MultilineOption);
    return line.match(QString::fromUtf8(p.readAllStandardOutput())).captured(1).trimmed();
}

// Members are built in declaration order: loc needs home, services needs loc, dialogs and clock,
// house needs services; reordering them would use members before they exist.
struct RealPrinterHouse {
    test::TempHome home;
    Locations loc{home.path()};
    test::FileDialogs dialogs;
    test::MockClock clock;
    Services services{loc, dialogs, clock};
    QtPrintHouse house{services, std::make_unique<QtPrinterAccess>()};
    test::PagesDocument doc;

    RealPrinterHouse() { house.dispatcher().setDocument(ReportKind::Sheet, &doc); }
};

TEST(RealPrinter, PrintsThroughCupsIntoThePdfPrinter) {
    const QString out = qEnvironmentVariable("TORGAL_CUPS_PDF_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "no PDF printer set up (scripts/cups.sh start did not run or CUPS is missing)";
    RealPrinterHouse h;
    ASSERT_TRUE(h.house.printer().installed());
    const auto page = h.house.printer().query();
    ASSERT_TRUE(page.has_value());
    EXPECT_GT(page->width, 0);
    EXPECT_GT(page->resolution, 0);

    h.doc.pages.pages = 2;
    // A stamp unique to this run, so the file found below is this job's and not an earlier one's.
    h.doc.pages.stamp = QStringLiteral("Отметка-") + QUuid::createUuid().toString(QUuid::Id128);
    // Two seconds' margin, so a file stamped just before this moment still counts.
    const QDateTime started = QDateTime::currentDateTime().addSecs(-2);
    h.house.print(ReportKind::Sheet);
    // No messages shown: the job went to the printer without any question.
    EXPECT_TRUE(h.dialogs.script.shown().isEmpty()) << h.dialogs.script.lastText().toStdString();

    // cups-pdf writes the file a moment after the job is handed over.
    QString found;
    // Polls every 250 ms for up to 60 seconds.
    for (int waited = 0; found.isEmpty() && waited < 60000; waited += 250) {
        QTest::qWait(250);
        for (const QFileInfo& f : QDir(out).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files)) {
            if (f.lastModified() >= started && pdfText(f.filePath()).contains(h.doc.pages.stamp)) {
                found = f.filePath();
                break;
            }
        }
    }
    ASSERT_FALSE(found.isEmpty()) << "the PDF printer wrote no file with the document into " << out.toStdString();
    const QString text = pdfText(found);
    EXPECT_TRUE(text.contains(QStringLiteral("Страница 1")));
    EXPECT_TRUE(text.contains(QStringLiteral("Страница 2")));
    EXPECT_EQ(pdfInfo(found, QStringLiteral("Pages")), "2");
    // The checked file is removed from the printer's folder.
    QFile::remove(found);
}

// Runs in the child process only (see below).
TEST(NoPrinterChild, PreviewShowsTheFallbackPageAndPrintOffersPdf) {
    // Only the child started by NoPrinter.WithCupsServerPointingNowhere sets this variable.
    if (qEnvironmentVariable("TORGAL_NO_PRINTER_CHILD") != QLatin1String("1"))
        GTEST_SKIP() << "runs in the no-printer child process";
    RealPrinterHouse h;
    EXPECT_FALSE(h.house.printer().installed());
    EXPECT_FALSE(h.house.printer().query().has_value());

    h.doc.pages.pages = 2;
    TFormPrev& w = h.house.previewWindow();
    w.FormShow(ReportKind::Sheet);
    w.resize(1000, 800);
    w.show();
    // With no printer the preview lays out the fallback page.
    EXPECT_EQ(w.logicalPage(), kFallbackPage);
    // 700 wide, the height in the page's proportions.
    EXPECT_EQ(w.pageImage().size(), QSize(700, int(700 * 3285.0 / 2400.0)));
    EXPECT_EQ(h.doc.pages.draws.back().fontScale, kFallbackFontScale);
    // The preview is closed before printing.
    w.reject();

    const QString pdf = h.home.file("лист");
    // Ok answers the no-printer question and the file path answers the save dialog; the house adds
    // ".pdf", as the check below expects.
    h.dialogs.script.answer(Answer::Ok);
    h.dialogs.script.file(pdf);
    h.house.print(ReportKind::Sheet);
    ASSERT_FALSE(h.dialogs.script.shown().isEmpty());
    EXPECT_TRUE(h.dialogs.script.shown()[0].text.startsWith(QStringLiteral("Принтер не установлен")));
    ASSERT_TRUE(QFileInfo::exists(pdf + ".pdf"));
    const QString text = pdfText(pdf + ".pdf");
    EXPECT_TRUE(text.contains(QStringLiteral("Страница 1")));
    EXPECT_TRUE(text.contains(QStringLiteral("Страница 2")));
    EXPECT_EQ(pdfInfo(pdf + ".pdf", QStringLiteral("Pages")), "2");
    // 2400 × 3285 device pixels at 300 dpi: 8 × 10,95 inches (whole points in the file).
    const QString size = pdfInfo(pdf + ".pdf", QStringLiteral("Page size"));
    // 2400 / 300 × 72 = 576 and 3285 / 300 × 72 = 788,4, written as 788.
    EXPECT_TRUE(size.startsWith(QStringLiteral("576 x 788"))) << size.toStdString();
}

TEST(NoPrinter, WithCupsServerPointingNowhere) {
    test::TempHome nowhere;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // CUPS_SERVER points to a socket in a temporary folder, where the child finds no printer at
    // all.
    env.insert(QStringLiteral("CUPS_SERVER"), nowhere.file(QStringLiteral("no-cups.sock")));
    env.insert(QStringLiteral("TORGAL_NO_PRINTER_CHILD"), QStringLiteral("1"));
    // Offscreen, so the child can show the preview window with no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The child runs this binary again, limited to the NoPrinterChild tests.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=NoPrinterChild.*")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A zero exit alone would also pass if the child skipped, so the output must report one passed
    // test and no skip.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("SKIPPED"))) << output.toStdString();
}

} // namespace
} // namespace torgal
