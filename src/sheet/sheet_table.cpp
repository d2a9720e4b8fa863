#include "sheet/sheet_table.h"

#include "data/base_tables.h"
#include "data/errors.h"
#include "data/formats.h"

#include <QDir>
#include <QHash>

#include <cmath>
#include <vector>

namespace torgal {

namespace sheet {

namespace {

// Field of each grid column, in column order.
constexpr const char* kColumnFields[kColumnCount] = {"TNaim", "P2",  "P5",  "P4",  "P6",  "P8",  "P13", "P14",
                                                     "P9",    "P10", "P11", "P12", "KOD", "P6P", "P3"};

// Column titles for messages.
constexpr const char* kColumnTitles[kColumnCount] = {
    "Наименование",       "На начало дня, кол-во", "На начало дня, сумма", "Цена",
    "Приход, кол-во",     "Приход, сумма",         "Расход, кол-во",       "Расход, сумма",
    "Реализация, кол-во", "Реализация, сумма",     "Остаток, кол-во",      "Остаток, сумма",
    "Код товара",         "Приход по накладным",   "Расход по накладным"};

} // namespace

const char* fieldOfColumn(int col) { return col >= 0 && col < kColumnCount ? kColumnFields[col] : nullptr; }

void shapeSheetGrid(StringGrid& grid) {
    grid.setColCount(kColumnCount);
    if (grid.rowCount() < 2)
        grid.setRowCount(2);
    grid.setFixedCols(1);
    grid.setFixedRows(1);
    for (int c = 0; c < kColumnCount; ++c)
        grid.setColWidth(c, kColumnWidths[size_t(c)]);
}

void setEmptyProductRow(StringGrid& grid, int row) {
    QStringList texts;
    texts.reserve(kColumnCount);
    texts << noNameText();
    for (int c = 1; c < kColumnCount; ++c)
        texts << (isMoneyColumn(c) ? fmt::money(0) : QStringLiteral("0"));
    grid.setRowTexts(row, texts);
}

} // namespace sheet

using namespace sheet;

namespace {

QString fileLabel(const DbfTable& table) { return QDir::toNativeSeparators(table.path()); }

// One product's values as the loader reads them: quantities and codes as whole numbers,
// money as floats, in grid column order (column 0, the name, is kept apart).
struct SheetValues {
    qint64 whole[kColumnCount] = {};
    long double money[kColumnCount] = {};
};

// Field indices of the grid columns 1..14 in an open table.
struct ColumnFields {
    int index[kColumnCount] = {};
    explicit ColumnFields(const DbfTable& table) {
        index[ColName] = -1;
        for (int c = 1; c < kColumnCount; ++c)
            index[c] = table.requireField(fieldOfColumn(c));
    }
};

SheetValues readValues(const DbfTable& table, const ColumnFields& fields) {
    SheetValues v;
    for (int c = 1; c < kColumnCount; ++c) {
        if (isMoneyColumn(c))
            v.money[c] = table.asFloat(fields.index[c]);
        else
            v.whole[c] = table.asInteger(fields.index[c]);
    }
    return v;
}

// Quantities are whole numbers; their general-format text is their plain decimal text.
void fillRow(StringGrid& grid, int row, const QString& name, const SheetValues& v) {
    QStringList texts;
    texts.reserve(kColumnCount);
    texts << name;
    for (int c = 1; c < kColumnCount; ++c)
        texts << (isMoneyColumn(c) ? fmt::money(v.money[c]) : fmt::integer(v.whole[c]));
    grid.setRowTexts(row, texts);
}

// ---- rewriting the table with more fields

bool sameName(const QString& a, const char* b) { return a.compare(QLatin1StringView(b), Qt::CaseInsensitive) == 0; }

// Rewrites the open `sheet` with its own fields followed by `added`, keeping every record in order
// (DbfTable::restructure); `extra(record)` gives the values of the added fields. Fields of kinds
// the writer does not create (the binary integers and doubles of level-7 tables) become the
// current layout's numeric fields of the same name, so every value is kept. `sheet` is open on
// the new table afterwards; a failure leaves the old table whole.
template <class Extra> void rebuildWithFields(DbfTable& sheet, const QList<FieldDef>& added, Extra&& extra) {
    const QList<FieldDef> current = tables::sheetFields();
    QList<FieldDef> layout;
    for (const FieldDef& def : sheet.fieldDefs()) {
        FieldDef kind = fields::creatable(def);
        if (kind != def)
            for (const FieldDef& f : current)
                if (f.name.compare(def.name, Qt::CaseInsensitive) == 0)
                    kind = f;
        layout << kind;
    }
    const int oldCount = int(layout.size());
    layout << added;
    sheet.restructure(layout, {}, [&](DbfTable& fresh, int record) {
        const QList<QVariant> more = extra(record);
        for (int f = 0; f < more.size(); ++f)
            fresh.setField(oldCount + f, more[f]);
    });
}

FieldDef layoutField(const QList<FieldDef>& layout, const char* name) {
    for (const FieldDef& f : layout)
        if (sameName(f.name, name))
            return f;
    return {};
}

// Upgrade A: a 13-field table gains P13 (integer) and P14 (float), both 0.
void addOutgoingFields(DbfTable& sheet) {
    const QList<FieldDef> layout = tables::sheetFields15();
    rebuildWithFields(sheet, {layoutField(layout, "P13"), layoutField(layout, "P14")}, [](int) {
        return QList<QVariant>{qint64(0), qint64(0)};
    });
}

// Upgrade B: the table gains TNaim, filled with the names found in the catalogue.
void addNameField(DbfTable& sheet, const QList<QString>& names) {
    rebuildWithFields(sheet, {layoutField(tables::sheetFields(), "TNaim")},
                      [&names](int r) { return QList<QVariant>{names[r]}; });
}

// Gauge of the current-layout load: `row` is the next grid row to fill.
void advanceByRows(Progress& gauge, int row) {
    if (row - gauge.position() > 20) {
        if (gauge.position() < gauge.maximum())
            gauge.setPosition(gauge.position() + 20);
        gauge.processEvents();
    }
}

void loadCurrentLayout(DbfTable& sheet, StringGrid& grid, Progress& gauge) {
    const ColumnFields fields(sheet);
    const int nameField = sheet.requireField("TNaim");
    const int records = sheet.recordCount();
    grid.setRowCount(std::max(2, records + 1));
    gauge.setMaximum(records + 1);
    int row = 1;
    for (sheet.first(); !sheet.eof(); sheet.next()) {
        fillRow(grid, row, sheet.asString(nameField), readValues(sheet, fields));
        ++row;
        advanceByRows(gauge, row);
    }
    if (records == 0)
        setEmptyProductRow(grid, 1);
}

void loadOldLayout(DbfTable& sheet, DbfTable& catalogue, StringGrid& grid, Progress& gauge) {
    const ColumnFields fields(sheet);
    std::vector<SheetValues> stored;
    stored.reserve(size_t(sheet.recordCount()));
    for (sheet.first(); !sheet.eof(); sheet.next())
        stored.push_back(readValues(sheet, fields));

    // The first catalogue name of each code: what a scan for the first matching pair finds.
    const int kodField = catalogue.requireField("Kod");
    const int naimField = catalogue.requireField("Naim");
    QHash<qint64, QString> names;
    names.reserve(catalogue.recordCount());
    for (catalogue.first(); !catalogue.eof(); catalogue.next()) {
        const qint64 kod = catalogue.asInteger(kodField);
        if (!names.contains(kod))
            names.insert(kod, catalogue.asString(naimField));
    }

    QList<QString> tableNames;
    tableNames.reserve(qsizetype(stored.size()));
    grid.setRowCount(std::max(2, int(stored.size()) + 1));
    int row = 1;
    for (const SheetValues& v : stored) {
        const auto found = names.constFind(v.whole[ColCode]);
        if (found != names.cend()) {
            fillRow(grid, row, *found, v);
            ++row;
            tableNames << *found;
        } else {
            tableNames << QString();
        }
        if (gauge.position() < 100)
            gauge.setPosition(gauge.position() + 20);
        gauge.processEvents();
    }
    if (row == 1) {
        setEmptyProductRow(grid, 1);
        row = 2;
    }
    grid.setRowCount(row);

    addNameField(sheet, tableNames);
}

// ---- saving

QString cellLabel(int col, int row) {
    return QStringLiteral("строка %1, столбец %2 («%3»)").arg(row).arg(col).arg(QString::fromUtf8(kColumnTitles[col]));
}

} // namespace

void LoadSheet(DbfTable& sheet, DbfTable& catalogue, StringGrid& grid, Progress& gauge) {
    grid.beginUpdate();
    struct EndUpdate {
        StringGrid& g;
        ~EndUpdate() { g.endUpdate(); }
    } endUpdate{grid};

    grid.setRowCount(2);
    grid.clear();
    shapeSheetGrid(grid);

    if (sheet.fieldCount() == 13)
        addOutgoingFields(sheet);
    if (sheet.fieldCount() > 15)
        loadCurrentLayout(sheet, grid, gauge);
    else
        loadOldLayout(sheet, catalogue, grid, gauge);

    grid.setFixedRows(1);
    grid.setFixedCols(1);
    grid.setCurrent(1, 1);
}

void SaveSheet(DbfTable& sheet, const StringGrid& grid) {
    const int n = std::max(0, grid.rowCount() - 1);
    const ColumnFields fields(sheet);
    const int nameField = sheet.requireField("TNaim");
    const QList<FieldDef>& defs = sheet.fieldDefs();

    // Convert and check every cell before the table is touched, so a bad cell leaves both the
    // table and its file as they were.
    std::vector<long double> values(size_t(n) * kColumnCount);
    for (int row = 1; row <= n; ++row) {
        for (int c = 1; c < kColumnCount; ++c) {
            const QString text = grid.cell(c, row);
            long double v = 0;
            if (!fmt::tryToNumber(text, v))
                throw ConversionError(
                    QStringLiteral("Таблица %1 не сохранена: в ячейке (%2) текст «%3» не является числом")
                        .arg(fileLabel(sheet), cellLabel(c, row), text));
            const FieldDef& def = defs[fields.index[c]];
            if (!DbfTable::fieldFits(def, v))
                throw TableError(
                    QStringLiteral("Таблица %1 не сохранена: значение %2 (%3) не помещается в поле %4 (ширина %5)")
                        .arg(fileLabel(sheet), text, cellLabel(c, row), def.name)
                        .arg(def.width));
            values[size_t(row - 1) * kColumnCount + size_t(c)] = v;
        }
    }

    const int r = sheet.recordCount();
    if (r < n) {
        const QList<QVariant> zeros(std::min(15, sheet.fieldCount()), QVariant(qint64(0)));
        for (int i = r; i < n; ++i)
            sheet.append(zeros);
    }
    for (int i = n; i < r; ++i) {
        sheet.last();
        sheet.remove();
    }

    for (int row = 1; row <= n; ++row) {
        sheet.moveTo(row - 1);
        sheet.edit();
        const long double* v = values.data() + size_t(row - 1) * kColumnCount;
        for (int c = 1; c < kColumnCount; ++c)
            sheet.setFloat(fields.index[c], v[c]);
        sheet.setField(nameField, grid.cell(ColName, row));
        sheet.post();
    }
    sheet.flush();
}

} // namespace torgal
