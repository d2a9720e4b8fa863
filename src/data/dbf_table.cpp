#include "data/dbf_table.h"

#include "data/codec.h"
#include "data/errors.h"
#include "data/mdx_index.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtDebug>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <cstdlib>
#include <type_traits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace torgal {

// ---------------------------------------------------------------------------------------------
// Field kinds of new tables. Every table the program creates gets its fields from here:
//
//   kind         dBase type  width  decimals  why
//   text(n)      C           n      0         1..254 characters, Windows-1251
//   whole        N           11     0         quantities and codes: up to ±9 999 999 999
//   smallWhole   N           6      0         small counters: up to ±99 999
//   floating     N           20     4         money and prices: 15 integer digits and 4
//                                             decimals, so two-decimal amounts are stored
//                                             exactly as decimal text (no binary rounding)
//   integer      N           11     0         the "integer" fields the program adds (P13):
//                                             same as whole, readable by every dBase reader
//   date         D           8      0         YYYYMMDD
//   logical      L           1      0         T / F
//
// New tables are dBase III+/IV (version 0x03), so the binary level-7 types are never created.
// ---------------------------------------------------------------------------------------------
namespace fields {
FieldDef text(const QString& name, int width) { return {name, FieldType::Character, width, 0}; }
FieldDef whole(const QString& name) { return {name, FieldType::Numeric, 11, 0}; }
FieldDef smallWhole(const QString& name) { return {name, FieldType::Numeric, 6, 0}; }
FieldDef floating(const QString& name) { return {name, FieldType::Numeric, 20, 4}; }
FieldDef integer(const QString& name) { return {name, FieldType::Numeric, 11, 0}; }
FieldDef date(const QString& name) { return {name, FieldType::Date, 8, 0}; }
FieldDef logical(const QString& name) { return {name, FieldType::Logical, 1, 0}; }
} // namespace fields

namespace {

using u128 = unsigned __int128;

constexpr unsigned char kLdidWin1251 = 0xC9; // the cp1251 mark other readers understand
constexpr int kMaxFields = 255;
constexpr qint64 kMsPerDay = 86400000;
// '@' day numbers count from 31.12.0000 (day 1 = 01.01.0001); Julian day = day + this.
constexpr qint64 kTimestampJulianOffset = 1721425;

// How a field's bytes are encoded.
enum class Codec : unsigned char {
    Text,      // C: characters, blank padded
    Number,    // N, F: right-justified decimal text
    Logical,   // L
    Date,      // D: YYYYMMDD
    IntBE,     // I, + (level 7): big-endian, sign bit inverted
    IntLE,     // I (FoxPro): little-endian two's complement
    DoubleBE,  // O (level 7): big-endian, order-preserving
    Timestamp, // @ (level 7): like O, milliseconds since 31.12.0000
    MemoText,  // M: block number as text
    MemoBin,   // M (FoxPro, width 4): block number, little-endian
};

struct FieldInfo {
    int offset = 0; // from the start of the record (the deletion flag is byte 0)
    int width = 0;
    int decimals = 0;
    Codec codec = Codec::Text;
    int descriptor = 0; // offset of the field descriptor in the header
};

// Case-insensitive field lookup: an open-addressing table over folded names, probed straight
// from the caller's string (Latin-1, UTF-8 or UTF-16) without building a copy of it.
inline char16_t foldCase(char16_t u) {
    if (u < 0x80)
        return (u >= 'a' && u <= 'z') ? char16_t(u - 32) : u;
    return QChar(u).toUpper().unicode();
}

class NameIndex {
public:
    // Field i gets name names[i]; of equal names the first wins.
    void build(const QList<FieldDef>& defs) {
        names_.clear();
        hashes_.clear();
        size_t size = 8;
        while (size < size_t(defs.size()) * 2)
            size *= 2;
        slots_.assign(size, 0);
        for (qsizetype i = 0; i < defs.size(); ++i) {
            std::u16string folded;
            for (QChar c : defs[i].name)
                folded += foldCase(c.unicode());
            const size_t h = hash(folded.data(), folded.size());
            names_.push_back(folded);
            hashes_.push_back(h);
            if (probe(h, folded.data(), folded.size()) < 0) {
                size_t at = h & (slots_.size() - 1);
                while (slots_[at] != 0)
                    at = (at + 1) & (slots_.size() - 1);
                slots_[at] = int(i) + 1;
            }
        }
    }

    int find(QAnyStringView name) const {
        return name.visit([this](auto view) -> int {
            using View = decltype(view);
            if constexpr (std::is_same_v<View, QStringView>) {
                return lookup(view.utf16(), size_t(view.size()));
            } else {
                const auto* bytes = reinterpret_cast<const unsigned char*>(view.data());
                const size_t n = size_t(view.size());
                char16_t buf[64];
                if (n > std::size(buf))
                    return lookupSlow(view.toString());
                for (size_t i = 0; i < n; ++i) {
                    if (bytes[i] >= 0x80 && !std::is_same_v<View, QLatin1StringView>)
                        return lookupSlow(view.toString()); // UTF-8 beyond ASCII
                    buf[i] = bytes[i];
                }
                return lookup(buf, n);
            }
        });
    }

private:
    template <class Unit> static size_t hash(const Unit* s, size_t n) {
        size_t h = 1469598103934665603ull;
        for (size_t i = 0; i < n; ++i)
            h = (h ^ foldCase(char16_t(s[i]))) * 1099511628211ull;
        return h;
    }
    int lookupSlow(const QString& s) const { return lookup(QStringView(s).utf16(), size_t(s.size())); }
    int lookup(const char16_t* s, size_t n) const {
        if (slots_.empty())
            return -1;
        return probe(hash(s, n), s, n);
    }
    int probe(size_t h, const char16_t* s, size_t n) const {
        for (size_t at = h & (slots_.size() - 1); slots_[at] != 0; at = (at + 1) & (slots_.size() - 1)) {
            const int f = slots_[at] - 1;
            if (hashes_[size_t(f)] != h || names_[size_t(f)].size() != n)
                continue;
            const std::u16string& name = names_[size_t(f)];
            size_t i = 0;
            while (i < n && name[i] == foldCase(s[i]))
                ++i;
            if (i == n)
                return f;
        }
        return -1;
    }

