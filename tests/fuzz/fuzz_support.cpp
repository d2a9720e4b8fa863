/*
 * Gives the harnesses one temporary folder per process, reads and writes files in it, cuts an
 * input into parts at kSeparator, and stops the process on a broken rule. Making the folder or
 * writing a file either succeeds or aborts, so a harness never goes on against a file that is not
 * there. Reading fails softly: it returns an empty array.
 */
#include "fuzz_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace torgal::fuzz {

const QString& workDir() {
    // Both statics are built on the first call only, and QTemporaryDir deletes the folder when the
    // process exits; every later call just rechecks validity and returns the cached path.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/torgal-fuzz-XXXXXX"));
    static const QString path = dir.path();
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a working folder\n");
        std::abort();
    }
    return path;
}

QString file(const QString& name) { return QDir(workDir()).filePath(name); }

void writeFile(const QString& path, QByteArrayView bytes) {
    QFile f(path);
    // A short write counts as failure too: all of the bytes must land, or the process aborts.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes.data(), bytes.size()) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

void removeFile(const QString& path) { QFile::remove(path); }

QByteArray readFile(const QString& path) {
    QFile f(path);
    // A missing or unreadable file reads as an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes at most parts-1 cuts, and the last piece keeps everything after the last cut, separators
// included. With parts 3, "a", separator, "b" gives ["a", "b"]. An input with no separator gives a
// single piece.
QList<QByteArray> split(const uint8_t* data, size_t size, int parts) {
    const QByteArray all(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray sep(kSeparator);
    QList<QByteArray> out;
    qsizetype from = 0;
    while (out.size() < parts - 1) {
        const qsizetype at = all.indexOf(sep, from);
        if (at < 0)
            break;
        out << all.mid(from, at - from);
        from = at + sep.size();
    }
    // Appended even when nothing was cut, so the result always has at least one piece, even for
    // empty input.
    out << all.mid(from);
    return out;
}

void broken(const char* rule, const QString& detail) {
    // Aborts so the fuzzer records the input as a crash, with the rule and its detail on stderr.
    std::fprintf(stderr, "Нарушено: %s\n%s\n", rule, qPrintable(detail));
    std::abort();
}

} // namespace torgal::fuzz
