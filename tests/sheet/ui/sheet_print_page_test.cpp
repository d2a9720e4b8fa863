// The stock sheet's documents with the texts a shop can really have (names of fifty wide letters,
// seven-digit quantities and sums, a long base and seller), measured with the program's fonts:
// no text over another, under the next column, over a line or off the page; and on a real image
// every ruled line stays whole, the last row's bottom line included.

#include "platform/fonts.h"
#include "print/ui/qpainter_canvas.h"
#include "sheet/Print.h"
#include "sheet/sheet_report.h"
#include "sheet/sheet_table.h"
#include "support/hostile_texts.h"
#include "support/measuring_canvas.h"
#include "support/page_checks.h"

#include <QImage>
#include <QPainter>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace torgal;
using namespace torgal::sheet;
using namespace torgal::test;
using ::testing::IsEmpty;

namespace {

const QString kLongName = wideText(QStringLiteral("Шоколад "));
const QString kShrunkName = QStringLiteral("Сосиски молочные высший сорт Шадринск"); // fits at a smaller size

TReportRead1 hostileReport(int rows) {
    TReportRead1 r;
    shapeSheetGrid(r.grid);
    r.grid.setRowCount(rows + 1);
    for (int row = 1; row <= rows; ++row) {
        const QString name = row % 2 ? kLongName : kShrunkName;
        QStringList texts{name};
        for (int col = ColOpeningQty; col <= ColRemainderSum; ++col)
            texts << (col == ColPrice ? QStringLiteral("99999,99") : (col % 2 ? kSevenDigitCount : kSevenDigitSum));
        texts << QString::number(row) << "0"
              << "0";
        r.grid.setRowTexts(row, texts);
    }
    r.header = {QStringLiteral("13.12.2026"), QStringLiteral("Воскресенье"), wideText(QStringLiteral("ООО ")),
                wideText(QStringLiteral("Шишкина-Жуковская "))};
    r.totals = {kSevenDigitSum, kSevenDigitSum, kSevenDigitSum, kSevenDigitSum, kSevenDigitSum};
    return r;
}

RenderTarget paper(Canvas& canvas) {
    RenderTarget t{canvas};
    t.pageWidth = 2400;
    t.pageHeight = 3285;
    t.resolution = 300;
    return t;
}

struct Case {
    const char* name;
    SheetMode mode;
    bool preview;
};

class HostileSheetPage : public ::testing::TestWithParam<Case> {};

TEST_P(HostileSheetPage, EveryTextStaysInItsCellAndOffTheLines) {
    const Case k = GetParam();
    const TReportRead1 report = hostileReport(6);
    SheetRenderer renderer(report, k.mode, [] { return SheetPrintSettings{}; });
    MeasuringCanvas canvas(k.preview ? QPainterCanvas::kScreenPixelsPerInch : 300);
    const RenderTarget t = k.preview ? previewTarget(canvas, std::nullopt) : paper(canvas);
    ASSERT_EQ(renderer.previewPage(t, 1), 1);

    EXPECT_THAT(pageFaults(canvas.ops(), t.pageWidth, t.pageHeight), IsEmpty());
    // Amounts and quantities are printed whole, smaller when they must be.
    EXPECT_THAT(cutNumbers(canvas.ops()), IsEmpty());
    // Between the number column's left edge (lm − 2h) and the right margin.
    const int h = renderer.lineUnit();
    EXPECT_THAT(textsOutside(canvas.ops(), renderer.leftMargin() - 2 * h, t.pageWidth - h), IsEmpty());

    // Each row text inside its own column, a name included.
    const std::vector<int>& x = renderer.columnX();
    const std::vector<int>& w = renderer.columnWidth();
    int names = 0;
    for (const CanvasOp& o : canvas.texts()) {
        if (o.y < 7 * h)
            continue; // the header and the heading
        for (size_t col = 0; col < x.size(); ++col) {
            if (o.x < x[col] || o.x >= x[col] + w[col])
                continue;
            EXPECT_THAT(textsOutside({o}, x[col], x[col] + w[col]), IsEmpty()) << "column " << col;
            if (col == ColName && o.y < 7 * h + 6 * h) {
                ++names;
                if (o.text.endsWith(QStringLiteral("…")))
                    EXPECT_TRUE(kLongName.startsWith(o.text.chopped(1).trimmed())) << o.text.toStdString();
                else
                    EXPECT_EQ(o.text, kShrunkName) << "shrunk, not cut";
            }
        }
    }
    EXPECT_EQ(names, 6);
}

INSTANTIATE_TEST_SUITE_P(Modes, HostileSheetPage,
                         ::testing::Values(Case{"tableOnPaper", SheetMode::Table, false},
                                           Case{"tableOnThePreview", SheetMode::Table, true},
                                           Case{"transitionWaybillOnPaper", SheetMode::TransitionWaybill, false},
                                           Case{"transferRegisterOnPaper", SheetMode::TransferRegister, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Drawn for real on a page image: the ruled lines of the table keep every pixel, the bottom line of
// the last row too, wherever a text stands on them.
TEST(SheetPageImage, RuledLinesStayWholeUnderTheTexts) {
    installFontSubstitutes();
    const TReportRead1 report = hostileReport(3);
    QImage image(2400, 3285, QImage::Format_RGB32);
    image.fill(Qt::white);
    SheetRenderer renderer(report, SheetMode::Table, [] { return SheetPrintSettings{}; });
    {
        QPainter painter(&image);
        QPainterCanvas canvas(painter, 300);
        renderer.previewPage(paper(canvas), 1);
    }
    const int h = renderer.lineUnit();
    const int left = renderer.leftMargin() - 2 * h;
    const int right = renderer.columnX().back() + renderer.columnWidth().back();
    auto whiteOn = [&](int y) {
        int white = 0;
        for (int x = left; x < right; ++x)
            white += image.pixelColor(x, y) == QColor(Qt::white);
        return white;
    };
    // Rows from 7h, each h high; a row's frame has its bottom line on the row's last pixel.
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(whiteOn(7 * h + (row - 1) * h), 0) << "top line of row " << row;
        EXPECT_EQ(whiteOn(7 * h + row * h - 1), 0) << "bottom line of row " << row;
    }
}

} // namespace
