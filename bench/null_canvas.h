#pragma once
// A canvas for the benchmarks: draws nothing, measures text with a fixed metric (a font of p
// points is p × 96 ÷ 72 units high, characters half as wide), and sums what it was given so the
// renderer's work cannot be optimised away. The figures are then the renderer's own.

#include "print/canvas.h"

namespace torgal::bench {

class NullCanvas final : public Canvas {
public:
    void setFont(const FontSpec& font) override { font_ = font; }
    const FontSpec& font() const override { return font_; }
    int pixelsPerInch() const override { return 96; }
    void setPen(WinColor, PenStyle, int) override {}
    void setBrush(WinColor, BrushStyle) override {}
    void textOut(int x, int y, const QString& text) override { sum_ += x + y + int(text.size()); }
    int textWidth(const QString& text) override { return int(text.size()) * (height() / 2); }
    int textHeight(const QString&) override { return height(); }
    void rectangle(int l, int t, int r, int b) override { sum_ += l + t + r + b; }
    void fillRect(int l, int t, int r, int b) override { sum_ += l + t + r + b; }
    void moveTo(int x, int y) override { sum_ += x + y; }
    void lineTo(int x, int y) override { sum_ += x + y; }
    long long sum() const { return sum_; }

private:
    int height() const { return font_.points * 96 / 72; }

    FontSpec font_;
    long long sum_ = 0;
};

} // namespace torgal::bench
