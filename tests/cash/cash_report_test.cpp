// The cash report snapshot, its report file (.crp) byte for byte, reading it back (whole or not at
// all), and the HTML page.

#include "cash/cash_report.h"

#include "data/codec.h"
#include "data/errors.h"
#include "support/temp_home.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

using namespace torgal;
using namespace torgal::test;

namespace {

// Builds a grid shaped by ShapePaidOutGrid, with row 0 as the header and the given rows from row 1
// on. The row count is 1 plus at least 1, so an empty list still leaves one blank data row: {} and
// a one-row list both give 2 rows, forty rows give 41.
StringGrid paidOutGrid(const QList<QStringList>& rows) {
    StringGrid g;
    ShapePaidOutGrid(g);
    g.setRowCount(1 + std::max<int>(1, int(rows.size())));
    for (int i = 0; i < rows.size(); ++i)
        g.setRowTexts(i + 1, rows[i]);
    return g;
}

// Same construction for the debt grid; each given row holds eight texts, and an empty list again
// leaves one blank data row under the header.
StringGrid debtGrid(const QList<QStringList>& rows) {
    StringGrid g;
    ShapeDebtGrid(g);
    g.setRowCount(1 + std::max<int>(1, int(rows.size())));
    for (int i = 0; i < rows.size(); ++i)
        g.setRowTexts(i + 1, rows[i]);
    return g;
}

// The worked example's day as the cash window shows it: takings 1000,00, 100,00 paid out, bottle
// price 1,50, 10 bottles in the morning, 4 given out, 20 in the evening, salary 5 %.
CashFigures exampleFigures() {
    // The texts agree as a recount would leave them: bottles 20 − 10 + 4 = 14, 14 × 1,50 = 21,00,
    // 5 % of 1000,00 = 50,00, and 1000,00 − 21,00 − 50,00 − 100,00 = 829,00 to hand over; crates 5
    // + 3 − 2 = 6 polymer and 7 + 1 − 4 = 4 pack.
    CashFigures f;
    f.takings = "1000,00";
    f.paidOutTotal = "100,00";
    f.bottleCount = "14";
    f.bottlePrice = "1,50";
    f.bottleSum = "21,00";
    f.salaryPercent = "5,00";
    f.salarySum = "50,00";
    f.handOver = "829,00";
    f.polymerStart = "5";
    f.packStart = "7";
    f.bottlesStart = "10";
    f.polymerIn = "3";
    f.polymerOut = "2";
    f.packIn = "1";
    f.packOut = "4";
    f.bottlesOut = "4";
    f.bottlesEnd = "20";
    f.polymerEnd = "6";
    f.packEnd = "4";
    f.polymerShould = "10";
    f.packShould = "2,5";
    f.paidOutListTotal = "100,00";
    f.repayments = "0,00";
    f.newDebts = "0,00";
    return f;
}

// One day's report inputs. input() hands out pointers to this Day's own figures and grids, so a
// CashReportInput must not outlive the Day it came from; report() runs SetReport on that input to
// build the snapshot the file is written from.
struct Day {
    CashFigures figures = exampleFigures();
    StringGrid paidOut = paidOutGrid({{"100,00", "аренда"}});
    // The last two texts of this debt row do not travel through the report file; they read back
    // empty.
    StringGrid debts = debtGrid({{"40,00", "30,00", "10,00", "10,00", "Иванов", "01.12.2026", "0", "1"}});
    PrintParams params;