    std::vector<std::u16string> names_; // folded, by field index
    std::vector<size_t> hashes_;
    std::vector<int> slots_; // field index + 1; 0 = empty
};

// The live records, one after another. Growing leaves the new bytes uninitialised (they are
// always written right away), so loading a table costs no extra pass over its records.
class RecordBuffer {
public:
    RecordBuffer() = default;
    RecordBuffer(const RecordBuffer&) = delete;
    RecordBuffer& operator=(const RecordBuffer&) = delete;
    ~RecordBuffer() { std::free(p_); }
    char* data() { return p_; }
    const char* data() const { return p_; }
    size_t size() const { return size_; }
    void resize(size_t n) {
        if (n > capacity_) {
            const size_t c = std::max({n, capacity_ * 2, size_t(4096)});
            auto* q = static_cast<char*>(std::realloc(p_, c));
            if (!q)
                throw std::bad_alloc();
            p_ = q;
            capacity_ = c;
        }
        size_ = n;
    }
    void clear() { size_ = 0; }

private:
    char* p_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// Windows-1251 bytes of U+0000..U+04FF (Latin-1 and Cyrillic), memoised from the codec so the
// writer does not go through its lookup for every character.
const std::array<char, 0x500>& encodeTable() {
    static const std::array<char, 0x500> table = [] {
        std::array<char, 0x500> t{};
        for (size_t u = 0; u < t.size(); ++u)
            t[u] = cp1251::encodeChar(QChar(char16_t(u)));
        return t;
    }();
    return table;
}

// Length of a field's text without trailing blanks (spaces or NULs).
inline int trimmedLength(const char* p, int n) {
    while (n >= 8) {
        quint64 w;
        std::memcpy(&w, p + n - 8, 8);
        if (w != 0x2020202020202020ull)
            break;
        n -= 8;
    }
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\0'))
        --n;
    return n;
}

QString nativePath(const QString& path) { return QDir::toNativeSeparators(path); }

QString errnoText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// --- numbers ---------------------------------------------------------------------------------

constexpr std::array<unsigned long long, 20> kPow10u = [] {
    std::array<unsigned long long, 20> a{};
    unsigned long long v = 1;
    for (auto& x : a) {
        x = v;
        v *= 10;
    }
    return a;
}();

constexpr std::array<unsigned long long, 28> kPow5 = [] {
    std::array<unsigned long long, 28> a{};
    unsigned long long v = 1;
    for (auto& x : a) {
        x = v;
        v *= 5;
    }
    return a;
}();

// 10^0 .. 10^27 as long double: all exact (5^27 < 2^64).
const std::array<long double, 28> kPow10l = [] {
    std::array<long double, 28> a{};
    long double v = 1;
    for (auto& x : a) {
        x = v;
        v *= 10;
    }
    return a;
}();

inline bool isBlankByte(char c) { return c == ' ' || c == '\0'; }

// Parses dBase numeric text: blanks around, optional sign, digits with '.' or ',' as decimal
// point, optional exponent. Sets `blank` for an all-blank field (value 0). False for garbage.
bool parseNumber(const char* p, const char* e, long double& out, bool& blank) {
    while (p < e && isBlankByte(*p))
        ++p;
    while (e > p && isBlankByte(e[-1]))
        --e;
    blank = (p == e);
    if (blank) {
        out = 0;
        return true;
    }
    const char* const start = p;
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = (*p == '-');
        ++p;
    }
    unsigned long long mantissa = 0;
    int significant = 0, fractionDigits = 0, digits = 0;
    bool exact = true, point = false;
    for (; p < e; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            ++digits;
            if (point)
                ++fractionDigits;
            if (significant == 0 && c == '0')
                continue;
            if (significant < 19) {
                mantissa = mantissa * 10 + unsigned(c - '0');
                ++significant;
            } else {
                exact = false; // more digits than fit: let the library round them
            }
        } else if ((c == '.' || c == ',') && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        return false;
    if (p < e) {
        if (*p != 'e' && *p != 'E')
            return false;
        exact = false;
        const char* q = p + 1;
        if (q < e && (*q == '-' || *q == '+'))
            ++q;
        if (q == e)
            return false;
        for (; q < e; ++q)
            if (*q < '0' || *q > '9')
                return false;
    }
    if (exact && fractionDigits < int(kPow10l.size())) {
        // Both operands are exact, so the quotient is the correctly rounded value.
        long double v = static_cast<long double>(mantissa) / kPow10l[size_t(fractionDigits)];
        out = negative ? -v : v;
        if (out == 0)
            out = 0; // no negative zero
        return true;
    }
    char buf[128];
    const auto n = e - start;
    if (n >= qsizetype(sizeof buf))
        return false;
    std::memcpy(buf, start, size_t(n));
    std::replace(buf, buf + n, ',', '.');
    const char* b = buf;
    if (*b == '+')
        ++b;
    long double v = 0;
    const auto r = std::from_chars(b, buf + n, v);
    if (r.ec != std::errc() || r.ptr != buf + n)
        return false;
    out = (v == 0) ? 0 : v;
    return true;
}

// Whole number from numeric text; a fraction is truncated. False for garbage or overflow.
bool parseWhole(const char* p, const char* e, qint64& out, bool& blank) {
    const char* s = p;
    const char* t = e;
    while (s < t && isBlankByte(*s))
        ++s;
    while (t > s && isBlankByte(t[-1]))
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
    if (!parseNumber(s, t, f, b) || !std::isfinite(f) || std::fabs(f) >= 9.2233720368547758e18L)
        return false;
    out = static_cast<qint64>(f); // toward zero
    return true;
}

// A decimal ±n·10^-scale, n < 2^127.
struct Decimal {
    bool negative = false;
    u128 n = 0;
    int scale = 0;
};

// The value rounded to 18 significant digits, through the library's correctly rounded
// conversion (handles every finite value).
bool toDecimalSlow(long double v, Decimal& out) {
    if (!std::isfinite(v))
        return false;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 17);
    if (r.ec != std::errc())
        return false;
    const char* p = buf;
    out = Decimal{};
    if (*p == '-') {
        out.negative = true;
        ++p;
    }
    int digits = 0;
    for (; p < r.ptr && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') {
            out.n = out.n * 10 + unsigned(*p - '0');
            ++digits;
        }
    }
    int exponent = 0;
    if (p < r.ptr && *p == 'e') {
        ++p;
        if (std::from_chars(*p == '+' ? p + 1 : p, r.ptr, exponent).ec != std::errc())
            return false;
    }
    out.scale = (digits - 1) - exponent;
    while (out.scale < 0) { // large value: make it a whole number
        if (out.n > (u128(1) << 120))
            return false;
        out.n *= 10;
        ++out.scale;
    }
    if (out.n == 0)
        out.negative = false;
    return true;
}

// Same result as toDecimalSlow for 1e-10 <= |v| < 1e18, from the bits of the x87 extended value
// with 128-bit integer arithmetic (the writer's hot path). False when out of that range.
bool toDecimalFast(long double v, Decimal& out) {
#if defined(__x86_64__) || defined(__i386__)
    static_assert(std::numeric_limits<long double>::digits == 64);
    if (v == 0) {
        out = Decimal{};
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
        const int p = 17 - k; // scale giving 18 digits
        if (p < 0 || p > 27)
            return false;
        const u128 scaled = u128(m) * kPow5[size_t(p)]; // v * 10^p = scaled * 2^(p + e2)
        const int shift = -(p + e2);
        if (shift <= 0 || shift >= 127)
            return false; // cannot happen in range; keep the slow path honest
        u128 q = scaled >> shift;
        const u128 rem = scaled & ((u128(1) << shift) - 1);
        const u128 half = u128(1) << (shift - 1);
        if (q >= u128(kPow10u[18]))
            continue; // the estimate of k was one too small
        if (rem > half || (rem == half && (q & 1)))
            ++q;
        out.negative = signExp & 0x8000;
        out.n = q;
        out.scale = p;
        return true;
    }
    return false;
#else
    (void)v;
    (void)out;
    return false;
#endif
}

// Writes ±digits with `decimals` places ('.' point, at least one integer digit), rounding half
// away from zero. Returns the length, or -1 when the result would need more than `cap` chars.
int formatDecimal(const Decimal& d, int decimals, char* buf, int cap) {
    u128 r;
    if (d.scale <= decimals) {
        r = d.n;
        for (int i = d.scale; i < decimals; ++i) {
            if (r > (u128(1) << 120))
                return -1;
            r *= 10;
        }
    } else if (d.n <= u128(~0ull)) { // the usual case, in 64 bits
        const int drop = d.scale - decimals;
        const auto n = static_cast<unsigned long long>(d.n);
        if (drop >= 20) {
            r = 0; // n < 2^64 < 10^20 / 2: rounds to zero
        } else {
            const unsigned long long div = kPow10u[size_t(drop)];
            unsigned long long q = n / div;
            const unsigned long long rem = n - q * div;
            if (rem >= div - rem)
                ++q;
            r = q;
        }
    } else {
        const int drop = d.scale - decimals;
        if (drop >= 39) {
            r = 0;
        } else {
            u128 div = 1;
            for (int i = 0; i < drop; ++i)
                div *= 10;
            r = d.n / div;
            const u128 rem = d.n % div;
            if (rem >= div - rem)
                ++r;
        }
    }
    char digits[48];
    int n = 0;
    if (r <= u128(~0ull)) {
        auto r64 = static_cast<unsigned long long>(r);
        do {
            digits[n++] = char('0' + int(r64 % 10));
            r64 /= 10;
        } while (r64 != 0);
    } else {
        do {
            digits[n++] = char('0' + int(r % 10));
            r /= 10;
        } while (r != 0);
    }
    const bool zero = (n == 1 && digits[0] == '0');
    while (n <= decimals)
        digits[n++] = '0';
    const bool minus = d.negative && !zero;
    const int len = n + (minus ? 1 : 0) + (decimals > 0 ? 1 : 0);
    if (len > cap)
        return -1;
    int o = 0;
    if (minus)
        buf[o++] = '-';
    for (int i = n - 1; i >= 0; --i) {
        buf[o++] = digits[i];
        if (i == decimals && decimals > 0)
            buf[o++] = '.';
    }
    return o;
}

