// The crash test's child for the saves of several tables at once: opens the base in DIR as the
// program does, then, generation after generation until it is killed,
//   1. imports the catalogue of generation G replacing the old one (the store the import window
//      and torgal-base use: SPR.DBF, SPR.MDX and the emptied 1.DBF as one), then prints "import G";
//   2. adds a paid-out record (spr2.DBF alone, as the cash window saves it), prints "paid G";
//   3. fills the sheet with generation G's products and starts a new day with the day's mark G
//      (Torg.ini's cash keys, spr6.DBF, spr2.DBF and the rolled 1.DBF as one), prints "day G".
//   torgal_import_day_crash_helper DIR FIRST-GENERATION

#include "crash/crash_contents.h"
#include "crash/helper/helper_main.h"

#include "cash/cash.h"
#include "catalogue/catalogue_import.h"
#include "data/locations.h"
#include "sheet/new_day.h"

using namespace torgal;

int main(int argc, char** argv) {
    return crash::runHelper(argc, argv, [](const QString& dir, qint64 g) {
        Locations locations(dir);
        locations.setBase(QStringLiteral("Крах"), dir);
        crash::OpenBase base(dir);
        DbfTable paidOut;
        paidOut.open(dir, tables::kPaidOut);
        crash::say("loaded", g);
        for (;; ++g) {
            crash::fillCatalogue(base.catalogueGrid, g);
            catalogue::emptySheetForImport(base.sheetGrid);
            catalogue::storeImport(base.spr, base.catalogueGrid, QString(), &base.sheetTable, &base.sheetGrid);
            crash::say("import", g);

            paidOut.append({1, g, QStringLiteral("выдача")});
            paidOut.flush();
            crash::say("paid", g);

            crash::fillSheet(base.sheetGrid, g);
            NewDayContext day;
            day.sheet.grid = &base.sheetGrid;
            day.sheet.table = &base.sheetTable;
            day.openingTotal = QString::number(g);
            day.paidOut = &paidOut;
            day.rollCash = [&] {
                RollCashDay(
                    locations, day.openingTotal,
                    [g] {
                        return CrateCounts{g, g, g};
                    },
                    nullptr);
            };
            RollOverDay(day);
            crash::say("day", g);
        }
    });
}
