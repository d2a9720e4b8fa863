#pragma once
// TForm2, the product chooser ("Список товаров: " and the base name): the catalogue's names in
// alphabetical order, from which the seller picks the product of the stock sheet's current row.
//
// The list is a copy of the catalogue editor's working copy, refilled at every showing; products
// already in the stock sheet are drawn navy and bold. Choosing (Enter, "В&ыбрать") writes the
// product's name and code into the sheet's current row and closes the chooser with Rejected;
// "Р&едакт..." (F2) closes it with Accepted, and the caller then runs the catalogue editor and
// shows the chooser again. Closing in any way stores the current product's code as the last
// product code, where the next showing puts the cursor.

#include "data/services.h"
#include "sheet/sheet_link.h"

#include <QColor>
#include <QDialog>

#include <memory>

namespace Ui {
class TForm2;
}

class QPainter;

namespace torgal {

class GridView;
class TfmSprEdit;

class TForm2 : public QDialog {
    Q_OBJECT
public:
    // The chooser's grid columns: the code and the flag are hidden.
    enum Column { ColCode = 0, ColName = 1, ColInSheet = 2 };

    // FormCreate: the catalogue editor must exist (it holds the catalogue).
    TForm2(Services& services, SheetLink sheet, TfmSprEdit& editor, QWidget* parent = nullptr);
    ~TForm2() override;

    StringGrid& list() { return grid_; }
    GridView* StrGrid1() const { return view_.get(); }
    int productCount() const { return grid_.rowCount() - 1; }

    // Copies code and name of every product from the working copy, sorts by name (Russian
    // collation, letter case counts), sets the in-sheet flags and puts the cursor on the last
    // product code. Runs at every showing, with the busy window.
    void FillList();

    // ---- handlers
    void btElectClick(); // "В&ыбрать", Enter
    void btEditClick();  // "Р&едакт...", F2
    void btFindClick();  // "Н&айти...", F4
    void btExitClick();  // "За&крыть", Esc

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TForm2> ui;

    void StrGrid1DrawCell(QPainter& p, int col, int row, const QRect& rect);

    Services& services_;
    SheetLink sheet_;
    TfmSprEdit& editor_;
    StringGrid grid_;
    std::unique_ptr<GridView> view_; // after the grid it shows, so it goes first
    QColor rowBack_, rowFont_, cellBack_, cellFont_;
};

} // namespace torgal
