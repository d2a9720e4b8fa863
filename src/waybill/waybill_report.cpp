/*
 * Builds and reads the waybill's documents: the report snapshot, the fixed-record report file and
 * the HTML page. SetReport and OpenReport fill the same WaybillReport, the first from a live page
 * and the second from a file. SaveReport and OpenReport share the record layout in kFields and
 * write and read the eight header texts in the same order: sender, addressee, base name, title,
 * number, total, date, day. Writing goes through putField into one reused record, and reading goes
 * through RecordReader. Both file writers build the whole content in memory and only then hand it
 * to replaceFile.
 */
#include "waybill/waybill_report.h"

#include "data/html_text.h"

#include "data/atomic_file.h"
#include "data/codec.h"
#include "data/decimal.h"
#include "data/errors.h"
#include "waybill/waybill.h"

#include <QBuffer>
#include <QFile>

#include <array>
#include <cstring>
#include <limits>

namespace torgal {

namespace {

// The five fields of a record: offset of the length byte and the maximum length.
struct WrpField {
    // Position of the length byte inside the record; the text bytes follow it.
    int offset;
    // Most bytes the field can hold after Windows-1251 encoding; longer text is cut to this.
    int max;
};
// Each field takes one length byte plus its maximum, and the next field starts right after it:
// 0+1+10 = 11, 11+1+50 = 62, 62+1+10 = 73, 73+1+12 = 86, 86+1+12 = 99. That last sum is
// kRecordSize.
constexpr std::array<WrpField, 5> kFields = {{{0, 10}, {11, 50}, {62, 10}, {73, 12}, {86, 12}}};
// Must stay equal to the end of the last field in kFields.
constexpr int kRecordSize = 99;
// The first record carries the row count and the sender; records 2 to 8 carry the other seven
// header texts.
constexpr int kHeaderRecords = 8;
// The most lines a waybill file may hold (heading row included): far beyond any waybill's, and
// small enough that a damaged count never makes a long read.
constexpr qint64 kMaxWaybillRows = 100000;

// Snapshot limits of the header texts.
constexpr int kPartyMax = 50;
// Header cut lengths used by SetReport and OpenReport. They are counted in characters of the
// QString, whereas the file fields are cut in bytes.
constexpr int kNumberMax = 30;
constexpr int kShortMax = 20; // date, day, total

using Record = std::array<char, kRecordSize>;

// Writes one field into the shared record. The text is encoded first and then cut to the field's
// byte maximum, so the length byte never exceeds f.max and fits a char. For example, a
// 60-character sender is stored as 50 bytes with a length byte of 50.
void putField(Record& rec, int field, const QString& text) {
    const WrpField f = kFields[std::size_t(field)];
    const QByteArray bytes = cp1251::encode(text).left(f.max);
    rec[std::size_t(f.offset)] = static_cast<char>(bytes.size());
    // Only the string's own bytes: what lies after it stays from the previous record.
    std::memcpy(rec.data() + f.offset + 1, bytes.constData(), std::size_t(bytes.size()));
}

// Reads the file one record at a time into a single buffer and decodes fields from the last record
// read. read_ counts the records read so far, so error messages can give how many were present.
class RecordReader {
public:
    // name_ is kept as a reference, so the string passed in must outlive the reader.
    RecordReader(QIODevice& device, const QString& name) : device_(device), name_(name) {}

    // The next record; FileError when the file ends before it.
    void next(qint64 expected) {
        // A short read means the device ran out before a whole record. `expected` is only used in
        // the message.
        const qint64 got = device_.read(rec_.data(), kRecordSize);
        if (got != kRecordSize)
            throw FileError(QStringLiteral("Файл отчета \"%1\" обрезан: в нем %2 записей накладной из %3")
                                .arg(name_)
                                .arg(read_)
                                .arg(expected));
        // Counted only after a full record, so in field() the count is the 1-based number of the
        // current record.
        ++read_;
    }

