/*
 * Implements the two commands that work with the central database. publishCommand locks an
 * information base, finds the name it is registered under, reads the base's [Publish] settings and
 * sends the days still pending, then prints how many days were sent and how many remain.
 * pointsCommand turns its arguments into a connection string, one output format with its file, an
 * optional period and a stock flag. It then makes sure the schema exists, queries the database,
 * builds one report table and writes it as CSV, HTML or PDF. main calls pointsCommandDraws on the
 * raw argv before any Qt application exists, so that it can choose the application type.
 */
#include "points_commands.h"

#include "app/info_base.h"
#include "base_reading.h"
#include "catalogue_commands.h"
#include "data/formats.h"
#include "data/locations.h"
#include "documents.h"
#include "points/PrintPoints.h"
#include "points/pg.h"
#include "points/points_report.h"
#include "points/publish.h"
#include "points/schema.h"
#include "print/ui/qt_printer.h"
#include "sheet/sheet_csv.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <string_view>

namespace torgal::tool {

namespace {

// Carriage returns become newlines so a multi-line message prints as separate lines; the text goes
// out in the local 8-bit encoding, one trailing newline per call.
void say(FILE* to, const QString& text) {
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    std::fprintf(to, "%s\n", line.toLocal8Bit().constData());
}

// Text that fmt::tryToDate rejects becomes a UsageError naming both the option and the offending
// text, so main prints the message followed by the usage.
QDate dateArgument(const QString& option, const QString& text) {
    QDate d;
    if (!fmt::tryToDate(text, d))
        throw UsageError(QStringLiteral("%1: нужна дата ДД.ММ.ГГГГ, а не \"%2\"").arg(option, text));
    return d;
}

} // namespace

const char* pointsUsage() {
    return "  torgal-base publish КАТАЛОГ_БАЗЫ        опубликовать закрытые дни в центральной базе данных\n"
           "  torgal-base points БАЗА_ДАННЫХ (--csv|--html|--pdf) ФАЙЛ [--from ДД.ММ.ГГГГ] [--to ДД.ММ.ГГГГ]\n"
           "                     [--stock]            реализация (или остатки товаров) по всем точкам\n";
}

// No QStringList exists yet at this point, so argv is scanned directly: "--pdf" anywhere after
// "points" means a PDF will be drawn.
bool pointsCommandDraws(int argc, char** argv) {
    if (argc < 2 || std::string_view(argv[1]) != "points")
        return false;
    for (int i = 2; i < argc; ++i)
        if (std::string_view(argv[i]) == "--pdf")
            return true;
    return false;
}

int publishCommand(const QStringList& args) {
    if (args.size() != 1)
        throw UsageError(QStringLiteral("Нужен каталог информационной базы"));
    // The path is made absolute before it is checked, so the lock and the registered-name lookup
    // both see the same full path.
    const QString baseDir = QDir(args[0]).absolutePath();
    if (!QFileInfo(baseDir).isDir())
        throw Error(QStringLiteral("Нет каталога информационной базы «%1»").arg(QDir::toNativeSeparators(baseDir)));
    // The published marks are written into the base: the base is taken as every writing command takes it.
    BaseLock lock;
    // When the lock cannot be taken the command stops with exit 1 before anything is read or
    // written.
    if (!lockBase(lock, baseDir))
        return 1;
    Locations locations;
    // The base's registered name is looked up in the default program directory; the settings are
    // then read through these locations.
    locations.setBase(registeredBaseName(Locations::defaultProgramDir(), baseDir), baseDir);
    const points::PublishSettings settings = points::readPublishSettings(locations);
    if (!settings.enabled()) {
        say(stderr, QStringLiteral("torgal-base: в Torg.ini базы не задана [Publish] Database: публиковать некуда."));
        return 1;
    }
    // The connection string is checked before any connection is attempted; the returned optional
    // holds the reason when it is unusable.
    if (const auto problem = points::conninfoProblem(settings.database)) {
        say(stderr, QStringLiteral("torgal-base: ") + *problem);
        return 1;
    }
    const points::PublishResult result = points::publishPending(baseDir, settings);
    say(stdout, QStringLiteral("Точка «%1»: опубликовано дней: %2, осталось: %3.")
                    .arg(settings.point)
                    .arg(result.published)
                    .arg(result.remaining));
    // Exit 0 requires both no remaining days and no errors; otherwise every collected error is
    // printed and the exit is 1, even when some days were published.
    if (result.remaining == 0 && result.errors.isEmpty())
        return 0;
    for (const QString& e : result.errors)
        say(stderr, QStringLiteral("torgal-base: ") + e);
    return 1;
}

int pointsCommand(const QStringList& args) {
    QString database, output, format;
    points::ReportPeriod period;
    bool stock = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Consumes the argument after the current option and advances i, so the loop does not
        // treat the value as an argument of its own; an option given last throws UsageError.
        auto next = [&]() -> QString {
            if (i + 1 >= args.size())
                throw UsageError(QStringLiteral("После %1 нужно значение").arg(a));
            return args[++i];
        };
        if (a == u"--csv" || a == u"--html" || a == u"--pdf") {
            if (!format.isEmpty())
                throw UsageError(QStringLiteral("Нужен один вид файла: --csv, --html или --pdf"));
            // The format is the option without its dashes: "--pdf" gives "pdf", which the output
            // branches below compare against.
            format = a.mid(2);
            output = next();
        } else if (a == u"--from") {
            period.from = dateArgument(a, next());
        } else if (a == u"--to") {
            period.to = dateArgument(a, next());
        } else if (a == u"--stock") {
            stock = true;
        } else if (a.startsWith(u"--")) {
            throw UsageError(QStringLiteral("Неизвестный параметр %1").arg(a));
        } else if (database.isEmpty()) {
            database = a;
        } else {
            throw UsageError(QStringLiteral("Лишний аргумент \"%1\"").arg(a));
        }
    }
    if (database.isEmpty() || format.isEmpty())
        throw UsageError(QStringLiteral("Нужны строка подключения к базе данных и --csv, --html или --pdf с файлом"));
    // The order is checked only when both ends are given; either end may be left open.
    if (period.from.isValid() && period.to.isValid() && period.from > period.to)
        throw UsageError(QStringLiteral("Начало периода (--from) позже его конца (--to)"));

    const points::Connection db(database);
    points::ensureSchema(db);
    // The stock query also takes the period, and stockTable receives it again along with the rows.
    const points::ReportTable table = stock ? points::stockTable(period, points::queryStock(db, period))
                                            : points::pointsTable(points::queryPointsReport(db, period));
    if (format == u"csv") {
        csv::save(output, points::tableCsv(table));
    } else if (format == u"html") {
        csv::save(output, points::tableHtml(table));
    } else {
        // An empty PageSelection prints every page into a PDF job titled with the table's title.
        points::TableRenderer renderer(table);
        const std::unique_ptr<PrintJob> job = beginPdfJob(output, table.title);
        renderer.print(*job, PageSelection{});
    }
    return 0;
}

} // namespace torgal::tool
