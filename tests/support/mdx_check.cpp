// The checker of dBase IV production indexes: walks every tag's tree of an .MDX file and
// compares it with the table, reading both files on its own (not through the layer it checks).
// Used by the tests, the crash test and the fuzz harnesses only.

#include "support/mdx_check.h"

#include "data/codec.h"
#include "data/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <vector>

namespace torgal {

namespace {

// Every offset in the index file is counted in pages of this size. A tree node starts at page ×
// 512.
constexpr int kPageSize = 512;
// No tree node may lie in the first four pages, which hold the header and the tag table.
constexpr int kHeaderPages = 4; // file header and tag table: bytes 0..2047
constexpr int kNodeHead = 8;    // key count, unused word
// Bounds the recursion of TreeWalk::walk. Revisited pages are caught separately.
constexpr int kMaxDepth = 64;
// At most this many messages are kept. The rest are only counted.
constexpr int kMaxProblems = 100;

// Reading through unsigned char stops bytes of 0x80 and above from sign-extending when shifted.
inline quint32 u8(char c) { return quint32(static_cast<unsigned char>(c)); }
// Reads a little-endian 16-bit value; get32 below does the same for 32 bits.
inline quint32 get16(const char* p) { return u8(p[0]) | u8(p[1]) << 8; }
inline quint32 get32(const char* p) { return u8(p[0]) | u8(p[1]) << 8 | u8(p[2]) << 16 | u8(p[3]) << 24; }
QString nativePath(const QString& path) { return QDir::toNativeSeparators(path); }
// An item holds a 4-byte record number and the key, padded up to a multiple of 4: a key of 10
// gives (10+4+3)/4×4 = 16.
int itemLengthFor(int keyLength) { return (keyLength + 4 + 3) / 4 * 4; }

} // namespace

// --- checking ---------------------------------------------------------------------------------

namespace {

// Keeps the first 100 messages. For 130 problems, result() gives those 100 plus one line saying
// there are 30 more.
class Problems {
public:
    void add(const QString& text) {
        if (list_.size() < kMaxProblems)
            list_.append(text);
        else
            ++dropped_;
    }
    QStringList result() const {
        QStringList out = list_;
        if (dropped_ > 0)
            out.append(QStringLiteral("… и ещё %1 нарушений").arg(dropped_));
        return out;
    }

private:
    QStringList list_;
    int dropped_ = 0;
};

// What the checker needs of the table file, read on its own (not through the table layer it
// checks).
struct TableFacts {
    // The offset counts the record's leading deletion byte, so the first field starts at 1.
    struct Field {
        QString name;
        char type = 0;
        int offset = 0;
        int width = 0;
    };
    unsigned char version = 0;
    unsigned char mdxFlag = 0;
    unsigned char ldid = 0;
    int recordLength = 0;
    qint64 count = 0;
    // Points into the bytes passed to readTableFacts, so it is valid only while those bytes live.
    const char* records = nullptr;
    std::vector<Field> fields;
};

// Returns an empty string when the header is usable. Otherwise it returns the message that ends
// the whole check.
QString readTableFacts(QByteArrayView dbf, TableFacts& t) {
    if (dbf.size() < 32)
        return QStringLiteral("Таблица короче 32 байт");
    const char* d = dbf.data();
    t.version = static_cast<unsigned char>(d[0]);
    t.count = get32(d + 4);
    const int headerLength = int(get16(d + 8));
    t.recordLength = int(get16(d + 10));
    t.mdxFlag = static_cast<unsigned char>(d[28]);
    t.ldid = static_cast<unsigned char>(d[29]);
    const bool level7 = (t.version & 0x07) == 0x04;
    const int start = level7 ? 68 : 32;
    const int size = level7 ? 48 : 32;
    // The header must at least reach past the descriptor area's start and its 0x0D end mark, and
    // it must fit in the file.
    if (headerLength > dbf.size() || headerLength < start + 1)
        return QStringLiteral("Недопустимая длина заголовка таблицы: %1").arg(headerLength);
    int offset = 1;
    // Descriptors are read until the 0x0D mark or the end of the header, whichever comes first.
    for (int p = start; p + size <= headerLength && d[p] != 0x0D; p += size) {
        const int nameLength = level7 ? 32 : 11;
        int n = 0;
        // The name ends at its first NUL byte or at the full name width, 11 or 32 bytes.
        while (n < nameLength && d[p + n] != 0)
            ++n;
        TableFacts::Field f;
        f.name = cp1251::decode(QByteArrayView(d + p, n)).trimmed();
        f.type = d[p + (level7 ? 32 : 11)];
        f.width = int(u8(d[p + (level7 ? 33 : 16)]));
        f.offset = offset;
        offset += f.width;
        t.fields.push_back(f);
    }
    // Two fields of widths 10 and 5 give an offset of 16. The header's record length must match
    // that.
    if (offset != t.recordLength)
        return QStringLiteral("Длина записи таблицы %1 не равна сумме ширин полей плюс 1 (%2)")
            .arg(t.recordLength)
            .arg(offset);
    // count is 64-bit, so count × recordLength cannot overflow even when the header's count is
    // huge.
    if (headerLength + t.count * t.recordLength > dbf.size())
        return QStringLiteral("Таблица обрезана: %1 записей не помещаются в файл").arg(t.count);
    t.records = d + headerLength;
    return {};
}

// Walks one tag's tree, collecting its leaf entries in tree order.
class TreeWalk {
public:
    // One visited mark per 512-byte page of the whole file, indexed by page number.
    TreeWalk(QByteArrayView mdx, int blockPages, const MdxTagInfo& tag, Problems& problems)
        : mdx_(mdx), blockPages_(blockPages), blockBytes_(blockPages * kPageSize), tag_(tag), problems_(problems),
          visited_(size_t(mdx.size() / kPageSize), 0) {}

