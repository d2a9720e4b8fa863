/*
 * Tests the fmt text conversions: fixed, money and general for display, the rounding helpers,
 * roundMoney, and the parsers toNumber, toInteger, toDate and toTime with their try forms. Most
 * tests are tables of value and expected text walked in a loop, and the value and settings are
 * streamed when a case fails. Each parser is checked in pairs: the try form must return false and
 * leave its output untouched, and the throwing form must raise ConversionError for the same text.
 * A random test compares money's shortcut with the full fixed conversion.
 */
#include "data/errors.h"
#include "data/formats.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <random>
#include <vector>

using namespace torgal;

// Readable failure output for texts (internal linkage: other test files may have their own).
static void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// One fmt::fixed case: the value, the decimals to show, the significant-digit limit, and the
// expected text with a decimal comma.
struct FixedCase {
    long double value;
    int digits;
    int precision;
    const char* expected;
};

// Adding 0.10 ten thousand times piles up binary error; two decimals must still show 1000,00.
long double sumOfTenThousandDimes() {
    long double sum = 0;
    for (int i = 0; i < 10000; ++i)
        sum += 0.10L;
    return sum;
}

} // namespace

TEST(Formats, FixedRoundsTheEighteenDigitTextHalvesAwayFromZero) {
    // Halves round away from zero once the value is taken to 18 significant digits, so the double
    // just below 2.675 still shows 2,68. A result that rounds to zero drops its minus sign. Once
    // the integer digits exceed the precision, the general format takes over.
    const FixedCase cases[] = {
        {3 * 1.15L, 2, 15, "3,45"},
        {2.675L, 2, 15, "2,68"},
        {static_cast<long double>(2.675), 2, 15, "2,68"},    // a double, 2,67499999999999982...
        {static_cast<long double>(3 * 1.15), 2, 15, "3,45"}, // double arithmetic, 3,4499999999999997
        {static_cast<long double>(1.005), 2, 15, "1,01"},
        {sumOfTenThousandDimes(), 2, 10, "1000,00"},
        {-0.005L, 2, 15, "-0,01"},
        {-0.004L, 2, 15, "0,00"}, // rounds to zero: no minus sign
        {-0.0L, 2, 15, "0,00"},
        {0, 2, 10, "0,00"},
        {12.5L, 2, 10, "12,50"},
        {0.5L, 0, 15, "1"},
        {2.5L, 0, 15, "3"},
        {-2.5L, 0, 15, "-3"},
        {0.001L, 2, 15, "0,00"},
        {1e-20L, 2, 15, "0,00"},
        {999.995L, 2, 10, "1000,00"},
        {99.5L, 0, 2, "1E2"}, // rounding adds an integer digit beyond the precision
        {1234567.891234L, 2, 10, "1234567,89"},
        {-1234567.895L, 2, 10, "-1234567,90"},
        {0.1L, 4, 15, "0,1000"},
        {9999999999.494L, 2, 10, "9999999999,00"}, // ten significant digits, all before the comma
        {9999999999.994L, 2, 10, "1E10"},          // rounds to eleven integer digits
        // More integer digits than the precision: general format with that precision.
        {12345678901.0L, 2, 10, "1,23456789E10"},
        {9999999999.995L, 2, 10, "1E10"},
        {1234.5678L, 2, 3, "1,23E3"},
        {123456789012345678.0L, 2, 15, "1,23456789012346E17"},
    };
    // The comma in the expected text is the decimal separator of every fmt output.
    for (const auto& c : cases)
        EXPECT_EQ(fmt::fixed(c.value, c.digits, c.precision), QString::fromLatin1(c.expected))
            << "value " << static_cast<double>(c.value) << " digits " << c.digits;
}

TEST(Formats, MoneyIsFixedTwoDecimalsPrecisionTen) {
    // money is fixed(v, 2, 10). 1234567890.125 already has ten integer digits and leaves no room
    // for decimals, while 12345678.125 has eight and keeps two, rounding its half up to 13.
    EXPECT_EQ(fmt::money(12.5L), "12,50");
    EXPECT_EQ(fmt::money(3 * 1.15L), "3,45");
    EXPECT_EQ(fmt::money(-0.001L), "0,00");
    EXPECT_EQ(fmt::money(1234567890.125L), "1234567890,00"); // precision 10 leaves no decimals
    EXPECT_EQ(fmt::money(12345678.125L), "12345678,13");
    // Eleven integer digits exceed precision 10, so the result is in the general form.
    EXPECT_EQ(fmt::money(12345678901.25L), "1,23456789E10");
}

