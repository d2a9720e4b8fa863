// The stock sheet's page layout on a recording canvas: header block, heading, rows, "Итого:",
// pagination, zero printing and margins, for the three modes, on the preview and on paper.
#include "sheet/Print.h"

#include "data/locations.h"
#include "print/print_params.h"
#include "sheet/sheet_report.h"
#include "sheet/sheet_table.h"
#include "support/recording_canvas.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

using namespace torgal;
using namespace torgal::sheet;
using namespace torgal::test;

namespace {

// Screen widths of columns 0..11 that add up to the table's span on the fallback page with the
// default margins (2400 − 6·38 − 38 = 2134), so each printed width equals its screen width.
constexpr int kWidths[12] = {450, 158, 158, 104, 158, 158, 158, 158, 158, 158, 158, 158};
// Left edges of columns 0..11 then: the left margin 6h = 228 and the widths above.
constexpr int kX[12] = {228, 678, 836, 994, 1098, 1256, 1414, 1572, 1730, 1888, 2046, 2204};
// Right edge of the last column: 2204 + 158 = 2362, which is also 2400 minus the right margin h =
// 38.
constexpr int kTableEnd = 2362;

// Columns 0..11 get kWidths and the rest get -1. The row-text check further down shows those later
// columns are never printed. Every product row holds the same numbers and only its name "Товар N"
// differs. The five totals are distinct so each one can be found by its text; in field order they
// go under columns 2, 5, 9, 11 and 7.
TReportRead1 reportOf(int products) {
    TReportRead1 r;
    StringGrid& g = r.grid;
    g.setColCount(kColumnCount);
    for (int c = 0; c < 12; ++c)
        g.setColWidth(c, kWidths[c]);
    for (int c = 12; c < kColumnCount; ++c)
        g.setColWidth(c, -1);
    g.setRowCount(products + 1);
    for (int row = 1; row <= products; ++row)
        g.setRowTexts(row, {QStringLiteral("Товар %1").arg(row), "5", "61,25", "12,25", "2", "24,50", "1", "12,25", "3",
                            "36,75", "3", "36,75", "77", "0", "0"});
    r.header = {"14.03.2026", "Суббота", "Магазин у дома", "Иванова"};
    r.totals = {"100,00", "200,00", "300,00", "400,00", "500,00"};
    return r;
}

struct Drawn {
    RecordingCanvas canvas{96}; // a screen's canvas: fonts are scaled by k on it
    int pages = 0;
};

// Page `page` as the preview draws it when the printer cannot be queried (h = 38, k = 3.125).
std::unique_ptr<Drawn> preview(const TReportRead1& report, SheetMode mode, int page = 1,
                               SheetPrintSettings settings = {}) {
    // The settings are copied into the lambda, so the renderer can ask for them after this call
    // returns. previewPage returns the page count, which the tests check.
    auto d = std::make_unique<Drawn>();
    SheetRenderer renderer(report, mode, [=] { return settings; });
    d->pages = renderer.previewPage(previewTarget(d->canvas, std::nullopt), page);
    return d;
}

// Expected left x, top y, font size in points as drawn on the canvas, and boldness.
struct At {
    int x, y, points;
    bool bold;
};

// Beyond position and size, every checked text must be Arial Cyr in colour 0. An ASSERT failure
// returns only from this helper; the calling test goes on.
void expectText(const RecordingCanvas& c, const QString& text, At at) {
    const CanvasOp* o = c.findText(text);
    ASSERT_NE(o, nullptr) << text.toStdString();
    EXPECT_EQ(o->x, at.x) << text.toStdString();
    EXPECT_EQ(o->y, at.y) << text.toStdString();
    EXPECT_EQ(o->font.points, at.points) << text.toStdString();
    EXPECT_EQ(o->font.bold, at.bold) << text.toStdString();
    EXPECT_EQ(o->font.face, "Arial Cyr");
    EXPECT_EQ(o->font.color, 0);
}

// A match needs all four edges equal; a rectangle that only overlaps does not count.
bool hasRect(const RecordingCanvas& c, int l, int t, int r, int b) {
    for (const CanvasOp& o : c.rectangles())
        if (o.x == l && o.y == t && o.x2 == r && o.y2 == b)
            return true;
    return false;
}

// Texts drawn at this row top + 1 (the row's cells), left to right.
QStringList rowTexts(const RecordingCanvas& c, int top) {
    // Cell texts sit one unit below their row's top, so matching y to top + 1 picks one row.
    // Sorting by x puts them in column order, row number first.
    std::vector<CanvasOp> ops;
    for (const CanvasOp& o : c.texts())
        if (o.y == top + 1)
            ops.push_back(o);
    std::sort(ops.begin(), ops.end(), [](const CanvasOp& a, const CanvasOp& b) { return a.x < b.x; });
    QStringList out;
    for (const CanvasOp& o : ops)
        out << o.text;
    return out;
}

} // namespace

