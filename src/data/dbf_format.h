#pragma once
// The dBase file format as the table layer reads and writes it: header and field descriptors
// (dBase III/IV 32-byte and level-7 48-byte ones), how each field kind is encoded in a record,
// the binary codecs of level 7, and the lookup of fields by name. Internal to data/: the rest
// of the program goes through data/dbf_table.h.

#include "data/dbf_table.h"
#include "data/errors.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

namespace torgal::dbf {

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

inline bool isBlankByte(char c) { return c == ' ' || c == '\0'; }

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

inline bool isFoxPro(unsigned char version) { return version == 0x30 || version == 0x31 || version == 0x32; }

// O: big-endian IEEE double; non-negative values have the sign bit set, negative ones have every
// bit inverted, so the bytes sort like the numbers (1.0 -> BF F0 00 ..).
double decodeDoubleBE(const char* p);
void encodeDoubleBE(char* p, double v);
// @: the same order-preserving double holding milliseconds counted from 31.12.0000; false for a
// value that is no day of 0001..9999.
bool decodeTimestamp(const char* p, QDateTime& out);
void encodeTimestamp(char* p, const QDateTime& dt);

// The header of a new dBase III+/IV table with these fields (and the production index flag when
// there are tags). TableError naming `path` for a field list dBase cannot hold.
QByteArray newHeader(const QString& path, const QList<FieldDef>& fields, const QList<IndexDef>& indexes);

// TableError "the table is broken" naming the file and what is wrong.
TableError broken(const QString& file, const QString& why);

// The field descriptors of a whole header (its version already told: level 7, FoxPro) and the
// record length it declares. TableError (broken) for an unknown kind, a bad width or a record
// length that does not add up.
void parseDescriptors(const QByteArray& header, bool level7, bool foxPro, int recLen, const QString& file,
                      QList<FieldDef>& defs, std::vector<FieldInfo>& info);

// A table file open for reading, closed with the object. `file` is the name the messages give
// it. TableError "Таблица … не найдена" for a missing file, with the system's reason otherwise.
class TableFile {
public:
    TableFile(const QString& path, const QString& file);
    ~TableFile();
    TableFile(const TableFile&) = delete;
    TableFile& operator=(const TableFile&) = delete;

    // Reads up to `size` bytes at `at` (retrying when interrupted) and says how many there were:
    // fewer only at the end of the file. TableError naming the file when the system fails.
    size_t readUpTo(void* buf, size_t size, qint64 at) const;
    // Exactly `size` bytes at `at`; TableError naming the file when there are fewer.
    void readAt(void* buf, size_t size, qint64 at) const;
    const QString& file() const { return file_; }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
    QString file_;
};

// A table's header as read and checked by every reader of tables, so that all give the same
// verdict on a damaged file.
struct TableHeader {
    QByteArray bytes; // the whole header as stored
    bool level7 = false;
    bool foxPro = false;
    int recLen = 0;
    quint32 declared = 0; // records the header declares, deleted ones included
    qint64 fileSize = 0;
    QList<FieldDef> defs;
    std::vector<FieldInfo> info;

    int length() const { return int(bytes.size()); } // where the first record starts
};

// Reads and checks the header of `table`: a regular file, long enough for its header and for
// the records the header declares, not encrypted, with descriptors that add up. TableError naming
// the file otherwise.
TableHeader readTableHeader(const TableFile& table);

} // namespace torgal::dbf
