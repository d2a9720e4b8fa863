// Price tags and the price list with the texts a real shop has, measured with the program's own
// fonts: long names of wide letters, seven-digit prices, long firm and maker names. Every page is
// judged as a reader would (no text over another, off the page, struck through or wiped), every
// tag's texts stay inside its frame, and prices are printed whole.

#include "catalogue/catalogue_table.h"
#include "data/codec.h"
#include "data/locations.h"
#include "data/string_grid.h"
#include "pricing/PrintPl.h"
#include "pricing/PrintPrice.h"
#include "support/measuring_canvas.h"
#include "support/page_checks.h"
#include "support/tag_catalogue.h"
#include "support/temp_home.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace torgal {
namespace {

using test::CanvasOp;
using test::MeasuringCanvas;
using test::pageFaults;
using test::textsOutside;
using ::testing::IsEmpty;

// 50 characters of wide capitals, with spaces (so a name may wrap) or without.
QString wide(const QString& start, bool spaces) {
    // The result begins with the given prefix; when the prefix is already 50 characters or longer,
    // the loop never runs and left(50) cuts it.
    QString out = start;
    const QString letters = QStringLiteral("ШЖЩЮМ");
    // i counts the appended characters; with spaces, each sixth one (i % 6 == 5) is a space,
    // otherwise the five capitals repeat in turn, so a spaced text breaks into words of five
    // letters.
    for (int i = 0; out.size() < 50; ++i)
        out += spaces && i % 6 == 5 ? QChar(u' ') : letters[i % letters.size()];
    return out.left(50);
}

// ---------------------------------------------------------------- price tags

struct TagProduct {
    // The catalogue fields that follow the mark, in the order test::TagRow takes them.
    QString price, naim1, naim2, kol, emc, madeIn, dop;
};

// The same copies value goes into the mark column of every product, so each product gives that
// many tags.
StringGrid tagCatalogue(const std::vector<TagProduct>& products, int copies) {
    std::vector<test::TagRow> rows;
    for (const TagProduct& p : products)
        rows.push_back({QString::number(copies), p.price, p.naim1, p.naim2, p.kol, p.emc, p.madeIn, p.dop});
    return test::tagCatalogueGrid(rows);
}

// There are four products, so with one page of copies each the renderer must report exactly four
// pages, one product per page.
const std::vector<TagProduct> kHostileTags = {
    {"1234567,89", wide("Сыр ", true), wide("Колбаса ", true), wide("", true), wide("", false), wide("", true),
     wide("100 гр.-", false)},
    {"9999999,99", wide("", false), wide("", false), wide("", false), wide("ЖЖ ", true), wide("", false),
     wide("", true)},
    // A short name on one line, a long one on the other, nothing else.
    {"1234,50", QStringLiteral("Хлеб"), wide("", true), QString(), QString(), QString(), QString()},
    // Naim2 empty: Naim1 may take its band too.
    {"5,00", wide("Яйцо ", true), QString(), QStringLiteral("1 десяток"), QStringLiteral("10 шт"),
     QStringLiteral("Россия"), QStringLiteral("—")},
};

// Each frame and the texts drawn after it, until the next frame.
struct DrawnTag {
    // Shrunk by one unit on each side, so the text must stay clear of the frame's own lines; the
    // rectangle's x2 and y2 lie one past its right and bottom.
    QRect frame; // inside the frame's lines
    std::vector<CanvasOp> texts;
};
// Texts are grouped under the frame drawn last before them; a text drawn before any frame is
// dropped.
std::vector<DrawnTag> drawnTags(const std::vector<CanvasOp>& ops) {
    std::vector<DrawnTag> out;
    for (const CanvasOp& o : ops) {
        if (o.kind == CanvasOp::Rectangle)
            out.push_back({QRect(QPoint(o.x + 1, o.y + 1), QPoint(o.x2 - 2, o.y2 - 2)), {}});
        else if (o.kind == CanvasOp::Text && !out.empty())
            out.back().texts.push_back(o);
    }
    return out;
}

// Every preset layout is tried both without and with the additional price, so each combination
// gets its own temporary home and configuration file.
TEST(HostilePriceTags, EveryLayoutKeepsEachTextInsideItsTagAndThePricesWhole) {
    const QString firm = wide("ИП ", true), certificate = wide("Рег. свид: ", true);
    for (const pricing::TagLayout& layout : pricing::kLayouts) {
        for (const bool extra : {false, true}) {
            test::TempHome home;
            const Locations loc(home.path());
            // The firm and certificate names are set, so both identification lines are drawn at
            // their longest.
            test::writeAll(loc.programIni(), cp1251::encode(QStringLiteral("[Options]\r\nI.P=%1\r\nSvid=%2\r\n"
                                                                           "Quan1=%3\r\nQuan2=%4\r\nXL=1\r\nXW=1\r\n"
                                                                           "AddPrice=%5\r\n")
                                                                .arg(firm, certificate)
                                                                .arg(layout.across)
                                                                .arg(layout.down)
                                                                .arg(extra ? 1 : 0)));
            // With copies equal to across × down, each product fills exactly one page, so page N
            // shows only product N−1.
            const StringGrid grid = tagCatalogue(kHostileTags, layout.across * layout.down);
            pricing::PriceTagRenderer renderer(
                loc, [&] { return &grid; }, [] { return QStringLiteral("13.12.2026"); });
            // A label for failure messages, such as the layout's text followed by " +доп.".
            const QString what = QString::fromUtf16(layout.text) + (extra ? " +доп." : "");
            for (int page = 1; page <= int(kHostileTags.size()); ++page) {
                MeasuringCanvas canvas;
                RenderTarget paper{canvas};
                paper.resolution = 300;
                // previewPage returns the total page count, which stays the same for every page
                // rendered.
                ASSERT_EQ(renderer.previewPage(paper, page), int(kHostileTags.size())) << what.toStdString();
                EXPECT_THAT(pageFaults(canvas.ops(), paper.pageWidth, paper.pageHeight), IsEmpty())
                    << what.toStdString() << " page " << page;
                const TagProduct& product = kHostileTags[std::size_t(page - 1)];
                const std::vector<DrawnTag> tags = drawnTags(canvas.ops());
                // Every slot of the layout holds a tag, since each page is full.
                ASSERT_EQ(int(tags.size()), layout.across * layout.down);
                for (const DrawnTag& tag : tags) {
                    EXPECT_THAT(textsOutside(tag.texts, tag.frame), IsEmpty()) << what.toStdString();
                    const QString price = pricing::priceText(product.price);
                    // The price counts as whole only when a drawn text equals the complete
                    // priceText form, such as "1234567р. 89к." for "1234567,89"; a shortened or
                    // split price fails.
                    const bool whole = std::any_of(tag.texts.begin(), tag.texts.end(),
                                                   [&](const CanvasOp& t) { return t.text == price; });
                    EXPECT_TRUE(whole) << what.toStdString() << ": " << price.toStdString();
                }
            }
        }
    }
}

// The name takes up to two lines, Naim1 the whole room when Naim2 is empty; a short name keeps
// its size and place.
TEST(HostilePriceTags, LongNamesWrapWithinTheirBandsAndShortOnesKeepTheirFont) {
    test::TempHome home;
    const Locations loc(home.path());
    // A 2 × 3 sheet with default fonts and no additional price; the two products give two tags on
    // one page.
    test::writeAll(loc.programIni(), cp1251::encode(QStringLiteral("[Options]\r\nQuan1=2\r\nQuan2=3\r\n")));
    const StringGrid grid = tagCatalogue(
        {{"5,00", QStringLiteral("Сыр Российский Жирный Шоколадный"), QString(), QString(), QString(), QString(),
          QString()},
         {"5,00", QStringLiteral("Хлеб"), QStringLiteral("Бородинский"), QString(), QString(), QString(), QString()}},
        1);
    pricing::PriceTagRenderer renderer(
        loc, [&] { return &grid; }, [] { return QStringLiteral("13.12.2026"); });
    MeasuringCanvas canvas;
    RenderTarget paper{canvas};
    paper.resolution = 300;
    ASSERT_EQ(renderer.previewPage(paper, 1), 1);
    const std::vector<DrawnTag> tags = drawnTags(canvas.ops());
    ASSERT_EQ(tags.size(), 2u);
    // Texts larger than 12 points that do not end in "к." are the name lines, since the price text
    // always ends with "к.".
    QStringList first;
    for (const CanvasOp& t : tags[0].texts)
        if (t.font.points > 12 && !t.text.endsWith(QStringLiteral("к.")))
            first << t.text;
    // The 32-character name, with no Naim2, must break at a space into two lines of the same tag.
    EXPECT_EQ(first, (QStringList{"Сыр Российский", "Жирный Шоколадный"})) << first.join('|').toStdString();
    const auto bread = std::find_if(tags[1].texts.begin(), tags[1].texts.end(),
                                    [](const CanvasOp& t) { return t.text == QStringLiteral("Хлеб"); });
    ASSERT_NE(bread, tags[1].texts.end());
    // A name that fits keeps the layout's 26-point bold instead of being shrunk.
    EXPECT_EQ(bread->font.points, 26);
    EXPECT_TRUE(bread->font.bold);
    EXPECT_THAT(pageFaults(canvas.ops(), paper.pageWidth, paper.pageHeight), IsEmpty());
}

// ---------------------------------------------------------------- price list

struct ListFixture {
    StringGrid composition;
    StringGrid catalogue;
    PriceListOptions options;
    PrintParams params;
    // The renderer reads every input through lambdas that capture this, so changes made to the
    // fields after construction, as in the two-column case, are seen; a copy of the fixture would
    // still read the original object.
    PriceListRenderer renderer{[this] { return &composition; }, [this] { return &catalogue; },
                               [this] { return options; }, [this] { return params; }};

