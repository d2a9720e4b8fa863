// The replacing import straight into the base (importReplacing, what torgal-base runs): the same
// files as the working copy's way (the catalogue loaded, importCatalogue, storeImport), without
// reading the old products, so a catalogue whose records are damaged can be replaced; a refused
// record leaves the base as it was.

#include "catalogue/barcodes.h"
#include "catalogue/catalogue_import.h"
#include "catalogue/catalogue_table.h"
#include "catalogue/import_source.h"

#include "data/base_tables.h"
#include "data/codec.h"
#include "data/dbf_table.h"
#include "data/errors.h"
#include "data/formats.h"
#include "sheet/sheet_table.h"
#include "support/mdx_check.h"
#include "support/temp_home.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <gtest/gtest.h>

#include <cstring>
#include <map>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace torgal {
namespace {

using namespace catalogue;

QString ean(int i) {
    const QString body = QStringLiteral("46%1").arg(i, 10, 10, QLatin1Char('0'));
    return body + QString::number(barcodes::checkDigit(body));
}

struct OldBase {
    int products = 0;
    bool extraField = false; // a twelfth field the catalogue does not use, its bytes kept
    int barcodes = 0;        // SHK.DBF records of the first products
};

// A demo base whose catalogue holds `b.products` products with codes 5, 7, 9 ... and RAZD 0, 1, 2
// in turn (a save keeps RAZD of the records it writes over).
void makeBase(const QString& dir, const OldBase& b) {
    QDir().mkpath(dir);
    tables::createDemoBase(dir, QDate(2026, 3, 7));
    QList<FieldDef> fields = tables::catalogueFields();
    if (b.extraField)
        fields << fields::text("EXTRA", 7);
    DbfTable::create(dir, tables::kCatalogue, fields, tables::catalogueIndexes());
    DbfTable spr;
    spr.open(dir, tables::kCatalogue);
    for (int i = 0; i < b.products; ++i) {
        QList<QVariant> v = {i % 3,   2 * i + 5, QStringLiteral("Старый товар %1").arg(i), "м", "", "", "шт", "", "",
                             "12,50", "3"};
        if (b.extraField)
            v << QStringLiteral("x%1").arg(i);
        spr.append(v);
    }
    spr.close();
    if (b.barcodes > 0) {
        DbfTable::create(dir, barcodes::kTable, barcodes::tableFields());
        DbfTable shk;
        shk.open(dir, barcodes::kTable);
        for (int i = 0; i < b.barcodes; ++i)
            shk.append({2 * i + 5, ean(5000 + i)});
        shk.close();
    }
}

// A Windows-1251 list of `n` products: a name (every seventh longer than NAIM), a price (every
// eleventh unreadable), a unit and, when `withBarcodes`, a barcode for most.
QString makeList(const QString& dir, int n, bool withBarcodes) {
    QString csv = QStringLiteral("name;price;unit;ean\r\n");
    for (int i = 0; i < n; ++i) {
        QString name = QStringLiteral("Новый товар %1").arg(i);
        if (i % 7 == 3)
            name += QString(90, QChar(u'ж'));
        const QString price = i % 11 == 5 ? QStringLiteral("x") : QStringLiteral("%1,%2").arg(i).arg(i % 100);
        const QString code = withBarcodes && i % 4 != 1 ? ean(i) : QString();
        csv += QStringLiteral("\"%1\";%2;шт;%3\r\n").arg(name, price, code);
    }
    const QString path = QDir(dir).filePath("list.csv");
    test::writeAll(path, cp1251::encode(csv));
    return path;
}

ImportMapping listMapping(bool withBarcodes) {
    ImportMapping m;
    m[ImportName] = "name";
    m[ImportPrice] = "price";
    m[ImportUnit] = "unit";
    if (withBarcodes)
        m[ImportBarcode] = "ean";
    return m;
}

// Every file of a folder (hidden ones too) with its bytes.
std::map<QString, QByteArray> filesOf(const QString& dir) {
    std::map<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        files[it.fileName()] = test::readAll(it.filePath());
    }
    return files;
}

// The sheet as a replacing import leaves it, the way both callers make it.
struct EmptiedSheet {
    DbfTable table;
    StringGrid grid;
    explicit EmptiedSheet(const QString& dir) {
        table.open(dir, tables::kSheet);
        DbfTable spr;
        spr.open(dir, tables::kCatalogue);
        NullProgress gauge;
        LoadSheet(table, spr, grid, gauge);
        emptySheetForImport(grid);
    }
};

