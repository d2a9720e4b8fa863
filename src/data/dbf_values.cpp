/*
 * Converts between the raw bytes of a record field and program values, and answers whether a
 * number fits a field kind. RecordCodec's readers choose a decoding by the field's codec and throw
 * ConversionError through garbage() or wrongKind() for bytes they cannot decode. Its writers
 * format into the record in place and throw TableError or ConversionError for values that cannot
 * be stored. putValue() and putString() dispatch on the value's type to putWhole(), putFloat(),
 * putDate(), putText() and putBlank(). copyValue() pairs a reader of one table with a writer of
 * another for restructuring.
 */
#include "data/dbf_values.h"

#include "data/codec.h"
#include "data/decimal.h"

#include <QDir>

#include <cmath>
#include <limits>

namespace torgal {

// Numeric kinds ask the same formatter the writer uses, so true means putNumber() will store the
// value. Binary integers are rounded first: 2147483647.4 fits, while 2147483647.5 rounds past the
// 32-bit maximum. Dates, timestamps and memos answer false.
bool DbfTable::fieldFits(const FieldDef& def, long double value) {
    switch (def.type) {
    case FieldType::Numeric:
    case FieldType::Float: {
        char buf[64];
        return decimal::fieldText(value, def.decimals, buf, def.width) >= 0;
    }
    case FieldType::Integer:
    case FieldType::AutoInc: {
        const long double r = std::round(value);
        return std::isfinite(r) && r >= std::numeric_limits<qint32>::min() && r <= std::numeric_limits<qint32>::max();
    }
    case FieldType::Double:
        return std::isfinite(value);
    case FieldType::Character:
    case FieldType::Logical:
        return true;
    default:
        return false;
    }
}

// Whole numbers are range-checked exactly here instead of through long double; kinds without a
// case fall back to the long double overload.
bool DbfTable::fieldFits(const FieldDef& def, qint64 value) {
    switch (def.type) {
    case FieldType::Numeric:
    case FieldType::Float: {
        char buf[64];
        return decimal::fieldText(value, def.decimals, buf, def.width) >= 0;
    }
    case FieldType::Integer:
    case FieldType::AutoInc:
        return value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
    default:
        return fieldFits(def, static_cast<long double>(value));
    }
}

namespace dbf {

QString RecordCodec::file() const { return QDir::toNativeSeparators(path); }

void RecordCodec::noField(QAnyStringView name) const {
    throw TableError(QStringLiteral("В таблице %1 нет поля %2").arg(file(), name.toString()));
}

// Field numbers are reported 1-based.
void RecordCodec::noFieldNumber(int f) const {
    throw TableError(QStringLiteral("В таблице %1 нет поля с номером %2").arg(file()).arg(f + 1));
}

void RecordCodec::noCurrentRecord() const {
    throw TableError(QStringLiteral("Таблица %1 пуста: нет текущей записи").arg(file()));
}

void RecordCodec::noRecord(int recNo, int count) const {
    // Record number reported 1-based, next to the table's record count.
    throw TableError(QStringLiteral("В таблице %1 нет записи %2 (записей: %3)").arg(file()).arg(recNo + 1).arg(count));
}

// The raw bytes are shown decoded and trimmed. The record named is cursor + 1, which append() and
// restructure() point at the record being built.
void RecordCodec::garbage(int f, const char* p) const {
    const FieldInfo& fi = info[size_t(f)];
    const QString raw = cp1251::decode(QByteArrayView(p, fi.width)).trimmed();
    throw ConversionError(QStringLiteral("Неверное значение «%1» в поле %2 записи %3 таблицы %4")
                              .arg(raw, defs[f].name)
                              .arg(cursor + 1)
                              .arg(file()));
}
void RecordCodec::tooWide(int f, const QString& value) const {
    const FieldDef& def = defs[f];
    throw TableError(QStringLiteral("Значение %1 не помещается в поле %2 (%3, ширина %4) таблицы %5")
                         .arg(value, def.name, QString(QLatin1Char(char(def.type))))
                         .arg(def.width)
                         .arg(file()));
}
void RecordCodec::notNumber(int f, const QString& value) const {
    throw ConversionError(
        QStringLiteral("«%1» не является числом (поле %2 таблицы %3)").arg(value, defs[f].name, file()));
}
void RecordCodec::wrongKind(int f, const char* what) const {
    throw ConversionError(QStringLiteral("Поле %1 таблицы %2 нельзя прочитать как %3")
                              .arg(defs[f].name, file(), QString::fromUtf8(what)));
}

// Reading ------------------------------------------------------------------------------

namespace {
// A 4-byte binary integer field: the level-7 big-endian form (all zero bytes are blank), or the
// little-endian form of integers and memo block numbers.
qint32 binaryInt(Codec codec, const char* p) {
    // Only the big-endian level-7 form has a blank; the little-endian form is always read as a
    // number.
    if (codec == Codec::IntBE)
        return allZero(p, 4) ? 0 : decodeIntBE(p);
    return qint32(loadLE32(p));
}
} // namespace

// Text-like codecs parse the field's characters, and a field that does not parse throws. Dates and
// timestamps reach wrongKind(), which throws, so the function never falls off its end.
long double RecordCodec::number(int f, const char* p) const {
    const FieldInfo& fi = info[size_t(f)];
    switch (fi.codec) {
    case Codec::Number:
    case Codec::Text:
    case Codec::MemoText: {
        long double v;
        bool blank;
        if (!decimal::parseField(p, p + fi.width, v, blank))
            garbage(f, p);
        return v;
    }
    case Codec::IntBE:
    case Codec::IntLE:
    case Codec::MemoBin:
        return binaryInt(fi.codec, p);
    case Codec::DoubleBE:
        return allZero(p, 8) ? 0 : decodeDoubleBE(p);
    case Codec::Logical:
        // Logical fields read as 1 for T, t, Y or y and 0 otherwise.
        return (*p == 'T' || *p == 't' || *p == 'Y' || *p == 'y') ? 1 : 0;
    case Codec::Date:
    case Codec::Timestamp:
        break;
    }
    wrongKind(f, "число");
}

// Text digits are parsed as whole numbers directly. Doubles must lie within qint64 and are
// truncated toward zero, e.g. -12.9 gives -12. Other codecs go through number(), so logicals give
// 0 or 1 and dates throw.
qint64 RecordCodec::whole(int f, const char* p) const {
    const FieldInfo& fi = info[size_t(f)];
    switch (fi.codec) {
    case Codec::Number:
    case Codec::Text:
    case Codec::MemoText: {
        qint64 v;
        bool blank;
        if (!decimal::parseFieldWhole(p, p + fi.width, v, blank))
            garbage(f, p);
        return v;
    }
    case Codec::IntBE:
    case Codec::IntLE:
    case Codec::MemoBin:
        return binaryInt(fi.codec, p);
    case Codec::DoubleBE: {
        const double v = allZero(p, 8) ? 0 : decodeDoubleBE(p);
        if (!std::isfinite(v) || std::fabs(v) >= 9.2233720368547758e18)
            garbage(f, p);
        return static_cast<qint64>(v);
    }
    default:
        return static_cast<qint64>(number(f, p));
    }
}

QDate RecordCodec::date(int f, const char* p) const {
    const FieldInfo& fi = info[size_t(f)];
    if (fi.codec == Codec::Timestamp)
        return dateTime(f, p).date();
    if (fi.codec != Codec::Date)
        wrongKind(f, "дату");
    // Eight digits: year, month, day by position. Spaces and NUL bytes are skipped; a field with
    // no digit other than '0' is blank and gives an invalid date; any other character, or an
    // impossible date such as month 13, throws.
    bool blank = true;
    int parts[3] = {0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        const char c = p[i];
        if (c == ' ' || c == '\0')
            continue;
        if (c < '0' || c > '9')
            garbage(f, p);
        blank = blank && c == '0';
        const int part = i < 4 ? 0 : (i < 6 ? 1 : 2);
        parts[part] = parts[part] * 10 + (c - '0');
    }
    if (blank)
        return {};
    const QDate d(parts[0], parts[1], parts[2]);
    if (!d.isValid())
        garbage(f, p);
    return d;
}

QDateTime RecordCodec::dateTime(int f, const char* p) const {
    const FieldInfo& fi = info[size_t(f)];
    // A date field yields midnight of that day; an all-zero timestamp is blank.
    if (fi.codec == Codec::Date) {
        const QDate d = date(f, p);
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    }
    if (fi.codec != Codec::Timestamp)
        wrongKind(f, "дату и время");
    if (allZero(p, 8))
        return {};
    QDateTime dt;
    if (!decodeTimestamp(p, dt))
        garbage(f, p);
    return dt;
}

QString RecordCodec::text(int f, const char* p) const {
    const FieldInfo& fi = info[size_t(f)];
    // Blank numeric and big-endian binary fields give empty text, while little-endian integers and
    // memo block numbers always show their number.
    switch (fi.codec) {
    case Codec::Text:
        return cp1251::decode(QByteArrayView(p, trimmedLength(p, fi.width)));
    case Codec::Number: {
        long double v;
        bool blank;
        if (!decimal::parseField(p, p + fi.width, v, blank))
            garbage(f, p);
        if (blank)
            return {};
        // The field's own digits are preferred, as canonicalFieldText() renders them; only when it
        // returns nothing is the parsed value formatted generally.
        const QString s = decimal::canonicalFieldText(p, p + fi.width);
        return s.isEmpty() ? fmt::general(v) : s;
    }
    case Codec::MemoText: {
        int b = 0, n = fi.width;
        // Memo fields show the stored block number characters with blank bytes trimmed from both
        // ends.
        while (b < n && isBlankByte(p[b]))
            ++b;
        while (n > b && isBlankByte(p[n - 1]))
            --n;
        return QString::fromLatin1(p + b, n - b);
    }
    case Codec::IntBE:
        return allZero(p, 4) ? QString() : QString::number(decodeIntBE(p));
    case Codec::IntLE:
    case Codec::MemoBin:
        return QString::number(qint32(loadLE32(p)));
    case Codec::DoubleBE:
        return allZero(p, 8) ? QString() : fmt::general(decodeDoubleBE(p));
    case Codec::Logical:
        if (*p == 'T' || *p == 't' || *p == 'Y' || *p == 'y')
            return QStringLiteral("True");
        if (*p == 'F' || *p == 'f' || *p == 'N' || *p == 'n')
            return QStringLiteral("False");
        // Bytes other than the true and false letters give empty text.
        return {};
    case Codec::Date: {
        const QDate d = date(f, p);
        return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    }
    case Codec::Timestamp: {
        const QDateTime dt = dateTime(f, p);
        return dt.isValid() ? dt.toString(QStringLiteral("dd.MM.yyyy H:mm:ss")) : QString();
    }
    }
    return {};
}

bool RecordCodec::truth(int f, const char* p) const {
    // Logical fields accept T, t, Y and y as true; any other codec counts a nonzero number as
    // true, so date fields throw through number().
    if (info[size_t(f)].codec == Codec::Logical)
        return *p == 'T' || *p == 't' || *p == 'Y' || *p == 'y';
    return number(f, p) != 0;
}

bool RecordCodec::null(int f, const char* p) const {
    const FieldInfo& fi = info[size_t(f)];
    // Binary codecs are blank when all bytes are zero; little-endian integers and memo block
    // numbers are never blank; text-like codecs are blank when every byte is a blank byte.
    switch (fi.codec) {
    case Codec::IntBE:
    case Codec::DoubleBE:
    case Codec::Timestamp:
        return allZero(p, fi.width);
    case Codec::IntLE:
    case Codec::MemoBin:
        return false;
    default:
        for (int i = 0; i < fi.width; ++i)
            if (!isBlankByte(p[i]))
                return false;
        return true;
    }
}

// Writing ------------------------------------------------------------------------------

void RecordCodec::putText(int f, char* p, QStringView s) const {
    const FieldInfo& fi = info[size_t(f)];
    // Longer text is cut to the width and shorter text padded with spaces, e.g. "ABC" in a width-5
    // field becomes "ABC" plus two spaces.
    const int n = int(std::min<qsizetype>(s.size(), fi.width));
    cp1251::encodeTo(s.first(n), p);
    std::memset(p + n, ' ', size_t(fi.width - n));
}

namespace {
// Formats a value for messages.
QString shown(long double v) { return fmt::general(v); }
QString shown(qint64 v) { return QString::number(v); }
} // namespace

template <typename T> void RecordCodec::putNumber(int f, char* p, T v) const {
    const FieldInfo& fi = info[size_t(f)];
    char buf[64];
    // A negative length means the text would exceed the width. The text is right-justified, e.g. 5
    // characters in a width-8 field get three leading spaces.
    const int len = decimal::fieldText(v, fi.decimals, buf, fi.width);
    if (len < 0)
        tooWide(f, shown(v));
    std::memset(p, ' ', size_t(fi.width - len));
    std::memcpy(p + fi.width - len, buf, size_t(len));
}

void RecordCodec::putFloat(int f, char* p, long double v) const {
    const FieldInfo& fi = info[size_t(f)];
    switch (fi.codec) {
    case Codec::Number:
        putNumber(f, p, v);
        return;
    case Codec::IntBE:
    case Codec::IntLE:
        // The range is checked on the value as given, so the message shows it unrounded.
        if (!DbfTable::fieldFits(defs[f], v))
            tooWide(f, shown(v));
        putWhole(f, p, static_cast<qint64>(std::round(v))); // halves away from zero
        return;
    case Codec::DoubleBE:
        if (!DbfTable::fieldFits(defs[f], v))
            tooWide(f, shown(v));
        encodeDoubleBE(p, static_cast<double>(v));
        return;
    case Codec::Text:
        // A character field gets the general number format.
        putText(f, p, fmt::general(v));
        return;
    case Codec::Logical:
        *p = (v != 0) ? 'T' : 'F';
        return;
    // Dates, timestamps and memos cannot take a number and fall through to the throw.
    default:
        break;
    }
    throw TableError(QStringLiteral("В поле %1 таблицы %2 нельзя записать число").arg(defs[f].name, file()));
}

void RecordCodec::putWhole(int f, char* p, qint64 v) const {
    const FieldInfo& fi = info[size_t(f)];
    // Numeric and binary integer fields keep full 64-bit precision. Doubles, logicals and dates go
    // through putFloat(), so a logical gets T for nonzero and a date field throws.
    switch (fi.codec) {
    case Codec::Number:
        putNumber(f, p, v);
        return;
    case Codec::IntBE:
    case Codec::IntLE:
        if (!DbfTable::fieldFits(defs[f], v))
            tooWide(f, shown(v));
        if (fi.codec == Codec::IntBE)
            encodeIntBE(p, qint32(v));
        else
            storeLE32(p, quint32(qint32(v)));
        return;
    case Codec::Text:
        putText(f, p, QString::number(v));
        return;
    default:
        putFloat(f, p, static_cast<long double>(v));
    }
}

void RecordCodec::putBlank(int f, char* p) const {
    const FieldInfo& fi = info[size_t(f)];
    // Binary codecs blank to zero bytes and the rest to spaces, matching what null() treats as
    // blank.
    switch (fi.codec) {
    case Codec::IntBE:
    case Codec::DoubleBE:
    case Codec::Timestamp:
    case Codec::IntLE:
    case Codec::MemoBin:
        std::memset(p, 0, size_t(fi.width));
        break;
    default:
        std::memset(p, ' ', size_t(fi.width));
    }
}

void RecordCodec::putDate(int f, char* p, const QDate& d) const {
    const FieldInfo& fi = info[size_t(f)];
    // An invalid date blanks the field. A timestamp takes midnight, a text field the dd.MM.yyyy
    // form, and a date field eight yyyyMMdd digits, which hold only years 1 to 9999. Any other
    // codec rejects the date as too wide.
    if (!d.isValid()) {
        putBlank(f, p);
        return;
    }
    if (fi.codec == Codec::Timestamp) {
        encodeTimestamp(p, QDateTime(d, QTime(0, 0)));
        return;
    }
    if (fi.codec == Codec::Text) {
        putText(f, p, d.toString(QStringLiteral("dd.MM.yyyy")));
        return;
    }
    if (fi.codec != Codec::Date || d.year() < 1 || d.year() > 9999)
        tooWide(f, d.toString(QStringLiteral("dd.MM.yyyy")));
    const QByteArray s = d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    std::memcpy(p, s.constData(), 8);
}

namespace {
// Memo fields hold a block number of a memo file the layer does not write.
void refuseMemo(const RecordCodec& codec, int f) {
    const Codec c = codec.info[size_t(f)].codec;
    if (c == Codec::MemoText || c == Codec::MemoBin)
        throw TableError(
            QStringLiteral("Поле %1 таблицы %2 (memo) не записывается").arg(codec.defs[f].name, codec.file()));
}
} // namespace

void RecordCodec::putStringValue(int f, char* p, const QString& s) const {
    // Refuses memo fields, as putValue() does, before converting the text.
    refuseMemo(*this, f);
    putString(f, p, s);
}

void RecordCodec::putValue(int f, char* p, const QVariant& value) const {
    const FieldInfo& fi = info[size_t(f)];
    refuseMemo(*this, f);
    // A null value blanks the field, except a null QString, which goes to putString() and is
    // treated like empty text.
    if (value.isNull() && value.typeId() != QMetaType::QString) {
        putBlank(f, p);
        return;
    }
    // Integer types go through putWhole() so large values are not rounded through double; unsigned
    // 64-bit values above the qint64 maximum are rejected first.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        putWhole(f, p, value.toLongLong());
        return;
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        if (u > qulonglong(std::numeric_limits<qint64>::max()))
            tooWide(f, QString::number(u));
        putWhole(f, p, qint64(u));
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        putFloat(f, p, value.toDouble());
        return;
    case QMetaType::Bool:
        // A logical field stores T or F; any other field takes 1 or 0 as a number.
        if (fi.codec == Codec::Logical)
            *p = value.toBool() ? 'T' : 'F';
        else
            putWhole(f, p, value.toBool() ? 1 : 0);
        return;
    case QMetaType::QDate:
        putDate(f, p, value.toDate());
        return;
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // Only a timestamp keeps the time. Other fields take the date part, and an invalid
        // QDateTime blanks them through putDate().
        if (fi.codec == Codec::Timestamp && dt.isValid())
            encodeTimestamp(p, dt);
        else
            putDate(f, p, dt.date());
        return;
    }
    case QMetaType::QString:
        // The QString is read in place inside the variant, without conversion.
        putString(f, p, *static_cast<const QString*>(value.constData()));
        return;
    default:
        break;
    }
    // Any other type is converted to text and stored like a string.
    putString(f, p, value.toString());
}

