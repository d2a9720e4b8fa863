// The number module: one rule for the grids, the reports and the table writer.

#include "data/dbf_table.h"
#include "data/decimal.h"
#include "data/errors.h"
#include "support/dbf_builder.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include <limits>

using namespace torgal;
using namespace torgal::test;

// Checks one set of number rules across display, fit checks and record storage. decimal::fieldText
// renders a value into a fixed-width record field, or reports that it does not fit. fmt::fixed and
// fmt::money give the display text. DbfTable::fieldFits, fits and setFloat must agree on what a
// field can hold. decimal::parseField reads record text back. The two local helpers turn a
// negative fieldText result into one marker string, so a failed fit compares like any other text,
// and PrintTo makes gtest show a failing QString as quoted UTF-8.
static void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// Renders into a 300-byte buffer; a negative count means the value does not fit the width and
// becomes the marker text, otherwise the first n bytes are the field text.
QString fieldText(long double v, int decimals, int width) {
    char buf[300];
    const int n = decimal::fieldText(v, decimals, buf, width);
    return n < 0 ? QStringLiteral("<не помещается>") : QString::fromLatin1(buf, n);
}

// Same as fieldText but calls the qint64 overload, so whole numbers take the integer path and
// never pass through long double rounding.
QString wholeFieldText(qint64 v, int decimals, int width) {
    char buf[300];
    const int n = decimal::fieldText(v, decimals, buf, width);
    return n < 0 ? QStringLiteral("<не помещается>") : QString::fromLatin1(buf, n);
}

} // namespace

// Numbers on both sides of 2^64, where the digits stop needing 128-bit arithmetic.
TEST(Decimal, FieldTextAroundSixtyFourBits) {
    // The widths leave room for the longest result: qint64 max has 19 digits, min needs 20 with
    // its sign, and four decimals add five more, so width 30 holds the 25 characters of
    // "-9223372036854775808.0000".
    EXPECT_EQ(wholeFieldText(std::numeric_limits<qint64>::max(), 0, 20), u"9223372036854775807");
    EXPECT_EQ(wholeFieldText(std::numeric_limits<qint64>::min(), 0, 20), u"-9223372036854775808");
    EXPECT_EQ(wholeFieldText(std::numeric_limits<qint64>::max(), 4, 30), u"9223372036854775807.0000");
    EXPECT_EQ(wholeFieldText(std::numeric_limits<qint64>::min(), 4, 30), u"-9223372036854775808.0000");
    EXPECT_EQ(wholeFieldText(-1, 2, 8), u"-1.00");
    EXPECT_EQ(wholeFieldText(0, 3, 8), u"0.000");
    // Thirty places at width 40 give "1." and 30 zeros, 32 characters in all.
    EXPECT_EQ(wholeFieldText(1, 30, 40), QStringLiteral("1.") + QString(30, u'0'));
    EXPECT_EQ(fieldText(18446744073709551616.0L, 0, 30), u"18446744073709551600"); // 2^64, 18 digits kept
    EXPECT_EQ(fieldText(1e25L, 2, 40), u"10000000000000000000000000.00");
    EXPECT_EQ(fieldText(-1e25L, 0, 40), u"-10000000000000000000000000");
    // With 18 integer digits the last kept digit rounds up from 8 to 9 and the decimals come out
    // as zeros.
    EXPECT_EQ(fieldText(123456789012345678.9L, 2, 30), u"123456789012345679.00");
    // 0.125 is exact in binary, so it is a true half; it rounds away from zero to 0.13 for either
    // sign.
    EXPECT_EQ(fieldText(0.125L, 2, 8), u"0.13");
    EXPECT_EQ(fieldText(-0.125L, 2, 8), u"-0.13");
}

