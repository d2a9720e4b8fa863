/*
 * A fixed-size dialog asks for a date and an amount. The amount field is watched through an event
 * filter, so leaving it, pressing either button, or closing with Esc or the close box all go
 * through NormalizeAmount. NormalizeAmount parses the field's text, keeps the two-decimal result
 * in amount_ and writes it back into the field. The reporting_ flag makes sure only one error box
 * is open at a time. showEvent resets the amount on each showing and leaves the date as it was.
 */
#include "cash/ui/Unit11.h"

#include "ui_Unit11.h"

#include "cash/debts.h"
#include "data/errors.h"
#include "data/formats.h"
#include "data/guarded.h"
#include "platform/help.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLayout>

namespace torgal {

namespace {
const QString kDateMask = QStringLiteral("!99/99/00;1;_");
const QString kZero = QStringLiteral("0,00");
} // namespace

TForm11::TForm11(Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm11>()), dialogs_(dialogs) {
    ui->setupUi(this);
    installHelpKey(this, helpctx::Cash);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    ui->MaskEdit1->setEditMask(kDateMask);
    ui->MaskEdit1->setMaskedText(QStringLiteral("00.00.00"));
    ui->MaskEdit2->setEditMask(debtAmountMask());
    ui->MaskEdit2->setMaskedText(kZero);
    // Without this filter, focus leaving the amount field would never reach eventFilter, and the
    // amount would be normalised only by the buttons.
    ui->MaskEdit2->installEventFilter(this);
    // Matches the field's text, so amount() gives "0,00" even before any normalisation.
    amount_ = kZero;

    connect(ui->Button1, &QPushButton::clicked, this, &TForm11::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm11::Button2Click);
}

TForm11::~TForm11() = default;

QString TForm11::date() const { return ui->MaskEdit1->maskedText(); }

bool TForm11::NormalizeAmount(bool report) {
    QString text = ui->MaskEdit2->maskedText();
    // Spaces are removed before conversion, so "1 500,5" is read as 1500.5 and stored as
    // "1500,50".
    text.remove(QLatin1Char(' '));
    try {
        amount_ = fmt::fixed(fmt::toNumber(text), 2, 8);
    } catch (const ConversionError& e) {
        // amount_ is assigned only after a successful conversion, so on failure it keeps its
        // previous value and the field keeps what was typed.
        if (report && !reporting_) {
            // The error box takes the focus from the field; that is no second leaving.
            reporting_ = true;
            reportError(dialogs_, e);
            reporting_ = false;
        }
        return false;
    }
    ui->MaskEdit2->setMaskedText(amount_);
    return true;
}

void TForm11::Button1Click() {
    // On failure the dialog stays open and the cursor goes back to the amount, so no debt is
    // added.
    if (!NormalizeAmount(true)) {
        ui->MaskEdit2->setFocus();
        return;
    }
    done(QDialog::Accepted);
}

void TForm11::Button2Click() {
    // The result is ignored: cancelling never shows an error and always closes.
    NormalizeAmount(false);
    done(QDialog::Rejected);
}

// Routes Esc and the close box through the same path as "Отмена".
void TForm11::reject() { Button2Click(); }

void TForm11::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The amount is reset on each showing, but MaskEdit1 is not, so the date typed last stays.
    ui->MaskEdit2->setMaskedText(kZero);
    amount_ = kZero;
    ui->MaskEdit1->setFocus();
}

bool TForm11::eventFilter(QObject* watched, QEvent* event) {
    // A focus-out while the dialog is hidden, for example while it closes, is ignored.
    if (watched == ui->MaskEdit2 && event->type() == QEvent::FocusOut && isVisible()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving the field, not the window: a box or another window taking the focus is no exit,
        // and "Отмена" closes without a word about the amount.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            QApplication::focusWidget() != ui->Button2)
            NormalizeAmount(true);
    }
    // The event is only observed and never consumed, so the field still handles its own focus
    // change.
    return QDialog::eventFilter(watched, event);
}

} // namespace torgal
