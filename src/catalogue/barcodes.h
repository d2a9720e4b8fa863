#pragma once
// Barcodes of the catalogue's products: EAN-13, EAN-8 and UPC-A, kept in the base's own table
// SHK.DBF (KOD N(8,0): the product's code; SHK C(14): the digits), one record per barcode. SPR
// and 1.DBF keep their layouts, so the older program reads the base as before.
//
// In the working copy a product's barcodes ride on its row: the first in the visible column
// "Штрихкод" (catcol::Barcode), the others in the hidden catcol::MoreBarcodes, separated by
// blanks. So sorting, deleting, importing and changing a code carry them with the product, and
// SHK.DBF is written from the rows whenever the catalogue is saved.
//
// Stored form: EAN-13 and EAN-8 as typed, UPC-A (12 digits) as EAN-13 with a leading 0.

#include "catalogue/catalogue_table.h"
#include "data/dbf_table.h"
#include "data/string_grid.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace torgal::barcodes {

inline const QString kTable = QStringLiteral("SHK.DBF");
QList<FieldDef> tableFields(); // KOD N(8,0), SHK C(14)

// The check digit (0..9) of an EAN/UPC code whose other digits are `body` (7, 11 or 12 digits).
int checkDigit(QStringView body);

// Why `text` is no barcode (blanks around it aside): empty when it is a valid EAN-13, EAN-8 or
// UPC-A, else a message naming it ("Штрихкод «123» неверен: нужно 8, 12 или 13 цифр").
QString problem(const QString& text);
// The stored form of a valid barcode (UPC-A gains its leading 0); ConversionError with
// problem()'s text otherwise.
QString normalized(const QString& text);
// True when `text` has the length and digits of a barcode and its check digit is right.
inline bool isValid(const QString& text) { return problem(text).isEmpty(); }

// ---- the working copy

QStringList of(const StringGrid& catalogue, int row);
void set(StringGrid& catalogue, int row, const QStringList& codes);
// The product row carrying `digits` (any accepted form), or -1.
int findRow(const StringGrid& catalogue, const QString& digits);
// `text` made ready for row `row`: normalized; ConversionError when it is no barcode or another
// product has it already ("Штрихкод 4600000000017 уже есть у товара «Хлеб» (код 12)").
QString accept(const StringGrid& catalogue, int row, const QString& text);
// Every barcode of the working copy is valid, belongs to one product only, and its product's
// code fits KOD: TableError naming the product and the code otherwise. Run before saving.
void checkAll(const StringGrid& catalogue);

// ---- SHK.DBF

struct Record {
    qint64 code = 0;
    QString digits;
    bool operator==(const Record&) const = default;
};
// The records of `baseDir`'s SHK.DBF in table order; none when there is no table.
QList<Record> read(const QString& baseDir);
// The records the working copy gives, in row order.
QList<Record> records(const StringGrid& catalogue);
// Puts the barcodes of SHK.DBF on the rows of their products (a record whose code names no
// product is left out, so the next save drops it). The rows' barcode columns are replaced.
void load(const QString& baseDir, StringGrid& catalogue);
// Writes SHK.DBF from the working copy when its records differ from the table's, creating the
// table when the first barcode appears; the table is replaced whole (a temporary file, then a
// rename). checkAll() first: nothing is written when it refuses. Returns true when it wrote.
bool save(const QString& baseDir, const StringGrid& catalogue);
// Why a product's code cannot be stored in the barcode table (its KOD field is narrower).
QString codeTooWideText(const QString& name, const QString& code);
// The same for records already checked (as checkAll does); `stored`, when given, is what read()
// gave for the table as it is now (it is then not read again).
bool saveRecords(const QString& baseDir, const QList<Record>& wanted, const QList<Record>* stored = nullptr);

} // namespace torgal::barcodes
