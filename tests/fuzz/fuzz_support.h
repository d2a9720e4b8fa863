#pragma once
// What the harnesses share: one working folder per fuzzing process, files written from the
// input, and the stop for a broken rule (a crash the fuzzer keeps as its finding).

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace torgal::fuzz {

// A private folder, made at the first call and removed when the process ends.
const QString& workDir();
// The file `name` of the working folder.
QString file(const QString& name);
void writeFile(const QString& path, QByteArrayView bytes);
void removeFile(const QString& path);
QByteArray readFile(const QString& path);

// The input cut at every kSeparator, at most `parts` pieces (the last one keeps the rest).
inline constexpr char kSeparator[] = "\n=====\n";
QList<QByteArray> split(const uint8_t* data, size_t size, int parts);

// Stops the process when a rule the harness checks is broken.
[[noreturn]] void broken(const char* rule, const QString& detail = {});

} // namespace torgal::fuzz
