#pragma once
// The day archive as the running program uses it: archiving the live day (the sheet on screen,
// the cash window's figures, the tables on disk) at the new day, and restoring an archived day
// into the open base, so that what the windows hold afterwards is the restored day.

#include "cash/cash.h"
#include "data/services.h"
#include "sheet/day_archive.h"
#include "sheet/open_base.h"
#include "sheet/sheet_link.h"

#include <functional>

namespace torgal {

struct LiveDay {
    Services& services;
    SheetLink sheet;
    BaseTables& tables;
    // The sheet's sold total as shown (the takings).
    std::function<QString()> soldTotal;
    // The cash window's figures (the window is made when needed). Empty: no cash figures.
    std::function<CashFigures()> cashFigures;
    // Writers of the sheet report (.mrp) and the cash report (.crp).
    archive::ReportWriters writers;
};

// The day's summary: the date the day's reports carry (the print parameters' date), the takings, the sheet's remainder
// total and the remainder to hand over as the cash window would show it now (its figures recounted with today's
// takings).
archive::DaySummary LiveSummary(const LiveDay& day);

// The new day's archive: the live sheet is saved into 1.DBF first (the archive keeps the day as
// the seller sees it), then the folder is written and the retention applied. Throws FileError
// (or the sheet save's TableError) with "Новый день не начат." added: the new day must stop.
QString ArchiveLiveDay(const LiveDay& day);

// After a new day: the print parameters' date ("[Waybill] Waybill Date" of the program file,
// when that file exists) becomes today, so the next day's documents do not go out with the
// closed day's date. Throws FileError.
void DateDocumentsToday(const Services& services);

// Restores `restored` into the open base: the live state is saved and archived first (a folder
// of today, reason Restore, no retention), then the day's files are put back, 1.DBF is loaded
// into the sheet grid again (totals recounted) and spr2.DBF reopened. `dropCashWindow` is called
// so the cash window is made again from the restored files. Throws FileError / TableError; when
// the archive of the live state fails, nothing is restored.
void RestoreArchivedDay(const LiveDay& day, const archive::ArchivedDay& restored,
                        const std::function<void()>& dropCashWindow);

} // namespace torgal