// Preview metric: 8 pt × 3.125 = 25 pt, 33 units high, 16 wide (bold 19); 10 pt → 31 pt, 41 high,
// 24 wide bold.
TEST(SheetRenderer, TablePageOnThePreviewFollowsTheLayout) {
    // Three products fit on one page.
    const TReportRead1 report = reportOf(3);
    const auto d = preview(report, SheetMode::Table);
    const RecordingCanvas& c = d->canvas;
    EXPECT_EQ(d->pages, 1);

    // The white page, outlined.
    const std::vector<CanvasOp> rects = c.rectangles();
    ASSERT_FALSE(rects.empty());
    const CanvasOp& page = rects.front();
    // The first rectangle drawn is the page: 1,1 to 2405,3290, white brush, pen colour 0.
    EXPECT_EQ(std::tie(page.x, page.y, page.x2, page.y2), std::make_tuple(1, 1, 2405, 3290));
    EXPECT_EQ(page.brush, 0xFFFFFF);
    EXPECT_EQ(page.pen, 0);

    // Header block: h = 38, lm = 228, rm = 38.
    expectText(c, "- 1 -", {1200, 38, 25, true});
    // The page number is centred on 1200 = 2400 / 2 at y = h. The base name is at x = 4h = 152 and
    // y = 1.5h = 57. The report line is at y = 2.5h = 95. The seller is right-aligned so it ends
    // at kTableEnd, at 24 units per bold 10 pt character.
    expectText(c, "Магазин у дома", {152, 57, 25, true});
    expectText(c, "Отчет за 14.03.2026, Суббота", {152, 95, 31, true});
    const QString seller = "По торгалю: Иванова";
    expectText(c, seller, {kTableEnd - 24 * int(seller.size()), 95, 31, true});

    // Heading: T = 152, M = 209, B = 266; titles at M − 44 = 165, sub-headings at B − 44 = 222.
    EXPECT_TRUE(hasRect(c, 152, 152, 228, 266)) << "number column";
    // 171 = 152 + h/2, for both the x and the first line.
    expectText(c, "№", {171, 171, 25, false});
    expectText(c, "п/п", {171, 228, 25, false});
    EXPECT_TRUE(hasRect(c, 228, 152, 678, 266));
    // Centred: 12 bold characters of 19 units are 228 wide, (450 − 228) / 2 = 111, so x = 339.
    expectText(c, "Наименование", {228 + (450 - 12 * 19) / 2, 190, 25, true});
    EXPECT_TRUE(hasRect(c, 994, 152, 1098, 266));
    // Four bold characters of 19 units are 76 wide, (104 − 76) / 2 = 14, so x = 1008.
    expectText(c, "Цена", {994 + (104 - 4 * 19) / 2, 190, 25, true});
    // For each group, the column index of its quantity column and its title's x offset from that
    // column's left edge. The group title's cell spans both columns over 152..209; each sub-cell
    // spans 209..266.
    const struct {
        const char* title;
        int qty, offset;
    } groups[] = {
        {"На начало дня", 1, 9}, {"Приход", 4, 57}, {"Расход", 6, 38}, {"Реализация", 8, 19}, {"Остаток", 10, 38}};
    for (const auto& g : groups) {
        expectText(c, g.title, {kX[g.qty] + g.offset, 165, 25, true});
        EXPECT_TRUE(hasRect(c, kX[g.qty], 152, kX[g.qty + 1] + 158, 209)) << g.title;
        EXPECT_TRUE(hasRect(c, kX[g.qty], 209, kX[g.qty] + 158, 266)) << g.title;
        EXPECT_TRUE(hasRect(c, kX[g.qty + 1], 209, kX[g.qty + 1] + 158, 266)) << g.title;
    }
    // Two sub-headings for each of five groups, all plain and on the same line.
    int subheadings = 0;
    for (const CanvasOp& o : c.texts())
        if (o.text == "кол." || o.text == "сумма") {
            ++subheadings;
            EXPECT_EQ(o.y, 222);
            EXPECT_FALSE(o.font.bold);
        }
    EXPECT_EQ(subheadings, 10);
    // Four plain characters of 16 units are 64 wide, (158 − 64) / 2 = 47, so x = 725 in the first
    // quantity column.
    expectText(c, "кол.", {678 + (158 - 4 * 16) / 2, 222, 25, false});

    // Rows from y = 266, 38 high: the number, the name left, the numbers right-aligned.
    expectText(c, "1", {154, 267, 25, false});
    // Row 2's top is 266 + 38 = 304, so its texts are at 305. The name is 2 units in from the
    // column edge, like the number at 154.
    expectText(c, "Товар 2", {230, 305, 25, false});
    // Right-aligned: the column's right edge 994, minus five characters of 16 units, minus 1,
    // gives 913.
    expectText(c, "61,25", {836 + 158 - 5 * 16 - 1, 267, 25, false});
    // Row 3 spans 266 + 2·38 = 342 to 380.
    EXPECT_TRUE(hasRect(c, 152, 342, 228, 380)) << "row 3's number cell";
    for (int col = 0; col < 12; ++col)
        EXPECT_TRUE(hasRect(c, kX[col], 342, col < 11 ? kX[col + 1] : kTableEnd, 380)) << "row 3, column " << col;
    // One row number, then exactly twelve cells: the name and eleven values.
    EXPECT_EQ(rowTexts(c, 266), (QStringList{"1", "Товар 1", "5", "61,25", "12,25", "2", "24,50", "1", "12,25", "3",
                                             "36,75", "3", "36,75"}))
        << "columns 12..14 are never printed";

    // "Итого:" below the last row: bottom = 380 + 57 = 437, texts at 437 − 38 = 399, bold.
    expectText(c, "Итого:", {266, 399, 25, true});
    // "Итого:" sits at x = 7h = 266. Each total is right-aligned to its sum column's right edge
    // minus six bold characters of 19 units, and column 11 ends at kTableEnd.
    const struct {
        const char* total;
        int sumCol;
    } totals[] = {{"100,00", 2}, {"200,00", 5}, {"500,00", 7}, {"300,00", 9}, {"400,00", 11}};
    for (const auto& t : totals)
        expectText(c, t.total, {(t.sumCol < 11 ? kX[t.sumCol + 1] : kTableEnd) - 6 * 19, 399, 25, true});
}

