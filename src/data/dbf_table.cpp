/*
 * Keeps a dBase table in memory between open() and a flush, close() or restructure(). load() reads
 * the header and all records into Impl, dropping deleted ones. write() puts the header, the live
 * records and the end mark back in one atomic replacement, together with a rebuilt production
 * index when its tags can be kept. The cursor methods move over Impl::data, and the readers and
 * setters work on field bytes in place through the RecordCodec that Impl extends. Impl is replaced
 * whole on open, close and restructure, so a load that throws leaves the object closed and a
 * restructure that throws leaves it on the old table.
 */
#include "data/dbf_table.h"

#include "data/atomic_file.h"
#include "data/codec.h"
#include "data/dbf_format.h"
#include "data/dbf_values.h"
#include "data/decimal.h"
#include "data/errors.h"
#include "data/mdx_index.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <algorithm>
#include <cstring>
#include <vector>

namespace torgal {

using namespace dbf;

namespace {

QString nativePath(const QString& path) { return QDir::toNativeSeparators(path); }

// The file in `dir` named like `fileName` without regard to case (exact spelling first).
QString findNoCase(const QString& dir, const QString& fileName) {
    const QDir d(dir);
    // The exact name is tried first so the usual case needs no directory listing; otherwise the
    // first case-insensitive match in name order wins, and an empty string means no match.
    if (QFileInfo(d.filePath(fileName)).isFile())
        return d.filePath(fileName);
    // Hidden and system files are listed too, so a table carrying such attributes is still found.
    const QStringList entries = d.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& e : entries)
        if (e.compare(fileName, Qt::CaseInsensitive) == 0)
            return d.filePath(e);
    return {};
}

// Removes the index file (extension `ext`) that belongs to the table at `tablePath`.
void removeIndexFile(const QString& tablePath, const QString& ext) {
    const QFileInfo info(tablePath);
    // The index sits beside the table under the table's complete base name, e.g. SKLAD.DBF with
    // "mdx" looks for SKLAD.MDX in any letter case.
    const QString index = findNoCase(info.absolutePath(), info.completeBaseName() + QLatin1Char('.') + ext);
    // A missing index is not an error, and a failed removal is only logged, because the table
    // itself has already been replaced at every call site.
    if (!index.isEmpty() && !QFile::remove(index))
        qWarning("Не удалось удалить устаревший индекс %s", qPrintable(nativePath(index)));
}

} // namespace

// ---------------------------------------------------------------------------------------------

struct DbfTable::Impl : dbf::RecordCodec {
    bool open = false;
    bool modified = false;
    bool editing = false;
    // eof is true for an empty table and after next() on the last record, while cursor keeps
    // pointing at that record.
    bool eof = true;

    QByteArray header; // the header as stored (created or read), date/count refreshed on writing
    bool level7 = false;
    bool foxPro = false;
    int recLen = 0;
    // Built from defs after every load and restructure; fieldIndex() gets -1 from it for unknown
    // names.
    NameIndex byName;

    RecordBuffer data; // the live records, recLen bytes each, deletion flag ' '
    // Number of live records; data always holds count * recLen bytes.
    int count = 0;

    // The production index (.MDX) kept in step with the table: its tags when the table is
    // flagged as having one and we can rebuild it; empty otherwise, and then a flagged table
    // loses the flag when written (indexProblem says why, for the log).
    QList<IndexDef> indexTags;
    QString indexProblem;
    // Handed back to the rebuilt index so its creation date survives rewrites.
    QDate indexCreated;

    // size_t arithmetic keeps the byte offset from overflowing int on large tables; i itself is
    // not range checked here.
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
            noField(name);
        return f;
    }
    void checkIndex(int f) const {
        requireOpen();
        if (f < 0 || f >= int(info.size()))
            noFieldNumber(f);
    }
    // cursor is in range whenever count is nonzero, because moveTo(), next(), last() and remove()
    // keep it there.
    const char* current(int f) const {
        checkIndex(f);
        if (count == 0)
            noCurrentRecord();
        return rec(cursor) + info[size_t(f)].offset;
    }
    // The checks in current() run before the flags change, so a bad field number or an empty table
    // leaves modified unset.
    char* currentForWrite(int f) {
        current(f);
        editing = true;
        modified = true;
        return rec(cursor) + info[size_t(f)].offset;
    }

    // Files --------------------------------------------------------------------------------

    void load(const QString& filePath);
    void write();
};

