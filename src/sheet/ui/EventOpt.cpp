/*
 * Runs the journal options dialog, whose edits go straight into the shared EventOptions. The
 * constructor fills a checkable list from EventOptions::texts(), and list or spin-box changes call
 * options_.set / setPeriod unless filling_ marks a refresh made by showOptions. Each showing
 * reloads the options from file and shows them again. Every way of closing passes through
 * closeEvent, which writes the file only when saveOnClose_ is set and keeps the window open if
 * that write fails.
 */
#include "sheet/ui/EventOpt.h"

#include "ui_EventOpt.h"

#include "data/guarded.h"
#include "platform/help.h"

#include <QCloseEvent>

namespace torgal {

TfmEventOpt::TfmEventOpt(Services& services, EventOptions& options, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfmEventOpt>()), services_(services), options_(options) {
    ui->setupUi(this);
    installHelpKey(this, helpctx::Journal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    for (const QString& text : EventOptions::texts()) {
        auto* item = new QListWidgetItem(text, ui->CheckListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    }
    ui->CheckListBox1->setCurrentRow(0);
    showOptions();

    // showOptions sets the check states itself, which also emits itemChanged; filling_ keeps those
    // refreshes from being written back as if the user had made them.
    connect(ui->CheckListBox1, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!filling_)
            options_.set(ui->CheckListBox1->row(item), item->checkState() == Qt::Checked);
    });
    connect(ui->SpinEdit1, &QSpinBox::valueChanged, this, [this](int days) {
        if (!filling_)
            options_.setPeriod(days);
    });
    connect(ui->Button1, &QPushButton::clicked, this, &TfmEventOpt::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TfmEventOpt::Button2Click);
}

TfmEventOpt::~TfmEventOpt() = default;

// Assumes the list has an item for each index below EventOptions::kCount, because item(i) is
// dereferenced without a check.
void TfmEventOpt::showOptions() {
    filling_ = true;
    for (int i = 0; i < EventOptions::kCount; ++i)
        ui->CheckListBox1->item(i)->setCheckState(options_.isOn(i) ? Qt::Checked : Qt::Unchecked);
    ui->SpinEdit1->setValue(options_.period());
    filling_ = false;
}

void TfmEventOpt::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TfmEventOpt::FormActivate() {
    // The result of guarded is ignored here, so when loading fails the options already in memory
    // are still shown and the window still opens.
    guarded(services_.dialogs, [&] { options_.load(services_.locations); });
    showOptions();
    ui->CheckListBox1->setFocus();
    saveOnClose_ = true;
}

void TfmEventOpt::Button1Click() {
    saveOnClose_ = true;
    close();
}

void TfmEventOpt::Button2Click() {
    saveOnClose_ = false;
    close();
}

void TfmEventOpt::closeEvent(QCloseEvent* event) {
    if (saveOnClose_) {
        // An emptied period field counts as 0, like the field shows once it is left.
        if (ui->SpinEdit1->cleanText().trimmed().isEmpty())
            ui->SpinEdit1->setValue(0);
        options_.setPeriod(ui->SpinEdit1->value());
        // If the save fails, the close is ignored and done() is never reached, so the dialog stays
        // open with its edits.
        if (!guarded(services_.dialogs, [&] { options_.save(services_.locations); })) {
            event->ignore();
            return;
        }
    }
    event->accept();
    // The result tells the caller which button ended the dialog: Accepted after a save, Rejected
    // after "О&тмена" or Esc.
    QDialog::done(saveOnClose_ ? QDialog::Accepted : QDialog::Rejected);
}

// Esc is "О&тмена"; every way out goes through closeEvent.
void TfmEventOpt::reject() {
    saveOnClose_ = false;
    close();
}

} // namespace torgal
