// The catalogue's CSV page: the HTML page's columns, texts quoted, prices bare.

#include "catalogue/catalogue_csv.h"

#include "catalogue/catalogue_table.h"

#include <gtest/gtest.h>

using namespace torgal;

namespace {

// Expected: the shop name and date line, then the headings. Data rows are numbered 1, 2 instead of
// carrying the code, and the mark and last columns are left out. A numeric price stays bare, while
// "abc" and an empty extra price are quoted.
TEST(CatalogueCsv, WritesTheHtmlPagesColumnsWithoutMarkAndCode) {
    StringGrid grid(catcol::Count, 3, 1, 1);
    grid.setRowTexts(1, {"101", "Кефир", "*", "15,00", "Кефир 1%", "", "шт", "0,5 л", "Молзавод", "16,50", "1"});
    grid.setRowTexts(2, {"102", "Сыр", "", "abc", "", "", "кг", "", "", "", ""});
    const QByteArray bytes = CatalogueCsv(grid, "Киоск", "14.03.2026");
    // The output starts with the UTF-8 byte order mark, stripped before comparing the text.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(QString::fromUtf8(bytes.mid(3)),
              QStringLiteral("\"Киоск\";\"14.03.2026\"\r\n"
                             "\"№ п/п\";\"Наименование\";\"Цена\";\"Наименование для ценника, строка 1\";"
                             "\"Наименование для ценника, строка 2\";\"Един. измерения\";\"Емкость\";"
                             "\"Производитель\";\"Доп. цена\"\r\n"
                             "1;\"Кефир\";15,00;\"Кефир 1%\";\"\";\"шт\";\"0,5 л\";\"Молзавод\";16,50\r\n"
                             "2;\"Сыр\";\"abc\";\"\";\"\";\"кг\";\"\";\"\";\"\"\r\n"));
}

} // namespace
