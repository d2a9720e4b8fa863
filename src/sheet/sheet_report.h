#pragma once
// The stock sheet's report snapshot, its report file (.mrp) and its HTML page.
//
// Printing and the preview never read the live sheet: they read TReportRead1, a copy of the grid
// with the header texts (date, day, base name, seller) and the five totals, taken by SetReport
// before every print or preview. The preview saves the live sheet as a report file and reads one
// back into the snapshot.
//
// Report file: fixed records of 171 bytes, no header, little-endian: a length byte (0..50), 50
// bytes of Windows-1251 text, 15 doubles V0..V14. Records: the date (V0 = the grid's row count,
// heading included), the seller, the day, the base name, one record per product row (the name,
// V1..V14 = columns 1..14), then the opening, incoming, sold, remainder and outgoing totals.
// Bytes the layout leaves open are written as zeros and ignored when reading.

#include "data/html_text.h"
#include "data/string_grid.h"
#include "sheet/recount.h"

#include <QByteArray>
#include <QString>

class QIODevice;

namespace torgal {

struct PrintParams;

// The header texts of every sheet document: from the print parameters and the current base.
struct SheetReportHeader {
    QString date; // short date
    QString day;
    QString baseName;
    QString seller;
};
SheetReportHeader sheetReportHeader(const PrintParams& params, const QString& baseName);

struct TReportRead1 {
    // The main grid's columns with their widths; rows 1 .. n are the product rows, row 0 is empty.
    StringGrid grid{15, 1, 1, 1};
    SheetReportHeader header;
    SheetTotals totals;
};

// SetReport: the snapshot of the live sheet (every cell of the product rows, the column widths),
// the header texts and the totals.
void SetReport(TReportRead1& report, const StringGrid& sheet, const SheetReportHeader& header,
               const SheetTotals& totals);

namespace sheetreport {
inline constexpr int kRecordSize = 171;
inline constexpr int kTextSize = 50;
inline constexpr int kNumbers = 15;
inline constexpr int kNumbersAt = 51;
// The most rows a sheet report file may hold (heading row included): far beyond any sheet's, and
// small enough that a damaged count never makes a long read.
inline constexpr int kMaxSheetRows = 1000000;
} // namespace sheetreport

// The report file of the live sheet. A product cell (columns 1 .. 14) that is not a number
// raises ConversionError naming its row and column before anything is written. `name` is the
// file's name for the messages. Throws FileError when the device refuses the bytes.
QByteArray sheetReportBytes(const SheetReportHeader& header, const StringGrid& sheet, const SheetTotals& totals);
void writeSheetReport(QIODevice& out, const SheetReportHeader& header, const StringGrid& sheet,
                      const SheetTotals& totals, const QString& name);
// SaveReport: the file written whole (safe replacement) or not at all.
void SaveReport(const QString& path, const SheetReportHeader& header, const StringGrid& sheet,
                const SheetTotals& totals);

// OpenReport: reads a report file into the snapshot. The snapshot's row count becomes the file's;
// quantities (columns 1, 4, 6, 8, 10) are shown in general format, the other numbers with two
// decimals; column widths stay as they were. A file that is shorter than its first record
// promises, or not a report file at all, raises FileError naming it, and the snapshot is left
// as it was.
void readSheetReport(QIODevice& in, TReportRead1& report, const QString& name);
void OpenReport(const QString& path, TReportRead1& report);

// SaveAsHtml: the sheet's HTML page, Windows-1251, every line ending CR LF, every inserted text
// escaped. From the live grid, the header texts and the totals.
QByteArray sheetHtml(const SheetReportHeader& header, const StringGrid& sheet, const SheetTotals& totals);
void SaveAsHtml(const QString& path, const SheetReportHeader& header, const StringGrid& sheet,
                const SheetTotals& totals);

} // namespace torgal
