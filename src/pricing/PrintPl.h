#pragma once
// The price list (report kind 7): an optional title page, optional contents pages, then the
// product pages, where every group of the composition is a coloured heading band followed by its
// products with unit, capacity, price and extra price from the catalogue's working copy.
// Window-free: it draws on a Canvas and reads the composition and catalogue grids it is given.

#include "data/string_grid.h"
#include "pricing/plist_options.h"
#include "print/dispatcher.h"

#include <QString>

#include <functional>
#include <vector>

namespace torgal {

// One line of the price list: a group heading (only the name) or a product.
struct PriceLine {
    QString name, unit, capacity, price, extra;
    bool heading = false;
};

// Builds the line list: per composition column a heading line, then each product found in the
// catalogue (first row with that exact name; others are left out) as "Naim1 Naim2" with the
// columns the options switch on and the price ("0,00" when empty). With `sort` each group's
// products are in ascending price order, equal prices keeping their order (ConversionError for a
// price that is no number). `headings` receives the index of every group's heading line.
std::vector<PriceLine> buildPriceLines(const StringGrid& composition, const StringGrid& catalogue,
                                       const PriceListOptions& options, std::vector<int>* headings = nullptr);

class PriceListRenderer final : public Renderer {
public:
    using OptionsSource = std::function<PriceListOptions()>;
    using ParamsSource = std::function<PrintParams()>;
    using GridSource = std::function<const StringGrid*()>;

    // The options and print parameters are read at every pagination; a grid source giving null
    // counts as an empty grid.
    PriceListRenderer(GridSource composition, GridSource catalogue, OptionsSource options, ParamsSource params);

    int paginate(const RenderTarget& target) override;
    void drawPage(const RenderTarget& target, int page) override;
    // A failure of the list itself (a price that is no number) ends the job like a printer's.
    void print(PrintJob& job, const PageSelection& selection, const std::function<void()>& started = {}) override;

    // What the last pagination found, for the contents and for tests.
    struct Column {
        int first = 0; // line index of its first line
        int last = 0;  // and of its last
        int slot = 0;  // 0: the first (or only) column of the page, 1: the second
    };
    int pageCount() const { return pageCount_; }
    int firstProductPage() const { return firstProductPage_; }
    int contentsPages() const { return contentsPages_; }
    const std::vector<PriceLine>& lines() const { return lines_; }
    // The page of every group's heading.
    const std::vector<int>& groupPages() const { return groupPages_; }
    // The columns of product page `page`.
    std::vector<Column> columnsOf(int page) const;

private:
    struct Layout {
        double u = 0, s = 0, g = 0, lm = 0, rm = 0, T = 0;
        qint64 w0 = 0, W = 0;
        int width = 0, height = 0;
    };

    // The room of each value of a product line in a column starting at x0: from its left edge to
    // a gap before the next value's column (the price and the extra price right-aligned).
    struct Boxes {
        int nameLeft = 0, nameRight = 0;
        int unitLeft = 0, unitRight = 0;
        int capacityLeft = 0, capacityRight = 0;
        int priceLeft = 0, priceRight = 0;
        int priceRoomLeft = 0; // how far left a wide price may reach over empty slots
        int extraLeft = 0, extraRight = 0;
    };
    Boxes boxes(double x0) const;
    // Where a price (or its heading) of the canvas's font starts, right-aligned at the price
    // position: over the empty slots before it when it is wide; the value before it is then
    // shortened to end a gap earlier.
    int placePrice(Canvas& c, Boxes& b, const QString& text) const;
    // The space kept between neighbouring values: a quarter of the 12-point step.
    int gap() const { return static_cast<int>(layout_.u / 4); }

    double lineHeight(const PriceLine& line) const { return line.heading ? layout_.g : layout_.s; }
    double top() const { return (options_.fieldn ? 4 : 3) * layout_.u; }
    void drawTitle(const RenderTarget& target);
    void drawContents(const RenderTarget& target, int index);
    void drawProducts(const RenderTarget& target, int page);
    void drawColumn(const RenderTarget& target, const Column& column);
    void drawHeadings(const RenderTarget& target, double x0);
    void productFont(const RenderTarget& target, bool bold = false);
    int contentsPerPage() const;

    GridSource composition_, catalogue_;
    OptionsSource optionsSource_;
    ParamsSource paramsSource_;

    PriceListOptions options_;
    PrintParams params_;
    Layout layout_;
    std::vector<PriceLine> lines_;
    std::vector<int> headingLines_;
    std::vector<int> groupPages_;
    std::vector<Column> columns_;
    std::vector<int> pageColumns_; // per product page, its first entry in columns_
    int pageCount_ = 0;
    int firstProductPage_ = 1;
    int contentsPages_ = 0;
};

// The price list as the dispatcher sees it: no snapshot (the renderer reads the live grids).
class PriceListDocument final : public ReportDocument {
public:
    explicit PriceListDocument(PriceListRenderer::GridSource composition, PriceListRenderer::GridSource catalogue,
                               PriceListRenderer::OptionsSource options, PriceListRenderer::ParamsSource params)
        : renderer_(std::move(composition), std::move(catalogue), std::move(options), std::move(params)) {}
    Renderer& renderer() override { return renderer_; }
    PriceListRenderer& priceList() { return renderer_; }

private:
    PriceListRenderer renderer_;
};

} // namespace torgal