    Day() {
        params.date = QDate(2026, 12, 13);
        params.day = "Воскресенье";
        params.seller = "Петрова";
    }
    CashReportInput input() const {
        CashReportInput in;
        in.figures = &figures;
        in.paidOut = &paidOut;
        in.debts = &debts;
        in.params = params;
        in.baseName = "Киоск";
        return in;
    }
    TReadReportCash report() const {
        TReadReportCash r;
        SetReport(r, input());
        return r;
    }
};

// Field f (1-based) of record r (1-based): the text its length byte gives.
QString field(const QByteArray& file, int r, int f) {
    // Start of each field in a record: a length byte, then room for 50, 50, 10, 10, 50 and 10
    // characters. With 186-byte records (1860 bytes over 10 records), F6 runs from 175 to 185.
    // cp1251 gives one byte per character, so these widths are also character limits.
    static const int offsets[] = {0, 51, 102, 113, 124, 175};
    const char* p = file.constData() + (r - 1) * kCashRecordSize + offsets[f - 1];
    // The length byte is read unsigned, so lengths above 127 do not turn negative; only that many
    // bytes after it are decoded, whatever else the field holds.
    return cp1251::decode(QByteArrayView(p + 1, static_cast<unsigned char>(p[0])));
}

TReadReportCash readBack(const QByteArray& bytes) {
    // QBuffer needs a non-const array, hence the copy; the name given to ReadCashReport is the one
    // its errors would cite.
    QByteArray copy = bytes;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    TReadReportCash r;
    ReadCashReport(buf, r, "день.crp");
    return r;
}

// Ten records: 8 fixed ones, one per paid-out data row and one per debt data row. Record 1 holds
// the date, the paid-out grid's row count (2: header plus one row) and the variant flag; record 2
// holds the seller and the debt grid's row count; record 3 the weekday; record 4 the base name.
TEST(CashReportFile, OnePaidOutAndOneDebtRowMakeTenRecords) {
    const Day day;
    const QByteArray file = CashReportBytes(day.report(), true);
    ASSERT_EQ(file.size(), 1860);

    EXPECT_EQ(field(file, 1, 1), "13.12.2026");
    EXPECT_EQ(field(file, 1, 2), "2");
    EXPECT_EQ(field(file, 1, 3), "1");
    EXPECT_EQ(field(file, 2, 1), "Петрова");
    EXPECT_EQ(field(file, 2, 2), "2");
    EXPECT_EQ(field(file, 3, 1), "Воскресенье");
    EXPECT_EQ(field(file, 4, 1), "Киоск");
    // Record 5: takings, paid-out total, hand-over, bottle count, price and sum. Record 6: salary
    // percent, the two "should remain" crate counts and the three start counts. Record 7: the
    // crate end counts and the three list totals. Record 8: crates in and out, bottles given out
    // and at the end. The salary sum is nowhere.
    const QStringList r5{"1000,00", "100,00", "829,00", "14", "1,50", "21,00"};
    const QStringList r6{"5,00", "10", "2,5", "5", "7", "10"};
    const QStringList r7{"6", "4", "100,00", "0,00", "0,00", "10"}; // F6 carried from record 6
    const QStringList r8{"3", "2", "1", "4", "4", "20"};
    const QStringList r9{"100,00", "аренда", "1", "4", "4", "20"}; // F3-F6 carried from record 8
    const QStringList r10{"40,00", "30,00", "10,00", "10,00", "Иванов", "01.12.2026"};
    const QList<QStringList> expected{r5, r6, r7, r8, r9, r10};
    for (int r = 5; r <= 10; ++r)
        for (int f = 1; f <= 6; ++f)
            EXPECT_EQ(field(file, r, f), expected[r - 5][f - 1]) << "record " << r << ", F" << f;
}

// With variant false, record 1 F3 is "0". Fields are written over what the buffer already held
// rather than cleared, so whatever a record leaves unset keeps the bytes of the record before it.
TEST(CashReportFile, UnsetFieldsAndTailsRepeatThePreviousRecordsBytes) {
    const Day day;
    const QByteArray file = CashReportBytes(day.report(), false);
    // Record 1: F3 "0", F4-F6 set empty. Records 2-4 carry F2-F6 on.
    EXPECT_EQ(field(file, 1, 3), "0");
    for (int r = 2; r <= 4; ++r)
        EXPECT_EQ(file.mid((r - 1) * kCashRecordSize + 51, 135), file.mid(51 + kCashRecordSize, 135)) << r;
    // Record 3's F2 therefore shows record 2's debt row count, 2.
    EXPECT_EQ(field(file, 3, 2), "2");
    // Record 4's F3 shows the same "0" as record 1's flag. Below, offset 8 in record 2 is the
    // first byte past the seller's seven text bytes, which sit at 1..7 after the length byte at 0.
    EXPECT_EQ(field(file, 4, 3), "0");
    // The seller "Петрова" (7) overwrote the date "13.12.2026" (10): its last 3 bytes stay.
    EXPECT_EQ(file.mid(kCashRecordSize + 8, 3), QByteArray("026"));
    // A fresh buffer: bytes no string ever reached are zero.
    EXPECT_EQ(file.at(50), '\0');
}

// The 60-character note lands in record 9 F2, which holds 50, and the 15-character hand-over lands
// in record 5 F3, which holds 10. Each keeps only its first 50 or 10 characters, and reading back
// gives the cut texts, not the originals.
TEST(CashReportFile, LongTextsAreCutToTheirFields) {
    Day day;
    day.paidOut.setCell(paidcol::Note, 1, QString(60, QChar(u'ж')));
    day.figures.handOver = "123456789012,00";
    const QByteArray file = CashReportBytes(day.report(), true);
    EXPECT_EQ(field(file, 9, 2), QString(50, QChar(u'ж')));
    EXPECT_EQ(field(file, 5, 3), "1234567890");

    const TReadReportCash back = readBack(file);
    EXPECT_EQ(back.paidOut.cell(paidcol::Note, 1), QString(50, QChar(u'ж')));
    EXPECT_EQ(back.slotTexts[cashslot::HandOver], "1234567890");
}

TEST(CashReportFile, ReadsBackEverythingButTheSalarySumAndHiddenColumns) {
    const Day day;
    const TReadReportCash sent = day.report();
    // The sent snapshot is checked to hold 50,00 first, so an empty salary sum after reading can
    // only come from the file, which has no place for it.
    ASSERT_EQ(sent.slotTexts[cashslot::SalarySum], "50,00");
    const TReadReportCash back = readBack(CashReportBytes(sent, true));

    EXPECT_TRUE(back.variant);
    EXPECT_EQ(back.date, "13.12.2026");
    EXPECT_EQ(back.day, "Воскресенье");
    EXPECT_EQ(back.baseName, "Киоск");
    for (int s = 0; s < cashslot::Count; ++s) {
        if (s == cashslot::SalarySum)
            continue;
        EXPECT_EQ(back.slotTexts[s], sent.slotTexts[s]) << "slot " << s;
    }
    // Row counts of 2 below are the header plus one data row.
    EXPECT_EQ(back.slotTexts[cashslot::SalarySum], "");
    ASSERT_EQ(back.paidOut.rowCount(), 2);
    EXPECT_EQ(back.paidOut.rowTexts(1), (QStringList{"100,00", "аренда"}));
    ASSERT_EQ(back.debts.rowCount(), 2);
    // The seventh and eighth debt texts, sent as "0" and "1", come back empty.
    EXPECT_EQ(back.debts.rowTexts(1),
              (QStringList{"40,00", "30,00", "10,00", "10,00", "Иванов", "01.12.2026", "", ""}));
}

TEST(CashReportFile, VariantFlagFromRecordOne) {
    const Day day;
    // A false variant writes "0" into record 1 F3, and that reads back as false.
    EXPECT_FALSE(readBack(CashReportBytes(day.report(), false)).variant) << "a day without debts: kind 8";

    // Neither "1" nor "0": the flag stays as the snapshot had it.
    QByteArray odd = CashReportBytes(day.report(), true);
    // Byte 103 is the first text byte of record 1 F3 (its length byte is at 102), turning "1" into
    // "7".
    odd[103] = '7';
    QBuffer buf(&odd);
    buf.open(QIODevice::ReadOnly);
    TReadReportCash r;
    // Presetting false is what makes the check mean something: the file otherwise says "1", so a
    // false result shows the odd flag left the snapshot's value alone.
    r.variant = false;
    ReadCashReport(buf, r, "x.crp");
    EXPECT_FALSE(r.variant);
}

TEST(CashReportFile, ManyRowsRoundTrip) {
    Day day;
    QList<QStringList> paid, debts;
    for (int i = 1; i <= 40; ++i)
        paid << QStringList{QString::number(i) + ",00", "выдача " + QString::number(i)};
    for (int i = 1; i <= 25; ++i)
        debts << QStringList{"5,00", "5,00", "0,00", "0,00", "долг " + QString::number(i), "", "0", "0"};
    day.paidOut = paidOutGrid(paid);
    day.debts = debtGrid(debts);
    const QByteArray file = CashReportBytes(day.report(), true);
    // 40 paid-out and 25 debt rows make 8 + 40 + 25 = 73 records; the debt grid reads back with 26
    // rows, header included.
    EXPECT_EQ(file.size(), (8 + 40 + 25) * kCashRecordSize);
    const TReadReportCash back = readBack(file);
    EXPECT_EQ(back.paidOut.cell(paidcol::Note, 40), "выдача 40");
    EXPECT_EQ(back.debts.cell(debtcol::Note, 25), "долг 25");
    EXPECT_EQ(back.debts.rowCount(), 26);
}

// A broken file never reaches the snapshot: the error names the file and the snapshot is as before.
TEST(CashReportFile, BrokenFilesAreRefusedWhole) {
    const Day day;
    const QByteArray good = CashReportBytes(day.report(), true);
    // Rewrites one field of the good file: the length byte at the field's offset, then the text
    // over the bytes after it. It replaces as many bytes as it inserts, so the file size stays the
    // same. Offset 51 in records 1 and 2 is F2, the row counts.
    auto withField = [&](int record, int offset, const QByteArray& text) {
        QByteArray b = good;
        b[(record - 1) * kCashRecordSize + offset] = static_cast<char>(text.size());
        b.replace((record - 1) * kCashRecordSize + offset + 1, text.size(), text);
        return b;
    };
    // Byte 102 is the length byte of record 1 F3.
    QByteArray longLength = good;
    longLength[102] = 11; // F3 holds at most 10
    // The cases cover files too short for their records (empty, 20 bytes missing, one whole record
    // missing, only 5 of the 8 fixed records), counts that are not numbers or are zero, a count
    // needing far more records than the file has, and a length byte past its field's width.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"truncated inside a record", good.left(good.size() - 20)},
        {"a record missing", good.left(good.size() - kCashRecordSize)},
        {"fewer than the fixed records", good.left(5 * kCashRecordSize)},
        {"paid-out count not a number", withField(1, 51, "дв")},
        {"debt count zero", withField(2, 51, "0")},
        {"count beyond the file", withField(1, 51, "2000000000")},
        {"length byte beyond its field", longLength},
    };
    for (const auto& c : cases) {
        QByteArray bytes = c.bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::ReadOnly);
        // Each case starts from the full snapshot with variant forced to false, so any field the
        // reader wrote before failing would show in the checks below.
        TReadReportCash r = day.report();
        r.variant = false;
        try {
            // Reaching the next line means the broken file was taken; the error must name the path
            // passed in.
            ReadCashReport(buf, r, "/tmp/вчера.crp");
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const FileError& e) {
            EXPECT_TRUE(e.text().contains("/tmp/вчера.crp")) << c.what << ": " << e.text().toStdString();
        }
        EXPECT_FALSE(r.variant) << c.what;
        EXPECT_EQ(r.date, "13.12.2026") << c.what;
        EXPECT_EQ(r.slotTexts[cashslot::SalarySum], "50,00") << c.what;
        EXPECT_EQ(r.paidOut.cell(paidcol::Note, 1), "аренда") << c.what;
    }
}