    // Decodes field `index` of the current record. The length byte is read unsigned (0..255) and
    // checked against the field maximum before any bytes past the field could be touched.
    QString field(int index) const {
        const WrpField f = kFields[std::size_t(index)];
        const int len = static_cast<unsigned char>(rec_[std::size_t(f.offset)]);
        if (len > f.max)
            throw FileError(QStringLiteral("Файл отчета \"%1\" поврежден: в записи %2 длина поля %3 больше %4")
                                .arg(name_)
                                .arg(read_)
                                .arg(len)
                                .arg(f.max));
        return cp1251::decode(QByteArrayView(rec_.data() + f.offset + 1, len));
    }

private:
    QIODevice& device_;
    const QString& name_;
    Record rec_{};
    qint64 read_ = 0;
};

// Cuts a header text read from the file to its snapshot limit.
QString headerAt(const std::array<QString, kHeaderRecords>& texts, int i, int max) {
    return texts[std::size_t(i)].left(max);
}

} // namespace

// Starts as an empty waybill whose columns take the fixed widths of the window's line grid.
WaybillReport::WaybillReport() : lines(wbcol::Count, 1, 0, 0) {
    for (int c = 0; c < wbcol::Count; ++c)
        lines.setColWidth(c, kWaybillColumnWidths[std::size_t(c)]);
}

// Copies a live page into the snapshot. Shape, widths and rows are set between beginUpdate and
// endUpdate. Row 0, the heading, is resized but its texts are not copied. The header texts are cut
// to their maximum lengths.
void SetReport(WaybillReport& report, const WaybillPageValues& page) {
    // page.lines must point at a grid, since it is dereferenced without a check.
    const StringGrid& grid = *page.lines;
    StringGrid& lines = report.lines;
    lines.beginUpdate();
    lines.setColCount(grid.colCount());
    lines.setRowCount(grid.rowCount());
    for (int c = 0; c < grid.colCount(); ++c)
        lines.setColWidth(c, grid.colWidth(c));
    for (int r = 1; r < grid.rowCount(); ++r)
        lines.setRowTexts(r, grid.rowTexts(r));
    lines.endUpdate();

    // The eight texts are assigned after the grid and are not checked for anything besides length.
    report.sender = page.sender.left(kPartyMax);
    report.addressee = page.addressee.left(kPartyMax);
    report.baseName = page.baseName.left(kPartyMax);
    report.title = page.title.left(kPartyMax);
    report.number = page.number.left(kNumberMax);
    report.date = page.date.left(kShortMax);
    report.day = page.day.left(kShortMax);
    report.total = page.total.left(kShortMax);
}

// Encodes the page as report records into one byte array and writes it in a single call. For
// example, a grid of 4 rows (heading plus 3 lines) gives 8 + 3 = 11 records, which is 1089 bytes.
void SaveReport(QIODevice& device, const QString& name, const WaybillPageValues& page) {
    const StringGrid& grid = *page.lines;
    const int rows = grid.rowCount();
    QByteArray out;
    // Header records plus one record per line. rows - 1 because the heading row is not saved.
    out.reserve(qsizetype(kHeaderRecords + rows - 1) * kRecordSize);
    Record rec{};
    // Appends the record as it stands. Bytes of fields not set since the last flush stay as they
    // were.
    auto flush = [&] { out.append(rec.data(), kRecordSize); };

    // The row count goes into F1 of the first record only once. Because rec is never cleared, it
    // also reappears in F1 of records 2 to 8.
    putField(rec, 0, fmt::integer(rows));
    for (const QString& text :
         {page.sender, page.addressee, page.baseName, page.title, page.number, page.total, page.date, page.day}) {
        // Each header text in turn overwrites F2 of the same record before it is flushed.
        putField(rec, 1, text);
        flush();
    }
    // One record per grid line, taking columns 0 to 4 as the five fields.
    for (int r = 1; r < rows; ++r) {
        for (int f = 0; f < 5; ++f)
            putField(rec, f, grid.cell(f, r));
        flush();
    }
    // A partial write counts as a failure just like a refused one.
    if (device.write(out) != out.size())
        throw FileError(QStringLiteral("Не удалось записать файл отчета \"%1\": %2").arg(name, device.errorString()));
}

// Builds the file in a memory buffer first, so nothing at `path` changes if encoding or writing
// fails.
void SaveReport(const QString& path, const WaybillPageValues& page) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The path is passed only as the name used in error messages.
    SaveReport(buffer, path, page);
    replaceFile(path, buffer.data());
}

