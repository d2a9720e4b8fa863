#pragma once
// A canvas that records every call, with a fixed text metric, so renderer tests can assert the
// coordinates of a layout exactly; and a print job and printer made of such canvases.
//
// Text metric: a font of p points is H = Round(p × ppi ÷ 72) units high (as on a real canvas);
// every character is Trunc(H ÷ 2) units wide (bold: Trunc(H × 3 ÷ 5)).

#include "print/canvas.h"
#include "print/printer.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace torgal::test {

struct CanvasOp {
    enum Kind { Text, Rectangle, FillRect, MoveTo, LineTo } kind = Text;
    int x = 0, y = 0;   // text: top-left; rectangle: left, top; line: the point
    int x2 = 0, y2 = 0; // rectangle: right, bottom
    QString text;
    // A text's measured box when drawn: width and height by the canvas's metric, and how far the
    // ink starts after the left edge and stops before the right one (leading and trailing spaces).
    int w = 0, h = 0, inkLeft = 0, inkRight = 0;
    FontSpec font; // the font when drawn (size in points as set)
    WinColor pen = 0;
    PenStyle penStyle = PenStyle::Solid;
    WinColor brush = 0;
    BrushStyle brushStyle = BrushStyle::Solid;
};

class RecordingCanvas : public Canvas {
public:
    explicit RecordingCanvas(int pixelsPerInch = 300) : ppi_(pixelsPerInch) {}

    void setFont(const FontSpec& font) override { font_ = font; }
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

    // Measures texts with a real canvas (a QPainterCanvas in window tests, so wide letters are
    // wide) instead of the fixed metric; nullptr goes back to the fixed metric.
    void measureWith(Canvas* real) { real_ = real; }

    // The font height and character width of the metric for the current font.
    int fontHeight() const;
    int charWidth() const;

    const std::vector<CanvasOp>& ops() const { return ops_; }
    void clear() { ops_.clear(); }
    // The text operations, and the first one with this exact text (nullptr when none).
    std::vector<CanvasOp> texts() const;
    const CanvasOp* findText(const QString& text) const;
    std::vector<CanvasOp> rectangles() const;

private:
    CanvasOp op(CanvasOp::Kind kind) const;

    int ppi_;
    Canvas* real_ = nullptr;
    FontSpec font_;
    WinColor pen_ = 0;
    PenStyle penStyle_ = PenStyle::Solid;
    WinColor brush_ = 0xFFFFFF;
    BrushStyle brushStyle_ = BrushStyle::Solid;
    std::vector<CanvasOp> ops_;
};

// A print job whose every sheet of paper is a RecordingCanvas. abort() makes the next
// operation throw PrintError, like a printer; failAt makes the n-th newPage() throw.
class RecordingPrintJob : public PrintJob {
public:
    explicit RecordingPrintJob(PageGeometry page = kFallbackPage);

    Canvas& canvas() override;
    PageGeometry page() const override { return page_; }
    void newPage() override;
    void end() override;
    void abort() override { aborted_ = true; }
    bool printing() const override { return printing_; }
    void processEvents() override;

    // The sheets printed, in order (a job with nothing drawn still has its first, empty sheet).
    const std::vector<std::unique_ptr<RecordingCanvas>>& sheets() const { return sheets_; }
    bool ended() const { return ended_; }
    int failAtNewPage = 0; // 0: never

private:
    void check();

    PageGeometry page_;
    std::vector<std::unique_ptr<RecordingCanvas>> sheets_;
    bool printing_ = true;
    bool ended_ = false;
    bool aborted_ = false;
    int newPages_ = 0;
};

// A printer for window tests: installed or not, queryable or not; the jobs it started stay here.
class RecordingPrinter : public PrinterAccess {
public:
    bool isInstalled = true;
    std::optional<PageGeometry> geometry = kFallbackPage;
    std::vector<RecordingPrintJob*> jobs; // owned by their callers
    QStringList pdfPaths;

    bool installed() const override { return isInstalled; }
    std::optional<PageGeometry> query() override { return geometry; }
    std::unique_ptr<PrintJob> begin(const QString& title) override;
    std::unique_ptr<PrintJob> beginPdf(const QString& path, const QString& title) override;
};

} // namespace torgal::test