TEST(CashReportFile, AFailingDeviceIsAFileError) {
    const Day day;
    QByteArray target;
    QBuffer readOnly(&target);
    readOnly.open(QIODevice::ReadOnly);
    // The buffer is open only for reading, so the write fails, and WriteCashReport reports that as
    // a FileError.
    EXPECT_THROW(WriteCashReport(readOnly, day.report(), true, "отчет.crp"), FileError);
}

TEST(CashReportFile, SaveAndOpenByPathForTheDayArchive) {
    TempHome home;
    const QString path = home.file("13_12_26.crp");
    const Day day; // today's debts, saved as variant 0 with no window around
    // SaveReport writes exactly the bytes CashReportBytes gives for the same snapshot and variant.
    SaveReport(path, day.input(), false);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), CashReportBytes(day.report(), false));

    TReadReportCash r;
    OpenReport(path, r);
    EXPECT_FALSE(r.variant);
    EXPECT_EQ(r.debts.cell(debtcol::Note, 1), "Иванов");

    // A missing path throws FileError and leaves the debts read before in place.
    EXPECT_THROW(OpenReport(home.file("нет.crp"), r), FileError);
    EXPECT_EQ(r.debts.cell(debtcol::Note, 1), "Иванов");
}

// ---------------------------------------------------------------- HTML

