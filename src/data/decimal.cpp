#include "data/decimal.h"

#include "data/errors.h"

#include <QtGlobal>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include <locale.h>

namespace torgal {
namespace {

using u128 = unsigned __int128;

constexpr int kMaxDigits = 18;
constexpr int kDoubleDigits = std::numeric_limits<double>::digits10; // 15

// base^0 .. base^(N-1).
template <typename T, size_t N> constexpr std::array<T, N> powers(T base) {
    std::array<T, N> a{};
    T v = 1;
    for (auto& x : a) {
        x = v;
        v *= base;
    }
    return a;
}

constexpr auto kPow10u = powers<unsigned long long, 20>(10);
constexpr auto kPow5 = powers<unsigned long long, 28>(5);
// 10^0 .. 10^27 as long double: all exact (5^27 < 2^64).
constexpr auto kPow10l = powers<long double, 28>(10);

// The "C" locale for strtold, whatever LC_NUMERIC the application set.
locale_t cLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// ---- the value's significant digits

using decimal::Scaled;

// A value that is exactly a double and not a whole number almost always came from a double (a
// table field, a double computation), where only 15 digits mean anything: 2,675 stored as a
// double is 2,67499999999999982..., which must still show 2,68. A double that is a short decimal
// (its exact digits end within 18, like 13711115270505,875) is taken exactly, so a stored value
// reads and writes back unchanged.
bool fromDouble(long double value) {
    const double asDouble = static_cast<double>(value);
    return static_cast<long double>(asDouble) == value && std::trunc(value) != value;
}

} // namespace

// Exact rounding to `digits` significant digits (ties to even, as the C library does), through
// the library's correctly rounded conversion; handles every finite value.
bool decimal::exactDigits(long double v, int digits, Scaled& out, bool* whole) {
    if (!std::isfinite(v))
        return false;
    out = Scaled{};
    out.negative = std::signbit(v);
    if (v == 0)
        return true;
    char buf[64];
    const int len = std::snprintf(buf, sizeof buf, "%.*Le", digits - 1, v);
    // "-d.ddde+XX"; the decimal point is whatever the C locale of the process says, so only
    // digits are taken up to the 'e'.
    int i = 0;
    int count = 0;
    for (; i < len && buf[i] != 'e'; ++i)
        if (buf[i] >= '0' && buf[i] <= '9') {
            out.n = out.n * 10 + unsigned(buf[i] - '0');
            ++count;
        }
    const int exponent = i < len ? std::atoi(buf + i + 1) : 0;
    out.scale = (count - 1) - exponent;
    if (whole) { // no digit beyond these (looked at far enough for any value this layer meets)
        char more[96];
        const int n = std::snprintf(more, sizeof more, "%.*Le", digits + 40, v);
        int at = 0, seen = 0;
        *whole = true;
        for (; at < n && more[at] != 'e'; ++at)
            if (more[at] >= '0' && more[at] <= '9' && seen++ >= digits && more[at] != '0')
                *whole = false;
    }
    return true;
}

// The same result as exactDigits for 1e-10 <= |v| < 1e15, from the bits of the x87 extended
// value with 128-bit integer arithmetic (the hot path of the writer and the grids). False when
// out of that range.
bool decimal::quickDigits(long double v, int digits, Scaled& out, bool* whole) {
#if defined(__x86_64__) || defined(__i386__)
    static_assert(std::numeric_limits<long double>::digits == 64);
    if (v == 0) {
        out = Scaled{};
        out.negative = std::signbit(v);
        if (whole)
            *whole = true;
        return true;
    }
    unsigned char raw[sizeof(long double)];
    std::memcpy(raw, &v, sizeof v);
    unsigned long long m;
    unsigned short signExp;
    std::memcpy(&m, raw, 8);
    std::memcpy(&signExp, raw + 8, 2);
    const int biased = signExp & 0x7FFF;
    if (biased == 0 || biased == 0x7FFF || !(m >> 63))
        return false;
    const int b = biased - 16383; // v in [2^b, 2^(b+1))
    const int e2 = b - 63;        // v = m * 2^e2
    // floor(b * log10 2); the true decimal exponent is this or one more.
    int k = (b >= 0) ? (b * 78913) >> 18 : -((-b * 78913 + (1 << 18) - 1) >> 18);
    for (int attempt = 0; attempt < 2; ++attempt, ++k) {
        const int p = digits - 1 - k; // scale giving `digits` digits
        if (p < 0 || p > 27)
            return false;
        const u128 scaled = u128(m) * kPow5[size_t(p)]; // v * 10^p = scaled * 2^(p + e2)
        const int shift = -(p + e2);
        if (shift <= 0 || shift >= 127)
            return false;
        u128 q = scaled >> shift;
        const u128 rem = scaled & ((u128(1) << shift) - 1);
        const u128 half = u128(1) << (shift - 1);
        if (q >= u128(kPow10u[size_t(digits)]))
            continue; // the estimate of k was one too small
        if (whole)
            *whole = rem == 0;
        if (rem > half || (rem == half && (q & 1)))
            ++q;
        out.negative = signExp & 0x8000;
        out.n = static_cast<unsigned long long>(q);
        out.scale = p;
        return true;
    }
    return false;
#else
    (void)v;
    (void)digits;
    (void)out;
    return false;
#endif
}

namespace {

Scaled toScaled(long double v, bool& ok) {
    Scaled s;
    if (!fromDouble(v)) {
        ok = decimal::quickDigits(v, kMaxDigits, s) || decimal::exactDigits(v, kMaxDigits, s);
        return s;
    }
    bool shortDecimal = false;
    ok = decimal::quickDigits(v, kMaxDigits, s, &shortDecimal) || decimal::exactDigits(v, kMaxDigits, s, &shortDecimal);
    if (ok && !shortDecimal)
        ok = decimal::quickDigits(v, kDoubleDigits, s) || decimal::exactDigits(v, kDoubleDigits, s);
    return s;
}

// ---- decimal digits for the display formats

// value = 0.d1 d2 ... dn x 10^exponent, so `exponent` is the number of integer digits (0 or
// negative for values below 1). No digits means zero.
struct Digits {
    bool negative = false;
    int exponent = 0;
    int count = 0;
    char digits[24] = {};
};

void stripTrailingZeros(Digits& d) {
    while (d.count > 0 && d.digits[d.count - 1] == '0')
        --d.count;
    if (d.count == 0)
        d.exponent = 0;
}

Digits toDigits(long double value) {
    Digits d;
    bool ok = false;
    const Scaled s = toScaled(value, ok);
    d.negative = s.negative;
    if (!ok || s.n == 0)
        return d;
    char rev[24];
    int n = 0;
    for (unsigned long long v = s.n; v != 0; v /= 10)
        rev[n++] = char('0' + int(v % 10));
    for (int i = 0; i < n; ++i)
        d.digits[i] = rev[n - 1 - i];
    d.count = n;
    d.exponent = n - s.scale;
    stripTrailingZeros(d);
    return d;
}

// Keeps the first `keep` digits, rounding the rest with halves away from zero.
void roundTo(Digits& d, int keep) {
    if (d.count == 0 || keep >= d.count)
        return;
    if (keep < 0) {
        d.count = 0;
        d.exponent = 0;
        return;
    }
    const bool up = d.digits[keep] >= '5';
    d.count = keep;
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[i];
        } else { // carried out of the first digit: 999,5 -> 1000
            d.digits[0] = '1';
            d.count = 1;
            ++d.exponent;
        }
    }
    stripTrailingZeros(d);
}

