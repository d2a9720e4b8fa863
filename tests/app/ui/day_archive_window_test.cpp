// The day archive in the running program: the new day archives the closing day before it rolls
// anything over (and not at all when the archive fails), the archive window lists the days with a
// chart of the takings, previews an archived report and restores a day into the open windows.

#include "app/ui/DayArchive.h"
#include "app/ui/app_windows.h"
#include "app/ui/day_archive_hub.h"
#include "cash/cash_report.h"
#include "sheet/ui/Torg5.h"

#include "cash/debts.h"
#include "cash/ui/Cash.h"
#include "cash/ui/Unit11.h"
#include "data/base_tables.h"
#include "data/errors.h"
#include "data/formats.h"
#include "data/ini_file.h"
#include "platform/masked_line_edit.h"
#include "print/print_params.h"
#include "print/renderer.h"
#include "sheet/day_archive.h"
#include "sheet/sheet_report.h"
#include "sheet/sheet_table.h"
#include "support/modal_steps.h"
#include "support/scripted_print_house.h"
#include "support/scripted_services.h"
#include "support/sheet_on_disk.h"
#include "support/temp_home.h"
#include "support/widgets.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QValueAxis>

#include <gtest/gtest.h>

using namespace torgal;
using namespace torgal::test;

namespace {

// A renderer that draws the name of the file its snapshot was read from.
class FileEchoRenderer final : public Renderer {
public:
    QString snapshot = "live";
    int paginate(const RenderTarget&) override { return 1; }
    void drawPage(const RenderTarget& target, int) override { target.canvas.textOut(0, 0, snapshot); }
};
class FileEchoDocument final : public ReportDocument {
public:
    FileEchoRenderer r;
    QStringList saved;
    Renderer& renderer() override { return r; }
    void takeSnapshot() override { r.snapshot = "live"; }
    void saveReport(const QString& path) override {
        saved << path;
        test::writeAll(path, "saved " + r.snapshot.toUtf8());
    }
    void openReport(const QString& path) override { r.snapshot = QFileInfo(path).fileName(); }
};

class DayArchiveProgramTest : public ::testing::Test, public test::ScriptedServices {
protected:
    DayArchiveProgramTest() {
        baseDir = home.file("base");
        tables::createDemoBase(baseDir, QDate(2026, 3, 14));
        loc.setBase(QStringLiteral("Магазин у дома"), baseDir);
        tables.sheet.open(baseDir, tables::kSheet);
        tables.catalogue.open(baseDir, tables::kCatalogue);
        tables.paidOut.open(baseDir, tables::kPaidOut);
        form = std::make_unique<TForm1>(
            services, tables, gauge,
            [this](const MainWindowParts& parts) {
                auto made = std::make_unique<AppWindows>(parts);
                appWindows = made.get();
                return std::unique_ptr<SubsystemWindows>(std::move(made));
            },
            &print);
    }

    // The seller enters the day's remainder of the first product.
    void sell(const QString& remainder) {
        form->sheet().setCell(sheetcol::RemainderQty, 1, remainder);
        form->recountRowAndTotals(1);
    }
    bool newDay() {
        dialogs.answer(Answer::Ok);
        form->N9Click();
        return form->sheet().cell(sheetcol::SoldQty, 1) == "0";
    }
    QString archive() const { return archive::archiveDir(baseDir); }
    QString sheetFile() const { return DbfTable::resolve(baseDir, tables::kSheet); }

