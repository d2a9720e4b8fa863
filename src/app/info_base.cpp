#include "app/info_base.h"

#include "data/atomic_file.h"

#include "data/base_tables.h"
#include "data/errors.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSysInfo>

#include <cerrno>

#include <signal.h>

namespace torgal {

namespace {

const QString kBaseField = QStringLiteral("Base");
const QString kAliasField = QStringLiteral("Alias");

QString cleanDir(const QString& dir) { return QDir::cleanPath(dir); }

bool sameDir(const QString& a, const QString& b) { return cleanDir(a) == cleanDir(b); }

// Positions the open list on the first record named `name`; false when there is none.
bool seek(DbfTable& list, const QString& name) {
    for (list.first(); !list.eof(); list.next())
        if (list.asString(kBaseField) == name)
            return true;
    return false;
}

// The name of a running process's program: the file /proc/<pid>/exe points to, or, when that
// cannot be read (a process of another user), the first 15 letters kept in /proc/<pid>/comm.
QString processName(qint64 pid, bool* shortened) {
    *shortened = false;
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (!exe.isEmpty())
        return QFileInfo(exe).fileName();
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    *shortened = true;
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

// Whether the lock file names a copy of this program that still runs. A file that cannot be read
// (empty, cut short, garbage, no right to read) names none; neither does a process that is gone
// or runs another program. A lock of another computer is taken for live: its processes cannot
// be seen from here. So is a live process whose program cannot be told.
bool namesLiveCopy(const QLockFile& file) {
    qint64 pid = 0;
    QString host, app;
    if (!file.getLockInfo(&pid, &host, &app) || pid <= 0)
        return false;
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return true;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    bool shortened = false;
    const QString name = processName(pid, &shortened);
    if (name.isEmpty())
        return true;
    QFileInfo self(QCoreApplication::applicationFilePath());
    if (self.isSymLink())
        self.setFile(self.symLinkTarget());
    return shortened ? self.fileName().left(15) == name : self.fileName() == name;
}

// QLockFile with a stale time of 0 keeps a lock whose file it cannot read for ever. A lock that
// names no live copy of ours is removed and taken. removeStaleLockFile() refuses while a live
// holder keeps its file lock on the file (one that has just made it and not yet written it).
bool takeOverStale(QLockFile& file, const QString& path) {
    if (namesLiveCopy(file))
        return false;
    if (!file.removeStaleLockFile()) {
        // A file we may not read cannot be opened for that check; no copy of ours writes one so.
        QFile probe(path);
        if (probe.open(QIODevice::ReadOnly) || !QFile::remove(path))
            return false;
    }
    return file.tryLock(0);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Base list

BaseList::BaseList(const QString& programDir) : programDir_(cleanDir(QDir(programDir).absolutePath())) {}

QString BaseList::storedName(const QString& name) {
    qsizetype n = name.size();
    while (n > 0 && name[n - 1] == u' ')
        --n;
    return name.left(n);
}

QStringList BaseList::prepare() {
    // The first record follows the program directory: a path the list would cut is refused.
    check(tables::defaultBaseName(), programDir_);
    if (!DbfTable::exists(programDir_, tables::kBaseList)) {
        DbfTable::create(programDir_, tables::kBaseList, tables::baseListFields());
        DbfTable list;
        list.open(programDir_, tables::kBaseList);
        list.append({tables::defaultBaseName(), programDir_});
        list.close();
    }
    DbfTable list;
    list.open(programDir_, tables::kBaseList);
    QStringList result;
    list.first();
    if (!list.eof() && !sameDir(list.asString(kAliasField), programDir_)) {
        list.edit();
        list.setField(kAliasField, programDir_);
        list.post();
    }
    for (list.first(); !list.eof(); list.next())
        result << list.asString(kBaseField);
    list.close();
    return result;
}

QStringList BaseList::names() const {
    DbfTable list;
    list.open(programDir_, tables::kBaseList);
    QStringList result;
    for (list.first(); !list.eof(); list.next())
        result << list.asString(kBaseField);
    return result;
}

std::optional<QString> BaseList::dirOf(const QString& name) const {
    DbfTable list;
    list.open(programDir_, tables::kBaseList);
    if (!seek(list, name))
        return std::nullopt;
    return list.asString(kAliasField);
}

void BaseList::check(const QString& name, const QString& dir) const {
    tables::checkBaseListEntry(programDir_, name, dir);
}

void BaseList::append(const QString& name, const QString& dir) {
    check(name, dir);
    DbfTable list;
    list.open(programDir_, tables::kBaseList);
    list.append({name, dir});
    list.close();
}

bool BaseList::update(const QString& name, const QString& newName, const QString& dir) {
    check(newName, dir);
    DbfTable list;
    list.open(programDir_, tables::kBaseList);
    if (!seek(list, name))
        return false;
    list.edit();
    list.setField(kAliasField, dir);
    list.setField(kBaseField, newName);
    list.post();
    list.close();
    return true;
}

bool BaseList::remove(const QString& name) {
    DbfTable list;
    list.open(programDir_, tables::kBaseList);
    if (!seek(list, name))
        return false;
    list.remove();
    list.close();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Lock

BaseLock::BaseLock() = default;

BaseLock::~BaseLock() { unlock(); }

BaseLock::Outcome BaseLock::lock(const QString& dir) {
    unlock();
    error_.clear();
    path_ = QDir(dir).filePath(kFileName);
    auto file = std::make_unique<QLockFile>(path_);
    // Only a lock naming no live copy of ours is stale (its holder died, or the file says nothing
    // readable): the base stays locked for as long as the program that opened it runs, which is
    // usually all day.
    file->setStaleLockTime(0);
    if (file->tryLock(0) || (file->error() == QLockFile::LockFailedError && takeOverStale(*file, path_))) {
        file_ = std::move(file);
        return Outcome::Taken;
    }
    const QString where = QDir::toNativeSeparators(path_);
    switch (file->error()) {
    case QLockFile::LockFailedError: {
        qint64 pid = 0;
        QString host, app;
        if (file->getLockInfo(&pid, &host, &app))
            error_ = QStringLiteral("Файл блокировки %1 создан процессом %2 (%3) на компьютере %4.")
                         .arg(where)
                         .arg(pid)
                         .arg(app.isEmpty() ? QStringLiteral("?") : app, host.isEmpty() ? QStringLiteral("?") : host);
        else
            error_ = QStringLiteral("Файл блокировки %1 занят другим процессом.").arg(where);
        return Outcome::Busy;
    }
    case QLockFile::PermissionError:
        error_ = QStringLiteral("Не удалось создать файл блокировки %1: нет права записи в каталог базы.").arg(where);
        return Outcome::Failed;
    default:
        error_ = QStringLiteral("Не удалось создать файл блокировки %1.").arg(where);
        return Outcome::Failed;
    }
}

void BaseLock::unlock() {
    if (file_)
        file_->unlock();
    file_.reset();
}

bool BaseLock::isLocked() const { return file_ && file_->isLocked(); }

QString BaseLock::filePath() const { return path_; }

// ---------------------------------------------------------------------------------------------
// Leftovers of interrupted saves

int removeLeftovers(const QString& dir, const QString& programDir) {
    // The names our atomic writes use, and those the upgrades of earlier versions left.
    static const QRegularExpression tmpName(QStringLiteral("^\\.(.+)\\.[0-9a-z]{1,7}\\.tmp$"));
    static const QRegularExpression upgradeName(QStringLiteral("^\\.1\\.dbf\\.[0-9a-z]{1,7}\\.upgrade$"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression upgradeDir(QStringLiteral("^\\.spr-upgrade-[A-Za-z0-9]{6}$"));
    static const QStringList shared = {tables::kBaseList, tables::kSenders, tables::kAddressees,
                                       QStringLiteral("Torg.ini")};
    const bool programWide = sameDir(dir, programDir);
    const QDateTime anHourAgo = QDateTime::currentDateTime().addSecs(-3600);

    int removed = 0;
    auto remove = [&](const QString& path) {
        if (QFile::remove(path))
            ++removed;
        else
            qWarning("Не удалось удалить временный файл %s", qPrintable(QDir::toNativeSeparators(path)));
    };
    const QDir base(dir);
    const QFileInfoList entries =
        base.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (!name.startsWith(u'.') || entry.isSymLink())
            continue;
        if (entry.isDir()) {
            if (!upgradeDir.match(name).hasMatch())
                continue;
            const QDir folder(entry.absoluteFilePath());
            if (!folder.entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty())
                continue;
            for (const QString& f : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
                remove(folder.filePath(f));
            if (base.rmdir(name))
                ++removed;
            continue;
        }
        if (upgradeName.match(name).hasMatch()) {
            remove(entry.absoluteFilePath());
            continue;
        }
        const QRegularExpressionMatch tmp = tmpName.match(name);
        if (!tmp.hasMatch())
            continue;
        const bool ofShared = programWide && shared.contains(tmp.captured(1), Qt::CaseInsensitive);
        if (!ofShared || entry.lastModified() < anHourAgo)
            remove(entry.absoluteFilePath());
    }
    return removed;
}

void recoverBase(const QString& dir, const QString& programDir) {
    completePendingCommit(dir);
    removeLeftovers(dir, programDir);
}

// ---------------------------------------------------------------------------------------------
// Opening the base

QString messageWithDetail(const QString& message, const QString& detail) {
    return detail.isEmpty() ? message : message + u'\n' + detail;
}

QString openBase(Locations& loc, bool chooserShown, const QString& name, const QString& dir, BaseTables& tables,
                 BaseLock& lock, QString* detail) {
    QString why;
    auto fail = [&](const QString& message) {
        tables.sheet.close();
        tables.catalogue.close();
        tables.paidOut.close();
        lock.unlock();
        if (detail)
            *detail = why;
        return message;
    };
    if (detail)
        detail->clear();

    loc.clearBase();
    if (chooserShown)
        loc.setBase(name, dir.isEmpty() ? QString() : QDir(loc.programDir()).absoluteFilePath(dir));
    const QString baseDir = loc.baseDir();

    QStringList missing;
    if (chooserShown && dir.trimmed().isEmpty()) {
        missing << tables::kSheet << QStringLiteral("SPR") << tables::kPaidOut << tables::kJournal;
    } else {
        const std::pair<QString, QString> required[] = {{tables::kSheet, tables::kSheet},
                                                        {tables::kCatalogue, QStringLiteral("SPR")},
                                                        {tables::kPaidOut, tables::kPaidOut},
                                                        {tables::kJournal, tables::kJournal}};
        for (const auto& [table, shown] : required)
            if (!DbfTable::exists(baseDir, table))
                missing << shown;
    }
    if (!missing.isEmpty()) {
        why = QStringLiteral("В каталоге %1 нет таблиц: %2.")
                  .arg(QDir::toNativeSeparators(baseDir), missing.join(QStringLiteral(", ")));
        return fail(badBasePathMessage());
    }

    switch (lock.lock(baseDir)) {
    case BaseLock::Outcome::Taken:
        try {
            recoverBase(baseDir, loc.programDir());
        } catch (const Error& e) {
            why = e.text();
            return fail(openBasesFailedMessage());
        }
        break;
    case BaseLock::Outcome::Busy:
        why = lock.errorText();
        return fail(QStringLiteral("Информационная база «%1» уже открыта в другой копии программы.")
                        .arg(loc.baseName().isEmpty() ? QDir::toNativeSeparators(baseDir) : loc.baseName()));
    case BaseLock::Outcome::Failed:
        why = lock.errorText();
        return fail(openBasesFailedMessage());
    }

    try {
        const QString& programDir = loc.programDir();
        if (!DbfTable::exists(programDir, tables::kSenders))
            DbfTable::create(programDir, tables::kSenders, tables::senderFields());
        if (!DbfTable::exists(programDir, tables::kAddressees))
            DbfTable::create(programDir, tables::kAddressees, tables::addresseeFields());
    } catch (const Error& e) {
        // Not one of the base's own tables: the program cannot go on without them all the same.
        why = e.text();
        return fail(openBasesFailedMessage());
    }

    try {
        tables.sheet.open(baseDir, tables::kSheet);
        tables.catalogue.open(baseDir, tables::kCatalogue);
        tables.paidOut.open(baseDir, tables::kPaidOut);
    } catch (const Error& e) {
        why = e.text();
        return fail(openBasesFailedMessage());
    }
    return {};
}

} // namespace torgal
