/*
 * Shows a report one page at a time as an image that the print house's dispatcher draws, with page
 * stepping, zoom, scrolling, printing, PDF export and saving or opening report files.
 * previewWidth_ is the image width in pixels (700 at full size, steps of 175) and aspect_ gives
 * its height. placeImage() only moves the image widget by the scroll bars, while DrawPreviewPage()
 * redraws the page and takes pageCount_ from the dispatcher. FormShow() must run before the dialog
 * is shown; showing it runs FormActivate(), which returns to page 1 at full size and stops the
 * autosave until reject() runs it again. shown_ holds the kind of a report opened from a file, and
 * is empty while the current document is shown.
 */
#include "print/ui/prev.h"

#include "ui_prev.h"

#include "data/guarded.h"
#include "platform/file_places.h"
#include "platform/help.h"
#include "platform/status_message.h"
#include "print/ui/print_house.h"
#include "print/ui/qpainter_canvas.h"
#include "print/ui/report_names.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace torgal {

namespace {

// The page image: shows the last drawn page as it is (the drawing happens on the image, not here).
class PageImage : public QWidget {
public:
    // Holds the image by reference, so each new QImage the dialog assigns to image_ is what the
    // next paint shows.
    PageImage(const QImage& image, QWidget* parent) : QWidget(parent), image_(image) {
        // Lets the widget be found by name with findChild.
        setObjectName(QStringLiteral("Image1"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // White fills any part of the widget that the image does not cover.
        p.fillRect(rect(), Qt::white);
        p.drawImage(0, 0, image_);
    }

private:
    // Refers to the dialog's image_ member; the dialog must outlive this widget.
    const QImage& image_;
};

// Round of the page model: halves to even.
int roundEven(double v) { return int(std::nearbyint(v)); }

} // namespace

// page_ falls back to kFallbackPage when no printer page is known, while printerPage_ keeps the
// optional as given so previewTarget can tell the two cases apart.
TFormPrev::TFormPrev(Services& services, PrintHouse& house, std::optional<PageGeometry> printerPage, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFormPrev>()), services_(services), house_(house),
      printerPage_(printerPage), page_(printerPage.value_or(kFallbackPage)) {
    ui->setupUi(this);
    installHelpKey(this, helpctx::Preview);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);

    // The toolbar glyphs: the style's standard icons where there is one, a short text otherwise.
    const auto glyph = [this](QToolButton* b, QStyle::StandardPixmap sp) { b->setIcon(style()->standardIcon(sp)); };
    glyph(ui->SpeedButton13, QStyle::SP_BrowserReload);
    glyph(ui->SpeedButton11, QStyle::SP_DialogSaveButton);
    glyph(ui->SpeedButton5, QStyle::SP_DialogOpenButton);
    glyph(ui->SpeedButton1, QStyle::SP_ArrowLeft);
    glyph(ui->SpeedButton2, QStyle::SP_ArrowRight);
    glyph(ui->btExit, QStyle::SP_DialogCloseButton);
    const auto textGlyph = [](QToolButton* b, const QString& themeIcon, const QString& text) {
        // A theme icon is used when the platform has one; otherwise the button shows text only, so
        // it is never blank.
        const QIcon icon = QIcon::fromTheme(themeIcon);
        if (icon.isNull()) {
            b->setText(text);
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        } else {
            b->setIcon(icon);
        }
    };
    textGlyph(ui->SpeedButton6, QStringLiteral("zoom-in"), QStringLiteral(" + "));
    textGlyph(ui->SpeedButton7, QStringLiteral("zoom-out"), QStringLiteral(" − "));
    textGlyph(ui->SpeedButton3, QStringLiteral("document-print"), QStringLiteral("Печать"));

    // Panel4: grey, with the page image and the blank strip at its right edge.
    QPalette grey = ui->Panel4->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    ui->Panel4->setPalette(grey);
    // The image widget is placed and drawn for the first time in FormActivate.
    image1_ = new PageImage(image_, ui->Panel4);
    // The strip stands where the vertical scroll bar is and is raised above the image, so a wide
    // zoomed page never shows under the bar.
    strip_ = new QWidget(ui->Panel4);
    strip_->setObjectName(QStringLiteral("Strip"));
    strip_->setAutoFillBackground(true);
    strip_->setPalette(grey);

