// The catalogue import as a nightly script runs it: the whole `torgal-base import --replace`
// process (start included) over a base whose catalogue holds as many products as the list,
// against the floor: a process of our own that writes the same SPR.DBF and SPR.MDX with the
// table layer (create, append every record, close), into the same base; the two run in pairs (see
// runImport). Both start from the base as made, put back and on disk before each run. Wall time of
// each child process, and the import's peak resident memory (as /usr/bin/time reports it) as the
// counter peak_MiB.
// Goals: the import within 1.3 times the floor, linear in the records, at most 220 MiB at 200,000.
//
//   build-rel/bench/bench_import_command [--benchmark_filter=...]
//   TORGAL_BASE_BINARY=/path/to/torgal-base build-rel/bench/bench_import_command   (another build)
//   build-rel/bench/bench_import_command --fixture DIR N   (leaves the base and lists in DIR, to profile)
//
// The floor's SPR.DBF (and SHK.DBF) are compared with the import's: they must be the same bytes.
// For the imports with barcodes the floor writes SHK.DBF too.
#include "catalogue/barcodes.h"
#include "data/base_tables.h"
#include "data/codec.h"
#include "data/dbf_table.h"
#include "data/formats.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace torgal;

namespace {

QString productName(int i) { return QStringLiteral("Товар поставщика №%1 «Марка %2»").arg(i).arg(i % 97); }
double priceOf(int i) { return double(10 + i % 900) + (i % 100) / 100.0; }
QString unitOf(int i) { return i % 3 ? QStringLiteral("шт") : QStringLiteral("кг"); }
QString capacityOf(int i) { return QStringLiteral("%1 л").arg(i % 7); }
QString makerOf(int i) { return QStringLiteral("Завод №%1").arg(i % 50); }
QString tag1Of(int i) { return productName(i).left(30); }
QString tag2Of(int i) { return QStringLiteral("строка %1").arg(i % 1000); }
QString barcodeOf(int i) {
    const QString body = QStringLiteral("46%1").arg(i, 10, 10, QLatin1Char('0'));
    return body + QString::number(barcodes::checkDigit(body));
}

// What the floor writes: the catalogue the import makes of the list, record by record, and with
// `withBarcodes` SHK.DBF too.
void writeFloor(const QString& dir, int n, bool withBarcodes) {
    if (withBarcodes) {
        DbfTable::create(dir, barcodes::kTable, barcodes::tableFields());
        DbfTable t;
        t.open(dir, barcodes::kTable);
        for (int i = 0; i < n; ++i)
            t.append({i + 1, barcodeOf(i)});
        t.close();
    }
    DbfTable::create(dir, tables::kCatalogue, tables::catalogueFields(), tables::catalogueIndexes());
    DbfTable t;
    t.open(dir, tables::kCatalogue);
    for (int i = 0; i < n; ++i)
        t.append({1, i + 1, productName(i), QString(), tag1Of(i), tag2Of(i), unitOf(i), capacityOf(i), makerOf(i),
                  fmt::fixed(priceOf(i), 2, 8), QString()});
    t.close();
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the file and waits until it is on disk: a base's old catalogue has long been written when a
// list is imported over it, and writing back a fresh one would slow the import's own writes.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush() ||
        ::fsync(f.handle()) != 0)
        std::abort();
}

QString templateIn(const QString& folder) {
    if (folder.isEmpty())
        return QDir::tempPath() + "/bench_import-XXXXXX";
    QDir().mkpath(folder);
    return folder + "/fixture-XXXXXX";
}

// A base with a catalogue of n products (other names than the list's) and the demo sheet, and
// the supplier's list of n records as dBase and as CSV (Windows-1251), both with barcodes.
struct Fixture {
    QTemporaryDir dir;
    int n;
    QString base, home, dbfList, csvList;
    std::map<QString, QByteArray> pristine; // the base's files as made, put back before each run

