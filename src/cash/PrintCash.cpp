/*
 * Lays out and draws the cash report's pages through the Renderer interface. paginate() walks the
 * combined row index, adding the row, heading and total heights that drawPage uses, and records
 * each page's first index in starts_. drawPage() builds a fresh Layout from the current params and
 * report and draws only the rows from its page's start up to the next page's start. paginate must
 * therefore run before drawPage, and again whenever the report changes. Layout bundles the units,
 * the column edges and the drawing helpers; every text goes through the fitting helpers so that it
 * stays within its cell.
 */
#include "cash/PrintCash.h"

#include "cash/debts.h"
#include "data/decimal.h"
#include "print/text_fit.h"

#include <algorithm>
#include <array>

namespace torgal {

namespace {

constexpr int kBodyPoints = 8;
constexpr int kTitlePoints = 10;
// Only the first six debt-grid columns are printed, whatever the grid holds; widthsOf needs at
// least this many widths before it uses the grid's own.
constexpr int kDebtColumnsDrawn = 6;

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int rounded(long double v) { return static_cast<int>(fmt::roundHalfEven(v)); }

// Column edges of a table: from `left` to `right`, each column as wide as its share of the copy
// grid's widths.
std::vector<int> columnEdges(const std::vector<int>& widths, int left, int right) {
    // Example: widths {80, 440} over left 100 and right 620 give sum 520, so the edges are 100,
    // 180 and 620. Each width is rounded on its own, so the last edge can be off from `right` by
    // the accumulated rounding. A zero sum puts every edge at `left`.
    long double sum = 0;
    for (int w : widths)
        sum += w;
    std::vector<int> edges{left};
    int x = left;
    for (int w : widths) {
        x += sum > 0 ? rounded(static_cast<long double>(w) * (right - left) / sum) : 0;
        edges.push_back(x);
    }
    return edges;
}

std::vector<int> widthsOf(const StringGrid& grid, int count, std::initializer_list<int> fallback) {
    std::vector<int> w;
    // The fallback widths are used when the grid has too few columns or any of the first `count`
    // widths is not positive; the loop stops at the first bad width.
    bool usable = grid.colCount() >= count;
    for (int c = 0; c < count && usable; ++c) {
        w.push_back(grid.colWidth(c));
        usable = w.back() > 0;
    }
    return usable ? w : std::vector<int>(fallback);
}

} // namespace

PrintCash::PrintCash(const TReadReportCash& report, std::function<PrintParams()> params, bool withDebts)
    : report_(report), params_(std::move(params)), withDebts_(withDebts) {}

// Example: at R = 600, U12 = 100, U9 = 75 and u = 6; a left coefficient of 1 then gives ML = 75·3
// = 225. A resolution that is not positive gives the same fixed values as the Units initialisers.
PrintCash::Units PrintCash::units(const RenderTarget& target, const PrintParams& params) {
    Units n;
    const int r = target.resolution;
    if (r > 0) {
        n.u12 = rounded(static_cast<long double>(r) * 12 / 72);
        n.u9 = rounded(static_cast<long double>(r) * 9 / 72);
        n.u = rounded(static_cast<long double>(r) / 100);
    } else {
        n.u12 = 50;
        n.u9 = 38;
        n.u = 3;
    }
    n.ml = n.u9 * (params.leftCoefficient() + 2);
    n.mr = n.u9 * params.rightCoefficient();
    return n;
}

// Everything one page needs: units, edges and the canvas helpers.
struct PrintCash::Layout {
    const RenderTarget& t;
    Canvas& c;
    const TReadReportCash& r;
    Units n;
    int w, h, x0, d;
    int pad;                     // the room a text keeps from the lines of its cell
    std::vector<int> paid, debt; // column edges from ML
    int lastPaid, firstDebt;     // P − 1 and P

    Layout(const RenderTarget& target, const TReadReportCash& report, const PrintParams& params)
        : t(target), c(target.canvas), r(report), n(units(target, params)), w(target.pageWidth), h(target.pageHeight) {
        // The number column lies in the left margin, from x0 to ML. d is the figures block's
        // divider: the middle of the printable width, moved left by 2·U12 + 4·u.
        x0 = n.ml - 2 * n.u12;
        d = n.ml + (w - n.ml - n.mr) / 2 - 2 * n.u12 - 4 * n.u;
        pad = std::max(2, n.u12 / 4);
        paid = columnEdges(widthsOf(r.paidOut, 2, {80, 440}), n.ml, w - n.mr);
        debt = columnEdges(widthsOf(r.debts, kDebtColumnsDrawn, {55, 55, 55, 55, 225, 55}), n.ml, w - n.mr);
        // rowCount counts header row 0. A grid of four rows (header plus three) gives firstDebt 4
        // and lastPaid 3. An empty grid still gives firstDebt 1 and lastPaid 0, which means no
        // paid rows.
        firstDebt = std::max(1, r.paidOut.rowCount());
        lastPaid = firstDebt - 1;
    }