    ScriptedPrintHouse print;
    BaseTables tables;
    NullProgress gauge;
    QString baseDir;
    std::unique_ptr<TForm1> form;
    AppWindows* appWindows = nullptr;
};

TEST_F(DayArchiveProgramTest, ThreeNewDaysGiveThreeFoldersAndRestoringTheSecondUndoesItsNewDay) {
    struct Day {
        QString takings, soldQty, folder;
        QByteArray sheet;
    };
    QList<Day> days;
    for (const char* remainder : {"2", "1", "0"}) {
        sell(remainder);
        Day d{form->sheetTotals().sold, form->sheet().cell(sheetcol::SoldQty, 1), {}, {}};
        ASSERT_TRUE(newDay()) << dialogs.lastText().toStdString();
        days << d;
        clock.advanceDay();
    }
    const QList<archive::ArchivedDay> listed = archive::ListDays(archive());
    ASSERT_EQ(listed.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const archive::ArchivedDay& a = listed[2 - i];
        EXPECT_EQ(a.name, QDate(2026, 3, 14).addDays(i).toString("yyyy-MM-dd"));
        EXPECT_EQ(a.summary.takings, days[i].takings) << i;
        // The copy holds the day as it was closed: its sold quantity, not the rolled-over zero.
        const StringGrid copy = sheetOnDisk(a.path);
        EXPECT_EQ(copy.cell(sheetcol::SoldQty, 1), days[i].soldQty) << i;
        EXPECT_NE(days[i].soldQty, "0");
        // Its sheet report file opens back with the day's figures.
        TReportRead1 report;
        ASSERT_FALSE(a.sheetReport.isEmpty()) << i;
        OpenReport(a.sheetReport, report);
        EXPECT_EQ(report.totals.sold, days[i].takings) << i;
        EXPECT_EQ(report.grid.cell(sheetcol::SoldQty, 1), days[i].soldQty) << i;
        EXPECT_EQ(report.grid.rowCount(), form->sheet().rowCount()) << i;
    }
    EXPECT_FALSE(listed[0].summary.handOver.isEmpty());

    // Undo: the second day comes back into the base and the window, the replaced state is kept.
    form->Timer1Timer();
    const QByteArray replaced = test::readAll(sheetFile());
    appWindows->dayArchive().restore(listed[1]);
    EXPECT_EQ(test::readAll(sheetFile()), test::readAll(QDir(listed[1].path).filePath("1.DBF")));
    EXPECT_EQ(form->sheet().cell(sheetcol::SoldQty, 1), days[1].soldQty) << "the window shows the restored day";
    EXPECT_EQ(form->sheetTotals().sold, days[1].takings);
    const QList<archive::ArchivedDay> after = archive::ListDays(archive());
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ(after[0].summary.reason, archive::Reason::Restore);
    EXPECT_EQ(after[0].summary.restored, listed[1].name);
    EXPECT_EQ(test::readAll(QDir(after[0].path).filePath("1.DBF")), replaced);

    // The restored day is what the program goes on with: closing saves it, not the replaced one.
    form->Timer1Timer();
    EXPECT_EQ(sheetOnDisk(baseDir).cell(sheetcol::SoldQty, 1), days[1].soldQty);
}

TEST_F(DayArchiveProgramTest, ReportFilesAreSavedByTheRegisteredDocumentsOfTheLiveDay) {
    FileEchoDocument sheetDoc;
    print.dispatcher().setDocument(ReportKind::Sheet, &sheetDoc);
    ASSERT_TRUE(newDay());
    const archive::ArchivedDay day = archive::ListDays(archive())[0];
    EXPECT_EQ(QFileInfo(day.sheetReport).fileName(), "14_03_26.mrp");
    EXPECT_EQ(test::readAll(day.sheetReport), "saved live");
    // The cash report is written by the cash window's own document, made for it when needed.
    EXPECT_TRUE(appWindows->cash().exists()) << "made so that its documents exist";
    EXPECT_EQ(QFileInfo(day.cashReport).fileName(), "14_03_26.crp");
    TReadReportCash cash;
    OpenReport(day.cashReport, cash);
    EXPECT_FALSE(cash.variant) << "kept as the cash report without the debt notebook (kind 8)";
    print.dispatcher().setDocument(ReportKind::Sheet, nullptr);
}

// A day with a debt handed out, whose print date the seller set two days before the closing:
// the archived cash report is the variant with the debt notebook and shows it, the folder and
// the files are named by the reports' date, and the next day's documents start at today.
TEST_F(DayArchiveProgramTest, DayWithADebtIsArchivedWithItsNotebookUnderTheReportsDate) {
    const QDate today = clock.today();
    const QDate reportsDate = today.addDays(-2);
    PrintParams stored;
    stored.date = reportsDate;
    storePrintParams(loc, stored);
    print.values.date = reportsDate; // what the print parameters dialog shows from the program file

    sell("2");
    TForm6* cash = appWindows->cash().window();
    cash->show();
    child<QTabWidget>(cash, "PageControl1")->setCurrentIndex(TForm6::DebtTab);
    {
        ModalSteps steps;
        steps.then<TForm11>([](TForm11* d) {
            child<MaskedLineEdit>(d, "MaskEdit2")->setMaskedText("20");
            d->Button1Click();
        });
        cash->NAddClick();
    }
    ASSERT_EQ(cash->debtGrid().cell(debtcol::Amount, 1), "20,00");
    cash->close();
    ASSERT_TRUE(newDay()) << dialogs.lastText().toStdString();

    const QList<archive::ArchivedDay> days = archive::ListDays(archive());
    ASSERT_EQ(days.size(), 1);
    const archive::ArchivedDay& day = days[0];
    EXPECT_EQ(day.name, reportsDate.toString("yyyy-MM-dd")) << "the folder carries the reports' date";
    EXPECT_EQ(day.summary.date, reportsDate);
    EXPECT_EQ(QFileInfo(day.cashReport).fileName(), reportsDate.toString("dd_MM_yy") + ".crp");
    EXPECT_EQ(QFileInfo(day.sheetReport).fileName(), reportsDate.toString("dd_MM_yy") + ".mrp");

    TReadReportCash report;
    OpenReport(day.cashReport, report);
    EXPECT_TRUE(report.variant) << "a day with debts keeps the variant with the notebook";
    EXPECT_EQ(report.date, fmt::shortDate(reportsDate));
    EXPECT_EQ(report.debts.cell(debtcol::Amount, 1), "20,00");

    // The archive's preview shows the notebook, although the window asks for the cash report.
    PreviewArchivedReport(print, ReportKind::Cash0, day.cashReport);
    EXPECT_EQ(print.previewed.back(), ReportKind::Cash1);
    bool notebook = false;
    for (const CanvasOp& op : print.lastPreview.texts())
        notebook = notebook || op.text == "Долговая тетрадь";
    EXPECT_TRUE(notebook);

    // After the new day the print parameters start at today; the seller can still change them.
    EXPECT_EQ(loadPrintParams(loc, clock).date, today);
}

// A day without debts keeps the variant without the notebook, as the HTML page leaves it out.
TEST_F(DayArchiveProgramTest, DayWithoutDebtsIsArchivedWithoutTheNotebook) {
    sell("2");
    ASSERT_TRUE(newDay());
    const archive::ArchivedDay day = archive::ListDays(archive())[0];
    EXPECT_EQ(day.name, clock.today().toString("yyyy-MM-dd")) << "no print date stored: today";
    TReadReportCash report;
    OpenReport(day.cashReport, report);
    EXPECT_FALSE(report.variant);
    PreviewArchivedReport(print, ReportKind::Cash0, day.cashReport);
    EXPECT_EQ(print.previewed.back(), ReportKind::Cash0);
}

TEST_F(DayArchiveProgramTest, FailingArchiveTellsTheSellerAndRollsNothingOver) {
    sell("2");
    test::writeAll(archive(), "a file where the folder should be");
    IniFile(loc.baseIni()).writeString("Cash", "PolPrix", "4");
    const QStringList before = form->sheet().rowTexts(1);
    EXPECT_FALSE(newDay());
    EXPECT_EQ(form->sheet().rowTexts(1), before);
    EXPECT_EQ(IniFile(loc.baseIni()).readString("Cash", "PolPrix"), "4");
    const QString error = dialogs.lastText();
    EXPECT_TRUE(error.startsWith("Не удалось сохранить день в архив")) << error.toStdString();
    EXPECT_TRUE(error.endsWith("Новый день не начат.")) << error.toStdString();
}

TEST_F(DayArchiveProgramTest, RetentionOfTheBaseFileKeepsTheNewestDays) {
    IniFile(loc.baseIni()).writeString("Archive", "Days", "2");
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(newDay());
        clock.advanceDay();
    }
    const QList<archive::ArchivedDay> days = archive::ListDays(archive());
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(days[1].name, "2026-03-15");
}

