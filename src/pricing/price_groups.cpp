#include "pricing/price_groups.h"

#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/errors.h"

#include <QDir>
#include <QSet>

#include <algorithm>

namespace torgal::pricelist {

namespace {

// Cell `row` of `col` goes; the cells below move up one row and the last becomes empty.
void pullUp(StringGrid& grid, int col, int row) {
    const int last = grid.rowCount() - 1;
    for (int r = row; r < last; ++r)
        grid.setCell(col, r, grid.cell(col, r + 1));
    grid.setCell(col, last, QString());
}

} // namespace

QString groupFieldName(int index) {
    return index == 0 ? QStringLiteral("grup0") : QStringLiteral("grup") + QString::number(index + 1);
}

void LoadComposition(const QString& baseDir, StringGrid& grid) {
    if (!DbfTable::exists(baseDir, tables::kPriceGroups))
        DbfTable::create(baseDir, tables::kPriceGroups, {fields::text(groupFieldName(0), kGroupFieldWidth)});
    DbfTable table;
    table.open(baseDir, tables::kPriceGroups);
    const int fieldCount = table.fieldCount();
    // Group and product names are texts: a table of other fields (made by another program) would
    // come back with changed values when the window closes and rewrites it, so it is refused.
    for (const FieldDef& d : table.fieldDefs())
        if (d.type != FieldType::Character)
            throw TableError(QStringLiteral("Таблица групп прайс-листа %1 не подходит: поле %2 не текстовое "
                                            "(в ней должны быть только текстовые поля grup0, grup2 …)")
                                 .arg(QDir::toNativeSeparators(table.path()), d.name));
    // Every record first, so a broken record leaves the grid as it was.
    QList<QStringList> rows;
    rows.reserve(table.recordCount() + 1);
    for (table.first(); !table.eof(); table.next()) {
        QStringList row;
        row.reserve(fieldCount);
        for (int f = 0; f < fieldCount; ++f)
            row << table.asString(f);
        rows << row;
    }
    table.close();
    QStringList extra(fieldCount);
    extra[0] = newGroupName();
    rows << extra;

    grid.beginUpdate();
    grid.setFixedCols(0);
    grid.setFixedRows(0);
    grid.setColCount(fieldCount);
    grid.setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        grid.setRowTexts(r, rows[r]);
    grid.endUpdate();
}

void SaveComposition(const QString& baseDir, StringGrid& grid) {
    int rows = grid.rowCount();
    while (rows > 1) {
        bool empty = true;
        for (int c = 0; c < grid.colCount() && empty; ++c)
            empty = grid.cell(c, rows - 1).isEmpty();
        if (!empty)
            break;
        --rows;
    }
    grid.setRowCount(rows);

    const int columns = grid.colCount();
    DbfTable table;
    if (!DbfTable::exists(baseDir, tables::kPriceGroups))
        DbfTable::create(baseDir, tables::kPriceGroups, {fields::text(groupFieldName(0), kGroupFieldWidth)});
    table.open(baseDir, tables::kPriceGroups);
    QList<FieldDef> defs = table.fieldDefs();
    const int had = int(defs.size());
    bool changed = had != columns;
    for (FieldDef& d : defs)
        d = fields::creatable(d);
    while (defs.size() > columns)
        defs.removeLast();
    for (int i = had; i < columns; ++i)
        defs << fields::text(QStringLiteral("grup") + QString::number(i + 1), kGroupFieldWidth);
    // A product name longer than its group's field (sheet names hold up to 80 characters) widens
    // the field: a cut name would match no product at the next showing and leave its group.
    for (int c = 0; c < columns; ++c) {
        FieldDef& d = defs[c];
        if (d.type != FieldType::Character)
            continue;
        int longest = 0;
        for (int r = 0; r < rows; ++r)
            longest = std::max(longest, int(grid.cell(c, r).size()));
        if (longest > d.width) {
            d.width = std::min(longest, kMaxGroupFieldWidth);
            changed = true;
        }
    }
    if (changed) {
        // The records are rewritten below; the new layout is put in place whole first, so a stop in
        // between leaves the old groups readable.
        table.restructure(defs);
    }
    table.clear();
    for (int r = 0; r < rows; ++r) {
        QList<QVariant> values;
        values.reserve(columns);
        for (int c = 0; c < columns; ++c)
            values << grid.cell(c, r);
        table.append(values);
    }
    table.close();
}

QStringList sheetProductNames(const StringGrid& sheet) {
    QStringList names;
    names.reserve(sheet.rowCount());
    for (int r = 1; r < sheet.rowCount(); ++r)
        names << sheet.cell(0, r);
    return names;
}

QStringList unassignedProducts(const QStringList& sheetNames, const StringGrid& grid) {
    QSet<QString> placed;
    for (int c = 0; c < grid.colCount(); ++c)
        for (int r = 1; r < grid.rowCount(); ++r) {
            const QString text = grid.cell(c, r);
            if (!text.isEmpty())
                placed.insert(text);
        }
    QStringList out;
    for (const QString& name : sheetNames)
        if (!placed.contains(name))
            out << name;
    return out;
}

int dropMissingProducts(StringGrid& grid, const QStringList& sheetNames) {
    const QSet<QString> known(sheetNames.begin(), sheetNames.end());
    int removed = 0;
    for (int c = 0; c < grid.colCount(); ++c) {
        int r = 1;
        while (r < grid.rowCount()) {
            const QString text = grid.cell(c, r);
            if (!text.isEmpty() && !known.contains(text)) {
                pullUp(grid, c, r);
                ++removed; // the cell below moved here: the same row is tested again
            } else {
                ++r;
            }
        }
    }
    return removed;
}

QStringList groupNames(const StringGrid& grid) {
    QStringList names;
    for (int c = 0; c < grid.colCount(); ++c)
        names << grid.cell(c, 0);
    return names;
}

QStringList groupProducts(const StringGrid& grid, int col) {
    QStringList names;
    for (int r = 1; r < grid.rowCount(); ++r) {
        const QString text = grid.cell(col, r);
        if (text.isEmpty())
            break;
        names << text;
    }
    return names;
}

void setGroup(StringGrid& grid, int groupCount, int col, const QString& name) {
    grid.setColCount(groupCount);
    grid.setCell(col, 0, name);
}

void deleteGroup(StringGrid& grid, int col) {
    const int last = grid.colCount() - 1;
    for (int c = col; c < last; ++c)
        for (int r = 0; r < grid.rowCount(); ++r)
            grid.setCell(c, r, grid.cell(c + 1, r));
    for (int r = 0; r < grid.rowCount(); ++r)
        grid.setCell(last, r, QString());
    grid.setColCount(last); // a grid keeps at least one (then empty) column
}

void addProduct(StringGrid& grid, int col, const QString& name) {
    const int count = int(groupProducts(grid, col).size()) + 1;
    if (count >= grid.rowCount())
        grid.setRowCount(count + 1);
    grid.setCell(col, count, name);
}

bool removeProduct(StringGrid& grid, int col, const QString& name) {
    for (int r = 1; r < grid.rowCount(); ++r)
        if (grid.cell(col, r) == name) {
            pullUp(grid, col, r);
            return true;
        }
    return false;
}

} // namespace torgal::pricelist