    void font(int points, bool bold) {
        FontSpec f;
        f.points = t.points(points);
        f.bold = bold;
        c.setFont(f);
    }
    static int edge(const std::vector<int>& edges, int i) { return edges[static_cast<size_t>(i)]; }
    void text(int x, int y, const QString& s) { c.textOut(x, y, s); }
    void right(int edge, int y, const QString& s) { c.textOut(edge - c.textWidth(s), y, s); }
    // A text in [left, right): drawn smaller, then cut with "…", when it does not fit.
    FittedText fitLeft(int left, int right, int y, const QString& s) { return fitTextOut(c, left, y, right - left, s); }
    // An amount (or a text ending in one) in [left, right): drawn smaller as far as needed, never cut.
    FittedText fitRight(int left, int right, int y, const QString& s) {
        return fitWholeOut(c, left, y, right - left, s, TextAlign::Right);
    }
    void line(int x1, int y1, int x2, int y2) {
        c.moveTo(x1, y1);
        c.lineTo(x2, y2);
    }
    void frame(int left, int top, int right, int bottom) { c.rectangle(left, top, right, bottom); }

    // The cells of one table line: the number cell from X0, then the columns.
    void cells(const std::vector<int>& edges, int top, int bottom) {
        std::vector<int> xs{x0};
        xs.insert(xs.end(), edges.begin(), edges.end());
        // In preview each cell draws its left and top sides, and only the last cell adds its right
        // side, so neighbouring cells share lines and no bottom side is drawn. On paper each cell
        // is framed as a rectangle one unit wider and taller.
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            const int left = xs[i], rightEdge = xs[i + 1];
            if (t.preview) {
                line(left, bottom, left, top);
                c.lineTo(rightEdge, top);
                if (i + 2 == xs.size())
                    c.lineTo(rightEdge, bottom);
            } else {
                frame(left, top, rightEdge + 1, bottom + 1);
            }
        }
    }

    void heading(int page, const QString& seller) {
        // The page number is regular in preview and bold on paper.
        font(kBodyPoints, !t.preview);
        text(w / 2, n.u12, QStringLiteral("- %1 -").arg(page));
        // The base name shares its height with the page number: it keeps to the left half.
        font(kBodyPoints, true);
        fitLeft(x0, w / 2 - n.u12, 2 * n.u12 - n.u12 / 2, r.baseName);
        // The title keeps its place and size; the seller's name takes what the line has left.
        font(kTitlePoints, true);
        const int y = 2 * n.u12 + n.u12 / 2;
        const FittedText title =
            fitLeft(x0, w - n.mr, y, QStringLiteral("Отчет (касса) за ") + r.date + QStringLiteral(", ") + r.day);
        // The seller's text is right-aligned in whatever the title leaves, after a gap of one U12.
        // It is skipped when the title already reaches the right margin.
        const int sellerLeft = x0 + title.width + n.u12;
        if (sellerLeft < w - n.mr)
            fitTextOut(c, sellerLeft, y, w - n.mr - sellerLeft, QStringLiteral("По торгалю: ") + seller,
                       TextAlign::Right);
    }

    const QString& slot(int i) const { return r.slotTexts[static_cast<size_t>(i)]; }