    // The record and key lists run in parallel. Both get one entry per leaf item, in left-to-right
    // tree order, and the keys point into the index bytes.
    std::vector<quint32> records;
    std::vector<const char*> keys;

    // Tree order of two keys: < 0, 0, > 0.
    int compare(const char* a, const char* b) const {
        const int c = std::memcmp(a, b, size_t(tag_.keyLength));
        return tag_.descending ? -c : c;
    }

    // Returns false only when the tree cannot be followed further. The caller then drops the rest
    // of this tag's checks, while problems of order or size are only recorded.
    bool walk(quint32 page, int depth) {
        if (depth > kMaxDepth) {
            problem(QStringLiteral("дерево глубже %1 уровней").arg(kMaxDepth));
            return false;
        }
        // The whole block, not just its first page, must lie inside the file.
        if (page < quint32(kHeaderPages) || (qint64(page) + blockPages_) * kPageSize > mdx_.size()) {
            problem(QStringLiteral("узел на странице %1 за пределами файла").arg(page));
            return false;
        }
        // A page reached twice means a cycle or a shared subtree. Stopping here also keeps the
        // recursion finite.
        if (visited_[page]) {
            problem(QStringLiteral("страница %1 встречается в дереве дважды").arg(page));
            return false;
        }
        visited_[page] = 1;
        const char* node = mdx_.data() + qint64(page) * kPageSize;
        const quint32 n = get32(node);
        if (n > quint32(tag_.maxKeys)) {
            problem(QStringLiteral("в узле на странице %1 %2 ключей, больше предела %3")
                        .arg(page)
                        .arg(n)
                        .arg(tag_.maxKeys));
            return false;
        }
        // Item i starts after the 8-byte node head. With 16-byte items, item 2 is at byte 8+32.
        const auto item = [&](quint32 i) { return node + kNodeHead + qint64(i) * tag_.itemLength; };
        const qint64 tailAt = kNodeHead + qint64(n) * tag_.itemLength;
        // The word after the last item is the rightmost child's page. It is read only if it fits
        // in the block; otherwise it counts as zero, which marks a leaf.
        const quint32 tail = tailAt + 4 <= blockBytes_ ? get32(node + tailAt) : 0;

        if (tail == 0) { // a leaf
            // The depth of the first leaf found is the standard that every later leaf must match.
            if (leafDepth_ < 0)
                leafDepth_ = depth;
            else if (leafDepth_ != depth)
                problem(QStringLiteral("лист на странице %1 на глубине %2, а другие листья на глубине %3")
                            .arg(page)
                            .arg(depth)
                            .arg(leafDepth_));
            // Only the root may be an empty leaf, which stands for an empty index.
            if (n == 0 && depth > 0)
                problem(QStringLiteral("пустой лист на странице %1").arg(page));
            for (quint32 i = 0; i < n; ++i) {
                records.push_back(get32(item(i)));
                keys.push_back(item(i) + 4);
            }
            return true;
        }
        // An inner node has one child more than it has keys, so it may hold at most maxKeys − 1
        // keys.
        if (n >= quint32(tag_.maxKeys))
            problem(QStringLiteral("во внутреннем узле на странице %1 %2 ключей, больше %3")
                        .arg(page)
                        .arg(n)
                        .arg(tag_.maxKeys - 1));
        if (n == 0)
            problem(QStringLiteral("внутренний узел на странице %1 без ключей").arg(page));
        // Children 0 to n−1 come from the items, and child n from the tail word.
        for (quint32 i = 0; i <= n; ++i) {
            const quint32 child = i < n ? get32(item(i)) : tail;
            const size_t start = keys.size();
            if (!walk(child, depth + 1))
                return false;
            // An empty subtree has no keys to compare with its neighbours.
            if (keys.size() == start)
                continue;
            // Entry i holds the last key of child i; every key after it is not smaller.
            if (i < n && compare(keys.back(), item(i) + 4) > 0)
                problem(QStringLiteral("ключ %1 узла на странице %2 меньше последнего ключа своего поддерева")
                            .arg(i + 1)
                            .arg(page));
            // The first key of subtree i must not sort before key i−1, which closes the subtree to
            // its left.
            if (i > 0 && compare(keys[start], item(i - 1) + 4) < 0)
                problem(QStringLiteral("поддерево %1 узла на странице %2 начинается с ключа меньше ключа %3")
                            .arg(i + 1)
                            .arg(page)
                            .arg(i));
        }
        return true;
    }

private:
    // Every message is prefixed with the tag name, so messages from several tags can be told
    // apart.
    void problem(const QString& text) { problems_.add(QStringLiteral("Тег %1: %2").arg(tag_.name, text)); }