// The precision caps significant digits. 1234567.891 at precision 8 keeps 1234567.9 and shows it
// as "1234567,90"; at precision 10 both decimals survive.
TEST(Decimal, FixedKeepsTheSignificantDigitLimit) {
    struct Case {
        long double value;
        int digits, precision;
        const char* expected;
    } cases[] = {
        {1234567.891L, 2, 8, "1234567,90"},        {1234567.891L, 2, 10, "1234567,89"},
        {123456789.555L, 2, 10, "123456789,60"}, // money of a large cash sum: ten digits
        {1234567890.125L, 2, 10, "1234567890,00"}, {0.123456789L, 4, 3, "0,1230"},
        {99999.996L, 2, 7, "100000,00"}, // the carry makes a sixth integer digit, still within 7
        {-1234567.891L, 2, 8, "-1234567,90"},
    };
    // The streamed value and digits/precision pair identify which case failed.
    for (const Case& c : cases)
        EXPECT_EQ(fmt::fixed(c.value, c.digits, c.precision), QString::fromUtf8(c.expected))
            << double(c.value) << " " << c.digits << "/" << c.precision;
    // money keeps ten significant digits with two decimals, so 123456789.555 keeps one decimal;
    // roundMoney must return the number that text shows.
    EXPECT_EQ(fmt::money(123456789.555L), "123456789,60");
    EXPECT_EQ(fmt::roundMoney(123456789.555L), fmt::toNumber(u"123456789,6"));
}

// The table writer rounds with the same digits as the display: a double value is stored as it
// is shown, not one cent lower.
TEST(Decimal, RecordTextUsesTheDigitsOfTheDisplay) {
    struct Case {
        long double value;
        int decimals, width;
        const char* expected;
    } cases[] = {
        {static_cast<long double>(2.675), 2, 10, "2.68"}, // the double 2,67499999999999982...
        {static_cast<long double>(1.005), 2, 10, "1.01"},
        {2.675L, 2, 10, "2.68"},
        {3 * 1.15L, 2, 10, "3.45"},
        {-0.004L, 2, 10, "0.00"},
        {-0.005L, 2, 10, "-0.01"},
        {9.995L, 2, 4, "<не помещается>"}, // 10.00
        {9.994L, 2, 4, "9.99"},
        {-9.99L, 2, 4, "<не помещается>"},
        {99999.0L, 0, 5, "99999"},
        {99999.5L, 0, 5, "<не помещается>"},
        {12345678901234.5L, 4, 20, "12345678901234.5000"},
        {13711115270505.875L, 4, 20, "13711115270505.8750"}, // a double, but a short decimal: exact
        {1e300L, 2, 20, "<не помещается>"},
        {INFINITY, 2, 20, "<не помещается>"},
        // A header may give a field more places than any number has digits (found by fuzzing).
        {0.0L, 60, 62, "0.000000000000000000000000000000000000000000000000000000000000"},
        {0.5L, 60, 62, "<не помещается>"}, // 5·10^59 is beyond what the writer counts in
        {0.5L, 255, 255, "<не помещается>"},
        {0.5L, -1, 20, "<не помещается>"},
    };
    // Every case is checked against fieldText. Cases that fit, are below 10^15 and have at most 15
    // decimals are also checked against fmt::fixed at precision 18, with the comma turned into a
    // point, so the stored text equals the shown text.
    for (const Case& c : cases) {
        EXPECT_EQ(fieldText(c.value, c.decimals, c.width), QString::fromUtf8(c.expected)) << double(c.value);
        if (QByteArrayView(c.expected) != "<не помещается>" && c.value < 1e15L && c.decimals <= 15) {
            EXPECT_EQ(fmt::fixed(c.value, c.decimals, 18).replace(u',', u'.'), QString::fromUtf8(c.expected));
        }
    }
}

