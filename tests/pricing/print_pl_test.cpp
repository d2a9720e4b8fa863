// The price-list renderer on a recording canvas: the line list, pagination with the title and
// contents pages, the slot positions, heading bands and the print entry.

#include "catalogue/catalogue_table.h"
#include "pricing/PrintPl.h"
#include "support/recording_canvas.h"

#include <gtest/gtest.h>

#include <map>

namespace torgal {
namespace {

using test::CanvasOp;
using test::RecordingCanvas;
using test::RecordingPrintJob;

// A catalogue working copy: rows of (name, price, naim1, naim2, unit, capacity, extra).
struct Product {
    // Fields in the order of the brace lists below: naim1 and naim2 go to the tag-name columns and
    // make the printed line text, name is what the composition entries are matched against.
    QString name, price, naim1, naim2, unit, capacity, extra;
};

// Row 0 holds no product; product i lands in row i + 1, so three products give a grid of
// catcol::Count columns and four rows.
StringGrid catalogueOf(const std::vector<Product>& products) {
    StringGrid g(catcol::Count, int(products.size()) + 1);
    for (int i = 0; i < int(products.size()); ++i) {
        const Product& p = products[std::size_t(i)];
        const int r = i + 1;
        // Codes are row numbers, so two products with the same name, as in the first line-list
        // test, still differ by code.
        g.setCell(catcol::Code, r, QString::number(r));
        g.setCell(catcol::Name, r, p.name);
        g.setCell(catcol::Price, r, p.price);
        g.setCell(catcol::TagName1, r, p.naim1);
        g.setCell(catcol::TagName2, r, p.naim2);
        g.setCell(catcol::Unit, r, p.unit);
        g.setCell(catcol::Capacity, r, p.capacity);
        g.setCell(catcol::ExtraPrice, r, p.extra);
    }
    // Cells of the Product left empty stay empty in the grid, which is how the tests give a
    // product no price, unit or extra price.
    return g;
}

// Groups of product names: column i is group i.
StringGrid compositionOf(const std::vector<std::pair<QString, QStringList>>& groups) {
    // Starts at 1 so that a composition of only empty groups still has its row of group names; a
    // group of n names needs n + 1 rows.
    int rows = 1;
    for (const auto& g : groups)
        rows = std::max(rows, int(g.second.size()) + 1);
    // Groups shorter than the longest leave their lower cells empty; {{"Напитки", three names},
    // {"Пусто", {}}} makes two columns of four rows.
    StringGrid grid(int(groups.size()), rows, 0, 0);
    for (int c = 0; c < int(groups.size()); ++c) {
        // Row 0 of each column is the group's heading text, its product names follow from row 1.
        grid.setCell(c, 0, groups[std::size_t(c)].first);
        for (int r = 0; r < groups[std::size_t(c)].second.size(); ++r)
            grid.setCell(c, r + 1, groups[std::size_t(c)].second[r]);
    }
    return grid;
}

// A catalogue of `count` products named prefix + i, price i,00, and the group of their names.
void addProducts(std::vector<Product>& catalogue, QStringList& group, const QString& prefix, int count) {
    // Product i gets price i,00, so sorting by price keeps the order of insertion, and naim2 "x"
    // makes every line text end in " x", which productTexts counts on.
    for (int i = 1; i <= count; ++i) {
        const QString name = prefix + QString::number(i);
        // Unit, capacity and extra price are the same for all, so only names and prices tell
        // products apart on a page.
        catalogue.push_back(
            {name, QString::number(i) + QStringLiteral(",00"), name, QStringLiteral("x"), "шт", "1 л", "1,00"});
        group << name;
    }
}

// The width of a recorded text under the recording metric.
int widthOf(const CanvasOp& op, int ppi = 300) {
    // For 8 points at 300 ppi: 8 × 300 ÷ 72 = 33,3, so h = 33.
    const int h = int(std::lround(op.font.points * ppi / 72.0 - 0.0)); // points × ppi ÷ 72, no half cases here
    // At h = 33 a regular character is 16 wide and a bold one 19; the position checks only hold
    // while this matches the recording canvas's own metric.
    return int(op.text.size()) * (op.font.bold ? h * 3 / 5 : h / 2);
}

// The renderer's four callbacks capture this and read the fields when called, so a test may change
// options or the catalogue between two print calls and the next print sees the change.
struct Fixture {
    StringGrid composition;
    StringGrid catalogue;
    PriceListOptions options;
    PrintParams params;
    // Options and params are returned by value, so each call of the callbacks hands over the
    // fields' current contents.
    PriceListRenderer renderer{[this] { return &composition; }, [this] { return &catalogue; },
                               [this] { return options; }, [this] { return params; }};

