#pragma once
// What the main window works on once a base has been opened: the tables it keeps open while it
// lives, and its caption naming the base.

#include "data/dbf_table.h"
#include "data/locations.h"

#include <QString>

namespace torgal {

// The tables that stay open while the main window lives.
struct BaseTables {
    DbfTable sheet, catalogue, paidOut;
};

// The main window's caption: "Торгаль", or "Торгаль: " and the base name when a base was chosen.
inline QString mainCaption(const Locations& loc) {
    return loc.baseName().isEmpty() ? QStringLiteral("Торгаль") : QStringLiteral("Торгаль: ") + loc.baseName();
}

} // namespace torgal
