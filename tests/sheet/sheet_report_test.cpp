// The sheet report snapshot, the report file (.mrp) and the sheet's HTML page.
#include "sheet/sheet_report.h"

#include "data/codec.h"
#include "data/errors.h"
#include "print/print_params.h"
#include "sheet/sheet_table.h"
#include "support/temp_home.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace torgal;
using namespace torgal::sheet;

namespace {

// One record: a length byte, 50 text bytes (1..50), then fifteen little-endian doubles V0..V14 at
// 51 + 8k; 51 + 15·8 = 171.
constexpr int kRecord = 171;

// A sheet of `names.size()` products in the window's shape, every row filled as the sheet fills it.
StringGrid sheetOf(const QStringList& names) {
    // Two rows at first, so shapeSheetGrid shapes a sheet with a heading row, then the row count
    // is set.
    StringGrid g(kColumnCount, 2, 1, 1);
    shapeSheetGrid(g);
    g.setRowCount(int(names.size()) + 1);
    for (int i = 0; i < names.size(); ++i) {
        const int r = i + 1;
        const QString n = QString::number(r);
        // Row r holds its name, then r, "r,50", "12,25", "4", "49,00", "0", "0,00", "1r", "10,75",
        // "7", "85,75", 100 + r, "2", "0". For r = 1 that is 1, 1,50 … 11 … 101.
        g.setRowTexts(r, {names[i], n, n + ",50", "12,25", "4", "49,00", "0", "0,00", "1" + n, "10,75", "7", "85,75",
                          QString::number(100 + r), "2", "0"});
    }
    return g;
}

const SheetReportHeader kHeader{"14.03.2026", "Суббота", "Магазин у дома", "Иванова"};
// Totals in the order opening, incoming, sold, remainder, outgoing.
const SheetTotals kTotals{"101,50", "147,00", "32,25", "257,25", "0,00"};

QByteArray reportBytes(const StringGrid& g, const SheetReportHeader& h = kHeader) {
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    writeSheetReport(buf, h, g, kTotals, "buffer");
    return buf.data();
}

// V k of a record, read as a little-endian double at offset 51 + 8k.
double numberAt(const QByteArray& bytes, int record, int k) {
    return qFromLittleEndian<double>(bytes.constData() + record * kRecord + 51 + 8 * k);
}

// The text of a record: its first byte is the length, then that many bytes.
QByteArray textAt(const QByteArray& bytes, int record) {
    const int len = static_cast<unsigned char>(bytes[record * kRecord]);
    return bytes.mid(record * kRecord + 1, len);
}

// The path given here is the one every read error must name.
void readInto(TReportRead1& report, const QByteArray& bytes) {
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    readSheetReport(buf, report, QStringLiteral("/tmp/отчет.mrp"));
}

} // namespace

