/*
 * Opens the sheet table of baseDir and loads it with LoadSheet into a fresh grid; the catalogue
 * table is passed unopened and progress is discarded.
 */
#include "support/sheet_on_disk.h"

#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/progress.h"
#include "sheet/sheet_table.h"

namespace torgal::test {

StringGrid sheetOnDisk(const QString& baseDir) {
    DbfTable sheet, catalogue;
    sheet.open(baseDir, tables::kSheet);
    StringGrid grid;
    NullProgress gauge;
    LoadSheet(sheet, catalogue, grid, gauge);
    return grid;
}

} // namespace torgal::test