// Reads the whole file into locals before touching the snapshot, so any FileError leaves `report`
// exactly as it was. The grid keeps its columns and widths, and only its row count and row texts
// change.
void OpenReport(QIODevice& device, const QString& name, WaybillReport& report) {
    RecordReader reader(device, name);
    std::array<QString, kHeaderRecords> header;
    qint64 rows = 0;
    for (int i = 0; i < kHeaderRecords; ++i) {
        // Before the count is known, the expected total shown in an error is just the 8 header
        // records.
        reader.next(i == 0 ? kHeaderRecords : kHeaderRecords + rows - 1);
        if (i == 0) {
            const QString count = reader.field(0);
            // rows counts the heading row, so 1 means a waybill with no lines.
            const bool ok = fmt::tryToInteger(count, rows);
            // The upper bound also keeps the later int(rows) conversions in range.
            if (!ok || rows < 1 || rows > kMaxWaybillRows)
                throw FileError(QStringLiteral("Файл отчета \"%1\" поврежден: число строк \"%2\" не является целым "
                                               "числом от 1 до %3")
                                    .arg(name, count)
                                    .arg(kMaxWaybillRows));
            // Checked before the lines are read: a count the file cannot hold is refused at once.
            const qint64 needed = (kHeaderRecords - 1 + rows - 1) * qint64(kRecordSize);
            // On a device with a known size, the rest of the file is checked up front. With rows =
            // 3 the remainder must hold (7 + 2) * 99 = 891 bytes. Sequential devices skip this
            // check and rely on next() failing at the first short record.
            if (!device.isSequential() && device.size() - device.pos() < needed)
                throw FileError(QStringLiteral("Файл отчета \"%1\" обрезан: в нем %2 записей накладной из %3")
                                    .arg(name)
                                    .arg(1 + (device.size() - device.pos()) / kRecordSize)
                                    .arg(kHeaderRecords + rows - 1));
        }
        // F2 of every header record holds the header text, including the first record, which also
        // holds the count.
        header[std::size_t(i)] = reader.field(1);
    }
    // Lines are kept here until the whole file has been read.
    QList<QStringList> lines;
    // One record per line after the header, rows - 1 records in all.
    for (qint64 r = 1; r < rows; ++r) {
        reader.next(kHeaderRecords + rows - 1);
        lines.append({reader.field(0), reader.field(1), reader.field(2), reader.field(3), reader.field(4)});
    }

    // Everything is read: only now the snapshot changes.
    report.sender = headerAt(header, 0, kPartyMax);
    // The indices follow the write order in SaveReport: total comes before date and day, unlike
    // the struct's order.
    report.addressee = headerAt(header, 1, kPartyMax);
    report.baseName = headerAt(header, 2, kPartyMax);
    report.title = headerAt(header, 3, kPartyMax);
    report.number = headerAt(header, 4, kNumberMax);
    report.total = headerAt(header, 5, kShortMax);
    report.date = headerAt(header, 6, kShortMax);
    report.day = headerAt(header, 7, kShortMax);
    StringGrid& grid = report.lines;
    // Only the row count and the line rows change. Row 0 and the column shape stay from the
    // snapshot.
    grid.beginUpdate();
    grid.setRowCount(int(rows));
    for (int r = 1; r < int(rows); ++r)
        grid.setRowTexts(r, lines[r - 1]);
    grid.endUpdate();
}

// Opens the file read-only and reports a failed open with Qt's error text. Reading then goes
// through the device overload, using the path as the name.
void OpenReport(const QString& path, WaybillReport& report) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Не удалось открыть файл отчета \"%1\": %2").arg(path, file.errorString()));
    OpenReport(file, path, report);
}

