#include "data/dbf_reader.h"

#include "data/dbf_format.h"
#include "data/dbf_values.h"
#include "data/errors.h"

#include <algorithm>

namespace torgal {

using namespace dbf;

struct DbfReader::Impl : RecordCodec {
    std::unique_ptr<TableFile> table;
    qint64 headerLen = 0;
    int recLen = 0;
    quint32 declared = 0; // physical records, deleted ones included
    int count = 0;        // live records
    NameIndex byName;
    // The physical record of each live one; empty when they are the same (no record deleted
    // before the last live one).
    std::vector<quint32> physical;

    // The buffer holds physical records [chunkFirst, chunkFirst + chunkCount).
    std::unique_ptr<char[]> buffer;
    quint32 chunkRecords = 1;
    quint32 chunkFirst = 0;
    quint32 chunkCount = 0;
    const char* record = nullptr; // the current record in the buffer; null when it could not be read

    TableError shrank() const {
        return TableError(QStringLiteral("Таблица %1 изменилась во время чтения: файл стал короче").arg(file()));
    }

    // Reads the chunk that starts at physical record `first`: as many whole records as are there,
    // at least that one.
    void load(quint32 first) {
        chunkCount = 0;
        const quint32 n = std::min(chunkRecords, declared - first);
        const size_t got =
            table->readUpTo(buffer.get(), size_t(n) * size_t(recLen), headerLen + qint64(first) * recLen);
        if (got < size_t(recLen))
            throw shrank();
        chunkFirst = first;
        chunkCount = quint32(got / size_t(recLen));
    }

    // One pass over the deletion flags: the live count and, when needed, where each live record is.
    void countLive() {
        bool deleted = false;
        quint32 live = 0;
        for (quint32 first = 0; first < declared; first += chunkCount) {
            load(first);
            for (quint32 i = 0; i < chunkCount; ++i) {
                if (buffer[size_t(i) * size_t(recLen)] == '*') {
                    if (!deleted) {
                        deleted = true;
                        physical.reserve(declared);
                        for (quint32 k = 0; k < live; ++k)
                            physical.push_back(k);
                    }
                    continue;
                }
                if (deleted)
                    physical.push_back(first + i);
                ++live;
            }
        }
        count = int(live);
        // Deleted records only after the last live one change no position.
        if (live == 0 || (!physical.empty() && physical.back() == live - 1))
            physical.clear();
        physical.shrink_to_fit();
    }

    void checkIndex(int f) const {
        if (f < 0 || f >= int(info.size()))
            noFieldNumber(f);
    }
    const char* current(int f) const {
        checkIndex(f);
        if (count == 0)
            noCurrentRecord();
        if (!record)
            throw shrank();
        return record + info[size_t(f)].offset;
    }
};

DbfReader::DbfReader(const QString& dir, const QString& name, size_t chunkBytes) : d(std::make_unique<Impl>()) {
    d->path = DbfTable::resolve(dir, name);
    d->table = std::make_unique<TableFile>(d->path, d->file());
    TableHeader h = readTableHeader(*d->table);
    d->headerLen = h.length();
    d->recLen = h.recLen;
    d->declared = h.declared;
    d->defs = std::move(h.defs);
    d->info = std::move(h.info);
    d->byName.build(d->defs);

    const size_t perChunk = std::max<size_t>(1, chunkBytes / size_t(d->recLen));
    d->chunkRecords = quint32(std::min<size_t>(perChunk, std::max<quint32>(d->declared, 1)));
    d->buffer = std::make_unique_for_overwrite<char[]>(size_t(d->chunkRecords) * size_t(d->recLen));
    d->countLive();
    if (d->count > 0)
        moveTo(0);
}

DbfReader::~DbfReader() = default;

QString DbfReader::path() const { return d->path; }
int DbfReader::recordCount() const { return d->count; }
int DbfReader::fieldCount() const { return int(d->defs.size()); }
const QList<FieldDef>& DbfReader::fieldDefs() const { return d->defs; }
int DbfReader::fieldIndex(QAnyStringView name) const { return d->byName.find(name); }
int DbfReader::requireField(QAnyStringView name) const {
    const int f = d->byName.find(name);
    if (f < 0)
        d->noField(name);
    return f;
}

void DbfReader::moveTo(int recNo) {
    if (recNo < 0 || recNo >= d->count)
        d->noRecord(recNo, d->count);
    const quint32 at = d->physical.empty() ? quint32(recNo) : d->physical[size_t(recNo)];
    d->cursor = recNo;
    // Unsigned: a record before the chunk is far beyond it too.
    if (at - d->chunkFirst >= d->chunkCount) {
        d->record = nullptr;
        d->load(at);
    }
    d->record = d->buffer.get() + size_t(at - d->chunkFirst) * size_t(d->recLen);
}

int DbfReader::recNo() const { return d->cursor; }

QString DbfReader::asString(int f) const { return d->text(f, d->current(f)); }
qint64 DbfReader::asInteger(int f) const { return d->whole(f, d->current(f)); }
long double DbfReader::asFloat(int f) const { return d->number(f, d->current(f)); }
QDate DbfReader::asDate(int f) const { return d->date(f, d->current(f)); }
QDateTime DbfReader::asDateTime(int f) const { return d->dateTime(f, d->current(f)); }
bool DbfReader::asBool(int f) const { return d->truth(f, d->current(f)); }
bool DbfReader::isNull(int f) const { return d->null(f, d->current(f)); }

} // namespace torgal
