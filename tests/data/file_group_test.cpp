// Files replaced as one group: committed they are all new, dropped or killed they are all old, and
// whatever reads a file within the group sees what the group wrote.

#include "data/atomic_file.h"
#include "data/dbf_table.h"
#include "data/errors.h"
#include "data/ini_file.h"
#include "support/temp_home.h"

#include <QDir>
#include <gtest/gtest.h>

namespace torgal {
namespace {

QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

struct FileGroupTest : ::testing::Test {
    test::TempHome home;
    QString dir = home.file("base");
    QString a = QDir(dir).filePath("A.DBF");
    QString b = QDir(dir).filePath("B.DBF");
    QString ini = QDir(dir).filePath("Torg.ini");

    FileGroupTest() {
        QDir().mkpath(dir);
        replaceFile(a, QByteArray("old A"));
        IniFile(ini).writeString("Cash", "SumLast", "1,00");
    }
    // Inside a group: A replaced twice, B made, two separate writes of Torg.ini.
    void writeNew() {
        replaceFile(a, QByteArray("half A"));
        replaceFile(a, QByteArray("new A"));
        replaceFile(b, QByteArray("new B"));
        IniFile(ini).writeString("Cash", "SumLast", "2,00");
        IniFile(ini).writeString("Cash", "PolNew", "5");
    }
};

TEST_F(FileGroupTest, CommittedEverythingIsNewAndNothingElseIsLeft) {
    {
        FileGroup group(dir);
        writeNew();
        // Within the group the files already read back new, so read-modify-write keeps both keys.
        EXPECT_EQ(IniFile(ini).readString("Cash", "SumLast"), "2,00");
        EXPECT_TRUE(entries(dir).contains(FileGroup::kRecordName));
        group.commit();
    }
    EXPECT_EQ(test::readAll(a), "new A");
    EXPECT_EQ(test::readAll(b), "new B");
    EXPECT_EQ(IniFile(ini).readString("Cash", "SumLast"), "2,00");
    EXPECT_EQ(IniFile(ini).readString("Cash", "PolNew"), "5");
    EXPECT_EQ(entries(dir), (QStringList{"A.DBF", "B.DBF", "Torg.ini"}));
    EXPECT_FALSE(completePendingCommit(dir));
}

TEST_F(FileGroupTest, DroppedWithoutCommitEverythingIsOld) {
    const QByteArray oldIni = test::readAll(ini);
    {
        FileGroup group(dir);
        writeNew();
    }
    EXPECT_EQ(test::readAll(a), "old A");
    EXPECT_EQ(test::readAll(ini), oldIni);
    EXPECT_EQ(entries(dir), (QStringList{"A.DBF", "Torg.ini"})) << "the file the group made is gone";
}

TEST_F(FileGroupTest, AFolderLeftByAKillIsPutBackAtTheNextOpening) {
    const QByteArray oldIni = test::readAll(ini);
    const QString killed = home.file("killed");
    {
        FileGroup group(dir);
        writeNew();
        // The folder as a kill at this moment would leave it.
        QDir().mkpath(killed);
        for (const QString& f : entries(dir))
            ASSERT_TRUE(QFile::copy(QDir(dir).filePath(f), QDir(killed).filePath(f)));
    }
    EXPECT_TRUE(completePendingCommit(killed));
    EXPECT_EQ(test::readAll(QDir(killed).filePath("A.DBF")), "old A");
    EXPECT_EQ(test::readAll(QDir(killed).filePath("Torg.ini")), oldIni);
    EXPECT_EQ(entries(killed), (QStringList{"A.DBF", "Torg.ini"}));
    EXPECT_FALSE(completePendingCommit(killed)) << "done once";
}

TEST_F(FileGroupTest, ARecordNotOursTouchesNothing) {
    const QString outside = home.file("outside.DBF");
    replaceFile(outside, QByteArray("outside"));
    const QByteArray records[] = {
        "torgal-group 1\n.A.DBF.x1.tmp\t../outside.DBF\n", // a target outside the folder
        "torgal-group 1\n../outside.DBF\tA.DBF\n",         // a kept file outside the folder
        "torgal-group 1\n.B.DBF.x1.tmp\tA.DBF\n",          // a kept file of another target
        "something else\n\tA.DBF\n",                       // not a record of ours
        "torgal-group 1\n\tA.DBF",                         // cut short
        QByteArray(),
    };
    for (const QByteArray& record : records) {
        SCOPED_TRACE(record.toStdString());
        test::writeAll(QDir(dir).filePath(FileGroup::kRecordName), record);
        EXPECT_TRUE(completePendingCommit(dir));
        EXPECT_EQ(test::readAll(a), "old A");
        EXPECT_EQ(test::readAll(outside), "outside");
        EXPECT_EQ(entries(dir), (QStringList{"A.DBF", "Torg.ini"}));
    }
}

TEST_F(FileGroupTest, OnlyFilesOfItsFolderBelongToTheGroup) {
    const QString other = home.file("other.DBF");
    {
        FileGroup group(dir);
        replaceFile(a, QByteArray("new A"));
        replaceFile(other, QByteArray("elsewhere"));
    }
    EXPECT_EQ(test::readAll(a), "old A");
    EXPECT_EQ(test::readAll(other), "elsewhere") << "a file of another folder is written at once";
}

} // namespace
} // namespace torgal
