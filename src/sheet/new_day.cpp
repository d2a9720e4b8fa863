#include "sheet/new_day.h"

#include "cash/debts.h"
#include "data/errors.h"
#include "data/settings.h"

namespace torgal {

QString newDayQuestion() {
    return QStringLiteral("Вы действительно хотите начать новый день?") + QLatin1Char('\r') +
           QStringLiteral("(Перед началом нового дня необходимо распечатать кассу).");
}

void RollSheetGrid(StringGrid &grid) {
    static constexpr int kZeroed[] = {sheetcol::IncomingQty,   sheetcol::IncomingSum, sheetcol::SoldQty,
                                      sheetcol::SoldSum,       sheetcol::OutgoingQty, sheetcol::PostedIncoming,
                                      sheetcol::PostedOutgoing};
    for (int row = grid.fixedRows(); row < grid.rowCount(); ++row) {
        grid.setCell(sheetcol::OpeningQty, row, grid.cell(sheetcol::RemainderQty, row));
        for (int col : kZeroed)
            grid.setCell(col, row, QStringLiteral("0"));
    }
}

void RollOverDay(const Locations &locations, const NewDayContext &day) {
    if (day.showPreviousDayTotal)
        day.showPreviousDayTotal(day.openingTotal);

    if (day.sheet.grid)
        RollSheetGrid(*day.sheet.grid);

    IniFile ini = settings::fileFor(locations, settings::cash::PolNew);
    if (ini.exists()) {
        const CrateCounts end = day.cashEndOfDay ? day.cashEndOfDay() : CrateCounts{};
        namespace c = settings::cash;
        IniFile::Batch batch = ini.batch();
        settings::write(batch, c::PolNew, end.polymer);
        settings::write(batch, c::PakNew, end.pack);
        settings::write(batch, c::PosNew, end.bottles);
        for (const settings::IntKey &key : {c::PolPrix, c::PolRasx, c::PakPrix, c::PakRasx, c::PosRasx, c::PosOst})
            settings::write(batch, key, 0);
        // The opening total exactly as it was shown.
        batch.writeString(c::SumLast.name.section(), c::SumLast.name.key(), day.openingTotal);
        batch.commit();
    }

    RollDebtTable(locations.baseDir());
    if (StringGrid *debts = day.cashDebtGrid ? day.cashDebtGrid() : nullptr)
        RollDebtGrid(*debts);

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
            } catch (const ConversionError &) {
                // a cell that holds no number keeps its row as it was, as at every recount
            }
        }
    }
    if (day.sheet.recountTotals) {
        try {
            day.sheet.recountTotals();
        } catch (const ConversionError &) {
        }
    }
}

bool NewDay(const Services &services, const EventOptions &options, const NewDayContext &day) {
    if (services.dialogs.message(MsgKind::Warning, newDayQuestion(), MsgButtons::OkCancel) != Answer::Ok)
        return false;
    LogEvent(services, options, events::NewDay);
    RollOverDay(services.locations, day);
    return true;
}

} // namespace torgal
