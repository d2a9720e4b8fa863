// The stock sheet's cell painting: cells painted into images (colours, text pixels) and into a
// recording paint device (texts with their fonts and exact positions).

#include "sheet/ui/PaintTab.h"

#include "platform/colors.h"
#include "sheet/sheet_table.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPalette>
#include <QTextItem>
#include <gtest/gtest.h>

namespace torgal {
namespace {

using namespace sheet;

// ---------------------------------------------------------------- recording device

// Keeps every text the painter draws, with the font, the pen colour and the baseline position.
class RecordingEngine final : public QPaintEngine {
public:
    struct Text {
        QString text;
        QPointF baseline;
        QFont font;
        QColor color;
    };
    QList<Text> texts;

    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & DirtyPen)
            pen_ = state.pen();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        // A text drawn in several runs arrives as pieces on one baseline: join them.
        if (!texts.isEmpty() && texts.last().baseline.y() == p.y() && texts.last().color == pen_.color() &&
            texts.last().font == item.font()) {
            texts.last().text += item.text();
            return;
        }
        texts.append({item.text(), p, item.font(), pen_.color()});
    }
    Type type() const override { return QPaintEngine::User; }

private:
    QPen pen_;
};

class RecordingDevice final : public QPaintDevice {
public:
    mutable RecordingEngine engine;
    QPaintEngine* paintEngine() const override { return &engine; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return 1200;
        case PdmHeight:
            return 400;
        case PdmWidthMM:
            return 317;
        case PdmHeightMM:
            return 106;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }
};

// ---------------------------------------------------------------- fixture

// Distinct colours for every entry, so a pixel tells which entry painted it.
ColorScheme rainbow() {
    ColorScheme s;
    const QColor backs[] = {QColor(200, 0, 0),   QColor(0, 200, 0),   QColor(0, 0, 200),  QColor(200, 200, 0),
                            QColor(200, 0, 200), QColor(0, 200, 200), QColor(100, 50, 0), QColor(0, 50, 100)};
    const QColor fonts[] = {QColor(255, 255, 255), QColor(10, 10, 10), QColor(255, 255, 0),   QColor(0, 0, 90),
                            QColor(255, 255, 255), QColor(90, 0, 0),   QColor(255, 200, 255), QColor(250, 250, 250)};
    for (int i = 0; i < ColorScheme::Count; ++i)
        s.entries[i] = {fromQColor(backs[i]), fromQColor(fonts[i])};
    return s;
}

QColor entryBack(const ColorScheme& s, ColorScheme::Entry e) { return toQColor(s[e].background); }
QColor entryFont(const ColorScheme& s, ColorScheme::Entry e) { return toQColor(s[e].font); }

// Column rectangles as the sheet view lays them out: the widths of the sheet, a one-pixel grid
// line after every cell, the heading row 35 pixels high and product rows 18.
struct Sheet {
    StringGrid grid;
    static constexpr int kRowHeight = 18;