// Fills a fresh Impl; open() sets open and the cursor only after this returns, so a throw here
// never yields a half-open object.
void DbfTable::Impl::load(const QString& filePath) {
    path = filePath;
    const TableFile table(filePath, file());
    TableHeader h = readTableHeader(table);
    header = std::move(h.bytes);
    level7 = h.level7;
    foxPro = h.foxPro;
    recLen = h.recLen;
    defs = std::move(h.defs);
    info = std::move(h.info);
    byName.build(defs);
    const quint32 declared = h.declared;
    const int headerLen = int(header.size());

    // All declared records are read in one call starting right after the header.
    data.resize(size_t(declared) * size_t(recLen));
    if (data.size() > 0)
        table.readAt(data.data(), data.size(), headerLen);
    // Drop deleted records, compacting in place.
    size_t live = 0;
    // A record whose flag byte is '*' is deleted; each kept one moves down over the gap and gets a
    // blank flag. With three records of which the second is deleted, the third moves to slot 1 and
    // count becomes 2.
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
        // Only a flagged dBase table is inspected. When the index is missing or unreadable, or
        // maintainableTags() returns no tags, indexTags stays empty and the recorded reason sits
        // in indexProblem, so write() drops the flag.
        const QString index = findProductionIndex(path);
        if (index.isEmpty()) {
            indexProblem = QStringLiteral("файла индекса нет");
        } else {
            try {
                const MdxInfo mdx = readMdxFile(index);
                indexTags = maintainableTags(mdx, defs, &indexProblem);
                indexCreated = mdx.created;
            } catch (const Error& e) {
                // A broken index file does not fail the load: its message is kept and the table
                // opens without index tags.
                indexProblem = e.text();
            }
        }
    }
}

// Writes the whole table from memory and clears modified only after the replacement returns, so a
// throwing write leaves the changes pending.
void DbfTable::Impl::write() {
    // Date of last update and record count.
    const QDate today = QDate::currentDate();
    // The year is one byte counted from 1900 and clamped to 0..255; month and day follow as plain
    // bytes, and bytes 4..7 take the live record count little-endian.
    header[1] = char(std::clamp(today.year() - 1900, 0, 255));
    header[2] = char(today.month());
    header[3] = char(today.day());
    storeLE32(header.data() + 4, quint32(count));

    // The end mark follows the last record; deleted records are never written because data only
    // ever holds live ones.
    static const char eofMark = 0x1A;
    // Kept tags mean the index is rebuilt from exactly the records being written, and the new
    // table and new index go into place together.
    if (!foxPro && !indexTags.isEmpty()) {
        const QByteArray mdx = buildMdx(defs, MdxRecords{data.data(), count, recLen}, indexTags,
                                        MdxFileFacts{QFileInfo(path).completeBaseName(),
                                                     static_cast<unsigned char>(header[29]), indexCreated, today});
        replaceTableAndIndex(
            path,
            {{header.constData(), size_t(header.size())}, {data.data(), size_t(count) * size_t(recLen)}, {&eofMark, 1}},
            productionIndexPath(path), mdx);
        modified = false;
        return;
    }

    // An index we do not keep goes stale with this write, and other programs then fail on it or
    // read through a wrong index; so drop the flag, the fields' index marks and, once the new
    // table is safely in place, the index file.
    QString staleIndex;
    // Byte 28 is the production index flag; it is changed in the kept header, so later writes of
    // this table see it cleared too.
    auto& flags = reinterpret_cast<unsigned char&>(header.data()[28]);
    if (foxPro) {
        if (flags & 0x01) { // structural .CDX
            flags &= ~0x01;
            staleIndex = QStringLiteral("cdx");
        }
    } else if (flags != 0) {
        // For dBase the whole flag byte is zeroed along with each field's index mark, which sits
        // at a different descriptor offset in level-7 tables.
        flags = 0;
        for (const FieldInfo& fi : info)
            header[fi.descriptor + (level7 ? 37 : 31)] = 0;
        staleIndex = QStringLiteral("mdx");
        // The reason is logged only when load() recorded one.
        if (!indexProblem.isEmpty())
            qWarning("Производственный индекс таблицы %s не поддерживается и удаляется: %s", qPrintable(file()),
                     qPrintable(indexProblem));
    }

    // The stale index is removed only after replaceFile() returns, so a failed write leaves table
    // and index as they were.
    replaceFile(
        path,
        {{header.constData(), size_t(header.size())}, {data.data(), size_t(count) * size_t(recLen)}, {&eofMark, 1}},
        FileKind::Table);
    modified = false;
    if (!staleIndex.isEmpty())
        removeIndexFile(path, staleIndex);
}