    void figures() {
        const int u12 = n.u12;
        line(x0, 4 * u12, w - n.mr, 4 * u12);
        font(kTitlePoints, false);
        // Ten divider segments along x = d, one per figures row, from 5·U12 down to 15·U12.
        for (int row = 0; row < 10; ++row) {
            const int top = 5 * u12 + row * u12;
            line(d, top, d, top + u12);
        }
        // Row 1's top is 5·U12 + 1 and row 10's is 14·U12 + 1.
        auto top = [&](int row) { return 5 * u12 + (row - 1) * u12 + 1; };
        auto left = [&](int row, const char* caption, bool bold, bool indented, const QString* value) {
            font(kTitlePoints, bold);
            const int x = indented ? x0 + 2 * u12 : x0 + 2;
            const FittedText drawn = fitLeft(x, d - pad, top(row), QString::fromUtf8(caption));
            if (value) {
                // The value starts a pad after its caption, but no later than one U12 before its
                // edge, so a long caption still leaves it one U12 of room. Its right edge stays
                // one U12 clear of the divider.
                const int from = std::min(x + drawn.width + pad, d - u12);
                fitRight(from, d - u12, top(row), *value);
            }
        };
        left(1, "Выручка:", true, false, &slot(cashslot::Takings));
        left(2, "Выдано из кассы:", true, false, &slot(cashslot::PaidOutTotal));
        left(3, " Посуда: ", true, false, nullptr);
        left(4, "количество:", false, true, &slot(cashslot::BottleCount));
        left(5, "цена:", false, true, &slot(cashslot::BottlePrice));
        left(6, "сумма:", false, true, &slot(cashslot::BottleSum));
        left(7, "Зарплата:", true, false, nullptr);
        left(8, "процент от выручки:", false, true, &slot(cashslot::SalaryPercent));
        left(9, "сумма:", false, true, &slot(cashslot::SalarySum));
        left(10, "Остаток к сдаче:", true, false, &slot(cashslot::HandOver));
        // The line closing the salary rows runs between rows 9 and 10: half a row lower it would
        // strike through "Остаток к сдаче:", the figure the seller hands over.
        line(x0, 14 * u12, d, 14 * u12);

        font(kTitlePoints, true);
        right(d + 16 * u12, top(1), QStringLiteral("Ящики:"));
        right(d + 22 * u12, top(1), QStringLiteral("Посуда:"));
        right(d + 14 * u12, top(2), QStringLiteral(" полимер "));
        right(d + 18 * u12, top(2), QStringLiteral(" пак "));
        // Each value keeps to its own column: polymer after the caption, pack and bottles in the
        // 4·U12 before their right edges.
        const int valueEdges[3] = {d + 14 * u12, d + 18 * u12, d + 22 * u12};
        auto rightRow = [&](int row, const QString& caption, bool bold, std::initializer_list<int> which) {
            font(kTitlePoints, bold);
            // Captions end 2·U12 before the first value column's edge.
            const FittedText drawn = fitLeft(d + u12, valueEdges[0] - 2 * u12, top(row), caption);
            int k = 0;
            for (int s : which) {
                // The first value follows its caption, with at least one U12 of room. Later values
                // start a pad after the previous column's edge. Rows given only two slots leave
                // the bottles column empty.
                const int from =
                    k == 0 ? std::min(d + u12 + drawn.width + pad, valueEdges[0] - u12) : valueEdges[k - 1] + pad;
                fitRight(from, valueEdges[k], top(row), slot(s));
                ++k;
            }
        };
        rightRow(3, QStringLiteral("Остаток на начало дня:"), false,
                 {cashslot::PolymerStart, cashslot::PackStart, cashslot::BottlesStart});
        rightRow(4, QStringLiteral("Приход:"), false, {cashslot::PolymerIn, cashslot::PackIn});
        rightRow(5, QStringLiteral("Расход:"), false, {cashslot::PolymerOut, cashslot::PackOut, cashslot::BottlesOut});
        rightRow(6, QStringLiteral("Остаток на конец дня"), false,
                 {cashslot::PolymerEnd, cashslot::PackEnd, cashslot::BottlesEnd});
        rightRow(8, QStringLiteral("Должно остаться"), true, {cashslot::PolymerShould, cashslot::PackShould});
    }

    // "№" over "п/п" in the number column's heading box: two lines that must not run into each
    // other, so "п/п" goes one line below "№" when the box's bottom line would put it closer.
    void numberCaption(int top, int bottom) {
        const int left = x0 + n.u12 / 2;
        const int width = n.ml - pad - left;
        // Example: a box from 0 to 76 gives a line room of (76 − 2) / 2 = 37. "№" is fitted
        // starting from the font chosen for "п/п".
        const int lineRoom = (bottom - top - 2) / 2;
        const FittedText pp = fitText(c, QStringLiteral("п/п"), c.font(), width, lineRoom);
        const FittedText number = fitText(c, QStringLiteral("№"), pp.font, width, lineRoom);
        const FontSpec kept = c.font();
        drawFitted(c, number, left, top + 1, width);
        // Example: with U12 = 50, a top of 0, a bottom of 76 and a "№" height of 40, "п/п" goes at
        // max(26, 41) = 41.
        drawFitted(c, pp, left, std::max(bottom - n.u12, top + 1 + number.height()), width);
        // drawFitted sets the fitted fonts on the canvas; the caller's font is put back.
        c.setFont(kept);
    }

