/*
 * Reads and writes the dBase header and the level-7 binary values. The `fields` helpers and
 * `creatable` give the descriptors new tables are built from, and `newHeader` checks such a field
 * list and lays it out as a dBase III+/IV header. On the read side, `TableFile` owns a read-only
 * descriptor and reads at absolute offsets with `pread`, so it keeps no file position.
 * `readTableHeader` stats the open file, reads the fixed 32 bytes and then the whole header, and
 * passes it to `parseDescriptors`, which turns each descriptor into a `FieldDef` and a `FieldInfo`
 * and checks that the widths add up to the record length.
 */
#include "data/dbf_format.h"

#include "data/codec.h"
#include "data/mdx_index.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cmath>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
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

// Maps any field kind to one a dBase III/IV header can hold. The five native kinds pass through
// unchanged, width included. Integer and AutoInc become 11-digit whole numbers, Double becomes
// 20.4 floating and Timestamp becomes a date, so its time of day is lost.
FieldDef creatable(const FieldDef& def) {
    switch (def.type) {
    case FieldType::Character:
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Date:
    case FieldType::Logical:
        return def;
    case FieldType::Integer:
    case FieldType::AutoInc:
        return integer(def.name);
    case FieldType::Double:
        return floating(def.name);
    case FieldType::Timestamp:
        return date(def.name);
    case FieldType::Memo:
        break;
    }
    // Memo, and any kind not named in the switch, ends up here as 10-character text.
    return text(def.name, 10); // the memo's block number, as text
}
} // namespace fields

namespace dbf {

namespace {
QString nativePath(const QString& path) { return QDir::toNativeSeparators(path); }
} // namespace

// O: big-endian IEEE double; non-negative values have the sign bit set, negative ones have every
// bit inverted, so the bytes sort like the numbers (1.0 -> BF F0 00 ..).
double decodeDoubleBE(const char* p) {
    // Builds the 64 bits from two big-endian halves, high half first.
    quint64 bits = (quint64(loadBE32(p)) << 32) | loadBE32(p + 4);
    // A set stored sign bit marks a non-negative value, so clearing it restores the double, for
    // example BF F0 00.. gives 3F F0 00.., which is 1.0. Otherwise the stored bits are the full
    // inversion of a negative double.
    if (bits & 0x8000000000000000ull)
        bits ^= 0x8000000000000000ull;
    else
        bits = ~bits;
    double v;
    // `memcpy` reinterprets the bits without breaking aliasing rules.
    std::memcpy(&v, &bits, 8);
    return v;
}
void encodeDoubleBE(char* p, double v) {
    // -0.0 compares equal to 0, so this assignment turns negative zero into +0.
    if (v == 0)
        v = 0; // +0: a negative zero would look like NULL after inversion
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    // Negative values are fully inverted so that larger magnitudes sort lower. Non-negative values
    // get the sign bit set so that they sort above every negative one.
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
    // Accepts days 1..3652059, that is 01.01.0001 through 31.12.9999. Day 0 and NaN or infinite
    // values are rejected.
    if (!std::isfinite(ms) || ms < kMsPerDay || ms >= 3652060.0 * kMsPerDay)
        return false;
    // Rounds to whole milliseconds before splitting. For example, 2·86400000+1000 gives day 2,
    // time 00:00:01, which is 02.01.0001.
    const auto total = static_cast<qint64>(std::llround(ms));
    const qint64 day = total / kMsPerDay;
    const QDate date = QDate::fromJulianDay(day + kTimestampJulianOffset);
    out = QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(total % kMsPerDay)));
    // The time part is always under a day here because `total` is positive, so only the date can
    // be invalid.
    return date.isValid();
}
void encodeTimestamp(char* p, const QDateTime& dt) {
    // This is the inverse of `decodeTimestamp`, with no range check: a date outside 0001..9999 is
    // still encoded.
    const qint64 day = dt.date().toJulianDay() - kTimestampJulianOffset;
    encodeDoubleBE(p, double(day * kMsPerDay + dt.time().msecsSinceStartOfDay()));
}

TableError broken(const QString& file, const QString& why) {
    return TableError(QStringLiteral("Таблица %1 повреждена: %2").arg(file, why));
}

