#include "data/mdx_index.h"

#include "data/codec.h"
#include "data/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

namespace torgal {

// ---------------------------------------------------------------------------------------------
// Bytes of the file where the published descriptions of the format disagree, and what is
// written here (the descriptions: two open-source dBase libraries and one file-format survey):
//
//   file header 30     0. One library calls it the next tag number (tags + 1), the other writes
//                      0, the survey lists bytes 30-31 as reserved: 0 is what two of three
//                      agree on, and the tag count at 28 says everything a reader needs.
//   file header 31     the table's language driver byte. One library refuses an index whose
//                      driver byte differs from the table's; the other writes a constant that
//                      is its own default driver, which also reads as a driver byte.
//   tag header 11      0. Both libraries take it for a language driver byte; one writes 0, the
//                      other 0x1B (its default driver, not ours). 0 claims no driver at all.
//   tag header 14      keys per node = (block - 12) / item length: room for the 8-byte node
//                      head, the keys and the 4-byte pointer after the last key. The other
//                      formula, (block - 8) / item length, can fill a leaf up to the end of the
//                      block; for the catalogue's 80-byte keys both give 12.
//   tag header 20-21   2: reported by one library as what dBase IV writes; it also fits the
//                      other's reading as an update counter (1 at creation, 2 once built).
//   tag header 248-255 0. One library writes the root page at both places (seen in dBase 7
//                      files), the other 0 (first and last node, unused for dBase IV files).
//                      The dBase IV reading is the one that matches the files written here.
//   tag header 4       pages used by the tag, counted as its header block and all its nodes
//                      (each source counts it differently; no reader relies on it).
//   tag table 16-18    a binary search tree over the tag names (left: smaller name, right:
//                      greater, parent), 1-based tag numbers, as one library computes it (the
//                      other writes 0); all 0 for a single tag either way.
//   tag header 246     "has keys": 1 when the tag holds at least one key, else 0.
//
// Key order: character keys are compared as raw bytes (Windows-1251 for our tables) over the
// whole key length, blanks included, which is the order of the identity collation (dBase
// orders keys through the language driver's weight table; none is known for Windows-1251, and
// the Russian DOS driver's is the identity, so byte order is the best-founded choice). Equal keys
// follow in ascending record number, as dBase leaves them when records are appended (a new key
// goes after the equal ones already there). A descending tag negates the key comparison only:
// equal keys stay in ascending record number there too, since a key inserted after the equal
// ones is what dBase does in either direction.
// ---------------------------------------------------------------------------------------------

namespace {

constexpr int kPageSize = 512;
constexpr int kBlockPages = 2;
constexpr int kBlockSize = kPageSize * kBlockPages;
constexpr int kHeaderPages = 4; // file header and tag table: bytes 0..2047
constexpr int kHeaderSize = kHeaderPages * kPageSize;
constexpr int kTagTableAt = 544;
constexpr int kTagEntrySize = 32;
constexpr int kTagEntries = 48;                                       // header byte 25
constexpr int kMaxTags = (kHeaderSize - kTagTableAt) / kTagEntrySize; // 47
constexpr int kNodeHead = 8;                                          // key count, unused word
constexpr int kExpressionAt = 24;
constexpr int kMaxExpression = 219; // 220 bytes with the terminating NUL

inline quint32 u8(char c) { return quint32(static_cast<unsigned char>(c)); }
inline quint32 get16(const char* p) { return u8(p[0]) | u8(p[1]) << 8; }
inline quint32 get32(const char* p) { return u8(p[0]) | u8(p[1]) << 8 | u8(p[2]) << 16 | u8(p[3]) << 24; }
inline void put16(char* p, quint32 v) {
    p[0] = char(v & 0xFF);
    p[1] = char((v >> 8) & 0xFF);
}
inline void put32(char* p, quint32 v) {
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}
void putDate(char* p, const QDate& d) {
    const QDate day = d.isValid() ? d : QDate::currentDate();
    p[0] = char(std::clamp(day.year() - 1900, 0, 255));
    p[1] = char(day.month());
    p[2] = char(day.day());
}
QDate getDate(const char* p) { return QDate(1900 + int(u8(p[0])), int(u8(p[1])), int(u8(p[2]))); }

int itemLengthFor(int keyLength) { return (keyLength + 4 + 3) / 4 * 4; }
int maxKeysFor(int itemLength) { return (kBlockSize - 12) / itemLength; }

QString nativePath(const QString& path) { return QDir::toNativeSeparators(path); }

bool validTagName(const QString& name) {
    if (name.isEmpty() || name.size() > 10 || name[0] < u'A' || name[0] > u'Z')
        return false;
    for (QChar c : name)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'))
            return false;
    return true;
}

// What the writer needs of one tag.
struct TagPlan {
    QByteArray name;       // upper case, as stored in the tag table
    QByteArray expression; // as stored in the tag header
    bool descending = false;
    int offset = 0; // of the key field in a record (the deletion flag is byte 0)
    int width = 0;  // key length
};

QString planTags(const QList<FieldDef>& fields, const QList<IndexDef>& tags, std::vector<TagPlan>* plans) {
    if (tags.isEmpty())
        return QStringLiteral("не задано ни одного тега");
    if (tags.size() > kMaxTags)
        return QStringLiteral("тегов больше %1").arg(kMaxTags);
    QStringList seen;
    for (const IndexDef& tag : tags) {
        const QString name = tag.tag.trimmed().toUpper();
        if (!validTagName(name))
            return QStringLiteral("недопустимое имя тега «%1»").arg(tag.tag);
        if (seen.contains(name))
            return QStringLiteral("тег %1 задан дважды").arg(name);
        seen.append(name);

        const QString expression = tag.expression.trimmed();
        int offset = 1;
        const FieldDef* field = nullptr;
        for (const FieldDef& f : fields) {
            if (f.name.compare(expression, Qt::CaseInsensitive) == 0) {
                field = &f;
                break;
            }
            offset += f.width;
        }
        if (!field)
            return QStringLiteral("выражение «%1» тега %2 не является именем поля таблицы").arg(tag.expression, name);
        if (field->type != FieldType::Character)
            return QStringLiteral("тег %1: ключи по полю %2 типа %3 не поддерживаются, только по символьным полям")
                .arg(name, field->name, QString(QLatin1Char(char(field->type))));
        if (field->width < 1 || field->width > 255)
            return QStringLiteral("тег %1: недопустимая ширина поля %2 (%3)").arg(name, field->name).arg(field->width);
        if (plans)
            plans->push_back(TagPlan{name.toLatin1(), cp1251::encode(expression).left(kMaxExpression), tag.descending,
                                     offset, field->width});
    }
    return {};
}

// The name stored in the header: the table's base name, upper case as DOS programs wrote it,
// cut to 15 bytes so that it always ends with a NUL.
QByteArray storedDataName(const QString& name) { return cp1251::encode(name.toUpper()).left(15); }

} // namespace

QString mdxTagsProblem(const QList<FieldDef>& fields, const QList<IndexDef>& tags) {
    return planTags(fields, tags, nullptr);
}

QByteArray buildMdx(const QList<FieldDef>& fields, const MdxRecords& records, const QList<IndexDef>& tags,
                    const MdxFileFacts& facts) {
    std::vector<TagPlan> plans;
    const QString problem = planTags(fields, tags, &plans);
    if (!problem.isEmpty())
        throw TableError(
            QStringLiteral("Индекс таблицы %1 не может быть построен: %2").arg(facts.dataFileName, problem));
    const int n = std::max(0, records.count);
    for (const TagPlan& t : plans)
        if (n > 0 && (records.data == nullptr || t.offset + t.width > records.length))
            throw TableError(QStringLiteral("Индекс таблицы %1 не может быть построен: записи короче полей")
                                 .arg(facts.dataFileName));

    // Where everything goes: the tag headers after the file header, then each tag's nodes.
    struct Layout {
        int itemLength = 0;
        int maxKeys = 0;
        std::vector<int> levels; // nodes per level, leaves first
        int nodes = 0;
        quint32 headerPage = 0;
        quint32 firstNodePage = 0;
    };
    std::vector<Layout> layouts(plans.size());
    quint32 next = kHeaderPages + kBlockPages * quint32(plans.size());
    for (size_t t = 0; t < plans.size(); ++t) {
        Layout& l = layouts[t];
        l.itemLength = itemLengthFor(plans[t].width);
        l.maxKeys = maxKeysFor(l.itemLength); // at least 3 for keys up to 255 bytes
        int count = std::max(1, (n + l.maxKeys - 1) / l.maxKeys);
        l.levels.push_back(count);
        while (count > 1) {
            count = (count + l.maxKeys - 1) / l.maxKeys; // an interior node has up to maxKeys children
            l.levels.push_back(count);
        }
        l.nodes = std::accumulate(l.levels.begin(), l.levels.end(), 0);
        l.headerPage = kHeaderPages + kBlockPages * quint32(t);
        l.firstNodePage = next;
        next += kBlockPages * quint32(l.nodes);
    }
    const quint32 totalPages = next;
    QByteArray out(qsizetype(totalPages) * kPageSize, '\0');
    char* file = out.data();

    // File header.
    file[0] = 2; // dBase IV
    putDate(file + 1, facts.created);
    const QByteArray dataName = storedDataName(facts.dataFileName);
    std::memcpy(file + 4, dataName.constData(), size_t(dataName.size()));
    put16(file + 20, kBlockPages);
    put16(file + 22, kBlockSize);
    file[24] = 1; // production index
    file[25] = char(kTagEntries);
    file[26] = char(kTagEntrySize);
    put16(file + 28, quint32(plans.size()));
    file[30] = 0;
    file[31] = char(facts.ldid);
    put32(file + 32, totalPages);
    put32(file + 36, 0); // no free pages
    put32(file + 40, 0);
    putDate(file + 44, facts.updated);
    file[529] = 1; // set in every file the descriptions looked at; meaning unknown

    std::vector<char> keys;
    std::vector<quint32> order;
    for (size_t t = 0; t < plans.size(); ++t) {
        const TagPlan& plan = plans[t];
        const Layout& l = layouts[t];
        const int w = plan.width;

        // Keys side by side, then record numbers sorted by (key in the tag's direction, number).
        keys.resize(size_t(n) * size_t(w));
        for (int i = 0; i < n; ++i)
            std::memcpy(keys.data() + size_t(i) * size_t(w),
                        records.data + size_t(i) * size_t(records.length) + size_t(plan.offset), size_t(w));
        const char* k = keys.data();
        auto key = [k, w](quint32 i) { return k + size_t(i) * size_t(w); };
        order.resize(size_t(n));
        std::iota(order.begin(), order.end(), 0u);
        if (plan.descending)
            std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
                const int c = std::memcmp(key(a), key(b), size_t(w));
                return c > 0 || (c == 0 && a < b);
            });
        else
            std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
                const int c = std::memcmp(key(a), key(b), size_t(w));
                return c < 0 || (c == 0 && a < b);
            });

        // Leaves, filled evenly, in key order. Each remembers its page and the position (in
        // `order`) of its last key, which is the key its parent stores for it.
        struct Built {
            quint32 page;
            qsizetype last;
        };
        std::vector<Built> level, above;
        quint32 page = l.firstNodePage;
        qsizetype pos = 0;
        const int leaves = l.levels[0];
        for (int j = 0; j < leaves; ++j) {
            const int count = n / leaves + (j < n % leaves ? 1 : 0);
            char* node = file + qsizetype(page) * kPageSize;
            put32(node, quint32(count));
            for (int e = 0; e < count; ++e, ++pos) {
                char* item = node + kNodeHead + e * l.itemLength;
                put32(item, order[size_t(pos)] + 1); // record numbers are 1-based
                std::memcpy(item + 4, key(order[size_t(pos)]), size_t(w));
            }
            // the pointer after the last key stays 0: a leaf
            level.push_back({page, pos - 1});
            page += kBlockPages;
        }
        // Interior levels: each node gets k children (2 <= k <= maxKeys), stores k - 1 of them
        // with the last key of their subtree and the k-th as the pointer after its last key.
        while (level.size() > 1) {
            const size_t children = level.size();
            const size_t nodes = (children + size_t(l.maxKeys) - 1) / size_t(l.maxKeys);
            above.clear();
            size_t c = 0;
            for (size_t j = 0; j < nodes; ++j) {
                const size_t count = children / nodes + (j < children % nodes ? 1 : 0);
                char* node = file + qsizetype(page) * kPageSize;
                put32(node, quint32(count - 1));
                for (size_t e = 0; e + 1 < count; ++e) {
                    char* item = node + kNodeHead + qsizetype(e) * l.itemLength;
                    put32(item, level[c + e].page);
                    std::memcpy(item + 4, key(order[size_t(level[c + e].last)]), size_t(w));
                }
                put32(node + kNodeHead + qsizetype(count - 1) * l.itemLength, level[c + count - 1].page);
                above.push_back({page, level[c + count - 1].last});
                c += count;
                page += kBlockPages;
            }
            level.swap(above);
        }
        const quint32 root = level.front().page;

        // Tag header.
        char* th = file + qsizetype(l.headerPage) * kPageSize;
        put32(th, root);
        put32(th + 4, kBlockPages * quint32(1 + l.nodes));
        th[8] = char(0x10 | (plan.descending ? 0x08 : 0x00));
        th[9] = 'C';
        th[10] = 0;
        th[11] = 0;
        put16(th + 12, quint32(w));
        put16(th + 14, quint32(l.maxKeys));
        put16(th + 16, 0); // secondary key type: 0 for character keys
        put16(th + 18, quint32(l.itemLength));
        put16(th + 20, 2);
        th[23] = 0; // not unique
        std::memcpy(th + kExpressionAt, plan.expression.constData(), size_t(plan.expression.size()));
        th[245] = 0; // no FOR condition
        th[246] = char(n > 0 ? 1 : 0);

        // Tag table entry.
        char* entry = file + kTagTableAt + qsizetype(t) * kTagEntrySize;
        put32(entry, l.headerPage);
        std::memcpy(entry + 4, plan.name.constData(), size_t(plan.name.size()));
        entry[15] = 0x10; // the key is a field
        entry[19] = 0x02;
        entry[20] = 'C';
    }

    // The tag-name tree of the tag table, tags inserted in their order.
    auto entryAt = [file](size_t t) { return file + kTagTableAt + qsizetype(t) * kTagEntrySize; };
    for (size_t t = 1; t < plans.size(); ++t) {
        size_t at = 0;
        for (;;) {
            const bool smaller = plans[t].name < plans[at].name;
            char& slot = entryAt(at)[smaller ? 16 : 17];
            if (slot == 0) {
                slot = char(t + 1);
                entryAt(t)[18] = char(at + 1);
                break;
            }
            at = size_t(u8(slot)) - 1;
        }
    }
    return out;
}

