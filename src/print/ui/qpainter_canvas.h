#pragma once
// The canvas on a QPainter: the preview's page image (the page model mapped isotropically onto
// the image) or a printer's page (no mapping). Fonts are sized in the canvas's units from points
// and its pixels per inch, as a printer or a screen device context does.
//
// The painter's state is changed only when a drawing needs it: a font is made once and kept, a
// text of the pen's colour is drawn with the pen as it is, and a text's width is measured once
// however often the fitting rules ask for it.
//
// On paper (see the constructor) nothing is drawn at once: the frames and lines of a thin solid
// pen and the texts wait, and are drawn together, before anything that could paint over them or
// under them differently (a fill, a drawing of another colour) and when the page ends (flush()).
// The lines are drawn as few long ones: a frame's edges and the lines that continue one another on
// the same row or column of device pixels make one line. The texts are shaped once, when measured,
// and drawn as runs of glyphs, one for each stretch of texts of one font, in the order they came,
// each glyph where drawing the text alone puts it. What the page shows is the same; the printer is
// handed far less.

#include "print/canvas.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QList>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QRawFont>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QImage;

namespace torgal {

class QPainterCanvas : public Canvas {
public:
    // `pixelsPerInch`: the printer's resolution on paper, the screen's (96) on the preview.
    // `gather`: lines and texts wait and are drawn together (on paper, see above); the caller calls
    // flush() before the page ends and before ending the painter.
    QPainterCanvas(QPainter& painter, int pixelsPerInch, bool gather = false);
    ~QPainterCanvas() override;

    // Sets the preview image's mapping: the logical page (pageWidth × pageHeight) fills the image,
    // the same scale on both axes, origin at the top-left corner.
    static void mapPage(QPainter& painter, const QImage& image, int pageWidth, int pageHeight);
    // The preview canvas's pixels per inch: a fixed screen resolution, so the preview is the same on
    // every screen.
    static constexpr int kScreenPixelsPerInch = 96;

    void setFont(const FontSpec& font) override;
    const FontSpec& font() const override { return font_; }
    int pixelsPerInch() const override { return ppi_; }
    void setPen(WinColor color, PenStyle style, int width) override;
    void setBrush(WinColor color, BrushStyle style) override;
    void textOut(int x, int y, const QString& text) override;
    int textWidth(const QString& text) override;
    int textHeight(const QString& text) override;
    void rectangle(int left, int top, int right, int bottom) override;
    void fillRect(int left, int top, int right, int bottom) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;

    // Draws what waits. Nothing to do when nothing does (always so on the preview).
    void flush();
    // How many lines and texts wait to be drawn (for tests).
    std::size_t waitingRules() const { return horizontal_.size() + vertical_.size(); }
    std::size_t waitingTexts() const { return waitingTexts_; }

private:
    struct Font;
    struct Shaped;
    // The glyphs of the waiting texts of one font.
    struct Glyphs {
        QRawFont font;
        QList<quint32> indexes;
        QList<QPointF> positions;
    };
    // A line on one row (horizontal) or column (vertical) of device pixels: `at` is its y (or x),
    // [from, to] the pixels it covers along it.
    struct Rule {
        int at, from, to;
    };

    // The text at the current font, measured, and on paper with its glyphs when `glyphs`.
    const Shaped& shape(const QString& text, bool glyphs);
    void usePen(const QPen& pen);
    // Whether the pen draws thin solid lines that may wait to be drawn together.
    bool gathers() const;
    // Something of `color` is to wait: what waits of another colour is drawn first.
    void wait(const QColor& color);
    void gather(std::vector<Rule>& rules, int at, int from, int to);

    QPainter& painter_;
    int ppi_;
    bool gather_;
    FontSpec font_;
    // The fonts made so far (a page uses a handful) and the one of font_.
    std::vector<std::unique_ptr<Font>> fonts_;
    Font* current_ = nullptr;
    const Font* painterFont_ = nullptr; // the font set on the painter
    PenStyle penStyle_ = PenStyle::Solid;
    int penWidth_ = 1;
    QPen pen_; // the pen of lines and frames
    WinColor brushColor_ = 0xFFFFFF;
    BrushStyle brushStyle_ = BrushStyle::Solid;
    QPoint position_;
    // What waits to be drawn, all of waitingColor_: lines, and texts as glyphs by font.
    std::vector<Rule> horizontal_, vertical_;
    std::vector<Glyphs> glyphs_;
    std::size_t waitingTexts_ = 0;
    QColor waitingColor_;
};

} // namespace torgal