    // The fixed date is the one the title-page test looks for as "13.12.2026"; the two caption
    // texts are what the caption test finds at the top and bottom of a page.
    Fixture() {
        params.date = QDate(2026, 12, 13);
        options.upRowText = QStringLiteral("вверху");
        options.downRowText = QStringLiteral("внизу");
    }

    // Prints into a recording job on the fallback page (R = 300, u = 50).
    std::unique_ptr<RecordingPrintJob> print(const PageSelection& selection = {}) {
        // A new job for every call, so sheets of an earlier print never add to the next one's
        // count.
        auto job = std::make_unique<RecordingPrintJob>();
        renderer.print(*job, selection);
        return job;
    }
};

// The page-number text each product page carries, for example "- 3 -"; title and contents pages
// have none.
QString pageNumber(int n) { return QStringLiteral("- %1 -").arg(n); }

// Which product names ("naim1 x") a sheet shows.
QStringList productTexts(const RecordingCanvas& sheet) {
    // Headings, prices, page numbers and contents entries do not end in " x", so only product
    // lines from addProducts are counted.
    QStringList out;
    for (const CanvasOp& op : sheet.texts())
        if (op.text.endsWith(QStringLiteral(" x")))
            out << op.text;
    return out;
}

// ---------------------------------------------------------------- the line list

TEST(PriceLines, ProductsComeFromTheFirstCatalogueRowOfTheirName) {
    PriceListOptions o;
    // Unsorted, the lines keep the composition's order, so the indices below are fixed.
    o.sort = false;
    // Two rows named "Чай": only the first, with an empty price, may supply the line, so the
    // second row's price and names must never appear.
    const StringGrid catalogue = catalogueOf({{"Чай", "", "Чай", "черный", "пачка", "100 г", "9,00"},
                                              {"Чай", "5,00", "Другой", "чай", "", "", ""},
                                              {"Сок", "3,10", "Сок", "яблочный", "пак", "1 л", "4,00"}});
    std::vector<int> headings;
    // "Нет в каталоге" has no catalogue row and gets no line; the empty group "Пусто" still gets
    // its heading line, so four lines in all.
    const auto lines = buildPriceLines(compositionOf({{"Напитки", {"Чай", "Нет в каталоге", "Сок"}}, {"Пусто", {}}}),
                                       catalogue, o, &headings);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[0].heading);
    EXPECT_EQ(lines[0].name, "Напитки");
    EXPECT_TRUE(lines[0].price.isEmpty());
    EXPECT_EQ(lines[1].name, "Чай черный");
    EXPECT_EQ(lines[1].price, "0,00"); // empty catalogue price
    EXPECT_EQ(lines[1].unit, "пачка");
    EXPECT_EQ(lines[1].capacity, "100 г");
    EXPECT_EQ(lines[1].extra, "9,00");
    EXPECT_EQ(lines[2].name, "Сок яблочный");
    EXPECT_TRUE(lines[3].heading);
    // The heading indices point into the line list: "Напитки" at 0 and "Пусто" at 3, after the two
    // product lines.
    EXPECT_EQ(headings, (std::vector<int>{0, 3}));