// --- reading ----------------------------------------------------------------------------------

MdxInfo readMdxInfo(const MdxReadAt& readAt, qint64 fileSize, const QString& file) {
    auto bad = [&](const QString& why) {
        return TableError(file.isEmpty() ? QStringLiteral("Индекс не распознан: %1").arg(why)
                                         : QStringLiteral("Индекс %1 не распознан: %2").arg(nativePath(file), why));
    };
    const QByteArray head = readAt(0, kHeaderSize);
    if (head.size() < kHeaderSize)
        throw bad(QStringLiteral("файл короче %1 байт").arg(kHeaderSize));
    const char* h = head.constData();
    MdxInfo info;
    info.version = int(u8(h[0]));
    if (info.version == 3)
        throw bad(QStringLiteral("индекс уровня 7 (версия 3) не поддерживается"));
    if (info.version != 2)
        throw bad(QStringLiteral("неизвестная версия %1").arg(info.version));
    info.blockPages = int(get16(h + 20));
    const int blockBytes = int(get16(h + 22));
    if (info.blockPages < 1 || blockBytes != info.blockPages * kPageSize)
        throw bad(
            QStringLiteral("недопустимый размер блока: %1 страниц, %2 байт").arg(info.blockPages).arg(blockBytes));
    if (u8(h[26]) != kTagEntrySize)
        throw bad(QStringLiteral("длина записи таблицы тегов %1 не поддерживается").arg(u8(h[26])));
    const int tagCount = int(get16(h + 28));
    if (tagCount > kMaxTags)
        throw bad(QStringLiteral("число тегов %1 больше %2").arg(tagCount).arg(kMaxTags));
    info.pages = get32(h + 32);
    if (qint64(info.pages) * kPageSize > fileSize)
        throw bad(QStringLiteral("в заголовке %1 страниц, а в файле %2 байт").arg(info.pages).arg(fileSize));
    int nameLen = 0;
    while (nameLen < 16 && h[4 + nameLen] != 0)
        ++nameLen;
    info.dataFileName = cp1251::decode(QByteArrayView(h + 4, nameLen)).trimmed();
    info.ldid = static_cast<unsigned char>(h[31]);
    info.created = getDate(h + 1);
    info.updated = getDate(h + 44);

    for (int i = 0; i < tagCount; ++i) {
        const char* e = h + kTagTableAt + i * kTagEntrySize;
        MdxTagInfo tag;
        int len = 0;
        while (len < 11 && e[4 + len] != 0)
            ++len;
        tag.name = cp1251::decode(QByteArrayView(e + 4, len)).trimmed();
        tag.headerPage = get32(e);
        if (tag.headerPage < quint32(kHeaderPages) || qint64(tag.headerPage) * kPageSize + kPageSize > fileSize)
            throw bad(
                QStringLiteral("заголовок тега %1 (страница %2) за пределами файла").arg(tag.name).arg(tag.headerPage));
        const QByteArray th = readAt(qint64(tag.headerPage) * kPageSize, kPageSize);
        if (th.size() < kPageSize)
            throw bad(QStringLiteral("заголовок тега %1 не читается").arg(tag.name));
        const char* t = th.constData();
        tag.rootPage = get32(t);
        const quint32 flags = u8(t[8]);
        tag.keyType = t[9];
        tag.descending = (flags & 0x08) != 0;
        tag.unique = (flags & 0x60) != 0 || t[23] != 0;
        tag.keyLength = int(get16(t + 12));
        tag.maxKeys = int(get16(t + 14));
        tag.itemLength = int(get16(t + 18));
        int exprLen = 0;
        while (exprLen < 220 && t[kExpressionAt + exprLen] != 0)
            ++exprLen;
        tag.expression = cp1251::decode(QByteArrayView(t + kExpressionAt, exprLen)).trimmed();
        tag.filtered = t[245] != 0;
        if (e[20] != tag.keyType)
            throw bad(QStringLiteral("тип ключа тега %1 в таблице тегов («%2») и в заголовке тега («%3») различен")
                          .arg(tag.name, QString(QLatin1Char(e[20])), QString(QLatin1Char(tag.keyType))));
        info.tags.append(tag);
    }
    return info;
}