// Four header records, three products and five totals make 12 records, and 12·171 = 2052 bytes. V0
// of record 0 is 4: three products plus the heading row. The header records hold the date, seller,
// day and base name in that order.
TEST(SheetReportFile, ThreeRowsMakeTwelveRecordsThatOpenBackWithTheSameTexts) {
    const StringGrid sheet = sheetOf({"Пиво «Жигулевское»", "Хлеб", "Соль"});
    const QByteArray bytes = reportBytes(sheet);
    ASSERT_EQ(bytes.size(), 2052);

    // Header records: texts in Windows-1251, V0 of the first = row count with the heading.
    EXPECT_EQ(textAt(bytes, 0), QByteArray("14.03.2026"));
    EXPECT_EQ(numberAt(bytes, 0, 0), 4.0);
    EXPECT_EQ(textAt(bytes, 1), cp1251::encode(u"Иванова"));
    EXPECT_EQ(textAt(bytes, 2), cp1251::encode(u"Суббота"));
    EXPECT_EQ(textAt(bytes, 3), cp1251::encode(u"Магазин у дома"));
    // A product record: the name, V1..V14 the columns as numbers.
    EXPECT_EQ(textAt(bytes, 4), cp1251::encode(u"Пиво «Жигулевское»"));
    // V1..V14 of record 4 from the first row's texts: "1,50" is 1.5, "1" + "1" is 11, and 100 + 1
    // is 101.
    const double row1[] = {1, 1.5, 12.25, 4, 49, 0, 0, 11, 10.75, 7, 85.75, 101, 2, 0};
    for (int k = 1; k <= 14; ++k)
        EXPECT_EQ(numberAt(bytes, 4, k), row1[k - 1]) << "V" << k;
    EXPECT_EQ(textAt(bytes, 11), QByteArray("0,00")) << "the outgoing total is the last record";
    // What the layout leaves open is zero: the first record's V1..V14, a text's tail, V0 of a row.
    EXPECT_EQ(bytes.mid(51 + 8, 112), QByteArray(112, '\0'));
    // The date has 10 bytes, so 40 of the 50 text bytes stay zero. The check above covers V1..V14
    // of record 0: 14·8 = 112 bytes after V0.
    EXPECT_EQ(bytes.mid(1 + 10, 40), QByteArray(40, '\0'));
    EXPECT_EQ(numberAt(bytes, 4, 0), 0.0);

    TReportRead1 report;
    readInto(report, bytes);
    // Three products read back as four rows with the heading. The last three columns come back as
    // "101,00", "2,00" and "0,00" because they are not quantities.
    EXPECT_EQ(report.grid.rowCount(), 4);
    EXPECT_EQ(report.header.date, kHeader.date);
    EXPECT_EQ(report.header.seller, kHeader.seller);
    EXPECT_EQ(report.header.day, kHeader.day);
    EXPECT_EQ(report.header.baseName, kHeader.baseName);
    EXPECT_EQ(report.totals, kTotals);
    // Quantities come back in general format, every other number with two decimals.
    EXPECT_EQ(report.grid.rowTexts(1), (QStringList{"Пиво «Жигулевское»", "1", "1,50", "12,25", "4", "49,00", "0",
                                                    "0,00", "11", "10,75", "7", "85,75", "101,00", "2,00", "0,00"}));
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(report.grid.cell(ColName, r), sheet.cell(ColName, r));
}

// Thirty Cyrillic and thirty Latin characters, one Windows-1251 byte each, are cut to 50 bytes.
// This holds for the header's date and for a product name, and the cut text is what reads back.
TEST(SheetReportFile, TextsLongerThanFiftyCharactersAreCut) {
    const QString sixty = QString(30, QChar(u'Я')) + QString(30, QChar(u'z'));
    const QByteArray bytes = reportBytes(sheetOf({sixty}), {sixty, "", "", ""});
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 50);
    EXPECT_EQ(static_cast<unsigned char>(bytes[4 * kRecord]), 50);
    TReportRead1 report;
    readInto(report, bytes);
    EXPECT_EQ(report.grid.cell(ColName, 1), sixty.left(50));
    EXPECT_EQ(report.header.date, sixty.left(50));
}

// Reading resizes the snapshot to the file's rows (11 down to 4, then 1 with no products) and
// keeps the column width set by SetReport.
TEST(SheetReportFile, OpeningAnotherRowCountResizesTheSnapshotAndKeepsItsWidths) {
    TReportRead1 report;
    StringGrid big = sheetOf(QStringList(10, "Товар"));
    big.setColWidth(ColName, 333);
    SetReport(report, big, kHeader, kTotals);
    ASSERT_EQ(report.grid.rowCount(), 11);

    readInto(report, reportBytes(sheetOf({"А", "Б", "В"})));
    EXPECT_EQ(report.grid.rowCount(), 4);
    EXPECT_EQ(report.grid.cell(ColName, 3), "В");
    EXPECT_EQ(report.grid.colWidth(ColName), 333);

    readInto(report, reportBytes(sheetOf({})));
    EXPECT_EQ(report.grid.rowCount(), 1) << "a sheet without products";
}