    // Creation: the logical page and its aspect.
    aspect_ = double(page_.height) / double(page_.width);
    // 700 pixels is full size; the zoom buttons step by 175, a quarter of it.
    previewWidth_ = 700;
    currentPage_ = 1;
    ui->SpeedButton1->setEnabled(false);

    connect(ui->SpeedButton1, &QToolButton::clicked, this, &TFormPrev::SpeedButton1Click);
    connect(ui->SpeedButton2, &QToolButton::clicked, this, &TFormPrev::SpeedButton2Click);
    connect(ui->SpeedButton6, &QToolButton::clicked, this, &TFormPrev::SpeedButton6Click);
    connect(ui->SpeedButton7, &QToolButton::clicked, this, &TFormPrev::SpeedButton7Click);
    connect(ui->SpeedButton3, &QToolButton::clicked, this, &TFormPrev::SpeedButton3Click);
    connect(ui->SpeedButton4, &QToolButton::clicked, this, &TFormPrev::SpeedButton4Click);
    connect(ui->SpeedButton11, &QToolButton::clicked, this, &TFormPrev::SpeedButton11Click);
    connect(ui->SpeedButton5, &QToolButton::clicked, this, &TFormPrev::SpeedButton5Click);
    connect(ui->SpeedButton13, &QToolButton::clicked, this, &TFormPrev::SpeedButton13Click);
    connect(ui->SpeedButtonPdf, &QToolButton::clicked, this, &TFormPrev::SpeedButtonPdfClick);
    connect(ui->btExit, &QToolButton::clicked, this, &TFormPrev::btExitClick);
    // Scrolling only moves the image widget; the page is not redrawn.
    connect(ui->ScrollBar1, &QScrollBar::valueChanged, this, [this] { placeImage(); });
    connect(ui->ScrollBar2, &QScrollBar::valueChanged, this, [this] { placeImage(); });

    // The keyboard commands of the hidden "Опции" menu.
    const auto command = [this](const char* name, const QString& text, const QKeySequence& key, auto handler) {
        // Each action lives on the dialog with no visible menu, and Qt::WindowShortcut makes its
        // key work from any child widget.
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, handler);
        addAction(a);
        return a;
    };
    // F6 prints only while the print button is enabled.
    command("N2", QStringLiteral("Печать..."), Qt::Key_F6, [this] {
        if (ui->SpeedButton3->isEnabled())
            SpeedButton3Click();
    });
    // Escape goes through reject(), so it cannot close the window during a print.
    command("N3", QStringLiteral("Отмена печати"), Qt::Key_Escape, [this] { btExitClick(); });
    command("N4", QStringLiteral("Лист вниз"), Qt::Key_PageDown, [this] { SpeedButton2Click(); });
    command("N5", QStringLiteral("Лист вверх"), Qt::Key_PageUp, [this] { SpeedButton1Click(); });
    // Arrow keys move the bars by 20 horizontally or 50 vertically; setValue clamps to each bar's
    // range.
    command("N6", QStringLiteral("Смещ влево"), Qt::Key_Left, [this] { shiftBar(-20, 0); });
    command("N7", QStringLiteral("Смещ вправо"), Qt::Key_Right, [this] { shiftBar(20, 0); });
    command("N8", QStringLiteral("Смещ вверх"), Qt::Key_Up, [this] { shiftBar(0, -50); });
    command("N9", QStringLiteral("Смещ вниз"), Qt::Key_Down, [this] { shiftBar(0, 50); });
    command("N10", QStringLiteral("Параметры"), Qt::Key_F2, [this] {
        if (ui->SpeedButton4->isEnabled())
            SpeedButton4Click();
    });
}

TFormPrev::~TFormPrev() = default;

