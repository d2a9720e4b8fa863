/*
 * Fits a text into a box by shrinking its font and wrapping words, then draws the result. fitText
 * keeps the given size when the text fits. Otherwise it bisects for the largest size down to two
 * thirds of it, and failing that it uses that smallest size with the last line cut by an ellipsis.
 * fitWhole works the same way on one line, going down to 1 point without cutting. Every
 * measurement sets a font on the shared canvas, and FontKeeper restores the caller's font.
 */
#include "print/text_fit.h"

#include <algorithm>
#include <optional>

namespace torgal {

namespace {

const QString kEllipsis = QStringLiteral("…");

// Puts the font back on the canvas when the measuring is over.
class FontKeeper {
public:
    explicit FontKeeper(Canvas& canvas) : canvas_(canvas), font_(canvas.font()) {}
    ~FontKeeper() { canvas_.setFont(font_); }
    FontKeeper(const FontKeeper&) = delete;
    FontKeeper& operator=(const FontKeeper&) = delete;

private:
    Canvas& canvas_;
    FontSpec font_;
};

// The longest start of `text` that fits `width` with "…" after it (trailing spaces dropped), or just
// "…" when no character fits, or nothing when not even that does.
QString elide(Canvas& canvas, const QString& text, int width) {
    if (canvas.textWidth(text) <= width)
        return text;
    // Bisects over the prefix length: lo ends as the longest prefix whose trimmed form plus "…"
    // fits, or 0 when none does. This relies on a longer prefix never measuring narrower.
    qsizetype lo = 0, hi = text.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (canvas.textWidth(text.left(mid).trimmed() + kEllipsis) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    const QString cut = text.left(lo).trimmed() + kEllipsis;
    if (canvas.textWidth(cut) <= width)
        return cut;
    return QString();
}

struct Layout {
    QStringList lines;
    bool complete = false; // every word placed, no word wider than the box
};

// Words laid greedily on at most `maxLines` lines of `width` at the canvas's current font.
Layout wrap(Canvas& canvas, const QString& text, int width, int maxLines) {
    Layout out;
    // One line is used when only one line is allowed or the text has no space to break at; it is
    // complete only if it fits the width.
    if (maxLines <= 1 || !text.contains(QLatin1Char(' '))) {
        out.lines << text;
        out.complete = canvas.textWidth(text) <= width;
        return out;
    }
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString line;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString candidate = line.isEmpty() ? words[i] : line + QLatin1Char(' ') + words[i];
        if (canvas.textWidth(candidate) <= width) {
            line = candidate;
            continue;
        }
        // A word that does not fit even at the start of a line takes the rest of the text onto
        // that line, and complete stays false. Callers then treat this size as too large.
        if (line.isEmpty()) {
            // One word wider than the box.
            out.lines << words.mid(i).join(QLatin1Char(' '));
            return out;
        }
        out.lines << line;
        line = words[i];
        // Once all allowed lines are used, the remaining words, the current one included, go onto
        // the last line, again leaving complete false.
        if (out.lines.size() == maxLines) {
            out.lines.last() += QLatin1Char(' ') + words.mid(i).join(QLatin1Char(' '));
            return out;
        }
    }
    out.lines << line;
    out.complete = canvas.textWidth(line) <= width;
    return out;
}

int allowedLines(int lineHeight, int height, int maxLines) {
    if (height <= 0 || lineHeight <= 0)
        return std::max(1, maxLines);
    // Gives the number of lines the height holds, between 1 and maxLines. For example, height 100
    // with lines of 30 gives 3, cut to 2 when maxLines is 2. Without a height, maxLines alone
    // decides.
    return std::clamp(height / lineHeight, 1, std::max(1, maxLines));
}

struct Attempt {
    Layout layout;
    int lineHeight = 0;
};

Attempt attempt(Canvas& canvas, const QString& text, FontSpec font, int points, int width, int height, int maxLines) {
    font.points = points;
    canvas.setFont(font);
    Attempt a;
    a.lineHeight = canvas.textHeight(text);
    a.layout = wrap(canvas, text, width, allowedLines(a.lineHeight, height, maxLines));
    // Even a single line taller than the box marks the attempt incomplete, since allowedLines
    // never goes below 1.
    if (height > 0 && a.lineHeight * a.layout.lines.size() > height)
        a.layout.complete = false;
    return a;
}

FittedText result(Canvas& canvas, const FontSpec& font, int points, const Attempt& a) {
    FittedText out;
    out.font = font;
    out.font.points = points;
    out.lines = a.layout.lines;
    out.lineHeight = a.lineHeight;
    for (const QString& line : out.lines)
        out.width = std::max(out.width, canvas.textWidth(line));
    return out;
}

// The largest size in [low, high] at which the text fits, by bisection (a wider font never fits
// where a narrower one does not).
std::optional<int> largestFitting(Canvas& canvas, const QString& text, const FontSpec& font, int low, int high,
                                  int width, int height, int maxLines) {
    std::optional<int> best;
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        if (attempt(canvas, text, font, mid, width, height, maxLines).layout.complete) {
            best = mid;
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    return best;
}

} // namespace

// Two thirds of the size, rounded up and never below 1: 12 gives 8, 10 gives 7 and 1 gives 1.
int smallestFitPoints(int points) { return std::max(1, (points * 2 + 2) / 3); }

FittedText fitText(Canvas& canvas, const QString& text, const FontSpec& font, int width, int height, int maxLines) {
    const FontKeeper keep(canvas);
    if (text.isEmpty()) {
        // Empty text still gets a font and line height at the full size, but no lines to draw.
        const Attempt a = attempt(canvas, text, font, font.points, width, height, maxLines);
        FittedText out = result(canvas, font, font.points, a);
        out.lines.clear();
        return out;
    }
    const Attempt whole = attempt(canvas, text, font, font.points, width, height, maxLines);
    if (whole.layout.complete)
        return result(canvas, font, font.points, whole);

    const int smallest = smallestFitPoints(font.points);
    if (const auto points = largestFitting(canvas, text, font, smallest, font.points - 1, width, height, maxLines))
        return result(canvas, font, *points, attempt(canvas, text, font, *points, width, height, maxLines));

    // Even the smallest size is too wide: the lines that fit stay, the last one ends with "…".
    Attempt a = attempt(canvas, text, font, smallest, width, height, maxLines);
    QStringList& lines = a.layout.lines;
    const int keep_lines = allowedLines(a.lineHeight, height, maxLines);
    // Lines beyond what the height holds are merged into the line before them, so only the last
    // kept line carries the overflow to be elided.
    while (lines.size() > keep_lines) {
        lines[lines.size() - 2] += QLatin1Char(' ') + lines.last();
        lines.removeLast();
    }
    if (height > 0 && a.lineHeight > height)
        lines = QStringList{lines.join(QLatin1Char(' '))};
    lines.last() = elide(canvas, lines.last(), width);
    FittedText out = result(canvas, font, smallest, a);
    out.cut = true;
    return out;
}

FittedText fitWhole(Canvas& canvas, const QString& text, const FontSpec& font, int width, int height) {
    const FontKeeper keep(canvas);
    const Attempt whole = attempt(canvas, text, font, font.points, width, height, 1);
    if (whole.layout.complete || font.points <= 1)
        return result(canvas, font, font.points, whole);
    const int points = largestFitting(canvas, text, font, 1, font.points - 1, width, height, 1).value_or(1);
    return result(canvas, font, points, attempt(canvas, text, font, points, width, height, 1));
}

void drawFitted(Canvas& canvas, const FittedText& fitted, int left, int top, int width, TextAlign align) {
    canvas.setFont(fitted.font);
    int y = top;
    for (const QString& line : fitted.lines) {
        int x = left;
        if (align != TextAlign::Left) {
            const int free = width - canvas.textWidth(line);
            // Right alignment takes all the free space and centring takes half. A line wider than
            // the box gives negative space and starts left of the box.
            x += align == TextAlign::Center ? free / 2 : free;
        }
        canvas.textOut(x, y, line);
        y += fitted.lineHeight;
    }
}

namespace {

template <typename Fit>
FittedText fitOut(Canvas& canvas, int left, int top, int width, const QString& text, TextAlign align, Fit fit) {
    const FontSpec font = canvas.font();
    const int height = canvas.textHeight(text);
    const FittedText fitted = fit(canvas, text, font, width);
    // The fitted lines are centred vertically within the height the text has at the canvas font:
    // text 40 pixels tall fitted at 30 starts 5 lower.
    drawFitted(canvas, fitted, left, top + (height - fitted.lineHeight) / 2, width, align);
    canvas.setFont(font);
    return fitted;
}

} // namespace

FittedText fitTextOut(Canvas& canvas, int left, int top, int width, const QString& text, TextAlign align) {
    return fitOut(canvas, left, top, width, text, align,
                  [](Canvas& c, const QString& s, const FontSpec& f, int w) { return fitText(c, s, f, w); });
}

FittedText fitWholeOut(Canvas& canvas, int left, int top, int width, const QString& text, TextAlign align) {
    return fitOut(canvas, left, top, width, text, align,
                  [](Canvas& c, const QString& s, const FontSpec& f, int w) { return fitWhole(c, s, f, w); });
}

} // namespace torgal