// Builds the printable HTML page from the live page. Every text taken from the page or from wbtext
// passes through htmlEscaped. The result is Windows-1251 with CR LF after each line.
QByteArray waybillHtml(const WaybillPageValues& page) {
    // Short alias so each inserted text is escaped at the point where it is used.
    const auto e = htmlEscaped;
    const QString T = e(page.title), N = e(page.number), D = e(page.date), W = e(page.day), B = e(page.baseName);
    const QString S = e(page.sender), A = e(page.addressee);
    QStringList l;
    l << "<html>"
      << "<head>" << htmlCharsetLine() << "<title>" + T + "</title>"
      << "</head>"
      << "<body>";
    l << "<table width=\"100%\">"
      << "<tr>"
      << "<td><b><p align=\"right\"><font size=\"2\">" + B + "</font></p></b></td>"
      << "</tr>"
      << "</table>";
    l << "<table width=\"100%\">"
      << "<tr>"
      << "<td><b><font size=\"2\">Отправитель: " + S + "</font></b></td>"
      << "</tr>"
      << "<tr>"
      << "<td><b><font size=\"2\">Получатель: " + A + "</font></b></td>"
      << "</tr>"
      << "</table>"
      << "<br>";
    l << "<table width=\"100%\">"
      << "<tr>"
      << "<td><b><font size=\"2\"><center>" + T + " " + N + " " + e(wbtext::From) + " " + D + ", " + W +
             "</center></font></b></td>"
      << "</tr>"
      << "</table>"
      << "<br>";
    // Line table: five columns whose widths add up to 95 percent, under one heading row.
    l << "<table border=\"1\" width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">"
      << "<tr>"
      << "<td width=\"5%\" height=\"30\"><b><font size=\"1\"><center>№ п/п</center></font></b></td>"
      << "<td width=\"60%\" ><b><font size=\"1\"><center>Наименование</center></font></b></td>"
      << "<td width=\"10%\" ><b><font size=\"1\"><center>Количество</center></font></b></td>"
      << "<td width=\"10%\" ><b><font size=\"1\"><center>Цена</center></font></b></td>"
      << "<td width=\"10%\" ><b><font size=\"1\"><center>Сумма</center></font></b></td>"
      << "</tr>";
    const StringGrid& grid = *page.lines;
    // Starts at row 1 to skip the grid's heading row. The number cell shows the row index i, not
    // the grid's own number column.
    for (int i = 1; i < grid.rowCount(); ++i) {
        l << "<tr>"
          << "<td height=\"15\"><font size=\"1\">" + QString::number(i) + "</font></td>"
          << "<td ><p style=\"text-indent: 10\"><font size=\"1\">" + e(grid.cell(wbcol::Name, i)) + "</font></p></td>";
        for (int c : {wbcol::Quantity, wbcol::Price, wbcol::Sum})
            l << "<td><p align=\"right\"><font size=\"1\">" + e(grid.cell(c, i)) + "</font></p></td>";
        l << "</tr>";
    }
    // The total row spans the three numeric columns with a single right-aligned cell.
    l << "<tr>"
      << "<td ><b><font size=\"1\">-</font></b></td>"
      << "<td><b><p style=\"text-indent: 10\"><font size=\"1\">Итого:</font></p></b></td>"
      << "<td colspan=\"3\" ><p align=\"right\"><b><font size=\"1\">" + e(page.total) + "</font></p></b></td>"
      << "</tr>"
      << "</table>"
      << "<br>";
    // The sender's text follows the director, accountant and released captions, and the
    // addressee's text follows the received caption.
    l << "<table width=\"100%\">"
      << "<tr>"
      << "<td width=\"55%\"><b><font size=\"2\">" + e(wbtext::Director) + " " + S + "</font></b></td>"
      << "<td width=\"45%\"><b><font size=\"2\">" + e(wbtext::Accountant) + " " + S + "</font></b></td>"
      << "</tr>"
      << "<tr>"
      << "<td><b><font size=\"2\">" + e(wbtext::Received) + " " + A + "</font></b></td>"
      << "<td><b><font size=\"2\">" + e(wbtext::Released) + " " + S + "</font></b></td>"
      << "</tr>"
      << "</table>";
    l << "</body>"
      << "</html>";

    // Each line is encoded separately and followed by CR LF, so the page has no trailing text
    // after the last line end.
    QByteArray out;
    for (const QString& line : l) {
        out += cp1251::encode(line);
        out += "\r\n";
    }
    return out;
}

// Builds the page in full before replaceFile touches `path`.
void SaveAsHtml(const QString& path, const WaybillPageValues& page) { replaceFile(path, waybillHtml(page)); }

} // namespace torgal
