/*
 * TempHome points TORGAL_HOME, the XDG config and data folders and HOME at subfolders of a
 * temporary directory, and restores the earlier values when destroyed. ScopedEnv does the same for
 * one variable. readAll and writeAll are file helpers for tests.
 */
#include "support/temp_home.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace torgal::test {

TempHome::TempHome()
    : oldHome_(qgetenv("TORGAL_HOME")), oldConfig_(qgetenv("XDG_CONFIG_HOME")), oldData_(qgetenv("XDG_DATA_HOME")),
      oldUserHome_(qgetenv("HOME")) {
    EXPECT_TRUE(dir_.isValid());
    QDir(dir_.path()).mkpath("xdg-config");
    QDir(dir_.path()).mkpath("xdg-data");
    qputenv("TORGAL_HOME", dir_.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", file("xdg-config").toUtf8());
    qputenv("XDG_DATA_HOME", file("xdg-data").toUtf8());
    // The user's own folders too: the file dialogs start in (and make) the documents folder.
    QDir(dir_.path()).mkpath("user-home");
    qputenv("HOME", file("user-home").toUtf8());
}

TempHome::~TempHome() {
    // qgetenv gives a null array for an unset variable, so an unset variable is unset again rather
    // than set to empty.
    auto restore = [](const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("TORGAL_HOME", oldHome_);
    restore("XDG_CONFIG_HOME", oldConfig_);
    restore("XDG_DATA_HOME", oldData_);
    restore("HOME", oldUserHome_);
}

ScopedEnv::ScopedEnv(const char* name, const QString& value) : name_(name), old_(qgetenv(name)) {
    // A null value unsets the variable; an empty non-null one sets it to empty.
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value.toUtf8());
}

ScopedEnv::~ScopedEnv() {
    if (old_.isNull())
        qunsetenv(name_);
    else
        qputenv(name_, old_);
}

// A missing or unreadable file reads as an empty array.
QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed ASSERT here returns only from writeAll, not from the calling test, which goes on
    // running.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace torgal::test
