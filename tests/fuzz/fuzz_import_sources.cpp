// The import's readers of outside files on any bytes: the first byte picks the CSV source or the
// Paradox reader, the rest is the file. A file either opens or raises one of our errors, never
// hangs or allocates by a count it does not hold; a file that opens reads every field of every
// record (a value that is no number may raise ConversionError), and every CSV row has the
// heading's width.

#include "fuzz_support.h"

#include "catalogue/import_source.h"
#include "data/errors.h"
#include "data/paradox_table.h"

using namespace torgal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const QByteArray file(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (data[0] % 2 == 0) {
        const QString path = fuzz::file(QStringLiteral("list.csv"));
        fuzz::writeFile(path, file);
        try {
            const std::unique_ptr<ImportSource> source = openImportSource(path);
            for (int r = 0; r < source->recordCount(); ++r)
                for (int f = 0; f < source->fields().size(); ++f) {
                    source->text(r, f);
                    try {
                        source->number(r, f);
                    } catch (const ConversionError&) {
                    }
                }
            if (source->fields().isEmpty())
                fuzz::broken("a CSV source has a field");
        } catch (const Error&) {
        }
        return 0;
    }
    try {
        const ParadoxTable table = ParadoxTable::parse(file, QStringLiteral("t.db"));
        qint64 recordSize = 0;
        for (const ParadoxField& f : table.fields())
            recordSize += f.size;
        if (recordSize < 1 || qint64(table.recordCount()) * recordSize > file.size())
            fuzz::broken("a Paradox table holds no more records than its file");
        for (int r = 0; r < table.recordCount(); ++r)
            for (int f = 0; f < table.fields().size(); ++f)
                table.value(r, f);
    } catch (const TableError&) {
    }
    return 0;
}
