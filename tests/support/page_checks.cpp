/*
 * Reduces each recorded text to an ink box and each line or outlined rectangle to axis-aligned
 * rule segments, then compares texts with each other, with the page edges, with the rules and with
 * solid fills. Drawing order matters: a fill or a solid text cell only wipes a rule, or covers a
 * text, drawn before it, judged by comparing operation indices. The textsOutside overloads and
 * cutNumbers look at texts alone.
 */
#include "support/page_checks.h"

#include <QRegularExpression>

#include <algorithm>

namespace torgal::test {

namespace {

// Coordinates are stored ordered (x1 <= x2, y1 <= y2) and inclusive, so the range checks below
// need not care which way a line was drawn.
struct Segment {
    size_t order; // index of the operation that drew it
    int x1, y1, x2, y2;
    bool horizontal() const { return y1 == y2; }
    bool vertical() const { return x1 == x2; }
};

// Follows the pen position. A LineTo before any MoveTo draws nothing but still moves the pen, and
// a clear pen moves without leaving a segment.
std::vector<Segment> rules(const std::vector<CanvasOp>& ops) {
    std::vector<Segment> out;
    bool have = false;
    int cx = 0, cy = 0;
    for (size_t i = 0; i < ops.size(); ++i) {
        const CanvasOp& o = ops[i];
        switch (o.kind) {
        case CanvasOp::MoveTo:
            cx = o.x;
            cy = o.y;
            have = true;
            break;
        case CanvasOp::LineTo:
            if (have && o.penStyle != PenStyle::Clear)
                out.push_back({i, std::min(cx, o.x), std::min(cy, o.y), std::max(cx, o.x), std::max(cy, o.y)});
            cx = o.x;
            cy = o.y;
            have = true;
            break;
        case CanvasOp::Rectangle:
            // Rectangle ends are exclusive, so the edges sit one pixel in. For example,
            // (10,20)-(50,40) gives edges at x 10 and 49 and at y 20 and 39; empty or inverted
            // rectangles give none.
            if (o.penStyle != PenStyle::Clear && o.x2 > o.x && o.y2 > o.y) {
                const int r = o.x2 - 1, b = o.y2 - 1;
                out.push_back({i, o.x, o.y, r, o.y});
                out.push_back({i, o.x, b, r, b});
                out.push_back({i, o.x, o.y, o.x, b});
                out.push_back({i, r, o.y, r, b});
            }
            break;
        default:
            break;
        }
    }
    return out;
}

QString quoted(const CanvasOp& text) { return QStringLiteral("«%1»").arg(text.text.trimmed()); }

// The area a solid fill paints: a fillRect, or the inside of a rectangle with a solid brush.
bool solidFill(const CanvasOp& o, QRect* area) {
    // Converts exclusive ends to an inclusive QRect. An outlined rectangle (0,0)-(10,10) fills
    // only 1,1..8,8; a box too small to keep an inside becomes invalid and is not reported.
    if (o.brushStyle != BrushStyle::Solid)
        return false;
    if (o.kind == CanvasOp::FillRect || o.kind == CanvasOp::Rectangle) {
        *area = QRect(QPoint(o.x, o.y), QPoint(o.x2 - 1, o.y2 - 1));
        if (o.kind == CanvasOp::Rectangle && o.penStyle != PenStyle::Clear)
            *area = area->adjusted(1, 1, -1, -1); // the outline is drawn over the fill
        return area->isValid();
    }
    return false;
}

// The bounds are inclusive at both ends, so a rule lying on the area's border counts as inside.
bool segmentInside(const Segment& s, const QRect& area) {
    // Any part of the segment strictly inside the area.
    if (s.horizontal())
        return s.y1 >= area.top() && s.y1 <= area.bottom() && s.x2 >= area.left() && s.x1 <= area.right();
    return s.x1 >= area.left() && s.x1 <= area.right() && s.y2 >= area.top() && s.y1 <= area.bottom();
}

} // namespace

// The box runs from the ink offsets horizontally and over the capital band vertically. With y =
// 100 and h = 40 it spans 110..127. The max clamps keep the box at least one pixel wide and high
// when the offsets meet or cross.
QRect inkBox(const CanvasOp& t) {
    const int left = t.x + t.inkLeft;
    const int right = t.x + t.w - t.inkRight;
    const int top = t.y + t.h / 4;
    const int bottom = t.y + t.h * 7 / 10;
    return QRect(QPoint(left, top), QPoint(std::max(left, right - 1), std::max(top, bottom - 1)));
}

QStringList pageFaults(const std::vector<CanvasOp>& ops, int pageWidth, int pageHeight) {
    QStringList faults;
    std::vector<size_t> texts;
    for (size_t i = 0; i < ops.size(); ++i)
        if (ops[i].kind == CanvasOp::Text && !ops[i].text.trimmed().isEmpty())
            texts.push_back(i);

    // Each pair is compared once (b > a). The page is taken as [0, width) by [0, height).
    for (size_t a = 0; a < texts.size(); ++a) {
        const QRect ra = inkBox(ops[texts[a]]);
        for (size_t b = a + 1; b < texts.size(); ++b) {
            const QRect rb = inkBox(ops[texts[b]]);
            if (ra.intersects(rb))
                faults << QStringLiteral("overlap: %1 / %2").arg(quoted(ops[texts[a]]), quoted(ops[texts[b]]));
        }
        if (ra.left() < 0 || ra.top() < 0 || ra.right() >= pageWidth || ra.bottom() >= pageHeight)
            faults << QStringLiteral("outside: %1").arg(quoted(ops[texts[a]]));
    }

    const std::vector<Segment> lines = rules(ops);
    for (size_t i : texts) {
        const CanvasOp& t = ops[i];
        const QRect ink = inkBox(t);
        const QRect cell(t.x, t.y, t.w, t.h);
        for (const Segment& s : lines) {
            bool struck = false;
            // The comparisons are strict and shrink the box by one pixel horizontally, so a rule
            // that only touches the band's edge, or grazes the first or last ink column, is not
            // counted.
            if (s.horizontal())
                struck = s.y1 > ink.top() && s.y1 < ink.bottom() && s.x2 > ink.left() + 1 && s.x1 < ink.right() - 1;
            else if (s.vertical())
                struck = s.x1 > ink.left() + 1 && s.x1 < ink.right() - 1 && s.y2 > ink.top() && s.y1 < ink.bottom();
            if (struck) {
                faults << QStringLiteral("struck: %1").arg(quoted(t));
                // One "struck" entry per text, however many rules cross it.
                break;
            }
        }
        // Here the whole measured cell counts, not just the ink, since a solid brush paints the
        // full cell.
        if (t.brushStyle == BrushStyle::Solid && cell.isValid()) {
            for (const Segment& s : lines) {
                if (s.order < i && segmentInside(s, cell)) {
                    faults << QStringLiteral("wiped: a rule under %1").arg(quoted(t));
                    break;
                }
            }
        }
    }

    for (size_t i = 0; i < ops.size(); ++i) {
        QRect area;
        if (!solidFill(ops[i], &area))
            continue;
        for (const Segment& s : lines) {
            if (s.order < i && segmentInside(s, area)) {
                faults << QStringLiteral("wiped: a rule under a fill at %1,%2").arg(area.left()).arg(area.top());
                break;
            }
        }
        // Each fill reports every earlier text it meets, so one text can be named by several
        // fills.
        for (size_t t : texts)
            if (t < i && area.intersects(inkBox(ops[t])))
                faults << QStringLiteral("covered: %1").arg(quoted(ops[t]));
    }
    return faults;
}

QStringList cutNumbers(const std::vector<CanvasOp>& ops) {
    // Matches a digit or comma right before a final ellipsis, as in "12,5…"; a word cut as
    // "Total…" does not match.
    static const QRegularExpression cutAfterADigit(QStringLiteral("[0-9,]…$"));
    QStringList cut;
    for (const CanvasOp& o : ops)
        if (o.kind == CanvasOp::Text && cutAfterADigit.match(o.text).hasMatch())
            cut << o.text;
    return cut;
}

QStringList textsOutside(const std::vector<CanvasOp>& ops, int left, int right) {
    QStringList out;
    for (const CanvasOp& o : ops) {
        if (o.kind != CanvasOp::Text || o.text.trimmed().isEmpty())
            continue;
        const QRect ink = inkBox(o);
        if (ink.left() < left || ink.right() >= right)
            out << o.text;
    }
    return out;
}

QStringList textsOutside(const std::vector<CanvasOp>& ops, const QRect& box) {
    QStringList out;
    for (const CanvasOp& o : ops) {
        if (o.kind != CanvasOp::Text || o.text.trimmed().isEmpty())
            continue;
        // The whole ink box must lie inside the box; touching its edges is allowed.
        if (!box.contains(inkBox(o)))
            out << o.text;
    }
    return out;
}

} // namespace torgal::test
