// Barcodes of the catalogue: check digits and lengths, the rule that a barcode belongs to one
// product, and SHK.DBF: several per product, deletion and replacement through the working copy,
// written only when it changes, never written when a barcode is refused.

#include "catalogue/barcodes.h"

#include "catalogue/catalogue_table.h"
#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/errors.h"
#include "support/temp_home.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace torgal {
namespace {

// Builds a catalogue grid with a fixed header row 0 and each (code, name) pair in row index + 1.
StringGrid catalogueOf(const QList<std::pair<QString, QString>>& products) {
    StringGrid g;
    catalogue::shapeCatalogueGrid(g);
    g.setRowCount(int(products.size()) + 1);
    g.setFixedRows(1);
    for (int r = 0; r < products.size(); ++r) {
        g.setCell(catcol::Code, r + 1, products[r].first);
        g.setCell(catcol::Name, r + 1, products[r].second);
    }
    return g;
}

// Turns (product code, digits) pairs into the Record list that barcodes::read is compared with.
QList<barcodes::Record> recs(std::initializer_list<std::pair<qint64, const char*>> list) {
    QList<barcodes::Record> out;
    for (const auto& [code, digits] : list)
        out << barcodes::Record{code, QString::fromLatin1(digits)};
    return out;
}

// Each case gives a text, whether it is valid, its stored form when valid, and a fragment of the
// problem message when not.
TEST(BarcodeCheck, LengthsDigitsAndCheckDigits) {
    struct Case {
        const char* text;
        bool valid;
        const char* stored; // the normalized form of a valid one
        const char* inMessage;
    } cases[] = {
        {"4006381333931", true, "4006381333931", ""},   // EAN-13
        {"4600000000008", true, "4600000000008", ""},   // EAN-13, check digit 8
        {"96385074", true, "96385074", ""},             // EAN-8
        {"036000291452", true, "0036000291452", ""},    // UPC-A gains its leading 0
        {" 4006381333931 ", true, "4006381333931", ""}, // blanks around are ignored
        {"0000000000000", true, "0000000000000", ""},
        {"4006381333932", false, "", "контрольная цифра должна быть 1"},
        {"96385075", false, "", "контрольная цифра должна быть 4"},
        {"036000291453", false, "", "контрольная цифра должна быть 2"},
        {"400638133393", false, "", "контрольная цифра должна быть"}, // 12 digits: read as UPC-A
        {"12345", false, "", "а их 5"},
        {"40063813339310", false, "", "а их 14"},
        {"400638133393A", false, "", "только цифры"},
        {"4006381 333931", false, "", "только цифры"},
        {"", false, "", "пуст"},
    };
    // For an invalid text, problem() must contain the fragment and name the trimmed code unless
    // that is empty. normalized() must throw ConversionError instead of returning a form.
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(barcodes::isValid(text), c.valid);
        if (c.valid) {
            EXPECT_EQ(barcodes::normalized(text), QString::fromLatin1(c.stored));
        } else {
            const QString why = barcodes::problem(text);
            EXPECT_TRUE(why.contains(QString::fromUtf8(c.inMessage))) << why.toStdString();
            if (!text.trimmed().isEmpty()) {
                EXPECT_TRUE(why.contains(text.trimmed())) << "the message names the code";
            }
            EXPECT_THROW(barcodes::normalized(text), ConversionError);
        }
    }
}

// checkDigit takes the digits before the check digit: 12 for EAN-13, 7 for EAN-8, 11 for UPC-A.
// Each result is the last digit of a valid code above, e.g. "400638133393" gives 1, making
// 4006381333931.
TEST(BarcodeCheck, CheckDigitOfEveryForm) {
    EXPECT_EQ(barcodes::checkDigit(u"400638133393"), 1);
    EXPECT_EQ(barcodes::checkDigit(u"9638507"), 4);
    EXPECT_EQ(barcodes::checkDigit(u"03600029145"), 2);
    EXPECT_EQ(barcodes::checkDigit(u"460000000000"), 8);
}