// Fixed text of `v` with `decimals` places; -1 when it does not fit `cap` or is not finite.
int formatFixed(long double v, int decimals, char* buf, int cap) {
    Decimal d;
    if (!toDecimalFast(v, d) && !toDecimalSlow(v, d))
        return -1;
    return formatDecimal(d, decimals, buf, cap);
}

int formatWhole(qint64 v, int decimals, char* buf, int cap) {
    Decimal d;
    d.negative = v < 0;
    d.n = d.negative ? u128(0 - static_cast<unsigned long long>(v)) : u128(static_cast<unsigned long long>(v));
    return formatDecimal(d, decimals, buf, cap);
}

// Shortest text of a stored number in the program's style: no leading zeros or '+', no
// trailing fraction zeros, ',' as decimal separator ("0012.5000" -> "12,5").
QString canonicalNumber(const char* p, const char* e) {
    while (p < e && isBlankByte(*p))
        ++p;
    while (e > p && isBlankByte(e[-1]))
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
        return {}; // exponent form or garbage: the caller falls back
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

QString generalText(long double v) {
    if (v == 0)
        return QStringLiteral("0");
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::general, 15);
    QString s = QString::fromLatin1(buf, r.ptr - buf);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    s.replace(QLatin1String("e+"), QLatin1String("E"));
    s.replace(QLatin1Char('e'), QLatin1Char('E'));
    return s;
}

// --- binary encodings of level 7 -------------------------------------------------------------

inline quint32 loadBE32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}
inline quint32 loadLE32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (quint32(u[3]) << 24) | (quint32(u[2]) << 16) | (quint32(u[1]) << 8) | quint32(u[0]);
}
inline void storeBE32(char* p, quint32 v) {
    for (int i = 3; i >= 0; --i, v >>= 8)
        p[i] = char(v & 0xFF);
}
inline void storeLE32(char* p, quint32 v) {
    for (int i = 0; i < 4; ++i, v >>= 8)
        p[i] = char(v & 0xFF);
}
inline bool allZero(const char* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] != 0)
            return false;
    return true;
}

// I and +: big-endian with the sign bit inverted (1 -> 80 00 00 01, -1 -> 7F FF FF FF).
inline qint32 decodeIntBE(const char* p) { return qint32(loadBE32(p) ^ 0x80000000u); }
inline void encodeIntBE(char* p, qint32 v) { storeBE32(p, quint32(v) ^ 0x80000000u); }

// O: big-endian IEEE double; non-negative values have the sign bit set, negative ones have every
// bit inverted, so the bytes sort like the numbers (1.0 -> BF F0 00 ..).
double decodeDoubleBE(const char* p) {
    quint64 bits = (quint64(loadBE32(p)) << 32) | loadBE32(p + 4);
    if (bits & 0x8000000000000000ull)
        bits ^= 0x8000000000000000ull;
    else
        bits = ~bits;
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}
void encodeDoubleBE(char* p, double v) {
    if (v == 0)
        v = 0; // +0: a negative zero would look like NULL after inversion
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    if (bits & 0x8000000000000000ull)
        bits = ~bits;
    else
        bits ^= 0x8000000000000000ull;
    storeBE32(p, quint32(bits >> 32));
    storeBE32(p + 4, quint32(bits));
}

// @: the same order-preserving double, holding milliseconds counted from 31.12.0000 (day 1 is
// 01.01.0001), the form BDE-era writers use. The level-7 document describes two longs (Julian
// day, milliseconds) instead; files seen in the wild follow the double form, so that is what we
// read and write. Anything decoding to a day outside 0001..9999 is reported as garbage.
bool decodeTimestamp(const char* p, QDateTime& out) {
    const double ms = decodeDoubleBE(p);
    if (!std::isfinite(ms) || ms < kMsPerDay || ms >= 3652060.0 * kMsPerDay)
        return false;
    const auto total = static_cast<qint64>(std::llround(ms));
    const qint64 day = total / kMsPerDay;
    const QDate date = QDate::fromJulianDay(day + kTimestampJulianOffset);
    out = QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(total % kMsPerDay)));
    return date.isValid();
}
void encodeTimestamp(char* p, const QDateTime& dt) {
    const qint64 day = dt.date().toJulianDay() - kTimestampJulianOffset;
    encodeDoubleBE(p, double(day * kMsPerDay + dt.time().msecsSinceStartOfDay()));
}

// --- files -----------------------------------------------------------------------------------

struct Part {
    const void* data;
    size_t size;
};

bool writeAllTo(int fd, const Part* parts, int count) {
    std::vector<iovec> iov;
    for (int i = 0; i < count; ++i)
        if (parts[i].size > 0)
            iov.push_back({const_cast<void*>(parts[i].data), parts[i].size});
    size_t first = 0;
    while (first < iov.size()) {
        const ssize_t n = ::writev(fd, iov.data() + first, int(std::min<size_t>(iov.size() - first, IOV_MAX)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        size_t left = size_t(n);
        while (first < iov.size() && left >= iov[first].iov_len)
            left -= iov[first++].iov_len;
        if (left > 0) {
            iov[first].iov_base = static_cast<char*>(iov[first].iov_base) + left;
            iov[first].iov_len -= left;
        }
    }
    return true;
}

// The new contents of a file, written beside it under a temporary name and fsync'ed; commit()
// renames it over the file. Until then the old file is untouched, and a replacement that is
// never committed (an error, an exception on the way) removes its temporary file. `what` names
// the file in messages ("таблицу", "индекс").
class Replacement {
public:
    Replacement(const QString& path, const Part* parts, int count, const char* what = "таблицу")
        : path_(path), what_(what) {
        QString target = path;
        const QFileInfo info(path);
        if (info.isSymLink() && info.exists())
            target = info.canonicalFilePath(); // replace the file the link points to, keep the link
        dir_ = QFile::encodeName(QFileInfo(target).absolutePath());
        file_ = QFile::encodeName(target);
        const QByteArray base = QFile::encodeName(QFileInfo(target).fileName());

        struct stat old {};
        const bool hadOld = ::stat(file_.constData(), &old) == 0;
        int fd = -1;
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            tmp_ = dir_ + "/." + base + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
            fd = ::open(tmp_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST)
                fail(errno);
        }
        if (fd < 0)
            fail(EEXIST);
        pending_ = true;
        if (hadOld) { // keep the file's owner and permissions (best effort for the owner)
            [[maybe_unused]] const int owned = ::fchown(fd, old.st_uid, old.st_gid);
            [[maybe_unused]] const int moded = ::fchmod(fd, old.st_mode & 07777);
        }
        if (!writeAllTo(fd, parts, count) || ::fsync(fd) != 0) {
            const int err = errno;
            ::close(fd);
            discard();
            fail(err);
        }
        if (::close(fd) != 0) {
            const int err = errno;
            discard();
            fail(err);
        }
    }
    ~Replacement() { discard(); }
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // Puts the new contents in place (the directory is not synced: see syncDirectory()).
    void commit() {
        if (::rename(tmp_.constData(), file_.constData()) != 0) {
            const int err = errno;
            discard();
            fail(err);
        }
        pending_ = false;
    }
    void syncDirectory() const {
        const int dfd = ::open(dir_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd < 0 || ::fsync(dfd) != 0)
            qWarning("Не удалось сбросить на диск каталог %s: %s", dir_.constData(), std::strerror(errno));
        if (dfd >= 0)
            ::close(dfd);
    }

private:
    [[noreturn]] void fail(int err) const {
        throw TableError(QStringLiteral("Не удалось записать %1 %2: %3")
                             .arg(QString::fromUtf8(what_), nativePath(path_), errnoText(err)));
    }
    void discard() {
        if (pending_)
            ::unlink(tmp_.constData());
        pending_ = false;
    }

    QString path_;
    const char* what_;
    QByteArray dir_, file_, tmp_;
    bool pending_ = false;
};

// Replaces `path` by the parts: a temporary file in the same directory, written, fsync'ed and
// renamed over the old file, then the directory is fsync'ed. On any failure the temporary file
// is removed, the old file is untouched and TableError names the table.
void writeAtomically(const QString& path, const Part* parts, int count) {
    Replacement r(path, parts, count);
    r.commit();
    r.syncDirectory();
}

// Replaces a table and its production index together. Both new files are written and fsync'ed
// under temporary names first; then both are renamed into place one right after the other (no
// writing, no fsync in between: the window is one system call) and the directory is synced
// once for both. The order of the renames decides what a crash between them leaves:
//   - an index exists: the table goes first. A crash leaves the new table with the old index,
//     which the next write of the table replaces (the other order would leave the old table
//     with an index of the new one: just as stale, and not repaired by anything).
//   - no index yet (a new table, or one that lost its index): the index goes first. A crash
//     leaves the old table with an index file its header does not point to, which dBase
//     programs ignore and the next creation replaces; the table first would leave a table that
//     names a missing index, which other programs refuse to open and this layer then unflags.
// A failed write or rename before the first rename leaves the old pair untouched. When the
// second rename fails, the index that no longer matches its table is removed (no stale index
// is ever kept), and TableError names the file.
void writeWithIndex(const QString& tablePath, const Part* parts, int count, const QByteArray& mdx) {
    const QString indexPath = productionIndexPath(tablePath);
    const bool indexExists = QFileInfo::exists(indexPath);
    const Part indexPart[] = {{mdx.constData(), size_t(mdx.size())}};
    Replacement index(indexPath, indexPart, 1, "индекс");
    Replacement table(tablePath, parts, count);
    Replacement& first = indexExists ? table : index;
    Replacement& second = indexExists ? index : table;
    first.commit();
    try {
        second.commit();
    } catch (...) {
        if (!QFile::remove(indexPath) && QFileInfo::exists(indexPath))
            qWarning("Не удалось удалить устаревший индекс %s", qPrintable(nativePath(indexPath)));
        table.syncDirectory();
        throw;
    }
    table.syncDirectory();
}

// The file in `dir` named like `fileName` without regard to case (exact spelling first).
QString findNoCase(const QString& dir, const QString& fileName) {
    const QDir d(dir);
    if (QFileInfo(d.filePath(fileName)).isFile())
        return d.filePath(fileName);
    const QStringList entries = d.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& e : entries)
        if (e.compare(fileName, Qt::CaseInsensitive) == 0)
            return d.filePath(e);
    return {};
}

