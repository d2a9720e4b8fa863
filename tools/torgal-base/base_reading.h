#pragma once
// Reading a base's catalogue and stock sheet for the documents of torgal-base, one way for all:
// the tables are loaded by the program's own loaders, from copies in a temporary folder, so that
// what the loaders would write (an older layout upgraded, a stale index rebuilt) never touches
// the base itself.

#include "data/string_grid.h"
#include "sheet/recount.h"

#include <QString>

namespace torgal::tool {

// The name the base in `baseDir` is registered under in the program directory's list; empty when
// it is not (as when the program runs without the chooser).
QString registeredBaseName(const QString& programDir, const QString& baseDir);

class BaseReading {
public:
    // Copies the base's sheet, catalogue and index (those it has). Error when a copy fails;
    // catalogue() and sheet() raise Error naming the base when it lacks their table.
    explicit BaseReading(const QString& baseDir);
    ~BaseReading();
    BaseReading(const BaseReading&) = delete;
    BaseReading& operator=(const BaseReading&) = delete;

    // The catalogue working copy as the editor fills it.
    StringGrid catalogue() const;
    // The sheet as the main window shows it after loading: every row recounted (a row that holds
    // no number keeps its texts, as in the window), then the totals.
    void sheet(StringGrid& grid, SheetTotals& totals) const;

private:
    struct Copy;
    Copy* copy_;
};

} // namespace torgal::tool