void RecordCodec::putString(int f, char* p, const QString& s) const {
    const FieldInfo& fi = info[size_t(f)];
    switch (fi.codec) {
    case Codec::Text:
        putText(f, p, s);
        return;
    case Codec::Number:
    case Codec::IntBE:
    case Codec::IntLE:
    case Codec::DoubleBE: {
        // Numeric and binary fields parse the text as Latin-1. Texts over 100 characters are
        // refused without parsing, a blank text blanks the field, and anything else is stored
        // through putFloat().
        const QByteArray bytes = s.toLatin1();
        long double v;
        bool blank;
        if (s.size() > 100 || !decimal::parseField(bytes.constData(), bytes.constData() + bytes.size(), v, blank))
            notNumber(f, s);
        if (blank)
            putBlank(f, p);
        else
            putFloat(f, p, v);
        return;
    }
    case Codec::Logical: {
        // Case is ignored and surrounding blanks trimmed; empty text gives a blank flag.
        const QString t = s.trimmed().toUpper();
        if (t.isEmpty())
            *p = ' ';
        else if (t == u"T" || t == u"Y" || t == u"TRUE")
            *p = 'T';
        else if (t == u"F" || t == u"N" || t == u"FALSE")
            *p = 'F';
        else
            throw ConversionError(QStringLiteral("«%1» не является логическим значением (поле %2 таблицы %3)")
                                      .arg(s, defs[f].name, file()));
        return;
    }
    case Codec::Date:
    case Codec::Timestamp: {
        const QString t = s.trimmed();
        if (t.isEmpty()) {
            putBlank(f, p);
            return;
        }
        // dd.MM.yyyy is tried before yyyyMMdd; empty text blanks the field.
        QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
        if (!d.isValid())
            d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
        if (!d.isValid())
            throw ConversionError(
                QStringLiteral("«%1» не является датой (поле %2 таблицы %3)").arg(s, defs[f].name, file()));
        putDate(f, p, d);
        return;
    }
    default:
        break;
    }
}

