/*
 * Reads and writes Windows-1251 INI settings files while keeping every byte the program does not
 * change. A Document splits the file into lines that hold their raw bytes and their own line ends,
 * classifies each line as blank, section, key or other, and rebuilds the file by joining them.
 * Each read parses the file afresh and treats a missing file as empty. Each write reads the file,
 * edits one key in place or adds it, then saves the whole file, while a Batch queues writes and
 * applies them in one read-edit-save pass on commit. Section and key names match
 * case-insensitively.
 */
#include "data/ini_file.h"

#include "data/atomic_file.h"
#include "data/codec.h"
#include "data/errors.h"
#include "data/formats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>

namespace torgal {
namespace {

enum class LineKind { Other, Blank, Section, Key };

// One line of the file as it is on disk, plus what it means.
struct Line {
    QByteArray raw; // without the line end
    QByteArray eol; // "\r\n", "\n"; for a last line without LF, "\r" or empty
    LineKind kind = LineKind::Other;
    QString name;                           // section or key name, trimmed
    // These are byte offsets into raw, so a read decodes only the value: for "Key = abc " they are
    // 6 and 9.
    qsizetype valueStart = 0, valueEnd = 0; // key lines: the trimmed value
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Narrows [begin, end) past spaces and tabs on both sides; an all-blank range ends with begin
// equal to end.
void trim(const QByteArray& raw, qsizetype& begin, qsizetype& end) {
    while (begin < end && isBlank(raw[begin]))
        ++begin;
    while (end > begin && isBlank(raw[end - 1]))
        --end;
}

// Case-insensitive, so "[Main]" and "[MAIN]" are one section and "Path" finds "path=".
bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Windows-1251 is single-byte and agrees with ASCII, so the markup ('[', ']', '=', ';') is found
// on the bytes and only names and values are decoded.
Line parseLine(QByteArray raw, QByteArray eol) {
    Line line;
    line.raw = std::move(raw);
    line.eol = std::move(eol);
    const QByteArray& r = line.raw;
    qsizetype b = 0, e = r.size();
    trim(r, b, e);
    if (b == e) {
        line.kind = LineKind::Blank;
        return line;
    }
    // A line starting with ';' stays Other: it is kept on write but never found as a key.
    if (r[b] == ';')
        return line; // comment
    if (r[b] == '[') {
        // The last ']' before the trimmed end closes the name. A '[' with no ']' after it is not a
        // section and is tried as a key line below.
        const qsizetype close = r.lastIndexOf(']', e - 1);
        if (close > b) {
            qsizetype nb = b + 1, ne = close;
            trim(r, nb, ne);
            line.kind = LineKind::Section;
            line.name = cp1251::decode(QByteArrayView(r).sliced(nb, ne - nb));
            return line;
        }
    }
    // The first '=' splits key from value, so a value may itself contain '='. A line with no '='
    // or with an empty key stays Other.
    const qsizetype eq = r.indexOf('=', b);
    if (eq < 0 || eq >= e)
        return line;
    qsizetype kb = b, ke = eq;
    trim(r, kb, ke);
    if (kb == ke)
        return line;
    qsizetype vb = eq + 1, ve = e;
    trim(r, vb, ve);
    line.kind = LineKind::Key;
    line.name = cp1251::decode(QByteArrayView(r).sliced(kb, ke - kb));
    line.valueStart = vb;
    line.valueEnd = ve;
    return line;
}

class Document {
public:
    explicit Document(const QByteArray& bytes) {
        qsizetype pos = 0;
        if (bytes.startsWith("\xEF\xBB\xBF")) { // a byte-order mark some editors add: kept as is
            bom_ = bytes.first(3);
            pos = 3;
        }
        while (pos < bytes.size()) {
            // Each LF ends a line, and a CR right before it joins the line end: "a\r\nb\n" gives
            // lines "a" and "b" with ends "\r\n" and "\n", and no empty line after the final LF.
            const qsizetype nl = bytes.indexOf('\n', pos);
            if (nl < 0) {
                // A last line ending in a lone CR: the CR is its line end, not part of its value,
                // as it becomes once a write ends the line with LF.
                QByteArray last = bytes.sliced(pos);
                QByteArray eol;
                if (last.endsWith('\r')) {
                    last.chop(1);
                    eol = QByteArrayLiteral("\r");
                }
                lines_.append(parseLine(last, eol));
                break;
            }
            qsizetype end = nl;
            QByteArray eol("\n");
            if (end > pos && bytes[end - 1] == '\r') {
                --end;
                eol = QByteArrayLiteral("\r\n");
            }
            lines_.append(parseLine(bytes.sliced(pos, end - pos), eol));
            pos = nl + 1;
        }
    }

