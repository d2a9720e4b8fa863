// The price-tag renderer: the tag list from the marks, paging, the geometry of a sheet, each
// element's place and font on a tag, the price text, the settings it reads, printing.

#include "pricing/PrintPrice.h"

#include "catalogue/catalogue_table.h"
#include "data/codec.h"
#include "data/errors.h"
#include "data/locations.h"
#include "data/string_grid.h"
#include "support/recording_canvas.h"
#include "support/tag_catalogue.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

namespace torgal::pricing {
namespace {

using test::CanvasOp;
using test::RecordingCanvas;

struct Product {
    QString mark, price, naim1, naim2 = QStringLiteral("светлое"), kol = QStringLiteral("1 бутылка"),
                                emc = QStringLiteral("0,5 литров"), madeIn = QStringLiteral("Россия"),
                                dop = QStringLiteral("100 гр.-15р.65к.");
};

StringGrid catalogueOf(const std::vector<Product>& products) {
    std::vector<test::TagRow> rows;
    for (const Product& p : products)
        rows.push_back({p.mark, p.price, p.naim1, p.naim2, p.kol, p.emc, p.madeIn, p.dop});
    return test::tagCatalogueGrid(rows);
}

class PriceTagsTest : public ::testing::Test {
protected:
    test::TempHome home;
    Locations locations{home.path()};
    StringGrid grid = catalogueOf({});

    void writeIni(const char* text) { test::writeAll(locations.programIni(), cp1251::encode(QString::fromUtf8(text))); }

    PriceTagRenderer renderer() {
        return PriceTagRenderer(
            locations, [this] { return &grid; }, [] { return QStringLiteral("05.03.2024"); });
    }
    // Paper at 300 dpi on the fallback page.
    static RenderTarget paper(RecordingCanvas& c) {
        RenderTarget t{c};
        t.resolution = 300;
        return t;
    }
    static std::vector<CanvasOp> textsIn(const RecordingCanvas& c, const QString& text) {
        std::vector<CanvasOp> out;
        for (const CanvasOp& op : c.texts())
            if (op.text == text)
                out.push_back(op);
        return out;
    }
};

// ---------------------------------------------------------------- tag list and paging

TEST_F(PriceTagsTest, MarksFiveAndTenGiveFifteenTagsOnTwoPages) {
    grid = catalogueOf(
        {{"5", "1,00", "первый"}, {"", "2,00", "без метки"}, {"0", "3,00", "ноль"}, {"10", "4,00", "второй"}});
    PriceTagRenderer r = renderer();
    RecordingCanvas page1, page2;
    EXPECT_EQ(r.previewPage(paper(page1), 1), 2);
    EXPECT_EQ(r.tags().count(), 15);
    EXPECT_EQ(page1.rectangles().size(), 12u);
    EXPECT_EQ(textsIn(page1, "первый").size(), 5u);
    EXPECT_EQ(textsIn(page1, "второй").size(), 7u);
    // Left to right, top to bottom: the sixth tag (the first of the second product) ends row 1.
    const std::vector<CanvasOp> second = textsIn(page1, "второй");
    const std::vector<CanvasOp> first = textsIn(page1, "первый");
    EXPECT_EQ(first.back().y, second.front().y);
    EXPECT_LT(first.back().x, second.front().x);
    EXPECT_EQ(page1.rectangles()[5].x, 1590);
    EXPECT_EQ(page1.rectangles()[5].y, 836);

    EXPECT_EQ(r.previewPage(paper(page2), 2), 2);
    EXPECT_EQ(page2.rectangles().size(), 3u);
    EXPECT_EQ(textsIn(page2, "второй").size(), 3u);
    EXPECT_TRUE(textsIn(page2, "первый").empty());
    EXPECT_TRUE(textsIn(page2, "без метки").empty());
    EXPECT_TRUE(textsIn(page2, "ноль").empty());
}

TEST_F(PriceTagsTest, NoMarksGiveNoPagesAndABlankPreviewPage) {
    grid = catalogueOf({{"", "1,00", "а"}, {"0", "2,00", "б"}});
    PriceTagRenderer r = renderer();
    RecordingCanvas c(96);
    const RenderTarget t = previewTarget(c, std::nullopt);
    EXPECT_EQ(r.previewPage(t, 1), 0);
    ASSERT_EQ(c.ops().size(), 1u);
    const CanvasOp& clear = c.ops().front();
    EXPECT_EQ(clear.kind, CanvasOp::FillRect);
    EXPECT_EQ(clear.brush, 0xFFFFFF);
    EXPECT_EQ(clear.x2, 2400);
    EXPECT_EQ(clear.y2, 3285);
}

TEST_F(PriceTagsTest, MarkThatIsNoWholeNumberStopsWithTheConversionError) {
    grid = catalogueOf({{"1", "1,00", "а"}, {"2x", "2,00", "б"}});
    PriceTagRenderer r = renderer();
    RecordingCanvas c;
    try {
        r.previewPage(paper(c), 1);
        FAIL() << "no error";
    } catch (const ConversionError& e) {
        EXPECT_TRUE(e.text().contains("2x")) << e.text().toStdString();
    }
    EXPECT_TRUE(c.ops().empty());
}

TEST_F(PriceTagsTest, TagListIsTakenAtTheSnapshotNotAtEveryPage) {
    grid = catalogueOf({{"2", "1,00", "а"}});
    PriceTagDocument doc(
        locations, [this] { return &grid; }, [] { return QString(); });
    RecordingCanvas c;
    EXPECT_EQ(doc.renderer().previewPage(paper(c), 1), 1);
    grid.setCell(2, 1, QStringLiteral("30"));
    EXPECT_EQ(doc.renderer().previewPage(paper(c), 1), 1); // a page turn keeps the list
    doc.takeSnapshot();
    EXPECT_EQ(doc.renderer().previewPage(paper(c), 1), 3);
}

// ---------------------------------------------------------------- geometry

TEST_F(PriceTagsTest, GeometryOfTheDefaultLayout) {
    const TagGeometry g = tagGeometry(TagSettings{}, 2400, 3285, 300);
    EXPECT_EQ(g.tw, 780);
    EXPECT_EQ(g.th, 806);
    EXPECT_EQ(g.p, 18);
    const TagBox last = g.box(11);
    EXPECT_EQ(last.left, 1590);
    EXPECT_EQ(last.right, 2370);
    EXPECT_EQ(last.top, 2448);
    EXPECT_EQ(last.bottom, 3254);
}

TEST_F(PriceTagsTest, ZeroMarginsFillThePage) {
    writeIni("[Options]\r\nQuan1=2\r\nQuan2=2\r\nXL=0\r\nXW=0\r\n");
    grid = catalogueOf({{"4", "1,00", "а"}});
    PriceTagRenderer r = renderer();
    RecordingCanvas c;
    ASSERT_EQ(r.previewPage(paper(c), 1), 1);
    const std::vector<CanvasOp> frames = c.rectangles();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].x, 0);
    EXPECT_EQ(frames[0].y, 0);
    EXPECT_EQ(frames[3].x2, 2401); // right + 1
    EXPECT_EQ(frames[3].y2, 3285); // bottom [3285 / 2 × 2] = 3284, + 1
}