    ListFixture() {
        params.date = QDate(2026, 12, 13);
        // Two groups of hostile products, the first with a long name too.
        const int products = 30;
        // Row 0 is left untouched; the 60 products fill rows 1 to 60, with codes equal to their
        // row numbers.
        catalogue = StringGrid(catcol::Count, 2 * products + 1);
        // One column per group: row 0 holds the group name, rows 1 to 30 its product names.
        composition = StringGrid(2, products + 1, 0, 0);
        composition.setCell(0, 0, wide("Группа ", true));
        composition.setCell(1, 0, QStringLiteral("Напитки"));
        for (int i = 0; i < 2 * products; ++i) {
            const int r = i + 1;
            const QString name = QStringLiteral("Товар %1").arg(r);
            catalogue.setCell(catcol::Code, r, QString::number(r));
            catalogue.setCell(catcol::Name, r, name);
            // Every third product (i = 0, 3, 6, …) gets the seven-digit price that the checks
            // below look for.
            catalogue.setCell(catcol::Price, r, i % 3 == 0 ? QStringLiteral("1234567,89") : QStringLiteral("12,50"));
            // Even rows get a spaced tag name and odd rows an unspaced one, so both wrapping and
            // shrinking are exercised.
            catalogue.setCell(catcol::TagName1, r, wide("", i % 2 == 0));
            catalogue.setCell(catcol::TagName2, r, wide("Ж", true));
            catalogue.setCell(catcol::Unit, r, wide("", false).left(20));
            catalogue.setCell(catcol::Capacity, r, wide("", true).left(20));
            catalogue.setCell(catcol::ExtraPrice, r, wide("9999999,99 ", false).left(25));
            // i / products picks the group (0 for i < 30, otherwise 1), and i % products + 1 its
            // row; for example, i = 31 goes to group 1, row 2.
            composition.setCell(i / products, i % products + 1, name);
        }
        // Column headings, header and footer lines, firm lines and the title are all long wide
        // texts.
        options.fieldn = true;
        options.edname = wide("Единица ", true).left(30);
        options.emname = wide("Емкость ", true).left(30);
        options.prname = wide("Цена ", true).left(30);
        options.dpname = wide("Доп. цена ", true).left(30);
        options.upRowText = wide("www.", false) + wide("", true);
        options.downRowText = wide("Цены ", true) + wide("", true);
        options.about = QStringList{wide("ООО ", true) + wide("", true), wide("г. ", true)};
        options.theme = QStringList{wide("Прайс-лист ", true) + wide("", false)};
    }
};

TEST(HostilePriceList, EveryPageIsCleanWithAllColumnsAndInTwoColumns) {
    for (const bool two : {false, true}) {
        ListFixture f;
        if (two) {
            // Two-column mode turns off the unit, capacity and additional price columns, leaving
            // room for two lists side by side.
            f.options.ed = f.options.em = f.options.dp = false;
            f.options.two = true;
        }
        int count = 0;
        {
            MeasuringCanvas canvas;
            RenderTarget paper{canvas};
            paper.resolution = 300;
            count = f.renderer.paginate(paper);
        }
        ASSERT_GE(count, 3);
        for (int page = 1; page <= count; ++page) {
            MeasuringCanvas canvas;
            RenderTarget paper{canvas};
            paper.resolution = 300;
            ASSERT_EQ(f.renderer.previewPage(paper, page), count);
            const std::string what = (two ? "two columns, page " : "page ") + std::to_string(page);
            // The faults are joined into one string, so a failure prints every one of them.
            EXPECT_EQ(pageFaults(canvas.ops(), paper.pageWidth, paper.pageHeight).join(u'\n').toStdString(), "")
                << what;
            // Nothing leaves the margins (left 4u, right u of u = 50; the rounded slots end the
            // last one at 2351).
            EXPECT_EQ(textsOutside(canvas.ops(), 200, 2400 - 48).join(u'|').toStdString(), "") << what;
            // Prices are printed whole, never cut.
            const std::vector<CanvasOp> texts = canvas.texts();
            // A seven-digit price must never be shortened with an ellipsis.
            for (const CanvasOp& t : texts)
                EXPECT_FALSE(t.text.startsWith(QStringLiteral("1234")) && t.text.endsWith(QStringLiteral("…"))) << what;
            // Only pages from the first product page onwards carry prices, so earlier pages are
            // not checked for the whole price.
            if (page >= f.renderer.firstProductPage()) {
                const auto whole = std::count_if(texts.begin(), texts.end(), [](const CanvasOp& t) {
                    return t.text == QStringLiteral("1234567,89");
                });
                EXPECT_GT(whole, 0) << what;
            }
        }
    }
}

// The contents: a long group name is shortened before its page number, and the dots never reach
// the number.
TEST(HostilePriceList, ContentsLeadersStopBeforeThePageNumber) {
    ListFixture f;
    MeasuringCanvas canvas;
    RenderTarget paper{canvas};
    paper.resolution = 300;
    // Page 2 is drawn, and it is expected to show the contents with page numbers.
    ASSERT_GE(f.renderer.previewPage(paper, 2), 3);
    const std::vector<CanvasOp> texts = canvas.texts();
    // The first text that reads "3" is taken to be an entry's page number.
    const auto number = std::find_if(texts.begin(), texts.end(), [](const CanvasOp& t) { return t.text == "3"; });
    ASSERT_NE(number, texts.end());
    for (const CanvasOp& t : texts) {
        // Only texts on the same line as the number and to its left are checked: the group name
        // and its dots.
        if (t.y != number->y || &t == &*number || t.x >= number->x)
            continue;
        // The right edge of each text's ink (x + w − inkRight) must lie before the left edge of
        // the number's ink, so neither the dots nor a shortened name touch the number.
        EXPECT_LT(t.x + t.w - t.inkRight, number->x + number->inkLeft) << t.text.toStdString();
    }
    EXPECT_THAT(pageFaults(canvas.ops(), paper.pageWidth, paper.pageHeight), IsEmpty());
}

} // namespace
} // namespace torgal
