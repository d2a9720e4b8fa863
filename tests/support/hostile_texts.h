#pragma once
// Texts a real shop can type that are hard to print: names of wide capitals ("Ш", "Ж", "Щ", "Ю", "М")
// with a space now and then, as long as the field allows, and sums of seven digits.

#include <QString>

namespace torgal::test {

// `start` followed by wide capitals (a space every seventh character) up to `length` characters.
inline QString wideText(const QString& start, int length = 50) {
    static const QString letters = QStringLiteral("ШЖЩЮМ");
    QString s = start;
    for (int i = 0; s.size() < length; ++i)
        s += i % 7 == 6 ? QChar(u' ') : letters[i % letters.size()];
    return s.left(length);
}

inline const QString kSevenDigitSum = QStringLiteral("9876543,21");
inline const QString kSevenDigitCount = QStringLiteral("1234567");

} // namespace torgal::test
