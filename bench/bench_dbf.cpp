// Speed of the dBase table layer against shapelib's DBF reader/writer on the same files:
// a 50,000-record catalogue (the SPR layout, 11 fields) and a 20,000-record stock sheet (the
// 16 fields of 1.DBF). Reading decodes every field as the program does (numbers as numbers,
// text as Windows-1251-decoded QString); writing sets every field of every record and saves.
// Our save includes the atomic replace with fsync; shapelib rewrites the file in place.
// The catalogue is also saved with its production index (SPR.MDX, tag SORT on NAIM,
// descending), which is rebuilt from the records at every save.
#include "data/codec.h"
#include "data/dbf_table.h"
#include "data/mdx_index.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#ifdef TORGAL_HAVE_SHAPELIB
#include <shapefil.h>
#endif

#include <cstdio>
#include <vector>

using namespace torgal;

namespace {

// Both counts also bound the write loops, which index d.catalogue and d.sheet by record number.
// This assumes the files hold exactly these many records, in the order they were appended.
constexpr int kCatalogueRecords = 50000;
constexpr int kSheetRecords = 20000;

// Entry k names the field that receives SheetRow::whole[k]. Entry 0, KOD, gets the record number.
const char* const kSheetWhole[] = {"KOD", "P2", "P3", "P6", "P7", "P9", "P11", "P6P", "P13"};
// Entry k names the field that receives SheetRow::money[k].
const char* const kSheetFloat[] = {"P4", "P5", "P8", "P10", "P12", "P14"};
// Entry k names the field that receives CatalogueRow::text[k]. These are the nine text fields that
// follow RAZD and KOD in the SPR layout.
const char* const kCatalogueText[] = {"NAIM", "LABEL", "NAIM1", "NAIM2", "KOL", "EMC", "MADEIN", "PRICE", "DOPPRICE"};

// One catalogue record: the two floating fields, then the nine texts in kCatalogueText order.
struct CatalogueRow {
    long double razd, kod;
    QString text[9];
};
// One sheet record: nine whole-number fields, six money fields, and the name that goes into TNAIM.
struct SheetRow {
    qint64 whole[9];
    long double money[6];
    QString name;
};

// The benchmark data, built once in a temporary directory.
struct Data {
    // Every file lives here. Data is a function-local static, so the directory is removed only at
    // program exit.
    QTemporaryDir dir;
    std::vector<CatalogueRow> catalogue;
    std::vector<SheetRow> sheet;

    QString file(const QString& name) const { return QDir(dir.path()).filePath(name); }

