#pragma once
// The new day ("Но&вый день", F8): the evening remainders become the next morning's opening
// stock, the day's movements of the sheet and of the cash start again from zero.
//
//   NewDay        the whole command: the warning question, the journal entry "Переход в новый
//                 день" and RollOverDay. This is what the main window's F8 runs (through the cash
//                 part, which fills in its own rollover).
//   RollOverDay   the rollover alone, without question and journal entry:
//     1. the previous-day total := the opening total of the day being closed (shown at once);
//     2. every product row: opening quantity := remainder quantity; incoming, outgoing and sold
//        quantities and sums and the two posted quantities := "0"; price, remainder, code and
//        name stay (RollSheetGrid);
//     3.-5. the cash report's rollover (its [Cash] keys, the debt notebook on disk and in the cash
//        window), which the cash part passes in;
//     6. the paid-out list spr2.DBF (the main window's open table) loses every record;
//     7. the sheet is flagged modified, every row recounted and the totals recounted;
//     8. when the link names the sheet's table, the rolled sheet is saved with the steps above:
//        everything the rollover writes in the base reaches the disk as one (FileGroup), so a
//        kill leaves the closing day or the new one, never the new cash with the old sheet.
//
// The paid-out list is emptied (6) after the sheet is saved (8). A failing step (a file that cannot
// be written) raises its error: every file goes back to the closing day with the group, and so does
// the sheet in the window; the cash part drops its window, which then reads the files anew.

#include "data/dbf_table.h"
#include "data/services.h"
#include "data/string_grid.h"
#include "sheet/journal.h"
#include "sheet/sheet_link.h"

#include <QString>

#include <functional>

namespace torgal {

// What the new day needs from the main window and from the cash part.
struct NewDayContext {
    // The sheet grid with recountRow, recountTotals and setModified.
    SheetLink sheet;
    // The opening total of the day being closed, as the main window shows it.
    QString openingTotal;
    // Shows the new previous-day total ("На нач. пред. дня:") in the main window.
    std::function<void(const QString& total)> showPreviousDayTotal;
    // The paid-out list spr2.DBF, kept open by the main window.
    DbfTable* paidOut = nullptr;
    // Steps 3 to 5: the cash report's [Cash] keys and debt notebook. Throws FileError / TableError.
    std::function<void()> rollCash;
    // Keeps the closing day in the day archive before anything is rolled over. Throws to stop the
    // new day: nothing is rolled over without its archive.
    std::function<void()> archive;
};

// The text of the question asked before a new day (warning, OK and Cancel).
QString newDayQuestion();

// The sheet grid's rollover (step 2 above), on every product row.
void RollSheetGrid(StringGrid& grid);

// Steps 1..8 above. Throws FileError / TableError when a file cannot be written.
void RollOverDay(const NewDayContext& day);

// The command: asks newDayQuestion(); on OK archives the closing day (NewDayContext::archive),
// logs journal option 10 "Переход в новый день" and runs RollOverDay. Returns false when the seller cancels. Throws as
// RollOverDay and LogEvent.
bool NewDay(const Services& services, const EventOptions& options, const NewDayContext& day);

} // namespace torgal