// Removes the index file (extension `ext`) that belongs to the table at `tablePath`.
void removeIndexFile(const QString& tablePath, const QString& ext) {
    const QFileInfo info(tablePath);
    const QString index = findNoCase(info.absolutePath(), info.completeBaseName() + QLatin1Char('.') + ext);
    if (!index.isEmpty() && !QFile::remove(index))
        qWarning("Не удалось удалить устаревший индекс %s", qPrintable(nativePath(index)));
}

bool isFoxPro(unsigned char version) { return version == 0x30 || version == 0x31 || version == 0x32; }

} // namespace

// ---------------------------------------------------------------------------------------------

struct DbfTable::Impl {
    QString path;
    bool open = false;
    bool modified = false;
    bool editing = false;
    bool eof = true;
    int cursor = 0;

    QByteArray header; // the header as stored (created or read), date/count refreshed on writing
    bool level7 = false;
    bool foxPro = false;
    int recLen = 0;
    QList<FieldDef> defs;
    std::vector<FieldInfo> info;
    NameIndex byName;

    RecordBuffer data; // the live records, recLen bytes each, deletion flag ' '
    int count = 0;

    // The production index (.MDX) kept in step with the table: its tags when the table is
    // flagged as having one and we can rebuild it; empty otherwise, and then a flagged table
    // loses the flag when written (indexProblem says why, for the log).
    QList<IndexDef> indexTags;
    QString indexProblem;
    QDate indexCreated;

    QString file() const { return nativePath(path); }

    char* rec(int i) { return data.data() + size_t(i) * size_t(recLen); }
    const char* rec(int i) const { return data.data() + size_t(i) * size_t(recLen); }

    void requireOpen() const {
        if (!open)
            throw TableError(QStringLiteral("Таблица не открыта"));
    }
    int field(QAnyStringView name) const {
        requireOpen();
        const int f = byName.find(name);
        if (f < 0)
            throw TableError(QStringLiteral("В таблице %1 нет поля %2").arg(file(), name.toString()));
        return f;
    }
    void checkIndex(int f) const {
        requireOpen();
        if (f < 0 || f >= int(info.size()))
            throw TableError(QStringLiteral("В таблице %1 нет поля с номером %2").arg(file()).arg(f + 1));
    }
    const char* current(int f) const {
        checkIndex(f);
        if (count == 0)
            throw TableError(QStringLiteral("Таблица %1 пуста: нет текущей записи").arg(file()));
        return rec(cursor) + info[size_t(f)].offset;
    }
    char* currentForWrite(int f) {
        current(f);
        editing = true;
        modified = true;
        return rec(cursor) + info[size_t(f)].offset;
    }

    [[noreturn]] void garbage(int f, const char* p) const {
        const FieldInfo& fi = info[size_t(f)];
        const QString raw = cp1251::decode(QByteArrayView(p, fi.width)).trimmed();
        throw ConversionError(QStringLiteral("Неверное значение «%1» в поле %2 записи %3 таблицы %4")
                                  .arg(raw, defs[f].name)
                                  .arg(cursor + 1)
                                  .arg(file()));
    }
    [[noreturn]] void tooWide(int f, const QString& value) const {
        const FieldDef& def = defs[f];
        throw TableError(QStringLiteral("Значение %1 не помещается в поле %2 (%3, ширина %4) таблицы %5")
                             .arg(value, def.name, QString(QLatin1Char(char(def.type))))
                             .arg(def.width)
                             .arg(file()));
    }
    [[noreturn]] void notNumber(int f, const QString& value) const {
        throw ConversionError(QStringLiteral("«%1» не является числом (поле %2 таблицы %3)")
                                  .arg(value, defs[f].name, file()));
    }
    [[noreturn]] void wrongKind(int f, const char* what) const {
        throw ConversionError(QStringLiteral("Поле %1 таблицы %2 нельзя прочитать как %3")
                                  .arg(defs[f].name, file(), QString::fromUtf8(what)));
    }

    // Reading ------------------------------------------------------------------------------

    long double number(int f, const char* p) const {
        const FieldInfo& fi = info[size_t(f)];
        switch (fi.codec) {
        case Codec::Number:
        case Codec::Text:
        case Codec::MemoText: {
            long double v;
            bool blank;
            if (!parseNumber(p, p + fi.width, v, blank))
                garbage(f, p);
            return v;
        }
        case Codec::IntBE:
            return allZero(p, 4) ? 0 : decodeIntBE(p);
        case Codec::IntLE:
        case Codec::MemoBin:
            return qint32(loadLE32(p));
        case Codec::DoubleBE:
            return allZero(p, 8) ? 0 : decodeDoubleBE(p);
        case Codec::Logical:
            return (*p == 'T' || *p == 't' || *p == 'Y' || *p == 'y') ? 1 : 0;
        case Codec::Date:
        case Codec::Timestamp:
            break;
        }
        wrongKind(f, "число");
    }

    qint64 whole(int f, const char* p) const {
        const FieldInfo& fi = info[size_t(f)];
        switch (fi.codec) {
        case Codec::Number:
        case Codec::Text:
        case Codec::MemoText: {
            qint64 v;
            bool blank;
            if (!parseWhole(p, p + fi.width, v, blank))
                garbage(f, p);
            return v;
        }
        case Codec::IntBE:
            return allZero(p, 4) ? 0 : decodeIntBE(p);
        case Codec::IntLE:
        case Codec::MemoBin:
            return qint32(loadLE32(p));
        case Codec::DoubleBE: {
            const double v = allZero(p, 8) ? 0 : decodeDoubleBE(p);
            if (!std::isfinite(v) || std::fabs(v) >= 9.2233720368547758e18)
                garbage(f, p);
            return static_cast<qint64>(v);
        }
        default:
            return static_cast<qint64>(number(f, p));
        }
    }

