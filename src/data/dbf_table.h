#pragma once
// dBase table access. A table is read whole into memory when opened (raw records, decoded on
// demand) and written back atomically (temporary file, fsync, rename) by flush() and close().
// Reads dBase III, IV and 7 tables; creates dBase III+/IV style tables (version 0x03) with the
// Windows-1251 language driver byte. Deleted records are skipped on reading and dropped on writing.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace torgal {

enum class FieldType : char {
    Character = 'C',
    Numeric = 'N',
    Float = 'F',
    Logical = 'L',
    Date = 'D',
    Integer = 'I',   // level 7, 4 bytes binary
    Double = 'O',    // level 7, 8 bytes binary
    Timestamp = '@', // level 7, 8 bytes binary
    AutoInc = '+',   // level 7, 4 bytes binary
    Memo = 'M',      // block number only; memo files are not read
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::Character;
    int width = 0;
    int decimals = 0;
    bool operator==(const FieldDef&) const = default;
};

// The field kinds the program creates, with their widths and decimals (the one place they are chosen).
namespace fields {
FieldDef text(const QString& name, int width);
FieldDef whole(const QString& name);    // numeric, whole: N(11,0)
FieldDef smallWhole(const QString& name); // numeric, whole, small: N(6,0)
FieldDef floating(const QString& name); // numeric with decimals: N(20,4)
FieldDef integer(const QString& name);  // "integer" field of new tables: N(11,0)
FieldDef date(const QString& name);     // D(8)
FieldDef logical(const QString& name);  // L(1)
} // namespace fields

// A production index tag the table is created with (the catalogue's SORT tag on NAIM).
struct IndexDef {
    QString tag;
    QString expression;
    bool descending = false;
};

class DbfTable {
public:
    DbfTable();
    ~DbfTable(); // closes; a failed final write is reported with qWarning, never thrown
    DbfTable(const DbfTable&) = delete;
    DbfTable& operator=(const DbfTable&) = delete;

    // The file of table `name` in `dir`: name with or without ".DBF", matched without regard to
    // case; when no file matches, the path the table would be created at (name + ".DBF" unless
    // it has an extension).
    static QString resolve(const QString& dir, const QString& name);
    static bool exists(const QString& dir, const QString& name);
    // Makes the table anew, empty, with exactly these fields (replacing an existing one).
    static void create(const QString& dir, const QString& name, const QList<FieldDef>& fields,
                       const QList<IndexDef>& indexes = {});

    void open(const QString& dir, const QString& name); // TableError when missing or broken
    void close();                                       // writes pending changes, then closes
    void flush();                                       // writes pending changes, stays open
    bool isOpen() const;
    bool isModified() const;
    QString path() const;

    int recordCount() const;
    int fieldCount() const;
    const QList<FieldDef>& fieldDefs() const;
    int fieldIndex(const QString& name) const; // -1 when the table has no such field

    // Cursor in physical order.
    void first();
    void next();
    void last();
    bool eof() const;
    int recNo() const; // 0-based position of the cursor
    void moveTo(int recNo);

    // Reading a field of the current record by name (TableError for an unknown field,
    // ConversionError naming the file, record and field when a numeric text is garbage).
    QString asString(const QString& field) const; // trailing blanks removed for character fields
    qint64 asInteger(const QString& field) const; // blank -> 0; a fraction is truncated
    long double asFloat(const QString& field) const; // blank -> 0
    QDate asDate(const QString& field) const;     // blank -> invalid date
    bool asBool(const QString& field) const;

    // Changing the current record in place.
    void edit();
    void setField(const QString& field, const QVariant& value); // QString, integers, double, QDate, bool
    void setFloat(const QString& field, long double value);
    void post();

    // A new record at the end holding `values` in field order (fields not given stay empty);
    // the cursor moves to it.
    void append(const QList<QVariant>& values = {});
    // Removes the current record; the cursor moves to the following record, or to the new last one.
    void remove();
    // Removes every record.
    void clear();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace torgal