    // The three switches blank unit, capacity and extra price in each line while the price stays.
    o.ed = o.em = o.dp = false;
    const auto bare = buildPriceLines(compositionOf({{"Напитки", {"Сок"}}}), catalogue, o);
    EXPECT_TRUE(bare[1].unit.isEmpty());
    EXPECT_TRUE(bare[1].capacity.isEmpty());
    EXPECT_TRUE(bare[1].extra.isEmpty());
    EXPECT_EQ(bare[1].price, "3,10");
}

TEST(PriceLines, SortingOrdersEachGroupByPriceKeepingEqualPricesInOrder) {
    // Prices "10,50" and "10,5" are the same number, "" sorts as the lowest, and "e" is in a group
    // of its own.
    const StringGrid catalogue = catalogueOf({{"a", "10,50", "a", "", "", "", ""},
                                              {"b", "2", "b", "", "", "", ""},
                                              {"c", "10,5", "c", "", "", "", ""},
                                              {"d", "", "d", "", "", "", ""},
                                              {"e", "1,00", "e", "", "", "", ""}});
    PriceListOptions o;
    const auto lines = buildPriceLines(compositionOf({{"G1", {"a", "b", "c", "d"}}, {"G2", {"e"}}}), catalogue, o);
    QStringList names;
    for (const auto& l : lines)
        names << l.name.trimmed();
    // Within G1 the order is by price, d (empty) then 2 then 10,5 twice, where a stays before c as
    // in the composition; each heading stays at the head of its group and G2 is sorted apart.
    EXPECT_EQ(names, (QStringList{"G1", "d", "b", "a", "c", "G2", "e"}));

    // Unsorted, the composition's order comes back unchanged.
    o.sort = false;
    names.clear();
    for (const auto& l : buildPriceLines(compositionOf({{"G1", {"a", "b", "c", "d"}}}), catalogue, o))
        names << l.name.trimmed();
    EXPECT_EQ(names, (QStringList{"G1", "a", "b", "c", "d"}));
}

TEST(PriceLines, APriceThatIsNoNumberStopsASortedList) {
    // "дорого" is no number, so a sorted list cannot compare it.
    const StringGrid catalogue =
        catalogueOf({{"a", "дорого", "a", "", "", "", ""}, {"b", "2,00", "b", "", "", "", ""}});
    PriceListOptions o;
    // Only sorting reads the price as a number; the same catalogue unsorted builds without error.
    EXPECT_THROW(buildPriceLines(compositionOf({{"G", {"a", "b"}}}), catalogue, o), ConversionError);
    o.sort = false;
    EXPECT_NO_THROW(buildPriceLines(compositionOf({{"G", {"a", "b"}}}), catalogue, o));
}

// ---------------------------------------------------------------- pages

// Title and contents on, group A of 100 and group B of 80 products. On the fallback page
// (u = 50, s = 37,5, g = 45,83) a column runs from y = 150 until y ≥ 3085: A's heading and 78 of its
// products fill page 3, the other 22, B's heading and 56 of B's products page 4, the rest page 5.
struct ThreePages : Fixture {
    QStringList a, b;
    // Names A1…A100 and B1…B80 with prices rising, so sorting leaves each group in order.
    ThreePages() {
        std::vector<Product> products;
        addProducts(products, a, QStringLiteral("A"), 100);
        addProducts(products, b, QStringLiteral("B"), 80);
        catalogue = catalogueOf(products);
        composition = compositionOf({{"Группа А", a}, {"Группа Б", b}});
        // The title page's texts: organisation lines at the top left, the theme lines around the
        // middle.
        options.about = QStringList{"ООО Ромашка", "ул. Садовая, 1"};
        options.theme = QStringList{"Прайс-лист"};
    }
};

TEST(PriceListPages, TitleContentsAndThreeProductPages) {
    ThreePages f;
    const auto job = f.print();
    // Title page, contents page and three product pages; the job is ended after the last sheet.
    ASSERT_EQ(job->sheets().size(), 5u);
    EXPECT_TRUE(job->ended());

    // Page 1: the title frame and texts, no page number.
    const RecordingCanvas& title = *job->sheets()[0];
    // The single rectangle is the title frame.
    ASSERT_EQ(title.rectangles().size(), 1u);
    EXPECT_NE(title.findText("ООО Ромашка"), nullptr);
    EXPECT_EQ(title.findText(pageNumber(1)), nullptr);

    // Page 2: the contents, with dotted leaders up to the page numbers.
    const RecordingCanvas& contents = *job->sheets()[1];
    ASSERT_NE(contents.findText("Содержание"), nullptr);
    const CanvasOp* three = contents.findText("3");
    const CanvasOp* four = contents.findText("4");
    ASSERT_NE(three, nullptr);
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(three->y, 200); // y = 4u
    EXPECT_EQ(four->y, 238);  // Round(4u + s) = Round(237,5)
    // Page width 2400 less the right margin rm = 50.
    const int right = 2400 - 50;
    EXPECT_EQ(three->x + widthOf(*three), right);
    const auto texts = contents.texts();
    const auto entry =
        std::find_if(texts.begin(), texts.end(), [](const CanvasOp& op) { return op.text.startsWith("Группа А."); });
    ASSERT_NE(entry, texts.end());
    EXPECT_EQ(entry->x, 200);
    // The dots stop a gap (u ÷ 4 = 12) before the number, and one dot more would not.
    EXPECT_LE(entry->x + widthOf(*entry), three->x - 12);
    // The added 16 is one more character at the width widthOf gives an 8-point regular text.
    EXPECT_GT(entry->x + widthOf(*entry) + 16, three->x - 12);
    EXPECT_EQ(contents.findText(pageNumber(2)), nullptr);

    // Pages 3 … 5 are numbered so and hold every product once, in the computed split.
    for (int p = 3; p <= 5; ++p)
        EXPECT_NE(job->sheets()[std::size_t(p - 1)]->findText(pageNumber(p)), nullptr) << p;
    // 78 + 22 = 100 products of A, then 56 + 24 = 80 of B.
    EXPECT_EQ(productTexts(*job->sheets()[2]).size(), 78);
    EXPECT_EQ(productTexts(*job->sheets()[3]).size(), 22 + 56);
    EXPECT_EQ(productTexts(*job->sheets()[4]).size(), 80 - 56);
    EXPECT_NE(job->sheets()[3]->findText("Группа Б"), nullptr);
    // The page each group's heading is on, the same numbers the contents lists.
    EXPECT_EQ(f.renderer.groupPages(), (std::vector<int>{3, 4}));
}

TEST(PriceListPages, PageSelectionPrintsOnlyTheChosenPagesWithTheirOwnNumbers) {
    ThreePages f;
    // Only page 1 is drawn, yet with the same frame and texts as in the full print.
    const auto titleOnly = f.print(PageSelection{true, "1"});
    ASSERT_EQ(titleOnly->sheets().size(), 1u);
    EXPECT_EQ(titleOnly->sheets()[0]->rectangles().size(), 1u);
    EXPECT_NE(titleOnly->sheets()[0]->findText("ООО Ромашка"), nullptr);

    // Page 4 keeps its number in the whole document, "- 4 -", and still starts with B's heading,
    // so pagination runs over all pages before the selected one is drawn.
    const auto four = f.print(PageSelection{true, "4"});
    ASSERT_EQ(four->sheets().size(), 1u);
    EXPECT_NE(four->sheets()[0]->findText(pageNumber(4)), nullptr);
    EXPECT_NE(four->sheets()[0]->findText("Группа Б"), nullptr);
}

TEST(PriceListPages, WithoutTitleAndContentsProductsStartOnPageOne) {
    ThreePages f;
    // Without title and contents the product pages are numbered from 1 and the group pages shift
    // by two.
    f.options.titpage = false;
    f.options.contents = false;
    const auto job = f.print();
    ASSERT_EQ(job->sheets().size(), 3u);
    EXPECT_NE(job->sheets()[0]->findText(pageNumber(1)), nullptr);
    // A's heading on page 1, B's on page 2, as in the full print less two.
    EXPECT_EQ(f.renderer.groupPages(), (std::vector<int>{1, 2}));

    f.options.contents = true; // contents alone is page 1
    const auto withContents = f.print();
    ASSERT_EQ(withContents->sheets().size(), 4u);
    EXPECT_NE(withContents->sheets()[0]->findText("Содержание"), nullptr);
    EXPECT_NE(withContents->sheets()[1]->findText(pageNumber(2)), nullptr);
}

TEST(PriceListPages, NewpageStartsEveryGroupOnANewPageOrColumn) {
    Fixture f;
    std::vector<Product> products;
    QStringList g1, g2, g3;
    addProducts(products, g1, "P", 3);
    addProducts(products, g2, "Q", 3);
    addProducts(products, g3, "R", 3);
    f.catalogue = catalogueOf(products);
    f.composition = compositionOf({{"G1", g1}, {"G2", g2}, {"G3", g3}});
    f.options.titpage = f.options.contents = false;
    // With newpage each group opens a fresh page, though three products of each would fit one
    // page.
    f.options.newpage = true;
    f.options.ed = f.options.em = f.options.dp = false;

    auto job = f.print();
    // One page for each of the three groups.
    ASSERT_EQ(job->sheets().size(), 3u);
    for (int p = 0; p < 3; ++p) {
        const CanvasOp* heading = job->sheets()[std::size_t(p)]->findText(QStringLiteral("G%1").arg(p + 1));
        ASSERT_NE(heading, nullptr) << p;
        EXPECT_EQ(heading->y, 150); // the first line of its page
    }

    // Two columns: G2 opens the second column of page 1, G3 page 2.
    f.options.two = true;
    // Same fixture and catalogue; only the option change reaches the renderer, through its
    // callbacks.
    job = f.print();
    ASSERT_EQ(job->sheets().size(), 2u);
    const CanvasOp* second = job->sheets()[0]->findText("G2");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->x, 1275); // Round(lm + T ÷ 2) = Round(200 + 1075)
    EXPECT_EQ(second->y, 150);
    EXPECT_NE(job->sheets()[1]->findText("G3"), nullptr);

