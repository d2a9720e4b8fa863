/*
 * Finds the name a base directory is registered under, and reads a base's catalogue and sheet
 * through copies of their files. The constructor copies whichever of the sheet, catalogue and
 * index files the base has into a temporary directory owned by Copy. catalogue() and sheet() then
 * open tables only from that directory, so the loaders never work on the base's own files. need()
 * turns a missing required table into an Error that names the original base directory.
 */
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
    // Both sides are compared as canonical paths, so links and relative parts don't prevent a
    // match; each listed directory is trimmed and resolved against programDir, and an absolute one
    // stays as it is.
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
    QString base;
    QTemporaryDir dir;

    // The copy of `table`; Error naming the base when the base has none.
    QString need(const QString& table) const {
        if (!DbfTable::exists(dir.path(), table))
            throw Error(QStringLiteral("В каталоге %1 нет таблицы %2").arg(QDir::toNativeSeparators(base), table));
        return dir.path();
    }
};

// Files the base lacks are skipped here and reported later by need(); deleting copy_ also deletes
// its QTemporaryDir, which removes the copies.
BaseReading::BaseReading(const QString& baseDir) : copy_(new Copy) {
    copy_->base = baseDir;
    for (const QString& name : {tables::kSheet, tables::kCatalogue, QStringLiteral("SPR.MDX")}) {
        const QString from = findFileNoCase(baseDir, name);
        if (from.isEmpty() || !QFile::exists(from))
            continue;
        if (!QFile::copy(from, QDir(copy_->dir.path()).filePath(QFileInfo(from).fileName()))) {
            // The constructor is throwing, so the destructor won't run; copy_ is deleted here so
            // the temporary directory and the files copied so far go with it.
            delete copy_;
            throw Error(QStringLiteral("Не удалось скопировать %1").arg(QDir::toNativeSeparators(from)));
        }
    }
}

BaseReading::~BaseReading() { delete copy_; }

StringGrid BaseReading::catalogue() const {
    DbfTable spr;
    spr.open(copy_->need(tables::kCatalogue), tables::kCatalogue);
    StringGrid grid;
    catalogue::LoadCatalogue(spr, grid);
    return grid;
}

void BaseReading::sheet(StringGrid& grid, SheetTotals& totals) const {
    NullProgress gauge;
    DbfTable table, spr;
    table.open(copy_->need(tables::kSheet), tables::kSheet);
    // The catalogue names the products of a sheet of an older layout; a current sheet does without.
    if (DbfTable::exists(copy_->dir.path(), tables::kCatalogue))
        spr.open(copy_->dir.path(), tables::kCatalogue);
    LoadSheet(table, spr, grid, gauge);
    // Recounting starts at row 1; a ConversionError leaves that row as loaded and the loop goes
    // on, so one row without numbers doesn't stop the totals.
    for (int row = 1; row < grid.rowCount(); ++row) {
        try {
            RecountSheetRow(grid, row);
        } catch (const ConversionError&) {
        }
    }
    totals = RecountSheetTotals(grid);
}

} // namespace torgal::tool
