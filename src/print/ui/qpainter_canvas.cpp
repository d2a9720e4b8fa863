#include "print/ui/qpainter_canvas.h"

#include "data/decimal.h"
#include "platform/colors.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace torgal {

QPainterCanvas::QPainterCanvas(QPainter& painter, int pixelsPerInch) : painter_(painter), ppi_(pixelsPerInch) {
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    setFont(font_);
    applyPen();
}

void QPainterCanvas::mapPage(QPainter& painter, const QImage& image, int pageWidth, int pageHeight) {
    if (pageWidth <= 0 || pageHeight <= 0)
        return;
    // Isotropic: one scale for both axes, the smaller of the two, so the whole page is visible.
    const double scale =
        std::min(static_cast<double>(image.width()) / pageWidth, static_cast<double>(image.height()) / pageHeight);
    painter.setWindow(0, 0, pageWidth, pageHeight);
    painter.setViewport(0, 0, std::max(1, static_cast<int>(pageWidth * scale)),
                        std::max(1, static_cast<int>(pageHeight * scale)));
}

void QPainterCanvas::setFont(const FontSpec& font) {
    font_ = font;
    qfont_ = QFont(font.face);
    const qint64 pixels = fmt::roundHalfEven(static_cast<long double>(font.points) * ppi_ / 72);
    qfont_.setPixelSize(static_cast<int>(std::max<qint64>(1, pixels)));
    qfont_.setBold(font.bold);
    qfont_.setItalic(font.italic);
    qfont_.setUnderline(font.underline);
    // Metrics at the page's own scale: no hinting to the screen grid, so the preview and the
    // paper measure text alike.
    qfont_.setHintingPreference(QFont::PreferNoHinting);
    painter_.setFont(qfont_);
}

void QPainterCanvas::applyPen() {
    if (penStyle_ == PenStyle::Clear) {
        painter_.setPen(Qt::NoPen);
        return;
    }
    // A one-unit pen stays one device pixel wide whatever the mapping, as a thin pen does on paper.
    QPen pen(toQColor(penColor_));
    pen.setWidth(penWidth_ <= 1 ? 0 : penWidth_);
    pen.setCosmetic(penWidth_ <= 1);
    switch (penStyle_) {
    case PenStyle::Dash:
        pen.setStyle(Qt::DashLine);
        break;
    case PenStyle::Dot:
        pen.setStyle(Qt::DotLine);
        break;
    default:
        pen.setStyle(Qt::SolidLine);
        break;
    }
    painter_.setPen(pen);
}

void QPainterCanvas::setPen(WinColor color, PenStyle style, int width) {
    penColor_ = color;
    penStyle_ = style;
    penWidth_ = width;
    applyPen();
}

void QPainterCanvas::setBrush(WinColor color, BrushStyle style) {
    brushColor_ = color;
    brushStyle_ = style;
}

void QPainterCanvas::textOut(int x, int y, const QString& text) {
    const QFontMetrics metrics(qfont_);
    if (brushStyle_ == BrushStyle::Solid) {
        // The text's cell, filled in whole device pixels only: on the scaled preview a cell edge
        // that falls inside a pixel would otherwise wipe the one-pixel frame line drawn there.
        const QRectF device =
            painter_.combinedTransform().mapRect(QRectF(x, y, metrics.horizontalAdvance(text), metrics.height()));
        const QRect whole(QPoint(int(std::ceil(device.left())), int(std::ceil(device.top()))),
                          QPoint(int(std::floor(device.right())) - 1, int(std::floor(device.bottom())) - 1));
        if (whole.isValid()) {
            painter_.save();
            painter_.resetTransform();
            painter_.fillRect(whole, toQColor(brushColor_));
            painter_.restore();
        }
    }
    painter_.save();
    painter_.setPen(toQColor(font_.color));
    painter_.drawText(QPoint(x, y + metrics.ascent()), text);
    painter_.restore();
}

int QPainterCanvas::textWidth(const QString& text) { return QFontMetrics(qfont_).horizontalAdvance(text); }

int QPainterCanvas::textHeight(const QString&) { return QFontMetrics(qfont_).height(); }

void QPainterCanvas::rectangle(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top)
        return;
    if (brushStyle_ == BrushStyle::Solid)
        painter_.fillRect(QRect(left, top, right - left, bottom - top), toQColor(brushColor_));
    if (penStyle_ != PenStyle::Clear) {
        painter_.setBrush(Qt::NoBrush);
        painter_.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
    }
}

void QPainterCanvas::fillRect(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top || brushStyle_ == BrushStyle::Clear)
        return;
    painter_.fillRect(QRect(left, top, right - left, bottom - top), toQColor(brushColor_));
}

void QPainterCanvas::moveTo(int x, int y) { position_ = QPoint(x, y); }

void QPainterCanvas::lineTo(int x, int y) {
    const QPoint to(x, y);
    if (penStyle_ != PenStyle::Clear)
        painter_.drawLine(position_, to);
    position_ = to;
}

} // namespace torgal
