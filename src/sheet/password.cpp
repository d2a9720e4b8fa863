/*
 * Hashes, checks and stores the seller's password with libsodium and the program file's settings.
 * verify compares any value that does not start with the hash prefix as plain text, and hands the
 * rest to crypto_pwhash_str_verify. hash and change produce the stored form, and store writes it
 * only when the program file already exists. Every path that calls libsodium first runs
 * initSodium.
 */
#include "sheet/password.h"

#include "data/errors.h"
#include "data/locations.h"
#include "data/settings.h"

#include <sodium.h>

#include <algorithm>

namespace torgal::password {

namespace {

const QString kHashPrefix = QStringLiteral("$argon2");

void initSodium() {
    // Idempotent; -1 only when the library cannot work at all.
    if (sodium_init() < 0)
        throw Error(QStringLiteral("Библиотека шифрования libsodium не может быть запущена"));
}

void store(const Locations& locations, const QString& value) {
    IniFile ini = settings::fileFor(locations, settings::options::Password);
    if (ini.exists())
        settings::write(ini, settings::options::Password, value);
}

} // namespace

// An empty value is not legacy: it means no password, so there is nothing to upgrade.
bool isLegacy(const QString& stored) { return !stored.isEmpty() && !stored.startsWith(kHashPrefix); }

QString hash(const QString& clear) {
    initSodium();
    const QByteArray bytes = clear.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw Error(QStringLiteral("Недостаточно памяти для шифрования пароля"));
    return QString::fromLatin1(out);
}

bool verify(const QString& stored, const QString& typed) {
    // Both the empty value and old clear text are compared letter for letter, so an empty stored
    // value lets only an empty entry through.
    if (!stored.startsWith(kHashPrefix))
        return typed == stored; // no password (empty), or a clear text of older versions
    initSodium();
    const QByteArray str = stored.toLatin1();
    // libsodium reads the hash as a NUL-terminated string inside a crypto_pwhash_STRBYTES buffer.
    // A stored value of that length or more leaves no room for the terminator, so it is refused
    // rather than cut short.
    if (str.size() >= qsizetype(crypto_pwhash_STRBYTES))
        return false;
    // The buffer is zero-filled, so the copied bytes are always followed by a terminator.
    char buf[crypto_pwhash_STRBYTES] = {};
    std::copy(str.begin(), str.end(), buf);
    const QByteArray bytes = typed.toUtf8();
    return crypto_pwhash_str_verify(buf, bytes.constData(), static_cast<unsigned long long>(bytes.size())) == 0;
}

QString readStored(const Locations& locations) {
    const IniFile ini = settings::fileFor(locations, settings::options::Password);
    return settings::read(ini, settings::options::Password);
}

void upgrade(const Locations& locations, const QString& typed) { store(locations, hash(typed)); }

QString change(const Locations& locations, const QString& typed) {
    // Empty is "no password": there is nothing to hide. Anything else is kept only as its hash.
    const QString stored = typed.isEmpty() ? QString() : hash(typed);
    store(locations, stored);
    return stored;
}

} // namespace torgal::password
