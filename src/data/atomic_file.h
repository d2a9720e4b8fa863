#pragma once
// Replacing a file safely, the one way every table, index and settings file is written: the new
// contents go to a temporary file in the target's folder (".<target name>.<random base-36>.tmp"),
// which is written, flushed and fsync'ed, then renamed over the target, and then the folder is
// fsync'ed. A kill at any moment leaves the old file or the new one whole, never a mix; a
// failure on the way removes the temporary file and leaves the old file untouched.
//
// A target whose permission bits allow no writing (the user made it read-only) is never
// replaced, even where the system would let us (running as root): the write is refused with a
// message naming the file. The owner and mode of a replaced file are kept.
//
// A table and its production index are replaced with replaceTableAndIndex() only, in the one
// order documented there.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <QList>
#include <cstddef>
#include <initializer_list>

namespace torgal {

// What is being written, for the messages and for the exception thrown: TableError for a table
// and its index, FileError for any other file.
enum class FileKind { Table, Index, Other };

// A piece of the new contents (written one after another).
struct FilePart {
    const void* data = nullptr;
    size_t size = 0;
};

// The temporary name for `target` in its folder: ".<name>.<random base-36>.tmp" (not created).
QString temporaryPathFor(const QString& target);

// True when `path` exists and its permission bits forbid writing (no write bit at all, or, for
// an ordinary user, none that applies to us).
bool isReadOnlyFile(const QString& path);

// Throws (TableError or FileError by kind) when `path` is a file the user made read-only.
void refuseReadOnly(const QString& path, FileKind kind);

// One replacement: the constructor writes and syncs the temporary file; commit() renames it
// over the target. Dropped without a commit, it removes its temporary file.
class FileReplacement {
public:
    FileReplacement(const QString& path, std::initializer_list<FilePart> parts, FileKind kind);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    void commit();
    void syncFolder() const;
    QString temporaryPath() const { return QFile::decodeName(tmp_); }
    QString targetPath() const { return QFile::decodeName(file_); }

private:
    [[noreturn]] void fail(int err) const;
    void discard();

    QString path_;
    FileKind kind_;
    QByteArray dir_, file_, tmp_;
    bool pending_ = false;
};

// Replaces `path` by the parts (the whole sequence above).
void replaceFile(const QString& path, std::initializer_list<FilePart> parts, FileKind kind);
void replaceFile(const QString& path, const QByteArray& contents, FileKind kind = FileKind::Other);

// Replaces a table and its production index together. Both new files are written and fsync'ed
// under temporary names first; then both are renamed one right after the other and the folder
// is synced once. The order of the renames decides what a crash between them leaves:
//   - an index exists: the table goes first. A crash leaves the new table with the old index,
//     which the next write of the table replaces and the catalogue's open checks;
//   - no index yet (a new table, or one that lost its index): the index goes first. A crash
//     leaves the old table with an index file its header does not point to, which dBase
//     programs ignore and the next write replaces.
// A failure before the first rename leaves the old pair untouched. When the second rename
// fails, the index that no longer matches its table is removed, and the error names the file.
void replaceTableAndIndex(const QString& tablePath, std::initializer_list<FilePart> tableParts,
                          const QString& indexPath, const QByteArray& index);

// Several files of one folder replaced as one (the catalogue, its index and the stock sheet of an
// import; the tables of a new day; the tables restored from the archive). While a group is alive
// on this thread, each replacement above of a file in its folder first keeps the old file under a
// temporary name (a hard link, or a copy where the file system has none) and names the pair in
// the group's record ".torgal.commit" (itself replaced safely and synced before the rename);
// then the file is replaced as usual, so whatever reads it afterwards, within the group too, sees
// the new contents. commit() removes the record (this is the moment the new files become the
// base's) and then the kept old files. A group dropped without a commit puts every old file back
// and removes the files it made; so does completePendingCommit() at the next opening of the base
// when a kill left the record. Either way the folder holds all old files or all new ones.
class FileGroup {
public:
    static inline const QString kRecordName = QStringLiteral(".torgal.commit");

    explicit FileGroup(const QString& dir);
    ~FileGroup(); // without a commit: the old files come back
    FileGroup(const FileGroup&) = delete;
    FileGroup& operator=(const FileGroup&) = delete;

    void commit();

    // The group on this thread whose folder holds `target`, or null.
    static FileGroup* holding(const QString& target);
    // Called right before `target` (a real path in the folder) is replaced or made: keeps the old
    // file and records it, once per target. Throws FileError when that fails.
    void keepOld(const QString& target);

private:
    struct Kept {
        QString backup; // file name of the kept old file; empty when the target did not exist
        QString target;
    };
    void writeRecord();
    void rollBack() noexcept;

    QString dir_;
    FileGroup* outer_ = nullptr;
    QList<Kept> kept_;
    bool done_ = false;
};

// Puts back the old files of a group that a kill interrupted (the record ".torgal.commit" in
// `dir`), removes the files it had made and the record. Call it with the base locked, before the
// leftovers are removed and before any table is read. A record that is not ours (damaged, or
// naming files outside the folder) is removed without touching anything else. Returns true when
// a record was found. FileError when an old file cannot be put back (the record then stays).
bool completePendingCommit(const QString& dir);

// Syncs a folder to disk after files were made, renamed or removed in it; false when it failed.
bool syncFolder(const QString& dir);

// Tells the system that the cached contents of `path` will not be read again (a table read whole
// that is about to be replaced), so its memory serves the writing of the new one. The file itself
// is untouched. Best effort: nothing happens where the system does not take the hint.
void forgetCachedContents(const QString& path);

} // namespace torgal
