// Kills a child process at random moments while it runs new day after new day with the day
// archive, and checks after every kill that no archive folder under a final name is incomplete,
// and that the sheet on disk never shows a rolled-over day whose closing was not archived.

#include "crash/random_kills.h"
#include "data/base_tables.h"
#include "data/formats.h"
#include "data/ini_file.h"
#include "data/progress.h"
#include "sheet/day_archive.h"
#include "sheet/sheet_link.h"
#include "sheet/sheet_table.h"
#include "support/temp_home.h"

#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <iostream>
#include <random>

namespace torgal {
namespace {

const QDate kFirstDay(2026, 1, 1);

// The sheet of a folder or of the base: opening and remainder of every row, which must agree.
struct SheetDay {
    qint64 opening = -1, remainder = -1;
    QString problem;
};
SheetDay readSheetDay(const QString& dir) {
    SheetDay d;
    try {
        DbfTable sheetTable, spr;
        sheetTable.open(dir, tables::kSheet);
        StringGrid grid;
        NullProgress gauge;
        LoadSheet(sheetTable, spr, grid, gauge);
        for (int r = 1; r < grid.rowCount(); ++r) {
            const qint64 o = fmt::toInteger(grid.cell(sheetcol::OpeningQty, r));
            const qint64 m = fmt::toInteger(grid.cell(sheetcol::RemainderQty, r));
            if (r == 1) {
                d.opening = o;
                d.remainder = m;
            } else if (o != d.opening || m != d.remainder) {
                d.problem = QStringLiteral("строки таблицы из разных дней");
            }
        }
    } catch (const std::exception& e) {
        d.problem = QString::fromUtf8(e.what());
    }
    return d;
}

TEST(CrashDuringArchive, NoHalfFolderUnderAFinalNameAndNoRolloverWithoutItsArchive) {
    const QString helper = QStringLiteral(TORGAL_ARCHIVE_CRASH_HELPER);
    test::TempHome home;
    const QString dir = home.file("base");
    ASSERT_TRUE(QDir().mkpath(dir));
    tables::createEmptyBase(dir);
    {
        StringGrid grid;
        sheet::shapeSheetGrid(grid);
        grid.setRowCount(301);
        for (int r = 1; r < grid.rowCount(); ++r) {
            sheet::setEmptyProductRow(grid, r);
            grid.setCell(sheetcol::Name, r, QStringLiteral("Товар %1").arg(r));
            grid.setCell(sheetcol::Code, r, QString::number(r));
            grid.setCell(sheetcol::RemainderQty, r, QStringLiteral("1"));
        }
        DbfTable sheetTable;
        sheetTable.open(dir, tables::kSheet);
        SaveSheet(sheetTable, grid);
    }
    IniFile(QDir(dir).filePath("Torg.ini")).writeString("Cash", "PolPrix", "0");
    const QString archive = archive::archiveDir(dir);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    constexpr int kKills = 60;
    constexpr qint64 kBudgetMs = 25000;
    int kills = 0, partsSeen = 0, savedNotArchived = 0;
    // The kills fall within the time the first run takes for three new days.
    crash::RandomKills killer(helper, rng);
    QElapsedTimer clock;
    clock.start();
    while (kills < kKills && clock.elapsed() < kBudgetMs) {
        const crash::KilledRun run =
            killer.run({dir}, QByteArray(), [](const QByteArray& out) { return out.count("rolled") >= 3; });
        ASSERT_TRUE(run.failure.isEmpty()) << run.failure.toStdString();
        ++kills;
        SCOPED_TRACE("after kill " + std::to_string(kills));

        // Every folder under a final name is whole and holds the day its name says.
        QSet<QDate> archived;
        for (const QString& name : QDir(archive).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
            QDate date;
            int seq = 0;
            if (!archive::parseFolderName(name, date, seq)) {
                EXPECT_TRUE(name.startsWith('.') && name.endsWith(".part")) << name.toStdString();
                ++partsSeen;
                continue;
            }
            const QString folder = QDir(archive).filePath(name);
            const qint64 g = kFirstDay.daysTo(date);
            const archive::ArchivedDay day = archive::ReadDay(folder);
            EXPECT_EQ(day.summary.takings, QString::number(g)) << name.toStdString();
            const QString stem = date.toString("dd_MM_yy");
            EXPECT_EQ(test::readAll(QDir(folder).filePath(stem + ".mrp")), "mrp " + QByteArray::number(g));
            EXPECT_EQ(test::readAll(QDir(folder).filePath(stem + ".crp")), "crp " + QByteArray::number(g));
            EXPECT_TRUE(QFile::exists(QDir(folder).filePath("spr2.DBF"))) << name.toStdString();
            EXPECT_EQ(IniFile(QDir(folder).filePath("Torg.ini")).readString("Cash", "PolPrix"), "0");
            const SheetDay copy = readSheetDay(folder);
            EXPECT_TRUE(copy.problem.isEmpty()) << name.toStdString() << ": " << copy.problem.toStdString();
            EXPECT_EQ(copy.opening, g) << name.toStdString();
            EXPECT_EQ(copy.remainder, g + 1) << name.toStdString();
            archived.insert(date);
        }

        // The base: day G as left by the rollover (remainder G), or saved for its closing (G + 1);
        // a rolled-over day G > 0 needs the archive of day G - 1.
        const SheetDay base = readSheetDay(dir);
        ASSERT_TRUE(base.problem.isEmpty()) << base.problem.toStdString();
        EXPECT_TRUE(base.remainder == base.opening || base.remainder == base.opening + 1)
            << base.opening << " / " << base.remainder;
        if (base.remainder == base.opening + 1 && !archived.contains(kFirstDay.addDays(base.opening)))
            ++savedNotArchived;
        if (base.opening > 0) {
            EXPECT_TRUE(archived.contains(kFirstDay.addDays(base.opening - 1)))
                << "day " << base.opening << " rolled over without the archive of its closing day";
        }
        if (HasFailure())
            break;
    }
    EXPECT_GE(kills, 20) << "too few kills in the time given";
    std::cout << "archive crash test: kills " << kills << ", temporary folders found " << partsSeen
              << ", closings saved but not yet archived " << savedNotArchived << std::endl;
}

} // namespace
} // namespace torgal