    // With `keepIn`, the fixture is made in a new folder there and left behind.
    explicit Fixture(int records, const QString& keepIn = QString()) : dir(templateIn(keepIn)), n(records) {
        dir.setAutoRemove(keepIn.isEmpty());
        base = dir.filePath("base");
        home = dir.filePath("home");
        QDir().mkpath(base);
        QDir().mkpath(home);
        tables::createDemoBase(base, QDate::currentDate());
        DbfTable::create(base, tables::kCatalogue, tables::catalogueFields(), tables::catalogueIndexes());
        {
            DbfTable t;
            t.open(base, tables::kCatalogue);
            for (int i = 0; i < n; ++i)
                t.append({1, i + 1, productName(i + n), QString(), QString(), QString(), QString(), QString(),
                          QString(), fmt::money(5), QString()});
            t.close();
        }
        for (const QString& name : QDir(base).entryList(QDir::Files))
            pristine[name] = readAll(QDir(base).filePath(name));

        dbfList = dir.filePath("list.dbf");
        DbfTable::create(dir.path(), "list.dbf",
                         {fields::text("NAIM", 60), fields::floating("CENA"), fields::text("ED", 10),
                          fields::text("EMK", 10), fields::text("PROIZ", 30), fields::text("T1", 40),
                          fields::text("T2", 40), fields::text("EAN", 13)});
        DbfTable t;
        t.open(dir.path(), "list.dbf");
        for (int i = 0; i < n; ++i)
            t.append(
                {productName(i), priceOf(i), unitOf(i), capacityOf(i), makerOf(i), tag1Of(i), tag2Of(i), barcodeOf(i)});
        t.close();

        csvList = dir.filePath("list.csv");
        QString csv = QStringLiteral("Наименование;Цена;Ед;Емкость;Производитель;Ценник1;Ценник2;Штрихкод\r\n");
        for (int i = 0; i < n; ++i)
            csv += QStringLiteral("\"%1\";%2;%3;%4;%5;\"%6\";%7;%8\r\n")
                       .arg(productName(i), fmt::fixed(priceOf(i), 2, 8), unitOf(i), capacityOf(i), makerOf(i),
                            tag1Of(i), tag2Of(i), barcodeOf(i));
        writeAll(csvList, cp1251::encode(csv));
    }

    void restore() const {
        const QDir d(base);
        for (const QString& name : d.entryList(QDir::Files | QDir::Hidden))
            if (!pristine.count(name))
                QFile::remove(d.filePath(name));
        for (const auto& [name, bytes] : pristine)
            writeAll(d.filePath(name), bytes);
    }
};

Fixture& fixture(int n) {
    static std::map<int, std::unique_ptr<Fixture>> all;
    auto& f = all[n];
    if (!f)
        f = std::make_unique<Fixture>(n);
    return *f;
}

struct ChildRun {
    double seconds = 0;
    double peakMiB = 0;
    double cpuSeconds = 0; // user and system
    int status = -1;
};

