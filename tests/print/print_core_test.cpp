// The page selection rule, the dispatcher's journal events and the shared print entry.

#include "print/dispatcher.h"
#include "print/print_params.h"
#include "support/recording_canvas.h"
#include "support/scripted_print_house.h"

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

    RecordingPrintJob none;
    dispatcher.printDocument(ReportKind::TransitionWaybill, none, PageSelection{true, QStringLiteral("9")});
    EXPECT_TRUE(printedPages(none).isEmpty());
    EXPECT_TRUE(none.ended());
    EXPECT_EQ(logged.size(), 1) << "kind 5 logs nothing";

    EXPECT_THROW(dispatcher.document(ReportKind::PriceList), Error);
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
