// The cash window's print commands through a scripted printing house: "Печать..." (F6) with the
// report kind 1 or 8, the documents it registers (the preview's report files), "Сохранить в HTML",
// and the worked example's day previewed and saved as a PDF.

#include "cash/ui/Cash.h"

#include "data/base_tables.h"
#include "data/codec.h"
#include "data/dbf_table.h"
#include "data/ini_file.h"
#include "print/ui/qt_printer.h"
#include "support/scripted_print_house.h"
#include "support/scripted_services.h"
#include "support/widgets.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <gtest/gtest.h>

namespace torgal {
namespace {

using test::child;

// Same base and worked example as the window tests, plus a scripted printing house. Its date,
// weekday and seller come back in the page headings that the kind-8 test checks.
struct CashPrintTest : ::testing::Test, test::ScriptedServices {
    QString base = home.file("base");
    DbfTable paidOut;
    test::ScriptedPrintHouse house;
    std::unique_ptr<TForm6> form;

    CashPrintTest() {
        QDir().mkpath(base);
        loc.setBase(QStringLiteral("Киоск"), base);
        tables::createEmptyBase(base);
        paidOut.open(base, tables::kPaidOut);
        // These three values reach the report only through the house, not through the window or
        // the base INI.
        house.values.date = QDate(2026, 12, 13);
        house.values.day = "Воскресенье";
        house.values.seller = "Петрова";
        // The worked example: takings 1000,00, bottle price 1,50, salary 5 %, 10 bottles in the
        // morning, 4 given out, 20 in the evening, 100,00 paid out.
        IniFile ini(loc.baseIni());
        ini.writeString("PriceList", "Bottle", "1,5");
        ini.writeString("Options", "SalaryPercent", "5");
        ini.writeString("Cash", "PosNew", "10");
        ini.writeString("Cash", "PosRasx", "4");
        ini.writeString("Cash", "PosOst", "20");
        // The one paid-out record of 100,00 puts the list in use. It appears on the page with its
        // note, and is also why the kind-1 total later reads 140,00.
        paidOut.append({1, 100.0, QStringLiteral("аренда")});
        paidOut.flush();
    }
    // The window is destroyed first, while the table, the printing house and the services it was
    // built over still exist.
    ~CashPrintTest() override { form.reset(); }

