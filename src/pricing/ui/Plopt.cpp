/*
 * Edits the price-list options in a dialog. The constructor fills the controls with samples and
 * wires them, every showing reloads the stored keys over those samples, and OK writes every
 * control back in one batch before closing. The two group-heading colours are held in fill_ and
 * text_ rather than in a control, and are changed by the colour buttons and the defaults button.
 * applySample redraws the heading and product-line samples after any change of size, style or
 * colour. columnChoiceChanged keeps the two-column box off while any extra column is chosen.
 */
#include "pricing/ui/Plopt.h"

#include "ui_Plopt.h"

#include "data/guarded.h"
#include "data/settings.h"
#include "platform/colors.h"
#include "platform/help.h"
#include "pricing/plist_options.h"

#include <QPalette>

namespace torgal {

namespace k = settings::plistopt;

// An empty memo gives no lines rather than one empty line, so saving an empty memo stores a count
// of 0. The text "a\nb" gives two lines.
QStringList memoLines(const QPlainTextEdit& memo) {
    const QString text = memo.toPlainText();
    return text.isEmpty() ? QStringList{} : text.split(QLatin1Char('\n'));
}

// An empty list clears the memo.
void setMemoLines(QPlainTextEdit& memo, const QStringList& lines) { memo.setPlainText(lines.join(QLatin1Char('\n'))); }

namespace {

// A text the combo does not offer leaves the current choice, so a stored size outside the list
// keeps the size shown before.
void selectItem(QComboBox* box, const QString& text) {
    const int i = box->findText(text);
    if (i >= 0)
        box->setCurrentIndex(i);
}

} // namespace

// fill_ and text_ start as the system button-face and window-text colours and stay so until a
// stored colour or the chooser replaces them.
TfmPlop::TfmPlop(Services& services, QWidget* parent)
    : QDialog(parent), services_(services), ui(std::make_unique<Ui::TfmPlop>()), fill_(settings::colors::SysButtonFace),
      text_(settings::colors::SysWindowText) {
    ui->setupUi(this);
    installHelpKey(this, helpctx::PriceListOptions);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // What the dialog shows while no configuration file exists.
    ui->Edit1->setText(defaultPriceListAddress());
    ui->Edit2->setText(QStringLiteral("Цены указаны для конечного пользователя с учетом НДС"));
    ui->Edit3->setText(QStringLiteral("Модель"));
    ui->Edit4->setText(QStringLiteral("1.5 литра"));
    ui->Edit5->setText(QStringLiteral("цена (долл)"));
    ui->Edit6->setText(QStringLiteral("цена (руб)"));
    setMemoLines(*ui->Memo1, {QStringLiteral("ООО \"Торговый дом\""), QStringLiteral("г. Москва, ул. Ленина, д. 1")});
    setMemoLines(*ui->Memo2, {QStringLiteral("Компьютерное оборудование"), QStringLiteral("              Прайс-лист")});
    // Both sizes start at "8", the size loadPriceListOptions uses when it cannot read a size.
    selectItem(ui->ComboBox1, QStringLiteral("8"));
    selectItem(ui->ComboBox2, QStringLiteral("8"));

    // Any toggle of the three extra-column boxes re-checks whether two columns per page may be
    // chosen.
    for (QCheckBox* box : {ui->CheckBox1, ui->CheckBox2, ui->CheckBox3})
        connect(box, &QCheckBox::toggled, this, [this] { columnChoiceChanged(); });
    // Style and size changes only redraw the sample; nothing is stored until OK.
    for (QCheckBox* box : {ui->CheckBox8, ui->CheckBox9, ui->CheckBox10})
        connect(box, &QCheckBox::toggled, this, [this] { applySample(); });
    connect(ui->ComboBox1, &QComboBox::currentIndexChanged, this, [this] { applySample(); });
    connect(ui->ComboBox2, &QComboBox::currentIndexChanged, this, [this] { applySample(); });
    connect(ui->SpeedButton1, &QToolButton::clicked, this, &TfmPlop::SpeedButton1Click);
    connect(ui->SpeedButton2, &QToolButton::clicked, this, &TfmPlop::SpeedButton2Click);
    connect(ui->Button1, &QPushButton::clicked, this, &TfmPlop::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TfmPlop::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TfmPlop::Button3Click);
    // The sample is drawn once here because the starting values fire no signal.
    applySample();
}

TfmPlop::~TfmPlop() = default;

// FormActivate runs after the base handling on every show, so each opening reloads the stored keys
// into the controls.
void TfmPlop::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TfmPlop::columnChoiceChanged() {
    // Two product columns per page only without the extra columns.
    const bool extra = ui->CheckBox1->isChecked() || ui->CheckBox2->isChecked() || ui->CheckBox3->isChecked();
    // The box is unchecked before it is disabled, because OK writes its checked state whether or
    // not it is enabled.
    if (extra)
        ui->CheckBox15->setChecked(false);
    ui->CheckBox15->setEnabled(!extra);
}

// Label10 previews group headings with ComboBox1's size, the three style boxes and both colours.
// Label13 previews product lines with ComboBox2's size only.
void TfmPlop::applySample() {
    QFont f = ui->Label10->font();
    f.setPointSize(ui->ComboBox1->currentText().toInt());
    f.setBold(ui->CheckBox8->isChecked());
    f.setItalic(ui->CheckBox9->isChecked());
    f.setUnderline(ui->CheckBox10->isChecked());
    ui->Label10->setFont(f);
    QPalette p = ui->Label10->palette();
    p.setColor(QPalette::Window, toQColor(fill_));
    p.setColor(QPalette::WindowText, toQColor(text_));
    ui->Label10->setPalette(p);
    QFont g = ui->Label13->font();
    g.setPointSize(ui->ComboBox2->currentText().toInt());
    ui->Label13->setFont(g);
}

// The work runs inside guarded, whose result is ignored here, whereas Button1Click uses it to
// decide whether to close.
void TfmPlop::FormActivate() {
    guarded(services_.dialogs, [&] {
        // With no extra column chosen the two-column box is enabled again; otherwise it keeps the
        // state columnChoiceChanged gave it.
        if (!ui->CheckBox1->isChecked() && !ui->CheckBox2->isChecked() && !ui->CheckBox3->isChecked())
            ui->CheckBox15->setEnabled(true);
        const IniFile ini = settings::fileFor(services_.locations, k::titpage);
        // Without the file the constructor's samples and colours stay, and applySample needs no
        // rerun.
        if (!ini.exists())
            return;
        // CheckBox15 is set after the three extra-column boxes, whose toggles may already have
        // unchecked and disabled it through columnChoiceChanged.
        const std::pair<QCheckBox*, settings::BoolKey> boxes[] = {
            {ui->CheckBox6, k::titpage},    {ui->CheckBox7, k::contents}, {ui->CheckBox4, k::Sort},
            {ui->CheckBox5, k::newpage},    {ui->CheckBox11, k::UpRow},   {ui->CheckBox12, k::DownRow},
            {ui->CheckBox13, k::MorePrice}, {ui->CheckBox14, k::fieldn},  {ui->CheckBox2, k::ed},
            {ui->CheckBox3, k::em},         {ui->CheckBox1, k::dp},       {ui->CheckBox15, k::two},
            {ui->CheckBox8, k::grfBold},    {ui->CheckBox9, k::drfItal},  {ui->CheckBox10, k::grfline}};
        for (const auto& [box, key] : boxes)
            box->setChecked(settings::read(ini, key));
        const std::pair<QLineEdit*, settings::TextKey> edits[] = {
            {ui->Edit3, k::edname}, {ui->Edit4, k::emname},    {ui->Edit5, k::prname},
            {ui->Edit6, k::dpname}, {ui->Edit1, k::UpRowText}, {ui->Edit2, k::DownRowText}};
        // Each edit's current text, the constructor's sample, is the default for a missing key.
        for (const auto& [edit, key] : edits)
            edit->setText(settings::read(ini, key, edit->text()));
        // A missing count falls back to the number of lines the memo holds now, for example 2 for
        // the constructor's samples.
        const int m1 = settings::read(ini, k::m1Count, int(memoLines(*ui->Memo1).size()));
        const int m2 = settings::read(ini, k::m2Count, int(memoLines(*ui->Memo2).size()));
        QStringList about, theme;
        for (int i = 0; i < m1; ++i)
            about << settings::read(ini, k::titabout(i));
        for (int i = 0; i < m2; ++i)
            theme << settings::read(ini, k::titTheme(i));
        // The memos are replaced whole, so a stored count of 0 empties them.
        setMemoLines(*ui->Memo1, about);
        setMemoLines(*ui->Memo2, theme);
        selectItem(ui->ComboBox1, settings::read(ini, k::grfsize));
        selectItem(ui->ComboBox2, settings::read(ini, k::allfsize));
        // A missing colour key keeps the colour already held.
        fill_ = settings::read(ini, k::grcolor, fill_);
        text_ = settings::read(ini, k::grfcolof, text_);
        // Setting fill_ and text_ fires no signal, so the sample is redrawn explicitly.
        applySample();
    });
}

// All keys go into one batch committed at the end. The dialog closes only when guarded returns
// true; otherwise it stays open with the edits.
void TfmPlop::Button1Click() {
    const bool ok = guarded(services_.dialogs, [&] {
        IniFile ini = settings::fileFor(services_.locations, k::titpage);
        IniFile::Batch b = ini.batch();
        settings::write(b, k::titpage, ui->CheckBox6->isChecked());
        settings::write(b, k::contents, ui->CheckBox7->isChecked());
        settings::write(b, k::Sort, ui->CheckBox4->isChecked());
        settings::write(b, k::newpage, ui->CheckBox5->isChecked());
        settings::write(b, k::UpRow, ui->CheckBox11->isChecked());
        settings::write(b, k::DownRow, ui->CheckBox12->isChecked());
        settings::write(b, k::MorePrice, ui->CheckBox13->isChecked());
        settings::write(b, k::fieldn, ui->CheckBox14->isChecked());
        settings::write(b, k::ed, ui->CheckBox2->isChecked());
        settings::write(b, k::em, ui->CheckBox3->isChecked());
        settings::write(b, k::dp, ui->CheckBox1->isChecked());
        settings::write(b, k::two, ui->CheckBox15->isChecked());
        settings::write(b, k::edname, ui->Edit3->text());
        settings::write(b, k::emname, ui->Edit4->text());
        settings::write(b, k::prname, ui->Edit5->text());
        settings::write(b, k::dpname, ui->Edit6->text());
        settings::write(b, k::UpRowText, ui->Edit1->text());
        settings::write(b, k::DownRowText, ui->Edit2->text());
        const QStringList about = memoLines(*ui->Memo1);
        // Each count is written with its lines, so FormActivate and loadPriceListOptions read back
        // exactly this many lines.
        settings::write(b, k::m1Count, about.size());
        for (int i = 0; i < about.size(); ++i)
            settings::write(b, k::titabout(i), about[i]);
        const QStringList theme = memoLines(*ui->Memo2);
        settings::write(b, k::m2Count, theme.size());
        for (int i = 0; i < theme.size(); ++i)
            settings::write(b, k::titTheme(i), theme[i]);
        // Sizes are stored as the combo's text; the loader turns a text that is no whole number
        // into 8.
        settings::write(b, k::grfsize, ui->ComboBox1->currentText());
        settings::write(b, k::allfsize, ui->ComboBox2->currentText());
        settings::write(b, k::grfBold, ui->CheckBox8->isChecked());
        // Italic goes under drfItal, the key both readers take it from.
        settings::write(b, k::drfItal, ui->CheckBox9->isChecked());
        settings::write(b, k::grfline, ui->CheckBox10->isChecked());
        settings::write(b, k::grcolor, fill_);
        settings::write(b, k::grfcolof, text_);
        b.commit();
    });
    if (ok)
        accept();
}

void TfmPlop::Button2Click() { reject(); }

// Resets the column, style, size and colour controls only; nothing is written until OK.
// CheckBox15, both captions and both memos are not touched here, but checking the extra-column
// boxes may uncheck and disable CheckBox15 through columnChoiceChanged.
void TfmPlop::Button3Click() {
    for (QCheckBox* box : {ui->CheckBox6, ui->CheckBox7, ui->CheckBox4, ui->CheckBox11, ui->CheckBox12, ui->CheckBox13,
                           ui->CheckBox2, ui->CheckBox3, ui->CheckBox1})
        box->setChecked(true);
    ui->CheckBox5->setChecked(false);
    ui->CheckBox14->setChecked(false);
    ui->Edit3->setText(QStringLiteral("един. измерения"));
    ui->Edit4->setText(QStringLiteral("емкость"));
    ui->Edit6->setText(QStringLiteral("доп. цена"));
    ui->Edit5->setText(QStringLiteral("цена(руб)"));
    selectItem(ui->ComboBox1, QStringLiteral("8"));
    selectItem(ui->ComboBox2, QStringLiteral("8"));
    ui->CheckBox8->setChecked(true);
    ui->CheckBox9->setChecked(false);
    ui->CheckBox10->setChecked(false);
    // The colours return to the system colours the constructor starts with, and applySample shows
    // them.
    fill_ = settings::colors::SysButtonFace;
    text_ = settings::colors::SysWindowText;
    applySample();
}

// A cancelled chooser returns nothing and leaves the fill and the sample unchanged. A chosen
// colour lives only in fill_ until OK writes it as grcolor.
void TfmPlop::SpeedButton1Click() {
    if (const auto c = services_.dialogs.chooseColor(fill_)) {
        fill_ = *c;
        applySample();
    }
}

// Works as the fill button does, for the heading text colour, which OK writes as grfcolof.
void TfmPlop::SpeedButton2Click() {
    if (const auto c = services_.dialogs.chooseColor(text_)) {
        text_ = *c;
        applySample();
    }
}

} // namespace torgal
