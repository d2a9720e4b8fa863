// Loading a base made from the input, as the main window does at start: the stock sheet 1.DBF,
// the catalogue SPR.DBF and its index SPR.MDX (the input's three parts, in this order, cut at
// the separator), each upgraded when older, then saved back. Loading works or raises one of our
// errors; a catalogue that was saved flagged as indexed carries an index matching it.

#include "fuzz_support.h"

#include "catalogue/catalogue_table.h"
#include "data/errors.h"
#include "data/mdx_index.h"
#include "data/progress.h"
#include "data/string_grid.h"
#include "sheet/sheet_table.h"
#include "support/mdx_check.h"

using namespace torgal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString dir = fuzz::workDir();
    const QList<QByteArray> parts = fuzz::split(data, size, 3);
    const QString names[] = {QStringLiteral("1.DBF"), QStringLiteral("SPR.DBF"), QStringLiteral("SPR.MDX")};
    for (int i = 0; i < 3; ++i) {
        if (i < parts.size())
            fuzz::writeFile(fuzz::file(names[i]), parts[i]);
        else
            fuzz::removeFile(fuzz::file(names[i]));
    }

    DbfTable spr, sheet;
    StringGrid catalogueGrid, sheetGrid;
    bool catalogueLoaded = false;
    try {
        spr.open(dir, names[1]);
        catalogue::LoadCatalogue(spr, catalogueGrid);
        catalogueLoaded = true;
    } catch (const Error&) {
    }
    try {
        NullProgress gauge;
        sheet.open(dir, names[0]);
        LoadSheet(sheet, spr, sheetGrid, gauge);
        SaveSheet(sheet, sheetGrid);
        sheet.close();
    } catch (const Error&) {
    }
    if (!catalogueLoaded)
        return 0;
    // A save with nothing to change leaves the file as it came, index flag and all: only a file the
    // program wrote is held to carrying its index.
    const QByteArray before = fuzz::readFile(spr.path());
    try {
        catalogue::SaveCatalogue(spr, catalogueGrid, QString());
    } catch (const Error&) {
        return 0;
    }
    const QString path = spr.path();
    spr.close();
    // A table not flagged as having an index claims no file beside it (whatever lies there is not
    // ours to judge or remove); a flagged one must carry its index, matching.
    const QByteArray saved = fuzz::readFile(path);
    if (saved.size() <= 28 || saved[28] == 0 || saved == before)
        return 0;
    const QStringList problems = checkProductionIndex(path);
    if (!problems.isEmpty())
        fuzz::broken("a saved catalogue carries an index matching it", problems.join(u'\n'));
    return 0;
}
