#pragma once
// The event journal SPR3.DBF of the current base: what the seller did and when.
//
// Thirteen options switch groups of events on and off ([EventList] Event0 .. Event12 of the
// program file) and a retention period ([EventList] Period, days) removes old entries when the
// program starts. The options in force live in one EventOptions object owned by the main window
// for the program's whole run; the options window edits that object directly.
//
// Callers log through the event constants below and never spell an index or a text:
//
//   LogEvent(services, options, events::CashOpened);

#include "data/services.h"
#include "data/string_grid.h"

#include "data/journal_event.h"

#include <QString>
#include <QStringList>

#include <array>

namespace torgal {

namespace events {
inline constexpr JournalEvent Start{0, u"Начало работы"};
inline constexpr JournalEvent End{0, u"Конец работы"};
inline constexpr JournalEvent CashOpened{1, u"Открыта касса"};
inline constexpr JournalEvent CashClosed{1, u"Закрыта касса"};
inline constexpr JournalEvent CatalogueOpened{2, u"Открыт справочник товаров (ред)"};
inline constexpr JournalEvent CatalogueClosed{2, u"Закрыт справочник товаров (ред)"};
inline constexpr JournalEvent ProductListOpened{3, u"Открыт список товаров"};
inline constexpr JournalEvent ProductListClosed{3, u"Закрыт список товаров"};
inline constexpr JournalEvent WaybillOpened{4, u"Открыта накладная"};
inline constexpr JournalEvent WaybillClosed{4, u"Закрыта накладная"};
inline constexpr JournalEvent ParametersOpened{5, u"Открыты параметры"};
inline constexpr JournalEvent ParametersClosed{5, u"Закрыты параметры"};
inline constexpr JournalEvent SheetPrinted{6, u"Печать таблицы"};
inline constexpr JournalEvent CashPrinted{7, u"Печать кассы"};
inline constexpr JournalEvent WaybillPrinted{8, u"Печать накладной"};
inline constexpr JournalEvent TagsPrinted{9, u"Печать ценников"};
inline constexpr JournalEvent NewDay{10, u"Переход в новый день"};
inline constexpr JournalEvent ProductAdded{11, u"Добавление/Вставка товара"};
inline constexpr JournalEvent ProductDeleted{12, u"Удаление товара"};
} // namespace events

// The journal options in force and the retention period.
class EventOptions {
public:
    static constexpr int kCount = 13;
    static constexpr int kDefaultPeriod = 2;
    static constexpr int kMaxPeriod = 99;

    // The texts of the options list, in index order.
    static const QStringList& texts();

    // Every option on, period 2: the state when the program file does not exist.
    EventOptions();

    bool isOn(int option) const; // false for an index outside 0 .. 12
    void set(int option, bool on);
    int period() const { return period_; }
    void setPeriod(int days); // clamped to 0 .. 99

    // Reads every option and the period from the program file when it exists (a missing key
    // gives its default); nothing changes when the file does not exist.
    void load(const Locations& locations);
    // Writes Event0 .. Event12 and Period to the program file in one write, creating the file.
    // Throws FileError.
    void save(const Locations& locations) const;

private:
    std::array<bool, kCount> on_;
    int period_ = kDefaultPeriod;
};

// Appends today's date, the current time and `text` to SPR3.DBF of the current base when
// `option` is on. The table is opened and closed around the append. Throws TableError when the
// table is missing or broken.
void LogEvent(const Services& services, const EventOptions& options, int option, const QString& text);
void LogEvent(const Services& services, const EventOptions& options, const JournalEvent& event);

// Removes the entries older than the retention period: records from the first on while their
// date is before today minus `periodDays`. A date that cannot be read stops the purge at that
// record, which stays with every later one; that is reported as an error box and the function
// returns normally. Returns the number of records removed. Throws TableError for a missing or
// broken table.
int PurgeJournal(const Services& services, int periodDays);

// The start of the program, run by the main window's creation after the sheet is loaded:
// reads the options (load()), logs "Начало работы" and purges by the options' period.
void StartJournal(const Services& services, EventOptions& options);

// The journal viewer's grid: three columns headed " Дата", " Время", " Событие" (100, 100 and
// 270 pixels), one fixed heading row, the entries from row 1 on, rowCount = entries + 2.
void SetupJournalGrid(StringGrid& grid);
// Fills the grid (set up as above) from SPR3.DBF. Throws TableError.
void LoadJournal(const Locations& locations, StringGrid& grid);

// Makes SPR3.DBF anew, empty, with the fields it had. A table that cannot be read is left
// alone and raises TableError.
void ClearJournal(const Locations& locations);

} // namespace torgal
