// The index reader and checks on any bytes, against a small catalogue table: they either work
// or raise one of our errors, and an index the full checker passes is one the quick check at
// opening accepts too.

#include "fuzz_support.h"

#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/errors.h"
#include "data/mdx_index.h"
#include "support/mdx_check.h"

using namespace torgal;

namespace {

struct Table {
    QByteArray dbf;
    QList<FieldDef> fields;
};

// SPR of the current layout with a few products, as the program writes it.
const Table& table() {
    static const Table t = [] {
        const QString dir = fuzz::workDir();
        DbfTable::create(dir, tables::kCatalogue, tables::catalogueFields(), tables::catalogueIndexes());
        DbfTable spr;
        spr.open(dir, tables::kCatalogue);
        spr.append({1, 1, QStringLiteral("Хлеб")});
        spr.append({1, 2, QStringLiteral("Молоко")});
        spr.append({1, 3, QStringLiteral("Хлеб")});
        spr.close();
        return Table{fuzz::readFile(DbfTable::resolve(dir, tables::kCatalogue)), spr.fieldDefs()};
    }();
    return t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Table& t = table();
    const QByteArrayView mdx(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const MdxInfo info = readMdxInfo(mdx, QStringLiteral("SPR.MDX"));
        QString problem;
        maintainableTags(info, tables::catalogueFields(), &problem);
    } catch (const TableError&) {
    }
    const bool valid = validateMdx(mdx, t.dbf).isEmpty();
    const bool matches = mdxMatchesTable(mdx, t.dbf);
    if (valid && !matches)
        fuzz::broken("an index the checker passes matches its table");
    return 0;
}
