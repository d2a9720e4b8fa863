// Speed of loading and saving the stock sheet.
// - Old layout: a 15-field 1.DBF whose names come from the catalogue, loaded (and rewritten with
//   the names) at three sizes, catalogue five times the sheet; time per row stays flat when the
//   matching is linear (the reported complexity should be O(N)).
// - Current layout: a 10,000-row 1.DBF loaded into the grid, and the grid saved back.
#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/progress.h"
#include "data/string_grid.h"
#include "sheet/sheet_table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace torgal;

namespace {

QString productName(int i) { return QStringLiteral("Товар пробный №%1 «Марка %2»").arg(i).arg(i % 97); }

void makeCatalogue(const QString& dir, int count) {
    DbfTable::create(dir, tables::kCatalogue, tables::catalogueFields());
    DbfTable t;
    t.open(dir, tables::kCatalogue);
    // Codes in reverse order, so a sheet's codes are found anywhere in the catalogue.
    for (int i = count; i >= 1; --i)
        t.append({1, i, productName(i)});
    t.close();
}

// A sheet of `rows` products with codes spread over 1 .. `codes`.
void makeSheet(const QString& dir, const QList<FieldDef>& layout, int rows, int codes) {
    DbfTable::create(dir, tables::kSheet, layout);
    DbfTable t;
    t.open(dir, tables::kSheet);
    const bool named = layout.size() > 15;
    for (int i = 0; i < rows; ++i) {
        const qint64 code = 1 + (qint64(i) * 7919) % codes;
        QList<QVariant> v{code, 10 + i % 50, 0, 12.5 + i % 100, 125.0, 4, 0, 50.0, 9, 112.5, 5, 62.5, 0, 1, 12.5};
        if (named)
            v << productName(int(code));
        t.append(v);
    }
    t.close();
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

void BM_LoadSheet_OldLayout(benchmark::State& state) {
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    makeCatalogue(dir.path(), rows * 5);
    makeSheet(dir.path(), tables::sheetFields15(), rows, rows * 5);
    const QString path = QDir(dir.path()).filePath(tables::kSheet);
    const QByteArray old = readFile(path);
    for (auto _ : state) {
        state.PauseTiming();
        writeFile(path, old); // the load upgrades the table: give it the old one each time
        state.ResumeTiming();
        DbfTable sheet, catalogue;
        sheet.open(dir.path(), tables::kSheet);
        catalogue.open(dir.path(), tables::kCatalogue);
        StringGrid grid;
        NullProgress gauge;
        LoadSheet(sheet, catalogue, grid, gauge);
        benchmark::DoNotOptimize(grid.rowCount());
    }
    state.SetComplexityN(rows);
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_LoadSheet_OldLayout)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

constexpr int kCurrentRows = 10000;

void BM_LoadSheet_Current(benchmark::State& state) {
    QTemporaryDir dir;
    makeSheet(dir.path(), tables::sheetFields(), kCurrentRows, kCurrentRows);
    DbfTable catalogue;
    for (auto _ : state) {
        DbfTable sheet;
        sheet.open(dir.path(), tables::kSheet);
        StringGrid grid;
        NullProgress gauge;
        LoadSheet(sheet, catalogue, grid, gauge);
        benchmark::DoNotOptimize(grid.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * kCurrentRows);
}
BENCHMARK(BM_LoadSheet_Current)->Unit(benchmark::kMillisecond);

// Every save converts every cell, rewrites every record and replaces the file (with fsync).
void BM_SaveSheet_Current(benchmark::State& state) {
    QTemporaryDir dir;
    makeSheet(dir.path(), tables::sheetFields(), kCurrentRows, kCurrentRows);
    DbfTable sheet, catalogue;
    sheet.open(dir.path(), tables::kSheet);
    StringGrid grid;
    NullProgress gauge;
    LoadSheet(sheet, catalogue, grid, gauge);
    for (auto _ : state)
        SaveSheet(sheet, grid);
    state.SetItemsProcessed(state.iterations() * kCurrentRows);
}
BENCHMARK(BM_SaveSheet_Current)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
