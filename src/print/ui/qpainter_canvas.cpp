#include "print/ui/qpainter_canvas.h"

#include "data/decimal.h"
#include "platform/colors.h"

#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QLine>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace torgal {

namespace {

// More fonts than a page ever uses: past it the made ones are dropped and made again on need.
constexpr std::size_t kMaxFonts = 64;
// The texts kept measured (and on paper shaped) at each font. A document repeats many of its texts
// (quantities, zero sums, prices), and the fitting rules measure a text a few times before drawing
// it; past this many the font's texts are forgotten and measured again on need.
constexpr qsizetype kRemembered = 1024;

// Whether the text is one the text layout shapes as drawText() does: one line, nothing that lays
// out differently in a paragraph (tabs, line and paragraph separators, control characters).
bool plainLine(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029)
            return false;
    }
    return true;
}

// Whether the PDF writer writes the step from one glyph to the next exactly: it writes nine digits
// at most, so a step of four whole digits keeps five decimals. A glyph after a step it would round
// starts a run of its own, placed from the origin like the first glyph of a text drawn alone.
bool writtenExactly(const QPointF& step) {
    for (const qreal v : {std::abs(step.x()), std::abs(step.y())}) {
        int digits = 0;
        for (qreal whole = std::floor(v); whole >= 1; whole = std::floor(whole / 10))
            ++digits;
        const qreal scaled = (v - std::floor(v)) * std::pow(10.0, std::max(0, 9 - digits));
        if (std::abs(scaled - std::round(scaled)) > 1e-6)
            return false;
    }
    return true;
}

} // namespace

struct QPainterCanvas::Shaped {
    int width = 0;
    std::shared_ptr<QTextLayout> layout; // on paper, until the glyphs are taken
    bool shaped = false;                 // the glyphs below are known
    QList<QGlyphRun> runs;               // positions from the text's origin on the baseline
};

struct QPainterCanvas::Font {
    Font(const FontSpec& spec, const QFont& font) : spec(spec), font(font), metrics(font) {}
    FontSpec spec;
    QFont font;
    QFontMetrics metrics;
    QPen pen; // the text's colour
    QHash<QString, Shaped> remembered;
    // The texts whose layouts are kept, the next to go at `nextLaidOut`.
    QString laidOut[4];
    std::size_t nextLaidOut = 0;
};

QPainterCanvas::QPainterCanvas(QPainter& painter, int pixelsPerInch, bool gather)
    : painter_(painter), ppi_(pixelsPerInch), gather_(gather) {
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    setFont(font_);
    setPen(0, penStyle_, penWidth_);
    usePen(pen_);
}

QPainterCanvas::~QPainterCanvas() = default;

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
    if (current_ && current_->spec == font)
        return;
    for (const auto& made : fonts_)
        if (made->spec == font) {
            current_ = made.get();
            return;
        }
    QFont q(font.face);
    const qint64 pixels = fmt::roundHalfEven(static_cast<long double>(font.points) * ppi_ / 72);
    q.setPixelSize(static_cast<int>(std::max<qint64>(1, pixels)));
    q.setBold(font.bold);
    q.setItalic(font.italic);
    q.setUnderline(font.underline);
    // Metrics at the page's own scale: no hinting to the screen grid, so the preview and the
    // paper measure text alike.
    q.setHintingPreference(QFont::PreferNoHinting);
    if (fonts_.size() >= kMaxFonts) {
        fonts_.clear();
        painterFont_ = nullptr;
    }
    fonts_.push_back(std::make_unique<Font>(font, q));
    current_ = fonts_.back().get();
    current_->pen = QPen(toQColor(font.color));
}

