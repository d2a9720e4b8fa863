#pragma once
// The stock sheet's three documents drawn from the report snapshot: the day's table (mode 0),
// the transition waybill (mode 1: names and prices) and the transfer register (mode 2: names,
// opening stock and prices). One page layout for all three: a header block, a two-level column
// heading, one row per product and the "Итого:" row, which stays on the last product's page.
//
// Every distance derives from one line unit h = Round(R × 9 ÷ 72) of the printer's resolution R
// (38 when the printer cannot be queried). The table spans from the left margin (L + 2)·h to
// PageWidth − R'·h, its columns in proportion to their widths on screen; the row numbers stand
// in a 2h column left of it.

#include "print/renderer.h"

#include <functional>
#include <vector>

namespace torgal {

class Locations;
struct PrintParams;
struct TReportRead1;

enum class SheetMode { Table = 0, TransitionWaybill = 1, TransferRegister = 2 };

// What the renderer reads at every pagination: the margin coefficients of the print parameters
// (an empty field counts as 1) and `[Printer] Nulls` (print "0" and "0,00" cells, or leave them
// blank).
struct SheetPrintSettings {
    int left = 4;
    int right = 1;
    bool printZeros = true;
};
// From the print parameters and the program file (zeros printed when the file or key is missing).
SheetPrintSettings sheetPrintSettings(const PrintParams& params, const Locations& locations);

class SheetRenderer : public Renderer {
public:
    using Settings = std::function<SheetPrintSettings()>;

    // Draws from `report` directly (never a copy); `settings` is asked at every pagination.
    SheetRenderer(const TReportRead1& report, SheetMode mode, Settings settings);

    int paginate(const RenderTarget& target) override;
    void drawPage(const RenderTarget& target, int page) override;

    SheetMode mode() const { return mode_; }
    // The layout of the last pagination.
    int lineUnit() const { return h_; }
    int leftMargin() const { return lm_; }
    const std::vector<int>& columnX() const { return x_; }
    const std::vector<int>& columnWidth() const { return w_; }
    // The first grid row of each page.
    const std::vector<int>& pageFirstRows() const { return firstRows_; }

private:
    bool filled(int col) const;
    void drawHeader(const RenderTarget& t, Canvas& c, int page);
    void drawHeading(const RenderTarget& t, Canvas& c);
    void setFont(const RenderTarget& t, Canvas& c, int points, bool bold);

    const TReportRead1& report_;
    SheetMode mode_;
    Settings settings_;

    SheetPrintSettings current_;
    int h_ = 38;
    int lm_ = 0;
    int rm_ = 0;
    std::vector<int> x_, w_;
    std::vector<int> firstRows_;
};

} // namespace torgal
