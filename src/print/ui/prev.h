#pragma once
// TFormPrev, "Предварительный просмотр": one page of the current document at a time on an image
// of the page model, zoom, scrolling, the print parameters, report files (saving the live
// document, opening an earlier one into the snapshot) and printing. Created once by the printing
// house and shown modally for every document.

#include "data/services.h"
#include "print/printer.h"
#include "print/report_kind.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TFormPrev;
}

namespace torgal {

class PrintHouse;

class TFormPrev : public QDialog {
    Q_OBJECT
public:
    // `printerPage` is the printer's page as queried once (nothing: it cannot be queried, and the
    // page model's fallback page is used).
    TFormPrev(Services& services, PrintHouse& house, std::optional<PageGeometry> printerPage,
              QWidget* parent = nullptr);
    ~TFormPrev() override;

    // Shows the kind's document modally, maximised.
    void open(ReportKind kind);
    // What open() does before the modal loop: the kind and the showing's button states.
    void FormShow(ReportKind kind);

    ReportKind kind() const { return kind_; }
    // The kind the pages are drawn and printed as: a cash report file opened in the preview is
    // shown (and printed) as the variant it records until the current document is shown again.
    ReportKind shownKind() const { return shown_.value_or(kind_); }
    int currentPage() const { return currentPage_; }
    int pageCount() const { return pageCount_; }
    int previewWidth() const { return previewWidth_; }
    double pageAspect() const { return aspect_; }
    const PageGeometry& logicalPage() const { return page_; }
    const QImage& pageImage() const { return image_; }
    // The stock sheet's autosave switch (false while the preview is open).
    void setAutosaveSwitch(std::function<void(bool run)> autosave) { autosave_ = std::move(autosave); }

    // Handlers, public for the tests.
    void FormActivate();
    void SpeedButton1Click();   // previous page
    void SpeedButton2Click();   // next page
    void SpeedButton6Click();   // zoom in
    void SpeedButton7Click();   // zoom out
    void SpeedButton3Click();   // print
    void SpeedButton4Click();   // "Данные..."
    void SpeedButton11Click();  // save a report file
    void SpeedButton5Click();   // open a report file
    void SpeedButton13Click();  // back to the current document
    void SpeedButtonPdfClick(); // "Сохранить в PDF"
    void btExitClick();
    // Close (Esc, "Закрыть окно просмотра"): refused while a print job runs.
    void reject() override;

    // DrawPreviewPage: draws the current page of the kind on the page image, sets the caption and
    // takes the page count from the renderer.
    void DrawPreviewPage();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeImage();
    void showPageLabel();
    void shiftBar(int horizontal, int vertical);
    bool mayClose();

    std::unique_ptr<Ui::TFormPrev> ui;
    Services& services_;
    PrintHouse& house_;
    std::optional<PageGeometry> printerPage_;
    PageGeometry page_;
    std::function<void(bool)> autosave_;
    QWidget* image1_ = nullptr; // shows image_
    QWidget* strip_ = nullptr;  // the blank strip at Panel4's right edge
    QImage image_;

    ReportKind kind_ = ReportKind::Sheet;
    std::optional<ReportKind> shown_;
    int currentPage_ = 1;
    int pageCount_ = 0;
    int previewWidth_ = 700;
    double aspect_ = 1.0;
    int centring_ = 0;
    static constexpr int kTop = 17;
};

} // namespace torgal
