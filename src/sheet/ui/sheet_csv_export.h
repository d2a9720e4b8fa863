#pragma once
// "Сохранить в CSV" of the stock sheet window and of the catalogue editor: the print parameters
// dialog as for the HTML page (its date, day and seller head the page; cancelled, nothing is
// written), then the save dialog (".csv" added to a name without extension), then the file.
// Errors are shown; nothing throws.

#include "data/services.h"
#include "data/string_grid.h"
#include "sheet/recount.h"

#include <functional>

class QWidget;

namespace torgal {

class PrintHouse;
struct SheetPageHeader;

// Asks the print parameters (when there is a printing house) and a file name; calls `write` with
// the name and the page header. Returns true when a file was written.
bool exportCsv(Services& services, PrintHouse* print,
               const std::function<void(const QString& path, const SheetPageHeader& header)>& write);

// The stock sheet's "Сохранить в CSV".
bool exportSheetCsv(Services& services, PrintHouse* print, const StringGrid& grid, const SheetTotals& totals,
                    QWidget* parent);

} // namespace torgal
