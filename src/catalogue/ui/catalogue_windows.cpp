/*
 * Catalogue makes the editor, the chooser and the import window only when they are first needed,
 * and keeps them in QPointers, so a window deleted elsewhere is simply made again. Window creation
 * and the user-facing entries run inside guarded(), which reports failures through the dialogs.
 * When the editor cannot be made, editor_ stays null. The chooser, the working copy, the transfers
 * and the barcode lookup then return null or do nothing. The chooser is built on the editor, so
 * ensureChooser makes the editor first.
 */
#include "catalogue/ui/catalogue_windows.h"

#include "catalogue/barcodes.h"
#include "catalogue/catalogue_import.h"
#include "catalogue/catalogue_table.h"
#include "catalogue/ui/SprEdit.h"
#include "catalogue/ui/Tovar2.h"
#include "catalogue/ui/Unit5.h"
#include "data/guarded.h"
#include "platform/grid_view.h"

namespace torgal {

Catalogue::Catalogue(Services& services, const EventOptions& options, SheetLink sheet, DbfTable& spr,
                     QWidget* mainWindow, PrintHouse* print)
    : services_(services), options_(options), sheet_(std::move(sheet)), spr_(spr), mainWindow_(mainWindow),
      print_(print) {}

Catalogue::~Catalogue() {
    // Windows of a main window are its own; without one they are this object's. The chooser
    // refers to the editor: it goes first, and so does the import.
    if (import_ && !import_->parent())
        delete import_.data();
    if (chooser_ && !chooser_->parent())
        delete chooser_.data();
    if (editor_ && !editor_->parent())
        delete editor_.data();
}

// A throwing TfmSprEdit constructor is reported by guarded and leaves editor_ null, which every
// caller tests.
TfmSprEdit* Catalogue::ensureEditor() {
    if (!editor_)
        guarded(services_.dialogs, [&] {
            editor_ = new TfmSprEdit(services_, sheet_, spr_, mainWindow_);
            editor_->setPrintHouse(print_);
        });
    return editor_;
}

TForm2* Catalogue::ensureChooser() {
    if (!chooser_) {
        // The chooser takes a reference to the editor, so without an editor no chooser is made.
        TfmSprEdit* editor = ensureEditor();
        if (!editor)
            return nullptr;
        guarded(services_.dialogs, [&] { chooser_ = new TForm2(services_, sheet_, *editor, mainWindow_); });
    }
    return chooser_;
}

StringGrid* Catalogue::workingCopy() {
    TfmSprEdit* editor = ensureEditor();
    return editor ? &editor->workingCopy() : nullptr;
}

void Catalogue::openEditor() {
    guarded(services_.dialogs, [&] {
        LogEvent(services_, options_, events::CatalogueOpened);
        if (TfmSprEdit* editor = ensureEditor())
            editor->exec();
        LogEvent(services_, options_, events::CatalogueClosed);
    });
}

void Catalogue::chooseProduct() {
    guarded(services_.dialogs, [&] {
        LogEvent(services_, options_, events::ProductListOpened);
        TForm2* chooser = ensureChooser();
        if (!chooser)
            return;
        // Each accepted chooser opens the editor modally, then returns to the chooser; the loop
        // ends when the chooser is rejected. The chooser is only made once the editor exists,
        // which is what this relies on.
        while (chooser->exec() == QDialog::Accepted) {
            LogEvent(services_, options_, events::CatalogueOpened);
            editor_->exec();
            LogEvent(services_, options_, events::CatalogueClosed);
        }
        LogEvent(services_, options_, events::ProductListClosed);
    });
}

void Catalogue::copyPricesToCatalogue() {
    guarded(services_.dialogs, [&] {
        if (!services_.dialogs.confirm(QStringLiteral("Цены в справочнике товаров будут заменены\r"
                                                      "текущими ценами! Продолжить?")))
            return;
        {
            // The scope closes at its brace, before the success message, so the busy window is
            // gone when the message shows; the early return also closes it through the destructor.
            BusyScope busy(mainWindow_);
            TfmSprEdit* editor = ensureEditor();
            if (!editor || !sheet_.grid)
                return;
            catalogue::copySheetPrices(*sheet_.grid, editor->workingCopy());
            // Repaints the editor's grid view so that the copied prices become visible.
            editor->StrGrid1()->viewport()->update();
        }
        services_.dialogs.information(QStringLiteral("Цены успешно перенесены!"));
    });
}

void Catalogue::transferPrices() {
    if (TfmSprEdit* editor = ensureEditor())
        editor->N4Click();
}

void Catalogue::transferProducts() {
    if (TfmSprEdit* editor = ensureEditor())
        editor->N6Click();
}

std::optional<CatalogueProduct> Catalogue::findBarcode(const QString& digits) {
    StringGrid* grid = workingCopy();
    // Any row below 1 counts as not found, including the -1 used when there is no working copy.
    const int row = grid ? barcodes::findRow(*grid, digits) : -1;
    if (row < 1)
        return std::nullopt;
    return CatalogueProduct{grid->cell(catcol::Code, row), grid->cell(catcol::Name, row)};
}

void Catalogue::openImport() {
    guarded(services_.dialogs, [&] {
        if (!import_) {
            // The working copy is reached through a callback, so the editor is loaded only when an
            // import actually runs.
            import_ = new TfmImport(
                services_, sheet_, [this] { return workingCopy(); }, mainWindow_);
            // A replacing import empties the sheet, whose codes then name other products: the
            // catalogue and the sheet reach the disk together at once. An appending import is
            // stored when the editor closes, as every change of the catalogue.
            import_->setStore([this](catalogue::ImportMode mode) {
                TfmSprEdit* editor = ensureEditor();
                // The store happens only for a replacing import, and only when the editor, the
                // sheet table and the sheet grid all exist.
                if (mode == catalogue::ImportMode::Replace && editor && sheet_.table && sheet_.grid)
                    catalogue::storeImport(spr_, editor->workingCopy(), QString(), sheet_.table, sheet_.grid,
                                           editor->barcodesReadable());
            });
        }
        // A cancelled or closed import window returns without showing the editor.
        if (import_->exec() != QDialog::Accepted)
            return;
        if (TfmSprEdit* editor = ensureEditor())
            editor->exec();
    });
}

} // namespace torgal