// Each broken form throws FileError naming the path and leaves the earlier one-product snapshot as
// it was. Row counts that are huge, NaN, zero (the heading counts as a row) or above kMaxSheetRows
// are refused, and so is a length byte of 51 over the 50-byte field.
TEST(SheetReportFile, ABrokenFileNamesItselfAndLeavesTheSnapshotAsItWas) {
    const QByteArray whole = reportBytes(sheetOf({"А", "Б", "В"}));
    QByteArray hugeCount = whole;
    qToLittleEndian(1e9, hugeCount.data() + 51);
    QByteArray noCount = whole;
    qToLittleEndian(std::nan(""), noCount.data() + 51);
    QByteArray zeroCount = whole;
    qToLittleEndian(0.0, zeroCount.data() + 51);
    QByteArray longText = whole;
    longText[4 * kRecord] = char(51);
    QByteArray beyondAnySheet = whole; // refused before the size is even looked at
    qToLittleEndian(double(sheetreport::kMaxSheetRows + 1), beyondAnySheet.data() + 51);

    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"half a record", whole.left(100)},
        {"header only", whole.left(4 * kRecord)},
        {"one byte short", whole.left(whole.size() - 1)},
        {"more rows than the file holds", hugeCount},
        {"row count not a number", noCount},
        {"no row at all, not even the heading", zeroCount},
        {"text longer than its field", longText},
        {"more rows than any sheet has", beyondAnySheet},
    };
    for (const auto& c : cases) {
        TReportRead1 report;
        SetReport(report, sheetOf({"Остается"}), kHeader, kTotals);
        try {
            readInto(report, c.bytes);
            ADD_FAILURE() << c.what << ": read without an error";
        } catch (const FileError& e) {
            EXPECT_TRUE(e.text().contains("/tmp/отчет.mrp")) << c.what << ": " << e.text().toStdString();
        }
        EXPECT_EQ(report.grid.rowCount(), 2) << c.what;
        EXPECT_EQ(report.grid.cell(ColName, 1), "Остается") << c.what;
        EXPECT_EQ(report.header.seller, kHeader.seller) << c.what;
    }
}

// Two products give 4 + 2 + 5 = 11 records. A non-number in product 2's incoming quantity throws
// ConversionError naming the text and "строка 2", and the earlier file keeps its bytes. A
// read-only buffer refuses writing with FileError. A failed open of a missing file leaves the
// three-row report that was opened before.
TEST(SheetReportFile, SavingIsWholeOrNothing) {
    test::TempHome home;
    const QString path = home.file("14_03_26.mrp");
    SaveReport(path, kHeader, sheetOf({"А", "Б"}), kTotals);
    const QByteArray before = test::readAll(path);
    ASSERT_EQ(before.size(), 11 * kRecord);

    StringGrid bad = sheetOf({"А", "Б", "В"});
    bad.setCell(ColIncomingQty, 2, "пять");
    try {
        SaveReport(path, kHeader, bad, kTotals);
        ADD_FAILURE() << "a cell that is not a number was saved";
    } catch (const ConversionError& e) {
        EXPECT_TRUE(e.text().contains("пять")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("строка 2")) << e.text().toStdString();
    }
    EXPECT_EQ(test::readAll(path), before);

    // A device that refuses the bytes is an error, not a short file taken for a whole one.
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_THROW(writeSheetReport(readOnly, kHeader, sheetOf({"А"}), kTotals, "x"), FileError);

    TReportRead1 report;
    OpenReport(path, report);
    EXPECT_EQ(report.grid.rowCount(), 3);
    EXPECT_THROW(OpenReport(home.file("нет такого.mrp"), report), FileError);
    EXPECT_EQ(report.grid.rowCount(), 3);
}

