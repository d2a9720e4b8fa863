#pragma once
// The canvas on a QPainter: the preview's page image (the page model mapped isotropically onto
// the image) or a printer's page (no mapping). Fonts are sized in the canvas's units from points
// and its pixels per inch, as a printer or a screen device context does.
//
// The painter's state is changed only when a drawing needs it: a font is made once and kept, a
// text of the pen's colour is drawn with the pen as it is, and a text's width is measured once
// however often the fitting rules ask for it.
//
// On paper (ruled lines gathered, see the constructor) the frames and lines of a thin solid pen
// are not drawn one by one: they are kept and drawn together, as few long lines, before anything
// that could paint over them (a fill, a text of another colour, a line of another pen) and when
// the page ends (flush()). A frame's edges and the lines that continue one another on the same
// row or column of device pixels make one line. What the page shows is the same.

#include "print/canvas.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPen>
#include <QPoint>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QImage;

namespace torgal {

class QPainterCanvas : public Canvas {
public:
    // `pixelsPerInch`: the printer's resolution on paper, the screen's (96) on the preview.
    // `gatherRules`: the frames and lines of a thin solid pen are drawn together (see above); the
    // caller calls flush() before the page ends and before ending the painter.
    QPainterCanvas(QPainter& painter, int pixelsPerInch, bool gatherRules = false);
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

    // Draws the gathered lines. Nothing to do when none are waiting (or when lines are not gathered).
    void flush();
    // How many gathered lines wait to be drawn (for tests).
    std::size_t waitingRules() const { return horizontal_.size() + vertical_.size(); }

private:
    struct Font;
    // A line on one row (horizontal) or column (vertical) of device pixels: `at` is its y (or x),
    // [from, to] the pixels it covers along it.
    struct Rule {
        int at, from, to;
    };

    const Font& currentFont();
    void usePen(const QPen& pen);
    // Whether the pen draws thin solid lines that may wait to be drawn together.
    bool gathers() const;
    void gather(std::vector<Rule>& rules, int at, int from, int to);

    QPainter& painter_;
    int ppi_;
    bool gatherRules_;
    FontSpec font_;
    // The fonts made so far (a page uses a handful) and the one of font_.
    std::vector<std::unique_ptr<Font>> fonts_;
    Font* current_ = nullptr;
    const Font* painterFont_ = nullptr; // the font set on the painter
    WinColor penColor_ = 0;
    PenStyle penStyle_ = PenStyle::Solid;
    int penWidth_ = 1;
    QPen pen_;        // the pen of lines and frames
    QPen painterPen_; // the pen set on the painter
    WinColor brushColor_ = 0xFFFFFF;
    BrushStyle brushStyle_ = BrushStyle::Solid;
    QPoint position_;
    // The lines waiting to be drawn, all of rulesColor_.
    std::vector<Rule> horizontal_, vertical_;
    QColor rulesColor_;
};

} // namespace torgal
