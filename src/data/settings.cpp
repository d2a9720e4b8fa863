/*
 * Implements typed access to settings keys by passing each key's section and name to the matching
 * IniFile read or IniWriter write. Each short read form hands the key's own default to the long
 * form, so parsing stays in the INI layer alone. Date keys store no default and take the caller's
 * today. fileFor picks the program or base file by the key's scope.
 */
#include "data/settings.h"

#include "data/locations.h"

namespace torgal::settings {

IniFile fileFor(const Locations& locations, IniScope scope) {
    // Each call builds a new IniFile on the chosen path, and the choice depends on the scope
    // alone.
    return IniFile(scope == IniScope::Program ? locations.programIni() : locations.baseIni());
}

bool read(const IniFile& ini, const BoolKey& key) { return read(ini, key, key.def); }
bool read(const IniFile& ini, const BoolKey& key, bool def) {
    return ini.readBool(key.name.section(), key.name.key(), def);
}

int read(const IniFile& ini, const IntKey& key) { return read(ini, key, key.def); }
int read(const IniFile& ini, const IntKey& key, int def) {
    return ini.readInteger(key.name.section(), key.name.key(), def);
}

long double read(const IniFile& ini, const FloatKey& key) { return read(ini, key, key.def); }
long double read(const IniFile& ini, const FloatKey& key, long double def) {
    return ini.readFloat(key.name.section(), key.name.key(), def);
}

// The UTF-8 default is decoded here, so a Cyrillic default such as the one for Printer/Day comes
// back intact.
QString read(const IniFile& ini, const TextKey& key) { return read(ini, key, QString::fromUtf8(key.def)); }
QString read(const IniFile& ini, const TextKey& key, const QString& def) {
    return ini.readString(key.name.section(), key.name.key(), def);
}

qint32 read(const IniFile& ini, const ColorKey& key) { return read(ini, key, key.def); }
qint32 read(const IniFile& ini, const ColorKey& key, qint32 def) {
    return ini.readColor(key.name.section(), key.name.key(), def);
}

QDate read(const IniFile& ini, const DateKey& key, const QDate& today) {
    return ini.readDate(key.name.section(), key.name.key(), today);
}

QString readText(const IniFile& ini, const KeyName& key, const QString& def) {
    return ini.readString(key.section(), key.key(), def);
}

// Reports only whether the key is present, whatever its text; the read functions fall back to
// defaults for a missing key.
bool has(const IniFile& ini, const KeyName& key) { return ini.hasKey(key.section(), key.key()); }

void write(IniWriter& ini, const BoolKey& key, bool value) { ini.writeBool(key.name.section(), key.name.key(), value); }
// The value is taken as qint64 although IntKey reads return int.
void write(IniWriter& ini, const IntKey& key, qint64 value) {
    ini.writeInteger(key.name.section(), key.name.key(), value);
}
void write(IniWriter& ini, const FloatKey& key, long double value) {
    ini.writeFloat(key.name.section(), key.name.key(), value);
}
void write(IniWriter& ini, const TextKey& key, const QString& value) {
    ini.writeString(key.name.section(), key.name.key(), value);
}
void write(IniWriter& ini, const ColorKey& key, qint32 value) {
    ini.writeColor(key.name.section(), key.name.key(), value);
}
void write(IniWriter& ini, const DateKey& key, const QDate& value) {
    ini.writeDate(key.name.section(), key.name.key(), value);
}

} // namespace torgal::settings