// The snapshot copies rows 1.. and the column widths, but not the heading row's texts. The
// header's date is written as dd.MM.yyyy from the print parameters.
TEST(SheetReportSnapshot, CopiesTheProductRowsWidthsHeaderAndTotals) {
    StringGrid sheet = sheetOf({"А", "Б"});
    sheet.setCell(ColName, 0, "заголовок");
    sheet.setColWidth(ColPrice, 99);
    TReportRead1 report;
    PrintParams params;
    params.date = QDate(2026, 3, 14);
    params.day = "Суббота";
    params.seller = "Иванова";
    SetReport(report, sheet, sheetReportHeader(params, "Магазин у дома"), kTotals);
    EXPECT_EQ(report.grid.rowCount(), 3);
    EXPECT_EQ(report.grid.colCount(), kColumnCount);
    EXPECT_EQ(report.grid.colWidth(ColPrice), 99);
    EXPECT_EQ(report.grid.rowTexts(2), sheet.rowTexts(2));
    EXPECT_EQ(report.grid.cell(ColName, 0), "") << "row 0 stays empty";
    EXPECT_EQ(report.header.date, "14.03.2026");
    EXPECT_EQ(report.header.baseName, "Магазин у дома");
    EXPECT_EQ(report.totals, kTotals);

    // The snapshot is a copy: later edits of the sheet do not reach it.
    sheet.setCell(ColName, 1, "изменено");
    // A later edit of the sheet does not reach the snapshot.
    EXPECT_EQ(report.grid.cell(ColName, 1), "А");
}

// ---------------------------------------------------------------- HTML page

TEST(SheetHtml, OneProductGivesOneDataRowAndTheTotalsRowWithCrLfLines) {
    // The page is Windows-1251 with CR LF lines and one line per tag. The totals row puts the
    // opening sum across two columns and a "-" over the price with rowspan 2. The other sums
    // follow in the order incoming, outgoing (the fifth total), sold, remainder.
    StringGrid sheet = sheetOf({"Хлеб"});
    const QByteArray bytes = sheetHtml(kHeader, sheet, kTotals);
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    const QString page = cp1251::decode(bytes);
    EXPECT_EQ(page.count(u'\n'), page.count(u"\r\n")) << "every line ends CR LF, no bare LF";
    EXPECT_EQ(page.count(u'\r'), page.count(u"\r\n")) << "no bare CR";

    QStringList lines = page.split(QStringLiteral("\r\n"));
    lines.removeLast(); // after the last CR LF
    const QStringList expected = {
        R"(<html>)",
        R"(<head>)",
        R"(<meta http-equiv="Content-Type" content="text/html; charset=windows-1251">)",
        R"(<title>Отчет по торгалю</title>)",
        R"(</head>)",
        R"(<body>)",
        R"(<table width="100%">)",
        R"(<tr>)",
        R"(<td><b><font size="2">Магазин у дома</font></b></td>)",
        R"(</tr>)",
        R"(<tr>)",
        R"(<td><b><font size="2">Отчет за 14.03.2026, Суббота</font></b></td>)",
        R"(<td><b><p align="right"><font size="2">По торгалю: Иванова</font></p></b></td>)",
        R"(</tr>)",
        R"(</table>)",
        R"(<table border="1" width="100%" cellspacing="0" cellpadding="0">)",
        R"(<tr>)",
        R"(<td width="20" rowspan="2" height="15"><b><font size="1"><center>№ п/п</center></font></b></td>)",
        R"(<td width="200" rowspan="2" height="30" nowrap><b><font size="1"><center>Наименование</center></font></b></td>)",
        R"(<td width="90" colspan="2" height="15"><b><font size="1"><center>На начало дня</center></font></b></td>)",
        R"(<td width="40" rowspan="2" height="30"><b><font size="1"><center>Цена</center></font></b></td>)",
        R"(<td width="90" colspan="2" height="15"><b><font size="1"><center>Приход</center></font></b></td>)",
        R"(<td width="90" colspan="2" height="15"><b><font size="1"><center>Расход</center></font></b></td>)",
        R"(<td width="90" colspan="2" height="15"><b><font size="1"><center>Реализация</center></font></b></td>)",
        R"(<td width="90" colspan="2" height="15"><b><font size="1"><center>Остаток</center></font></b></td>)",
        R"(</tr>)",
        R"(<tr>)",
        R"(<td width="25" height="15"><font size="1"><center>кол.</center></font></td>)",
        R"(<td width="65" height="15"><font size="1"><center>сумма</center></font></td>)",
        R"(<td width="25" height="15"><font size="1"><center>кол.</center></font></td>)",
        R"(<td width="65" height="15"><font size="1"><center>сумма</center></font></td>)",
        R"(<td width="25" height="15"><font size="1"><center>кол.</center></font></td>)",
        R"(<td width="65" height="15"><font size="1"><center>сумма</center></font></td>)",
        R"(<td width="25" height="15"><font size="1"><center>кол.</center></font></td>)",
        R"(<td width="65" height="15"><font size="1"><center>сумма</center></font></td>)",
        R"(<td width="25" height="15"><font size="1"><center>кол.</center></font></td>)",
        R"(<td width="65"height="15"><font size="1"><center>сумма</center></font></td>)",
        R"(</tr>)",
        R"(<tr>)",
        R"(<td width="20" height="15"><font size="1">1</font></td>)",
        R"(<td><font size="1">Хлеб</font></td>)",
        R"(<td><p align="right"><font size="1">1</font></p></td>)",
        R"(<td><p align="right"><font size="1">1,50</font></p></td>)",
        R"(<td><p align="right"><font size="1">12,25</font></p></td>)",
        R"(<td><p align="right"><font size="1">4</font></p></td>)",
        R"(<td><p align="right"><font size="1">49,00</font></p></td>)",
        R"(<td><p align="right"><font size="1">0</font></p></td>)",
        R"(<td><p align="right"><font size="1">0,00</font></p></td>)",
        R"(<td><p align="right"><font size="1">11</font></p></td>)",
        R"(<td><p align="right"><font size="1">10,75</font></p></td>)",
        R"(<td><p align="right"><font size="1">7</font></p></td>)",
        R"(<td><p align="right"><font size="1">85,75</font></p></td>)",
        R"(</tr>)",
        R"(<tr>)",
        R"(<td width="20" height="15"><b><font size="1">-</font></b></td>)",
        R"(<td><b><p align="left"><font size="1">Итого:</font></p></b></td>)",
        R"(<td colspan="2" ><b><p align="right"><font size="1">101,50</font></p></b></td>)",
        R"(<td rowspan="2" ><b><p align="right"><font size="1">-</font></p></b></td>)",
        R"(<td colspan="2" ><b><p align="right"><font size="1">147,00</font></p></b></td>)",
        R"(<td colspan="2" ><b><p align="right"><font size="1">0,00</font></p></b></td>)",
        R"(<td colspan="2" ><b><p align="right"><font size="1">32,25</font></p></b></td>)",
        R"(<td colspan="2" ><b><p align="right"><font size="1">257,25</font></p></b></td>)",
        R"(</tr>)",
        R"(</table>)",
        R"(</body>)",
        R"(</html>)",
    };
    ASSERT_EQ(lines.size(), expected.size());
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    // Only data rows and the totals row open with this width-20 cell.
    EXPECT_EQ(page.count("<td width=\"20\" height=\"15\">"), 2) << "one data row and the totals row";
}

