#pragma once

#include <QStringList>

namespace torgal::tool {

inline const char* kCsvUsage =
    "  torgal-base csv КАТАЛОГ_БАЗЫ --sheet|--catalogue ФАЙЛ.csv  таблица учета или справочник "
    "в CSV\n";

// The arguments after "csv". Throws UsageError, Error.
void csvCommand(const QStringList& args);

} // namespace torgal::tool
