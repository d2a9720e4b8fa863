#pragma once
// The printing house as the windows use it: the print parameters dialog, the preview, printing
// with the abort window, and the dispatcher the subsystems register their documents with. One
// object, made by the program and handed to every window that prints.

#include "print/dispatcher.h"
#include "print/print_params.h"
#include "print/printer.h"

#include <functional>

namespace torgal {

// Which controls of the print parameters dialog a caller disables while it is shown (the dialog
// enables them again when it closes).
enum class ParamsUse {
    Print,     // printing or previewing a sheet or cash document: everything enabled
    Html,      // an HTML export: the page selection and margins disabled
    Waybill,   // a waybill's preview: the date and the surname edit disabled
    PriceTags, // price tags: day, surname and margins disabled, "Дополнительно..." shown
};

class PrintHouse {
public:
    virtual ~PrintHouse() = default;

    virtual PrintDispatcher& dispatcher() = 0;
    virtual PrinterAccess& printer() = 0;

    // The print parameters dialog's current values (the dialog is created when needed, not shown).
    virtual PrintParams params() = 0;
    // Shows the print parameters dialog for a caller; true when it closes with "П&ринять".
    virtual bool askParams(ParamsUse use) = 0;

    // Opens the preview window modally on the kind's registered document.
    virtual void preview(ReportKind kind) = 0;
    // Prints the kind's document without preview: the journal event, the abort window, the page
    // selection. A failed job shows "Ошибка при печати! Печать отменена!". With no printer
    // installed it says so and offers to save the document as PDF instead.
    virtual void print(ReportKind kind) = 0;
    // Writes the kind's document (the selected pages) into a PDF file through the print entry.
    // Throws PrintError.
    virtual void printToPdf(ReportKind kind, const QString& path) = 0;

    // "Дополнительно..." of the price tags' print parameters: opens the price-tag options; the
    // catalogue subsystem sets it.
    virtual void setPriceTagOptions(std::function<void()> open) = 0;
    // While the print parameters dialog or the preview is open the stock sheet's autosave is
    // stopped: the main window sets this (false: stop, true: run again).
    virtual void setAutosaveSwitch(std::function<void(bool run)> autosave) = 0;

    // Whether a print job runs (the main window's Esc asks to stop it), and stopping it: true when
    // the job is then aborted.
    virtual bool printing() const { return false; }
    virtual bool abortPrinting() { return false; }
};

} // namespace torgal
