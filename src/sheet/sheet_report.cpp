/*
 * Turns the stock sheet into its outside forms and back: a snapshot that printing reads
 * (SetReport), a fixed-record report file, and an HTML page. Writing builds the whole byte image
 * in memory before any device or file sees it, so a cell that is not a number stops the save with
 * nothing written; SaveReport and SaveAsHtml hand that image to replaceFile. Reading goes the
 * other way through readSheetReport, which checks each record while collecting texts in local
 * lists and only then rewrites the snapshot's grid, header and totals.
 */
#include "sheet/sheet_report.h"

#include "data/atomic_file.h"
#include "data/codec.h"
#include "data/errors.h"
#include "data/formats.h"
#include "data/html_text.h"
#include "print/print_params.h"
#include "sheet/sheet_table.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace torgal {

using namespace sheetreport;
using namespace Qt::StringLiterals;

SheetReportHeader sheetReportHeader(const PrintParams& params, const QString& baseName) {
    return {params.dateText(), params.day, baseName, params.seller};
}

void SetReport(TReportRead1& report, const StringGrid& sheet, const SheetReportHeader& header,
               const SheetTotals& totals) {
    // A copy shares the rows' texts with the sheet until either changes them, so a 10,000-row
    // snapshot costs no string copies.
    report.grid = sheet;
    // Row 0 of the copy is emptied because the snapshot keeps its heading row blank; the product
    // rows keep the sheet's texts as they are.
    report.grid.setRowTexts(0, {});
    report.header = header;
    report.totals = totals;
}

namespace {

// ---------------------------------------------------------------- report file records

struct Record {
    char bytes[kRecordSize];

    // Zeroed at construction so the bytes a record leaves unused (text past its length, numbers
    // never set) go into the file as zeros.
    Record() { std::memset(bytes, 0, sizeof bytes); }

    void setText(const QString& text) {
        // At most kTextSize characters are taken; the length byte holds the size of the encoded
        // bytes, which follow from offset 1.
        const QByteArray encoded = cp1251::encode(QStringView(text).left(kTextSize));
        bytes[0] = static_cast<char>(encoded.size());
        std::memcpy(bytes + 1, encoded.constData(), static_cast<size_t>(encoded.size()));
    }
    // Number k sits at offset kNumbersAt + 8k: V0 at 51, V14 at 51 + 112 = 163, ending exactly at
    // byte 171.
    void setNumber(int k, double value) { qToLittleEndian(value, bytes + kNumbersAt + 8 * k); }
    // Read as unsigned so a length byte above 127 does not turn negative; readSheetReport rejects
    // lengths above kTextSize before text() uses one.
    int textLength() const { return static_cast<unsigned char>(bytes[0]); }
    QString text() const { return cp1251::decode(QByteArrayView(bytes + 1, textLength())); }
    double number(int k) const { return qFromLittleEndian<double>(bytes + kNumbersAt + 8 * k); }
};

QString cellName(int col, int row) { return QStringLiteral("строка %1, столбец %2").arg(row).arg(col); }

void appendRecord(QByteArray& out, const Record& r) { out.append(r.bytes, kRecordSize); }

QString nativeName(const QString& path) { return QDir::toNativeSeparators(path); }

[[noreturn]] void brokenFile(const QString& name, const QString& why) {
    throw FileError(QStringLiteral("Файл отчета %1 поврежден: %2").arg(nativeName(name), why));
}

} // namespace

QByteArray sheetReportBytes(const SheetReportHeader& header, const StringGrid& sheet, const SheetTotals& totals) {
    const int rows = sheet.rowCount();
    QByteArray out;
    // The row count includes the heading row, so the file holds 4 header records, rows - 1
    // products and 5 totals, rows + 8 in all: for a heading and two products, 11 records, 1881
    // bytes.
    out.reserve((rows + 8) * kRecordSize);

    Record first;
    first.setText(header.date);
    first.setNumber(0, rows);
    appendRecord(out, first);
    for (const QString* text : {&header.seller, &header.day, &header.baseName}) {
        Record r;
        r.setText(*text);
        appendRecord(out, r);
    }
    // Columns up to 14 are stored as numbers and column 0, the name, as the text; with fewer grid
    // columns the remaining numbers stay zero.
    const int numbered = std::min(sheet.colCount() - 1, kNumbers - 1);
    for (int row = 1; row < rows; ++row) {
        Record r;
        r.setText(sheet.cell(sheet::ColName, row));
        for (int col = 1; col <= numbered; ++col) {
            long double v = 0;
            // One cell that does not parse throws before the bytes are returned, so neither
            // writeSheetReport nor SaveReport writes part of a file.
            if (!fmt::tryToNumber(sheet.cell(col, row), v))
                throw ConversionError(QStringLiteral("В таблице учета не число: \"%1\" (%2)")
                                          .arg(sheet.cell(col, row), cellName(col, row)));
            r.setNumber(col, static_cast<double>(v));
        }
        appendRecord(out, r);
    }
    // Totals are stored as their shown texts in this order, and readSheetReport reads them back in
    // the same order; the HTML page shows them in column order instead.
    for (const QString* total :
         {&totals.opening, &totals.incoming, &totals.sold, &totals.remainder, &totals.outgoing}) {
        Record r;
        r.setText(*total);
        appendRecord(out, r);
    }
    return out;
}

