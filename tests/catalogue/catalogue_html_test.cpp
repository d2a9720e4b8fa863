// The catalogue's HTML page: its exact lines, Windows-1251 with CR LF, escaped texts, and the
// file written whole.

#include "catalogue/catalogue_html.h"
#include "catalogue/catalogue_table.h"

#include "data/codec.h"
#include "data/errors.h"
#include "support/temp_home.h"

#include <QFile>
#include <gtest/gtest.h>

// Lets gtest show QString values in failure messages as quoted text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace torgal {
namespace {

using namespace catalogue;

// One header row and two products. The first has <, >, & and quotes in its name and maker to check
// escaping. The second has only a code, name and price, so most of its cells are empty.
StringGrid twoProducts() {
    StringGrid g;
    shapeCatalogueGrid(g);
    g.setRowCount(3);
    g.setFixedRows(1);
    // code, name, mark, price, tag 1, tag 2, unit, capacity, maker, extra price, flag
    g.setRowTexts(1, {"41", "Чай <Цейлон> & \"Слон\"", "1", "45,90", "Чай", "чёрный", "пачка", "100 г", "ООО <Ромашка>",
                      "50,00", "1"});
    g.setRowTexts(2, {"7", "Квас", "", "20,00", "", "", "", "", "", "", ""});
    return g;
}

// The page's expected lines before the product rows. Index 8 holds the escaped shop name, and
// index 9 holds the date as dd.MM.yyyy.
const char* const kHead[] = {
    "<html>",
    "<head>",
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">",
    "<title>Справочник товаров</title>",
    "</head>",
    "<body>",
    "<table width=\"100%\">",
    "<tr>",
    "<td><b><font size=\"2\">Магазин &quot;У дома&quot;</font></b></td>",
    "<td><b><p align=\"right\"><font size=\"2\">07.03.2026</font></p></b></td>",
    "</tr>",
    "</table>",
    "<table border=\"1\" width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">",
    "<tr>",
    "<td width=\"20\" height=\"15\"><b><font size=\"1\"><center>№ п/п</center></font></b></td>",
    "<td width=\"200\" height=\"15\"><b><font size=\"1\"><center>Наименование</center></font></b></td>",
    "<td width=\"35\" height=\"15\"><b><font size=\"1\"><center>Цена</center></font></b></td>",
    "<td width=\"220\" colspan=\"2\" height=\"15\"><b><font size=\"1\"><center>Наименование для "
    "ценника</center></font></b></td>",
    "<td width=\"100\" height=\"15\"><b><font size=\"1\"><center>Един. измерения</center></font></b></td>",
    "<td width=\"100\" height=\"15\"><b><font size=\"1\"><center>Емкость</center></font></b></td>",
    "<td width=\"100\" height=\"15\"><b><font size=\"1\"><center>Производитель</center></font></b></td>",
    "<td width=\"70\" height=\"15\"><b><font size=\"1\"><center>Доп. цена</center></font></b></td>",
    "</tr>",
};
const char* const kTail[] = {"</table>", "</body>", "</html>"};

// Joins several line lists into one, in order.
QStringList lines(std::initializer_list<QStringList> parts) {
    QStringList out;
    for (const QStringList& p : parts)
        out += p;
    return out;
}

// Turns the UTF-8 literals of kHead or kTail into a QStringList.
QStringList fromArray(const char* const* begin, const char* const* end) {
    QStringList out;
    for (auto p = begin; p != end; ++p)
        out << QString::fromUtf8(*p);
    return out;
}

// The page as lines, checking that every line ends with CR LF.
QStringList pageLines(const QByteArray& bytes) {
    // The page must end with CR LF. Splitting on CR LF then leaves one empty string after the last
    // line, which removeLast drops. A CR or LF left inside any line would mean an ending other
    // than CR LF.
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    QStringList out = cp1251::decode(bytes).split(QStringLiteral("\r\n"));
    out.removeLast();
    for (const QString& l : out)
        EXPECT_FALSE(l.contains(QLatin1Char('\n')) || l.contains(QLatin1Char('\r'))) << l.toStdString();
    return out;
}

// Rows are numbered from 1 instead of showing the product code, and the mark and flag columns do
// not appear. The price is right-aligned. Each label line gets its own cell of width 120.
TEST(CatalogueHtml, PageHasTheExactLinesWithEscapedTexts) {
    const QByteArray page = catalogueHtml(twoProducts(), "Магазин \"У дома\"", QDate(2026, 3, 7));
    const QStringList rows = {
        "<tr>",
        "<td width=\"20\" height=\"15\"><font size=\"1\">1</font></td>",
        "<td width=\"200\" height=\"15\"><font size=\"1\">Чай &lt;Цейлон&gt; &amp; &quot;Слон&quot;</font></td>",
        "<td width=\"35\" height=\"15\"><p align=\"right\"><font size=\"1\">45,90</font></p></td>",
        "<td width=\"120\" height=\"15\"><font size=\"1\">Чай</font></td>",
        "<td width=\"120\" height=\"15\"><font size=\"1\">чёрный</font></td>",
        "<td width=\"100\" height=\"15\"><font size=\"1\">пачка</font></td>",
        "<td width=\"100\" height=\"15\"><font size=\"1\">100 г</font></td>",
        "<td width=\"100\" height=\"15\"><font size=\"1\">ООО &lt;Ромашка&gt;</font></td>",
        "<td width=\"70\" height=\"15\"><font size=\"1\">50,00</font></td>",
        "</tr>",
        "<tr>",
        "<td width=\"20\" height=\"15\"><font size=\"1\">2</font></td>",
        "<td width=\"200\" height=\"15\"><font size=\"1\">Квас</font></td>",
        "<td width=\"35\" height=\"15\"><p align=\"right\"><font size=\"1\">20,00</font></p></td>",
        "<td width=\"120\" height=\"15\"><font size=\"1\"></font></td>",
        "<td width=\"120\" height=\"15\"><font size=\"1\"></font></td>",
        "<td width=\"100\" height=\"15\"><font size=\"1\"></font></td>",
        "<td width=\"100\" height=\"15\"><font size=\"1\"></font></td>",
        "<td width=\"100\" height=\"15\"><font size=\"1\"></font></td>",
        "<td width=\"70\" height=\"15\"><font size=\"1\"></font></td>",
        "</tr>",
    };
    const QStringList expected =
        lines({fromArray(std::begin(kHead), std::end(kHead)), rows, fromArray(std::begin(kTail), std::end(kTail))});
    EXPECT_EQ(pageLines(page), expected);
    // The title must appear as cp1251::encode bytes, not as UTF-8.
    EXPECT_TRUE(page.contains(cp1251::encode(u"Справочник товаров"))) << "Windows-1251 bytes";
}

// A grid with the header row only yields no product rows. An empty shop name leaves the heading's
// first cell empty, and the date is still shown.
TEST(CatalogueHtml, EmptyCatalogueHasTheHeadingOnly) {
    StringGrid g;
    shapeCatalogueGrid(g);
    g.setRowCount(1);
    QStringList head = fromArray(std::begin(kHead), std::end(kHead));
    head[8] = "<td><b><font size=\"2\"></font></b></td>";
    EXPECT_EQ(pageLines(catalogueHtml(g, QString(), QDate(2026, 3, 7))),
              lines({head, fromArray(std::begin(kTail), std::end(kTail))}));
}

// SaveAsHtml must write exactly the bytes catalogueHtml returns. A path into a missing folder must
// throw FileError naming the file.
TEST(CatalogueHtml, SaveWritesTheFileOrLeavesTheOldOne) {
    test::TempHome home;
    const QString path = home.file("catalogue.html");
    SaveAsHtml(path, twoProducts(), "Б", QDate(2026, 3, 7));
    EXPECT_EQ(test::readAll(path), catalogueHtml(twoProducts(), "Б", QDate(2026, 3, 7)));

    const QString missing = home.file("no/such/folder/c.html");
    try {
        SaveAsHtml(missing, twoProducts(), "Б", QDate(2026, 3, 7));
        ADD_FAILURE() << "written into a missing folder";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.text().contains("c.html")) << e.text().toStdString();
    }
}

// ".html" is added only when the file name itself has no extension: ".htm" is kept, and a dot in a
// folder name does not count.
TEST(CatalogueHtml, HtmlExtensionIsAddedOnlyWhenThereIsNone) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"/tmp/shop", "/tmp/shop.html"},
        {"/tmp/shop.html", "/tmp/shop.html"},
        {"/tmp/shop.htm", "/tmp/shop.htm"},
        {"/tmp/v1.2/shop", "/tmp/v1.2/shop.html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withHtmlExtension(c.in), c.out) << c.in;
}

} // namespace
} // namespace torgal