TEST_F(DayArchiveProgramTest, MenuCommandsReachTheArchiveAndTheCsvPage) {
    ASSERT_NE(form->menuAction("Архив дней..."), nullptr);
    PrintParams stored;
    stored.date = QDate(2026, 3, 12);
    stored.day = "Четверг";
    stored.seller = "Петрова";
    storePrintParams(loc, stored);
    dialogs.file(home.file("лист"));
    form->NCsvClick();
    const QByteArray csv = test::readAll(home.file("лист.csv"));
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF\"Магазин у дома\"\r\n")) << csv.left(80).toStdString();
    EXPECT_TRUE(QString::fromUtf8(csv).contains(";\"Итого:\";;" + form->sheetTotals().opening + ";"));
    // A CSV page asks only for its file name; its head is what the print parameters keep.
    EXPECT_TRUE(print.asked.empty());
    EXPECT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(QString::fromUtf8(csv).contains("\"Отчет за 12.03.2026, Четверг\";\"По торгалю: Петрова\""));
    EXPECT_EQ(form->findChild<QStatusBar*>("StatusMessages")->currentMessage(), "Сохранено: " + home.file("лист.csv"));

    // A cancelled file dialog writes nothing.
    form->NCsvClick();
    EXPECT_TRUE(print.asked.empty());
    EXPECT_FALSE(QFile::exists(home.file("лист.csv.csv")));
}

