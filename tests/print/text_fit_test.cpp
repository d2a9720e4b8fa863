// The one rule that keeps a text inside its box, and the page judge the renderer tests rely on.

#include "print/text_fit.h"
#include "support/page_checks.h"
#include "support/recording_canvas.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace torgal;
using namespace torgal::test;
using ::testing::IsEmpty;

namespace {

// At 72 ppi a font of p points is p units high and every character p ÷ 2 units wide.
FontSpec font(int points) {
    FontSpec f;
    f.points = points;
    return f;
}

} // namespace

TEST(TextFit, ShrinksThenCutsWithinTheBox) {
    RecordingCanvas canvas(72);
    struct Case {
        const char* text;
        int width;
        int points; // expected size
        bool cut;   // ends with "…"
        const char* line;
    } cases[] = {
        {"Хлеб", 40, 12, false, "Хлеб"},                   // 24 wide at 12: fits as it is
        {"Молоко 3,2%", 50, 9, false, "Молоко 3,2%"},      // 66 at 12; at 9 it is 44 (9 ÷ 2 = 4 per char)
        {"Сосиски молочные", 50, 8, true, "Сосиски мол…"}, // at 8 (two thirds of 12) still 64: cut
        {"", 10, 12, false, nullptr},
    };
    for (const Case& c : cases) {
        const FittedText f = fitText(canvas, QString::fromUtf8(c.text), font(12), c.width);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(f.font.points, c.points);
        EXPECT_EQ(f.cut, c.cut);
        EXPECT_LE(f.width, c.width);
        if (c.line) {
            ASSERT_EQ(f.lines.size(), 1);
            EXPECT_EQ(f.lines[0], QString::fromUtf8(c.line));
        } else {
            EXPECT_THAT(f.lines, IsEmpty());
        }
        EXPECT_EQ(canvas.font().points, 10) << "the canvas keeps its font";
    }
}

TEST(TextFit, BreaksAtSpacesOntoTheAllowedLines) {
    RecordingCanvas canvas(72);
    // 10 points: 5 units a character.
    FittedText two = fitText(canvas, QStringLiteral("Сыр Российский весовой"), font(10), 80, 0, 2);
    EXPECT_EQ(two.font.points, 10);
    EXPECT_EQ(two.lines, (QStringList{QStringLiteral("Сыр Российский"), QStringLiteral("весовой")}));
    EXPECT_EQ(two.height(), 20);

    // Only one line's height: the same text shrinks and is cut on one line.
    FittedText one = fitText(canvas, QStringLiteral("Сыр Российский весовой"), font(10), 60, 12, 2);
    ASSERT_EQ(one.lines.size(), 1);
    EXPECT_TRUE(one.cut);
    EXPECT_TRUE(one.lines[0].endsWith(QStringLiteral("…")));
    EXPECT_LE(one.width, 60);

    // Too long for two lines even at the smallest size: the second line ends with "…".
    FittedText longer =
        fitText(canvas, QStringLiteral("Ш Ж Ш Ж Ш Ж Ш Ж Ш Ж Ш Ж Ш Ж Ш Ж Ш Ж Ш Ж Ш Ж Ш Ж Ш Ж"), font(12), 40, 0, 2);
    ASSERT_EQ(longer.lines.size(), 2);
    EXPECT_TRUE(longer.cut);
    EXPECT_TRUE(longer.lines[1].endsWith(QStringLiteral("…")));
    EXPECT_LE(longer.width, 40);
}

TEST(TextFit, WholeTextShrinksAsFarAsItNeeds) {
    RecordingCanvas canvas(72);
    const FittedText f = fitWhole(canvas, QStringLiteral("1234р. 50к."), font(36), 60);
    EXPECT_FALSE(f.cut);
    EXPECT_EQ(f.lines, QStringList{QStringLiteral("1234р. 50к.")});
    EXPECT_LE(f.width, 60);
    EXPECT_LT(f.font.points, smallestFitPoints(36)) << "below two thirds where the price needs it";
    EXPECT_GE(f.font.points, 10) << "but no smaller than it must: 11 characters of 5 units fit 60";
}

