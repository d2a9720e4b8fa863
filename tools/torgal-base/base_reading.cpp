#include "base_reading.h"

#include "app/info_base.h"
#include "catalogue/catalogue_table.h"
#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/errors.h"
#include "data/progress.h"
#include "sheet/sheet_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace torgal::tool {

QString registeredBaseName(const QString& programDir, const QString& baseDir) {
    if (!DbfTable::exists(programDir, tables::kBaseList))
        return {};
    const QString wanted = QFileInfo(baseDir).canonicalFilePath();
    const BaseList list(programDir);
    for (const QString& name : list.names()) {
        const std::optional<QString> dir = list.dirOf(name);
        if (dir && QFileInfo(QDir(programDir).absoluteFilePath(dir->trimmed())).canonicalFilePath() == wanted)
            return BaseList::storedName(name);
    }
    return {};
}

struct BaseReading::Copy {
    QTemporaryDir dir;
};

BaseReading::BaseReading(const QString& baseDir) : copy_(new Copy) {
    for (const QString& table : {tables::kSheet, tables::kCatalogue})
        if (!DbfTable::exists(baseDir, table)) {
            delete copy_;
            throw Error(QStringLiteral("В каталоге %1 нет таблицы %2").arg(QDir::toNativeSeparators(baseDir), table));
        }
    for (const QString& name : {tables::kSheet, tables::kCatalogue, QStringLiteral("SPR.MDX")}) {
        const QString from = findFileNoCase(baseDir, name);
        if (from.isEmpty() || !QFile::exists(from))
            continue;
        if (!QFile::copy(from, QDir(copy_->dir.path()).filePath(QFileInfo(from).fileName()))) {
            delete copy_;
            throw Error(QStringLiteral("Не удалось скопировать %1").arg(QDir::toNativeSeparators(from)));
        }
    }
}

BaseReading::~BaseReading() { delete copy_; }

StringGrid BaseReading::catalogue() const {
    DbfTable spr;
    spr.open(copy_->dir.path(), tables::kCatalogue);
    StringGrid grid;
    catalogue::LoadCatalogue(spr, grid);
    return grid;
}

void BaseReading::sheet(StringGrid& grid, SheetTotals& totals) const {
    NullProgress gauge;
    DbfTable table, spr;
    table.open(copy_->dir.path(), tables::kSheet);
    spr.open(copy_->dir.path(), tables::kCatalogue);
    LoadSheet(table, spr, grid, gauge);
    for (int row = 1; row < grid.rowCount(); ++row) {
        try {
            RecountSheetRow(grid, row);
        } catch (const ConversionError&) {
        }
    }
    totals = RecountSheetTotals(grid);
}

} // namespace torgal::tool
