// The crash test's child: opens the base in DIR as the program does (the catalogue and the stock
// sheet loaded, upgraded when older, a stale index rebuilt), then saves generation after
// generation through the program's own save paths until it is killed:
//   SPR.DBF with SPR.MDX, then 1.DBF, then the key Crash/Generation of Torg.ini.
// After each save it prints "spr G", "sheet G" or "ini G" on a line of its own, flushed.
//   torgal_crash_helper DIR FIRST-GENERATION

#include "crash/crash_contents.h"
#include "crash/helper/helper_main.h"

#include "data/ini_file.h"

#include <QDir>

using namespace torgal;

int main(int argc, char** argv) {
    return crash::runHelper(argc, argv, [](const QString& dir, qint64 g) {
        crash::OpenBase base(dir);
        crash::say("loaded", g);
        IniFile ini(QDir(dir).filePath(QStringLiteral("Torg.ini")));
        for (;; ++g) {
            crash::fillCatalogue(base.catalogueGrid, g);
            catalogue::SaveCatalogue(base.spr, base.catalogueGrid, QString());
            crash::say("spr", g);
            crash::fillSheet(base.sheetGrid, g);
            SaveSheet(base.sheetTable, base.sheetGrid);
            crash::say("sheet", g);
            ini.writeInteger(QStringLiteral("Crash"), QStringLiteral("Generation"), g);
            crash::say("ini", g);
        }
    });
}
