/*
 * Keeps the price list's composition in grid_, one column per group with the group's name in row
 * 0, and mirrors it in three controls: ComboBox1's item i is column i, ListBox1 holds the chosen
 * group's products, and ListBox2 holds the sheet's products that are in no group. Each move, add
 * or delete changes grid_ through the pricelist helpers and the lists together. Showing turns the
 * sheet's autosave off and rebuilds the lists; every close writes grid_ back and turns autosave on
 * again. The price-list document reads grid_, the catalogue, the options and the print parameters
 * through callbacks, so it sees them as they are at printing time.
 */
#include "pricing/ui/PriceList.h"

#include "ui_PriceList.h"

#include "catalogue/ui/Unit5.h"
#include "data/guarded.h"
#include "platform/help.h"
#include "pricing/plist_options.h"
#include "pricing/price_groups.h"
#include "pricing/ui/Plopt.h"

#include <QSignalBlocker>

namespace torgal {

namespace {

// The list's caption, e.g. three items give "Всего: 3".
QString countText(const QListWidget* list) { return QStringLiteral("Всего: ") + QString::number(list->count()); }

// Takes the item at `row` out and keeps the same position selected (so the next name is).
void takeKeepingPosition(QListWidget* list, int row) {
    delete list->takeItem(row);
    if (list->count() > 0)
        list->setCurrentRow(std::min(row, list->count() - 1));
}

} // namespace

TfmList::TfmList(Services& services, SheetLink sheet, std::function<StringGrid*()> catalogue, PrintHouse* print,
                 QWidget* parent)
    : QDialog(parent), services_(services), sheet_(std::move(sheet)), catalogue_(std::move(catalogue)), print_(print),
      ui(std::make_unique<Ui::TfmList>()) {
    // Runs before setupUi, so when the table cannot be read the constructor throws before any
    // control exists.
    pricelist::LoadComposition(services_.locations.baseDir(), grid_);
    ui->setupUi(this);
    installHelpKey(this, helpctx::PriceList);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Edit5 takes the combo box's place only while a new group's name is typed.
    ui->Edit5->hide();
    // Enter belongs to Edit5 (the new group's name), never to a button.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);

    {
        // Fills the groups without change signals; the chosen group's products are listed at
        // showing, by FormShow.
        const QSignalBlocker block(ui->ComboBox1);
        ui->ComboBox1->addItems(pricelist::groupNames(grid_));
        ui->ComboBox1->setCurrentIndex(ui->ComboBox1->count() > 0 ? 0 : -1);
    }

    connect(ui->ComboBox1, &QComboBox::currentIndexChanged, this, &TfmList::ComboBox1Change);
    // activated also fires when the same group is picked again, so the list is refilled even
    // without an index change.
    connect(ui->ComboBox1, &QComboBox::activated, this, &TfmList::ComboBox1Change);
    connect(ui->ListBox1, &QListWidget::itemClicked, this, [this] { setCounts(); });
    connect(ui->ListBox2, &QListWidget::itemClicked, this, [this] { setCounts(); });
    connect(ui->SpeedButton2, &QToolButton::clicked, this, &TfmList::SpeedButton2Click);
    connect(ui->SpeedButton3, &QToolButton::clicked, this, &TfmList::SpeedButton3Click);
    connect(ui->Edit5, &QLineEdit::editingFinished, this, &TfmList::Edit5Exit);
    connect(ui->Button1, &QPushButton::clicked, this, &TfmList::Button1Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TfmList::Button3Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TfmList::Button2Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TfmList::Button4Click);
    connect(ui->Button5, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->Button6, &QPushButton::clicked, this, &TfmList::Button6Click);

    // Callbacks rather than values, so the document reads the current grid, catalogue, options and
    // print parameters each time; with no catalogue function it gets null.
    document_ = std::make_unique<PriceListDocument>(
        [this] { return &grid_; }, [this]() -> const StringGrid* { return catalogue_ ? catalogue_() : nullptr; },
        [this] { return loadPriceListOptions(services_.locations); },
        [this] { return print_ ? print_->params() : PrintParams{}; });
    if (print_)
        print_->dispatcher().setDocument(ReportKind::PriceList, document_.get());
}

TfmList::~TfmList() {
    // Another window may have registered its own price list since, so the registration is cleared
    // only while it is still this window's document.
    if (print_ && print_->dispatcher().hasDocument(ReportKind::PriceList) &&
        &print_->dispatcher().document(ReportKind::PriceList) == document_.get())
        print_->dispatcher().setDocument(ReportKind::PriceList, nullptr);
}

void TfmList::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// accept, reject, Button5 and the window's close button all end here, so the composition is
// written on every close.
void TfmList::done(int result) {
    FormClose();
    QDialog::done(result);
}

void TfmList::setCounts() {
    ui->Label3->setText(countText(ui->ListBox1));
    ui->Label4->setText(countText(ui->ListBox2));
}

// With no group chosen (index -1) the list stays empty; only the group's caption is refreshed.
void TfmList::fillGroup() {
    ui->ListBox1->clear();
    const int col = ui->ComboBox1->currentIndex();
    if (col >= 0)
        ui->ListBox1->addItems(pricelist::groupProducts(grid_, col));
    ui->Label3->setText(countText(ui->ListBox1));
}

void TfmList::FormShow() {
    if (sheet_.setAutosaveEnabled)
        sheet_.setAutosaveEnabled(false);
    guarded(services_.dialogs, [&] {
        BusyScope busy(this);
        // An empty first group gets the default name, in the grid and in combo item 0.
        if (grid_.cell(0, 0).isEmpty()) {
            grid_.setCell(0, 0, pricelist::newGroupName());
            if (ui->ComboBox1->count() > 0)
                ui->ComboBox1->setItemText(0, pricelist::newGroupName());
        }
        // The unassigned list is built from the sheet's names against the grid before products no
        // longer on the sheet are dropped from the grid.
        const QStringList names = sheet_.grid ? pricelist::sheetProductNames(*sheet_.grid) : QStringList{};
        ui->ListBox2->clear();
        ui->ListBox2->addItems(pricelist::unassignedProducts(names, grid_));
        pricelist::dropMissingProducts(grid_, names);
        // Signals are blocked because fillGroup follows anyway.
        if (ui->ComboBox1->currentIndex() < 0 && ui->ComboBox1->count() > 0) {
            const QSignalBlocker block(ui->ComboBox1);
            ui->ComboBox1->setCurrentIndex(0);
        }
        fillGroup();
        setCounts();
    });
}

void TfmList::ComboBox1Change() { fillGroup(); }

void TfmList::SpeedButton2Click() {
    ui->ComboBox1->hide();
    ui->Edit5->clear();
    ui->Edit5->show();
    ui->Edit5->setFocus();
    editingGroup_ = true;
}

// editingFinished fires both on Enter and on losing focus; the flag makes only the first of them
// act after SpeedButton2Click.
void TfmList::Edit5Exit() {
    if (!editingGroup_)
        return;
    editingGroup_ = false;
    const QString name = ui->Edit5->text();
    // A name already in the list (exact, case-sensitive) is not added again, and the previously
    // chosen group stays current.
    if (ui->ComboBox1->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        const QSignalBlocker block(ui->ComboBox1);
        ui->ComboBox1->addItem(name);
        ui->ComboBox1->setCurrentIndex(ui->ComboBox1->count() - 1);
    }
    ui->ComboBox1->show();
    ui->Edit5->hide();
    const int col = ui->ComboBox1->currentIndex();
    if (col >= 0)
        pricelist::setGroup(grid_, ui->ComboBox1->count(), col, ui->ComboBox1->currentText());
    fillGroup();
}

void TfmList::SpeedButton3Click() {
    // The confirmation is asked before it is known whether any group is chosen.
    if (!services_.dialogs.confirm(QStringLiteral("Удалить группу?")))
        return;
    const int col = ui->ComboBox1->currentIndex();
    if (col < 0)
        return;
    pricelist::deleteGroup(grid_, col);
    {
        const QSignalBlocker block(ui->ComboBox1);
        ui->ComboBox1->removeItem(col);
        // After the deletion the first remaining group becomes current, or none.
        ui->ComboBox1->setCurrentIndex(ui->ComboBox1->count() > 0 ? 0 : -1);
    }
    // The deleted group's products go back to the unassigned list, item by item.
    while (ui->ListBox1->count() > 0)
        ui->ListBox2->addItem(ui->ListBox1->takeItem(0));
    fillGroup();
    setCounts();
}

void TfmList::Button1Click() {
    const int col = ui->ComboBox1->currentIndex();
    if (col < 0) {
        services_.dialogs.showMessage(QStringLiteral("Не выбрано название группы товаров!"));
        return;
    }
    const int row = ui->ListBox2->currentRow();
    if (row < 0) {
        services_.dialogs.showMessage(QStringLiteral("Не выбран товар!"));
        return;
    }
    const QString name = ui->ListBox2->item(row)->text();
    ui->ListBox1->addItem(name);
    pricelist::addProduct(grid_, col, name);
    // Writes the group's name into row 0 of its column, so a group typed in Edit5 gets its name
    // once it has a product.
    grid_.setCell(col, 0, ui->ComboBox1->currentText());
    takeKeepingPosition(ui->ListBox2, row);
    setCounts();
}

void TfmList::Button3Click() {
    const int row = ui->ListBox1->currentRow();
    if (row < 0) {
        services_.dialogs.showMessage(QStringLiteral("Не выбран товар!"));
        return;
    }
    const int col = ui->ComboBox1->currentIndex();
    if (col < 0) {
        services_.dialogs.showMessage(QStringLiteral("Не выбрано название группы товаров!"));
        return;
    }
    const QString name = ui->ListBox1->item(row)->text();
    ui->ListBox2->addItem(name);
    pricelist::removeProduct(grid_, col, name);
    takeKeepingPosition(ui->ListBox1, row);
    setCounts();
}

void TfmList::Button2Click() {
    if (!print_)
        return;
    guarded(services_.dialogs, [&] {
        // A catalogue getter that returns null stops the preview.
        if (catalogue_ && !catalogue_())
            return; // the catalogue could not be loaded; its error has been shown
        print_->params();
        print_->preview(ReportKind::PriceList);
    });
}

void TfmList::Button4Click() {
    // Made once with this window as its parent; QPointer becomes null if the dialog is destroyed.
    if (!plop_)
        plop_ = new TfmPlop(services_, this);
    plop_->exec();
}

void TfmList::Button6Click() { showHelp(helpctx::PriceList, this); }

void TfmList::FormClose() {
    // A failed write is reported through guarded, and the sheet's autosave is still switched back
    // on afterwards.
    guarded(services_.dialogs, [&] { pricelist::SaveComposition(services_.locations.baseDir(), grid_); });
    if (sheet_.setAutosaveEnabled)
        sheet_.setAutosaveEnabled(true);
}

} // namespace torgal
