// torgal-base pdf with a waybill report file: the demo base's incoming waybill saved as .wrp and
// drawn into a PDF of the fallback page; a broken report file gives a message and no PDF.
#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/progress.h"
#include "sheet/sheet_table.h"
#include "support/temp_home.h"
#include "waybill/waybill.h"
#include "waybill/waybill_report.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace torgal;

namespace {

// Exit code of the finished process, with its standard output and standard error decoded as UTF-8.
struct ProcessRun {
    int code;
    QString out, err;
};

// Waits up to 60 seconds; a timeout only records a test failure, and the exit code and output read
// afterwards are returned either way.
ProcessRun run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

ProcessRun tool(const QStringList& args) { return run(QStringLiteral(TORGAL_BINARY_DIR "/tools/torgal-base"), args); }

// The demo base's incoming waybill of the whole shift, saved as a report file.
QString demoWaybill(const test::TempHome& home, int* lines) {
    // Builds a fresh demo base in a "demo" subdirectory with the tool's own "demo" command, so the
    // waybill comes from the same data the tool writes.
    const QString dir = home.file(QStringLiteral("demo"));
    EXPECT_EQ(tool({"demo", dir}).code, 0);
    DbfTable sheetTable, catalogue;
    sheetTable.open(dir, tables::kSheet);
    catalogue.open(dir, tables::kCatalogue);
    StringGrid sheet;
    NullProgress gauge;
    // The sheet grid is filled from both the sheet and the catalogue tables; NullProgress stands
    // in for the progress gauge.
    LoadSheet(sheetTable, catalogue, sheet, gauge);
    Waybill wb;
    // The fixed date and number 17 are what the first test later finds in the PDF title, "№ 17 от
    // 08.12.2026".
    wb.date = QDate(2026, 12, 8);
    wb.numbers[1] = QStringLiteral("17");
    // If the waybill fails to open, the test fails here; the line count stored next leaves out the
    // grid's header row.
    EXPECT_TRUE(wb.open(sheet, WaybillKind::Incoming));
    *lines = wb.GridAll.rowCount() - 1;

    // Every text set here is checked by the first test in the PDF's extracted text. The day is
    // given outright rather than taken from the date.
    WaybillPageValues page;
    page.sender = QStringLiteral("ООО Ромашка");
    page.addressee = QStringLiteral("Петров И. И.");
    page.baseName = QStringLiteral("Демо");
    page.title = wb.title();
    page.day = QStringLiteral("Вторник");
    page.number = wb.numbers[1];
    page.total = wb.shiftTotal();
    page.date = wb.dateText();
    // The page keeps a pointer to the waybill's grid, so wb has to stay alive until SaveReport has
    // written the file.
    page.lines = &wb.GridAll;
    // The ".wrp" extension is what the tool's "pdf" command reads as a waybill report.
    const QString path = home.file(QStringLiteral("08_12_26.wrp"));
    SaveReport(path, page);
    return path;
}

// Returns an empty string when pdftotext is not on PATH, which the caller treats as a reason to
// skip; "-" sends the text to standard output.
QString pdfText(const QString& pdf) {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        return {};
    return run(pdftotext, {pdf, QStringLiteral("-")}).out;
}

TEST(TorgalBasePdf, TheDemoWaybillBecomesAPdfWithItsTitleLinesTotalAndSignatures) {
    test::TempHome home;
    int lines = 0;
    const QString wrp = demoWaybill(home, &lines);
    ASSERT_GT(lines, 0);
    const QString pdf = home.file(QStringLiteral("накладная.pdf"));
    const ProcessRun r = tool({"pdf", wrp, pdf});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5).startsWith("%PDF-"));

    const QString text = pdfText(pdf);
    // The skip comes after the "%PDF-" check, so the file itself is still checked on machines
    // without poppler.
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    EXPECT_TRUE(text.contains(QStringLiteral("Приходная накладная № 17 от 08.12.2026, Вторник"))) << text.toStdString();
    for (const char* part : {"Отправитель:", "ООО Ромашка", "Демо", "Наименование", "Количество",
                             "Итого:", "Директор:", "Гл. бухгалтер:", "Получил:", "Отпустил:", "Петров И. И."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
}

TEST(TorgalBasePdf, ABrokenReportFileIsNamedAndNoPdfIsWritten) {
    test::TempHome home;
    const QString wrp = home.file(QStringLiteral("обрезан.wrp"));
    {
        QFile f(wrp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 150 zero bytes are not a readable report. The tool must exit with 1, name the file in
        // its message and leave no PDF behind.
        f.write(QByteArray(150, '\0'));
    }
    const QString pdf = home.file(QStringLiteral("out.pdf"));
    const ProcessRun r = tool({"pdf", wrp, pdf});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("обрезан.wrp"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}

} // namespace