// Unreadable counts fall back together; so does a count of no tags, which would divide by zero.
TEST_F(PriceTagsTest, UnreadableLayoutNumbersTakeAllFourDefaults) {
    struct Case {
        const char* ini;
        int across, down, xl, xw;
    };
    const Case cases[] = {
        {"[Options]\r\nQuan1=2\r\nQuan2=3\r\nXL=5\r\nXW=0\r\n", 2, 3, 5, 0},
        {"[Options]\r\nQuan1=два\r\nQuan2=3\r\nXL=5\r\nXW=0\r\n", 3, 4, 1, 1},
        {"[Options]\r\nQuan1=2\r\nQuan2=3\r\nXL=5\r\nXW=1,5\r\n", 3, 4, 1, 1},
        {"[Options]\r\nQuan1=0\r\nQuan2=3\r\nXL=5\r\nXW=0\r\n", 3, 4, 1, 1},
        {"[Options]\r\nQuan1=2\r\nQuan2=-1\r\nXL=5\r\nXW=0\r\n", 3, 4, 1, 1},
    };
    for (const Case& k : cases) {
        writeIni(k.ini);
        const TagSettings s = loadTagSettings(locations);
        EXPECT_EQ(s.across, k.across) << k.ini;
        EXPECT_EQ(s.down, k.down) << k.ini;
        EXPECT_EQ(s.xl, k.xl) << k.ini;
        EXPECT_EQ(s.xw, k.xw) << k.ini;
    }
    writeIni("[Options]\r\nQuan1=0\r\nQuan2=0\r\n");
    grid = catalogueOf({{"13", "1,00", "а"}});
    PriceTagRenderer r = renderer();
    RecordingCanvas c;
    EXPECT_EQ(r.previewPage(paper(c), 1), 2);
}

// ---------------------------------------------------------------- elements of a tag

struct Expected {
    QString text;
    int x, y, points;
    bool bold;
};

