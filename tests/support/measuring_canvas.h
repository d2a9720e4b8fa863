#pragma once
// For window test programs (they run a QApplication): a recording canvas that measures texts with
// the program's own fonts at the page's resolution, as the printer does, so wide letters such as
// "Ш" are wide and the page judge (page_checks.h) sees what paper would show.

#include "platform/fonts.h"
#include "print/ui/qpainter_canvas.h"
#include "support/recording_canvas.h"

#include <QImage>
#include <QPainter>

namespace torgal::test {

class MeasuringCanvas : public RecordingCanvas {
public:
    explicit MeasuringCanvas(int pixelsPerInch = 300)
        : RecordingCanvas(pixelsPerInch), image_(8, 8, QImage::Format_RGB32), painter_(&image_),
          real_((installFontSubstitutes(), painter_), pixelsPerInch) {
        measureWith(&real_);
    }

private:
    QImage image_;
    QPainter painter_;
    QPainterCanvas real_;
};

} // namespace torgal::test