    Sheet() {
        QFont::insertSubstitution(QStringLiteral("Arial Cyr"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
        shapeSheetGrid(grid);
        grid.setRowCount(4);
        for (int row = 1; row < 4; ++row) {
            grid.setCell(ColName, row, QStringLiteral("Пиво светлое %1").arg(row));
            for (int col = 1; col < kColumnCount; ++col)
                grid.setCell(col, row, isMoneyColumn(col) ? QStringLiteral("88,88") : QStringLiteral("88"));
        }
        grid.setCurrent(ColSoldQty, 2);
    }

    static int left(int col) {
        int x = 0;
        for (int c = 0; c < col; ++c)
            x += kColumnWidths[c] + 1;
        return x;
    }
    static int top(int row) { return row == 0 ? 0 : kSheetHeadingHeight + 1 + (row - 1) * (kRowHeight + 1); }
    static QRect rect(int col, int row) {
        return QRect(left(col), top(row), kColumnWidths[col], row == 0 ? kSheetHeadingHeight : kRowHeight);
    }

    // The cells (cols × rows) painted into an image as large as the sheet's visible columns.
    QImage paint(std::initializer_list<int> cols, std::initializer_list<int> rows, const ColorScheme& scheme,
                 bool coloured) const {
        QImage img(left(ColCode) + 1, top(4), QImage::Format_RGB32);
        img.fill(QColor(1, 2, 3)); // a colour no painting uses, for the grid lines left unpainted
        QPainter p(&img);
        for (int row : rows)
            for (int col : cols)
                paintSheetCell(p, grid, col, row, rect(col, row), scheme, coloured);
        return img;
    }
    QList<RecordingEngine::Text> record(int col, int row, const ColorScheme& scheme, bool coloured) const {
        RecordingDevice dev;
        QPainter p(&dev);
        paintSheetCell(p, grid, col, row, rect(col, row), scheme, coloured);
        p.end();
        return dev.engine.texts;
    }
};

// Pixels of exactly `c` inside r.
int countPixels(const QImage& img, const QRect& r, const QColor& c) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += QColor(img.pixel(x, y)) == c;
    return n;
}
// Pixels of text in colour `c` inside r: within a quarter of the colour range of `c` (the
// antialiased glyphs of a regular face have few pixels of exactly the pen colour).
int inkPixels(const QImage& img, const QRect& r, const QColor& c) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb px = img.pixel(x, y);
            n += std::abs(qRed(px) - c.red()) <= 64 && std::abs(qGreen(px) - c.green()) <= 64 &&
                 std::abs(qBlue(px) - c.blue()) <= 64;
        }
    return n;
}
// Pixels darker than mid grey: the ink of black text.
int darkPixels(const QImage& img, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += qGray(img.pixel(x, y)) < 100;
    return n;
}
// Background of a cell: its bottom-left pixel, where right-aligned text never reaches.
QColor backOf(const QImage& img, const QRect& r) { return QColor(img.pixel(r.left() + 1, r.bottom())); }

// The top of the text box the old toolkit gave, from a recorded baseline.
int textTop(const RecordingEngine::Text& t) {
    RecordingDevice dev;
    return qRound(t.baseline.y()) - QFontMetrics(t.font, &dev).ascent();
}
int textWidth(const RecordingEngine::Text& t) {
    RecordingDevice dev;
    return QFontMetrics(t.font, &dev).horizontalAdvance(t.text);
}

class PaintTab : public ::testing::Test {
protected:
    Sheet sheet;
    const QPalette pal = QApplication::palette();
};

// ---------------------------------------------------------------- coloured painting