    // Without newpage everything fits one page.
    f.options.two = false;
    // The same nine products and three headings share one page.
    f.options.newpage = false;
    EXPECT_EQ(f.print()->sheets().size(), 1u);
}

TEST(PriceListPages, TheLastLineNeverForcesANewPage) {
    // 78 products after the heading reach the column's end (y = 3120,8 ≥ 3085): no empty page follows.
    Fixture f;
    std::vector<Product> products;
    QStringList g;
    // 78 products plus the heading take the column to its end with nothing left over.
    addProducts(products, g, "P", 78);
    f.catalogue = catalogueOf(products);
    f.composition = compositionOf({{"G", g}});
    f.options.titpage = f.options.contents = false;
    EXPECT_EQ(f.print()->sheets().size(), 1u);

    products.clear();
    g.clear();
    // One product more: it alone goes to the second page.
    addProducts(products, g, "P", 79);
    f.catalogue = catalogueOf(products);
    f.composition = compositionOf({{"G", g}});
    const auto job = f.print();
    ASSERT_EQ(job->sheets().size(), 2u);
    EXPECT_EQ(productTexts(*job->sheets()[1]).size(), 1);
}

TEST(PriceListPages, AGroupWithoutCatalogueProductsIsAHeadingBandInTheContents) {
    Fixture f;
    // One catalogue product; the first group names two products that are not in it.
    f.catalogue = catalogueOf({{"Есть", "1,00", "Есть", "x", "", "", ""}});
    f.composition = compositionOf({{"Пропавшие", {"Нет1", "Нет2"}}, {"Полные", {"Есть"}}});
    f.options.grcolor = 0x00FFFF;
    const auto job = f.print();
    // Title, contents and one product page, with both groups on the product page.
    ASSERT_EQ(job->sheets().size(), 3u);
    const RecordingCanvas& page = *job->sheets()[2];
    const CanvasOp* missing = page.findText("Пропавшие");
    ASSERT_NE(missing, nullptr);
    const CanvasOp* full = page.findText("Полные");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->y, 196); // Round(3u + g): nothing under the first heading
    std::vector<CanvasOp> bands;
    for (const CanvasOp& op : page.ops())
        if (op.kind == CanvasOp::FillRect)
            bands.push_back(op);
    // One band for each heading, including the heading of the group with no products.
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[0].x, 200);
    EXPECT_EQ(bands[0].y, 150);
    EXPECT_EQ(bands[0].x2, 2350);
    EXPECT_EQ(bands[0].y2, 196);
    // The band's fill is grcolor; it spans the text width from lm = 200 to 2350 and one line
    // height down to 196.
    EXPECT_EQ(bands[0].brush, 0x00FFFF);
    const auto texts = job->sheets()[1]->texts();
    // The empty group is still listed in the contents, with the page of its band.
    EXPECT_TRUE(
        std::any_of(texts.begin(), texts.end(), [](const CanvasOp& op) { return op.text.startsWith("Пропавшие."); }));
}

