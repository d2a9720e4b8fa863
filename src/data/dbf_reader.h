#pragma once
// Reading a dBase table record by record without holding it whole: for files too large to keep
// in memory for one pass over them (a supplier's list of 200 000 products is 44 MB). Whole
// records pass through one reused buffer of about a megabyte; reading forward reads each part of
// the file once, and any other move reloads the part that holds the record.
//
// The header is checked, and values are decoded, exactly as DbfTable does (data/dbf_table.h):
// the same errors for a damaged file, the same texts, numbers and conversion errors. Deleted
// records are skipped, so record k is the k-th live record, as in DbfTable. The file is never
// written. It stays open while the reader lives; when it becomes shorter meanwhile, reading a
// record that is no longer there is a TableError naming the file.

#include "data/dbf_table.h"

#include <QAnyStringView>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <cstddef>
#include <memory>

namespace torgal {

class DbfReader {
public:
    static constexpr size_t kDefaultChunk = size_t(1) << 20;

    // Opens table `name` in `dir` as DbfTable::open() finds it (DbfTable::resolve), checks its
    // header and counts its live records; the first record is current. `chunkBytes` is the size
    // of the buffer the records are read through (it holds at least one record). TableError when
    // the table is missing or broken.
    DbfReader(const QString& dir, const QString& name, size_t chunkBytes = kDefaultChunk);
    ~DbfReader();
    DbfReader(const DbfReader&) = delete;
    DbfReader& operator=(const DbfReader&) = delete;

    QString path() const;
    int recordCount() const; // live records
    int fieldCount() const;
    const QList<FieldDef>& fieldDefs() const;
    int fieldIndex(QAnyStringView name) const; // -1 when the table has no such field
    int requireField(QAnyStringView name) const;

    // Makes live record `recNo` (0-based) current. TableError when there is no such record or it
    // can no longer be read.
    void moveTo(int recNo);
    int recNo() const;

    // A field of the current record, as DbfTable's readers of the same names give it.
    QString asString(int field) const;
    qint64 asInteger(int field) const;
    long double asFloat(int field) const;
    QDate asDate(int field) const;
    QDateTime asDateTime(int field) const;
    bool asBool(int field) const;
    bool isNull(int field) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace torgal