void writeSheetReport(QIODevice& out, const SheetReportHeader& header, const StringGrid& sheet,
                      const SheetTotals& totals, const QString& name) {
    const QByteArray bytes = sheetReportBytes(header, sheet, totals);
    // A write that takes fewer bytes than the image raises FileError with the device's own error
    // text.
    if (out.write(bytes) != bytes.size())
        throw FileError(
            QStringLiteral("Не удалось записать файл отчета %1: %2").arg(nativeName(name), out.errorString()));
}

void SaveReport(const QString& path, const SheetReportHeader& header, const StringGrid& sheet,
                const SheetTotals& totals) {
    replaceFile(path, sheetReportBytes(header, sheet, totals), FileKind::Other);
}

void readSheetReport(QIODevice& in, TReportRead1& report, const QString& name) {
    // Each record must arrive whole with a text length within kTextSize; a read error, a short
    // record or a longer length throws before the record is used, and `what` names the expected
    // record in the message.
    auto next = [&](Record& r, const char* what) {
        const qint64 got = in.read(r.bytes, kRecordSize);
        if (got < 0)
            throw FileError(
                QStringLiteral("Не удалось прочитать файл отчета %1: %2").arg(nativeName(name), in.errorString()));
        if (got < kRecordSize)
            brokenFile(name, QStringLiteral("файл короче, чем обещает его первая запись (нет записи: %1)")
                                 .arg(QString::fromUtf8(what)));
        if (r.textLength() > kTextSize)
            brokenFile(name, QStringLiteral("длина текста %1 больше %2").arg(r.textLength()).arg(kTextSize));
    };

    Record r;
    next(r, "дата отчета");
    const double count = r.number(0);
    // The row count includes the heading row; anything but a whole number of rows that the
    // file can hold is not a report file of ours.
    if (!std::isfinite(count) || count < 1 || count > kMaxSheetRows)
        brokenFile(name, QStringLiteral("неверное число строк"));
    // Half-even rounding turns the checked count into rows, e.g. 3.0 gives 3 rows: the heading and
    // two products. After the first record, rows + 7 records must then remain (3 header, rows - 1
    // products, 5 totals), for 3 rows 10 × 171 = 1710 bytes; a sequential device has no size to
    // compare, so only the per-record checks apply to it.
    const int rows = static_cast<int>(fmt::roundHalfEven(count));
    // Checked before anything is read further, so a damaged count never makes a huge snapshot.
    if (!in.isSequential() && in.size() - in.pos() < qint64(rows + 7) * kRecordSize)
        brokenFile(name, QStringLiteral("файл короче, чем обещает его первая запись (%1 строк)").arg(rows - 1));

    SheetReportHeader header;
    header.date = r.text();
    next(r, "продавец");
    header.seller = r.text();
    next(r, "день");
    header.day = r.text();
    next(r, "база");
    header.baseName = r.text();

    // Used only to reserve each row's list; each row read holds exactly kNumbers texts.
    const int cols = std::max(report.grid.colCount(), kNumbers);
    QList<QStringList> products;
    products.reserve(rows - 1);
    for (int row = 1; row < rows; ++row) {
        next(r, "товар");
        QStringList texts;
        texts.reserve(cols);
        texts << r.text();
        // Numbers become texts again: the quantity columns in general format, the others as money,
        // so the snapshot holds formatted texts rather than the sheet's own.
        for (int col = 1; col < kNumbers; ++col) {
            const long double v = r.number(col);
            const bool quantity = col == sheet::ColOpeningQty || col == sheet::ColIncomingQty ||
                                  col == sheet::ColOutgoingQty || col == sheet::ColSoldQty ||
                                  col == sheet::ColRemainderQty;
            texts << (quantity ? fmt::general(v) : fmt::money(v));
        }
        products << texts;
    }
    SheetTotals totals;
    for (QString* total : {&totals.opening, &totals.incoming, &totals.sold, &totals.remainder, &totals.outgoing}) {
        next(r, "итог");
        *total = r.text();
    }

    // Only a whole file reaches the snapshot.
    StringGrid& grid = report.grid;
    grid.beginUpdate();
    // Widened so a row's 15 texts fit, never narrowed, so wider grids keep their other columns and
    // their widths.
    if (grid.colCount() < kNumbers)
        grid.setColCount(kNumbers);
    // The snapshot takes the file's row count, dropping rows of an earlier snapshot beyond it.
    grid.setRowCount(rows);
    grid.setRowTexts(0, {});
    for (int row = 1; row < rows; ++row)
        grid.setRowTexts(row, products[row - 1]);
    grid.endUpdate();
    report.header = header;
    report.totals = totals;
}

void OpenReport(const QString& path, TReportRead1& report) {
    QFile f(path);
    // A failed open raises FileError with the file's error text; nothing is read and the snapshot
    // stays as it was.
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Не удалось открыть файл отчета %1: %2").arg(nativeName(path), f.errorString()));
    readSheetReport(f, report, path);
}