TEST_F(PaintTab, ColouredModeGivesEachColumnGroupItsEntry) {
    const ColorScheme s = rainbow();
    const QImage img = sheet.paint({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {1}, s, true);
    const struct {
        int col;
        ColorScheme::Entry entry;
        bool bold;
    } cases[] = {
        {1, ColorScheme::Quantity, false},  {2, ColorScheme::Sum, true},  {3, ColorScheme::Price, true},
        {4, ColorScheme::Quantity, false},  {5, ColorScheme::Sum, true},  {6, ColorScheme::Quantity, false},
        {7, ColorScheme::Sum, true},        {8, ColorScheme::Sold, true}, {9, ColorScheme::Sold, true},
        {10, ColorScheme::Quantity, false}, {11, ColorScheme::Sum, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.col);
        const QRect r = Sheet::rect(c.col, 1);
        EXPECT_EQ(backOf(img, r), entryBack(s, c.entry));
        EXPECT_GT(inkPixels(img, r, entryFont(s, c.entry)), 5) << "no text in the entry's font colour";
        const auto texts = sheet.record(c.col, 1, s, true);
        ASSERT_EQ(texts.size(), 1);
        EXPECT_EQ(texts[0].font.bold(), c.bold);
        EXPECT_EQ(texts[0].font.pointSize(), 10);
        EXPECT_EQ(texts[0].color, entryFont(s, c.entry));
    }
}

TEST_F(PaintTab, SumCellIsAquaWithTheDefaultScheme) {
    const QImage img = sheet.paint({ColOpeningSum}, {1}, ColorScheme::defaults(), true);
    EXPECT_EQ(backOf(img, Sheet::rect(ColOpeningSum, 1)), QColor(0, 255, 255));
}

TEST_F(PaintTab, NumbersAreRightAlignedTwoPixelsInExceptThePrice) {
    for (bool coloured : {true, false}) {
        for (int col : {1, 2, 3, 9, 11}) {
            SCOPED_TRACE(QStringLiteral("col %1 coloured %2").arg(col).arg(coloured).toStdString());
            const auto texts = sheet.record(col, 3, rainbow(), coloured);
            ASSERT_EQ(texts.size(), 1);
            const QRect r = Sheet::rect(col, 3);
            const int gap = coloured && col == ColPrice ? 0 : 2;
            EXPECT_EQ(qRound(texts[0].baseline.x()) + textWidth(texts[0]), r.left() + r.width() - gap);
            EXPECT_EQ(textTop(texts[0]), r.top() + 1);
        }
    }
}

TEST_F(PaintTab, ColouredModeMarksTheCurrentRowAndCell) {
    const ColorScheme s = rainbow();
    const QImage img = sheet.paint({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {1, 2, 3}, s, true);
    for (int col = 0; col <= ColRemainderSum; ++col) {
        SCOPED_TRACE(col);
        const bool cell = col == ColSoldQty; // the current cell is (8, 2)
        const ColorScheme::Entry e = cell ? ColorScheme::CurrentCell : ColorScheme::CurrentRow;
        const QRect r = Sheet::rect(col, 2);
        EXPECT_EQ(backOf(img, r), entryBack(s, e));
        EXPECT_GT(inkPixels(img, r, entryFont(s, e)), 5);
    }
    // The rows around it keep their column colours.
    EXPECT_EQ(backOf(img, Sheet::rect(ColSoldQty, 1)), entryBack(s, ColorScheme::Sold));
    EXPECT_EQ(backOf(img, Sheet::rect(ColSoldQty, 3)), entryBack(s, ColorScheme::Sold));
    EXPECT_EQ(backOf(img, Sheet::rect(ColName, 3)), entryBack(s, ColorScheme::Name));
    // The current cell keeps its column's weight; the current price stays flush right.
    EXPECT_TRUE(sheet.record(ColSoldQty, 2, s, true)[0].font.bold());
    const auto price = sheet.record(ColPrice, 2, s, true)[0];
    EXPECT_EQ(qRound(price.baseline.x()) + textWidth(price), Sheet::rect(ColPrice, 2).right() + 1);
}

// ---------------------------------------------------------------- plain highlighting

TEST_F(PaintTab, PlainModeIgnoresTheSchemeExceptForTheCurrentRow) {
    const ColorScheme s = rainbow();
    const QImage img = sheet.paint({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {1, 2, 3}, s, false);
    const QColor window = pal.color(QPalette::Base);
    const QColor navy(0, 0, 128), lime(0, 255, 0);
    for (int col = 1; col <= ColRemainderSum; ++col) {
        SCOPED_TRACE(col);
        for (int row : {1, 3}) {
            const QRect r = Sheet::rect(col, row);
            EXPECT_EQ(backOf(img, r), window);
            EXPECT_GT(inkPixels(img, r, pal.color(QPalette::Text)), 5);
        }
        const QRect r = Sheet::rect(col, 2);
        if (col == ColSoldQty) {
            EXPECT_EQ(backOf(img, r), navy);
            EXPECT_GT(inkPixels(img, r, lime), 5) << "no lime text in the current cell";
        } else {
            EXPECT_EQ(backOf(img, r), entryBack(s, ColorScheme::CurrentRow));
            EXPECT_GT(inkPixels(img, r, entryFont(s, ColorScheme::CurrentRow)), 5);
        }
    }
    // Regular 10 point text, also in the current cell.
    for (int col : {ColOpeningSum, ColSoldQty}) {
        const auto t = sheet.record(col, 2, s, false);
        ASSERT_EQ(t.size(), 1);
        EXPECT_FALSE(t[0].font.bold());
        EXPECT_EQ(t[0].font.pointSize(), 10);
    }
}

TEST_F(PaintTab, PlainCurrentCellIsNavyAndLimeWhateverTheScheme) {
    ColorScheme s = rainbow();
    s[ColorScheme::CurrentCell] = {fromQColor(Qt::red), fromQColor(Qt::yellow)};
    const QImage img = sheet.paint({ColSoldQty}, {2}, s, false);
    const QRect r = Sheet::rect(ColSoldQty, 2);
    EXPECT_EQ(backOf(img, r), QColor(0, 0, 128));
    EXPECT_GT(inkPixels(img, r, QColor(0, 255, 0)), 5);
    EXPECT_EQ(countPixels(img, r, Qt::red), 0);
    EXPECT_EQ(countPixels(img, r, Qt::yellow), 0);
}

TEST_F(PaintTab, EmptyCellIsFilledWithoutText) {
    sheet.grid.setCell(ColPrice, 1, QString());
    const auto texts = sheet.record(ColPrice, 1, rainbow(), true);
    EXPECT_TRUE(texts.isEmpty());
    const QImage img = sheet.paint({ColPrice}, {1}, rainbow(), true);
    const QRect r = Sheet::rect(ColPrice, 1);
    EXPECT_EQ(countPixels(img, r, entryBack(rainbow(), ColorScheme::Price)), r.width() * r.height());
}

// ---------------------------------------------------------------- name cells

TEST_F(PaintTab, NameCellIsBoldWithASilverFrame) {
    const ColorScheme s = rainbow();
    for (bool coloured : {true, false}) {
        SCOPED_TRACE(coloured);
        // Only row 3 is painted, so the frame shows on the grid lines around it.
        const QImage img = sheet.paint({ColName}, {3}, s, coloured);
        const QRect r = Sheet::rect(ColName, 3);
        EXPECT_EQ(backOf(img, r), entryBack(s, ColorScheme::Name));
        EXPECT_GT(inkPixels(img, r, entryFont(s, ColorScheme::Name)), 20);
        const QColor silver(192, 192, 192);
        EXPECT_EQ(QColor(img.pixel(r.left() + 50, r.top() - 1)), silver);    // above
        EXPECT_EQ(QColor(img.pixel(r.left() + 50, r.bottom() + 1)), silver); // below
        EXPECT_EQ(QColor(img.pixel(r.right() + 1, r.top() + 5)), silver);    // right

        const auto t = sheet.record(ColName, 3, s, coloured);
        ASSERT_EQ(t.size(), 1);
        EXPECT_EQ(t[0].text, QStringLiteral("Пиво светлое 3"));
        EXPECT_TRUE(t[0].font.bold());
        EXPECT_EQ(t[0].font.pointSize(), 10);
        EXPECT_EQ(qRound(t[0].baseline.x()), r.left());
        EXPECT_EQ(textTop(t[0]), r.top() + 1);
    }
}

TEST_F(PaintTab, CurrentRowNameTakesTheCurrentRowEntry) {
    const ColorScheme s = rainbow();
    for (bool coloured : {true, false}) {
        SCOPED_TRACE(coloured);
        const QImage img = sheet.paint({ColName}, {2}, s, coloured);
        const QRect r = Sheet::rect(ColName, 2);
        EXPECT_EQ(backOf(img, r), entryBack(s, ColorScheme::CurrentRow));
        const auto t = sheet.record(ColName, 2, s, coloured);
        ASSERT_EQ(t.size(), 1);
        EXPECT_EQ(t[0].color, entryFont(s, ColorScheme::CurrentRow));
        EXPECT_TRUE(t[0].font.bold());
        // The plain highlighting writes it at the very top of the cell.
        EXPECT_EQ(textTop(t[0]), r.top() + (coloured ? 1 : 0));
    }
}

// ---------------------------------------------------------------- heading

TEST_F(PaintTab, HeadingTextsAtTheirPlaces) {
    const int middle = kSheetHeadingHeight / 2; // the heading row starts at 0
    QFont bold8(QStringLiteral("MS Sans Serif"));
    bold8.setPointSize(8);
    bold8.setBold(true);
    RecordingDevice dev;
    const int digitWidth = QFontMetrics(bold8, &dev).horizontalAdvance(QLatin1Char('1'));

    enum Anchor { LeftEdge, RightEdge }; // x of the text's start, or of its end
    const struct {
        int col;
        const char* text;
        Anchor anchor;
        int dx; // from the cell's left edge, or from its right edge (exclusive)
        int top;
        bool bold;
    } cases[] = {
        {0, "Наименование", LeftEdge, 10, middle - 7, true},
        {3, "Цена", LeftEdge, digitWidth, middle - 7, true},
        {1, "На на", RightEdge, 2, 2, true},
        {2, "чало дня", LeftEdge, 0, 2, true},
        {4, "П", RightEdge, 1, 2, true},
        {5, "риход", LeftEdge, -1, 2, true},
        {6, "Ра", RightEdge, 1, 2, true},
        {7, "сход", LeftEdge, -1, 2, true},
        {8, "Реа", RightEdge, 1, 2, true},
        {9, "лизация", LeftEdge, -1, 2, true},
        {10, "Ос", RightEdge, 1, 2, true},
        {11, "таток", LeftEdge, -1, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto texts = sheet.record(c.col, 0, rainbow(), true);
        ASSERT_GE(texts.size(), 1);
        const auto& t = texts[0];
        EXPECT_EQ(t.text, QString::fromUtf8(c.text));
        EXPECT_EQ(t.color, QColor(Qt::black));
        EXPECT_EQ(t.font.bold(), c.bold);
        EXPECT_EQ(t.font.pointSize(), 8);
        const QRect r = Sheet::rect(c.col, 0);
        const int x = qRound(t.baseline.x());
        if (c.anchor == LeftEdge)
            EXPECT_EQ(x, r.left() + c.dx);
        else
            EXPECT_EQ(x + textWidth(t), r.left() + r.width() + c.dx);
        EXPECT_EQ(textTop(t), c.top);
    }
}

TEST_F(PaintTab, HeadingLowerHalfNamesQuantityAndSum) {
    const int middle = kSheetHeadingHeight / 2;
    for (int col = 1; col <= ColRemainderSum; ++col) {
        if (col == ColPrice)
            continue;
        SCOPED_TRACE(col);
        const bool quantity = col == 1 || col == 4 || col == 6 || col == 8 || col == 10;
        const auto texts = sheet.record(col, 0, rainbow(), false);
        ASSERT_EQ(texts.size(), 2);
        const auto& t = texts[1];
        EXPECT_EQ(t.text, quantity ? QStringLiteral("кол-во") : QStringLiteral("сумма"));
        EXPECT_FALSE(t.font.bold());
        EXPECT_EQ(t.font.pointSize(), 8);
        EXPECT_EQ(qRound(t.baseline.x()), Sheet::rect(col, 0).left() + (quantity ? 3 : 15));
        EXPECT_EQ(textTop(t), middle + 2);
    }
    EXPECT_EQ(sheet.record(ColName, 0, rainbow(), true).size(), 1);
    EXPECT_EQ(sheet.record(ColPrice, 0, rainbow(), true).size(), 1);
}

// The pair's heading as the view shows it: the group title reads as one word across the grid
// line, and nothing divides the upper half, while the lower half has a frame per cell.
TEST_F(PaintTab, GroupTitleReadsAsOneWordOverThePair) {
    for (int leftCol : {1, 4, 6, 8, 10}) {
        SCOPED_TRACE(leftCol);
        const QImage img = sheet.paint({leftCol, leftCol + 1}, {0}, rainbow(), true);
        const QRect a = Sheet::rect(leftCol, 0), b = Sheet::rect(leftCol + 1, 0);
        const int gridLine = a.right() + 1;
        const int middle = kSheetHeadingHeight / 2;
        const QRect titleBand(a.left(), 2, b.right() - a.left() + 1, middle - 3); // rows 2 .. middle - 2

        // Ink of the title: in the left cell only its last few pixels, in the right cell from
        // its first ones, and close on both sides of the grid line.
        int firstInk = -1, lastInk = -1;
        for (int x = titleBand.left() + 2; x <= titleBand.right() - 3; ++x) {
            if (darkPixels(img, QRect(x, titleBand.top(), 1, titleBand.height())) > 0) {
                if (firstInk < 0)
                    firstInk = x;
                lastInk = x;
            }
        }
        ASSERT_GE(firstInk, 0);
        EXPECT_GT(firstInk, a.left() + 2) << "left piece not right-aligned";
        EXPECT_LE(firstInk, a.right());
        EXPECT_GT(lastInk, b.left() + 5);
        int gap = 0, widest = 0; // widest run of ink-free columns inside the title
        for (int x = firstInk; x <= lastInk; ++x) {
            gap = darkPixels(img, QRect(x, titleBand.top(), 1, titleBand.height())) ? 0 : gap + 1;
            widest = std::max(widest, gap);
        }
        // "На на" holds a word space; the others must be as tight as letters.
        EXPECT_LE(widest, leftCol == 1 ? 5 : 3) << "the title falls apart at the grid line";
        for (int x = gridLine - 2; x <= gridLine + 2; ++x)
            EXPECT_LT(darkPixels(img, QRect(x, 1, 1, middle - 2)), middle - 2)
                << "a line divides the upper half at x " << x;

        // Lower half: each cell framed in black.
        EXPECT_EQ(QColor(img.pixel(a.right(), middle + 8)), QColor(Qt::black));
        EXPECT_EQ(QColor(img.pixel(b.left(), middle + 8)), QColor(Qt::black));
        EXPECT_EQ(QColor(img.pixel(a.left() + 20, a.bottom())), QColor(Qt::black));
        // Upper half: one field on the button colour across the grid line.
        EXPECT_EQ(QColor(img.pixel(gridLine, middle - 3)), pal.color(QPalette::Button));
    }
}

TEST_F(PaintTab, SingleHeadingCellsHaveAFullRaisedFrame) {
    const QImage img = sheet.paint({ColPrice}, {0}, rainbow(), true);
    const QRect r = Sheet::rect(ColPrice, 0);
    for (const QPoint& pt :
         {QPoint(r.left(), 5), QPoint(r.right(), 5), QPoint(r.left() + 5, r.top()), QPoint(r.left() + 5, r.bottom())})
        EXPECT_EQ(QColor(img.pixel(pt)), QColor(Qt::black)) << pt.x() << "," << pt.y();
    EXPECT_EQ(QColor(img.pixel(r.left() + 1, 5)), pal.color(QPalette::Light));
    EXPECT_EQ(QColor(img.pixel(r.right() - 1, 5)), QColor(128, 128, 128));
    EXPECT_EQ(QColor(img.pixel(r.left() + 5, r.bottom() - 2)), pal.color(QPalette::Button));
}

// ---------------------------------------------------------------- totals bars

TEST_F(PaintTab, TotalsCaptionInTheTotalsBarColours) {
    const ColorScheme s = rainbow();
    QImage img(200, 24, QImage::Format_RGB32);
    img.fill(Qt::white);
    const QRect r(10, 2, 150, 20);
    {
        QPainter p(&img);
        paintTotalsCaption(p, r, QStringLiteral("Итого:"), 2, s);
    }
    EXPECT_EQ(countPixels(img, QRect(r.left(), r.top(), 2, r.height()), entryBack(s, ColorScheme::TotalsBar)),
              2 * r.height());
    EXPECT_EQ(QColor(img.pixel(r.right(), r.bottom())), entryBack(s, ColorScheme::TotalsBar));
    EXPECT_EQ(QColor(img.pixel(5, 5)), QColor(Qt::white)) << "painted outside its rectangle";
    EXPECT_GT(inkPixels(img, r, entryFont(s, ColorScheme::TotalsBar)), 10);

    RecordingDevice dev;
    {
        QPainter p(&dev);
        paintTotalsCaption(p, r, QStringLiteral("Расход:"), 4, s);
    }
    ASSERT_EQ(dev.engine.texts.size(), 1);
    const auto& t = dev.engine.texts[0];
    EXPECT_EQ(t.text, QStringLiteral("Расход:"));
    EXPECT_TRUE(t.font.bold());
    EXPECT_EQ(t.color, entryFont(s, ColorScheme::TotalsBar));
    EXPECT_EQ(qRound(t.baseline.x()), r.left() + 4);
    const int top = textTop(t);
    EXPECT_GE(top, r.top());
    EXPECT_LE(top + QFontMetrics(t.font, &dev).height(), r.bottom() + 1);
}

} // namespace
} // namespace torgal
