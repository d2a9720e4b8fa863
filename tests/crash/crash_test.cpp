// Kills a child process at random moments while it saves the base through the program's own save
// paths (the catalogue with its index, the stock sheet, the layout upgrades, Torg.ini), and checks
// after every kill that each table is whole and holds either what it held before the save or
// what the save wrote, and that the catalogue's index matches it once the base is opened again.

#include "crash/crash_contents.h"
#include "crash/random_kills.h"

#include "app/info_base.h"
#include "data/base_tables.h"
#include "data/ini_file.h"
#include "data/mdx_index.h"
#include "data/progress.h"
#include "support/mdx_check.h"
#include "support/temp_home.h"

#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <random>

namespace torgal {
namespace {

const QString kKeep = QStringLiteral("не меняется");

void writeCurrent(const QString& dir, qint64 g) {
    DbfTable::create(dir, tables::kCatalogue, tables::catalogueFields(), tables::catalogueIndexes());
    DbfTable::create(dir, tables::kSheet, tables::sheetFields());
    DbfTable spr, sheetTable;
    StringGrid catalogueGrid, sheetGrid;
    spr.open(dir, tables::kCatalogue);
    crash::fillCatalogue(catalogueGrid, g);
    catalogue::SaveCatalogue(spr, catalogueGrid, QString());
    sheetTable.open(dir, tables::kSheet);
    crash::fillSheet(sheetGrid, g);
    SaveSheet(sheetTable, sheetGrid);
}

// Generation g in the layouts of older versions: SPR of 10 fields without an index, 1.DBF of 13.
void writeOld(const QString& dir, qint64 g) {
    const QList<FieldDef> oldCatalogue = {
        fields::floating("RAZD"),   fields::floating("KOD"),   fields::text("NAIM", 40), fields::text("Label", 10),
        fields::text("Naim1", 40),  fields::text("Naim2", 40), fields::text("Kol", 20),  fields::text("Emc", 20),
        fields::text("MadeIn", 20), fields::text("Price", 20)};
    DbfTable::create(dir, tables::kCatalogue, oldCatalogue);
    DbfTable spr;
    spr.open(dir, tables::kCatalogue);
    for (int r = 1; r <= crash::catalogueRows(g); ++r)
        spr.append({1, crash::code(g, r), crash::name(g, r), QString(), QString(), QString(), QStringLiteral("шт"),
                    QString(), QString(), crash::price(g, r)});
    spr.close();

    DbfTable::create(dir, tables::kSheet, tables::sheetFields13());
    DbfTable sheetTable;
    sheetTable.open(dir, tables::kSheet);
    // KOD P2 P3 P4 P5 P6 P7 P8 P9 P10 P11 P12 P6P, with P3 and P6P the posted quantities.
    const int columns[] = {-1, 1, -2, 3, 2, 4, -3, 5, 8, 9, 10, 11, -2};
    for (int r = 1; r <= crash::sheetRows(g); ++r) {
        sheetTable.append();
        for (int f = 0; f < 13; ++f) {
            const int c = columns[f];
            if (c == -1)
                sheetTable.setField(f, crash::code(g, r));
            else if (c == -2)
                sheetTable.setField(f, r % 5);
            else if (c == -3)
                sheetTable.setField(f, 0);
            else
                sheetTable.setFloat(f, crash::sheetNumber(g, r, c));
        }
        sheetTable.post();
    }
    sheetTable.close();
}

TEST(CrashDuringSaves, EveryTableIsWholeOldOrNewWithItsIndexMatchingAfterEachKill) {
    const QString helper = QStringLiteral(TORGAL_CRASH_HELPER);
    test::TempHome home;
    const QString dir = home.file("base");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString ini = QDir(dir).filePath("Torg.ini");
    writeCurrent(dir, 0);
    IniFile(ini).writeString("Crash", "Keep", kKeep);
    IniFile(ini).writeInteger("Crash", "Generation", 0);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);

