#pragma once
// Windows-1251 ("Windows Cyrillic"): the code page of every text the program keeps in files.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace torgal::cp1251 {

// Decodes Windows-1251 bytes. Every byte maps to one character (0x98, unassigned in the code
// page, maps to U+0098 so that any byte string survives a round trip).
QString decode(QByteArrayView bytes);

// Encodes to Windows-1251. Characters outside the code page become '?'.
QByteArray encode(QStringView text);
// The same into `out`, which has room for text.size() bytes.
void encodeTo(QStringView text, char* out);

// Encodes one character; returns '?' for characters outside the code page.
char encodeChar(QChar c);

// True when every character of `text` is in the code page, i.e. encode() keeps it as it is.
bool encodable(QStringView text);

} // namespace torgal::cp1251
