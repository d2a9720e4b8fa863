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

#include <cmath>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace torgal;
using torgal::test::CanvasOp;
using torgal::test::MeasuringCanvas;
using torgal::test::textsOutside;

namespace {

// Starts the tool, waits up to 30 seconds for it and returns only its standard output read as
// UTF-8; neither the exit code nor the error output is looked at, so a failing tool shows up as
// text that lacks what the test looks for.
QString runTool(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(QPainterCanvas, ThePageFillsThePreviewImage) {
    // The height keeps the page's proportions: 700 × 3285 / 2400 is 958 in integer arithmetic, so
    // the mapped page fills the image with no bars.
    QImage image(700, 700 * 3285 / 2400, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // From here on the painter takes page units (2400 × 3285), not image pixels, so the canvas
        // below draws in page coordinates.
        QPainterCanvas::mapPage(painter, image, 2400, 3285);
        QPainterCanvas canvas(painter, QPainterCanvas::kScreenPixelsPerInch);
        canvas.setPen(0, PenStyle::Solid, 1);
        canvas.setBrush(0x0000FF, BrushStyle::Solid); // red
        // Page x 1200 is half of 2400 and lands on image x 350; pixels 340 and 360 on row 900 lie
        // on either side of that edge, and 600 is well inside the red half.
        canvas.rectangle(1200, 0, 2400, 3285);        // the right half of the page
    }
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(600, 900), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(340, 900), QColor(Qt::white));
    EXPECT_NE(image.pixelColor(360, 900), QColor(Qt::white));
}

// The printer canvas gets the true 8 points and the preview 8 × 300 / 96 = 3,125 times as many, so
// a text measured in page units must come out the same on both.
TEST(QPainterCanvas, APointSizeScaledByKMeasuresAsOnPaper) {
    installFontSubstitutes();
    // 958 is 700 × 3285 / 2400, the preview image of the page as in the test above.
    QImage image(700, 958, QImage::Format_RGB32);
    QPainter screenPainter(&image);
    QPainterCanvas::mapPage(screenPainter, image, 2400, 3285);
    QPainterCanvas preview(screenPainter, QPainterCanvas::kScreenPixelsPerInch);
    QImage paper(2400, 3285, QImage::Format_RGB32);
    QPainter paperPainter(&paper);
    // The paper image has no mapping: its pixels at 300 dpi are the page units themselves.
    QPainterCanvas printer(paperPainter, 300);

    FontSpec font;
    font.points = 8;
    printer.setFont(font);
    font.points = 25; // Round(8 × 3,125)
    preview.setFont(font);
    const QString text = QStringLiteral("Отчет за 05.03.2024, Вторник");
    // The widths may differ by 5 % of the printer's width and the heights by 3 units, as the two
    // surfaces lay the glyphs out at different sizes.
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
    // No printer page is given, so the job uses the fallback page that the size check below
    // expects.
    auto job = beginPdfJob(path, QStringLiteral("Таблица учета"));
    FontSpec font;
    font.points = 10;
    job->canvas().setFont(font);
    job->canvas().textOut(100, 100, QStringLiteral("Страница один"));
    job->newPage();
    job->canvas().textOut(100, 100, QStringLiteral("Страница два"));
    EXPECT_FALSE(QFile::exists(path)) << "the file appears only when the job ends";
    // Only end() writes the file, which pdfinfo then reads.
    job->end();
    const QString info = runTool(QStringLiteral("pdfinfo"), {path});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2")))) << info.toStdString();
    // 8 × 10,95 inches; PDF page sizes are whole points
    EXPECT_TRUE(info.contains(QStringLiteral("576 x 788 pts"))) << info.toStdString();
    // The "-" argument makes pdftotext write to standard output, which runTool returns.
    const QString text = runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Страница один")));
    EXPECT_TRUE(text.contains(QStringLiteral("Страница два")));
    // What waited to be drawn went onto its own page.
    const QString first = runTool(QStringLiteral("pdftotext"), {"-f", "1", "-l", "1", path, QStringLiteral("-")});
    // Only page 1 is extracted here, so the second text appearing would mean newPage() did not
    // start a page of its own.
    EXPECT_TRUE(first.contains(QStringLiteral("Страница один")));
    EXPECT_FALSE(first.contains(QStringLiteral("Страница два")));
}

TEST(PdfJob, AnAbortedJobLeavesTheOldFileAsItWas) {
    test::TempHome home;
    const QString path = home.path() + QStringLiteral("/old.pdf");
    {
        // An existing file at the job's path, which the aborted job must leave untouched.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    }
    {
        auto job = beginPdfJob(path, QStringLiteral("x"));
        job->canvas().textOut(0, 0, QStringLiteral("new"));
        // After abort() the job takes no more drawing: the next newPage() throws PrintError.
        job->abort();
        EXPECT_THROW(job->newPage(), PrintError);
    }
    // The job has been destroyed at the end of the block; the file still reads back byte for byte
    // as before.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old contents"));
    // A path into a folder that does not exist makes beginPdfJob itself throw, before anything is
    // drawn.
    EXPECT_THROW(beginPdfJob(home.path() + QStringLiteral("/нет/такой/папки.pdf"), QStringLiteral("x")), PrintError);
}

TEST(MeasuringCanvas, WideLettersMeasureWiderAndTheRuleFitsThemToo) {
    // The canvas measures at 300 units per inch without drawing, and records each text it is
    // given.
    MeasuringCanvas canvas(300);
    FontSpec font;
    font.face = QStringLiteral("Arial Cyr");
    font.points = 12;
    canvas.setFont(font);
    // Five "Ш" must measure more than twice five "i", so letters are measured one by one, not at
    // one width for all.
    EXPECT_GT(canvas.textWidth(QStringLiteral("ШШШШШ")), canvas.textWidth(QStringLiteral("iiiii")) * 2);

    const QString wide = QString(50, QChar(0x0428)); // 50 × "Ш"
    // The text must fit from x 100 over 600 units, so its right edge is 700; fifty wide letters at
    // 12 points do not fit, so the text is cut and ends with an ellipsis.
    fitTextOut(canvas, 100, 100, 600, wide);
    ASSERT_EQ(canvas.texts().size(), 1u);
    const CanvasOp t = canvas.texts()[0];
    EXPECT_TRUE(t.text.endsWith(QStringLiteral("…")));
    // The kept text with its ellipsis ends at or before 100 + 600 = 700.
    EXPECT_LE(t.x + t.w, 700);
    EXPECT_THAT(textsOutside(canvas.ops(), 100, 700), ::testing::IsEmpty());
}

namespace {

// A page drawn on a canvas over a white image at the printer's scale (no mapping), with the lines
// and texts gathered as on paper or drawn at once as on the preview.
template <typename Draw> QImage drawn(bool gather, Draw draw, QSize size = QSize(400, 240)) {
    // Fonts are substituted before the canvas draws, as in the tests above.
    installFontSubstitutes();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // The third argument turns gathering on: lines and texts wait in the canvas until flush()
        // or a drawing that must go over them.
        QPainterCanvas canvas(painter, 300, gather);
        draw(canvas);
        // Draws whatever still waits; without it a gathered image could miss its last lines and
        // texts.
        canvas.flush();
    }
    return image;
}

// Compares over a's size, so b must be at least as large; images from drawn() share one size
// unless told otherwise.
int differingPixels(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// The colour of most pixels in `r`, and how many are of `color`.
int pixelsOf(const QImage& image, const QRect& r, QRgb color) {
    // Counts the pixels of exactly that colour; QRect's right() and bottom() are inclusive, hence
    // the <= bounds.
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += image.pixel(x, y) == color;
    return n;
}

// Colours are 0xBBGGRR, as the tests' own comments show (0x0000FF red, 0xFF0000 blue); the default
// 0 is black.
FontSpec font8(WinColor color = 0) {
    FontSpec f;
    f.points = 8;
    f.color = color;
    return f;
}

// A table of framed cells with texts, as the stock sheet draws it: every frame shares its edges
// with its neighbours' (the right edge on right - 1, the next frame's left one on right).
void table(Canvas& c) {
    c.setPen(0, PenStyle::Solid, 1);
    c.setBrush(0xFFFFFF, BrushStyle::Clear);
    c.setFont(font8());
    // Five lefts give four columns; each frame ends where the next begins, which is the
    // shared-edge case that gathering must draw as drawing at once does.
    const int lefts[] = {10, 60, 200, 290, 390};
    for (int row = 0; row < 5; ++row) {
        // Rows 38 units high from y 20: five of them end at 20 + 5 × 38 = 210, so the line at 225
        // lies below the table.
        const int top = 20 + row * 38;
        for (int col = 0; col + 1 < int(std::size(lefts)); ++col) {
            c.rectangle(lefts[col], top, lefts[col + 1], top + 38);
            c.textOut(lefts[col] + 2, top + 1, QStringLiteral("%1 Товар №%2").arg(row).arg(col));
        }
    }
    c.moveTo(10, 225);
    c.lineTo(390, 225); // a line under the table, continuing no frame
}

} // namespace

TEST(QPainterCanvas, GatheredLinesAndTextsDrawTheSamePixelsAsDrawingAtOnce) {
    const QImage atOnce = drawn(false, table);
    const QImage gathered = drawn(true, table);
    // Gathering may change only when things are drawn, not a single pixel of the result.
    EXPECT_EQ(differingPixels(atOnce, gathered), 0);
    // The table is there at all: its frames are black.
    EXPECT_GT(pixelsOf(gathered, QRect(0, 0, 400, 240), qRgb(0, 0, 0)), 1000);
}

TEST(QPainterCanvas, OnPaperNothingIsDrawnUntilTheFlushOrSomethingThatCoversIt) {
    installFontSubstitutes();
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // A gathering canvas, as on paper.
    QPainterCanvas canvas(painter, 300, true);
    canvas.setPen(0, PenStyle::Solid, 1);
    canvas.setBrush(0xFFFFFF, BrushStyle::Clear);
    canvas.setFont(font8());
    canvas.rectangle(10, 10, 100, 50);
    canvas.rectangle(100, 10, 190, 50);
    canvas.textOut(12, 12, QStringLiteral("Цена"));
    // Two frames of four edges each: 8 rules wait, their shared edge at x 100 not yet merged.
    EXPECT_EQ(canvas.waitingRules(), 8u);
    EXPECT_EQ(canvas.waitingTexts(), 1u);
    // All 200 × 100 pixels are still white: nothing has reached the painter yet.
    EXPECT_EQ(pixelsOf(image, image.rect(), qRgb(255, 255, 255)), 200 * 100) << "drawn too early";

    // A fill draws what waits first: the frames and the text end up under it where it covers them.
    canvas.setBrush(0x00FF00, BrushStyle::Solid); // green
    // The fill over x 150..200 first pushes out the frames and the text, so both queues are empty
    // after it.
    canvas.fillRect(150, 0, 200, 100);
    EXPECT_EQ(canvas.waitingRules(), 0u);
    EXPECT_EQ(canvas.waitingTexts(), 0u);
    // The left frame's left edge at x 10 lies outside the fill and stays black.
    EXPECT_EQ(image.pixel(10, 30), qRgb(0, 0, 0)) << "the left frame's edge";
    // The right frame's right edge is at 190 - 1 = 189, inside the fill from 150: it was drawn
    // before the fill and is covered.
    EXPECT_EQ(image.pixel(189, 30), qRgb(0, 255, 0)) << "the right frame's edge, under the fill";
    EXPECT_GT(pixelsOf(image, QRect(12, 12, 60, 35), qRgb(0, 0, 0)), 20) << "the text";

    // A text of another colour than the waiting lines draws them first.
    canvas.setBrush(0xFFFFFF, BrushStyle::Clear);
    // A new black frame waits as four rules.
    canvas.rectangle(10, 60, 100, 95);
    canvas.setFont(font8(0x0000FF)); // red
    // A red text differs from the waiting black rules, so they are drawn before the text is
    // queued: rules drop to 0 while this text waits.
    canvas.textOut(12, 62, QStringLiteral("Итого"));
    EXPECT_EQ(canvas.waitingRules(), 0u);
    EXPECT_EQ(canvas.waitingTexts(), 1u);
    // The new frame's left edge is on the image already.
    EXPECT_EQ(image.pixel(10, 80), qRgb(0, 0, 0));
    canvas.flush();
    EXPECT_EQ(canvas.waitingTexts(), 0u);
    // The red text shows only after flush().
    EXPECT_GT(pixelsOf(image, QRect(12, 62, 80, 30), qRgb(255, 0, 0)), 20);
}

// Drawing order through the fills and colours a page mixes: each case is drawn gathered and at once
// and must come out the same to the pixel.
TEST(QPainterCanvas, GatheringKeepsTheDrawingOrderAcrossFillsAndColours) {
    using Scene = std::function<void(Canvas&)>;
    // Each case has a name for SCOPED_TRACE and a scene drawn once gathered and once at once.
    const std::pair<const char*, Scene> cases[] = {
        {"a fill over frames drawn before it hides them; frames after it are on top",
         [](Canvas& c) {
             c.setPen(0, PenStyle::Solid, 1);
             c.setBrush(0xFFFFFF, BrushStyle::Clear);
             for (int x = 10; x < 300; x += 40)
                 c.rectangle(x, 10, x + 40, 60);
             c.setBrush(0xC0C0C0, BrushStyle::Solid);
             // The fill covers part of the frames drawn before it, and the frame after it must
             // stay on top of it.
             c.fillRect(50, 20, 200, 120);
             c.setBrush(0xFFFFFF, BrushStyle::Clear);
             c.rectangle(60, 30, 120, 100);
         }},
        {"a text over a fill stays visible, a fill over a text hides it",
         [](Canvas& c) {
             c.setFont(font8());
             c.setBrush(0x00FFFF, BrushStyle::Solid); // yellow
             c.fillRect(10, 10, 390, 60);
             c.setBrush(0xFFFFFF, BrushStyle::Clear);
             c.textOut(20, 15, QStringLiteral("Видимый текст"));
             c.textOut(20, 100, QStringLiteral("Скрытый текст"));
             c.setBrush(0xFF0000, BrushStyle::Solid); // blue
             // The blue fill covers the second text, which was drawn before it.
             c.fillRect(10, 90, 200, 150);
         }},
        {"a filled frame and a text on a solid brush cover what is under them",
         [](Canvas& c) {
             c.setPen(0, PenStyle::Solid, 1);
             c.setFont(font8());
             c.setBrush(0xFFFFFF, BrushStyle::Clear);
             c.rectangle(10, 10, 200, 100);
             c.textOut(15, 15, QStringLiteral("Под рамкой"));
             c.setBrush(0xE0E0E0, BrushStyle::Solid);
             c.rectangle(100, 50, 300, 150);
             c.setBrush(0xFFFFFF, BrushStyle::Solid);
             // A text on a white solid brush covers the grey frame's area behind it.
             c.textOut(150, 40, QStringLiteral("На белом"));
         }},
        {"frames and lines that touch, overlap or keep a pixel between them",
         [](Canvas& c) {
             c.setPen(0, PenStyle::Solid, 1);
             c.rectangle(10, 10, 50, 40);
             c.rectangle(51, 10, 90, 40); // one pixel apart from the first
             c.rectangle(91, 10, 130, 40);
             c.rectangle(60, 20, 120, 60); // over the two
             c.moveTo(10, 80);
             c.lineTo(100, 80);
             c.moveTo(101, 80);
             c.lineTo(200, 80); // continues the first
             c.moveTo(202, 80);
             c.lineTo(250, 80); // a pixel apart
             c.moveTo(300, 120);
             c.lineTo(300, 90); // drawn upwards
             // Overlaps the upward line between 100 and 120.
             c.moveTo(300, 100);
             c.lineTo(300, 150);
         }},
        {"a text with a sign its font lacks, drawn from another font between its letters",
         [](Canvas& c) {
             c.setFont(font8());
             // The ✓ is taken from another font, so the text is drawn as several runs that must
             // keep their places.
             c.textOut(20, 20, QStringLiteral("Готово ✓ да ✓✓ нет"));
             c.textOut(20, 70, QStringLiteral("✓"));
         }},
        {"lines of two colours crossing: the later one on top",
         [](Canvas& c) {
             c.setPen(0x0000FF, PenStyle::Solid, 1);
             c.moveTo(10, 50);
             c.lineTo(300, 50);
             c.setPen(0x00FF00, PenStyle::Solid, 1);
             c.moveTo(100, 10);
             c.lineTo(100, 150);
             // Back to red after green: each line must land above those before it, whatever its
             // colour.
             c.setPen(0x0000FF, PenStyle::Solid, 1);
             c.moveTo(150, 10);
             c.lineTo(150, 150);
         }},
        {"texts of two colours overlapping, underlined, dashed and wide pens in between",
         [](Canvas& c) {
             c.setFont(font8(0x0000FF));
             c.textOut(20, 20, QStringLiteral("Первый"));
             c.setFont(font8(0x008000));
             // Five units right and two down, so the two texts overlap.
             c.textOut(25, 22, QStringLiteral("Второй"));
             FontSpec under = font8();
             under.underline = true;
             c.setFont(under);
             c.textOut(20, 60, QStringLiteral("Подчеркнутый"));
             c.setPen(0, PenStyle::Dash, 1);
             c.rectangle(10, 100, 200, 140);
             c.setPen(0, PenStyle::Solid, 3);
             c.rectangle(220, 100, 380, 140);
             c.setPen(0, PenStyle::Solid, 1);
             c.moveTo(10, 180);
             c.lineTo(380, 220);            // slanted
             c.rectangle(50, 150, 51, 230); // one pixel wide
         }},
    };
    for (const auto& [name, scene] : cases) {
        SCOPED_TRACE(name);
        const QImage atOnce = drawn(false, scene);
        // A scene drawing nothing would make the equality below trivial, so each must differ from
        // an empty drawing.
        EXPECT_GT(differingPixels(atOnce, drawn(false, [](Canvas&) {})), 0) << "the scene draws something";
        EXPECT_EQ(differingPixels(atOnce, drawn(true, scene)), 0);
    }
}

// On paper a text is measured by the layout that also gives its glyphs; it must measure as the
// font's metrics do (trailing blanks included), as on the preview.
TEST(QPainterCanvas, AGatheredTextMeasuresAsTheFontMetricsDo) {
    installFontSubstitutes();
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    // Gathering and direct canvases on one painter, so any difference in measuring comes from the
    // canvas alone.
    QPainterCanvas paper(painter, 300, true);
    QPainterCanvas preview(painter, 300, false);
    FontSpec bold = font8();
    bold.points = 10;
    bold.bold = true;
    for (const FontSpec& f : {font8(), bold}) {
        paper.setFont(f);
        preview.setFont(f);
        QFont q(f.face);
        // The pixel size is points × 300 / 72 rounded half up: 8 gives 2400 / 72 = 33 rest 24, so
        // 33; 10 gives 3000 / 72 = 41 rest 48 ≥ 36, so 42.
        q.setPixelSize(f.points * 300 / 72 + (f.points * 300 % 72 >= 36 ? 1 : 0));
        q.setBold(f.bold);
        // The reference font is set up like the canvas's own for the widths to match exactly.
        q.setHintingPreference(QFont::PreferNoHinting);
        const QFontMetrics metrics(q);
        // Empty, a lone blank, a trailing blank, kerning pairs, digits, tab and newline, and a
        // lone ellipsis.
        for (const QString& text :
             {QString(), QStringLiteral(" "), QStringLiteral("По торгалю: "), QStringLiteral("№ 12 «Заря» AV Wa To"),
              QStringLiteral("1940,56"), QStringLiteral("табуляция\tи\nперевод"), QStringLiteral("…")}) {
            SCOPED_TRACE(text.toStdString());
            EXPECT_EQ(paper.textWidth(text), metrics.horizontalAdvance(text));
            EXPECT_EQ(preview.textWidth(text), metrics.horizontalAdvance(text));
            // Only the gathering canvas's height is checked against the metrics.
            EXPECT_EQ(paper.textHeight(text), metrics.height());
        }
    }
}

// The preview draws as plain painter calls do, one drawing at a time with its own pen, the page
// mapped onto the image: fonts kept, pens left as they are and widths remembered change no pixel.
TEST(QPainterCanvas, ThePreviewImageIsWhatPlainPainterCallsDraw) {
    installFontSubstitutes();
    const QSize size(700, 958);
    auto scene = [](Canvas& c) {
        c.setPen(0, PenStyle::Solid, 1);
        c.setBrush(0xFFFFFF, BrushStyle::Solid);
        // A white filled frame slightly larger than the 2400 × 3285 page.
        c.rectangle(1, 1, 2405, 3290);
        c.setBrush(0xFFFFFF, BrushStyle::Clear);
        FontSpec f = font8();
        f.points = 25;
        for (int row = 0; row < 4; ++row) {
            c.rectangle(150, 300 + row * 38, 800, 338 + row * 38);
            c.rectangle(800, 300 + row * 38, 1000, 338 + row * 38);
            // Row 2 is red and row 3 underlined, so colour and underline changes fall between
            // frames.
            f.color = row == 2 ? 0x0000FF : 0;
            f.underline = row == 3;
            c.setFont(f);
            c.textOut(152, 301 + row * 38, QStringLiteral("Товар №%1").arg(row));
            // Right-aligned 10 units from the cell's right edge, measured with the font just set.
            c.textOut(1000 - 10 - c.textWidth(QStringLiteral("12,50")), 301 + row * 38, QStringLiteral("12,50"));
        }
        c.setBrush(0xC0C0C0, BrushStyle::Solid);
        // The grey solid brush fills the text's cell before the text, which the plain side does by
        // hand below.
        c.textOut(160, 600, QStringLiteral("На сером"));
        c.setPen(0x0000FF, PenStyle::Dash, 1);
        c.moveTo(150, 700);
        c.lineTo(2000, 700);
    };
    QImage canvasImage(size, QImage::Format_RGB32), plainImage(size, QImage::Format_RGB32);
    // A grey background, so the white page and the image around it differ.
    canvasImage.fill(Qt::gray);
    plainImage.fill(Qt::gray);
    {
        QPainter painter(&canvasImage);
        QPainterCanvas::mapPage(painter, canvasImage, 2400, 3285);
        QPainterCanvas canvas(painter, QPainterCanvas::kScreenPixelsPerInch);
        scene(canvas);
    }
    {
        QPainter p(&plainImage);
        QPainterCanvas::mapPage(p, plainImage, 2400, 3285);
        // A cosmetic pen of width 0 stays one device pixel wide whatever the page mapping.
        p.setRenderHint(QPainter::TextAntialiasing, true);
        QPen pen(Qt::black);
        pen.setWidth(0);
        pen.setCosmetic(true);
        p.setPen(pen);
        // The fill covers the whole cell; the outline is one short on right and bottom, since
        // drawRect of width r - l - 1 puts the right edge on r - 1, the frame convention of
        // table().
        auto frame = [&](int l, int t, int r, int b, const QColor* fill) {
            if (fill)
                p.fillRect(QRect(l, t, r - l, b - t), *fill);
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRect(l, t, r - l - 1, b - t - 1));
        };
        const QColor white(Qt::white);
        frame(1, 1, 2405, 3290, &white);
        QFont font(QStringLiteral("Arial Cyr"));
        font.setPixelSize(33); // 25 points at 96 dpi
        font.setHintingPreference(QFont::PreferNoHinting);
        auto text = [&](int x, int y, const QString& s, const QColor& color) {
            const QFontMetrics m(font);
            p.save();
            p.setFont(font);
            p.setPen(color);
            // The canvas takes the text's top; drawText takes the baseline, hence the ascent.
            p.drawText(QPoint(x, y + m.ascent()), s);
            p.restore();
        };
        for (int row = 0; row < 4; ++row) {
            frame(150, 300 + row * 38, 800, 338 + row * 38, nullptr);
            frame(800, 300 + row * 38, 1000, 338 + row * 38, nullptr);
            font.setUnderline(row == 3);
            const QColor color = row == 2 ? QColor(Qt::red) : QColor(Qt::black);
            text(152, 301 + row * 38, QStringLiteral("Товар №%1").arg(row), color);
            // Measured with this row's underline setting, as the canvas measured with its current
            // font.
            const int w = QFontMetrics(font).horizontalAdvance(QStringLiteral("12,50"));
            text(1000 - 10 - w, 301 + row * 38, QStringLiteral("12,50"), color);
        }
        // The text's cell filled in whole device pixels, then the text.
        const QFontMetrics m(font);
        // The cell is mapped to device pixels and filled only over the whole pixels inside it:
        // ceil of left and top, floor of right and bottom less one.
        const QRectF cell = p.combinedTransform().mapRect(
            QRectF(160, 600, m.horizontalAdvance(QStringLiteral("На сером")), m.height()));
        p.save();
        // Without the page mapping, so the fill rectangle is in device pixels.
        p.resetTransform();
        p.fillRect(QRect(QPoint(int(std::ceil(cell.left())), int(std::ceil(cell.top()))),
                         QPoint(int(std::floor(cell.right())) - 1, int(std::floor(cell.bottom())) - 1)),
                   QColor(0xC0, 0xC0, 0xC0));
        p.restore();
        text(160, 600, QStringLiteral("На сером"), Qt::black);
        QPen dash(Qt::red);
        dash.setWidth(0);
        dash.setCosmetic(true);
        dash.setStyle(Qt::DashLine);
        p.setPen(dash);
        p.drawLine(QPoint(150, 700), QPoint(2000, 700));
    }
    // The canvas must draw exactly what these plain calls draw.
    EXPECT_EQ(differingPixels(canvasImage, plainImage), 0);
    // Some red or black pixels where the first rows land on the image (page 150, 300 maps near 44,
    // 88), so the match is not between two blank pages.
    EXPECT_GT(pixelsOf(canvasImage, QRect(40, 85, 200, 40), qRgb(255, 0, 0)) +
                  pixelsOf(canvasImage, QRect(40, 85, 200, 40), qRgb(0, 0, 0)),
              0);
}
