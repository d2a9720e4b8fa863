// torgal-base csv BASE --sheet|--catalogue OUT.csv: the file "Сохранить в CSV" of the main window or
// the catalogue editor writes, from a base, with the print parameters of the program's Torg.ini
// as the header.

#include "csv_command.h"

#include "base_reading.h"
#include "catalogue/catalogue_csv.h"
#include "data/clock.h"
#include "data/locations.h"
#include "documents.h"
#include "print/print_params.h"
#include "sheet/sheet_csv.h"

#include <QDir>
#include <QFileInfo>

namespace torgal::tool {

void csvCommand(const QStringList& args) {
    if (args.size() != 3 || (args[1] != QLatin1String("--sheet") && args[1] != QLatin1String("--catalogue")))
        throw UsageError(QStringLiteral("нужны КАТАЛОГ_БАЗЫ, --sheet или --catalogue и файл .csv"));
    const QString base = QDir(args[0]).absolutePath();
    QString output = args[2];
    if (QFileInfo(output).suffix().isEmpty())
        output += QStringLiteral(".csv");
    const Locations locations;
    const PrintParams params = loadPrintParams(locations, SystemClock());
    SheetPageHeader header;
    header.baseName = registeredBaseName(locations.programDir(), base);
    header.date = params.dateText();
    header.day = params.day;
    header.seller = params.seller;
    const BaseReading reading(base);
    if (args[1] == QLatin1String("--catalogue")) {
        SaveCatalogueCsv(output, reading.catalogue(), header.baseName, header.date);
    } else {
        StringGrid grid;
        SheetTotals totals;
        reading.sheet(grid, totals);
        SaveSheetCsv(output, grid, totals, header);
    }
}

} // namespace torgal::tool
