/*
 * Replaces files atomically on POSIX. New contents go to a hidden, randomly named temporary file
 * beside the target and are fsynced there. The temporary file is then renamed over the target, and
 * the folder is fsynced. FileReplacement writes in its constructor and renames in commit(); its
 * destructor unlinks a temporary file that was never committed. FileGroup, a thread-local stack of
 * per-folder groups, lets several replacements in one folder be undone. Before each rename it
 * keeps the old file as a hard link or a copy and lists it in a record file. Commit deletes that
 * record; a rollback, or completePendingCommit after a crash, puts the old files back.
 */
#include "data/atomic_file.h"

#include "data/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace torgal {
namespace {

QString nativePath(const QString& path) { return QDir::toNativeSeparators(path); }

QString noun(FileKind kind) {
    switch (kind) {
    case FileKind::Table:
        return QStringLiteral("таблицу");
    case FileKind::Index:
        return QStringLiteral("индекс");
    case FileKind::Other:
        break;
    }
    return QStringLiteral("файл");
}

// Files of kind Other raise FileError; tables and indexes raise TableError.
[[noreturn]] void raise(FileKind kind, const QString& text) {
    if (kind == FileKind::Other)
        throw FileError(text);
    throw TableError(text);
}

QString failure(FileKind kind, const QString& path, const QString& reason) {
    return QStringLiteral("Не удалось записать %1 %2: %3").arg(noun(kind), nativePath(path), reason);
}

bool writeAllTo(int fd, std::initializer_list<FilePart> parts) {
    // Empty parts are dropped; with no data left the loop never runs and the file stays empty.
    std::vector<iovec> iov;
    for (const FilePart& p : parts)
        if (p.size > 0)
            iov.push_back({const_cast<void*>(p.data), p.size});
    size_t first = 0;
    while (first < iov.size()) {
        // At most IOV_MAX buffers go to each call; calls interrupted by a signal are retried.
        const ssize_t n = ::writev(fd, iov.data() + first, int(std::min<size_t>(iov.size() - first, IOV_MAX)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A zero-byte result with data left would loop forever, so it fails as EIO.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        // E.g. parts of 10 and 5 bytes and a return of 12: the first part is used up with 2 left
        // over, so the second part moves 2 bytes on and has 3 bytes still to write.
        size_t left = size_t(n);
        while (first < iov.size() && left >= iov[first].iov_len)
            left -= iov[first++].iov_len;
        if (left > 0) {
            iov[first].iov_base = static_cast<char*>(iov[first].iov_base) + left;
            iov[first].iov_len -= left;
        }
    }
    return true;
}

// The file a path names, following a symbolic link so the link itself is kept.
QString realTarget(const QString& path) {
    const QFileInfo info(path);
    // A dangling link does not exist, so its path is returned and the link itself gets replaced.
    if (info.isSymLink() && info.exists())
        return info.canonicalFilePath();
    return path;
}

} // namespace

QString temporaryPathFor(const QString& target) {
    const QFileInfo info(target);
    return QDir(info.absolutePath())
        .filePath(QStringLiteral(".%1.%2.tmp")
                      .arg(info.fileName(), QString::number(QRandomGenerator::global()->generate(), 36)));
}

bool isReadOnlyFile(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // With no write bit at all, the file is read-only for every user.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return true; // marked read-only: holds for root as well
    // For any user but root, access() reports EACCES; root is left out because access() grants it
    // write permission anyway.
    return ::geteuid() != 0 && ::access(QFile::encodeName(path).constData(), W_OK) != 0 && errno == EACCES;
}

void refuseReadOnly(const QString& path, FileKind kind) {
    if (isReadOnlyFile(path))
        raise(kind, failure(kind, path, QStringLiteral("файл только для чтения")));
}

FileReplacement::FileReplacement(const QString& path, std::initializer_list<FilePart> parts, FileKind kind)
    : path_(path), kind_(kind) {
    const QString target = realTarget(path);
    refuseReadOnly(target, kind);
    const QFileInfo info(target);
    if (!QFileInfo(info.absolutePath()).isDir())
        raise(kind, failure(kind, path, QStringLiteral("папка %1 не существует").arg(nativePath(info.absolutePath()))));
    dir_ = QFile::encodeName(info.absolutePath());
    file_ = QFile::encodeName(target);

    struct stat old {};
    const bool hadOld = ::stat(file_.constData(), &old) == 0;
    int fd = -1;
    // Up to 100 random names are tried with O_EXCL. Only a name clash (EEXIST) retries; any other
    // open error throws at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp_ = QFile::encodeName(temporaryPathFor(target));
        fd = ::open(tmp_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            fail(errno);
    }
    if (fd < 0)
        fail(EEXIST);
    // Set only once this object has created the temporary file, so discard() unlinks nothing else.
    pending_ = true;
    if (hadOld) { // keep the file's owner and permissions (best effort for the owner)
        [[maybe_unused]] const int owned = ::fchown(fd, old.st_uid, old.st_gid);
        [[maybe_unused]] const int moded = ::fchmod(fd, old.st_mode & 07777);
    }
    // Contents are fsynced before the rename, so the target name never points at data that is not
    // yet on disk.
    if (!writeAllTo(fd, parts) || ::fsync(fd) != 0) {
        // errno is saved before close and unlink can overwrite it.
        const int err = errno;
        ::close(fd);
        discard();
        fail(err);
    }
    if (::close(fd) != 0) {
        const int err = errno;
        discard();
        fail(err);
    }
}

FileReplacement::~FileReplacement() { discard(); }

void FileReplacement::commit() {
    // The enclosing group for the folder keeps the old contents before the rename destroys them.
    if (FileGroup* group = FileGroup::holding(QFile::decodeName(file_)))
        group->keepOld(QFile::decodeName(file_));
    if (::rename(tmp_.constData(), file_.constData()) != 0) {
        const int err = errno;
        discard();
        fail(err);
    }
    // After the rename the temporary name no longer exists, so the destructor must not unlink it.
    pending_ = false;
}

void FileReplacement::syncFolder() const {
    const int dfd = ::open(dir_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The rename has already happened, so a folder sync failure is only logged.
    if (dfd < 0 || ::fsync(dfd) != 0)
        qWarning("Не удалось сбросить на диск папку %s: %s", dir_.constData(), qPrintable(systemErrorText(errno)));
    if (dfd >= 0)
        ::close(dfd);
}

void FileReplacement::fail(int err) const { raise(kind_, failure(kind_, path_, systemErrorText(err))); }

void FileReplacement::discard() {
    if (pending_)
        ::unlink(tmp_.constData());
    pending_ = false;
}

void replaceFile(const QString& path, std::initializer_list<FilePart> parts, FileKind kind) {
    FileReplacement r(path, parts, kind);
    r.commit();
    r.syncFolder();
}

void replaceFile(const QString& path, const QByteArray& contents, FileKind kind) {
    replaceFile(path, {FilePart{contents.constData(), size_t(contents.size())}}, kind);
}

// Writes the table and its index so that a failure never leaves an index that does not match the
// table.
void replaceTableAndIndex(const QString& tablePath, std::initializer_list<FilePart> tableParts,
                          const QString& indexPath, const QByteArray& index) {
    // Checked before any temporary file is made, to pick the commit order below.
    const bool indexExists = QFileInfo::exists(indexPath);
    // A read-only table is refused before the index's temporary file is written.
    refuseReadOnly(realTarget(tablePath), FileKind::Table);
    FileReplacement newIndex(indexPath, {FilePart{index.constData(), size_t(index.size())}}, FileKind::Index);
    FileReplacement newTable(tablePath, tableParts, FileKind::Table);
    // With an existing index the table is renamed first and the index second; with none, the new
    // index goes first and the table second.
    FileReplacement& first = indexExists ? newTable : newIndex;
    FileReplacement& second = indexExists ? newIndex : newTable;
    first.commit();
    try {
        second.commit();
    } catch (...) {
        // Whichever rename failed, the index at indexPath is removed rather than left out of step
        // with the table; a failed removal is only logged.
        if (!QFile::remove(indexPath) && QFileInfo::exists(indexPath))
            qWarning("Не удалось удалить устаревший индекс %s", qPrintable(nativePath(indexPath)));
        newTable.syncFolder();
        throw;
    }
    newTable.syncFolder();
}

// ---------------------------------------------------------------------------------------------
// Groups

namespace {
// Head of this thread's stack of open groups; each group links to the one opened before it.
thread_local FileGroup* innermost = nullptr;

// Folders are compared in canonical form, so different spellings of one folder match the same
// group.
QString folderOf(const QString& path) {
    const QFileInfo info(realTarget(path));
    const QString canonical = QFileInfo(info.absolutePath()).canonicalFilePath();
    return canonical.isEmpty() ? info.absolutePath() : canonical;
}

QString canonicalDir(const QString& dir) {
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(dir).absoluteFilePath() : canonical;
}

// A plain name of a file in the folder: no separator, not "." or "..".
bool plainName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(QChar(0)) && name != u"." && name != u"..";
}
} // namespace

bool syncFolder(const QString& dir) {
    const QByteArray d = QFile::encodeName(dir);
    const int dfd = ::open(d.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool ok = dfd >= 0 && ::fsync(dfd) == 0;
    const int err = errno;
    if (dfd >= 0)
        ::close(dfd);
    errno = err; // the caller's message names the reason
    return ok;
}

void forgetCachedContents(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// Pushes this group on the thread's stack; groups must be destroyed in reverse order of creation.
FileGroup::FileGroup(const QString& dir) : dir_(canonicalDir(dir)), outer_(innermost) { innermost = this; }

FileGroup::~FileGroup() {
    innermost = outer_;
    // A group destroyed without commit() restores what it kept.
    if (!done_)
        rollBack();
}

FileGroup* FileGroup::holding(const QString& target) {
    if (!innermost)
        return nullptr;
    const QString folder = folderOf(target);
    // Searches innermost first, so the nearest group for that folder wins.
    for (FileGroup* g = innermost; g; g = g->outer_)
        if (g->dir_ == folder)
            return g;
    return nullptr;
}

void FileGroup::keepOld(const QString& target) {
    const QString name = QFileInfo(target).fileName();
    // Only the first keep of a name counts, so a file replaced twice in a group gets back its
    // contents from before the group.
    for (const Kept& k : kept_)
        if (k.target == name)
            return;
    Kept k{QString(), name};
    const QByteArray from = QFile::encodeName(QDir(dir_).filePath(name));
    struct stat st {};
    // A missing target leaves backup empty, which tells recovery to delete the new file instead of
    // restoring one.
    if (::lstat(from.constData(), &st) == 0) {
        const QString backup = temporaryPathFor(QDir(dir_).filePath(name));
        const QByteArray to = QFile::encodeName(backup);
        // The hard link keeps the old inode alive after the rename replaces the name.
        if (::link(from.constData(), to.constData()) != 0) {
            // No hard links here (a FAT stick): a copy, synced.
            QFile::remove(backup);
            if (!QFile::copy(QFile::decodeName(from), backup))
                throw FileError(QStringLiteral("Не удалось сохранить прежний файл %1").arg(nativePath(target)));
            const int fd = ::open(to.constData(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                ::fsync(fd);
                ::close(fd);
            }
        }
        k.backup = QFileInfo(backup).fileName();
    }
    kept_.append(k);
    // If the record cannot be written, the backup and its entry are undone and the error
    // propagates, so commit() throws before the rename.
    try {
        writeRecord();
    } catch (...) {
        if (!k.backup.isEmpty())
            QFile::remove(QDir(dir_).filePath(k.backup));
        kept_.removeLast();
        throw;
    }
}

void FileGroup::writeRecord() {
    // One header line, then one line per kept file: backup name, a tab, target name; an empty
    // backup means the target was new.
    QByteArray record = "torgal-group 1\n";
    for (const Kept& k : kept_)
        record += k.backup.toUtf8() + '\t' + k.target.toUtf8() + '\n';
    // The record itself is replaced at once, outside the group.
    FileGroup* const self = innermost;
    // Clearing the stack keeps the record's own replaceFile from registering with this group and
    // calling keepOld again.
    innermost = nullptr;
    try {
        replaceFile(QDir(dir_).filePath(kRecordName), record, FileKind::Other);
    } catch (...) {
        innermost = self;
        throw;
    }
    innermost = self;
}

void FileGroup::commit() {
    // If removing the record fails, done_ is reset so the destructor still rolls back.
    done_ = true;
    if (kept_.isEmpty())
        return;
    const QString recordPath = QDir(dir_).filePath(kRecordName);
    // Removing the record is the commit point: once it is gone, recovery no longer restores
    // anything.
    if (!QFile::remove(recordPath) && QFileInfo::exists(recordPath)) {
        done_ = false;
        throw FileError(QStringLiteral("Не удалось удалить файл %1").arg(nativePath(recordPath)));
    }
    // The record's deletion is made durable before the backups it refers to are deleted.
    syncFolder(dir_);
    for (const Kept& k : kept_)
        if (!k.backup.isEmpty())
            QFile::remove(QDir(dir_).filePath(k.backup));
    kept_.clear();
}

void FileGroup::rollBack() noexcept {
    // noexcept: restore errors are only logged here.
    done_ = true;
    if (kept_.isEmpty())
        return;
    try {
        completePendingCommit(dir_);
    } catch (const Error& e) {
        qWarning("%s", qPrintable(e.text()));
    }
    kept_.clear();
}

// Returns false when no record exists; true once a record was handled, including a corrupted one
// that is simply deleted.
bool completePendingCommit(const QString& dir) {
    const QString recordPath = QDir(dir).filePath(FileGroup::kRecordName);
    QFile file(recordPath);
    if (!file.exists())
        return false;
    QByteArray text;
    if (file.open(QIODevice::ReadOnly))
        text = file.read(1 << 20);
    file.close();
    QList<std::pair<QString, QString>> kept;
    QList<QByteArray> lines = text.split('\n');
    // A record without the header or without a final newline, such as one cut short, is not
    // trusted.
    bool ours = !lines.isEmpty() && lines.takeFirst() == "torgal-group 1" && text.endsWith('\n');
    for (const QByteArray& line : lines) {
        // Once a line fails the check, the remaining lines are skipped.
        if (!ours || line.isEmpty())
            continue;
        const QList<QByteArray> names = line.split('\t');
        const QString backup = names.size() == 2 ? QString::fromUtf8(names[0]) : QString();
        const QString target = names.size() == 2 ? QString::fromUtf8(names[1]) : QString();
        // Only our own temporary names beside their targets: ".<target>.<random>.tmp".
        ours = names.size() == 2 && plainName(target) &&
               (backup.isEmpty() ||
                (plainName(backup) && backup.startsWith(u'.' + target + u'.') && backup.endsWith(u".tmp")));
        kept.append({backup, target});
    }
    // A corrupted record restores nothing; it is only logged and deleted.
    if (!ours) {
        qWarning("Запись о незавершённой записи таблиц %s повреждена и удаляется", qPrintable(nativePath(recordPath)));
    } else {
        const QDir folder(dir);
        // Latest first, so a target kept twice ends with its oldest contents.
        for (auto it = kept.crbegin(); it != kept.crend(); ++it) {
            const QByteArray target = QFile::encodeName(folder.filePath(it->second));
            // An empty backup means the target was created by the group, so it is deleted; a
            // target already gone is fine.
            if (it->first.isEmpty()) {
                if (::unlink(target.constData()) != 0 && errno != ENOENT)
                    throw FileError(QStringLiteral("Не удалось удалить незавершённый файл %1: %2")
                                        .arg(nativePath(folder.filePath(it->second)), systemErrorText(errno)));
                continue;
            }
            const QByteArray backup = QFile::encodeName(folder.filePath(it->first));
            if (::access(backup.constData(), F_OK) != 0)
                continue; // put back before a kill during an earlier recovery
            // The rename restores the target atomically and uses up the backup, so running
            // recovery again skips it.
            if (::rename(backup.constData(), target.constData()) != 0)
                throw FileError(QStringLiteral("Не удалось вернуть прежний файл %1: %2")
                                    .arg(nativePath(folder.filePath(it->second)), systemErrorText(errno)));
        }
        syncFolder(dir);
    }
    // The record goes only after every restore succeeded; a throw above leaves it in place for
    // another recovery.
    if (!QFile::remove(recordPath) && QFileInfo::exists(recordPath))
        throw FileError(QStringLiteral("Не удалось удалить файл %1").arg(nativePath(recordPath)));
    syncFolder(dir);
    return true;
}

} // namespace torgal
