#pragma once
// The drawing surface every renderer draws on. Coordinates are logical units: printer device
// pixels of the page model (x from 0 at the left edge of the printable page, y from 0 at its top).
// The Qt implementation (platform/qpainter_canvas.h) draws on the preview image, with the page
// mapped isotropically onto it, or on a printer; tests record the calls with a fixed text metric.

#include "data/dialogs.h" // FontSpec, WinColor

#include <QString>

namespace torgal {

enum class PenStyle { Solid, Dash, Dot, Clear };
enum class BrushStyle { Solid, Clear };

class Canvas {
public:
    virtual ~Canvas() = default;

    // The font: face, size in points, styles and text colour. The canvas turns points into its
    // own units: a font of p points is Round(p × pixelsPerInch() ÷ 72) units high.
    virtual void setFont(const FontSpec& font) = 0;
    virtual const FontSpec& font() const = 0;
    // How many units one inch of font size takes: the printer's resolution on paper, the
    // screen's on the preview image (which is why renderers multiply point sizes by k there).
    virtual int pixelsPerInch() const = 0;

    virtual void setPen(WinColor color, PenStyle style = PenStyle::Solid, int width = 1) = 0;
    // A solid brush fills rectangles and the cell behind text; a clear one fills nothing.
    virtual void setBrush(WinColor color, BrushStyle style = BrushStyle::Solid) = 0;

    // Text with the top-left corner of its cell at (x, y), in the font's colour, on the brush
    // colour when the brush is solid.
    virtual void textOut(int x, int y, const QString& text) = 0;
    virtual int textWidth(const QString& text) = 0;
    virtual int textHeight(const QString& text) = 0;

    // Outline with the pen along the edges of [left, right) × [top, bottom), the inside filled
    // with the brush.
    virtual void rectangle(int left, int top, int right, int bottom) = 0;
    // [left, right) × [top, bottom) filled with the brush colour, no outline.
    virtual void fillRect(int left, int top, int right, int bottom) = 0;
    // A line with the pen from the current position to (x, y), which becomes the current one.
    virtual void moveTo(int x, int y) = 0;
    virtual void lineTo(int x, int y) = 0;
};

} // namespace torgal
