/*
 * Reads a Paradox table file whole into memory, checks each header count and offset against the
 * file's size, and copies the records found along the chain of data blocks into one contiguous
 * buffer. read() opens the file and caps its size, then hands the bytes to parse(), which fills
 * fields_, offsets_, data_, records_ and codePage_. value() later decodes one field on demand from
 * that buffer and relies on the offsets summing to recordSize_. The helpers decode little-endian
 * header integers, sign-flipped big-endian field values and text in the table's code page.
 */
#include "data/paradox_table.h"

#include "data/codec.h"
#include "data/errors.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTime>

#include <algorithm>
#include <cstring>
#include <vector>

namespace torgal {
namespace {

// Header integers are little-endian; the caller must have checked that 2 or 4 bytes lie inside the
// data.
quint16 le16(const uchar* p) { return quint16(p[0] | (p[1] << 8)); }
quint32 le32(const uchar* p) {
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// value() uses this to treat a field of all zero bytes as empty.
bool allZero(const uchar* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] != 0)
            return false;
    return true;
}

// A whole number of `n` bytes (2 or 4), big-endian with the sign bit flipped.
qint64 flippedInteger(const uchar* p, int n) {
    quint32 u = 0;
    for (int i = 0; i < n; ++i)
        u = (u << 8) | p[i];
    // Example with n = 2: bytes 0x80 0x05 give 0x8005, and flipping bit 15 gives 5; bytes 0x7F
    // 0xFB give 0x7FFB, then 0xFFFB, which is -5 as qint16.
    u ^= quint32(1) << (8 * n - 1);
    if (n == 2)
        return qint16(quint16(u));
    return qint32(u);
}

// A double, big-endian: positive values have the sign bit flipped, negative ones every bit.
double flippedDouble(const uchar* p) {
    uchar b[8];
    // A set high bit means the stored value was non-negative, so clearing it restores the double:
    // 1.0 (0x3FF0...) is stored as 0xBFF0.... Otherwise every bit was inverted and is inverted
    // back.
    if (p[0] & 0x80) {
        std::memcpy(b, p, 8);
        b[0] &= 0x7F;
    } else {
        for (int i = 0; i < 8; ++i)
            b[i] = uchar(~p[i]);
    }
    quint64 bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = (bits << 8) | b[i];
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// parse() refuses a field of any type not listed here.
bool knownType(unsigned char t) {
    switch (t) {
    case px::Alpha:
    case px::Date:
    case px::Short:
    case px::Long:
    case px::Currency:
    case px::Number:
    case px::Logical:
    case px::MemoBlob:
    case px::Blob:
    case px::FmtMemo:
    case px::Ole:
    case px::Graphic:
    case px::Time:
    case px::Timestamp:
    case px::AutoInc:
    case px::Bcd:
    case px::Bytes:
        return true;
    default:
        return false;
    }
}

// The fixed sizes of the binary kinds; 0 for those of any size.
int fixedSize(unsigned char t) {
    // parse() compares each field's size byte with these sizes. For alpha, memo, blob and the
    // other kinds of any size, every nonzero size is accepted.
    switch (t) {
    case px::Short:
        return 2;
    case px::Long:
    case px::AutoInc:
    case px::Date:
    case px::Time:
        return 4;
    case px::Number:
    case px::Currency:
    case px::Timestamp:
        return 8;
    case px::Logical:
        return 1;
    default:
        return 0;
    }
}

QString decodeText(QByteArrayView bytes, int codePage) {
    // Version-5 and later tables carry a code page; older ones leave codePage_ at 0, which is
    // decoded as 1251. If no decoder exists for windows-N or cpN, the text also falls back to
    // 1251.
    if (codePage == 1251 || codePage == 0)
        return cp1251::decode(bytes);
    const QByteArray name = codePage == 866 ? QByteArrayLiteral("IBM866") : "windows-" + QByteArray::number(codePage);
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        decoder = QStringDecoder(("cp" + QByteArray::number(codePage)).constData());
    if (!decoder.isValid())
        return cp1251::decode(bytes);
    return decoder(bytes);
}

} // namespace

ParadoxTable ParadoxTable::read(const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TableError(QStringLiteral("Не удается открыть таблицу %1: %2").arg(shown, file.errorString()));
    // The size is checked before readAll, so an oversized file is never loaded.
    if (file.size() > kMaxFileSize)
        throw TableError(
            QStringLiteral("Не удается открыть таблицу %1: файл слишком велик (%2 байт)").arg(shown).arg(file.size()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw TableError(QStringLiteral("Не удается прочитать таблицу %1: %2").arg(shown, file.errorString()));
    return parse(bytes, path);
}

ParadoxTable ParadoxTable::parse(const QByteArray& bytes, const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    auto broken = [&](const QString& why) {
        return TableError(QStringLiteral("Не удается открыть таблицу Paradox %1: %2").arg(shown, why));
    };
    const qint64 size = bytes.size();
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    // 0x58 is where field info starts below version 5, so the fixed header bytes read next lie
    // inside the data.
    if (size < 0x58)
        throw broken(QStringLiteral("файл короче заголовка таблицы (%1 байт)").arg(size));

    ParadoxTable t;
    t.path_ = path;
    const int recordSize = le16(p + 0x00);
    const int headerSize = le16(p + 0x02);
    const int fileType = p[0x04];
    const int maxTableSize = p[0x05];
    const quint32 declared = le32(p + 0x06);
    const int firstBlock = le16(p + 0x0E);
    const int fieldCount = le16(p + 0x21);
    const int version = p[0x39];
    if (fileType != 0 && fileType != 2)
        throw broken(QStringLiteral("файл не является таблицей Paradox (тип %1)").arg(fileType));
    const int infoStart = version >= 5 ? 0x78 : 0x58;
    // For version 5 and later infoStart is 0x78, so this check also keeps the reads at 0x5C and
    // 0x6A inside the file.
    if (headerSize < infoStart || headerSize > size)
        throw broken(QStringLiteral("неверная длина заголовка (%1 байт, а в файле %2)").arg(headerSize).arg(size));
    // A nonzero value at either offset marks a password-protected table, which is refused.
    if (le32(p + 0x25) != 0 || (version >= 5 && le32(p + 0x5C) != 0))
        throw broken(QStringLiteral("таблица защищена паролем"));
    if (version >= 5)
        t.codePage_ = le16(p + 0x6A);
    if (maxTableSize < 1 || maxTableSize > 32)
        throw broken(QStringLiteral("неверный размер блока (%1)").arg(maxTableSize));
    // For example, a size byte of 2 gives 2048-byte data blocks.
    const int blockSize = maxTableSize * 0x400;
    // All the 2-byte type/size pairs must fit inside the header.
    if (fieldCount < 1 || fieldCount > 255 || infoStart + 2 * fieldCount > headerSize)
        throw broken(QStringLiteral("неверное число полей (%1)").arg(fieldCount));
    // A block must hold its 6-byte head plus at least one record.
    if (recordSize < 1 || recordSize + 6 > blockSize)
        throw broken(QStringLiteral("неверная длина записи (%1 байт)").arg(recordSize));

    int sum = 0;
    for (int i = 0; i < fieldCount; ++i) {
        ParadoxField f;
        f.type = p[infoStart + 2 * i];
        const int sizeByte = p[infoStart + 2 * i + 1];
        if (!knownType(f.type))
            throw broken(
                QStringLiteral("поле %1 неизвестного типа 0x%2").arg(i + 1).arg(f.type, 2, 16, QLatin1Char('0')));
        // A BCD field always takes 17 bytes; its size byte holds the count of decimals instead, at
        // most 32.
        if (f.type == px::Bcd) {
            f.size = px::kBcdSize;
            f.decimals = sizeByte;
            if (f.decimals > 32)
                throw broken(QStringLiteral("поле %1: неверное число знаков (%2)").arg(i + 1).arg(f.decimals));
        } else {
            f.size = sizeByte;
            const int fixed = fixedSize(f.type);
            if (f.size == 0 || (fixed != 0 && f.size != fixed))
                throw broken(QStringLiteral("поле %1: неверная длина (%2)").arg(i + 1).arg(f.size));
        }
        // Offsets are a running sum: fields of 10, 4 and 8 bytes sit at 0, 10 and 14, and the
        // record must then be 22 bytes.
        t.offsets_.append(sum);
        sum += f.size;
        t.fields_.append(f);
    }
    if (sum != recordSize)
        throw broken(
            QStringLiteral("длина записи %1 байт не совпадает с суммой длин полей (%2)").arg(recordSize).arg(sum));
    t.recordSize_ = recordSize;

    // The table name pointer and the field name pointers, the table name, then the field names.
    qint64 at = infoStart + 2 * qint64(fieldCount) + 4 + 4 * qint64(fieldCount) + (version >= 12 ? 261 : 79);
    for (int i = 0; i < fieldCount; ++i) {
        qint64 end = at;
        // Each name must end with a zero byte before the header ends.
        while (end < headerSize && p[end] != 0)
            ++end;
        if (end >= headerSize)
            throw broken(QStringLiteral("имя поля %1 выходит за заголовок").arg(i + 1));
        QString name = decodeText(QByteArrayView(bytes.constData() + at, end - at), t.codePage_).trimmed();
        // An empty name becomes "Поле" plus the field's 1-based number.
        if (name.isEmpty())
            name = QStringLiteral("Поле%1").arg(i + 1);
        t.fields_[i].name = name;
        at = end + 1;
    }

    // Counts first, against the room the file has: nothing is allocated by a count not checked.
    const qint64 room = (size - headerSize) / recordSize;
    if (declared > quint64(room))
        throw broken(
            QStringLiteral("в заголовке %1 записей, а в файле места не больше чем для %2").arg(declared).arg(room));
    // Blocks are numbered from 1, so visited has one extra slot and index 0 is never used.
    const qint64 blocksInFile = (size - headerSize + blockSize - 1) / blockSize;
    std::vector<bool> visited(size_t(blocksInFile) + 1, false);
    t.data_.reserve(qsizetype(declared) * recordSize);
    qint64 found = 0;
    // A block number of 0 ends the chain; a firstBlock of 0 means no blocks, and declared must
    // then be 0.
    for (int block = firstBlock; block != 0;) {
        if (block > blocksInFile)
            throw broken(QStringLiteral("блок данных %1 за концом файла").arg(block));
        // Visiting a block twice would mean a loop in the chain, which would otherwise never end.
        if (visited[size_t(block)])
            throw broken(QStringLiteral("цепочка блоков данных замкнута на блоке %1").arg(block));
        visited[size_t(block)] = true;
        const qint64 start = headerSize + qint64(block - 1) * blockSize;
        if (start + 6 > size)
            throw broken(QStringLiteral("блок данных %1 обрезан").arg(block));
        const int next = le16(p + start);
        // The offset is read as signed; a negative offset means the block holds no records, but
        // its next link is still followed.
        const int lastOffset = qint16(le16(p + start + 4));
        if (lastOffset >= 0) {
            // The offset must fall on a record boundary, and the last record must fit in the
            // block. For example, offset 44 with 22-byte records gives 3 records.
            if (lastOffset % recordSize != 0 || 6 + lastOffset + recordSize > blockSize)
                throw broken(QStringLiteral("неверное число записей в блоке %1").arg(block));
            const int n = lastOffset / recordSize + 1;
            if (start + 6 + qint64(n) * recordSize > size)
                throw broken(QStringLiteral("блок данных %1 обрезан").arg(block));
            found += n;
            // Failing as soon as the count passes declared keeps data_ within the size reserved
            // above.
            if (found > qint64(declared))
                throw broken(QStringLiteral("в блоках больше записей, чем %1 из заголовка").arg(declared));
            t.data_.append(bytes.constData() + start + 6, qsizetype(n) * recordSize);
        }
        block = next;
    }
    if (found != qint64(declared))
        throw broken(QStringLiteral("в заголовке %1 записей, а в блоках данных %2").arg(declared).arg(found));
    t.records_ = int(found);
    return t;
}

// Both indexes must be in range; no check is made here.
QVariant ParadoxTable::value(int record, int field) const {
    const ParadoxField& f = fields_.at(field);
    const auto* v =
        reinterpret_cast<const uchar*>(data_.constData()) + qsizetype(record) * recordSize_ + offsets_.at(field);
    if (f.type == px::Alpha) {
        // Text ends at the first zero byte or at the end of the field. All-zero alpha bytes
        // therefore give an empty QString, not an invalid QVariant.
        const auto* end = static_cast<const uchar*>(std::memchr(v, 0, size_t(f.size)));
        const qsizetype n = end ? end - v : f.size;
        return decodeText(QByteArrayView(reinterpret_cast<const char*>(v), n), codePage_);
    }
    if (allZero(v, f.size))
        return {};
    switch (f.type) {
    case px::Short:
        return flippedInteger(v, 2);
    case px::Long:
    case px::AutoInc:
        return flippedInteger(v, 4);
    case px::Number:
    case px::Currency:
        return flippedDouble(v);
    case px::Logical:
        // The high bit is ignored, as in the other sign-flipped values; any nonzero low bits read
        // as true.
        return (v[0] & 0x7F) != 0;
    case px::Date: {
        // Days from 1 January of year 1, which is day 1.
        const QDate d = QDate::fromJulianDay(flippedInteger(v, 4) + 1721425);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case px::Time: {
        const qint64 ms = flippedInteger(v, 4);
        // A value outside one day's milliseconds gives an empty result.
        if (ms < 0 || ms >= 86400000)
            return {};
        return QTime::fromMSecsSinceStartOfDay(int(ms));
    }
    case px::Bcd: {
        // 34 digits of four bits: the first byte holds the sign (high bit set: positive; a
        // negative value has every digit complemented), then 32 digits of which the last
        // `decimals` follow the decimal point.
        const bool negative = (v[0] & 0x80) == 0;
        QString text;
        const int point = 34 - f.decimals;
        // Nibble i is the high half of byte i/2 when i is even and the low half when odd; nibbles
        // 0 and 1 are the sign byte. With 2 decimals the point goes before nibble 32, and with 0
        // decimals no point is added.
        for (int i = 2; i < 34; ++i) {
            int digit = (i % 2 == 0 ? v[i / 2] >> 4 : v[i / 2]) & 0x0F;
            if (negative)
                digit ^= 0x0F;
            // A nibble above 9 is not a decimal digit, so the whole value is empty.
            if (digit > 9)
                return {};
            if (i == point)
                text += u'.';
            text += QChar(u'0' + digit);
        }
        qsizetype lead = 0;
        // Leading zeros are dropped, but the zero before the point and the last digit stay:
        // "000012.50" becomes "12.50" and "00.05" becomes "0.05".
        while (lead + 1 < text.size() && text[lead] == u'0' && text[lead + 1] != u'.')
            ++lead;
        text.remove(0, lead);
        // With 32 decimals the point comes first, so a zero is added: ".5..." becomes "0.5...".
        if (text.startsWith(u'.'))
            text.prepend(u'0');
        // A zero with the negative sign set would otherwise print as "-0.00".
        const bool zero = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u'0' || c == u'.'; });
        if (negative && !zero)
            text.prepend(u'-');
        return text;
    }
    default:
        return {}; // memos, pictures, timestamps and bytes are not imported
    }
}

} // namespace torgal