TEST(PriceListPages, AListBeyondTheOldFixedLimitsPrintsWhole) {
    // 600 groups of 10 products: 6600 lines, over 600 product pages, contents over several pages.
    Fixture f;
    std::vector<Product> products;
    std::vector<std::pair<QString, QStringList>> groups;
    // Names get the group number as prefix, so all 6000 are distinct.
    for (int gi = 0; gi < 600; ++gi) {
        QStringList g;
        addProducts(products, g, QStringLiteral("G%1_").arg(gi), 10);
        groups.push_back({QStringLiteral("Группа %1").arg(gi), g});
    }
    f.catalogue = catalogueOf(products);
    f.composition = compositionOf(groups);
    // With newpage each group of 10 takes a page of its own: 600 product pages.
    f.options.newpage = true;
    const auto job = f.print();
    const int contentsPages = f.renderer.contentsPages();
    EXPECT_GT(contentsPages, 1);
    // Title page, the contents pages and the 600 product pages.
    ASSERT_EQ(int(job->sheets().size()), 1 + contentsPages + 600);
    int printed = 0;
    for (const auto& sheet : job->sheets())
        printed += int(productTexts(*sheet).size());
    EXPECT_EQ(printed, 6000);
    // Every group is listed in the contents with the page its heading is on.
    std::map<QString, int> listed;
    // Each contents text is cut at its first dot, so "Группа 12.….5" becomes "Группа 12"; the map
    // is used only as a set of keys.
    for (int p = 1; p <= contentsPages; ++p)
        for (const CanvasOp& op : job->sheets()[std::size_t(p)]->texts())
            listed[op.text.section('.', 0, 0)] = 0;
    for (int gi = 0; gi < 600; ++gi)
        EXPECT_TRUE(listed.count(QStringLiteral("Группа %1").arg(gi))) << gi;
    // The last group's heading is on the very last sheet.
    EXPECT_EQ(f.renderer.groupPages().back(), 1 + contentsPages + 600);
    EXPECT_NE(job->sheets().back()->findText("Группа 599"), nullptr);
}

// ---------------------------------------------------------------- positions