    // An unedited Document gives back exactly the bytes it was built from, including a last line
    // without a line end.
    QByteArray bytes() const {
        QByteArray out = bom_;
        qsizetype size = out.size();
        for (const Line& l : lines_)
            size += l.raw.size() + l.eol.size();
        out.reserve(size);
        for (const Line& l : lines_) {
            out += l.raw;
            out += l.eol;
        }
        return out;
    }

    // Only the first section of that name is searched, and only up to the next header; a key
    // repeated there yields its first line.
    const Line* find(const QString& section, const QString& key) const {
        const qsizetype s = findSection(section);
        if (s < 0)
            return nullptr;
        for (qsizetype i = s + 1; i < lines_.size() && lines_[i].kind != LineKind::Section; ++i) {
            if (lines_[i].kind == LineKind::Key && sameName(lines_[i].name, key))
                return &lines_[i];
        }
        return nullptr;
    }

    void set(const QString& section, const QString& key, const QString& value) {
        QString clean = value;
        // CR and LF become spaces, so a value can never split into extra lines of the file.
        clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QByteArray valueBytes = cp1251::encode(clean);
        const QByteArray nl = newline();
        const qsizetype s = findSection(section);
        if (s < 0) {
            // Before a new section is appended, a last line without LF gets the file's newline, so
            // the header starts a line of its own. A blank line then separates the new section
            // unless the file already ends with one.
            if (!lines_.isEmpty()) {
                if (!lines_.last().eol.endsWith('\n'))
                    lines_.last().eol = nl;
                if (lines_.last().kind != LineKind::Blank)
                    lines_.append(parseLine({}, nl));
            }
            lines_.append(parseLine('[' + cp1251::encode(section) + ']', nl));
            lines_.append(parseLine(cp1251::encode(key) + '=' + valueBytes, nl));
            return;
        }
        // lastKey starts at the header, so an empty section gets the key right after it. Otherwise
        // the new key follows the section's last key line, ahead of any blank or comment lines
        // that trail it.
        qsizetype lastKey = s;
        for (qsizetype i = s + 1; i < lines_.size() && lines_[i].kind != LineKind::Section; ++i) {
            Line& l = lines_[i];
            if (l.kind != LineKind::Key)
                continue;
            if (sameName(l.name, key)) {
                // The existing line becomes "name=value" with the stored spelling of the name and
                // its own line end; spaces around '=' are dropped.
                l = parseLine(cp1251::encode(l.name) + '=' + valueBytes, l.eol);
                return;
            }
            lastKey = i;
        }
        // When the last key line is also the file's last line without LF, it gets a newline so the
        // inserted key starts a new line.
        if (!lines_[lastKey].eol.endsWith('\n'))
            lines_[lastKey].eol = nl;
        lines_.insert(lastKey + 1, parseLine(cp1251::encode(key) + '=' + valueBytes, nl));
    }

private:
    qsizetype findSection(const QString& section) const {
        for (qsizetype i = 0; i < lines_.size(); ++i) {
            if (lines_[i].kind == LineKind::Section && sameName(lines_[i].name, section))
                return i;
        }
        return -1;
    }

    // New lines follow the file's own line ends; a new file gets CR LF.
    QByteArray newline() const {
        for (const Line& l : lines_) {
            if (l.eol.endsWith('\n'))
                return l.eol;
        }
        return QByteArrayLiteral("\r\n");
    }

