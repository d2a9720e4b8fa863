// The waybill renderer's pages on a recording canvas: measures, pagination, the page's parts and
// the print entry with a page selection.
#include "waybill/PrintWb.h"

#include "support/recording_canvas.h"
#include "waybill/waybill.h"
#include "waybill/waybill_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace torgal;
using test::CanvasOp;
using test::RecordingCanvas;
using test::RecordingPrintJob;

namespace {

WaybillReport reportWith(int lines) {
    WaybillReport r;
    r.sender = QStringLiteral("Ромашка");
    r.addressee = QStringLiteral("Петров");
    r.baseName = QStringLiteral("Киоск");
    r.title = QStringLiteral("Приходная накладная №");
    r.number = QStringLiteral("17");
    r.date = QStringLiteral("08.12.2026");
    r.day = QStringLiteral("Вторник");
    r.total = QStringLiteral("133,00");
    r.lines.setRowCount(lines + 1);
    for (int n = 1; n <= lines; ++n)
        r.lines.setRowTexts(n, {QString::number(n), QStringLiteral("Товар %1").arg(n), QStringLiteral("2"),
                                QStringLiteral("25,00"), QStringLiteral("50,00")});
    return r;
}

// A paper page of 2400 × 3300 at 400 dpi: u = 50.
RenderTarget paperTarget(Canvas& canvas) {
    RenderTarget t{canvas};
    t.pageWidth = 2400;
    t.pageHeight = 3300;
    t.resolution = 400;
    return t;
}

// The y of every text of the name column ("Товар n") on a canvas, by row number.
std::map<int, int> nameRows(const RecordingCanvas& c) {
    std::map<int, int> out;
    for (const CanvasOp& o : c.texts())
        if (o.text.startsWith(QStringLiteral("Товар ")))
            out[o.text.mid(6).toInt()] = o.y;
    return out;
}

TEST(WaybillRenderer, WithUnitFiftyAndHeight3300TheFirstPageHoldsRows1To53) {
    const WaybillReport r = reportWith(60);
    WaybillRenderer wb(r, [] { return PrintParams{}; });
    RecordingCanvas c(400);
    const RenderTarget t = paperTarget(c);
    ASSERT_EQ(wb.paginate(t), 2);
    EXPECT_EQ(wb.unit(), 50);
    wb.drawPage(t, 1);
    const auto rows = nameRows(c);
    ASSERT_EQ(rows.size(), 53u);
    EXPECT_EQ(rows.begin()->first, 1);
    EXPECT_EQ(rows.at(1), 401); // the first row's top is 8u, its text one unit below
    EXPECT_EQ(rows.at(53), 400 + 52 * 50 + 1);
    EXPECT_EQ(c.findText(wbtext::Total), nullptr);

    c.clear();
    wb.drawPage(t, 2);
    const auto rows2 = nameRows(c);
    ASSERT_EQ(rows2.size(), 7u);
    EXPECT_EQ(rows2.begin()->first, 54);
    EXPECT_EQ(rows2.at(54), 401);
    ASSERT_NE(c.findText(wbtext::Total), nullptr);
    ASSERT_NE(c.findText(QStringLiteral("- 2 -")), nullptr);
}

TEST(WaybillRenderer, PaginationStartsAPageWhenLessThanSixUnitsRemainBelowARowThatIsNotTheLast) {
    const struct {
        int lines;
        QList<int> starts;
    } cases[] = {
        {0, {1}}, {1, {1}}, {53, {1}}, {54, {1, 54}}, {106, {1, 54}}, {107, {1, 54, 107}},
    };
    for (const auto& c : cases) {
        const WaybillReport r = reportWith(c.lines);
        WaybillRenderer wb(r, {});
        RecordingCanvas canvas(400);
        EXPECT_EQ(wb.paginate(paperTarget(canvas)), c.starts.size()) << c.lines;
        EXPECT_EQ(wb.pageStarts(), c.starts) << c.lines;
    }
}

// The fallback preview: u = 38, k = 3.125 (8 points draw as 25, 10 as 31), margins 4u and u,
// page 2400 × 3285. On a 96 ppi recording canvas a 25-point character is 16 wide (bold 19), a
// 31-point bold one 24.
TEST(WaybillRenderer, APreviewPageOnTheFallbackPagePlacesEveryPart) {
    WaybillReport r = reportWith(1);
    WaybillRenderer wb(r, [] { return PrintParams{}; });
    RecordingCanvas c(96);
    const RenderTarget t = previewTarget(c, std::nullopt);
    ASSERT_EQ(wb.previewPage(t, 1), 1);
    EXPECT_EQ(wb.unit(), 38);
    EXPECT_EQ(wb.columnWidths(), (std::array<int, 5>{145, 1032, 269, 375, 388}));

    // The page is cleared to white first.
    ASSERT_FALSE(c.ops().empty());
    const CanvasOp& clear = c.ops().front();
    EXPECT_EQ(clear.kind, CanvasOp::Rectangle);
    EXPECT_EQ((std::array{clear.x, clear.y, clear.x2, clear.y2}), (std::array{0, 0, 2400, 3285}));
    EXPECT_EQ(clear.pen, 0xFFFFFF);

    const struct {
        QString text;
        int x, y, points;
        bool bold;
    } expected[] = {
        {"- 1 -", 1200, 38, 25, false},
        {"Отправитель:", 228, 76, 25, true},
        {"Получатель:", 228, 114, 25, true},
        // The parties a blank after the wider caption: "Отправитель: " is 13 × 19 = 247 > 6u.
        {"Ромашка", 228 + 247, 76, 25, true},
        {"Петров", 228 + 247, 114, 25, true},
        {"Киоск", 2400 - 38 - 5 * 19, 76, 25, true},
        // 47 characters of 24: (2400 - 38 - 152 - 1128) / 2 = 541 from L.
        {"Приходная накладная № 17 от 08.12.2026, Вторник", 152 + 541, 152, 31, true},
        {"№ п/п", 190, 247, 25, true},
        {"Наименование", 297 + 38, 247, 25, true},
        {"Количество", 1329 + 40, 247, 25, true}, // (269 - 190) / 2 = 39,5 rounds to 40
        {"Цена", 1598 + 150, 247, 25, true},      // 149,5 rounds to 150
        {"Сумма", 1973 + 146, 247, 25, true},     // 146,5 rounds to 146
        {"1", 190, 305, 25, false},
        {"Товар 1", 335, 305, 25, false},
        {"2", 1329 + 269 - 38 - 16, 305, 25, false},
        {"25,00", 1598 + 375 - 38 - 80, 305, 25, false},
        {"50,00", 1973 + 388 - 38 - 80, 305, 25, false},
        // Total row from 342 to 342 + 57; its texts one unit above its bottom.
        {"Итого:", 228, 361, 25, true},
        {"133,00", 2361 - 38 - 6 * 19, 361, 25, true},
        // Signatures: x2 = (2400 - 38 - 152) / 2 + 4u = 1257.
        {"Директор:", 228, 437, 25, true},
        {"Гл. бухгалтер:", 1257, 437, 25, true},
        {"Получил:", 228, 513, 25, true},
        {"Отпустил:", 1257, 513, 25, true},
    };
    for (const auto& e : expected) {
        const CanvasOp* op = c.findText(e.text);
        ASSERT_NE(op, nullptr) << e.text.toStdString();
        EXPECT_EQ(op->x, e.x) << e.text.toStdString();
        EXPECT_EQ(op->y, e.y) << e.text.toStdString();
        EXPECT_EQ(op->font.points, e.points) << e.text.toStdString();
        EXPECT_EQ(op->font.bold, e.bold) << e.text.toStdString();
        EXPECT_EQ(op->font.face, QStringLiteral("Arial Cyr"));
    }
    // The signature names: sender at L + 11u and x2 + 15u, addressee under the director's.
    QList<std::pair<int, int>> senders, addressees;
    for (const CanvasOp& o : c.texts()) {
        if (o.text == r.sender && o.y > 400)
            senders.append({o.x, o.y});
        if (o.text == r.addressee && o.y > 400)
            addressees.append({o.x, o.y});
    }
    EXPECT_EQ(senders, (QList<std::pair<int, int>>{{570, 437}, {1827, 437}, {1827, 513}}));
    EXPECT_EQ(addressees, (QList<std::pair<int, int>>{{570, 513}}));

    // Frames: a unit-wide border around each heading cell, row cell and the total row.
    const auto rects = c.rectangles();
    auto has = [&](int l, int t, int rr, int b) {
        return std::any_of(rects.begin(), rects.end(),
                           [&](const CanvasOp& o) { return o.x == l && o.y == t && o.x2 == rr && o.y2 == b; });
    };
    EXPECT_TRUE(has(152, 228, 297 + 1, 304 + 1));   // heading "№ п/п"
    EXPECT_TRUE(has(1973, 228, 2361 + 1, 304 + 1)); // heading "Сумма"
    EXPECT_TRUE(has(297, 304, 1329 + 1, 342 + 1));  // row 1, name
    EXPECT_TRUE(has(152, 342, 2361 + 1, 399 + 1));  // the total row
    EXPECT_EQ(rects.size(), 1u + 5 + 5 + 1);
}

TEST(WaybillRenderer, MarginCoefficientsMoveTheTableAndAnEmptyFieldCountsAsOne) {
    WaybillReport r = reportWith(1);
    PrintParams p;
    p.left.clear();
    p.right = QStringLiteral("3");
    WaybillRenderer wb(r, [p] { return p; });
    RecordingCanvas c(400);
    const RenderTarget t = paperTarget(c);
    wb.previewPage(t, 1);
    EXPECT_EQ(c.findText(wbtext::Sender)->x, 50 + 100);
    const auto& w = wb.columnWidths();
    EXPECT_EQ(w[0] + w[1] + w[2] + w[3] + w[4], 2400 - 50 - 150);
    EXPECT_EQ(c.findText(QStringLiteral("Киоск"))->x, 2400 - 150 - c.textWidth(QStringLiteral("Киоск")));
}

TEST(WaybillRenderer, TheTitleLineIsCutAt51And81And82Characters) {
    const QString title50 = QString(50, QChar(u'Т'));
    const struct {
        QString title, number, expected;
    } cases[] = {
        {"Накладная №", "5", "Накладная № 5 от 08.12.2026, Вторник"},
        {title50 + "ХХ", "5", title50 + "Х5 от 08.12.2026, Вторник"},
        // Cut at 81, then the blank makes 82.
        {"Т", QString(85, QChar(u'9')), "Т " + QString(79, QChar(u'9')) + " от 08.12.2026, Вторник"},
    };
    for (const auto& cs : cases) {
        WaybillReport r = reportWith(0);
        r.title = cs.title;
        r.number = cs.number;
        WaybillRenderer wb(r, {});
        RecordingCanvas c(400);
        RenderTarget wide = paperTarget(c);
        wide.pageWidth = 6000; // room for the whole line at its size
        wb.previewPage(wide, 1);
        const auto texts = c.texts();
        const auto it = std::find_if(texts.begin(), texts.end(), [](const CanvasOp& o) { return o.y == 200; });
        ASSERT_NE(it, texts.end());
        EXPECT_EQ(it->text, cs.expected);
        EXPECT_EQ(it->font.points, 10);
    }
}

TEST(WaybillRenderer, PrintingKeepsTheSelectedPagesWithTheirOwnNumbersAndNoWhiteClearing) {
    const WaybillReport r = reportWith(120); // three pages on 2400 × 3300 at 400 dpi
    WaybillRenderer wb(r, {});
    RecordingPrintJob job(PageGeometry{2400, 3300, 400});
    wb.print(job, PageSelection{true, QStringLiteral("1,3")});
    EXPECT_TRUE(job.ended());
    EXPECT_EQ(job.sheets().size(), 2u);
    // Each sheet carries its own page: its number and its rows.
    QStringList numbers;
    QList<int> firstRows;
    int whites = 0;
    for (const auto& sheet : job.sheets()) {
        for (const CanvasOp& o : sheet->ops()) {
            if (o.kind == CanvasOp::Text && o.text.startsWith(QStringLiteral("- ")))
                numbers << o.text;
            if (o.kind == CanvasOp::Rectangle && o.pen == 0xFFFFFF)
                ++whites;
        }
        const auto rows = nameRows(*sheet);
        firstRows << (rows.empty() ? 0 : rows.begin()->first);
    }
    EXPECT_EQ(numbers, (QStringList{"- 1 -", "- 3 -"}));
    EXPECT_EQ(firstRows, (QList<int>{1, 107}));
    EXPECT_EQ(whites, 0);
}

TEST(WaybillRenderer, AnAbortedPrintStopsBetweenRows) {
    const WaybillReport r = reportWith(5);
    WaybillRenderer wb(r, {});
    RecordingPrintJob job(PageGeometry{2400, 3300, 400});
    job.abort();
    EXPECT_THROW(wb.print(job, {}), PrintError);
    EXPECT_EQ(nameRows(*job.sheets().front()).size(), 1u) << "the row being drawn is the last";
    EXPECT_FALSE(job.ended());
}

} // namespace
