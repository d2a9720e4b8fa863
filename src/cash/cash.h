#pragma once
// The cash report of the day: the figures of the cash window's first tab, the crates and
// bottles, and the paid-out list spr2.DBF.
//
// Every figure is kept as the text the window shows, and every computation reads the shown
// (already rounded) texts of its inputs, so the figures add up the way the seller sees them:
//
//   takings            the sheet's sold total, as the sheet shows it
//   paid-out total     paid-out list total + debts given today
//   bottle count       bottles given out + bottles at the end of the day - bottles at the start
//   bottle sum         bottle price x bottle count
//   salary sum         takings x salary percent / 100
//   remainder to hand over = takings - bottle sum - salary sum - paid-out total + repayments
//   polymer / pack crates at the end of the day = start + received - given out
//
// Amounts have two decimals (halves away from zero), counts are whole numbers. A text that holds
// no number counts 0 (the day fields take digits only; an empty one counts 0 until it is left).

#include "cash/debts.h"
#include "data/dbf_table.h"
#include "data/string_grid.h"

#include <QString>

#include <functional>

namespace torgal {

class Locations;

// Columns of the paid-out grid.
namespace paidcol {
inline constexpr int Amount = 0;
inline constexpr int Note = 1;
inline constexpr int Count = 2;
} // namespace paidcol

// Edit mask of the paid-out amount cells.
inline QString paidOutAmountMask() { return QStringLiteral("!99999,99;1"); }

// The figures of the first tab "К&асса" as shown, by the controls that show them.
struct CashFigures {
    QString takings = QStringLiteral("0,00");       // Label4 "Выручка:"
    QString paidOutTotal = QStringLiteral("0,00");  // Label5 "Выдано из кассы:"
    QString bottleCount = QStringLiteral("0");      // Label12 "количество:"
    QString bottlePrice = QStringLiteral("0,00");   // Label13 "цена:"
    QString bottleSum = QStringLiteral("0,00");     // Label14 "сумма:"
    QString salaryPercent = QStringLiteral("0,00"); // Label15 "процент от выручки:"
    QString salarySum = QStringLiteral("0,00");     // Label16 "сумма:"
    QString handOver = QStringLiteral("0,00");      // Label6 "Остаток к сдаче:"

    // Crates and bottles.
    QString polymerStart = QStringLiteral("0");  // Label35
    QString packStart = QStringLiteral("0");     // Label36
    QString bottlesStart = QStringLiteral("0");  // Label37
    QString polymerIn = QStringLiteral("0");     // Edit1
    QString polymerOut = QStringLiteral("0");    // Edit2
    QString packIn = QStringLiteral("0");        // Edit3
    QString packOut = QStringLiteral("0");       // Edit4
    QString bottlesOut = QStringLiteral("0");    // Edit5
    QString bottlesEnd = QStringLiteral("0");    // Edit6 (typed by the seller)
    QString polymerEnd = QStringLiteral("0");    // Label38
    QString packEnd = QStringLiteral("0");       // Label39
    QString polymerShould = QStringLiteral("0"); // Label32 "Должно остаться", for comparison only
    QString packShould = QStringLiteral("0");    // Label33

    // Totals under the two lists.
    QString paidOutListTotal = QStringLiteral("0,00"); // Label40, under the paid-out list
    QString repayments = QStringLiteral("0,00");       // "Приход за день:"
    QString newDebts = QStringLiteral("0,00");         // "Выдано за день:"