TEST(TextFit, OneLineCellIsDrawnAlignedAndCentredOnItsLine) {
    RecordingCanvas canvas(72);
    canvas.setFont(font(12));
    fitTextOut(canvas, 100, 50, 25, QStringLiteral("123,45"), TextAlign::Right); // 36 wide at 12
    ASSERT_EQ(canvas.texts().size(), 1u);
    const CanvasOp t = canvas.texts()[0];
    EXPECT_EQ(t.font.points, 9); // 24 wide at 9
    EXPECT_EQ(t.x + t.w, 125);   // right-aligned in its cell
    EXPECT_EQ(t.y, 51);          // (12 - 9) ÷ 2 lower
    EXPECT_EQ(canvas.font().points, 12);
}

TEST(PageChecks, FindsEveryKindOfFault) {
    // 20 points at 72 ppi: a text is 20 high and 10 a character; its ink band is y + 5 .. y + 13.
    struct Case {
        const char* name;
        void (*draw)(RecordingCanvas&);
        const char* fault; // expected start of the only fault; nullptr: clean
    } cases[] = {
        {"clean row",
         [](RecordingCanvas& c) {
             c.setBrush(0xFFFFFF, BrushStyle::Clear);
             c.textOut(10, 10, QStringLiteral("Хлеб"));
             c.textOut(60, 10, QStringLiteral("12,50"));
             c.moveTo(0, 31);
             c.lineTo(200, 31);
         },
         nullptr},
        {"spaces may touch",
         [](RecordingCanvas& c) {
             c.setBrush(0xFFFFFF, BrushStyle::Clear);
             c.textOut(10, 10, QStringLiteral("Хлеб  "));
             c.textOut(55, 10, QStringLiteral("  5"));
         },
         nullptr},
        {"two texts over each other",
         [](RecordingCanvas& c) {
             c.setBrush(0xFFFFFF, BrushStyle::Clear);
             c.textOut(10, 10, QStringLiteral("500,00"));
             c.textOut(60, 12, QStringLiteral("Вывоз"));
         },
         "overlap"},
        {"off the page",
         [](RecordingCanvas& c) {
             c.setBrush(0xFFFFFF, BrushStyle::Clear);
             c.textOut(180, 10, QStringLiteral("1234р. 50к."));
         },
         "outside"},
        {"a line through the text",
         [](RecordingCanvas& c) {
             c.setBrush(0xFFFFFF, BrushStyle::Clear);
             c.textOut(10, 10, QStringLiteral("Остаток"));
             c.moveTo(0, 20);
             c.lineTo(200, 20);
         },
         "struck"},
        {"a text cell over a rule",
         [](RecordingCanvas& c) {
             c.moveTo(0, 28);
             c.lineTo(200, 28);
             c.setBrush(0xFFFFFF, BrushStyle::Solid);
             c.textOut(10, 10, QStringLiteral("Сосиски"));
         },
         "wiped"},
        {"a fill over a text",
         [](RecordingCanvas& c) {
             c.setBrush(0xFFFFFF, BrushStyle::Clear);
             c.textOut(10, 10, QStringLiteral("Сыр"));
             c.setBrush(0xFFFFFF, BrushStyle::Solid);
             c.fillRect(30, 0, 100, 40);
         },
         "covered"},
    };
    for (const Case& c : cases) {
        RecordingCanvas canvas(72);
        canvas.setFont(font(20));
        c.draw(canvas);
        const QStringList faults = pageFaults(canvas.ops(), 200, 100);
        SCOPED_TRACE(c.name);
        if (!c.fault) {
            EXPECT_THAT(faults, IsEmpty());
        } else {
            ASSERT_EQ(faults.size(), 1) << faults.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(faults[0].startsWith(QLatin1String(c.fault))) << faults[0].toStdString();
        }
    }
}