TEST(ImportReplacing, WritesTheFilesTheWorkingCopyWouldWrite) {
    const struct {
        const char* what;
        OldBase old;
        int listSize;
        bool withBarcodes;
    } cases[] = {
        {"a larger old catalogue with barcodes", {120, false, 30}, 25, true},
        {"a smaller one with a field of its own", {3, true, 0}, 40, true},
        {"old barcodes, none imported", {10, false, 6}, 10, false},
        {"an empty catalogue", {0, false, 0}, 5, false},
        {"an empty list", {8, false, 2}, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempHome home;
        const QString loaded = home.file("loaded"), direct = home.file("direct");
        makeBase(loaded, c.old);
        makeBase(direct, c.old);
        const QString list = makeList(home.path(), c.listSize, c.withBarcodes);
        const ImportMapping mapping = listMapping(c.withBarcodes);

        {
            DbfTable spr;
            spr.open(loaded, tables::kCatalogue);
            StringGrid grid;
            LoadCatalogue(spr, grid);
            barcodes::load(loaded, grid);
            const auto source = openImportSource(list);
            const ImportResult r = importCatalogue(grid, *source, mapping, ImportMode::Replace);
            EmptiedSheet sheet(loaded);
            storeImport(spr, grid, QString(), &sheet.table, &sheet.grid);
            EXPECT_EQ(r.rows, c.listSize);
        }
        ImportResult r;
        {
            // As torgal-base does it: the sheet loaded while the old catalogue is open.
            DbfTable sheetTable;
            sheetTable.open(direct, tables::kSheet);
            StringGrid sheet;
            r = importReplacing(direct, openImportSource(list), mapping, &sheetTable, &sheet, true, [&](DbfTable& spr) {
                NullProgress gauge;
                LoadSheet(sheetTable, spr, sheet, gauge);
                emptySheetForImport(sheet);
            });
        }
        EXPECT_EQ(r.rows, c.listSize);
        EXPECT_EQ(r.firstCode, 1);
        EXPECT_EQ(r.priceError, c.listSize > 5);
        EXPECT_EQ(r.notes.size(), (c.listSize + 3) / 7) << "one note for every name longer than NAIM";

        const auto expected = filesOf(loaded), written = filesOf(direct);
        ASSERT_EQ(written.size(), expected.size());
        for (const auto& [name, bytes] : expected) {
            ASSERT_TRUE(written.count(name)) << name.toStdString();
            EXPECT_TRUE(written.at(name) == bytes) << name.toStdString() << " differs";
        }
        EXPECT_EQ(checkProductionIndex(DbfTable::resolve(direct, tables::kCatalogue)), QStringList());
        DbfTable spr;
        spr.open(direct, tables::kCatalogue);
        EXPECT_EQ(spr.recordCount(), c.listSize);
    }
}

TEST(ImportReplacing, ReplacesACatalogueWhoseRecordsCannotBeRead) {
    test::TempHome home;
    const QString base = home.file("base");
    makeBase(base, {50, false, 0});
    // Letters in KOD of the second record: the catalogue no longer loads.
    const QString sprPath = DbfTable::resolve(base, tables::kCatalogue);
    QByteArray bytes = test::readAll(sprPath);
    const int headerLength = quint8(bytes[8]) | quint8(bytes[9]) << 8;
    const int recordLength = quint8(bytes[10]) | quint8(bytes[11]) << 8;
    std::memcpy(bytes.data() + headerLength + recordLength + 1 + 20, "       abc", 10);
    test::writeAll(sprPath, bytes);
    {
        DbfTable spr;
        spr.open(base, tables::kCatalogue);
        StringGrid grid;
        ASSERT_THROW(LoadCatalogue(spr, grid), ConversionError);
    }

    EmptiedSheet sheet(base);
    const ImportResult r = importReplacing(base, openImportSource(makeList(home.path(), 3, true)), listMapping(true),
                                           &sheet.table, &sheet.grid);
    EXPECT_EQ(r.rows, 3);
    DbfTable spr;
    spr.open(base, tables::kCatalogue);
    StringGrid grid;
    LoadCatalogue(spr, grid);
    ASSERT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.cell(catcol::Code, 2), "2");
    EXPECT_EQ(grid.cell(catcol::Name, 2), "Новый товар 1");
    EXPECT_EQ(checkProductionIndex(sprPath), QStringList());
    EXPECT_EQ(barcodes::read(base), (QList<barcodes::Record>{{1, ean(0)}, {3, ean(2)}}));
}

TEST(ImportReplacing, ARefusedRecordLeavesTheBaseAsItWas) {
    const struct {
        const char* what;
        const char* lastLine; // appended to a good list of 30 products
        const char* says;
    } cases[] = {
        {"a wrong check digit", "Последний;1;шт;4600000000001\r\n", "Запись 31"},
        {"a barcode of an earlier record", "Последний;1;шт;4600000000022\r\n", "уже есть в записи 3"},
        {"a row of another width", "Последний;1\r\n", "в строке 32 полей 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempHome home;
        const QString base = home.file("base");
        makeBase(base, {40, false, 5});
        const QString list = makeList(home.path(), 30, true);
        test::writeAll(list, test::readAll(list) + cp1251::encode(QString::fromUtf8(c.lastLine)));
        const auto before = filesOf(base);
        try {
            EmptiedSheet sheet(base);
            importReplacing(base, openImportSource(list), listMapping(true), &sheet.table, &sheet.grid);
            ADD_FAILURE() << "imported";
        } catch (const Error& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.says))) << e.text().toStdString();
        }
        EXPECT_TRUE(filesOf(base) == before) << "every file as it was, and no other";
    }
}

} // namespace
} // namespace torgal
