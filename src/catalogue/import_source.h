#pragma once
// The tables a catalogue can be imported from, behind one reading interface: dBase tables through
// the table layer, Paradox tables through our own reader (data/paradox_table.h) and CSV price lists. A source is read-only: it
// never writes the file it was opened from.

#include <QList>
#include <QString>

#include <memory>

namespace torgal {

struct SourceField {
    QString name;
    // Offered for the price: floating-point and 32-bit integer fields of a table; every column
    // of a CSV file.
    bool priceCapable = false;
};

class ImportSource {
public:
    virtual ~ImportSource() = default;

    virtual QString path() const = 0;
    virtual const QList<SourceField>& fields() const = 0;
    virtual int recordCount() const = 0;

    // The index of the field named `name` (case ignored, blanks around ignored); -1 when none.
    int fieldIndex(const QString& name) const;

    // A field of record `record` (0-based) as text. Throws ConversionError or TableError naming the
    // file, record and field when the stored value cannot be read.
    virtual QString text(int record, int field) const = 0;
    // A field as a number; blank is 0. Throws ConversionError when the value is no number or
    // cannot be read.
    virtual long double number(int record, int field) const = 0;
};

// Opens `path` by its extension (".dbf", ".db", ".csv", case ignored). Throws TableError or
// FileError with a Russian text naming the file when it cannot be opened or read.
std::unique_ptr<ImportSource> openImportSource(const QString& path);

// CSV contents as the reader sees them, for the tests of the detection rules.
struct CsvLayout {
    QChar separator;
    bool utf8 = false;
};
CsvLayout detectCsvLayout(const QByteArray& bytes);

} // namespace torgal
