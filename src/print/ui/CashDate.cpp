#include "print/ui/CashDate.h"

#include "ui_CashDate.h"

#include "data/guarded.h"
#include "data/settings.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

namespace torgal {

namespace {

// The characters a field takes besides the digits; Backspace, Enter and the keys that only move
// the cursor pass as well.
bool keyAllowed(const QKeyEvent* key, QStringView extra) {
    const QString text = key->text();
    if (text.isEmpty())
        return true;
    for (const QChar c : text) {
        if (c == u'\b' || c == u'\r' || c == u'\n' || (c >= u'0' && c <= u'9') || extra.contains(c))
            continue;
        return false;
    }
    return true;
}

} // namespace

TForm7::TForm7(Services& services, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm7>()), services_(services) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // Pasted text obeys the same filters as typed keys.
    const QRegularExpression digits(QStringLiteral("[0-9]*"));
    ui->Edit3->setValidator(new QRegularExpressionValidator(digits, ui->Edit3));
    ui->Edit4->setValidator(new QRegularExpressionValidator(digits, ui->Edit4));
    ui->Edit2->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,-]*")), ui->Edit2));
    for (QLineEdit* e : {ui->Edit2, ui->Edit3, ui->Edit4, ui->Edit5})
        e->installEventFilter(this);
    ui->MaskEdit1->installEventFilter(this);

    connect(ui->ComboBox2, &QComboBox::activated, this, [this](int index) {
        surnames_.select(index);
        ui->Edit1->setText(surnames_.text());
    });
    connect(ui->SpeedButton2, &QToolButton::clicked, this, &TForm7::SpeedButton2Click);
    connect(ui->SpeedButton3, &QToolButton::clicked, this, &TForm7::SpeedButton3Click);
    connect(ui->Edit5, &QLineEdit::textChanged, this, [this](const QString& typed) {
        if (editingSurname_)
            ui->Edit1->setText(typed);
    });
    connect(ui->Edit5, &QLineEdit::editingFinished, this, &TForm7::Edit5Exit);
    connect(ui->RadioButton1, &QRadioButton::clicked, this, [this] { choosePages(true); });
    connect(ui->RadioButton2, &QRadioButton::clicked, this, [this] { choosePages(false); });
    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->Button3, &QPushButton::clicked, this, [this] {
        if (priceTagOptions_)
            priceTagOptions_();
    });

    // The day follows the date the seller picks; a day typed afterwards holds until the date
    // changes again. Loading and Cancel set both fields themselves.
    connect(ui->MaskEdit1, &QDateEdit::dateChanged, this,
            [this](const QDate& date) { ui->ComboBox1->setCurrentText(weekdayName(date)); });

    // FormCreate: the defaults, then what the program file keeps.
    const PrintParams defaults;
    ui->MaskEdit1->setDate(services_.clock.today());
    ui->Edit3->setText(defaults.left);
    ui->Edit4->setText(defaults.right);
    ui->ComboBox1->setCurrentText(weekdayName(services_.clock.today()));
    guarded(services_.dialogs, [&] { surnames_.load(services_.locations); });
    loadValues();
    choosePages(true);
    ui->RadioButton1->setChecked(true);
}

TForm7::~TForm7() = default;

void TForm7::loadValues() {
    const IniFile ini = settings::fileFor(services_.locations, settings::printer::Left);
    if (ini.exists()) {
        const PrintParams p = loadPrintParams(services_.locations, services_.clock);
        ui->Edit1->setText(p.seller);
        const QSignalBlocker quiet(ui->MaskEdit1);
        ui->MaskEdit1->setDate(p.date);
        ui->Edit3->setText(p.left);
        ui->Edit4->setText(p.right);
        ui->ComboBox1->setCurrentText(p.day);
    }
    surnames_.selectText(ui->Edit1->text());
    showParty();
}

// The combo box shows the list and its chosen entry; Edit1 is left as it is (it may hold a
// surname that is not in the list).
void TForm7::showParty() {
    ui->ComboBox2->clear();
    ui->ComboBox2->addItems(surnames_.entries());
    ui->ComboBox2->setCurrentIndex(surnames_.selected());
}

PrintParams TForm7::params() const {
    PrintParams p;
    p.date = ui->MaskEdit1->date();
    p.day = ui->ComboBox1->currentText();
    p.seller = ui->Edit1->text();
    p.left = ui->Edit3->text();
    p.right = ui->Edit4->text();
    p.pages.numbers = ui->RadioButton2->isChecked();
    p.pages.list = ui->Edit2->text();
    return p;
}

void TForm7::choosePages(bool all) {
    ui->Edit2->setEnabled(!all);
    if (!all)
        ui->Edit2->setFocus();
}