    void paidHeading(int top) {
        const int bottom = top + 2 * n.u9;
        cells(paid, top, bottom);
        font(kBodyPoints, true);
        numberCaption(top, bottom);
        // The heading texts are centred as one U12 line in the 2·U9 box.
        const int y = top + (bottom - top - n.u12) / 2;
        fitLeft(paid[0] + n.u12, paid[1] - pad, y, QStringLiteral("Сумма"));
        fitLeft(paid[1] + n.u12, paid[2] - pad, y, QStringLiteral("Примечание"));
    }

    void debtHeading(int top) {
        const int bottom = top + 2 * n.u9;
        cells(debt, top, bottom);
        font(kBodyPoints, true);
        numberCaption(top, bottom);
        static const char* const captions[kDebtColumnsDrawn] = {"Сумма",  "Остаток",    "Получено",
                                                                "Приход", "Примечание", "Дата"};
        const int y = top + (bottom - top - n.u12) / 2;
        for (int i = 0; i < kDebtColumnsDrawn; ++i)
            fitLeft(edge(debt, i) + n.u12 / 2, edge(debt, i + 1) - pad, y, QString::fromUtf8(captions[i]));
    }

    void debtTitle(int y) {
        font(kBodyPoints, true);
        // The title line and the heading box take 4·U9 together, the height that paginate and
        // drawPage add for the notebook's start.
        fitLeft(n.ml, w - n.mr, y + n.u9 / 2, QStringLiteral("Долговая тетрадь"));
        debtHeading(y + 2 * n.u9);
    }

    // Row cells: amounts right-aligned and texts left-aligned, each `pad` from its cell's lines,
    // so an amount never runs into the note beside it.
    void paidRow(int i, int top) {
        cells(paid, top, top + n.u9);
        font(kBodyPoints, false);
        fitLeft(x0 + 2, n.ml - pad, top + 1, QString::number(i));
        fitRight(paid[0] + pad, paid[1] - pad, top + 1, r.paidOut.cell(paidcol::Amount, i));
        fitLeft(paid[1] + pad, paid[2] - pad, top + 1, r.paidOut.cell(paidcol::Note, i));
    }

    void debtRow(int j, int top) {
        cells(debt, top, top + n.u9);
        font(kBodyPoints, false);
        fitLeft(x0 + 2, n.ml - pad, top + 1, QString::number(j));
        // Column k spans debt edges k and k + 1. Columns Amount through Today hold amounts and are
        // right-aligned; Note and Date are left-aligned texts.
        for (int col = debtcol::Amount; col <= debtcol::Today; ++col)
            fitRight(edge(debt, col) + pad, edge(debt, col + 1) - pad, top + 1, r.debts.cell(col, j));
        for (int col : {debtcol::Note, debtcol::Date})
            fitLeft(edge(debt, col) + pad, edge(debt, col + 1) - pad, top + 1, r.debts.cell(col, j));
    }

    void totalLine(int top) {
        // The total line spans from the number column to the last paid edge and is one U12 high.
        frame(x0, top, paid.back() + 1, top + n.u12 + 1);
        font(kBodyPoints, true);
        const FittedText label = fitLeft(n.ml, paid[1] - pad, top + 2, QStringLiteral("Итого:"));
        fitRight(std::min(n.ml + label.width + pad, paid[1] - pad), paid[1] - pad, top + 2,
                 slot(cashslot::PaidOutListTotal));
    }

    // The two day totals share one line: each keeps to its half.
    void dayTotals(int y) {
        font(kBodyPoints, true);
        // The midpoint between ML and the right margin less 2. The new-debts text is kept whole
        // and left-aligned in the left half; the repayments text is right-aligned in the right
        // half.
        const int middle = n.ml + (w - n.mr - 2 - n.ml) / 2;
        fitWholeOut(c, n.ml, y, middle - pad - n.ml,
                    QStringLiteral("Выдано в долг за день: ") + slot(cashslot::NewDebts), TextAlign::Left);
        fitRight(middle + pad, w - n.mr - 2, y, QStringLiteral("Приход за день: ") + slot(cashslot::Repayments));
    }
};