    QByteArray bom_;
    QList<Line> lines_;
};

// For reads: a file that is missing or cannot be read reads as empty.
QByteArray readForLookup(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString writeFailure(const QString& path, const QString& reason) {
    return QStringLiteral("Не удалось записать файл '%1': %2").arg(QDir::toNativeSeparators(path), reason);
}

// For writes: an existing file that cannot be read must not be replaced by one with a single key.
QByteArray readForUpdate(const QString& path) {
    QFile f(path);
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Не удалось прочитать файл '%1'").arg(QDir::toNativeSeparators(path)));
    return f.readAll();
}

// The mode bits themselves (WriteUser is what access() says, which is always yes for root).
bool hasWriteBits(QFile::Permissions p) { return p & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther); }

// Replaces the file safely (data/atomic_file.h). A folder or file marked read-only is refused even
// for a user whom the system would let write.
void save(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    const QString dir = info.absolutePath();
    const QFileInfo dirInfo(dir);
    // Each check throws FileError naming the path with native separators, so nothing is replaced
    // unless every check passes.
    if (!dirInfo.isDir())
        throw FileError(
            writeFailure(path, QStringLiteral("папка '%1' не существует").arg(QDir::toNativeSeparators(dir))));
    refuseReadOnly(path, FileKind::Other);
    // isWritable asks the system while hasWriteBits checks the mode bits. Both must pass, so a
    // folder with no write bits is refused even for root.
    if (!dirInfo.isWritable() || !hasWriteBits(dirInfo.permissions()))
        throw FileError(
            writeFailure(path, QStringLiteral("папка '%1' только для чтения").arg(QDir::toNativeSeparators(dir))));

    replaceFile(path, bytes);
}

} // namespace

// ---- typed writes

void IniWriter::writeInteger(const QString& section, const QString& key, qint64 value) {
    // Each typed write turns its value into text with the fmt formatters and goes through
    // writeString, so the value lands in the form the matching read parses.
    writeString(section, key, fmt::integer(value));
}

void IniWriter::writeBool(const QString& section, const QString& key, bool value) {
    // Read back through readInteger, where any nonzero integer counts as true.
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniWriter::writeFloat(const QString& section, const QString& key, long double value) {
    // The value is stored in general format with at most 15 significant digits and a decimal
    // comma, which tryToNumber reads back.
    writeString(section, key, fmt::general(value));
}

void IniWriter::writeDate(const QString& section, const QString& key, const QDate& value) {
    writeString(section, key, fmt::shortDate(value));
}

void IniWriter::writeColor(const QString& section, const QString& key, qint32 value) {
    // Written as a signed integer, so a system colour with the top bit set is stored as a negative
    // number.
    writeString(section, key, fmt::integer(value));
}

// ---- IniFile

IniFile::IniFile(QString path) : path_(std::move(path)) {}

// Only a regular file counts; a folder of that name does not.
bool IniFile::exists() const { return QFileInfo(path_).isFile(); }

bool IniFile::hasKey(const QString& section, const QString& key) const {
    // Each lookup reads and parses the whole file again.
    return Document(readForLookup(path_)).find(section, key) != nullptr;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const {
    const Document doc(readForLookup(path_));
    const Line* line = doc.find(section, key);
    if (!line)
        return defaultValue;
    // Values longer than kMaxValueLength bytes are cut to that length before decoding.
    const qsizetype length = qMin<qsizetype>(line->valueEnd - line->valueStart, kMaxValueLength);
    return cp1251::decode(QByteArrayView(line->raw).sliced(line->valueStart, length));
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    qint64 v = 0;
    // A missing key reads as empty text, which fails to parse, so the default comes back. So does
    // text outside int's range, such as 3000000000, rather than a clipped value.
    if (!fmt::tryToInteger(readString(section, key), v) || v < std::numeric_limits<int>::min() ||
        v > std::numeric_limits<int>::max())
        return defaultValue;
    return static_cast<int>(v);
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const {
    // The default is passed on as 1 or 0. Any nonzero integer reads as true, and text that is not
    // an integer gives the default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

long double IniFile::readFloat(const QString& section, const QString& key, long double defaultValue) const {
    long double v = 0;
    return fmt::tryToNumber(readString(section, key), v) ? v : defaultValue;
}

QDate IniFile::readDate(const QString& section, const QString& key, const QDate& defaultValue) const {
    QDate d;
    // Two-digit years are accepted here through tryToDate's pivot at 50.
    return fmt::tryToDate(readString(section, key), d) ? d : defaultValue;
}

qint32 IniFile::readColor(const QString& section, const QString& key, qint32 defaultValue) const {
    return readInteger(section, key, defaultValue);
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    // readForUpdate makes an unreadable existing file abort the write instead of being replaced.
    // Each call reads and saves the whole file once.
    Document doc(readForUpdate(path_));
    doc.set(section, key, value);
    save(path_, doc.bytes());
}

// ---- IniFile::Batch

IniFile::Batch::Batch(const IniFile& file) : path_(file.path()) {}

void IniFile::Batch::writeString(const QString& section, const QString& key, const QString& value) {
    // Writes are only queued; the file is neither read nor written until commit.
    writes_.append({section, key, value});
}

void IniFile::Batch::commit() {
    // An empty batch neither reads nor saves, so it cannot fail.
    if (writes_.isEmpty())
        return;
    Document doc(readForUpdate(path_));
    // Writes apply in queue order, so a key queued twice ends with the later value.
    for (const Write& w : writes_)
        doc.set(w.section, w.key, w.value);
    save(path_, doc.bytes());
    // The queue is cleared only after save returns. If save throws, the writes stay queued, and a
    // later commit applies them all again.
    writes_.clear();
}

} // namespace torgal