MdxInfo readMdxInfo(QByteArrayView bytes, const QString& file) {
    return readMdxInfo(
        [bytes](qint64 offset, int size) {
            if (offset >= bytes.size())
                return QByteArray();
            return bytes.sliced(offset, std::min<qint64>(size, bytes.size() - offset)).toByteArray();
        },
        bytes.size(), file);
}

MdxInfo readMdxFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw TableError(QStringLiteral("Не удалось открыть индекс %1: %2").arg(nativePath(path), f.errorString()));
    return readMdxInfo(
        [&f](qint64 offset, int size) {
            if (!f.seek(offset))
                return QByteArray();
            return f.read(size);
        },
        f.size(), path);
}

QList<IndexDef> maintainableTags(const MdxInfo& info, const QList<FieldDef>& fields, QString* problem) {
    auto fail = [&](const QString& why) {
        if (problem)
            *problem = why;
        return QList<IndexDef>();
    };
    if (info.tags.isEmpty())
        return fail(QStringLiteral("в индексе нет тегов"));
    QList<IndexDef> defs;
    for (const MdxTagInfo& tag : info.tags) {
        if (tag.keyType != 'C')
            return fail(QStringLiteral("тег %1: ключи типа %2 не поддерживаются")
                            .arg(tag.name, QString(QLatin1Char(tag.keyType))));
        if (tag.unique)
            return fail(QStringLiteral("тег %1 уникальный, такие теги не поддерживаются").arg(tag.name));
        if (tag.filtered)
            return fail(QStringLiteral("тег %1 с условием FOR, такие теги не поддерживаются").arg(tag.name));
        const auto field = std::find_if(fields.begin(), fields.end(), [&](const FieldDef& f) {
            return f.name.compare(tag.expression, Qt::CaseInsensitive) == 0;
        });
        if (field != fields.end() && field->type == FieldType::Character && field->width != tag.keyLength)
            return fail(QStringLiteral("тег %1: длина ключа %2 не равна ширине поля %3 (%4)")
                            .arg(tag.name)
                            .arg(tag.keyLength)
                            .arg(field->name)
                            .arg(field->width));
        defs.append(IndexDef{tag.name, tag.expression, tag.descending});
    }
    const QString why = mdxTagsProblem(fields, defs);
    if (!why.isEmpty())
        return fail(why);
    if (problem)
        problem->clear();
    return defs;
}