// ---------------------------------------------------------------- HTML page

QByteArray sheetHtml(const SheetReportHeader& header, const StringGrid& sheet, const SheetTotals& totals) {
    QString page;
    page.reserve(600 + sheet.rowCount() * 700);
    auto line = [&](const QString& text) {
        page += text;
        page += u"\r\n";
    };
    auto lines = [&](std::initializer_list<const char16_t*> texts) {
        for (const char16_t* t : texts)
            line(QString::fromUtf16(t));
    };
    const auto e = htmlEscaped;

    lines({u"<html>", u"<head>"});
    line(htmlCharsetLine());
    lines({u"<title>Отчет по торгалю</title>", u"</head>", u"<body>", u"<table width=\"100%\">"});
    line(u"<tr>"_s);
    line(u"<td><b><font size=\"2\">"_s + e(header.baseName) + u"</font></b></td>"_s);
    line(u"</tr>"_s);
    line(u"<tr>"_s);
    line(u"<td><b><font size=\"2\">Отчет за "_s + e(header.date) + u", "_s + e(header.day) + u"</font></b></td>"_s);
    line(u"<td><b><p align=\"right\"><font size=\"2\">По торгалю: "_s + e(header.seller) + u"</font></p></b></td>"_s);
    lines({u"</tr>", u"</table>"});

    // The heading spans two rows: the number, name and price cells cover both, and each of the
    // five groups spans a quantity and a sum cell below it, so the table is 13 columns wide.
    lines({u"<table border=\"1\" width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">", u"<tr>",
           u"<td width=\"20\" rowspan=\"2\" height=\"15\"><b><font size=\"1\"><center>№ п/п</center></font></b></td>",
           u"<td width=\"200\" rowspan=\"2\" height=\"30\" nowrap><b><font "
           u"size=\"1\"><center>Наименование</center></font></b></td>"});
    auto group = [&](const char16_t* title) {
        line(u"<td width=\"90\" colspan=\"2\" height=\"15\"><b><font size=\"1\"><center>"_s +
             QString::fromUtf16(title) + u"</center></font></b></td>"_s);
    };
    group(u"На начало дня");
    line(u"<td width=\"40\" rowspan=\"2\" height=\"30\"><b><font size=\"1\"><center>Цена</center></font></b></td>"_s);
    for (const char16_t* title : {u"Приход", u"Расход", u"Реализация", u"Остаток"})
        group(title);
    line(u"</tr>"_s);

    line(u"<tr>"_s);
    const QString qty = u"<td width=\"25\" height=\"15\"><font size=\"1\"><center>кол.</center></font></td>"_s;
    for (int i = 0; i < 4; ++i) {
        line(qty);
        line(u"<td width=\"65\" height=\"15\"><font size=\"1\"><center>сумма</center></font></td>"_s);
    }
    // The fifth quantity and sum pair, the remainder's, follows the loop.
    line(qty);
    line(u"<td width=\"65\"height=\"15\"><font size=\"1\"><center>сумма</center></font></td>"_s);
    line(u"</tr>"_s);

    // Each product row gives its number, its name and columns 1 .. 11, 13 cells matching the
    // heading; the code and the two posted columns are not shown.
    for (int row = 1; row < sheet.rowCount(); ++row) {
        line(u"<tr>"_s);
        line(u"<td width=\"20\" height=\"15\"><font size=\"1\">"_s + QString::number(row) + u"</font></td>"_s);
        line(u"<td><font size=\"1\">"_s + e(sheet.cell(sheet::ColName, row)) + u"</font></td>"_s);
        for (int col = 1; col <= 11; ++col)
            line(u"<td><p align=\"right\"><font size=\"1\">"_s + e(sheet.cell(col, row)) + u"</font></p></td>"_s);
        line(u"</tr>"_s);
    }

    line(u"<tr>"_s);
    line(u"<td width=\"20\" height=\"15\"><b><font size=\"1\">-</font></b></td>"_s);
    line(u"<td><b><p align=\"left\"><font size=\"1\">Итого:</font></p></b></td>"_s);
    // Each total spans its group's two columns; with the two leading cells and the dash under the
    // price, the totals row also has 13 cells, in column order: opening, incoming, outgoing, sold,
    // remainder.
    auto total = [&](const QString& text) {
        line(u"<td colspan=\"2\" ><b><p align=\"right\"><font size=\"1\">"_s + e(text) + u"</font></p></b></td>"_s);
    };
    total(totals.opening);
    line(u"<td rowspan=\"2\" ><b><p align=\"right\"><font size=\"1\">-</font></p></b></td>"_s);
    total(totals.incoming);
    total(totals.outgoing);
    total(totals.sold);
    total(totals.remainder);
    line(u"</tr>"_s);
    lines({u"</table>", u"</body>", u"</html>"});
    return cp1251::encode(page);
}

void SaveAsHtml(const QString& path, const SheetReportHeader& header, const StringGrid& sheet,
                const SheetTotals& totals) {
    replaceFile(path, sheetHtml(header, sheet, totals), FileKind::Other);
}

} // namespace torgal
