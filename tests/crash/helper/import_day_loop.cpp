// The crash test's child for the saves of several tables at once: opens the base in DIR as the
// program does, then, generation after generation until it is killed,
//   1. imports the catalogue of generation G replacing the old one (the store the import window
//      and torgal-base use: SPR.DBF, SPR.MDX and the emptied 1.DBF as one), then prints "import G";
//   2. adds a paid-out record (spr2.DBF alone, as the cash window saves it), prints "paid G";
//   3. fills the sheet with generation G's products and starts a new day with the day's mark G
//      (Torg.ini's cash keys, spr6.DBF, spr2.DBF and the rolled 1.DBF as one), prints "day G".
//   torgal_import_day_crash_helper DIR FIRST-GENERATION

#include "crash/crash_contents.h"

#include "cash/cash.h"
#include "catalogue/catalogue_import.h"
#include "data/base_tables.h"
#include "data/locations.h"
#include "data/progress.h"
#include "sheet/new_day.h"

#include <cstdio>

using namespace torgal;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DIR FIRST-GENERATION\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    qint64 g = QByteArray(argv[2]).toLongLong();
    auto say = [](const char* what, qint64 gen) {
        std::printf("%s %lld\n", what, static_cast<long long>(gen));
        std::fflush(stdout);
    };
    try {
        Locations locations(dir);
        locations.setBase(QStringLiteral("Крах"), dir);
        DbfTable spr, sheetTable, paidOut;
        StringGrid catalogueGrid, sheetGrid;
        NullProgress gauge;
        spr.open(dir, tables::kCatalogue);
        catalogue::LoadCatalogue(spr, catalogueGrid);
        sheetTable.open(dir, tables::kSheet);
        LoadSheet(sheetTable, spr, sheetGrid, gauge);
        paidOut.open(dir, tables::kPaidOut);
        say("loaded", g);
        for (;; ++g) {
            crash::fillCatalogue(catalogueGrid, g);
            catalogue::emptySheetForImport(sheetGrid);
            catalogue::storeImport(spr, catalogueGrid, QString(), &sheetTable, &sheetGrid);
            say("import", g);

            paidOut.append({1, g, QStringLiteral("выдача")});
            paidOut.flush();
            say("paid", g);

            crash::fillSheet(sheetGrid, g);
            NewDayContext day;
            day.sheet.grid = &sheetGrid;
            day.sheet.table = &sheetTable;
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
            say("day", g);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
