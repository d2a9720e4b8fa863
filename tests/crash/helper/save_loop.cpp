// The crash test's child: opens the base in DIR as the program does (the catalogue and the stock
// sheet loaded, upgraded when older, a stale index rebuilt), then saves generation after
// generation through the program's own save paths until it is killed:
//   SPR.DBF with SPR.MDX, then 1.DBF, then the key Crash/Generation of Torg.ini.
// After each save it prints "spr G", "sheet G" or "ini G" on a line of its own, flushed.
//   torgal_crash_helper DIR FIRST-GENERATION

#include "crash/crash_contents.h"

#include "data/ini_file.h"
#include "data/progress.h"

#include <QDir>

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
        DbfTable spr, sheetTable;
        StringGrid catalogueGrid, sheetGrid;
        NullProgress gauge;
        spr.open(dir, QStringLiteral("SPR.DBF"));
        catalogue::LoadCatalogue(spr, catalogueGrid);
        sheetTable.open(dir, QStringLiteral("1.DBF"));
        LoadSheet(sheetTable, spr, sheetGrid, gauge);
        say("loaded", g);
        IniFile ini(QDir(dir).filePath(QStringLiteral("Torg.ini")));
        for (;; ++g) {
            crash::fillCatalogue(catalogueGrid, g);
            catalogue::SaveCatalogue(spr, catalogueGrid, QString());
            say("spr", g);
            crash::fillSheet(sheetGrid, g);
            SaveSheet(sheetTable, sheetGrid);
            say("sheet", g);
            ini.writeInteger(QStringLiteral("Crash"), QStringLiteral("Generation"), g);
            say("ini", g);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
