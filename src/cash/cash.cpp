/*
 * Keeps the cash day's figures as display strings in CashFigures. Each recount parses the shown
 * texts, treating unreadable ones as 0, and writes formatted results back. The day's counts are
 * read from and written to the ini file found for the cash keys. RollCashDay carries the end
 * counts into the next day's opening counts, zeroes the movement keys, then rolls the debt table
 * and grid. The paid-out list moves between a DbfTable with fields KOD and NAIM and a StringGrid
 * whose row 0 is its header.
 */
#include "cash/cash.h"

#include "cash/cell_values.h"
#include "data/errors.h"
#include "data/formats.h"
#include "data/locations.h"
#include "data/settings.h"

#include <QList>
#include <QVariant>

namespace torgal {

using cellvalue::numberOr0;

namespace {

// A count as shown: its whole number, 0 when the text holds none.
qint64 countOf(const QString& text) {
    qint64 value = 0;
    // A text without a whole number, such as an empty one, counts as 0.
    if (!fmt::tryToInteger(text, value))
        return 0;
    return value;
}

QString count(qint64 value) { return fmt::integer(value); }

// Bottle price and salary percent: two decimals, six digits.
QString twoDecimals6(long double value) { return fmt::fixed(value, 2, 6); }

} // namespace

QString* dayField(CashFigures& f, int index) {
    // Indices 0 to 5 follow this order; RecountAfterDayField and FillEmptyDayFields depend on it.
    // The index must be below kDayFieldCount.
    QString* fields[kDayFieldCount] = {&f.polymerIn, &f.polymerOut, &f.packIn,
                                       &f.packOut,   &f.bottlesOut, &f.bottlesEnd};
    return fields[index];
}

const QString* dayField(const CashFigures& f, int index) { return dayField(const_cast<CashFigures&>(f), index); }

void ReadCashSettings(const Locations& locations, CashFigures& f) {
    namespace s = settings;
    const IniFile ini = s::fileFor(locations, s::cash::PolNew);
    // Without the file, every field keeps its current text.
    if (!ini.exists())
        return;
    f.bottlePrice = twoDecimals6(s::read(ini, s::pricelist::Bottle));
    f.polymerShould = fmt::general(s::read(ini, s::pricelist::BoxPolymer));
    f.packShould = fmt::general(s::read(ini, s::pricelist::BoxPack));
    f.salaryPercent = twoDecimals6(s::read(ini, s::options::SalaryPercent));
    // Opening counts come from the *New keys that RollCashDay writes.
    f.polymerStart = count(s::read(ini, s::cash::PolNew));
    f.packStart = count(s::read(ini, s::cash::PakNew));
    f.bottlesStart = count(s::read(ini, s::cash::PosNew));
    f.polymerIn = count(s::read(ini, s::cash::PolPrix));
    f.polymerOut = count(s::read(ini, s::cash::PolRasx));
    f.packIn = count(s::read(ini, s::cash::PakPrix));
    f.packOut = count(s::read(ini, s::cash::PakRasx));
    f.bottlesOut = count(s::read(ini, s::cash::PosRasx));
    f.bottlesEnd = count(s::read(ini, s::cash::PosOst));
}

void RecountPolymerEnd(CashFigures& f) {
    // Example: start 10, in 5 and out 3 give an end of "12".
    f.polymerEnd = count(countOf(f.polymerStart) + countOf(f.polymerIn) - countOf(f.polymerOut));
}

void RecountPackEnd(CashFigures& f) {
    f.packEnd = count(countOf(f.packStart) + countOf(f.packIn) - countOf(f.packOut));
}

void RecountBottles(CashFigures& f) {
    // Example: out 4, end 7 and start 6 give a count of 5; at a price of 1.5 the sum is 7.5,
    // formatted as money.
    f.bottleCount = count(countOf(f.bottlesOut) + countOf(f.bottlesEnd) - countOf(f.bottlesStart));
    f.bottleSum = fmt::money(numberOr0(f.bottlePrice) * numberOr0(f.bottleCount));
}

void RecountSalary(CashFigures& f) {
    // Example: takings of 1000 at 5 percent give 50.
    f.salarySum = fmt::money(numberOr0(f.takings) * numberOr0(f.salaryPercent) / 100);
}

void RecountHandOver(CashFigures& f) {
    // Reads the results of the other recounts. Example: 1000 − 7.5 − 50 − 200 + 30 = 772.5.
    f.handOver = fmt::money(numberOr0(f.takings) - numberOr0(f.bottleSum) - numberOr0(f.salarySum) -
                            numberOr0(f.paidOutTotal) + numberOr0(f.repayments));
}

void RecountCashDay(CashFigures& f) {
    // Bottles and salary are recounted before the hand-over, which reads their sums.
    RecountPolymerEnd(f);
    RecountPackEnd(f);
    RecountBottles(f);
    RecountSalary(f);
    RecountHandOver(f);
}

void RecountCashTotals(StringGrid& paidOut, StringGrid& debts, CashFigures& f) {
    for (int row = 1; row < paidOut.rowCount(); ++row)
        if (paidOut.cell(paidcol::Amount, row).isEmpty())
            paidOut.setCell(paidcol::Amount, row, QStringLiteral("0,00"));
    f.paidOutListTotal = fmt::money(SumPaidOut(paidOut));
    f.newDebts = fmt::money(SumNewDebts(debts));
    f.repayments = fmt::money(SumRepayments(debts));
    // From the two totals as shown.
    f.paidOutTotal = fmt::money(numberOr0(f.newDebts) + numberOr0(f.paidOutListTotal));
    RecountDebtRows(debts);
}

void FillEmptyDayFields(CashFigures& f) {
    for (int i = 0; i < kDayFieldCount; ++i)
        if (dayField(f, i)->isEmpty())
            *dayField(f, i) = QStringLiteral("0");
}

void WriteCashDay(const Locations& locations, const CashFigures& f) {
    namespace s = settings;
    IniFile ini = s::fileFor(locations, s::cash::PolOst);
    // All writes go out together at commit(). Unreadable counts are stored as 0.
    IniFile::Batch batch = ini.batch();
    s::write(batch, s::cash::PolOst, countOf(f.polymerEnd));
    s::write(batch, s::cash::PakOst, countOf(f.packEnd));
    s::write(batch, s::cash::PolPrix, countOf(f.polymerIn));
    s::write(batch, s::cash::PolRasx, countOf(f.polymerOut));
    s::write(batch, s::cash::PakPrix, countOf(f.packIn));
    s::write(batch, s::cash::PakRasx, countOf(f.packOut));
    s::write(batch, s::cash::PosRasx, countOf(f.bottlesOut));
    s::write(batch, s::cash::PosOst, countOf(f.bottlesEnd));
    batch.commit();
}

CrateCounts EndOfDayCounts(const CashFigures& f) {
    return {countOf(f.polymerEnd), countOf(f.packEnd), countOf(f.bottlesEnd)};
}

void RollCashDay(const Locations& locations, const QString& openingTotal, const std::function<CrateCounts()>& endOfDay,
                 const std::function<StringGrid*()>& debtGrid) {
    IniFile ini = settings::fileFor(locations, settings::cash::PolNew);
    // Without the file only the settings step is skipped; the debt table and grid are still
    // rolled.
    if (ini.exists()) {
        // Without a callback the new opening counts are the defaults of CrateCounts.
        const CrateCounts end = endOfDay ? endOfDay() : CrateCounts{};
        namespace c = settings::cash;
        IniFile::Batch batch = ini.batch();
        settings::write(batch, c::PolNew, end.polymer);
        settings::write(batch, c::PakNew, end.pack);
        settings::write(batch, c::PosNew, end.bottles);
        for (const settings::IntKey& key : {c::PolPrix, c::PolRasx, c::PakPrix, c::PakRasx, c::PosRasx, c::PosOst})
            settings::write(batch, key, 0);
        // The opening total exactly as it was shown.
        batch.writeString(c::SumLast.name.section(), c::SumLast.name.key(), openingTotal);
        batch.commit();
    }

    RollDebtTable(locations.baseDir());
    // The grid is rolled only when the callback returns one.
    if (StringGrid* debts = debtGrid ? debtGrid() : nullptr)
        RollDebtGrid(*debts);
}

void RecountAfterDayField(CashFigures& f, int index) {
    // Indices 0–1 change polymer and 2–3 change pack, which touch no money. Indices 4–5 change
    // bottles, whose sum feeds the hand-over.
    switch (index) {
    case 0:
    case 1:
        RecountPolymerEnd(f);
        break;
    case 2:
    case 3:
        RecountPackEnd(f);
        break;
    default:
        RecountBottles(f);
        RecountHandOver(f);
        break;
    }
}

// 8 when the notebook shows no new debts and no repayments; otherwise 1, the variant printed with
// the debt notebook.
int CashReportKind(const StringGrid& debts) { return SumNewDebts(debts) == 0 && SumRepayments(debts) == 0 ? 8 : 1; }

// ---------------------------------------------------------------- paid-out list

void ShapePaidOutGrid(StringGrid& grid) {
    grid.setColCount(paidcol::Count);
    // At least the header and one body row.
    if (grid.rowCount() < 2)
        grid.setRowCount(2);
    grid.setFixedRows(1);
    grid.setFixedCols(0);
    grid.setDefaultRowHeight(18);
    grid.setColWidth(paidcol::Amount, 80);
    grid.setColWidth(paidcol::Note, 440);
    grid.setCell(paidcol::Amount, 0, QStringLiteral("Сумма"));
    grid.setCell(paidcol::Note, 0, QStringLiteral("Примечание"));
}

void SetEmptyPaidOutRow(StringGrid& grid, int row) { grid.setRowTexts(row, {QStringLiteral("0,00"), freshNote()}); }

void LoadPaidOut(DbfTable& table, StringGrid& grid) {
    const int amount = table.fieldIndex(u"KOD");
    const int note = table.fieldIndex(u"NAIM");
    if (amount < 0 || note < 0)
        throw TableError(QStringLiteral("В таблице %1 нет полей KOD и NAIM").arg(table.path()));
    // Read whole first: a broken record leaves the grid as it was.
    QList<QStringList> rows;
    for (table.first(); !table.eof(); table.next())
        rows << QStringList{fmt::money(table.asFloat(amount)), table.asString(note)};

    grid.beginUpdate();
    ShapePaidOutGrid(grid);
    // An empty table still gets one body row, which is first set to the empty row.
    grid.setRowCount(1 + std::max<int>(1, int(rows.size())));
    SetEmptyPaidOutRow(grid, 1);
    for (int i = 0; i < rows.size(); ++i)
        grid.setRowTexts(i + 1, rows[i]);
    grid.endUpdate();
}

void SavePaidOut(DbfTable& table, const StringGrid& grid) {
    const int amount = table.fieldIndex(u"KOD");
    const int note = table.fieldIndex(u"NAIM");
    if (amount < 0 || note < 0)
        throw TableError(QStringLiteral("В таблице %1 нет полей KOD и NAIM").arg(table.path()));
    // Body rows only, since row 0 is the header.
    const int rows = grid.rowCount() - 1;
    QList<long double> amounts(rows);
    for (int i = 0; i < rows; ++i) {
        amounts[i] = numberOr0(grid.cell(paidcol::Amount, i + 1));
        // Every amount is checked before any record changes.
        cellvalue::requireFits(table, amount, amounts[i], i + 1);
    }

    // The table is first grown to the grid's row count, then each record is overwritten in order,
    // then surplus records are removed from the end. Example: three body rows against five records
    // overwrite records 0–2 and remove the last two.
    while (table.recordCount() < rows)
        table.append({1, 0, freshNote()});
    for (int i = 0; i < rows; ++i) {
        table.moveTo(i);
        table.edit();
        table.setFloat(amount, amounts[i]);
        table.setField(note, grid.cell(paidcol::Note, i + 1));
        table.post();
    }
    while (table.recordCount() > rows) {
        table.last();
        table.remove();
    }
    table.flush();
}

long double SumPaidOut(const StringGrid& grid) {
    long double sum = 0;
    // Body rows only; an unreadable amount counts as 0.
    for (int row = 1; row < grid.rowCount(); ++row)
        sum += numberOr0(grid.cell(paidcol::Amount, row));
    return sum;
}

} // namespace torgal
