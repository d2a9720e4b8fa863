// The waybill's page with the texts a shop can really have (a sender, an addressee and a base of
// fifty wide letters, long product names, seven-digit sums), measured with the program's fonts:
// no text over another, over a line or past the margins, the sender's copy in the signature block
// included, and a blank between each caption and its party.

#include "support/hostile_texts.h"
#include "support/measuring_canvas.h"
#include "support/page_checks.h"
#include "waybill/PrintWb.h"
#include "waybill/waybill.h"
#include "waybill/waybill_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace torgal;
using namespace torgal::test;
using ::testing::IsEmpty;

namespace {

WaybillReport hostileReport(const QString& sender) {
    WaybillReport r;
    r.sender = sender;
    r.addressee = wideText(QStringLiteral("ИП "));
    r.baseName = wideText(QStringLiteral("Магазин "));
    r.title = wideText(QStringLiteral("Приходная накладная "));
    r.number = QString(30, QChar(u'9'));
    r.date = QStringLiteral("13.12.2026");
    r.day = QStringLiteral("Воскресенье");
    r.total = kSevenDigitSum;
    r.lines.setRowCount(5);
    for (int n = 1; n <= 4; ++n)
        r.lines.setRowTexts(n,
                            {QString::number(n), n % 2 ? wideText(QStringLiteral("Шампунь ")) : QStringLiteral("Хлеб"),
                             kSevenDigitCount, QStringLiteral("99999,99"), kSevenDigitSum});
    return r;
}

struct Case {
    const char* name;
    bool preview;
    bool longSender;
};

class HostileWaybillPage : public ::testing::TestWithParam<Case> {};

TEST_P(HostileWaybillPage, NoTextOverAnotherOrALineAndAllBetweenTheMargins) {
    const Case k = GetParam();
    const WaybillReport report =
        hostileReport(k.longSender ? wideText(QStringLiteral("ООО ")) : QStringLiteral("ООО Ромашка"));
    WaybillRenderer renderer(report, [] { return PrintParams{}; });
    MeasuringCanvas canvas(k.preview ? QPainterCanvas::kScreenPixelsPerInch : 300);
    RenderTarget t = k.preview ? previewTarget(canvas, std::nullopt) : RenderTarget{canvas};
    if (!k.preview) {
        t.pageWidth = 2400;
        t.pageHeight = 3285;
        t.resolution = 300;
    }
    ASSERT_EQ(renderer.previewPage(t, 1), 1);

    EXPECT_THAT(pageFaults(canvas.ops(), t.pageWidth, t.pageHeight), IsEmpty());
    // Amounts and quantities are printed whole, smaller when they must be.
    EXPECT_THAT(cutNumbers(canvas.ops()), IsEmpty());
    // Margins of the default coefficients: L = 4u = 152, right margin u = 38.
    EXPECT_THAT(textsOutside(canvas.ops(), 152, t.pageWidth - 38), IsEmpty());

    // "Отправитель:" and "Получатель:" keep at least a blank before their parties.
    for (const QString& caption : {wbtext::Sender, wbtext::Addressee}) {
        const CanvasOp* c = canvas.findText(caption);
        ASSERT_NE(c, nullptr);
        canvas.setFont(c->font);
        const int blank = canvas.textWidth(QStringLiteral(" "));
        int nearest = INT_MAX;
        for (const CanvasOp& o : canvas.texts())
            if (o.y == c->y && o.x > c->x)
                nearest = std::min(nearest, o.x - (c->x + c->w));
        EXPECT_GE(nearest, blank) << caption.toStdString();
    }
    // The signature captions are drawn whole, at their size.
    for (const QString& caption : {wbtext::Director, wbtext::Accountant, wbtext::Received, wbtext::Released}) {
        const CanvasOp* c = canvas.findText(caption);
        ASSERT_NE(c, nullptr) << caption.toStdString();
        EXPECT_EQ(c->font.points, t.points(8));
    }
    // The sender's copies right of "Гл. бухгалтер:" and "Отпустил:" start as the sender does.
    const CanvasOp* accountant = canvas.findText(wbtext::Accountant);
    int copies = 0;
    for (const CanvasOp& o : canvas.texts())
        if (o.x > accountant->x + accountant->w && o.y >= accountant->y) {
            ++copies;
            EXPECT_TRUE(o.text == report.sender || report.sender.startsWith(o.text.chopped(1))) << o.text.toStdString();
        }
    EXPECT_EQ(copies, 2);
}

INSTANTIATE_TEST_SUITE_P(Targets, HostileWaybillPage,
                         ::testing::Values(Case{"longSenderOnPaper", false, true},
                                           Case{"longSenderOnThePreview", true, true},
                                           Case{"shortSenderOnPaper", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
