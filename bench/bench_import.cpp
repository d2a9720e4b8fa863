// Speed of the catalogue import: a supplier's dBase list of 50,000 records replacing a catalogue
// of 50,000 products, and the catalogue then saved to SPR (with SPR.MDX), as closing the editor
// does after an import. The target is under 2 s for the whole. Also the same list as CSV, and a
// list with barcodes appended to a catalogue whose products have barcodes.
#include "catalogue/barcodes.h"
#include "catalogue/catalogue_import.h"
#include "catalogue/catalogue_table.h"
#include "catalogue/import_source.h"
#include "data/base_tables.h"
#include "data/codec.h"
#include "data/dbf_table.h"
#include "data/formats.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace torgal;

namespace {

constexpr int kRecords = 50000;

QString productName(int i) { return QStringLiteral("Товар поставщика №%1 «Марка %2»").arg(i).arg(i % 97); }

void makeList(const QString& dir) {
    DbfTable::create(dir, "price.dbf",
                     {fields::text("NAIM", 60), fields::floating("CENA"), fields::text("ED", 10),
                      fields::text("EMK", 10), fields::text("PROIZ", 30), fields::text("T1", 40),
                      fields::text("T2", 40)});
    DbfTable t;
    t.open(dir, "price.dbf");
    for (int i = 0; i < kRecords; ++i)
        t.append({productName(i), double(10 + i % 900) + (i % 100) / 100.0, QStringLiteral("шт"),
                  QStringLiteral("0,5 л"), QStringLiteral("Завод №%1").arg(i % 50), productName(i).left(30),
                  QStringLiteral("вторая строка")});
    t.close();

    QByteArray csv = cp1251::encode(u"Наименование;Цена;Ед\r\n");
    for (int i = 0; i < kRecords; ++i)
        csv += cp1251::encode(QStringLiteral("\"%1\";%2;шт\r\n").arg(productName(i), fmt::money(10 + i % 900)));
    QFile f(QDir(dir).filePath("price.csv"));
    f.open(QIODevice::WriteOnly);
    f.write(csv);
}

void makeCatalogue(const QString& dir) {
    DbfTable::create(dir, tables::kCatalogue, tables::catalogueFields(), tables::catalogueIndexes());
    DbfTable t;
    t.open(dir, tables::kCatalogue);
    for (int i = 0; i < kRecords; ++i)
        t.append({1, i + 1, productName(i + kRecords), QString(), QString(), QString(), QString(), QString(), QString(),
                  QString(), fmt::money(5)});
    t.close();
}

struct Fixture {
    QTemporaryDir dir;
    Fixture() {
        makeList(dir.path());
        makeCatalogue(dir.path());
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void runImport(benchmark::State& state, const char* source, const catalogue::ImportMapping& mapping) {
    Fixture& f = fixture();
    DbfTable spr;
    spr.open(f.dir.path(), tables::kCatalogue);
    StringGrid grid;
    catalogue::LoadCatalogue(spr, grid);
    for (auto _ : state) {
        const auto list = openImportSource(QDir(f.dir.path()).filePath(source));
        const auto r = catalogue::importCatalogue(grid, *list, mapping, catalogue::ImportMode::Replace);
        catalogue::SaveCatalogue(spr, grid, QString());
        benchmark::DoNotOptimize(r);
    }
}

// Opening the list, importing it in replace mode and saving SPR with its index.
void BM_ImportDbfReplaceAndSave(benchmark::State& state) {
    runImport(state, "price.dbf", {"NAIM", "CENA", "ED", "EMK", "PROIZ", "T1", "T2"});
}
BENCHMARK(BM_ImportDbfReplaceAndSave)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportCsvReplaceAndSave(benchmark::State& state) {
    runImport(state, "price.csv", {"Наименование", "Цена", "Ед", {}, {}, {}, {}});
}
BENCHMARK(BM_ImportCsvReplaceAndSave)->Unit(benchmark::kMillisecond)->Iterations(3);

// Appending a list of 50,000 products with barcodes to a catalogue of 50,000 that have barcodes:
// every barcode of the list is looked up among the catalogue's (once a scan of the catalogue each).
void BM_ImportCsvAppendWithBarcodes(benchmark::State& state) {
    Fixture& f = fixture();
    const auto ean = [](int i) {
        const QString body = QStringLiteral("46%1").arg(i, 10, 10, QLatin1Char('0'));
        return body + QString::number(barcodes::checkDigit(body));
    };
    QByteArray csv = cp1251::encode(u"Наименование;Цена;Штрихкод\r\n");
    for (int i = 0; i < kRecords; ++i)
        csv += cp1251::encode(QStringLiteral("\"%1\";%2;%3\r\n").arg(productName(i), fmt::money(10), ean(i)));
    const QString list = QDir(f.dir.path()).filePath("barcodes.csv");
    QFile out(list);
    out.open(QIODevice::WriteOnly);
    out.write(csv);
    out.close();

    DbfTable spr;
    spr.open(f.dir.path(), tables::kCatalogue);
    StringGrid loaded;
    catalogue::LoadCatalogue(spr, loaded);
    for (int r = 1; r < loaded.rowCount(); ++r)
        barcodes::set(loaded, r, {ean(kRecords + r)});
    catalogue::ImportMapping mapping;
    mapping[catalogue::ImportName] = QStringLiteral("Наименование");
    mapping[catalogue::ImportPrice] = QStringLiteral("Цена");
    mapping[catalogue::ImportBarcode] = QStringLiteral("Штрихкод");
    for (auto _ : state) {
        state.PauseTiming();
        StringGrid grid = loaded;
        state.ResumeTiming();
        const auto source = openImportSource(list);
        const auto r = catalogue::importCatalogue(grid, *source, mapping, catalogue::ImportMode::Append);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ImportCsvAppendWithBarcodes)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
