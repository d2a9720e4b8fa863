#pragma once
// One rule for a text that must stay inside its box, used by every renderer on the preview and on
// paper alike: a text too wide for its box is drawn smaller, down to about two thirds of its size;
// what still does not fit ends with "…" inside the box. A text that must never be cut (a price on a
// tag) shrinks as far as it needs to.

#include "print/canvas.h"

#include <QStringList>

namespace torgal {

enum class TextAlign { Left, Center, Right };

struct FittedText {
    FontSpec font;      // as drawn: the given font, its size possibly lowered
    QStringList lines;  // the lines; the last ends with "…" when the text was cut
    int lineHeight = 0; // canvas units at font
    int width = 0;      // the widest line
    bool cut = false;
    int height() const { return lineHeight * static_cast<int>(lines.size()); }
};

// The smallest size fitText() goes down to for a font of `points`.
int smallestFitPoints(int points);

// The largest size from font.points down to two thirds of it at which the text fits `width` (and,
// when height > 0, that height) on at most maxLines lines broken at spaces; at the smallest size
// what still does not fit ends with "…". The canvas's font is left as it was.
FittedText fitText(Canvas& canvas, const QString& text, const FontSpec& font, int width, int height = 0,
                   int maxLines = 1);
// Never cuts: the size goes down as far as needed (a price on a tag is printed whole).
FittedText fitWhole(Canvas& canvas, const QString& text, const FontSpec& font, int width, int height = 0);
// Draws the lines from `top`, each aligned within [left, left + width); leaves fitted.font set.
void drawFitted(Canvas& canvas, const FittedText& fitted, int left, int top, int width,
                TextAlign align = TextAlign::Left);
// One call for a one-line cell: fits `text` at the canvas's current font into [left, left + width),
// draws it vertically centred on the line the unshrunk font would take at `top`, restores the font.
FittedText fitTextOut(Canvas& canvas, int left, int top, int width, const QString& text,
                      TextAlign align = TextAlign::Left);
// The same for an amount, a quantity or a number, which is never cut: it shrinks as far as needed.
FittedText fitWholeOut(Canvas& canvas, int left, int top, int width, const QString& text,
                       TextAlign align = TextAlign::Right);

} // namespace torgal
