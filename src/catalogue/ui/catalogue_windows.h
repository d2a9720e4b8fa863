#pragma once
// The catalogue's windows as the main window uses them: the catalogue editor TfmSprEdit (which
// holds the catalogue's working copy) and the product chooser TForm2, both made on first need
// and kept, hidden, until the program ends.
//
// The program's windows of the other subsystems (app/ui/app_windows.h) make one Catalogue when
// the main window has loaded its sheet, and keep it as long as the main window lives.
//
// Every entry reports its own errors through the dialogs; nothing throws.

#include "catalogue/ui/SprEdit.h"
#include "catalogue/ui/Tovar2.h"
#include "catalogue/ui/import.h"
#include "data/services.h"
#include "sheet/journal.h"
#include "sheet/sheet_link.h"
#include "sheet/ui/subsystem_windows.h"

#include <QPointer>

class QWidget;

namespace torgal {

class DbfTable;
class PrintHouse;
class StringGrid;

class Catalogue {
public:
    // `spr` is the base's catalogue table SPR, open while the main window lives; `mainWindow`
    // owns the windows. `print` (may be null) saves the catalogue as HTML and previews the price tags.
    Catalogue(Services& services, const EventOptions& options, SheetLink sheet, DbfTable& spr, QWidget* mainWindow,
              PrintHouse* print = nullptr);
    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // The editor, made (loading SPR into the working copy) when it does not exist yet; null when
    // loading failed (the error has been shown).
    TfmSprEdit* ensureEditor();
    // The chooser, made (with the editor) when it does not exist yet; null when that failed.
    TForm2* ensureChooser();
    TfmSprEdit* editor() const { return editor_; }
    TForm2* chooser() const { return chooser_; }
    // The working copy, loaded when needed; null when loading failed. For the price tags, the
    // price lists and the import.
    StringGrid* workingCopy();

    // "С&правочник товаров..." (Ctrl+F4), "Пе&чать ценников..." (Ctrl+P), toolbar "Справочник
    // товаров": "Открыт справочник товаров (ред)", the editor modally, "Закрыт справочник товаров (ред)".
    void openEditor();
    // "Н&аименование товара..." (Space): the chooser modally, with the editor in between as long
    // as the seller asks for it from the chooser; "Открыт/Закрыт список товаров" around it all.
    void chooseProduct();
    // "Перенести цены в справочник": after the question, every sheet price goes to the first
    // catalogue product with the row's code (the working copy; SPR at the editor's next close).
    void copyPricesToCatalogue();
    // The editor's "Перенести цены" and "Перенести товары", for callers outside the editor.
    void transferPrices();
    void transferProducts();
    // "Импорт данных...": the import window modally (made on first use and kept); after an
    // import the catalogue editor is shown modally, and its closing stores the catalogue.
    void openImport();
    TfmImport* importWindow() const { return import_; }
    // The product of the working copy (loaded when needed) carrying barcode `digits`.
    std::optional<CatalogueProduct> findBarcode(const QString& digits);

private:
    Services& services_;
    const EventOptions& options_;
    SheetLink sheet_;
    DbfTable& spr_;
    QWidget* mainWindow_;
    PrintHouse* print_;
    QPointer<TfmSprEdit> editor_;
    QPointer<TfmImport> import_;
    QPointer<TForm2> chooser_;
};

} // namespace torgal
