// The main window's print commands over a demo base and a scripted printing house: preview of the
// three sheet documents, printing without preview, the HTML page.
#include "sheet/ui/Torg5.h"

#include "data/base_tables.h"
#include "data/codec.h"
#include "sheet/journal.h"
#include "sheet/sheet_documents.h"
#include "sheet/sheet_table.h"
#include "support/scripted_print_house.h"
#include "support/scripted_services.h"

#include <QAction>
#include <QFile>

#include <gtest/gtest.h>

using namespace torgal;
using namespace torgal::test;

namespace {

// Each test gets a fresh demo base dated 14.03.2026 and a form wired to a scripted printing house,
// whose preset date, day and seller give the headings the tests expect.
class SheetPrintCommands : public ::testing::Test, public ScriptedServices {
protected:
    void SetUp() override {
        baseDir = home.file("base");
        tables::createDemoBase(baseDir, QDate(2026, 3, 14));
        loc.setBase(QStringLiteral("Магазин у дома"), baseDir);
        tables.sheet.open(baseDir, tables::kSheet);
        tables.catalogue.open(baseDir, tables::kCatalogue);
        tables.paidOut.open(baseDir, tables::kPaidOut);
        house.values.date = QDate(2026, 3, 14);
        house.values.day = QStringLiteral("Суббота");
        house.values.seller = QStringLiteral("Иванова");
        // Passing &house is what enables the print commands; the last test builds the form without
        // it.
        form = std::make_unique<TForm1>(services, tables, gauge, SubsystemWindowsFactory{}, &house);
    }

    // Flattens every journal row's cell texts into one list, so contains() matches a whole cell
    // text such as "Печать таблицы".
    QStringList journalTexts() {
        StringGrid g;
        LoadJournal(loc, g);
        QStringList out;
        for (int r = 0; r < g.rowCount(); ++r)
            out << g.rowTexts(r);
        return out;
    }

    ScriptedPrintHouse house;
    BaseTables tables;
    NullProgress gauge;
    QString baseDir;
    std::unique_ptr<TForm1> form;
};

} // namespace

TEST_F(SheetPrintCommands, PreviewsTheThreeDocumentsFromAFreshSnapshot) {
    const struct {
        const char* item;
        ReportKind kind;
        const char* title;
    } cases[] = {
        {"П&редварительный просмотр...", ReportKind::Sheet, "Отчет за 14.03.2026, Суббота"},
        {"Печа&ть переходной накладной...", ReportKind::TransitionWaybill,
         "Переходная накладная от 14.03.2026, Суббота"},
        {"Печать пере&даточного реестра...", ReportKind::TransferRegister,
         "Передаточный реестр за 14.03.2026, Суббота"},
    };
    // Every case writes different text into the same cell, so a preview drawn from an older
    // snapshot would still show the previous case's text and fail the check below.
    for (const auto& c : cases) {
        QAction* a = form->menuAction(QString::fromUtf8(c.item));
        ASSERT_NE(a, nullptr) << c.item;
        ASSERT_TRUE(a->isEnabled()) << c.item;
        // An edit just before the command is in the snapshot the preview draws.
        form->sheet().setCell(sheet::ColName, 1, QString::fromUtf8(c.item).left(12));
        a->trigger();
        // back() on an empty vector is undefined, so this must be an ASSERT and not an EXPECT.
        ASSERT_FALSE(house.previewed.empty());
        EXPECT_EQ(house.previewed.back(), c.kind) << c.item;
        // The form records the last document kind as a plain int, hence the cast.
        EXPECT_EQ(form->reportKind(), static_cast<int>(c.kind));
        EXPECT_NE(house.lastPreview.findText(QString::fromUtf8(c.title)), nullptr) << c.item;
        EXPECT_NE(house.lastPreview.findText("Магазин у дома"), nullptr);
        EXPECT_NE(house.lastPreview.findText(QString::fromUtf8(c.item).left(12)), nullptr) << c.item;
    }
    // Preview commands never send a job to the printer.
    EXPECT_TRUE(house.printed.empty());
    EXPECT_TRUE(house.asked.empty()) << "the preview does not ask for the parameters first";
}

