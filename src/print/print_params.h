#pragma once
// What the print parameters dialog holds and every document reads: the report date, the day, the
// seller's surname, the margin coefficients and the page selection. The dialog (print/ui/CashDate.h)
// fills one of these; tools without windows load it from the program file's keys.

#include <QDate>
#include <QString>

namespace torgal {

class Clock;
class Locations;

// The page selection rule of every print entry: with "номера:" chosen and a non-empty list, page p
// prints only when "," + p + "," occurs in "," + list + ","; otherwise every page prints.
struct PageSelection {
    bool numbers = false; // "номера:" chosen (else "все")
    QString list;         // Edit2
    bool selects(int page) const;
    bool active() const { return numbers && !list.isEmpty(); }
};

// "Понедельник" … "Воскресенье": the weekday of a date as the day list spells it.
QString weekdayName(const QDate& date);

struct PrintParams {
    QDate date;
    QString day;    // the seller's text; loadPrintParams() gives the date's weekday unless one was chosen
    QString seller; // Edit1
    QString left = QStringLiteral("4");  // Edit3, digits only
    QString right = QStringLiteral("1"); // Edit4, digits only
    PageSelection pages;

    QString dateText() const; // short date
    // The margin coefficients as the renderers use them: an empty field counts as 1.
    int leftCoefficient() const;
    int rightCoefficient() const;
};

// The five persistent values from the program file ("[Personnel] Addressee", "[Waybill] Waybill
// Date", "[Printer] Left", "[Printer] Right", "[Printer] Day") as the dialog loads them: the defaults
// when the file is missing, today for a date that cannot be read. Pages: all.
// The day follows the date: the stored day counts only when "[Printer] DayDate" says it was chosen
// for the date loaded; otherwise (no day chosen, or the date changed since, here or in the waybill
// window) the day is the date's weekday.
PrintParams loadPrintParams(const Locations& locations, const Clock& clock);
// Writes the five values and the date the day belongs to (the file is created when missing).
void storePrintParams(const Locations& locations, const PrintParams& params);

} // namespace torgal