    QDate date(int f, const char* p) const {
        const FieldInfo& fi = info[size_t(f)];
        if (fi.codec == Codec::Timestamp)
            return dateTime(f, p).date();
        if (fi.codec != Codec::Date)
            wrongKind(f, "дату");
        bool blank = true;
        int parts[3] = {0, 0, 0};
        for (int i = 0; i < 8; ++i) {
            const char c = p[i];
            if (c == ' ' || c == '\0')
                continue;
            if (c < '0' || c > '9')
                garbage(f, p);
            blank = blank && c == '0';
            const int part = i < 4 ? 0 : (i < 6 ? 1 : 2);
            parts[part] = parts[part] * 10 + (c - '0');
        }
        if (blank)
            return {};
        const QDate d(parts[0], parts[1], parts[2]);
        if (!d.isValid())
            garbage(f, p);
        return d;
    }

    QDateTime dateTime(int f, const char* p) const {
        const FieldInfo& fi = info[size_t(f)];
        if (fi.codec == Codec::Date) {
            const QDate d = date(f, p);
            return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
        }
        if (fi.codec != Codec::Timestamp)
            wrongKind(f, "дату и время");
        if (allZero(p, 8))
            return {};
        QDateTime dt;
        if (!decodeTimestamp(p, dt))
            garbage(f, p);
        return dt;
    }

    QString text(int f, const char* p) const {
        const FieldInfo& fi = info[size_t(f)];
        switch (fi.codec) {
        case Codec::Text:
            return cp1251::decode(QByteArrayView(p, trimmedLength(p, fi.width)));
        case Codec::Number: {
            long double v;
            bool blank;
            if (!parseNumber(p, p + fi.width, v, blank))
                garbage(f, p);
            if (blank)
                return {};
            const QString s = canonicalNumber(p, p + fi.width);
            return s.isEmpty() ? generalText(v) : s;
        }
        case Codec::MemoText: {
            int b = 0, n = fi.width;
            while (b < n && isBlankByte(p[b]))
                ++b;
            while (n > b && isBlankByte(p[n - 1]))
                --n;
            return QString::fromLatin1(p + b, n - b);
        }
        case Codec::IntBE:
            return allZero(p, 4) ? QString() : QString::number(decodeIntBE(p));
        case Codec::IntLE:
        case Codec::MemoBin:
            return QString::number(qint32(loadLE32(p)));
        case Codec::DoubleBE:
            return allZero(p, 8) ? QString() : generalText(decodeDoubleBE(p));
        case Codec::Logical:
            if (*p == 'T' || *p == 't' || *p == 'Y' || *p == 'y')
                return QStringLiteral("True");
            if (*p == 'F' || *p == 'f' || *p == 'N' || *p == 'n')
                return QStringLiteral("False");
            return {};
        case Codec::Date: {
            const QDate d = date(f, p);
            return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
        }
        case Codec::Timestamp: {
            const QDateTime dt = dateTime(f, p);
            return dt.isValid() ? dt.toString(QStringLiteral("dd.MM.yyyy H:mm:ss")) : QString();
        }
        }
        return {};
    }

    bool null(int f, const char* p) const {
        const FieldInfo& fi = info[size_t(f)];
        switch (fi.codec) {
        case Codec::IntBE:
        case Codec::DoubleBE:
        case Codec::Timestamp:
            return allZero(p, fi.width);
        case Codec::IntLE:
        case Codec::MemoBin:
            return false;
        default:
            for (int i = 0; i < fi.width; ++i)
                if (!isBlankByte(p[i]))
                    return false;
            return true;
        }
    }

    // Writing ------------------------------------------------------------------------------

    void putText(int f, char* p, QStringView s) const {
        const FieldInfo& fi = info[size_t(f)];
        const int n = int(std::min<qsizetype>(s.size(), fi.width));
        const auto& table = encodeTable();
        const char16_t* u = s.utf16();
        for (int i = 0; i < n; ++i)
            p[i] = u[i] < table.size() ? table[u[i]] : cp1251::encodeChar(QChar(u[i]));
        std::memset(p + n, ' ', size_t(fi.width - n));
    }

    void putNumberText(int f, char* p, const char* text, int len) const {
        const FieldInfo& fi = info[size_t(f)];
        std::memset(p, ' ', size_t(fi.width - len));
        std::memcpy(p + fi.width - len, text, size_t(len));
    }

    void putFloat(int f, char* p, long double v) const {
        const FieldInfo& fi = info[size_t(f)];
        switch (fi.codec) {
        case Codec::Number: {
            char buf[64];
            const int len = formatFixed(v, fi.decimals, buf, fi.width);
            if (len < 0)
                tooWide(f, generalText(v));
            putNumberText(f, p, buf, len);
            return;
        }
        case Codec::IntBE:
        case Codec::IntLE: {
            const long double r = std::round(v); // halves away from zero
            if (!std::isfinite(r) || r < std::numeric_limits<qint32>::min() || r > std::numeric_limits<qint32>::max())
                tooWide(f, generalText(v));
            putWhole(f, p, static_cast<qint64>(r));
            return;
        }
        case Codec::DoubleBE:
            if (!std::isfinite(v))
                tooWide(f, generalText(v));
            encodeDoubleBE(p, static_cast<double>(v));
            return;
        case Codec::Text:
            putText(f, p, generalText(v));
            return;
        case Codec::Logical:
            *p = (v != 0) ? 'T' : 'F';
            return;
        default:
            break;
        }
        throw TableError(QStringLiteral("В поле %1 таблицы %2 нельзя записать число").arg(defs[f].name, file()));
    }

    void putWhole(int f, char* p, qint64 v) const {
        const FieldInfo& fi = info[size_t(f)];
        switch (fi.codec) {
        case Codec::Number: {
            char buf[64];
            const int len = formatWhole(v, fi.decimals, buf, fi.width);
            if (len < 0)
                tooWide(f, QString::number(v));
            putNumberText(f, p, buf, len);
            return;
        }
        case Codec::IntBE:
        case Codec::IntLE:
            if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
                tooWide(f, QString::number(v));
            if (fi.codec == Codec::IntBE)
                encodeIntBE(p, qint32(v));
            else
                storeLE32(p, quint32(qint32(v)));
            return;
        case Codec::Text:
            putText(f, p, QString::number(v));
            return;
        default:
            putFloat(f, p, static_cast<long double>(v));
        }
    }

    void putBlank(int f, char* p) const {
        const FieldInfo& fi = info[size_t(f)];
        switch (fi.codec) {
        case Codec::IntBE:
        case Codec::DoubleBE:
        case Codec::Timestamp:
        case Codec::IntLE:
        case Codec::MemoBin:
            std::memset(p, 0, size_t(fi.width));
            break;
        default:
            std::memset(p, ' ', size_t(fi.width));
        }
    }

    void putDate(int f, char* p, const QDate& d) const {
        const FieldInfo& fi = info[size_t(f)];
        if (!d.isValid()) {
            putBlank(f, p);
            return;
        }
        if (fi.codec == Codec::Timestamp) {
            encodeTimestamp(p, QDateTime(d, QTime(0, 0)));
            return;
        }
        if (fi.codec == Codec::Text) {
            putText(f, p, d.toString(QStringLiteral("dd.MM.yyyy")));
            return;
        }
        if (fi.codec != Codec::Date || d.year() < 1 || d.year() > 9999)
            tooWide(f, d.toString(QStringLiteral("dd.MM.yyyy")));
        const QByteArray s = d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
        std::memcpy(p, s.constData(), 8);
    }