void expectElements(const RecordingCanvas& c, const std::vector<Expected>& expected) {
    const std::vector<CanvasOp> texts = c.texts();
    ASSERT_EQ(texts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        const CanvasOp& op = texts[i];
        EXPECT_EQ(op.text, e.text) << i;
        EXPECT_EQ(op.x, e.x) << e.text.toStdString();
        EXPECT_EQ(op.y, e.y) << e.text.toStdString();
        EXPECT_EQ(op.font.points, e.points) << e.text.toStdString();
        EXPECT_EQ(op.font.bold, e.bold) << e.text.toStdString();
    }
}

// No configuration file: the fonts the layout sets, no identification lines, no additional price.
// Tag 0 of "3 x 4" at 300 dpi: left 30, top 30, right 810, bottom 836, v = 2,999, p = 18.
// Widths: 10 pt is 42 high (21 per character, bold 25), 12 pt 50 (25), 26 pt bold 108 (64),
// 38 pt bold 158 (94).
TEST_F(PriceTagsTest, ElementsOfATagWithoutTheAdditionalPrice) {
    grid = catalogueOf({{"1", "5,00", "пиво", "Жигули", "1 бут."}});
    PriceTagRenderer r = renderer();
    RecordingCanvas c;
    ASSERT_EQ(r.previewPage(paper(c), 1), 1);
    const std::vector<CanvasOp> frames = c.rectangles();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].x, 30);
    EXPECT_EQ(frames[0].y, 30);
    EXPECT_EQ(frames[0].x2, 811);
    EXPECT_EQ(frames[0].y2, 837);
    EXPECT_EQ(frames[0].pen, 0);
    EXPECT_EQ(frames[0].brush, 0xFFFFFF);
    expectElements(
        c, {
               // No identification lines: nothing drawn at [6v] and [22v].
               {"Дата: 05.03.2024", 48, 156, 10, false},                  // left + p, [42v]
               {"Подпись:_________", 810 - 18 - 17 * 21, 156, 10, false}, // right − p − width
               {"пиво", 30 + 262, 216, 26, true},                         // [62v]
               {"Жигули", 30 + 198, 360, 26, true},                       // as left by Naim1, [110v]
               {"1 бут.", 30 + 315, 528, 10, true},                       // [166v]
                                                    // [185v]: 8 bold characters of 94 (752) are wider than the tag less
                                                    // its margins (744), so the price is drawn at 37 points, centred,
                                                    // in the middle of the line the 38-point one would take.
               {"5р. 00к.", 30 + 22, 587, 37, true},
               {"Емк: 0,5 литров", 48, 776, 10, false},               // bottom − [20v]
               {"Пр-во: Россия", 810 - 18 - 13 * 21, 776, 10, false}, // right − p − width
           });
}

// With the additional price Naim2, Kol and Price move up and DopPrice is printed 44 units above the
// bottom. The file is there, so every element takes its stored font (sizes 10, 26 and 32 by
// default); an element without a stored style keeps the one the layout sets (Naim2 bold as left by
// Naim1, Kol bold).
TEST_F(PriceTagsTest, ElementsOfATagWithTheAdditionalPrice) {
    writeIni("[Options]\r\nI.P=ИП Петров\r\nSvid=Рег. свид: 12\r\nQuantity=2 x 2\r\nQuan1=3\r\nQuan2=4\r\n"
             "XL=1\r\nXW=1\r\nAddPrice=1\r\n"
             "[Fonts]\r\nBackColor=65535\r\nNaim1Style=[fsBold]\r\nPriceSize=38\r\nPriceStyle=[fsBold]\r\n"
             "DopPriceSize=12\r\nDopPriceStyle=[fsBold]\r\nDopPriceColor=255\r\n");
    grid = catalogueOf({{"1", "5,00", "пиво", "Жигули", "1 бут."}});
    PriceTagRenderer r = renderer();
    RecordingCanvas c;
    ASSERT_EQ(r.previewPage(paper(c), 1), 1);
    EXPECT_EQ(c.rectangles()[0].brush, 65535);
    expectElements(c, {
                          {"ИП Петров", 30 + 296, 48, 10, false},     // [295,5] to even
                          {"Рег. свид: 12", 30 + 254, 96, 10, false}, // [253,5]
                          {"Дата: 05.03.2024", 48, 156, 10, false},
                          {"Подпись:_________", 810 - 18 - 17 * 21, 156, 10, false},
                          {"пиво", 30 + 262, 216, 26, true},
                          {"Жигули", 30 + 198, 330, 26, true}, // [100v]
                          {"1 бут.", 30 + 315, 480, 10, true}, // [150v]
                          // [174v]; the price keeps above the additional price's band (151 high),
                          // so it shrinks to 36 points (150 high, 90 a character).
                          {"5р. 00к.", 30 + 30, 552, 36, true},
                          {"Емк: 0,5 литров", 48, 776, 10, false},
                          {"Пр-во: Россия", 810 - 18 - 13 * 21, 776, 10, false},
                          {"100 гр.-15р.65к.", 30 + 150, 704, 12, true}, // bottom − [44v]
                      });
    const CanvasOp* dop = c.findText("100 гр.-15р.65к.");
    ASSERT_NE(dop, nullptr);
    EXPECT_EQ(dop->font.color, 255);
    EXPECT_EQ(dop->brush, 65535); // text on the tag background
}

