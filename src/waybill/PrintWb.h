#pragma once
// The waybill renderer (report kinds 2 and 3): from the waybill report snapshot it draws the
// parties, the base name and the title line, a framed table of the lines under a bold heading
// row, and on the page of the last line the total row and the signature block.
//
// Measures in logical units: u = Round(R × 9 ÷ 72) (38 on a preview whose printer cannot be
// queried); margins L and Rm = the print parameters' coefficients × u; the five column widths in
// proportion to the snapshot grid's; rows u high from y = 8u, a new page when less than 6u would
// remain below a row that is not the last. The total row and signatures are not counted by the
// pagination, so on a full last page they may run below that limit.

#include "print/print_params.h"
#include "print/renderer.h"

#include <QList>

#include <array>
#include <functional>

namespace torgal {

struct WaybillReport;

class WaybillRenderer : public Renderer {
public:
    // `params` gives the print parameters' current values (margins); read at each pagination.
    WaybillRenderer(const WaybillReport& report, std::function<PrintParams()> params);

    int paginate(const RenderTarget& target) override;
    void drawPage(const RenderTarget& target, int page) override;

    // After paginate(): the measures it used and the first row of each page.
    int unit() const { return u_; }
    const std::array<int, 5>& columnWidths() const { return widths_; }
    const QList<int>& pageStarts() const { return starts_; }

private:
    void frame(const RenderTarget& t, int left, int top, int right, int bottom) const;
    void setFont(const RenderTarget& t, int points, bool bold) const;

    const WaybillReport& report_;
    std::function<PrintParams()> params_;
    int u_ = 0;
    int left_ = 0;
    int right_ = 0;
    std::array<int, 5> widths_{};
    QList<int> starts_;
};

} // namespace torgal
