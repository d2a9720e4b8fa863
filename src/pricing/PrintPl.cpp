/*
 * Lays out and draws a printed price list. buildPriceLines turns a composition grid into heading
 * and product lines: each column is a group, row 0 holds its heading and the rows below hold
 * product names looked up in the catalogue. paginate must run before drawPage. It reads the
 * options and print parameters, derives the layout units from the target, builds the lines, and
 * splits them into columns and pages after an optional title page and the contents pages. drawPage
 * then draws the title, a contents page or a page's product columns from the lines, columns,
 * heading indices and group pages that paginate stored.
 */
#include "pricing/PrintPl.h"

#include "catalogue/catalogue_table.h"
#include "data/decimal.h"
#include "print/text_fit.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace torgal {

namespace {

// Rounds to the nearest integer, with halves going to the even neighbour, through
// fmt::roundHalfEven.
int rnd(long double x) { return static_cast<int>(fmt::roundHalfEven(x)); }
int halve(qint64 x) { return static_cast<int>(fmt::halve(x)); }

const QString kFace = QStringLiteral("Arial Cyr");

// Every font of the list uses kFace; the size in points is converted through target.points.
FontSpec font(const RenderTarget& target, int points, bool bold = false, bool italic = false, bool underline = false,
              WinColor color = 0) {
    FontSpec f;
    f.face = kFace;
    f.points = target.points(points);
    f.bold = bold;
    f.italic = italic;
    f.underline = underline;
    f.color = color;
    return f;
}

// Slot numbers (1 … 4) of the texts after the name; 0: not drawn.
struct Slots {
    int unit, capacity, price, extra;
};

// The name takes the first w0 of a column, and four slots of width W follow it. Four cases: with
// dp and em, unit, capacity, price and extra take slots 1 to 4; with dp only, unit 2, price 3 and
// extra 4; with em only, unit 2, capacity 3 and price 4; with neither, unit 3 and price 4.
Slots slotsFor(const PriceListOptions& o) {
    if (o.dp)
        return o.em ? Slots{1, 2, 3, 4} : Slots{2, 0, 3, 4};
    return o.em ? Slots{2, 3, 4, 0} : Slots{3, 0, 4, 0};
}

} // namespace

std::vector<PriceLine> buildPriceLines(const StringGrid& composition, const StringGrid& catalogue,
                                       const PriceListOptions& options, std::vector<int>* headings) {
    QHash<QString, int> rowOf;
    rowOf.reserve(catalogue.rowCount());
    // Inserting from the bottom up lets an upper row overwrite a lower row of the same name, so
    // the first row wins. Row 0 is never indexed.
    for (int r = catalogue.rowCount() - 1; r >= 1; --r)
        rowOf.insert(catalogue.cell(catcol::Name, r), r); // from the bottom: the first row wins

    std::vector<PriceLine> lines;
    lines.reserve(std::size_t(composition.rowCount()) * std::size_t(composition.colCount()) / 2 + 1);
    if (headings)
        headings->clear();
    std::vector<long double> prices;
    std::vector<int> order;
    // Each composition column becomes one group: a heading line, whose index goes into headings,
    // followed by its products in row order.
    for (int c = 0; c < composition.colCount(); ++c) {
        if (headings)
            headings->push_back(int(lines.size()));
        PriceLine head;
        head.heading = true;
        head.name = composition.cell(c, 0);
        lines.push_back(std::move(head));
        const std::size_t first = lines.size();
        for (int r = 1; r < composition.rowCount(); ++r) {
            const QString product = composition.cell(c, r);
            // An empty cell ends the group. A name that is not in the catalogue is skipped without
            // a line.
            if (product.isEmpty())
                break;
            const auto found = rowOf.constFind(product);
            if (found == rowOf.constEnd())
                continue;
            const int row = *found;
            PriceLine line;
            line.name =
                catalogue.cell(catcol::TagName1, row) + QLatin1Char(' ') + catalogue.cell(catcol::TagName2, row);
            if (options.ed)
                line.unit = catalogue.cell(catcol::Unit, row);
            if (options.em)
                line.capacity = catalogue.cell(catcol::Capacity, row);
            line.price = catalogue.cell(catcol::Price, row);
            if (line.price.isEmpty())
                line.price = QStringLiteral("0,00");
            if (options.dp)
                line.extra = catalogue.cell(catcol::ExtraPrice, row);
            lines.push_back(std::move(line));
        }
        const std::size_t count = lines.size() - first;
        // Only the products of one group are sorted; the heading at first - 1 stays in place. A
        // group with fewer than two products needs no sorting.
        if (!options.sort || count < 2)
            continue;
        // Ascending by price; equal prices keep their order (the neighbour swaps of a bubble sort).
        prices.resize(count);
        order.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            // Prices are compared as numbers through fmt::toNumber. For example, prices 5, 3 and 5
            // give the order 1, 0, 2, and the two fives keep their relative order.
            prices[i] = fmt::toNumber(lines[first + i].price);
            order[i] = int(i);
        }
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return prices[a] < prices[b]; });
        std::vector<PriceLine> sorted;
        sorted.reserve(count);
        for (int i : order)
            sorted.push_back(std::move(lines[first + std::size_t(i)]));
        // The sorted lines are moved back into the same span, right after the group's heading.
        std::move(sorted.begin(), sorted.end(), lines.begin() + std::ptrdiff_t(first));
    }
    return lines;
}

