// The cash report's pages on a recording canvas: the units, the page heading, the figures block,
// the two tables with their heading boxes and total lines, pagination and the page selection.
//
// Printer page 2400 x 3285 at 300 dpi, margin coefficients 4 and 1: U12 = 50, U9 = 38, u = 3,
// ML = 228, MR = 38, X0 = 128, D = 1183, right edge 2362. Text metric of the recording canvas at
// 300 ppi: 8 pt is 33 high, 16 wide a character (bold 19); 10 pt is 42, 21 (bold 25).

#include "cash/PrintCash.h"

#include "support/recording_canvas.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

using namespace torgal;
using namespace torgal::test;

namespace {

struct Report {
    TReadReportCash r;
    PrintParams params;

    Report(int paidRows = 1, int debtRows = 1) {
        params.left = "4";
        params.right = "1";
        r.date = "13.12.2026";
        r.day = "Воскресенье";
        r.baseName = "Киоск";
        const std::map<int, QString> values{
            {cashslot::Seller, "Петрова"},
            {cashslot::Takings, "1000,00"},
            {cashslot::PaidOutTotal, "100,00"},
            {cashslot::HandOver, "829,00"},
            {cashslot::BottleCount, "14"},
            {cashslot::BottlePrice, "1,50"},
            {cashslot::BottleSum, "21,00"},
            {cashslot::SalaryPercent, "5,00"},
            {cashslot::SalarySum, "50,00"},
            {cashslot::PolymerShould, "10"},
            {cashslot::PackShould, "2,5"},
            {cashslot::PolymerStart, "5"},
            {cashslot::PackStart, "7"},
            {cashslot::BottlesStart, "10"},
            {cashslot::PolymerEnd, "6"},
            {cashslot::PackEnd, "4"},
            {cashslot::PaidOutListTotal, "100,00"},
            {cashslot::Repayments, "10,00"},
            {cashslot::NewDebts, "40,00"},
            {cashslot::PolymerIn, "3"},
            {cashslot::PolymerOut, "2"},
            {cashslot::PackIn, "1"},
            {cashslot::PackOut, "4"},
            {cashslot::BottlesOut, "4"},
            {cashslot::BottlesEnd, "20"},
        };
        for (const auto& [slot, text] : values)
            r.slotTexts[static_cast<size_t>(slot)] = text;
        r.paidOut.setRowCount(paidRows + 1);
        for (int i = 1; i <= paidRows; ++i)
            r.paidOut.setRowTexts(i, {"100,00", "p" + QString::number(i)});
        r.debts.setRowCount(debtRows + 1);
        for (int j = 1; j <= debtRows; ++j)
            r.debts.setRowTexts(j, {"40,00", "30,00", "10,00", "10,00", "d" + QString::number(j), "01.12.2026"});
    }
    PrintCash renderer(bool withDebts) const {
        return PrintCash(
            r, [this] { return params; }, withDebts);
    }
};

RenderTarget paper(Canvas& canvas) {
    RenderTarget t{canvas};
    t.pageWidth = 2400;
    t.pageHeight = 3285;
    t.resolution = 300;
    return t;
}

// The page drawn on paper.
RecordingCanvas drawn(const Report& report, bool withDebts, int page = 1) {
    RecordingCanvas canvas(300);
    PrintCash renderer = report.renderer(withDebts);
    const RenderTarget t = paper(canvas);
    renderer.paginate(t);
    renderer.drawPage(t, page);
    return canvas;
}

using Pos = std::tuple<int, int>;
Pos at(const RecordingCanvas& c, const QString& text) {
    const CanvasOp* op = c.findText(text);
    EXPECT_NE(op, nullptr) << text.toStdString();
    return op ? Pos{op->x, op->y} : Pos{-1, -1};
}
bool boldAt(const RecordingCanvas& c, const QString& text) {
    const CanvasOp* op = c.findText(text);
    return op && op->font.bold;
}

// Lines as drawn: a moveTo and each lineTo after it.
using Segment = std::tuple<int, int, int, int>;
std::vector<Segment> segments(const RecordingCanvas& c) {
    std::vector<Segment> out;
    int x = 0, y = 0;
    for (const CanvasOp& op : c.ops()) {
        if (op.kind == CanvasOp::MoveTo) {
            x = op.x;
            y = op.y;
        } else if (op.kind == CanvasOp::LineTo) {
            out.emplace_back(x, y, op.x, op.y);
            x = op.x;
            y = op.y;
        }
    }
    return out;
}
bool hasSegment(const RecordingCanvas& c, Segment s) {
    const auto all = segments(c);
    return std::find(all.begin(), all.end(), s) != all.end();
}
bool hasRect(const RecordingCanvas& c, int l, int t, int r, int b) {
    for (const CanvasOp& op : c.rectangles())
        if (op.x == l && op.y == t && op.x2 == r && op.y2 == b)
            return true;
    return false;
}

TEST(PrintCash, UnitsFromTheResolutionOrTheFallback) {
    RecordingCanvas canvas;
    PrintParams p;
    p.left = "4";
    p.right = "1";
    const struct {
        int resolution;
        int u12, u9, u, ml, mr;
    } cases[] = {
        {300, 50, 38, 3, 228, 38}, // 37,5 rounds to even 38
        {0, 50, 38, 3, 228, 38},   // no printer
        {600, 100, 75, 6, 450, 75},
        {180, 30, 22, 2, 132, 22}, // 22,5 to 22; 1,8 to 2
    };
    for (const auto& c : cases) {
        RenderTarget t{canvas};
        t.resolution = c.resolution;
        const PrintCash::Units n = PrintCash::units(t, p);
        EXPECT_EQ(std::tuple(n.u12, n.u9, n.u, n.ml, n.mr), std::tuple(c.u12, c.u9, c.u, c.ml, c.mr)) << c.resolution;
    }
    p.left = "";
    p.right = "";
    RenderTarget t{canvas};
    t.resolution = 300;
    EXPECT_EQ(PrintCash::units(t, p).ml, 38 * 3) << "an empty coefficient counts 1";
    EXPECT_EQ(PrintCash::units(t, p).mr, 38);
}

TEST(PrintCash, PageHeading) {
    const Report report;
    const RecordingCanvas c = drawn(report, true);
    EXPECT_EQ(at(c, "- 1 -"), Pos(1200, 50));
    EXPECT_TRUE(boldAt(c, "- 1 -")) << "bold on paper";
    EXPECT_EQ(at(c, "Киоск"), Pos(128, 75));
    EXPECT_EQ(c.findText("Киоск")->font.points, 8);
    EXPECT_EQ(at(c, "Отчет (касса) за 13.12.2026, Воскресенье"), Pos(128, 125));
    EXPECT_EQ(c.findText("Отчет (касса) за 13.12.2026, Воскресенье")->font.points, 10);
    EXPECT_EQ(at(c, "По торгалю: Петрова"), Pos(2362 - 19 * 25, 125));
    EXPECT_EQ(c.findText("По торгалю: Петрова")->font.face, "Arial Cyr");
}

TEST(PrintCash, FiguresBlock) {
    const Report report;
    const RecordingCanvas c = drawn(report, true);
    const struct {
        const char* text;
        int x, y;
        bool bold;
    } texts[] = {
        // left: bold captions at X0 + 2, indented ones at X0 + 2·U12, values right-aligned to D − U12
        {"Выручка:", 130, 251, true},
        {"1000,00", 1133 - 7 * 25, 251, true},
        {"Выдано из кассы:", 130, 301, true},
        {" Посуда: ", 130, 351, true},
        {"количество:", 228, 401, false},
        {"14", 1133 - 2 * 21, 401, false},
        {"цена:", 228, 451, false},
        {"1,50", 1133 - 4 * 21, 451, false},
        {"21,00", 1133 - 5 * 21, 501, false},
        {"Зарплата:", 130, 551, true},
        {"процент от выручки:", 228, 601, false},
        {"5,00", 1133 - 4 * 21, 601, false},
        {"50,00", 1133 - 5 * 21, 651, false},
        {"Остаток к сдаче:", 130, 701, true},
        {"829,00", 1133 - 6 * 25, 701, true},
        // right: captions at D + U12, values right-aligned to D + 14, 18, 22 U12
        {"Ящики:", 1983 - 6 * 25, 251, true},
        {"Посуда:", 2283 - 7 * 25, 251, true},
        {" полимер ", 1883 - 9 * 25, 301, true},
        {" пак ", 2083 - 5 * 25, 301, true},
        {"Остаток на начало дня:", 1233, 351, false},
        {"Приход:", 1233, 401, false},
        {"Расход:", 1233, 451, false},
        {"Остаток на конец дня", 1233, 501, false},
        {"Должно остаться", 1233, 601, true},
        {"2,5", 2083 - 3 * 25, 601, true},
    };
    for (const auto& t : texts) {
        EXPECT_EQ(at(c, t.text), Pos(t.x, t.y)) << t.text;
        EXPECT_EQ(boldAt(c, t.text), t.bold) << t.text;
        EXPECT_EQ(c.findText(t.text)->font.points, 10) << t.text;
    }
    // Values of the right part: polymer, pack and bottles columns.
    auto valueAt = [&](const QString& text, int y) {
        for (const CanvasOp& op : c.texts())
            if (op.text == text && op.y == y)
                return op.x;
        return -1;
    };
    EXPECT_EQ(valueAt("5", 351), 1883 - 21);
    EXPECT_EQ(valueAt("7", 351), 2083 - 21);
    EXPECT_EQ(valueAt("10", 351), 2283 - 42);
    EXPECT_EQ(valueAt("3", 401), 1883 - 21);
    EXPECT_EQ(valueAt("1", 401), 2083 - 21);
    EXPECT_EQ(valueAt("4", 451), 2083 - 21) << "pack out";
    EXPECT_EQ(valueAt("20", 501), 2283 - 42);

    EXPECT_TRUE(hasSegment(c, {128, 200, 2362, 200})) << "the rule above the block";
    for (int row = 0; row < 10; ++row)
        EXPECT_TRUE(hasSegment(c, {1183, 250 + 50 * row, 1183, 300 + 50 * row})) << "divider of row " << row + 1;
    // The line under the salary runs between rows 9 and 10, clear of "Остаток к сдаче:".
    EXPECT_TRUE(hasSegment(c, {128, 700, 1183, 700})) << "the line under the salary";
    for (const auto& [x1, y1, x2, y2] : segments(c))
        EXPECT_FALSE(y1 == y2 && y1 > 701 && y1 < 750) << "a line through row 10 at " << y1;
}

TEST(PrintCash, TablesOnPaper) {
    const Report report;
    const RecordingCanvas c = drawn(report, true);
    // Paid-out heading box from 16·U12 = 800 to 876; columns 228-556-2362.
    EXPECT_TRUE(hasRect(c, 128, 800, 229, 877));
    EXPECT_TRUE(hasRect(c, 228, 800, 557, 877));
    EXPECT_TRUE(hasRect(c, 556, 800, 2363, 877));
    EXPECT_EQ(at(c, "№"), Pos(153, 801));
    // "п/п" a line below "№" (33 high), not at bottom − U12 = 826 where the two would overlap.
    EXPECT_EQ(at(c, "п/п"), Pos(153, 834));
    EXPECT_EQ(at(c, "Примечание"), Pos(606, 813));
    // Row 1 at 876.
    EXPECT_TRUE(hasRect(c, 556, 876, 2363, 915));
    // Amount and note keep U12 ÷ 4 = 12 from the line between them.
    EXPECT_EQ(at(c, "p1"), Pos(556 + 12, 877));
    const std::vector<CanvasOp> texts = c.texts();
    auto find = [&](const QString& text, int y) {
        return std::find_if(texts.begin(), texts.end(), [&](const CanvasOp& o) { return o.text == text && o.y == y; });
    };
    ASSERT_NE(find("100,00", 877), texts.end());
    EXPECT_EQ(find("100,00", 877)->x, 556 - 12 - 6 * 16);
    ASSERT_NE(find("1", 877), texts.end());
    EXPECT_EQ(find("1", 877)->x, 130);
    // Total line at 914, U12 high, framed from X0 to the table's right edge.
    EXPECT_TRUE(hasRect(c, 128, 914, 2363, 965));
    EXPECT_EQ(at(c, "Итого:"), Pos(228, 916));
    ASSERT_NE(find("100,00", 916), texts.end());
    EXPECT_EQ(find("100,00", 916)->x, 556 - 12 - 6 * 19) << "right-aligned as the amounts above";
    // The debt notebook follows: title, heading box at 964 + 2·U9 = 1040, row 1 at 1116.
    EXPECT_EQ(at(c, "Долговая тетрадь"), Pos(228, 983));
    EXPECT_TRUE(boldAt(c, "Долговая тетрадь"));
    EXPECT_EQ(at(c, "Дата"), Pos(2128 + 25, 1040 + 13));
    EXPECT_TRUE(hasRect(c, 128, 1040, 229, 1117));
    EXPECT_EQ(at(c, "d1"), Pos(1168 + 12, 1117));
    EXPECT_EQ(at(c, "01.12.2026"), Pos(2128 + 12, 1117));
    ASSERT_NE(find("40,00", 1117), texts.end());
    EXPECT_EQ(find("40,00", 1117)->x, 463 - 12 - 5 * 16);
    // Day totals one row below the last debt row.
    EXPECT_EQ(at(c, "Выдано в долг за день: 40,00"), Pos(228, 1192));
    EXPECT_EQ(at(c, "Приход за день: 10,00"), Pos(2360 - 21 * 19, 1192));
}

// A kind-1 report whose notebook has no rows still closes with both day totals, one row below
// the notebook's heading box (1040 to 1116), wherever the notebook starts.
TEST(PrintCash, KindOneWithoutDebtRowsPrintsBothDayTotals) {
    const Report report(1, 0);
    const RecordingCanvas c = drawn(report, true);
    EXPECT_NE(c.findText("Долговая тетрадь"), nullptr);
    EXPECT_EQ(at(c, "Выдано в долг за день: 40,00"), Pos(228, 1154));
    EXPECT_EQ(at(c, "Приход за день: 10,00"), Pos(2360 - 21 * 19, 1154));

    // 51 paid-out rows send the notebook to page 2: the totals go with it, and only there.
    const Report full(51, 0);
    PrintCash renderer = full.renderer(true);
    RecordingCanvas page1(300), page2(300);
    ASSERT_EQ(renderer.paginate(paper(page1)), 2);
    renderer.drawPage(paper(page1), 1);
    renderer.drawPage(paper(page2), 2);
    EXPECT_EQ(page1.findText("Выдано в долг за день: 40,00"), nullptr);
    EXPECT_EQ(at(page2, "Долговая тетрадь"), Pos(228, 219));
    EXPECT_EQ(at(page2, "Выдано в долг за день: 40,00"), Pos(228, 276 + 76 + 38));
    EXPECT_NE(page2.findText("Приход за день: 10,00"), nullptr);
}

TEST(PrintCash, KindEightDrawsNoDebtNotebook) {
    const Report report(3, 4);
    PrintCash renderer = report.renderer(false);
    RecordingCanvas c(300);
    EXPECT_EQ(renderer.paginate(paper(c)), 1);
    renderer.drawPage(paper(c), 1);
    EXPECT_NE(c.findText("Итого:"), nullptr);
    EXPECT_NE(c.findText("p3"), nullptr);
    EXPECT_EQ(c.findText("Долговая тетрадь"), nullptr);
    EXPECT_EQ(c.findText("d1"), nullptr);
    EXPECT_EQ(c.findText("Выдано в долг за день: 40,00"), nullptr);
}

// Page 1 has room for the paid-out total and the debt notebook's start while at least 6·U12
// remain below the total: 50 rows leave 309, 51 rows leave 271.
TEST(PrintCash, DebtNotebookMovesToTheNextPageWhenLittleRemains) {
    {
        const Report report(50, 2);
        PrintCash renderer = report.renderer(true);
        RecordingCanvas c(300);
        EXPECT_EQ(renderer.paginate(paper(c)), 1);
        EXPECT_EQ(renderer.pageStarts(), std::vector<int>{1});
    }
    const Report report(51, 2);
    PrintCash renderer = report.renderer(true);
    RecordingCanvas page1(300), page2(300);
    ASSERT_EQ(renderer.paginate(paper(page1)), 2);
    EXPECT_EQ(renderer.pageStarts(), (std::vector<int>{1, 52}));
    renderer.drawPage(paper(page1), 1);
    renderer.drawPage(paper(page2), 2);
    EXPECT_NE(page1.findText("Итого:"), nullptr);
    EXPECT_EQ(page1.findText("Долговая тетрадь"), nullptr);
    EXPECT_EQ(page1.findText("Сумма")->y, 813) << "only the paid-out heading on page 1";
    // Page 2 starts with the title at the top, then the debt heading box and the rows.
    EXPECT_EQ(at(page2, "Долговая тетрадь"), Pos(228, 200 + 19));
    EXPECT_TRUE(hasRect(page2, 128, 276, 229, 353));
    EXPECT_EQ(at(page2, "d1"), Pos(1180, 353));
    EXPECT_EQ(at(page2, "d2"), Pos(1180, 391));
    EXPECT_EQ(page2.findText("Выручка:"), nullptr) << "figures on page 1 only";
    EXPECT_EQ(page2.findText("p51"), nullptr);
    EXPECT_NE(page2.findText("Выдано в долг за день: 40,00"), nullptr);
}

TEST(PrintCash, EveryRowOnExactlyOnePage) {
    for (bool withDebts : {true, false}) {
        const Report report(130, 150);
        PrintCash renderer = report.renderer(withDebts);
        RecordingPrintJob job;
        renderer.print(job, PageSelection{});
        ASSERT_GE(job.sheets().size(), withDebts ? 4u : 2u);
        std::map<QString, int> seen;
        for (size_t s = 0; s < job.sheets().size(); ++s) {
            for (const CanvasOp& op : job.sheets()[s]->texts()) {
                if (op.text.size() > 1 && (op.text[0] == u'p' || op.text[0] == u'd') && op.text[1].isDigit()) {
                    ++seen[op.text];
                    EXPECT_LE(op.y + 38, 3285) << op.text.toStdString() << " runs off sheet " << s + 1;
                }
            }
            EXPECT_NE(job.sheets()[s]->findText(QStringLiteral("- %1 -").arg(int(s) + 1)), nullptr)
                << "sheet " << s + 1;
        }
        for (int i = 1; i <= 130; ++i)
            EXPECT_EQ(seen["p" + QString::number(i)], 1) << "p" << i;
        for (int j = 1; j <= 150; ++j)
            EXPECT_EQ(seen["d" + QString::number(j)], withDebts ? 1 : 0) << "d" << j;
        EXPECT_TRUE(job.ended());
    }
}

TEST(PrintCash, PageSelectionPrintsTheChosenPagesOnly) {
    const Report report(130, 150);
    const struct {
        const char* list;
        std::vector<int> pages; // printed, in order
    } cases[] = {
        {"2,3", {2, 3}},
        {"3,2", {2, 3}},
        {"12", {}}, // no page of the document: nothing printed, the job dropped
        {"1,99", {1}},
    };
    for (const auto& c : cases) {
        PrintCash renderer = report.renderer(true);
        RecordingPrintJob job;
        if (c.pages.empty()) {
            EXPECT_THROW(renderer.print(job, PageSelection{true, c.list}), NoPagesError) << c.list;
            EXPECT_FALSE(job.ended()) << c.list;
            EXPECT_TRUE(job.sheets().front()->ops().empty()) << c.list;
            continue;
        }
        renderer.print(job, PageSelection{true, c.list});
        std::vector<int> printed;
        for (const auto& sheet : job.sheets())
            for (int p = 1; p <= 10; ++p)
                if (sheet->findText(QStringLiteral("- %1 -").arg(p)))
                    printed.push_back(p);
        EXPECT_EQ(printed, c.pages) << c.list;
        EXPECT_EQ(job.sheets().size(), std::max<size_t>(1, c.pages.size())) << c.list;
        EXPECT_TRUE(job.ended()) << c.list;
    }
}

TEST(PrintCash, PreviewScalesFontsAndDrawsCellEdges) {
    const Report report;
    RecordingCanvas c(96);
    PrintCash renderer = report.renderer(true);
    // No printer: the fallback units and font scale 3,125.
    EXPECT_EQ(renderer.previewPage(previewTarget(c, std::nullopt), 1), 1);
    ASSERT_FALSE(c.ops().empty());
    EXPECT_EQ(c.ops().front().kind, CanvasOp::FillRect) << "the page is cleared first";
    EXPECT_EQ(std::tuple(c.ops().front().x2, c.ops().front().y2), std::tuple(2400, 3285));
    EXPECT_EQ(c.findText("- 1 -")->font.points, 25);
    EXPECT_FALSE(c.findText("- 1 -")->font.bold) << "normal weight on the preview";
    EXPECT_EQ(c.findText("Выручка:")->font.points, 31);
    EXPECT_EQ(at(c, "Выручка:"), Pos(130, 251));
    EXPECT_EQ(c.rectangles().size(), 1u) << "only the total line is a frame on the preview";
    // Each cell: left edge up, top edge right; the last one down its right edge.
    EXPECT_TRUE(hasSegment(c, {128, 876, 128, 800}));
    EXPECT_TRUE(hasSegment(c, {128, 800, 228, 800}));
    EXPECT_TRUE(hasSegment(c, {556, 800, 2362, 800}));
    EXPECT_TRUE(hasSegment(c, {2362, 800, 2362, 876}));

    // A printer at 600 dpi: its units, and points scaled by 600 / 96.
    RecordingCanvas big(96);
    renderer.previewPage(previewTarget(big, PageGeometry{4800, 6570, 600}), 1);
    EXPECT_EQ(at(big, "Выручка:"), Pos(450 - 200 + 2, 501));
    EXPECT_EQ(big.findText("Выручка:")->font.points, 62);
    EXPECT_EQ(at(big, "- 1 -"), Pos(2400, 100));
}

TEST(PrintCash, PrintYieldsBetweenRowsAndFailsWhenAborted) {
    const Report report(30, 30);
    PrintCash renderer = report.renderer(true);
    RecordingPrintJob job;
    job.abort();
    EXPECT_THROW(renderer.print(job, PageSelection{}), PrintError);
}

} // namespace