// Runs the program under /usr/bin/time, which reports its peak: the resident high-water mark of a
// process started straight from this one would begin at this process's own (it is kept across
// exec), fixtures included.
ChildRun runChild(const std::vector<std::string>& command, const QString& home) {
    static const QTemporaryDir scratch;
    const std::string peakFile = scratch.filePath("peak").toStdString();
    std::vector<std::string> args{"/usr/bin/time", "-f", "%M %U %S", "-o", peakFile};
    args.insert(args.end(), command.begin(), command.end());
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envText{"TORGAL_HOME=" + home.toStdString(), "QT_QPA_PLATFORM=offscreen", "LANG=C.UTF-8"};
    std::vector<char*> env;
    for (std::string& e : envText)
        env.push_back(e.data());
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    ChildRun run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const QList<QByteArray> figures = readAll(QString::fromStdString(peakFile)).trimmed().split(' ');
    if (figures.size() == 3) {
        run.peakMiB = figures[0].toDouble() / 1024.0;
        run.cpuSeconds = figures[1].toDouble() + figures[2].toDouble();
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

std::string selfPath() {
    char buf[4096];
    const ssize_t len = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return len > 0 ? std::string(buf, size_t(len)) : std::string();
}

std::string torgalBase() {
    if (const char* other = std::getenv("TORGAL_BASE_BINARY"))
        return other;
    return TORGAL_BASE_PATH;
}

// Peak memory and CPU time (user + system) of the child, as counters of the repetition.
void report(benchmark::State& state, const ChildRun& run) {
    state.counters["peak_MiB"] = run.peakMiB;
    state.counters["cpu_s"] = run.cpuSeconds;
}

// The floor's process: it replaces the fixture's old catalogue with the one the list makes.
ChildRun runFloor(const Fixture& f, bool withBarcodes, const QString& dir) {
    return runChild({selfPath(), withBarcodes ? "--floor-barcodes" : "--floor", dir.toStdString(), std::to_string(f.n)},
                    f.home);
}

// Each repetition runs the import and its floor one right after the other, each from the base as
// made, in turns which goes first: the machine's state drifts over the minutes of a run (writing
// back, memory handed back to the host), and a pair sees the same state. The time is the import's;
// floor_ms is the floor's and ratio the import's over the floor's, each the median over the pairs.
void runImport(benchmark::State& state, bool csv, bool withBarcodes) {
    Fixture& f = fixture(int(state.range(0)));
    std::string map = csv ? "name=Наименование,price=Цена,unit=Ед,capacity=Емкость,maker=Производитель,"
                            "tag1=Ценник1,tag2=Ценник2"
                          : "name=NAIM,price=CENA,unit=ED,capacity=EMK,maker=PROIZ,tag1=T1,tag2=T2";
    if (withBarcodes)
        map += csv ? ",barcode=Штрихкод" : ",barcode=EAN";
    const std::string list = (csv ? f.csvList : f.dbfList).toStdString();
    static int pairs = 0;
    const bool floorFirst = pairs++ % 2 == 0;
    ChildRun run, floor;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            state.PauseTiming();
            f.restore();
            if (turn == 0 ? floorFirst : !floorFirst) {
                floor = runFloor(f, withBarcodes, f.base);
                state.ResumeTiming();
                continue;
            }
            state.ResumeTiming();
            run = runChild({torgalBase(), "import", f.base.toStdString(), list, "--replace", "--map", map}, f.home);
        }
        if (run.status != 0 || floor.status != 0) {
            state.SkipWithError(run.status != 0 ? "the import failed" : "the floor failed");
            return;
        }
        state.SetIterationTime(run.seconds);
    }
    report(state, run);
    state.counters["floor_ms"] = floor.seconds * 1000;
    state.counters["ratio"] = run.seconds / floor.seconds;
    // The floor writes what the import wrote: checked after a pair whose import went last.
    if (!floorFirst)
        return;
    const QString floorDir = f.dir.filePath("check");
    QDir().mkpath(floorDir);
    const auto same = [&](const QString& table) {
        return readAll(DbfTable::resolve(floorDir, table)) == readAll(DbfTable::resolve(f.base, table));
    };
    const ChildRun check = runFloor(f, withBarcodes, floorDir);
    if (check.status != 0 || !same(tables::kCatalogue) || (withBarcodes && !same(barcodes::kTable)))
        state.SkipWithError("the floor's tables differ from the import's");
}

void BM_ImportDbf(benchmark::State& state) { runImport(state, false, false); }
void BM_ImportCsv(benchmark::State& state) { runImport(state, true, false); }
void BM_ImportDbfWithBarcodes(benchmark::State& state) { runImport(state, false, true); }

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(50000)->Arg(100000)->Arg(200000);
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
    b->ReportAggregatesOnly(true)->ComputeStatistics(
        "max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}
BENCHMARK(BM_ImportDbf)->Apply(sizes);
BENCHMARK(BM_ImportCsv)->Apply(sizes);
BENCHMARK(BM_ImportDbfWithBarcodes)->Apply(sizes);

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 4 ? argv[1] : "";
    if (mode == "--fixture") {
        QCoreApplication app(argc, argv);
        const Fixture kept(std::atoi(argv[3]), QString::fromLocal8Bit(argv[2]));
        std::printf("%s\n%s\n%s\n", qPrintable(kept.base), qPrintable(kept.dbfList), qPrintable(kept.csvList));
        return 0;
    }
    if (mode == "--floor" || mode == "--floor-barcodes") {
        QCoreApplication app(argc, argv);
        writeFloor(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), mode == "--floor-barcodes");
        return 0;
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
