/*
 * Keeps the debt notebook's grid and its table spr6 in step. ShapeDebtGrid and the row setters
 * build grid rows. LoadDebts fills the grid from the table and SaveDebts writes it back, and both
 * finish all reading and converting before changing anything. RecountDebtRows derives the received
 * and remainder cells, and the two Sum functions give the day totals. The Roll pair applies the
 * same new-day step to the table and to the grid: today's receipts move into the earlier-received
 * column and every debt is marked older.
 */
#include "cash/debts.h"

#include "cash/cell_values.h"
#include "data/base_tables.h"
#include "data/errors.h"
#include "data/formats.h"

#include <QList>
#include <QVariant>

#include <array>

namespace torgal {

using cellvalue::numberOr0;

namespace {

// The fields behind the grid's columns (Naim2 and Naim3 are the two texts).
constexpr std::array<const char16_t*, debtcol::Count> kFieldOfColumn = {u"Kod2",  u"Kod3",  u"Kod4", u"Kod5",
                                                                        u"Naim2", u"Naim3", u"Kod6", u"Kod7"};
// The six columns stored as numbers; Note and Date are written as text and skip the fit check.
constexpr std::array<int, 6> kNumberColumns = {debtcol::Amount, debtcol::Remainder, debtcol::Received,
                                               debtcol::Today,  debtcol::Earlier,   debtcol::Flag};

// The text of a zero amount, with the comma that the amount masks use.
const QString kZero = QStringLiteral("0,00");

// `col` must lie in 0..debtcol::Count-1; the index is not checked.
QString fieldName(int col) { return QString::fromUtf16(kFieldOfColumn[size_t(col)]); }

bool tryNumber(const QString& text, long double& out) { return fmt::tryToNumber(text, out); }

// The starting record of a new table and the blank record appended by a save.
QList<QVariant> blankRecord() { return {0, 0, 0, 0, freshNote(), QString()}; }

} // namespace

void ShapeDebtGrid(StringGrid& grid) {
    static const char* const headings[debtcol::Count] = {"Сумма",      "Остаток", "Получено", "Приход",
                                                         "Примечание", "Дата",    "",         ""};
    // The two -1 widths belong to columns 6 and 7, the ones the header calls hidden.
    static constexpr int widths[debtcol::Count] = {55, 55, 55, 55, 225, 55, -1, -1};
    grid.setColCount(debtcol::Count);
    // This only grows the grid. A grid with data rows keeps them, and a bare one gets the heading
    // row plus one data row.
    if (grid.rowCount() < 2)
        grid.setRowCount(2);
    grid.setFixedRows(1);
    grid.setFixedCols(0);
    grid.setDefaultRowHeight(18);
    for (int c = 0; c < debtcol::Count; ++c) {
        grid.setColWidth(c, widths[c]);
        grid.setCell(c, 0, QString::fromUtf8(headings[c]));
    }
}

void SetEmptyDebtRow(StringGrid& grid, int row) {
    grid.setRowTexts(row, {kZero, kZero, kZero, kZero, freshNote(), QString(), kZero, QStringLiteral("0")});
}

void SetNewDebtRow(StringGrid& grid, int row, const QString& amount, const QString& date) {
    grid.setRowTexts(row, {amount, kZero, kZero, kZero, freshNote(), date, kZero, QStringLiteral("0")});
}

void CreateDebtTable(const QString& dir) {
    // An existing table is left as it is, even one with no records.
    if (DbfTable::exists(dir, tables::kDebts))
        return;
    DbfTable::create(dir, tables::kDebts, tables::debtFields());
    DbfTable t;
    t.open(dir, tables::kDebts);
    t.append(blankRecord());
    t.close();
}

void LoadDebts(DbfTable& table, StringGrid& grid) {
    // Every field is resolved before any record is read, so a table missing a field throws with
    // the grid untouched.
    int fields[debtcol::Count];
    for (int c = 0; c < debtcol::Count; ++c) {
        fields[c] = table.fieldIndex(fieldName(c));
        if (fields[c] < 0)
            throw TableError(QStringLiteral("В таблице %1 нет поля %2").arg(table.path(), fieldName(c)));
    }
    // Everything is read first, so a broken record leaves the grid as it was.
    QList<QStringList> rows;
    // Money columns get two decimals through fmt::money, Earlier keeps the general format, and any
    // nonzero Flag becomes "1".
    for (table.first(); !table.eof(); table.next()) {
        QStringList r;
        for (int c : {debtcol::Amount, debtcol::Remainder, debtcol::Received, debtcol::Today})
            r << fmt::money(table.asFloat(fields[c]));
        r << table.asString(fields[debtcol::Note]) << table.asString(fields[debtcol::Date]);
        r << fmt::general(table.asFloat(fields[debtcol::Earlier]));
        r << (table.asFloat(fields[debtcol::Flag]) != 0 ? QStringLiteral("1") : QStringLiteral("0"));
        rows << r;
    }

    grid.beginUpdate();
    ShapeDebtGrid(grid);
    // There is always at least one data row. An empty table gives rowCount 2 and the blank row
    // below; 3 records give rowCount 4.
    grid.setRowCount(1 + std::max<int>(1, int(rows.size())));
    if (rows.isEmpty())
        SetEmptyDebtRow(grid, 1);
    for (int i = 0; i < rows.size(); ++i)
        grid.setRowTexts(i + 1, rows[i]);
    grid.endUpdate();
}

void LoadDebts(const QString& dir, StringGrid& grid) {
    DbfTable t;
    t.open(dir, tables::kDebts);
    LoadDebts(t, grid);
    t.close();
}

void SaveDebts(DbfTable& table, const StringGrid& grid) {
    int fields[debtcol::Count];
    for (int c = 0; c < debtcol::Count; ++c) {
        fields[c] = table.fieldIndex(fieldName(c));
        if (fields[c] < 0)
            throw TableError(QStringLiteral("В таблице %1 нет поля %2").arg(table.path(), fieldName(c)));
    }
    // Every value is settled before the first record changes.
    const int rows = grid.rowCount() - 1;
    QList<std::array<long double, debtcol::Count>> numbers(rows);
    for (int i = 0; i < rows; ++i)
        for (int c : kNumberColumns) {
            const long double v = numberOr0(grid.cell(c, i + 1));
            // The error names grid row i + 1, the row number the seller sees.
            cellvalue::requireFits(table, fields[c], v, i + 1);
            numbers[i][size_t(c)] = v;
        }

    // For example, a grid with 3 data rows and a table with 1 record gets two blank records
    // appended. All three are then overwritten and none is removed.
    while (table.recordCount() < rows)
        table.append(blankRecord());
    for (int i = 0; i < rows; ++i) {
        table.moveTo(i);
        table.edit();
        for (int c : kNumberColumns)
            table.setFloat(fields[c], numbers[i][size_t(c)]);
        table.setField(fields[debtcol::Note], grid.cell(debtcol::Note, i + 1));
        table.setField(fields[debtcol::Date], grid.cell(debtcol::Date, i + 1));
        table.post();
    }
    // Surplus records go from the end, so records 0..rows-1 keep the order of the grid.
    while (table.recordCount() > rows) {
        table.last();
        table.remove();
    }
    table.flush();
}

void SaveDebts(const QString& dir, const StringGrid& grid) {
    // Unlike CreateDebtTable, no starting record is appended here, because the save writes every
    // grid row itself.
    if (!DbfTable::exists(dir, tables::kDebts))
        DbfTable::create(dir, tables::kDebts, tables::debtFields());
    DbfTable t;
    t.open(dir, tables::kDebts);
    SaveDebts(t, grid);
    t.close();
}

void RecountDebtRows(StringGrid& grid) {
    for (int row = 1; row < grid.rowCount(); ++row) {
        long double earlier = 0, today = 0, amount = 0;
        // All three cells must parse. A row with a blank or masked cell keeps its old derived
        // cells.
        if (!tryNumber(grid.cell(debtcol::Earlier, row), earlier) ||
            !tryNumber(grid.cell(debtcol::Today, row), today) || !tryNumber(grid.cell(debtcol::Amount, row), amount))
            continue;
        // The remainder is taken from the received sum as shown.
        const QString received = fmt::money(earlier + today);
        grid.setCell(debtcol::Received, row, received);
        // The remainder uses the received text after rounding, so both shown cells agree. For
        // example, earlier 100, today 20 and amount 150 give "120,00" and then "30,00".
        grid.setCell(debtcol::Remainder, row, fmt::money(amount - fmt::toNumber(received)));
    }
}

long double SumNewDebts(const StringGrid& grid) {
    long double sum = 0;
    // Only an exact "0" counts as a debt given since the last new day; "1" or any other text is
    // left out.
    for (int row = 1; row < grid.rowCount(); ++row)
        if (grid.cell(debtcol::Flag, row) == QLatin1String("0"))
            sum += numberOr0(grid.cell(debtcol::Amount, row));
    return sum;
}

long double SumRepayments(const StringGrid& grid) {
    long double sum = 0;
    // Every row's receipt counts, whatever its flag; an unparsable cell adds 0.
    for (int row = 1; row < grid.rowCount(); ++row)
        sum += numberOr0(grid.cell(debtcol::Today, row));
    return sum;
}

std::optional<QString> DebtRowMessage(const QString& remainder) {
    long double value = 0;
    // A remainder that does not parse gives no message. So does a positive one; only negative and
    // exactly zero values give a message. For example, -10 gives the overpaid message with 10.
    if (!tryNumber(remainder, value))
        return std::nullopt;
    if (value < 0)
        return QStringLiteral("Долг переплачен на ") + fmt::general(-value) + QStringLiteral(" ден. единиц!");
    if (value == 0)
        return QStringLiteral("Долг выплачен !!!\rРекомендуется удалить эту строку!");
    return std::nullopt;
}

bool RollDebtTable(const QString& dir) {
    if (!DbfTable::exists(dir, tables::kDebts))
        return false;
    DbfTable t;
    t.open(dir, tables::kDebts);
    const int received = t.fieldIndex(u"Kod4");
    const int today = t.fieldIndex(u"Kod5");
    const int earlier = t.fieldIndex(u"Kod6");
    const int flag = t.fieldIndex(u"Kod7");
    // Only the four fields the roll writes are checked. Nothing is edited unless all of them
    // exist.
    if (received < 0 || today < 0 || earlier < 0 || flag < 0)
        throw TableError(QStringLiteral("В таблице %1 нет полей Kod4 .. Kod7").arg(t.path()));
    // For example, a record with Kod4 120 and Kod5 20 ends with Kod6 120, Kod5 0 and Kod7 1.
    for (t.first(); !t.eof(); t.next()) {
        t.edit();
        t.setFloat(earlier, t.asFloat(received));
        t.setFloat(flag, 1);
        t.setFloat(today, 0);
        t.post();
    }
    t.close();
    return true;
}

void RollDebtGrid(StringGrid& grid) {
    for (int row = 1; row < grid.rowCount(); ++row) {
        grid.setCell(debtcol::Flag, row, QStringLiteral("1"));
        // Column 6 takes column 2's text as shown. A later RecountDebtRows with today at 0 then
        // gives the same received sum.
        grid.setCell(debtcol::Earlier, row, grid.cell(debtcol::Received, row));
        grid.setCell(debtcol::Today, row, kZero);
    }
}

} // namespace torgal
