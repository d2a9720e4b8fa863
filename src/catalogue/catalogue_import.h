#pragma once
// Filling the catalogue's working copy from another table (an ImportSource): the seller maps
// source fields to eight catalogue columns, then the records are added after the existing products
// or replace them all.

#include "catalogue/catalogue_table.h"
#include "catalogue/import_source.h"
#include "data/string_grid.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace torgal::catalogue {

// The mapping fields in the import window's order (ComboBox1 .. ComboBox7) and the catalogue
// columns they fill.
// ComboBox8 ("Штрихкод:") fills the product's barcode (catalogue/barcodes.h).
enum ImportField : int {
    ImportName,
    ImportPrice,
    ImportUnit,
    ImportCapacity,
    ImportMaker,
    ImportTag1,
    ImportTag2,
    ImportBarcode
};
inline constexpr int kImportFieldCount = 8;
inline constexpr std::array<int, kImportFieldCount> kImportColumns = {
    catcol::Name,  catcol::Price,    catcol::Unit,     catcol::Capacity,
    catcol::Maker, catcol::TagName1, catcol::TagName2, catcol::Barcode};

// The source field named for each mapping field; empty (or a name the source lacks) fills nothing.
using ImportMapping = std::array<QString, kImportFieldCount>;

enum class ImportMode { Append, Replace };

struct ImportResult {
    int rows = 0;            // products imported
    qint64 firstCode = 0;    // code of the first of them
    bool priceError = false; // a price could not be read and became 0,00
    // Texts that will not be stored as they stand: characters outside Windows-1251 (stored as
    // "?") or longer than their catalogue field (cut), each as "строка 4: «name» — why".
    QStringList notes;
};

// The texts of the import, shared by the window and the command line.
QString noNameFieldText(); // "Не выбрано поле для наименования товара!!!"
QString importQuestion(ImportMode mode); // the confirmation before importing
// The final message (two lines after a price error), followed by the notes, when there are any
// (the first twenty, then how many more).
QString importDoneText(bool priceError, const QStringList& notes = {});

// True when the mapping's name field names a field of the source.
bool namesNameField(const ImportSource& source, const ImportMapping& mapping);

// Imports every record of `source` into the working copy `catalogue`:
// - append: codes continue from the last row's code c (c + 1, c + 2, ...); when that is no whole
//   number (an empty catalogue's last row is the heading) c = the row count + 1000;
// - replace: the products are replaced by the records, with codes 1, 2, ...
// Each row gets the code, the name, the price as fixed-point with two decimals (precision 8; 0,00
// without a price field, or when the value cannot be read: then priceError), and the texts of
// the unit, capacity, producer and both price-tag lines (empty where no field is mapped); the mark
// and the extra price stay empty. A mapped barcode must be a valid EAN-13, EAN-8 or UPC-A that
// no other product has (in the source or, when appending, in the catalogue): else TableError
// naming the record and the code. Every record is read before the grid changes, so a source that
// fails half-way (TableError, ConversionError of a text field, a refused barcode) leaves the
// catalogue as it was.
// TableError with noNameFieldText() when the name field is not mapped.
ImportResult importCatalogue(StringGrid& catalogue, const ImportSource& source, const ImportMapping& mapping,
                             ImportMode mode);

// Stores an import on disk as one (data/atomic_file.h, FileGroup): the catalogue `spr` with its
// index from the working copy (SaveCatalogue), and, when `sheetTable` and `sheet` are given (a
// replacing import), the emptied stock sheet. A kill at any moment leaves the base with all of
// them old or all new, never the new catalogue with the old sheet's codes.
// `withBarcodes` false leaves SHK.DBF untouched (it could not be read, so the working copy holds none).
void storeImport(DbfTable& spr, StringGrid& catalogue, const QString& lastCode, DbfTable* sheetTable = nullptr,
                 const StringGrid* sheet = nullptr, bool withBarcodes = true);

// A replacing import straight into the base in `baseDir`, for a catalogue that is not loaded: the
// same files as importCatalogue (replace mode) on the loaded catalogue followed by storeImport,
// without a working copy. SPR is opened here and brought to the current layout (upgradeCatalogue);
// its records are never decoded, only their bytes kept where SaveCatalogue keeps them (RAZD,
// fields the catalogue does not use), so a catalogue with damaged records can be replaced. Record
// k of SPR is made from source record k as it is read; the files are written (as one FileGroup)
// only when every record was read and checked, so any failure before leaves the base as it was.
// With `withBarcodes`, SHK.DBF is read first (a damaged one stops the import) and written as
// barcodes::save would. The source is dropped once its last record was read, before the files are
// written, so that its memory serves the writing. `withOldCatalogue`, when given, is called with
// SPR open before its records change (an older sheet takes its names from it: LoadSheet).
ImportResult importReplacing(const QString& baseDir, std::unique_ptr<ImportSource> source, const ImportMapping& mapping,
                             DbfTable* sheetTable = nullptr, const StringGrid* sheet = nullptr,
                             bool withBarcodes = true, const std::function<void(DbfTable&)>& withOldCatalogue = {});

// The stock sheet after a replacing import (its codes no longer mean anything): one product row
// named "***" with "0" in every other cell; the heading row stays.
void emptySheetForImport(StringGrid& sheet);

} // namespace torgal::catalogue
