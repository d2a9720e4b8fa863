/*
 * Lays a table out over printed pages and draws one page at a time. paginate() must run first: it
 * calls measure() to fix the margins, row heights and column edges for the target, and records in
 * starts_ the index of the first row of each page. drawPage() reuses those values. It prints the
 * title and subtitle on page 1, the heading row on every page, that page's rows through row(), and
 * a page number.
 */
#include "points/PrintPoints.h"

#include "print/text_fit.h"

#include <QtMath>

namespace torgal::points {

namespace {
constexpr int kPoints = 9;
constexpr int kTitlePoints = 12;
} // namespace

void TableRenderer::setFont(const RenderTarget& t, int points, bool bold) const {
    FontSpec f;
    f.face = QStringLiteral("Arial");
    f.points = t.points(points);
    f.bold = bold;
    t.canvas.setFont(f);
}

void TableRenderer::measure(const RenderTarget& t) {
    // Margins are a twentieth of the width and a thirtieth of the height: a page 2000 wide gives
    // left_ 100 and right_ 1900.
    left_ = t.pageWidth / 20;
    right_ = t.pageWidth - t.pageWidth / 20;
    top_ = t.pageHeight / 30;
    bottom_ = t.pageHeight - t.pageHeight / 30;
    setFont(t, kPoints, false);
    // Row and title heights are 1.4 and 1.6 times the sample text's height, rounded up.
    rowHeight_ = qCeil(t.canvas.textHeight(QStringLiteral("Жу")) * 1.4);
    setFont(t, kTitlePoints, true);
    titleHeight_ = qCeil(t.canvas.textHeight(QStringLiteral("Жу")) * 1.6);
    int total = 0;
    for (int w : table_.weights)
        total += w;
    columnX_.clear();
    int acc = 0;
    columnX_ << left_;
    for (int w : table_.weights) {
        acc += w;
        // Column edges split the width by weight. Weights {1, 3} over 1800 give edges 100, 550 and
        // 1900. max(total, 1) keeps an all-zero weight list from dividing by zero.
        columnX_ << left_ + int((qint64(right_ - left_) * acc) / std::max(total, 1));
    }
}

int TableRenderer::paginate(const RenderTarget& target) {
    measure(target);
    starts_.clear();
    // Room for rows: the heading row and the page number line are kept free.
    const int first = std::max(1, (bottom_ - top_ - 2 * titleHeight_ - 2 * rowHeight_) / rowHeight_);
    const int other = std::max(1, (bottom_ - top_ - 2 * rowHeight_) / rowHeight_);
    int row = 0;
    starts_ << 0;
    row += first;
    while (row < table_.rows.size()) {
        starts_ << row;
        row += other;
    }
    return int(starts_.size());
}

void TableRenderer::row(const RenderTarget& t, int y, const QStringList& cells, bool bold, bool heading) const {
    Canvas& c = t.canvas;
    setFont(t, kPoints, bold || heading);
    c.setPen(0);
    c.setBrush(heading ? 0xE0E0E0 : 0xFFFFFF, heading ? BrushStyle::Solid : BrushStyle::Clear);
    const int pad = std::max(1, rowHeight_ / 6);
    const int textY = y + (rowHeight_ - c.textHeight(QStringLiteral("Жу"))) / 2;
    for (qsizetype i = 0; i + 1 < columnX_.size(); ++i) {
        const int x0 = columnX_[i], x1 = columnX_[i + 1];
        // Each cell's rectangle reaches one unit past the next edge, so the borders of
        // neighbouring cells meet.
        c.rectangle(x0, y, x1 + 1, y + rowHeight_ + 1);
        // The brush is cleared so the text has no background, then restored for the next cell's
        // rectangle. Missing cells print as empty text.
        c.setBrush(0xFFFFFF, BrushStyle::Clear);
        // Numbers are printed whole, smaller as far as needed; names are cut when they must be.
        if (!heading && table_.numeric.value(i))
            fitWholeOut(c, x0 + pad, textY, x1 - x0 - 2 * pad, cells.value(i));
        else
            fitTextOut(c, x0 + pad, textY, x1 - x0 - 2 * pad, cells.value(i));
        c.setBrush(heading ? 0xE0E0E0 : 0xFFFFFF, heading ? BrushStyle::Solid : BrushStyle::Clear);
    }
}

void TableRenderer::drawPage(const RenderTarget& t, int page) {
    // Pages are numbered from 1; numbers outside what paginate() produced draw nothing.
    if (page < 1 || page > starts_.size())
        return;
    Canvas& c = t.canvas;
    int y = top_;
    if (page == 1) {
        setFont(t, kTitlePoints, true);
        c.setBrush(0xFFFFFF, BrushStyle::Clear);
        fitTextOut(c, left_, y, right_ - left_, table_.title);
        y += titleHeight_;
        setFont(t, kPoints, false);
        fitTextOut(c, left_, y, right_ - left_, table_.subtitle);
        y += titleHeight_;
    }
    row(t, y, table_.headings, false, true);
    y += rowHeight_;
    const int from = starts_[page - 1];
    // The last page runs to the end of the rows.
    const int to = page < starts_.size() ? starts_[page] : int(table_.rows.size());
    for (int r = from; r < to; ++r) {
        row(t, y, table_.rows[r], table_.bold.value(r), false);
        y += rowHeight_;
        t.yield();
    }
    setFont(t, kPoints, false);
    c.setBrush(0xFFFFFF, BrushStyle::Clear);
    const QString number = QStringLiteral("Стр. %1 из %2").arg(page).arg(starts_.size());
    // The page number is right-aligned at right_, one row above the bottom margin.
    c.textOut(right_ - c.textWidth(number), bottom_ - rowHeight_, number);
}

} // namespace torgal::points
