// The page selection rule, the dispatcher's journal events and the shared print entry.

#include "data/codec.h"
#include "data/locations.h"
#include "print/dispatcher.h"
#include "print/print_params.h"
#include "support/mock_clock.h"
#include "support/recording_canvas.h"
#include "support/scripted_print_house.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

using namespace torgal;
using namespace torgal::test;

TEST(PageSelection, FollowsTheCommaRule) {
    struct Case {
        bool numbers;
        const char* list;
        int page;
        bool selected;
    } cases[] = {
        {true, "1,3", 1, true},  {true, "1,3", 2, false}, {true, "1,3", 3, true}, {true, "3,1", 1, true},
        {true, "10", 10, true},  {true, "10", 1, false},  {true, "1", 10, false}, {true, "1", 11, false},
        {true, "", 7, true},                              // "номера:" with an empty list prints every page
        {false, "2", 1, true},                            // "все" ignores the list
        {true, "1-3", 2, false}, {true, "1-3", 1, false}, // not a plain page number: selects nothing
        {true, "2,2", 2, true},
    };
    for (const Case& c : cases) {
        const PageSelection s{c.numbers, QString::fromUtf8(c.list)};
        EXPECT_EQ(s.selects(c.page), c.selected) << c.list << " page " << c.page;
    }
}

TEST(PrintParams, EmptyMarginFieldsCountAsOne) {
    PrintParams p;
    EXPECT_EQ(p.leftCoefficient(), 4);
    EXPECT_EQ(p.rightCoefficient(), 1);
    p.left.clear();
    p.right = QStringLiteral("7");
    EXPECT_EQ(p.leftCoefficient(), 1);
    EXPECT_EQ(p.rightCoefficient(), 7);
}

// The day follows the date: the stored day holds only for the date it was chosen for; without one
// (the older program's files, which always carry "Понедельник"), or once the date has changed
// elsewhere, the day is the date's weekday.
TEST(PrintParams, TheDayIsTheDatesWeekdayUnlessOneWasChosenForThatDate) {
    const struct {
        const char* ini; // the program file; nullptr: none
        const char* date;
        const char* day;
    } cases[] = {
        {nullptr, "14.03.2026", "Суббота"}, // the mock clock's today
        {"[Waybill]\r\nWaybill Date=05.03.2024\r\n", "05.03.2024", "Вторник"},
        {"[Waybill]\r\nWaybill Date=05.03.2024\r\n[Printer]\r\nDay=Понедельник\r\n", "05.03.2024", "Вторник"},
        {"[Waybill]\r\nWaybill Date=05.03.2024\r\n[Printer]\r\nDay=Праздник\r\nDayDate=05.03.2024\r\n", "05.03.2024",
         "Праздник"},
        // The waybill window moved the date on: the day chosen for the 5th no longer holds.
        {"[Waybill]\r\nWaybill Date=10.03.2024\r\n[Printer]\r\nDay=Праздник\r\nDayDate=05.03.2024\r\n", "10.03.2024",
         "Воскресенье"},
        {"[Waybill]\r\nWaybill Date=05.03.2024\r\n[Printer]\r\nDay=Праздник\r\nDayDate=вчера\r\n", "05.03.2024",
         "Вторник"},
    };
    for (const auto& c : cases) {
        test::TempHome home;
        const Locations loc(home.path());
        if (c.ini)
            test::writeAll(loc.programIni(), cp1251::encode(QString::fromUtf8(c.ini)));
        const PrintParams p = loadPrintParams(loc, test::MockClock());
        EXPECT_EQ(p.dateText(), QString::fromUtf8(c.date)) << c.ini;
        EXPECT_EQ(p.day, QString::fromUtf8(c.day)) << c.ini;
    }
}

TEST(PrintParams, AStoredDayHoldsForItsDate) {
    test::TempHome home;
    const Locations loc(home.path());
    PrintParams p;
    p.date = QDate(2024, 3, 5);
    p.day = QStringLiteral("Праздник");
    storePrintParams(loc, p);
    EXPECT_EQ(loadPrintParams(loc, test::MockClock()).day, "Праздник");
    EXPECT_EQ(weekdayName(QDate(2026, 12, 13)), "Воскресенье");
    EXPECT_EQ(weekdayName(QDate(2026, 12, 14)), "Понедельник");
}

namespace {

// Four pages, each with its number written at the top.
class NumberedPages : public Renderer {
public:
    int pages = 4;
    int paginate(const RenderTarget&) override { return pages; }
    void drawPage(const RenderTarget& t, int page) override { t.canvas.textOut(0, 0, QString::number(page)); }
};

class Document : public ReportDocument {
public:
    NumberedPages pages;
    Renderer& renderer() override { return pages; }
};

QStringList printedPages(const RecordingPrintJob& job) {
    QStringList out;
    for (const auto& sheet : job.sheets())
        for (const CanvasOp& o : sheet->texts())
            out << o.text;
    return out;
}

} // namespace

