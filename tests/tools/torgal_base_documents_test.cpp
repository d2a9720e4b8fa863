// torgal-base pdf and html: the stock sheet's documents without a display.
#include "data/codec.h"
#include "data/locations.h"
#include "print/print_params.h"
#include "sheet/sheet_report.h"
#include "sheet/sheet_table.h"
#include "support/temp_home.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace torgal;
using namespace torgal::test;

namespace {

struct Outcome {
    int code;
    QString out, err;
};

// Only DISPLAY and QT_QPA_PLATFORM are removed; the rest of the environment is passed on as it is.
Outcome run(const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY"); // the tool finds its offscreen platform itself
    env.remove("QT_QPA_PLATFORM");
    p.setProcessEnvironment(env);
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

Outcome tool(const QStringList& args) { return run(QStringLiteral(TORGAL_BINARY_DIR "/tools/torgal-base"), args); }

// Full path of a poppler program, or empty when it is not on PATH; each test that needs one skips
// on empty.
QString poppler(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

// A sheet report file of `products` rows.
void writeReport(const QString& path, int products) {
    // The grid gets the sheet's column layout first and is then resized to one header row plus
    // `products` rows.
    StringGrid g(sheet::kColumnCount, 2, 1, 1);
    sheet::shapeSheetGrid(g);
    g.setRowCount(products + 1);
    // Each row holds 15 cell texts with comma decimals. Names run from 1 to `products`, so a test
    // can see on which page a given row lands.
    for (int r = 1; r <= products; ++r)
        g.setRowTexts(r, {QStringLiteral("Товар номер %1").arg(r), "5", "61,25", "12,25", "2", "24,50", "1", "12,25",
                          "3", "36,75", "3", "36,75", "77", "0", "0"});
    // The header values and five totals come back in the PDF, for example "Отчет за 14.03.2026,
    // Суббота", "По торгалю: Иванова", and "500,00", which must not appear in mode 2.
    SaveReport(path, {"14.03.2026", "Суббота", "Магазин у дома", "Иванова"}, g,
               {"100,00", "200,00", "300,00", "400,00", "500,00"});
}

} // namespace

TEST(TorgalBasePdf, RendersAReportFileOnTheFallbackPageWithModeAndPages) {
    const QString info = poppler("pdfinfo"), text = poppler("pdftotext");
    if (info.isEmpty() || text.isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    TempHome home;
    const QString report = home.file("14_03_26.mrp");
    writeReport(report, 100); // 78 rows on page 1, 22 and "Итого:" on page 2

    const QString all = home.file("все.pdf");
    const Outcome r = tool({"pdf", report, all});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const Outcome meta = run(info, {all});
    EXPECT_TRUE(meta.out.contains(QRegularExpression("Pages:\\s+2\\n"))) << meta.out.toStdString();
    // 2400 px / 300 dpi = 8 in = 576 pt and 3285 / 300 = 10.95 in = 788.4 pt, and pdfinfo may
    // round the second value.
    EXPECT_TRUE(meta.out.contains(QRegularExpression("Page size:\\s+576 x 788(\\.4)? pts")))
        << "2400 × 3285 at 300 dpi: " << meta.out.toStdString();
    // -f 1 -l 1 limits the text to page 1, and -layout keeps the table's columns on one line each.
    const QString page1 = run(text, {"-f", "1", "-l", "1", "-layout", all, "-"}).out;
    EXPECT_TRUE(page1.contains("Отчет за 14.03.2026, Суббота")) << page1.toStdString();
    EXPECT_TRUE(page1.contains("По торгалю: Иванова"));
    EXPECT_TRUE(page1.contains("Товар номер 78"));
    // Row 78 present and row 79 absent pin the page break at exactly 78 rows.
    EXPECT_FALSE(page1.contains("Товар номер 79"));

    const QString second = home.file("вторая.pdf");
    // Mode 2 changes the title and drops the totals, and "--pages 2" keeps only the second page.
    const Outcome m = tool({"pdf", report, second, "--mode", "2", "--pages", "2"});
    ASSERT_EQ(m.code, 0) << m.err.toStdString();
    EXPECT_TRUE(run(info, {second}).out.contains(QRegularExpression("Pages:\\s+1\\n")));
    const QString only = run(text, {"-layout", second, "-"}).out;
    EXPECT_TRUE(only.contains("Передаточный реестр за 14.03.2026, Суббота")) << only.toStdString();
    EXPECT_TRUE(only.contains(QRegularExpression("-\\s*2\\s*-"))) << "the page keeps its number in the document";
    EXPECT_TRUE(only.contains("Товар номер 100"));
    EXPECT_TRUE(only.contains("Итого:"));
    EXPECT_FALSE(only.contains("500,00")) << "no totals in mode 2";
}

TEST(TorgalBasePdf, BadInputSaysWhatIsWrongAndWritesNoFile) {
    TempHome home;
    const QString report = home.file("отчет.mrp");
    writeReport(report, 3);
    QByteArray bytes = readAll(report);
    // The truncated copy drops the last 10 bytes. The ".txt" copy has valid content, so its
    // rejection shows that the report kind comes from the extension.
    writeAll(home.file("обрезан.mrp"), bytes.left(bytes.size() - 10));
    writeAll(home.file("отчет.txt"), bytes);

    // In these cases, a file that cannot be read or written, or pages that do not exist, give exit
    // code 1. Bad arguments give 2, such as "--mode 5", "--mode" with no value or one file instead
    // of two.
    const struct {
        QStringList args;
        int code;
        const char* says;
    } cases[] = {
        {{"pdf", home.file("обрезан.mrp"), home.file("out.pdf")}, 1, "обрезан.mrp"},
        {{"pdf", home.file("нет.mrp"), home.file("out.pdf")}, 1, "нет.mrp"},
        {{"pdf", home.file("отчет.txt"), home.file("out.pdf")}, 2, "Неизвестный вид файла отчета"},
        {{"pdf", report, home.file("out.pdf"), "--mode", "5"}, 2, "--mode"},
        {{"pdf", report, home.file("out.pdf"), "--mode"}, 2, "--mode"},
        {{"pdf", report}, 2, "Нужны два файла"},
        {{"pdf", report, home.file("нет/такой/папки/out.pdf")}, 1, "out.pdf"},
        {{"pdf", report, home.file("out.pdf"), "--pages", "2,9"}, 1, "Нет страниц с такими номерами"},
        {{"html", home.path(), "--nothing", home.file("out.html")}, 2, "--nothing"},
        {{"html", home.file("нет базы"), "--sheet", home.file("out.html")}, 1, "нет базы"},
    };
    for (const auto& c : cases) {
        const Outcome r = tool(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
        // Every case writes to the same out.pdf and out.html, so a file left by any one case also
        // fails every later check.
        EXPECT_FALSE(QFile::exists(home.file("out.pdf")));
        EXPECT_FALSE(QFile::exists(home.file("out.html")));
    }
}

TEST(TorgalBaseHtml, WritesTheSheetPageOfABaseWithTheProgramsHeaderTexts) {
    TempHome home; // the program directory the tool reads its Torg.ini from
    const QString base = home.file("магазин");
    ASSERT_EQ(tool({"demo", base}).code, 0);
    // The home directory acts as the program directory. Registering the base there under "Магазин
    // у дома" is what puts that name in the page header.
    ASSERT_EQ(tool({"register", home.path(), "Магазин у дома", base}).code, 0);
    PrintParams params;
    params.date = QDate(2026, 3, 14);
    params.day = "Суббота";
    params.seller = "Иванова & дочь";
    // The date, day and seller are stored as program settings under home, which is where the tool
    // reads the header texts from.
    storePrintParams(Locations(home.path()), params);
    const QByteArray sheetBefore = readAll(base + "/1.DBF");

    const QString out = home.file("лист.html");
    const Outcome r = tool({"html", base, "--sheet", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QByteArray bytes = readAll(out);
    // The page is written in Windows-1251. The next check requires every line to end in CRLF,
    // because the count of "\r\n" must equal the count of bare '\n'.
    const QString page = cp1251::decode(bytes);
    EXPECT_EQ(page.count("\r\n"), page.count('\n'));
    EXPECT_TRUE(page.contains("<td><b><font size=\"2\">Магазин у дома</font></b></td>"));
    EXPECT_TRUE(page.contains("Отчет за 14.03.2026, Суббота</font>"));
    // The seller's "&" has to come out escaped as "&amp;".
    EXPECT_TRUE(page.contains("По торгалю: Иванова &amp; дочь</font>"));
    // One cell of this exact form per product row, 41 for the demo base.
    EXPECT_EQ(page.count("<td width=\"20\" height=\"15\"><font size=\"1\">"), 41) << "one row per product";
    EXPECT_TRUE(page.contains("<td><b><p align=\"left\"><font size=\"1\">Итого:</font></p></b></td>"));
    EXPECT_EQ(readAll(base + "/1.DBF"), sheetBefore) << "the base is only read";
}

TEST(TorgalBasePdf, RendersABasesSheetWithTheProgramsSettings) {
    const QString text = poppler("pdftotext");
    if (text.isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    TempHome home;
    const QString base = home.file("base");
    ASSERT_EQ(tool({"demo", base}).code, 0);
    PrintParams params;
    params.date = QDate(2026, 3, 14);
    params.day = "Суббота";
    params.seller = "Петрова";
    storePrintParams(Locations(home.path()), params);

    const QString out = home.file("накладная.pdf");
    // "--sheet" comes before the base here, while the html command takes the base first; mode 1
    // gives the "Переходная накладная" title.
    const Outcome r = tool({"pdf", "--sheet", base, out, "--mode", "1"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QString page = run(text, {"-layout", out, "-"}).out;
    EXPECT_TRUE(page.contains("Переходная накладная от 14.03.2026, Суббота")) << page.toStdString();
    EXPECT_TRUE(page.contains("По торгалю: Петрова"));
    EXPECT_TRUE(page.contains("Итого:"));
}

// The day follows the date: a sheet of 05.03.2024 with no day chosen for it says "Вторник", although
// the program file holds the "Понедельник" every close of the older program wrote.
TEST(TorgalBasePdf, TheSheetsDayIsTheDatesWeekdayWhenNoneWasChosen) {
    const QString text = poppler("pdftotext");
    if (text.isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    TempHome home;
    const QString base = home.file("base");
    ASSERT_EQ(tool({"demo", base}).code, 0);
    // The program file is written directly in Windows-1251, holding a date but a stale day, at the
    // path Locations gives for this program directory.
    writeAll(
        Locations(home.path()).programIni(),
        cp1251::encode(QStringLiteral("[Waybill]\r\nWaybill Date=05.03.2024\r\n[Printer]\r\nDay=Понедельник\r\n")));

    const QString out = home.file("таблица.pdf");
    const Outcome r = tool({"pdf", "--sheet", base, out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QString page = run(text, {"-layout", out, "-"}).out;
    EXPECT_TRUE(page.contains("Отчет за 05.03.2024, Вторник")) << page.toStdString();
}
