#include "data/codec.h"

#include <array>

namespace torgal::cp1251 {
namespace {

// Upper half of the code page, bytes 0x80..0xFF.
constexpr std::array<char16_t, 128> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

struct ReverseTable {
    // Index by code point for the ranges the code page uses; 0 = not in the code page.
    std::array<unsigned char, 0x2200> map{};
    ReverseTable() {
        for (int i = 0; i < 128; ++i)
            map[kHigh[i]] = static_cast<unsigned char>(0x80 + i);
        for (int i = 0; i < 64; ++i) // А..я
            map[0x0410 + i] = static_cast<unsigned char>(0xC0 + i);
    }
};

const ReverseTable& reverse() {
    static const ReverseTable table;
    return table;
}

inline char16_t decodeByte(unsigned char b) {
    if (b < 0x80)
        return b;
    if (b >= 0xC0)
        return static_cast<char16_t>(0x0410 + (b - 0xC0));
    return kHigh[b - 0x80];
}

} // namespace

QString decode(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        dst[i] = QChar(decodeByte(static_cast<unsigned char>(bytes[i])));
    return out;
}

char encodeChar(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80)
        return static_cast<char>(u);
    if (u < reverse().map.size()) {
        const unsigned char b = reverse().map[u];
        if (b != 0)
            return static_cast<char>(b);
    }
    return '?';
}

QByteArray encode(QStringView text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    char* dst = out.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        dst[i] = encodeChar(text[i]);
    return out;
}

} // namespace torgal::cp1251