    // Builds both row vectors, then writes SPR, 1 and SPR_IDX from them, plus the _OURS and _SHP
    // copies.
    Data() {
        const QString words[] = {"Молоко",     "пастеризованное", "Кефир",   "Хлеб",      "ржаной",
                                 "Сыр",        "«Российский»",    "Масло",   "сливочное", "Йогурт",
                                 "клубничный", "Печенье",         "овсяное", "Чай",       "чёрный",
                                 "Кофе",       "молотый",         "Сок",     "яблочный",  "Вода",
                                 "минеральная"};
        // A fixed seed yields the same records on every run, so results stay comparable. rnd(n)
        // advances a linear congruential step and returns the bits above the lowest eight, modulo
        // n. n must not be zero.
        unsigned seed = 12345;
        auto rnd = [&seed](unsigned n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % n;
        };
        // A name has 2 to maxWords + 1 words. For maxWords = 6, rnd(6) gives 0 to 5, so 2 to 7
        // words. The result is cut to 80 characters, the width of NAIM, NAIM1, NAIM2 and TNAIM.
        auto name = [&](int maxWords) {
            QString s;
            const int n = 2 + int(rnd(unsigned(maxWords)));
            for (int i = 0; i < n; ++i)
                s += (i ? " " : "") + words[rnd(std::size(words))];
            return s.left(80);
        };
        for (int i = 0; i < kCatalogueRecords; ++i) {
            CatalogueRow r;
            r.razd = 1;
            r.kod = i + 1;
            // Prices run from 0.01 to 5000.00.
            const long double price = (rnd(500000) + 1) / 100.0L;
            r.text[0] = name(6) + QStringLiteral(" №%1").arg(i + 1);
            // About one record in four gets the label "1"; the rest leave it empty.
            r.text[1] = rnd(4) == 0 ? QStringLiteral("1") : QString();
            r.text[2] = name(3);
            r.text[3] = name(2);
            r.text[4] = QStringLiteral("шт.");
            r.text[5] = QStringLiteral("%1 г").arg(rnd(1000));
            r.text[6] = QStringLiteral("ООО «Производитель %1»").arg(rnd(300));
            // Stored with a decimal comma and two places; for example, 12.5 becomes "12,50".
            r.text[7] = QString::number(double(price), 'f', 2).replace('.', ',');
            r.text[8] = QString();
            catalogue.push_back(r);
        }
        for (int i = 0; i < kSheetRecords; ++i) {
            SheetRow r;
            // All nine whole fields are random below 1000, then whole[0] is overwritten with i + 1
            // so that KOD counts the records.
            for (qint64& w : r.whole)
                w = rnd(1000);
            r.whole[0] = i + 1;
            // Money values run from 0.01 to 100000.00.
            for (long double& m : r.money)
                m = (rnd(10000000) + 1) / 100.0L;
            r.name = name(6);
            sheet.push_back(r);
        }

        // The 11-field SPR layout: RAZD and KOD as floating fields, then nine text fields with
        // their widths.
        QList<FieldDef> spr = {fields::floating("RAZD"),  fields::floating("KOD"),     fields::text("NAIM", 80),
                               fields::text("LABEL", 20), fields::text("NAIM1", 80),   fields::text("NAIM2", 80),
                               fields::text("KOL", 60),   fields::text("EMC", 60),     fields::text("MADEIN", 60),
                               fields::text("PRICE", 40), fields::text("DOPPRICE", 30)};
        DbfTable::create(dir.path(), "SPR", spr);
        {
            DbfTable t;
            t.open(dir.path(), "SPR");
            for (const auto& r : catalogue) {
                // Values go in field order: RAZD and KOD as doubles, then the nine texts.
                QList<QVariant> v = {double(r.razd), double(r.kod)};
                for (const QString& s : r.text)
                    v << s;
                t.append(v);
            }
            t.close();
        }
        // The 16 fields of 1.DBF. Whole, floating and integer fields are mixed; TNAIM is the only
        // text field.
        QList<FieldDef> sheetFields = {
            fields::whole("KOD"),   fields::whole("P2"),     fields::whole("P3"),     fields::floating("P4"),
            fields::floating("P5"), fields::whole("P6"),     fields::whole("P7"),     fields::floating("P8"),
            fields::whole("P9"),    fields::floating("P10"), fields::whole("P11"),    fields::floating("P12"),
            fields::whole("P6P"),   fields::integer("P13"),  fields::floating("P14"), fields::text("TNAIM", 80)};
        DbfTable::create(dir.path(), "1", sheetFields);
        {
            DbfTable t;
            t.open(dir.path(), "1");
            for (const auto& r : sheet) {
                // The sheet is filled field by field after an empty append, as the write
                // benchmarks do, rather than from a value list.
                t.append();
                for (int k = 0; k < 9; ++k)
                    t.setField(kSheetWhole[k], r.whole[k]);
                for (int k = 0; k < 6; ++k)
                    t.setFloat(kSheetFloat[k], r.money[k]);
                t.setField("TNAIM", r.name);
            }
            t.close();
        }
        // The catalogue once more, as the program keeps it: with its production index.
        DbfTable::create(dir.path(), "SPR_IDX", spr, {IndexDef{"SORT", "NAIM", true}});
        {
            DbfTable t;
            t.open(dir.path(), "SPR_IDX");
            for (const auto& r : catalogue) {
                QList<QVariant> v = {double(r.razd), double(r.kod)};
                for (const QString& s : r.text)
                    v << s;
                t.append(v);
            }
            t.close();
        }
        // Separate copies, so each contender rewrites its own file.
        for (const char* base : {"SPR", "1"}) {
            QFile::copy(file(QStringLiteral("%1.DBF").arg(base)), file(QStringLiteral("%1_OURS.DBF").arg(base)));
            QFile::copy(file(QStringLiteral("%1.DBF").arg(base)), file(QStringLiteral("%1_SHP.DBF").arg(base)));
        }
    }
};

// Built lazily on the first call. That call sits before the timed loop of whichever benchmark runs
// first, and every benchmark shares the same instance.
Data& data() {
    static Data d;
    return d;
}

// --- ours -------------------------------------------------------------------------------------

void BM_ReadCatalogue_Ours(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state) {
        // The table is opened inside the loop, so opening and reading the header are timed along
        // with the records.
        DbfTable t;
        t.open(d.dir.path(), "SPR");
        for (t.first(); !t.eof(); t.next()) {
            benchmark::DoNotOptimize(t.asFloat("RAZD"));
            // KOD is stored as a floating field but read as an integer, as the program uses it.
            benchmark::DoNotOptimize(t.asInteger("KOD"));
            for (const char* f : kCatalogueText) {
                QString s = t.asString(QLatin1String(f));
                benchmark::DoNotOptimize(s);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kCatalogueRecords);
}

void BM_ReadSheet_Ours(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state) {
        DbfTable t;
        t.open(d.dir.path(), "1");
        for (t.first(); !t.eof(); t.next()) {
            for (const char* f : kSheetWhole)
                benchmark::DoNotOptimize(t.asInteger(QLatin1String(f)));
            for (const char* f : kSheetFloat)
                benchmark::DoNotOptimize(t.asFloat(QLatin1String(f)));
            QString s = t.asString(QStringLiteral("TNaim"));
            benchmark::DoNotOptimize(s);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSheetRecords);
}

void BM_WriteCatalogue_Ours(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state) {
        DbfTable t;
        // Every record gets the same values it already holds, so the file keeps its contents
        // across passes.
        t.open(d.dir.path(), "SPR_OURS");
        int i = 0;
        // i follows the cursor. This relies on records being in the same order as d.catalogue,
        // which holds because the file was built by appending in that order.
        for (t.first(); !t.eof(); t.next(), ++i) {
            const CatalogueRow& r = d.catalogue[size_t(i)];
            t.edit();
            t.setFloat("RAZD", r.razd);
            t.setFloat("KOD", r.kod);
            for (int k = 0; k < 9; ++k)
                t.setField(QLatin1String(kCatalogueText[k]), r.text[k]);
            t.post();
        }
        // The close is inside the loop, so whatever it writes is counted in the pass.
        t.close();
    }
    state.SetItemsProcessed(state.iterations() * kCatalogueRecords);
}

void BM_WriteSheet_Ours(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state) {
        DbfTable t;
        t.open(d.dir.path(), "1_OURS");
        int i = 0;
        for (t.first(); !t.eof(); t.next(), ++i) {
            const SheetRow& r = d.sheet[size_t(i)];
            t.edit();
            for (int k = 0; k < 9; ++k)
                t.setField(QLatin1String(kSheetWhole[k]), r.whole[k]);
            for (int k = 0; k < 6; ++k)
                t.setFloat(QLatin1String(kSheetFloat[k]), r.money[k]);
            t.setField(QStringLiteral("TNAIM"), r.name);
            t.post();
        }
        t.close();
    }
    state.SetItemsProcessed(state.iterations() * kSheetRecords);
}

