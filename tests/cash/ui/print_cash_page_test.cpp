// The cash report's pages with the texts a shop can really have (a seller's name of fifty wide
// letters, seven-digit sums, long notes), measured with the program's fonts: no text over another,
// off the page, over or under a line, and no two values on a line that touch.

#include "cash/PrintCash.h"
#include "support/hostile_texts.h"
#include "support/measuring_canvas.h"
#include "support/page_checks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace torgal;
using namespace torgal::test;
using ::testing::IsEmpty;

namespace {

TReadReportCash hostileReport(int debtRows) {
    TReadReportCash r;
    r.date = QStringLiteral("13.12.2026");
    r.day = QStringLiteral("Воскресенье");
    r.baseName = wideText(QStringLiteral("Магазин "));
    for (QString& s : r.slotTexts)
        s = kSevenDigitSum;
    r.slotTexts[cashslot::Seller] = wideText(QStringLiteral("Шишкина-Жуковская "));
    for (int s :
         {cashslot::BottleCount, cashslot::PolymerShould, cashslot::PackShould, cashslot::PolymerStart,
          cashslot::PackStart, cashslot::BottlesStart, cashslot::PolymerEnd, cashslot::PackEnd, cashslot::PolymerIn,
          cashslot::PolymerOut, cashslot::PackIn, cashslot::PackOut, cashslot::BottlesOut, cashslot::BottlesEnd})
        r.slotTexts[static_cast<size_t>(s)] = kSevenDigitCount;
    r.paidOut.setRowCount(4);
    for (int i = 1; i <= 3; ++i)
        r.paidOut.setRowTexts(i, {kSevenDigitSum, wideText(QStringLiteral("Вывоз мусора "))});
    r.debts.setRowCount(debtRows + 1);
    for (int j = 1; j <= debtRows; ++j)
        r.debts.setRowTexts(j, {kSevenDigitSum, kSevenDigitSum, kSevenDigitSum, kSevenDigitSum,
                                wideText(QStringLiteral("Шурупов ")), QStringLiteral("13.12.2026"), "", ""});
    return r;
}

PrintParams margins() {
    PrintParams p;
    p.left = QStringLiteral("4");
    p.right = QStringLiteral("1");
    return p;
}

// The smallest gap between the ink of two neighbouring texts that stand on the same line.
int smallestGapOnALine(const std::vector<CanvasOp>& ops) {
    std::map<int, std::vector<QRect>> lines;
    for (const CanvasOp& o : ops)
        if (o.kind == CanvasOp::Text && !o.text.trimmed().isEmpty())
            lines[o.y].push_back(inkBox(o));
    int smallest = INT_MAX;
    for (auto& [y, boxes] : lines) {
        std::sort(boxes.begin(), boxes.end(), [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
        for (size_t i = 1; i < boxes.size(); ++i)
            smallest = std::min(smallest, boxes[i].left() - boxes[i - 1].right() - 1);
    }
    return smallest;
}

struct Case {
    const char* name;
    bool withDebts;
    int debtRows;
    bool preview;
};

class HostileCashPage : public ::testing::TestWithParam<Case> {};

TEST_P(HostileCashPage, NoTextIsHiddenStruckOrTouchingItsNeighbour) {
    const Case k = GetParam();
    const TReadReportCash report = hostileReport(k.debtRows);
    PrintCash renderer(report, margins, k.withDebts);
    MeasuringCanvas canvas(k.preview ? QPainterCanvas::kScreenPixelsPerInch : 300);
    RenderTarget t = k.preview ? previewTarget(canvas, std::nullopt) : RenderTarget{canvas};
    if (!k.preview) {
        t.pageWidth = 2400;
        t.pageHeight = 3285;
        t.resolution = 300;
    }
    ASSERT_EQ(renderer.paginate(t), 1);
    renderer.drawPage(t, 1);

    EXPECT_THAT(pageFaults(canvas.ops(), t.pageWidth, t.pageHeight), IsEmpty());
    // Amounts and quantities are printed whole, smaller when they must be.
    EXPECT_THAT(cutNumbers(canvas.ops()), IsEmpty());
    // Every text between the margins: X0 = 128 and W − MR = 2362.
    EXPECT_THAT(textsOutside(canvas.ops(), 128, 2362), IsEmpty());
    // Values keep a millimetre (12 units) from their neighbours on the line: "500,00Вывоз мусора"
    // never happens.
    EXPECT_GE(smallestGapOnALine(canvas.ops()), 12);

    // The title keeps its size and its weekday whatever the seller's name.
    const CanvasOp* title = canvas.findText(QStringLiteral("Отчет (касса) за 13.12.2026, Воскресенье"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->font.points, t.points(10));
    bool seller = false;
    for (const CanvasOp& o : canvas.texts())
        seller |= o.text.startsWith(QStringLiteral("По торгалю: Шишкина"));
    EXPECT_TRUE(seller) << "the seller's name is shown, smaller or cut, but shown";

    // A kind-1 report closes with both day totals, with or without debt rows.
    bool given = false, repaid = false;
    for (const CanvasOp& o : canvas.texts()) {
        given |= o.text.startsWith(QStringLiteral("Выдано в долг за день: "));
        repaid |= o.text.startsWith(QStringLiteral("Приход за день: "));
    }
    EXPECT_EQ(given, k.withDebts);
    EXPECT_EQ(repaid, k.withDebts);
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostileCashPage,
                         ::testing::Values(Case{"withDebtsOnPaper", true, 3, false},
                                           Case{"withDebtsOnThePreview", true, 3, true},
                                           Case{"withoutDebtRowsOnPaper", true, 0, false},
                                           Case{"kindEightOnPaper", false, 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