namespace {

// The text laid out on one line, as drawText() lays it out.
std::shared_ptr<QTextLayout> layOut(const QString& text, const QFont& font) {
    auto layout = std::make_shared<QTextLayout>(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout->setTextOption(option);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
        line.setLineWidth(1e6);
        line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    return layout;
}

} // namespace

const QPainterCanvas::Shaped& QPainterCanvas::shape(const QString& text, bool glyphs) {
    Font& f = *current_;
    const bool laid = gather_ && plainLine(text);
    auto known = f.remembered.find(text);
    if (known == f.remembered.end()) {
        if (f.remembered.size() >= kRemembered) {
            f.remembered.clear();
            for (QString& t : f.laidOut)
                t = QString();
        }
        known = f.remembered.insert(text, Shaped{});
        if (!laid) {
            known->width = f.metrics.horizontalAdvance(text);
            return *known;
        }
        // On paper one shaping serves the measure and the drawing: the layout's advance is the one
        // QFontMetrics gives, its glyphs those drawText() draws. The layouts of the last few texts
        // measured are kept until they are drawn; a text measured at a size it is not drawn at (the
        // fitting rules try several) never has its glyphs taken.
        known->layout = layOut(text, f.font);
        const QTextLine line = known->layout->lineAt(0);
        known->width = line.isValid() ? qRound(line.horizontalAdvance()) : 0;
        QString& slot = f.laidOut[f.nextLaidOut];
        f.nextLaidOut = (f.nextLaidOut + 1) % std::size(f.laidOut);
        if (!slot.isNull() && slot != text) {
            const auto old = f.remembered.find(slot);
            if (old != f.remembered.end())
                old->layout.reset();
        }
        slot = text;
    }
    Shaped& s = *known;
    if (!glyphs || !laid || s.shaped)
        return s;
    if (!s.layout)
        s.layout = layOut(text, f.font);
    const QTextLine line = s.layout->lineAt(0);
    if (line.isValid()) {
        s.runs = line.glyphRuns();
        const qreal baseline = line.ascent();
        for (QGlyphRun& run : s.runs) {
            QList<QPointF> positions = run.positions();
            for (QPointF& p : positions)
                p.ry() -= baseline;
            run.setPositions(positions);
        }
    }
    s.shaped = true;
    s.layout.reset();
    return s;
}

void QPainterCanvas::usePen(const QPen& pen) {
    if (painter_.pen() != pen)
        painter_.setPen(pen);
}

void QPainterCanvas::setPen(WinColor color, PenStyle style, int width) {
    penStyle_ = style;
    penWidth_ = width;
    if (style == PenStyle::Clear) {
        pen_ = QPen(Qt::NoPen);
        return;
    }
    // A one-unit pen stays one device pixel wide whatever the mapping, as a thin pen does on paper.
    QPen pen(toQColor(color));
    pen.setWidth(width <= 1 ? 0 : width);
    pen.setCosmetic(width <= 1);
    switch (style) {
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
    pen_ = pen;
}

void QPainterCanvas::setBrush(WinColor color, BrushStyle style) {
    brushColor_ = color;
    brushStyle_ = style;
}

void QPainterCanvas::textOut(int x, int y, const QString& text) {
    const Font& f = *current_;
    if (brushStyle_ == BrushStyle::Solid) {
        flush();
        // The text's cell, filled in whole device pixels only: on the scaled preview a cell edge
        // that falls inside a pixel would otherwise wipe the one-pixel frame line drawn there.
        const QTransform& transform = painter_.combinedTransform();
        const QRectF device = transform.mapRect(QRectF(x, y, textWidth(text), f.metrics.height()));
        const QRect whole(QPoint(int(std::ceil(device.left())), int(std::ceil(device.top()))),
                          QPoint(int(std::floor(device.right())) - 1, int(std::floor(device.bottom())) - 1));
        if (whole.isValid()) {
            if (transform.isIdentity()) {
                painter_.fillRect(whole, toQColor(brushColor_));
            } else {
                painter_.save();
                painter_.resetTransform();
                painter_.fillRect(whole, toQColor(brushColor_));
                painter_.restore();
            }
        }
    }
    const QPoint baseline(x, y + f.metrics.ascent());
    // An underlined font draws its underline with the pen: such a text is drawn at once.
    if (gather_ && !f.spec.underline) {
        const Shaped& shaped = shape(text, true);
        if (shaped.shaped) {
            wait(f.pen.color());
            // The glyphs join the last run when it is of their font, so that the page holds the
            // texts in the order they were drawn.
            for (const QGlyphRun& run : shaped.runs) {
                const QRawFont font = run.rawFont();
                const QList<QPointF> positions = run.positions();
                if (glyphs_.empty() || glyphs_.back().font != font ||
                    (!positions.isEmpty() && !glyphs_.back().positions.isEmpty() &&
                     !writtenExactly(positions.first() + baseline - glyphs_.back().positions.last())))
                    glyphs_.push_back(Glyphs{font, {}, {}});
                Glyphs& last = glyphs_.back();
                last.indexes += run.glyphIndexes();
                for (const QPointF& p : positions)
                    last.positions.push_back(p + baseline);
            }
            ++waitingTexts_;
            return;
        }
    }
    flush();
    // The pen of the lines draws the text as well when it is of the text's colour, except for an
    // underlined font, whose underline takes the pen's width.
    const QPen& painterPen = painter_.pen();
    const bool samePen =
        painterPen.style() == Qt::SolidLine && painterPen.color() == f.pen.color() && !f.spec.underline;
    if (!samePen)
        usePen(f.pen);
    if (painterFont_ != &f) {
        painter_.setFont(f.font);
        painterFont_ = &f;
    }
    painter_.drawText(baseline, text);
}

int QPainterCanvas::textWidth(const QString& text) { return shape(text, false).width; }

int QPainterCanvas::textHeight(const QString&) { return current_->metrics.height(); }

bool QPainterCanvas::gathers() const { return gather_ && penStyle_ == PenStyle::Solid && penWidth_ <= 1; }

void QPainterCanvas::wait(const QColor& color) {
    if (color != waitingColor_)
        flush();
    waitingColor_ = color;
}

void QPainterCanvas::gather(std::vector<Rule>& rules, int at, int from, int to) {
    if (from > to)
        std::swap(from, to);
    rules.push_back(Rule{at, from, to});
}

void QPainterCanvas::rectangle(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top)
        return;
    if (brushStyle_ == BrushStyle::Solid) {
        flush();
        painter_.fillRect(QRect(left, top, right - left, bottom - top), toQColor(brushColor_));
    }
    if (penStyle_ == PenStyle::Clear)
        return;
    // The frame's edges as drawRect() draws them: the right edge on right - 1, the bottom one on
    // bottom - 1. A frame of one pixel's width or height is drawn as it is.
    if (gathers() && right - left >= 2 && bottom - top >= 2) {
        wait(pen_.color());
        gather(horizontal_, top, left, right - 1);
        gather(horizontal_, bottom - 1, left, right - 1);
        gather(vertical_, left, top, bottom - 1);
        gather(vertical_, right - 1, top, bottom - 1);
        return;
    }
    flush();
    usePen(pen_);
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

void QPainterCanvas::fillRect(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top || brushStyle_ == BrushStyle::Clear)
        return;
    flush();
    painter_.fillRect(QRect(left, top, right - left, bottom - top), toQColor(brushColor_));
}

void QPainterCanvas::moveTo(int x, int y) { position_ = QPoint(x, y); }

void QPainterCanvas::lineTo(int x, int y) {
    const QPoint from = position_;
    const QPoint to(x, y);
    position_ = to;
    if (penStyle_ == PenStyle::Clear)
        return;
    if (gathers() && (from.x() == to.x() || from.y() == to.y())) {
        wait(pen_.color());
        if (from.y() == to.y())
            gather(horizontal_, from.y(), from.x(), to.x());
        else
            gather(vertical_, from.x(), from.y(), to.y());
        return;
    }
    flush();
    usePen(pen_);
    painter_.drawLine(from, to);
}

namespace {

// The lines of one direction merged where they overlap or where one starts on the pixel after
// another ends: together they cover the same pixels as one line.
template <typename Rules, typename Make> void mergeInto(std::vector<QLine>& out, Rules& rules, Make make) {
    std::sort(rules.begin(), rules.end(),
              [](const auto& a, const auto& b) { return a.at != b.at ? a.at < b.at : a.from < b.from; });
    std::size_t i = 0;
    while (i < rules.size()) {
        const int at = rules[i].at;
        const int from = rules[i].from;
        int to = rules[i].to;
        std::size_t j = i + 1;
        while (j < rules.size() && rules[j].at == at && rules[j].from <= to + 1) {
            to = std::max(to, rules[j].to);
            ++j;
        }
        out.push_back(make(at, from, to));
        i = j;
    }
}

} // namespace

void QPainterCanvas::flush() {
    if (horizontal_.empty() && vertical_.empty() && glyphs_.empty())
        return;
    QPen pen(waitingColor_);
    pen.setWidth(0);
    pen.setCosmetic(true);
    usePen(pen);
    if (!horizontal_.empty() || !vertical_.empty()) {
        std::vector<QLine> lines;
        lines.reserve(horizontal_.size() / 4 + vertical_.size() / 4 + 16);
        mergeInto(lines, horizontal_, [](int y, int from, int to) { return QLine(from, y, to, y); });
        mergeInto(lines, vertical_, [](int x, int from, int to) { return QLine(x, from, x, to); });
        horizontal_.clear();
        vertical_.clear();
        painter_.drawLines(lines.data(), static_cast<int>(lines.size()));
    }
    for (const Glyphs& g : glyphs_) {
        QGlyphRun run;
        run.setRawFont(g.font);
        run.setGlyphIndexes(g.indexes);
        run.setPositions(g.positions);
        painter_.drawGlyphRun(QPointF(0, 0), run);
    }
    glyphs_.clear();
    waitingTexts_ = 0;
}

} // namespace torgal
