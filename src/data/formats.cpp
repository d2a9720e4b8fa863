#include "data/formats.h"

#include "data/errors.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <locale.h>

namespace torgal::fmt {
namespace {

// A value as decimal digits: value = 0.d1 d2 ... dn x 10^exponent, so `exponent` is the number of
// integer digits (0 or negative for values below 1). No digits means zero.
struct Decimal {
    bool negative = false;
    int exponent = 0;
    int count = 0;
    char digits[20] = {};
};

constexpr int kMaxDigits = 18;

// The significant digits a value is first written with. A value that is exactly a double and not a
// whole number almost always came from a double (a table field, a parsed text), where only 15 digits
// mean anything: 2,675 stored as a double is 2,67499999999999982..., which must still show 2,68.
int significantDigits(long double value) {
    const double asDouble = static_cast<double>(value);
    if (static_cast<long double>(asDouble) == value && std::trunc(value) != value)
        return std::numeric_limits<double>::digits10; // 15
    return kMaxDigits;
}

void stripTrailingZeros(Decimal& d) {
    while (d.count > 0 && d.digits[d.count - 1] == '0')
        --d.count;
    if (d.count == 0)
        d.exponent = 0;
}

// Writes a finite value with its significant digits (snprintf rounds the exact binary value).
Decimal toDecimal(long double value) {
    Decimal d;
    d.negative = std::signbit(value);
    if (value == 0)
        return d;
    char buf[64];
    const int sig = significantDigits(value);
    const int len = std::snprintf(buf, sizeof buf, "%.*Le", sig - 1, value);
    // "-d.ddde+XX"; the decimal point is whatever the C locale of the process says, so only
    // digits are taken up to the 'e'.
    int i = 0;
    for (; i < len && buf[i] != 'e'; ++i) {
        if (buf[i] >= '0' && buf[i] <= '9' && d.count < kMaxDigits)
            d.digits[d.count++] = buf[i];
    }
    int exp10 = 0;
    if (i < len)
        exp10 = std::atoi(buf + i + 1);
    d.exponent = exp10 + 1;
    stripTrailingZeros(d);
    return d;
}

// Keeps the first `keep` digits, rounding the rest with halves away from zero.
void roundTo(Decimal& d, int keep) {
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

char digitAt(const Decimal& d, int index) { return index >= 0 && index < d.count ? d.digits[index] : '0'; }

// Appends |exponent| without leading zeros.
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

QString generalOf(const Decimal& source, int precision) {
    Decimal d = source;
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

// The "C" locale for strtold, whatever LC_NUMERIC the application set.
locale_t cLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

QString quoted(QStringView text) { return QLatin1Char('\'') + text.toString() + QLatin1Char('\''); }

bool parseInt(QStringView text, int& i, int maxDigits, int& out) {
    const int start = i;
    int v = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && i - start < maxDigits)
        v = v * 10 + (text[i++].unicode() - u'0');
    out = v;
    return i > start;
}

void skipBlanks(QStringView text, int& i) {
    while (i < text.size() && isBlank(text[i]))
        ++i;
}

} // namespace

QString fixed(long double value, int digits, int precision) {
    if (!std::isfinite(value))
        return nonFinite(value);
    digits = qBound(0, digits, kMaxDigits);
    precision = qBound(1, precision, kMaxDigits);
    Decimal d = toDecimal(value);
    const Decimal original = d;
    roundTo(d, d.exponent + digits);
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

QString money(long double value) { return fixed(value, 2, 10); }

QString general(long double value, int precision) {
    if (!std::isfinite(value))
        return nonFinite(value);
    return generalOf(toDecimal(value), qBound(1, precision, kMaxDigits));
}

QString integer(qint64 value) { return QString::number(value); }

bool tryToNumber(QStringView text, long double& out) {
    const int size = static_cast<int>(text.size());
    int i = 0;
    skipBlanks(text, i);
    int last = size;
    while (last > i && isBlank(text[last - 1]))
        --last;
    // Check the grammar while copying into a C string with '.' for strtold.
    char local[64];
    std::string heap;
    char* buf = local;
    if (last - i >= static_cast<int>(sizeof local)) {
        heap.resize(static_cast<size_t>(last - i) + 1);
        buf = heap.data();
    }
    int n = 0;
    auto digitsRun = [&]() {
        const int start = i;
        while (i < last && text[i] >= u'0' && text[i] <= u'9')
            buf[n++] = static_cast<char>(text[i++].unicode());
        return i - start;
    };
    if (i < last && (text[i] == u'+' || text[i] == u'-'))
        buf[n++] = static_cast<char>(text[i++].unicode());
    int mantissaDigits = digitsRun();
    if (i < last && text[i] == u',') {
        buf[n++] = '.';
        ++i;
        mantissaDigits += digitsRun();
    }
    if (mantissaDigits == 0)
        return false;
    if (i < last && (text[i] == u'e' || text[i] == u'E')) {
        buf[n++] = 'e';
        ++i;
        if (i < last && (text[i] == u'+' || text[i] == u'-'))
            buf[n++] = static_cast<char>(text[i++].unicode());
        if (digitsRun() == 0)
            return false;
    }
    if (i != last)
        return false;
    buf[n] = '\0';
    const long double v = strtold_l(buf, nullptr, cLocale());
    if (!std::isfinite(v))
        return false; // overflow
    out = v;
    return true;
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
    skipBlanks(text, i);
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
    Decimal d = toDecimal(value);
    roundTo(d, d.exponent + 2);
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

QString shortDate(const QDate& date) {
    if (!date.isValid())
        return {};
    char buf[16];
    const int year = date.year();
    const int n = std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", date.day(), date.month(), year < 0 ? 0 : year);
    return QString::fromLatin1(buf, n);
}

bool tryToDate(QStringView text, QDate& out) {
    int i = 0;
    int day = 0, month = 0, year = 0;
    skipBlanks(text, i);
    if (!parseInt(text, i, 2, day))
        return false;
    if (i >= text.size() || text[i] != u'.')
        return false;
    ++i;
    skipBlanks(text, i);
    if (!parseInt(text, i, 2, month))
        return false;
    if (i >= text.size() || text[i] != u'.')
        return false;
    ++i;
    skipBlanks(text, i);
    const int yearStart = i;
    if (!parseInt(text, i, 4, year))
        return false;
    const int yearDigits = i - yearStart;
    skipBlanks(text, i);
    if (i != text.size())
        return false;
    if (yearDigits == 2 || yearDigits == 1)
        year += year >= 50 ? 1900 : 2000;
    else if (yearDigits != 4)
        return false;
    const QDate date(year, month, day);
    if (!date.isValid())
        return false;
    out = date;
    return true;
}

QDate toDate(QStringView text) {
    QDate d;
    if (!tryToDate(text, d))
        throw ConversionError(quoted(text) + QStringLiteral(" не является датой"));
    return d;
}

QString longTime(const QTime& time) {
    if (!time.isValid())
        return {};
    char buf[16];
    const int n = std::snprintf(buf, sizeof buf, "%d:%02d:%02d", time.hour(), time.minute(), time.second());
    return QString::fromLatin1(buf, n);
}

QTime toTime(QStringView text) {
    int i = 0;
    int h = 0, m = 0, s = 0;
    bool ok = false;
    skipBlanks(text, i);
    if (parseInt(text, i, 2, h) && i < text.size() && text[i] == u':') {
        ++i;
        ok = parseInt(text, i, 2, m);
        if (ok && i < text.size() && text[i] == u':') {
            ++i;
            ok = parseInt(text, i, 2, s);
        }
        skipBlanks(text, i);
        ok = ok && i == text.size();
    }
    const QTime time(h, m, s);
    if (!ok || !time.isValid())
        throw ConversionError(quoted(text) + QStringLiteral(" не является временем"));
    return time;
}

} // namespace torgal::fmt
