#pragma once
// A temporary program directory for one test: sets TORGAL_HOME (and HOME and the XDG folders the
// program writes to) for the test's lifetime and removes everything afterwards.

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace torgal::test {

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return QDir(dir_.path()).filePath(name); }

private:
    QTemporaryDir dir_;
    QByteArray oldHome_, oldConfig_, oldData_, oldUserHome_;
};

// Sets (or, given a null text, unsets) an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QString& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    QByteArray old_;
};

// Reads a whole file; empty when it cannot be read.
QByteArray readAll(const QString& path);
// Writes a whole file, creating its folder; fails the test when it cannot.
void writeAll(const QString& path, const QByteArray& bytes);

} // namespace torgal::test