// The fast digits agree with the library's exact conversion, for both digit counts in use.
TEST(Decimal, QuickDigitsMatchTheExactConversion) {
    // A fixed seed makes the 200000 draws the same on every run.
    std::mt19937_64 rng(7);
    // Exponents in this range give magnitudes from about 3·10^-11 to about 3·10^15.
    std::uniform_real_distribution<double> exponent(-10.5, 15.5);
    int compared = 0;
    for (int i = 0; i < 200000; ++i) {
        long double v = std::pow(10.0L, static_cast<long double>(exponent(rng)));
        // The four cases cover exact doubles, values in whole hundredths, negative values, and
        // plain long doubles.
        switch (i % 4) {
        case 0:
            v = static_cast<long double>(static_cast<double>(v));
            break; // an exact double
        case 1:
            v = std::round(v * 100) / 100;
            break; // hundredths
        case 2:
            v = -v;
            break;
        default:
            break;
        }
        // When quickDigits declines a value (returns false) it is skipped. When it accepts,
        // exactDigits must also succeed and agree on the whole flag and the digits.
        for (int digits : {15, 18}) {
            decimal::Scaled quick, exact;
            // The flags start opposite, so the comparison fails unless both calls set them.
            bool quickWhole = false, exactWhole = true;
            if (!decimal::quickDigits(v, digits, quick, &quickWhole))
                continue;
            ASSERT_TRUE(decimal::exactDigits(v, digits, exact, &exactWhole));
            ASSERT_EQ(quickWhole, exactWhole) << static_cast<double>(v) << " digits " << digits;
            // The same value: equal after taking trailing zeros out of both.
            auto norm = [](decimal::Scaled s) {
                while (s.n != 0 && s.n % 10 == 0) {
                    s.n /= 10;
                    --s.scale;
                }
                return s;
            };
            const decimal::Scaled a = norm(quick), b = norm(exact);
            // A zero mantissa matches at any scale.
            ASSERT_TRUE(a.negative == b.negative && a.n == b.n && (a.n == 0 || a.scale == b.scale))
                << static_cast<double>(v) << " digits " << digits << ": " << a.n << "e-" << a.scale << " vs " << b.n
                << "e-" << b.scale;
            ++compared;
        }
    }
    // The 200000 values and two digit counts allow 400000 comparisons, so more than 300000 means
    // quickDigits accepts over three quarters of them.
    EXPECT_GT(compared, 300000) << "the fast path must cover the usual range";
}

// One answer to "does it fit": the same function the writer stores with.
TEST(Decimal, FieldFitsAnswersWhatTheWriterDoes) {
    // A real table with one appended record lets fieldFits, fits and setFloat be compared on
    // actual fields.
    TempHome home;
    // N has width 4 and 2 decimals: 9.99 fits, 9.995 rounds to 10.00 (five characters), and -9.99
    // needs five. W has width 5 and no decimals: 99999.5 rounds to 100000.
    const QList<FieldDef> defs = {{"N", FieldType::Numeric, 4, 2},
                                  {"W", FieldType::Numeric, 5, 0},
                                  {"C", FieldType::Character, 3, 0},
                                  {"D", FieldType::Date, 8, 0}};
    DbfTable::create(home.path(), "F", defs);
    DbfTable t;
    t.open(home.path(), "F");
    t.append();
    const long double values[] = {9.99L,
                                  9.994L,
                                  9.995L,
                                  -9.99L,
                                  -9.9L,
                                  99.99L,
                                  0.0L,
                                  99999.0L,
                                  99999.5L,
                                  -9999.0L,
                                  -99999.0L,
                                  1e30L,
                                  static_cast<long double>(NAN)};
    // For every field, including the character and date fields, and for every value, including
    // NaN, the static check, the table's fits and whether setFloat throws must all give the same
    // answer.
    for (int f = 0; f < defs.size(); ++f)
        for (long double v : values) {
            const bool fits = DbfTable::fieldFits(defs[f], v);
            EXPECT_EQ(t.fits(f, v), fits);
            bool stored = true;
            try {
                t.setFloat(f, v);
            } catch (const Error&) {
                stored = false;
            }
            EXPECT_EQ(stored, fits) << defs[f].name.toStdString() << " " << double(v);
        }
    EXPECT_TRUE(DbfTable::fieldFits(defs[0], 9.99L));
    EXPECT_FALSE(DbfTable::fieldFits(defs[0], 9.995L));
    const FieldDef binary{"I", FieldType::Integer, 4, 0};
    // An Integer field of 4 bytes holds 32 bits: 2147483647.4 rounds to the maximum, while .5
    // rounds past it.
    EXPECT_TRUE(DbfTable::fieldFits(binary, 2147483647.4L));
    EXPECT_FALSE(DbfTable::fieldFits(binary, 2147483647.5L));
    EXPECT_FALSE(DbfTable::fieldFits(binary, qint64(2147483648LL)));
    // Width 20 with 4 decimals leaves 15 integer characters. 999999999999999 has 15 digits and
    // fits, 10^15 needs 16, and -10^14 needs 15 digits plus its sign.
    EXPECT_TRUE(DbfTable::fieldFits(FieldDef{"K", FieldType::Numeric, 20, 4}, qint64(999999999999999LL)));
    EXPECT_FALSE(DbfTable::fieldFits(FieldDef{"K", FieldType::Numeric, 20, 4}, qint64(1000000000000000LL)));
    EXPECT_FALSE(DbfTable::fieldFits(FieldDef{"K", FieldType::Numeric, 20, 4}, qint64(-100000000000000LL)));
}

