#include "sheet/ui/sheet_csv_export.h"

#include "data/formats.h"
#include "data/guarded.h"
#include "print/print_params.h"
#include "print/ui/print_house.h"
#include "sheet/sheet_csv.h"

#include <QFileInfo>

namespace torgal {

bool exportCsv(Services& services, PrintHouse* print,
               const std::function<void(const QString& path, const SheetPageHeader& header)>& write) {
    bool written = false;
    guarded(services.dialogs, [&] {
        SheetPageHeader header;
        header.baseName = services.locations.baseName();
        if (print) {
            if (!print->askParams(ParamsUse::Html))
                return;
            const PrintParams params = print->params();
            header.date = params.dateText();
            header.day = params.day;
            header.seller = params.seller;
        } else {
            header.date = fmt::shortDate(services.clock.today());
        }
        std::optional<QString> path = services.dialogs.saveFile(QStringLiteral("Сохранить в CSV"), QString(),
                                                                QStringLiteral("Таблицы в формате *.csv (*.csv)"));
        if (!path || path->isEmpty())
            return;
        QString name = *path;
        if (QFileInfo(name).suffix().isEmpty())
            name += QStringLiteral(".csv");
        write(name, header);
        written = true;
    });
    return written;
}

bool exportSheetCsv(Services& services, PrintHouse* print, const StringGrid& grid, const SheetTotals& totals,
                    QWidget*) {
    return exportCsv(services, print, [&](const QString& path, const SheetPageHeader& header) {
        SaveSheetCsv(path, grid, totals, header);
    });
}

} // namespace torgal