TEST_F(SheetPrintCommands, PrintAsksForTheParametersFirstAndLogsThePrint) {
    QAction* print = form->menuAction("П&ечать отчета...");
    ASSERT_TRUE(print->isEnabled());
    EXPECT_EQ(print->shortcut(), QKeySequence("F6"));

    // A false answer cancels the parameters dialog. Nothing may be printed or logged.
    house.answers = {false};
    print->trigger();
    EXPECT_EQ(house.asked, std::vector<ParamsUse>{ParamsUse::Print});
    EXPECT_TRUE(house.printed.empty()) << "cancelled";
    EXPECT_FALSE(journalTexts().contains("Печать таблицы"));

    house.answers = {true};
    // This edit comes before the trigger, so it must reach the paper through the snapshot taken
    // when printing.
    form->sheet().setCell(sheet::ColName, 2, "Только что исправлено");
    print->trigger();
    ASSERT_EQ(house.printed, std::vector<ReportKind>{ReportKind::Sheet});
    // The first sheet of the most recent job is the page the test inspects.
    const RecordingCanvas& paper = *house.jobs.back()->sheets().front();
    EXPECT_NE(paper.findText("Только что исправлено"), nullptr) << "printed from a snapshot taken after the dialog";
    EXPECT_NE(paper.findText("Отчет за 14.03.2026, Суббота"), nullptr);
    // The job must be closed once the sheets are drawn.
    EXPECT_TRUE(house.jobs.back()->ended());
    EXPECT_TRUE(journalTexts().contains("Печать таблицы"));
}

TEST_F(SheetPrintCommands, HtmlPageAsksParametersAndAFileAndAddsTheExtension) {
    QAction* html = form->menuAction("Сохранить в HTML");
    ASSERT_TRUE(html->isEnabled());

    // Clearing the dialog record means shown() counts only the dialogs opened by this test.
    dialogs.clear();
    house.answers = {false};
    html->trigger();
    EXPECT_EQ(house.asked, std::vector<ParamsUse>{ParamsUse::Html});
    EXPECT_TRUE(dialogs.shown().isEmpty()) << "no file dialog after Cancel";

    // A name typed without an extension: the page is expected at "отчет.html".
    dialogs.file(home.file("отчет"));
    html->trigger();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().front().kind, ShownDialog::SaveFile);
    const QByteArray page = readAll(home.file("отчет.html"));
    ASSERT_FALSE(page.isEmpty());
    // The page is written in cp1251, so it is decoded before searching.
    const QString text = cp1251::decode(page);
    EXPECT_TRUE(text.contains("Отчет за 14.03.2026, Суббота")) << "header texts from the print parameters";
    // Cell text appears HTML-escaped in the page, so the escaped form is what must be found.
    EXPECT_TRUE(text.contains(form->sheet().cell(sheet::ColName, 1).toHtmlEscaped()));
    EXPECT_TRUE(text.contains(form->sheetTotals().sold));

    // ".htm" already counts as an extension, so nothing is appended.
    dialogs.file(home.file("отчет.htm"));
    html->trigger();
    EXPECT_TRUE(QFile::exists(home.file("отчет.htm"))) << "a name with an extension stays as typed";
    EXPECT_FALSE(QFile::exists(home.file("отчет.htm.html")));

    // With std::nullopt the save dialog returns no file. No assertion follows; the trigger only
    // has to return.
    dialogs.file(std::nullopt);
    html->trigger(); // the file dialog cancelled: nothing more
}

TEST_F(SheetPrintCommands, WithoutAPrintingHouseThePrintCommandsStayDisabled) {
    form.reset();
    // Built without a printing house, so every print command should start and stay disabled.
    form = std::make_unique<TForm1>(services, tables, gauge, SubsystemWindowsFactory{});
    for (const char* item : {"П&редварительный просмотр...", "П&ечать отчета...", "Печать пере&даточного реестра...",
                             "Печа&ть переходной накладной...", "Сохранить в HTML"})
        EXPECT_FALSE(form->menuAction(QString::fromUtf8(item))->isEnabled()) << item;
    // With no printing house, the form also holds no sheet-documents object.
    EXPECT_EQ(form->sheetDocuments(), nullptr);
}
