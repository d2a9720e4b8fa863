#pragma once
// dBase table access. A table is read whole into memory when opened (raw records, decoded on
// demand) and written back whole and atomically (data/atomic_file.h) by flush() and close() only:
// edits never flushed are dropped with the object, so a save that fails half-way leaves the file
// as it was.
// Reads dBase III, IV and 7 tables (and the plain field types of FoxPro tables); creates
// dBase III+/IV style tables (version 0x03) with the Windows-1251 language driver byte.
// Deleted records are skipped on reading and dropped on writing.
//
// Rewriting an existing table keeps its header as it was (version, level-7 descriptors, language
// driver, every field descriptor) apart from the date and the record count. Bytes of fields the
// program does not set stay as they were in each record.
//
// Production indexes (.MDX, see data/mdx_index.h): the layer never reads through one, but keeps
// it in step with the table for other dBase programs. A table flagged as having one (header byte
// 28) whose tags are single character fields gets its index rebuilt from the records at every
// write, replaced together with the table. Any other flagged table (index missing, unreadable,
// or with tags that cannot be rebuilt: numeric or date keys, expressions, unique or filtered
// tags) loses the flag, the fields' index marks and the index file when it is written, since an
// index no longer matching its table breaks other programs.

#include <QAnyStringView>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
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

// The field kinds the program creates, with their widths and decimals (the one place they are
// chosen; the table of choices is beside their definitions in dbf_format.cpp).
namespace fields {
FieldDef text(const QString& name, int width);
FieldDef whole(const QString& name);      // numeric, whole: N(11,0)
FieldDef smallWhole(const QString& name); // numeric, whole, small: N(6,0)
FieldDef floating(const QString& name);   // numeric with decimals: N(20,4)
FieldDef integer(const QString& name);    // "integer" field of new tables: N(11,0)
FieldDef date(const QString& name);       // D(8)
FieldDef logical(const QString& name);    // L(1)
// The kind the writer creates for a field of any kind: the field itself when it is one of the
// above, integer() for binary integers, floating() for doubles, date() for timestamps.
FieldDef creatable(const FieldDef& def);
} // namespace fields

// A production index tag (the catalogue's SORT tag on NAIM): a tag name of up to 10 letters,
// digits or '_', and as expression the name of a character field of the table.
struct IndexDef {
    QString tag;
    QString expression;
    bool descending = false;
};

class DbfTable {
public:
    DbfTable();
    ~DbfTable(); // drops edits that were not flushed or closed; never writes
    DbfTable(const DbfTable&) = delete;
    DbfTable& operator=(const DbfTable&) = delete;

    // The file of table `name` in `dir`: name with or without ".DBF", matched without regard to
    // case; when no file matches, the path the table would be created at (name + ".DBF" unless
    // it has an extension).
    static QString resolve(const QString& dir, const QString& name);
    static bool exists(const QString& dir, const QString& name);
    // Makes the table anew, empty, with exactly these fields (replacing an existing one).
    // TableError for a field list dBase cannot hold (bad name, width, duplicate, none at all)
    // or index tags the layer cannot keep. With index tags the table is flagged as having a
    // production index and its empty .MDX (base name + ".MDX", ".mdx" beside a ".dbf") is
    // written with it; without, a stale .MDX beside it is removed.
    static void create(const QString& dir, const QString& name, const QList<FieldDef>& fields,
                       const QList<IndexDef>& indexes = {});

    // TableError when missing or broken; on failure the object stays closed (and so never
    // writes the file). Opening while another table is open closes that one first.
    void open(const QString& dir, const QString& name);
    void close(); // writes pending changes, then closes (closed even when the write throws)
    void flush(); // writes pending changes, stays open
    // Writes the table anew now, changed or not, with its production index rebuilt from the
    // records (for an index found not to match its table).
    void rewrite();
    bool isOpen() const;
    bool isModified() const;
    QString path() const;

