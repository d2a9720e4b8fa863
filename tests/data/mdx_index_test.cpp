/*
 * Tests that the table layer writes a dBase production index (.MDX) next to each flagged catalogue
 * table, keeps it matched to the records through appends, edits, deletes and clears, and drops it
 * together with the table's flag when an existing index cannot be kept. The first helpers read the
 * index B-tree on their own, page by page, and compute the record order a tag must have.
 * `checkProductionIndex` and `validateMdx` give a second, independent verdict on each result.
 * Every test works in its own `TempHome` directory, and the checker's own fault detection is
 * tested at the end.
 */
#include "support/mdx_check.h"

#include "data/base_tables.h"
#include "data/codec.h"
#include "data/dbf_table.h"
#include "data/errors.h"
#include "support/dbf_builder.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <numeric>
#include <sys/resource.h>
#include <vector>

namespace torgal {
namespace {

using test::DbfBuilder;
using test::readAll;
using test::TempHome;
using test::writeAll;

// Builds an unsigned little-endian 32-bit value from the bytes at `at`..`at+3`. Each byte goes
// through `quint8` first so a negative `char` does not sign-extend into the higher bits.
quint32 le32(const QByteArray& b, qint64 at) {
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16 |
           quint32(quint8(b[at + 3])) << 24;
}
// The same little-endian read for two bytes, returned as an int.
int le16(const QByteArray& b, qint64 at) { return quint8(b[at]) | quint8(b[at + 1]) << 8; }
// Writes `v` little-endian in place, lowest byte first. For example, 4000 = 0x0FA0 becomes A0 0F
// 00 00.
void setLe32(QByteArray& b, qint64 at, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Lists plain and hidden file names sorted by name, so a test can compare against an exact list
// and would notice a leftover temporary file.
QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

std::string joined(const QStringList& problems) { return problems.join(QLatin1Char('\n')).toStdString(); }

// --- an independent reading of the tree (not support/mdx_check) ------------------------------

struct Entry {
    // Record number stored in a leaf entry, 1-based as `expectedOrder` counts them.
    quint32 rec;
    // The entry's key bytes, exactly the tag's key length long.
    QByteArray key;
};

// What `readTree` collects while walking one tag.
struct Tree {
    std::vector<Entry> leaves; // in tree order
    int depth = 0;             // levels, 1 = the root is a leaf
    // Every node visited, leaves and interior alike. Each node takes one 1024-byte block (two
    // 512-byte pages), which the size checks rely on.
    int nodes = 0;
    bool separatorsAreLastKeys = true; // every interior key is the last key of its child's subtree
};

// Walks one tag's tree depth-first, left to right, so leaves arrive in index order. Tag table
// entries are 32 bytes from byte 544, and their first four bytes give the tag header's page. In
// the header, the root page is at +0, the key length at +12 and the item length at +18. A node
// holds a 32-bit count, then from +8 `n` items of a 4-byte pointer followed by the key.
Tree readTree(const QByteArray& mdx, int tagIndex = 0) {
    Tree tree;
    // For tag 0 this reads offset 544; in a fresh catalogue index that holds page 4, so the header
    // starts at byte 2048.
    const qint64 tagHeader = qint64(le32(mdx, 544 + 32 * tagIndex)) * 512;
    const int keyLength = le16(mdx, tagHeader + 12);
    const int item = le16(mdx, tagHeader + 18);
    std::function<void(quint32, int)> walk = [&](quint32 page, int depth) {
        ++tree.nodes;
        const qint64 node = qint64(page) * 512;
        const quint32 n = le32(mdx, node);
        // The pointer slot just after the last item. It is zero in a leaf and holds the last
        // child's page in an interior node.
        const quint32 tail = le32(mdx, node + 8 + n * item);
        if (tail == 0) {
            tree.depth = std::max(tree.depth, depth);
            for (quint32 i = 0; i < n; ++i)
                tree.leaves.push_back({le32(mdx, node + 8 + i * item), mdx.mid(node + 8 + i * item + 4, keyLength)});
            return;
        }
        // An interior node with `n` keys has `n + 1` children; the child after the last key is
        // `tail`.
        for (quint32 i = 0; i <= n; ++i) {
            walk(i < n ? le32(mdx, node + 8 + i * item) : tail, depth + 1);
            // After a child's subtree has been walked, the last leaf collected is that subtree's
            // last key, and the separator stored with the child must equal it.
            if (i < n && tree.leaves.back().key != mdx.mid(node + 8 + i * item + 4, keyLength))
                tree.separatorsAreLastKeys = false;
        }
    };
    // The root is counted as level 1, so a lone root leaf gives depth 1.
    walk(le32(mdx, tagHeader), 1);
    return tree;
}

// Record numbers of the leaves in tree order, for comparison with `expectedOrder`.
std::vector<quint32> recordsOf(const Tree& tree) {
    std::vector<quint32> recs;
    for (const Entry& e : tree.leaves)
        recs.push_back(e.rec);
    return recs;
}

// Record numbers (1-based) of `names` in the order of a tag on an 80-character field: raw
// Windows-1251 bytes, blank padded, descending or ascending, equal keys by record number.
std::vector<quint32> expectedOrder(const QStringList& names, bool descending, int width = 80) {
    // Each key is built like the stored field: encoded, cut to `width` bytes and blank padded. A
    // 95-character name keeps only its first 80 bytes.
    std::vector<QByteArray> keys;
    for (const QString& n : names) {
        QByteArray k = cp1251::encode(n).left(width);
        keys.push_back(k + QByteArray(width - k.size(), ' '));
    }
    std::vector<quint32> order(size_t(names.size()));
    // Starts from record numbers 1..n in table order.
    std::iota(order.begin(), order.end(), 1u);
    // A stable sort with a strict comparison keeps equal keys in ascending record order even when
    // descending. Two equal names at records 3 and 7 stay as 3 then 7.
    std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
        // `memcmp` compares unsigned bytes, so 0xFF sorts above 0xE0 regardless of letter case
        // rules.
        const int c = std::memcmp(keys[a - 1].constData(), keys[b - 1].constData(), size_t(width));
        return descending ? c > 0 : c < 0;
    });
    return order;
}

// Product names with many repeats, empty names, both letter cases, Ё/ё, Latin and digits, and
// names longer than the field.
QStringList productNames(int count, unsigned seed) {
    // The pool mixes cases that order differently as raw bytes than by letters, including an empty
    // name, a leading blank, a trailing blank and names at or past 80 characters.
    const QStringList pool = {"Молоко",
                              "молоко",
                              "Кефир 1%",
                              "Хлеб «Бородинский»",
                              "",
                              "Ёлка",
                              "ёлка",
                              "Яблоки",
                              "яблоки",
                              "Апельсины",
                              "Zebra",
                              "123",
                              " пробел впереди",
                              QString(80, QChar(u'Я')),
                              QString(95, QChar(u'ж')),
                              "Сыр",
                              "Сыр "};
    QStringList names;
    for (int i = 0; i < count; ++i) {
        // A linear congruential step. The same seed always gives the same names, so a failing
        // count can be reproduced.
        seed = seed * 1103515245u + 12345u;
        // `r` falls in 0..99: below 60 a pool name is taken, otherwise a numbered product in
        // 0..996, which also produces repeats.
        const unsigned r = (seed >> 8) % 100;
        if (r < 60)
            names << pool[qsizetype((seed >> 16) % unsigned(pool.size()))];
        else
            names << QStringLiteral("Товар %1").arg((seed >> 12) % 997);
    }
    return names;
}

// The catalogue table in `dir` as the program creates it, with these names (other fields as
// the program fills them).
void createCatalogue(const QString& dir, const QStringList& names, const QString& table = tables::kCatalogue) {
    // The table is created with the catalogue's own fields and tags, so its index is the one the
    // program would write.
    DbfTable::create(dir, table, tables::catalogueFields(), tables::catalogueIndexes());
    DbfTable t;
    t.open(dir, table);
    for (qsizetype i = 0; i < names.size(); ++i)
        t.append({1, int(i + 1), names[i], QString(), names[i].left(10), QString(), QStringLiteral("шт.")});
    t.close();
}

// NAIM of every record in table order, as the table layer reads them.
QStringList catalogueNames(const QString& dir) {
    DbfTable t;
    t.open(dir, tables::kCatalogue);
    QStringList names;
    for (t.first(); !t.eof(); t.next())
        names << t.asString("NAIM");
    return names;
}

// --- creating ---------------------------------------------------------------------------------

TEST(MdxCreate, EmptyCatalogueGetsFlaggedTableAndValidEmptyIndex) {
    TempHome home;
    // Created with no records, so the index must still be complete and valid.
    DbfTable::create(home.path(), tables::kCatalogue, tables::catalogueFields(), tables::catalogueIndexes());
    EXPECT_EQ(filesIn(home.path()), (QStringList{"SPR.DBF", "SPR.MDX"}));
    const QByteArray dbf = readAll(home.file("SPR.DBF"));
    // Header byte 28 is the table's production index flag.
    EXPECT_EQ(quint8(dbf[28]), 1);
    // Field descriptors start at byte 32, 32 bytes each, and byte 31 of each is its index mark.
    // Only the third field, NAIM, is marked.
    for (int f = 0; f < 11; ++f)
        EXPECT_EQ(quint8(dbf[32 + 32 * f + 31]), f == 2 ? 1 : 0) << "index mark of field " << f;
    EXPECT_TRUE(checkProductionIndex(home.file("SPR.DBF")).isEmpty())
        << joined(checkProductionIndex(home.file("SPR.DBF")));

    const QByteArray mdx = readAll(home.file("SPR.MDX"));
    // Pages 0–3 hold the file header and tag table, 4–5 the tag header block, and 6–7 the single
    // empty leaf.
    ASSERT_EQ(mdx.size(), 8 * 512) << "header, tag header block, one empty leaf";
    const QDate today = QDate::currentDate();
    // Both dates are stored as year−1900, month, day, and a new file has today in each.
    EXPECT_EQ(QDate(1900 + quint8(mdx[1]), quint8(mdx[2]), quint8(mdx[3])), today);
    EXPECT_EQ(QDate(1900 + quint8(mdx[44]), quint8(mdx[45]), quint8(mdx[46])), today);
    // The data file name is the table's stem, zero-padded to 16 bytes.
    EXPECT_EQ(mdx.mid(4, 16), QByteArray("SPR\0\0\0\0\0\0\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(mdx.mid(544 + 4, 11), QByteArray("SORT\0\0\0\0\0\0\0", 11));
    // An empty leaf has a zero count and a zero pointer after its keys, which is how `readTree`
    // recognises a leaf.
    EXPECT_EQ(mdx.mid(6 * 512, 1024), QByteArray(1024, '\0')) << "no keys, pointer after them 0: an empty leaf";
    struct Byte {
        int at;
        int value;
        const char* what;
    };
    // Expected single bytes of the header, tag table entry and tag header. Each row is checked
    // with its label so a failure names the field.
    const Byte bytes[] = {
        {0, 2, "version"},
        {20, 2, "pages per block"},
        {22, 1024 & 0xFF, "block size"},
        {23, 1024 >> 8, "block size"},
        {24, 1, "production index"},
        {25, 48, "tag table entries"},
        {26, 32, "tag entry length"},
        {28, 1, "tags"},
        {30, 0, "reserved"},
        {31, 0xC9, "language driver of the table"},
        {32, 8, "pages"},
        {36, 0, "first free page"},
        {529, 1, "always 1"},
        // tag table entry
        {544, 4, "tag header page"},
        {544 + 15, 0x10, "key is a field"},
        {544 + 16, 0, "tree: left"},
        {544 + 17, 0, "tree: right"},
        {544 + 18, 0, "tree: parent"},
        {544 + 19, 2, "always 2"},
        {544 + 20, 'C', "key type"},
        // tag header
        {2048, 6, "root page"},
        {2048 + 8, 0x18, "field key, descending"},
        {2048 + 9, 'C', "key type"},
        {2048 + 11, 0, "language byte"},
        {2048 + 12, 80, "key length"},
        {2048 + 14, 12, "keys per node"},
        {2048 + 16, 0, "secondary type"},
        {2048 + 18, 84, "item length"},
        {2048 + 20, 2, "as dBase IV writes"},
        {2048 + 23, 0, "not unique"},
        {2048 + 245, 0, "no FOR"},
        {2048 + 246, 0, "no keys yet"},
        {2048 + 248, 0, "first/last node"},
    };
    for (const Byte& b : bytes)
        EXPECT_EQ(quint8(mdx[b.at]), b.value) << b.what << " at " << b.at;
    // The key expression is stored at tag header +24 with a terminating zero.
    EXPECT_EQ(mdx.mid(2048 + 24, 5), QByteArray("NAIM\0", 5));

    // The same file read back through `readMdxInfo`, which must agree with the raw bytes.
    const MdxInfo info = readMdxInfo(mdx, home.file("SPR.MDX"));
    ASSERT_EQ(info.tags.size(), 1);
    EXPECT_EQ(info.tags[0].name, "SORT");
    EXPECT_EQ(info.tags[0].expression, "NAIM");
    EXPECT_TRUE(info.tags[0].descending);
    EXPECT_EQ(info.dataFileName, "SPR");
}

TEST(MdxCreate, IndexNamedLikeTheTable) {
    const struct {
        const char* table;
        const char* index;
    } cases[] = {{"SPR.DBF", "SPR.MDX"}, {"spr.dbf", "spr.mdx"}, {"SPR", "SPR.MDX"}, {"Spr.Dbf", "Spr.MDX"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        TempHome home;
        DbfTable::create(home.path(), c.table, tables::catalogueFields(), tables::catalogueIndexes());
        // `resolve` gives the table file name actually written. The index keeps the table's stem
        // spelling; its extension is lowercase only for the all-lowercase table here.
        const QString table = QFileInfo(DbfTable::resolve(home.path(), c.table)).fileName();
        EXPECT_EQ(filesIn(home.path()), (QStringList{table, c.index}));
        EXPECT_TRUE(checkProductionIndex(home.file(table)).isEmpty());
    }
}

TEST(MdxCreate, TagsTheLayerCannotKeepAreRefusedBeforeWriting) {
    // Only the text field NAIM can key a tag; KOD is numeric and DAY a date.
    const QList<FieldDef> fields = {fields::whole("KOD"), fields::text("NAIM", 30), fields::date("DAY")};
    const struct {
        IndexDef tag;
        const char* why;
    } cases[] = {
        {{"BYKOD", "KOD", false}, "типа N"},
        {{"BYDAY", "DAY", false}, "типа D"},
        {{"UP", "UPPER(NAIM)", false}, "не является именем поля"},
        {{"NOSUCH", "PRICE", false}, "не является именем поля"},
        {{"TOO_LONG_NAME", "NAIM", false}, "недопустимое имя тега"},
        {{"1ST", "NAIM", false}, "недопустимое имя тега"},
    };
    // Each bad tag must throw before any file exists. The message must name T.DBF and the reason,
    // and the directory must stay empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TempHome home;
        QString text;
        try {
            DbfTable::create(home.path(), "T", fields, {c.tag});
        } catch (const TableError& e) {
            text = e.text();
        }
        EXPECT_TRUE(text.contains("T.DBF") && text.contains(QString::fromUtf8(c.why))) << text.toStdString();
        EXPECT_TRUE(filesIn(home.path()).isEmpty());
    }
    TempHome home;
    // Two tag names differing only in letter case are also refused.
    EXPECT_THROW(DbfTable::create(home.path(), "T", fields, {{"A", "NAIM", false}, {"a", "NAIM", true}}), TableError);
}

// --- keeping the index with the table ---------------------------------------------------------

TEST(MdxWrite, DescendingRawByteOrderWithEqualKeysByRecordNumber) {
    TempHome home;
    // Windows-1251: я 0xFF, а 0xE0, Я 0xDF, А 0xC0, Ё 0xA8, blank 0x20.
    createCatalogue(home.path(), {"Яблоко", "абрикос", "Апельсин", "", "Ёж", "яблоко", "Апельсин"});
    EXPECT_TRUE(checkProductionIndex(home.file("SPR.DBF")).isEmpty())
        << joined(checkProductionIndex(home.file("SPR.DBF")));
    const Tree tree = readTree(readAll(home.file("SPR.MDX")));
    // Descending by first byte: record 6 (я), 2 (а), 1 (Я), then the equal records 3 and 7 (А) by
    // record number, then 5 (Ё), then 4, which is all blanks.
    EXPECT_EQ(recordsOf(tree), (std::vector<quint32>{6, 2, 1, 3, 7, 5, 4}));
    EXPECT_EQ(tree.depth, 1);
    // "яблоко" is 6 bytes, plus 74 blanks, giving the full 80-byte key.
    EXPECT_EQ(tree.leaves[0].key, cp1251::encode(u"яблоко") + QByteArray(74, ' ')) << "keys are the field bytes";
    // Tag header byte 246 turns from 0 to 1 once the tag holds keys.
    EXPECT_EQ(quint8(readAll(home.file("SPR.MDX"))[2048 + 246]), 1) << "has keys";
}

TEST(MdxWrite, TreesOfEverySizeAreValidAndInOrder) {
    // Keys of 80 bytes take 84-byte items: 12 per node. 12 fills one leaf, 13 needs two and a
    // root; 144 fills a root of 12 leaves, 145 needs a third level; 3000 needs four.
    const struct {
        int records;
        int depth;
    } cases[] = {{1, 1}, {12, 1}, {13, 2}, {28, 2}, {29, 2}, {144, 2}, {145, 3}, {500, 3}, {3000, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records);
        TempHome home;
        // The record count doubles as the seed, giving each size its own names.
        const QStringList names = productNames(c.records, unsigned(c.records));
        createCatalogue(home.path(), names);
        const QStringList problems = checkProductionIndex(home.file("SPR.DBF"));
        EXPECT_TRUE(problems.isEmpty()) << joined(problems);
        const QByteArray mdx = readAll(home.file("SPR.MDX"));
        const Tree tree = readTree(mdx);
        EXPECT_EQ(recordsOf(tree), expectedOrder(names, true));
        EXPECT_EQ(tree.depth, c.depth);
        EXPECT_TRUE(tree.separatorsAreLastKeys);
        // The page count at header byte 32 must match the file size exactly.
        EXPECT_EQ(qint64(mdx.size()), qint64(le32(mdx, 32)) * 512) << "page count";
        // Six fixed pages plus two per node; any extra block would break the equality.
        EXPECT_EQ(qint64(mdx.size()), (6 + 2 * qint64(tree.nodes)) * 512) << "no unused blocks";
    }
}

TEST(MdxWrite, DeletingRenumbersTheRecordsInTheIndex) {
    TempHome home;
    const QStringList names = productNames(60, 7);
    createCatalogue(home.path(), names);
    {
        DbfTable t;
        t.open(home.path(), tables::kCatalogue);
        // Positions are 0-based and removed from last to first, so each removal leaves the
        // positions still to come unchanged.
        for (int at : {59, 30, 29, 0}) { // the last, two in the middle, the first
            t.moveTo(at);
            t.remove();
        }
        // Position 10 is record 11 after the removals. Its new name starts with я (0xFF), so it
        // must lead the descending order.
        t.moveTo(10);
        t.setField("NAIM", QStringLiteral("яяя переименован"));
        t.close();
    }
    const QStringList left = catalogueNames(home.path());
    // 60 records less the 4 removed.
    ASSERT_EQ(left.size(), 56);
    EXPECT_EQ(left[10], u"яяя переименован");
    const QStringList problems = checkProductionIndex(home.file("SPR.DBF"));
    EXPECT_TRUE(problems.isEmpty()) << joined(problems);
    const Tree tree = readTree(readAll(home.file("SPR.MDX")));
    EXPECT_EQ(recordsOf(tree), expectedOrder(left, true));
    EXPECT_EQ(tree.leaves.front().rec, 11u) << "the renamed product sorts first";

    // Emptying the table leaves an empty, valid index.
    {
        DbfTable t;
        t.open(home.path(), tables::kCatalogue);
        // Clearing the table must bring the index back to the 8-page empty form.
        t.clear();
        t.close();
    }
    EXPECT_TRUE(checkProductionIndex(home.file("SPR.DBF")).isEmpty());
    EXPECT_EQ(readAll(home.file("SPR.MDX")).size(), 8 * 512);
}

TEST(MdxWrite, ReadingAloneLeavesTheIndexUntouched) {
    TempHome home;
    createCatalogue(home.path(), productNames(30, 3));
    // A byte snapshot, so even a rewritten date would show as a change.
    const QByteArray before = readAll(home.file("SPR.MDX"));
    {
        DbfTable t;
        t.open(home.path(), tables::kCatalogue);
        // Reads only. The table closes when `t` leaves the block, and the index bytes must stay
        // identical.
        for (t.first(); !t.eof(); t.next())
            t.asString("NAIM");
    }
    EXPECT_EQ(readAll(home.file("SPR.MDX")), before);
}

// An index written by another program: tags in both directions on a table made byte by byte,
// the index file spelt in mixed case.
TEST(MdxWrite, IndexOfAnotherProgramIsReadAndKept) {
    TempHome home;
    DbfBuilder b;
    // A foreign table with driver byte 0x26 and its production index flag set. NAME and MAKER
    // carry index marks through the fifth descriptor value, and record 3 is marked deleted.
    b.ldid = 0x26;
    b.mdx = 1;
    b.fields = {{"KOD", 'N', 5}, {"NAME", 'C', 20, 0, 1}, {"MAKER", 'C', 6, 0, 1}};
    b.record({"1", "Чай", "Б"})
        .record({"2", "Кофе", "А"})
        .record({"3", "Удалён", "В"}, '*')
        .record({"4", "Какао", "А"});
    writeAll(home.file("GOODS.DBF"), b.build());
    const QList<FieldDef> defs = {
        {"KOD", FieldType::Numeric, 5, 0}, fields::text("NAME", 20), fields::text("MAKER", 6)};
    // Three tags: NAME ascending, MAKER descending on the lowercase expression "maker", and BYNAME
    // descending.
    const QList<IndexDef> tags = {{"NAME", "NAME", false}, {"MAKER", "maker", true}, {"BYNAME", "NAME", true}};
    const QByteArray raw = b.build();
    // Record data starts at the header length (bytes 8–9), with the record length at bytes 10–11.
    // The index covers all four records, the deleted one included.
    const QByteArray foreign = buildMdx(defs, MdxRecords{raw.constData() + le16(raw, 8), 4, le16(raw, 10)}, tags,
                                        MdxFileFacts{"GOODS", 0x26, QDate(2001, 2, 3), QDate(2001, 2, 3)});
    // The index spelt in mixed case must still be found and then kept under that spelling.
    writeAll(home.file("goods.Mdx"), foreign);
    EXPECT_TRUE(checkProductionIndex(home.file("GOODS.DBF")).isEmpty())
        << joined(checkProductionIndex(home.file("GOODS.DBF")));
    // The tag-name tree: NAME first; MAKER < NAME on its left; BYNAME < NAME, < MAKER.
    const int tree[3][3] = {{2, 0, 0}, {3, 0, 1}, {0, 0, 2}};
    for (int t = 0; t < 3; ++t)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(quint8(foreign[544 + 32 * t + 16 + k]), tree[t][k]) << "tag " << t << " byte " << 16 + k;

    {
        DbfTable t;
        t.open(home.path(), "GOODS");
        // The append and close rewrite both files and drop the deleted record.
        t.append({5, QStringLiteral("Вода"), QStringLiteral("А")});
        t.close();
    }
    EXPECT_EQ(filesIn(home.path()), (QStringList{"GOODS.DBF", "goods.Mdx"}));
    const QByteArray dbf = readAll(home.file("GOODS.DBF"));
    EXPECT_EQ(quint8(dbf[28]), 1);
    // Offset 32 + 32 + 31 is the index mark of the second field, NAME.
    EXPECT_EQ(quint8(dbf[32 + 32 + 31]), 1) << "the fields' index marks stay";
    const QStringList problems = checkProductionIndex(home.file("GOODS.DBF"));
    EXPECT_TRUE(problems.isEmpty()) << joined(problems);
    const QByteArray mdx = readAll(home.file("goods.Mdx"));
    // Records now: 1 Чай Б, 2 Кофе А, 3 Какао А, 4 Вода А (the deleted record is gone).
    const QStringList names = {"Чай", "Кофе", "Какао", "Вода"};
    const QStringList makers = {"Б", "А", "А", "А"};
    EXPECT_EQ(recordsOf(readTree(mdx, 0)), expectedOrder(names, false, 20));
    // Descending MAKER puts Б before the three equal А keys, which follow by record number as 2,
    // 3, 4.
    EXPECT_EQ(recordsOf(readTree(mdx, 1)), (std::vector<quint32>{1, 2, 3, 4}));
    EXPECT_EQ(recordsOf(readTree(mdx, 2)), expectedOrder(names, true, 20));
    const MdxInfo info = readMdxInfo(mdx, QString());
    // Rewriting keeps the foreign creation date but sets the update date to today.
    EXPECT_EQ(info.created, QDate(2001, 2, 3)) << "creation date kept";
    EXPECT_EQ(info.updated, QDate::currentDate());
    EXPECT_EQ(info.ldid, 0x26);
    ASSERT_EQ(info.tags.size(), 3);
    EXPECT_EQ(info.tags[1].expression, "maker");
    EXPECT_FALSE(info.tags[0].descending);
    EXPECT_TRUE(info.tags[1].descending);
}

// --- indexes that cannot be kept --------------------------------------------------------------

// A valid index of the catalogue fixture below, changed by `patch`.
QByteArray patchedIndex(const std::function<void(QByteArray&)>& patch) {
    // A valid two-record index is built in a scratch directory. The bytes are returned after the
    // directory is gone.
    TempHome home;
    createCatalogue(home.path(), {"б", "а"});
    QByteArray mdx = readAll(home.file("SPR.MDX"));
    patch(mdx);
    return mdx;
}

TEST(MdxFallback, FlagAndIndexDroppedWhenTheIndexCannotBeKept) {
    const struct {
        const char* what;
        QByteArray mdx; // empty: no index file
    } cases[] = {
        {"missing", QByteArray()},
        {"garbage", QByteArray(2048, '\x02')},
        {"truncated", patchedIndex([](QByteArray& m) { m.truncate(1000); })},
        {"level 7", patchedIndex([](QByteArray& m) { m[0] = 3; })},
        {"numeric key", patchedIndex([](QByteArray& m) { m[544 + 20] = m[2048 + 9] = 'N'; })},
        {"unique", patchedIndex([](QByteArray& m) { m[2048 + 8] = char(0x10 | 0x40); })},
        {"filtered", patchedIndex([](QByteArray& m) { m[2048 + 245] = 1; })},
        {"expression", patchedIndex([](QByteArray& m) { m.replace(2048 + 24, 12, QByteArray("UPPER(NAIM)\0", 12)); })},
        {"key length", patchedIndex([](QByteArray& m) { m[2048 + 12] = 60; })},
        {"tag header outside", patchedIndex([](QByteArray& m) { setLe32(m, 544, 4000); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempHome home;
        createCatalogue(home.path(), {"б", "а", "в"});
        // The good index is removed, then the case's bytes are written, or nothing for the missing
        // case.
        QFile::remove(home.file("SPR.MDX"));
        if (!c.mdx.isEmpty())
            writeAll(home.file("SPR.MDX"), c.mdx);
        {
            DbfTable t;
            t.open(home.path(), tables::kCatalogue);
            // The table must still open with all its records despite a bad or absent index.
            EXPECT_EQ(t.recordCount(), 3);
            t.append({1, 4, QStringLiteral("г")});
            t.close();
        }
        // After writing, only the table remains. Both the header flag and NAIM's index mark are
        // cleared, so the checker accepts the unindexed table.
        EXPECT_EQ(filesIn(home.path()), QStringList{"SPR.DBF"});
        const QByteArray dbf = readAll(home.file("SPR.DBF"));
        EXPECT_EQ(quint8(dbf[28]), 0);
        EXPECT_EQ(quint8(dbf[32 + 64 + 31]), 0) << "NAIM's index mark cleared";
        EXPECT_TRUE(checkProductionIndex(home.file("SPR.DBF")).isEmpty());
        EXPECT_EQ(catalogueNames(home.path()), (QStringList{"б", "а", "в", "г"}));
    }
}

TEST(MdxFallback, TablesWithoutTheFlagNeverGetAnIndex) {
    // Tables built without the index flag, in three header versions, must never gain an .MDX on
    // write.
    for (unsigned char version : {0x03, 0x04, 0x30}) {
        SCOPED_TRACE(int(version));
        TempHome home;
        DbfBuilder b;
        b.version = version;
        b.driver = "DBWINUS0";
        b.fields = {{"NAIM", 'C', 10}};
        b.record({"б"}).record({"а"});
        writeAll(home.file("SPR.DBF"), b.build());
        DbfTable t;
        t.open(home.path(), "SPR");
        t.append({QStringLiteral("в")});
        t.close();
        EXPECT_EQ(filesIn(home.path()), QStringList{"SPR.DBF"});
        EXPECT_EQ(quint8(readAll(home.file("SPR.DBF"))[28]), 0);
    }
    TempHome home;
    // A table created with no tags likewise gets no index.
    DbfTable::create(home.path(), tables::kPaidOut, tables::paidOutFields());
    DbfTable t;
    t.open(home.path(), tables::kPaidOut);
    t.append({1, 2, QStringLiteral("Аренда")});
    t.close();
    EXPECT_EQ(filesIn(home.path()), QStringList{"spr2.DBF"});
}

// A write that fails part-way (file size limit) leaves the old table and the old index as they
// were, and no temporary files: whether the index or the table was being written.
TEST(MdxAtomic, FailedWriteKeepsTheOldPair) {
    for (rlim_t limit : {rlim_t(8 * 1024), rlim_t(64 * 1024)}) {
        SCOPED_TRACE(limit);
        TempHome home;
        createCatalogue(home.path(), productNames(300, 11));
        const QByteArray oldTable = readAll(home.file("SPR.DBF"));
        const QByteArray oldIndex = readAll(home.file("SPR.MDX"));
        ASSERT_GT(oldIndex.size(), 8 * 1024);
        ASSERT_LT(oldIndex.size(), 64 * 1024);
        ASSERT_GT(oldTable.size(), 64 * 1024);

        DbfTable t;
        t.open(home.path(), tables::kCatalogue);
        // The append stays pending until `flush`, which is where the limited write happens.
        t.append({1, 301, QStringLiteral("Новый")});
        struct rlimit old {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        // With SIGXFSZ ignored, passing the limit becomes a write error instead of ending the
        // process.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        // Only the soft limit is lowered, so the saved limit can be restored afterwards.
        small.rlim_cur = limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        QString text;
        try {
            t.flush();
        } catch (const TableError& e) {
            text = e.text();
        }
        // The limit and handler are restored before any checks, so later writes are not limited.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_TRUE(text.contains(limit < 16 * 1024 ? "SPR.MDX" : "SPR.DBF")) << text.toStdString();
        EXPECT_EQ(readAll(home.file("SPR.DBF")), oldTable);
        EXPECT_EQ(readAll(home.file("SPR.MDX")), oldIndex);
        EXPECT_EQ(filesIn(home.path()), (QStringList{"SPR.DBF", "SPR.MDX"}));
        // The pending append is still held by `t`, so this flush writes both files with 301
        // records.
        t.flush(); // the limit is gone
        EXPECT_TRUE(checkProductionIndex(home.file("SPR.DBF")).isEmpty());
        EXPECT_EQ(readTree(readAll(home.file("SPR.MDX"))).leaves.size(), 301u);
    }
}

// --- the checker ------------------------------------------------------------------------------

// The checker must see each of these faults in an otherwise valid three-level index.
TEST(MdxCheck, FaultsAreReported) {
    TempHome home;
    QStringList names = productNames(200, 5);
    // Records 8 and 9 get equal keys, so their order depends only on record number.
    names[7] = names[8] = QStringLiteral("Двойник"); // equal keys next to each other in the tree
    createCatalogue(home.path(), names);
    const QByteArray dbf = readAll(home.file("SPR.DBF"));
    const QByteArray mdx = readAll(home.file("SPR.MDX"));
    ASSERT_TRUE(validateMdx(mdx, dbf).isEmpty()) << joined(validateMdx(mdx, dbf));
    const Tree tree = readTree(mdx);
    // 200 records exceed the 144 two levels can hold.
    ASSERT_EQ(tree.depth, 3);

    // Where things are: the first leaf is the first node block; entries are 84 bytes from byte 8.
    const qint64 leaf = 6 * 512;
    auto entry = [&](int i) { return leaf + 8 + 84 * i; };
    const qint64 root = qint64(le32(mdx, 2048)) * 512;
    // Tree position of record 8. The assert confirms record 9 comes right after it.
    const auto twin = std::find_if(tree.leaves.begin(), tree.leaves.end(), [&](const Entry& e) { return e.rec == 8; }) -
                      tree.leaves.begin();
    ASSERT_EQ(tree.leaves[size_t(twin) + 1].rec, 9u);
    // Byte offset of the entry of tree position `pos` (leaves are filled evenly in order).
    auto leafEntry = [&](qsizetype pos) {
        // 200 keys spread over ceil(211/12) = 17 leaves: base 11, extra 13. The first 13 leaves
        // hold 12 and the last 4 hold 11. Position 30 gives leaf 2, entry 6, at page 10.
        const int leaves = int((200 + 11) / 12), base = 200 / leaves, extra = 200 % leaves;
        int node = 0, at = int(pos);
        while (at >= base + (node < extra ? 1 : 0))
            at -= base + (node++ < extra ? 1 : 0);
        return (6 + 2 * qint64(node)) * 512 + 8 + 84 * at;
    };

    const struct {
        const char* what;
        std::function<void(QByteArray& mdx, QByteArray& dbf)> fault;
        const char* expected;
    } cases[] = {
        {"two different keys swapped",
         [&](QByteArray& m, QByteArray&) {
             // Skips leading equal keys so the swap really breaks the order.
             qsizetype i = 0;
             while (tree.leaves[size_t(i)].key == tree.leaves[size_t(i) + 1].key)
                 ++i;
             const QByteArray a = m.mid(leafEntry(i), 84);
             m.replace(leafEntry(i), 84, m.mid(leafEntry(i + 1), 84));
             m.replace(leafEntry(i + 1), 84, a);
         },
         "стоит после большего ключа"},
        {"equal keys out of record order",
         [&](QByteArray& m, QByteArray&) {
             // Swapping only the twins' record numbers leaves the keys in order but the equal keys
             // out of record order.
             setLe32(m, leafEntry(twin), 9);
             setLe32(m, leafEntry(twin + 1), 8);
         },
         "равные ключи"},
        {"key differs from the record", // the first letter of NAIM (offset 41) of record 51
         [&](QByteArray&, QByteArray& d) { d[le16(d, 8) + 50 * le16(d, 10) + 41] = '!'; }, "а в таблице"},
        {"record number out of range", [&](QByteArray& m, QByteArray&) { setLe32(m, entry(0), 999); },
         "ссылается на запись 999"},
        {"record twice", [&](QByteArray& m, QByteArray&) { setLe32(m, entry(1), le32(m, entry(0))); },
         "больше одного раза"},
        {"record appended to the table only",
         [&](QByteArray&, QByteArray& d) {
             const int recLen = le16(d, 10);
             const qint64 end = le16(d, 8) + qint64(le32(d, 4)) * recLen;
             // A copy of record 1 is appended to the table and the count at bytes 4–7 is raised,
             // leaving the index one record short.
             d.insert(end, d.mid(le16(d, 8), recLen));
             setLe32(d, 4, le32(d, 4) + 1);
         },
         "нет 1 записей"},
        {"root outside the file", [&](QByteArray& m, QByteArray&) { setLe32(m, 2048, 100000); }, "за пределами файла"},
        {"child pointing back to the root", [&](QByteArray& m, QByteArray&) { setLe32(m, root + 8, le32(m, 2048)); },
         "встречается в дереве дважды"},
        {"separator smaller than its subtree",
         [&](QByteArray& m, QByteArray&) { m.replace(root + 8 + 4, 80, QByteArray(80, '\xFF')); },
         "меньше последнего ключа"},
        {"too many keys in a node", [&](QByteArray& m, QByteArray&) { setLe32(m, leaf, 40); }, "больше предела"},
        {"language driver", [&](QByteArray& m, QByteArray&) { m[31] = 0x26; }, "Драйвер языка"},
        {"not an index", [&](QByteArray& m, QByteArray&) { m.truncate(600); }, "не распознан"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh copies for each case, so faults never combine.
        QByteArray m = mdx, d = dbf;
        c.fault(m, d);
        const QStringList problems = validateMdx(m, d);
        EXPECT_TRUE(problems.join('\n').contains(QString::fromUtf8(c.expected))) << joined(problems);
    }

    // The file-level check: flag without index, index without flag, wrong data file name.
    QFile::rename(home.file("SPR.MDX"), home.file("SPR.OLD"));
    EXPECT_TRUE(checkProductionIndex(home.file("SPR.DBF")).join('\n').contains("файла"));
    QFile::rename(home.file("SPR.OLD"), home.file("SPR.MDX"));
    QByteArray unflagged = dbf;
    // The index is back but the flag is cleared, so the index lies next to an unflagged table.
    unflagged[28] = 0;
    writeAll(home.file("SPR.DBF"), unflagged);
    EXPECT_TRUE(checkProductionIndex(home.file("SPR.DBF")).join('\n').contains("рядом лежит"));
    // The index moved beside a copied table still records SPR as its data file.
    QFile::rename(home.file("SPR.MDX"), home.file("OTHER.MDX"));
    writeAll(home.file("OTHER.DBF"), dbf);
    EXPECT_TRUE(checkProductionIndex(home.file("OTHER.DBF")).join('\n').contains("Имя файла данных"));
}

} // namespace
} // namespace torgal
