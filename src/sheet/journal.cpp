/*
 * Writes, prunes, shows and empties the event journal table of the current base, and keeps the
 * options that decide which events are logged. EventOptions is read from and written to the
 * program file through settings keys. LogEvent checks the option before it opens the table, then
 * appends one record of date, time and text. StartJournal runs the start in order: load the
 * options, log the start, then purge by the loaded period. The viewer functions fill a
 * three-column grid, and ClearJournal recreates the table with the field definitions it had.
 */
#include "sheet/journal.h"

#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/errors.h"
#include "data/formats.h"
#include "data/settings.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace torgal {

namespace {
// Field names of SPR3.DBF.
constexpr auto kDate = u"Date";
constexpr auto kTime = u"Time";
constexpr auto kEvent = u"Event";
} // namespace

// ---------------------------------------------------------------- options

const QStringList& EventOptions::texts() {
    // Thirteen texts, one per option, with index i matching option i and kCount; each text names
    // the paired events of its option.
    static const QStringList list = {
        QStringLiteral("Начало/Конец работы"),
        QStringLiteral("Открыта/Закрыта  касса"),
        QStringLiteral("Открыт/Закрыт справочник товаров (ред)"),
        QStringLiteral("Открыт/Закрыт список товаров"),
        QStringLiteral("Открыта/Закрыта накладная"),
        QStringLiteral("Открыты/Закрыты параметры"),
        QStringLiteral("Печать таблицы"),
        QStringLiteral("Печать кассы"),
        QStringLiteral("Печать накладной"),
        QStringLiteral("Печать ценников"),
        QStringLiteral("Переход в новый день"),
        QStringLiteral("Добавить/Вставить товар"),
        QStringLiteral("Удалить товар"),
    };
    return list;
}

// All options start on; load overrides them only when the program file exists.
EventOptions::EventOptions() { on_.fill(true); }

// An index outside the range reads as off, so an event with a bad index is never logged; set
// ignores such an index.
bool EventOptions::isOn(int option) const { return option >= 0 && option < kCount && on_[size_t(option)]; }

void EventOptions::set(int option, bool on) {
    if (option >= 0 && option < kCount)
        on_[size_t(option)] = on;
}

// A period of 150 becomes 99 and -3 becomes 0.
void EventOptions::setPeriod(int days) { period_ = std::clamp(days, 0, kMaxPeriod); }

void EventOptions::load(const Locations& locations) {
    const IniFile ini = settings::fileFor(locations, settings::eventlist::Period);
    // A missing file leaves the current state as it is, whatever it was.
    if (!ini.exists())
        return;
    for (int i = 0; i < kCount; ++i)
        on_[size_t(i)] = settings::read(ini, settings::eventlist::event(i));
    setPeriod(settings::read(ini, settings::eventlist::Period));
}

void EventOptions::save(const Locations& locations) const {
    IniFile ini = settings::fileFor(locations, settings::eventlist::Period);
    // All thirteen options and the period go into one batch with a single commit.
    IniFile::Batch batch = ini.batch();
    for (int i = 0; i < kCount; ++i)
        settings::write(batch, settings::eventlist::event(i), on_[size_t(i)]);
    settings::write(batch, settings::eventlist::Period, period_);
    batch.commit();
}

// ---------------------------------------------------------------- logging and purge

void LogEvent(const Services& services, const EventOptions& options, int option, const QString& text) {
    // A switched-off option returns before the table is opened, so it costs no file access.
    if (!options.isOn(option))
        return;
    DbfTable table;
    table.open(services.locations.baseDir(), tables::kJournal);
    const int date = table.fieldIndex(kDate);
    const int time = table.fieldIndex(kTime);
    const int event = table.fieldIndex(kEvent);
    // All three fields must exist; a missing one throws before anything is appended.
    if (date < 0 || time < 0 || event < 0)
        throw TableError(QStringLiteral("В таблице журнала событий %1 нет полей Date, Time и Event")
                             .arg(QDir::toNativeSeparators(table.path())));
    // One value per field; fields other than the three stay default QVariants.
    QList<QVariant> values(table.fieldCount());
    values[date] = fmt::shortDate(services.clock.today());
    values[time] = fmt::longTime(services.clock.time());
    values[event] = text;
    table.append(values);
    table.close();
}