PriceListRenderer::PriceListRenderer(GridSource composition, GridSource catalogue, OptionsSource options,
                                     ParamsSource params)
    : composition_(std::move(composition)), catalogue_(std::move(catalogue)), optionsSource_(std::move(options)),
      paramsSource_(std::move(params)) {}

int PriceListRenderer::contentsPerPage() const {
    // The contents follow the column rule of the product pages: an entry that ends within 4u of
    // the page bottom is the last of its page.
    int n = 0;
    // Entries start at 4u and step by s, and at least one is always counted. With u 50, s 40 and
    // height 1000, y reaches 800 after 15 entries, where 200 < 200 fails, so 15 entries fit. The
    // 100000 cap ends the loop if s is not positive.
    double y = 4 * layout_.u;
    do {
        y += layout_.s;
        ++n;
    } while (4 * layout_.u < layout_.height - y && n < 100000);
    return n;
}

int PriceListRenderer::paginate(const RenderTarget& target) {
    options_ = optionsSource_ ? optionsSource_() : PriceListOptions{};
    params_ = paramsSource_ ? paramsSource_() : PrintParams{};

    Layout& l = layout_;
    l.width = target.pageWidth;
    l.height = target.pageHeight;
    const int R = target.resolution;
    // With a resolution R above zero, u = R*12/72, s = R*(allfsize+1)/72 and g = R*(grfsize+3)/72.
    // At R 600 and allfsize 10, u is 100 and s is about 91.7. Without a resolution, fixed values
    // of 50 and 4.17 per point are used.
    if (R > 0) {
        l.u = R * 12.0 / 72;
        l.s = R * (options_.allfsize + 1) / 72.0;
        l.g = R * (options_.grfsize + 3) / 72.0;
    } else {
        l.u = 50.0;
        l.s = (options_.allfsize + 1) * 4.17;
        l.g = (options_.grfsize + 3) * 4.17;
    }
    l.lm = params_.leftCoefficient() * l.u;
    l.rm = params_.rightCoefficient() * l.u;
    // T is the width between the margins. w0, about T/2.3, is the name's part, and W, a quarter of
    // the rest, is each slot. For T 2300, w0 is 1000 and W is 325. Both are halved for the two
    // columns of a two-column page.
    l.T = l.width - l.lm - l.rm;
    l.w0 = fmt::roundHalfEven(l.T / 2.3);
    l.W = fmt::roundHalfEven((l.T - l.w0) / 4);
    if (options_.two) {
        l.w0 = fmt::halve(l.w0);
        l.W = fmt::halve(l.W);
    }

    // A missing source or grid is replaced by kEmpty, so buildPriceLines always receives two
    // grids.
    static const StringGrid kEmpty(1, 1, 0, 0);
    const StringGrid* composition = composition_ ? composition_() : nullptr;
    const StringGrid* catalogue = catalogue_ ? catalogue_() : nullptr;
    lines_ =
        buildPriceLines(composition ? *composition : kEmpty, catalogue ? *catalogue : kEmpty, options_, &headingLines_);

    contentsPages_ = 0;
    if (options_.contents) {
        const int per = contentsPerPage();
        // Ceiling division of the group count by the entries per page, with at least one page even
        // when there are no groups. For example, 31 groups at 15 per page give 3 pages.
        contentsPages_ = std::max<int>(1, int((headingLines_.size() + std::size_t(per) - 1) / std::size_t(per)));
    }
    // Page 1 is the title page when titpage is set; the contents pages follow, then the product
    // pages.
    firstProductPage_ = 1 + (options_.titpage ? 1 : 0) + contentsPages_;

    // columns_ holds line ranges (first, last, slot 0 left or 1 right), and pageColumns_ holds the
    // index of each product page's first column. With no lines, the single column spans 0 to -1
    // and draws nothing.
    groupPages_.assign(headingLines_.size(), 0);
    columns_.clear();
    pageColumns_.clear();
    int page = firstProductPage_;
    pageColumns_.push_back(0);
    columns_.push_back(Column{0, -1, 0});
    const int n = int(lines_.size());
    std::size_t group = 0;
    double y = top();
    for (int G = 0; G < n; ++G) {
        const PriceLine& line = lines_[std::size_t(G)];
        y += lineHeight(line);
        // A heading records its page number for the contents.
        if (line.heading)
            groupPages_[group++] = page;
        // The last line leaves the loop before the break test, so no empty column follows it.
        if (G == n - 1)
            break;
        // The column ends after a line that leaves 4u or less to the bottom, or before a heading
        // when newpage is set. With two, a left column continues in the right slot of the same
        // page; otherwise a new page begins.
        if (4 * l.u >= l.height - y || (options_.newpage && lines_[std::size_t(G) + 1].heading)) {
            columns_.back().last = G;
            y = top();
            if (options_.two && columns_.back().slot == 0) {
                columns_.push_back(Column{G + 1, -1, 1});
            } else {
                ++page;
                pageColumns_.push_back(int(columns_.size()));
                columns_.push_back(Column{G + 1, -1, 0});
            }
        }
    }
    columns_.back().last = n - 1;
    pageCount_ = page;
    return pageCount_;
}

