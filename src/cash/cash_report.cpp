/*
 * Keeps, stores, reloads and renders the cash report. SetReport copies the window's figures, each
 * cut to the slot length, and its two grids into a TReadReportCash snapshot. CashReportBytes lays
 * that snapshot out as fixed-size records of six length-prefixed cp1251 fields: four header
 * records (date, paid-out row count and variant flag; seller and debt row count; day; base name),
 * four figure records, then one record per paid-out row and one per debt row. ReadCashReport reads
 * the same layout back, checking every length and count before it replaces the snapshot. CashHtml
 * builds the printable page straight from the live input.
 */
#include "cash/cash_report.h"

#include "data/html_text.h"

#include "cash/debts.h"
#include "data/atomic_file.h"
#include "data/codec.h"
#include "data/decimal.h"
#include "data/errors.h"

#include <QFile>
#include <QIODevice>

#include <cstring>

namespace torgal {

namespace {

// Place of one field in a record: the offset of its length byte, and the most characters the field
// holds right after it.
struct FieldPos {
    int offset;
    int max;
};
// Each field takes one length byte plus its maximum, and the next field starts right behind it: 0
// + 1 + 50 = 51, 51 + 1 + 50 = 102, 102 + 1 + 10 = 113, and so on up to 175 + 1 + 10 = 186 bytes
// in use.
constexpr FieldPos kFields[6] = {{0, 50}, {51, 50}, {102, 10}, {113, 10}, {124, 50}, {175, 10}};

// Which figure each field of records 5 to 8 holds (-1: not set, the previous record's bytes stay).
constexpr int kFigureRecords[4][6] = {
    {cashslot::Takings, cashslot::PaidOutTotal, cashslot::HandOver, cashslot::BottleCount, cashslot::BottlePrice,
     cashslot::BottleSum},
    {cashslot::SalaryPercent, cashslot::PolymerShould, cashslot::PackShould, cashslot::PolymerStart,
     cashslot::PackStart, cashslot::BottlesStart},
    {cashslot::PolymerEnd, cashslot::PackEnd, cashslot::PaidOutListTotal, cashslot::Repayments, cashslot::NewDebts, -1},
    {cashslot::PolymerIn, cashslot::PolymerOut, cashslot::PackIn, cashslot::PackOut, cashslot::BottlesOut,
     cashslot::BottlesEnd},
};

// A record has six fields, so only the first six debt columns are stored; ReadCashReport fills the
// same six.
constexpr int kDebtColumnsStored = 6;

// Sets field `f` (0-based) of the record buffer: the length byte and the characters, cut to the
// field; the bytes behind the new length keep whatever the buffer held.
void putField(char* record, int f, const QString& text) {
    // The cut counts encoded bytes, so the length byte is a byte count; the largest max, 50,
    // always fits in the one byte.
    const QByteArray bytes = cp1251::encode(text).left(kFields[f].max);
    record[kFields[f].offset] = static_cast<char>(bytes.size());
    std::memcpy(record + kFields[f].offset + 1, bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Slot texts are held to kCashSlotLength characters; a field with a smaller max cuts them further
// when written.
QString cut(const QString& text) { return text.left(kCashSlotLength); }

} // namespace

TReadReportCash::TReadReportCash() : paidOut(paidcol::Count, 2, 0, 1), debts(debtcol::Count, 2, 0, 1) {
    // The shapes of the cash window's grids, so a report opened before any SetReport draws its
    // columns as wide as the window's.
    ShapePaidOutGrid(paidOut);
    ShapeDebtGrid(debts);
    // The heading rows are emptied, just as SetReport empties them in its copies.
    paidOut.setRowTexts(0, {});
    debts.setRowTexts(0, {});
}

// Fills the snapshot from the live input. The variant is left as it was, since only a file read
// sets it.
void SetReport(TReadReportCash& report, const CashReportInput& input) {
    const CashFigures& f = *input.figures;
    report.date = input.params.dateText();
    report.day = input.params.day;
    report.baseName = input.baseName;
    // values[i] goes into slot i, so this list must follow the cashslot order. The seller comes
    // from the print parameters; every other text is a figure as shown.
    const QString values[cashslot::Count] = {
        input.params.seller, f.takings,          f.paidOutTotal,  f.handOver,     f.bottleCount,
        f.bottlePrice,       f.bottleSum,        f.salaryPercent, f.salarySum,    f.polymerShould,
        f.packShould,        f.polymerStart,     f.packStart,     f.bottlesStart, f.polymerEnd,
        f.packEnd,           f.paidOutListTotal, f.repayments,    f.newDebts,     f.polymerIn,
        f.polymerOut,        f.packIn,           f.packOut,       f.bottlesOut,   f.bottlesEnd,
    };
    for (int i = 0; i < cashslot::Count; ++i)
        report.slotTexts[static_cast<size_t>(i)] = cut(values[i]);

    // The copies take the grids' shapes and data rows; their heading rows stay empty.
    report.paidOut = *input.paidOut;
    report.paidOut.setRowTexts(0, {});
    report.debts = *input.debts;
    report.debts.setRowTexts(0, {});
}

QByteArray CashReportBytes(const TReadReportCash& report, bool variant) {
    // Row counts include the heading row, which is never stored. An empty grid counts as 1, so the
    // file always states at least one row, the minimum ReadCashReport accepts.
    const int paidRows = std::max(1, report.paidOut.rowCount());
    const int debtRows = std::max(1, report.debts.rowCount());
    // Example: a paid-out grid of 4 rows (heading + 3) and a debt grid of 1 row give 8 + 3 + 0 =
    // 11 records.
    const int records = kCashFixedRecords + (paidRows - 1) + (debtRows - 1);
    QByteArray out;
    out.reserve(records * kCashRecordSize);
    // One buffer serves every record and is never cleared between them. A field not set for a
    // record repeats the previous record's bytes, and bytes past a shorter text keep older
    // characters. Zero-initialising it gives the first record no stray bytes.
    char rec[kCashRecordSize] = {};
    auto addRecord = [&] { out.append(rec, kCashRecordSize); };
    const auto& s = report.slotTexts;

    putField(rec, 0, report.date);
    putField(rec, 1, QString::number(paidRows));
    // The flag records whether the report was saved with the debt notebook; ReadCashReport takes
    // it only when it is exactly "1" or "0".
    putField(rec, 2, variant ? QStringLiteral("1") : QStringLiteral("0"));
    // The last three fields of the first record are emptied; the next three records set fewer
    // fields and carry the rest over.
    putField(rec, 3, {});
    putField(rec, 4, {});
    putField(rec, 5, {});
    addRecord();
    putField(rec, 0, s[cashslot::Seller]);
    putField(rec, 1, QString::number(debtRows));
    addRecord();
    putField(rec, 0, report.day);
    addRecord();
    putField(rec, 0, report.baseName);
    addRecord();
    // These are the fifth to eighth records. The reader maps them back through the same table, so
    // that table alone decides the figure layout on both sides.
    for (const auto& fields : kFigureRecords) {
        for (int f = 0; f < 6; ++f)
            if (fields[f] >= 0)
                putField(rec, f, s[static_cast<size_t>(fields[f])]);
        addRecord();
    }
    // Only data rows are stored, from row 1 on. Each paid-out record sets two fields; its other
    // four carry over from the record before and are never read back.
    for (int r = 1; r < paidRows; ++r) {
        putField(rec, 0, report.paidOut.cell(paidcol::Amount, r));
        putField(rec, 1, report.paidOut.cell(paidcol::Note, r));
        addRecord();
    }
    // Debt rows come after all paid-out rows, the order in which ReadCashReport counts them off.
    for (int r = 1; r < debtRows; ++r) {
        for (int c = 0; c < kDebtColumnsStored; ++c)
            putField(rec, c, report.debts.cell(c, r));
        addRecord();
    }
    return out;
}

void WriteCashReport(QIODevice& device, const TReadReportCash& report, bool variant, const QString& name) {
    const QByteArray bytes = CashReportBytes(report, variant);
    // A partial write counts as failure, not only a negative return.
    if (device.write(bytes) != bytes.size())
        throw FileError(QStringLiteral("Не удалось записать отчет по кассе %1: %2").arg(name, device.errorString()));
}

// Builds a fresh snapshot of the live input rather than using the window's snapshot, so the file
// holds what the window shows at this moment.
void SaveReport(const QString& path, const CashReportInput& input, bool variant) {
    TReadReportCash report;
    SetReport(report, input);
    replaceFile(path, CashReportBytes(report, variant), FileKind::Other);
}

// Reads a report written by CashReportBytes. The work goes on a copy, so after any thrown
// FileError `report` is left as it was.
void ReadCashReport(QIODevice& device, TReadReportCash& report, const QString& name) {
    auto broken = [&](const QString& why) {
        return FileError(QStringLiteral("Файл отчета по кассе %1 поврежден: %2").arg(name, why));
    };
    // Loops because a read may return fewer bytes than asked. It stops early at the end of the
    // data and returns only what came; the caller checks the size.
    auto readRecords = [&](qint64 count) {
        QByteArray bytes(count * kCashRecordSize, Qt::Uninitialized);
        qint64 got = 0;
        while (got < bytes.size()) {
            const qint64 n = device.read(bytes.data() + got, bytes.size() - got);
            if (n < 0)
                throw FileError(
                    QStringLiteral("Не удалось прочитать отчет по кассе %1: %2").arg(name, device.errorString()));
            if (n == 0)
                break;
            got += n;
        }
        bytes.truncate(got);
        return bytes;
    };
    // The eight fixed records first: the row counts in them say how much more to read, and only
    // that is read (after checking that the file holds it). Bytes after the last record are ignored.
    QByteArray data = readRecords(kCashFixedRecords);
    if (data.size() < qint64(kCashFixedRecords) * kCashRecordSize)
        throw broken(QStringLiteral("в нем %1 записей, а нужно не меньше %2")
                         .arg(data.size() / kCashRecordSize)
                         .arg(kCashFixedRecords));
    // What the file can hold at most, for the counts: a list longer than any day's is no report.
    const qint64 left = device.isSequential() ? qint64(kMaxCashRows) * 2 * kCashRecordSize
                                              : std::max<qint64>(device.size() - device.pos(), 0);
    // This is the upper bound for each row count: the fixed records plus the whole records still
    // in the file, capped at kMaxCashRows. Example: 5 whole records left give 8 + 5 = 13, so a
    // count of 14 fails even when kMaxCashRows is larger.
    const qint64 available = std::min<qint64>(kCashFixedRecords + left / kCashRecordSize, kMaxCashRows);

    auto field = [&](int record, int f) {
        const char* p = data.constData() + record * kCashRecordSize + kFields[f].offset;
        // The length byte is read unsigned (0 to 255). A length beyond the field's max marks the
        // record broken rather than being cut.
        const int len = static_cast<unsigned char>(p[0]);
        if (len > kFields[f].max)
            throw broken(QStringLiteral("в записи %1 поле %2 длиннее %3 символов")
                             .arg(record + 1)
                             .arg(f + 1)
                             .arg(kFields[f].max));
        return cp1251::decode(QByteArrayView(p + 1, len));
    };
    auto count = [&](int record) {
        const QString text = field(record, 1);
        qint64 n = 0;
        // The count must be a whole number from 1 (the heading row only) up to available; a text
        // that is no integer fails as well.
        if (!fmt::tryToInteger(text, n) || n < 1 || n > available)
            throw broken(QStringLiteral("число строк \"%1\" в записи %2 не годится").arg(text).arg(record + 1));
        return static_cast<int>(n);
    };

    // Every check below can still throw; only the final move changes `report`.
    TReadReportCash r = report;
    r.date = field(0, 0);
    const int paidRows = count(0);
    const QString flag = field(0, 2);
    // Any flag other than exactly "1" or "0" keeps the variant the snapshot had before.
    if (flag == u"1")
        r.variant = true;
    else if (flag == u"0")
        r.variant = false;
    r.slotTexts[cashslot::Seller] = field(1, 0);
    const int debtRows = count(1);
    r.day = field(2, 0);
    r.baseName = field(3, 0);
    // Each count adds its rows minus the heading row. The two counts can each pass their own bound
    // yet together need more than the file has, hence this second check before the read.
    const qint64 needed = qint64(kCashFixedRecords) + (paidRows - 1) + (debtRows - 1);
    if (needed > kCashFixedRecords + left / kCashRecordSize)
        throw broken(QStringLiteral("в нем %1 записей, а по числу строк нужно %2")
                         .arg(kCashFixedRecords + left / kCashRecordSize)
                         .arg(needed));
    data += readRecords(needed - kCashFixedRecords);
    // The data can still end early, since a sequential device's bound is only an estimate.
    if (data.size() < needed * kCashRecordSize)
        throw broken(QStringLiteral("в нем %1 записей, а по числу строк нужно %2")
                         .arg(data.size() / kCashRecordSize)
                         .arg(needed));
    for (int rec = 0; rec < 4; ++rec)
        for (int f = 0; f < 6; ++f)
            if (kFigureRecords[rec][f] >= 0)
                r.slotTexts[static_cast<size_t>(kFigureRecords[rec][f])] = field(4 + rec, f);
    // The salary sum is not among the stored figures, so it is emptied instead of keeping the
    // previous snapshot's text.
    r.slotTexts[cashslot::SalarySum].clear();

    // Only the row counts come from the file; the grids keep the column counts of the snapshot
    // before.
    r.paidOut.setRowCount(paidRows);
    r.debts.setRowCount(debtRows);
    r.paidOut.clear();
    r.debts.clear();
    // Data records start after the eight fixed ones. `rec` runs on from the paid-out rows into the
    // debt rows, in the order CashReportBytes wrote them.
    int rec = kCashFixedRecords;
    for (int row = 1; row < paidRows; ++row, ++rec) {
        r.paidOut.setCell(paidcol::Amount, row, field(rec, 0));
        r.paidOut.setCell(paidcol::Note, row, field(rec, 1));
    }
    for (int row = 1; row < debtRows; ++row, ++rec)
        for (int c = 0; c < kDebtColumnsStored; ++c)
            r.debts.setCell(c, row, field(rec, c));
    report = std::move(r);
}

// A file that cannot be opened throws FileError with the device's message, and the snapshot stays
// untouched.
void OpenReport(const QString& path, TReadReportCash& report) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Не удалось открыть отчет по кассе %1: %2").arg(path, file.errorString()));
    ReadCashReport(file, report, path);
}

// ---------------------------------------------------------------- HTML

namespace {

QString escaped(const QString& text) { return htmlEscaped(text); }

// True only for a text that holds a number other than zero: "0,00", an empty text and a text with
// no number all give false.
bool nonZero(const QString& text) {
    long double v = 0;
    return fmt::tryToNumber(text, v) && v != 0;
}

// Collects the page line by line, ending each line with CR LF, and encodes the whole text to
// cp1251 only in bytes().
class HtmlLines {
public:
    HtmlLines& operator<<(const QString& line) {
        text_ += line;
        text_ += QLatin1String("\r\n");
        return *this;
    }
    HtmlLines& operator<<(const char* line) { return *this << QString::fromUtf8(line); }
    // A line with a value between two pieces.
    HtmlLines& put(const char* before, const QString& value, const char* after) {
        // Only the value is escaped; the two pieces are markup and go in as written.
        return *this << QString::fromUtf8(before) + escaped(value) + QString::fromUtf8(after);
    }
    QByteArray bytes() const { return cp1251::encode(text_); }

private:
    QString text_;
};

} // namespace

// True when debts were given or repaid today; it decides whether CashHtml prints the debt
// notebook.
bool DebtsMovedToday(const CashFigures& figures) { return nonZero(figures.newDebts) || nonZero(figures.repayments); }

// Builds the page from the live input, not from a snapshot, so no text is cut to a slot or field
// length. The page has a header with base, date, day and seller, the figures in a two-cell table,
// the paid-out list, and the debt notebook only when DebtsMovedToday holds.
QByteArray CashHtml(const CashReportInput& input) {
    const CashFigures& f = *input.figures;
    const StringGrid& paid = *input.paidOut;
    const StringGrid& debts = *input.debts;
    HtmlLines h;
    h << "<html>"
      << "<head>" << htmlCharsetLine() << "<title>Отчет по кассе</title>"
      << "</head>"
      << "<body>";
    h << "<table width=\"100%\">"
      << "<tr>";
    h.put("<td><b><font size=\"2\">", input.baseName, "</font></b></td>");
    h << "</tr>"
      << "<tr>";
    h.put("<td><b><font size=\"2\">Касса за ", input.params.dateText() + QStringLiteral(", ") + input.params.day,
          "</font></b></td>");
    h.put("<td><b><p align=\"right\"><font size=\"2\">По торгалю: ", input.params.seller, "</font></p></b></td>");
    h << "</tr>"
      << "</table>";

    // Figures: the left cell.
    h << "<table border=\"1\" width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">"
      << "<tr>"
      << "<td width=\"50%\">"
      << "<table border=\"0\" width=\"100%\" cellspacing=\"5\" cellpadding=\"0\">";
    // Writes one figure row: the caption cell, then the value between `before` and `after`. With
    // no value, `before` alone is a complete empty cell and `after` goes unused, which gives a
    // heading or spacer row.
    auto row = [&](const char* caption, const char* before, const QString* value, const char* after) {
        h << "<tr>" << caption;
        if (value)
            h.put(before, *value, after);
        else
            h << before;
        h << "</tr>";
    };
    const char* small = "<td ><p align=\"right\"><font size=\"3\">";
    const char* smallEnd = "</font></p></td>";
    row("<td width=\"30%\" ><br><u><b><p style=\"text-indent: 20\"><font size=\"3\">Выручка</font></p></b></u></td>",
        "<td width=\"16%\" ><br><b><p align=\"right\"><font size=\"2\">", &f.takings, "</font></p></b></td>");
    row("<td width=\"30%\" ><u><b><p style=\"text-indent: 20\"><font size=\"3\">Выдано из "
        "кассы</font></p></b></u></td>",
        "<td width=\"16%\" ><b><p align=\"right\"><font size=\"2\">", &f.paidOutTotal, "</font></p></b></td>");
    row("<td width=\"30%\" ><b><p style=\"text-indent: 20\"><font size=\"3\">Посуда</font></p></b></td>",
        "<td width=\"16%\" ><b><p align=\"right\"><font size=\"2\"></font></p></b></td>", nullptr, "");
    row("<td ><p style=\"text-indent: 50\"><font size=\"3\">Количество:</font></p></td>", small, &f.bottleCount,
        smallEnd);
    row("<td ><p style=\"text-indent: 50\"><font size=\"3\">Цена:</font></p></td>", small, &f.bottlePrice, smallEnd);
    row("<td ><p style=\"text-indent: 50\"><font size=\"3\">Сумма:</font></p></td>", small, &f.bottleSum, smallEnd);
    row("<td ><b><p style=\"text-indent: 20\"><font size=\"3\">Зарплата</font></p></b></td>",
        "<td ><b><p align=\"right\"><font size=\"2\"></font></p></b></td>", nullptr, "");
    row("<td ><p style=\"text-indent: 50\"><font size=\"3\">Процент от выручки:</font></p></td>", small,
        &f.salaryPercent, smallEnd);
    row("<td ><p style=\"text-indent: 50\"><font size=\"3\">Сумма:</font></p></td>", small, &f.salarySum, smallEnd);
    row("<td  ><br><u><b><p style=\"text-indent: 20\"><font size=\"3\">Остаток к сдаче:<br></font></p></b></u></td>",
        "<td  ><br><b><p align=\"right\"><font size=\"3\">", &f.handOver, "<br></font></p></b></td>");
    row("<td  ><u><b><p style=\"text-indent: 20\"><font size=\"3\"><br></font></p></b></u></td>",
        "<td  ><b><p align=\"right\"><font size=\"3\"><br></font></p></b></td>", nullptr, "");
    h << "</table>"
      << "</td>"
      << "<td width=\"60%\">"
      << "<table border=\"0\" width=\"100%\" cellspacing=\"5\" cellpadding=\"0\">";

    // Figures: the right cell, crates and bottles.
    h << "<tr>"
      << "<td width=\"13%\" rowspan=\"2\"><b><font size=\"2\"></font></b></td>"
      << "<td width=\"20%\" colspan=\"2\"><b><font size=\"2\"><center>Ящики</center></font></b></td>"
      << "<td width=\"10%\" rowspan=\"2\"><b><font size=\"2\"><center>Посуда</center></font></b></td>"
      << "</tr>";
    h << "<tr>"
      << "<td width=\"13%\"><font size=\"2\"><center>полимер</center></font></td>"
      << "<td width=\"12%\"><font size=\"2\"><center>пак</center></font></td>"
      << "</tr>";
    const char* wide = "<td width=\"6%\" ><font size=\"3\"><center>";
    const char* cell = "<td ><font size=\"3\"><center>";
    const char* cellEnd = "</center></font></td>";
    // The start-of-day row uses the wider cells; the rows below use plain ones.
    h << "<tr>"
      << "<td width=\"26%\" ><p style=\"text-indent: 10\"><font size=\"3\">На начало дня</font></p></td>";
    h.put(wide, f.polymerStart, cellEnd).put(wide, f.packStart, cellEnd).put(wide, f.bottlesStart, cellEnd);
    h << "</tr>";
    h << "<tr>"
      << "<td ><p style=\"text-indent: 50\"><font size=\"3\"></font></p></td>"
      << "<td ><p align=\"right\"><font size=\"3\"></font></p></td>"
      << "</tr>";
    h << "<tr>"
      << "<td ><p style=\"text-indent: 30\"><font size=\"3\">Приход</font></p></td>";
    h.put(cell, f.polymerIn, cellEnd).put(cell, f.packIn, cellEnd);
    // The incoming row has no bottle figure, so its bottle column is an empty cell.
    h << "<td ><font size=\"3\"><center></center></font></td>"
      << "</tr>";
    h << "<tr>"
      << "<td ><p style=\"text-indent: 30\"><font size=\"3\">Расход</font></p></td>";
    h.put(cell, f.polymerOut, cellEnd).put(cell, f.packOut, cellEnd).put(cell, f.bottlesOut, cellEnd);
    h << "</tr>";
    h << "<tr>"
      << "<td ><b><p style=\"text-indent: 20\"><font size=\"3\"></font></p></b></td>"
      << "<td ><b><p align=\"right\"><font size=\"2\"></font></p></b></td>"
      << "</tr>";
    h << "<tr>"
      << "<td ><p style=\"text-indent: 10\"><font size=\"3\">На конец дня</font></p></td>";
    h.put(cell, f.polymerEnd, cellEnd).put(cell, f.packEnd, cellEnd).put(cell, f.bottlesEnd, cellEnd);
    h << "</tr>";
    h << "<tr>"
      << "<td ><p style=\"text-indent: 10\"><font size=\"3\">Должно остаться</font></p></td>";
    // The should-remain row has no bottle figure and ends after the two crate cells.
    h.put(cell, f.polymerShould, cellEnd).put(cell, f.packShould, cellEnd);
    h << "</tr>";
    h << "</table>"
      << "</td>"
      << "</tr>"
      << "</table>";

    // The paid-out list.
    h << "<table width=\"100%\">"
      << "<tr>"
      << "<td height=\"30\"><b><font size=\"2\"><center>Выдача из кассы</center></font></b></td>"
      << "</tr>"
      << "</table>";
    h << "<table border=\"1\" width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">"
      << "<tr>"
      << "<td width=\"5%\" height=\"30\"><b><font size=\"1\"><center>№ п/п</center></font></b></td>"
      << "<td width=\"15%\" height=\"30\"><b><font size=\"1\"><center>Сумма</center></font></b></td>"
      << "<td width=\"80%\"height=\"30\"><b><font size=\"1\"><center>Примечание</center></font></b></td>"
      << "</tr>";
    // Only data rows are printed, numbered from 1; the heading row 0 is skipped.
    for (int i = 1; i < paid.rowCount(); ++i) {
        h << "<tr>";
        h.put("<td width=\"20\" height=\"15\"><p style=\"text-indent: 10\"><font size=\"1\">", QString::number(i),
              "</font></p></td>");
        h.put("<td><p align=\"right\"><font size=\"1\">", paid.cell(paidcol::Amount, i), "</font></p></td>");
        h.put("<td><p style=\"text-indent: 10\"><font size=\"1\">", paid.cell(paidcol::Note, i), "</font></p></td>");
        h << "</tr>";
    }
    h << "<tr>"
      << "<td width=\"20\" height=\"15\"><b><font size=\"1\">-</font></b></td>"
      << "<td><b><p style=\"text-indent: 10\"><font size=\"1\">Итого:</font></p></b></td>";
    // The total printed is the list total figure as shown, not a sum of the rows above.
    h.put("<td><b><p style=\"text-indent: 10\"><font size=\"1\">", f.paidOutListTotal, "</font></p></b></td>");
    h << "</tr>"
      << "</table>";

    if (DebtsMovedToday(f)) {
        h << "<table width=\"100%\">"
          << "<tr>"
          << "<td height=\"30\"><b><font size=\"2\"><center>Долговая тетрадь</center></font></b></td>"
          << "</tr>"
          << "</table>";
        h << "<table border=\"1\" width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">"
          << "<tr>"
          << "<td width=\"5%\" height=\"30\"><b><font size=\"1\"><center>№ п/п</center></font></b></td>"
          << "<td width=\"8%\" height=\"30\"><b><font size=\"1\"><center>Сумма</center></font></b></td>"
          << "<td width=\"8%\"height=\"30\"><b><font size=\"1\"><center>Остаток</center></font></b></td>"
          << "<td width=\"8%\"height=\"30\"><b><font size=\"1\"><center>Получено</center></font></b></td>"
          << "<td width=\"8%\"height=\"30\"><b><font size=\"1\"><center>Приход</center></font></b></td>"
          << "<td width=\"50%\"height=\"30\"><b><font size=\"1\"><center>Примечание</center></font></b></td>"
          << "<td width=\"8%\"height=\"30\"><b><font size=\"1\"><center>Дата выдачи</center></font></b></td>"
          << "</tr>";
        // Numbered from 1 like the paid-out list. The columns from debtcol::Amount to
        // debtcol::Today are right-aligned, then the note and the date follow as left-indented
        // text.
        for (int i = 1; i < debts.rowCount(); ++i) {
            h << "<tr>";
            h.put("<td height=\"15\"><p style=\"text-indent: 5\"><font size=\"1\">", QString::number(i),
                  "</font></p></td>");
            for (int c = debtcol::Amount; c <= debtcol::Today; ++c)
                h.put("<td><p align=\"right\"><font size=\"1\">", debts.cell(c, i), "</font></p></td>");
            for (int c : {debtcol::Note, debtcol::Date})
                h.put("<td><p style=\"text-indent: 5\"><font size=\"1\">", debts.cell(c, i), "</font></p></td>");
            h << "</tr>";
        }
        h << "<tr>"
          << "<td height=\"15\"><b><font size=\"1\">-</font></b></td>";
        // The footer spans the four amount columns and the note and date pair. It shows the day's
        // figures as shown, not sums of the rows printed.
        h.put("<td colspan=\"4\"><b><p style=\"text-indent: 5\"><font size=\"1\">Выдано в долг за день: ", f.newDebts,
              "</font></p></b></td>");
        h.put("<td colspan=\"2\"><b><p style=\"text-indent: 5\"><font size=\"1\">Приход за день: ", f.repayments,
              "</font></p></b></td>");
        h << "</tr>"
          << "</table>";
    }
    h << "</body>"
      << "</html>";
    return h.bytes();
}

// Writes the page built from the live input through replaceFile; no snapshot is involved.
void SaveAsHtml(const QString& path, const CashReportInput& input) {
    replaceFile(path, CashHtml(input), FileKind::Other);
}

} // namespace torgal