    void putValue(int f, char* p, const QVariant& value) const {
        const FieldInfo& fi = info[size_t(f)];
        if (fi.codec == Codec::MemoText || fi.codec == Codec::MemoBin)
            throw TableError(QStringLiteral("Поле %1 таблицы %2 (memo) не записывается").arg(defs[f].name, file()));
        if (value.isNull() && value.typeId() != QMetaType::QString) {
            putBlank(f, p);
            return;
        }
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            putWhole(f, p, value.toLongLong());
            return;
        case QMetaType::ULong:
        case QMetaType::ULongLong: {
            const qulonglong u = value.toULongLong();
            if (u > qulonglong(std::numeric_limits<qint64>::max()))
                tooWide(f, QString::number(u));
            putWhole(f, p, qint64(u));
            return;
        }
        case QMetaType::Double:
        case QMetaType::Float:
            putFloat(f, p, value.toDouble());
            return;
        case QMetaType::Bool:
            if (fi.codec == Codec::Logical)
                *p = value.toBool() ? 'T' : 'F';
            else
                putWhole(f, p, value.toBool() ? 1 : 0);
            return;
        case QMetaType::QDate:
            putDate(f, p, value.toDate());
            return;
        case QMetaType::QDateTime: {
            const QDateTime dt = value.toDateTime();
            if (fi.codec == Codec::Timestamp && dt.isValid())
                encodeTimestamp(p, dt);
            else
                putDate(f, p, dt.date());
            return;
        }
        case QMetaType::QString:
            putString(f, p, *static_cast<const QString*>(value.constData()));
            return;
        default:
            break;
        }
        putString(f, p, value.toString());
    }

    void putString(int f, char* p, const QString& s) const {
        const FieldInfo& fi = info[size_t(f)];
        switch (fi.codec) {
        case Codec::Text:
            putText(f, p, s);
            return;
        case Codec::Number:
        case Codec::IntBE:
        case Codec::IntLE:
        case Codec::DoubleBE: {
            const QByteArray bytes = s.toLatin1();
            long double v;
            bool blank;
            if (s.size() > 100 || !parseNumber(bytes.constData(), bytes.constData() + bytes.size(), v, blank))
                notNumber(f, s);
            if (blank)
                putBlank(f, p);
            else
                putFloat(f, p, v);
            return;
        }
        case Codec::Logical: {
            const QString t = s.trimmed().toUpper();
            if (t.isEmpty())
                *p = ' ';
            else if (t == u"T" || t == u"Y" || t == u"TRUE")
                *p = 'T';
            else if (t == u"F" || t == u"N" || t == u"FALSE")
                *p = 'F';
            else
                throw ConversionError(QStringLiteral("«%1» не является логическим значением (поле %2 таблицы %3)")
                                          .arg(s, defs[f].name, file()));
            return;
        }
        case Codec::Date:
        case Codec::Timestamp: {
            const QString t = s.trimmed();
            if (t.isEmpty()) {
                putBlank(f, p);
                return;
            }
            QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
            if (!d.isValid())
                d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
            if (!d.isValid())
                throw ConversionError(QStringLiteral("«%1» не является датой (поле %2 таблицы %3)")
                                          .arg(s, defs[f].name, file()));
            putDate(f, p, d);
            return;
        }
        default:
            break;
        }
    }

    // Files --------------------------------------------------------------------------------

    void load(const QString& filePath);
    void write();
    void blankRecord(char* r) const {
        r[0] = ' ';
        for (size_t f = 0; f < info.size(); ++f)
            putBlank(int(f), r + info[f].offset);
    }
};

void DbfTable::Impl::load(const QString& filePath) {
    path = filePath;
    const QString name = file();
    auto broken = [&](const QString& why) -> TableError {
        return TableError(QStringLiteral("Таблица %1 повреждена: %2").arg(name, why));
    };

    const QByteArray encoded = QFile::encodeName(filePath);
    const int fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT)
            throw TableError(QStringLiteral("Таблица %1 не найдена").arg(name));
        throw TableError(QStringLiteral("Не удалось открыть таблицу %1: %2").arg(name, errnoText(err)));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    auto readAt = [&](void* buf, size_t size, off_t at) {
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pread(fd, static_cast<char*>(buf) + done, size - done, at + off_t(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throw TableError(QStringLiteral("Не удалось прочитать таблицу %1: %2")
                                     .arg(name, errnoText(n < 0 ? errno : EIO)));
            done += size_t(n);
        }
    };

    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw TableError(QStringLiteral("Не удалось прочитать таблицу %1: %2").arg(name, errnoText(errno)));
    if (!S_ISREG(st.st_mode))
        throw TableError(QStringLiteral("%1 не является файлом таблицы").arg(name));
    const qint64 fileSize = st.st_size;
    if (fileSize < 32)
        throw broken(QStringLiteral("заголовок короче 32 байт (размер файла %1)").arg(fileSize));

    unsigned char fixed[32];
    readAt(fixed, 32, 0);
    const unsigned char version = fixed[0];
    const quint32 declared = loadLE32(reinterpret_cast<const char*>(fixed + 4));
    const int headerLen = fixed[8] | (fixed[9] << 8);
    recLen = fixed[10] | (fixed[11] << 8);
    level7 = (version & 0x07) == 0x04;
    foxPro = isFoxPro(version);
    const int descStart = level7 ? 68 : 32;
    const int descSize = level7 ? 48 : 32;

    if (headerLen < descStart + 1)
        throw broken(QStringLiteral("длина заголовка %1 слишком мала").arg(headerLen));
    if (headerLen > fileSize)
        throw broken(QStringLiteral("длина заголовка %1 больше размера файла %2").arg(headerLen).arg(fileSize));
    if (fixed[15] != 0 && !foxPro)
        throw TableError(QStringLiteral("Таблица %1 зашифрована и не может быть прочитана").arg(name));

    header.resize(headerLen);
    readAt(header.data(), size_t(headerLen), 0);
    const char* h = header.constData();

    defs.clear();
    info.clear();
    int offset = 1;
    for (int pos = descStart; pos + descSize <= headerLen && h[pos] != 0x0D; pos += descSize) {
        const int nameLen = level7 ? 32 : 11;
        int n = 0;
        while (n < nameLen && h[pos + n] != 0)
            ++n;
        const QString fieldName = cp1251::decode(QByteArrayView(h + pos, n)).trimmed();
        const char type = h[pos + (level7 ? 32 : 11)];
        const auto* u = reinterpret_cast<const unsigned char*>(h + pos);
        const int width = level7 ? u[33] : u[16];
        const int decimals = level7 ? u[34] : u[17];

        FieldInfo fi;
        fi.offset = offset;
        fi.width = width;
        fi.decimals = decimals;
        fi.descriptor = pos;
        int requiredWidth = 0;
        switch (type) {
        case 'C':
            fi.codec = Codec::Text;
            break;
        case 'N':
        case 'F':
            fi.codec = Codec::Number;
            break;
        case 'L':
            fi.codec = Codec::Logical;
            requiredWidth = 1;
            break;
        case 'D':
            fi.codec = Codec::Date;
            requiredWidth = 8;
            break;
        case 'I':
            fi.codec = foxPro ? Codec::IntLE : Codec::IntBE;
            requiredWidth = 4;
            break;
        case '+':
            fi.codec = Codec::IntBE;
            requiredWidth = 4;
            break;
        case 'O':
            fi.codec = Codec::DoubleBE;
            requiredWidth = 8;
            break;
        case '@':
            fi.codec = Codec::Timestamp;
            requiredWidth = 8;
            break;
        case 'M':
            fi.codec = (width == 4 && foxPro) ? Codec::MemoBin : Codec::MemoText;
            break;
        default:
            throw broken(QStringLiteral("поле %1 имеет неизвестный тип «%2»")
                             .arg(fieldName, QString::fromLatin1(&type, 1).toHtmlEscaped()));
        }
        if (width == 0 || (requiredWidth != 0 && width != requiredWidth))
            throw broken(QStringLiteral("поле %1 типа %2 имеет недопустимую ширину %3")
                             .arg(fieldName, QString(QLatin1Char(type)))
                             .arg(width));
        offset += width;
        defs.append(FieldDef{fieldName, FieldType(type), width, (type == 'N' || type == 'F') ? decimals : 0});
        info.push_back(fi);
    }
    if (defs.isEmpty())
        throw broken(QStringLiteral("в заголовке нет ни одного поля"));
    byName.build(defs);
    if (offset != recLen)
        throw broken(QStringLiteral("длина записи %1 не равна сумме ширин полей плюс 1 (%2)").arg(recLen).arg(offset));
    const qint64 needed = qint64(headerLen) + qint64(declared) * recLen;
    if (needed > fileSize)
        throw broken(QStringLiteral("файл обрезан: для %1 записей нужно %2 байт, а в файле %3")
                         .arg(declared)
                         .arg(needed)
                         .arg(fileSize));
    if (declared > quint32(std::numeric_limits<int>::max() / 2))
        throw broken(QStringLiteral("слишком много записей (%1)").arg(declared));

    data.resize(size_t(declared) * size_t(recLen));
    if (data.size() > 0)
        readAt(data.data(), data.size(), headerLen);
    // Drop deleted records, compacting in place.
    size_t live = 0;
    for (size_t i = 0; i < declared; ++i) {
        const char* r = data.data() + i * size_t(recLen);
        if (*r == '*')
            continue;
        char* to = data.data() + live * size_t(recLen);
        if (live != i)
            std::memmove(to, r, size_t(recLen));
        *to = ' ';
        ++live;
    }
    data.resize(live * size_t(recLen));
    count = int(live);

    // A production index we can rebuild is kept; anything else is dropped at the next write.
    if (!foxPro && header[28] != 0) {
        const QString index = findProductionIndex(path);
        if (index.isEmpty()) {
            indexProblem = QStringLiteral("файла индекса нет");
        } else {
            try {
                const MdxInfo mdx = readMdxFile(index);
                indexTags = maintainableTags(mdx, defs, &indexProblem);
                indexCreated = mdx.created;
            } catch (const Error& e) {
                indexProblem = e.text();
            }
        }
    }
}

