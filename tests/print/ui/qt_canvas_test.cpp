// The Qt canvas on the preview image and the PDF job: the page model fills the image, fonts keep
// their size across the two surfaces, and a PDF file is written whole or not at all.

#include "platform/fonts.h"
#include "print/text_fit.h"
#include "print/ui/qpainter_canvas.h"
#include "print/ui/qt_printer.h"
#include "support/measuring_canvas.h"
#include "support/page_checks.h"
#include "support/temp_home.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace torgal;
using torgal::test::CanvasOp;
using torgal::test::MeasuringCanvas;
using torgal::test::textsOutside;

namespace {

QString runTool(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(QPainterCanvas, ThePageFillsThePreviewImage) {
    QImage image(700, 700 * 3285 / 2400, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QPainterCanvas::mapPage(painter, image, 2400, 3285);
        QPainterCanvas canvas(painter, QPainterCanvas::kScreenPixelsPerInch);
        canvas.setPen(0, PenStyle::Solid, 1);
        canvas.setBrush(0x0000FF, BrushStyle::Solid); // red
        canvas.rectangle(1200, 0, 2400, 3285);        // the right half of the page
    }
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(600, 900), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(340, 900), QColor(Qt::white));
    EXPECT_NE(image.pixelColor(360, 900), QColor(Qt::white));
}

TEST(QPainterCanvas, APointSizeScaledByKMeasuresAsOnPaper) {
    installFontSubstitutes();
    QImage image(700, 958, QImage::Format_RGB32);
    QPainter screenPainter(&image);
    QPainterCanvas::mapPage(screenPainter, image, 2400, 3285);
    QPainterCanvas preview(screenPainter, QPainterCanvas::kScreenPixelsPerInch);
    QImage paper(2400, 3285, QImage::Format_RGB32);
    QPainter paperPainter(&paper);
    QPainterCanvas printer(paperPainter, 300);

    FontSpec font;
    font.points = 8;
    printer.setFont(font);
    font.points = 25; // Round(8 × 3,125)
    preview.setFont(font);
    const QString text = QStringLiteral("Отчет за 05.03.2024, Вторник");
    EXPECT_NEAR(preview.textWidth(text), printer.textWidth(text), printer.textWidth(text) * 0.05);
    EXPECT_NEAR(preview.textHeight(text), printer.textHeight(text), 3);
    EXPECT_GT(printer.textHeight(text), 30); // 8 points at 300 dpi: 33 units
}

TEST(PdfJob, WritesEveryPageOnTheFallbackPage) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    installFontSubstitutes();
    test::TempHome home;
    const QString path = home.path() + QStringLiteral("/отчет.pdf");
    auto job = beginPdfJob(path, QStringLiteral("Таблица учета"));
    FontSpec font;
    font.points = 10;
    job->canvas().setFont(font);
    job->canvas().textOut(100, 100, QStringLiteral("Страница один"));
    job->newPage();
    job->canvas().textOut(100, 100, QStringLiteral("Страница два"));
    EXPECT_FALSE(QFile::exists(path)) << "the file appears only when the job ends";
    job->end();
    const QString info = runTool(QStringLiteral("pdfinfo"), {path});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2")))) << info.toStdString();
    // 8 × 10,95 inches; PDF page sizes are whole points
    EXPECT_TRUE(info.contains(QStringLiteral("576 x 788 pts"))) << info.toStdString();
    const QString text = runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Страница один")));
    EXPECT_TRUE(text.contains(QStringLiteral("Страница два")));
}

TEST(PdfJob, AnAbortedJobLeavesTheOldFileAsItWas) {
    test::TempHome home;
    const QString path = home.path() + QStringLiteral("/old.pdf");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    }
    {
        auto job = beginPdfJob(path, QStringLiteral("x"));
        job->canvas().textOut(0, 0, QStringLiteral("new"));
        job->abort();
        EXPECT_THROW(job->newPage(), PrintError);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old contents"));
    EXPECT_THROW(beginPdfJob(home.path() + QStringLiteral("/нет/такой/папки.pdf"), QStringLiteral("x")), PrintError);
}

TEST(MeasuringCanvas, WideLettersMeasureWiderAndTheRuleFitsThemToo) {
    MeasuringCanvas canvas(300);
    FontSpec font;
    font.face = QStringLiteral("Arial Cyr");
    font.points = 12;
    canvas.setFont(font);
    EXPECT_GT(canvas.textWidth(QStringLiteral("ШШШШШ")), canvas.textWidth(QStringLiteral("iiiii")) * 2);

    const QString wide = QString(50, QChar(0x0428)); // 50 × "Ш"
    fitTextOut(canvas, 100, 100, 600, wide);
    ASSERT_EQ(canvas.texts().size(), 1u);
    const CanvasOp t = canvas.texts()[0];
    EXPECT_TRUE(t.text.endsWith(QStringLiteral("…")));
    EXPECT_LE(t.x + t.w, 700);
    EXPECT_THAT(textsOutside(canvas.ops(), 100, 700), ::testing::IsEmpty());
}
