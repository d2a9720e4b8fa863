#pragma once
// The windows of the other subsystems (catalogue, cash, waybills, the about window) as the main
// window opens them. The stock sheet sits below those subsystems, so it never names their windows:
// the program hands the main window a factory, and the main window calls it once its sheet is
// loaded, with what those windows need of it.

#include "data/services.h"
#include "print/ui/print_house.h"
#include "sheet/journal.h"
#include "sheet/open_base.h"
#include "sheet/sheet_link.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace torgal {

// What the main window gives the other subsystems' windows. They live no longer than it does.
struct MainWindowParts {
    Services& services;
    EventOptions& eventOptions;
    SheetLink sheet;
    BaseTables& tables;
    // The sheet's sold total as the sheet shows it (the cash window's takings).
    std::function<QString()> soldTotal;
    // The main window: the parent, and owner, of the windows made.
    QWidget* mainWindow = nullptr;
    // The printing house (print parameters, preview, printing); nullptr when the program runs
    // without one (window tests that do not print).
    PrintHouse* print = nullptr;
};

// A catalogue product as the sheet names it: its code (the sheet's hidden code column) and name.
struct CatalogueProduct {
    QString code;
    QString name;
};

// The main window's commands that open another subsystem's window. Each reports its own errors
// through the dialogs; nothing throws.
class SubsystemWindows {
public:
    virtual ~SubsystemWindows() = default;

    virtual void openCash() = 0;              // "К&асса..."
    virtual void openIncomingWaybill() = 0;   // "Приходная нак&ладная..."
    virtual void openOutgoingWaybill() = 0;   // "Расходная накла&дная..."
    virtual void openCatalogue() = 0;         // "С&правочник товаров..."
    virtual void chooseProduct() = 0;         // "Н&аименование товара..."
    virtual void copyPricesToCatalogue() = 0; // "Перенести цены в справочник"
    virtual void showAbout() = 0;             // "О п&рограмме..."
    virtual void openImport() {}              // "Импорт данных..."
    virtual void openPriceList() = 0;         // "Печать прайс-листов..."
    // "Но&вый день": the question, the journal entry and the rollover of the sheet and the cash
    // report. `showPreviousDayTotal` receives the new "На нач. пред. дня:" text.
    virtual void newDay(const QString& openingTotal,
                        std::function<void(const QString& total)> showPreviousDayTotal) = 0;
    virtual void openDayArchive() {} // "Архив дней..." (Ctrl+F9)
    // The parameters' "Пу&бликация...", over `parent`. Programs without publishing leave it out
    // (hasPublishing false hides the button).
    virtual bool hasPublishing() const { return false; }
    virtual void openPublishing(QWidget* /*parent*/) {}
    // The catalogue product carrying barcode `digits` (scanned into the sheet); none when the
    // catalogue has no such barcode or cannot be loaded.
    virtual std::optional<CatalogueProduct> findBarcode(const QString& digits) {
        Q_UNUSED(digits);
        return std::nullopt;
    }
};

using SubsystemWindowsFactory = std::function<std::unique_ptr<SubsystemWindows>(const MainWindowParts& parts)>;

} // namespace torgal