QStringList htmlLines(const QByteArray& bytes) {
    // Every line ends in CRLF, so splitting leaves one empty string after the last line, which is
    // dropped. The bytes are decoded from cp1251 before splitting.
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    QStringList lines = cp1251::decode(bytes).split("\r\n");
    lines.removeLast();
    return lines;
}

TEST(CashHtml, HeadingFiguresAndPaidOutList) {
    const Day day;
    // The page is built from the same input as the report file; lines are compared whole, so any
    // change inside a line shows.
    const QStringList lines = htmlLines(CashHtml(day.input()));
    const QStringList head{
        "<html>",
        "<head>",
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">",
        "<title>Отчет по кассе</title>",
        "</head>",
        "<body>",
        "<table width=\"100%\">",
        "<tr>",
        "<td><b><font size=\"2\">Киоск</font></b></td>",
        "</tr>",
        "<tr>",
        "<td><b><font size=\"2\">Касса за 13.12.2026, Воскресенье</font></b></td>",
        "<td><b><p align=\"right\"><font size=\"2\">По торгалю: Петрова</font></p></b></td>",
        "</tr>",
        "</table>",
        "<table border=\"1\" width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">",
        "<tr>",
        "<td width=\"50%\">",
        "<table border=\"0\" width=\"100%\" cellspacing=\"5\" cellpadding=\"0\">",
        "<tr>",
        "<td width=\"30%\" ><br><u><b><p style=\"text-indent: 20\"><font size=\"3\">Выручка</font></p></b></u></td>",
        "<td width=\"16%\" ><br><b><p align=\"right\"><font size=\"2\">1000,00</font></p></b></td>",
        "</tr>",
    };
    EXPECT_EQ(lines.mid(0, head.size()), head);

    // The salary sum and the remainder to hand over.
    const int salary =
        lines.indexOf("<td ><p style=\"text-indent: 50\"><font size=\"3\">Процент от выручки:</font></p></td>");
    ASSERT_GT(salary, 0);
    // The salary sum sits five lines after its label: the percent cell, a row end, a row start and
    // the "Сумма:" label come between.
    EXPECT_EQ(lines.mid(salary + 1, 4),
              (QStringList{"<td ><p align=\"right\"><font size=\"3\">5,00</font></p></td>", "</tr>", "<tr>",
                           "<td ><p style=\"text-indent: 50\"><font size=\"3\">Сумма:</font></p></td>"}));
    EXPECT_EQ(lines.value(salary + 5), "<td ><p align=\"right\"><font size=\"3\">50,00</font></p></td>");
    // The hand-over cell has its own spacing and a trailing <br>, so it is matched exactly.
    EXPECT_TRUE(lines.contains("<td  ><br><b><p align=\"right\"><font size=\"3\">829,00<br></font></p></b></td>"));

    // Crates: the "Приход" row has the two crate values and an empty bottles cell.
    const int in = lines.indexOf("<td ><p style=\"text-indent: 30\"><font size=\"3\">Приход</font></p></td>");
    ASSERT_GT(in, 0);
    // The crate columns run polymer, pack, bottles: polymerIn 3, packIn 1, and an empty bottles
    // cell.
    EXPECT_EQ(lines.mid(in + 1, 4), (QStringList{"<td ><font size=\"3\"><center>3</center></font></td>",
                                                 "<td ><font size=\"3\"><center>1</center></font></td>",
                                                 "<td ><font size=\"3\"><center></center></font></td>", "</tr>"}));
    const int should =
        lines.indexOf("<td ><p style=\"text-indent: 10\"><font size=\"3\">Должно остаться</font></p></td>");
    // The "should remain" row shows polymerShould 10 and packShould 2,5, then closes the nested
    // tables of the figures block.
    EXPECT_EQ(lines.mid(should + 1, 7), (QStringList{"<td ><font size=\"3\"><center>10</center></font></td>",
                                                     "<td ><font size=\"3\"><center>2,5</center></font></td>", "</tr>",
                                                     "</table>", "</td>", "</tr>", "</table>"}));

    // A day without debts or repayments ends after the paid-out table.
    const QStringList tail{
        "<tr>",
        "<td width=\"20\" height=\"15\"><p style=\"text-indent: 10\"><font size=\"1\">1</font></p></td>",
        "<td><p align=\"right\"><font size=\"1\">100,00</font></p></td>",
        "<td><p style=\"text-indent: 10\"><font size=\"1\">аренда</font></p></td>",
        "</tr>",
        "<tr>",
        "<td width=\"20\" height=\"15\"><b><font size=\"1\">-</font></b></td>",
        "<td><b><p style=\"text-indent: 10\"><font size=\"1\">Итого:</font></p></b></td>",
        "<td><b><p style=\"text-indent: 10\"><font size=\"1\">100,00</font></p></b></td>",
        "</tr>",
        "</table>",
        "</body>",
        "</html>",
    };
    // The page ends with the single paid-out row numbered 1, a total row of 100,00 and the closing
    // tags.
    EXPECT_EQ(lines.mid(lines.size() - tail.size()), tail);
    // New debts and repayments are both 0,00 in the example figures, so no debt notebook is
    // written.
    EXPECT_FALSE(lines.join("").contains("Долговая тетрадь"));
}

