#pragma once
// The stock sheet as it is on disk, loaded into a grid of its own (the table must be in the current layout).

#include "data/string_grid.h"

#include <QString>

namespace torgal::test {

StringGrid sheetOnDisk(const QString& baseDir);

} // namespace torgal::test
