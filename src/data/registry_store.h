#pragma once
// The program's small key store in place of the system registry: string and DWORD values under
// registry-style key paths ("Software\Torgal"), kept in $XDG_CONFIG_HOME/torgal/registry.ini
// (~/.config/torgal/registry.ini when XDG_CONFIG_HOME is unset). Each key path is a section of
// that INI file and each value a line; key paths and value names are matched without regard to
// case and leading or trailing backslashes, as in the registry. Values are stored as text, a
// DWORD in decimal, so a value written as one type reads back as the other when it can.

#include "data/ini_file.h"

#include <QString>

namespace torgal {

namespace registry {
// The program's key and its two values.
inline const QString kProgramKey = QStringLiteral("\\Software\\Torgal");
// The program directory, with a trailing "/".
inline const QString kAppPath = QStringLiteral("AppPath");
// DWORD 1, present once the first-run set-up has been done.
inline const QString kRun = QStringLiteral("Run");
} // namespace registry

class RegistryStore {
public:
    // The store's file for the current environment (evaluated at every call).
    static QString defaultPath();

    explicit RegistryStore(QString path = defaultPath());
    const QString& path() const { return ini_.path(); }

    bool hasValue(const QString& keyPath, const QString& name) const;
    QString readString(const QString& keyPath, const QString& name, const QString& defaultValue = {}) const;
    // A missing value or one that is not a whole number from 0 to 4294967295 gives the default.
    quint32 readDword(const QString& keyPath, const QString& name, quint32 defaultValue = 0) const;

    // Writes create the store's folder and file when missing. Throw FileError.
    void writeString(const QString& keyPath, const QString& name, const QString& value);
    void writeDword(const QString& keyPath, const QString& name, quint32 value);

private:
    void makeFolder() const;
    IniFile ini_;
};

} // namespace torgal
