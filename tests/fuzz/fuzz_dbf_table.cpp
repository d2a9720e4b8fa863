// The table reader on any bytes: opening and reading every field either works or raises one of
// our errors. A table that was read is written back and must read the same.

#include "fuzz_support.h"

#include "data/dbf_table.h"
#include "data/errors.h"

#include <QStringList>

using namespace torgal;

namespace {

// Every field of every record as each reader gives it ("!" for a value the reader refuses).
QStringList contents(DbfTable& t) {
    QStringList out;
    out << QString::number(t.recordCount()) << QString::number(t.fieldCount());
    for (const FieldDef& f : t.fieldDefs())
        out << QStringLiteral("%1 %2 %3 %4").arg(f.name).arg(QChar(char(f.type))).arg(f.width).arg(f.decimals);
    auto read = [&](auto&& get) {
        try {
            out << get();
        } catch (const ConversionError&) {
            out << QStringLiteral("!");
        }
    };
    for (t.first(); !t.eof(); t.next()) {
        for (int f = 0; f < t.fieldCount(); ++f) {
            read([&] { return t.asString(f); });
            read([&] { return QString::number(t.asInteger(f)); });
            read([&] { return QString::number(double(t.asFloat(f)), 'g', 17); });
            read([&] { return t.asDate(f).toString(Qt::ISODate); });
            read([&] { return t.asDateTime(f).toString(Qt::ISODateWithMs); });
            read([&] { return QString::number(t.asBool(f)) + QString::number(t.isNull(f)); });
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString dir = fuzz::workDir();
    const QString path = fuzz::file(QStringLiteral("T.DBF"));
    fuzz::removeFile(fuzz::file(QStringLiteral("T.MDX")));
    fuzz::writeFile(path, QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));

    QStringList before;
    try {
        DbfTable t;
        t.open(dir, QStringLiteral("T.DBF"));
        before = contents(t);
        t.rewrite();
    } catch (const Error&) {
        return 0; // refused with a message: what a broken table must give
    }
    try {
        DbfTable t;
        t.open(dir, QStringLiteral("T.DBF"));
        const QStringList after = contents(t);
        if (after != before)
            fuzz::broken("a table written back reads the same", before.join(u'|') + u'\n' + after.join(u'|'));
    } catch (const Error& e) {
        fuzz::broken("a table written back opens again", e.text());
    }
    return 0;
}