// set stores a product's list of barcodes. findRow finds a row by any barcode in the list and
// returns -1 when none matches.
TEST(BarcodeWorkingCopy, SeveralPerProductOneProductPerBarcode) {
    StringGrid g = catalogueOf({{"1", "Хлеб"}, {"2", "Молоко"}});
    barcodes::set(g, 1, {"4006381333931", "96385074"});
    EXPECT_EQ(g.cell(catcol::Barcode, 1), "4006381333931") << "the first one is the visible column";
    EXPECT_EQ(barcodes::of(g, 1), QStringList({"4006381333931", "96385074"}));
    EXPECT_EQ(barcodes::findRow(g, "96385074"), 1);
    EXPECT_EQ(barcodes::findRow(g, "4006381333931"), 1);
    EXPECT_EQ(barcodes::findRow(g, "0036000291452"), -1);
    EXPECT_EQ(barcodes::findRow(g, "4006381333932"), -1) << "an invalid code finds nothing";

    // The same barcode for the other product is refused naming the owner.
    try {
        // accept checks a barcode for one row, refusing one that another row has and naming that
        // owner as «name» (код code).
        barcodes::accept(g, 2, "96385074");
        ADD_FAILURE() << "accepted a barcode another product has";
    } catch (const ConversionError& e) {
        EXPECT_TRUE(e.text().contains("«Хлеб» (код 1)")) << e.text().toStdString();
    }
    // It returns the stored form, so the UPC-A comes back with its leading zero.
    EXPECT_EQ(barcodes::accept(g, 1, "96385074"), "96385074") << "its own barcode again is fine";
    EXPECT_EQ(barcodes::accept(g, 2, "036000291452"), "0036000291452");

    // UPC-A and its EAN-13 form are one barcode.
    barcodes::set(g, 2, {"0036000291452"});
    EXPECT_EQ(barcodes::findRow(g, "036000291452"), 2);
    EXPECT_THROW(barcodes::accept(g, 1, "036000291452"), ConversionError);
}

// checkAll covers the whole grid and throws TableError in three cases: a barcode on two rows, an
// invalid code (naming the code and its product), and a product code too long for the table's KOD
// field.
TEST(BarcodeWorkingCopy, CheckAllRefusesDuplicatesAndBadCodes) {
    StringGrid g = catalogueOf({{"1", "Хлеб"}, {"2", "Молоко"}});
    barcodes::set(g, 1, {"4006381333931"});
    barcodes::set(g, 2, {"96385074"});
    EXPECT_NO_THROW(barcodes::checkAll(g));

    barcodes::set(g, 2, {"96385074", "4006381333931"});
    EXPECT_THROW(barcodes::checkAll(g), TableError);

    barcodes::set(g, 2, {"4006381333932"});
    try {
        barcodes::checkAll(g);
        ADD_FAILURE();
    } catch (const TableError& e) {
        EXPECT_TRUE(e.text().contains("4006381333932") && e.text().contains("«Молоко»")) << e.text().toStdString();
    }

    barcodes::set(g, 2, {"96385074"});
    // Nine digits do not fit KOD's eight.
    g.setCell(catcol::Code, 2, "123456789"); // KOD is N(8,0)
    EXPECT_THROW(barcodes::checkAll(g), TableError);
}

// Each test writes SHK.DBF into its own temporary directory.
class BarcodeTable : public ::testing::Test {
protected:
    test::TempHome home;
    QString dir() const { return home.path(); }
};

// save returns whether it wrote the table. With no barcodes nothing is written, and no file is
// created.
TEST_F(BarcodeTable, NoTableUntilTheFirstBarcode) {
    StringGrid g = catalogueOf({{"1", "Хлеб"}});
    EXPECT_FALSE(barcodes::save(dir(), g));
    EXPECT_FALSE(DbfTable::exists(dir(), barcodes::kTable));

    barcodes::set(g, 1, {"4006381333931"});
    EXPECT_TRUE(barcodes::save(dir(), g));
    DbfTable t;
    t.open(dir(), barcodes::kTable);
    // The table has exactly two fields: KOD, Numeric 8,0, holding the product's code, and SHK,
    // Character 14.
    EXPECT_EQ(t.fieldDefs(), barcodes::tableFields());
    EXPECT_EQ(t.fieldDefs()[0], (FieldDef{"KOD", FieldType::Numeric, 8, 0}));
    EXPECT_EQ(t.fieldDefs()[1], (FieldDef{"SHK", FieldType::Character, 14, 0}));
    t.close();
    EXPECT_EQ(barcodes::read(dir()), recs({{1, "4006381333931"}}));
}