QString findProductionIndex(const QString& dbfPath) {
    const QFileInfo table(dbfPath);
    const QDir dir(table.absolutePath());
    const QString base = table.completeBaseName();
    for (const QString& ext : {QStringLiteral(".MDX"), QStringLiteral(".mdx")})
        if (QFileInfo(dir.filePath(base + ext)).isFile())
            return dir.filePath(base + ext);
    const QString wanted = base + QStringLiteral(".mdx");
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& e : entries)
        if (e.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return {};
}

QString productionIndexPath(const QString& dbfPath) {
    const QString found = findProductionIndex(dbfPath);
    if (!found.isEmpty())
        return found;
    const QFileInfo table(dbfPath);
    const QString suffix = table.suffix();
    const bool lower = !suffix.isEmpty() && suffix == suffix.toLower() && suffix != suffix.toUpper();
    return QDir(table.absolutePath())
        .filePath(table.completeBaseName() + (lower ? QStringLiteral(".mdx") : QStringLiteral(".MDX")));
}

bool mdxMatchesTable(QByteArrayView mdx, QByteArrayView dbf) {
    if (dbf.size() < 32)
        return false;
    const char* d = dbf.data();
    const qint64 count = get32(d + 4);
    const qint64 headerLength = get16(d + 8);
    const qint64 recordLength = get16(d + 10);
    const bool level7 = (u8(d[0]) & 0x07) == 0x04;
    const int start = level7 ? 68 : 32, size = level7 ? 48 : 32, nameLength = level7 ? 32 : 11;
    if (headerLength > dbf.size() || recordLength < 1 || headerLength + count * recordLength > dbf.size())
        return false;
    struct Field {
        QString name;
        char type;
        int offset, width;
    };
    std::vector<Field> fields;
    int offset = 1;
    for (qint64 p = start; p + size <= headerLength && d[p] != 0x0D; p += size) {
        int n = 0;
        while (n < nameLength && d[p + n] != 0)
            ++n;
        const int width = int(u8(d[p + (level7 ? 33 : 16)]));
        fields.push_back(
            {cp1251::decode(QByteArrayView(d + p, n)).trimmed(), d[p + (level7 ? 32 : 11)], offset, width});
        offset += width;
    }
    if (offset != recordLength)
        return false;
    const char* records = d + headerLength;

    MdxInfo info;
    try {
        info = readMdxInfo(mdx, QString());
    } catch (const TableError&) {
        return false;
    }
    if (info.tags.isEmpty())
        return false;
    const qint64 blockBytes = qint64(info.blockPages) * kPageSize;
    const qint64 pages = mdx.size() / kPageSize;
    for (const MdxTagInfo& tag : info.tags) {
        const auto field = std::find_if(fields.begin(), fields.end(), [&](const Field& f) {
            return f.name.compare(tag.expression, Qt::CaseInsensitive) == 0;
        });
        if (field == fields.end() || field->type != 'C' || tag.keyType != 'C' || field->width != tag.keyLength ||
            tag.itemLength < tag.keyLength + 4 || tag.unique || tag.filtered)
            return false;
        std::vector<char> seen(size_t(count) + 1, 0), visited(size_t(pages), 0);
        qint64 keys = 0;
        std::vector<quint32> todo{tag.rootPage};
        while (!todo.empty()) {
            const quint32 page = todo.back();
            todo.pop_back();
            if (page < quint32(kHeaderPages) || qint64(page) * kPageSize + blockBytes > mdx.size() || visited[page]++)
                return false;
            const char* node = mdx.data() + qint64(page) * kPageSize;
            const qint64 n = get32(node);
            if (kNodeHead + n * tag.itemLength + 4 > blockBytes)
                return false;
            const auto item = [&](qint64 i) { return node + kNodeHead + i * tag.itemLength; };
            const quint32 tail = get32(item(n));
            if (tail != 0) { // interior: n keyed children and the one after the last key
                for (qint64 i = 0; i < n; ++i)
                    todo.push_back(get32(item(i)));
                todo.push_back(tail);
                continue;
            }
            for (qint64 i = 0; i < n; ++i) {
                const quint32 rec = get32(item(i));
                if (rec == 0 || rec > count || seen[rec]++)
                    return false;
                const char* stored = records + (qint64(rec) - 1) * recordLength + field->offset;
                if (std::memcmp(stored, item(i) + 4, size_t(tag.keyLength)) != 0)
                    return false;
            }
            keys += n;
        }
        if (keys != count)
            return false;
    }
    return true;
}
} // namespace torgal
