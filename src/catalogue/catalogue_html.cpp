/*
 * Builds the catalogue page as bytes in Page, which encodes each line to Windows-1251 and ends it
 * with CR LF. A borderless table holds the base name and the short date. A bordered table follows
 * with a heading row and then one row per grid row from row 1. SaveAsHtml passes these bytes to
 * replaceFile.
 */
#include "catalogue/catalogue_html.h"

#include "data/html_text.h"

#include "catalogue/catalogue_table.h"
#include "data/atomic_file.h"
#include "data/codec.h"
#include "data/formats.h"

#include <QFileInfo>

namespace torgal::catalogue {

namespace {

QString escaped(const QString& text) { return htmlEscaped(text); }

class Page {
public:
    void line(const QString& text) {
        bytes_ += cp1251::encode(text);
        bytes_ += "\r\n";
    }
    // catalogueHtml calls this once, after the last line.
    QByteArray take() { return std::move(bytes_); }

private:
    QByteArray bytes_;
};

// The caption is inserted as is, unlike cell(), so only fixed captions are passed here. twoColumns
// adds colspan="2".
QString heading(int width, const QString& text, bool twoColumns = false) {
    return QStringLiteral("<td width=\"%1\"%2 height=\"15\"><b><font size=\"1\"><center>%3</center></font></b></td>")
        .arg(width)
        .arg(twoColumns ? QStringLiteral(" colspan=\"2\"") : QString())
        .arg(text);
}

// The text is escaped, because product texts may contain HTML characters.
QString cell(int width, const QString& text) {
    return QStringLiteral("<td width=\"%1\" height=\"15\"><font size=\"1\">").arg(width) + escaped(text) +
           QStringLiteral("</font></td>");
}

} // namespace

QByteArray catalogueHtml(const StringGrid& grid, const QString& baseName, const QDate& date) {
    Page p;
    p.line(QStringLiteral("<html>"));
    p.line(QStringLiteral("<head>"));
    p.line(htmlCharsetLine());
    p.line(QStringLiteral("<title>Справочник товаров</title>"));
    p.line(QStringLiteral("</head>"));
    p.line(QStringLiteral("<body>"));

    p.line(QStringLiteral("<table width=\"100%\">"));
    p.line(QStringLiteral("<tr>"));
    p.line(QStringLiteral("<td><b><font size=\"2\">") + escaped(baseName) + QStringLiteral("</font></b></td>"));
    p.line(QStringLiteral("<td><b><p align=\"right\"><font size=\"2\">") + escaped(fmt::shortDate(date)) +
           QStringLiteral("</font></p></b></td>"));
    p.line(QStringLiteral("</tr>"));
    p.line(QStringLiteral("</table>"));

    p.line(QStringLiteral("<table border=\"1\" width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">"));
    p.line(QStringLiteral("<tr>"));
    p.line(heading(20, QStringLiteral("№ п/п")));
    p.line(heading(200, QStringLiteral("Наименование")));
    p.line(heading(35, QStringLiteral("Цена")));
    // Spans the two tag-name cells below it, which are 120 wide each.
    p.line(heading(220, QStringLiteral("Наименование для ценника"), true));
    p.line(heading(100, QStringLiteral("Един. измерения")));
    p.line(heading(100, QStringLiteral("Емкость")));
    p.line(heading(100, QStringLiteral("Производитель")));
    p.line(heading(70, QStringLiteral("Доп. цена")));
    p.line(QStringLiteral("</tr>"));

    for (int r = 1; r < grid.rowCount(); ++r) {
        p.line(QStringLiteral("<tr>"));
        // The number equals the row index, because product rows start at 1.
        p.line(cell(20, QString::number(r)));
        p.line(cell(200, grid.cell(catcol::Name, r)));
        // Written inline rather than with cell() so the price can be right-aligned; it is escaped
        // just the same.
        p.line(QStringLiteral("<td width=\"35\" height=\"15\"><p align=\"right\"><font size=\"1\">") +
               escaped(grid.cell(catcol::Price, r)) + QStringLiteral("</font></p></td>"));
        p.line(cell(120, grid.cell(catcol::TagName1, r)));
        p.line(cell(120, grid.cell(catcol::TagName2, r)));
        p.line(cell(100, grid.cell(catcol::Unit, r)));
        p.line(cell(100, grid.cell(catcol::Capacity, r)));
        p.line(cell(100, grid.cell(catcol::Maker, r)));
        p.line(cell(70, grid.cell(catcol::ExtraPrice, r)));
        p.line(QStringLiteral("</tr>"));
    }

    p.line(QStringLiteral("</table>"));
    p.line(QStringLiteral("</body>"));
    p.line(QStringLiteral("</html>"));
    return p.take();
}

void SaveAsHtml(const QString& path, const StringGrid& grid, const QString& baseName, const QDate& date) {
    replaceFile(path, catalogueHtml(grid, baseName, date), FileKind::Other);
}

QString withHtmlExtension(const QString& name) {
    // "prices" becomes "prices.html", while "prices.htm" and "list.v2" are left unchanged because
    // they already have a suffix.
    return QFileInfo(name).suffix().isEmpty() ? name + QStringLiteral(".html") : name;
}

} // namespace torgal::catalogue
