/*
 * Formats and parses fixed dd.MM.yyyy dates and H:mm:ss times. The readers walk the text with a
 * cursor index that small helpers advance over blanks and bounded digit runs. They accept only the
 * whole text, with blanks allowed before each part, and the throwing forms report a failure as
 * ConversionError quoting the text.
 */
#include "data/formats.h"

#include "data/errors.h"

#include <cstdio>

namespace torgal::fmt {
namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

QString quoted(QStringView text) { return QLatin1Char('\'') + text.toString() + QLatin1Char('\''); }

// Reads at most maxDigits digits from i and advances i past them; true when at least one digit was
// read. For example, "123" with 2 digits gives 12 and leaves i on the 3, which the caller then
// rejects as not a separator.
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

QString shortDate(const QDate& date) {
    if (!date.isValid())
        return {};
    char buf[16];
    const int year = date.year();
    // A negative year prints as 0000, so the text always has four year digits.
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
    // One or two year digits pivot at 50: "5.3.49" is 2049 and "5.3.50" is 1950; three digits are
    // refused.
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
    // The time is built even after a parse failure, so one check covers both malformed text and
    // out-of-range parts such as 25:00.
    const QTime time(h, m, s);
    if (!ok || !time.isValid())
        throw ConversionError(quoted(text) + QStringLiteral(" не является временем"));
    return time;
}

} // namespace torgal::fmt
