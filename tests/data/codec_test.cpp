#include "data/codec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <gtest/gtest.h>

using namespace torgal;

TEST(Cp1251, EveryByteRoundTrips) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    EXPECT_EQ(cp1251::encode(cp1251::decode(all)), all);
}

TEST(Cp1251, AgreesWithIcuOnEveryAssignedByte) {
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
    EXPECT_EQ(cp1251::encode(QString::fromUtf8("中")), QByteArray("?"));
}