TEST(Formats, MoneyOfWholeHundredthsIsTheFixedText) {
    // Money takes a shortcut for values that are whole hundredths below 10^8; it must write what
    // the full conversion writes, on both sides of every edge of the shortcut.
    std::mt19937_64 rng(20261213);
    // The edges are counts of hundredths. 9'999'999'999 is 99999999.99, the largest
    // whole-hundredth value below 10^8, and 10'000'000'000 is exactly 10^8; the small ones cover
    // zero, the first cent and the first whole unit.
    const long long edges[] = {0, 1, 5, 99, 100, 9'999'999'999LL, 10'000'000'000LL, 10'000'000'001LL};
    std::vector<long double> values;
    for (long long h : edges)
        for (long double sign : {1.0L, -1.0L}) {
            // For each edge and sign there are three values: the exact hundredth, a value with a
            // third decimal place, and one a half-cent above, which must go through rounding.
            values.push_back(sign * h / 100.0L);
            values.push_back(sign * h / 1000.0L);
            values.push_back(sign * (h / 100.0L + 0.005L));
        }
    for (int i = 0; i < 20000; ++i) {
        // Random counts of hundredths in [-10^10, 10^10) fall on both sides of the shortcut's
        // limit for both signs.
        const long long h = static_cast<long long>(rng() % 20'000'000'000ULL) - 10'000'000'000LL;
        values.push_back(h / 100.0L);
        values.push_back(h / 1000.0L);
        // Multiplying instead of dividing gives values near, but not always exactly on, whole
        // hundredths.
        values.push_back(h * 0.01L);
        values.push_back(3 * (h / 100.0L));
    }
    // ASSERT stops at the first mismatch, so one wrong value does not flood the output.
    for (long double v : values)
        ASSERT_EQ(fmt::money(v), fmt::fixed(v, 2, 10)) << static_cast<double>(v);
}

TEST(Formats, GeneralFormat) {
    // general keeps at most the given number of significant digits and drops trailing zeros. It
    // writes plain text while the integer digits fit the precision and the value is at least 1e-5,
    // and otherwise writes "E" with the exponent, no plus sign and no leading zeros. So 1e15 has
    // 16 digits and becomes "1E15" at precision 15, and 0.0000099999 becomes "9,9999E-6".
    const struct {
        long double value;
        int precision;
        const char* expected;
    } cases[] = {
        {0, 15, "0"},
        {-0.0L, 15, "0"},
        {100, 15, "100"},
        {123.456L, 15, "123,456"},
        {-0.5L, 15, "-0,5"},
        {0.1L + 0.2L, 15, "0,3"},
        {1.0L / 3, 15, "0,333333333333333"},
        {2.0L / 3, 15, "0,666666666666667"},
        {12345678.12345678L, 15, "12345678,1234568"},
        {999999999999999.0L, 15, "999999999999999"},
        {1e15L, 15, "1E15"},
        {1e20L, 15, "1E20"},
        {-1.5e20L, 15, "-1,5E20"},
        {1.5e-7L, 15, "1,5E-7"},
        {-2.5e-6L, 15, "-2,5E-6"},
        {0.00001L, 15, "0,00001"},
        {0.000012345L, 15, "0,000012345"},
        {0.0000099999L, 15, "9,9999E-6"},
        {0.0001234L, 15, "0,0001234"},
        {1e-300L, 15, "1E-300"},
        {1.5e300L, 15, "1,5E300"},
        {12.345L, 3, "12,3"},
        {99.96L, 3, "100"},
        {1234.5L, 3, "1,23E3"},
        {0.125L, 2, "0,13"},
        {-0.125L, 2, "-0,13"},
        {static_cast<long double>(0.1 + 0.2), 15, "0,3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fmt::general(c.value, c.precision), QString::fromLatin1(c.expected))
            << "value " << static_cast<double>(c.value) << " precision " << c.precision;
}

TEST(Formats, NonFiniteValues) {
    // Non-finite values give INF, -INF and NAN in both general and money.
    EXPECT_EQ(fmt::general(std::numeric_limits<long double>::infinity()), "INF");
    EXPECT_EQ(fmt::money(-std::numeric_limits<long double>::infinity()), "-INF");
    EXPECT_EQ(fmt::general(std::numeric_limits<long double>::quiet_NaN()), "NAN");
}

TEST(Formats, IntegerText) {
    EXPECT_EQ(fmt::integer(0), "0");
    EXPECT_EQ(fmt::integer(-42), "-42");
    // The minimum qint64 has no positive counterpart, yet its full text must come out.
    EXPECT_EQ(fmt::integer(std::numeric_limits<qint64>::min()), "-9223372036854775808");
}

TEST(Formats, GeneralTextReadsBackToTheSameText) {
    // The round trip compares texts, not values: the number read back must only print the same
    // again.
    const long double values[] = {3 * 1.15L, 1.0L / 7, -2.5e-6L, 1e20L, 0.00001L, 12345.678L};
    for (long double v : values) {
        const QString text = fmt::general(v);
        EXPECT_EQ(fmt::general(fmt::toNumber(text)), text);
    }
}

TEST(Formats, RoundingHelpers) {
    const struct {
        long double value;
        qint64 even, trunc;
    } cases[] = {
        {2.5L, 2, 2},    {3.5L, 4, 3},
        {-2.5L, -2, -2}, {-3.5L, -4, -3},
        {0.5L, 0, 0},    {1.5L, 2, 1},
        {-0.5L, 0, 0},   {2.4999L, 2, 2},
        {2.6L, 3, 2},    {-2.6L, -3, -2},
        {2.9L, 3, 2},    {-2.9L, -3, -2},
        {7.0L, 7, 7},    {1e12L + 0.5L, 1000000000000, 1000000000000},
    };
    // roundHalfEven sends exact halves to the even neighbour (2.5 to 2, 3.5 to 4, -2.5 to -2) and
    // other values to the nearest whole number. truncate drops the fraction toward zero, so -2.9
    // gives -2.
    for (const auto& c : cases) {
        EXPECT_EQ(fmt::roundHalfEven(c.value), c.even) << static_cast<double>(c.value);
        EXPECT_EQ(fmt::truncate(c.value), c.trunc) << static_cast<double>(c.value);
    }
    // halve is constexpr and rounds toward zero: -5 gives -2 rather than -3, and -1 gives 0.
    static_assert(fmt::halve(-5) == -2);
    static_assert(fmt::halve(5) == 2);
    static_assert(fmt::halve(-1) == 0);
}

TEST(Formats, RoundMoneyIsTheValueTheMoneyTextShows) {
    // roundMoney returns the number money's text shows, so 1234567890.125 becomes the whole
    // 1234567890, because precision 10 left it no decimals.
    EXPECT_EQ(fmt::roundMoney(3 * 1.15L), fmt::toNumber(u"3,45"));
    EXPECT_EQ(fmt::roundMoney(2.675L), fmt::toNumber(u"2,68"));
    EXPECT_EQ(fmt::roundMoney(-0.005L), fmt::toNumber(u"-0,01"));
    EXPECT_EQ(fmt::roundMoney(-0.004L), 0.0L);
    EXPECT_EQ(fmt::roundMoney(999.995L), 1000.0L);
    EXPECT_EQ(fmt::roundMoney(1234567890.125L), fmt::toNumber(u"1234567890"));
    EXPECT_EQ(fmt::roundMoney(12345678.125L), fmt::toNumber(u"12345678,13"));
}

TEST(Formats, TextToNumber) {
    const struct {
        const char* text;
        long double value;
    } good[] = {
        {"5", 5},        {"5,", 5},
        {",5", 0.5L},    {" -12,50 ", -12.5L},
        {"+3", 3},       {"05", 5},
        {"1E3", 1000},   {"1,5e-2", 0.015L},
        {"2,5E+2", 250}, {"3,45", 3.45L},
        {"\t7\t", 7},    {"-0", 0},
        {"1e-99999", 0}, {"123456789012345678901234567890", 123456789012345678901234567890.0L},
    };
    for (const auto& c : good) {
        long double v = -1;
        EXPECT_TRUE(fmt::tryToNumber(QString::fromLatin1(c.text), v)) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(fmt::toNumber(QString::fromLatin1(c.text)), c.value) << c.text;
    }
    // Rejected: a point instead of a comma, inner blanks, an exponent without digits, a bare sign
    // or comma, an exponent that overflows, and a hexadecimal prefix.
    const char* bad[] = {"",    " ", "abc", "5.0", "1 000", "1,2,3",   "E5",   "5E",
                         "5E+", "-", ",",   "+-5", "12a",   "1e99999", "5 ,0", "0x10"};
    for (const char* text : bad) {
        long double v = 42;
        EXPECT_FALSE(fmt::tryToNumber(QString::fromLatin1(text), v)) << text;
        // A failed parse keeps the 42 it was given.
        EXPECT_EQ(v, 42) << "untouched on failure: " << text;
        EXPECT_THROW(fmt::toNumber(QString::fromLatin1(text)), ConversionError) << text;
    }
}

TEST(Formats, TextToWholeNumber) {
    const struct {
        const char* text;
        qint64 value;
    } good[] = {
        {"05", 5},
        {"  7", 7},
        {"-12", -12},
        {"+3", 3},
        {"0", 0},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
    };
    for (const auto& c : good)
        EXPECT_EQ(fmt::toInteger(QString::fromLatin1(c.text)), c.value) << c.text;
    // The good table reaches both ends of the qint64 range; one past either end, a decimal comma,
    // an exponent and inner blanks are rejected.
    const char* bad[] = {"5,0",
                         "",
                         " ",
                         "-",
                         "1E3",
                         "0x10",
                         "12a",
                         "1 2",
                         "9223372036854775808",
                         "-9223372036854775809",
                         "99999999999999999999"};
    for (const char* text : bad) {
        qint64 v = 42;
        EXPECT_FALSE(fmt::tryToInteger(QString::fromLatin1(text), v)) << text;
        EXPECT_EQ(v, 42) << text;
        EXPECT_THROW(fmt::toInteger(QString::fromLatin1(text)), ConversionError) << text;
    }
}

TEST(Formats, ConversionErrorTextsNameTheValue) {
    // Runs f and returns the text of the ConversionError it throws, or an empty string when
    // nothing is thrown, so a missing throw fails the comparison.
    auto message = [](auto&& f) -> QString {
        try {
            f();
        } catch (const ConversionError& e) {
            return e.text();
        }
        return {};
    };
    // Each message quotes the rejected text between apostrophes.
    EXPECT_EQ(message([] { fmt::toNumber(u"abc"); }), QString::fromUtf8("'abc' не является числом"));
    EXPECT_EQ(message([] { fmt::toInteger(u"5,0"); }), QString::fromUtf8("'5,0' не является целым числом"));
    EXPECT_EQ(message([] { fmt::toDate(u"32.13.2024"); }), QString::fromUtf8("'32.13.2024' не является датой"));
    EXPECT_EQ(message([] { fmt::toTime(u"25:00:00"); }), QString::fromUtf8("'25:00:00' не является временем"));
}

TEST(Formats, Dates) {
    // shortDate writes day and month with two digits each, and an invalid QDate gives empty text.
    EXPECT_EQ(fmt::shortDate(QDate(2024, 3, 5)), "05.03.2024");
    EXPECT_EQ(fmt::shortDate(QDate(1999, 12, 31)), "31.12.1999");
    EXPECT_EQ(fmt::shortDate(QDate()), "");

    // A two-digit year below 50 falls in the 2000s and one of 50 or above in the 1900s (49 gives
    // 2049, 50 gives 1950, 00 gives 2000). A four-digit year is taken as it stands, and a
    // one-digit day or month is accepted.
    const struct {
        const char* text;
        QDate date;
    } good[] = {
        {"05.03.2024", QDate(2024, 3, 5)}, {"5.3.24", QDate(2024, 3, 5)},     {"05.03.49", QDate(2049, 3, 5)},
        {"01.01.50", QDate(1950, 1, 1)},   {"31.12.99", QDate(1999, 12, 31)}, {"29.02.2024", QDate(2024, 2, 29)},
        {" 05.03.24 ", QDate(2024, 3, 5)}, {"05.03.00", QDate(2000, 3, 5)},   {"01.01.1949", QDate(1949, 1, 1)},
    };
    for (const auto& c : good)
        EXPECT_EQ(fmt::toDate(QString::fromLatin1(c.text)), c.date) << c.text;

    // Rejected: an impossible day or month, 29 February in a non-leap year, other separators, a
    // missing year, a three- or five-digit year, trailing text, day 00 and a three-digit day.
    const char* bad[] = {"32.13.2024", "29.02.2023", "",           "05/03/2024",  "05.03.",     "2024-03-05",
                         "05.03.202",  "5.3.2024x",  "00.01.2024", "123.01.2024", "05.03.20245"};
    for (const char* text : bad) {
        QDate d(2000, 1, 1);
        EXPECT_FALSE(fmt::tryToDate(QString::fromLatin1(text), d)) << text;
        EXPECT_EQ(d, QDate(2000, 1, 1)) << text;
        EXPECT_THROW(fmt::toDate(QString::fromLatin1(text)), ConversionError) << text;
    }
}

TEST(Formats, Times) {
    // longTime writes the hour without a leading zero but minutes and seconds with two digits;
    // toTime reads that form back and also accepts hours and minutes alone.
    EXPECT_EQ(fmt::longTime(QTime(9, 5, 7)), "9:05:07");
    EXPECT_EQ(fmt::longTime(QTime(23, 59, 59)), "23:59:59");
    EXPECT_EQ(fmt::toTime(u"9:05:07"), QTime(9, 5, 7));
    EXPECT_EQ(fmt::toTime(u"09:05"), QTime(9, 5));
    EXPECT_EQ(fmt::toTime(fmt::longTime(QTime(0, 0, 1))), QTime(0, 0, 1));
    for (const char* text : {"25:00:00", "9-05", "", "9:60", "9:05:07x"})
        EXPECT_THROW(fmt::toTime(QString::fromLatin1(text)), ConversionError) << text;
}
