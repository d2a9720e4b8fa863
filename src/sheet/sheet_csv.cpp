/*
 * Builds semicolon-separated UTF-8 pages from the stock sheet grid and writes them with
 * replaceFile. text always quotes and guards starts that look like formulas, field leaves plain
 * numeric text bare, line joins fields and document adds the byte-order mark and the CR LF ends.
 * SheetCsv puts together the header lines, the heading, one line per product row and the totals
 * line.
 */
#include "sheet/sheet_csv.h"

#include "data/atomic_file.h"
#include "data/decimal.h"
#include "sheet/sheet_link.h"

#include <algorithm>

namespace torgal::csv {

QString text(const QString& value) {
    QString quoted = value;
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    // For example, "=A1" becomes "'=A1" inside its quotes. A lone "-" is left as it is, so the
    // totals row's marks stay a plain dash.
    if (!value.isEmpty() && kFormulaStarts.contains(value[0]) && value != QLatin1String("-"))
        quoted.prepend(QLatin1Char('\''));
    // Doubling the quotes keeps a quote inside the text: a"b is written as "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString field(const QString& value) {
    long double number = 0;
    const QString trimmed = value.trimmed();
    // Only plain numbers stand bare: an exponent or a blank would make a spreadsheet guess.
    const bool plain = !trimmed.isEmpty() && trimmed == value && std::all_of(value.begin(), value.end(), [](QChar c) {
        return c.isDigit() || c == QLatin1Char(',') || c == QLatin1Char('-');
    });
    return plain && fmt::tryToNumber(value, number) ? value : text(value);
}

QString line(const QStringList& fields) { return fields.join(QLatin1Char(';')); }

QByteArray document(const QStringList& lines) {
    // The byte-order mark opens the file, before the first line.
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString& l : lines) {
        bytes += l.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

void save(const QString& path, const QByteArray& bytes) { replaceFile(path, bytes, FileKind::Other); }

} // namespace torgal::csv

namespace torgal {

QByteArray SheetCsv(const StringGrid& grid, const SheetTotals& totals, const SheetPageHeader& header) {
    using csv::field;
    using csv::text;
    QStringList lines;
    lines << csv::line({text(header.baseName)});
    lines << csv::line({text(QStringLiteral("Отчет за ") + header.date + QStringLiteral(", ") + header.day),
                        text(QStringLiteral("По торгалю: ") + header.seller)});
    lines << csv::line({text(QStringLiteral("№ п/п")), text(QStringLiteral("Наименование")),
                        text(QStringLiteral("На начало дня, кол.")), text(QStringLiteral("На начало дня, сумма")),
                        text(QStringLiteral("Цена")), text(QStringLiteral("Приход, кол.")),
                        text(QStringLiteral("Приход, сумма")), text(QStringLiteral("Расход, кол.")),
                        text(QStringLiteral("Расход, сумма")), text(QStringLiteral("Реализация, кол.")),
                        text(QStringLiteral("Реализация, сумма")), text(QStringLiteral("Остаток, кол.")),
                        text(QStringLiteral("Остаток, сумма"))});
    // The HTML page's order: the outgoing pair right after the incoming pair.
    static constexpr int kColumns[] = {sheetcol::OpeningQty,   sheetcol::OpeningSum,  sheetcol::Price,
                                       sheetcol::IncomingQty,  sheetcol::IncomingSum, sheetcol::OutgoingQty,
                                       sheetcol::OutgoingSum,  sheetcol::SoldQty,     sheetcol::SoldSum,
                                       sheetcol::RemainderQty, sheetcol::RemainderSum};
    // k is the product number shown in the first column; it starts at 1 with grid row 1.
    for (int row = 1, k = 1; row < grid.rowCount(); ++row, ++k) { // row 0 is the heading
        QStringList fields{QString::number(k), text(grid.cell(sheetcol::Name, row))};
        for (int col : kColumns)
            fields << field(grid.cell(col, row));
        lines << csv::line(fields);
    }
    // Thirteen fields under the thirteen headings. Each total sits in the sum column of its pair,
    // the quantity columns stay empty, and "-" marks the number and price columns.
    lines << csv::line({text(QStringLiteral("-")), text(QStringLiteral("Итого:")), QString(), field(totals.opening),
                        text(QStringLiteral("-")), QString(), field(totals.incoming), QString(), field(totals.outgoing),
                        QString(), field(totals.sold), QString(), field(totals.remainder)});
    return csv::document(lines);
}

void SaveSheetCsv(const QString& path, const StringGrid& grid, const SheetTotals& totals,
                  const SheetPageHeader& header) {
    csv::save(path, SheetCsv(grid, totals, header));
}

} // namespace torgal
