/*
 * Edits the price-tag options: a font for each sample line, the tag background, the seller's
 * lines, the layout, the margins and the additional price line. fonts_ and labels_ are indexed by
 * the element's value, and the event filter turns a left click on a sample line or on the panel
 * into a font or colour choice. Showing reads the program ini file when it exists and OK writes
 * everything in one committed batch. The layout decides through ComboBox1Change whether the
 * additional price checkbox may be used, which in turn shows or hides Label11.
 */
#include "pricing/ui/PriceOpt.h"

#include "data/decimal.h"
#include "data/guarded.h"
#include "platform/colors.h"
#include "platform/help.h"

#include "ui_PriceOpt.h"

#include <QMouseEvent>

namespace torgal {

using pricing::Element;
namespace fonts = settings::fonts;
namespace key = settings::options;

namespace {

// "3 x 4" and "4 x 5" leave no room on a tag for the additional price line.
bool allowsAdditionalPrice(const QString& layout) {
    return layout != QLatin1String("3 x 4") && layout != QLatin1String("4 x 5");
}

// A value that is not an integer or lies outside 0..20 gives the default, e.g. "7" gives 7 and
// "25" gives def.
int marginOf(const IniFile& ini, const settings::TextKey& k, int def) {
    qint64 v = 0;
    return fmt::tryToInteger(settings::read(ini, k), v) && v >= 0 && v <= 20 ? static_cast<int>(v) : def;
}

} // namespace

// Names 26 points bold, price 38 bold, additional price 18 bold; every other element keeps
// FontSpec's own defaults.
FontSpec TForm9::defaultFont(Element e) {
    FontSpec f;
    switch (e) {
    case Element::Naim1:
    case Element::Naim2:
        f.points = 26;
        f.bold = true;
        break;
    case Element::Price:
        f.points = 38;
        f.bold = true;
        break;
    case Element::DopPrice:
        f.points = 18;
        f.bold = true;
        break;
    default:
        break;
    }
    return f;
}

TForm9::TForm9(Services& services, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm9>()), services_(services) {
    ui->setupUi(this);
    installHelpKey(this, helpctx::PriceTags);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The order must follow the Element values, since labels_ is indexed by them; Label11 is the
    // additional price line that CheckBox1Click shows or hides.
    labels_ = {ui->Label1, ui->Label2, ui->Label3, ui->Label4, ui->Label5,
               ui->Label6, ui->Label7, ui->Label8, ui->Label9, ui->Label11};
    for (const pricing::TagLayout& l : pricing::kLayouts)
        ui->ComboBox1->addItem(QString::fromUtf16(l.text));
    ui->ComboBox1->setCurrentText(QStringLiteral("3 x 4"));
    for (Element e : fonts::Elements) {
        fonts_[index(e)] = defaultFont(e);
        labels_[index(e)]->installEventFilter(this);
        labels_[index(e)]->setCursor(Qt::PointingHandCursor);
        showFont(e);
    }
    ui->Panel1->installEventFilter(this);
    showBackground();
    // Brings the checkbox and Label11 into line with the "3 x 4" default before any signal is
    // connected.
    ComboBox1Change();

    connect(ui->ComboBox1, &QComboBox::currentTextChanged, this, [this] { ComboBox1Change(); });
    connect(ui->CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    connect(ui->Button1, &QPushButton::clicked, this, &TForm9::Button1Click);
    connect(ui->OKBtn, &QPushButton::clicked, this, &TForm9::OKBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TForm9::~TForm9() = default;

void TForm9::showFont(Element e) {
    const FontSpec& f = fonts_[index(e)];
    QFont font(f.face);
    // Clamped to at least 1, because QFont ignores a point size of zero or less.
    font.setPointSize(std::max(1, f.points));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    QLabel* label = labels_[index(e)];
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, toQColor(f.color));
    label->setPalette(p);
}

void TForm9::showBackground() {
    QPalette p = ui->Panel1->palette();
    p.setColor(QPalette::Window, toQColor(background_));
    ui->Panel1->setPalette(p);
}

void TForm9::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A failure while reading the file is reported without stopping the dialog from showing.
    guarded(services_.dialogs, [&] { FormActivate(); });
}

void TForm9::FormActivate() {
    const IniFile ini = settings::fileFor(services_.locations, settings::IniScope::Program);
    // Without the file the controls keep what they hold and only the layout's rule is applied
    // again.
    if (ini.exists()) {
        for (Element e : fonts::Elements) {
            FontSpec& f = fonts_[index(e)];
            f.color = settings::read(ini, fonts::colorKey(e), f.color);
            f.points = settings::read(ini, fonts::sizeKey(e), f.points);
            f.face = settings::read(ini, fonts::nameKey(e), f.face);
            // A style that cannot be parsed leaves the font's styles as they are; a parsed one
            // clears underline, which the key has no form for.
            if (const auto style = pricing::parseStyle(settings::read(ini, fonts::styleKey(e)))) {
                f.bold = style->bold;
                f.italic = style->italic;
                f.underline = false;
            }
            showFont(e);
        }
        background_ = settings::read(ini, fonts::BackColor, background_);
        showBackground();

        ui->Edit1->setText(settings::read(ini, key::IP));
        ui->Edit2->setText(settings::read(ini, key::Svid));
        ui->ComboBox1->setCurrentText(settings::read(ini, key::Quantity));
        ui->SpinEdit1->setValue(marginOf(ini, key::XL, 1));
        ui->SpinEdit2->setValue(marginOf(ini, key::XW, 1));
        ui->CheckBox1->setChecked(settings::read(ini, key::AddPrice));
        ui->CheckBox2->setChecked(settings::read(ini, key::Barcode));
    }
    ComboBox1Change();
}

bool TForm9::eventFilter(QObject* watched, QEvent* event) {
    // The left press is consumed so that the label or panel gets no further handling of it.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (Element e : fonts::Elements)
            if (watched == labels_[index(e)]) {
                labelClick(e);
                return true;
            }
        if (watched == ui->Panel1) {
            Panel1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm9::labelClick(Element e) {
    // A cancelled font dialog leaves the font unchanged.
    if (const auto chosen = services_.dialogs.chooseFont(fonts_[index(e)])) {
        fonts_[index(e)] = *chosen;
        showFont(e);
    }
}

void TForm9::Panel1Click() {
    if (const auto chosen = services_.dialogs.chooseColor(background_)) {
        background_ = *chosen;
        showBackground();
    }
}

void TForm9::ComboBox1Change() {
    if (allowsAdditionalPrice(ui->ComboBox1->currentText())) {
        ui->CheckBox1->setEnabled(true);
    } else {
        // Unchecking before disabling, and the explicit CheckBox1Click, hide Label11 also when the
        // box was already unchecked and no toggled signal comes.
        ui->CheckBox1->setChecked(false);
        ui->CheckBox1->setEnabled(false);
    }
    CheckBox1Click();
}

void TForm9::CheckBox1Click() { ui->Label11->setVisible(ui->CheckBox1->isChecked()); }

// Resets only the sample, layout and checkboxes; the seller's lines and the margins stay, and
// nothing is written until OK.
void TForm9::Button1Click() {
    background_ = settings::colors::White;
    showBackground();
    for (Element e : fonts::Elements) {
        fonts_[index(e)] = defaultFont(e);
        showFont(e);
    }
    ui->ComboBox1->setCurrentText(QStringLiteral("3 x 4"));
    ui->CheckBox1->setChecked(false);
    ui->CheckBox2->setChecked(key::Barcode.def);
    ComboBox1Change();
}

void TForm9::store() {
    const IniFile ini = settings::fileFor(services_.locations, settings::IniScope::Program);
    IniFile::Batch batch = ini.batch();
    // Fonts and background are written only into an existing file; the other keys are written in
    // every case.
    if (ini.exists()) {
        for (Element e : fonts::Elements) {
            const FontSpec& f = fonts_[index(e)];
            settings::write(batch, fonts::colorKey(e), f.color);
            settings::write(batch, fonts::sizeKey(e), f.points);
            settings::write(batch, fonts::nameKey(e), f.face);
            // A style the key has no form for (underline) keeps the stored one.
            if (const auto style = pricing::styleText(f))
                settings::write(batch, fonts::styleKey(e), *style);
        }
        settings::write(batch, fonts::BackColor, background_);
    }
    std::optional<pricing::TagLayout> layout = pricing::findLayout(ui->ComboBox1->currentText());
    // A layout text that is not known is set back to "3 x 4", in the control too, before the keys
    // derived from it are written.
    if (!layout) {
        ui->ComboBox1->setCurrentText(QStringLiteral("3 x 4"));
        layout = pricing::findLayout(ui->ComboBox1->currentText());
    }
    settings::write(batch, key::IP, ui->Edit1->text());
    settings::write(batch, key::Svid, ui->Edit2->text());
    settings::write(batch, key::Quantity, QString::fromUtf16(layout->text));
    settings::write(batch, key::XL, ui->SpinEdit1->text());
    settings::write(batch, key::XW, ui->SpinEdit2->text());
    // The tags across and down come from the layout, not from the text, so they always match the
    // stored layout.
    settings::write(batch, key::Quan1, QString::number(layout->across));
    settings::write(batch, key::Quan2, QString::number(layout->down));
    settings::write(batch, key::AddPrice, ui->CheckBox1->isChecked());
    settings::write(batch, key::Barcode, ui->CheckBox2->isChecked());
    batch.commit();
}

void TForm9::OKBtnClick() {
    // A failed write is shown and keeps the dialog open, with what the seller chose.
    if (guarded(services_.dialogs, [&] { store(); }))
        accept();
}

} // namespace torgal