QString nonFinite(long double value) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

char digitAt(const Digits& d, int index) { return index >= 0 && index < d.count ? d.digits[index] : '0'; }

int writeUnsigned(char* out, int value) {
    char tmp[12];
    int n = 0;
    do {
        tmp[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = 0; i < n; ++i)
        out[i] = tmp[n - 1 - i];
    return n;
}

QString generalOf(const Digits& source, int precision) {
    Digits d = source;
    roundTo(d, precision);
    if (d.count == 0)
        return QStringLiteral("0");
    char buf[64];
    int n = 0;
    if (d.negative)
        buf[n++] = '-';
    if (d.exponent > precision || d.exponent < -4) {
        buf[n++] = d.digits[0];
        if (d.count > 1) {
            buf[n++] = ',';
            for (int i = 1; i < d.count; ++i)
                buf[n++] = d.digits[i];
        }
        buf[n++] = 'E';
        int e = d.exponent - 1;
        if (e < 0) {
            buf[n++] = '-';
            e = -e;
        }
        n += writeUnsigned(buf + n, e);
    } else if (d.exponent <= 0) {
        buf[n++] = '0';
        buf[n++] = ',';
        for (int i = d.exponent; i < 0; ++i)
            buf[n++] = '0';
        for (int i = 0; i < d.count; ++i)
            buf[n++] = d.digits[i];
    } else {
        for (int i = 0; i < d.exponent; ++i)
            buf[n++] = digitAt(d, i);
        if (d.count > d.exponent) {
            buf[n++] = ',';
            for (int i = d.exponent; i < d.count; ++i)
                buf[n++] = d.digits[i];
        }
    }
    return QString::fromLatin1(buf, n);
}

// Rounds to `digits` decimals within `precision` significant digits (the fixed format's rule).
void roundFixed(Digits& d, int digits, int precision) { roundTo(d, std::min(precision, d.exponent + digits)); }

// ---- parsing

// One grammar for typed texts and stored fields: blanks around, optional sign, digits with a
// decimal separator (',' only for typed texts, '.' or ',' in a record), optional exponent.
// Returns false for garbage or a value beyond long double; `blank` tells an all-blank text.
template <class Unit> bool parseText(const Unit* p, const Unit* e, bool record, long double& out, bool& blank) {
    auto isBlank = [record](Unit c) { return c == Unit(' ') || (record ? c == Unit('\0') : c == Unit('\t')); };
    while (p < e && isBlank(*p))
        ++p;
    while (e > p && isBlank(e[-1]))
        --e;
    blank = (p == e);
    if (blank)
        return false;
    const Unit* const start = p;
    bool negative = false;
    if (*p == Unit('-') || *p == Unit('+')) {
        negative = (*p == Unit('-'));
        ++p;
    }
    unsigned long long mantissa = 0;
    int significant = 0, fractionDigits = 0, digits = 0;
    bool exact = true, point = false;
    for (; p < e; ++p) {
        const Unit c = *p;
        if (c >= Unit('0') && c <= Unit('9')) {
            ++digits;
            if (point)
                ++fractionDigits;
            if (significant == 0 && c == Unit('0'))
                continue;
            if (significant < 19) {
                mantissa = mantissa * 10 + unsigned(c - Unit('0'));
                ++significant;
            } else {
                exact = false; // more digits than fit: let the library round them
            }
        } else if ((c == Unit(',') || (record && c == Unit('.'))) && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        return false;
    if (p < e) {
        if (*p != Unit('e') && *p != Unit('E'))
            return false;
        exact = false;
        const Unit* q = p + 1;
        if (q < e && (*q == Unit('-') || *q == Unit('+')))
            ++q;
        if (q == e)
            return false;
        for (; q < e; ++q)
            if (*q < Unit('0') || *q > Unit('9'))
                return false;
    }
    if (exact && fractionDigits < int(kPow10l.size())) {
        // Both operands are exact, so the quotient is the correctly rounded value.
        const long double v = static_cast<long double>(mantissa) / kPow10l[size_t(fractionDigits)];
        out = negative ? -v : v;
        return true;
    }
    std::string buf;
    buf.reserve(size_t(e - start));
    for (const Unit* c = start; c < e; ++c)
        buf += (*c == Unit(',')) ? '.' : char(*c);
    const long double v = strtold_l(buf.c_str(), nullptr, cLocale());
    if (!std::isfinite(v))
        return false;
    out = v;
    return true;
}

// ---- the record's text of a number

// Writes ±digits with `decimals` places ('.' point, at least one integer digit), rounding half
// away from zero. Returns the length, or -1 when the result would need more than `cap` chars.
int formatScaled(bool negative, u128 n, int scale, int decimals, char* buf, int cap) {
    // A field's decimal count comes from its file: anything a header can say is answered.
    if (decimals < 0 || decimals > 255 || decimals + 1 > cap)
        return -1;
    u128 r;
    if (scale <= decimals) {
        r = n;
        for (int i = scale; i < decimals; ++i) {
            if (r > (u128(1) << 120))
                return -1;
            r *= 10;
        }
    } else {
        const int drop = scale - decimals;
        if (drop >= 39) {
            r = 0;
        } else {
            u128 div = 1;
            for (int i = 0; i < drop; ++i)
                div *= 10;
            u128 rem;
            if ((n >> 64) == 0 && drop <= 19) { // 64-bit division where it is enough: far cheaper
                const auto n64 = static_cast<unsigned long long>(n);
                const auto div64 = static_cast<unsigned long long>(div);
                r = n64 / div64;
                rem = n64 % div64;
            } else {
                r = n / div;
                rem = n % div;
            }
            if (rem >= div - rem)
                ++r;
        }
    }
    char digits[40 + 256]; // the 39 digits of a 128-bit integer, or up to 255 places and a unit
    int count = 0;
    while ((r >> 64) != 0) {
        digits[count++] = char('0' + int(r % 10));
        r /= 10;
    }
    auto low = static_cast<unsigned long long>(r);
    do {
        digits[count++] = char('0' + int(low % 10));
        low /= 10;
    } while (low != 0);
    const bool zero = (count == 1 && digits[0] == '0');
    while (count <= decimals)
        digits[count++] = '0';
    const bool minus = negative && !zero;
    const int len = count + (minus ? 1 : 0) + (decimals > 0 ? 1 : 0);
    if (len > cap)
        return -1;
    int o = 0;
    if (minus)
        buf[o++] = '-';
    for (int i = count - 1; i >= 0; --i) {
        buf[o++] = digits[i];
        if (i == decimals && decimals > 0)
            buf[o++] = '.';
    }
    return o;
}

// ---- the sheet's plain cells

// Optional minus, 1 to 13 digits, optionally "," and 0 to 2 digits; nothing else.
bool readPlain(QStringView text, decimal::CellNumber& out) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    const bool negative = n > 0 && text[0] == u'-';
    if (negative)
        ++i;
    qint64 whole = 0;
    int digits = 0;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits) {
        if (digits == 13)
            return false;
        whole = whole * 10 + (text[i].unicode() - u'0');
    }
    if (digits == 0)
        return false;
    qint64 fraction = 0;
    if (i < n && text[i] == u',') {
        ++i;
        int decimals = 0;
        for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i, ++decimals) {
            if (decimals == 2)
                return false;
            fraction = fraction * 10 + (text[i].unicode() - u'0');
        }
        if (decimals == 1)
            fraction *= 10;
    }
    if (i != n)
        return false;
    const qint64 hundredths = whole * 100 + fraction;
    const long double magnitude = static_cast<long double>(hundredths) / 100.0L;
    out.value = negative ? -magnitude : magnitude; // "-0" is -0, as the general parser has it
    out.plain = true;
    out.hundredths = negative ? -hundredths : hundredths;
    return true;
}