// Saving the catalogue with its index: every field of every record set, then the table and a
// rebuilt SPR.MDX written (sort of the 50,000 names, tree, two fsync'ed files).
void BM_WriteCatalogueWithIndex_Ours(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state) {
        DbfTable t;
        // The same edits as BM_WriteCatalogue_Ours; the only difference is that this table carries
        // the SORT index.
        t.open(d.dir.path(), "SPR_IDX");
        int i = 0;
        for (t.first(); !t.eof(); t.next(), ++i) {
            const CatalogueRow& r = d.catalogue[size_t(i)];
            t.edit();
            t.setFloat("RAZD", r.razd);
            t.setFloat("KOD", r.kod);
            for (int k = 0; k < 9; ++k)
                t.setField(QLatin1String(kCatalogueText[k]), r.text[k]);
            t.post();
        }
        t.close();
    }
    state.SetItemsProcessed(state.iterations() * kCatalogueRecords);
}

// The index alone: building the whole SPR.MDX in memory from the 50,000 records.
void BM_BuildCatalogueIndex(benchmark::State& state) {
    Data& d = data();
    QFile f(d.file("SPR_IDX.DBF"));
    f.open(QIODevice::ReadOnly);
    const QByteArray dbf = f.readAll();
    // Bytes 8–9 and 10–11 of a dBase header hold the header length and the record length, each
    // little-endian. For bytes 0x41, 0x01, the header length is 0x141 = 321.
    const int headerLength = quint8(dbf[8]) | quint8(dbf[9]) << 8;
    const int recordLength = quint8(dbf[10]) | quint8(dbf[11]) << 8;
    DbfTable t;
    t.open(d.dir.path(), "SPR_IDX");
    // The field layout is taken from the opened table, so the offsets buildMdx uses match the raw
    // record bytes.
    const QList<FieldDef> fields = t.fieldDefs();
    for (auto _ : state) {
        // The records start right after the header. The count is the constant rather than the
        // header's, and the SORT tag on NAIM is built in descending order.
        QByteArray mdx = buildMdx(fields, MdxRecords{dbf.constData() + headerLength, kCatalogueRecords, recordLength},
                                  {IndexDef{"SORT", "NAIM", true}}, MdxFileFacts{"SPR_IDX", 0xC9, {}, {}});
        benchmark::DoNotOptimize(mdx);
    }
    state.SetItemsProcessed(state.iterations() * kCatalogueRecords);
}