// FormShow() comes first, so kind_ and the file buttons are set before showing triggers the first
// draw.
void TFormPrev::open(ReportKind kind) {
    FormShow(kind);
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

void TFormPrev::FormShow(ReportKind kind) {
    kind_ = kind;
    // A report opened from a file earlier is dropped, so the current document is shown.
    shown_.reset();
    ui->SpeedButton4->setEnabled(true);
    // Returning to the current document only makes sense after a file was opened.
    ui->SpeedButton13->setEnabled(false);
    // Saving and opening exist only for kinds with a report file.
    const bool files = hasReportFile(kind);
    ui->SpeedButton11->setEnabled(files);
    ui->SpeedButton5->setEnabled(files);
}

void TFormPrev::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Shows the window system sends by itself, such as a restore from minimised, keep the current
    // page and zoom.
    if (!event->spontaneous())
        FormActivate();
}

void TFormPrev::FormActivate() {
    previewWidth_ = 700;
    ui->SpeedButton6->setEnabled(true);
    ui->SpeedButton7->setEnabled(true);
    if (autosave_)
        autosave_(false);
    ui->SpeedButton3->setEnabled(true);
    currentPage_ = 1;
    // pageCount_ stays 1 until DrawPreviewPage() returns the real count.
    pageCount_ = 1;
    ui->SpeedButton1->setEnabled(false);
    ui->SpeedButton2->setEnabled(true);
    // The widget is placed at the current width before the image is drawn.
    placeImage();
    DrawPreviewPage();
    showPageLabel();
}

void TFormPrev::placeImage() {
    // The page area is Panel4 without the strip as wide as the vertical bar at its right edge.
    const int area = ui->Panel4->width() - ui->ScrollBar2->width();
    strip_->setGeometry(area, 0, ui->ScrollBar2->width(), ui->Panel4->height());
    // Half the free width left of the vertical bar; e.g. bar at x 1000 relative to Panel4 and
    // width 700 gives 150 on each side.
    centring_ = (ui->ScrollBar2->x() - ui->Panel4->x() - previewWidth_) / 2;
    const int height = int(previewWidth_ * aspect_);
    // Scroll values are in full-size pixels and scale with the zoom: value 40 at width 875 moves
    // the page 50 pixels left. roundEven turns 2.5 into 2.
    const int left = roundEven(-ui->ScrollBar1->value() * previewWidth_ / 700.0 + centring_);
    const int top = roundEven(-ui->ScrollBar2->value() * previewWidth_ / 700.0) + kTop;
    image1_->setGeometry(left, top, previewWidth_, height);
    strip_->raise();
}

void TFormPrev::DrawPreviewPage() {
    // The height truncates width × aspect; a page of 2100 × 2970 at width 700 gives 990.
    const int height = int(previewWidth_ * aspect_);
    // Hidden while image_ is replaced, so the referencing widget does not paint mid-drawing.
    image1_->hide();
    // A new image at the current zoom each time; the old one is released.
    image_ = QImage(previewWidth_, height, QImage::Format_RGB32);
    image_.fill(Qt::white);
    // A failure during drawing is reported, and pageCount_ keeps its previous value.
    guarded(services_.dialogs, [&] {
        QPainter painter(&image_);
        QPainterCanvas::mapPage(painter, image_, page_.width, page_.height);
        QPainterCanvas canvas(painter, QPainterCanvas::kScreenPixelsPerInch);
        canvas.setBrush(0xFFFFFF, BrushStyle::Solid);
        RenderTarget target = previewTarget(canvas, printerPage_);
        // The page size is always page_, the fallback page when there is no printer.
        target.pageWidth = page_.width;
        target.pageHeight = page_.height;
        pageCount_ = house_.dispatcher().drawPreviewPage(shownKind(), target, currentPage_);
    });
    // The title follows the shown kind, so it names a report opened from a file.
    setWindowTitle(reportKindInfo(shownKind()).caption);
    image1_->show();
    image1_->update();
}

void TFormPrev::showPageLabel() {
    ui->Label7->setText(QStringLiteral("Страница: %1 из %2").arg(currentPage_).arg(pageCount_));
}