// Returns the columns from this page's first column up to the next page's first, or to the end for
// the last page; a page outside the product pages gets none.
std::vector<PriceListRenderer::Column> PriceListRenderer::columnsOf(int page) const {
    const int index = page - firstProductPage_;
    if (index < 0 || index >= int(pageColumns_.size()))
        return {};
    const int from = pageColumns_[std::size_t(index)];
    const int to = index + 1 < int(pageColumns_.size()) ? pageColumns_[std::size_t(index) + 1] : int(columns_.size());
    return std::vector<Column>(columns_.begin() + from, columns_.begin() + to);
}

void PriceListRenderer::drawPage(const RenderTarget& target, int page) {
    Canvas& c = target.canvas;
    // The preview is painted white first. A printed page keeps the paper's own background.
    if (target.preview) {
        c.setPen(0xFFFFFF);
        c.setBrush(0xFFFFFF);
        c.rectangle(0, 0, layout_.width, layout_.height);
    }
    c.setPen(0);
    c.setBrush(0xFFFFFF, BrushStyle::Clear);
    if (options_.titpage && page == 1) {
        drawTitle(target);
        return;
    }
    const int firstContents = options_.titpage ? 2 : 1;
    if (page >= firstContents && page < firstContents + contentsPages_) {
        drawContents(target, page - firstContents);
        return;
    }
    drawProducts(target, page);
}