void TForm7::setRestrictable(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Label3, ui->ComboBox1, ui->Label1, ui->MaskEdit1, ui->Label2,
                                                      ui->ComboBox2, ui->Edit5, ui->SpeedButton2, ui->SpeedButton3,
                                                      ui->Edit1, ui->GroupBox2, ui->Label6, ui->Label7, ui->Edit3,
                                                      ui->Edit4, ui->RadioButton1, ui->RadioButton2})
        w->setEnabled(enabled);
}

void TForm7::restrictFor(ParamsUse use) {
    switch (use) {
    case ParamsUse::Print:
        break;
    case ParamsUse::Html:
        for (QWidget* w : std::initializer_list<QWidget*>{ui->Edit2, ui->Label6, ui->Label7, ui->Edit3, ui->Edit4,
                                                          ui->RadioButton1, ui->RadioButton2})
            w->setEnabled(false);
        break;
    case ParamsUse::Waybill:
        ui->MaskEdit1->setEnabled(false);
        ui->Edit1->setEnabled(false);
        break;
    case ParamsUse::PriceTags:
        for (QWidget* w : std::initializer_list<QWidget*>{ui->Label3, ui->ComboBox1, ui->Label2, ui->ComboBox2,
                                                          ui->Edit5, ui->SpeedButton2, ui->SpeedButton3, ui->Label6,
                                                          ui->Edit1, ui->Edit3, ui->Edit4})
            w->setEnabled(false);
        ui->Button3->setVisible(true);
        break;
    }
}

bool TForm7::ask(ParamsUse use) {
    restrictFor(use);
    return exec() == QDialog::Accepted;
}

void TForm7::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TForm7::FormActivate() {
    loadValues();
    const PrintParams p = params();
    remembered_ = {p.pages.list, p.date, p.seller, p.left, p.right, !p.pages.numbers};
    if (autosave_)
        autosave_(false);
    // The first field the seller can change takes the focus.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->MaskEdit1, ui->ComboBox1, ui->RadioButton1}) {
        if (w->isEnabled()) {
            w->setFocus();
            break;
        }
    }
}

void TForm7::SpeedButton2Click() {
    ui->ComboBox2->setVisible(false);
    editingSurname_ = true;
    ui->Edit5->clear();
    ui->Edit5->setVisible(true);
    ui->Edit5->setFocus();
}

void TForm7::Edit5Exit() {
    if (!editingSurname_)
        return;
    editingSurname_ = false;
    const QString typed = ui->Edit5->text();
    surnames_.add(typed); // a surname already listed changes neither the list nor its choice
    showParty();
    ui->Edit1->setText(typed);
    ui->ComboBox2->setVisible(true);
    ui->Edit5->setVisible(false);
    ui->ComboBox2->setFocus();
}

void TForm7::SpeedButton3Click() {
    if (ui->ComboBox2->currentIndex() < 0)
        return;
    surnames_.select(ui->ComboBox2->currentIndex());
    surnames_.removeSelected();
    showParty();
    ui->Edit1->setText(ui->ComboBox2->currentText());
}

bool TForm7::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == ui->Edit3 || watched == ui->Edit4)
            return !keyAllowed(key, u"");
        if (watched == ui->Edit2)
            return !keyAllowed(key, u",-");
        if (watched == ui->MaskEdit1 && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            // Tab goes to the next field, as from any other field, not to the date's next part.
            focusNextPrevChild(key->key() == Qt::Key_Tab);
            return true;
        }
        if (watched == ui->Edit5 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Enter ends the new surname, it does not close the dialog.
            Edit5Exit();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm7::done(int result) {
    if (editingSurname_)
        Edit5Exit();
    if (result != QDialog::Accepted) {
        ui->Edit2->setText(remembered_.pages);
        {
            // The day is not restored: a day the seller typed stays; one that followed the
            // changed date follows the restored date back.
            const bool following = ui->ComboBox1->currentText() == weekdayName(ui->MaskEdit1->date());
            const QSignalBlocker quiet(ui->MaskEdit1);
            ui->MaskEdit1->setDate(remembered_.date);
            if (following)
                ui->ComboBox1->setCurrentText(weekdayName(remembered_.date));
        }
        ui->Edit1->setText(remembered_.seller);
        ui->Edit3->setText(remembered_.left);
        ui->Edit4->setText(remembered_.right);
        ui->RadioButton1->setEnabled(true);
        ui->RadioButton2->setEnabled(true);
        ui->RadioButton1->setChecked(remembered_.all);
        ui->RadioButton2->setChecked(!remembered_.all);
        choosePages(remembered_.all);
        (remembered_.all ? ui->RadioButton1 : ui->RadioButton2)->setFocus();
    }
    // Both closes keep what the dialog shows: the five keys and the surname list.
    guarded(services_.dialogs, [&] { storePrintParams(services_.locations, params()); });
    guarded(services_.dialogs, [&] { surnames_.save(services_.locations); });
    setRestrictable(true);
    ui->Edit2->setEnabled(ui->RadioButton2->isChecked());
    ui->Button3->setVisible(false);
    if (autosave_)
        autosave_(true);
    QDialog::done(result);
}

} // namespace torgal