void LogEvent(const Services& services, const EventOptions& options, const JournalEvent& event) {
    LogEvent(services, options, event.option, event.str());
}

int PurgeJournal(const Services& services, int periodDays) {
    // A record dated on or after today minus periodDays stays: period 2 keeps records from two
    // days ago on, and period 0 keeps only today's.
    const QDate oldestKept = services.clock.today().addDays(-periodDays);
    DbfTable table;
    table.open(services.locations.baseDir(), tables::kJournal);
    const int dateField = table.fieldIndex(kDate);
    if (dateField < 0)
        throw TableError(
            QStringLiteral("В таблице журнала событий %1 нет поля Date").arg(QDir::toNativeSeparators(table.path())));
    // The path is taken before the loop because the catch closes the table before it builds the
    // message.
    const QString path = QDir::toNativeSeparators(table.path());
    int removed = 0;
    try {
        // The first record is the oldest: remove from the front until a date is recent enough.
        while (table.recordCount() > 0) {
            table.first();
            // The first record recent enough ends the loop, so any record after it stays whatever
            // its date.
            if (fmt::toDate(table.asString(dateField)) >= oldestKept)
                break;
            table.remove();
            ++removed;
        }
    } catch (const ConversionError& e) {
        // Keep what is left (the unreadable record and every later one) and let the start go on.
        table.close();
        // The error is shown rather than thrown, so the program's start goes on with the count
        // removed so far.
        services.dialogs.error(QStringLiteral("%1\rЖурнал событий %2: запись с такой датой и все более поздние "
                                              "записи не удалены.")
                                   .arg(e.text(), path));
        return removed;
    }
    table.close();
    return removed;
}

void StartJournal(const Services& services, EventOptions& options) {
    // The options load first, so a switched-off start event is not logged and the purge uses the
    // loaded period; the purged count is not used.
    options.load(services.locations);
    LogEvent(services, options, events::Start);
    PurgeJournal(services, options.period());
}

// ---------------------------------------------------------------- viewer

void SetupJournalGrid(StringGrid& grid) {
    grid.beginUpdate();
    grid.setColCount(3);
    // Two rows: the heading and one empty row, the same "+ 2" that LoadJournal keeps.
    grid.setRowCount(2);
    grid.setFixedCols(0);
    grid.setFixedRows(1);
    grid.clear();
    grid.setColWidth(0, 100);
    grid.setColWidth(1, 100);
    grid.setColWidth(2, 270);
    grid.setCell(0, 0, QStringLiteral(" Дата"));
    grid.setCell(1, 0, QStringLiteral(" Время"));
    grid.setCell(2, 0, QStringLiteral(" Событие"));
    grid.endUpdate();
}

void LoadJournal(const Locations& locations, StringGrid& grid) {
    DbfTable table;
    table.open(locations.baseDir(), tables::kJournal);
    // A missing field gives -1, and its column is left empty instead of throwing.
    const int fields[3] = {table.fieldIndex(kDate), table.fieldIndex(kTime), table.fieldIndex(kEvent)};
    const int count = table.recordCount();
    grid.beginUpdate();
    // Two rows beyond the entries: the heading and one empty row at the end.
    grid.setRowCount(count + 2);
    // Row count + 1 is the empty row after the entries; it is cleared here because the loop below
    // fills only rows 1 to count.
    for (int c = 0; c < 3; ++c)
        grid.setCell(c, count + 1, QString());
    table.first();
    // Row r holds record r, read in table order from the first record.
    for (int r = 1; r <= count; ++r, table.next())
        for (int c = 0; c < 3; ++c)
            grid.setCell(c, r, fields[c] >= 0 ? table.asString(fields[c]) : QString());
    grid.endUpdate();
    table.close();
}

void ClearJournal(const Locations& locations) {
    QList<FieldDef> fields;
    QString path;
    {
        // The table is opened only to read its field definitions and path, and it is closed in
        // this scope before create makes the file anew.
        DbfTable table;
        table.open(locations.baseDir(), tables::kJournal);
        fields = table.fieldDefs();
        path = table.path();
        table.close();
    }
    // The file name comes from the opened table's path, so the new file keeps the spelling it has
    // on disk.
    DbfTable::create(locations.baseDir(), QFileInfo(path).fileName(), fields);
}

} // namespace torgal