BENCHMARK(BM_ReadCatalogue_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSheet_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCatalogue_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteSheet_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCatalogueWithIndex_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildCatalogueIndex)->Unit(benchmark::kMillisecond);

// --- shapelib ---------------------------------------------------------------------------------

#ifdef TORGAL_HAVE_SHAPELIB

int fieldOf(DBFHandle h, const char* name) {
    // Returns a negative index when the field is missing. The caller still receives it; only a
    // message is printed.
    const int i = DBFGetFieldIndex(h, name);
    if (i < 0)
        std::fprintf(stderr, "shapelib: no field %s\n", name);
    return i;
}

QString shpText(DBFHandle h, int rec, int field) {
    const char* s = DBFReadStringAttribute(h, rec, field); // shapelib trims the blanks
    // Text comes back as Windows-1251 bytes and is decoded, matching what our reader returns.
    return cp1251::decode(QByteArrayView(s));
}

void BM_ReadCatalogue_Shapelib(benchmark::State& state) {
    Data& d = data();
    const QByteArray path = QFile::encodeName(d.file("SPR.DBF"));
    for (auto _ : state) {
        // The handle is opened, looked up and closed inside each pass, so this side's timing also
        // includes opening, as ours does.
        DBFHandle h = DBFOpen(path.constData(), "rb");
        const int razd = fieldOf(h, "RAZD"), kod = fieldOf(h, "KOD");
        int text[9];
        for (int k = 0; k < 9; ++k)
            text[k] = fieldOf(h, kCatalogueText[k]);
        const int n = DBFGetRecordCount(h);
        for (int r = 0; r < n; ++r) {
            benchmark::DoNotOptimize(DBFReadDoubleAttribute(h, r, razd));
            // KOD is read as an integer, as our reader does.
            benchmark::DoNotOptimize(DBFReadIntegerAttribute(h, r, kod));
            for (int k = 0; k < 9; ++k) {
                QString s = shpText(h, r, text[k]);
                benchmark::DoNotOptimize(s);
            }
        }
        DBFClose(h);
    }
    state.SetItemsProcessed(state.iterations() * kCatalogueRecords);
}