TEST(PrintDispatcher, PrintsTheSelectedPagesInOrderAndLogsTheKindsEvent) {
    Document doc;
    PrintDispatcher dispatcher;
    dispatcher.setDocument(ReportKind::Sheet, &doc);
    dispatcher.setDocument(ReportKind::TransitionWaybill, &doc);
    QStringList logged;
    dispatcher.setLogger([&](const JournalEvent& e) { logged << QStringLiteral("%1 %2").arg(e.option).arg(e.str()); });

    RecordingPrintJob job;
    dispatcher.printDocument(ReportKind::Sheet, job, PageSelection{true, QStringLiteral("3,1")});
    EXPECT_EQ(printedPages(job), (QStringList{"1", "3"}));
    ASSERT_EQ(job.sheets().size(), 2u);
    // Each page on its own sheet of paper.
    ASSERT_EQ(job.sheets()[1]->texts().size(), 1u);
    EXPECT_EQ(job.sheets()[1]->texts()[0].text, QStringLiteral("3"));
    EXPECT_TRUE(job.ended());
    EXPECT_EQ(logged, QStringList{"6 Печать таблицы"});

    RecordingPrintJob other;
    dispatcher.printDocument(ReportKind::TransitionWaybill, other, PageSelection{true, QStringLiteral("4")});
    EXPECT_EQ(printedPages(other), QStringList{"4"});
    EXPECT_EQ(logged.size(), 1) << "kind 5 logs nothing";

    EXPECT_THROW(dispatcher.document(ReportKind::PriceList), Error);
}

// A list that names no page of the document (or nothing that is a page number) prints nothing:
// the job is dropped unended, so a PDF file is not written, and no print is logged.
TEST(PrintDispatcher, ASelectionOfNoExistingPagePrintsNothing) {
    Document doc;
    PrintDispatcher dispatcher;
    dispatcher.setDocument(ReportKind::Sheet, &doc);
    int logged = 0;
    dispatcher.setLogger([&](const JournalEvent&) { ++logged; });
    for (const char* list : {"9", "5,0", "1-3", ","}) {
        RecordingPrintJob job;
        try {
            dispatcher.printDocument(ReportKind::Sheet, job, PageSelection{true, QString::fromUtf8(list)});
            ADD_FAILURE() << list << " printed";
        } catch (const NoPagesError& e) {
            EXPECT_EQ(e.text(), "Нет страниц с такими номерами");
        }
        EXPECT_TRUE(printedPages(job).isEmpty()) << list;
        EXPECT_FALSE(job.ended()) << list;
        EXPECT_THROW(job.newPage(), PrintError) << list << ": the job is aborted";
    }
    EXPECT_EQ(logged, 0);
    // "все", or an empty list, prints every page.
    RecordingPrintJob all;
    dispatcher.printDocument(ReportKind::Sheet, all, PageSelection{true, QString()});
    EXPECT_EQ(printedPages(all).size(), 4);
    EXPECT_EQ(logged, 1);
}

TEST(PrintDispatcher, AnAbortedJobFailsAtItsNextOperation) {
    Document doc;
    PrintDispatcher dispatcher;
    dispatcher.setDocument(ReportKind::Sheet, &doc);
    RecordingPrintJob job;
    job.failAtNewPage = 2;
    EXPECT_THROW(dispatcher.printDocument(ReportKind::Sheet, job, {}), PrintError);
    EXPECT_FALSE(job.ended());
}

TEST(PreviewTarget, ScalesFontsByThePrintersResolutionOrTheFallback) {
    RecordingCanvas screen(96);
    const RenderTarget queried = previewTarget(screen, PageGeometry{4800, 6600, 600});
    EXPECT_DOUBLE_EQ(queried.fontScale, 6.25);
    EXPECT_EQ(queried.points(8), 50);
    EXPECT_EQ(queried.pageWidth, 4800);
    const RenderTarget fallback = previewTarget(screen, std::nullopt);
    EXPECT_EQ(fallback.pageWidth, 2400);
    EXPECT_EQ(fallback.pageHeight, 3285);
    EXPECT_EQ(fallback.resolution, 0);
    EXPECT_EQ(fallback.points(8), 25);
    EXPECT_EQ(fallback.points(10), 31); // 31,25
}

TEST(ScriptedPrintHouse, PreviewsAndPrintsThroughTheRegisteredDocument) {
    Document doc;
    ScriptedPrintHouse house;
    house.dispatcher().setDocument(ReportKind::Sheet, &doc);
    house.preview(ReportKind::Sheet);
    EXPECT_EQ(house.lastPageCount, 4);
    ASSERT_NE(house.lastPreview.findText(QStringLiteral("1")), nullptr);
    house.values.pages = PageSelection{true, QStringLiteral("2")};
    house.print(ReportKind::Sheet);
    ASSERT_EQ(house.jobs.size(), 1u);
    EXPECT_EQ(printedPages(*house.jobs.back()), QStringList{"2"});
}