    int recordCount() const;
    int fieldCount() const;
    const QList<FieldDef>& fieldDefs() const;
    // Field names are looked up without regard to case and without copying the name, so any
    // string type works: "KOD", u"KOD", QStringLiteral("KOD"), a QString.
    int fieldIndex(QAnyStringView name) const; // -1 when the table has no such field
    // The index of a field the caller cannot do without; TableError naming the file otherwise.
    int requireField(QAnyStringView name) const;

    // Cursor in physical order. After next() on the last record eof() is true and the last
    // record stays current (as in the toolkit); eof() is also true for an empty table.
    void first();
    void next();
    void last();
    bool eof() const;
    int recNo() const; // 0-based position of the cursor
    void moveTo(int recNo);

    // Reading a field of the current record by name (TableError for an unknown field or when
    // there is no current record, ConversionError naming the file, record and field when a
    // stored value is garbage). The int overloads take a field index (0-based), for loops that
    // look the index up once.
    QString asString(QAnyStringView field) const;     // trailing blanks removed for character fields;
                                                      // numbers as "12,5" (general, decimal comma);
                                                      // dates dd.MM.yyyy; blank -> empty text
    qint64 asInteger(QAnyStringView field) const;     // blank -> 0; a fraction is truncated
    long double asFloat(QAnyStringView field) const;  // blank -> 0
    QDate asDate(QAnyStringView field) const;         // blank -> invalid date
    QDateTime asDateTime(QAnyStringView field) const; // '@' and D fields; blank -> invalid
    bool asBool(QAnyStringView field) const;          // L: T/t/Y/y; numbers: not zero
    bool isNull(QAnyStringView field) const;          // blank (text: only blanks; binary: all zero)

    QString asString(int field) const;
    qint64 asInteger(int field) const;
    long double asFloat(int field) const;
    QDate asDate(int field) const;
    QDateTime asDateTime(int field) const;
    bool asBool(int field) const;
    bool isNull(int field) const;

    // Changing the current record in place. Values go straight into the record; post() ends the
    // edit. Setting a field outside edit() starts the edit implicitly.
    // Numbers are written with '.' as decimal point, right-justified, with the field's decimals
    // (rounded half away from zero after rounding to 18 significant digits). A value too wide
    // for its field raises TableError naming the file, field and value; texts longer than a
    // character field are cut to its width. A text given for a numeric field is converted
    // ("," or "." as separator; empty = blank) and raises ConversionError when it is no number.
    void edit();
    void setField(QAnyStringView field, const QVariant& value); // QString, integers, double, QDate,
                                                                // QDateTime, bool; null = blank
    void setFloat(QAnyStringView field, long double value);
    void setField(int field, const QVariant& value);
    void setFloat(int field, long double value);
    // setField() with a QString, for writers of many records: the same bytes and errors without
    // going through QVariant.
    void setText(int field, const QString& value);
    void post();

    // Whether `value` can be stored in a field of this kind: the writer's own formatter answers
    // (a numeric field's text with its decimals must fit its width; binary integers hold 32 bits),
    // so a save checks every value with it before it changes the first record.
    static bool fieldFits(const FieldDef& def, long double value);
    static bool fieldFits(const FieldDef& def, qint64 value);
    bool fits(int field, long double value) const;

    // A new record at the end holding `values` in field order (fields not given stay empty);
    // the cursor moves to it. When a value cannot be stored nothing is appended.
    void append(const QList<QVariant>& values = {});
    // Removes the current record; the cursor moves to the following record, or to the new last one.
    void remove();
    // Removes every record.
    void clear();

    // Rewrites the open table with exactly `fields` (kinds the writer creates) and production index
    // tags `indexes`, keeping every record in order: each field takes the value of the old field of
    // the same name (case ignored), converted to its kind; other fields stay blank unless `fill`
    // sets them (it is called with this record current, `record` counting from 0). The new table
    // is written whole and put in place with its index by the one safe replacement
    // (data/atomic_file.h), and the object is open on it afterwards. A value that does not fit its
    // new field, or any other failure, leaves the file and the object as they were.
    void restructure(const QList<FieldDef>& fields, const QList<IndexDef>& indexes = {},
                     const std::function<void(DbfTable& table, int record)>& fill = {});

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace torgal
