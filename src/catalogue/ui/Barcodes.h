#pragma once
// TfmBarcodes ("Штрихкоды товара: " and the product's name), the catalogue editor's F8: the list
// of one product's barcodes, with adding and deleting. Every change goes straight into the
// product's row of the working copy (catalogue/barcodes.h), so it reaches SHK.DBF when the editor
// closes, like any other change of the catalogue.

#include "data/dialogs.h"
#include "data/string_grid.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TfmBarcodes;
}

class QListWidget;

namespace torgal {

class TfmBarcodes : public QDialog {
    Q_OBJECT
public:
    TfmBarcodes(Dialogs& dialogs, StringGrid& catalogue, int row, QWidget* parent = nullptr);
    ~TfmBarcodes() override;

    QListWidget* ListBox1() const;

    // "Добавить...": asks for the digits ("Штрихкод", "Штрихкод товара:"); a code that is no
    // barcode or belongs to another product is refused with a warning naming it.
    void Button1Click();
    // "Удалить": the selected barcode goes (the first one when none is selected).
    void Button2Click();

private:
    void refill(int select);

    std::unique_ptr<Ui::TfmBarcodes> ui;
    Dialogs& dialogs_;
    StringGrid& catalogue_;
    int row_;
};

} // namespace torgal
