// Publishing in the running program: the new day never waits for the database and never fails
// because of it; the days wait, the status bar says how many, the journal says why, and they go
// over once the database is reachable. The settings dialog and the window of all points.

#include "app/publisher.h"
#include "app/ui/DayArchive.h"
#include "app/ui/PointsWindow.h"
#include "app/ui/Publish.h"
#include "app/ui/app_windows.h"
#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/ini_file.h"
#include "points/pg.h"
#include "points/publish.h"
#include "sheet/day_archive.h"
#include "sheet/ui/Torg5.h"
#include "support/points_fixture.h"
#include "support/scripted_print_house.h"
#include "support/scripted_services.h"
#include "support/temp_home.h"

#include <QChart>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace torgal;
using namespace torgal::test;

// Drives the main window over a demo base to check three things about publishing: closing a day
// still succeeds when the publishing database cannot be reached, the status label and the journal
// report the days still waiting, and a later request sends them exactly once. The fixture builds
// and registers the base in its constructor, but open() creates the tables and the window. This
// lets a test write publish settings before anything reads them. The last tests cover the settings
// dialog, the archive window's all-points button, and the points report's table and chart. PrintTo
// lets gtest print QString values in failure messages.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The host is a socket directory that does not exist, so every connection attempt made with this
// string fails.
const QString kDown = QStringLiteral("host=/nonexistent/torgal-test dbname=torgal");

class PublishingProgramTest : public ::testing::Test, public test::ScriptedServices {
protected:
    // The demo base is dated and registered under the same point name that publishTo later writes
    // into the settings.
    PublishingProgramTest() {
        baseDir = home.file("base");
        tables::createDemoBase(baseDir, QDate(2026, 3, 14));
        loc.setBase(QStringLiteral("Рынок"), baseDir);
    }
    void open() {
        tables.sheet.open(baseDir, tables::kSheet);
        tables.catalogue.open(baseDir, tables::kCatalogue);
        tables.paidOut.open(baseDir, tables::kPaidOut);
        // The factory hands ownership of the AppWindows it makes to TForm1 and keeps only a raw
        // pointer in appWindows. That pointer is usable only while form is alive.
        form = std::make_unique<TForm1>(
            services, tables, gauge,
            [this](const MainWindowParts& parts) {
                auto made = std::make_unique<AppWindows>(parts);
                appWindows = made.get();
                return std::unique_ptr<SubsystemWindows>(std::move(made));
            },
            &print);
    }
    void publishTo(const QString& database) { points::writePublishSettings(loc, {database, QStringLiteral("Рынок")}); }
    // The confirmation is answered with Ok before N9Click runs. Success is judged by the first
    // row's sold quantity being reset to "0" on the fresh sheet.
    bool newDay() {
        dialogs.answer(Answer::Ok);
        form->N9Click();
        return form->sheet().cell(sheetcol::SoldQty, 1) == "0";
    }
    QString statusText() const {
        // publishStatus() is null when the base does not publish, as the first test shows, so an
        // empty string stands for "no label".
        QLabel* label = appWindows->publishStatus();
        return label ? label->text() : QString();
    }
    QStringList journal() const {
        // The journal table is reopened from disk on each call, so entries written by the window
        // since the last call are seen.
        DbfTable t;
        t.open(baseDir, tables::kJournal);
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.asString(u"Event");
        return out;
    }

    ScriptedPrintHouse print;
    BaseTables tables;
    NullProgress gauge;
    QString baseDir;
    std::unique_ptr<TForm1> form;
    AppWindows* appWindows = nullptr;
};

TEST_F(PublishingProgramTest, BaseThatDoesNotPublishKeepsItsWindowAsItWas) {
    open();
    // waitIdle comes before every assertion on the publisher, so any background attempt has
    // finished and its results are visible.
    appWindows->publisher().waitIdle();
    EXPECT_FALSE(appWindows->publisher().enabled());
    EXPECT_EQ(appWindows->publishStatus(), nullptr);
    // Neither AppWindows nor the form gets a publish label, either at start or after a day is
    // closed.
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("PanelPublish")), nullptr);
    ASSERT_TRUE(newDay());
    appWindows->publisher().waitIdle();
    EXPECT_EQ(appWindows->publishStatus(), nullptr);
}