QString quoted(QStringView text) { return QLatin1Char('\'') + text.toString() + QLatin1Char('\''); }

} // namespace

// =============================================================================== fmt

namespace fmt {

QString fixed(long double value, int digits, int precision) {
    if (!std::isfinite(value))
        return nonFinite(value);
    digits = qBound(0, digits, kMaxDigits);
    precision = qBound(1, precision, kMaxDigits);
    Digits d = toDigits(value);
    const Digits original = d;
    roundFixed(d, digits, precision);
    if (d.exponent > precision)
        return generalOf(original, precision);
    char buf[64];
    int n = 0;
    if (d.negative && d.count > 0)
        buf[n++] = '-';
    if (d.exponent <= 0) {
        buf[n++] = '0';
    } else {
        for (int i = 0; i < d.exponent; ++i)
            buf[n++] = digitAt(d, i);
    }
    if (digits > 0) {
        buf[n++] = ',';
        for (int i = 0; i < digits; ++i)
            buf[n++] = digitAt(d, d.exponent + i);
    }
    return QString::fromLatin1(buf, n);
}

QString money(long double value) {
    // The common case, a value read or computed as a whole number of hundredths below 10^8: the
    // long double nearest to h ÷ 100 is within 2^-64 of it, so its 18 significant digits are those
    // of h ÷ 100 and nothing is rounded; the text is written from h directly.
    if (std::fabs(value) < 1e8L) {
        const long long hundredths = std::llroundl(value * 100.0L);
        if (static_cast<long double>(hundredths) / 100.0L == value)
            return decimal::moneyOfHundredths(hundredths);
    }
    return fixed(value, 2, 10);
}

QString general(long double value, int precision) {
    if (!std::isfinite(value))
        return nonFinite(value);
    return generalOf(toDigits(value), qBound(1, precision, kMaxDigits));
}

QString integer(qint64 value) { return QString::number(value); }

bool tryToNumber(QStringView text, long double& out) {
    bool blank = false;
    const char16_t* p = text.utf16();
    return parseText(p, p + text.size(), false, out, blank);
}

long double toNumber(QStringView text) {
    long double v = 0;
    if (!tryToNumber(text, v))
        throw ConversionError(quoted(text) + QStringLiteral(" не является числом"));
    return v;
}

bool tryToInteger(QStringView text, qint64& out) {
    int i = 0;
    const int size = static_cast<int>(text.size());
    while (i < size && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < size && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    if (i == size)
        return false;
    // Accumulate as a negative number so that the most negative qint64 is reachable.
    qint64 v = 0;
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    for (; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        const int digit = c - u'0';
        if (v < (kMin + digit) / 10)
            return false;
        v = v * 10 - digit;
    }
    if (!negative) {
        if (v == kMin)
            return false;
        v = -v;
    }
    out = v;
    return true;
}

qint64 toInteger(QStringView text) {
    qint64 v = 0;
    if (!tryToInteger(text, v))
        throw ConversionError(quoted(text) + QStringLiteral(" не является целым числом"));
    return v;
}

qint64 roundHalfEven(long double value) {
    const long double lower = std::floor(value);
    const long double diff = value - lower;
    long double r = lower;
    if (diff > 0.5L || (diff == 0.5L && std::fmod(lower, 2.0L) != 0))
        r = lower + 1;
    return static_cast<qint64>(r);
}

qint64 truncate(long double value) { return static_cast<qint64>(std::trunc(value)); }

long double roundMoney(long double value) {
    if (!std::isfinite(value))
        return value;
    Digits d = toDigits(value);
    roundFixed(d, 2, 10);
    if (d.count == 0)
        return 0;
    char buf[64];
    int n = 0;
    if (d.negative)
        buf[n++] = '-';
    buf[n++] = '.';
    for (int i = 0; i < d.count; ++i)
        buf[n++] = d.digits[i];
    buf[n++] = 'e';
    if (d.exponent < 0) {
        buf[n++] = '-';
        n += writeUnsigned(buf + n, -d.exponent);
    } else {
        n += writeUnsigned(buf + n, d.exponent);
    }
    buf[n] = '\0';
    return strtold_l(buf, nullptr, cLocale());
}

} // namespace fmt

// =============================================================================== records

namespace decimal {

bool parseField(const char* begin, const char* end, long double& out, bool& blank) {
    if (!parseText(begin, end, true, out, blank)) {
        out = 0;
        return blank;
    }
    if (out == 0)
        out = 0; // no negative zero
    return true;
}

bool parseFieldWhole(const char* p, const char* e, qint64& out, bool& blank) {
    const char* s = p;
    const char* t = e;
    while (s < t && (*s == ' ' || *s == '\0'))
        ++s;
    while (t > s && (t[-1] == ' ' || t[-1] == '\0'))
        --t;
    blank = (s == t);
    if (blank) {
        out = 0;
        return true;
    }
    const char* q = s;
    bool negative = false;
    if (*q == '-' || *q == '+')
        negative = (*q++ == '-');
    unsigned long long v = 0;
    int digits = 0;
    for (; q < t && *q >= '0' && *q <= '9'; ++q, ++digits) {
        if (v > (std::numeric_limits<unsigned long long>::max() - 9) / 10)
            return false;
        v = v * 10 + unsigned(*q - '0');
    }
    bool simple = (q == t);
    if (!simple && (*q == '.' || *q == ',')) {
        const char* f = q + 1;
        while (f < t && *f >= '0' && *f <= '9')
            ++f;
        simple = (f == t) && (digits > 0 || f > q + 1);
    }
    if (simple && (digits > 0 || q < t)) {
        const unsigned long long limit = negative ? 9223372036854775808ull : 9223372036854775807ull;
        if (v > limit)
            return false;
        out = negative ? qint64(0 - v) : qint64(v);
        return true;
    }
    long double f = 0;
    bool b = false;
    if (!parseField(s, t, f, b) || !std::isfinite(f) || std::fabs(f) >= 9.2233720368547758e18L)
        return false;
    out = static_cast<qint64>(f); // toward zero
    return true;
}

int fieldText(long double value, int decimals, char* buf, int width) {
    bool ok = false;
    const Scaled s = toScaled(value, ok);
    if (!ok)
        return -1;
    return formatScaled(s.negative, s.n, s.scale, decimals, buf, width);
}

int fieldText(qint64 value, int decimals, char* buf, int width) {
    const bool negative = value < 0;
    const u128 n =
        negative ? u128(0 - static_cast<unsigned long long>(value)) : u128(static_cast<unsigned long long>(value));
    return formatScaled(negative, n, 0, decimals, buf, width);
}

QString canonicalFieldText(const char* p, const char* e) {
    while (p < e && (*p == ' ' || *p == '\0'))
        ++p;
    while (e > p && (e[-1] == ' ' || e[-1] == '\0'))
        --e;
    char buf[64];
    int o = 0;
    bool negative = false;
    if (p < e && (*p == '-' || *p == '+'))
        negative = (*p++ == '-');
    while (p < e && *p == '0' && p + 1 < e && p[1] >= '0' && p[1] <= '9')
        ++p;
    const char* intStart = p;
    while (p < e && *p >= '0' && *p <= '9')
        ++p;
    const char* intEnd = p;
    const char* fracStart = p;
    const char* fracEnd = p;
    if (p < e && (*p == '.' || *p == ',')) {
        fracStart = ++p;
        while (p < e && *p >= '0' && *p <= '9')
            ++p;
        fracEnd = p;
        while (fracEnd > fracStart && fracEnd[-1] == '0')
            --fracEnd;
    }
    if (p != e || e - intStart > 40)
        return {};
    if (intStart == intEnd)
        buf[o++] = '0';
    else
        for (const char* c = intStart; c < intEnd; ++c)
            buf[o++] = *c;
    if (fracEnd > fracStart) {
        buf[o++] = ',';
        for (const char* c = fracStart; c < fracEnd; ++c)
            buf[o++] = *c;
    }
    const bool zero = (o == 1 && buf[0] == '0');
    QString s;
    s.reserve(o + 1);
    if (negative && !zero)
        s += QLatin1Char('-');
    s += QLatin1StringView(buf, o);
    return s;
}

CellNumber cellNumber(QStringView text) {
    CellNumber n;
    if (!readPlain(text, n))
        n.value = fmt::toNumber(text);
    return n;
}

QString moneyOfHundredths(qint64 hundredths) {
    char buf[32];
    int n = 0;
    const bool negative = hundredths < 0;
    qint64 v = negative ? -hundredths : hundredths;
    char rev[24];
    int r = 0;
    do {
        rev[r++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0 || r < 3);
    if (negative)
        buf[n++] = '-';
    while (r > 2)
        buf[n++] = rev[--r];
    buf[n++] = ',';
    buf[n++] = rev[1];
    buf[n++] = rev[0];
    return QString::fromLatin1(buf, n);
}

// A product of two plain values whose exact result E is a whole number of hundredths below 10^9
// is computed as E: the long double product differs from E by less than 2^-62 of it (two
// roundings of the operands, one of the product), far below half a unit of the 18th significant
// digit fmt::money first writes, so fmt::money shows E exactly. (Below 10^8 the 10-digit limit of
// money does not cut any of its digits either.)
QString moneyOfProduct(const CellNumber& a, const CellNumber& b) {
    constexpr qint64 kOperandLimit = 1'000'000'000; // hundredths; keeps the product inside qint64
    constexpr qint64 kResultLimit = 10'000'000'000; // hundredths of 10^8
    if (a.plain && b.plain && a.hundredths > -kOperandLimit && a.hundredths < kOperandLimit &&
        b.hundredths > -kOperandLimit && b.hundredths < kOperandLimit) {
        const qint64 tenThousandths = a.hundredths * b.hundredths;
        if (tenThousandths % 100 == 0) {
            const qint64 hundredths = tenThousandths / 100;
            if (hundredths > -kResultLimit && hundredths < kResultLimit)
                return moneyOfHundredths(hundredths);
        }
    }
    return fmt::money(a.value * b.value);
}

QString generalOf(long double value, CellNumber& written) {
    if (value == std::trunc(value) && std::fabs(value) < 1e13L) {
        const qint64 whole = static_cast<qint64>(value);
        written.value = static_cast<long double>(whole); // a zero of either sign reads back as 0
        written.plain = true;
        written.hundredths = whole * 100;
        return QString::number(whole);
    }
    const QString text = fmt::general(value);
    written = cellNumber(text);
    return text;
}

} // namespace decimal
} // namespace torgal
