#include "sheet/new_day.h"

#include "data/atomic_file.h"
#include "data/errors.h"

#include <QFileInfo>

#include <optional>
#include <vector>

namespace torgal {

QString newDayQuestion() {
    return QStringLiteral("Вы действительно хотите начать новый день?") + QLatin1Char('\r') +
           QStringLiteral("(Перед началом нового дня необходимо распечатать кассу).");
}

void RollSheetGrid(StringGrid& grid) {
    static constexpr int kZeroed[] = {sheetcol::IncomingQty,   sheetcol::IncomingSum, sheetcol::SoldQty,
                                      sheetcol::SoldSum,       sheetcol::OutgoingQty, sheetcol::PostedIncoming,
                                      sheetcol::PostedOutgoing};
    for (int row = grid.fixedRows(); row < grid.rowCount(); ++row) {
        grid.setCell(sheetcol::OpeningQty, row, grid.cell(sheetcol::RemainderQty, row));
        for (int col : kZeroed)
            grid.setCell(col, row, QStringLiteral("0"));
    }
}

namespace {

void rollOver(const NewDayContext& day) {
    if (day.sheet.grid)
        RollSheetGrid(*day.sheet.grid);

    // Everything the rollover writes in the base (the cash keys, the debt notebook, the rolled
    // sheet and the paid-out list) reaches the disk as one: a kill leaves the closing day or the
    // new one, never a mix of the two.
    std::optional<FileGroup> group;
    if (day.paidOut && day.paidOut->isOpen())
        group.emplace(QFileInfo(day.paidOut->path()).absolutePath());
    else if (day.sheet.table && day.sheet.table->isOpen())
        group.emplace(QFileInfo(day.sheet.table->path()).absolutePath());

    if (day.rollCash)
        day.rollCash();

    if (day.sheet.setModified)
        day.sheet.setModified();
    if (day.sheet.grid && day.sheet.recountRow) {
        for (int row = day.sheet.grid->fixedRows(); row < day.sheet.grid->rowCount(); ++row) {
            try {
                day.sheet.recountRow(row);
            } catch (const ConversionError&) {
                // a cell that holds no number keeps its row as it was, as at every recount
            }
        }
    }
    day.sheet.refreshTotals();
    if (day.sheet.grid && day.sheet.table && day.sheet.table->isOpen())
        SaveSheet(*day.sheet.table, *day.sheet.grid);

    // The paid-out list is emptied last: a step failing before it leaves the list as it is,
    // in the window as on the disk.
    if (day.paidOut) {
        day.paidOut->clear();
        day.paidOut->flush();
    }
    if (group)
        group->commit();
}

} // namespace

void RollOverDay(const NewDayContext& day) {
    if (day.showPreviousDayTotal)
        day.showPreviousDayTotal(day.openingTotal);

    // When a step fails, the group puts every file back; the sheet in the window goes back too,
    // or the autosave would later store the rolled sheet beside the closing day's cash keys.
    std::vector<QStringList> closingSheet;
    if (day.sheet.grid)
        for (int row = day.sheet.grid->fixedRows(); row < day.sheet.grid->rowCount(); ++row)
            closingSheet.push_back(day.sheet.grid->rowTexts(row));
    try {
        rollOver(day);
    } catch (...) {
        if (day.sheet.grid) {
            StringGrid& grid = *day.sheet.grid;
            grid.beginUpdate();
            for (size_t i = 0; i < closingSheet.size(); ++i)
                grid.setRowTexts(grid.fixedRows() + int(i), closingSheet[i]);
            grid.endUpdate();
            day.sheet.refreshTotals();
        }
        throw;
    }
}

bool NewDay(const Services& services, const EventOptions& options, const NewDayContext& day) {
    if (services.dialogs.message(MsgKind::Warning, newDayQuestion(), MsgButtons::OkCancel) != Answer::Ok)
        return false;
    if (day.archive)
        day.archive();
    LogEvent(services, options, events::NewDay);
    RollOverDay(day);
    return true;
}

} // namespace torgal