// ---- the window

class DayArchiveWindowTest : public ::testing::Test, public test::ScriptedServices {
protected:
    DayArchiveWindowTest() {
        loc.setBase("Киоск", home.file("base"));
        QDir().mkpath(home.file("base"));
    }
    void day(int offset, const QString& takings, archive::Reason reason = archive::Reason::NewDay) {
        archive::ReportWriters w{[](const QString& p) { test::writeAll(p, "mrp"); },
                                 [](const QString& p) { test::writeAll(p, "crp"); }};
        archive::ArchiveDay(home.file("base"),
                            {QDate(2026, 3, 1).addDays(offset), takings, "10,00", "5,00", reason, {}}, w);
    }
    QStringList column(const TfmDayArchive& w, int col) const {
        QStringList texts;
        for (int r = 0; r < w.ListDays()->rowCount(); ++r)
            texts << w.ListDays()->item(r, col)->text();
        return texts;
    }
    static QList<qreal> bars(const TfmDayArchive& w) {
        const auto series = w.chart()->series();
        QList<qreal> values;
        if (series.isEmpty())
            return values;
        const auto sets = static_cast<QBarSeries*>(series[0])->barSets();
        for (int i = 0; !sets.isEmpty() && i < sets[0]->count(); ++i)
            values << sets[0]->at(i);
        return values;
    }
};

TEST_F(DayArchiveWindowTest, ListsNewestFirstWithAChartOfTheTakingsOldestLeft) {
    for (int i = 0; i < 10; ++i)
        day(i, QString::number(100 + 10 * i) + ",50");
    day(9, "999,00", archive::Reason::Restore); // a state kept by a restore: listed, not charted
    TfmDayArchive w(services, {});
    ASSERT_EQ(w.ListDays()->rowCount(), 11);
    EXPECT_EQ(column(w, 0).mid(0, 3), (QStringList{"10.03.2026 (2)", "10.03.2026", "09.03.2026"}));
    EXPECT_EQ(column(w, 1).mid(0, 3), (QStringList{"999,00", "190,50", "180,50"}));
    EXPECT_EQ(column(w, 4)[0], "до восстановления дня ");
    EXPECT_EQ(column(w, 3)[1], "5,00");
    const QList<qreal> values = bars(w);
    ASSERT_EQ(values.size(), 10);
    EXPECT_DOUBLE_EQ(values.first(), 100.5);
    EXPECT_DOUBLE_EQ(values.last(), 190.5);
    EXPECT_EQ(w.currentDay(), 0) << "the newest day is selected";
}

TEST_F(DayArchiveWindowTest, ChartShowsOnlyTheNewestDaysOfALongArchive) {
    for (int i = 0; i < TfmDayArchive::kChartDays + 5; ++i)
        day(i, QString::number(i + 1) + ",00");
    TfmDayArchive w(services, {});
    const QList<qreal> values = bars(w);
    ASSERT_EQ(values.size(), TfmDayArchive::kChartDays);
    EXPECT_DOUBLE_EQ(values.last(), TfmDayArchive::kChartDays + 5);
}

// The value axis labels (whole numbers) as the chart shows them, bottom to top.
QStringList valueLabels(const TfmDayArchive& w) {
    QStringList labels;
    for (QAbstractAxis* axis : w.chart()->axes(Qt::Vertical)) {
        auto* y = qobject_cast<QValueAxis*>(axis);
        if (!y)
            continue;
        for (int i = 0; i < y->tickCount(); ++i)
            labels << QString::asprintf("%.0f", y->min() + i * (y->max() - y->min()) / (y->tickCount() - 1));
    }
    return labels;
}