void DbfTable::Impl::write() {
    // Date of last update and record count.
    const QDate today = QDate::currentDate();
    header[1] = char(std::clamp(today.year() - 1900, 0, 255));
    header[2] = char(today.month());
    header[3] = char(today.day());
    storeLE32(header.data() + 4, quint32(count));

    static const char eofMark = 0x1A;
    if (!foxPro && !indexTags.isEmpty()) {
        const Part parts[] = {{header.constData(), size_t(header.size())},
                              {data.data(), size_t(count) * size_t(recLen)},
                              {&eofMark, 1}};
        const QByteArray mdx = buildMdx(defs, MdxRecords{data.data(), count, recLen}, indexTags,
                                        MdxFileFacts{QFileInfo(path).completeBaseName(),
                                                     static_cast<unsigned char>(header[29]), indexCreated, today});
        writeWithIndex(path, parts, 3, mdx);
        modified = false;
        return;
    }

    // An index we do not keep goes stale with this write, and other programs then fail on it or
    // read through a wrong index; so drop the flag, the fields' index marks and, once the new
    // table is safely in place, the index file.
    QString staleIndex;
    auto& flags = reinterpret_cast<unsigned char&>(header.data()[28]);
    if (foxPro) {
        if (flags & 0x01) { // structural .CDX
            flags &= ~0x01;
            staleIndex = QStringLiteral("cdx");
        }
    } else if (flags != 0) {
        flags = 0;
        for (const FieldInfo& fi : info)
            header[fi.descriptor + (level7 ? 37 : 31)] = 0;
        staleIndex = QStringLiteral("mdx");
        if (!indexProblem.isEmpty())
            qWarning("Производственный индекс таблицы %s не поддерживается и удаляется: %s", qPrintable(file()),
                     qPrintable(indexProblem));
    }

    const Part parts[] = {{header.constData(), size_t(header.size())},
                          {data.data(), size_t(count) * size_t(recLen)},
                          {&eofMark, 1}};
    writeAtomically(path, parts, 3);
    modified = false;
    if (!staleIndex.isEmpty())
        removeIndexFile(path, staleIndex);
}

// ---------------------------------------------------------------------------------------------

DbfTable::DbfTable() : d(std::make_unique<Impl>()) {}

DbfTable::~DbfTable() {
    try {
        close();
    } catch (const Error& e) {
        qWarning("%s", qPrintable(e.text()));
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
    }
}

QString DbfTable::resolve(const QString& dir, const QString& name) {
    const bool hasExtension = !QFileInfo(name).suffix().isEmpty();
    const QString fileName = hasExtension ? name : name + QStringLiteral(".DBF");
    const QString found = findNoCase(dir, fileName);
    return found.isEmpty() ? QDir(dir).filePath(fileName) : found;
}

bool DbfTable::exists(const QString& dir, const QString& name) { return QFileInfo(resolve(dir, name)).isFile(); }

void DbfTable::create(const QString& dir, const QString& name, const QList<FieldDef>& fieldList,
                      const QList<IndexDef>& indexes) {
    const QString path = resolve(dir, name);
    const QString file = nativePath(path);
    auto bad = [&](const QString& why) -> TableError {
        return TableError(QStringLiteral("Нельзя создать таблицу %1: %2").arg(file, why));
    };
    if (fieldList.isEmpty())
        throw bad(QStringLiteral("не задано ни одного поля"));
    if (fieldList.size() > kMaxFields)
        throw bad(QStringLiteral("больше %1 полей").arg(kMaxFields));

    const int n = int(fieldList.size());
    QByteArray header(32 + 32 * n + 1, '\0');
    int recLen = 1;
    QList<QString> seen;
    for (int i = 0; i < n; ++i) {
        const FieldDef& f = fieldList[i];
        const QString upper = f.name.toUpper();
        bool nameOk = !upper.isEmpty() && upper.size() <= 10 && upper[0] >= u'A' && upper[0] <= u'Z';
        for (QChar c : upper)
            nameOk = nameOk && ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_');
        if (!nameOk)
            throw bad(QStringLiteral("недопустимое имя поля «%1»").arg(f.name));
        if (seen.contains(upper))
            throw bad(QStringLiteral("поле %1 задано дважды").arg(f.name));
        seen.append(upper);

        int decimals = 0;
        bool ok = false;
        switch (f.type) {
        case FieldType::Character:
            ok = f.width >= 1 && f.width <= 254;
            break;
        case FieldType::Numeric:
        case FieldType::Float:
            ok = f.width >= 1 && f.width <= 20 && f.decimals >= 0 && f.decimals <= 15 &&
                 (f.decimals == 0 || f.decimals <= f.width - 2);
            decimals = f.decimals;
            break;
        case FieldType::Date:
            ok = f.width == 8;
            break;
        case FieldType::Logical:
            ok = f.width == 1;
            break;
        default:
            throw bad(QStringLiteral("тип поля %1 («%2») не создаётся в таблицах dBase III/IV")
                          .arg(f.name, QString(QLatin1Char(char(f.type)))));
        }
        if (!ok)
            throw bad(QStringLiteral("недопустимая ширина поля %1: %2.%3").arg(f.name).arg(f.width).arg(f.decimals));

        char* desc = header.data() + 32 + 32 * i;
        const QByteArray nameBytes = upper.toLatin1();
        std::memcpy(desc, nameBytes.constData(), size_t(nameBytes.size()));
        desc[11] = char(f.type);
        desc[16] = char(f.width);
        desc[17] = char(decimals);
        recLen += f.width;
    }
    if (recLen > 65535)
        throw bad(QStringLiteral("длина записи %1 больше 65535").arg(recLen));
    if (!indexes.isEmpty()) {
        const QString why = mdxTagsProblem(fieldList, indexes);
        if (!why.isEmpty())
            throw bad(QStringLiteral("производственный индекс: %1").arg(why));
        // Each field a tag is built on gets the production-index mark (descriptor byte 31), as
        // dBase IV documents it for its tables and other dBase IV writers set it. (dBase 7
        // leaves it clear in level-7 tables, which are never created here.)
        for (int i = 0; i < n; ++i)
            for (const IndexDef& index : indexes)
                if (fieldList[i].name.compare(index.expression.trimmed(), Qt::CaseInsensitive) == 0)
                    header[32 + 32 * i + 31] = 0x01;
    }

    const QDate today = QDate::currentDate();
    header[0] = 0x03;
    header[1] = char(today.year() - 1900);
    header[2] = char(today.month());
    header[3] = char(today.day());
    // bytes 4..7: no records
    header[8] = char(header.size() & 0xFF);
    header[9] = char(header.size() >> 8);
    header[10] = char(recLen & 0xFF);
    header[11] = char(recLen >> 8);
    header[28] = indexes.isEmpty() ? 0 : 1; // production index
    header[29] = char(kLdidWin1251);
    header[header.size() - 1] = 0x0D;

    static const char eofMark = 0x1A;
    const Part parts[] = {{header.constData(), size_t(header.size())}, {&eofMark, 1}};
    if (indexes.isEmpty()) {
        writeAtomically(path, parts, 2);
        removeIndexFile(path, QStringLiteral("mdx")); // an index of the replaced table
        return;
    }
    const QByteArray mdx = buildMdx(fieldList, MdxRecords{}, indexes,
                                    MdxFileFacts{QFileInfo(path).completeBaseName(), kLdidWin1251, today, today});
    writeWithIndex(path, parts, 2, mdx);
}

