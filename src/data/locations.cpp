/*
 * Works out where the program and information-base folders are and finds files in them whatever
 * their case. `baseName_` is the shared switch: while it is empty, `baseDir_` follows
 * `programDir_`. `setBase` pins `baseDir_` to the chosen folder, and `clearBase` ties it back to
 * the program directory.
 */
#include "data/locations.h"

#include "data/registry_store.h"

#include <QDir>
#include <QFileInfo>

namespace torgal {

QString Locations::defaultProgramDir() {
    const QString home = qEnvironmentVariable("TORGAL_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(QDir(home).absolutePath());
    const RegistryStore registry;
    const QString stored = registry.readString(registry::kProgramKey, registry::kAppPath);
    // A stored path counts only when it is absolute and names an existing directory; otherwise the
    // XDG default is used.
    if (!stored.isEmpty() && QDir::isAbsolutePath(stored) && QFileInfo(stored).isDir())
        return QDir::cleanPath(stored);
    // Only an absolute XDG_DATA_HOME counts, as the XDG base directory rules say.
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || QDir::isRelativePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(data + QStringLiteral("/torgal"));
}

Locations::Locations(QString programDir) { setProgramDir(programDir); }

void Locations::setProgramDir(const QString& dir) {
    // Tested before `programDir_` changes: a base with no name keeps moving with the program
    // directory, while a chosen base stays put.
    const bool baseFollows = baseName_.isEmpty();
    programDir_ = QDir::cleanPath(QDir(dir).absolutePath());
    if (baseFollows)
        baseDir_ = programDir_;
}

void Locations::setBase(const QString& name, const QString& dir) {
    baseName_ = name;
    baseDir_ = QDir::cleanPath(QDir(dir).absolutePath());
}

void Locations::clearBase() {
    baseName_.clear();
    baseDir_ = programDir_;
}

QString Locations::programIni() const { return findFileNoCase(programDir_, QStringLiteral("Torg.ini")); }

QString Locations::baseIni() const { return findFileNoCase(baseDir_, QStringLiteral("Torg.ini")); }

QString Locations::programFile(const QString& name) const { return findFileNoCase(programDir_, name); }

QString Locations::baseFile(const QString& name) const { return findFileNoCase(baseDir_, name); }

QString findFileNoCase(const QString& dir, const QString& name) {
    const QDir d(dir);
    const QString exact = d.filePath(name);
    // The exact name is tried first, so the folder is listed only when that name is missing.
    if (QFileInfo::exists(exact))
        return exact;
    // The listing is unsorted, so if several names differ only in case, whichever comes first is
    // returned.
    const QStringList entries = d.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return d.filePath(e);
    // Returned even when missing, so a caller can create the file under the given name.
    return exact;
}

} // namespace torgal