void PriceListRenderer::drawTitle(const RenderTarget& target) {
    Canvas& c = target.canvas;
    const Layout& l = layout_;
    // The frame lies 2u inside the side margins and 5u from the top and the bottom of the page.
    const int left = rnd(l.lm + 2 * l.u);
    const int top = rnd(5 * l.u);
    const int right = rnd(l.width - l.rm - 2 * l.u);
    const int bottom = rnd(l.height - 5 * l.u);
    c.setPen(0);
    c.rectangle(left, top, right, bottom);

    // Every line stays inside the frame, a margin t from its sides; the first organisation line
    // stops short of the date beside it.
    c.setFont(font(target, 12));
    // t, the height of "1" at 12 points, serves both as the margin inside the frame and as the
    // line step. The about lines start at row 1, on the same row as the date.
    int t = c.textHeight(QStringLiteral("1"));
    const QString date = params_.dateText();
    // The date ends a margin t before the frame's right side, and the first about line stops a gap
    // before the date.
    const int dateX = right - t - c.textWidth(date);
    for (int i = 0; i < options_.about.size(); ++i) {
        target.yield();
        const int end = i == 0 ? dateX - gap() : right - t;
        fitTextOut(c, left + t, top + t * (i + 1), end - left - t, options_.about[i]);
    }
    c.textOut(dateX, top + t, date);

    c.setFont(font(target, 14, true));
    t = c.textHeight(QStringLiteral("1"));
    const int m = int(options_.theme.size());
    const int width = right - left - 2 * t;
    for (int i = 0; i < m; ++i) {
        target.yield();
        const QString& text = options_.theme[i];
        // The theme block is centred on the frame's middle. With m 3, t 60, top 250 and bottom
        // 1750, the lines fall at 910, 970 and 1030. A line that fits is centred by hand; a longer
        // one is fitted and centred by fitTextOut.
        const int y = top + halve(bottom - top) + t * i - halve(qint64(m) * t);
        if (c.textWidth(text) <= width)
            c.textOut(left + halve(right - left - c.textWidth(text)), y, text);
        else
            fitTextOut(c, left + t, y, width, text, TextAlign::Center);
    }
}

void PriceListRenderer::drawContents(const RenderTarget& target, int index) {
    Canvas& c = target.canvas;
    const Layout& l = layout_;
    const int left = rnd(l.lm);
    const int right = l.width - rnd(l.rm);
    c.setFont(font(target, 10, true));
    const QString heading = QStringLiteral("Содержание");
    c.textOut(left + halve(right - left - c.textWidth(heading)), rnd(3 * l.u), heading);

    const FontSpec entryFont = font(target, options_.allfsize);
    c.setFont(entryFont);
    const int per = contentsPerPage();
    // Each contents page shows up to per entries; page index starts at entry index*per.
    const int from = index * per;
    const int to = std::min<int>(int(headingLines_.size()), from + per);
    const int dotWidth = std::max(1, c.textWidth(QStringLiteral(".")));
    double y = 4 * l.u;
    for (int gi = from; gi < to; ++gi) {
        target.yield();
        const QString& name = lines_[std::size_t(headingLines_[std::size_t(gi)])].name;
        const QString number = QString::number(groupPages_[std::size_t(gi)]);
        const int numberX = right - c.textWidth(number);
        // The leader of dots stops a gap before the page number; a name too long for the line
        // is drawn smaller, or cut, before it.
        const int limit = numberX - gap();
        const int top = rnd(y);
        // The name may take all the room up to limit; fitText reports the width it actually uses
        // and whether it had to cut or shrink it.
        FittedText fitted = fitText(c, name, entryFont, std::max(0, limit - left));
        c.setFont(entryFont);
        const int nameEnd = left + fitted.width;
        // The dot count is estimated from the width of one dot, then trimmed while the measured
        // text still passes limit.
        QString dots(std::max(0, (limit - nameEnd) / dotWidth), QLatin1Char('.'));
        // A name that fits unchanged is drawn together with its dots as one string. A shrunk or
        // cut name is drawn on its own, and the dots follow from nameEnd in the entry font.
        if (!fitted.cut && fitted.font == entryFont) {
            while (!dots.isEmpty() && left + c.textWidth(name + dots) > limit)
                dots.chop(1);
            c.textOut(left, top, name + dots);
        } else {
            drawFitted(c, fitted, left, top, fitted.width);
            c.setFont(entryFont);
            while (!dots.isEmpty() && nameEnd + c.textWidth(dots) > limit)
                dots.chop(1);
            if (!dots.isEmpty())
                c.textOut(nameEnd, top, dots);
        }
        c.textOut(numberX, top, number);
        y += l.s;
    }
}

void PriceListRenderer::productFont(const RenderTarget& target, bool bold) {
    target.canvas.setFont(font(target, options_.allfsize, bold));
}