// The waybill prints only the number, name and price. The register prints the number, name,
// opening quantity, opening sum and price. Row 2's texts are at 304 + 1.
TEST(SheetRenderer, TransitionWaybillAndTransferRegisterFillTheirColumnsOnly) {
    const TReportRead1 report = reportOf(2);
    const auto waybill = preview(report, SheetMode::TransitionWaybill);
    EXPECT_NE(waybill->canvas.findText("Переходная накладная от 14.03.2026, Суббота"), nullptr);
    EXPECT_EQ(rowTexts(waybill->canvas, 266), (QStringList{"1", "Товар 1", "12,25"}));

    const auto reg = preview(report, SheetMode::TransferRegister);
    EXPECT_NE(reg->canvas.findText("Передаточный реестр за 14.03.2026, Суббота"), nullptr);
    EXPECT_EQ(rowTexts(reg->canvas, 304), (QStringList{"2", "Товар 2", "5", "61,25", "12,25"}));

    // With two rows the table ends at 342, so "Итого:" is at 342 + 57 − 38 = 361.
    for (const RecordingCanvas* c : {&waybill->canvas, &reg->canvas}) {
        // Every cell of a row is still outlined, and "Итого:" stands without totals.
        for (int col = 0; col < 12; ++col)
            EXPECT_TRUE(hasRect(*c, kX[col], 266, col < 11 ? kX[col + 1] : kTableEnd, 304)) << col;
        expectText(*c, "Итого:", {266, 361, 25, true});
        for (const char* total : {"100,00", "200,00", "300,00", "400,00", "500,00"})
            EXPECT_EQ(c->findText(total), nullptr) << total;
    }
}