// lm = 4u = 200, rm = 50, T = 2150, w0 = Round(2150 ÷ 2,3) = 935, W = Round(1215 ÷ 4) = 304:
// slot j spans [1135 + (j − 1)·304, 1135 + j·304]; u = 50.
TEST(PriceListPositions, SlotsForTheFourExtraColumnChoices) {
    // Index 0 is unused; a case uses slot 0 for a column that is not drawn, and its check then
    // expects no text.
    const int left[] = {0, 1135, 1439, 1743, 2047};
    const int right[] = {0, 1439, 1743, 2047, 2351};
    struct Case {
        bool dp, em;
        int unit, capacity, price, extra;
    };
    // Price takes slot 3 with an extra price and slot 4 without; unit and capacity move right as
    // fewer columns are shown, e.g. with neither option the unit is in slot 3.
    const Case cases[] = {
        {true, true, 1, 2, 3, 4}, {true, false, 2, 0, 3, 4}, {false, true, 2, 3, 4, 0}, {false, false, 3, 0, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("dp %1 em %2").arg(c.dp).arg(c.em).toStdString());
        Fixture f;
        f.catalogue = catalogueOf({{"Сок", "12,50", "Сок", "x", "литр", "1 л", "13,00"}});
        f.composition = compositionOf({{"Напитки", {"Сок"}}});
        f.options.titpage = f.options.contents = false;
        // fieldn adds the row of column headings at y = 3u, which pushes the first product line
        // down by g.
        f.options.fieldn = true;
        f.options.dp = c.dp;
        f.options.em = c.em;
        const auto job = f.print();
        const RecordingCanvas& page = *job->sheets()[0];

        const CanvasOp* name = page.findText("Сок x");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->x, 200);
        EXPECT_EQ(name->y, 246); // Round(4u (headings row) + g)
        const CanvasOp* unit = page.findText("литр");
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->x, left[c.unit]);
        const CanvasOp* capacity = page.findText("1 л");
        if (c.capacity) {
            ASSERT_NE(capacity, nullptr);
            EXPECT_EQ(capacity->x, left[c.capacity]);
        } else {
            EXPECT_EQ(capacity, nullptr);
        }
        const CanvasOp* price = page.findText("12,50");
        ASSERT_NE(price, nullptr);
        EXPECT_TRUE(price->font.bold);
        // Price is right-aligned one u before its slot's right end, so 12,50 in slot 3 ends at
        // 1743 − 50 = 1693.
        EXPECT_EQ(price->x + widthOf(*price), right[c.price] - 50);
        const CanvasOp* extra = page.findText("13,00");
        if (c.extra) {
            ASSERT_NE(extra, nullptr);
            EXPECT_FALSE(extra->font.bold);
            // The extra price ends right at its slot's end, with no u before it.
            EXPECT_EQ(extra->x + widthOf(*extra), right[c.extra]);
        } else {
            EXPECT_EQ(extra, nullptr);
        }

        // The column headings share the positions, at y = 3u.
        const CanvasOp* naming = page.findText("Наименование");
        ASSERT_NE(naming, nullptr);
        EXPECT_EQ(naming->x, 200);
        EXPECT_EQ(naming->y, 150);
        EXPECT_TRUE(naming->font.bold && naming->font.underline);
        // Each column heading starts at its column's slot, as the unit text does.
        EXPECT_EQ(page.findText("Един. измер")->x, left[c.unit]);
        const CanvasOp* prname = page.findText("Цена(руб)");
        EXPECT_EQ(prname->x + widthOf(*prname), right[c.price] - 50);
        // The capacity heading appears only with em on.
        EXPECT_EQ(page.findText("Емкость") != nullptr, c.em);
        if (c.dp) {
            const CanvasOp* dpname = page.findText("Доп. цена");
            EXPECT_EQ(dpname->x + widthOf(*dpname), right[c.extra]);
        }
    }
}