    QByteArrayView mdx_;
    int blockPages_;
    int blockBytes_;
    const MdxTagInfo& tag_;
    Problems& problems_;
    std::vector<char> visited_;
    int leafDepth_ = -1;
};

// The key is shown decoded and without its padding blanks, inside guillemets.
QString keyText(const char* key, int length) {
    return QStringLiteral("«%1»").arg(cp1251::decode(QByteArrayView(key, length)).trimmed());
}

} // namespace

// The table's facts are read first, then the index header. Each character tag on a plain field is
// checked in turn: its tree shape, the key order along the leaves, and one entry per record with
// that record's stored key.
QStringList validateMdx(QByteArrayView mdx, QByteArrayView dbf, const MdxCheckOptions& options) {
    TableFacts table;
    const QString tableProblem = readTableFacts(dbf, table);
    if (!tableProblem.isEmpty())
        return {tableProblem};
    MdxInfo info;
    try {
        // A header that cannot be read gives exactly one message, and nothing else is checked.
        info = readMdxInfo(mdx, QString());
    } catch (const TableError& e) {
        return {e.text()};
    }
    Problems problems;
    // Byte 24 marks the index as a production index and must be 1.
    if (u8(mdx[24]) != 1)
        problems.add(QStringLiteral("Индекс не отмечен как производственный (байт 24 = %1)").arg(u8(mdx[24])));
    if (info.ldid != table.ldid)
        problems.add(QStringLiteral("Драйвер языка индекса 0x%1 не совпадает с драйвером таблицы 0x%2")
                         .arg(info.ldid, 2, 16, QLatin1Char('0'))
                         .arg(table.ldid, 2, 16, QLatin1Char('0')));
    // The stored data-file name is compared without regard to case, and only when a name was
    // given.
    if (!options.dataFileName.isEmpty() && info.dataFileName.compare(options.dataFileName, Qt::CaseInsensitive) != 0)
        problems.add(QStringLiteral("Имя файла данных в индексе «%1», а таблица называется «%2»")
                         .arg(info.dataFileName, options.dataFileName));
    if (info.tags.isEmpty())
        problems.add(QStringLiteral("В индексе нет тегов"));

    const int blockBytes = info.blockPages * kPageSize;
    for (const MdxTagInfo& tag : info.tags) {
        auto tagProblem = [&](const QString& text) { problems.add(QStringLiteral("Тег %1: %2").arg(tag.name, text)); };
        if (tag.name.isEmpty())
            tagProblem(QStringLiteral("пустое имя"));
        // Tags whose keys are not characters, and unique or filtered tags, are reported as not
        // checked and skipped.
        if (tag.keyType != 'C') {
            tagProblem(QStringLiteral("ключи типа %1 не проверяются").arg(QLatin1Char(tag.keyType)));
            continue;
        }
        if (tag.unique || tag.filtered) {
            tagProblem(QStringLiteral("уникальные теги и теги с условием не проверяются"));
            continue;
        }
        // The item length must be the one itemLengthFor gives for the key length, or the item
        // offsets used by TreeWalk would be wrong.
        if (tag.keyLength < 1 || tag.itemLength != itemLengthFor(tag.keyLength)) {
            tagProblem(QStringLiteral("длина элемента %1 не соответствует длине ключа %2")
                           .arg(tag.itemLength)
                           .arg(tag.keyLength));
            continue;
        }
        // A tree needs at least two keys per node, and maxKeys items plus the node head must fit
        // in one block.
        if (tag.maxKeys < 2 || kNodeHead + qint64(tag.maxKeys) * tag.itemLength > blockBytes) {
            tagProblem(
                QStringLiteral("%1 ключей по %2 байт не помещаются в блок").arg(tag.maxKeys).arg(tag.itemLength));
            continue;
        }
        // The expression must be exactly the name of a character field, compared without regard to
        // case. Any other expression is reported and skipped.
        const auto field = std::find_if(table.fields.begin(), table.fields.end(), [&](const TableFacts::Field& f) {
            return f.name.compare(tag.expression, Qt::CaseInsensitive) == 0;
        });
        if (field == table.fields.end() || field->type != 'C') {
            tagProblem(QStringLiteral("выражение «%1» не является символьным полем таблицы").arg(tag.expression));
            continue;
        }
        if (field->width != tag.keyLength) {
            tagProblem(QStringLiteral("длина ключа %1 не равна ширине поля %2 (%3)")
                           .arg(tag.keyLength)
                           .arg(field->name)
                           .arg(field->width));
            continue;
        }

        TreeWalk walk(mdx, info.blockPages, tag, problems);
        // When the walk stops early, its partial key list is not checked for order or coverage.
        if (!walk.walk(tag.rootPage, 0))
            continue;

        // Order along the leaves.
        for (size_t i = 1; i < walk.keys.size(); ++i) {
            // Neighbouring leaf keys must not decrease. Equal keys must keep ascending record
            // numbers only when the options ask for it.
            const int c = walk.compare(walk.keys[i - 1], walk.keys[i]);
            if (c > 0)
                tagProblem(QStringLiteral("ключ %1 (запись %2) стоит после большего ключа %3 (запись %4)")
                               .arg(keyText(walk.keys[i], tag.keyLength))
                               .arg(walk.records[i])
                               .arg(keyText(walk.keys[i - 1], tag.keyLength))
                               .arg(walk.records[i - 1]));
            else if (c == 0 && options.tiesInRecordOrder && walk.records[i - 1] > walk.records[i])
                tagProblem(QStringLiteral("равные ключи %1: запись %2 стоит после записи %3")
                               .arg(keyText(walk.keys[i], tag.keyLength))
                               .arg(walk.records[i])
                               .arg(walk.records[i - 1]));
        }

        // Every record once, with its own key.
        std::vector<char> seen(size_t(table.count) + 1, 0);
        for (size_t i = 0; i < walk.keys.size(); ++i) {
            const quint32 rec = walk.records[i];
            // Record numbers are 1-based, so 0 and anything above the header's count point at no
            // record.
            if (rec == 0 || rec > table.count) {
                tagProblem(QStringLiteral("ключ %1 ссылается на запись %2, а в таблице %3 записей")
                               .arg(keyText(walk.keys[i], tag.keyLength))
                               .arg(rec)
                               .arg(table.count));
                continue;
            }
            // The counter is bumped on each visit, so a second visit of the same record is
            // reported.
            if (seen[rec]++) {
                tagProblem(QStringLiteral("запись %1 встречается в индексе больше одного раза").arg(rec));
                continue;
            }
            // Record 3 with records of length 40 and a field at offset 1 is read at records + 80 +
            // 1.
            const char* stored = table.records + qint64(rec - 1) * table.recordLength + field->offset;
            if (std::memcmp(stored, walk.keys[i], size_t(tag.keyLength)) != 0)
                tagProblem(QStringLiteral("ключ записи %1 %2, а в таблице %3")
                               .arg(rec)
                               .arg(keyText(walk.keys[i], tag.keyLength))
                               .arg(keyText(stored, tag.keyLength)));
        }
        // Records absent from the index are counted, and only the first one is named.
        qint64 missing = 0, firstMissing = 0;
        for (qint64 rec = 1; rec <= table.count; ++rec)
            if (!seen[size_t(rec)] && missing++ == 0)
                firstMissing = rec;
        if (missing > 0)
            tagProblem(
                QStringLiteral("в индексе нет %1 записей таблицы (первая — запись %2)").arg(missing).arg(firstMissing));
    }
    return problems.result();
}

// Reads both files from disk and decides whether an index should exist at all before validating
// it. Returns an empty list when there is nothing to report.
QStringList checkProductionIndex(const QString& dbfPath, MdxCheckOptions options) {
    QFile table(dbfPath);
    if (!table.open(QIODevice::ReadOnly))
        return {QStringLiteral("Таблица %1 не читается: %2").arg(nativePath(dbfPath), table.errorString())};
    const QByteArray dbf = table.readAll();
    if (dbf.size() < 32)
        return {QStringLiteral("Таблица %1 короче 32 байт").arg(nativePath(dbfPath))};
    const unsigned char version = static_cast<unsigned char>(dbf[0]);
    // These version bytes are skipped, because for them byte 28 refers to .CDX files.
    if (version == 0x30 || version == 0x31 || version == 0x32)
        return {}; // FoxPro: byte 28 is about .CDX files
    const QString index = findProductionIndex(dbfPath);
    // A table without the flag may not have an index file lying next to it.
    if (dbf[28] == 0) {
        if (!index.isEmpty())
            return {QStringLiteral("Таблица %1 не отмечена как имеющая производственный индекс, но рядом лежит %2")
                        .arg(nativePath(dbfPath), nativePath(index))};
        return {};
    }
    if (index.isEmpty())
        return {QStringLiteral("Таблица %1 отмечена как имеющая производственный индекс, но файла %2 нет")
                    .arg(nativePath(dbfPath), nativePath(productionIndexPath(dbfPath)))};
    QFile mdx(index);
    if (!mdx.open(QIODevice::ReadOnly))
        return {QStringLiteral("Индекс %1 не читается: %2").arg(nativePath(index), mdx.errorString())};
    // By default, the name the index must record is the table's file name without its extension,
    // for example GOODS for GOODS.DBF.
    if (options.dataFileName.isEmpty())
        options.dataFileName = QFileInfo(dbfPath).completeBaseName();
    return validateMdx(mdx.readAll(), dbf, options);
}

} // namespace torgal