void TFormPrev::SpeedButton1Click() {
    // The second check below also disables Back when already on page 1.
    if (currentPage_ > 1) {
        --currentPage_;
        ui->SpeedButton2->setEnabled(true);
        DrawPreviewPage();
        showPageLabel();
    }
    if (currentPage_ == 1) {
        ui->SpeedButton1->setEnabled(false);
        ui->SpeedButton2->setEnabled(true);
    }
}

void TFormPrev::SpeedButton2Click() {
    if (currentPage_ < pageCount_) {
        ++currentPage_;
        ui->SpeedButton1->setEnabled(true);
        DrawPreviewPage();
        showPageLabel();
    }
    // On a one-page document Next stays enabled; clicking it does nothing.
    if (currentPage_ == pageCount_ && pageCount_ != 1) {
        ui->SpeedButton2->setEnabled(false);
        ui->SpeedButton1->setEnabled(true);
    }
}

void TFormPrev::SpeedButton6Click() {
    // Widths go 700 → 875 → 1050; at 1050 the ratio is 1.5 and zoom-in stops.
    if (previewWidth_ / 700.0 >= 1.5)
        return;
    ui->SpeedButton7->setEnabled(true);
    previewWidth_ += 175;
    placeImage();
    DrawPreviewPage();
    if (previewWidth_ / 700.0 >= 1.5)
        ui->SpeedButton6->setEnabled(false);
}

void TFormPrev::SpeedButton7Click() {
    // Widths go 700 → 525 → 350 → 175: at 350 the ratio is exactly 2, not above, so one more step
    // is allowed; at 175 it is 4 and zoom-out is disabled.
    if (700.0 / previewWidth_ > 2)
        return;
    ui->SpeedButton6->setEnabled(true);
    previewWidth_ -= 175;
    placeImage();
    DrawPreviewPage();
    if (700.0 / previewWidth_ > 2)
        ui->SpeedButton7->setEnabled(false);
}

void TFormPrev::shiftBar(int horizontal, int vertical) {
    ui->ScrollBar1->setValue(ui->ScrollBar1->value() + horizontal);
    ui->ScrollBar2->setValue(ui->ScrollBar2->value() + vertical);
}

// Prints the shown kind, which is an opened file's kind when one is shown.
void TFormPrev::SpeedButton3Click() { house_.print(shownKind()); }

void TFormPrev::SpeedButton4Click() {
    // The dialog's restriction follows kind_, not an opened file's kind.
    const ParamsUse use = kind_ == ReportKind::PriceTags                                          ? ParamsUse::PriceTags
                          : kind_ == ReportKind::WaybillShift || kind_ == ReportKind::WaybillLast ? ParamsUse::Waybill
                                                                                                  : ParamsUse::Print;
    if (house_.askParams(use)) {
        // A fresh snapshot lets the new parameters reach the drawing.
        guarded(services_.dialogs, [&] { house_.dispatcher().document(kind_).takeSnapshot(); });
        // The price tags' options can change the page count: start again from page 1.
        if (kind_ == ReportKind::PriceTags)
            currentPage_ = 1;
        // The first draw learns the new page count; if the old page is now past the end, e.g. page
        // 5 of 3, page 3 is drawn again.
        DrawPreviewPage();
        if (currentPage_ > pageCount_ && pageCount_ >= 1) {
            currentPage_ = pageCount_;
            DrawPreviewPage();
        }
        ui->SpeedButton1->setEnabled(currentPage_ > 1);
        // Matches SpeedButton2Click: a one-page document keeps Next enabled.
        ui->SpeedButton2->setEnabled(currentPage_ < pageCount_ || pageCount_ <= 1);
        showPageLabel();
        return;
    }
    // Cancelling the parameters still returns to page 1 and redraws.
    currentPage_ = 1;
    ui->SpeedButton1->setEnabled(false);
    ui->SpeedButton2->setEnabled(true);
    DrawPreviewPage();
    showPageLabel();
}

