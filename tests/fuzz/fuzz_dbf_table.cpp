// The table reader on any bytes: opening and reading every field either works or raises one of
// our errors. A table that was read is written back and must read the same. The record-by-record
// reader (through a small buffer) gives the same verdict and the same values as the table.

#include "fuzz_support.h"

#include "data/dbf_reader.h"
#include "data/dbf_table.h"
#include "data/errors.h"

#include <QStringList>

using namespace torgal;

namespace {

// Every field of every record as each reader gives it ("!" for a value the reader refuses, followed
// by why when `why`).
template <class Table> QStringList contents(Table& t, bool why = false) {
    QStringList out;
    out << QString::number(t.recordCount()) << QString::number(t.fieldCount());
    for (const FieldDef& f : t.fieldDefs())
        out << QStringLiteral("%1 %2 %3 %4").arg(f.name).arg(QChar(char(f.type))).arg(f.width).arg(f.decimals);
    auto read = [&](auto&& get) {
        try {
            out << get();
        } catch (const ConversionError& e) {
            out << (why ? QStringLiteral("!") + e.text() : QStringLiteral("!"));
        }
    };
    for (int r = 0; r < t.recordCount(); ++r) {
        t.moveTo(r);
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

// The table's contents or the message it was refused with.
template <class Open> QStringList verdict(Open&& open) {
    try {
        return open();
    } catch (const Error& e) {
        return {QStringLiteral("refused"), e.text()};
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString dir = fuzz::workDir();
    const QString path = fuzz::file(QStringLiteral("T.DBF"));
    fuzz::removeFile(fuzz::file(QStringLiteral("T.MDX")));
    fuzz::writeFile(path, QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));

    // Three records a chunk at most, so that longer tables take several.
    const QStringList whole = verdict([&] {
        DbfTable t;
        t.open(dir, QStringLiteral("T.DBF"));
        return contents(t, true);
    });
    const QStringList streamed = verdict([&] {
        DbfReader r(dir, QStringLiteral("T.DBF"), 3 * 64);
        return contents(r, true);
    });
    if (streamed != whole)
        fuzz::broken("the record-by-record reader reads as the table", whole.join(u'|') + u'\n' + streamed.join(u'|'));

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
