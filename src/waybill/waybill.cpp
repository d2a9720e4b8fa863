/*
 * Builds the waybill's two line lists from the stock sheet, totals them, and posts the last list
 * back into the sheet's posted columns. Waybill::open reshapes GridNew and GridAll and refills
 * them through FillWaybillLines. It also sets the kind, which decides the quantity and posted
 * columns that a later post uses through PostWaybill. create loads the party lists with the kept
 * choices and date; writeSettings and saveParties store them again.
 */
#include "waybill/waybill.h"

#include "data/base_tables.h"
#include "data/clock.h"
#include "data/dbf_table.h"
#include "data/errors.h"
#include "data/formats.h"
#include "data/locations.h"
#include "data/settings.h"
#include "sheet/sheet_link.h"

#include <QHash>

namespace torgal {

namespace {

bool incoming(WaybillKind kind) { return kind == WaybillKind::Incoming; }

// The sheet's price as a number. The price mask leaves blanks and a bare comma in a cell that
// was never typed into; such a price counts as 0, as in the sheet's own sums.
long double priceValue(const QString& text) {
    QString s = text;
    s.remove(QLatin1Char(' '));
    // A cell of blanks only, or of blanks around a lone comma, is empty or "," once the spaces are
    // gone, so it counts as 0 instead of reaching the conversion.
    if (s.isEmpty() || s == QLatin1String(","))
        return 0;
    return fmt::toNumber(text);
}

} // namespace

WaybillColumns waybillColumns(WaybillKind kind) {
    return incoming(kind) ? WaybillColumns{sheetcol::IncomingQty, sheetcol::PostedIncoming}
                          : WaybillColumns{sheetcol::OutgoingQty, sheetcol::PostedOutgoing};
}

QString waybillTitle(WaybillKind kind) {
    return incoming(kind) ? QStringLiteral("Приходная накладная №") : QStringLiteral("Расходная накладная №");
}

QString waybillCaption(WaybillKind kind, const QString& baseName) {
    const QString caption =
        incoming(kind) ? QStringLiteral("Приходная накладная") : QStringLiteral("Расходная накладная");
    return baseName.isEmpty() ? caption : caption + QStringLiteral(": ") + baseName;
}

QString waybillPageCaption(WaybillKind kind, int page) {
    if (page == 0)
        return incoming(kind) ? QStringLiteral("Последний приход") : QStringLiteral("Последний расход");
    return incoming(kind) ? QStringLiteral("Приход за всю смену") : QStringLiteral("Расход за всю смену");
}

void shapeWaybillGrid(StringGrid& lines) {
    lines.beginUpdate();
    lines.setColCount(wbcol::Count);
    lines.setRowCount(1);
    lines.setFixedCols(0);
    lines.setFixedRows(0);
    lines.setDefaultRowHeight(kWaybillRowHeight);
    for (int c = 0; c < wbcol::Count; ++c)
        lines.setColWidth(c, kWaybillColumnWidths[std::size_t(c)]);
    lines.setRowTexts(0, {QStringLiteral("N п/п"), QStringLiteral("Наименование товара"), QStringLiteral("Кол - во"),
                          QStringLiteral("Цена"), QStringLiteral("Сумма"), QString()});
    lines.endUpdate();
}

int FillWaybillLines(const StringGrid& sheet, WaybillKind kind, WaybillList list, StringGrid& lines) {
    const WaybillColumns cols = waybillColumns(kind);
    const bool last = list == WaybillList::Last;

    // Collected first, so that a conversion error leaves the grid as it was.
    QList<QStringList> rows;
    for (int r = 1; r < sheet.rowCount(); ++r) {
        qint64 qty = fmt::toInteger(sheet.cell(cols.quantity, r));
        // Example: incoming 10 and posted 7 give a last-waybill line of 3; with posted 10 the
        // difference is 0 and the row is skipped, while the shift list still shows 10.
        if (last)
            qty -= fmt::toInteger(sheet.cell(cols.posted, r));
        if (qty <= 0)
            continue;
        const QString price = sheet.cell(sheetcol::Price, r);
        // Example: a price of 12.5 and a quantity of 3 give 37.5, written with two decimals.
        const long double sum = priceValue(price) * static_cast<long double>(qty);
        // The number counts only the lines kept, so sheet rows that were skipped leave no gap. The
        // code is kept only for the last list, the one posting reads.
        rows.append({QString::number(rows.size() + 1), sheet.cell(sheetcol::Name, r), fmt::integer(qty), price,
                     fmt::fixed(sum, 2, 10), last ? sheet.cell(sheetcol::Code, r) : QString()});
    }

    lines.beginUpdate();
    lines.setRowCount(1 + int(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        lines.setRowTexts(i + 1, rows[i]);
    // Row 0 keeps the headings either way; it is fixed only when lines follow it.
    lines.setFixedRows(rows.isEmpty() ? 0 : 1);
    lines.endUpdate();
    return int(rows.size());
}

QString WaybillTotal(const StringGrid& lines) {
    long double total = 0;
    // Row 0 holds the headings, so summing starts at row 1; with no lines the total is 0 with two
    // decimals.
    for (int r = 1; r < lines.rowCount(); ++r)
        total += fmt::toNumber(lines.cell(wbcol::Sum, r));
    return fmt::fixed(total, 2, 8);
}

void PostWaybill(StringGrid& sheet, WaybillKind kind, const StringGrid& lastLines) {
    const int postedCol = waybillColumns(kind).posted;

    // What each code receives: every line's quantity goes to every row of its code.
    QHash<QString, qint64> added;
    // Example: two lines with code A of 2 and 4 give A 6, and every sheet row with code A then has
    // 6 added to its posted cell.
    for (int r = 1; r < lastLines.rowCount(); ++r)
        added[lastLines.cell(wbcol::Code, r)] += fmt::toInteger(lastLines.cell(wbcol::Quantity, r));

    // New values are gathered first, so a cell that fails to convert throws before any cell is
    // written.
    QList<std::pair<int, qint64>> updates;
    for (int r = 1; r < sheet.rowCount(); ++r) {
        const auto it = added.constFind(sheet.cell(sheetcol::Code, r));
        if (it != added.constEnd())
            updates.append({r, fmt::toInteger(sheet.cell(postedCol, r)) + it.value()});
    }
    for (const auto& [row, posted] : updates)
        sheet.setCell(postedCol, row, fmt::integer(posted));
}

// ---------------------------------------------------------------- the waybill

Waybill::Waybill() {
    shapeWaybillGrid(GridNew);
    shapeWaybillGrid(GridAll);
}

void Waybill::create(const Locations& locations, const Clock& clock) {
    senders.load(locations);
    addressees.load(locations);
    // A first waybill is dated today (not some fixed day long past) until a date has been kept.
    date = clock.today();
    const IniFile ini = settings::fileFor(locations, settings::personnel::Sender);
    if (ini.exists()) {
        addressees.selectText(settings::read(ini, settings::personnel::Addressee));
        senders.selectText(settings::read(ini, settings::personnel::Sender));
        date = settings::read(ini, settings::waybill::WaybillDate, clock.today());
    }
}

bool Waybill::open(const StringGrid& sheet, WaybillKind newKind) {
    kind = newKind;
    // Cleared first, so a conversion error in the fill below leaves it false.
    unposted = false;
    // Reshaping cuts the grid back to its heading row, so no lines of the previous opening remain.
    shapeWaybillGrid(GridNew);
    unposted = FillWaybillLines(sheet, kind, WaybillList::Last, GridNew) > 0;
    shapeWaybillGrid(GridAll);
    // Only the shift list decides whether there is anything to show; an empty last list just
    // leaves `unposted` false.
    return FillWaybillLines(sheet, kind, WaybillList::Shift, GridAll) > 0;
}

void Waybill::post(StringGrid& sheet) {
    PostWaybill(sheet, kind, GridNew);
    // Cleared only after PostWaybill returns, so a thrown error keeps it true. GridNew keeps its
    // lines until the next open.
    unposted = false;
}

QString Waybill::dateText() const { return fmt::shortDate(date); }

void Waybill::writeSettings(const Locations& locations) const {
    IniFile ini = settings::fileFor(locations, settings::personnel::Sender);
    // All three keys go into one batch and are written by its commit.
    IniFile::Batch batch = ini.batch();
    settings::write(batch, settings::personnel::Sender, senders.listText());
    settings::write(batch, settings::personnel::Addressee, addressees.listText());
    settings::write(batch, settings::waybill::WaybillDate, date);
    batch.commit();
}

void Waybill::saveParties(const Locations& locations) const {
    senders.save(locations);
    addressees.save(locations);
}

} // namespace torgal
