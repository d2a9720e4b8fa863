/*
 * Asks for a CSV file name over the asking window and adds ".csv" when the name has no extension.
 * It then builds the page header from the stored print parameters and passes the name and header
 * to the caller's writer. exportSheetCsv is that call with the sheet's grid and totals. Everything
 * runs inside guarded, so a failure is reported through the dialogs and the result stays false.
 */
#include "sheet/ui/sheet_csv_export.h"

#include "data/guarded.h"
#include "platform/file_places.h"
#include "platform/status_message.h"
#include "print/print_params.h"
#include "sheet/sheet_csv.h"

#include <QFileInfo>

namespace torgal {

bool exportCsv(Services& services, QWidget* asking,
               const std::function<void(const QString& path, const SheetPageHeader& header)>& write) {
    // Stays false on a cancelled dialog, an empty name or a failure; it is set only after write
    // returns.
    bool written = false;
    guarded(services.dialogs, [&] {
        std::optional<QString> path =
            places::askSaveFile(services.dialogs, DocumentKind::Csv, QStringLiteral("Сохранить в CSV"),
                                QStringLiteral("Таблицы в формате *.csv (*.csv)"));
        if (!path || path->isEmpty())
            return;
        QString name = *path;
        // For example, "report" becomes "report.csv", while "report.txt" is kept as it is.
        if (QFileInfo(name).suffix().isEmpty())
            name += QStringLiteral(".csv");
        // The page's head as the last printed documents carry it, without asking for it.
        const PrintParams params = loadPrintParams(services.locations, services.clock);
        SheetPageHeader header;
        header.baseName = services.locations.baseName();
        header.date = params.dateText();
        header.day = params.day;
        header.seller = params.seller;
        write(name, header);
        // Shown only after write returned, so a failed write never reports a saved file.
        showStatusMessage(asking, savedMessage(name));
        written = true;
    });
    return written;
}

bool exportSheetCsv(Services& services, const StringGrid& grid, const SheetTotals& totals, QWidget* asking) {
    return exportCsv(services, asking, [&](const QString& path, const SheetPageHeader& header) {
        SaveSheetCsv(path, grid, totals, header);
    });
}

} // namespace torgal