void TFormPrev::SpeedButton11Click() {
    if (!hasReportFile(kind_))
        return;
    const ReportKindInfo& info = reportKindInfo(kind_);
    // The proposed file name is taken from the clock.
    const auto chosen = places::askSaveFile(services_.dialogs, DocumentKind::Report, QStringLiteral("Сохранить отчет"),
                                            info.fileFilter, proposedReportFile(services_.clock));
    if (!chosen)
        return;
    const QString path = withDefaultExtension(*chosen, info.fileExtension);
    guarded(services_.dialogs, [&] {
        // The status message appears only when saving did not throw.
        house_.dispatcher().document(kind_).saveReport(path);
        showStatusMessage(this, savedMessage(path));
    });
}

void TFormPrev::SpeedButton5Click() {
    if (!hasReportFile(kind_))
        return;
    const ReportKindInfo& info = reportKindInfo(kind_);
    const auto chosen =
        places::askOpenFile(services_.dialogs, DocumentKind::Report, QStringLiteral("Открыть отчет"), info.fileFilter);
    // A path that is not a regular file changes nothing.
    if (!chosen || !QFileInfo(*chosen).isFile())
        return;
    // Parameters cannot apply to a report read from a file; the reload button returns to the
    // current document.
    ui->SpeedButton4->setEnabled(false);
    ui->SpeedButton13->setEnabled(true);
    currentPage_ = 1;
    ui->SpeedButton1->setEnabled(false);
    ui->SpeedButton2->setEnabled(true);
    const bool opened = guarded(services_.dialogs, [&] {
        ReportDocument& document = house_.dispatcher().document(kind_);
        document.openReport(*chosen);
        // shown_ records the opened kind, so drawing, the title and printing use it.
        shown_ = document.openedKind();
    });
    if (!opened) {
        // The file was refused (its error is shown): back to the current document, so the
        // buttons, the page and a print agree on what is shown.
        SpeedButton13Click();
        return;
    }
    DrawPreviewPage();
    showPageLabel();
}

void TFormPrev::SpeedButton13Click() {
    ui->SpeedButton4->setEnabled(true);
    ui->SpeedButton13->setEnabled(false);
    currentPage_ = 1;
    ui->SpeedButton1->setEnabled(false);
    ui->SpeedButton2->setEnabled(true);
    shown_.reset();
    // The snapshot is taken again, so the current document is redrawn with its current data.
    guarded(services_.dialogs, [&] { house_.dispatcher().document(kind_).takeSnapshot(); });
    DrawPreviewPage();
    showPageLabel();
}

void TFormPrev::SpeedButtonPdfClick() {
    const auto chosen =
        places::askSaveFile(services_.dialogs, DocumentKind::Pdf, QStringLiteral("Сохранить в PDF"),
                            QStringLiteral("PDF (*.pdf)"), proposedReportFile(services_.clock, QStringLiteral(".pdf")));
    if (!chosen)
        return;
    const QString path = withDefaultExtension(*chosen, QStringLiteral(".pdf"));
    try {
        house_.printToPdf(shownKind(), path);
    } catch (const NoPagesError& e) {
        services_.dialogs.warning(e.text());
    } catch (const PrintError&) {
        // A failed print warns and returns without the saved message.
        services_.dialogs.warning(printFailedText());
        return;
    } catch (const std::exception& e) {
        reportError(services_.dialogs, e);
        return;
    }
    showStatusMessage(this, savedMessage(path));
}

bool TFormPrev::mayClose() {
    // Override cursors stack, so each one is popped until none is left.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    unsetCursor();
    // Closing is refused while the print house is printing.
    return !house_.printing();
}

void TFormPrev::btExitClick() { reject(); }

// QDialog sends the close box here too, so every close checks mayClose(), and the autosave runs
// again only when the close goes ahead.
void TFormPrev::reject() {
    if (!mayClose())
        return;
    if (autosave_)
        autosave_(true);
    QDialog::reject();
}

void TFormPrev::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Before the window is shown, resizing draws nothing; FormActivate draws the first page.
    if (isVisible()) {
        placeImage();
        DrawPreviewPage();
    }
}

} // namespace torgal