TEST(PriceListPositions, CaptionsPageNumberAndHeadingBandStyle) {
    Fixture f;
    f.catalogue = catalogueOf({{"Сок", "12,50", "Сок", "x", "литр", "1 л", "13,00"}});
    f.composition = compositionOf({{"Напитки", {"Сок"}}});
    f.options.titpage = f.options.contents = false;
    f.options.grfsize = 10;
    f.options.grfItal = true;
    f.options.grfcolof = 0x0000FF;
    // With morePrice off the price is drawn in the regular font, checked at the end of this test.
    f.options.morePrice = false;
    const auto job = f.print();
    const RecordingCanvas& page = *job->sheets()[0];
    const CanvasOp* number = page.findText(pageNumber(1));
    ASSERT_NE(number, nullptr);
    // Page number centred at half the page width 2400, at y = u = 50, in 8 points.
    EXPECT_EQ(number->x, 1200);
    EXPECT_EQ(number->y, 50);
    EXPECT_EQ(number->font.points, 8);
    const CanvasOp* up = page.findText("вверху");
    EXPECT_EQ(up->x + widthOf(*up), 2350);
    EXPECT_EQ(up->y, 50);
    const CanvasOp* down = page.findText("внизу");
    EXPECT_EQ(down->x + widthOf(*down), 2350);
    // The bottom caption sits at page height 3285 less 2u.
    EXPECT_EQ(down->y, 3285 - 100);

    const CanvasOp* heading = page.findText("Напитки");
    EXPECT_EQ(heading->font.points, 10);
    // Bold is on although only italic and size were set, and underline is off.
    EXPECT_TRUE(heading->font.bold && heading->font.italic && !heading->font.underline);
    EXPECT_EQ(heading->font.color, 0x0000FF);
    EXPECT_EQ(heading->brushStyle, BrushStyle::Clear); // on the band's fill, no cell of its own
    // The product line after the heading is back in the product font: g = 300 × 13 ÷ 72 = 54,17.
    const CanvasOp* name = page.findText("Сок x");
    // Round(150 + 54,17) = 204: the heading's 13-point line height, not the product's, sets the
    // gap.
    EXPECT_EQ(name->y, 204);
    EXPECT_EQ(name->font.points, 8);
    EXPECT_EQ(name->font.color, 0);
    EXPECT_FALSE(name->font.bold || name->font.italic);
    // Regular rather than bold, since morePrice is off.
    EXPECT_FALSE(page.findText("12,50")->font.bold);

    // Turning the captions off removes both texts but leaves the fixture's caption texts set.
    f.options.upRow = f.options.downRow = false;
    const auto bare = f.print();
    EXPECT_EQ(bare->sheets()[0]->findText("вверху"), nullptr);
    EXPECT_EQ(bare->sheets()[0]->findText("внизу"), nullptr);
}

TEST(PriceListPositions, TwoColumnsHalveTheWidthsAndEndTheBandsBeforeTheMiddle) {
    Fixture f;
    std::vector<Product> products;
    QStringList g1, g2;
    addProducts(products, g1, "P", 1);
    addProducts(products, g2, "Q", 1);
    f.catalogue = catalogueOf(products);
    f.composition = compositionOf({{"G1", g1}, {"G2", g2}});
    f.options.titpage = f.options.contents = false;
    f.options.ed = f.options.em = f.options.dp = false;
    f.options.two = true;
    // newpage with two columns puts G2 at the head of the second column on the same page.
    f.options.newpage = true;
    const auto job = f.print();
    ASSERT_EQ(job->sheets().size(), 1u);
    const RecordingCanvas& page = *job->sheets()[0];
    std::vector<CanvasOp> bands;
    for (const CanvasOp& op : page.ops())
        if (op.kind == CanvasOp::FillRect)
            bands.push_back(op);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[0].x, 200);
    EXPECT_EQ(bands[0].x2, 1225); // Round(lm + T ÷ 2 − u)
    EXPECT_EQ(bands[1].x, 1275);
    EXPECT_EQ(bands[1].x2, 2300); // PageWidth − Round(rm + u)
    // w0 = 935 ÷ 2 = 467, W = 304 ÷ 2 = 152: the price's right end is x0 + 467 + 4 × 152 − u.
    const CanvasOp* p = page.findText("1,00");
    ASSERT_NE(p, nullptr);
    // The first column starts at x0 = 200; the price slot is the fourth since ed, em and dp are
    // off.
    EXPECT_EQ(p->x + widthOf(*p), 200 + 467 + 608 - 50);
    const auto texts = page.texts();
    // With dp off the only "1,00" texts are the two prices, so the last one found is the second
    // column's.
    const auto q = std::find_if(texts.rbegin(), texts.rend(), [](const CanvasOp& op) { return op.text == "1,00"; });
    EXPECT_EQ(q->x + widthOf(*q), 1275 + 467 + 608 - 50);
}

