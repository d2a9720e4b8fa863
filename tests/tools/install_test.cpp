// The program as `cmake --install` lays it out under a prefix, and the installed program started
// from that prefix (which it must never write to) on a fresh home.
#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "support/temp_home.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSize>
#include <QThread>
#include <gtest/gtest.h>

#include <map>

using namespace torgal;

namespace {

// Every file under `dir` with its size and time of change.
std::map<QString, QString> tree(const QString& dir) {
    std::map<QString, QString> files;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        files[info.filePath()] = QString::number(info.size()) + " " + info.lastModified().toString(Qt::ISODateWithMs);
    }
    return files;
}

void setWritable(const QString& dir, bool writable) {
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList paths{dir};
    while (it.hasNext())
        paths << it.next();
    for (const QString& p : paths) {
        QFile::Permissions perms = QFileInfo(p).permissions();
        if (writable)
            perms |= QFile::WriteOwner;
        else
            perms &= ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther);
        QFile::setPermissions(p, perms);
    }
}

// Width and height from a PNG file's header.
QSize pngSize(const QString& path) {
    const QByteArray b = test::readAll(path);
    if (b.size() < 24 || !b.startsWith("\x89PNG"))
        return {};
    auto be32 = [&](int at) {
        return int((uchar(b[at]) << 24) | (uchar(b[at + 1]) << 16) | (uchar(b[at + 2]) << 8) | uchar(b[at + 3]));
    };
    return {be32(16), be32(20)};
}

} // namespace

TEST(Install, LaysOutTheProgramAndRunsFromAReadOnlyPrefix) {
    test::TempHome home;
    const QString prefix = home.file("prefix");
    QProcess install;
    install.start(TORGAL_CMAKE_COMMAND, {"--install", TORGAL_BINARY_DIR, "--prefix", prefix});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    for (const char* program : {"bin/torgal", "bin/torgal-base"}) {
        const QFileInfo info(prefix + "/" + program);
        EXPECT_TRUE(info.isFile() && info.isExecutable()) << program;
    }
    const QByteArray entry = test::readAll(prefix + "/share/applications/torgal.desktop");
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nName=Торгаль 1.5\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nExec=" + prefix.toUtf8() + "/bin/torgal\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nIcon=torgal\n")) << entry.toStdString();
    for (const int size : {16, 32, 48, 64, 128, 256})
        EXPECT_EQ(pngSize(QString("%1/share/icons/hicolor/%2x%2/apps/torgal.png").arg(prefix).arg(size)),
                  QSize(size, size))
            << size;
    for (const char* page : {"index.html", "sheet.html", "bases.html"})
        EXPECT_TRUE(QFileInfo::exists(prefix + "/share/doc/torgal/help/" + page)) << page;

    // The installed program, started as the menu starts it: no TORGAL_HOME, a fresh home.
    setWritable(prefix, false);
    const auto before = tree(prefix);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("TORGAL_HOME");
    env.insert("HOME", home.file("user"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(prefix + "/bin");
    program.start(prefix + "/bin/torgal", {});
    ASSERT_TRUE(program.waitForStarted());
    // It prepares the program directory, records it, writes its menu entry and waits in the
    // chooser. The first-run mark comes before the menu entry, so wait for both.
    const QString dir = home.file("xdg-data/torgal");
    const QString registry = home.file("xdg-config/torgal/registry.ini");
    const QString menuEntry = home.file("xdg-data/applications/torgal.desktop");
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000 && program.state() == QProcess::Running &&
           !(test::readAll(registry).contains("Run=1") && test::readAll(menuEntry).contains("\nExec=")))
        QThread::msleep(50);
    EXPECT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
    program.kill();
    program.waitForFinished();
    setWritable(prefix, true);

    EXPECT_TRUE(test::readAll(registry).contains("AppPath=" + dir.toUtf8() + "/"))
        << test::readAll(registry).toStdString();
    DbfTable list;
    list.open(dir, tables::kBaseList);
    EXPECT_EQ(list.recordCount(), 2);
    list.close();
    EXPECT_TRUE(DbfTable::exists(dir + "/demo", tables::kSheet));
    EXPECT_TRUE(test::readAll(menuEntry).contains("\nExec=" + prefix.toUtf8() + "/bin/torgal\n"));
    EXPECT_EQ(tree(prefix), before) << "the program wrote into its prefix";
}
