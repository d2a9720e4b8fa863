#include "app/info_base.h"

#include "data/base_tables.h"
#include "data/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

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
    // Only a dead holder makes a lock stale: the base stays locked for as long as the program
    // that opened it runs, which is usually all day.
    file->setStaleLockTime(0);
    if (file->tryLock(0)) {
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
