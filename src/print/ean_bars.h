#pragma once
// EAN-13 and EAN-8 symbols drawn on a Canvas. The symbol is encoded by the zint library; its bars
// become filled rectangles in whole device pixels per module, so they stay sharp on paper, in the
// preview and in PDF. The digits are printed under the bars in the usual EAN places: for EAN-13
// the first digit left of the start guard and two groups of six under the halves, for EAN-8 two
// groups of four. The guard bars reach down between the groups.
//
// A symbol is drawn with its quiet zones (11 modules left and 7 right for EAN-13, 7 and 7 for
// EAN-8) kept free of anything else, and with a module between 0.264 mm (80 % of the nominal
// 0.33 mm, the smallest a shop scanner is made for) and 0.66 mm (200 %).

#include "data/dialogs.h" // FontSpec

#include <QString>

#include <vector>

namespace torgal {

class Canvas;

struct EanBar {
    int start = 0; // first module, from the left edge of the symbol (quiet zone not included)
    int width = 0; // in modules
    bool guard = false;
};

struct EanSymbol {
    QString digits;    // 13 or 8 digits, check digit included
    int modules = 0;   // 95 (EAN-13) or 67 (EAN-8)
    int quietLeft = 0; // quiet zones in modules
    int quietRight = 0;
    std::vector<EanBar> bars; // left to right
    int totalModules() const { return quietLeft + modules + quietRight; }
};

// Encodes 13 or 8 digits (check digit included) with zint. ConversionError naming the digits when
// zint refuses them (wrong length, a non-digit, a wrong check digit).
EanSymbol encodeEan(const QString& digits);

// The module width in device pixels for a symbol that must fit `width` pixels with its quiet
// zones, at `dpi` pixels per inch: the widest whole number of pixels up to 200 % of nominal that
// fits; 0 when not even 80 % of nominal fits.
int eanModuleWidth(const EanSymbol& symbol, int width, int dpi);
int eanMinimumModule(int dpi); // the narrowest module a scanner reads at `dpi`, in whole pixels

// How tall the digits under the bars are for `module`: nine modules.
inline int eanTextHeight(int module) { return 9 * module; }

// Draws `symbol` with its quiet zones starting at `left` (the left edge of the left quiet zone),
// the bars from `top`, `barHeight` high, and the digits under them in `font` (its face and colour;
// the size is chosen to fit the digit places). The whole drawing takes
// symbol.totalModules() × module by barHeight + eanTextHeight(module). Bars in black on whatever
// the canvas holds; the brush is left clear.
void drawEan(Canvas& canvas, const EanSymbol& symbol, int left, int top, int module, int barHeight,
             const FontSpec& font = FontSpec{});

} // namespace torgal
