// The waybill's documents: the report snapshot, the .wrp report file and the HTML page.
#include "waybill/waybill_report.h"

#include "data/codec.h"
#include "data/errors.h"
#include "support/temp_home.h"
#include "waybill/waybill.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

using namespace torgal;

namespace {

// Each record of a .wrp file takes 99 bytes: five fields, each a length byte followed by room for
// its text. 10+1, 50+1, 10+1, 12+1 and 12+1 add up to 99.
constexpr int kRecord = 99;

// A page grid as the waybill window has it, with the given lines (number, name, quantity, price, sum).
StringGrid pageGrid(const QList<QStringList>& lines) {
    // Row 0 holds the headings, so line r of the list goes to row r + 1 and the row count is one
    // more than the number of lines.
    StringGrid g;
    shapeWaybillGrid(g);
    g.setRowCount(1 + int(lines.size()));
    for (int r = 0; r < lines.size(); ++r)
        g.setRowTexts(r + 1, lines[r]);
    return g;
}

// The page keeps only a pointer to the grid, so the grid must outlive the page. Every test
// therefore binds its grid to a named local before calling pageOf.
WaybillPageValues pageOf(const StringGrid& grid) {
    WaybillPageValues p;
    p.sender = QStringLiteral("ООО \"Ромашка\"");
    p.addressee = QStringLiteral("ИП Петров");
    p.baseName = QStringLiteral("Киоск");
    p.title = QStringLiteral("Приходная накладная №");
    p.day = QStringLiteral("Вторник");
    p.number = QStringLiteral("17");
    // The total is the sum of kThreeLines' sums: 50,00 + 48,00 + 35,00 = 133,00.
    p.total = QStringLiteral("133,00");
    p.date = QStringLiteral("08.12.2026");
    p.lines = &grid;
    return p;
}

const QList<QStringList> kThreeLines = {{"1", "Хлеб", "2", "25,00", "50,00"},
                                        {"2", "Молоко", "1", "48,00", "48,00"},
                                        {"3", "Кефир", "1", "35,00", "35,00"}};

// SaveReport writes to an in-memory buffer. The name it is given is the one its errors quote, as
// the refusal tests check.
QByteArray saved(const WaybillPageValues& page) {
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    SaveReport(buf, QStringLiteral("mem.wrp"), page);
    return buf.data();
}

// Field `f` (0..4) of record `rec` (1-based) of a file: its length byte and string.
struct Field {
    int offset, max;
};
// Field offsets inside a record. Each offset is the previous offset plus one length byte plus that
// field's maximum, for example 11 + 1 + 50 = 62.
const Field kFields[] = {{0, 10}, {11, 50}, {62, 10}, {73, 12}, {86, 12}};

// Finds the length byte at (rec - 1) * 99 + offset. For record 9, field 1, that is 8 * 99 + 11 =
// 803. The byte is read as unsigned, so lengths above 127 stay positive, and then that many bytes
// are decoded.
QString fieldOf(const QByteArray& file, int rec, int f) {
    const int at = (rec - 1) * kRecord + kFields[f].offset;
    const int len = static_cast<unsigned char>(file[at]);
    return cp1251::decode(file.mid(at + 1, len));
}

// Reads bytes back through OpenReport into a fresh snapshot. A failure throws out of this helper.
WaybillReport opened(const QByteArray& bytes) {
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    WaybillReport r;
    OpenReport(buf, QStringLiteral("mem.wrp"), r);
    return r;
}

// ---------------------------------------------------------------- the report file

TEST(WaybillReportFile, ThreeLinesMakeElevenRecordsWithTheRowCountRepeatedInTheHeader) {
    const StringGrid grid = pageGrid(kThreeLines);
    const QByteArray file = saved(pageOf(grid));
    // Three lines give 8 header records plus 3 line records, and 11 * 99 = 1089 bytes.
    ASSERT_EQ(file.size(), 1089);
    // The first record's first field holds the grid's row count, which includes the heading row: 1
    // + 3 = 4.
    EXPECT_EQ(fieldOf(file, 1, 0), "4");
    // The header records set only F2; F1 stays the row count, F3..F5 stay empty (zero bytes).
    const QStringList header = {"ООО \"Ромашка\"", "ИП Петров",  "Киоск",  "Приходная накладная №", "17",
                                "133,00",          "08.12.2026", "Вторник"};
    // Each of the eight header records repeats the row count in F1 and carries one header text in
    // F2. Its last 37 bytes, from offset 62 to 98, must be zero.
    for (int rec = 1; rec <= 8; ++rec) {
        SCOPED_TRACE(rec);
        EXPECT_EQ(fieldOf(file, rec, 0), "4");
        EXPECT_EQ(fieldOf(file, rec, 1), header[rec - 1]);
        EXPECT_EQ(file.mid((rec - 1) * kRecord + 62, kRecord - 62), QByteArray(kRecord - 62, '\0'));
    }
    // Records 9 to 11 hold the lines in order, with each of the five texts in its own field.
    for (int line = 0; line < 3; ++line)
        for (int f = 0; f < 5; ++f)
            EXPECT_EQ(fieldOf(file, 9 + line, f), kThreeLines[line][f]) << line << " " << f;
}

TEST(WaybillReportFile, AShorterStringLeavesThePreviousRecordsBytesBehindIt) {
    // The older program's writer reuses one record buffer; its files carry these stale bytes.
    const StringGrid grid =
        pageGrid({{"1", "Длинное название", "10", "1,00", "10,00"}, {"2", "Сыр", "1", "2,00", "2,00"}});
    const QByteArray file = saved(pageOf(grid));
    // Record 10, the second line, starts at 9 * 99 = 891 bytes.
    const int rec10 = 9 * kRecord;
    // Offset 11 is the name field's length byte, which counts only the three letters of the new
    // name.
    EXPECT_EQ(file[rec10 + 11], char(3));
    // Past those three letters, the buffer still holds the first line's name from its fourth
    // letter on, giving 16 bytes in all.
    EXPECT_EQ(file.mid(rec10 + 12, 16), cp1251::encode(u"Сырнное название"));
    // Record 2 (addressee) over record 1 (sender): the sender's tail shows after "ИП Петров".
    EXPECT_EQ(file.mid(kRecord + 12, 13), cp1251::encode(u"ИП Петровшка\""));
}

// Every field keeps at most its own maximum: 10, 50, 10, 12 and 12 characters. Longer texts lose
// their tail on writing.
TEST(WaybillReportFile, LongTextsAreCutToTheirFields) {
    const QString name60 = QString(60, QChar(u'Ж'));
    const QString price15 = QStringLiteral("123456789012345");
    // Each text here is longer than its field by one to ten characters, so every field is cut.
    const StringGrid grid = pageGrid({{"12345678901", name60, "123456789012", price15, "1234567890123"}});
    const QByteArray file = saved(pageOf(grid));
    EXPECT_EQ(fieldOf(file, 9, 0), "1234567890");
    EXPECT_EQ(fieldOf(file, 9, 1), name60.left(50));
    EXPECT_EQ(fieldOf(file, 9, 2), "1234567890");
    EXPECT_EQ(fieldOf(file, 9, 3), "123456789012");
    EXPECT_EQ(fieldOf(file, 9, 4), "123456789012");
    // Opening gives back the cut texts. cell takes the column first and then the row.
    const WaybillReport r = opened(file);
    EXPECT_EQ(r.lines.cell(1, 1), name60.left(50));
    EXPECT_EQ(r.lines.cell(3, 1), "123456789012");
}

TEST(WaybillReportFile, SaveAndOpenGiveBackEveryText) {
    const StringGrid grid = pageGrid(kThreeLines);
    WaybillPageValues page = pageOf(grid);
    WaybillReport r = opened(saved(page));
    EXPECT_EQ(r.sender, page.sender);
    EXPECT_EQ(r.addressee, page.addressee);
    EXPECT_EQ(r.baseName, page.baseName);
    EXPECT_EQ(r.title, page.title);
    EXPECT_EQ(r.number, page.number);
    EXPECT_EQ(r.total, page.total);
    EXPECT_EQ(r.date, page.date);
    EXPECT_EQ(r.day, page.day);
    // The heading row plus the three lines.
    ASSERT_EQ(r.lines.rowCount(), 4);
    for (int line = 0; line < 3; ++line)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(r.lines.cell(c, line + 1), kThreeLines[line][c]);
}

// The file's F2 field holds up to 50 characters, so the 45-character number is written whole. The
// snapshot's own limits of 30 and 20 are applied on opening.
TEST(WaybillReportFile, OpeningCutsHeaderTextsToTheSnapshotsLimits) {
    const StringGrid grid = pageGrid({});
    WaybillPageValues page = pageOf(grid);
    page.number = QString(45, QChar(u'7'));
    page.total = QString(25, QChar(u'1'));
    const WaybillReport r = opened(saved(page));
    EXPECT_EQ(r.number, QString(30, QChar(u'7')));
    EXPECT_EQ(r.total, QString(20, QChar(u'1')));
    // An empty page is saved with a row count of 1, and it opens with no lines.
    EXPECT_EQ(r.lineCount(), 0);
}

TEST(WaybillReportFile, ABrokenFileIsRefusedNamingItAndTheSnapshotStays) {
    const StringGrid grid = pageGrid(kThreeLines);
    const QByteArray good = saved(pageOf(grid));
    QByteArray badCount = good;
    // Byte 1 is the first character of the row count text in record 1, so the count no longer
    // reads as a number.
    badCount[1] = 'x';
    QByteArray zeroCount = good;
    // A row count of zero is refused, because even an empty page counts its heading row.
    zeroCount[1] = '0';
    QByteArray longField = good;
    // This is the length byte of the first line's name field. 51 is one more than the field can
    // hold.
    longField[9 * kRecord + 11] = char(51);
    // Rewrites record 1's row count: the length byte, then the same number of text bytes. The file
    // size stays unchanged.
    auto withCount = [&](const QByteArray& count) {
        QByteArray b = good;
        b[0] = char(count.size());
        b.replace(1, count.size(), count);
        return b;
    };
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"inside the header", good.left(5 * kRecord + 40)},
        {"a line missing", good.left(10 * kRecord)},
        {"half a line", good.left(11 * kRecord - 1)},
        {"row count no number", badCount},
        {"row count zero", zeroCount},
        {"length beyond its field", longField},
        // Refused before a line is read: the file cannot hold them, or no waybill has so many.
        {"row count beyond the file", withCount("99999")},
        {"row count beyond any waybill", withCount("2000000")},
    };
    // A snapshot filled before each attempt, so that a refused file can be shown to leave it
    // unchanged.
    const StringGrid before = pageGrid({{"9", "Старое", "1", "1,00", "1,00"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WaybillReport r;
        SetReport(r, pageOf(before));
        QBuffer buf;
        buf.setData(c.bytes);
        buf.open(QIODevice::ReadOnly);
        try {
            // A path with Cyrillic letters; the error text has to contain it unchanged.
            OpenReport(buf, QStringLiteral("/tmp/день.wrp"), r);
            ADD_FAILURE() << "no error";
        } catch (const FileError& e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("/tmp/день.wrp"))) << e.text().toStdString();
        }
        // After any refusal, the header text, the two rows and the old name must all still be
        // there. Opening only changes the snapshot once the whole file has been read.
        EXPECT_EQ(r.sender, QStringLiteral("ООО \"Ромашка\""));
        EXPECT_EQ(r.lines.rowCount(), 2);
        EXPECT_EQ(r.lines.cell(1, 1), QStringLiteral("Старое"));
    }
}

