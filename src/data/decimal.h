#pragma once
// Numbers to text and back: the one home of parsing, rounding and formatting, for the grids,
// the INI files, the reports and the table writer alike. Fixed for every locale: decimal comma,
// no thousands separator.
//
// Values are formatted the way the original toolkit did: first written with 18 significant
// digits, then rounded to the asked digits with halves away from zero, so 3 * 1,15 shows 3,45 and
// 2,675 shows 2,68. A value that is exactly a double and not a whole number (a double
// computation) is first taken to 15 significant digits instead, the digits a double really
// holds, so the double nearest to 2,675 shows 2,68 as well, unless its exact digits end within
// 18 (13711115270505,875 stays exact). The table writer takes the same digits, so a value is
// stored as it is shown. Infinities and NaN show as "INF", "-INF",
// "NAN". A value that rounds to zero shows no minus sign.

#include <QString>
#include <QStringView>

namespace torgal::fmt {

// Fixed format: "-ddd,dd" with exactly `digits` decimals and at least one digit before the comma,
// keeping at most `precision` significant digits (1234567,891 with 2 decimals and precision 8
// shows "1234567,90"). A value with more than `precision` integer digits falls back to
// general(value, precision).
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
qint64 roundHalfEven(long double value);                   // Round: 2,5 -> 2; 3,5 -> 4
qint64 truncate(long double value);                        // toward zero
constexpr qint64 halve(qint64 value) { return value / 2; } // toward zero: -5 -> -2

// Money rounding: the value the money text shows (two decimals, halves away from zero).
long double roundMoney(long double value);

} // namespace torgal::fmt

namespace torgal::decimal {

// ---- significant digits

// ±n·10^-scale, n <= 10^digits: a finite value rounded to its significant digits.
struct Scaled {
    bool negative = false;
    unsigned long long n = 0;
    int scale = 0;
};
// Exact rounding of `value` to `digits` (1..18) significant digits, ties to even as the C library
// rounds, through the library's conversion: every finite value. False for INF and NaN.
// `whole`, when given, tells whether no digit was rounded away (the value is exactly n·10^-scale).
bool exactDigits(long double value, int digits, Scaled& out, bool* whole = nullptr);
// The same result from the bits of the x87 extended value with integer arithmetic, the hot path
// of the writer and the grids; false (the caller takes exactDigits) outside about 1e-10..1e15.
bool quickDigits(long double value, int digits, Scaled& out, bool* whole = nullptr);

// ---- numbers as a dBase record holds them: right-justified text with '.' as decimal point

// Parses a numeric field's bytes: blanks (spaces, NULs) around, optional sign, digits with '.'
// or ',' as decimal point, optional exponent. `blank` is set for an all-blank field (value 0).
// False for garbage. Never gives a negative zero.
bool parseField(const char* begin, const char* end, long double& out, bool& blank);
// The same as a whole number; a fraction is truncated. False for garbage or overflow.
bool parseFieldWhole(const char* begin, const char* end, qint64& out, bool& blank);

// Writes `value` with `decimals` places and '.' point (the digits of the money rules above,
// halves away from zero) into `buf`; returns the length, or -1 when it needs more than `width`
// characters or is not finite. This is what a record holds, and so the answer to "does this
// value fit a field of this width".
int fieldText(long double value, int decimals, char* buf, int width);
int fieldText(qint64 value, int decimals, char* buf, int width);

// A stored number's shortest text in the program's style: no leading zeros or '+', no trailing
// fraction zeros, ',' as separator ("0012.5000" -> "12,5"). Empty for the exponent form or
// garbage, where the caller formats the parsed value with fmt::general.
QString canonicalFieldText(const char* begin, const char* end);

// ---- the stock sheet's fast paths
// Recounting a whole sheet converts and formats some 100,000 numbers; its cells almost always
// hold the plain forms "123" and "123,45", which these handle directly with results identical
// to fmt::toNumber, fmt::money and fmt::general.

// A converted cell: its value, and its exact hundredths when the text is plain.
struct CellNumber {
    long double value = 0;
    bool plain = false;
    qint64 hundredths = 0;
};

// fmt::toNumber(text), remembering the hundredths of a plain text. Throws ConversionError.
CellNumber cellNumber(QStringView text);
// fmt::money of a whole number of hundredths.
QString moneyOfHundredths(qint64 hundredths);
// fmt::money(a.value * b.value).
QString moneyOfProduct(const CellNumber& a, const CellNumber& b);
// fmt::general(value), with `written` set to the number that text reads back as.
QString generalOf(long double value, CellNumber& written);

} // namespace torgal::decimal
