#include "catalogue/import_source.h"

#include "data/codec.h"
#include "data/dbf_reader.h"
#include "data/dbf_table.h"
#include "data/errors.h"
#include "data/formats.h"
#include "data/paradox_table.h"

#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <QVariant>

#include <array>
#include <cstring>
#include <vector>

namespace torgal {

int ImportSource::fieldIndex(const QString& name) const {
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return -1;
    const QList<SourceField>& f = fields();
    for (int i = 0; i < f.size(); ++i)
        if (f[i].name.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace {

QString nativePath(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

// A price text of a list or a text field: decimal comma or point, blanks around; blank is 0.
long double textNumber(const QString& text, const QString& file, int record, const QString& field) {
    QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    long double v = 0;
    if (!fmt::tryToNumber(t, v))
        throw ConversionError(QStringLiteral("«%1» не является числом (файл %2, запись %3, поле %4)")
                                  .arg(text, file)
                                  .arg(record + 1)
                                  .arg(field));
    return v;
}

// ---------------------------------------------------------------- dBase

class DbfSource final : public ImportSource {
public:
    explicit DbfSource(const QString& path)
        : path_(nativePath(path)), table_(QFileInfo(path_).absolutePath(), QFileInfo(path_).fileName()) {
        for (const FieldDef& def : table_.fieldDefs()) {
            // The kinds the database layer shows as floating-point or 32-bit integer fields;
            // automatic counters are neither.
            const bool price = def.type == FieldType::Numeric || def.type == FieldType::Float ||
                               def.type == FieldType::Double || def.type == FieldType::Integer;
            fields_.append({def.name, price});
        }
    }

    QString path() const override { return path_; }
    const QList<SourceField>& fields() const override { return fields_; }
    int recordCount() const override { return table_.recordCount(); }
    QString text(int record, int field) const override {
        table_.moveTo(record);
        return table_.asString(field);
    }
    long double number(int record, int field) const override {
        table_.moveTo(record);
        const FieldDef& def = table_.fieldDefs().at(field);
        if (def.type == FieldType::Character)
            return textNumber(table_.asString(field), path_, record, def.name);
        return table_.asFloat(field);
    }

private:
    QString path_;
    // Read record by record: a supplier's list can be far larger than the catalogue made of it.
    mutable DbfReader table_; // only the current record moves; nothing is ever written
    QList<SourceField> fields_;
};

// ---------------------------------------------------------------- Paradox

class ParadoxSource final : public ImportSource {
public:
    explicit ParadoxSource(const QString& path) : path_(nativePath(path)), table_(ParadoxTable::read(path_)) {
        for (const ParadoxField& f : table_.fields())
            fields_.append({f.name, f.type == px::Number || f.type == px::Long});
    }

    QString path() const override { return path_; }
    const QList<SourceField>& fields() const override { return fields_; }
    int recordCount() const override { return table_.recordCount(); }
    QString text(int record, int field) const override {
        const QVariant v = cell(record, field);
        switch (v.typeId()) {
        case QMetaType::Double:
            return fmt::general(v.toDouble());
        case QMetaType::LongLong:
            return fmt::integer(v.toLongLong());
        case QMetaType::QDate:
            return fmt::shortDate(v.toDate());
        case QMetaType::QTime:
            return v.toTime().toString(QStringLiteral("H:mm:ss"));
        case QMetaType::Bool:
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        default:
            return v.toString();
        }
    }
    long double number(int record, int field) const override {
        const QVariant v = cell(record, field);
        switch (v.typeId()) {
        case QMetaType::Double:
            return v.toDouble();
        case QMetaType::LongLong:
            return v.toLongLong();
        case QMetaType::QString:
            return textNumber(v.toString(), path_, record, fields_[field].name);
        case QMetaType::UnknownType:
            return 0;
        default:
            throw ConversionError(QStringLiteral("Поле %1 таблицы %2 не является числом (запись %3)")
                                      .arg(fields_[field].name, path_)
                                      .arg(record + 1));
        }
    }

private:
    QVariant cell(int record, int field) const {
        if (record < 0 || record >= table_.recordCount() || field < 0 || field >= fields_.size())
            throw TableError(QStringLiteral("В таблице %1 нет записи %2").arg(path_).arg(record + 1));
        return table_.value(record, field);
    }

    QString path_;
    ParadoxTable table_;
    QList<SourceField> fields_;
};

// ---------------------------------------------------------------- CSV

// A CSV file split into fields, kept compact: every field's bytes one after another in `bytes`
// (the file's own buffer, unquoted in place), where each ends in `ends`, how many fields precede
// the end of each row in `rowEnds`, and the physical line each row starts on in `lines`. A field
// becomes text only when it is asked for, decoded from UTF-8 or Windows-1251.
struct CsvCells {
    QByteArray bytes;
    bool utf8 = false;
    std::vector<quint32> ends;
    std::vector<size_t> rowEnds;
    QList<int> lines;

    size_t rowCount() const { return rowEnds.size(); }
    size_t firstField(size_t row) const { return row == 0 ? 0 : rowEnds[row - 1]; }
    qsizetype fieldStart(size_t field) const { return field == 0 ? 0 : qsizetype(ends[field - 1]); }
    QString field(size_t field) const {
        const qsizetype start = fieldStart(field);
        const QByteArrayView b(bytes.constData() + start, qsizetype(ends[field]) - start);
        return utf8 ? QString::fromUtf8(b) : cp1251::decode(b);
    }
};

// The rules of parseCsv (import_source.h) on the bytes of a file in UTF-8 or Windows-1251, run by
// run rather than byte by byte. Separators, quotes, line ends and NUL are single bytes in both
// encodings and never part of a UTF-8 sequence, so the bytes split as their text would. The
// fields are written back into `bytes` from `from` on: a field never grows on unquoting, so
// what is written never overtakes what is still to be read.
CsvCells splitCsv(QByteArray bytes, qsizetype from, char sep, bool utf8) {
    CsvCells out;
    out.utf8 = utf8;
    char* const p = bytes.data(); // detaches once: the buffer is this function's own
    const qsizetype n = bytes.size();
    qsizetype w = 0; // the end of what is written
    bool quoted = false, wasQuoted = false, any = false;
    int line = 1, rowLine = 1;
    // Where the field being read starts in the written bytes: where the last one ended.
    const auto fieldStart = [&] { return out.ends.empty() ? qsizetype(0) : qsizetype(out.ends.back()); };
    const auto endField = [&] {
        out.ends.push_back(quint32(w));
        wasQuoted = false;
    };
    const auto endRow = [&] {
        endField();
        const size_t first = out.rowEnds.empty() ? 0 : out.rowEnds.back();
        const bool lone = out.ends.size() - first == 1 && out.fieldStart(first) == qsizetype(out.ends.back());
        // A line with nothing on it is no record.
        if (lone && !any) {
            out.ends.pop_back();
        } else {
            out.rowEnds.push_back(out.ends.size());
            out.lines << rowLine;
        }
        any = false;
    };
    const auto copy = [&](qsizetype at, qsizetype count) {
        if (w != at)
            std::memmove(p + w, p + at, size_t(count));
        w += count;
    };
    const auto plain = [sep](char c) { return c != sep && c != '\r' && c != '\n' && c != '\0'; };
    for (qsizetype i = from; i < n;) {
        const char c = p[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < n && p[i + 1] == '"') {
                    p[w++] = '"';
                    i += 2;
                } else {
                    quoted = false;
                    ++i;
                }
            } else if (c == '\r' || c == '\n') {
                // A line break inside a name: one space, however the line ends.
                if (c == '\r' && i + 1 < n && p[i + 1] == '\n')
                    ++i;
                ++i;
                ++line;
                p[w++] = ' ';
            } else if (c == '\0') {
                p[w++] = ' ';
                ++i;
            } else {
                qsizetype j = i + 1;
                while (j < n && p[j] != '"' && p[j] != '\r' && p[j] != '\n' && p[j] != '\0')
                    ++j;
                copy(i, j - i);
                i = j;
            }
            continue;
        }
        if (c == '"' && w == fieldStart() && !wasQuoted) {
            quoted = wasQuoted = any = true;
            ++i;
        } else if (c == sep) {
            any = true;
            endField();
            ++i;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < n && p[i + 1] == '\n')
                ++i;
            ++i;
            endRow();
            rowLine = ++line;
        } else {
            any = true;
            // The field is not empty after this byte, so a quote further on is an ordinary one.
            p[w++] = c == '\0' ? ' ' : c;
            qsizetype j = i + 1;
            while (j < n && plain(p[j]))
                ++j;
            copy(i + 1, j - i - 1);
            i = j;
        }
    }
    const size_t first = out.rowEnds.empty() ? 0 : out.rowEnds.back();
    if (any || w > fieldStart() || out.ends.size() > first)
        endRow();
    bytes.truncate(w);
    out.bytes = std::move(bytes);
    return out;
}

class CsvSource final : public ImportSource {
public:
    explicit CsvSource(const QString& path) : path_(nativePath(path)) {
        CsvCells cells;
        {
            QFile file(path_);
            if (!file.open(QIODevice::ReadOnly))
                throw FileError(QStringLiteral("Не удается открыть файл %1: %2").arg(path_, file.errorString()));
            if (file.size() > kMaxCsvSize)
                throw FileError(
                    QStringLiteral("Файл %1 слишком велик для списка товаров (%2 байт)").arg(path_).arg(file.size()));
            QByteArray bytes = file.readAll();
            if (file.error() != QFileDevice::NoError)
                throw FileError(QStringLiteral("Не удается прочитать файл %1: %2").arg(path_, file.errorString()));
            const CsvLayout layout = detectCsvLayout(bytes);
            encoding_ = layout.utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1251");
            // A UTF-8 byte-order mark is no text.
            const qsizetype from = layout.utf8 && bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
            cells = splitCsv(std::move(bytes), from, char(layout.separator.unicode()), layout.utf8);
        }
        if (cells.rowCount() == 0)
            throw FileError(
                QStringLiteral("Файл %1 пуст: в первой строке должны быть названия полей").arg(sourceName()));
        const size_t width = cells.rowEnds[0];
        for (size_t i = 0; i < width; ++i) {
            const QString name = cells.field(i).trimmed();
            // A column without a heading still has to be named in the mapping.
            fields_.append({name.isEmpty() ? QStringLiteral("Поле%1").arg(i + 1) : name, true});
        }
        // A row of another width would put its values under other headings ("Хлеб,38,50" under
        // "Наименование,Цена" would be a price of 38).
        for (size_t r = 1; r < cells.rowCount(); ++r) {
            const size_t fields = cells.rowEnds[r] - cells.firstField(r);
            if (fields != width)
                throw FileError(QStringLiteral("Файл %1: в строке %2 полей %3, а в заголовке %4")
                                    .arg(sourceName())
                                    .arg(cells.lines[qsizetype(r)])
                                    .arg(fields)
                                    .arg(width));
        }
        cells.lines.removeFirst();
        cells.rowEnds.clear();
        cells.rowEnds.shrink_to_fit();
        width_ = width;
        cells_ = std::move(cells);
    }

    QString path() const override { return path_; }
    QString sourceName() const override { return QStringLiteral("%1 (кодировка %2)").arg(path_, encoding_); }
    QString where(int record) const override { return QStringLiteral("строка %1").arg(cells_.lines.value(record)); }
    const QList<SourceField>& fields() const override { return fields_; }
    int recordCount() const override { return int(cells_.lines.size()); }
    QString text(int record, int field) const override {
        if (record < 0 || record >= recordCount())
            throw TableError(QStringLiteral("В файле %1 нет записи %2").arg(sourceName()).arg(record + 1));
        if (field < 0 || size_t(field) >= width_)
            return {};
        return cells_.field((size_t(record) + 1) * width_ + size_t(field));
    }
    long double number(int record, int field) const override {
        return textNumber(text(record, field), sourceName(), record, fields_.at(field).name);
    }

private:
    static constexpr qint64 kMaxCsvSize = qint64(256) * 1024 * 1024;
    QString path_;
    QString encoding_;
    QList<SourceField> fields_;
    size_t width_ = 0;
    CsvCells cells_; // the heading row first; every row has width_ fields
};

} // namespace

QList<QStringList> parseCsv(const QString& text, QChar sep, QList<int>* lines) {
    Q_ASSERT(sep.unicode() < 0x80);
    const CsvCells cells = splitCsv(text.toUtf8(), 0, char(sep.unicode()), true);
    QList<QStringList> rows;
    rows.reserve(qsizetype(cells.rowCount()));
    for (size_t r = 0; r < cells.rowCount(); ++r) {
        QStringList row;
        for (size_t f = cells.firstField(r); f < cells.rowEnds[r]; ++f)
            row << cells.field(f);
        rows << row;
    }
    if (lines)
        *lines = cells.lines;
    return rows;
}

CsvLayout detectCsvLayout(const QByteArray& bytes) {
    CsvLayout layout;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        layout.utf8 = true;
    } else {
        // Multi-byte sequences against bytes that start or continue none.
        // The continuation bytes a byte announces as the start of a sequence (0: none, it is no start).
        static constexpr auto kMore = [] {
            std::array<uchar, 256> more{};
            for (int b = 0xC2; b <= 0xF4; ++b)
                more[size_t(b)] = b <= 0xDF ? 1 : b <= 0xEF ? 2 : 3;
            return more;
        }();
        qint64 sequences = 0, invalid = 0;
        const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
        const qsizetype n = bytes.size();
        for (qsizetype i = 0; i < n;) {
            // Plain ASCII, eight bytes at a time.
            while (i + 8 <= n) {
                quint64 word;
                std::memcpy(&word, p + i, 8);
                if (word & 0x8080808080808080ull)
                    break;
                i += 8;
            }
            if (i >= n)
                break;
            const uchar b = p[i];
            if (b < 0x80) {
                ++i;
                continue;
            }
            const int more = kMore[b];
            bool ok = more > 0 && i + more < n;
            for (int k = 1; ok && k <= more; ++k)
                ok = (p[i + k] & 0xC0) == 0x80;
            if (ok) {
                ++sequences;
                i += more + 1;
            } else {
                ++invalid;
                ++i;
            }
        }
        layout.utf8 = sequences > invalid;
        if (invalid == 0)
            layout.utf8 = true; // plain ASCII, or clean UTF-8
    }
    // The separator that occurs most often in the heading line, outside quotes; ';' wins a tie,
    // then the tab (a price column may hold decimal commas).
    int semicolons = 0, tabs = 0, commas = 0;
    bool quoted = false;
    for (char c : bytes) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r'))
            break;
        else if (!quoted && c == ';')
            ++semicolons;
        else if (!quoted && c == '\t')
            ++tabs;
        else if (!quoted && c == ',')
            ++commas;
    }
    layout.separator = u';';
    if (tabs > semicolons && tabs >= commas)
        layout.separator = u'\t';
    else if (commas > semicolons && commas > tabs)
        layout.separator = u',';
    return layout;
}

std::unique_ptr<ImportSource> openImportSource(const QString& path) {
    const QFileInfo fi(path);
    if (!fi.exists())
        throw FileError(QStringLiteral("Файл %1 не найден").arg(fi.absoluteFilePath()));
    const QString ext = fi.suffix().toLower();
    if (ext == u"dbf")
        return std::make_unique<DbfSource>(path);
    if (ext == u"db")
        return std::make_unique<ParadoxSource>(path);
    if (ext == u"csv")
        return std::make_unique<CsvSource>(path);
    throw FileError(QStringLiteral("Файл %1 не является таблицей dBase (.dbf), Paradox (.db) или CSV (.csv)")
                        .arg(fi.absoluteFilePath()));
}

} // namespace torgal
