#pragma once
// The debt notebook: money handed out as debts and what has been repaid, kept in spr6.DBF of the
// current base and edited in the cash window's debt grid.
//
// Grid (one heading row, no fixed column), one data row per debt:
//   0 "Сумма"       amount of the debt, two decimals
//   1 "Остаток"     amount - received, two decimals (derived)
//   2 "Получено"    received earlier + received today, two decimals (derived)
//   3 "Приход"      received today, two decimals
//   4 "Примечание"  note
//   5 "Дата"        date the debt was handed out, as typed
//   6 (hidden)      received in earlier days, general number format
//   7 (hidden)      "0" for a debt given since the last new day, "1" for an older one
//
// A cell that is not a number counts 0 in the day totals and leaves its row's derived cells as
// they are. Saving stores such a cell as 0, so a blanked cell never stops a rewrite half-way.

#include "data/dbf_table.h"
#include "data/string_grid.h"

#include <QString>

#include <optional>

namespace torgal {

namespace debtcol {
inline constexpr int Amount = 0;
inline constexpr int Remainder = 1;
inline constexpr int Received = 2;
inline constexpr int Today = 3;
inline constexpr int Note = 4;
inline constexpr int Date = 5;
inline constexpr int Earlier = 6;
inline constexpr int Flag = 7;
inline constexpr int Count = 8;
} // namespace debtcol

// Note of a fresh row (debt notebook and paid-out list alike).
inline QString freshNote() { return QStringLiteral("***"); }

// Edit mask of the amount and "Приход" cells.
inline QString debtAmountMask() { return QStringLiteral("!9999,99;1"); }

// Heading row, eight columns with their widths (6 and 7 hidden), rows 18 pixels high, at least
// one data row. Texts of existing data rows stay.
void ShapeDebtGrid(StringGrid& grid);

// Makes `row` the blank debt row: "0,00" four times, "***", no date, "0,00", "0".
void SetEmptyDebtRow(StringGrid& grid, int row);

// Fills `row` with a new debt of today: the amount, zeros, "***", the date, flag "0".
void SetNewDebtRow(StringGrid& grid, int row, const QString& amount, const QString& date);

// Creates spr6.DBF in `dir` with its eight fields and one starting record (0, 0, 0, 0, "***",
// no date; Kod6 and Kod7 blank). Nothing happens when the table exists. Throws TableError.
void CreateDebtTable(const QString& dir);

// Fills the grid (shaped first) from the records of the open table, in record order; a table
// without records gives one blank row. Throws TableError / ConversionError for a broken table.
void LoadDebts(DbfTable& table, StringGrid& grid);
// The same from spr6.DBF of `dir`, opened for the load only.
void LoadDebts(const QString& dir, StringGrid& grid);

// Makes spr6.DBF of `dir` hold exactly the grid's data rows (created when it has gone): missing
// records are appended blank, row i goes into record i, surplus records are removed from the end,
// and the table is written and closed. Every cell is converted before the table is touched: a
// number cell that holds no number is stored as 0; a value too wide for its field raises
// TableError and leaves the table as it was.
void SaveDebts(const QString& dir, const StringGrid& grid);
void SaveDebts(DbfTable& table, const StringGrid& grid);

// For every data row: column 2 := column 6 + column 3, column 1 := column 0 - column 2, both with
// two decimals. A row where one of these three cells is not a number is left as it is.
void RecountDebtRows(StringGrid& grid);

// "Выдано за день:": the amounts of the rows whose column 7 is exactly "0".
long double SumNewDebts(const StringGrid& grid);
// "Приход за день:": the "Приход" column over every data row.
long double SumRepayments(const StringGrid& grid);

// The message shown when the seller leaves a debt row for the row above or below, from that
// row's "Остаток" text: an overpaid debt ("Долг переплачен на 10 ден. единиц!"), a debt paid
// off ("Долг выплачен !!!\rРекомендуется удалить эту строку!"), else nothing.
std::optional<QString> DebtRowMessage(const QString& remainder);

// The new day on the table: every record of spr6.DBF in `dir` gets Kod6 := Kod4, Kod7 := 1 and
// Kod5 := 0. Returns false (and writes nothing) when the table does not exist.
bool RollDebtTable(const QString& dir);
// The same on the grid: column 7 := "1", column 6 := column 2, column 3 := "0,00".
void RollDebtGrid(StringGrid& grid);

} // namespace torgal
