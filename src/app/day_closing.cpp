#include "app/day_closing.h"

#include "data/base_tables.h"
#include "data/errors.h"
#include "data/progress.h"
#include "data/settings.h"
#include "print/print_params.h"
#include "sheet/recount.h"
#include "sheet/sheet_table.h"

namespace torgal {

namespace {

void saveLiveState(const LiveDay& day) {
    if (day.sheet.grid && day.tables.sheet.isOpen())
        SaveSheet(day.tables.sheet, *day.sheet.grid);
    day.tables.paidOut.flush();
}

} // namespace

archive::DaySummary LiveSummary(const LiveDay& day) {
    archive::DaySummary s;
    // The day's reports carry the print parameters' date, which the seller may have set days
    // before; the folder and the files in it are named by the same date.
    s.date = loadPrintParams(day.services.locations, day.services.clock).date;
    s.takings = day.soldTotal ? day.soldTotal() : QString();
    if (day.sheet.grid) {
        try {
            s.remainder = RecountSheetTotals(*day.sheet.grid).remainder;
        } catch (const ConversionError&) {
            // a cell that holds no number: the summary goes without the remainder
        }
    }
    if (day.cashFigures) {
        CashFigures f = day.cashFigures();
        f.takings = s.takings;
        RecountCashDay(f);
        s.handOver = f.handOver;
    }
    return s;
}

QString ArchiveLiveDay(const LiveDay& day) {
    try {
        saveLiveState(day);
        return archive::ArchiveClosingDay(day.services.locations, LiveSummary(day), day.writers);
    } catch (const Error& e) {
        throw FileError(e.text() + QStringLiteral("\rНовый день не начат."));
    }
}

void RestoreArchivedDay(const LiveDay& day, const archive::ArchivedDay& restored,
                        const std::function<void()>& dropCashWindow) {
    const QString baseDir = day.services.locations.baseDir();
    saveLiveState(day);
    archive::DaySummary now = LiveSummary(day);
    now.reason = archive::Reason::Restore;
    now.restored = restored.name;
    archive::ArchiveDay(baseDir, now, day.writers);

    // The cash window goes before its files change: closing it must not write the old day back.
    if (dropCashWindow)
        dropCashWindow();
    day.tables.paidOut.close();
    day.tables.sheet.close();
    archive::RestoreDayFiles(restored.path, baseDir);

    day.tables.sheet.open(baseDir, tables::kSheet);
    day.tables.paidOut.open(baseDir, tables::kPaidOut);
    if (day.sheet.grid) {
        NullProgress gauge;
        LoadSheet(day.tables.sheet, day.tables.catalogue, *day.sheet.grid, gauge);
        day.sheet.refreshTotals();
    }
}

void DateDocumentsToday(const Services& services) {
    IniFile ini = settings::fileFor(services.locations, settings::waybill::WaybillDate);
    // Without the program file the print parameters start at today anyway.
    if (ini.exists())
        settings::write(ini, settings::waybill::WaybillDate, services.clock.today());
}

} // namespace torgal
