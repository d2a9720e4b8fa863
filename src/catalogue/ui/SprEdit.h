#pragma once
// TfmSprEdit, the catalogue editor ("Справочник [редактирование]: " and the base name). Its grid
// StrGrid1 over the StringGrid returned by workingCopy() is the catalogue's working copy: filled
// from SPR when the window is made, written back to SPR (sorted by code) whenever it closes.
// The window is made once and kept hidden between openings, so the working copy and its cursor
// survive until the program ends.
//
// The editor keeps the stock sheet in step through the SheetLink: a renamed product or a changed
// code reaches the sheet rows with that code as soon as its cell is left (or Enter is pressed),
// and deleting a product removes the sheet rows of its name.
//
// Codes: only digits can be typed. While a code cell is being edited ("code-edit flag") the
// uniqueness test runs before the cursor leaves the cell and before adding, deleting, finding and
// closing: a code text that another row has too gives "Код 12 уже существует!", puts the cell
// back into editing and refuses. A code cell left with no whole number gets the code after the
// row above.
//
// Barcodes: the column "Штрихкод" shows and edits a product's first barcode, F8 lists them all
// (catalogue/barcodes.h). They are loaded from SHK.DBF with the catalogue and saved with it.

#include "catalogue/catalogue_table.h"
#include "data/services.h"
#include "sheet/sheet_link.h"

#include <QColor>
#include <QDialog>

#include <memory>

namespace Ui {
class TfmSprEdit;
}

class QLabel;
class QPainter;

namespace torgal {

class DbfTable;
class GridView;
class PrintHouse;

class TfmSprEdit : public QDialog {
    Q_OBJECT
public:
    // FormCreate: loads SPR (upgrading an older layout) into the working copy. Throws the
    // table layer's errors; the caller reports them.
    TfmSprEdit(Services& services, SheetLink sheet, DbfTable& spr, QWidget* parent = nullptr);
    ~TfmSprEdit() override;

    // The printing house the price tags are previewed through and the HTML page asks its print
    // parameters of; without one "Печать ценников..." and "Сохранить в HTML" stay disabled.
    void setPrintHouse(PrintHouse* print);

    StringGrid& workingCopy() { return grid_; }
    // False when the barcode table could not be read: the working copy holds no barcodes then.
    bool barcodesReadable() const { return barcodesReadable_; }
    const StringGrid& workingCopy() const { return grid_; }
    GridView* StrGrid1() const { return view_.get(); }

    // The code of the product last under the cursor in the chooser or here (shared by both).
    const QString& lastProductCode() const { return lastCode_; }
    void setLastProductCode(const QString& code) { lastCode_ = code; }

    bool codeEditing() const { return codeEditing_; }
    int productCount() const { return grid_.rowCount() - 1; }

    // ---- handlers, public so that tests run them as the commands do
    void NAddClick();      // F2: a new product "***", code after the last row's, price 0,00
    void NDelClick();      // F5: after "Вы действительно хотите удалить товар?"
    void NFindClick();     // F4: FindInGrid on the names; a barcode finds its product
    void NBarcodesClick(); // F8 "Штрихкоды...": the current product's barcodes (TfmBarcodes)
    void N4Click();        // Ctrl+F2 "Перенести цены": catalogue prices into the sheet
    void N6Click();        // "Перенести товары": missing products into the sheet
    void NExitClick();     // Esc: leaves cell editing, or closes the window
    void N2Click();        // F6 "Печать ценников...": prices normalised, the password, the preview
    void N3Click();        // F3 "Обнулить метки"
    void NCsvClick();      // "Сохранить в CSV": the working copy as a CSV page
    void N7Click();        // "Проставить метки"
    // "Сохранить в HTML": the print parameters (their date heads the page), the save dialog,
    // then the page. Needs the printing house (setPrintHouse); without one the command is off.
    void HTML1Click();

    // The uniqueness test of the current row's code (only while the code-edit flag is set).
    // False after the warning: the cell is back in editing.
    bool CheckCode();
    // Rebuilds the in-sheet flags (column 10) from the sheet's codes, with the busy window.
    void RefreshInSheetFlags();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    class GridWatch;

    std::unique_ptr<Ui::TfmSprEdit> ui;

    void createGrid();
    void readColours();
    void FormActivate();
    bool FormCloseQuery();
    void FormClose(); // saving

    bool StrGrid1SelectCell(int col, int row);
    bool StrGrid1KeyPress(QChar& ch);
    void StrGrid1DrawCell(QPainter& p, int col, int row, const QRect& rect);
    // Leaving the current cell: the price normalised when it is being edited, the uniqueness
    // test, then commitCell(). False when the cursor must stay (a warning or an error was shown).
    bool leaveCell();
    // Steps of a left cell: a code that is no whole number repaired, a changed code or name
    // carried into the stock sheet; the cell's text becomes the entry text.
    void commitCell();
    void normalizePriceCell();
    // A changed first barcode (column "Штрихкод") must be a barcode no other product has: else
    // the warning naming it, and the cell is back in editing. False then.
    bool checkBarcodeCell();
    QString baseDir() const;
    void removeSheetRowsNamed(const QString& name);
    void updateEditing();
    void refreshStatus();

    Services& services_;
    SheetLink sheet_;
    DbfTable& spr_;
    bool barcodesReadable_ = true; // false: SHK.DBF could not be read, and is not written
    PrintHouse* print_ = nullptr;
    StringGrid grid_;
    std::unique_ptr<GridView> view_; // after the grid it shows, so it goes first
    std::unique_ptr<GridWatch> watch_;
    QLabel* statusRow_ = nullptr;
    QLabel* statusCount_ = nullptr;

    QString entryText_;
    bool codeEditing_ = false;
    QString lastCode_;

    // Colours of the current row and cell from the colour scheme, read at every showing.
    QColor rowBack_, rowFont_, cellBack_, cellFont_;
};

} // namespace torgal
