// A publishing killed in the middle of its transaction: the day is in the database whole or not
// at all, its folder is marked only when it is there, and the next publishing completes it.

#include "data/locations.h"
#include "points/pg.h"
#include "points/publish.h"
#include "points/schema.h"
#include "sheet/day_archive.h"
#include "support/points_fixture.h"
#include "support/temp_home.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

using namespace torgal;
using namespace torgal::points;

namespace {

TEST(PublishKill, KilledInsideTheTransactionLeavesAllOrNothing) {
    test::ScratchDatabase db(QStringLiteral("kill"));
    if (!db.available())
        GTEST_SKIP() << test::ScratchDatabase::skipReason().toStdString();
    test::TempHome home;
    const QString base = home.file(QStringLiteral("base"));
    constexpr int kProducts = 20000;
    test::archiveFixtureDays(base, QDate(2026, 12, 1), 1, kProducts);
    Locations loc(base);
    loc.setBase(QStringLiteral("Рынок"), base);
    writePublishSettings(loc, {db.conninfo(), QStringLiteral("Рынок")});
    Connection watch(db.conninfo());
    // The schema first, so the publishing's own transaction is the one caught.
    ensureSchema(watch);

    QProcess child;
    child.start(QStringLiteral(TORGAL_BASE_TOOL), {QStringLiteral("publish"), base});
    ASSERT_TRUE(child.waitForStarted());
    bool caught = false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000 && child.state() == QProcess::Running) {
        const Result r =
            watch.exec("SELECT count(*) FROM pg_stat_activity WHERE application_name = 'torgal'"
                       " AND datname = current_database() AND xact_start IS NOT NULL AND pid <> pg_backend_pid()");
        if (r.text(0, 0) != u"0") {
            child.kill(); // SIGKILL: no cleanup of any kind
            caught = true;
            break;
        }
        QThread::msleep(2);
    }
    child.waitForFinished();
    ASSERT_TRUE(caught) << "the publishing ended before its transaction was seen";

    // The server ends the dead client's transaction when it notices the closed connection.
    clock.restart();
    while (clock.elapsed() < 30000) {
        const Result r = watch.exec("SELECT count(*) FROM pg_stat_activity WHERE application_name = 'torgal'"
                                    " AND datname = current_database() AND pid <> pg_backend_pid()");
        if (r.text(0, 0) == u"0")
            break;
        QThread::msleep(20);
    }
    const QString folder = archive::ListDays(archive::archiveDir(base)).first().path;
    const Result after =
        watch.exec("SELECT (SELECT count(*) FROM torgal.days), (SELECT count(*) FROM torgal.sheet_rows)");
    const bool whole = after.text(0, 0) == u"1" && after.text(0, 1) == QString::number(kProducts);
    const bool nothing = after.text(0, 0) == u"0" && after.text(0, 1) == u"0";
    EXPECT_TRUE(whole || nothing) << after.text(0, 0).toStdString() << " days, " << after.text(0, 1).toStdString()
                                  << " lines";
    if (QFile::exists(markPath(folder))) {
        EXPECT_TRUE(whole);
    }

    const PublishResult r = publishPending(base, readPublishSettings(loc));
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join(u'\n').toStdString();
    EXPECT_EQ(r.remaining, 0);
    const Result done =
        watch.exec("SELECT (SELECT count(*) FROM torgal.days), (SELECT count(*) FROM torgal.sheet_rows)");
    EXPECT_EQ(done.text(0, 0), QStringLiteral("1"));
    EXPECT_EQ(done.text(0, 1), QString::number(kProducts));
    EXPECT_TRUE(QFile::exists(markPath(folder)));
}

} // namespace
