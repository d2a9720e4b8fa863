#pragma once
// The canvas on a QPainter: the preview's page image (the page model mapped isotropically onto
// the image) or a printer's page (no mapping). Fonts are sized in the canvas's units from points
// and its pixels per inch, as a printer or a screen device context does.

#include "print/canvas.h"

#include <QFont>
#include <QPoint>

class QPainter;
class QImage;

namespace torgal {

class QPainterCanvas : public Canvas {
public:
    // `pixelsPerInch`: the printer's resolution on paper, the screen's (96) on the preview.
    QPainterCanvas(QPainter& painter, int pixelsPerInch);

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

private:
    void applyPen();

    QPainter& painter_;
    int ppi_;
    FontSpec font_;
    QFont qfont_;
    WinColor penColor_ = 0;
    PenStyle penStyle_ = PenStyle::Solid;
    int penWidth_ = 1;
    WinColor brushColor_ = 0xFFFFFF;
    BrushStyle brushStyle_ = BrushStyle::Solid;
    QPoint position_;
};

} // namespace torgal