    constexpr int kKills = 120;
    constexpr qint64 kBudgetMs = 40000;
    std::map<QString, qint64> truth = {{"spr", 0}, {"sheet", 0}, {"ini", 0}};
    std::map<QString, int> phases; // what the child had done last when it was killed
    int runs = 0, kills = 0, upgradeRuns = 0, oldLayoutsSeen = 0, staleIndexes = 0, leftovers = 0;
    qint64 oldGeneration = -1; // the generation written in the old layouts, until upgraded
    // The kills fall at random moments within the time the first run takes to open the base and save
    // three generations: on the opening, the upgrades and each save.
    crash::RandomKills killer(helper, rng);
    QElapsedTimer clock;
    clock.start();
    while (kills < kKills && clock.elapsed() < kBudgetMs) {
        if (runs % 5 == 4) {
            oldGeneration = std::max({truth["spr"], truth["sheet"], truth["ini"]});
            writeOld(dir, oldGeneration);
            truth["spr"] = truth["sheet"] = oldGeneration;
            ++upgradeRuns;
        }
        const qint64 first = std::max({truth["spr"], truth["sheet"], truth["ini"]}) + 1;

        const QByteArray goal = "ini " + QByteArray::number(first + 2) + "\n";
        const crash::KilledRun run = killer.run({dir, QString::number(first)}, QByteArray(),
                                                [&](const QByteArray& out) { return out.contains(goal); });
        ++runs;
        ASSERT_TRUE(run.failure.isEmpty()) << run.failure.toStdString();
        ++kills;
        const QByteArray& out = run.out;

        std::map<QString, qint64> reported;
        QString last = QStringLiteral("start");
        for (const QByteArray& line : out.split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() != 2)
                continue;
            last = QString::fromLatin1(words[0]);
            if (last != QStringLiteral("loaded"))
                reported[last] = words[1].toLongLong();
        }
        ++phases[last];

        // Each file: the generation before this run's save of it, or the one that save wrote.
        auto check = [&](const QString& file, const crash::Found& found) {
            SCOPED_TRACE(file.toStdString() + " after kill " + std::to_string(kills));
            ASSERT_TRUE(found.problem.isEmpty() && found.generation) << found.problem.toStdString();
            const qint64 g = *found.generation;
            const qint64 before = reported.count(file) ? reported[file] : truth[file];
            const qint64 after = reported.count(file) ? reported[file] + 1 : first;
            EXPECT_TRUE(g == before || g == after) << "holds " << g << ", expected " << before << " or " << after;
            if (found.oldLayout) {
                ++oldLayoutsSeen;
                EXPECT_EQ(g, oldGeneration) << "only a table not yet upgraded has the old layout";
            }
            truth[file] = g;
        };
        check("spr", crash::readCatalogue(dir));
        check("sheet", crash::readSheet(dir));
        crash::Found settings;
        const IniFile iniFile(ini);
        EXPECT_EQ(iniFile.readString("Crash", "Keep"), kKeep);
        if (iniFile.hasKey("Crash", "Generation"))
            settings.generation = iniFile.readInteger("Crash", "Generation", -1);
        else
            settings.problem = "Torg.ini без ключа Generation";
        check("ini", settings);
        if (HasFatalFailure() || HasFailure())
            break;

        // The index: matching, or left from the table before (a kill between the two renames)
        // and rebuilt when the catalogue is opened, as the program opens it.
        const QString sprPath = DbfTable::resolve(dir, tables::kCatalogue);
        if (!checkProductionIndex(sprPath).isEmpty()) {
            ++staleIndexes;
            DbfTable spr;
            spr.open(dir, tables::kCatalogue);
            StringGrid grid;
            catalogue::LoadCatalogue(spr, grid);
            spr.close();
            const QStringList problems = checkProductionIndex(sprPath);
            EXPECT_TRUE(problems.isEmpty()) << problems.join("; ").toStdString();
            check("spr", crash::readCatalogue(dir));
        }
        leftovers += removeLeftovers(dir, home.path());
    }

    EXPECT_GE(kills, 40) << "too few kills in the time given";
    // Opened once more as the program opens it (an upgrade may still be pending), the base holds
    // its files and nothing else.
    {
        DbfTable spr, sheetTable;
        StringGrid catalogueGrid, sheetGrid;
        NullProgress gauge;
        spr.open(dir, tables::kCatalogue);
        catalogue::LoadCatalogue(spr, catalogueGrid);
        sheetTable.open(dir, tables::kSheet);
        LoadSheet(sheetTable, spr, sheetGrid, gauge);
    }
    leftovers += removeLeftovers(dir, home.path());
    EXPECT_TRUE(checkProductionIndex(DbfTable::resolve(dir, tables::kCatalogue)).isEmpty());
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({"1.DBF", "SPR.DBF", "SPR.MDX", "Torg.ini"}))
        << "nothing but the base is left once its leftovers are removed";
    QString phaseText;
    for (const auto& [phase, n] : phases)
        phaseText += QStringLiteral(" %1=%2").arg(phase).arg(n);
    const QString figures = QStringLiteral("runs %1, kills %2 (last done:%3) within %4 ms of the start, upgrade runs "
                                           "%5, old layouts found %6, stale indexes rebuilt %7, leftovers removed %8, "
                                           "generations %9")
                                .arg(runs)
                                .arg(kills)
                                .arg(phaseText)
                                .arg(killer.windowMs())
                                .arg(upgradeRuns)
                                .arg(oldLayoutsSeen)
                                .arg(staleIndexes)
                                .arg(leftovers)
                                .arg(truth["spr"]);
    std::cout << figures.toStdString() << std::endl;
    RecordProperty("figures", figures.toStdString());
}

} // namespace
} // namespace torgal
