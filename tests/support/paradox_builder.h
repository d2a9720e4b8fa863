#pragma once
// Writes small Paradox tables for the import tests, in the layout the reader (data/paradox_table.h)
// takes: a 2048-byte header of a version 7 table naming code page 1251, then 2048-byte data
// blocks chained from block 1. Field names and texts are stored in Windows-1251, as the old
// program's sellers' tables hold them. `damage` lets a test break one thing of the file.

#include "data/codec.h"
#include "data/paradox_table.h"

#include <QDate>
#include <QFile>
#include <QString>
#include <QVariant>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <vector>

// The type names the tests use.
inline constexpr char pxfAlpha = torgal::px::Alpha;
inline constexpr char pxfDate = torgal::px::Date;
inline constexpr char pxfShort = torgal::px::Short;
inline constexpr char pxfLong = torgal::px::Long;
inline constexpr char pxfCurrency = torgal::px::Currency;
inline constexpr char pxfNumber = torgal::px::Number;
inline constexpr char pxfLogical = torgal::px::Logical;
inline constexpr char pxfTime = torgal::px::Time;
inline constexpr char pxfAutoInc = torgal::px::AutoInc;
inline constexpr char pxfBCD = torgal::px::Bcd;
inline constexpr char pxfMemoBLOb = torgal::px::MemoBlob;

namespace torgal::test {

struct PxFieldSpec {
    QString name;
    char type;  // pxfAlpha, pxfLong, pxfShort, pxfNumber, pxfCurrency ...
    int length; // bytes in the record; for pxfBCD the number of decimals
};

inline void putBE(char* p, quint64 v, int n) {
    for (int i = n - 1; i >= 0; --i, v >>= 8)
        p[i] = char(v & 0xFF);
}
inline void putLE16(QByteArray& b, int at, int v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
inline void putLE32(QByteArray& b, int at, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// The bytes of a table. One record: a QString for alpha fields (a decimal text for BCD), a number
// for the others, a QDate for dates, a bool for logical fields, an invalid QVariant for empty.
inline QByteArray paradoxBytes(const std::vector<PxFieldSpec>& specs, const std::vector<std::vector<QVariant>>& records,
                               int recordsPerBlock = 0) {
    constexpr int kHeader = 0x800, kBlock = 0x800;
    std::vector<int> sizes;
    int recordSize = 0;
    for (const PxFieldSpec& s : specs) {
        sizes.push_back(s.type == pxfBCD ? px::kBcdSize : s.length);
        recordSize += sizes.back();
    }
    const int perBlock = recordsPerBlock > 0 ? recordsPerBlock : (kBlock - 6) / recordSize;
    const int blocks = records.empty() ? 0 : int((records.size() + size_t(perBlock) - 1) / size_t(perBlock));

    QByteArray h(kHeader, '\0');
    putLE16(h, 0x00, recordSize);
    putLE16(h, 0x02, kHeader);
    h[0x04] = 2; // a table without a primary index
    h[0x05] = char(kBlock / 0x400);
    putLE32(h, 0x06, quint32(records.size()));
    putLE16(h, 0x0A, blocks);
    putLE16(h, 0x0C, blocks);
    putLE16(h, 0x0E, blocks > 0 ? 1 : 0);
    putLE16(h, 0x10, blocks);
    putLE16(h, 0x21, int(specs.size()));
    h[0x39] = 12; // version 7
    putLE16(h, 0x6A, 1251);
    int at = 0x78;
    for (const PxFieldSpec& s : specs) {
        h[at++] = s.type;
        h[at++] = char(s.length);
    }
    at += 4 + 4 * int(specs.size()) + 261;
    for (const PxFieldSpec& s : specs) {
        const QByteArray name = cp1251::encode(s.name);
        std::memcpy(h.data() + at, name.constData(), size_t(name.size()));
        at += int(name.size()) + 1;
    }

    QByteArray out = h;
    for (int b = 0; b < blocks; ++b) {
        QByteArray block(kBlock, '\0');
        const int first = b * perBlock;
        const int n = std::min(perBlock, int(records.size()) - first);
        putLE16(block, 0, b + 1 < blocks ? b + 2 : 0);
        putLE16(block, 2, b);
        putLE16(block, 4, (n - 1) * recordSize);
        for (int r = 0; r < n; ++r) {
            char* rec = block.data() + 6 + r * recordSize;
            int offset = 0;
            for (size_t i = 0; i < specs.size(); ++i) {
                const auto& record = records[size_t(first + r)];
                const QVariant v = i < record.size() ? record[i] : QVariant();
                char* p = rec + offset;
                offset += sizes[i];
                if (!v.isValid())
                    continue;
                switch (specs[i].type) {
                case pxfAlpha: {
                    const QByteArray text = cp1251::encode(v.toString()).left(specs[i].length);
                    std::memcpy(p, text.constData(), size_t(text.size()));
                    break;
                }
                case pxfShort:
                    putBE(p, quint16(qint16(v.toInt())) ^ 0x8000u, 2);
                    break;
                case pxfLong:
                case pxfAutoInc:
                case pxfTime:
                    putBE(p, quint32(qint32(v.toInt())) ^ 0x80000000u, 4);
                    break;
                case pxfDate:
                    putBE(p, quint32(qint32(v.toDate().toJulianDay() - 1721425)) ^ 0x80000000u, 4);
                    break;
                case pxfLogical:
                    p[0] = char(v.toBool() ? 0x81 : 0x80);
                    break;
                case pxfBCD: {
                    // Sign byte, then 32 digits with `length` of them after the point.
                    QString t = v.toString();
                    const bool negative = t.startsWith(u'-');
                    if (negative)
                        t.remove(0, 1);
                    QString whole = t.section(u'.', 0, 0), frac = t.section(u'.', 1);
                    frac = frac.leftJustified(specs[i].length, u'0', true);
                    const QString digits = whole.rightJustified(32 - specs[i].length, u'0') + frac;
                    unsigned char nib[34] = {};
                    nib[0] = 0x8 | 0; // positive; complemented below when negative
                    nib[1] = uchar(specs[i].length & 0x0F);
                    for (int k = 0; k < 32; ++k)
                        nib[2 + k] = uchar(digits[k].digitValue());
                    for (int k = 0; k < 17; ++k) {
                        uchar byte = uchar((nib[2 * k] << 4) | nib[2 * k + 1]);
                        if (negative)
                            byte = k == 0 ? uchar(byte & 0x7F) : uchar(~byte);
                        p[k] = char(byte);
                    }
                    break;
                }
                default: { // number and currency
                    double d = v.toDouble();
                    quint64 bits = 0;
                    std::memcpy(&bits, &d, sizeof bits);
                    bits = d < 0 ? ~bits : bits ^ (quint64(1) << 63);
                    putBE(p, bits, 8);
                }
                }
            }
        }
        out += block;
    }
    return out;
}

inline void writePdx(const QString& path, const std::vector<PxFieldSpec>& specs,
                     const std::vector<std::vector<QVariant>>& records, int recordsPerBlock = 0) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(paradoxBytes(specs, records, recordsPerBlock)) < 0)
        throw std::runtime_error("cannot write the Paradox fixture " + path.toStdString());
}

} // namespace torgal::test