// Starts a record as not deleted, with each field blank in its codec's form; append() then fills
// this, and copyValue() relies on it.
void RecordCodec::blankRecord(char* r) const {
    r[0] = ' ';
    for (size_t f = 0; f < info.size(); ++f)
        putBlank(int(f), r + info[f].offset);
}

void RecordCodec::copyValue(const RecordCodec& from, int of, const char* src, int f, char* dst) const {
    // The target codec chooses the conversion. Binary integer sources are read as whole numbers so
    // they copy exactly; other sources are read as long double.
    if (from.null(of, src))
        return; // the new record is blank already
    const Codec source = from.info[size_t(of)].codec;
    switch (info[size_t(f)].codec) {
    case Codec::Text:
        putText(f, dst, from.text(of, src));
        return;
    case Codec::Number:
    case Codec::IntBE:
    case Codec::IntLE:
    case Codec::DoubleBE:
        if (source == Codec::IntBE || source == Codec::IntLE || source == Codec::MemoBin)
            putWhole(f, dst, from.whole(of, src));
        else
            putFloat(f, dst, from.number(of, src));
        return;
    case Codec::Logical: {
        // A logical source copies its flag; any other source counts nonzero as true, so date
        // sources throw through number().
        const bool value = source == Codec::Logical ? (*src == 'T' || *src == 't' || *src == 'Y' || *src == 'y')
                                                    : from.number(of, src) != 0;
        *dst = value ? 'T' : 'F';
        return;
    }
    case Codec::Date:
    case Codec::Timestamp:
        // Date targets read the source with date(), so a source that is neither a date nor a
        // timestamp throws wrongKind().
        putDate(f, dst, from.date(of, src));
        return;
    case Codec::MemoText:
    case Codec::MemoBin:
        // Memo targets stay blank.
        return;
    }
}

} // namespace dbf
} // namespace torgal
