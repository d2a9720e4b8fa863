// EAN symbols on the canvas: the bars zint gives, read back module by module, must be the EAN
// pattern of the digits (checked against the standard's own digit tables); the quiet zones stay
// free; the module width is whole pixels within what a scanner reads; the digits sit under the
// bars in their places.

#include "print/ean_bars.h"

#include "data/errors.h"
#include "support/recording_canvas.h"

#include <gtest/gtest.h>

using namespace torgal;
using namespace torgal::test;

namespace {

// The EAN digit patterns (left odd "L", left even "G", right "R") and the first digit's parity.
const char* const kL[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                          "0110001", "0101111", "0111011", "0110111", "0001011"};
const char* const kParity[] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                               "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};

std::string rCode(int d) {
    std::string s = kL[d];
    for (char& c : s)
        c = c == '0' ? '1' : '0';
    return s;
}
std::string gCode(int d) {
    std::string r = rCode(d);
    return std::string(r.rbegin(), r.rend());
}

std::string expectedModules(const std::string& digits) {
    std::string out = "101";
    if (digits.size() == 13) {
        const char* parity = kParity[digits[0] - '0'];
        for (int i = 0; i < 6; ++i)
            out += parity[i] == 'L' ? kL[digits[1 + i] - '0'] : gCode(digits[1 + i] - '0');
        out += "01010";
        for (int i = 7; i < 13; ++i)
            out += rCode(digits[i] - '0');
    } else {
        for (int i = 0; i < 4; ++i)
            out += kL[digits[i] - '0'];
        out += "01010";
        for (int i = 4; i < 8; ++i)
            out += rCode(digits[i] - '0');
    }
    return out + "101";
}

// The drawn bars read back at the height of the bars' middle, one character per module.
std::string readBack(const RecordingCanvas& canvas, int x0, int module, int modules, int y) {
    std::string bits(size_t(modules), '0');
    for (const CanvasOp& op : canvas.ops()) {
        if (op.kind != CanvasOp::FillRect || y < op.y || y >= op.y2)
            continue;
        EXPECT_EQ((op.x - x0) % module, 0) << "bars start on module edges";
        EXPECT_EQ((op.x2 - op.x) % module, 0) << "bars are whole modules wide";
        for (int x = op.x; x < op.x2; x += module) {
            const int m = (x - x0) / module;
            EXPECT_GE(m, 0) << "a bar in the left quiet zone";
            EXPECT_LT(m, modules) << "a bar in the right quiet zone";
            if (m >= 0 && m < modules)
                bits[size_t(m)] = '1';
        }
    }
    return bits;
}

} // namespace

TEST(EanBars, DrawnBarsAreTheDigitsPattern) {
    for (const char* digits :
         {"4006381333931", "5901234123457", "0036000291452", "4600000000008", "96385074", "40123455"}) {
        SCOPED_TRACE(digits);
        const EanSymbol symbol = encodeEan(QString::fromLatin1(digits));
        const bool ean13 = std::string(digits).size() == 13;
        EXPECT_EQ(symbol.modules, ean13 ? 95 : 67);
        EXPECT_EQ(symbol.quietLeft, ean13 ? 11 : 7);
        EXPECT_EQ(symbol.quietRight, 7);
        RecordingCanvas canvas(300);
        const int module = 4, left = 100, top = 50, barHeight = 200;
        drawEan(canvas, symbol, left, top, module, barHeight);
        const int x0 = left + symbol.quietLeft * module;
        EXPECT_EQ(readBack(canvas, x0, module, symbol.modules, top + barHeight / 2), expectedModules(digits));
        // Only the guards reach below the bars, and the guards are the start, centre and end patterns.
        std::string guards = readBack(canvas, x0, module, symbol.modules, top + barHeight + 1);
        std::string pattern = expectedModules(digits);
        for (size_t m = 0; m < pattern.size(); ++m) {
            const bool guardPlace =
                m < 3 || m >= pattern.size() - 3 || (m >= size_t(ean13 ? 45 : 31) && m < size_t(ean13 ? 50 : 36));
            EXPECT_EQ(guards[m], guardPlace ? pattern[m] : '0') << "module " << m;
        }
    }
}

TEST(EanBars, DigitsUnderTheBarsInsideTheSymbol) {
    const EanSymbol symbol = encodeEan("4006381333931");
    RecordingCanvas canvas(300);
    const int module = 4, left = 0, top = 0, barHeight = 150;
    drawEan(canvas, symbol, left, top, module, barHeight);
    const std::vector<CanvasOp> texts = canvas.texts();
    ASSERT_EQ(texts.size(), 3u);
    const CanvasOp* first = canvas.findText("4");
    const CanvasOp* group1 = canvas.findText("006381");
    const CanvasOp* group2 = canvas.findText("333931");
    ASSERT_TRUE(first && group1 && group2);
    const int x0 = symbol.quietLeft * module;
    EXPECT_GE(first->x, 0);
    EXPECT_LT(first->x, x0) << "the first digit stands left of the start guard";
    EXPECT_GT(group1->x, x0 + 3 * module);
    EXPECT_LT(group1->x + canvas.textWidth(group1->text), x0 + 45 * module);
    EXPECT_GT(group2->x, x0 + 50 * module);
    EXPECT_LT(group2->x + canvas.textWidth(group2->text), x0 + 92 * module);
    for (const CanvasOp& t : texts) {
        EXPECT_GE(t.y, barHeight);
        RecordingCanvas probe(300);
        probe.setFont(t.font);
        EXPECT_LE(t.y + probe.textHeight(t.text), barHeight + eanTextHeight(module)) << "inside the drawing's height";
    }
}

TEST(EanBars, ModuleWidthWithinWhatAScannerReads) {
    const EanSymbol ean13 = encodeEan("4006381333931"); // 113 modules with the quiet zones
    const EanSymbol ean8 = encodeEan("96385074");       // 81
    struct Case {
        const EanSymbol* symbol;
        int width, dpi, module;
    } cases[] = {
        {&ean13, 585, 300, 5},                         // a "4 x 5" tag on the 300 dpi page: 585 / 113
        {&ean13, 452, 300, 4},  {&ean13, 451, 300, 0}, // 4 px = 0.34 mm is the least at 300 dpi
        {&ean13, 5000, 300, 7},                        // no wider than 200 % (0.66 mm = 7.8 px)
        {&ean13, 904, 600, 8},  {&ean13, 791, 600, 7}, // 0.264 mm at 600 dpi = 6.2 -> 7 px
        {&ean13, 790, 600, 0},  {&ean8, 324, 300, 4},  {&ean8, 323, 300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " px at " << c.dpi);
        EXPECT_EQ(eanModuleWidth(*c.symbol, c.width, c.dpi), c.module);
    }
    EXPECT_EQ(eanMinimumModule(300), 4);
    EXPECT_EQ(eanMinimumModule(600), 7);
}

TEST(EanBars, RefusedDigitsNameTheCode) {
    for (const char* bad : {"4006381333932", "123", "400638133393A", ""}) {
        try {
            encodeEan(QString::fromLatin1(bad));
            ADD_FAILURE() << bad;
        } catch (const ConversionError& e) {
            EXPECT_TRUE(e.text().contains(QString::fromLatin1(bad))) << e.text().toStdString();
        }
    }
}
