#pragma once
// The cash report's pages, for the preview and the printer alike: the page heading, the figures
// block on page 1, the paid-out list with its total line and, in the variant with debts, the debt
// notebook with the day totals. Draws the snapshot (cash/cash_report.h) on a Canvas.
//
// Units from the vertical resolution R (halves to even): U12 = R·12/72, U9 = R·9/72, u = R/100;
// without a printer (R = 0) the fixed 50, 38 and 3. Margins ML = U9·(left + 2), MR = U9·right.
// The rows of both lists share one index: paid-out rows 1 … P−1, then debt row j as P−1+j. A page
// is the index of its first row; the pagination pass decides every page break, and drawing only
// follows it, so every row lands on exactly one page.

#include "cash/cash_report.h"
#include "print/renderer.h"

#include <functional>
#include <vector>

namespace torgal {

class PrintCash : public Renderer {
public:
    // `withDebts`: report kind 1 (true) or 8. `report` and `params` are read at every pass.
    PrintCash(const TReadReportCash& report, std::function<PrintParams()> params, bool withDebts);

    int paginate(const RenderTarget& target) override;
    void drawPage(const RenderTarget& target, int page) override;

    // The first combined index of every page (after paginate()).
    const std::vector<int>& pageStarts() const { return starts_; }

    struct Units {
        int u12 = 50, u9 = 38, u = 3;
        int ml = 0, mr = 0;
    };
    static Units units(const RenderTarget& target, const PrintParams& params);

private:
    struct Layout;

    const TReadReportCash& report_;
    std::function<PrintParams()> params_;
    bool withDebts_;
    std::vector<int> starts_;
};

} // namespace torgal
