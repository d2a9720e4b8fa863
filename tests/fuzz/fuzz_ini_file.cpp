// The INI reader and writer on any file: reads give a value or the default, a write reads back
// as written and leaves the other keys as they were.

#include "fuzz_support.h"

#include "data/errors.h"
#include "data/ini_file.h"

#include <QDate>

using namespace torgal;

namespace {

// Keys the seeds use; the fuzzer finds its way to them.
const std::pair<const char*, const char*> kKeys[] = {{"A", "B"}, {"A", "C"}, {"S", "K"}, {"Опции", "Ключ"}, {"", "K"}};

QStringList values(const IniFile& ini) {
    QStringList out;
    for (const auto& [s, k] : kKeys)
        out << (ini.hasKey(QString::fromUtf8(s), QString::fromUtf8(k)) ? QStringLiteral("+") : QStringLiteral("-")) +
                   ini.readString(QString::fromUtf8(s), QString::fromUtf8(k), QStringLiteral("<нет>"));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = fuzz::file(QStringLiteral("Torg.ini"));
    fuzz::writeFile(path, QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    IniFile ini(path);
    for (const auto& [s, k] : kKeys) {
        const QString sec = QString::fromUtf8(s), key = QString::fromUtf8(k);
        ini.readInteger(sec, key, 7);
        ini.readBool(sec, key, true);
        ini.readFloat(sec, key, 1.5L);
        ini.readDate(sec, key, QDate(2026, 1, 1));
        ini.readColor(sec, key, -1);
    }
    const QStringList before = values(ini);

    // One write: it reads back, and the keys of other names keep their values.
    try {
        ini.writeString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("новое 1"));
    } catch (const FileError& e) {
        fuzz::broken("a writable Torg.ini is written", e.text());
    }
    QStringList after = values(ini);
    if (after[0] != QStringLiteral("+новое 1"))
        fuzz::broken("a written key reads back", after[0]);
    for (int i = 1; i < after.size(); ++i)
        if (after[i] != before[i])
            fuzz::broken("a write leaves other keys alone", before.join(u'|') + u'\n' + after.join(u'|'));

    // Several writes at once give what the same writes one by one give.
    const QByteArray once = fuzz::readFile(path);
    IniFile::Batch batch = ini.batch();
    batch.writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("2"));
    batch.writeString(QStringLiteral("Опции"), QStringLiteral("Ключ"), QStringLiteral("3"));
    batch.commit();
    const QByteArray batched = fuzz::readFile(path);
    fuzz::writeFile(path, once);
    ini.writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("2"));
    ini.writeString(QStringLiteral("Опции"), QStringLiteral("Ключ"), QStringLiteral("3"));
    if (fuzz::readFile(path) != batched)
        fuzz::broken("a batch writes what single writes write");
    after = values(ini);
    if (after[2] != QStringLiteral("+2") || after[3] != QStringLiteral("+3"))
        fuzz::broken("written keys read back", after.join(u'|'));
    return 0;
}
