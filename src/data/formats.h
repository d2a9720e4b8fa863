#pragma once
// Number, date and time texts, fixed for every locale: decimal comma, no thousands separator,
// dd.MM.yyyy dates, H:mm:ss times. Values are formatted the way the original toolkit did: first
// written with 18 significant digits, then rounded to the asked digits with halves away from zero,
// so 3 * 1,15 shows 3,45 and 2,675 shows 2,68. A value that is exactly a double and not a whole
// number (a table field, a double computation) is first taken to 15 significant digits instead,
// the digits a double really holds, so the double nearest to 2,675 shows 2,68 as well.
// Infinities and NaN show as "INF", "-INF", "NAN". A value that rounds to zero shows no minus sign.

#include <QDate>
#include <QString>
#include <QStringView>
#include <QTime>

namespace torgal::fmt {

// Fixed format: "-ddd,dd" with exactly `digits` decimals and at least one digit before the comma.
// A value with more than `precision` integer digits falls back to general(value, precision).
QString fixed(long double value, int digits, int precision = 15);

// Money: fixed format, two decimals, precision 10 ("12,50").
QString money(long double value);

// General format: at most `precision` significant digits, no trailing zeros or trailing comma;
// scientific ("1E20", "1,5E-7") when the value has more than `precision` integer digits or is
// below 0,00001 in magnitude (and not 0).
QString general(long double value, int precision = 15);

// Whole numbers: plain decimal digits with a minus sign when negative.
QString integer(qint64 value);

// Text to number: optional sign, digits, optional "," with digits, optional exponent; blanks
// around are ignored; "." is not a decimal separator. "5," is 5. Throws ConversionError.
long double toNumber(QStringView text);
bool tryToNumber(QStringView text, long double& out);

// Text to whole number: optional sign and digits, leading blanks allowed. "05" is 5;
// "5,0" and "" are errors. Throws ConversionError.
qint64 toInteger(QStringView text);
bool tryToInteger(QStringView text, qint64& out);

// Rounding helpers of the renderers.
qint64 roundHalfEven(long double value); // Round: 2,5 -> 2; 3,5 -> 4
qint64 truncate(long double value);      // toward zero
constexpr qint64 halve(qint64 value) { return value / 2; } // toward zero: -5 -> -2

// Money rounding: the value the money text shows (two decimals, halves away from zero).
long double roundMoney(long double value);

// Short date dd.MM.yyyy; reading also takes d.M.yy forms (years 50..99 -> 19xx, 00..49 -> 20xx).
QString shortDate(const QDate& date);
QDate toDate(QStringView text); // throws ConversionError
bool tryToDate(QStringView text, QDate& out);

// Long time H:mm:ss; reading takes H:mm and H:mm:ss with one or two digits per part.
QString longTime(const QTime& time);
QTime toTime(QStringView text); // throws ConversionError

} // namespace torgal::fmt
