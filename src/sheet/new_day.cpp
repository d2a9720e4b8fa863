#include "sheet/new_day.h"

#include "data/atomic_file.h"
#include "data/errors.h"

#include <QFileInfo>

#include <optional>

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

void RollOverDay(const NewDayContext& day) {
    if (day.showPreviousDayTotal)
        day.showPreviousDayTotal(day.openingTotal);

    if (day.sheet.grid)
        RollSheetGrid(*day.sheet.grid);

    // Everything the rollover writes in the base (the cash keys, the debt notebook, the paid-out
    // list and the rolled sheet) reaches the disk as one: a kill leaves the closing day or the
    // new one, never a mix of the two.
    std::optional<FileGroup> group;
    if (day.paidOut && day.paidOut->isOpen())
        group.emplace(QFileInfo(day.paidOut->path()).absolutePath());
    else if (day.sheet.table && day.sheet.table->isOpen())
        group.emplace(QFileInfo(day.sheet.table->path()).absolutePath());

    if (day.rollCash)
        day.rollCash();

    if (day.paidOut) {
        day.paidOut->clear();
        day.paidOut->flush();
    }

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
    if (group)
        group->commit();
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