TEST_F(BarcodeTable, SeveralPerProductRoundTripAndFollowTheirProduct) {
    StringGrid g = catalogueOf({{"5", "Хлеб"}, {"7", "Молоко"}, {"9", "Сыр"}});
    barcodes::set(g, 1, {"4006381333931", "96385074"});
    barcodes::set(g, 3, {"0036000291452"});
    ASSERT_TRUE(barcodes::save(dir(), g));
    EXPECT_EQ(barcodes::read(dir()), recs({{5, "4006381333931"}, {5, "96385074"}, {9, "0036000291452"}}));
    // A second save of the same grid writes nothing and returns false.
    EXPECT_FALSE(barcodes::save(dir(), g)) << "an unchanged table is not rewritten";

    // Loaded onto a catalogue in another order, with "05" for 5: by the code's value.
    StringGrid loaded = catalogueOf({{"9", "Сыр"}, {"05", "Хлеб"}, {"7", "Молоко"}});
    // load replaces every row's barcodes. Code 7 has no records, so this stale barcode is cleared,
    // not kept.
    barcodes::set(loaded, 3, {"4600000000008"}); // stale texts are replaced
    barcodes::load(dir(), loaded);
    EXPECT_EQ(barcodes::of(loaded, 1), QStringList({"0036000291452"}));
    EXPECT_EQ(barcodes::of(loaded, 2), QStringList({"4006381333931", "96385074"}));
    EXPECT_TRUE(barcodes::of(loaded, 3).isEmpty());
}

// save writes the grid's current barcodes, so a deleted row's barcodes leave the table.
TEST_F(BarcodeTable, DeletingAProductDeletesItsBarcodes) {
    StringGrid g = catalogueOf({{"1", "Хлеб"}, {"2", "Молоко"}});
    barcodes::set(g, 1, {"4006381333931"});
    barcodes::set(g, 2, {"96385074"});
    ASSERT_TRUE(barcodes::save(dir(), g));
    g.deleteRow(1);
    ASSERT_TRUE(barcodes::save(dir(), g));
    EXPECT_EQ(barcodes::read(dir()), recs({{2, "96385074"}}));

    // A record whose product is gone (deleted by another program) is dropped at the next save.
    StringGrid only = catalogueOf({{"3", "Сыр"}});
    barcodes::load(dir(), only);
    EXPECT_TRUE(barcodes::of(only, 1).isEmpty());
    barcodes::save(dir(), only);
    EXPECT_TRUE(barcodes::read(dir()).isEmpty());
    EXPECT_TRUE(DbfTable::exists(dir(), barcodes::kTable)) << "an emptied table stays, empty";
}

// Keeps the table's bytes from a successful save, to compare after the refused one.
TEST_F(BarcodeTable, ARefusedBarcodeWritesNothing) {
    StringGrid g = catalogueOf({{"1", "Хлеб"}, {"2", "Молоко"}});
    barcodes::set(g, 1, {"4006381333931"});
    ASSERT_TRUE(barcodes::save(dir(), g));
    const QByteArray before = [&] {
        QFile f(DbfTable::resolve(dir(), barcodes::kTable));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    barcodes::set(g, 2, {"4006381333931"});
    // The duplicate on row 2 makes save throw before the file changes, leaving the same bytes.
    EXPECT_THROW(barcodes::save(dir(), g), TableError);
    QFile f(DbfTable::resolve(dir(), barcodes::kTable));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// A file of 11 plain bytes stands where SHK.DBF should be. Loading it must fail naming the file,
// and saving must fail without rewriting it.
TEST_F(BarcodeTable, ABrokenTableIsAnErrorNamingIt) {
    QFile f(dir() + "/SHK.DBF");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a table");
    f.close();
    StringGrid g = catalogueOf({{"1", "Хлеб"}});
    try {
        barcodes::load(dir(), g);
        ADD_FAILURE();
    } catch (const TableError& e) {
        EXPECT_TRUE(e.text().contains("SHK.DBF")) << e.text().toStdString();
    }
    barcodes::set(g, 1, {"4006381333931"});
    EXPECT_THROW(barcodes::save(dir(), g), TableError);
    // 11 is the length of "not a table", so the file is untouched.
    EXPECT_EQ(QFileInfo(dir() + "/SHK.DBF").size(), 11) << "never overwritten";
}

} // namespace
} // namespace torgal
