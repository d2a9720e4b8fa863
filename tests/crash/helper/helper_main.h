#pragma once
// The shell of a crash test's child: DIR and FIRST-GENERATION from the command line, the base opened
// as the program opens it, progress told in "WORD G" lines flushed at once (the test reads what was
// done before the kill), an error's text on stderr with exit code 1.

#include "catalogue/catalogue_table.h"
#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/progress.h"
#include "data/string_grid.h"
#include "sheet/sheet_table.h"

#include <QString>

#include <cstdio>
#include <exception>
#include <functional>

namespace torgal::crash {

inline void say(const char* what, qint64 generation) {
    std::printf("%s %lld\n", what, static_cast<long long>(generation));
    std::fflush(stdout);
}

// The catalogue and the stock sheet loaded as the program loads them (upgraded when older, a stale
// index rebuilt).
struct OpenBase {
    DbfTable spr, sheetTable;
    StringGrid catalogueGrid, sheetGrid;

    explicit OpenBase(const QString& dir) {
        NullProgress gauge;
        spr.open(dir, tables::kCatalogue);
        catalogue::LoadCatalogue(spr, catalogueGrid);
        sheetTable.open(dir, tables::kSheet);
        LoadSheet(sheetTable, spr, sheetGrid, gauge);
    }
};

inline int runHelper(int argc, char** argv, const std::function<void(const QString& dir, qint64 first)>& work) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DIR FIRST-GENERATION\n", argv[0]);
        return 2;
    }
    try {
        work(QString::fromLocal8Bit(argv[1]), QByteArray(argv[2]).toLongLong());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

} // namespace torgal::crash