// Opening replaces texts and rows but keeps the grid shape set by SetReport. Here that shape is
// the column count and a widened name column.
TEST(WaybillReportFile, OpeningKeepsTheSnapshotsColumnsAndWidths) {
    WaybillReport r;
    StringGrid wide = pageGrid({});
    wide.setColWidth(1, 400);
    SetReport(r, pageOf(wide));
    const StringGrid grid = pageGrid(kThreeLines);
    QBuffer buf;
    buf.setData(saved(pageOf(grid)));
    buf.open(QIODevice::ReadOnly);
    OpenReport(buf, QStringLiteral("a.wrp"), r);
    EXPECT_EQ(r.lines.colCount(), wbcol::Count);
    EXPECT_EQ(r.lines.colWidth(1), 400);
    // Row 3 of the opened snapshot holds the third line.
    EXPECT_EQ(r.lines.cell(1, 3), QStringLiteral("Кефир"));
}

TEST(WaybillReportFile, ADeviceThatRefusesTheWriteGivesAFileErrorNamingTheFile) {
    const StringGrid grid = pageGrid(kThreeLines);
    // A buffer opened read-only refuses every write, and SaveReport turns that into a FileError.
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    try {
        SaveReport(readOnly, QStringLiteral("накладная.wrp"), pageOf(grid));
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("накладная.wrp")));
    }
}