TEST_F(PriceTagsTest, StoredFontReplacesThePresetAndAnUnknownStyleKeepsTheOneLeft) {
    writeIni("[Options]\r\nI.P=ИП\r\nSvid=Свид\r\n"
             "[Fonts]\r\nNameName=Times\r\nNameSize=11\r\nNameStyle=[fsBold,fsItalic]\r\nNameColor=128\r\n"
             "SvidStyle=[fsUnderline]\r\nSvidSize=9\r\n");
    grid = catalogueOf({{"1", "5,00", "пиво"}});
    PriceTagRenderer r = renderer();
    RecordingCanvas c;
    ASSERT_EQ(r.previewPage(paper(c), 1), 1);
    const std::vector<CanvasOp> texts = c.texts();
    const FontSpec name = texts[0].font;
    EXPECT_EQ(name.face, "Times");
    EXPECT_EQ(name.points, 11);
    EXPECT_TRUE(name.bold && name.italic);
    EXPECT_EQ(name.color, 128);
    const FontSpec svid = texts[1].font;
    EXPECT_EQ(svid.face, "Arial Cyr");
    EXPECT_EQ(svid.points, 9);
    EXPECT_TRUE(svid.bold && svid.italic); // as left by Name
    EXPECT_EQ(svid.color, 0);
}

// Without style keys the names and the price keep the layout's bold, with a configuration file as
// without one; a stored "[]" is the seller's choice of regular and holds.
TEST_F(PriceTagsTest, WithoutStyleKeysNamesAndPricesStayBold) {
    grid = catalogueOf({{"1", "5,00", "пиво", "Жигули", "1 бут."}});
    const auto styles = [this] {
        PriceTagRenderer r = renderer();
        RecordingCanvas c;
        EXPECT_EQ(r.previewPage(paper(c), 1), 1);
        QStringList out;
        for (const CanvasOp& t : c.texts())
            out << t.text + (t.font.bold ? "=ж" : "=о");
        return out;
    };
    const QStringList bold = {"Дата: 05.03.2024=о", "Подпись:_________=о", "пиво=ж",         "Жигули=ж", "1 бут.=ж",
                              "5р. 00к.=ж",         "Емк: 0,5 литров=о",   "Пр-во: Россия=о"};
    EXPECT_EQ(styles(), bold) << "no file";
    writeIni("[Options]\r\nQuan1=3\r\nQuan2=4\r\n[Fonts]\r\nNaim1Size=26\r\nPriceSize=38\r\n");
    EXPECT_EQ(styles(), bold) << "a file without style keys";
    writeIni("[Fonts]\r\nNaim1Style=[]\r\nPriceStyle=[]\r\nPriceSize=38\r\n");
    EXPECT_EQ(styles(), (QStringList{"Дата: 05.03.2024=о", "Подпись:_________=о", "пиво=о", "Жигули=о", "1 бут.=ж",
                                     "5р. 00к.=о", "Емк: 0,5 литров=о", "Пр-во: Россия=о"}));
}

// On the preview without a printer R is 300 and every size is scaled once by 3,125.
TEST_F(PriceTagsTest, PreviewScalesEachSizeOnce) {
    grid = catalogueOf({{"1", "5,00", "пиво", "Жигули"}});
    PriceTagRenderer r = renderer();
    RecordingCanvas c(96);
    ASSERT_EQ(r.previewPage(previewTarget(c, std::nullopt), 1), 1);
    ASSERT_EQ(c.ops().front().kind, CanvasOp::FillRect); // the page cleared first
    const std::vector<CanvasOp> texts = c.texts();
    EXPECT_EQ(texts[0].font.points, 31); // Date: 10 × 3,125 = 31,25
    EXPECT_EQ(texts[2].font.points, 81); // Naim1: 26 × 3,125
    EXPECT_EQ(texts[3].font.points, 81); // Naim2 as left by Naim1, not scaled again
    EXPECT_EQ(texts[2].y, 216);          // the page model's units, as on paper
}

