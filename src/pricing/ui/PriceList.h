#pragma once
// TfmList ("Формирование прайс-листа", Ctrl+F8): the seller sorts the stock sheet's products into
// the price list's groups. The hidden composition grid is the working copy of spr9.dbf: loaded
// when the window is made, written back at every close. The window registers the price list
// (report kind 7) with the printing house while it lives.

#include "data/services.h"
#include "data/string_grid.h"
#include "pricing/PrintPl.h"
#include "pricing/ui/Plopt.h"
#include "print/ui/print_house.h"
#include "sheet/sheet_link.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

namespace Ui {
class TfmList;
}

namespace torgal {

class TfmList : public QDialog {
    Q_OBJECT
public:
    // `catalogue` gives the catalogue's working copy (made when needed; null when it could not be
    // loaded). Loads spr9.dbf: TableError when it cannot be read (the window is then not made).
    TfmList(Services& services, SheetLink sheet, std::function<StringGrid*()> catalogue, PrintHouse* print,
            QWidget* parent = nullptr);
    ~TfmList() override;

    StringGrid& composition() { return grid_; }

    // Showing: the first group's name, the unassigned list, the clean-up, the group's products.
    void FormShow();
    void ComboBox1Change();   // refill the group's products
    void SpeedButton2Click(); // "Добавить в список": Edit5 over the combo box
    void Edit5Exit();         // leaving Edit5 or Enter in it: the new group
    void SpeedButton3Click(); // "Удалить из списка"
    void Button1Click();      // "<": the selected unassigned product into the group
    void Button3Click();      // ">": the selected product of the group back
    void Button2Click();      // "Просмотр..."
    void Button4Click();      // "Настройка..."
    void Button6Click();      // "Помощь"
    // Closing (every close): the table is written from the grid.
    void FormClose();

    TfmPlop* options() const { return plop_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void fillGroup();
    void setCounts();

    Services& services_;
    SheetLink sheet_;
    std::function<StringGrid*()> catalogue_;
    PrintHouse* print_;
    std::unique_ptr<Ui::TfmList> ui;
    StringGrid grid_{1, 1, 0, 0};
    std::unique_ptr<PriceListDocument> document_;
    QPointer<TfmPlop> plop_;
    bool editingGroup_ = false;
};

} // namespace torgal
