#pragma once
// The cash report as it is printed, saved and opened: the snapshot TReadReportCash, its report
// file (.crp) and the HTML page. Window-free, so the day archive can write the day's report file
// from the cash window's values without showing anything.
//
// Report file: records of 186 bytes, no header. Each record holds six length-prefixed strings
// (one length byte, then the field's maximum of Windows-1251 bytes):
//   F1 @0 (50), F2 @51 (50), F3 @102 (10), F4 @113 (10), F5 @124 (50), F6 @175 (10).
// One buffer is filled record after record and is never cleared between them, so a field a record
// does not set repeats the previous record's bytes, and a shorter string leaves the longer one's
// tail behind its length byte. Old readers and files rely on exactly these bytes.
//   1  date, paid-out rows + 1, "1"/"0" (variant), "", "", ""
//   2  seller, debt rows + 1                 3  day                4  base name
//   5  takings, paid-out total, hand-over, bottle count, bottle price, bottle sum
//   6  salary percent, polymer should, pack should, polymer start, pack start, bottles start
//   7  polymer end, pack end, paid-out list total, repayments, debts given today
//   8  polymer in, polymer out, pack in, pack out, bottles out, bottles end
//   then one record per paid-out row (amount, note) and one per debt row (the six shown columns).
// The salary sum and the hidden debt columns are not stored.

#include "cash/cash.h"
#include "data/string_grid.h"
#include "print/print_params.h"

#include <QByteArray>
#include <QString>

#include <array>

class QIODevice;

namespace torgal {

// Slots of the snapshot: the texts the cash window shows, at most 50 characters each.
namespace cashslot {
inline constexpr int Seller = 0;
inline constexpr int Takings = 1;
inline constexpr int PaidOutTotal = 2;
inline constexpr int HandOver = 3;
inline constexpr int BottleCount = 4;
inline constexpr int BottlePrice = 5;
inline constexpr int BottleSum = 6;
inline constexpr int SalaryPercent = 7;
inline constexpr int SalarySum = 8; // the live report only; never stored in a file
inline constexpr int PolymerShould = 9;
inline constexpr int PackShould = 10;
inline constexpr int PolymerStart = 11;
inline constexpr int PackStart = 12;
inline constexpr int BottlesStart = 13;
inline constexpr int PolymerEnd = 14;
inline constexpr int PackEnd = 15;
inline constexpr int PaidOutListTotal = 16;
inline constexpr int Repayments = 17;
inline constexpr int NewDebts = 18;
inline constexpr int PolymerIn = 19;
inline constexpr int PolymerOut = 20;
inline constexpr int PackIn = 21;
inline constexpr int PackOut = 22;
inline constexpr int BottlesOut = 23;
inline constexpr int BottlesEnd = 24;
inline constexpr int Count = 25;
} // namespace cashslot

inline constexpr int kCashSlotLength = 50;
inline constexpr int kCashRecordSize = 186;
inline constexpr int kCashFixedRecords = 8;
// The longest list a cash report file may hold (paid-out rows or debt rows, heading row included):
// far beyond any day's, and small enough that a damaged count never makes a long read.
inline constexpr int kMaxCashRows = 100000;

struct TReadReportCash {
    TReadReportCash();

    bool variant = true; // true: with the debt notebook (report kind 1); false: kind 8
    StringGrid paidOut;  // 2 columns, data rows from row 1, row 0 empty
    StringGrid debts;    // 8 columns (6 and 7 hidden), data rows from row 1, row 0 empty
    QString date;        // short date text
    QString day;         // "Понедельник" ...
    QString baseName;    // empty when no base was chosen
    std::array<QString, cashslot::Count> slotTexts;
};

// What SetReport and SaveReport read from the cash window: its figures and its two grids, the
// print parameters and the current base's name.
struct CashReportInput {
    const CashFigures* figures = nullptr;
    const StringGrid* paidOut = nullptr;
    const StringGrid* debts = nullptr;
    PrintParams params;
    QString baseName;
};

// SetReport: fills the snapshot from the live values (slots cut to 50 characters, the salary sum
// included). The variant flag stays as it is.
void SetReport(TReadReportCash& report, const CashReportInput& input);

// The report file's bytes of `report` with the variant flag `variant` (the snapshot's own flag is
// not used, as the preview saves kind 1 or 8 by what it shows).
QByteArray CashReportBytes(const TReadReportCash& report, bool variant);
// Writes them whole into `device`. Throws FileError naming `name` when the device fails.
void WriteCashReport(QIODevice& device, const TReadReportCash& report, bool variant, const QString& name);
// SaveReport: the report file of the live values, replacing `path` safely (old file or new, never
// a part). Throws FileError.
void SaveReport(const QString& path, const CashReportInput& input, bool variant);

// Reads a report file into `report`: everything or nothing. A truncated or broken file (a record
// count that is not a number or beyond kMaxCashRows, fewer records than the counts ask for, a
// length byte beyond its field) throws FileError naming `name`, and `report` stays as it was. Only
// the records the counts ask for are read, after the file's size was checked against them; bytes
// after the last of them are ignored (as the waybill's reader does). The variant flag is set from record 1 ("1" / "0",
// anything else leaves it), the salary sum and the hidden debt columns are empty.
void ReadCashReport(QIODevice& device, TReadReportCash& report, const QString& name);
// OpenReport: the same from the file `path`. Throws FileError.
void OpenReport(const QString& path, TReadReportCash& report);

// Whether debts were given or repaid on the day of `figures` (either total not 0): such a day's
// report is the variant with the debt notebook, on paper, in its file and on its HTML page.
bool DebtsMovedToday(const CashFigures& figures);

// The HTML page of the live values: Windows-1251 text with CR LF line ends; every inserted text
// is escaped (&, <, >, "). The debt notebook part appears only when debts were given or repaid
// today (either total not 0).
QByteArray CashHtml(const CashReportInput& input);
// SaveAsHtml: writes the page, replacing `path` safely. Throws FileError.
void SaveAsHtml(const QString& path, const CashReportInput& input);

} // namespace torgal