TEST_F(PriceTagsTest, FourAcrossUsesTheNarrowDateLine) {
    writeIni("[Options]\r\nQuan1=4\r\nQuan2=5\r\nXL=1\r\nXW=1\r\n");
    grid = catalogueOf({{"1", "5,00", "пиво"}});
    PriceTagRenderer r = renderer();
    RecordingCanvas c;
    ASSERT_EQ(r.previewPage(paper(c), 1), 1);
    // u = 3, tw = [2340 / 4] = 585, th = [3225 / 5] = 645, v = 3 × 4 × 645 / 3225 = 2,4, [2v] = 5.
    const CanvasOp* date = c.findText("Дата: 05.03.2024");
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->x, 35);
    EXPECT_EQ(date->y, 30 + 101); // [42 × 2,4] = [100,8]
    const CanvasOp* sign = c.findText("Подпись:______");
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(c.findText("Подпись:_________"), nullptr);
    // At 10 points the two would overlap (16 and 14 characters of 21 in 575): both share the line
    // in proportion, smaller, the signature still ending at right − [2v], a gap p after the date.
    const auto width = [](const CanvasOp& op) {
        return int(op.text.size()) * (int(std::lround(op.font.points * 300 / 72.0)) / 2);
    };
    EXPECT_LT(sign->font.points, 10);
    EXPECT_LT(date->font.points, 10);
    EXPECT_EQ(sign->x + width(*sign), 615 - 5);
    EXPECT_LE(date->x + width(*date) + 14, sign->x);
    EXPECT_EQ(c.findText("Емк: 0,5 литров")->x, 30 + 14); // p = [6 × 2,4] = 14
}

// ---------------------------------------------------------------- price text

TEST(PriceText, RublesAndKopecks) {
    const std::pair<const char*, const char*> cases[] = {
        {"12,50", "12р. 50к."}, {"0,05", "0р. 05к."}, {"7,5", "7р. 5к."},
        {"125", "р. 12к."},     {"", "р. к."},        {"1,234", "1р. 23к."},
    };
    for (const auto& [price, text] : cases)
        EXPECT_EQ(priceText(QString::fromUtf8(price)), QString::fromUtf8(text)) << price;
}

TEST(TagStyles, TheFourFormsOnly) {
    EXPECT_FALSE(parseStyle("[fsUnderline]"));
    EXPECT_FALSE(parseStyle("[fsBold, fsItalic]"));
    ASSERT_TRUE(parseStyle("[fsBold,fsItalic]"));
    EXPECT_TRUE(parseStyle("[fsBold,fsItalic]")->italic);
    FontSpec f;
    f.bold = true;
    EXPECT_EQ(styleText(f), QStringLiteral("[fsBold]"));
    f.underline = true;
    EXPECT_FALSE(styleText(f));
}

// ---------------------------------------------------------------- printing

TEST_F(PriceTagsTest, PrintsTheSelectedPagesWithTheProductsAsTheyAreNow) {
    grid = catalogueOf({{"1", "5,00", "пиво"}});
    PriceTagDocument doc(
        locations, [this] { return &grid; }, [] { return QStringLiteral("01.02.2025"); });
    RecordingCanvas c;
    ASSERT_EQ(doc.renderer().previewPage(paper(c), 1), 1);
    grid.setCell(2, 1, QStringLiteral("30")); // three pages now

    PageSelection pages;
    pages.numbers = true;
    pages.list = QStringLiteral("1,3");
    test::RecordingPrintJob job;
    doc.renderer().print(job, pages);
    EXPECT_TRUE(job.ended());
    ASSERT_EQ(job.sheets().size(), 2u);
    EXPECT_EQ(job.sheets()[0]->rectangles().size(), 12u);
    EXPECT_EQ(job.sheets()[1]->rectangles().size(), 6u);
    EXPECT_NE(job.sheets()[1]->findText("Дата: 01.02.2025"), nullptr);
    // Paper is not cleared: nothing but the tags is drawn.
    for (const CanvasOp& op : job.sheets()[0]->ops())
        EXPECT_NE(op.kind, CanvasOp::FillRect);
}

TEST_F(PriceTagsTest, AbortBetweenTagsStopsThePrint) {
    grid = catalogueOf({{"5", "5,00", "пиво"}});
    PriceTagRenderer r = renderer();
    test::RecordingPrintJob job;
    job.abort();
    EXPECT_THROW(r.print(job, PageSelection{}), PrintError);
    EXPECT_FALSE(job.ended());
}

} // namespace
} // namespace torgal::pricing