TEST(CashHtml, DebtNotebookWhenDebtsMovedToday) {
    // Either a debt given today or a repayment today brings in the notebook. The grid row stays
    // the same in both runs, so the footer's sums come from the figures' newDebts and repayments.
    for (const auto& [given, repaid] : {std::pair{"40,00", "0,00"}, std::pair{"0,00", "10,00"}}) {
        Day day;
        day.figures.newDebts = given;
        day.figures.repayments = repaid;
        const QStringList lines = htmlLines(CashHtml(day.input()));
        // The debt row is found by its number cell "1"; everything after it, down to </html>, must
        // match.
        const int row =
            lines.indexOf("<td height=\"15\"><p style=\"text-indent: 5\"><font size=\"1\">1</font></p></td>");
        ASSERT_GT(row, 0) << given << " / " << repaid;
        const QStringList expected{
            "<td><p align=\"right\"><font size=\"1\">40,00</font></p></td>",
            "<td><p align=\"right\"><font size=\"1\">30,00</font></p></td>",
            "<td><p align=\"right\"><font size=\"1\">10,00</font></p></td>",
            "<td><p align=\"right\"><font size=\"1\">10,00</font></p></td>",
            "<td><p style=\"text-indent: 5\"><font size=\"1\">Иванов</font></p></td>",
            "<td><p style=\"text-indent: 5\"><font size=\"1\">01.12.2026</font></p></td>",
            "</tr>",
            "<tr>",
            "<td height=\"15\"><b><font size=\"1\">-</font></b></td>",
            QString("<td colspan=\"4\"><b><p style=\"text-indent: 5\"><font size=\"1\">Выдано в долг за день: ") +
                given + "</font></p></b></td>",
            QString("<td colspan=\"2\"><b><p style=\"text-indent: 5\"><font size=\"1\">Приход за день: ") + repaid +
                "</font></p></b></td>",
            "</tr>",
            "</table>",
            "</body>",
            "</html>",
        };
        EXPECT_EQ(lines.mid(row + 1), expected);
        EXPECT_TRUE(
            lines.contains("<td height=\"30\"><b><font size=\"2\"><center>Долговая тетрадь</center></font></b></td>"));
    }
}

