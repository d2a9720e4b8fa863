/*
 * Holds the page-selection test, the weekday names and the margin coefficients. It loads and
 * stores the print parameters in one settings file and keeps the chosen day tied to the date it
 * was chosen for.
 */
#include "print/print_params.h"

#include "data/clock.h"
#include "data/formats.h"
#include "data/settings.h"

namespace torgal {

bool PageSelection::selects(int page) const {
    if (!active())
        return true;
    // Commas on both sides make only whole entries match: page 3 is kept by the list "1,3" but not
    // by "13".
    const QString haystack = u',' + list + u',';
    return haystack.contains(u',' + QString::number(page) + u',');
}

QString weekdayName(const QDate& date) {
    static const char* const names[] = {"Понедельник", "Вторник", "Среда",      "Четверг",
                                        "Пятница",     "Суббота", "Воскресенье"};
    const int d = date.dayOfWeek(); // 1 … 7, 0 for an invalid date
    return d >= 1 && d <= 7 ? QString::fromUtf8(names[d - 1]) : QString();
}

QString PrintParams::dateText() const { return fmt::shortDate(date); }

namespace {

// The renderers read the fields as integers; an empty field (or one too long for an integer)
// counts as 1.
int coefficient(const QString& text) {
    bool ok = false;
    // toInt fails on an empty or non-numeric field or on an overflow; "0" and negative numbers
    // pass through as they are.
    const int v = text.toInt(&ok);
    return ok ? v : 1;
}

} // namespace

int PrintParams::leftCoefficient() const { return coefficient(left); }
int PrintParams::rightCoefficient() const { return coefficient(right); }

PrintParams loadPrintParams(const Locations& locations, const Clock& clock) {
    PrintParams p;
    p.date = clock.today();
    p.day = weekdayName(p.date);
    const IniFile ini = settings::fileFor(locations, settings::printer::Left);
    // Without the file every field keeps its default: today, today's weekday, margins "4" and "1",
    // and no seller.
    if (!ini.exists())
        return p;
    p.seller = settings::read(ini, settings::personnel::Addressee);
    // A stored date replaces today here, so the weekday worked out above is chosen again below
    // from this date.
    p.date = settings::read(ini, settings::waybill::WaybillDate, clock.today());
    p.left = settings::read(ini, settings::printer::Left);
    p.right = settings::read(ini, settings::printer::Right);
    const bool chosen = settings::has(ini, settings::printer::Day.name) &&
                        settings::read(ini, settings::printer::DayDate, QDate()) == p.date;
    p.day = chosen ? settings::read(ini, settings::printer::Day) : weekdayName(p.date);
    return p;
}

void storePrintParams(const Locations& locations, const PrintParams& params) {
    IniFile ini = settings::fileFor(locations, settings::printer::Left);
    IniFile::Batch batch = ini.batch();
    settings::write(batch, settings::personnel::Addressee, params.seller);
    settings::write(batch, settings::waybill::WaybillDate, params.date);
    settings::write(batch, settings::printer::Left, params.left);
    settings::write(batch, settings::printer::Right, params.right);
    settings::write(batch, settings::printer::Day, params.day);
    // DayDate is written as the same date, so a later load keeps this day only until the date is
    // changed elsewhere.
    settings::write(batch, settings::printer::DayDate, params.date);
    batch.commit();
}

} // namespace torgal
