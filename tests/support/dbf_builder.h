#pragma once
// Builds small .DBF files byte by byte for the table tests, the way other programs lay them
// out (dBase III/IV 32-byte descriptors, level-7 48-byte descriptors from offset 68), so the
// tests do not depend on the writer they check.

#include "data/codec.h"

#include <QByteArray>
#include <QString>

#include <cstring>
#include <string>
#include <vector>

namespace torgal::test {

struct DbfField {
    std::string name;
    char type;
    int width;
    int decimals = 0;
    unsigned char mdxFlag = 0; // descriptor byte 31 (level 7: 37)
};

struct DbfBuilder {
    unsigned char version = 0x03;
    unsigned char ldid = 0;
    unsigned char mdx = 0; // header byte 28
    std::string driver;    // level-7 language driver name
    std::vector<DbfField> fields;
    std::vector<QByteArray> records; // each with its deletion flag
    bool eofMark = true;

    bool level7() const { return (version & 0x07) == 0x04; }

    // A live record from field texts (cp1251-encoded, padded with blanks to the field widths;
    // numeric texts right-justified). Raw bytes can be given with rawRecord().
    DbfBuilder& record(const std::vector<QString>& values, char flag = ' ') {
        QByteArray r(1, flag);
        for (size_t i = 0; i < fields.size(); ++i) {
            QByteArray v = i < values.size() ? cp1251::encode(values[i]) : QByteArray();
            const int w = fields[i].width;
            if (v.size() > w)
                v.truncate(w);
            const QByteArray pad(w - v.size(), ' ');
            r += (fields[i].type == 'N' || fields[i].type == 'F') ? pad + v : v + pad;
        }
        records.push_back(r);
        return *this;
    }
    DbfBuilder& rawRecord(const QByteArray& bytesWithFlag) {
        records.push_back(bytesWithFlag);
        return *this;
    }

    int recordLength() const {
        int n = 1;
        for (const auto& f : fields)
            n += f.width;
        return n;
    }

    QByteArray build() const {
        const int start = level7() ? 68 : 32;
        const int size = level7() ? 48 : 32;
        QByteArray h(start + size * int(fields.size()) + 1, '\0');
        h[0] = char(version);
        h[1] = char(99);
        h[2] = char(12);
        h[3] = char(31);
        const quint32 n = quint32(records.size());
        for (int i = 0; i < 4; ++i)
            h[4 + i] = char((n >> (8 * i)) & 0xFF);
        h[8] = char(h.size() & 0xFF);
        h[9] = char(h.size() >> 8);
        const int rl = recordLength();
        h[10] = char(rl & 0xFF);
        h[11] = char(rl >> 8);
        h[28] = char(mdx);
        h[29] = char(ldid);
        if (level7())
            for (size_t i = 0; i < driver.size() && i < 32; ++i)
                h[32 + int(i)] = driver[i];
        for (size_t i = 0; i < fields.size(); ++i) {
            const int p = start + size * int(i);
            const auto& f = fields[i];
            for (size_t c = 0; c < f.name.size(); ++c)
                h[p + int(c)] = f.name[c];
            const int t = level7() ? 32 : 11;
            h[p + t] = f.type;
            h[p + t + 1 + (level7() ? 0 : 4)] = char(f.width);
            h[p + t + 2 + (level7() ? 0 : 4)] = char(f.decimals);
            h[p + (level7() ? 37 : 31)] = char(f.mdxFlag);
        }
        h[h.size() - 1] = 0x0D;
        QByteArray out = h;
        for (const auto& r : records)
            out += r;
        if (eofMark)
            out += char(0x1A);
        return out;
    }
};

// Level-7 binary values as a record holds them: I (and +) big-endian with the sign bit inverted,
// O big-endian with the sign bit set for non-negative values and every bit inverted otherwise.
inline QByteArray level7Int(qint32 v) {
    const quint32 u = quint32(v) ^ 0x80000000u;
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((u >> (24 - 8 * i)) & 0xFF);
    return b;
}
inline QByteArray level7Double(double v) {
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    bits = (bits & 0x8000000000000000ull) ? ~bits : (bits ^ 0x8000000000000000ull);
    QByteArray b(8, '\0');
    for (int i = 0; i < 8; ++i)
        b[i] = char((bits >> (56 - 8 * i)) & 0xFF);
    return b;
}

} // namespace torgal::test
