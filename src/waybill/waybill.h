#pragma once
// Waybills. The program keeps no waybill of its own: every time the waybill window opens, both of
// its line lists are rebuilt from the stock sheet.
//
//   GridNew, the last waybill: per sheet row, the quantity of the kind less what is already
//            posted (only positive differences make a line);
//   GridAll, the whole shift:  per sheet row, the quantity of the kind.
//
// Posting adds the last waybill's quantities to the sheet's hidden posted columns, so the next
// last waybill holds only what was entered after it. Nothing else of the sheet changes.
//
// Also here: the sender and addressee lists (spr7.dbf and spr8.dbf of the program directory,
// shared by every information base) with the entry the seller chose, and the waybill settings
// of the program file ([Personnel] Sender / Addressee, [Waybill] Waybill Date).
//
// Window-free: the waybill window (waybill/ui/waybill.h) is a view of one Waybill object.

#include "data/party_list.h"
#include "data/string_grid.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace torgal {

class Clock;
class Locations;

enum class WaybillKind { Incoming, Outgoing };

// The stock sheet columns a kind works on.
struct WaybillColumns {
    int quantity; // incoming (4) or outgoing (6) quantity
    int posted;   // posted incoming (13) or posted outgoing (14) quantity, hidden
};
WaybillColumns waybillColumns(WaybillKind kind);

// Texts of a kind.
QString waybillTitle(WaybillKind kind); // "Приходная накладная №" / "Расходная накладная №"
// "Приходная накладная", or "Приходная накладная: " + base name when a base was chosen.
QString waybillCaption(WaybillKind kind, const QString& baseName);
// Captions of the two pages: 0 the last waybill ("Последний приход"), 1 the whole shift
// ("Приход за всю смену"); "расход" for the outgoing kind.
QString waybillPageCaption(WaybillKind kind, int page);

// Columns of the line grids.
namespace wbcol {
inline constexpr int Number = 0; // line number 1, 2, ...
inline constexpr int Name = 1;
inline constexpr int Quantity = 2;
inline constexpr int Price = 3; // the sheet's price text as it stands
inline constexpr int Sum = 4;   // price x quantity, two decimals
inline constexpr int Code = 5;  // hidden; the product code in GridNew, empty in GridAll
inline constexpr int Count = 6;
} // namespace wbcol

inline constexpr std::array<int, wbcol::Count> kWaybillColumnWidths = {34, 242, 63, 88, 91, -1};
inline constexpr int kWaybillRowHeight = 16;

// Gives a line grid its shape: six columns with their widths (the code column hidden), rows 16
// pixels high, and only the heading row, which holds the column headings.
void shapeWaybillGrid(StringGrid& lines);

// Which list a line grid holds.
enum class WaybillList { Last, Shift };

// Fills `lines` (shaped as above) from the sheet: one line per sheet row 1 .. last whose
// quantity (Shift) or quantity less posted quantity (Last) is positive. The heading row becomes
// fixed when there is a line. Returns the number of lines.
// A quantity or posted cell that is not a whole number raises ConversionError, as does a price
// that is no number; an empty price (or the bare comma of the price mask) counts as 0.
int FillWaybillLines(const StringGrid& sheet, WaybillKind kind, WaybillList list, StringGrid& lines);

// The sum of the lines' sum column, two decimals (precision 8). ConversionError for a sum that
// is no number.
QString WaybillTotal(const StringGrid& lines);

// Posting: for every line of `lastLines` (GridNew) every sheet row whose code text equals the
// line's code gets the line's quantity added to its posted cell of the kind. Every cell involved
// is converted before any is written, so a ConversionError leaves the sheet as it was.
void PostWaybill(StringGrid& sheet, WaybillKind kind, const StringGrid& lastLines);

// The party lists are the program-wide name lists of data/party_list.h.
using WaybillParty = PartyList;

// What the waybill window shows and keeps between openings of one program run.
class Waybill {
public:
    Waybill();

    WaybillKind kind = WaybillKind::Incoming;
    StringGrid GridNew;    // the last waybill: lines not posted yet, with their codes
    StringGrid GridAll;    // the whole shift
    bool unposted = false; // GridNew has lines that are not posted yet

    WaybillParty senders = WaybillParty::senders();
    WaybillParty addressees = WaybillParty::addressees();
    std::array<QString, 2> numbers; // the number typed on each page (0 last, 1 whole shift)
    QDate date{2002, 1, 1};

    // Creation: both party lists from their tables, then, when the program's "Torg.ini" exists,
    // the last sender and addressee chosen and the date read (today when the key is missing or
    // no date). Throws TableError.
    void create(const Locations& locations, const Clock& clock);

    // An opening: sets the kind and rebuilds both line lists from the sheet; `unposted` tells
    // whether GridNew has lines. Returns false when the whole shift has no line (there is
    // nothing to show). Throws ConversionError (see FillWaybillLines).
    bool open(const StringGrid& sheet, WaybillKind kind);

    // Posts GridNew into the sheet and clears `unposted`. Throws ConversionError.
    void post(StringGrid& sheet);

    QString lastTotal() const { return WaybillTotal(GridNew); }
    QString shiftTotal() const { return WaybillTotal(GridAll); }
    QString dateText() const;
    QString title() const { return waybillTitle(kind); }
    const StringGrid& lines(int page) const { return page == 0 ? GridNew : GridAll; }

    // At every closing: the chosen sender and addressee (the lists' texts) and the date into
    // the program's "Torg.ini" (created when missing). Throws FileError.
    void writeSettings(const Locations& locations) const;
    // At every closing: both party tables rewritten from the lists. Throws TableError.
    void saveParties(const Locations& locations) const;
};

} // namespace torgal