// ---------------------------------------------------------------------------------------------

bool DbfTable::fits(int field, long double value) const {
    // Checks the field number against the open table before asking the static check.
    d->checkIndex(field);
    return fieldFits(d->defs[field], value);
}

DbfTable::DbfTable() : d(std::make_unique<Impl>()) {}

// Edits not flushed are dropped: a save that failed half-way must leave the file as it was.
DbfTable::~DbfTable() = default;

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
    // The header is built before any file is touched.
    const QByteArray header = newHeader(path, fieldList, indexes);
    const QDate today = QDate::currentDate();
    static const char eofMark = 0x1A;
    // Without tags only the table is replaced; an .MDX left by an earlier table of that name is
    // then removed so nothing reads it against the new empty table.
    if (indexes.isEmpty()) {
        replaceFile(path, {{header.constData(), size_t(header.size())}, {&eofMark, 1}}, FileKind::Table);
        removeIndexFile(path, QStringLiteral("mdx")); // an index of the replaced table
        return;
    }
    // With tags an empty index is built from the field list alone, dated today for both creation
    // and update, and written in the same step as the table.
    const QByteArray mdx = buildMdx(fieldList, MdxRecords{}, indexes,
                                    MdxFileFacts{QFileInfo(path).completeBaseName(), kLdidWin1251, today, today});
    replaceTableAndIndex(path, {{header.constData(), size_t(header.size())}, {&eofMark, 1}}, productionIndexPath(path),
                         mdx);
}

void DbfTable::open(const QString& dir, const QString& name) {
    // close() first writes pending changes of a table already open; the new Impl is filled aside
    // and installed only after load() succeeds, so a failing open leaves the closed Impl that
    // close() put in place.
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
    // The guard swaps in a closed Impl when close() returns or when flush() throws, so the object
    // ends closed either way and edits that failed to write are dropped.
    struct Reset {
        std::unique_ptr<Impl>& d;
        ~Reset() { d = std::make_unique<Impl>(); }
    } reset{d};
    flush();
}

void DbfTable::flush() {
    if (d->open && d->modified) {
        // A write ends any edit in progress.
        d->editing = false;
        d->write();
    }
}

void DbfTable::rewrite() {
    if (!d->open)
        return;
    // Marking modified forces flush() to write, which rebuilds a kept production index or drops a
    // flag that cannot be kept.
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
    // At the last record the cursor stays and only eof is set, so that record remains readable
    // after a loop ends.
    if (d->cursor + 1 < d->count)
        ++d->cursor;
    else
        d->eof = true;
}

void DbfTable::last() {
    d->requireOpen();
    d->editing = false;
    // On an empty table the cursor stays at 0 with eof set, and reads then fail in current().
    d->cursor = std::max(0, d->count - 1);
    d->eof = d->count == 0;
}

bool DbfTable::eof() const { return d->eof; }
int DbfTable::recNo() const { return d->cursor; }

void DbfTable::moveTo(int recNo) {
    d->requireOpen();
    // recNo is 0-based; the error reports it 1-based together with the record count.
    if (recNo < 0 || recNo >= d->count)
        d->noRecord(recNo, d->count);
    d->editing = false;
    d->cursor = recNo;
    d->eof = false;
}

// Each reader checks the field number and the current record in current(), then decodes the raw
// bytes by the field's codec.
QString DbfTable::asString(int f) const { return d->text(f, d->current(f)); }
qint64 DbfTable::asInteger(int f) const { return d->whole(f, d->current(f)); }
long double DbfTable::asFloat(int f) const { return d->number(f, d->current(f)); }
QDate DbfTable::asDate(int f) const { return d->date(f, d->current(f)); }
QDateTime DbfTable::asDateTime(int f) const { return d->dateTime(f, d->current(f)); }
bool DbfTable::asBool(int f) const { return d->truth(f, d->current(f)); }
bool DbfTable::isNull(int f) const { return d->null(f, d->current(f)); }

// Name overloads resolve the name once, with a TableError for an unknown name, then use the index
// overload.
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
    // Values go straight into the buffer, so edit() only checks that a record exists and sets the
    // flag; there is nothing to cancel.
    d->editing = true;
}

