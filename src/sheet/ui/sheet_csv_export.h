#pragma once
// "Сохранить в CSV" of the stock sheet window and of the catalogue editor: only the save dialog
// (".csv" added to a name without extension), over the window that asks, then the file. A CSV
// page is no printed document: its head takes the date, day and seller the print parameters
// keep, without showing them. Errors are shown; nothing throws.

#include "data/services.h"
#include "data/string_grid.h"
#include "sheet/recount.h"

#include <functional>

class QWidget;

namespace torgal {

struct SheetPageHeader;

// Asks a file name; calls `write` with the name and the page header. Returns true when a file
// was written.
// The saved file is told in the status bar of `asking`.
bool exportCsv(Services& services, QWidget* asking,
               const std::function<void(const QString& path, const SheetPageHeader& header)>& write);

// The stock sheet's "Сохранить в CSV".
bool exportSheetCsv(Services& services, const StringGrid& grid, const SheetTotals& totals, QWidget* asking);

} // namespace torgal
