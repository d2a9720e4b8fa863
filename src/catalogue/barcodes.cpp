/*
 * Validates EAN-13, EAN-8 and UPC-A barcodes, keeps each product's barcodes on its catalogue row,
 * and mirrors them to a DBF table. problem() is the single check; normalized(), isValid(),
 * findRow(), accept() and checkAll() build on it and compare barcodes in their stored form. load()
 * reads the table's records and places them on rows by product code. save() runs checkAll(), then
 * turns the rows into records in row order, and saveRecords() rewrites the table only when those
 * records differ from what it holds.
 */
#include "catalogue/barcodes.h"

#include "data/errors.h"
#include "data/formats.h"

#include <QDir>
#include <QHash>

namespace torgal::barcodes {

namespace {

// MoreBarcodes is split on this with SkipEmptyParts, so doubled blanks yield no empty barcode.
const QChar kSeparator = u' ';

bool allDigits(QStringView text) {
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    // An empty view would pass the loop, so it is refused here.
    return !text.isEmpty();
}

QString quoted(const QString& text) { return QStringLiteral("«") + text + QStringLiteral("»"); }

// The product a row stands for in messages: its name and code.
QString productLabel(const StringGrid& catalogue, int row) {
    return quoted(catalogue.cell(catcol::Name, row)) + QStringLiteral(" (код ") + catalogue.cell(catcol::Code, row) +
           QStringLiteral(")");
}

// Shared by tableFields() and checkAll(), so the width check matches the field actually created.
FieldDef kodField() { return FieldDef{QStringLiteral("KOD"), FieldType::Numeric, 8, 0}; }

} // namespace

QList<FieldDef> tableFields() { return {kodField(), FieldDef{QStringLiteral("SHK"), FieldType::Character, 14, 0}}; }

// Worked example with body "9638507": from the right, 7·3+0·1+5·3+8·1+3·3+6·1+9·3 = 86, and
// (10−6)%10 gives 4. The outer %10 turns a sum ending in 0 into 0, not 10. The body must be digits
// only; problem() checks this before calling.
int checkDigit(QStringView body) {
    // Weights 3 and 1 alternate from the digit next to the check digit leftwards.
    int sum = 0;
    bool three = true;
    for (qsizetype i = body.size() - 1; i >= 0; --i, three = !three)
        sum += (body[i].unicode() - u'0') * (three ? 3 : 1);
    return (10 - sum % 10) % 10;
}

QString problem(const QString& text) {
    // Blanks around the text are ignored, and messages quote the trimmed digits.
    const QString digits = text.trimmed();
    const auto head = [&digits] { return QStringLiteral("Штрихкод ") + quoted(digits) + QStringLiteral(" неверен: "); };
    if (digits.isEmpty())
        return QStringLiteral("Штрихкод пуст");
    if (!allDigits(digits))
        return head() + QStringLiteral("в нем могут быть только цифры");
    if (digits.size() != 8 && digits.size() != 12 && digits.size() != 13)
        return head() + QStringLiteral("нужно 8 (EAN-8), 12 (UPC-A) или 13 (EAN-13) цифр, а их ") +
               QString::number(digits.size());
    // Weights count from the right, so one rule serves all three lengths; a UPC-A's leading 0 adds
    // nothing to the sum, so it stays valid as EAN-13.
    const int expected = checkDigit(QStringView(digits).left(digits.size() - 1));
    if (digits.back().unicode() - u'0' != expected)
        return head() + QStringLiteral("контрольная цифра должна быть ") + QString::number(expected);
    return {};
}

QString normalized(const QString& text) {
    const QString why = problem(text);
    if (!why.isEmpty())
        throw ConversionError(why);
    const QString digits = text.trimmed();
    // A 12-digit UPC-A such as "036000291452" is stored as "0036000291452".
    return digits.size() == 12 ? QStringLiteral("0") + digits : digits;
}

// ---------------------------------------------------------------- the working copy

QStringList of(const StringGrid& catalogue, int row) {
    QStringList codes;
    const QString first = catalogue.cell(catcol::Barcode, row).trimmed();
    if (!first.isEmpty())
        codes << first;
    // The visible column's barcode comes first, then the hidden ones, in their written order.
    codes << catalogue.cell(catcol::MoreBarcodes, row).split(kSeparator, Qt::SkipEmptyParts);
    return codes;
}

void set(StringGrid& catalogue, int row, const QStringList& codes) {
    // value(0) is empty for an empty list, so set() with no barcodes clears both columns.
    catalogue.setCell(catcol::Barcode, row, codes.value(0));
    catalogue.setCell(catcol::MoreBarcodes, row, codes.mid(1).join(kSeparator));
}

int findRow(const StringGrid& catalogue, const QString& digits) {
    QString wanted = digits.trimmed();
    // Invalid text gives −1 rather than an exception; normalized() runs only after this, so it
    // cannot throw here.
    if (!isValid(wanted))
        return -1;
    wanted = normalized(wanted);
    // Row 0 is the heading. The first row that carries the barcode is returned; rows with no
    // barcodes are skipped cheaply.
    for (int r = 1; r < catalogue.rowCount(); ++r) {
        if (catalogue.cell(catcol::Barcode, r).isEmpty() && catalogue.cell(catcol::MoreBarcodes, r).isEmpty())
            continue;
        if (of(catalogue, r).contains(wanted))
            return r;
    }
    return -1;
}

QString accept(const StringGrid& catalogue, int row, const QString& text) {
    const QString digits = normalized(text);
    const int owner = findRow(catalogue, digits);
    // The row's own barcode is accepted again; only another product owning it is refused.
    if (owner >= 1 && owner != row)
        throw ConversionError(QStringLiteral("Штрихкод ") + digits + QStringLiteral(" уже есть у товара ") +
                              productLabel(catalogue, owner));
    return digits;
}

QString codeTooWideText(const QString& name, const QString& code) {
    return QStringLiteral("Код товара ") + quoted(name) + QStringLiteral(" (код ") + code +
           QStringLiteral(") не помещается в поле KOD таблицы штрихкодов ") + kTable;
}

void checkAll(const StringGrid& catalogue) {
    QHash<QString, int> owners;
    const FieldDef kod = kodField();
    for (int r = 1; r < catalogue.rowCount(); ++r) {
        const QStringList codes = of(catalogue, r);
        if (codes.isEmpty())
            continue;
        qint64 code = 0;
        // A product with barcodes must have an integer code that fits KOD; products without
        // barcodes are never checked here.
        if (!fmt::tryToInteger(catalogue.cell(catcol::Code, r), code) || !DbfTable::fieldFits(kod, code))
            throw TableError(codeTooWideText(catalogue.cell(catcol::Name, r), catalogue.cell(catcol::Code, r)));
        for (const QString& digits : codes) {
            const QString why = problem(digits);
            if (!why.isEmpty())
                throw TableError(why + QStringLiteral(" (товар ") + productLabel(catalogue, r) + QStringLiteral(")"));
            const int other = owners.value(digits, -1);
            // The same barcode twice on one row is not refused here, because other equals r then.
            if (other >= 1 && other != r)
                throw TableError(QStringLiteral("Штрихкод ") + digits + QStringLiteral(" есть и у товара ") +
                                 productLabel(catalogue, other) + QStringLiteral(", и у товара ") +
                                 productLabel(catalogue, r));
            owners.insert(digits, r);
        }
    }
}

// ---------------------------------------------------------------- SHK.DBF

QList<Record> read(const QString& baseDir) {
    QList<Record> result;
    // A missing table is not an error and gives no records.
    if (!DbfTable::exists(baseDir, kTable))
        return result;
    DbfTable table;
    table.open(baseDir, kTable);
    const int kod = table.requireField("KOD");
    const int shk = table.requireField("SHK");
    for (table.first(); !table.eof(); table.next()) {
        const QString digits = table.asString(shk).trimmed();
        // Records with a blank SHK are skipped.
        if (!digits.isEmpty())
            result << Record{table.asInteger(kod), digits};
    }
    table.close();
    return result;
}

QList<Record> records(const StringGrid& catalogue) {
    QList<Record> result;
    for (int r = 1; r < catalogue.rowCount(); ++r) {
        const QStringList codes = of(catalogue, r);
        qint64 code = 0;
        // Rows whose code is not an integer are dropped silently; save() runs checkAll() first,
        // which refuses such rows if they carry barcodes.
        if (codes.isEmpty() || !fmt::tryToInteger(catalogue.cell(catcol::Code, r), code))
            continue;
        for (const QString& digits : codes)
            result << Record{code, digits};
    }
    return result;
}

void load(const QString& baseDir, StringGrid& catalogue) {
    const QList<Record> stored = read(baseDir);
    QHash<qint64, int> rowOf;
    // Later inserts overwrite earlier ones, so if code 12 is on rows 7 and 3, row 7 is inserted
    // first and row 3 replaces it.
    for (int r = catalogue.rowCount() - 1; r >= 1; --r) { // from the end: the first row of a code wins
        qint64 code = 0;
        if (fmt::tryToInteger(catalogue.cell(catcol::Code, r), code))
            rowOf.insert(code, r);
    }
    QHash<int, QStringList> byRow;
    for (const Record& rec : stored) {
        const int row = rowOf.value(rec.code, -1);
        // A barcode repeated for the same product is kept once; records for unknown codes are left
        // out.
        if (row >= 1 && !byRow[row].contains(rec.digits))
            byRow[row] << rec.digits;
    }
    catalogue.beginUpdate();
    // Every row is set, including rows with no records, so barcodes a row had before loading are
    // cleared.
    for (int r = 1; r < catalogue.rowCount(); ++r)
        set(catalogue, r, byRow.value(r));
    catalogue.endUpdate();
}

bool save(const QString& baseDir, const StringGrid& catalogue) {
    // checkAll() throws before anything is written.
    checkAll(catalogue);
    return saveRecords(baseDir, records(catalogue));
}

bool saveRecords(const QString& baseDir, const QList<Record>& wanted, const QList<Record>* stored) {
    const bool exists = DbfTable::exists(baseDir, kTable);
    // With no table and nothing to write, no empty table is created.
    if (!exists && wanted.isEmpty())
        return false;
    // Lists are compared in order, so the same records in another order still cause a rewrite.
    if (exists && (stored ? *stored : read(baseDir)) == wanted)
        return false;
    if (!exists)
        DbfTable::create(baseDir, kTable, tableFields());
    DbfTable table;
    table.open(baseDir, kTable);
    const int kod = table.requireField("KOD");
    const int shk = table.requireField("SHK");
    // Old records are dropped and all the wanted ones are appended.
    table.clear();
    for (const Record& rec : wanted) {
        table.append();
        table.setField(kod, rec.code);
        table.setField(shk, rec.digits);
        table.post();
    }
    table.close(); // the whole table at once: a temporary file renamed over the old one
    return true;
}

} // namespace torgal::barcodes