// Texts put into the page have <, >, & and " replaced by entities, both in a paid-out note and in
// the seller's name.
TEST(CashHtml, InsertedTextsAreEscapedAndTheFileIsWindows1251) {
    Day day;
    day.paidOut.setCell(paidcol::Note, 1, "<b>Ром & \"Кола\"</b>");
    day.params.seller = "<script>";
    const QByteArray bytes = CashHtml(day.input());
    const QStringList lines = htmlLines(bytes);
    EXPECT_TRUE(lines.contains("<td><p style=\"text-indent: 10\"><font size=\"1\">&lt;b&gt;Ром &amp; "
                               "&quot;Кола&quot;&lt;/b&gt;</font></p></td>"));
    EXPECT_TRUE(
        lines.contains("<td><b><p align=\"right\"><font size=\"2\">По торгалю: &lt;script&gt;</font></p></b></td>"));
    // The title must appear in its cp1251 encoding, not as UTF-8.
    EXPECT_TRUE(bytes.contains(cp1251::encode(u"Отчет по кассе")));

    TempHome home;
    const QString path = home.file("касса.html");
    // SaveAsHtml writes exactly the bytes CashHtml returns.
    SaveAsHtml(path, day.input());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
}

} // namespace

namespace {

// Huge files: the fixed records and the file's size are looked at first, and only the records the
// counts ask for are read, so a 2 GB file costs no more than its header.
TEST(CashReportFile, HugeFilesAnswerAtOnceAndBytesAfterTheLastRecordAreIgnored) {
    TempHome home;
    const Day day;
    const QByteArray good = CashReportBytes(day.report(), true);
    // Record 1 F2 gets length 10 and the text "2000000000", a paid-out row count that fits in its
    // 50-character field.
    QByteArray hugeCount = good;
    hugeCount[51] = 10;
    hugeCount.replace(52, 10, "2000000000");
    const struct {
        const char* what;
        QByteArray start;
        bool accepted;
    } cases[] = {
        {"2 GB of zeros", QByteArray(), false},
        {"a row count the file could hold but no day has", hugeCount, false},
        {"a report followed by 2 GB of other bytes", good, true},
    };
    // Each case writes its start bytes and then extends the same file to 2 GiB. The first case has
    // no start bytes, so the whole file is zeros.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = home.file("huge.crp");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.start);
            ASSERT_TRUE(f.resize(qint64(2) * 1024 * 1024 * 1024)); // sparse: no disk used
        }
        QElapsedTimer clock;
        clock.start();
        TReadReportCash r = day.report();
        // "до" marks the snapshot: a refused file must leave it, and an accepted one must replace
        // it with the report's date.
        r.date = "до";
        try {
            OpenReport(path, r);
            EXPECT_TRUE(c.accepted) << "accepted";
            EXPECT_EQ(r.date, "13.12.2026");
            EXPECT_EQ(r.paidOut.cell(paidcol::Note, 1), "аренда");
        } catch (const FileError& e) {
            EXPECT_FALSE(c.accepted) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(path)) << e.text().toStdString();
            EXPECT_EQ(r.date, "до");
        }
        // Each case must finish within 500 ms, accepted or refused, so none of them may read
        // through the 2 GiB.
        EXPECT_LT(clock.elapsed(), 500);
        QFile::remove(path);
    }
}

} // namespace