// Slot k spans x0+w0+(k-1)W to x0+w0+kW. For x0 100, w0 1000 and W 325, price slot 3 runs from
// 1750 to 2075, less u on the right. Moving left from the price, capacity and then unit each end a
// gap before the next box drawn, and the name ends a gap before the leftmost of them.
PriceListRenderer::Boxes PriceListRenderer::boxes(double x0) const {
    const Layout& l = layout_;
    const Slots s = slotsFor(options_);
    const auto leftOf = [&](int slot) { return rnd(x0 + l.w0 + (slot - 1) * l.W); };
    const auto rightOf = [&](int slot) { return rnd(x0 + l.w0 + slot * l.W); };
    const int g = gap();
    Boxes b;
    b.priceLeft = leftOf(s.price);
    b.priceRight = rightOf(s.price) - rnd(l.u);
    if (options_.dp) {
        b.extraLeft = leftOf(s.extra) + g;
        b.extraRight = rightOf(s.extra);
    }
    int next = b.priceLeft;
    if (options_.em) {
        b.capacityLeft = leftOf(s.capacity);
        b.capacityRight = next - g;
        next = b.capacityLeft;
    }
    if (options_.ed) {
        b.unitLeft = leftOf(s.unit);
        b.unitRight = next - g;
        next = b.unitLeft;
    }
    b.nameLeft = rnd(x0);
    b.nameRight = next - g;
    // The slots between the last drawn column and the price are empty: a wide price may take them.
    b.priceRoomLeft = options_.em ? b.priceLeft : options_.ed ? rightOf(s.unit) : rnd(x0 + l.w0);
    return b;
}

int PriceListRenderer::placePrice(Canvas& c, Boxes& b, const QString& text) const {
    const int width = c.textWidth(text);
    // The price is right-aligned in its box but never starts left of priceRoomLeft. For example,
    // with priceRight 2025, a width of 400 and priceRoomLeft 1750, x is 1750. The box before the
    // price is then shortened to end a gap before x.
    const int x = std::max(b.priceRoomLeft, b.priceRight - width);
    // The column before the price ends a gap before it.
    int& before = options_.em ? b.capacityRight : options_.ed ? b.unitRight : b.nameRight;
    before = std::min(before, x - gap());
    return x;
}

void PriceListRenderer::drawProducts(const RenderTarget& target, int page) {
    Canvas& c = target.canvas;
    const Layout& l = layout_;
    c.setFont(font(target, 8));
    // The page number, "- n -" at 8 points, starts at the middle of the page rather than being
    // centred on it.
    const QString number = QStringLiteral("- ") + QString::number(page) + QStringLiteral(" -");
    const int numberX = halve(l.width);
    c.textOut(numberX, rnd(l.u), number);
    const int right = l.width - rnd(l.rm);
    // The captions end at the right margin; the top one starts no nearer than a gap after the
    // page number, the bottom one at the left margin.
    if (options_.upRow) {
        const int from = numberX + c.textWidth(number) + gap();
        fitTextOut(c, from, rnd(l.u), right - from, options_.upRowText, TextAlign::Right);
    }
    if (options_.downRow)
        fitTextOut(c, rnd(l.lm), l.height - rnd(2 * l.u), right - rnd(l.lm), options_.downRowText, TextAlign::Right);
    for (const Column& column : columnsOf(page))
        drawColumn(target, column);
}

void PriceListRenderer::drawHeadings(const RenderTarget& target, double x0) {
    Canvas& c = target.canvas;
    const Layout& l = layout_;
    Boxes b = boxes(x0);
    const int y = rnd(3 * l.u);
    c.setFont(font(target, 8, true, false, true));
    // The price caption is placed first, so that the other captions' boxes leave room for it.
    placePrice(c, b, options_.prname);
    fitTextOut(c, b.nameLeft, y, b.nameRight - b.nameLeft, QStringLiteral("Наименование"));
    if (options_.ed)
        fitTextOut(c, b.unitLeft, y, b.unitRight - b.unitLeft, options_.edname);
    if (options_.em)
        fitTextOut(c, b.capacityLeft, y, b.capacityRight - b.capacityLeft, options_.emname);
    fitTextOut(c, b.priceRoomLeft, y, b.priceRight - b.priceRoomLeft, options_.prname, TextAlign::Right);
    if (options_.dp)
        fitTextOut(c, b.extraLeft, y, b.extraRight - b.extraLeft, options_.dpname, TextAlign::Right);
}

