#pragma once
// The tables a catalogue can be imported from, behind one reading interface: dBase tables through
// the table layer, Paradox tables through our own reader (data/paradox_table.h) and CSV price lists. A source is
// read-only: it never writes the file it was opened from.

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

    // The source as the messages name it: the file, and for a text file its encoding.
    virtual QString sourceName() const { return path(); }
    // Where record `record` (0-based) stands, for the messages: "запись 3", or "строка 4" of a
    // text file (its physical line, the heading being line 1).
    virtual QString where(int record) const { return QStringLiteral("запись %1").arg(record + 1); }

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
// The encoding is decided from the whole file: a byte-order mark means UTF-8; otherwise the file is
// UTF-8 when its multi-byte UTF-8 sequences outnumber the bytes that fit no UTF-8 sequence (a file
// of Cyrillic UTF-8 with one damaged byte stays UTF-8: that byte becomes U+FFFD and is reported),
// and Windows-1251 otherwise (Cyrillic in Windows-1251 is almost never valid UTF-8).
struct CsvLayout {
    QChar separator;
    bool utf8 = false;
};
CsvLayout detectCsvLayout(const QByteArray& bytes);

// A CSV file's rows as the reader splits them: fields by `sep`, quotes doubled inside quoted
// fields; a line break or NUL inside a quoted field becomes a space (and a NUL outside quotes
// too). `lines` receives the physical line each row starts on (1-based). Empty lines are no rows.
// `sep` is one of the separators detectCsvLayout() finds (';', tab or ',').
QList<QStringList> parseCsv(const QString& text, QChar sep, QList<int>* lines = nullptr);

} // namespace torgal
