#pragma once
// CSV pages for spreadsheet programs ("Сохранить в CSV"): UTF-8 with a byte-order mark, ";"
// between fields, CR LF line ends, numbers with the decimal comma as the program shows them, and
// every text in double quotes (a quote inside doubled), so LibreOffice Calc and other spreadsheet
// programs open the file with its Cyrillic and its numbers right.
//
// The stock sheet's page has the columns and totals of its HTML page: the base name, the report
// date and day, the seller, then one heading row, one row per product (number, name, opening
// quantity and sum, price, incoming, outgoing, sold and remainder quantity and sum) and the totals
// row, each total under the sum of its pair.

#include "data/string_grid.h"
#include "sheet/recount.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace torgal::csv {

// One field: a text that reads as a number (as the program writes numbers) stands bare, any
// other text is quoted.
QString field(const QString& text);
// A field always quoted. A text a spreadsheet would take for a formula (starting with '=', '+',
// '-' or '@', or with a tab or a carriage return, which some programs skip before a formula) gets
// a leading "'", which spreadsheets show as text; a lone "-" (the totals row's mark) is no formula.
QString text(const QString& text);
// A line of fields already made with field() / text().
QString line(const QStringList& fields);
// The file's bytes: byte-order mark and UTF-8 of the lines, each ended by CR LF.
QByteArray document(const QStringList& lines);
// Writes the bytes with the safe file replacement. Throws FileError naming the file.
void save(const QString& path, const QByteArray& bytes);

} // namespace torgal::csv

namespace torgal {

// The header texts of the stock sheet's page (those of its HTML page).
struct SheetPageHeader {
    QString baseName;
    QString date; // short date text
    QString day;
    QString seller;
};

QByteArray SheetCsv(const StringGrid& grid, const SheetTotals& totals, const SheetPageHeader& header);
// Writes SheetCsv into `path`. Throws FileError.
void SaveSheetCsv(const QString& path, const StringGrid& grid, const SheetTotals& totals,
                  const SheetPageHeader& header);

} // namespace torgal
