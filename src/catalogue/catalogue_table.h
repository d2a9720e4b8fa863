#pragma once
// The catalogue: table SPR of the information base and its working copy, the grid of the
// catalogue editor. The grid is filled from SPR once, when the editor is made, and written back
// whenever the editor closes; every other user of the catalogue works on the grid.
//
// Grid columns and the SPR fields behind them:
//   0 KOD (code)   1 NAIM (name)   2 Label (price-tag mark)   3 Price   4 Naim1   5 Naim2
//   6 Kol (unit)   7 Emc (capacity)   8 MadeIn (producer)   9 DopPrice (extra price)
//  10 in-sheet flag ("1" when the product's code is in the stock sheet; no field, hidden)
//  11 the product's first barcode   12 its other barcodes, blank-separated (hidden); both from
//     SHK.DBF, not SPR (catalogue/barcodes.h)
// Row 0 is the heading, products are rows 1 .. rowCount - 1. RAZD is never read or written
// except that records the program makes get 1.
//
// The stock sheet and the catalogue are matched by the code as exact texts: the sheet's hidden
// code column against column 0 here.

#include "data/dbf_table.h"
#include "data/string_grid.h"
#include "sheet/sheet_link.h"

#include <QSet>
#include <QString>

#include <array>

namespace torgal {

namespace catcol {
inline constexpr int Code = 0;
inline constexpr int Name = 1;
inline constexpr int Mark = 2;
inline constexpr int Price = 3;
inline constexpr int TagName1 = 4;
inline constexpr int TagName2 = 5;
inline constexpr int Unit = 6;
inline constexpr int Capacity = 7;
inline constexpr int Maker = 8;
inline constexpr int ExtraPrice = 9;
inline constexpr int InSheet = 10;
inline constexpr int Barcode = 11;
inline constexpr int MoreBarcodes = 12;
inline constexpr int Count = 13;
} // namespace catcol

namespace catalogue {

// Headings and pixel widths of the grid's columns; the flag column is hidden.
inline constexpr std::array<const char16_t*, catcol::Count> kHeadings = {u"КОД",
                                                                         u"       Наименование",
                                                                         u"Метка",
                                                                         u"  Цена",
                                                                         u"   Наим1 для ценника",
                                                                         u"   Наим2 для ценника",
                                                                         u"Един. измерен.",
                                                                         u"   Емкость",
                                                                         u" Производитель",
                                                                         u"  Доп. цена",
                                                                         u"",
                                                                         u"Штрихкод",
                                                                         u""};
inline constexpr std::array<int, catcol::Count> kColumnWidths = {30,  200, 35, 50, 140, 140, 100,
                                                                 100, 100, 80, -1, 100, -1};

// The name and price of a product added in the editor.
inline QString newProductName() { return QStringLiteral("***"); }

// Gives the grid its shape: 13 columns with their headings and widths, the heading row 0
// (18 pixels high) fixed, no fixed column.
void shapeCatalogueGrid(StringGrid& grid);

// Brings an older SPR to the current layout, replacing it (and its production index) as a whole:
// - a table of exactly 10 fields (no DopPrice) gains DopPrice, character 30, empty;
// - a table whose NAIM is narrower than 80 gets the widths NAIM 80, Label 20, Naim1 80, Naim2 80,
//   Kol 60, Emc 60, MadeIn 60, Price 40 (a field already wider keeps its width).
// The rebuilt table keeps the records in their order with RAZD = 1 and carries the production
// index SPR.MDX (tag SORT on NAIM, descending). The table and index are replaced whole
// (DbfTable::restructure), so an interrupted upgrade leaves the old table whole (it is upgraded
// again at the next start). `spr` is open again afterwards.
// Returns true when the table was rebuilt. TableError when a field the catalogue needs is missing.
bool upgradeCatalogue(DbfTable& spr);

// Upgrades the open SPR when needed, shapes `grid` and copies every record into rows 1 .. N in
// table order: the code as text (a whole number without decimals), the texts as stored, the flag
// column empty. An empty table gives a grid of the heading row alone.
void LoadCatalogue(DbfTable& spr, StringGrid& grid);

// The code of every row as a whole number, in row order (index 0 is row 1). ConversionError
// naming the row and the text when a code is not a whole number.
QList<qint64> codeValues(const StringGrid& grid);

// Sorts rows 1 .. N ascending by the code's value (rows with equal codes keep their order); every
// column moves with its row. Returns the new index of row `follow` (or `follow` when it is not
// a product row). ConversionError (grid untouched) when a code is not a whole number.
int sortByCode(StringGrid& grid, int follow = -1);

// Writes the grid to SPR and to disk (SPR.MDX follows when the table carries it):
// 1. sorts the rows by code (sortByCode); the row whose code equals `lastCode` becomes the
//    grid's current row, else the product that was current stays current;
// 2. appends records (RAZD 1, KOD 0, NAIM "***") while the table has fewer records than the
//    grid has products, then sets KOD and the nine texts of record k from row k (RAZD untouched),
//    then removes the surplus records from the end.
// Every code is checked first: one that is no whole number (ConversionError) or too long for
// KOD (TableError) stops the save before the grid or the table changes.
void SaveCatalogue(DbfTable& spr, StringGrid& grid, const QString& lastCode);

// Writes products into the open SPR one record at a time, as SaveCatalogue stores rows already in
// code order: put(k, ...) gives record k (from 0) the code and the texts of the nine text fields
// (`texts` indexed by grid column; missing columns are empty), appending the record first when k
// is the record count (a blank record with RAZD 1); every other byte of an existing record stays.
// finish(n) removes the records from n on. Nothing reaches the disk until the table is flushed.
class CatalogueWriter {
public:
    explicit CatalogueWriter(DbfTable& spr); // TableError when a field the catalogue needs is missing
    const FieldDef& codeField() const { return kodDef_; }
    // TableError (naming `row` of the catalogue) when `code` does not fit KOD.
    void checkCode(qint64 code, int row) const;
    void put(int record, qint64 code, const QStringList& texts);
    void finish(int count);

private:
    DbfTable& spr_;
    int razd_ = -1;
    int kod_ = -1;
    std::array<int, 9> text_{};
    FieldDef kodDef_;
};

// ---- the stock sheet side

// The texts of the sheet's code column, rows 1 .. last.
QSet<QString> sheetCodes(const StringGrid& sheet);

// Sets the flag column: "1" for every product whose code is one of the sheet's codes, else empty.
// Returns the number of flagged products.
int markInSheet(StringGrid& catalogue, const StringGrid& sheet);

// ---- codes

// The number of product rows whose code text is exactly `code` ("05" and "5" differ).
int countCode(const StringGrid& grid, const QString& code);

// The code a new or repaired row gets: `after` + 1 when `after` is a whole number and no other
// product row (row `exceptRow` aside) has a code of that value; otherwise one more than the
// largest whole code of the catalogue (1 when there is none). So a product added after the row
// with code 41 gets 42, and a code is never handed out twice.
QString nextCode(const StringGrid& grid, const QString& after, int exceptRow = -1);

// ---- prices

// Price cells are normalised with the sheet's NormalizeCell (sheet/recount.h).

// ---- transfers between the catalogue and the stock sheet
// The two transfers into the sheet first refresh the flag column from the sheet's codes (so a
// product whose sheet rows went away meanwhile counts as missing), then recount every sheet row
// and the totals (conversion errors of rows that hold no numbers are passed over) and mark the
// sheet modified.

// Catalogue prices into the sheet: for every flagged product, the first sheet row with its code
// gets the catalogue's price text; later rows with that code keep theirs. A catalogue price that
// is no number is not copied (the sheet's price columns hold numbers only). Returns the number of
// sheet rows changed.
int transferPrices(StringGrid& catalogue, const SheetLink& sheet);

// Products missing from the sheet become sheet rows, in catalogue order: the name, the
// catalogue's price (a price that is no number becomes 0,00 in the catalogue first), the code,
// "0" in every other cell; the product is flagged. Returns the number of rows added.
int transferProducts(StringGrid& catalogue, const SheetLink& sheet);

// Sheet prices into the catalogue: for every sheet row in order, the first product with the same
// code gets the sheet's price text (so of two sheet rows with one code the later wins).
// Returns the number of sheet rows whose price was copied.
int copySheetPrices(const StringGrid& sheet, StringGrid& catalogue);

} // namespace catalogue
} // namespace torgal