// currentForWrite() checks the field number and the table first.
void DbfTable::setField(int f, const QVariant& value) { d->putValue(f, d->currentForWrite(f), value); }
void DbfTable::setText(int f, const QString& value) { d->putStringValue(f, d->currentForWrite(f), value); }
void DbfTable::setFloat(int f, long double value) { d->putFloat(f, d->currentForWrite(f), value); }
void DbfTable::setField(QAnyStringView field, const QVariant& value) { setField(d->field(field), value); }
void DbfTable::setFloat(QAnyStringView field, long double value) { setFloat(d->field(field), value); }

void DbfTable::post() {
    d->requireOpen();
    // The set calls already changed the record and set modified; the file changes only at the next
    // flush or close.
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
    // The cursor points at the future record number only while values are stored, so conversion
    // errors name it; it is restored on any throw.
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
        // The next number is one more than the largest stored, starting at 1 and capped at the
        // 32-bit maximum, e.g. stored 3, 7 and a blank give 8. All-zero (blank) values are
        // skipped. Fields covered by a given value, even a null one, are left as stored.
        qint64 next = 1;
        for (int r = 0; r < d->count; ++r) {
            const char* p = d->rec(r) + d->info[i].offset;
            if (!allZero(p, 4))
                next = std::max<qint64>(next, qint64(decodeIntBE(p)) + 1);
        }
        encodeIntBE(record.data() + d->info[i].offset, qint32(std::min<qint64>(next, 0x7FFFFFFF)));
    }
    // The table grows only after every value is stored, so a throw above leaves data and count
    // unchanged.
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
    // Later records shift down one slot, so the cursor now points at the record that followed.
    // Removing the last record moves the cursor back, e.g. count 3 with cursor 2 gives count 2 and
    // cursor 1.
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
    // An already empty table stays unmodified, so clearing it writes nothing.
    if (d->count > 0)
        d->modified = true;
    d->data.clear();
    d->count = 0;
    d->cursor = 0;
    d->eof = true;
    d->editing = false;
}

void DbfTable::restructure(const QList<FieldDef>& fieldList, const QList<IndexDef>& indexes,
                           const std::function<void(DbfTable&, int)>& fill) {
    d->requireOpen();
    // The new table is built in a separate DbfTable and moved into this object only after its
    // write succeeds, so any throw leaves the file and this object on the old table.
    DbfTable next;
    Impl& n = *next.d;
    n.path = d->path;
    n.header = newHeader(d->path, fieldList, indexes);
    // The record length is read back little-endian from bytes 10 and 11 of the new header, and the
    // descriptors are parsed as non-level-7, non-FoxPro ones.
    n.recLen = quint8(n.header[10]) | (quint8(n.header[11]) << 8);
    dbf::parseDescriptors(n.header, false, false, n.recLen, n.file(), n.defs, n.info);
    n.byName.build(n.defs);
    n.open = true;
    // New tags are kept, and the index gets today as its creation date.
    if (!indexes.isEmpty()) {
        n.indexTags = indexes;
        n.indexCreated = QDate::currentDate();
    }

    // Maps each new field to the old field of the same name, or -1 when the old table has none, so
    // names are looked up once rather than per record.
    std::vector<int> source(n.info.size());
    for (size_t f = 0; f < n.info.size(); ++f)
        source[f] = d->byName.find(n.defs[qsizetype(f)].name);

    const int savedCursor = d->cursor;
    try {
        for (int r = 0; r < d->count; ++r) {
            d->cursor = r; // messages name the record being copied
            // append() adds a blank record at index r, with '+' fields numbered; matching old
            // values are then converted into it, and fill() may set the rest with that record
            // current.
            next.append();
            char* rec = n.rec(r);
            for (size_t f = 0; f < n.info.size(); ++f)
                if (source[f] >= 0)
                    n.copyValue(*d, source[f], d->rec(r) + d->info[size_t(source[f])].offset, int(f),
                                rec + n.info[f].offset);
            if (fill)
                fill(next, r);
        }
    } catch (...) {
        d->cursor = savedCursor;
        throw;
    }
    d->cursor = savedCursor;

    // An index the old table had and the new one does not is removed once the new table is in place.
    const bool dropIndex = indexes.isEmpty() && !d->foxPro && d->header[28] != 0;
    n.write();
    if (dropIndex)
        removeIndexFile(n.path, QStringLiteral("mdx"));
    d = std::move(next.d);
    // next is left holding a fresh closed Impl after giving its own away.
    next.d = std::make_unique<Impl>();
    d->cursor = 0;
    d->eof = d->count == 0;
    d->editing = false;
}

} // namespace torgal
