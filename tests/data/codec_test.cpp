/*
 * Checks the code page 1251 codec against itself and against Qt's own windows-1251 decoder: all
 * 256 bytes survive decode then encode, each assigned byte decodes as Qt decodes it, Russian
 * letters and punctuation map to single bytes, and characters the page lacks become '?'. The
 * exhaustive test builds a map from each decoded character back to its byte and holds encode(),
 * encodeChar() and encodable() to that map for every UTF-16 unit.
 */
#include "data/codec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <gtest/gtest.h>

#include <map>

using namespace torgal;

TEST(Cp1251, EveryByteRoundTrips) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    // The round trip can only hold if no two bytes decode to the same character; otherwise encode
    // could give back just one of them.
    EXPECT_EQ(cp1251::encode(cp1251::decode(all)), all);
}

TEST(Cp1251, AgreesWithIcuOnEveryAssignedByte) {
    // Stops the test when this Qt build has no decoder under that name, rather than comparing
    // against invalid results.
    QStringDecoder icu("windows-1251");
    ASSERT_TRUE(icu.isValid());
    for (int b = 0; b < 256; ++b) {
        if (b == 0x98)
            continue; // unassigned in the code page
        const QByteArray one(1, static_cast<char>(b));
        EXPECT_EQ(cp1251::decode(one), icu.decode(one)) << "byte " << b;
    }
}

TEST(Cp1251, RussianTextAndUnmappableCharacters) {
    const QString text = QString::fromUtf8("Ёлка ёж №5 «Торгаль» — €");
    const QByteArray bytes = cp1251::encode(text);
    EXPECT_EQ(bytes, QByteArray("\xA8\xEB\xEA\xE0 \xB8\xE6 \xB9"
                                "5 \xAB\xD2\xEE\xF0\xE3\xE0\xEB\xFC\xBB \x97 \x88"));
    EXPECT_EQ(cp1251::decode(bytes), text);
    // A character with no byte in the page is replaced by one '?', not dropped.
    EXPECT_EQ(cp1251::encode(QString::fromUtf8("中")), QByteArray("?"));
}

// Every UTF-16 unit is encoded as the byte that decodes to it, or '?' when no byte does; encode(),
// encodeChar() and encodable() agree on all of them.
TEST(Cp1251, EveryCodeUnitEncodesToTheByteThatDecodesToIt) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString decoded = cp1251::decode(all);
    std::map<char16_t, char> byteOf;
    for (int b = 0; b < 256; ++b)
        byteOf[decoded[b].unicode()] = static_cast<char>(b);
    // 256 distinct keys prove the decoding is one-to-one, which the reverse lookup below relies
    // on.
    ASSERT_EQ(byteOf.size(), 256u) << "no two bytes decode to the same character";

    QString every;
    QByteArray expected;
    // Covers all 65536 units, lone surrogates included; ASSERT stops at the first mismatch so one
    // bad range does not flood the output.
    for (int u = 0; u < 0x10000; ++u) {
        const QChar c{char16_t(u)};
        const auto it = byteOf.find(char16_t(u));
        const char want = it == byteOf.end() ? '?' : it->second;
        every.append(c);
        expected.append(want);
        ASSERT_EQ(cp1251::encodeChar(c), want) << "U+" << std::hex << u;
        ASSERT_EQ(cp1251::encodable(QStringView(&c, 1)), it != byteOf.end()) << "U+" << std::hex << u;
    }
    EXPECT_EQ(cp1251::encode(every), expected);
}

TEST(Cp1251, EncodableTexts) {
    EXPECT_TRUE(cp1251::encodable(u""));
    EXPECT_TRUE(cp1251::encodable(u"Товар №5 «Ёлка» — 10 €, что?"));
    // The view's explicit length of 3 keeps the embedded NUL in the text, and NUL still counts as
    // encodable.
    EXPECT_TRUE(cp1251::encodable(QStringView(u"a\0b", 3)));
    EXPECT_FALSE(cp1251::encodable(u"Товар ✓"));
    EXPECT_FALSE(cp1251::encodable(u"中"));
    EXPECT_FALSE(cp1251::encodable(u"ǅ")); // U+01C5: in the range of the code page's letters, not in it
    EXPECT_FALSE(cp1251::encodable(QString::fromUtf8("\xF0\x9F\x98\x80"))); // a surrogate pair
}
