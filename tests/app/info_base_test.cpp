// The base list 2.dbf, opening an information base, and the one-copy-per-base lock.

#include "app/info_base.h"
#include "data/base_tables.h"
#include "data/errors.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>

#include <gtest/gtest.h>

// Lets gtest print QString values in failure messages as quoted text.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace torgal {
namespace {

using test::TempHome;

// One row of the base list: the base's name and its directory.
struct Record {
    QString base, alias;
    bool operator==(const Record&) const = default;
};

// Prints a Record in gtest failure messages as a (base, alias) pair.
void PrintTo(const Record& r, std::ostream* os) {
    *os << "(" << r.base.toStdString() << ", " << r.alias.toStdString() << ")";
}

// Reads 2.dbf back without the code under test.
std::vector<Record> readList(const QString& dir) {
    // Walks the table from first to eof, keeping Base and Alias of each record in file order.
    DbfTable t;
    t.open(dir, tables::kBaseList);
    std::vector<Record> result;
    for (t.first(); !t.eof(); t.next())
        result.push_back({t.asString("Base"), t.asString("Alias")});
    return result;
}

// Creates the base list table anew with the real field definitions, then appends the given rows in
// order.
void writeList(const QString& dir, const std::vector<Record>& records) {
    DbfTable::create(dir, tables::kBaseList, tables::baseListFields());
    DbfTable t;
    t.open(dir, tables::kBaseList);
    for (const Record& r : records)
        t.append({r.base, r.alias});
    t.close();
}

// Creates the subdirectory if needed and returns its full path.
QString makeDir(const TempHome& home, const QString& name) {
    QDir(home.path()).mkpath(name);
    return QDir(home.path()).filePath(name);
}

// Every file of a directory with its bytes: "nothing written" is checked against this.
QMap<QString, QByteArray> snapshot(const QString& dir) {
    // Hidden files are included, so lock files and dot-prefixed temporary files show up in the
    // comparison.
    QMap<QString, QByteArray> files;
    const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    for (const QString& n : names)
        files[n] = test::readAll(QDir(dir).filePath(n));
    return files;
}

// Name given to the single base on first start.
const QString kDefault = QStringLiteral("Информационная база #1");

// ---------------------------------------------------------------------------------------------
// Base list

TEST(BaseList, FirstStartCreatesTheListWithTheDefaultBaseAtTheProgramDirectory) {
    // With no list yet, prepare creates 2.dbf with BASE (60) and ALIAS (100) text fields. It holds
    // one record naming the cleaned program directory.
    TempHome home;
    BaseList list(home.path());
    EXPECT_EQ(list.prepare(), QStringList{kDefault});

    DbfTable t;
    t.open(home.path(), tables::kBaseList);
    const QList<FieldDef> expected{{"BASE", FieldType::Character, 60, 0}, {"ALIAS", FieldType::Character, 100, 0}};
    EXPECT_EQ(t.fieldDefs(), expected);
    t.close();
    EXPECT_EQ(readList(home.path()), (std::vector<Record>{{kDefault, QDir::cleanPath(home.path())}}));
}

TEST(BaseList, FirstRecordFollowsTheProgramDirectory) {
    // Each case stores a first record whose alias may or may not match the program directory, and
    // says whether prepare must rewrite it.
    struct Case {
        const char* what;
        QString storedAlias; // "%1" = the program directory
        bool rewritten;
    };
    // Aliases that clean to the program directory (trailing slash, "./") count as unchanged. A
    // different or empty alias is replaced.
    const Case cases[] = {
        {"program moved", "/old/place/of/the/program", true},
        {"empty alias", "", true},
        {"same directory", "%1", false},
        {"same directory with trailing slash", "%1/", false},
        {"same directory, unclean form", "%1/./", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempHome home;
        const QString prog = QDir::cleanPath(home.path());
        const QString stored = c.storedAlias.contains("%1") ? c.storedAlias.arg(prog) : c.storedAlias;
        writeList(prog, {{"Главная", stored}, {"Склад", "/old/place/of/the/program"}});
        const QByteArray before = test::readAll(QDir(prog).filePath("2.dbf"));

        BaseList list(prog);
        EXPECT_EQ(list.prepare(), (QStringList{"Главная", "Склад"}));

        const auto after = readList(prog);
        ASSERT_EQ(after.size(), 2u);
        EXPECT_EQ(after[0].alias, c.rewritten ? prog : stored);
        // Only the first record is kept at the program directory.
        EXPECT_EQ(after[1].alias, "/old/place/of/the/program");
        if (!c.rewritten) {
            // Byte comparison: an alias that already matches must not cause any write.
            EXPECT_EQ(test::readAll(QDir(prog).filePath("2.dbf")), before) << "an unchanged list is not rewritten";
        }
    }
}

// A program directory path that is too long or not encodable in Windows-1251 can't be stored in
// ALIAS. prepare throws a TableError naming the directory, and neither creates nor changes 2.dbf.
TEST(BaseList, ProgramDirectoryTheListCannotHoldIsRefusedAndNothingIsWritten) {
    struct Case {
        const char* what;
        QString name; // of the program directory, in the temporary home
        bool listExists;
    };
    const Case cases[] = {
        {"first start, path over 100 characters", QString(100, u'д'), false},
        {"first start, character outside Windows-1251", "Магазин 店", false},
        {"moved to a path over 100 characters", QString(100, u'д'), true},
        {"moved to a path outside Windows-1251", "Магазин 店", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempHome home;
        const QString prog = home.file(c.name);
        ASSERT_TRUE(QDir().mkpath(prog));
        if (c.listExists)
            writeList(prog, {{"Главная", "/old/place"}, {"Склад", "/b"}});
        const QByteArray before = test::readAll(QDir(prog).filePath("2.dbf"));
        try {
            BaseList(prog).prepare();
            FAIL() << "no error";
        } catch (const TableError& e) {
            EXPECT_TRUE(e.text().contains(prog)) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains("не помещается")) << e.text().toStdString();
        }
        // Compares the bytes before and after. When the list never existed, both reads are of a
        // missing file.
        EXPECT_EQ(test::readAll(QDir(prog).filePath("2.dbf")), before);
        EXPECT_EQ(QFileInfo::exists(QDir(prog).filePath("2.dbf")), c.listExists);
    }
}

TEST(BaseList, ExistingListIsFoundWhateverTheLetterCaseAndNotRecreated) {
    TempHome home;
    writeList(home.path(), {{"Одна", home.path()}, {"Другая", "/b"}});
    QFile::rename(home.file("2.dbf"), home.file("2.DBF"));
    EXPECT_EQ(BaseList(home.path()).prepare(), (QStringList{"Одна", "Другая"}));
    EXPECT_FALSE(QFileInfo::exists(home.file("2.dbf")));
}

// Three header bytes is too short for a table. The error must name 2.dbf, and the file must be
// left byte for byte.
TEST(BaseList, UnreadableListIsAnErrorNamingTheFile) {
    TempHome home;
    test::writeAll(home.file("2.dbf"), QByteArray("\x03\x7e\x01", 3)); // a header cut short
    const QByteArray before = test::readAll(home.file("2.dbf"));
    try {
        BaseList(home.path()).prepare();
        FAIL() << "no error";
    } catch (const TableError& e) {
        EXPECT_TRUE(e.text().contains("2.dbf")) << e.text().toStdString();
    }
    EXPECT_EQ(test::readAll(home.file("2.dbf")), before);
}

// Names are compared exactly, case included. Lookups, update and remove act on the first record
// with that name, and a prefix does not match.
TEST(BaseList, LookupsTakeTheFirstRecordOfANameComparedExactly) {
    TempHome home;
    writeList(home.path(), {{"Главная", home.path()}, {"Киоск", "/k1"}, {"киоск", "/k-lower"}, {"Киоск", "/k2"}});
    BaseList list(home.path());

    EXPECT_EQ(list.names(), (QStringList{"Главная", "Киоск", "киоск", "Киоск"}));
    EXPECT_EQ(list.dirOf("Киоск"), QString("/k1"));
    EXPECT_EQ(list.dirOf("киоск"), QString("/k-lower"));
    EXPECT_EQ(list.dirOf("Кио"), std::nullopt);

    // Renames the first "Киоск" (/k1). The following remove then finds the second one, at /k2.
    EXPECT_TRUE(list.update("Киоск", "Ларёк", "/l"));
    EXPECT_TRUE(list.remove("Киоск")); // now the second "Киоск", at /k2
    EXPECT_EQ(readList(home.path()),
              (std::vector<Record>{{"Главная", home.path()}, {"Ларёк", "/l"}, {"киоск", "/k-lower"}}));

    // Unknown names make update and remove return false rather than throw.
    EXPECT_FALSE(list.update("Нет такой", "X", "/x"));
    EXPECT_FALSE(list.remove("Нет такой"));
    list.append("Новая", "/n");
    EXPECT_EQ(list.names().last(), "Новая");
    EXPECT_EQ(list.dirOf("Новая"), QString("/n"));
}

// append and update refuse names over 60 characters, directories over 100, and text outside
// Windows-1251. They throw TableError before the file changes.
TEST(BaseList, NamesAndDirectoriesTheTableCannotHoldAreRefusedBeforeWriting) {
    TempHome home;
    writeList(home.path(), {{"Главная", home.path()}, {"Вторая", "/b"}});
    const QByteArray before = test::readAll(home.file("2.dbf"));
    BaseList list(home.path());

    const QString longDir = "/" + QString(100, u'д');
    const QString longName = QString(61, u'я');
    struct Case {
        const char* what;
        QString name, dir;
    };
    const Case cases[] = {
        {"directory over 100 characters", "Новая", longDir},
        {"name over 60 characters", longName, "/b"},
        {"directory outside Windows-1251", "Новая", "/home/user/店"},
        {"name outside Windows-1251", "База ✓", "/b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(list.append(c.name, c.dir), TableError);
        EXPECT_THROW(list.update("Вторая", c.name, c.dir), TableError);
        EXPECT_EQ(test::readAll(home.file("2.dbf")), before);
    }
    // The widest values that fit are stored whole.
    const QString widest = "/" + QString(99, u'д');
    list.append(QString(60, u'я'), widest);
    EXPECT_EQ(list.dirOf(QString(60, u'я')), widest);
}

// ---------------------------------------------------------------------------------------------
// Lock

// A lock file as a program that died left it: written by QLockFile, with a pid no longer running.
void writeDeadLock(const QString& path) {
    // Takes a real QLockFile lock to get its file format, then releases it so the file can be
    // rewritten by hand.
    QByteArray contents;
    {
        QLockFile live(path);
        ASSERT_TRUE(live.tryLock(0));
        contents = test::readAll(path);
        live.unlock();
    }
    // Runs a process that exits at once, so its pid names a process that is no longer running.
    QProcess child;
    child.start("true", {});
    ASSERT_TRUE(child.waitForStarted());
    const qint64 deadPid = child.processId();
    ASSERT_TRUE(child.waitForFinished());
    // The pid is the first line of the lock file. Only that line is replaced, and the rest of
    // QLockFile's contents is kept.
    const qsizetype eol = contents.indexOf('\n');
    ASSERT_GT(eol, 0);
    test::writeAll(path, QByteArray::number(deadPid) + contents.mid(eol));
}

// The lock is the file .torgal.lock in the base directory. A second BaseLock on the same directory
// gets Busy, with an error naming the holder's pid. Destroying the holder removes the file and
// frees the base.
TEST(BaseLock, SecondLockOnTheSameBaseIsRefusedUntilTheFirstIsReleased) {
    TempHome home;
    const QString dir = makeDir(home, "base");
    auto first = std::make_unique<BaseLock>();
    ASSERT_EQ(first->lock(dir), BaseLock::Outcome::Taken);
    EXPECT_TRUE(first->isLocked());
    EXPECT_TRUE(QFileInfo::exists(QDir(dir).filePath(".torgal.lock")));

    BaseLock second;
    EXPECT_EQ(second.lock(dir), BaseLock::Outcome::Busy);
    EXPECT_FALSE(second.isLocked());
    EXPECT_TRUE(second.errorText().contains(QString::number(QCoreApplication::applicationPid())))
        << second.errorText().toStdString();

    // Another base is independent.
    BaseLock other;
    EXPECT_EQ(other.lock(makeDir(home, "other")), BaseLock::Outcome::Taken);

    first.reset(); // destroying releases
    EXPECT_FALSE(QFileInfo::exists(QDir(dir).filePath(".torgal.lock")));
    EXPECT_EQ(second.lock(dir), BaseLock::Outcome::Taken);
}

// A lock file whose pid has exited is taken over. Afterwards the file starts with this process's
// pid and a newline.
TEST(BaseLock, LockOfADeadProgramIsTakenOver) {
    TempHome home;
    const QString dir = makeDir(home, "base");
    const QString path = QDir(dir).filePath(".torgal.lock");
    writeDeadLock(path);
    BaseLock lock;
    EXPECT_EQ(lock.lock(dir), BaseLock::Outcome::Taken) << lock.errorText().toStdString();
    EXPECT_TRUE(test::readAll(path).startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
}

// A lock file that names no live copy of the program is stale, whatever its contents: it is
// taken over instead of locking the base for ever.
TEST(BaseLock, LockNamingNoLiveCopyIsTakenOver) {
    // Each case writes a lock file that names no live copy of the program, and expects lock to
    // take it over and unlock to remove it.
    TempHome home;
    const QString dir = makeDir(home, "base");
    const QString path = QDir(dir).filePath(".torgal.lock");
    const QByteArray host = QSysInfo::machineHostName().toUtf8();

    // A live pid from a different program, so a running pid alone does not make the lock count.
    QProcess other; // a live process that is not a copy of this program
    other.start("sleep", {"30"});
    ASSERT_TRUE(other.waitForStarted());
    const QByteArray otherPid = QByteArray::number(other.processId());

    struct Case {
        const char* what;
        QByteArray contents;
        bool unreadable = false;
    };
    const Case cases[] = {
        {"empty", ""},
        {"only blanks and line ends", "  \n\n"},
        {"no number", "abc\ntorgal\n" + host + "\n"},
        {"binary junk", QByteArray("\x00\xff\x13\x37", 4)},
        {"cut in the middle of the pid", "12"},
        {"a live process of another program", otherPid + "\nsleep\n" + host + "\n"},
        {"unreadable", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::writeAll(path, c.contents);
        if (c.unreadable) {
            // Removes every permission, so the lock file can't be read.
            ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
        }
        BaseLock lock;
        EXPECT_EQ(lock.lock(dir), BaseLock::Outcome::Taken) << lock.errorText().toStdString();
        EXPECT_TRUE(lock.isLocked());
        EXPECT_TRUE(test::readAll(path).startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
        lock.unlock();
        EXPECT_FALSE(QFileInfo::exists(path));
    }
    other.kill();
    other.waitForFinished();
}

// The lock file's modification time is set 8 hours back. A second lock is still Busy, so age alone
// never makes a live lock stale.
TEST(BaseLock, LockOfARunningProgramIsNeverStaleHoweverOld) {
    TempHome home;
    const QString dir = makeDir(home, "base");
    BaseLock first;
    ASSERT_EQ(first.lock(dir), BaseLock::Outcome::Taken);
    // The seller works all day: a lock taken hours ago still counts.
    QFile file(first.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-8 * 3600), QFileDevice::FileModificationTime));
    file.close();

    BaseLock second;
    EXPECT_EQ(second.lock(dir), BaseLock::Outcome::Busy);
    EXPECT_TRUE(first.isLocked());
}

// A directory that does not exist gives Failed rather than Busy, with the directory named in the
// error text.
TEST(BaseLock, MissingDirectoryFails) {
    TempHome home;
    BaseLock lock;
    EXPECT_EQ(lock.lock(home.file("no-such-dir")), BaseLock::Outcome::Failed);
    EXPECT_TRUE(lock.errorText().contains("no-such-dir")) << lock.errorText().toStdString();
    EXPECT_FALSE(lock.isLocked());
}

// ---------------------------------------------------------------------------------------------
// Opening the base

struct OpenFixture : ::testing::Test {
    // The temporary home serves as the program directory for Locations.
    TempHome home;
    Locations loc{home.path()};
    BaseTables tables;
    BaseLock lock;
    QString detail;

    // Calls openBase with the fixture's tables and lock. It returns the message shown to the user,
    // empty on success, and leaves the detail text in `detail`.
    QString open(bool chooserShown, const QString& name = {}, const QString& dir = {}) {
        return openBase(loc, chooserShown, name, dir, tables, lock, &detail);
    }
};

// Without the chooser, the name and directory passed in are ignored. The base name is cleared, the
// base is the program directory, the caption has no suffix, the three tables open and the lock
// sits in the program directory.
TEST_F(OpenFixture, WithoutTheChooserTheProgramDirectoryIsTheBase) {
    tables::createEmptyBase(home.path());
    loc.setBase("Прежняя", "/somewhere"); // whatever was set before

    ASSERT_EQ(open(false, "Игнорируется", "/ignored"), "") << detail.toStdString();
    EXPECT_EQ(loc.baseName(), "");
    EXPECT_EQ(loc.baseDir(), loc.programDir());
    EXPECT_EQ(mainCaption(loc), "Торгаль");
    EXPECT_TRUE(tables.sheet.isOpen() && tables.catalogue.isOpen() && tables.paidOut.isOpen());
    EXPECT_EQ(QFileInfo(tables.sheet.path()).fileName(), "1.DBF");
    EXPECT_TRUE(lock.isLocked());
    EXPECT_EQ(QFileInfo(lock.filePath()).absolutePath(), loc.programDir());
}

TEST_F(OpenFixture, ChosenBaseWithTablesInAnyLetterCase) {
    // The base's table files are renamed to mixed letter case before opening.
    const QString dir = makeDir(home, "Магазин");
    tables::createEmptyBase(dir);
    for (const auto& [from, to] :
         {std::pair{"1.DBF", "1.dbf"}, {"SPR.DBF", "spr.DBF"}, {"spr2.DBF", "SPR2.dbf"}, {"SPR3.DBF", "Spr3.Dbf"}})
        ASSERT_TRUE(QFile::rename(QDir(dir).filePath(from), QDir(dir).filePath(to)));

    // Tables are found whatever their letter case, and the opened paths keep the names as they are
    // on disk. The lock and the base directory use the cleaned path.
    ASSERT_EQ(open(true, "Магазин у дома", dir), "") << detail.toStdString();
    EXPECT_EQ(detail, "");
    EXPECT_EQ(loc.baseName(), "Магазин у дома");
    EXPECT_EQ(loc.baseDir(), QDir::cleanPath(dir));
    EXPECT_EQ(mainCaption(loc), "Торгаль: Магазин у дома");
    EXPECT_EQ(QFileInfo(tables.sheet.path()).fileName(), "1.dbf");
    EXPECT_EQ(QFileInfo(tables.catalogue.path()).fileName(), "spr.DBF");
    EXPECT_EQ(QFileInfo(tables.paidOut.path()).fileName(), "SPR2.dbf");
    EXPECT_EQ(QFileInfo(lock.filePath()).absolutePath(), QDir::cleanPath(dir));
    // The waybill party lists belong to the program directory, not to the base.
    EXPECT_TRUE(DbfTable::exists(loc.programDir(), "spr7.dbf"));
    EXPECT_FALSE(DbfTable::exists(dir, "spr7.dbf"));
}

// A relative directory is resolved against the program directory, and its trailing slash is
// removed by cleaning.
TEST_F(OpenFixture, RelativeBaseDirectoryIsTakenFromTheProgramDirectory) {
    tables::createEmptyBase(makeDir(home, "bases/one"));
    ASSERT_EQ(open(true, "Одна", "bases/one/"), "") << detail.toStdString();
    EXPECT_EQ(loc.baseDir(), QDir::cleanPath(home.file("bases/one")));
}

TEST_F(OpenFixture, PartyListsAreCreatedWhenMissingAndKeptWhenPresent) {
    // The first open creates spr7 (field OUT) and spr8 (field IN), each with one 60-character text
    // field and no records.
    tables::createEmptyBase(home.path());
    ASSERT_EQ(open(false), "") << detail.toStdString();
    for (const auto& [table, field] : {std::pair{"spr7.dbf", "OUT"}, {"spr8.dbf", "IN"}}) {
        SCOPED_TRACE(table);
        DbfTable t;
        t.open(home.path(), table);
        EXPECT_EQ(t.fieldDefs(), (QList<FieldDef>{{field, FieldType::Character, 60, 0}}));
        EXPECT_EQ(t.recordCount(), 0);
        t.append({QString("Поставщик")});
        t.close();
    }
    // After a record is added, a second open must leave spr7 unchanged byte for byte.
    const QByteArray spr7 = test::readAll(home.file("spr7.dbf"));
    ASSERT_EQ(open(false), "") << detail.toStdString();
    EXPECT_EQ(test::readAll(home.file("spr7.dbf")), spr7);
}

// Removing any one required table gives the path error. The detail names the table and the native
// base directory. Nothing is written in the base or the program directory, and no lock is taken.
TEST_F(OpenFixture, MissingRequiredTableStopsBeforeAnythingIsWritten) {
    const QString dir = makeDir(home, "base");
    struct Case {
        QString file;  // removed from a complete base
        QString shown; // how the detail names it
    };
    // The detail names SPR.DBF as "SPR". The other tables appear under their file names.
    const Case cases[] = {{"1.DBF", "1.DBF"}, {"SPR.DBF", "SPR"}, {"spr2.DBF", "spr2.DBF"}, {"SPR3.DBF", "SPR3.DBF"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        tables::createEmptyBase(dir);
        ASSERT_TRUE(QFile::remove(QDir(dir).filePath(c.file)));
        const auto baseBefore = snapshot(dir);
        const auto progBefore = snapshot(home.path());

        EXPECT_EQ(open(true, "Пустая", dir), "Неправильно задан путь или базы не существуют!");
        EXPECT_TRUE(detail.contains(c.shown)) << detail.toStdString();
        EXPECT_TRUE(detail.contains(QDir::toNativeSeparators(dir))) << detail.toStdString();
        EXPECT_EQ(snapshot(dir), baseBefore);
        EXPECT_EQ(snapshot(home.path()), progBefore) << "no spr7/spr8, no lock file";
        EXPECT_FALSE(lock.isLocked());
        EXPECT_FALSE(tables.sheet.isOpen());
    }
}

// A registered directory that is gone, or an empty one, gives the same path error and takes no
// lock.
TEST_F(OpenFixture, RegisteredDirectoryThatDoesNotExistOrIsEmpty) {
    for (const QString& dir : {home.file("gone"), QString()}) {
        SCOPED_TRACE(dir.toStdString());
        EXPECT_EQ(open(true, "Пропавшая", dir), "Неправильно задан путь или базы не существуют!");
        EXPECT_FALSE(lock.isLocked());
    }
}

// Each case cuts one table's header to 20 bytes. Opening must fail with the file's native path in
// the detail, close every table, remove no lock file because none was taken, and leave the broken
// file as it was.
TEST_F(OpenFixture, BrokenTableStopsWithTheFileNamedAndLeavesItAlone) {
    const QString dir = makeDir(home, "base");
    for (const QString& broken : {QString("1.DBF"), QString("SPR.DBF"), QString("spr2.DBF")}) {
        SCOPED_TRACE(broken.toStdString());
        tables::createEmptyBase(dir);
        const QString path = QDir(dir).filePath(broken);
        const QByteArray whole = test::readAll(path);
        test::writeAll(path, whole.left(20)); // header cut short
        const QByteArray cut = test::readAll(path);

        EXPECT_EQ(open(true, "Битая", dir), "Ошибка при открытии баз!!!");
        EXPECT_TRUE(detail.contains(QDir::toNativeSeparators(path))) << detail.toStdString();
        // messageWithDetail puts the detail on a second line after the message.
        EXPECT_EQ(messageWithDetail("Ошибка при открытии баз!!!", detail), "Ошибка при открытии баз!!!\n" + detail);
        EXPECT_FALSE(tables.sheet.isOpen() || tables.catalogue.isOpen() || tables.paidOut.isOpen());
        EXPECT_FALSE(lock.isLocked());
        EXPECT_FALSE(QFileInfo::exists(QDir(dir).filePath(".torgal.lock")));
        EXPECT_EQ(test::readAll(path), cut);
        // The broken table is removed before the next case rebuilds the base.
        QFile::remove(path);
    }
}

// When another BaseLock holds the directory, opening fails with a message naming the base, and the
// other holder keeps its lock.
TEST_F(OpenFixture, BaseOpenInAnotherCopyIsRefused) {
    const QString dir = makeDir(home, "base");
    tables::createEmptyBase(dir);
    BaseLock otherCopy;
    ASSERT_EQ(otherCopy.lock(dir), BaseLock::Outcome::Taken);

    EXPECT_EQ(open(true, "Касса", dir), "Информационная база «Касса» уже открыта в другой копии программы.");
    EXPECT_TRUE(detail.contains(".torgal.lock")) << detail.toStdString();
    EXPECT_FALSE(tables.sheet.isOpen());
    EXPECT_TRUE(otherCopy.isLocked());

    // Without a name the directory identifies the base.
    tables::createEmptyBase(home.path());
    BaseLock programDirCopy;
    ASSERT_EQ(programDirCopy.lock(home.path()), BaseLock::Outcome::Taken);
    // Without a chosen name, the message names the base by its native program directory path.
    EXPECT_EQ(open(false), QString("Информационная база «%1» уже открыта в другой копии программы.")
                               .arg(QDir::toNativeSeparators(loc.programDir())));

    // Once the other copy releases the lock, the same open succeeds.
    otherCopy.unlock();
    EXPECT_EQ(open(true, "Касса", dir), "") << detail.toStdString();
}

// Every name under a directory (hidden ones included, folders with a trailing "/").
QStringList tree(const QString& dir) {
    // Lists paths relative to `dir`, sorted, with a trailing "/" on folders. Comparing two lists
    // shows any file or folder added or removed.
    QStringList names;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        names << QDir(dir).relativeFilePath(path) + (QFileInfo(path).isDir() ? "/" : "");
    }
    names.sort();
    return names;
}

// Last written two hours ago.
void makeOld(const QString& path) {
    // Sets the modification time two hours back.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-7200), QFileDevice::FileModificationTime));
}

// Interrupted saves and upgrades leave hidden files of our own naming behind; opening the base
// removes them once it holds the lock, and nothing else.
TEST_F(OpenFixture, LeftoversOfInterruptedSavesAreRemovedOnceTheBaseIsLocked) {
    const QString dir = makeDir(home, "base");
    tables::createEmptyBase(dir);
    const QStringList base = tree(dir);
    const QStringList leftovers = {
        ".1.DBF.k3j2x.tmp",
        ".SPR.DBF.1z.tmp",
        ".SPR.MDX.zzzzzz.tmp",
        ".Torg.ini.5f.tmp",
        ".1.DBF.abc12.upgrade",
        ".1.dbf.0.upgrade",
        "..1.DBF.q9.upgrade.7k.tmp",
        ".spr-upgrade-AbC123/SPR.DBF",
        ".spr-upgrade-AbC123/SPR.MDX",
        ".spr-upgrade-AbC123/.SPR.DBF.3x.tmp",
        ".spr-upgrade-zzzzzz/",
    };
    // These stay: names that are not hidden, a suffix with "_" or no suffix, ".2.DBF" upgrades,
    // seven characters after "spr-upgrade-", an upgrade folder holding a subfolder, and files
    // inside other folders.
    const QStringList kept = {
        "notes.tmp",
        "1.DBF.abc.tmp",
        ".hidden",
        ".1.DBF.backup",
        ".SPR.DBF.ab_c.tmp",
        ".SPR.DBF.tmp",
        ".2.DBF.abc.upgrade",
        ".spr-upgrade-AbC1234/SPR.DBF",
        ".spr-upgrade-Xy9Xy9/SPR.DBF",
        ".spr-upgrade-Xy9Xy9/inner/",
        "Архив/.SPR.DBF.1z.tmp",
    };
    auto make = [&](const QStringList& names) {
        for (const QString& n : names) {
            if (n.endsWith('/'))
                ASSERT_TRUE(QDir(dir).mkpath(n));
            else
                test::writeAll(QDir(dir).filePath(n), "x");
        }
    };
    make(leftovers);
    make(kept);
    const QStringList before = tree(dir);

    // Another copy holds the base: its temporary files may be in the middle of a save.
    {
        BaseLock otherCopy;
        ASSERT_EQ(otherCopy.lock(dir), BaseLock::Outcome::Taken);
        EXPECT_NE(open(true, "Касса", dir), "");
        QStringList withLock = before;
        withLock << ".torgal.lock";
        withLock.sort();
        EXPECT_EQ(tree(dir), withLock);
    }

    ASSERT_EQ(open(true, "Касса", dir), "") << detail.toStdString();
    QStringList expected = base + QStringList{".torgal.lock"};
    for (const QString& n : kept) {
        expected << n;
        // Adds every parent folder of a kept path. For ".spr-upgrade-Xy9Xy9/inner/" the slash at
        // index 19 adds ".spr-upgrade-Xy9Xy9/", and the trailing slash ends the loop.
        for (qsizetype slash = n.indexOf('/'); slash > 0 && slash < n.size() - 1; slash = n.indexOf('/', slash + 1))
            expected << n.left(slash + 1);
    }
    expected.removeDuplicates();
    expected.sort();
    EXPECT_EQ(tree(dir), expected);
}

// Without a chosen base the program directory is the base, and its program-wide files (the base
// list, the party lists, the program's Torg.ini) are written by copies working on other bases
// too: their temporary files go only when no save can still be running.
TEST_F(OpenFixture, TemporaryFilesOfProgramWideFilesGoOnlyWhenOld) {
    // The base's own temporary file goes on the first open. Temporary files of the list, the party
    // tables and Torg.ini stay while they are new, and go on a later open once they are two hours
    // old.
    tables::createEmptyBase(home.path());
    const QStringList shared = {".2.dbf.a1.tmp", ".spr7.dbf.b2.tmp", ".SPR8.DBF.c3.tmp", ".Torg.ini.d4.tmp"};
    for (const QString& n : shared)
        test::writeAll(home.file(n), "x");
    test::writeAll(home.file(".1.DBF.e5.tmp"), "x");

    ASSERT_EQ(open(false), "") << detail.toStdString();
    EXPECT_FALSE(QFileInfo::exists(home.file(".1.DBF.e5.tmp")));
    for (const QString& n : shared)
        EXPECT_TRUE(QFileInfo::exists(home.file(n))) << n.toStdString();

    // The fixture's lock is released before the base is opened again.
    lock.unlock();
    for (const QString& n : shared)
        makeOld(home.file(n));
    ASSERT_EQ(open(false), "") << detail.toStdString();
    for (const QString& n : shared)
        EXPECT_FALSE(QFileInfo::exists(home.file(n))) << n.toStdString();
}

// An empty detail adds no second line. Otherwise the detail follows after a newline.
TEST(MessageWithDetail, NoDetailNoSecondLine) {
    EXPECT_EQ(messageWithDetail("Ошибка", ""), "Ошибка");
    EXPECT_EQ(messageWithDetail("Ошибка", "Таблица X"), "Ошибка\nТаблица X");
}

} // namespace
} // namespace torgal
