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

// Every byte's character, built at compile time: decoding is one lookup per byte.
constexpr std::array<char16_t, 256> kDecode = [] {
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 0x80; ++b)
        t[size_t(b)] = char16_t(b);
    for (int b = 0x80; b < 0xC0; ++b)
        t[size_t(b)] = kHigh[size_t(b - 0x80)];
    for (int b = 0xC0; b < 0x100; ++b) // А..я
        t[size_t(b)] = char16_t(0x0410 + (b - 0xC0));
    return t;
}();

// The byte of every code point below U+2200 (the highest the code page uses is U+2122), '?' for
// those outside the code page.
constexpr size_t kReverseSize = 0x2200;
constexpr std::array<char, kReverseSize> kEncode = [] {
    std::array<char, kReverseSize> t{};
    t.fill('?');
    for (int b = 0; b < 0x100; ++b)
        t[kDecode[size_t(b)]] = static_cast<char>(b);
    return t;
}();

// Whether a code point below U+2200 is in the code page.
constexpr std::array<bool, kReverseSize> kInPage = [] {
    std::array<bool, kReverseSize> t{};
    for (int b = 0; b < 0x100; ++b)
        t[kDecode[size_t(b)]] = true;
    return t;
}();

// The last entry of both tables is outside the code page, so code points beyond them are looked
// up there, without a branch.
static_assert(!kInPage[kReverseSize - 1] && kEncode[kReverseSize - 1] == '?');
inline size_t slot(char16_t u) { return u < kReverseSize ? u : kReverseSize - 1; }

} // namespace

QString decode(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    auto* dst = reinterpret_cast<char16_t*>(out.data());
    const auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        dst[i] = kDecode[src[i]];
    return out;
}

char encodeChar(QChar c) { return kEncode[slot(c.unicode())]; }

void encodeTo(QStringView text, char* out) {
    const char16_t* src = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = kEncode[slot(src[i])];
}

QByteArray encode(QStringView text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    encodeTo(text, out.data());
    return out;
}

bool encodable(QStringView text) {
    const char16_t* src = text.utf16();
    bool all = true;
    for (qsizetype i = 0; i < text.size(); ++i)
        all &= kInPage[slot(src[i])];
    return all;
}

} // namespace torgal::cp1251
