// The stock sheet's CSV page of the demo base opened by LibreOffice Calc as a seller with a
// Russian locale opens it (";" separator, UTF-8, Russian number format): every name comes back
// as text with its Cyrillic, every quantity and sum as a number equal to the sheet's. Skipped
// when LibreOffice is not installed.

#include "data/base_tables.h"
#include "data/decimal.h"
#include "data/progress.h"
#include "sheet/recount.h"
#include "sheet/sheet_csv.h"
#include "sheet/sheet_link.h"
#include "sheet/sheet_table.h"
#include "support/temp_home.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace torgal;

namespace {

struct Cell {
    bool number = false;
    QString text;
    double value = 0;
};

// The cells of the first sheet of a flat ODS document, row by row.
QList<QList<Cell>> readFods(const QByteArray& xml) {
    QList<QList<Cell>> rows;
    QXmlStreamReader r(xml);
    int tables = 0;
    Cell cell;
    int repeat = 1;
    bool inCell = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (r.qualifiedName() == u"table:table" && ++tables > 1)
                break;
            if (r.qualifiedName() == u"table:table-row") {
                rows.append(QList<Cell>());
            } else if (r.qualifiedName() == u"table:table-cell" || r.qualifiedName() == u"table:covered-table-cell") {
                const auto a = r.attributes();
                cell = Cell{};
                cell.number = a.value("office:value-type") == u"float";
                cell.value = a.value("office:value").toDouble();
                repeat = a.hasAttribute("table:number-columns-repeated")
                             ? a.value("table:number-columns-repeated").toInt()
                             : 1;
                inCell = true;
            }
        } else if (r.isCharacters() && inCell) {
            cell.text += r.text();
        } else if (r.isEndElement() &&
                   (r.qualifiedName() == u"table:table-cell" || r.qualifiedName() == u"table:covered-table-cell")) {
            cell.text = cell.text.trimmed(); // the document's own indentation around <text:p>
            for (int i = 0; i < std::min(repeat, 64) && !rows.isEmpty(); ++i)
                rows.last().append(cell);
            inCell = false;
        }
    }
    return rows;
}

TEST(SheetCsvInLibreOffice, DemoBaseOpensWithItsNamesAndSums) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";

    test::TempHome home;
    const QString base = home.file("base");
    tables::createDemoBase(base, QDate(2026, 3, 14));
    DbfTable sheetTable, catalogue;
    sheetTable.open(base, tables::kSheet);
    catalogue.open(base, tables::kCatalogue);
    StringGrid grid;
    NullProgress gauge;
    LoadSheet(sheetTable, catalogue, grid, gauge);
    const SheetTotals totals = RecountSheetTotals(grid);
    const QString csv = home.file("лист.csv");
    SaveSheetCsv(csv, grid, totals, {"Магазин у дома", "14.03.2026", "Суббота", "Иванова"});

    QProcess lo;
    lo.setProcessEnvironment([&] {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path()); // its own profile, away from the user's
        return env;
    }());
    // The import a seller's Calc makes: ";" separator, '"' quotes, UTF-8 (76), Russian (1049).
    lo.start(soffice, {"--headless", "--norestore", "--infilter=CSV:59,34,76,1,,1049", "--convert-to", "fods",
                       "--outdir", home.path(), csv});
    ASSERT_TRUE(lo.waitForFinished(180000)) << "LibreOffice did not finish";
    ASSERT_EQ(lo.exitCode(), 0) << lo.readAllStandardError().toStdString();
    QFile fods(home.file("лист.fods"));
    ASSERT_TRUE(fods.open(QIODevice::ReadOnly)) << lo.readAllStandardOutput().toStdString();
    const QList<QList<Cell>> rows = readFods(fods.readAll());

    const int products = grid.rowCount() - 1;
    ASSERT_GE(rows.size(), 3 + products + 1);
    EXPECT_EQ(rows[0][0].text, "Магазин у дома");
    EXPECT_EQ(rows[2][1].text, "Наименование");
    // Columns of the page: number, name, then these sheet columns.
    const int columns[] = {sheetcol::OpeningQty,  sheetcol::OpeningSum,   sheetcol::Price,       sheetcol::IncomingQty,
                           sheetcol::IncomingSum, sheetcol::OutgoingQty,  sheetcol::OutgoingSum, sheetcol::SoldQty,
                           sheetcol::SoldSum,     sheetcol::RemainderQty, sheetcol::RemainderSum};
    for (int p = 1; p <= products; ++p) {
        const QList<Cell>& row = rows[2 + p];
        SCOPED_TRACE("product " + std::to_string(p));
        ASSERT_GE(row.size(), 13);
        EXPECT_FALSE(row[1].number);
        EXPECT_EQ(row[1].text, grid.cell(sheetcol::Name, p));
        for (int i = 0; i < 11; ++i) {
            EXPECT_TRUE(row[2 + i].number) << "column " << columns[i] << ": " << row[2 + i].text.toStdString();
            EXPECT_DOUBLE_EQ(row[2 + i].value, double(fmt::toNumber(grid.cell(columns[i], p))));
        }
    }
    const QList<Cell>& total = rows[3 + products];
    ASSERT_GE(total.size(), 13);
    EXPECT_EQ(total[1].text, "Итого:");
    const std::pair<int, QString> sums[] = {
        {3, totals.opening}, {6, totals.incoming}, {8, totals.outgoing}, {10, totals.sold}, {12, totals.remainder}};
    for (const auto& [col, text] : sums) {
        EXPECT_TRUE(total[col].number) << col;
        EXPECT_DOUBLE_EQ(total[col].value, double(fmt::toNumber(text))) << col;
    }
}

} // namespace