// Walks the descriptors from offset 32 (68 for level 7) in 32- or 48-byte steps. The field offset
// starts at 1 because byte 0 of each record is the deletion flag.
void parseDescriptors(const QByteArray& header, bool level7, bool foxPro, int recLen, const QString& file,
                      QList<FieldDef>& defs, std::vector<FieldInfo>& info) {
    auto broken = [&](const QString& why) { return dbf::broken(file, why); };
    const char* h = header.constData();
    const int headerLen = int(header.size());
    const int descStart = level7 ? 68 : 32;
    const int descSize = level7 ? 48 : 32;

    defs.clear();
    info.clear();
    int offset = 1;
    // Stops at the 0x0D terminator, or when a whole descriptor no longer fits, so a header with no
    // terminator still ends.
    for (int pos = descStart; pos + descSize <= headerLen && h[pos] != 0x0D; pos += descSize) {
        const int nameLen = level7 ? 32 : 11;
        int n = 0;
        // The name runs up to its first NUL within its 11-byte (level 7: 32-byte) area.
        while (n < nameLen && h[pos + n] != 0)
            ++n;
        const QString fieldName = cp1251::decode(QByteArrayView(h + pos, n)).trimmed();
        const char type = h[pos + (level7 ? 32 : 11)];
        const auto* u = reinterpret_cast<const unsigned char*>(h + pos);
        // Width and decimals are single bytes, so a width is at most 255.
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
            // Only a FoxPro memo of width 4 holds a binary block number; any other memo holds it
            // as text.
            fi.codec = (width == 4 && foxPro) ? Codec::MemoBin : Codec::MemoText;
            break;
        default:
            throw broken(QStringLiteral("поле %1 имеет неизвестный тип «%2»")
                             .arg(fieldName, QString::fromLatin1(&type, 1).toHtmlEscaped()));
        }
        // A zero width is rejected for every kind, and fixed-size kinds must match exactly: a D
        // field of width 10 is rejected.
        if (width == 0 || (requiredWidth != 0 && width != requiredWidth))
            throw broken(QStringLiteral("поле %1 типа %2 имеет недопустимую ширину %3")
                             .arg(fieldName, QString(QLatin1Char(type)))
                             .arg(width));
        offset += width;
        // Decimals are kept only for N and F fields; every other kind reports 0.
        defs.append(FieldDef{fieldName, FieldType(type), width, (type == 'N' || type == 'F') ? decimals : 0});
        info.push_back(fi);
    }
    if (defs.isEmpty())
        throw broken(QStringLiteral("в заголовке нет ни одного поля"));
    // For example, fields of widths 10 and 8 need a record length of 19.
    if (offset != recLen)
        throw broken(QStringLiteral("длина записи %1 не равна сумме ширин полей плюс 1 (%2)").arg(recLen).arg(offset));
}

QByteArray newHeader(const QString& path, const QList<FieldDef>& fieldList, const QList<IndexDef>& indexes) {
    const QString file = nativePath(path);
    auto bad = [&](const QString& why) -> TableError {
        return TableError(QStringLiteral("Нельзя создать таблицу %1: %2").arg(file, why));
    };
    if (fieldList.isEmpty())
        throw bad(QStringLiteral("не задано ни одного поля"));
    if (fieldList.size() > kMaxFields)
        throw bad(QStringLiteral("больше %1 полей").arg(kMaxFields));

    const int n = int(fieldList.size());
    // The header is the 32 fixed bytes, 32 per field and the terminator: three fields give 129
    // bytes.
    QByteArray header(32 + 32 * n + 1, '\0');
    int recLen = 1;
    QList<QString> seen;
    for (int i = 0; i < n; ++i) {
        const FieldDef& f = fieldList[i];
        const QString upper = f.name.toUpper();
        // Names are checked after upper-casing, so names differing only in case count as
        // duplicates. Only A–Z, 0–9 and _ pass, so `toLatin1` below sees only ASCII.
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
            // With decimals there must be room for the point and a digit. Width 5 allows up to 3
            // decimals, and the cap of 15 bounds wider fields.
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

        // The descriptor area starts zero-filled, so the name is NUL-padded and bytes 12..15 and
        // 18..31 stay 0.
        char* desc = header.data() + 32 + 32 * i;
        const QByteArray nameBytes = upper.toLatin1();
        std::memcpy(desc, nameBytes.constData(), size_t(nameBytes.size()));
        desc[11] = char(f.type);
        desc[16] = char(f.width);
        desc[17] = char(decimals);
        recLen += f.width;
    }
    // Bytes 10–11 hold the record length, so it cannot exceed 16 bits.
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
    // The year is stored in one byte as the offset from 1900.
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
    return header;
}

// Reading a table file ------------------------------------------------------------------------

