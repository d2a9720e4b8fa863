/*
 * Maps registry-style reads and writes onto an INI file: each key path becomes a section name and
 * each value name a key. Reads go straight to the file, and DWORDs are parsed from text and
 * range-checked. Each write first makes sure the file's folder exists and then writes through the
 * INI file.
 */
#include "data/registry_store.h"

#include "data/errors.h"
#include "data/formats.h"

#include <QDir>
#include <QFileInfo>

namespace torgal {
namespace {

// "\Software\Torgal\" and "Software\Torgal" are the same key.
QString section(const QString& keyPath) {
    // Only backslashes at the two ends are dropped and inner ones stay, so "\Software\Torgal\"
    // becomes "Software\Torgal".
    qsizetype b = 0, e = keyPath.size();
    while (b < e && keyPath[b] == u'\\')
        ++b;
    while (e > b && keyPath[e - 1] == u'\\')
        --e;
    return keyPath.sliced(b, e - b);
}

} // namespace

QString RegistryStore::defaultPath() {
    // Only an absolute XDG_CONFIG_HOME counts, as the XDG base directory rules say.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value such as "cfg" is ignored, and ~/.config is used in its place.
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/torgal/registry.ini");
}

RegistryStore::RegistryStore(QString path) : ini_(std::move(path)) {}

bool RegistryStore::hasValue(const QString& keyPath, const QString& name) const {
    return ini_.hasKey(section(keyPath), name);
}

QString RegistryStore::readString(const QString& keyPath, const QString& name, const QString& defaultValue) const {
    return ini_.readString(section(keyPath), name, defaultValue);
}

quint32 RegistryStore::readDword(const QString& keyPath, const QString& name, quint32 defaultValue) const {
    qint64 v = 0;
    // Text that is not a whole number, is negative or is above 4294967295 (for example
    // "4294967296") gives the default.
    if (!fmt::tryToInteger(ini_.readString(section(keyPath), name), v) || v < 0 || v > 0xFFFFFFFFLL)
        return defaultValue;
    return static_cast<quint32>(v);
}

void RegistryStore::writeString(const QString& keyPath, const QString& name, const QString& value) {
    makeFolder();
    ini_.writeString(section(keyPath), name, value);
}

void RegistryStore::writeDword(const QString& keyPath, const QString& name, quint32 value) {
    makeFolder();
    ini_.writeInteger(section(keyPath), name, value);
}

void RegistryStore::makeFolder() const {
    // The folder is created on every write, so a write works even when the file's directory has
    // been removed since the last one.
    const QString dir = QFileInfo(ini_.path()).absolutePath();
    if (!QDir().mkpath(dir))
        throw FileError(QStringLiteral("Не удалось создать папку '%1'").arg(QDir::toNativeSeparators(dir)));
}

} // namespace torgal
