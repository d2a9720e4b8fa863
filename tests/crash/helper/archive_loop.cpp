// The day archive crash test's child: runs new day after new day over the base in DIR as the
// program does (the question answered OK, the closing day saved and archived, the rollover, then
// the sheet written as the autosave writes it), until it is killed. Day g is the sheet whose
// opening quantities are g and remainders g + 1; it is archived under the date 2026-01-01 + g.
// After each step it prints "archived G" or "rolled G" on a line of its own, flushed.
//   torgal_archive_crash_helper DIR

#include "app/day_closing.h"
#include "data/atomic_file.h"
#include "data/base_tables.h"
#include "data/formats.h"
#include "data/progress.h"
#include "sheet/new_day.h"
#include "sheet/sheet_table.h"

#include <QDir>

#include <cstdio>
#include <optional>

using namespace torgal;

namespace {

class YesDialogs final : public Dialogs {
public:
    Answer message(MsgKind, const QString&, MsgButtons) override { return Answer::Ok; }
    void showMessage(const QString&) override {}
    QString inputBox(const QString&, const QString&, const QString& preset) override { return preset; }
    std::optional<QString> secretInputBox(const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> openFile(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> saveFile(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<WinColor> chooseColor(WinColor) override { return std::nullopt; }
    std::optional<FontSpec> chooseFont(const FontSpec&) override { return std::nullopt; }
};

class FixedClock final : public Clock {
public:
    QDateTime at;
    QDateTime now() const override { return at; }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    try {
        Locations loc(dir);
        YesDialogs dialogs;
        FixedClock clock;
        Services services{loc, dialogs, clock};
        EventOptions options;
        BaseTables tables;
        tables.sheet.open(dir, tables::kSheet);
        tables.catalogue.open(dir, tables::kCatalogue);
        tables.paidOut.open(dir, tables::kPaidOut);
        StringGrid grid;
        NullProgress gauge;
        LoadSheet(tables.sheet, tables.catalogue, grid, gauge);
        qint64 g = fmt::toInteger(grid.cell(sheetcol::OpeningQty, 1));

        LiveDay live{services, SheetLink{.grid = &grid}, tables, [&] { return QString::number(g); }, {}, {}};
        live.writers.sheet = [&](const QString& path) { replaceFile(path, "mrp " + QByteArray::number(g)); };
        live.writers.cash = [&](const QString& path) { replaceFile(path, "crp " + QByteArray::number(g)); };
        NewDayContext day;
        day.sheet = live.sheet;
        day.paidOut = &tables.paidOut;
        day.archive = [&] { ArchiveLiveDay(live); };
        for (;; ++g) {
            clock.at = QDateTime(QDate(2026, 1, 1).addDays(g), QTime(21, 0));
            for (int r = 1; r < grid.rowCount(); ++r)
                grid.setCell(sheetcol::RemainderQty, r, QString::number(g + 1));
            NewDay(services, options, day);
            std::printf("archived %lld\n", static_cast<long long>(g));
            std::fflush(stdout);
            SaveSheet(tables.sheet, grid);
            std::printf("rolled %lld\n", static_cast<long long>(g + 1));
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
