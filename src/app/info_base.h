#pragma once
// Information bases: the list of registered bases (2.dbf in the program directory), opening the
// chosen base for the main window, and the lock that keeps a base to one running copy.
//
// Where the tables live:
//   program directory      2.dbf, spr7.dbf, spr8.dbf, and every table when no base was chosen
//   chosen base directory  1.DBF, SPR, spr2.DBF, SPR3.DBF, spr9.dbf (and spr6.DBF)
// Locations::baseDir() is the second one; it equals the program directory when no base was
// chosen, so callers simply use baseDir() for base tables and programDir() for the lists.

#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/locations.h"
#include "sheet/open_base.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QLockFile;

namespace torgal {

// The base list 2.dbf: one record per registered base (Base = name, Alias = directory), in list
// order. Every operation opens the table for its own duration only. The first record is the
// default base and always points at the program directory.
class BaseList {
public:
    // Longest name and directory the table's fields can hold.
    static constexpr int kNameWidth = tables::kBaseNameWidth;
    static constexpr int kDirWidth = tables::kBaseDirWidth;

    explicit BaseList(const QString& programDir);

    const QString& programDir() const { return programDir_; }

    // What the chooser does when it is created: makes 2.dbf with the default base when it is
    // missing, points the first record at the program directory, and returns every name in
    // record order. TableError when the table cannot be made, opened or read, or when the program
    // directory does not fit the list's field (nothing is written then).
    QStringList prepare();

    QStringList names() const;
    // The directory of the first record whose name equals `name` exactly; nothing when none does.
    std::optional<QString> dirOf(const QString& name) const;

    // Appends a base at the end. TableError (nothing written) when the name or directory would not
    // survive the table: longer than its field or holding characters outside Windows-1251.
    void append(const QString& name, const QString& dir);
    // Renames and re-points the first record named `name`; false when there is none.
    // Same checks as append().
    bool update(const QString& name, const QString& newName, const QString& dir);
    // Deletes the first record named `name`; false when there is none.
    bool remove(const QString& name);

    // A name as the table gives it back: trailing blanks dropped (character fields are padded).
    static QString storedName(const QString& name);

private:
    void check(const QString& name, const QString& dir) const;

    QString programDir_;
};

// The lock that keeps one information base to one running copy of the program: a lock file in
// the base directory, held while the main window works on the base. A lock that names no live
// copy of the program (its copy died; the file is empty, cut short, unreadable or names another
// program's process) is taken over; a lock of a copy still running is never broken, however old.
class BaseLock {
public:
    static inline const QString kFileName = QStringLiteral(".torgal.lock");

    enum class Outcome {
        Taken,  // this object holds the lock now
        Busy,   // another running copy holds it
        Failed, // the lock file cannot be made (no directory, no right to write)
    };

    BaseLock();
    ~BaseLock(); // releases the lock
    BaseLock(const BaseLock&) = delete;
    BaseLock& operator=(const BaseLock&) = delete;

    // Takes the lock of the base in `dir`, releasing one held before. After Busy or Failed,
    // errorText() says who holds the lock or why it could not be made.
    Outcome lock(const QString& dir);
    void unlock();
    bool isLocked() const;
    QString filePath() const;
    QString errorText() const { return error_; }

private:
    std::unique_ptr<QLockFile> file_;
    QString path_;
    QString error_;
};

// Removes what interrupted saves of this program (and upgrades of earlier versions) left in `dir`,
// and nothing else: hidden temporary files ".<name>.<random>.tmp" (replaced tables, indexes and
// settings), ".1.DBF.<random>.upgrade" tables and ".spr-upgrade-XXXXXX" folders (a folder that
// holds a folder is left alone). Call it with the base locked, so no other copy of ours writes
// there. When `dir` is the program directory, the temporary files of its program-wide files
// (2.dbf, spr7.dbf, spr8.dbf, Torg.ini), which copies working on other bases write too, go only
// once they are an hour old. Returns the number of entries removed.
int removeLeftovers(const QString& dir, const QString& programDir);

// What the opening of a locked base does before anything reads it: carries out a commit record
// that a killed save of several tables left (completePendingCommit, data/atomic_file.h), then
// removes the leftovers (removeLeftovers). The program's opening and every torgal-base command
// that writes a base call it. FileError when a recorded rename cannot be done.
void recoverBase(const QString& dir, const QString& programDir);

// Messages of opening a base.
inline QString badBasePathMessage() { return QStringLiteral("Неправильно задан путь или базы не существуют!"); }
inline QString openBasesFailedMessage() { return QStringLiteral("Ошибка при открытии баз!!!"); }

// Opens the information base for the main window, in this order: the current base is set on
// `loc` (with the chooser shown: `name` and `dir`, a relative `dir` taken from the program
// directory; without it: no name, the program directory); the four required tables are looked
// for (names matched without regard to case); the base is locked; spr7.dbf and spr8.dbf are
// made in the program directory when missing; 1.DBF, SPR and spr2.DBF are opened into `tables`.
// Once the base is locked, an interrupted save is completed or its leftovers removed (recoverBase).
//
// Returns an empty text on success, else the message the caller shows as an error before it
// stops the program. `detail` (when given) receives what exactly is wrong, or is cleared:
// the missing tables, the underlying table error naming the broken file, or the lock holder.
// Show both with messageWithDetail(). After a failure no table is open and the lock is released;
// when a required table is missing nothing at all has been written.
QString openBase(Locations& loc, bool chooserShown, const QString& name, const QString& dir, BaseTables& tables,
                 BaseLock& lock, QString* detail = nullptr);

// The message, then the detail on a line of its own (just the message when there is no detail).
QString messageWithDetail(const QString& message, const QString& detail);

} // namespace torgal
