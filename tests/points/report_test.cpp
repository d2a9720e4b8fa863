// The reports across points: the table with its totals, its CSV and HTML, the page renderer, and
// the two commands of torgal-base over two points on the private server.

#include "points/PrintPoints.h"
#include "points/pg.h"
#include "points/points_report.h"
#include "points/publish.h"
#include "support/points_fixture.h"
#include "support/recording_canvas.h"
#include "support/temp_home.h"

#include "data/ini_file.h"
#include "data/locations.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

// Lets gtest print QString values in failure messages as quoted UTF-8 text.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace torgal;
using namespace torgal::points;

namespace {

// Builds a Day line from UTF-8 literals in the order point, date, sold, remainder, hand-over; an
// empty string stays empty rather than becoming "0,00".
PointsLine day(const char* point, const QDate& d, const char* sold, const char* remainder, const char* handOver) {
    return {PointsLine::Day,         QString::fromUtf8(point),     d,
            QString::fromUtf8(sold), QString::fromUtf8(remainder), QString::fromUtf8(handOver)};
}

// The input is shuffled on purpose: the output groups lines by point, with Вокзал before Рынок,
// and orders days oldest first. Every column is summed across days, remainder included. For
// example, Вокзал sold is 100,00 + 0,05 = 100,05, its empty remainder adds nothing to 1,00, and
// the grand total of 100,35 is 100,05 + 0,30.
TEST(PointsReportTable, EachPointsDaysOldestFirstThenItsTotalThenTheGrandTotal) {
    const QDate d1(2026, 12, 1), d2(2026, 12, 2);
    const PointsReport r =
        buildPointsReport({}, {day("Рынок", d2, "0,10", "5,00", "0,10"), day("Вокзал", d1, "100,00", "1,00", "90,00"),
                               day("Рынок", d1, "0,20", "4,00", "0,20"), day("Вокзал", d2, "0,05", "", "")});
    const QList<PointsLine> expected{
        day("Вокзал", d1, "100,00", "1,00", "90,00"),
        day("Вокзал", d2, "0,05", "", ""),
        {PointsLine::PointTotal, QStringLiteral("Вокзал"), {}, "100,05", "1,00", "90,00"},
        day("Рынок", d1, "0,20", "4,00", "0,20"),
        day("Рынок", d2, "0,10", "5,00", "0,10"),
        {PointsLine::PointTotal, QStringLiteral("Рынок"), {}, "0,30", "9,00", "0,30"},
        {PointsLine::Total, {}, {}, "100,35", "10,00", "90,30"},
    };
    EXPECT_EQ(r.lines, expected);
    // points() gives each point once, in the order the report lists them.
    EXPECT_EQ(r.points(), (QStringList{QStringLiteral("Вокзал"), QStringLiteral("Рынок")}));

    // No days at all: the grand total alone.
    const PointsReport empty = buildPointsReport({}, {});
    // Even with no days the grand total line is present, and its sums are written with two
    // decimals and a comma.
    ASSERT_EQ(empty.lines.size(), 1);
    EXPECT_EQ(empty.lines[0].sold, QStringLiteral("0,00"));
}

// The point name holds a quote, a semicolon and a tag, so it exercises both escapings. The CSV
// starts with a UTF-8 byte order mark, ends each row with CRLF and separates cells with
// semicolons. Texts are quoted with inner quotes doubled, numbers are left bare, and total rows
// carry an empty date cell.
TEST(PointsReportTable, CsvAndHtmlPages) {
    const PointsReport r = buildPointsReport({QDate(2026, 12, 1), QDate(2026, 12, 31)},
                                             {day("Точка \"A\"; <b>", QDate(2026, 12, 3), "12,50", "3,00", "-1,50")});
    const QByteArray csv = tableCsv(pointsTable(r));
    const QByteArray expected = QByteArray("\xEF\xBB\xBF") +
                                QStringLiteral("\"Реализация по точкам с 01.12.2026 по 31.12.2026\"\r\n"
                                               "\"Точка\";\"Дата\";\"Реализация\";\"Остаток\";\"Остаток к сдаче\"\r\n"
                                               "\"Точка \"\"A\"\"; <b>\";\"03.12.2026\";12,50;3,00;-1,50\r\n"
                                               "\"Итого: Точка \"\"A\"\"; <b>\";\"\";12,50;3,00;-1,50\r\n"
                                               "\"Итого\";\"\";12,50;3,00;-1,50\r\n")
                                    .toUtf8();
    EXPECT_EQ(csv, expected);
    // The HTML must turn quotes and angle brackets into entities, so the raw "<b>\"" sequence
    // never appears.
    const QString html = QString::fromUtf8(tableHtml(pointsTable(r)));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>Точка &quot;A&quot;; &lt;b&gt;</td>")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("charset=utf-8")));
}

TEST(PointsReportPages, RowsRunOverPagesWithTheHeadingOnEach) {
    QList<PointsLine> days;
    // 300 days of one point give 302 rows with both totals, which is enough to need several pages.
    for (int i = 0; i < 300; ++i)
        days << day("Рынок", QDate(2026, 1, 1).addDays(i), "1,00", "1,00", "1,00");
    const ReportTable table = pointsTable(buildPointsReport({}, days));
    test::RecordingCanvas canvas;
    RenderTarget target{canvas};
    TableRenderer renderer(table);
    const int pages = renderer.paginate(target);
    ASSERT_GT(pages, 1);
    // Every row on exactly one page, in order.
    QList<int> starts = renderer.pageStarts();
    EXPECT_EQ(starts.first(), 0);
    EXPECT_TRUE(std::is_sorted(starts.begin(), starts.end()));
    EXPECT_LT(starts.last(), table.rows.size());
    for (int page = 1; page <= pages; ++page) {
        // The canvas is cleared on each pass so that findText sees only the page just drawn.
        canvas.clear();
        renderer.drawPage(target, page);
        EXPECT_NE(canvas.findText(QStringLiteral("Остаток к сдаче")), nullptr) << page;
        EXPECT_NE(canvas.findText(QStringLiteral("Стр. %1 из %2").arg(page).arg(pages)), nullptr) << page;
        // The report title is drawn on page 1 only, while the column heading and the "Стр. N из M"
        // footer appear on every page.
        EXPECT_EQ(canvas.findText(QStringLiteral("Реализация по точкам")) != nullptr, page == 1) << page;
        // Each page holds the rows it starts, and the next page starts after them.
        const int first = starts[page - 1];
        // Column 1 is the date; since every row has the same point name, the unique date is what
        // ties this row to this page.
        EXPECT_NE(canvas.findText(table.rows[first][1]), nullptr) << page;
    }
    // After the loop the canvas still holds the last page, so this checks that the totals end up
    // there.
    EXPECT_NE(canvas.findText(QStringLiteral("Итого")), nullptr);
}

// ---- the commands over two points

QString tool() { return QStringLiteral(TORGAL_BASE_TOOL); }

// Holds one run's exit code and its decoded stdout and stderr; the code stays at -1 until a run
// fills it in.
struct ToolRun {
    int code = -1;
    QString out, err;
};

// Waits up to 60 seconds. A timeout fails the test but still returns whatever output was captured,
// which is decoded with the local 8-bit encoding.
ToolRun runTool(const QStringList& args) {
    QProcess p;
    p.start(tool(), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// Registers the base directory under the point's name and stores the database connection string
// and point name as that base's publish settings.
void setPublish(const QString& base, const QString& database, const QString& point) {
    Locations loc(base);
    loc.setBase(point, base);
    writePublishSettings(loc, {database, point});
}

// Needs a scratch PostgreSQL database and is skipped, with the reason, when none is available. Two
// bases are archived with different start dates and day counts, and each gets its own point name
// on the same database.
TEST(PointsCommands, TwoPointsPublishAndReport) {
    test::ScratchDatabase db(QStringLiteral("report"));
    if (!db.available())
        GTEST_SKIP() << test::ScratchDatabase::skipReason().toStdString();
    test::TempHome home;
    const QString market = home.file(QStringLiteral("market")), station = home.file(QStringLiteral("station"));
    test::archiveFixtureDays(market, QDate(2026, 12, 1), 3, 5);
    test::archiveFixtureDays(station, QDate(2026, 12, 2), 2, 4);
    setPublish(market, db.conninfo(), QStringLiteral("Рынок"));
    setPublish(station, db.conninfo(), QStringLiteral("Вокзал"));

    ToolRun r = runTool({QStringLiteral("publish"), market});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("Точка «Рынок»: опубликовано дней: 3, осталось: 0."));
    r = runTool({QStringLiteral("publish"), station});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // Publishing the same base again publishes zero days, so a repeated run adds nothing.
    r = runTool({QStringLiteral("publish"), station});
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("Точка «Вокзал»: опубликовано дней: 0, осталось: 0."));

    const QString csvPath = home.file(QStringLiteral("points.csv"));
    // With only --from given, the title names just the start date, and Рынок's day of 01.12.2026
    // falls outside the range.
    r = runTool({QStringLiteral("points"), db.conninfo(), QStringLiteral("--csv"), csvPath, QStringLiteral("--from"),
                 QStringLiteral("02.12.2026")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // mid(3) drops the byte order mark, and splitting on CRLF leaves a trailing empty string,
    // which is why QString() ends the expected list.
    const QStringList lines = QString::fromUtf8(test::readAll(csvPath).mid(3)).split(QStringLiteral("\r\n"));
    // Each product sells 1, 2, 3 … on the point's first, second, third day; prices 10,50, 11,50 …;
    // 10,00 paid out each day.
    const QStringList expected{
        QStringLiteral("\"Реализация по точкам с 02.12.2026\""),
        QStringLiteral("\"Точка\";\"Дата\";\"Реализация\";\"Остаток\";\"Остаток к сдаче\""),
        QStringLiteral("\"Вокзал\";\"02.12.2026\";48,00;1025,50;38,00"),
        QStringLiteral("\"Вокзал\";\"03.12.2026\";96,00;977,50;86,00"),
        QStringLiteral("\"Итого: Вокзал\";\"\";144,00;2003,00;124,00"),
        QStringLiteral("\"Рынок\";\"02.12.2026\";125,00;1311,00;115,00"),
        QStringLiteral("\"Рынок\";\"03.12.2026\";187,50;1248,50;177,50"),
        QStringLiteral("\"Итого: Рынок\";\"\";312,50;2559,50;292,50"),
        QStringLiteral("\"Итого\";\"\";456,50;4562,50;416,50"),
        QString(),
    };
    EXPECT_EQ(lines, expected);

    const QString stockPath = home.file(QStringLiteral("stock.csv"));
    r = runTool(
        {QStringLiteral("points"), db.conninfo(), QStringLiteral("--stock"), QStringLiteral("--csv"), stockPath});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QString stock = QString::fromUtf8(test::readAll(stockPath));
    // Stock lines carry point, date, code, name, price, quantity and sum, where the sum is price
    // times quantity: 10,50 × 18 = 189,00 and 14,50 × 22 = 319,00.
    EXPECT_TRUE(stock.contains(QStringLiteral("\"Вокзал\";\"03.12.2026\";1000;\"Товар 1\";10,50;18;189,00")))
        << stock.toStdString();
    EXPECT_TRUE(stock.contains(QStringLiteral("\"Рынок\";\"03.12.2026\";1004;\"Товар 5\";14,50;22;319,00")))
        << stock.toStdString();

    const QString pdf = home.file(QStringLiteral("points.pdf"));
    r = runTool({QStringLiteral("points"), db.conninfo(), QStringLiteral("--pdf"), pdf});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // Only the PDF signature at the start of the file is checked.
    EXPECT_TRUE(test::readAll(pdf).startsWith("%PDF"));
}

// Each refusal exits with 1 and explains itself on stderr. The first is a base with no [Publish]
// Database setting.
TEST(PointsCommands, RefusalsSayWhy) {
    test::TempHome home;
    test::archiveFixtureDays(home.path(), QDate(2026, 12, 1), 1, 2);
    ToolRun r = runTool({QStringLiteral("publish"), home.path()});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("[Publish] Database"))) << r.err.toStdString();

    // A connection string with a password is refused with a pointer to ~/.pgpass, and the password
    // itself is never echoed.
    IniFile(home.file(QStringLiteral("Torg.ini")))
        .writeString(QStringLiteral("Publish"), QStringLiteral("Database"),
                     QStringLiteral("postgresql://point:secret-word@db/torgal"));
    r = runTool({QStringLiteral("publish"), home.path()});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("~/.pgpass"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("secret-word")));

    IniFile(home.file(QStringLiteral("Torg.ini")))
        .writeString(QStringLiteral("Publish"), QStringLiteral("Database"),
                     QStringLiteral("host=/nonexistent/torgal dbname=torgal"));
    // With an unreachable host, the summary still goes to stdout and shows the day left
    // unpublished, while the failure goes to stderr.
    r = runTool({QStringLiteral("publish"), home.path()});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("осталось: 1"))) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Не удалось подключиться"))) << r.err.toStdString();

    r = runTool({QStringLiteral("points"), QStringLiteral("host=db password=x"), QStringLiteral("--csv"),
                 home.file(QStringLiteral("x.csv"))});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("~/.pgpass")));
    // A date that does not exist is an argument error, so the tool exits with 2 rather than 1 and
    // names the offending option.
    r = runTool({QStringLiteral("points"), QStringLiteral("host=db"), QStringLiteral("--csv"),
                 home.file(QStringLiteral("x.csv")), QStringLiteral("--from"), QStringLiteral("31.02.2026")});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("--from"))) << r.err.toStdString();
}

} // namespace
