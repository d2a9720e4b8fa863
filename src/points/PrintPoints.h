#pragma once
// The cross-point reports on paper: a ReportTable (points_report.h) drawn page after page on the
// page model. The first page carries the title and the period; every page repeats the heading
// row and ends with its number. Rows are framed cells; numbers are right-aligned, a total is bold;
// a text wider than its cell is cut and ends with "…".
//
// Measures: the font is 9 points (target.points), a row is the text height × 1.4, the margins are
// a twentieth of the page width and a thirtieth of its height.

#include "points/points_report.h"
#include "print/renderer.h"

#include <QList>

namespace torgal::points {

class TableRenderer : public Renderer {
public:
    explicit TableRenderer(const ReportTable& table) : table_(table) {}
    int paginate(const RenderTarget& target) override;
    void drawPage(const RenderTarget& target, int page) override;

    // After paginate(): the first row of each page.
    const QList<int>& pageStarts() const { return starts_; }

private:
    void setFont(const RenderTarget& t, int points, bool bold) const;
    void measure(const RenderTarget& t);
    void row(const RenderTarget& t, int y, const QStringList& cells, bool bold, bool heading) const;

    const ReportTable& table_;
    int left_ = 0, right_ = 0, top_ = 0, bottom_ = 0, rowHeight_ = 0, titleHeight_ = 0;
    QList<int> columnX_;
    QList<int> starts_;
};

} // namespace torgal::points
