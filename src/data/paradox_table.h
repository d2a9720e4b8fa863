#pragma once
// Reading Paradox tables (.DB), for the catalogue import: read-only, the whole table at once.
//
// The file is an outside file and may be damaged or hostile, so every count and offset of it is
// checked against the file's size before anything is allocated or followed: the header against
// the file, the fields against the header and the record length, the record count against the
// room the data blocks have, and the chain of data blocks is followed with every block visited
// once. A table that fails a check is a TableError naming the file and what is wrong.
//
// Layout (little-endian header, big-endian values): a header of `headerSize` bytes with the
// field types and sizes, the table name and the field names; then data blocks of
// `maxTableSize` x 1024 bytes, numbered from 1, each with a 6-byte head (next block, previous
// block, offset of its last record) and its records. Numbers are stored with the sign bit
// flipped so that they sort as bytes; a field of all zero bytes is empty.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

namespace torgal {

namespace px {
// Field types as the header stores them.
enum FieldType : unsigned char {
    Alpha = 0x01,
    Date = 0x02,
    Short = 0x03,
    Long = 0x04,
    Currency = 0x05,
    Number = 0x06,
    Logical = 0x09,
    MemoBlob = 0x0C,
    Blob = 0x0D,
    FmtMemo = 0x0E,
    Ole = 0x0F,
    Graphic = 0x10,
    Time = 0x14,
    Timestamp = 0x15,
    AutoInc = 0x16,
    Bcd = 0x17,
    Bytes = 0x18,
};
inline constexpr int kBcdSize = 17; // a BCD field's bytes; its header size byte holds the decimals
} // namespace px

struct ParadoxField {
    QString name;
    unsigned char type = 0;
    int size = 0;     // bytes in the record
    int decimals = 0; // BCD only
};

class ParadoxTable {
public:
    // Largest file read (a catalogue source of this size is no catalogue).
    static constexpr qint64 kMaxFileSize = qint64(512) * 1024 * 1024;

    // Reads the table in `path`. TableError naming the file when it cannot be read or is damaged.
    static ParadoxTable read(const QString& path);
    // The same from the file's bytes; `path` only names the file in the messages.
    static ParadoxTable parse(const QByteArray& bytes, const QString& path);

    const QString& path() const { return path_; }
    const QList<ParadoxField>& fields() const { return fields_; }
    int recordCount() const { return records_; }
    int codePage() const { return codePage_; }

    // A field of a record (both 0-based, in range): an invalid QVariant when the field is empty;
    // QString (alpha, and BCD as a decimal text with '.'), qint64 (short, long, auto-increment),
    // double (number, currency), QDate, QTime, bool. Memos, pictures and bytes give nothing.
    QVariant value(int record, int field) const;

private:
    QString path_;
    QList<ParadoxField> fields_;
    QList<int> offsets_;
    QByteArray data_; // the records one after another, in block-chain order
    int recordSize_ = 0;
    int records_ = 0;
    int codePage_ = 0;
};

} // namespace torgal
