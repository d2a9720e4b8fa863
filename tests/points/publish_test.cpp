// Publishing archived days: the connection string's checks, what a day holds, which days are
// pending, and (on the test run's private PostgreSQL) the transactions and their replacement.

#include "data/base_tables.h"
#include "data/ini_file.h"
#include "data/locations.h"
#include "points/pg.h"
#include "points/publish.h"
#include "points/schema.h"
#include "sheet/day_archive.h"
#include "support/points_fixture.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>

#include <functional>

#include <gtest/gtest.h>

[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace torgal;
using namespace torgal::points;
using torgal::test::FixtureDay;

namespace {

const QDate kDay(2026, 12, 1);

QStringList names(int n) {
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << QStringLiteral("Товар %1").arg(i);
    return out;
}

QString archiveDay(const QString& base, const QDate& date, int soldEach = 1, QStringList productNames = names(3)) {
    FixtureDay day;
    day.date = date;
    day.names = std::move(productNames);
    day.soldEach = soldEach;
    day.paidOutNotes = {QStringLiteral("хлеб"), QStringLiteral("вода")};
    day.debtNotes = {QStringLiteral("Петров")};
    return test::archiveFixtureDay(base, day);
}

TEST(PublishConninfo, PasswordsAndBrokenStringsAreRefusedWithoutEchoingThem) {
    const struct {
        const char* conninfo;
        bool password;
        bool problem;
    } cases[] = {
        {"host=db.example dbname=torgal user=point1 sslmode=require", false, false},
        {"postgresql://point1@db.example:5433/torgal?sslmode=verify-full", false, false},
        {"service=torgal", false, false},
        {"host=db.example dbname=torgal password=secret-word", true, true},
        {"postgresql://point1:secret-word@db.example/torgal", true, true},
        {"postgresql://point1@db.example/torgal?password=secret-word", true, true},
        {"host=db.example password='secret-word", false, true}, // unterminated quote
        {"   ", false, true},
    };
    for (const auto& c : cases) {
        const auto problem = conninfoProblem(QString::fromUtf8(c.conninfo));
        EXPECT_EQ(problem.has_value(), c.problem) << c.conninfo;
        if (problem) {
            EXPECT_FALSE(problem->contains(QStringLiteral("secret-word"))) << c.conninfo;
            EXPECT_EQ(*problem == storedPasswordText(), c.password) << c.conninfo;
        }
    }
    EXPECT_TRUE(storedPasswordText().contains(QStringLiteral("~/.pgpass")));
    EXPECT_TRUE(storedPasswordText().contains(QStringLiteral("PGPASSFILE")));
}

TEST(PublishConninfo, TargetNamesWhereButNotWho) {
    EXPECT_EQ(targetText(QStringLiteral("host=db port=5433 dbname=torgal user=point1 sslmode=require")),
              QStringLiteral("host=db port=5433 dbname=torgal"));
    EXPECT_EQ(targetText(QStringLiteral("postgresql://point1@db/torgal")), QStringLiteral("host=db dbname=torgal"));
}

TEST(PublishSettingsFile, StoredPasswordIsRefusedAndNothingIsWritten) {
    test::TempHome home;
    Locations loc(home.path());
    loc.setBase(QStringLiteral("Киоск"), home.path());
    EXPECT_EQ(readPublishSettings(loc).point, QStringLiteral("Киоск")); // the registered name by default
    EXPECT_FALSE(readPublishSettings(loc).enabled());

    writePublishSettings(loc, {QStringLiteral("host=db dbname=torgal"), QStringLiteral("Рынок №2")});
    const QByteArray before = test::readAll(loc.baseIni());
    try {
        writePublishSettings(loc, {QStringLiteral("host=db dbname=torgal password=x"), QStringLiteral("Рынок")});
        FAIL() << "a password was stored";
    } catch (const Error& e) {
        EXPECT_EQ(e.text(), storedPasswordText());
    }
    EXPECT_EQ(test::readAll(loc.baseIni()), before);
    const PublishSettings s = readPublishSettings(loc);
    EXPECT_EQ(s.database, QStringLiteral("host=db dbname=torgal"));
    EXPECT_EQ(s.point, QStringLiteral("Рынок №2"));

    // A password put into Torg.ini by hand is refused when publishing, before any connection.
    IniFile(loc.baseIni())
        .writeString(QStringLiteral("Publish"), QStringLiteral("Database"),
                     QStringLiteral("host=/nonexistent password=x"));
    archiveDay(home.path(), kDay);
    const PublishResult r = publishPending(home.path(), readPublishSettings(loc));
    EXPECT_EQ(r.published, 0);
    EXPECT_EQ(r.remaining, 1);
    ASSERT_EQ(r.errors.size(), 1);
    EXPECT_EQ(r.errors[0], storedPasswordText());
}

TEST(PublishTexts, ArrayLiteralQuotesEveryElement) {
    EXPECT_EQ(arrayLiteral({QStringLiteral("a"), std::nullopt, QStringLiteral(R"(x"y\z)"), QStringLiteral("{,}")}),
              QStringLiteral(R"({"a",NULL,"x\"y\\z","{,}"})"));
    EXPECT_EQ(arrayLiteral({}), QStringLiteral("{}"));
    EXPECT_EQ(numberParam(QStringLiteral("12,50")), Param(QStringLiteral("12.5")));
    EXPECT_EQ(numberParam(QStringLiteral("-3")), Param(QStringLiteral("-3")));
    EXPECT_EQ(numberParam(QString()), std::nullopt);
    EXPECT_EQ(numberParam(QStringLiteral("abc")), std::nullopt);
    EXPECT_EQ(numberText(QStringLiteral("1234.5"), 2), QStringLiteral("1234,50"));
    EXPECT_EQ(numberText(QStringLiteral("7.000"), -1), QStringLiteral("7"));
}

TEST(PublishRead, ArchivedDayGivesSheetCashAndDebts) {
    test::TempHome home;
    const QString folder = archiveDay(home.path(), kDay, 2);
    const DayRecord d = readArchivedDay(archive::ReadDay(folder));
    EXPECT_EQ(d.day, kDay);
    EXPECT_EQ(d.archive, QStringLiteral("2026-12-01"));
    ASSERT_EQ(d.sheet.size(), 3);
    EXPECT_EQ(d.sheet[0].name, QStringLiteral("Товар 1"));
    EXPECT_EQ(d.sheet[0].code, QStringLiteral("1000"));
    EXPECT_EQ(d.sheet[0].price, QStringLiteral("10,50"));
    EXPECT_EQ(d.sheet[0].soldQty, QStringLiteral("2"));
    EXPECT_EQ(d.sheet[0].soldSum, QStringLiteral("21,00"));
    // prices 10,50 11,50 12,50, two sold of each
    EXPECT_EQ(d.sold, QStringLiteral("69,00"));
    EXPECT_TRUE(d.hasCash);
    EXPECT_EQ(d.seller, QStringLiteral("Иванова"));
    EXPECT_EQ(d.handOver, QStringLiteral("-1,00")); // 69 - 20 paid out - 50 lent
    ASSERT_EQ(d.paidOut.size(), 2);
    EXPECT_EQ(d.paidOut[1].note, QStringLiteral("вода"));
    EXPECT_EQ(d.paidOut[1].amount, QStringLiteral("10,00"));
    ASSERT_EQ(d.debts.size(), 1);
    EXPECT_EQ(d.debts[0].note, QStringLiteral("Петров"));
    EXPECT_EQ(d.debts[0].given, QStringLiteral("01.12.2026"));
}

TEST(PublishPending, OldestFirstWithoutRestoreStatesOrMarkedDays) {
    test::TempHome home;
    const QString base = home.path();
    archiveDay(base, kDay.addDays(1));
    archiveDay(base, kDay);
    archive::DaySummary restoreState;
    restoreState.date = kDay.addDays(2);
    restoreState.reason = archive::Reason::Restore;
    restoreState.restored = QStringLiteral("2026-12-01");
    archive::ArchiveDay(base, restoreState, {});

    const PublishSettings a{QStringLiteral("host=db dbname=torgal"), QStringLiteral("Рынок")};
    QList<archive::ArchivedDay> pending = pendingDays(base, a);
    ASSERT_EQ(pending.size(), 2);
    EXPECT_EQ(pending[0].summary.date, kDay);
    EXPECT_EQ(pending[1].summary.date, kDay.addDays(1));

    QFile mark(markPath(pending[0].path));
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    mark.write(markText(a));
    mark.close();
    EXPECT_EQ(pendingDays(base, a).size(), 1);
    // Another point name or another database: every day goes there too.
    EXPECT_EQ(pendingDays(base, {a.database, QStringLiteral("Вокзал")}).size(), 2);
    EXPECT_EQ(pendingDays(base, {QStringLiteral("host=db2 dbname=torgal"), a.point}).size(), 2);
}

// ---- on the private server

class PublishDb : public ::testing::Test {
protected:
    void SetUp() override {
        db_ = std::make_unique<test::ScratchDatabase>(QStringLiteral("publish"));
        if (!db_->available())
            GTEST_SKIP() << test::ScratchDatabase::skipReason().toStdString();
    }
    QString conninfo() const { return db_->conninfo(); }
    // Every published row of the database as text, the publishing time left out.
    QStringList snapshot() const {
        Connection c(conninfo());
        QStringList out;
        for (const char* sql :
             {"SELECT p.name, d.day, d.archive, d.sequence, d.sold, d.remainder, d.hand_over, d.seller, d.new_debts"
              " FROM torgal.days d JOIN torgal.points p ON p.id = d.point_id ORDER BY 1, 2",
              "SELECT point_id, day, line, code, name, price, sold_qty, sold_sum, remainder_qty FROM torgal.sheet_rows"
              " ORDER BY 1, 2, 3",
              "SELECT point_id, day, line, amount, note FROM torgal.paid_out ORDER BY 1, 2, 3",
              "SELECT point_id, day, line, amount, note, given FROM torgal.debts ORDER BY 1, 2, 3"}) {
            const Result r = c.exec(sql);
            for (int i = 0; i < r.rows(); ++i) {
                QStringList cells;
                for (int k = 0; k < r.columns(); ++k)
                    cells << (r.isNull(i, k) ? QStringLiteral("NULL") : r.text(i, k));
                out << cells.join(QLatin1Char('|'));
            }
        }
        return out;
    }
    std::unique_ptr<test::ScratchDatabase> db_;
};

TEST_F(PublishDb, SchemaIsMadeOnceAndIsVersioned) {
    Connection c(conninfo());
    ensureSchema(c);
    ensureSchema(c);
    const Result r = c.exec("SELECT count(*), max(version) FROM torgal.version");
    EXPECT_EQ(r.text(0, 0), QStringLiteral("1"));
    EXPECT_EQ(r.text(0, 1), QString::number(kSchemaVersion));
    c.exec("INSERT INTO torgal.version (version) VALUES (99)");
    EXPECT_THROW(ensureSchema(c), DatabaseError);
}

TEST_F(PublishDb, PublishingTwiceGivesTheSameRows) {
    test::TempHome home;
    archiveDay(home.path(), kDay, 1);
    archiveDay(home.path(), kDay.addDays(1), 2);
    const PublishSettings s{conninfo(), QStringLiteral("Рынок")};

    PublishResult r = publishPending(home.path(), s);
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join(u'\n').toStdString();
    EXPECT_EQ(r.published, 2);
    EXPECT_EQ(r.remaining, 0);
    const QStringList first = snapshot();
    EXPECT_EQ(first.size(), 2 + 6 + 4 + 2);

    // Nothing pending: nothing goes over.
    r = publishPending(home.path(), s);
    EXPECT_EQ(r.published, 0);
    // The marks lost (a copied base): every day goes over again and replaces itself.
    for (const archive::ArchivedDay& day : archive::ListDays(archive::archiveDir(home.path())))
        QFile::remove(markPath(day.path));
    r = publishPending(home.path(), s);
    EXPECT_EQ(r.published, 2);
    EXPECT_EQ(snapshot(), first);
}

TEST_F(PublishDb, DayClosedAgainReplacesTheFirstClosingAndNeverTheOtherWay) {
    test::TempHome home;
    const PublishSettings s{conninfo(), QStringLiteral("Рынок")};
    const QString firstClosing = archiveDay(home.path(), kDay, 1);
    ASSERT_TRUE(publishPending(home.path(), s).errors.isEmpty());
    // The day restored and closed again with other sales: the archive's second folder of that date.
    const QString secondClosing = archiveDay(home.path(), kDay, 3, names(2));
    EXPECT_TRUE(secondClosing.endsWith(QStringLiteral("2026-12-01-2")));
    const PublishResult r = publishPending(home.path(), s);
    EXPECT_EQ(r.published, 1);

    Connection c(conninfo());
    auto dayRow = [&] {
        const Result row = c.exec("SELECT archive, sold, (SELECT count(*) FROM torgal.sheet_rows) FROM torgal.days");
        EXPECT_EQ(row.rows(), 1);
        return row.text(0, 0) + u'|' + row.text(0, 1) + u'|' + row.text(0, 2);
    };
    EXPECT_EQ(dayRow(), QStringLiteral("2026-12-01-2|66|2")); // 3 × (10,50 + 11,50)
    // The first closing published again (its mark lost) leaves the newer one in place.
    QFile::remove(markPath(firstClosing));
    EXPECT_EQ(publishPending(home.path(), s).published, 1);
    EXPECT_EQ(dayRow(), QStringLiteral("2026-12-01-2|66|2"));
}

TEST_F(PublishDb, ServerDownLeavesDaysPendingAndTheyGoOverOnceWhenItIsBack) {
    test::TempHome home;
    archiveDay(home.path(), kDay);
    archiveDay(home.path(), kDay.addDays(1));
    const PublishSettings down{QStringLiteral("host=/nonexistent/torgal port=5432 dbname=torgal"),
                               QStringLiteral("Рынок")};
    PublishResult r = publishPending(home.path(), down);
    EXPECT_EQ(r.published, 0);
    EXPECT_EQ(r.remaining, 2);
    ASSERT_EQ(r.errors.size(), 1);
    EXPECT_TRUE(r.errors[0].startsWith(QStringLiteral("Не удалось подключиться к базе данных")))
        << r.errors[0].toStdString();
    EXPECT_TRUE(failureText(r).contains(QStringLiteral("не опубликовано дней: 2")));
    for (const archive::ArchivedDay& day : archive::ListDays(archive::archiveDir(home.path())))
        EXPECT_FALSE(QFile::exists(markPath(day.path)));

    // Back (same base, now reaching the server): caught up, once.
    const PublishSettings up{conninfo(), down.point};
    r = publishPending(home.path(), up);
    EXPECT_EQ(r.published, 2);
    EXPECT_EQ(r.remaining, 0);
    EXPECT_EQ(publishPending(home.path(), up).published, 0);
    EXPECT_EQ(Connection(conninfo()).exec("SELECT count(*) FROM torgal.days").text(0, 0), QStringLiteral("2"));
}

TEST_F(PublishDb, PointRolesOfTheOwnersGroupShareTheTables) {
    // The README's set-up: an owner role without login, the database its own, one role per point.
    const QString suffix = db_->name().right(12);
    const QString owner = QStringLiteral("owner_") + suffix, one = QStringLiteral("p1_") + suffix,
                  two = QStringLiteral("p2_") + suffix;
    Connection admin(*test::privateServer());
    struct DropRoles {
        Connection& c;
        QStringList roles;
        std::function<void()> before;
        ~DropRoles() {
            if (before)
                before();
            for (const QString& r : roles)
                try {
                    c.exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(r).toUtf8().constData());
                } catch (const Error&) {
                }
        }
    } drop{admin, {one, two, owner}, [this] { db_.reset(); }};
    // Role names cannot be parameters; these are letters, digits and "_".
    for (const QString& sql : {QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(owner),
                               QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE %2").arg(one, owner),
                               QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE %2").arg(two, owner),
                               QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(db_->name(), owner)})
        admin.exec(sql.toUtf8().constData());
    // PostgreSQL 15 lets only the owner create in the public schema; the program makes its own.
    const QString host = qEnvironmentVariable("TORGAL_PG_HOST");
    const QString port = qEnvironmentVariable("TORGAL_PG_PORT", QStringLiteral("5432"));
    auto as = [&](const QString& role) {
        return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4").arg(host, port, db_->name(), role);
    };
    test::TempHome home;
    const QString a = home.file(QStringLiteral("a")), b = home.file(QStringLiteral("b"));
    archiveDay(a, kDay);
    archiveDay(b, kDay);
    PublishResult r = publishPending(a, {as(one), QStringLiteral("Рынок")});
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join(u'\n').toStdString();
    r = publishPending(b, {as(two), QStringLiteral("Вокзал")});
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join(u'\n').toStdString();
    Connection c(conninfo());
    EXPECT_EQ(c.exec("SELECT count(*) FROM torgal.days").text(0, 0), QStringLiteral("2"));
    EXPECT_EQ(c.exec("SELECT tableowner FROM pg_tables WHERE schemaname = 'torgal' AND tablename = 'days'").text(0, 0),
              owner);
}

TEST_F(PublishDb, HostileNamesSurviveTheRoundTrip) {
    const QStringList hostile{
        QStringLiteral("'; DROP TABLE torgal.days; --"),
        QStringLiteral(R"("кавычки" и \обратная\ черта)"),
        QStringLiteral("{a,b},NULL"),
        QStringLiteral("NULL"),
        QStringLiteral("<script>alert(1)</script>"),
        QStringLiteral("Ёлка №5 — «тест» $1 %s"),
    };
    test::TempHome home;
    FixtureDay day;
    day.date = kDay;
    day.names = hostile;
    day.paidOutNotes = hostile;
    day.debtNotes = hostile;
    day.seller = hostile[0];
    test::archiveFixtureDay(home.path(), day);
    const QString point = QStringLiteral(R"(Точка "O'Brien"; DELETE FROM torgal.points; --)");
    const PublishResult r = publishPending(home.path(), {conninfo(), point});
    ASSERT_TRUE(r.errors.isEmpty()) << r.errors.join(u'\n').toStdString();

    Connection c(conninfo());
    auto column = [&](const char* sql) {
        QStringList out;
        const Result res = c.exec(sql);
        for (int i = 0; i < res.rows(); ++i)
            out << res.text(i, 0);
        return out;
    };
    EXPECT_EQ(column("SELECT name FROM torgal.points"), QStringList{point});
    EXPECT_EQ(column("SELECT name FROM torgal.sheet_rows ORDER BY line"), hostile);
    EXPECT_EQ(column("SELECT note FROM torgal.paid_out ORDER BY line"), hostile);
    EXPECT_EQ(column("SELECT note FROM torgal.debts ORDER BY line"), hostile);
    EXPECT_EQ(column("SELECT seller FROM torgal.days"), QStringList{hostile[0]});
}

} // namespace