// The table layer shows a stored double in the program's general format, as the grids do.
TEST(Decimal, TableTextOfADoubleIsTheGeneralFormat) {
    TempHome home;
    DbfBuilder b;
    b.version = 0x04;
    b.driver = "DBWINUS0";
    // Each record is one blank byte followed by the 8-byte field built by level7Double.
    b.fields = {{"V", 'O', 8}};
    const double values[] = {1e-05, 1e-06, 0.0001, 12.5, 1e20, -2.5e-7, 1234567.891};
    for (double v : values)
        b.rawRecord(QByteArray(" ") + level7Double(v));
    writeAll(home.file("G.DBF"), b.build());
    DbfTable t;
    t.open(home.path(), "G");
    // asString reads the current record and next moves on, so values are compared in the order
    // they were written.
    for (double v : values) {
        EXPECT_EQ(t.asString("V"), fmt::general(v)) << v;
        t.next();
    }
    // 1e-05 is still written out in full, while 1e-06 switches to the exponent form.
    EXPECT_EQ(fmt::general(1e-05), "0,00001");
    EXPECT_EQ(fmt::general(1e-06), "1E-6");
}

TEST(Decimal, RecordParsingAgreesWithTypedTexts) {
    // Each text goes through parseField and through fmt::toNumber with the point changed to a
    // comma; both must give the identical long double, including for "5.", ".5" and an exponent.
    const char* texts[] = {"12.5", "12,5", "  -0.335", "1e3", "0.1", "123456789012.3456", "5.", ".5"};
    for (const char* text : texts) {
        // Both outputs start at values the call must overwrite.
        long double field = -1;
        bool blank = true;
        ASSERT_TRUE(decimal::parseField(text, text + std::strlen(text), field, blank)) << text;
        EXPECT_FALSE(blank);
        EXPECT_EQ(field, fmt::toNumber(QString::fromLatin1(text).replace(u'.', u','))) << text;
    }
    long double v = 1;
    bool blank = false;
    const char spaces[] = "   ";
    // Text of only blanks is accepted, sets blank and gives 0.
    EXPECT_TRUE(decimal::parseField(spaces, spaces + 3, v, blank));
    EXPECT_TRUE(blank);
    EXPECT_EQ(v, 0.0L);
    const char junk[] = "1.2.3";
    // A second decimal point rejects the field.
    EXPECT_FALSE(decimal::parseField(junk, junk + 5, v, blank));
    const char minusZero[] = "-0.00";
    ASSERT_TRUE(decimal::parseField(minusZero, minusZero + 5, v, blank));
    // The minus sign of "-0.00" must not survive as a negative zero.
    EXPECT_FALSE(std::signbit(v)) << "a record never gives a negative zero";
}