int PrintCash::paginate(const RenderTarget& target) {
    const Units n = units(target, params_());
    const int h = target.pageHeight;
    const int p = std::max(1, report_.paidOut.rowCount());
    const int q = std::max(1, report_.debts.rowCount());
    // Page 1 always starts at index 1.
    starts_.assign(1, 1);
    // y is the bottom of the last placed line. It starts on page 1 below the figures block and the
    // paid-list heading box.
    int y = 19 * n.u12 + 2 * n.u9;
    for (int i = 1; i <= p - 1; ++i) {
        y += n.u9;
        // The last paid row carries the total line and never starts a break. Any other row
        // triggers one when less than 2·U12 remains; the next row then opens a page whose y is the
        // top plus a repeated heading box.
        if (i == p - 1) {
            y += n.u12;
        } else if (h - y < 2 * n.u12) {
            starts_.push_back(i + 1);
            y = 4 * n.u12 + 2 * n.u9;
        }
    }
    if (withDebts_) {
        // The notebook's title, heading and first rows need 6·U12. Without that room the notebook
        // starts a page at index P, which drawPage takes as the notebook moving on.
        if (h - y < 6 * n.u12) {
            starts_.push_back(p);
            y = 4 * n.u12;
        }
        y += 4 * n.u9;
        for (int j = 1; j <= q - 1; ++j) {
            y += n.u9;
            if (j != q - 1 && h - y < 2 * n.u12) {
                // Debt row j + 1 has combined index P − 1 + j + 1. The last debt row never breaks,
                // so the day totals stay on its page.
                starts_.push_back(p - 1 + j + 1);
                y = 4 * n.u12 + 2 * n.u9;
            }
        }
    }
    return static_cast<int>(starts_.size());
}

void PrintCash::drawPage(const RenderTarget& target, int page) {
    // Pages outside the range built by the last paginate() draw nothing.
    if (page < 1 || page > static_cast<int>(starts_.size()))
        return;
    const PrintParams params = params_();
    Layout l(target, report_, params);
    Canvas& c = target.canvas;
    if (target.preview) {
        // Only the preview is painted white. A clear brush then keeps the rectangles from filling.
        c.setBrush(0xFFFFFF, BrushStyle::Solid);
        c.fillRect(0, 0, l.w, l.h);
    }
    c.setPen(0, PenStyle::Solid, 1);
    c.setBrush(0xFFFFFF, BrushStyle::Clear);

    l.heading(page, report_.slotTexts[cashslot::Seller]);
    if (page == 1)
        l.figures();

    const int count = static_cast<int>(starts_.size());
    const int first = starts_[static_cast<size_t>(page - 1)];
    // Example: lastPaid 2 and a three-row debt grid give last = 2 + 3 − 1 = 4, the combined index
    // of debt row 2. Without debts, last is lastPaid.
    const int last = withDebts_ ? l.lastPaid + std::max(1, report_.debts.rowCount()) - 1 : l.lastPaid;
    // On the last page, next is one past the last row.
    const int next = page < count ? starts_[static_cast<size_t>(page)] : last + 1;
    // The debt notebook goes on to the next page when pagination started one at its first row.
    const bool debtsMoveOn = page < count && next == l.firstDebt;
    // On page 1 the body starts below the figures block.
    int y = page == 1 ? 16 * l.n.u12 : 4 * l.n.u12;

    bool debtHeading = false; // the notebook's heading box is on this page
    // A page that starts inside the paid list repeats its heading. The total line follows when the
    // list ends on this page, and then the notebook's title unless the next page starts with it.
    if (first <= l.lastPaid) {
        l.paidHeading(y);
        y += 2 * l.n.u9;
        for (int i = first; i < next && i <= l.lastPaid; ++i) {
            l.paidRow(i, y);
            y += l.n.u9;
            target.yield();
        }
        if (next > l.lastPaid) {
            l.totalLine(y);
            y += l.n.u12;
            if (withDebts_ && !debtsMoveOn) {
                l.debtTitle(y);
                y += 4 * l.n.u9;
                debtHeading = true;
            }
        }
    } else if (withDebts_ && first == l.firstDebt) {
        l.debtTitle(y);
        y += 4 * l.n.u9;
        debtHeading = true;
    } else if (withDebts_) {
        l.debtHeading(y);
        y += 2 * l.n.u9;
        debtHeading = true;
    }
    if (!debtHeading)
        return;
    // last falls below firstDebt when the debt grid has at most its header row.
    if (last < l.firstDebt) {
        // A notebook without rows still closes with the day's totals, under its heading.
        y += l.n.u9;
        l.dayTotals(y);
        return;
    }
    for (int idx = std::max(first, l.firstDebt); idx < next; ++idx) {
        // Converts back to a debt-grid row: with lastPaid 2, index 3 is debt row 1. Starting at
        // max(first, firstDebt) skips paid rows already drawn above.
        const int j = idx - l.lastPaid;
        l.debtRow(j, y);
        y += l.n.u9;
        target.yield();
        if (idx == last) {
            y += l.n.u9;
            l.dayTotals(y);
        }
    }
}

} // namespace torgal
