/*
 * Shows one catalogue row's barcodes, read with barcodes::of. Each change writes the whole list
 * back with barcodes::set and then rebuilds the list from the row, so the dialog always shows what
 * the row holds. Adding runs the typed text through barcodes::accept, and any Error it throws
 * becomes a warning. Deleting removes by position.
 */
#include "catalogue/ui/Barcodes.h"

#include "catalogue/barcodes.h"
#include "catalogue/catalogue_table.h"
#include "data/errors.h"
#include "data/guarded.h"

#include "ui_Barcodes.h"

#include <QListWidget>
#include <QPushButton>

namespace torgal {

TfmBarcodes::TfmBarcodes(Dialogs& dialogs, StringGrid& catalogue, int row, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfmBarcodes>()), dialogs_(dialogs), catalogue_(catalogue), row_(row) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(QStringLiteral("Штрихкоды товара: ") + catalogue_.cell(catcol::Name, row_));
    connect(ui->Button1, &QPushButton::clicked, this, &TfmBarcodes::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TfmBarcodes::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &QDialog::reject);
    // Fills the list at once with the first barcode selected; Delete is enabled only when the row
    // has at least one code.
    refill(0);
}

TfmBarcodes::~TfmBarcodes() = default;

QListWidget* TfmBarcodes::ListBox1() const { return ui->ListBox1; }

// Always rebuilds from the row, never from the widget. The selection is clamped: select 3 with two
// codes selects index 1, the last one.
void TfmBarcodes::refill(int select) {
    ui->ListBox1->clear();
    ui->ListBox1->addItems(barcodes::of(catalogue_, row_));
    if (ui->ListBox1->count() > 0)
        ui->ListBox1->setCurrentRow(std::clamp(select, 0, ui->ListBox1->count() - 1));
    ui->Button2->setEnabled(ui->ListBox1->count() > 0);
}

void TfmBarcodes::Button1Click() {
    const QString text = dialogs_.inputBox(QStringLiteral("Штрихкод"), QStringLiteral("Штрихкод товара:"), QString());
    if (text.trimmed().isEmpty())
        return;
    QString digits;
    try {
        digits = barcodes::accept(catalogue_, row_, text);
    } catch (const Error& e) {
        dialogs_.warning(e.text());
        return;
    }
    // A code the row already has is not added twice; indexOf then finds the existing entry, so
    // that entry is selected.
    QStringList codes = barcodes::of(catalogue_, row_);
    if (!codes.contains(digits))
        codes << digits;
    barcodes::set(catalogue_, row_, codes);
    refill(int(codes.indexOf(digits)));
}

void TfmBarcodes::Button2Click() {
    QStringList codes = barcodes::of(catalogue_, row_);
    if (codes.isEmpty())
        return;
    // currentRow() is -1 with nothing selected, which becomes 0, the first code. A position past
    // the end falls back to the last code.
    const int at = std::max(0, ui->ListBox1->currentRow());
    codes.removeAt(std::min(at, int(codes.size()) - 1));
    barcodes::set(catalogue_, row_, codes);
    // Reselecting the same position highlights the code that moved up into it, or the new last
    // code through refill's clamp.
    refill(at);
}

} // namespace torgal
