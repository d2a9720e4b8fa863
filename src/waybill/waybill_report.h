#pragma once
// The waybill's documents: the report snapshot that the preview and the printer draw, the waybill
// report file (.wrp) that the preview saves and opens again, and the waybill's HTML page.
//
// Report file: records of 99 bytes, no header, five length-prefixed strings per record
// (F1 10, F2 50, F3 10, F4 12, F5 12 characters, Windows-1251). Records 1–8 hold the row count
// of the saved grid (F1 of record 1) and the header texts in F2: sender, addressee, base name,
// title, number, total, date, day. Then one record per line: number, name, quantity, price, sum.
// The writer fills every record in one buffer that starts zeroed, so a field a record does not
// set repeats the previous record's value (F1 of records 2–8 repeats the row count); the older
// program's files look exactly so, and ours must stay byte-identical to them.
//
// Window-free: the waybill window (waybill/ui/waybill.h) hands these the values of its shown page.

#include "data/string_grid.h"

#include <QByteArray>
#include <QString>

class QIODevice;

namespace torgal {

// Captions of the waybill window's labels that the documents repeat.
namespace wbtext {
inline const QString From = QStringLiteral("от");
inline const QString Sender = QStringLiteral("Отправитель:");
inline const QString Addressee = QStringLiteral("Получатель:");
inline const QString Total = QStringLiteral("Итого:");
inline const QString Director = QStringLiteral("Директор:");
inline const QString Accountant = QStringLiteral("Гл. бухгалтер:");
inline const QString Received = QStringLiteral("Получил:");
inline const QString Released = QStringLiteral("Отпустил:");
} // namespace wbtext

// One page of the live waybill as the documents take it: the window's party texts and title, the
// program's base name, the print parameters' day, and the page's number, total, lines and date.
struct WaybillPageValues {
    QString sender;
    QString addressee;
    QString baseName;
    QString title;
    QString day;
    QString number;
    QString total;
    QString date;
    const StringGrid* lines = nullptr; // the page's line grid, heading row included
};

// The waybill report snapshot: what a preview or a print of a waybill shows.
struct WaybillReport {
    WaybillReport(); // an empty waybill with the shape of the window's line grids

    StringGrid lines;  // same columns and widths as the page's grid; rows 1 .. R-1 are the lines
    QString sender;    // at most 50 characters
    QString addressee; // 50
    QString baseName;  // 50
    QString title;     // 50
    QString number;    // 30
    QString date;      // 20
    QString day;       // 20
    QString total;     // 20

    int lineCount() const { return lines.rowCount() - 1; }
};

// Fills the snapshot from a page: the grid's shape and widths, the texts cut to their maximum
// lengths and the lines (rows 1 .. R-1; the heading row is not copied).
void SetReport(WaybillReport& report, const WaybillPageValues& page);

// The report file of a page, written whole into `device`. Throws FileError naming `name` when
// the device refuses a write.
void SaveReport(QIODevice& device, const QString& name, const WaybillPageValues& page);
// The same into the file `path`, replaced safely: the old file stays whole when anything fails.
void SaveReport(const QString& path, const WaybillPageValues& page);

// Reads a report file into the snapshot; the grid keeps its columns and widths. A file that is
// truncated, whose row count is not a whole number of at least 1, or whose length byte exceeds
// its field throws FileError naming `name`, and the snapshot stays as it was.
void OpenReport(QIODevice& device, const QString& name, WaybillReport& report);
void OpenReport(const QString& path, WaybillReport& report);

// The HTML page of a page, Windows-1251 with CR LF line ends; every inserted text is escaped.
QByteArray waybillHtml(const WaybillPageValues& page);
// Writes it into `path` (replaced safely). Throws FileError.
void SaveAsHtml(const QString& path, const WaybillPageValues& page);

} // namespace torgal