void PriceListRenderer::drawColumn(const RenderTarget& target, const Column& column) {
    Canvas& c = target.canvas;
    const Layout& l = layout_;
    // The right column starts halfway across the width between the margins.
    const double x0 = column.slot == 0 ? l.lm : l.lm + l.T / 2;
    const Boxes columnBoxes = boxes(x0);
    int bandRight = l.width - rnd(l.rm);
    if (options_.two)
        bandRight = column.slot == 0 ? rnd(l.lm + l.T / 2 - l.u) : l.width - rnd(l.rm + l.u);

    // Lines start at 3u, or at 4u below the captions when fieldn is set.
    double y = 3 * l.u;
    if (options_.fieldn) {
        drawHeadings(target, x0);
        y = 4 * l.u;
    }
    productFont(target);
    for (int G = column.first; G <= column.last; ++G) {
        target.yield();
        const PriceLine& line = lines_[std::size_t(G)];
        const double top = y;
        y += lineHeight(line);
        if (line.heading) {
            c.setBrush(options_.grcolor);
            // The band fills the heading line's full height, from top to y.
            c.fillRect(rnd(x0), rnd(top), bandRight, rnd(y));
            // The name on the band's colour, drawn without a background of its own.
            c.setBrush(options_.grcolor, BrushStyle::Clear);
            const FontSpec headingFont =
                font(target, options_.grfsize, options_.grfBold, options_.grfItal, options_.grfLine, options_.grfcolof);
            const FittedText name =
                fitText(c, line.name, headingFont, bandRight - gap() - rnd(x0), std::max(1, rnd(y) - rnd(top)));
            drawFitted(c, name, rnd(x0), rnd(top), name.width);
            c.setBrush(0xFFFFFF, BrushStyle::Clear);
            productFont(target);
            continue;
        }
        // Every value keeps to its column, a gap short of the next: a long name is drawn smaller
        // or cut, a price is drawn whole.
        const int ty = rnd(top);
        // A fresh copy of the column's boxes is taken for each line, because placePrice narrows
        // them to suit this line's price.
        Boxes b = columnBoxes;
        // With morePrice, the price is measured and drawn in bold.
        if (options_.morePrice)
            productFont(target, true);
        const int priceX = placePrice(c, b, line.price);
        const FontSpec priceFont = c.font();
        productFont(target);
        fitTextOut(c, b.nameLeft, ty, b.nameRight - b.nameLeft, line.name);
        if (options_.ed)
            fitTextOut(c, b.unitLeft, ty, b.unitRight - b.unitLeft, line.unit);
        if (options_.em)
            fitTextOut(c, b.capacityLeft, ty, b.capacityRight - b.capacityLeft, line.capacity);
        c.setFont(priceFont);
        // A price that fits between priceX and priceRight is right-aligned there. A wider one is
        // shrunk whole by fitWhole and centred vertically on the height of the full-size text.
        if (c.textWidth(line.price) <= b.priceRight - priceX) {
            c.textOut(b.priceRight - c.textWidth(line.price), ty, line.price);
        } else {
            const FittedText price = fitWhole(c, line.price, priceFont, b.priceRight - priceX);
            const int full = c.textHeight(line.price);
            drawFitted(c, price, priceX, ty + std::max(0, (full - price.height()) / 2), b.priceRight - priceX,
                       TextAlign::Right);
        }
        productFont(target);
        if (options_.dp)
            fitTextOut(c, b.extraLeft, ty, b.extraRight - b.extraLeft, line.extra, TextAlign::Right);
    }
}

void PriceListRenderer::print(PrintJob& job, const PageSelection& selection, const std::function<void()>& started) {
    // PrintError and NoPagesError are caught before Error, so they pass through as they are. Any
    // other Error aborts the job and comes out as a PrintError with the same text.
    try {
        Renderer::print(job, selection, started);
    } catch (const PrintError&) {
        throw;
    } catch (const NoPagesError&) {
        throw;
    } catch (const Error& e) {
        job.abort();
        throw PrintError(e.text());
    }
}

} // namespace torgal
