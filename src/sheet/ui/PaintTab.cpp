#include "sheet/ui/PaintTab.h"

#include "data/settings.h"
#include "platform/colors.h"
#include "sheet/sheet_table.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

namespace torgal {

using namespace sheet;

namespace {

// Fonts of the sheet, made once: painting runs for every visible cell on every repaint. The
// object is never destroyed, so no QFont outlives the application's font database at exit.
struct SheetFonts {
    QFont heading;      // heading texts: the grid's face at 8 points, bold ...
    QFont headingThin;  // ... and regular for "кол-во" / "сумма"
    QFont name;         // product names: bold "Arial Cyr" 10 points
    QFont plain;        // numbers without the colours: the grid's face at 10 points
    QFont coloured;     // numbers with the colours: "Arial Cyr" 10 points ...
    QFont colouredBold; // ... bold in the sum, price and sold columns
    QFont totals;       // captions of the totals bars

    SheetFonts() {
        const QString gridFace = QStringLiteral("MS Sans Serif");
        const QString arial = QStringLiteral("Arial Cyr");
        heading = make(gridFace, 8, true);
        headingThin = make(gridFace, 8, false);
        name = make(arial, 10, true);
        plain = make(gridFace, 10, false);
        coloured = make(arial, 10, false);
        colouredBold = make(arial, 10, true);
        totals = make(arial, 8, true);
    }
    static QFont make(const QString& face, int points, bool bold) {
        QFont f(face);
        f.setPointSize(points);
        f.setBold(bold);
        return f;
    }
};

const SheetFonts& fonts() {
    static const SheetFonts* f = new SheetFonts;
    return *f;
}

// Colours the painting fixes whatever the scheme says.
const QColor kSilver(192, 192, 192);   // frame of the name cells
const QColor kEdgeGrey(128, 128, 128); // shadow side of the raised heading fields
// The current cell without the colours: navy with lime text.
QColor plainCellBack() { return toQColor(settings::colors::Navy); }
QColor plainCellText() { return toQColor(settings::colors::Lime); }

// The old toolkit's cell rectangle: right and bottom are exclusive, text positions are the top
// left corner of the text.
struct Box {
    int left, top, right, bottom;
    explicit Box(const QRect& r)
        : left(r.left()), top(r.top()), right(r.left() + r.width()), bottom(r.top() + r.height()) {}
    int middle() const { return top + (bottom - top) / 2; }
};

void textAt(QPainter& p, int x, int y, const QString& text) { p.drawText(x, y + p.fontMetrics().ascent(), text); }

void hLine(QPainter& p, int x1, int x2, int y, const QColor& c) { p.fillRect(x1, y, x2 - x1 + 1, 1, c); }
void vLine(QPainter& p, int x, int y1, int y2, const QColor& c) { p.fillRect(x, y1, 1, y2 - y1 + 1, c); }

// A black frame with a raised edge inside it (white top and left, grey bottom and right),
// around x1..x2, y1..y2 inclusive.
void raisedFrame(QPainter& p, int x1, int y1, int x2, int y2, const QColor& light) {
    hLine(p, x1, x2, y1, Qt::black);
    hLine(p, x1, x2, y2, Qt::black);
    vLine(p, x1, y1, y2, Qt::black);
    vLine(p, x2, y1, y2, Qt::black);
    hLine(p, x1 + 1, x2 - 1, y1 + 1, light);
    vLine(p, x1 + 1, y1 + 1, y2 - 1, light);
    hLine(p, x1 + 1, x2 - 1, y2 - 1, kEdgeGrey);
    vLine(p, x2 - 1, y1 + 1, y2 - 1, kEdgeGrey);
}

// The heading of a column pair: the group title is split across the two cells so that it reads
// as one word. The left piece ends `leftDx` pixels past the left cell's right edge, the right
// piece starts `rightDx` pixels from the right cell's left edge.
struct Group {
    const char* leftPiece;
    int leftDx;
    const char* rightPiece;
    int rightDx;
};
constexpr Group kGroups[] = {
    {"На на", 2, "чало дня", 0}, // columns 1, 2
    {"П", 1, "риход", -1},       // 4, 5
    {"Ра", 1, "сход", -1},       // 6, 7
    {"Реа", 1, "лизация", -1},   // 8, 9
    {"Ос", 1, "таток", -1},      // 10, 11
};

// The group of a heading column and whether it is the pair's left cell; nullptr for columns
// that are not part of a group (0, 3, 12, 13, 14).
const Group* groupOf(int col, bool* leftCell) {
    switch (col) {
    case ColOpeningQty:
        *leftCell = true;
        return &kGroups[0];
    case ColOpeningSum:
        *leftCell = false;
        return &kGroups[0];
    case ColIncomingQty:
        *leftCell = true;
        return &kGroups[1];
    case ColIncomingSum:
        *leftCell = false;
        return &kGroups[1];
    case ColOutgoingQty:
        *leftCell = true;
        return &kGroups[2];
    case ColOutgoingSum:
        *leftCell = false;
        return &kGroups[2];
    case ColSoldQty:
        *leftCell = true;
        return &kGroups[3];
    case ColSoldSum:
        *leftCell = false;
        return &kGroups[3];
    case ColRemainderQty:
        *leftCell = true;
        return &kGroups[4];
    case ColRemainderSum:
        *leftCell = false;
        return &kGroups[4];
    default:
        return nullptr;
    }
}

void paintHeading(QPainter& p, int col, const Box& b) {
    const QPalette pal = QApplication::palette();
    const QColor face = pal.color(QPalette::Button);
    const QColor light = pal.color(QPalette::Light);
    const SheetFonts& f = fonts();
    const int middle = b.middle();

    p.fillRect(b.left, b.top, b.right - b.left, b.bottom - b.top, face);
    bool leftCell = false;
    const Group* group = groupOf(col, &leftCell);
    if (!group) {
        raisedFrame(p, b.left, b.top, b.right - 1, b.bottom - 1, light);
        p.setPen(Qt::black);
        p.setFont(f.heading);
        if (col == ColName)
            textAt(p, b.left + 10, middle - 7, QStringLiteral("Наименование"));
        else if (col == ColPrice)
            textAt(p, b.left + p.fontMetrics().horizontalAdvance(QLatin1Char('1')), middle - 7, QStringLiteral("Цена"));
        return;
    }

    // Lower half: the cell's own frame.
    raisedFrame(p, b.left, middle, b.right - 1, b.bottom - 1, light);
    // Upper half: one raised field over both cells. The left cell also covers the grid line
    // between the two, so nothing divides the field.
    if (leftCell) {
        p.fillRect(b.right, b.top, 1, middle - b.top, face);
        hLine(p, b.left, b.right, b.top, light);
        vLine(p, b.left, b.top, middle - 1, light);
        hLine(p, b.left + 1, b.right, middle - 1, kEdgeGrey);
    } else {
        hLine(p, b.left, b.right - 1, b.top, light);
        hLine(p, b.left, b.right - 2, middle - 1, kEdgeGrey);
        vLine(p, b.right - 2, b.top + 1, middle - 1, kEdgeGrey);
        vLine(p, b.right - 1, b.top, middle - 1, Qt::black);
    }

    p.setPen(Qt::black);
    p.setFont(f.heading);
    if (leftCell) {
        const QString piece = QString::fromUtf8(group->leftPiece);
        textAt(p, b.right - p.fontMetrics().horizontalAdvance(piece) + group->leftDx, b.top + 2, piece);
    } else {
        textAt(p, b.left + group->rightDx, b.top + 2, QString::fromUtf8(group->rightPiece));
    }
    p.setFont(f.headingThin);
    if (leftCell)
        textAt(p, b.left + 3, middle + 2, QStringLiteral("кол-во"));
    else
        textAt(p, b.left + 15, middle + 2, QStringLiteral("сумма"));
}

void paintName(QPainter& p, const QString& text, const Box& b, const QRect& rect, const ColorScheme& scheme,
               bool current, bool colouredMode) {
    const ColorPair& pair = scheme[current ? ColorScheme::CurrentRow : ColorScheme::Name];
    p.setPen(kSilver);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(b.left - 1, b.top - 1, rect.width() + 1, rect.height() + 1));
    p.fillRect(rect, toQColor(pair.background));
    p.setFont(fonts().name);
    p.setPen(toQColor(pair.font));
    // The plain highlighting writes the current row's name at the cell's very top.
    const int y = current && !colouredMode ? b.top : b.top + 1;
    p.setClipRect(rect, Qt::IntersectClip);
    textAt(p, b.left, y, text);
}

// Entry and weight of a data column in the coloured painting.
struct ColumnLook {
    ColorScheme::Entry entry;
    bool bold;
};
ColumnLook colouredLook(int col) {
    switch (col) {
    case ColSoldQty:
    case ColSoldSum:
        return {ColorScheme::Sold, true};
    case ColOpeningSum:
    case ColIncomingSum:
    case ColOutgoingSum:
    case ColRemainderSum:
        return {ColorScheme::Sum, true};
    case ColPrice:
        return {ColorScheme::Price, true};
    default:
        return {ColorScheme::Quantity, false}; // 1, 4, 6, 10
    }
}

void paintData(QPainter& p, const QString& text, int col, const Box& b, const QRect& rect, const ColorScheme& scheme,
               bool currentRow, bool currentCell, bool colouredMode) {
    // Only the final look is painted: the base painting's fill and text would be covered
    // entirely by the coloured painting or the plain highlighting of the same cell.
    const SheetFonts& f = fonts();
    const QFont* font = &f.plain;
    int gap = 2;
    QColor back, fore;
    if (colouredMode && col <= ColRemainderSum) {
        const ColumnLook look = colouredLook(col);
        const ColorPair& pair = scheme[currentCell  ? ColorScheme::CurrentCell
                                       : currentRow ? ColorScheme::CurrentRow
                                                    : look.entry];
        back = toQColor(pair.background);
        fore = toQColor(pair.font);
        font = look.bold ? &f.colouredBold : &f.coloured;
        if (col == ColPrice)
            gap = 0;
    } else if (!colouredMode && currentCell) {
        back = plainCellBack();
        fore = plainCellText();
    } else if (!colouredMode && currentRow) {
        const ColorPair& pair = scheme[ColorScheme::CurrentRow];
        back = toQColor(pair.background);
        fore = toQColor(pair.font);
    } else {
        const QPalette pal = QApplication::palette();
        back = pal.color(QPalette::Base);
        fore = pal.color(QPalette::Text);
    }
    p.fillRect(rect, back);
    if (text.isEmpty())
        return;
    p.setFont(*font);
    p.setPen(fore);
    p.setClipRect(rect, Qt::IntersectClip);
    textAt(p, b.right - p.fontMetrics().horizontalAdvance(text) - gap, b.top + 1, text);
}

} // namespace

void paintSheetCell(QPainter& p, const StringGrid& grid, int col, int row, const QRect& rect, const ColorScheme& scheme,
                    bool colouredMode) {
    const Box box(rect);
    p.save();
    if (row == 0) {
        paintHeading(p, col, box);
    } else {
        const bool currentRow = row == grid.row();
        if (col == ColName)
            paintName(p, grid.cell(col, row), box, rect, scheme, currentRow, colouredMode);
        else
            paintData(p, grid.cell(col, row), col, box, rect, scheme, currentRow, currentRow && col == grid.col(),
                      colouredMode);
    }
    p.restore();
}

void paintTotalsCaption(QPainter& p, const QRect& rect, const QString& text, int leftOffset,
                        const ColorScheme& scheme) {
    const ColorPair& pair = scheme[ColorScheme::TotalsBar];
    p.save();
    p.fillRect(rect, toQColor(pair.background));
    p.setFont(fonts().totals);
    p.setPen(toQColor(pair.font));
    const QFontMetrics fm = p.fontMetrics();
    p.drawText(rect.left() + leftOffset, rect.top() + (rect.height() - fm.height()) / 2 + fm.ascent(), text);
    p.restore();
}

} // namespace torgal