// On the fallback page the bottom is 3285, and the 76-unit reserve is 2h. With 78 rows, 3285 −
// 3230 = 55, so no 79th row fits. With 80 rows, page 1 stops at row 78 without totals. Page 2
// repeats the page number, header block and whole heading, then rows 79 and 80 from y = 266, then
// "Итого:" at 266 + 76 + 57 − 38 = 361.
TEST(SheetRenderer, APageExactlyFullSendsTheNextRowToAPageWithTheWholeHeading) {
    // 78 rows end at y = 266 + 78·38 = 3230, where 3285 − 3230 < 76: the page is full.
    const TReportRead1 full = reportOf(78);
    const auto one = preview(full, SheetMode::Table);
    EXPECT_EQ(one->pages, 1);
    // "Итого:" stays on the last product's page even inside the bottom reserve.
    expectText(one->canvas, "Итого:", {266, 3230 + 57 - 38, 25, true});

    const TReportRead1 more = reportOf(80);
    const auto first = preview(more, SheetMode::Table, 1);
    ASSERT_EQ(first->pages, 2);
    EXPECT_NE(first->canvas.findText("Товар 78"), nullptr);
    EXPECT_EQ(first->canvas.findText("Товар 79"), nullptr);
    EXPECT_EQ(first->canvas.findText("Итого:"), nullptr);

    const auto second = preview(more, SheetMode::Table, 2);
    const RecordingCanvas& c = second->canvas;
    expectText(c, "- 2 -", {1200, 38, 25, true});
    expectText(c, "Магазин у дома", {152, 57, 25, true});
    expectText(c, "Наименование", {228 + (450 - 12 * 19) / 2, 190, 25, true});
    expectText(c, "Товар 79", {230, 267, 25, false});
    expectText(c, "79", {154, 267, 25, false});
    expectText(c, "Итого:", {266, 266 + 2 * 38 + 57 - 38, 25, true});
    EXPECT_EQ(c.findText("Товар 78"), nullptr);
}

// With no products the page holds only the header and heading, and nothing is drawn below y = 266.
TEST(SheetRenderer, ASheetWithoutProductsIsOnePageWithoutTotals) {
    const auto d = preview(reportOf(0), SheetMode::Table);
    EXPECT_EQ(d->pages, 1);
    EXPECT_NE(d->canvas.findText("Отчет за 14.03.2026, Суббота"), nullptr);
    EXPECT_NE(d->canvas.findText("Наименование"), nullptr);
    EXPECT_EQ(d->canvas.findText("Итого:"), nullptr);
    const auto rects = d->canvas.rectangles();
    for (size_t i = 1; i < rects.size(); ++i) // the first is the page itself
        EXPECT_LE(rects[i].y2, 266) << "nothing below the heading";
}

// The third field of SheetPrintSettings switches zero printing; 4 and 1 are the margin fields.
TEST(SheetRenderer, ZeroCellsAreBlankWhenZeroPrintingIsOff) {
    TReportRead1 report = reportOf(1);
    // Twelve texts: the name "0" and eleven values. Columns from 12 on stay unset.
    report.grid.setRowTexts(1, {"0", "0", "0,00", "0,0", "00", "0", "0", "0,00", "-0", "1", "0", "0,00"});
    const auto off = preview(report, SheetMode::Table, 1, {4, 1, false});
    // "0" and "0,00" go blank; "0,0", "00" and "-0" are printed as they stand.
    EXPECT_EQ(rowTexts(off->canvas, 266), (QStringList{"1", "0", "0,0", "00", "-0", "1"}))
        << "only exactly \"0\" and \"0,00\" go blank; the name is always printed";
    const auto on = preview(report, SheetMode::Table, 1, {4, 1, true});
    // With zeros on: the row number, the name and all eleven values.
    EXPECT_EQ(rowTexts(on->canvas, 266).size(), 13);
}

