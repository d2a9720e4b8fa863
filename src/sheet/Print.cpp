/*
 * Lays out and draws the stock sheet's pages on a RenderTarget. paginate() must run before
 * drawPage(), and again whenever the target changes. It re-reads the settings, derives the line
 * unit and margins, splits the table width over the printed columns in proportion to their screen
 * widths, and records the first grid row of each page. drawPage() uses those members to draw the
 * header, the two-level heading, the product rows and, on the last page, the totals. Grid row 0 is
 * never printed.
 */
#include "sheet/Print.h"

#include "data/decimal.h"
#include "data/settings.h"
#include "print/print_params.h"
#include "print/text_fit.h"
#include "sheet/sheet_report.h"
#include "sheet/sheet_table.h"

#include <algorithm>

namespace torgal {

using namespace sheet;

namespace {

constexpr WinColor kBlack = 0x000000;
constexpr WinColor kWhite = 0xFFFFFF;
// The line unit on the preview when the printer cannot be queried.
constexpr int kFallbackLineUnit = 38;
// Columns not printed at the right end of the grid: the code and the two posted quantities.
constexpr int kHiddenTail = 3;

// One heading group: a title spanning its quantity column and the sum column to its right.
struct Group {
    int quantity; // its sum column is quantity + 1
    const char16_t* title;
};

// In heading order. drawHeading picks each group's title offset by its position here, so its
// offsets array must keep the same length and order.
constexpr Group kGroups[] = {
    {ColOpeningQty, u"На начало дня"}, {ColIncomingQty, u"Приход"},   {ColOutgoingQty, u"Расход"},
    {ColSoldQty, u"Реализация"},       {ColRemainderQty, u"Остаток"},
};

// Halving an integer toward zero, as every renderer does.
constexpr int halve(int v) { return static_cast<int>(fmt::halve(v)); }

// Only these two exact spellings count as zero; any other form of zero is still printed.
bool isZeroText(const QString& text) { return text == u"0" || text == u"0,00"; }

} // namespace

SheetPrintSettings sheetPrintSettings(const PrintParams& params, const Locations& locations) {
    SheetPrintSettings s;
    s.left = params.leftCoefficient();
    s.right = params.rightCoefficient();
    const IniFile ini = settings::fileFor(locations, settings::printer::Nulls);
    s.printZeros = settings::read(ini, settings::printer::Nulls);
    return s;
}

SheetRenderer::SheetRenderer(const TReportRead1& report, SheetMode mode, Settings settings)
    : report_(report), mode_(mode), settings_(std::move(settings)) {}

// Which columns carry text in each mode. The other columns still get their empty ruled cell in
// drawPage.
bool SheetRenderer::filled(int col) const {
    switch (mode_) {
    case SheetMode::Table:
        return true;
    case SheetMode::TransitionWaybill:
        return col == ColName || col == ColPrice;
    case SheetMode::TransferRegister:
        return col == ColName || col == ColOpeningQty || col == ColOpeningSum || col == ColPrice;
    }
    return false;
}

int SheetRenderer::paginate(const RenderTarget& t) {
    // With no settings callback, the defaults apply: margins 4 and 1, zeros printed.
    current_ = settings_ ? settings_() : SheetPrintSettings{};
    // Example: R = 600 gives 600·9/72 = 75; R = 300 gives 37.5, which rounds half to even to 38.
    h_ = t.resolution > 0 ? static_cast<int>(fmt::roundHalfEven(static_cast<long double>(t.resolution) * 9 / 72))
                          : kFallbackLineUnit;
    // A left coefficient of 4 at h = 75 starts the table at 6·75 = 450, leaving 2h for the
    // row-number column.
    lm_ = (current_.left + 2) * h_;
    rm_ = current_.right * h_;

    const StringGrid& grid = report_.grid;
    // At least one column is printed, even when the grid has no more columns than the hidden tail.
    const int printed = std::max(grid.colCount() - kHiddenTail, 1);
    long double screenSum = 0;
    for (int col = 0; col < printed; ++col)
        screenSum += std::max(grid.colWidth(col), 0);
    const long double span = t.pageWidth - lm_ - rm_;
    x_.assign(static_cast<size_t>(printed), 0);
    w_.assign(static_cast<size_t>(printed), 0);
    int x = lm_;
    for (int col = 0; col < printed; ++col) {
        // Columns that all have no width on screen share the table equally.
        const long double screen = screenSum > 0 ? std::max(grid.colWidth(col), 0) : 1;
        const long double sum = screenSum > 0 ? screenSum : printed;
        x_[col] = x;
        // Each width is rounded on its own, so together they can miss the span by up to half a
        // pixel per column. x advances by the rounded widths, so columns never overlap.
        w_[col] = static_cast<int>(fmt::roundHalfEven(screen * span / sum));
        x += w_[col];
    }

    // Page 1 starts at row 1.
    firstRows_.assign(1, 1);
    const int last = grid.rowCount() - 1;
    // Rows start below the header and heading, which take 7h.
    int y = 7 * h_;
    for (int row = 1; row <= last; ++row) {
        y += h_;
        // No page break is tested after the last row, so no empty page is opened and the totals
        // stay with the last product.
        if (row == last)
            break;
        // A page breaks once less than 2h is left below the row just placed. Example: height 6600
        // and h = 75: the 80th row ends at 525 + 6000 = 6525, leaving 75 < 150, so 80 rows fill a
        // page.
        if (t.pageHeight - y < 2 * h_) {
            firstRows_.push_back(row + 1);
            y = 7 * h_;
        }
    }
    // Always at least 1, even for a grid with no product rows.
    return static_cast<int>(firstRows_.size());
}

void SheetRenderer::setFont(const RenderTarget& t, Canvas& c, int points, bool bold) {
    FontSpec f;
    f.face = QStringLiteral("Arial Cyr");
    f.points = t.points(points);
    f.bold = bold;
    f.color = kBlack;
    c.setFont(f);
}

void SheetRenderer::drawHeader(const RenderTarget& t, Canvas& c, int page) {
    const int h = h_;
    const int left = lm_ - 2 * h;
    const int right = t.pageWidth - rm_;
    setFont(t, c, 8, t.preview);
    // The page number starts at the middle of the page, one line unit from the top, and is bold
    // only in the preview.
    c.textOut(halve(t.pageWidth), h, QStringLiteral("- %1 -").arg(page));

    // The base name shares its height with the page number: it keeps to the left half.
    setFont(t, c, 8, true);
    fitTextOut(c, left, 2 * h - halve(h), halve(t.pageWidth) - h - left, report_.header.baseName);

    // The title keeps its place and size; the seller's name takes what the line has left.
    setFont(t, c, 10, true);
    // Indexed by mode_, so the order must follow SheetMode's values 0, 1, 2.
    static const char16_t* const titles[] = {u"Отчет за ", u"Переходная накладная от ", u"Передаточный реестр за "};
    const QString title = QString::fromUtf16(titles[static_cast<int>(mode_)]) + report_.header.date +
                          QStringLiteral(", ") + report_.header.day;
    const FittedText drawn = fitTextOut(c, left, 2 * h + halve(h), right - left, title);
    // The seller takes whatever width the title leaves as actually drawn, after a gap of h.
    // Nothing is drawn when the title fills the line.
    const int sellerLeft = left + drawn.width + h;
    if (sellerLeft < right)
        fitTextOut(c, sellerLeft, 2 * h + halve(h), right - sellerLeft,
                   QStringLiteral("По торгалю: ") + report_.header.seller, TextAlign::Right);
}

// The heading runs from 4h to 7h, with group titles above middle and the quantity and sum captions
// below it. With h = 75: middle = 525 − 112 = 413, titleY = 413 − 87 = 326, subY = 525 − 87 = 438.
void SheetRenderer::drawHeading(const RenderTarget& t, Canvas& c) {
    const int h = h_;
    const int top = 4 * h;
    const int bottom = 7 * h;
    const int middle = bottom - halve(3 * h);
    const int titleY = middle - static_cast<int>(fmt::truncate(7.0L * h / 6));
    const int subY = bottom - static_cast<int>(fmt::truncate(7.0L * h / 6));

    setFont(t, c, 8, false);
    c.rectangle(lm_ - 2 * h, top, lm_, bottom);
    fitTextOut(c, lm_ - 2 * h + halve(h), top + halve(h), halve(3 * h) - 2, QStringLiteral("№"));
    fitTextOut(c, lm_ - 2 * h + halve(h), bottom - h, halve(3 * h) - 2, QStringLiteral("п/п"));

    auto centred = [&](int col, int y, const QString& text) {
        fitTextOut(c, x_[col] + 1, y, w_[col] - 2, text, TextAlign::Center);
    };
    setFont(t, c, 8, true);
    for (const auto& [col, text] : {std::pair{ColName, u"Наименование"}, std::pair{ColPrice, u"Цена"}}) {
        // Columns past the printed ones have no entry in x_ or w_, so they are skipped.
        if (col >= static_cast<int>(x_.size()))
            continue;
        c.rectangle(x_[col], top, x_[col] + w_[col], bottom);
        centred(col, bottom - 2 * h, QString::fromUtf16(text));
    }

    for (const Group& g : kGroups) {
        const int q = g.quantity;
        const int s = q + 1;
        // A group is drawn only when its sum column is printed too.
        if (s >= static_cast<int>(x_.size()))
            continue;
        const int offsets[] = {h / 4, halve(3 * h), h, halve(h), h};
        // &g − kGroups is the group's index in kGroups.
        const int offset = offsets[&g - kGroups];
        setFont(t, c, 8, true);
        c.rectangle(x_[q], top, x_[s] + w_[s], middle);
        const int titleX = x_[q] + offset;
        fitTextOut(c, titleX, titleY, x_[s] + w_[s] - 1 - titleX, QString::fromUtf16(g.title));
        setFont(t, c, 8, false);
        c.rectangle(x_[q], middle, x_[q] + w_[q], bottom);
        centred(q, subY, QStringLiteral("кол."));
        c.rectangle(x_[s], middle, x_[s] + w_[s], bottom);
        centred(s, subY, QStringLiteral("сумма"));
    }
}

// page counts from 1 and must not exceed what the last paginate returned; at() throws otherwise.
void SheetRenderer::drawPage(const RenderTarget& t, int page) {
    Canvas& c = t.canvas;
    const int h = h_;
    c.setPen(kBlack);
    if (t.preview) {
        c.setBrush(kWhite);
        // In the preview the page is first painted white, reaching 5 pixels past its size.
        c.rectangle(1, 1, t.pageWidth + 5, t.pageHeight + 5);
    }
    // Texts and frames without a fill: a text's cell never wipes a ruled line under it, and a
    // frame never hides a text drawn before it.
    c.setBrush(kWhite, BrushStyle::Clear);

    drawHeader(t, c, page);
    drawHeading(t, c);

    const StringGrid& grid = report_.grid;
    const int last = grid.rowCount() - 1;
    const int first = firstRows_.at(static_cast<size_t>(page - 1));
    // Example: firstRows {1, 81} with last = 100 makes page 1 draw rows 1–80 and page 2 rows
    // 81–100.
    const int end = page < static_cast<int>(firstRows_.size()) ? firstRows_[static_cast<size_t>(page)] - 1 : last;
    const int printed = static_cast<int>(x_.size());

    // The room a text leaves free next to a column line it does not start from, so that values
    // of neighbouring cells never touch.
    const int inset = std::max(2, h / 4);
    setFont(t, c, 8, false);
    int y = 7 * h;
    for (int row = first; row <= end; ++row) {
        // Called once per row, before that row is drawn.
        t.yield();
        const int top = y;
        y += h;
        // The row number's cell, in the 2h column left of the table.
        c.rectangle(lm_ - 2 * h, top, lm_, y);
        fitWholeOut(c, lm_ - 2 * h + 2, top + 1, 2 * h - 2 - inset, QString::number(row), TextAlign::Left);
        for (int col = 0; col < printed; ++col) {
            const int right = x_[col] + w_[col];
            c.rectangle(x_[col], top, right, y);
            if (!filled(col))
                continue;
            const QString text = grid.cell(col, row);
            if (col == ColName) {
                // A long name is drawn smaller, then cut with "…", inside its own column.
                fitTextOut(c, x_[col] + 2, top + 1, w_[col] - 2 - inset, text);
                continue;
            }
            // Zero suppression applies only to the non-name cells.
            if (!current_.printZeros && isZeroText(text))
                continue;
            // Numbers are printed whole: smaller, as far as needed, rather than cut.
            fitWholeOut(c, x_[col] + inset, top + 1, w_[col] - inset - 1, text);
        }
    }

    // Totals appear only on the last page, and not at all when there are no product rows.
    if (end != last || last < 1)
        return;
    // The totals line sits 1.5h below the last row.
    y += halve(3 * h);
    setFont(t, c, 8, true);
    // The label keeps to the first column; a grid with one printed column uses that column's right
    // edge.
    const int labelRight = printed > 1 ? x_[1] : lm_ + w_[0];
    fitTextOut(c, lm_ + h, y - h, labelRight - inset - lm_ - h, QStringLiteral("Итого:"));
    // The waybill and the register print the label only, without sums.
    if (mode_ != SheetMode::Table)
        return;
    const SheetTotals& totals = report_.totals;
    const std::pair<int, const QString*> sums[] = {{ColOpeningSum, &totals.opening},
                                                   {ColIncomingSum, &totals.incoming},
                                                   {ColOutgoingSum, &totals.outgoing},
                                                   {ColSoldSum, &totals.sold},
                                                   {ColRemainderSum, &totals.remainder}};
    for (const auto& [col, text] : sums) {
        if (col >= printed)
            continue;
        fitWholeOut(c, x_[col] + inset, y - h, w_[col] - inset, *text);
    }
}

} // namespace torgal
