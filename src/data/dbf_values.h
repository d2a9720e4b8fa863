#pragma once
// The value codec of the table layer: a field's bytes in a record to a value and back, for every
// field kind (numbers through data/decimal.h, level-7 binaries through data/dbf_format.h), with
// the Russian errors that name the file, record and field. Internal to data/.

#include "data/dbf_format.h"

#include <QAnyStringView>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <vector>

namespace torgal::dbf {

// The fields of a table and how to read and write them in a record (`p` points at the field's
// bytes). Errors name the file and the record `cursor` (0-based).
struct RecordCodec {
    QString path;
    int cursor = 0;
    QList<FieldDef> defs;
    std::vector<FieldInfo> info;

    QString file() const;

    [[noreturn]] void garbage(int f, const char* p) const;
    [[noreturn]] void tooWide(int f, const QString& value) const;
    [[noreturn]] void notNumber(int f, const QString& value) const;
    [[noreturn]] void wrongKind(int f, const char* what) const;
    // The lookups every reader of a table refuses in the same words.
    [[noreturn]] void noField(QAnyStringView name) const;
    [[noreturn]] void noFieldNumber(int f) const;
    [[noreturn]] void noCurrentRecord() const;
    [[noreturn]] void noRecord(int recNo, int count) const;
    long double number(int f, const char* p) const;
    qint64 whole(int f, const char* p) const;
    QDate date(int f, const char* p) const;
    QDateTime dateTime(int f, const char* p) const;
    QString text(int f, const char* p) const;
    bool null(int f, const char* p) const;
    bool truth(int f, const char* p) const; // L: T/t/Y/y; numbers: not zero
    void putText(int f, char* p, QStringView s) const;
    // A number right-aligned in a numeric field as the writer formats it; one too wide is an error.
    template <typename T> void putNumber(int f, char* p, T v) const;
    void putFloat(int f, char* p, long double v) const;
    void putWhole(int f, char* p, qint64 v) const;
    void putBlank(int f, char* p) const;
    void putDate(int f, char* p, const QDate& d) const;
    void putValue(int f, char* p, const QVariant& value) const;
    void putString(int f, char* p, const QString& s) const;
    // putValue() of a QString, without wrapping it in a QVariant.
    void putStringValue(int f, char* p, const QString& s) const;
    void blankRecord(char* r) const;
    // Stores field `of` of `from` (its bytes at `src`) into field `f` at `dst`, converted to its kind.
    void copyValue(const RecordCodec& from, int of, const char* src, int f, char* dst) const;
};

} // namespace torgal::dbf