TEST_F(PublishingProgramTest, ServerDownAtTheNewDayThenBackCatchesUpOnce) {
    publishTo(kDown);
    open();
    appWindows->publisher().waitIdle();
    EXPECT_EQ(statusText(), QStringLiteral("Все дни опубликованы")) << "nothing archived yet";

    // The day being closed gets a nonzero remainder in row 1, and the totals are recounted before
    // the day is archived.
    form->sheet().setCell(sheetcol::RemainderQty, 1, "2");
    form->recountRowAndTotals(1);
    ASSERT_TRUE(newDay()) << dialogs.lastText().toStdString(); // the day closes all the same
    appWindows->publisher().waitIdle();
    // The failed attempt leaves one day waiting. The label counts it, and its tooltip carries the
    // connection error.
    EXPECT_EQ(appWindows->publisher().pending(), 1);
    EXPECT_EQ(statusText(), QStringLiteral("Не опубликовано дней: 1"));
    EXPECT_TRUE(appWindows->publishStatus()->toolTip().contains(QStringLiteral("Не удалось подключиться")));
    EXPECT_TRUE(journal().contains(publishFailureEntry(1)));
    // Moving the scripted clock on one day makes the second closing a different date, so the
    // waiting count grows to 2 instead of repeating one day.
    clock.advanceDay();
    ASSERT_TRUE(newDay());
    appWindows->publisher().waitIdle();
    EXPECT_EQ(statusText(), QStringLiteral("Не опубликовано дней: 2"));

    ScratchDatabase db(QStringLiteral("program"));
    // The second half needs a reachable scratch database and is skipped without one. The offline
    // checks above have run by then.
    if (!db.available())
        GTEST_SKIP() << ScratchDatabase::skipReason().toStdString();
    publishTo(db.conninfo());
    appWindows->publisher().request(); // as the next start does
    appWindows->publisher().waitIdle();
    EXPECT_EQ(statusText(), QStringLiteral("Все дни опубликованы"));
    EXPECT_TRUE(appWindows->publisher().lastError().isEmpty()) << appWindows->publisher().lastError().toStdString();
    // A second request after everything is published must send nothing again: the day count stays
    // at 2.
    appWindows->publisher().request();
    appWindows->publisher().waitIdle();
    points::Connection c(db.conninfo());
    EXPECT_EQ(c.exec("SELECT count(*) FROM torgal.days").text(0, 0), QStringLiteral("2"));
    // The point name taken from the settings is what lands in the points table.
    EXPECT_EQ(c.exec("SELECT name FROM torgal.points").text(0, 0), QStringLiteral("Рынок"));
}

TEST_F(PublishingProgramTest, SettingsDialogRefusesAPasswordAndStoresTheRest) {
    TfmPublish dlg(services);
    EXPECT_EQ(dlg.findChild<QLineEdit*>("Edit2")->text(), QStringLiteral("Рынок"));
    dlg.findChild<QLineEdit*>("Edit1")->setText(QStringLiteral("postgresql://point:secret@db/torgal"));
    // Button2 saves. A connection string that carries a password is refused with
    // storedPasswordText, and no settings are stored.
    dlg.Button2Click();
    EXPECT_EQ(dialogs.lastText(), points::storedPasswordText());
    EXPECT_FALSE(points::readPublishSettings(loc).enabled());

    bool saved = false;
    dlg.onSaved = [&] { saved = true; };
    dlg.findChild<QLineEdit*>("Edit1")->setText(QStringLiteral("host=db dbname=torgal sslmode=require"));
    dlg.findChild<QLineEdit*>("Edit2")->setText(QStringLiteral("Рынок №2"));
    // Without a password the same button stores both the database string and the point name, then
    // calls onSaved.
    dlg.Button2Click();
    EXPECT_TRUE(saved);
    EXPECT_EQ(points::readPublishSettings(loc).database, QStringLiteral("host=db dbname=torgal sslmode=require"));
    EXPECT_EQ(points::readPublishSettings(loc).point, QStringLiteral("Рынок №2"));

    // "Проверить" against a server that is not there says why.
    dlg.findChild<QLineEdit*>("Edit1")->setText(kDown);
    dlg.Button1Click();
    EXPECT_TRUE(dialogs.lastText().startsWith(QStringLiteral("Не удалось подключиться к базе данных")))
        << dialogs.lastText().toStdString();
}

TEST_F(PublishingProgramTest, AllPointsButtonOnlyWhenTheBasePublishes) {
    {
        // With empty actions the button is hidden. Setting allPoints shows it, and a click calls
        // it once.
        TfmDayArchive window(services, {});
        EXPECT_FALSE(window.findChild<QPushButton*>("ButtonPoints")->isVisibleTo(&window));
    }
    DayArchiveActions actions;
    int opened = 0;
    actions.allPoints = [&] { ++opened; };
    TfmDayArchive window(services, actions);
    EXPECT_TRUE(window.findChild<QPushButton*>("ButtonPoints")->isVisibleTo(&window));
    window.ButtonPointsClick();
    EXPECT_EQ(opened, 1);
}

// Three day lines for two points give six rows. First come Вокзал's day and its bold total, then
// Рынок's two days and its total, then the grand total. Points are ordered by name. Column 2 of
// the last row sums 10,00 + 20,00 + 5,00 = 35,00. The chart has one series per point; Рынок's
// series has its two days.
TEST(PointsWindow, TableAndOneTakingsLinePerPoint) {
    using points::PointsLine;
    const points::PointsReport report =
        points::buildPointsReport({}, {{PointsLine::Day, "Рынок", QDate(2026, 3, 1), "10,00", "1,00", "9,00"},
                                       {PointsLine::Day, "Рынок", QDate(2026, 3, 2), "20,00", "1,00", "19,00"},
                                       {PointsLine::Day, "Вокзал", QDate(2026, 3, 1), "5,00", "1,00", "4,00"}});
    TfmPoints window(report);
    QTableWidget* list = window.ListPoints();
    ASSERT_EQ(list->rowCount(), 6);
    EXPECT_EQ(list->item(0, 0)->text(), QStringLiteral("Вокзал"));
    EXPECT_EQ(list->item(1, 0)->text(), QStringLiteral("Итого: Вокзал"));
    EXPECT_TRUE(list->item(1, 0)->font().bold());
    EXPECT_EQ(list->item(5, 0)->text(), QStringLiteral("Итого"));
    EXPECT_EQ(list->item(5, 2)->text(), QStringLiteral("35,00"));
    const QList<QAbstractSeries*> series = window.chart()->series();
    ASSERT_EQ(series.size(), 2);
    EXPECT_EQ(series[0]->name(), QStringLiteral("Вокзал"));
    EXPECT_EQ(static_cast<QLineSeries*>(series[1])->count(), 2);
}

} // namespace
