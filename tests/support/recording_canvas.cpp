/*
 * Records each drawing call as a CanvasOp stamped with the current font, pen and brush. It
 * measures text by the fixed metric, or by a real canvas once measureWith has set one.
 * RecordingPrintJob keeps one RecordingCanvas per sheet, starting with one. It checks its abort
 * and end state before newPage, end and processEvents. RecordingPrinter makes such jobs, hands
 * ownership to the caller and keeps raw pointers to them.
 */
#include "support/recording_canvas.h"

#include "data/decimal.h"

namespace torgal::test {

// Copies the drawing state into the op, so later setPen or setFont calls do not change ops already
// recorded.
CanvasOp RecordingCanvas::op(CanvasOp::Kind kind) const {
    CanvasOp o;
    o.kind = kind;
    o.font = font_;
    o.pen = pen_;
    o.penStyle = penStyle_;
    o.brush = brush_;
    o.brushStyle = brushStyle_;
    return o;
}

// The pen width is ignored and not recorded.
void RecordingCanvas::setPen(WinColor color, PenStyle style, int) {
    pen_ = color;
    penStyle_ = style;
}

void RecordingCanvas::setBrush(WinColor color, BrushStyle style) {
    brush_ = color;
    brushStyle_ = style;
}

int RecordingCanvas::fontHeight() const {
    // 10 pt at 300 ppi gives 41.67, which rounds to 42. Ties go to even: 9 pt at 100 ppi is 12.5,
    // which gives 12.
    return static_cast<int>(fmt::roundHalfEven(static_cast<long double>(font_.points) * ppi_ / 72));
}

// For H = 42 a regular character is 21 units wide and a bold one is 126 / 5 = 25 units wide.
int RecordingCanvas::charWidth() const { return font_.bold ? fontHeight() * 3 / 5 : fontHeight() / 2; }

void RecordingCanvas::textOut(int x, int y, const QString& text) {
    CanvasOp o = op(CanvasOp::Text);
    o.x = x;
    o.y = y;
    o.text = text;
    o.w = textWidth(text);
    o.h = textHeight(text);
    // A text of only spaces has no ink, so inkLeft is the whole width and inkRight is 0.
    const QString ink = text.trimmed();
    if (ink.isEmpty()) {
        o.inkLeft = o.w;
        o.inkRight = 0;
    } else {
        // The leading part is all whitespace and ink starts with a non-space, so the first match
        // is at the end of the leading spaces. For "  ab " at 21 per character, w = 105, inkLeft =
        // 42 and inkRight = 105 − 84 = 21.
        const qsizetype lead = text.indexOf(ink);
        o.inkLeft = textWidth(text.left(lead));
        o.inkRight = o.w - textWidth(text.left(lead + ink.size()));
    }
    ops_.push_back(o);
}

int RecordingCanvas::textWidth(const QString& text) {
    // The font is set on the real canvas before each measure, so it always measures in this
    // canvas's current font.
    if (real_) {
        real_->setFont(font_);
        return real_->textWidth(text);
    }
    return static_cast<int>(text.size()) * charWidth();
}

int RecordingCanvas::textHeight(const QString& text) {
    if (real_) {
        real_->setFont(font_);
        return real_->textHeight(text);
    }
    return fontHeight();
}

void RecordingCanvas::rectangle(int left, int top, int right, int bottom) {
    CanvasOp o = op(CanvasOp::Rectangle);
    o.x = left;
    o.y = top;
    o.x2 = right;
    o.y2 = bottom;
    ops_.push_back(o);
}

void RecordingCanvas::fillRect(int left, int top, int right, int bottom) {
    CanvasOp o = op(CanvasOp::FillRect);
    o.x = left;
    o.y = top;
    o.x2 = right;
    o.y2 = bottom;
    ops_.push_back(o);
}

void RecordingCanvas::moveTo(int x, int y) {
    CanvasOp o = op(CanvasOp::MoveTo);
    o.x = x;
    o.y = y;
    ops_.push_back(o);
}

void RecordingCanvas::lineTo(int x, int y) {
    CanvasOp o = op(CanvasOp::LineTo);
    o.x = x;
    o.y = y;
    ops_.push_back(o);
}

std::vector<CanvasOp> RecordingCanvas::texts() const {
    std::vector<CanvasOp> out;
    for (const CanvasOp& o : ops_)
        if (o.kind == CanvasOp::Text)
            out.push_back(o);
    return out;
}

// The pointer points into ops_, so any later drawing call or clear() may invalidate it.
const CanvasOp* RecordingCanvas::findText(const QString& text) const {
    for (const CanvasOp& o : ops_)
        if (o.kind == CanvasOp::Text && o.text == text)
            return &o;
    return nullptr;
}

std::vector<CanvasOp> RecordingCanvas::rectangles() const {
    std::vector<CanvasOp> out;
    for (const CanvasOp& o : ops_)
        if (o.kind == CanvasOp::Rectangle)
            out.push_back(o);
    return out;
}

// Every job starts with one sheet, so canvas() has a sheet before the first newPage.
RecordingPrintJob::RecordingPrintJob(PageGeometry page) : page_(page) {
    sheets_.push_back(std::make_unique<RecordingCanvas>(page.resolution));
}

// The abort check comes first, so an aborted job reports the interruption even after end(). Both
// errors leave printing_ false, so every later operation throws.
void RecordingPrintJob::check() {
    if (aborted_) {
        printing_ = false;
        throw PrintError(QStringLiteral("Печать прервана"));
    }
    if (!printing_)
        throw PrintError(QStringLiteral("Задание печати уже закончено"));
}

Canvas& RecordingPrintJob::canvas() { return *sheets_.back(); }

void RecordingPrintJob::newPage() {
    check();
    // newPages_ counts only while failAtNewPage is set, and the throw comes before a sheet is
    // added. With failAtNewPage = 2 the first call adds sheet 2 and the second throws, leaving two
    // sheets.
    if (failAtNewPage > 0 && ++newPages_ == failAtNewPage)
        throw PrintError(QStringLiteral("Принтер не отвечает"));
    // A new sheet keeps the canvas's font, as a printer canvas does.
    const FontSpec font = sheets_.back()->font();
    sheets_.push_back(std::make_unique<RecordingCanvas>(page_.resolution));
    sheets_.back()->setFont(font);
}

void RecordingPrintJob::end() {
    check();
    printing_ = false;
    ended_ = true;
}

void RecordingPrintJob::processEvents() { check(); }

std::unique_ptr<PrintJob> RecordingPrinter::begin(const QString&) {
    // A printer whose geometry query gives nothing still prints, on kFallbackPage.
    auto job = std::make_unique<RecordingPrintJob>(geometry.value_or(kFallbackPage));
    // The raw pointer dangles once the caller destroys the returned job.
    jobs.push_back(job.get());
    return job;
}

std::unique_ptr<PrintJob> RecordingPrinter::beginPdf(const QString& path, const QString& title) {
    pdfPaths << path;
    return begin(title);
}

} // namespace torgal::test
