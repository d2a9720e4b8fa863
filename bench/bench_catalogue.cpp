// Speed of the catalogue editor's data on a large catalogue (50,000 products) next to a
// 10,000-row stock sheet:
// - opening: SPR (already open, as the main window keeps it) copied into the working copy, and
//   the in-sheet flags built from the sheet's codes;
// - saving: the working copy sorted by code, every record rewritten, the file and its production
//   index SPR.MDX replaced.
// Also the upgrade of an old 10-field SPR of that size, which runs once per base.
#include "catalogue/catalogue_table.h"
#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/formats.h"
#include "data/string_grid.h"
#include "sheet/sheet_link.h"
#include "sheet/sheet_table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace torgal;

namespace {

constexpr int kProducts = 50000;
constexpr int kSheetRows = 10000;

QString productName(int i) { return QStringLiteral("Товар пробный №%1 «Марка %2»").arg(i).arg(i % 97); }

// Codes in a scrambled order, so that saving has real sorting to do.
qint64 scrambledCode(int i) { return 1 + (qint64(i) * 7919) % kProducts; }

void makeCatalogue(const QString& dir, const QList<FieldDef>& layout, bool index) {
    DbfTable::create(dir, tables::kCatalogue, layout, index ? tables::catalogueIndexes() : QList<IndexDef>{});
    DbfTable t;
    t.open(dir, tables::kCatalogue);
    for (int i = 0; i < kProducts; ++i) {
        const QString name = productName(i);
        t.append({1, scrambledCode(i), name, QString::number(i % 3), name.left(30), QStringLiteral("вторая строка"),
                  QStringLiteral("шт"), QStringLiteral("0,5 л"), QStringLiteral("Завод №%1").arg(i % 50),
                  fmt::money(10 + i % 900 + (i % 100) / 100.0L)});
    }
    t.close();
}

StringGrid makeSheet() {
    StringGrid g;
    sheet::shapeSheetGrid(g);
    g.setRowCount(kSheetRows + 1);
    for (int r = 1; r <= kSheetRows; ++r) {
        sheet::setEmptyProductRow(g, r);
        g.setCell(sheetcol::Code, r, fmt::integer(1 + (qint64(r) * 31) % (kProducts * 2)));
    }
    return g;
}

void BM_OpenEditorData(benchmark::State& state) {
    QTemporaryDir dir;
    makeCatalogue(dir.path(), tables::catalogueFields(), true);
    const StringGrid sheet = makeSheet();
    DbfTable spr;
    spr.open(dir.path(), tables::kCatalogue);
    int flagged = 0;
    for (auto _ : state) {
        StringGrid grid;
        catalogue::LoadCatalogue(spr, grid);
        flagged = catalogue::markInSheet(grid, sheet);
        benchmark::DoNotOptimize(grid.rowCount());
    }
    state.counters["flagged"] = flagged;
    state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_OpenEditorData)->Unit(benchmark::kMillisecond);

// The in-sheet flags alone (rebuilt at every showing of the editor).
void BM_InSheetFlags(benchmark::State& state) {
    QTemporaryDir dir;
    makeCatalogue(dir.path(), tables::catalogueFields(), true);
    const StringGrid sheet = makeSheet();
    DbfTable spr;
    spr.open(dir.path(), tables::kCatalogue);
    StringGrid grid;
    catalogue::LoadCatalogue(spr, grid);
    for (auto _ : state)
        benchmark::DoNotOptimize(catalogue::markInSheet(grid, sheet));
    state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_InSheetFlags)->Unit(benchmark::kMillisecond);

// Every save sorts the scrambled working copy, rewrites every record and replaces SPR.DBF and
// SPR.MDX (with fsync).
void BM_SaveCatalogue(benchmark::State& state) {
    QTemporaryDir dir;
    makeCatalogue(dir.path(), tables::catalogueFields(), true);
    DbfTable spr;
    spr.open(dir.path(), tables::kCatalogue);
    StringGrid scrambled;
    catalogue::LoadCatalogue(spr, scrambled);
    for (auto _ : state) {
        state.PauseTiming();
        StringGrid grid = scrambled;
        state.ResumeTiming();
        catalogue::SaveCatalogue(spr, grid, QString());
    }
    state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_SaveCatalogue)->Unit(benchmark::kMillisecond);

// The once-per-base upgrade of a 10-field SPR with narrow fields.
void BM_UpgradeOldCatalogue(benchmark::State& state) {
    QTemporaryDir dir;
    QList<FieldDef> old = {fields::floating("RAZD"),  fields::floating("KOD"),   fields::text("NAIM", 40),
                           fields::text("Label", 10), fields::text("Naim1", 40), fields::text("Naim2", 40),
                           fields::text("Kol", 20),   fields::text("Emc", 20),   fields::text("MadeIn", 20),
                           fields::text("Price", 20)};
    DbfTable::create(dir.path(), tables::kCatalogue, old);
    {
        DbfTable t;
        t.open(dir.path(), tables::kCatalogue);
        for (int i = 0; i < kProducts; ++i)
            t.append({1, scrambledCode(i), productName(i).left(40), QStringLiteral("1")});
        t.close();
    }
    const QString path = QDir(dir.path()).filePath(tables::kCatalogue);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    f.close();
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(QDir(dir.path()).filePath(QStringLiteral("SPR.MDX")));
        QFile w(path);
        w.open(QIODevice::WriteOnly | QIODevice::Truncate);
        w.write(bytes);
        w.close();
        DbfTable spr;
        spr.open(dir.path(), tables::kCatalogue);
        state.ResumeTiming();
        benchmark::DoNotOptimize(catalogue::upgradeCatalogue(spr));
    }
    state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_UpgradeOldCatalogue)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