// Quotes, angle brackets and ampersands from the product name and from each header field come out
// as &quot;, &lt;, &gt; and &amp;. The saved file's bytes are Windows-1251.
TEST(SheetHtml, InsertedTextsAreEscapedAndTheFileIsWindows1251) {
    StringGrid sheet = sheetOf({R"(Сок "Я" <1л> & вода)"});
    const SheetReportHeader header{"14.03.2026", "<Пт>", "Ларек & Ко", "\"Петров\""};
    test::TempHome home;
    const QString path = home.file("отчет.html");
    SaveAsHtml(path, header, sheet, kTotals);
    const QByteArray bytes = test::readAll(path);
    EXPECT_TRUE(
        bytes.contains(cp1251::encode(u"<td><font size=\"1\">Сок &quot;Я&quot; &lt;1л&gt; &amp; вода</font></td>")));
    EXPECT_TRUE(bytes.contains(cp1251::encode(u"Ларек &amp; Ко</font>")));
    EXPECT_TRUE(bytes.contains(cp1251::encode(u"Отчет за 14.03.2026, &lt;Пт&gt;</font>")));
    EXPECT_TRUE(bytes.contains(cp1251::encode(u"По торгалю: &quot;Петров&quot;</font>")));
    EXPECT_TRUE(bytes.contains("\xCE\xF2\xF7\xE5\xF2 \xEF\xEE \xF2\xEE\xF0\xE3\xE0\xEB\xFE")) << "Отчет по торгалю";
}
