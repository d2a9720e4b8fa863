// CSV pages: how a field is written, and the stock sheet's page with the columns and totals of
// its HTML page.

#include "sheet/sheet_csv.h"

#include "data/errors.h"
#include "sheet/sheet_link.h"
#include "support/temp_home.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace torgal;

namespace {

// The exact field csv::field returns for each input. Texts in the comma-decimal form ("12,50",
// "-3", "-5,00") stand bare. Every other text is wrapped in double quotes with each inner quote
// doubled, even one that only looks numeric ("12.5", "1E5", " 5", "1,2,3") and the empty text. A
// text that starts with "=", "+", "@", a "-" not followed by a number, a tab or a CR also gets an
// apostrophe inside its quotes; "a=b" does not, because its "=" is not first.
TEST(Csv, NumbersStandBareAndEveryOtherTextIsQuoted) {
    const std::pair<const char*, const char*> cases[] = {
        {"12,50", "12,50"},
        {"-3", "-3"},
        {"0", "0"},
        {"", "\"\""},
        {"abc", "\"abc\""},
        {"1E5", "\"1E5\""},
        {" 5", "\" 5\""},
        {"12.5", "\"12.5\""},
        {"1,2,3", "\"1,2,3\""},
        {"-", "\"-\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"a;b", "\"a;b\""},
        // Texts a spreadsheet would run as formulas are marked as text; numbers stay numbers.
        {"=1+2", "\"'=1+2\""},
        {"=HYPERLINK(\"http://x\";\"y\")", "\"'=HYPERLINK(\"\"http://x\"\";\"\"y\"\")\""},
        {"+7 стаканов", "\"'+7 стаканов\""},
        {"@SUM(1;2)", "\"'@SUM(1;2)\""},
        {"-x", "\"'-x\""},
        {"\t=1", "\"'\t=1\""},
        {"\r=1", "\"'\r=1\""},
        {"-5,00", "-5,00"},
        {"+5", "\"'+5\""},
        {"a=b", "\"a=b\""},
    };
    // The literals are UTF-8 bytes in plain char arrays, so both sides go through fromUtf8 to
    // compare the Cyrillic cases; the raw input is streamed to name the failing case.
    for (const auto& [in, out] : cases)
        EXPECT_EQ(csv::field(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(Csv, DocumentHasByteOrderMarkUtf8AndCrLf) {
    // The given lines pass through unchanged as ready-made fields. Each one, the last included, is
    // ended by CR LF, and the whole starts with the three-byte UTF-8 byte order mark.
    EXPECT_EQ(csv::document({"\"Кефир\";1", "2"}), QByteArray("\xEF\xBB\xBF\"Кефир\";1\r\n2\r\n"));
}

// Row 0 is the heading and rows 1 and 2 are products. Each product's fifteen texts follow the
// sheet's column order, name first. The expected page below shows that only the name and the next
// eleven reach the CSV; the last three ("101", "4", "1") never appear there. The names carry a
// quote and a semicolon to exercise quoting.
StringGrid twoProducts() {
    StringGrid grid(sheetcol::Count, 3, 1, 1);
    grid.setRowTexts(1, {"Кефир \"Домик\"", "10", "150,00", "15,00", "5", "75,00", "1", "15,00", "6", "90,00", "8",
                         "120,00", "101", "4", "1"});
    grid.setRowTexts(2, {"Хлеб; батон", "3", "30,00", "10,00", "0", "0,00", "0", "0,00", "3", "30,00", "0", "0,00",
                         "102", "0", "0"});
    return grid;
}

TEST(SheetCsv, HasTheHtmlPagesColumnsAndTotalsUnderTheirSums) {
    // Totals are in the order opening, incoming, sold, remainder, outgoing. The page shows them as
    // opening sum, incoming sum, outgoing sum ("15,00"), sold sum and remainder sum.
    const SheetTotals totals{"180,00", "75,00", "120,00", "120,00", "15,00"};
    // Header texts in order: base name, date, day of the week, seller.
    const QByteArray bytes = SheetCsv(twoProducts(), totals, {"Киоск", "14.03.2026", "Суббота", "Иванова"});
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // Three heading lines, then one line per product led by its row number. The totals line has a
    // quoted "-" under the number and the price, empty fields under each quantity, and each total
    // under its sum column.
    const QString expected = QStringLiteral(
        "\"Киоск\"\r\n"
        "\"Отчет за 14.03.2026, Суббота\";\"По торгалю: Иванова\"\r\n"
        "\"№ п/п\";\"Наименование\";\"На начало дня, кол.\";\"На начало дня, сумма\";\"Цена\";\"Приход, кол.\";"
        "\"Приход, сумма\";\"Расход, кол.\";\"Расход, сумма\";\"Реализация, кол.\";\"Реализация, сумма\";"
        "\"Остаток, кол.\";\"Остаток, сумма\"\r\n"
        "1;\"Кефир \"\"Домик\"\"\";10;150,00;15,00;5;75,00;1;15,00;6;90,00;8;120,00\r\n"
        "2;\"Хлеб; батон\";3;30,00;10,00;0;0,00;0;0,00;3;30,00;0;0,00\r\n"
        "\"-\";\"Итого:\";;180,00;\"-\";;75,00;;15,00;;120,00;;120,00\r\n");
    // mid(3) drops the byte order mark checked above so the rest can be compared as text.
    EXPECT_EQ(QString::fromUtf8(bytes.mid(3)), expected);
}

TEST(SheetCsv, EmptySheetHasHeadingAndTotalsOnly) {
    // Only the heading row, so no product lines.
    StringGrid grid(sheetcol::Count, 1, 1, 1);
    const QString page = QString::fromUtf8(SheetCsv(grid, {"0,00", "0,00", "0,00", "0,00", "0,00"}, {}));
    // Four lines: base name, report line, column titles and the totals line.
    EXPECT_EQ(page.count("\r\n"), 4);
    EXPECT_TRUE(page.contains("\r\n\"-\";\"Итого:\";;0,00;"));
}

// Saving over an existing file replaces its old bytes. With an empty header the first field is the
// empty quoted text, so the file starts with the mark and a pair of quotes. A path in a directory
// that does not exist throws FileError naming the file.
TEST(SheetCsv, SaveReplacesTheFileAndNamesAnUnwritableOne) {
    test::TempHome home;
    const QString path = home.file("лист.csv");
    test::writeAll(path, "old");
    SaveSheetCsv(path, twoProducts(), {}, {});
    EXPECT_TRUE(test::readAll(path).startsWith("\xEF\xBB\xBF\"\""));
    try {
        SaveSheetCsv(home.file("нет/лист.csv"), twoProducts(), {}, {});
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.text().contains("лист.csv")) << e.what();
    }
}

} // namespace
