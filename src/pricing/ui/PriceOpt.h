#pragma once
// TForm9, "Настройка параметров ценника": the price-tag options, opened by "Дополнительно..." of
// the print parameters for price tags. A sample tag whose lines are clicked to choose their fonts
// (and whose background is clicked to choose the tag colour), the seller's identification lines,
// the layout, the sheet margins and the additional price line. Everything lives in the program
// directory's "Torg.ini"; the fonts only once that file exists.

#include "data/services.h"
#include "pricing/PrintPrice.h"

#include <QDialog>

#include <array>
#include <memory>

namespace Ui {
class TForm9;
}

class QLabel;

namespace torgal {

class TForm9 : public QDialog {
    Q_OBJECT
public:
    explicit TForm9(Services& services, QWidget* parent = nullptr);
    ~TForm9() override;

    // The font of an element's sample line and the tag background, as the dialog holds them.
    const FontSpec& elementFont(pricing::Element e) const { return fonts_[index(e)]; }
    WinColor background() const { return background_; }
    QLabel* sampleLabel(pricing::Element e) const { return labels_[index(e)]; }

    // ---- handlers, public so that tests run them as the controls do
    void FormActivate();
    void labelClick(pricing::Element e); // a sample line: its font dialog
    void Panel1Click();                  // the sample outside the lines: the background colour
    void ComboBox1Change();              // the layout: the additional price allowed or not
    void CheckBox1Click();               // shows or hides the additional price line
    void Button1Click();                 // "По у&молчан."
    void OKBtnClick();                   // stores every key and closes with Accepted

    // The fonts "По у&молчан." restores.
    static FontSpec defaultFont(pricing::Element e);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static std::size_t index(pricing::Element e) { return static_cast<std::size_t>(e); }
    void showFont(pricing::Element e);
    void showBackground();
    void store();

    std::unique_ptr<Ui::TForm9> ui;
    Services& services_;
    std::array<FontSpec, pricing::kElements> fonts_;
    std::array<QLabel*, pricing::kElements> labels_{};
    WinColor background_ = settings::colors::White;
};

} // namespace torgal
