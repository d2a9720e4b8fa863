#pragma once
// The seller's password ([Options] Password of the program file), which guards the parameters
// and the journal viewer.
//
// The file holds a libsodium password hash ("$argon2id$..."), never the password itself. A value
// written by older versions of the program is the password in clear text; it is still accepted
// (compared exactly, letter case counts) and is replaced by its hash as soon as it has been
// accepted. An empty value means no password: only an empty entry passes.

#include <QString>

namespace torgal {

class Locations;

namespace password {

// True for a stored value in the old clear-text form: not empty and not a libsodium hash.
bool isLegacy(const QString& stored);

// The hash string of `clear` (Argon2id, interactive limits). Throws Error when hashing fails.
QString hash(const QString& clear);

// Whether `typed` is the password `stored` stands for.
bool verify(const QString& stored, const QString& typed);

// The stored value of the program file (empty when missing).
QString readStored(const Locations& locations);

// After a clear-text value has been accepted: writes the hash of `typed` (the accepted
// password) in its place, when the program file exists. Throws FileError when the write fails.
void upgrade(const Locations& locations, const QString& typed);

// A new password confirmed in the "Новый пароль..." box: the hash of `typed`, or an empty value
// (no password) for an empty text. It is returned and written to the program file when the file
// exists (a missing file is not created).
QString change(const Locations& locations, const QString& typed);

} // namespace password
} // namespace torgal