TableFile::TableFile(const QString& path, const QString& file) : file_(file) {
    const QByteArray encoded = QFile::encodeName(path);
    // `O_CLOEXEC` keeps the descriptor from leaking into child processes.
    fd_ = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        const int err = errno;
        // A missing file gets its own "not found" message; every other failure names the system's
        // reason.
        if (err == ENOENT)
            throw TableError(QStringLiteral("Таблица %1 не найдена").arg(file));
        throw TableError(QStringLiteral("Не удалось открыть таблицу %1: %2").arg(file, systemErrorText(err)));
    }
}

TableFile::~TableFile() { ::close(fd_); }

size_t TableFile::readUpTo(void* buf, size_t size, qint64 at) const {
    size_t done = 0;
    while (done < size) {
        // Reads at `at + done` without moving any shared position, which is why this method can be
        // const.
        const ssize_t n = ::pread(fd_, static_cast<char*>(buf) + done, size - done, off_t(at) + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw TableError(QStringLiteral("Не удалось прочитать таблицу %1: %2").arg(file_, systemErrorText(errno)));
        // A zero return is end of file: the loop stops and the caller sees a short count.
        if (n == 0)
            break;
        done += size_t(n);
    }
    return done;
}

void TableFile::readAt(void* buf, size_t size, qint64 at) const {
    // A short read is reported with the text of EIO.
    if (readUpTo(buf, size, at) < size)
        throw TableError(QStringLiteral("Не удалось прочитать таблицу %1: %2").arg(file_, systemErrorText(EIO)));
}

TableHeader readTableHeader(const TableFile& table) {
    const QString& name = table.file();
    auto broken = [&](const QString& why) { return dbf::broken(name, why); };

    struct stat st {};
    // `fstat` on the descriptor checks the very file that was opened, not whatever the path names
    // now.
    if (::fstat(table.fd(), &st) != 0)
        throw TableError(QStringLiteral("Не удалось прочитать таблицу %1: %2").arg(name, systemErrorText(errno)));
    if (!S_ISREG(st.st_mode))
        throw TableError(QStringLiteral("%1 не является файлом таблицы").arg(name));
    TableHeader h;
    h.fileSize = st.st_size;
    if (h.fileSize < 32)
        throw broken(QStringLiteral("заголовок короче 32 байт (размер файла %1)").arg(h.fileSize));

    unsigned char fixed[32];
    table.readAt(fixed, 32, 0);
    const unsigned char version = fixed[0];
    h.declared = loadLE32(reinterpret_cast<const char*>(fixed + 4));
    const int headerLen = fixed[8] | (fixed[9] << 8);
    h.recLen = fixed[10] | (fixed[11] << 8);
    // Level-7 tables have 4 in the low three bits of the version byte.
    h.level7 = (version & 0x07) == 0x04;
    h.foxPro = isFoxPro(version);
    const int descStart = h.level7 ? 68 : 32;

    // The header must hold at least the fixed part and the terminator: 33 bytes, or 69 for level
    // 7.
    if (headerLen < descStart + 1)
        throw broken(QStringLiteral("длина заголовка %1 слишком мала").arg(headerLen));
    if (headerLen > h.fileSize)
        throw broken(QStringLiteral("длина заголовка %1 больше размера файла %2").arg(headerLen).arg(h.fileSize));
    // Byte 15 is treated as the encryption flag except in FoxPro tables.
    if (fixed[15] != 0 && !h.foxPro)
        throw TableError(QStringLiteral("Таблица %1 зашифрована и не может быть прочитана").arg(name));

    h.bytes.resize(headerLen);
    // Rereads the header from offset 0 so that `FieldInfo::descriptor` offsets count from the
    // start of the file.
    table.readAt(h.bytes.data(), size_t(headerLen), 0);
    parseDescriptors(h.bytes, h.level7, h.foxPro, h.recLen, name, h.defs, h.info);
    // Computed in 64 bits: a 32-bit record count times a record length of up to 65535 would
    // overflow 32 bits.
    const qint64 needed = qint64(headerLen) + qint64(h.declared) * h.recLen;
    if (needed > h.fileSize)
        throw broken(QStringLiteral("файл обрезан: для %1 записей нужно %2 байт, а в файле %3")
                         .arg(h.declared)
                         .arg(needed)
                         .arg(h.fileSize));
    // Caps the record count at half of `int`'s maximum, so counts and positions kept as `int`
    // cannot overflow.
    if (h.declared > quint32(std::numeric_limits<int>::max() / 2))
        throw broken(QStringLiteral("слишком много записей (%1)").arg(h.declared));
    return h;
}

} // namespace dbf
} // namespace torgal