    // FormShow and FormActivate are called directly and the widget is never shown. Passing &house
    // is what enables the print commands and registers the two report documents.
    TForm6* create() {
        form = std::make_unique<TForm6>(
            services, SheetLink{}, paidOut, [] { return QStringLiteral("1000,00"); }, nullptr, &house);
        form->FormShow();
        form->FormActivate();
        return form.get();
    }
    // A debt of 40,00 handed out today in the first notebook row.
    void giveDebtToday() {
        // Row 1 is the notebook's blank starting row. RecountTotals makes the day totals, and with
        // them the chosen report kind, see the new debt before anything is printed.
        SetNewDebtRow(form->debtGrid(), 1, "40,00", "13.12.2026");
        form->RecountTotals();
    }
};

TEST_F(CashPrintTest, PrintPreviewsKindEightOnADayWithoutDebts) {
    create();
    EXPECT_TRUE(child<QAction>(form.get(), "NPrint")->isEnabled());
    EXPECT_TRUE(child<QAction>(form.get(), "NHtml")->isEnabled());
    form->NPrintClick();
    // With no debt moved today, one print previews kind 8 (Cash0) exactly once, and that kind's
    // variant flag is false.
    ASSERT_EQ(house.previewed, std::vector<ReportKind>{ReportKind::Cash0});
    EXPECT_FALSE(form->report()->variant);
    const test::RecordingCanvas& page = house.lastPreview;
    EXPECT_EQ(house.lastPageCount, 1);
    // The window's figures on the page.
    for (const char* text : {"1000,00", "100,00", "14", "1,50", "21,00", "5,00", "50,00", "829,00", "аренда"})
        EXPECT_NE(page.findText(text), nullptr) << text;
    // 829,00 = 1000,00 takings - 100,00 paid out - 21,00 for 14 bottles (4 + 20 - 10) at 1,50 -
    // 50,00 salary (5 % of 1000,00).
    EXPECT_EQ(child<QLabel>(form.get(), "Label6")->text(), "829,00");
    EXPECT_NE(page.findText("По торгалю: Петрова"), nullptr);
    EXPECT_NE(page.findText("Отчет (касса) за 13.12.2026, Воскресенье"), nullptr);
    EXPECT_NE(page.findText("Киоск"), nullptr);
    // Kind 8 leaves the notebook section off the page.
    EXPECT_EQ(page.findText("Долговая тетрадь"), nullptr);
}

TEST_F(CashPrintTest, PrintPreviewsKindOneWhenDebtsMovedToday) {
    create();
    giveDebtToday();
    form->NPrintClick();
    // The 40,00 debt given today switches the same command to kind 1 (Cash1), whose page adds the
    // notebook and the day's lent total.
    ASSERT_EQ(house.previewed, std::vector<ReportKind>{ReportKind::Cash1});
    EXPECT_TRUE(form->report()->variant);
    EXPECT_NE(house.lastPreview.findText("Долговая тетрадь"), nullptr);
    EXPECT_NE(house.lastPreview.findText("Выдано в долг за день: 40,00"), nullptr);
    EXPECT_NE(house.lastPreview.findText("140,00"), nullptr) << "paid-out total with today's debt";
}

TEST_F(CashPrintTest, DocumentsAreRegisteredForTheWindowsLifetime) {
    // Registration follows the window's lifetime: no document before it exists, both kinds while
    // it lives, and neither once it is destroyed.
    EXPECT_FALSE(house.dispatcher().hasDocument(ReportKind::Cash1));
    create();
    EXPECT_TRUE(house.dispatcher().hasDocument(ReportKind::Cash1));
    EXPECT_TRUE(house.dispatcher().hasDocument(ReportKind::Cash0));
    form.reset();
    EXPECT_FALSE(house.dispatcher().hasDocument(ReportKind::Cash1));
    EXPECT_FALSE(house.dispatcher().hasDocument(ReportKind::Cash0));
}

// The preview saves the live window by the kind it shows and reopens a file as the kind it holds.
TEST_F(CashPrintTest, ReportFilesThroughTheDocuments) {
    create();
    giveDebtToday();
    const QString path = home.file("13_12_26.crp");
    // Saving through the kind-8 document writes kind 8, even though the window, having a debt
    // today, would itself print kind 1.
    house.dispatcher().document(ReportKind::Cash0).saveReport(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The file is ten fixed records of 186 bytes each, 1860 bytes in all.
    EXPECT_EQ(bytes.size(), 10 * 186);
    EXPECT_EQ(bytes.mid(102, 2), QByteArray("\x01"
                                            "0",
                                            2))
        << "variant 0 for kind 8";
    // The last record holds the debt's note at offset 125. It is still *** because giveDebtToday
    // sets only the amount and the date.
    EXPECT_EQ(cp1251::decode(bytes.mid(9 * 186 + 125, 3)), "***") << "today's debt note is in the file";

    ReportDocument& doc = house.dispatcher().document(ReportKind::Cash1);
    // The kind-1 snapshot fills the report slots from the live window, so the salary slot first
    // holds the window's 50,00.
    doc.takeSnapshot();
    EXPECT_EQ(form->report()->slotTexts[cashslot::SalarySum], "50,00");
    // Opening replaces the snapshot with what the file holds. The opened kind follows the file
    // (Cash0), not the document it was opened through.
    doc.openReport(path);
    EXPECT_EQ(doc.openedKind(), ReportKind::Cash0);
    EXPECT_EQ(form->report()->slotTexts[cashslot::SalarySum], "");
    EXPECT_EQ(form->report()->debts.cell(debtcol::Amount, 1), "40,00");

    // A broken file changes nothing and says what is wrong.
    const QString broken = home.file("broken.crp");
    QFile b(broken);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    // 500 bytes is less than three records, so the file is cut short.
    b.write(bytes.left(500));
    b.close();
    // The failed open leaves the report as the previous open filled it.
    EXPECT_THROW(doc.openReport(broken), FileError);
    EXPECT_EQ(form->report()->debts.cell(debtcol::Amount, 1), "40,00");
}

TEST_F(CashPrintTest, SaveAsHtmlAsksParamsThenAFileName) {
    create();
    // The scripted answer false refuses the parameters question, so the command stops before any
    // file dialog.
    house.answers = {false};
    form->NHtmlClick();
    EXPECT_EQ(house.asked, std::vector<ParamsUse>{ParamsUse::Html});
    EXPECT_TRUE(dialogs.shown().isEmpty()) << "cancelled parameters: no file dialog";

    // A file dialog answered with no name stops the command after showing one dialog, and no HTML
    // file is written.
    dialogs.file(std::nullopt);
    form->NHtmlClick();
    EXPECT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(QDir(home.path()).entryList({"*.html"}).isEmpty());

    // The name has no extension, and the command appends .html to it.
    dialogs.file(home.file("касса"));
    form->NHtmlClick();
    QFile f(home.file("касса.html"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the extension is added";
    EXPECT_EQ(form->findChild<QStatusBar*>("StatusMessages")->currentMessage(),
              "Сохранено: " + home.file("касса.html"));
    const QString documents = QDir(qEnvironmentVariable("HOME")).filePath("Documents");
    EXPECT_EQ(dialogs.fileStarts(), (QStringList{documents, documents})) << "not the program's own folder";
    // The page bytes are Windows-1251, the same charset its head declares.
    const QString page = cp1251::decode(f.readAll());
    EXPECT_TRUE(page.startsWith("<html>\r\n<head>\r\n"
                                "<meta http-equiv=\"Content-Type\" content=\"text/html; "
                                "charset=windows-1251\">\r\n<title>Отчет по кассе</title>"));
    EXPECT_TRUE(page.contains("<td><b><font size=\"2\">Касса за 13.12.2026, Воскресенье</font></b></td>"));
    EXPECT_TRUE(page.contains("<br><b><p align=\"right\"><font size=\"3\">829,00<br></font></p></b></td>"));
    // No debt moved today, so the HTML follows kind 8 and has no notebook section.
    EXPECT_FALSE(page.contains("Долговая тетрадь"));
}

TEST_F(CashPrintTest, WithoutAPrintingHouseTheCommandsAreOff) {
    // Built without a printing house, the print command is off, there is no report, and calling
    // the handler directly previews nothing.
    form = std::make_unique<TForm6>(services, SheetLink{}, paidOut, [] { return QStringLiteral("0,00"); });
    EXPECT_FALSE(child<QAction>(form.get(), "NPrint")->isEnabled());
    EXPECT_EQ(form->report(), nullptr);
    form->NPrintClick();
    EXPECT_TRUE(house.previewed.empty());
}

// The worked example printed into a PDF file through the Qt PDF job, as the preview's PDF command does.
TEST_F(CashPrintTest, WorkedExampleAsPdf) {
    create();
    // The print command first fills the kind-8 report that the PDF job then prints.
    form->NPrintClick();
    const QString path = home.file("касса.pdf");
    {
        const std::unique_ptr<PrintJob> job = beginPdfJob(path, "Отчет по кассе");
        house.dispatcher().printDocument(ReportKind::Cash0, *job, PageSelection{});
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file must start with the PDF signature and run past 1000 bytes.
    EXPECT_TRUE(f.read(5) == "%PDF-");
    EXPECT_GT(f.size(), 1000);
}

} // namespace
} // namespace torgal