void DbfTable::open(const QString& dir, const QString& name) {
    close();
    auto fresh = std::make_unique<Impl>();
    fresh->load(resolve(dir, name));
    fresh->open = true;
    fresh->cursor = 0;
    fresh->eof = fresh->count == 0;
    d = std::move(fresh);
}

void DbfTable::close() {
    if (!d->open)
        return;
    struct Reset {
        std::unique_ptr<Impl>& d;
        ~Reset() { d = std::make_unique<Impl>(); }
    } reset{d};
    flush();
}

void DbfTable::flush() {
    if (d->open && d->modified) {
        d->editing = false;
        d->write();
    }
}

void DbfTable::rewrite() {
    if (!d->open)
        return;
    d->modified = true;
    flush();
}

bool DbfTable::isOpen() const { return d->open; }
bool DbfTable::isModified() const { return d->modified; }
QString DbfTable::path() const { return d->path; }

int DbfTable::recordCount() const { return d->count; }
int DbfTable::fieldCount() const { return int(d->defs.size()); }
const QList<FieldDef>& DbfTable::fieldDefs() const { return d->defs; }
int DbfTable::fieldIndex(QAnyStringView name) const { return d->byName.find(name); }
int DbfTable::requireField(QAnyStringView name) const { return d->field(name); }

void DbfTable::first() {
    d->requireOpen();
    d->editing = false;
    d->cursor = 0;
    d->eof = d->count == 0;
}

void DbfTable::next() {
    d->requireOpen();
    d->editing = false;
    if (d->cursor + 1 < d->count)
        ++d->cursor;
    else
        d->eof = true;
}

void DbfTable::last() {
    d->requireOpen();
    d->editing = false;
    d->cursor = std::max(0, d->count - 1);
    d->eof = d->count == 0;
}

bool DbfTable::eof() const { return d->eof; }
int DbfTable::recNo() const { return d->cursor; }

void DbfTable::moveTo(int recNo) {
    d->requireOpen();
    if (recNo < 0 || recNo >= d->count)
        throw TableError(QStringLiteral("В таблице %1 нет записи %2 (записей: %3)")
                             .arg(d->file())
                             .arg(recNo + 1)
                             .arg(d->count));
    d->editing = false;
    d->cursor = recNo;
    d->eof = false;
}

QString DbfTable::asString(int f) const { return d->text(f, d->current(f)); }
qint64 DbfTable::asInteger(int f) const { return d->whole(f, d->current(f)); }
long double DbfTable::asFloat(int f) const { return d->number(f, d->current(f)); }
QDate DbfTable::asDate(int f) const { return d->date(f, d->current(f)); }
QDateTime DbfTable::asDateTime(int f) const { return d->dateTime(f, d->current(f)); }
bool DbfTable::asBool(int f) const {
    const char* p = d->current(f);
    if (d->info[size_t(f)].codec == Codec::Logical)
        return *p == 'T' || *p == 't' || *p == 'Y' || *p == 'y';
    return d->number(f, p) != 0;
}
bool DbfTable::isNull(int f) const { return d->null(f, d->current(f)); }

QString DbfTable::asString(QAnyStringView field) const { return asString(d->field(field)); }
qint64 DbfTable::asInteger(QAnyStringView field) const { return asInteger(d->field(field)); }
long double DbfTable::asFloat(QAnyStringView field) const { return asFloat(d->field(field)); }
QDate DbfTable::asDate(QAnyStringView field) const { return asDate(d->field(field)); }
QDateTime DbfTable::asDateTime(QAnyStringView field) const { return asDateTime(d->field(field)); }
bool DbfTable::asBool(QAnyStringView field) const { return asBool(d->field(field)); }
bool DbfTable::isNull(QAnyStringView field) const { return isNull(d->field(field)); }

void DbfTable::edit() {
    d->requireOpen();
    if (d->count == 0)
        throw TableError(QStringLiteral("Таблица %1 пуста: нет записи для изменения").arg(d->file()));
    d->editing = true;
}

void DbfTable::setField(int f, const QVariant& value) {
    d->checkIndex(f);
    d->putValue(f, d->currentForWrite(f), value);
}
void DbfTable::setFloat(int f, long double value) {
    d->checkIndex(f);
    d->putFloat(f, d->currentForWrite(f), value);
}
void DbfTable::setField(QAnyStringView field, const QVariant& value) { setField(d->field(field), value); }
void DbfTable::setFloat(QAnyStringView field, long double value) { setFloat(d->field(field), value); }

void DbfTable::post() {
    d->requireOpen();
    d->editing = false;
}

void DbfTable::append(const QList<QVariant>& values) {
    d->requireOpen();
    if (values.size() > d->defs.size())
        throw TableError(QStringLiteral("Для таблицы %1 задано %2 значений, а полей в ней %3")
                             .arg(d->file())
                             .arg(values.size())
                             .arg(d->defs.size()));
    // Build the record aside so that a value that cannot be stored leaves the table as it was.
    std::vector<char> record(size_t(d->recLen));
    d->blankRecord(record.data());
    const int savedCursor = d->cursor;
    d->cursor = d->count; // messages name the record being added
    try {
        for (qsizetype i = 0; i < values.size(); ++i)
            d->putValue(int(i), record.data() + d->info[size_t(i)].offset, values[i]);
    } catch (...) {
        d->cursor = savedCursor;
        throw;
    }
    // '+' fields left empty get the next number, as dBase does.
    for (size_t i = 0; i < d->info.size(); ++i) {
        if (d->defs[qsizetype(i)].type != FieldType::AutoInc || qsizetype(i) < values.size())
            continue;
        qint64 next = 1;
        for (int r = 0; r < d->count; ++r) {
            const char* p = d->rec(r) + d->info[i].offset;
            if (!allZero(p, 4))
                next = std::max<qint64>(next, qint64(decodeIntBE(p)) + 1);
        }
        encodeIntBE(record.data() + d->info[i].offset, qint32(std::min<qint64>(next, 0x7FFFFFFF)));
    }
    const size_t at = d->data.size();
    d->data.resize(at + size_t(d->recLen));
    std::memcpy(d->data.data() + at, record.data(), size_t(d->recLen));
    ++d->count;
    d->cursor = d->count - 1;
    d->eof = false;
    d->editing = false;
    d->modified = true;
}

void DbfTable::remove() {
    d->requireOpen();
    if (d->count == 0)
        throw TableError(QStringLiteral("Таблица %1 пуста: нечего удалять").arg(d->file()));
    const size_t len = size_t(d->recLen);
    const size_t at = size_t(d->cursor) * len;
    std::memmove(d->data.data() + at, d->data.data() + at + len, d->data.size() - at - len);
    d->data.resize(d->data.size() - len);
    --d->count;
    if (d->cursor >= d->count)
        d->cursor = std::max(0, d->count - 1);
    d->eof = d->count == 0;
    d->editing = false;
    d->modified = true;
}

void DbfTable::clear() {
    d->requireOpen();
    if (d->count > 0)
        d->modified = true;
    d->data.clear();
    d->count = 0;
    d->cursor = 0;
    d->eof = true;
    d->editing = false;
}

} // namespace torgal