// The printed widths scale the screen widths to fill the span 76..2286 = 2210, so the 900 : 158
// ratio holds up to rounding, and each column starts where the previous one ends. The number
// column then starts at lm − 2h = 0, so the row number is at x = 2.
TEST(SheetRenderer, MarginsAndColumnsFollowTheSettingsAndTheScreenWidths) {
    TReportRead1 report = reportOf(1);
    report.grid.setColWidth(ColName, 900); // twice as wide on screen
    // Left 0 and right 3: lm = 2h = 76, rm = 3h = 114; the table spans 76 .. 2286.
    SheetRenderer renderer(report, SheetMode::Table, [] { return SheetPrintSettings{0, 3, true}; });
    RecordingCanvas c(96);
    renderer.previewPage(previewTarget(c, std::nullopt), 1);
    EXPECT_EQ(renderer.leftMargin(), 76);
    const auto& x = renderer.columnX();
    const auto& w = renderer.columnWidth();
    ASSERT_EQ(x.size(), 12u);
    EXPECT_EQ(x[0], 76);
    EXPECT_NEAR(x[11] + w[11], 2400 - 114, 6) << "up to rounding";
    EXPECT_NEAR(double(w[0]) / w[1], 900.0 / 158, 0.02);
    for (size_t i = 1; i < x.size(); ++i)
        EXPECT_EQ(x[i], x[i - 1] + w[i - 1]);
    expectText(c, "1", {2, 267, 25, false});

    // The print parameters' fields: an empty one counts as 1.
    PrintParams params;
    // In the print parameters, an empty left field reads as 1, and "5" reads as 5.
    params.left.clear();
    params.right = "5";
    test::TempHome home;
    const SheetPrintSettings s = sheetPrintSettings(params, Locations(home.path()));
    EXPECT_EQ(s.left, 1);
    EXPECT_EQ(s.right, 5);
    EXPECT_TRUE(s.printZeros) << "zeros are printed when the program file is missing";
}

// Page 2 of 80 products is printed on its own. The positions match the preview because h is 38
// here too, but fonts are the plain 8 and 10 points. The page number is not bold, and no page
// rectangle is drawn, so the first rectangle is the number cell at x = 152. The job is ended
// afterwards.
TEST(SheetRenderer, OnPaperFontsAreInPointsAndPageNumbersAreTheDocuments) {
    const TReportRead1 report = reportOf(80);
    SheetRenderer renderer(report, SheetMode::Table, [] { return SheetPrintSettings{}; });
    RecordingPrintJob job; // 2400 × 3285 at 300 dpi: h = Round(37,5) = 38
    renderer.print(job, PageSelection{true, "2"});
    ASSERT_EQ(job.sheets().size(), 1u);
    const RecordingCanvas& c = *job.sheets().front();
    expectText(c, "- 2 -", {1200, 38, 8, false});
    expectText(c, "Отчет за 14.03.2026, Суббота", {152, 95, 10, true});
    expectText(c, "Товар 79", {230, 267, 8, false});
    EXPECT_EQ(c.rectangles().front().x, 152) << "no page frame on paper";
    EXPECT_TRUE(job.ended());
}

// With the job aborted before printing starts, print throws PrintError, the job is not ended, and
// its first sheet holds no product row.
TEST(SheetRenderer, AnAbortStopsThePrintBetweenRows) {
    const TReportRead1 report = reportOf(10);
    SheetRenderer renderer(report, SheetMode::Table, [] { return SheetPrintSettings{}; });
    RecordingPrintJob job;
    job.abort();
    EXPECT_THROW(renderer.print(job, {}), PrintError);
    EXPECT_FALSE(job.ended());
    EXPECT_EQ(job.sheets().front()->findText("Товар 1"), nullptr);
}