TEST(PriceListPositions, TitlePageFrameAndTexts) {
    ThreePages f;
    f.options.theme = QStringList{"Тема", "прайса"};
    const auto job = f.print(PageSelection{true, "1"});
    const RecordingCanvas& page = *job->sheets()[0];
    // Frame (Round(lm + 2u), Round(5u)) – (Round(PW − rm − 2u), Round(PH − 5u)).
    const CanvasOp frame = page.rectangles().at(0);
    // 200 + 2 × 50 = 300 and 5 × 50 = 250; the right and bottom are 2400 − 50 − 100 and 3285 −
    // 250.
    EXPECT_EQ(frame.x, 300);
    EXPECT_EQ(frame.y, 250);
    EXPECT_EQ(frame.x2, 2250);
    EXPECT_EQ(frame.y2, 3035);
    EXPECT_EQ(frame.pen, 0);
    // 12 points: t = 50.
    const CanvasOp* org0 = page.findText("ООО Ромашка");
    const CanvasOp* org1 = page.findText("ул. Садовая, 1");
    // Organisation lines start u inside the frame, 300 + 50 = 350, and step down by t = 50.
    EXPECT_EQ(org0->x, 350);
    EXPECT_EQ(org0->y, 300);
    EXPECT_EQ(org1->y, 350);
    const CanvasOp* date = page.findText("13.12.2026");
    ASSERT_NE(date, nullptr);
    // The date is right-aligned u inside the frame's right edge, 2250 − 50, on the first
    // organisation line's row.
    EXPECT_EQ(date->x + widthOf(*date), 2200);
    EXPECT_EQ(date->y, 300);
    // 14 points bold: t = 58; two lines around the middle: y = 250 + 1392 + 58·i − 58.
    const CanvasOp* t0 = page.findText("Тема");
    const CanvasOp* t1 = page.findText("прайса");
    EXPECT_TRUE(t0->font.bold);
    EXPECT_EQ(t0->font.points, 14);
    EXPECT_EQ(t0->y, 1584);
    EXPECT_EQ(t1->y, 1642);
    // The theme is centred in the frame's width 2250 − 300 = 1950.
    EXPECT_EQ(t0->x, 300 + (1950 - widthOf(*t0)) / 2);
}

// ---------------------------------------------------------------- preview and failures

TEST(PriceListPreview, FallbackUnitsAndScaledFontsWithoutAPrinter) {
    Fixture f;
    f.catalogue = catalogueOf({{"Сок", "12,50", "Сок", "x", "", "", ""}, {"Чай", "1,50", "Чай", "x", "", "", ""}});
    f.composition = compositionOf({{"Напитки", {"Сок", "Чай"}}});
    f.options.titpage = f.options.contents = false;
    // A 96-dpi screen canvas; fonts are scaled by 300 ÷ 96 = 3,125 to match.
    RecordingCanvas canvas(96);
    // No printer page given, so the fallback units apply, as in the printed tests: u = 50.
    const RenderTarget target = previewTarget(canvas, std::nullopt);
    EXPECT_EQ(f.renderer.previewPage(target, 1), 1);
    // The white page first.
    const CanvasOp first = canvas.ops().at(0);
    EXPECT_EQ(first.kind, CanvasOp::Rectangle);
    // The white page covers the fallback size 2400 × 3285.
    EXPECT_EQ(first.x2, 2400);
    EXPECT_EQ(first.y2, 3285);
    EXPECT_EQ(first.brush, 0xFFFFFF);
    // u = 50, g = 11 × 4,17 = 45,87, s = 9 × 4,17 = 37,53; fonts × 3,125.
    const CanvasOp* chai = canvas.findText("Чай x"); // sorted first
    const CanvasOp* sok = canvas.findText("Сок x");
    EXPECT_EQ(chai->y, 196);
    EXPECT_EQ(sok->y, 233); // Round(150 + 45,87 + 37,53)
    // 8 points × 3,125 = 25.
    EXPECT_EQ(chai->font.points, 25);
}

TEST(PriceListPreview, ANonNumericPriceStopsThePreviewAndFailsThePrintJob) {
    Fixture f;
    f.catalogue = catalogueOf({{"a", "дорого", "a", "", "", "", ""}, {"b", "2,00", "b", "", "", "", ""}});
    f.composition = compositionOf({{"G", {"a", "b"}}});
    RecordingCanvas canvas(96);
    // The preview lets the conversion error through unchanged.
    EXPECT_THROW(f.renderer.previewPage(previewTarget(canvas, kFallbackPage), 1), ConversionError);
    RecordingPrintJob job;
    // Printing reports the same failure as PrintError and leaves the job unended.
    EXPECT_THROW(f.renderer.print(job, {}), PrintError);
    EXPECT_FALSE(job.ended());
}

TEST(PriceListPreview, AnAbortedJobStopsBetweenLines) {
    ThreePages f;
    RecordingPrintJob job;
    // Aborted before printing, the renderer stops with PrintError at its next check between lines,
    // and the job is never ended.
    job.abort();
    EXPECT_THROW(f.renderer.print(job, {}), PrintError);
    EXPECT_FALSE(job.ended());
}

} // namespace
} // namespace torgal
