#include "cash/cell_values.h"

#include "data/errors.h"
#include "data/formats.h"

#include <QFileInfo>

#include <cmath>
#include <limits>

namespace torgal::cellvalue {

long double numberOr0(QStringView text) {
    long double value = 0;
    if (!fmt::tryToNumber(text, value) || !std::isfinite(value))
        return 0;
    return value;
}

void requireFits(const DbfTable &table, int field, long double value, int row) {
    const FieldDef &def = table.fieldDefs().at(field);
    bool fits = true;
    switch (def.type) {
    case FieldType::Numeric:
    case FieldType::Float: {
        // As the record holds it: the value with the field's decimals and a '.' point.
        const QString text = QString::number(static_cast<double>(value), 'f', def.decimals);
        fits = std::isfinite(value) && text.size() <= def.width;
        break;
    }
    case FieldType::Integer:
    case FieldType::AutoInc:
        fits = std::fabs(value) <= static_cast<long double>(std::numeric_limits<qint32>::max());
        break;
    default:
        break;
    }
    if (!fits)
        throw TableError(QStringLiteral("Значение %1 строки %2 не помещается в поле %3 (ширина %4) таблицы %5")
                             .arg(fmt::general(value))
                             .arg(row)
                             .arg(def.name)
                             .arg(def.width)
                             .arg(QFileInfo(table.path()).fileName()));
}

} // namespace torgal::cellvalue