void BM_ReadSheet_Shapelib(benchmark::State& state) {
    Data& d = data();
    const QByteArray path = QFile::encodeName(d.file("1.DBF"));
    for (auto _ : state) {
        DBFHandle h = DBFOpen(path.constData(), "rb");
        int whole[9], money[6];
        for (int k = 0; k < 9; ++k)
            whole[k] = fieldOf(h, kSheetWhole[k]);
        for (int k = 0; k < 6; ++k)
            money[k] = fieldOf(h, kSheetFloat[k]);
        const int name = fieldOf(h, "TNAIM");
        const int n = DBFGetRecordCount(h);
        for (int r = 0; r < n; ++r) {
            for (int f : whole)
                benchmark::DoNotOptimize(DBFReadIntegerAttribute(h, r, f));
            for (int f : money)
                benchmark::DoNotOptimize(DBFReadDoubleAttribute(h, r, f));
            QString s = shpText(h, r, name);
            benchmark::DoNotOptimize(s);
        }
        DBFClose(h);
    }
    state.SetItemsProcessed(state.iterations() * kSheetRecords);
}

void BM_WriteCatalogue_Shapelib(benchmark::State& state) {
    Data& d = data();
    const QByteArray path = QFile::encodeName(d.file("SPR_SHP.DBF"));
    for (auto _ : state) {
        // Opened for update, so records are rewritten in the existing file.
        DBFHandle h = DBFOpen(path.constData(), "rb+");
        const int razd = fieldOf(h, "RAZD"), kod = fieldOf(h, "KOD");
        int text[9];
        for (int k = 0; k < 9; ++k)
            text[k] = fieldOf(h, kCatalogueText[k]);
        const int n = DBFGetRecordCount(h);
        for (int r = 0; r < n; ++r) {
            const CatalogueRow& row = d.catalogue[size_t(r)];
            // KOD is written as a double because its field is floating.
            DBFWriteDoubleAttribute(h, r, razd, double(row.razd));
            DBFWriteDoubleAttribute(h, r, kod, double(row.kod));
            for (int k = 0; k < 9; ++k)
                DBFWriteStringAttribute(h, r, text[k], cp1251::encode(row.text[k]).constData());
        }
        DBFClose(h);
    }
    state.SetItemsProcessed(state.iterations() * kCatalogueRecords);
}

void BM_WriteSheet_Shapelib(benchmark::State& state) {
    Data& d = data();
    const QByteArray path = QFile::encodeName(d.file("1_SHP.DBF"));
    for (auto _ : state) {
        DBFHandle h = DBFOpen(path.constData(), "rb+");
        int whole[9], money[6];
        for (int k = 0; k < 9; ++k)
            whole[k] = fieldOf(h, kSheetWhole[k]);
        for (int k = 0; k < 6; ++k)
            money[k] = fieldOf(h, kSheetFloat[k]);
        const int name = fieldOf(h, "TNAIM");
        const int n = DBFGetRecordCount(h);
        for (int r = 0; r < n; ++r) {
            const SheetRow& row = d.sheet[size_t(r)];
            for (int k = 0; k < 9; ++k)
                DBFWriteIntegerAttribute(h, r, whole[k], int(row.whole[k]));
            for (int k = 0; k < 6; ++k)
                DBFWriteDoubleAttribute(h, r, money[k], double(row.money[k]));
            // TNAIM holds the name, encoded per write like the catalogue texts.
            DBFWriteStringAttribute(h, r, name, cp1251::encode(row.name).constData());
        }
        DBFClose(h);
    }
    state.SetItemsProcessed(state.iterations() * kSheetRecords);
}

// These are registered only when shapelib is present. Without it, only our own benchmarks run.
BENCHMARK(BM_ReadCatalogue_Shapelib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSheet_Shapelib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCatalogue_Shapelib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteSheet_Shapelib)->Unit(benchmark::kMillisecond);

#endif

} // namespace

BENCHMARK_MAIN();
