// The import's eighth mapping field "Штрихкод": barcodes go onto the imported products in their
// stored form, and a code that is no barcode, or one another product has, stops the import before
// the working copy changes, naming the record and the code.

#include "catalogue/barcodes.h"
#include "catalogue/catalogue_import.h"
#include "catalogue/import_source.h"

#include "data/codec.h"
#include "data/errors.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

// Lets gtest show QString values in failure messages as quoted text, through their UTF-8 form.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace torgal {
namespace {

using namespace catalogue;

// Each test gets its own temporary home and a catalogue grid with a fixed header row 0 and one
// product in row 1 (code 57, «Хлеб», barcode 96385074). Later cases collide with that barcode on
// purpose.
struct BarcodeImport : ::testing::Test {
    test::TempHome home;
    StringGrid grid;

    BarcodeImport() {
        shapeCatalogueGrid(grid);
        grid.setRowCount(2);
        grid.setFixedRows(1);
        grid.setCell(catcol::Code, 1, "57");
        grid.setCell(catcol::Name, 1, "Хлеб");
        barcodes::set(grid, 1, {"96385074"});
    }
    // Writes the CSV text through cp1251::encode into list.csv in the temporary home and opens it
    // as an import source. Each call overwrites the same file, so only the most recent source
    // reads what it was written with.
    std::unique_ptr<ImportSource> source(const QString& csv) {
        const QString path = home.file("list.csv");
        test::writeAll(path, cp1251::encode(csv));
        return openImportSource(path);
    }
    // Maps the import's name field to the CSV column "name" and its barcode field to "ean". A
    // mapping without ImportBarcode, as in the Replace test, imports no barcodes.
    static ImportMapping withBarcode() {
        ImportMapping m;
        m[ImportName] = "name";
        m[ImportBarcode] = "ean";
        return m;
    }
    // Snapshot of every row, header included, so comparing two snapshots shows any change at all
    // to the working copy.
    QList<QStringList> rows() const {
        QList<QStringList> all;
        for (int r = 0; r < grid.rowCount(); ++r)
            all << grid.rowTexts(r);
        return all;
    }
};

TEST_F(BarcodeImport, BarcodesLandOnTheirProducts) {
    // Three records after the existing product: one header, one old and three new rows make 5. The
    // record «Сыр» has an empty barcode cell.
    const auto src = source("name;ean\r\nМолоко;4006381333931\r\nСыр;\r\nКефир;036000291452\r\n");
    importCatalogue(grid, *src, withBarcode(), ImportMode::Append);
    ASSERT_EQ(grid.rowCount(), 5);
    EXPECT_EQ(barcodes::of(grid, 1), QStringList{"96385074"}) << "the existing product keeps its own";
    EXPECT_EQ(barcodes::of(grid, 2), QStringList{"4006381333931"});
    EXPECT_TRUE(barcodes::of(grid, 3).isEmpty());
    EXPECT_EQ(barcodes::of(grid, 4), QStringList{"0036000291452"}) << "UPC-A stored as EAN-13";
    // One record per barcode: the existing product's one plus the two imported ones.
    EXPECT_EQ(barcodes::records(grid).size(), 3);
}

TEST_F(BarcodeImport, ReplacingReplacesTheBarcodesToo) {
    const auto src = source("name;ean\r\nМолоко;96385074\r\n");
    // Replace drops the old product, so its barcode is free for the imported product, whose record
    // carries code 1.
    importCatalogue(grid, *src, withBarcode(), ImportMode::Replace);
    EXPECT_EQ(barcodes::records(grid), (QList<barcodes::Record>{{1, "96385074"}}))
        << "the old product's barcode may go to a new one";

    const auto plain = source("name\r\nСок\r\n");
    ImportMapping nameOnly;
    nameOnly[ImportName] = "name";
    importCatalogue(grid, *plain, nameOnly, ImportMode::Replace);
    EXPECT_TRUE(barcodes::records(grid).isEmpty());
}

TEST_F(BarcodeImport, ARefusedBarcodeStopsTheImportAndNamesIt) {
    // Each case pairs a CSV and a mode with two texts the error must contain: a wrong check digit
    // in record 3, a five-digit code, a barcode repeated within the file, and the existing
    // product's barcode.
    const struct {
        const char* csv;
        ImportMode mode;
        const char* inMessage[2];
    } cases[] = {
        {"name;ean\r\nА;4006381333931\r\nБ;5901234123457\r\nВ;4006381333932\r\n",
         ImportMode::Append,
         {"Запись 3", "контрольная цифра должна быть 1"}},
        {"name;ean\r\nА;12345\r\n", ImportMode::Replace, {"Запись 1", "«12345»"}},
        {"name;ean\r\nА;4006381333931\r\nБ;4006381333931\r\n",
         ImportMode::Replace,
         {"Запись 2", "уже есть в записи 1"}},
        {"name;ean\r\nА;96385074\r\n", ImportMode::Append, {"Запись 1", "«Хлеб» (код 57)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csv);
        const QList<QStringList> before = rows();
        const auto src = source(QString::fromUtf8(c.csv));
        try {
            importCatalogue(grid, *src, withBarcode(), c.mode);
            // Reached only when the import did not throw.
            ADD_FAILURE() << "imported";
        } catch (const TableError& e) {
            for (const char* part : c.inMessage)
                EXPECT_TRUE(e.text().contains(QString::fromUtf8(part))) << e.text().toStdString();
        }
        // Checked whether or not the import threw.
        EXPECT_EQ(rows(), before) << "the working copy is as it was";
    }
}

// An appending import looks every barcode up among all the catalogue's barcodes, the first and
// the further ones of a product, in their stored form (a UPC-A finds its EAN-13).
TEST_F(BarcodeImport, AppendingFindsTheProductOfABarcodeAmongManyProducts) {
    // Builds a valid barcode of the given length: i padded with zeros to length − 1 digits, then
    // its check digit. For example code(1500, 8) pads to "0001500" and appends
    // barcodes::checkDigit of that.
    const auto code = [](int i, int length) {
        const QString body = QStringLiteral("%1").arg(i, length - 1, 10, QLatin1Char('0'));
        return body + QString::number(barcodes::checkDigit(body));
    };
    grid.setRowCount(2001);
    for (int r = 2; r <= 2000; ++r) {
        grid.setCell(catcol::Code, r, QString::number(100 + r));
        grid.setCell(catcol::Name, r, QStringLiteral("Товар %1").arg(r));
        // Rows 2 to 2000 get codes 100 + r (row 1234 has code 1334) and three barcodes each: an
        // EAN-13, an EAN-8, and "0" before a 12-digit UPC-A, which is that UPC-A's EAN-13 form.
        barcodes::set(grid, r, {code(r, 13), code(r, 8), "0" + code(700000 + r, 12)});
    }
    const struct {
        QString ean;
        const char* owner;
    } taken[] = {
        {code(1234, 13), "«Товар 1234» (код 1334)"},   // a first barcode
        {code(1500, 8), "«Товар 1500» (код 1600)"},    // a further one
        {code(701999, 12), "«Товар 1999» (код 2099)"}, // UPC-A of a stored EAN-13
        {"96385074", "«Хлеб» (код 57)"},
    };
    for (const auto& t : taken) {
        SCOPED_TRACE(t.ean.toStdString());
        // Record А's barcode belongs to no row, so only record 2 can be the one refused.
        const auto src = source("name;ean\r\nА;" + code(3000, 13) + "\r\nБ;" + t.ean + "\r\n");
        try {
            importCatalogue(grid, *src, withBarcode(), ImportMode::Append);
            ADD_FAILURE() << "imported";
        } catch (const TableError& e) {
            EXPECT_TRUE(e.text().contains("Запись 2")) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(t.owner))) << e.text().toStdString();
        }
        // An unchanged row count means no record was appended before the refusal.
        EXPECT_EQ(grid.rowCount(), 2001);
    }
    // Both barcodes are free: no row has number 3000, and rows stop at 2000, so code(2001, 8) is
    // unused.
    const auto fresh = source("name;ean\r\nА;" + code(3000, 13) + "\r\nБ;" + code(2001, 8) + "\r\n");
    importCatalogue(grid, *fresh, withBarcode(), ImportMode::Append);
    ASSERT_EQ(grid.rowCount(), 2003);
    EXPECT_EQ(barcodes::of(grid, 2001), QStringList{code(3000, 13)});
    // The two records land in the new rows 2001 and 2002.
    EXPECT_EQ(barcodes::findRow(grid, code(2001, 8)), 2002);
}

} // namespace
} // namespace torgal
