// Kills a child at random moments while it imports catalogues (replacing the catalogue, its index
// and the stock sheet) and starts new days (the cash keys, the debt notebook, the paid-out list
// and the rolled sheet), and checks after each kill, once the base is opened again as the program
// and every torgal-base command open it, that each of these saves left all its files old or all
// new, and nothing else in the folder.

#include "crash/crash_contents.h"
#include "crash/random_kills.h"

#include "app/info_base.h"
#include "cash/debts.h"
#include "data/atomic_file.h"
#include "data/base_tables.h"
#include "data/ini_file.h"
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

// What the base holds after a kill and the next opening; `problem` when a rule is broken.
struct State {
    qint64 catalogue = -1; // the catalogue's generation
    bool dayDone = false;  // the sheet holds that generation's products (the new day came after the import)
    QString problem;
};

State readState(const QString& dir) {
    State s;
    const crash::Found cat = crash::readCatalogue(dir);
    if (!cat.problem.isEmpty() || !cat.generation)
        return {-1, false, cat.problem};
    s.catalogue = *cat.generation;
    if (!checkProductionIndex(DbfTable::resolve(dir, tables::kCatalogue)).isEmpty())
        return {s.catalogue, false, QStringLiteral("SPR.MDX не соответствует SPR.DBF")};

    DbfTable sheet, paid;
    sheet.open(dir, tables::kSheet);
    paid.open(dir, tables::kPaidOut);
    sheet.first();
    const bool emptied = sheet.recordCount() == 1 && sheet.asString("TNaim") == u"***" && sheet.asInteger("KOD") == 0;
    if (!emptied) {
        // Every code of the sheet names the product of the catalogue's generation.
        if (sheet.recordCount() != crash::sheetRows(s.catalogue))
            return {s.catalogue, false,
                    QStringLiteral("1.DBF: %1 записей при справочнике поколения %2")
                        .arg(sheet.recordCount())
                        .arg(s.catalogue)};
        int r = 1;
        for (sheet.first(); !sheet.eof(); sheet.next(), ++r)
            if (sheet.asInteger("KOD") != crash::code(s.catalogue, r) ||
                sheet.asString("TNaim") != crash::name(s.catalogue, r))
                return {s.catalogue, false,
                        QStringLiteral("1.DBF: запись %1 называет товар не из справочника поколения %2")
                            .arg(r)
                            .arg(s.catalogue)};
        s.dayDone = true;
    }
    const IniFile ini(QDir(dir).filePath("Torg.ini"));
    const qint64 mark = ini.readString("Cash", "SumLast").toLongLong();
    const qint64 crates = ini.readInteger("Cash", "PolNew", -100);
    if (crates != mark)
        s.problem = QStringLiteral("Torg.ini: SumLast %1, PolNew %2").arg(mark).arg(crates);
    else if (s.dayDone && (mark != s.catalogue || paid.recordCount() != 0))
        s.problem = QStringLiteral("новый день %1 записан не весь: отметка дня %2, в spr2 %3 записей")
                        .arg(s.catalogue)
                        .arg(mark)
                        .arg(paid.recordCount());
    else if (!s.dayDone && mark >= s.catalogue)
        s.problem = QStringLiteral("импорт %1 записан не весь: отметка дня %2 при пустой таблице учета")
                        .arg(s.catalogue)
                        .arg(mark);
    return s;
}

TEST(CrashDuringImportsAndNewDays, EveryBaseIsAllOldOrAllNewWithNoLeftovers) {
    const QString helper = QStringLiteral(TORGAL_IMPORT_DAY_CRASH_HELPER);
    test::TempHome home;
    const QString dir = home.file("base");
    ASSERT_TRUE(QDir().mkpath(dir));
    tables::createEmptyBase(dir);
    CreateDebtTable(dir);
    IniFile(QDir(dir).filePath("Torg.ini")).writeString("Cash", "SumLast", "-1");
    IniFile(QDir(dir).filePath("Torg.ini")).writeInteger("Cash", "PolNew", -1);
    const QStringList files = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);

    constexpr int kKills = 100;
    constexpr qint64 kBudgetMs = 40000;
    std::map<QString, int> phases;
    int runs = 0, kills = 0, recovered = 0, withoutDay = 0;
    qint64 generation = 0;
    // The kills fall within the work, not within the start of the process: from the loading on,
    // within the time the first run takes for two imports and two new days.
    crash::RandomKills killer(helper, rng);
    QElapsedTimer clock;
    clock.start();
    while (kills < kKills && clock.elapsed() < kBudgetMs) {
        const qint64 first = generation + 1;
        const QByteArray goal = "day " + QByteArray::number(first + 1) + "\n";
        const crash::KilledRun run = killer.run({dir, QString::number(first)}, "loaded",
                                                [&](const QByteArray& out) { return out.contains(goal); });
        ++runs;
        ASSERT_TRUE(run.failure.isEmpty()) << run.failure.toStdString();
        ++kills;
        const QString last = crash::lastStep(run.out);
        ++phases[last];

        // The next command opens the base: an interrupted group goes back, leftovers go.
        recovered += QFileInfo::exists(QDir(dir).filePath(FileGroup::kRecordName)) ? 1 : 0;
        recoverBase(dir, home.path());
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), files)
            << "after kill " << kills;

        const State s = readState(dir);
        ASSERT_TRUE(s.problem.isEmpty()) << "after kill " << kills << " (last done: " << last.toStdString()
                                         << "): " << s.problem.toStdString();
        EXPECT_GE(s.catalogue, generation) << "a generation went back";
        withoutDay += s.dayDone ? 0 : 1;
        generation = s.catalogue;
    }
    EXPECT_GE(kills, 40) << "too few kills in the time given";
    EXPECT_GT(recovered, 0) << "no kill fell inside a group: the test proves little";

    QString phaseText;
    for (const auto& [phase, n] : phases)
        phaseText += QStringLiteral(" %1=%2").arg(phase).arg(n);
    const QString figures = QStringLiteral("runs %1, kills %2 (last done:%3) within %4 ms of the loading, groups put "
                                           "back %5, bases found between an import and its new day %6, generations %7")
                                .arg(runs)
                                .arg(kills)
                                .arg(phaseText)
                                .arg(killer.windowMs())
                                .arg(recovered)
                                .arg(withoutDay)
                                .arg(generation);
    std::cout << figures.toStdString() << std::endl;
    RecordProperty("figures", figures.toStdString());
}

} // namespace
} // namespace torgal