TEST_F(DayArchiveWindowTest, ValueAxisNeverRepeatsALabel) {
    struct Case {
        QStringList takings;
        QStringList firstLabels;
    };
    const Case cases[] = {
        {{}, {"0", "1"}},               // an empty archive
        {{"0,00", "0,00"}, {"0", "1"}}, // days without takings
        {{"1,50"}, {"0", "1", "2"}},    // small takings
        {{"4,00", "3,00"}, {"0", "1", "2"}},
        {{"1500,00", "820,50"}, {"0"}}, // ordinary days keep their round steps
    };
    for (const Case& c : cases) {
        QDir(archive::archiveDir(loc.baseDir())).removeRecursively();
        for (int i = 0; i < c.takings.size(); ++i)
            day(i, c.takings[i]);
        TfmDayArchive w(services, {});
        const QStringList labels = valueLabels(w);
        ASSERT_GE(labels.size(), 2) << c.takings.join(' ').toStdString();
        EXPECT_EQ(labels.mid(0, c.firstLabels.size()), c.firstLabels) << c.takings.join(' ').toStdString();
        EXPECT_EQ(QSet<QString>(labels.begin(), labels.end()).size(), labels.size())
            << c.takings.join(' ').toStdString() << ": " << labels.join(',').toStdString();
    }
}

TEST_F(DayArchiveWindowTest, EmptyArchiveDisablesTheDayCommands) {
    TfmDayArchive w(services, {[](const archive::ArchivedDay&, ReportKind) {}, [](const archive::ArchivedDay&) {}});
    EXPECT_EQ(w.ListDays()->rowCount(), 0);
    EXPECT_EQ(w.currentDay(), -1);
    for (const char* name : {"ButtonSheet", "ButtonCash", "ButtonRestore"})
        EXPECT_FALSE(w.findChild<QPushButton*>(name)->isEnabled()) << name;
    EXPECT_TRUE(bars(w).isEmpty());
}

TEST_F(DayArchiveWindowTest, RestoreAsksFirstAndReloadsTheList) {
    day(0, "1,00");
    day(1, "2,00");
    QStringList restored;
    TfmDayArchive w(services, {{}, [&](const archive::ArchivedDay& d) {
                                   restored << d.name;
                                   day(5, "0,00", archive::Reason::Restore);
                               }});
    w.selectDay(1);
    dialogs.answer(Answer::Cancel);
    w.ButtonRestoreClick();
    EXPECT_TRUE(restored.isEmpty());
    EXPECT_TRUE(dialogs.texts()[0].startsWith("Восстановить день 01.03.2026?"));

    dialogs.answer(Answer::Ok);
    w.ButtonRestoreClick();
    EXPECT_EQ(restored, QStringList{"2026-03-01"});
    EXPECT_EQ(dialogs.lastText(), "День 01.03.2026 восстановлен.");
    EXPECT_EQ(w.ListDays()->rowCount(), 3);
}

TEST_F(DayArchiveWindowTest, FailedRestoreIsShownAndNotReportedAsDone) {
    day(0, "1,00");
    TfmDayArchive w(services, {{}, [](const archive::ArchivedDay&) { throw FileError("Нет места на диске"); }});
    dialogs.answer(Answer::Ok);
    w.ButtonRestoreClick();
    EXPECT_EQ(dialogs.lastText(), "Нет места на диске");
}

TEST_F(DayArchiveWindowTest, ArchivedReportIsPreviewedReadOnlyAndTheLiveDocumentComesBack) {
    day(0, "1,00");
    ScriptedPrintHouse house;
    FileEchoDocument live;
    house.dispatcher().setDocument(ReportKind::Sheet, &live);
    const archive::ArchivedDay d = archive::ListDays(archive::archiveDir(home.file("base")))[0];

    PreviewArchivedReport(house, ReportKind::Sheet, d.sheetReport);
    ASSERT_EQ(house.previewed.size(), 1u);
    EXPECT_NE(house.lastPreview.findText("01_03_26.mrp"), nullptr) << "the archived file, not the live day";
    EXPECT_EQ(&house.dispatcher().document(ReportKind::Sheet), &live);

    // Saving from that preview copies the archived file; the live document writes nothing.
    ArchivedReport archived(live, d.sheetReport);
    archived.saveReport(home.file("копия.mrp"));
    EXPECT_EQ(test::readAll(home.file("копия.mrp")), "mrp");
    EXPECT_TRUE(live.saved.isEmpty());

    // A kind whose window was never made has no document to show the file with.
    EXPECT_THROW(PreviewArchivedReport(house, ReportKind::Cash0, d.cashReport), Error);
}

} // namespace