TEST(WaybillReportFile, SavingToAPathReplacesTheFileWholeAndOpensFromIt) {
    test::TempHome home;
    const QString path = home.file(QStringLiteral("13_12_26.wrp"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // A 5000-byte file is larger than the new report. The size check after saving proves the
        // file is truncated, not overwritten in place.
        old.write(QByteArray(5000, 'z'));
    }
    const StringGrid grid = pageGrid(kThreeLines);
    SaveReport(path, pageOf(grid));
    EXPECT_EQ(QFileInfo(path).size(), 1089);
    WaybillReport r;
    OpenReport(path, r);
    EXPECT_EQ(r.lines.cell(1, 2), QStringLiteral("Молоко"));

    // A missing directory or a missing file both surface as FileError.
    EXPECT_THROW(SaveReport(home.file(QStringLiteral("нет/папки.wrp")), pageOf(grid)), FileError);
    EXPECT_THROW(OpenReport(home.file(QStringLiteral("нет.wrp")), r), FileError);
}

// ---------------------------------------------------------------- the snapshot

TEST(WaybillSnapshot, SetReportCopiesShapeLinesAndCutTexts) {
    StringGrid grid = pageGrid(kThreeLines);
    // SetReport copies column widths from the page grid, not only its texts.
    grid.setColWidth(2, 70);
    WaybillPageValues page = pageOf(grid);
    // Texts over their limits: sender 55 (limit 50), number 35 (limit 30), day 25 (limit 20).
    page.sender = QString(55, QChar(u'С'));
    page.number = QString(35, QChar(u'9'));
    page.day = QString(25, QChar(u'д'));
    WaybillReport r;
    SetReport(r, page);
    EXPECT_EQ(r.lines.colCount(), wbcol::Count);
    EXPECT_EQ(r.lines.rowCount(), 4);
    EXPECT_EQ(r.lines.colWidth(2), 70);
    EXPECT_EQ(r.lines.cell(0, 0), QString()); // the heading row is not copied
    // Only the first five columns come from the test lines; the sixth is left as the shape makes
    // it.
    EXPECT_EQ(r.lines.rowTexts(3).mid(0, 5), kThreeLines[2]);
    EXPECT_EQ(r.sender.size(), 50);
    EXPECT_EQ(r.number.size(), 30);
    EXPECT_EQ(r.day.size(), 20);

    // A smaller page afterwards leaves no lines of the bigger one behind.
    const StringGrid one = pageGrid({{"1", "Соль", "1", "9,00", "9,00"}});
    SetReport(r, pageOf(one));
    EXPECT_EQ(r.lineCount(), 1);
    EXPECT_EQ(r.lines.cell(1, 1), QStringLiteral("Соль"));
}

// ---------------------------------------------------------------- the HTML page

TEST(WaybillHtml, ThePageHasTheExactLinesWithPositionsAsLineNumbers) {
    // The first column of the page carries "7" and "x". The HTML replaces both with the line
    // positions 1 and 2.
    const StringGrid grid = pageGrid({{"7", "Хлеб", "2", "25,00", "50,00"}, {"x", "Соль", "1", "9,00", "9,00"}});
    WaybillPageValues page = pageOf(grid);
    // The total shown comes from page.total; here it is set to 50,00 + 9,00.
    page.total = QStringLiteral("59,00");
    const QByteArray html = waybillHtml(page);
    const QStringList expected = {
        "<html>",
        "<head>",
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">",
        "<title>Приходная накладная №</title>",
        "</head>",
        "<body>",
        "<table width=\"100%\">",
        "<tr>",
        "<td><b><p align=\"right\"><font size=\"2\">Киоск</font></p></b></td>",
        "</tr>",
        "</table>",
        "<table width=\"100%\">",
        "<tr>",
        "<td><b><font size=\"2\">Отправитель: ООО &quot;Ромашка&quot;</font></b></td>",
        "</tr>",
        "<tr>",
        "<td><b><font size=\"2\">Получатель: ИП Петров</font></b></td>",
        "</tr>",
        "</table>",
        "<br>",
        "<table width=\"100%\">",
        "<tr>",
        "<td><b><font size=\"2\"><center>Приходная накладная № 17 от 08.12.2026, Вторник</center></font></b></td>",
        "</tr>",
        "</table>",
        "<br>",
        "<table border=\"1\" width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">",
        "<tr>",
        "<td width=\"5%\" height=\"30\"><b><font size=\"1\"><center>№ п/п</center></font></b></td>",
        "<td width=\"60%\" ><b><font size=\"1\"><center>Наименование</center></font></b></td>",
        "<td width=\"10%\" ><b><font size=\"1\"><center>Количество</center></font></b></td>",
        "<td width=\"10%\" ><b><font size=\"1\"><center>Цена</center></font></b></td>",
        "<td width=\"10%\" ><b><font size=\"1\"><center>Сумма</center></font></b></td>",
        "</tr>",
        "<tr>",
        "<td height=\"15\"><font size=\"1\">1</font></td>",
        "<td ><p style=\"text-indent: 10\"><font size=\"1\">Хлеб</font></p></td>",
        "<td><p align=\"right\"><font size=\"1\">2</font></p></td>",
        "<td><p align=\"right\"><font size=\"1\">25,00</font></p></td>",
        "<td><p align=\"right\"><font size=\"1\">50,00</font></p></td>",
        "</tr>",
        "<tr>",
        "<td height=\"15\"><font size=\"1\">2</font></td>",
        "<td ><p style=\"text-indent: 10\"><font size=\"1\">Соль</font></p></td>",
        "<td><p align=\"right\"><font size=\"1\">1</font></p></td>",
        "<td><p align=\"right\"><font size=\"1\">9,00</font></p></td>",
        "<td><p align=\"right\"><font size=\"1\">9,00</font></p></td>",
        "</tr>",
        "<tr>",
        "<td ><b><font size=\"1\">-</font></b></td>",
        "<td><b><p style=\"text-indent: 10\"><font size=\"1\">Итого:</font></p></b></td>",
        "<td colspan=\"3\" ><p align=\"right\"><b><font size=\"1\">59,00</font></p></b></td>",
        "</tr>",
        "</table>",
        "<br>",
        "<table width=\"100%\">",
        "<tr>",
        "<td width=\"55%\"><b><font size=\"2\">Директор: ООО &quot;Ромашка&quot;</font></b></td>",
        "<td width=\"45%\"><b><font size=\"2\">Гл. бухгалтер: ООО &quot;Ромашка&quot;</font></b></td>",
        "</tr>",
        "<tr>",
        "<td><b><font size=\"2\">Получил: ИП Петров</font></b></td>",
        "<td><b><font size=\"2\">Отпустил: ООО &quot;Ромашка&quot;</font></b></td>",
        "</tr>",
        "</table>",
        "</body>",
        "</html>"};
    // Lines are joined by CR LF, with one more CR LF after the last, and encoded in cp1251 as the
    // meta tag declares.
    EXPECT_EQ(html, cp1251::encode(expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

// Every text taken from the page or its lines has <, >, & and " replaced by entities, so no value
// can open or close a tag.
TEST(WaybillHtml, EveryInsertedTextIsEscaped) {
    const StringGrid grid = pageGrid({{"1", "<b>Вино & сок</b>", "1<2", "\"3\"", "4>"}});
    WaybillPageValues page = pageOf(grid);
    page.baseName = QStringLiteral("<script>");
    page.number = QStringLiteral("a&b");
    page.addressee = QStringLiteral("</td>");
    const QString html = cp1251::decode(waybillHtml(page));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;Вино &amp; сок&lt;/b&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral(">1&lt;2<")));
    EXPECT_TRUE(html.contains(QStringLiteral(">&quot;3&quot;<")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;script&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("№ a&amp;b от")));
    // Neither the raw script tag nor the raw closing cell tag can reach the page.
    EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
    EXPECT_FALSE(html.contains(QStringLiteral("Получатель: </td>")));
}

TEST(WaybillHtml, SaveAsHtmlWritesTheFile) {
    test::TempHome home;
    const StringGrid grid = pageGrid(kThreeLines);
    const QString path = home.file(QStringLiteral("накладная.html"));
    SaveAsHtml(path, pageOf(grid));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file holds exactly the bytes of waybillHtml for the same page.
    EXPECT_EQ(f.readAll(), waybillHtml(pageOf(grid)));
    EXPECT_THROW(SaveAsHtml(home.file(QStringLiteral("нет/a.html")), pageOf(grid)), FileError);
}

} // namespace