    bool operator==(const CashFigures&) const = default;
};

// The six day fields in the order Edit1 .. Edit6.
QString* dayField(CashFigures& f, int index); // index 0 .. 5
const QString* dayField(const CashFigures& f, int index);
inline constexpr int kDayFieldCount = 6;

// Reads the base file's values when the file exists: bottle price, salary percent (two decimals,
// six digits), the two should-remain counts (general format), the three start-of-day counts and
// the six day fields. Missing keys read 0; without the file nothing changes.
void ReadCashSettings(const Locations& locations, CashFigures& f);

// Polymer crates at the end of the day := start + Edit1 - Edit2.
void RecountPolymerEnd(CashFigures& f);
// Pack crates at the end of the day := start + Edit3 - Edit4.
void RecountPackEnd(CashFigures& f);
// Bottle count := Edit5 + Edit6 - start; bottle sum := bottle price x bottle count.
void RecountBottles(CashFigures& f);
// Salary sum := takings x salary percent / 100.
void RecountSalary(CashFigures& f);
// Remainder to hand over := takings - bottle sum - salary sum - paid-out total + repayments.
void RecountHandOver(CashFigures& f);
// All of the above in that order (the window's activation, after the takings and settings).
void RecountCashDay(CashFigures& f);
// What follows from a change of day field `index` (0 .. 5, Edit1 .. Edit6): the polymer crates
// (Edit1, Edit2), the pack crates (Edit3, Edit4), or the bottles and the remainder to hand over.
void RecountAfterDayField(CashFigures& f, int index);

// RecountTotals of the cash window: empty paid-out amounts get "0,00"; the paid-out list total,
// the debts given today and the repayments of the day; the paid-out total := debts given today +
// paid-out list total; then RecountDebtRows. The remainder to hand over is not recomputed here.
void RecountCashTotals(StringGrid& paidOut, StringGrid& debts, CashFigures& f);

// Empty day fields get "0".
void FillEmptyDayFields(CashFigures& f);

// Writes the closing values to the base file (created when missing): PolOst, PakOst (the crates
// at the end of the day), then PolPrix, PolRasx, PakPrix, PakRasx, PosRasx, PosOst (the six day
// fields), in one write. Throws FileError.
void WriteCashDay(const Locations& locations, const CashFigures& f);

// The end-of-day counts the new day carries into the next morning.
struct CrateCounts {
    qint64 polymer = 0; // Label38
    qint64 pack = 0;    // Label39
    qint64 bottles = 0; // Edit6
    bool operator==(const CrateCounts&) const = default;
};
CrateCounts EndOfDayCounts(const CashFigures& f);

// The cash report's part of the new day, in this order:
//   1. when the base's "Torg.ini" exists: `endOfDay` (the cash window's counts; it may make the
//      window) is written as [Cash] PolNew, PakNew, PosNew; the six day keys get 0 and SumLast
//      `openingTotal` exactly as shown, in one write;
//   2. spr6.DBF, when it exists: Kod6 := Kod4, Kod7 := 1, Kod5 := 0 in every record;
//   3. the debt grid `debtGrid` gives (the cash window's, nullptr while there is none): the same.
// Throws FileError / TableError when a file cannot be written; the steps before have taken effect.
void RollCashDay(const Locations& locations, const QString& openingTotal, const std::function<CrateCounts()>& endOfDay,
                 const std::function<StringGrid*()>& debtGrid);

// Report kind of the cash print: 1 (with the debt notebook), or 8 when no debt was given today
// and nothing was repaid.
int CashReportKind(const StringGrid& debts);

// ---- the paid-out list spr2.DBF

// Heading row ("Сумма", "Примечание"), two columns 80 and 440 pixels wide, rows 18 pixels high,
// no fixed column.
void ShapePaidOutGrid(StringGrid& grid);
// Makes `row` a fresh paid-out row: "0,00", "***".
void SetEmptyPaidOutRow(StringGrid& grid, int row);

// Fills the grid from the open table: one data row per record (at least one, a fresh row when
// the table is empty), the amount KOD with two decimals and the note NAIM. The grid is shaped
// first. Throws TableError / ConversionError for a broken table.
void LoadPaidOut(DbfTable& table, StringGrid& grid);

// Makes the open table hold exactly the grid's data rows and writes it to disk: records
// (1, 0, "***") are appended when the grid has more rows, row i goes into record i (KOD := the
// amount, NAIM := the note, cut to the field), surplus records are removed from the end. Every
// amount is converted before the table is touched: a cell that holds no number is stored as 0;
// a value too wide for KOD raises TableError and leaves the table as it was.
void SavePaidOut(DbfTable& table, const StringGrid& grid);

// Sum of the paid-out amounts; a cell that holds no number counts 0.
long double SumPaidOut(const StringGrid& grid);

} // namespace torgal
