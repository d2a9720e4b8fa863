// torgal-base: makes and inspects information bases from the command line.
//   torgal-base new DIR                  an empty information base in DIR
//   torgal-base demo DIR                 a demo base with forty products and one day's figures
//   torgal-base register PROGDIR NAME DIR  registers DIR under NAME in PROGDIR/2.dbf
//   torgal-base dump TABLE               prints TABLE as UTF-8 tab-separated text
//   torgal-base pdf … / html …           documents without a display (documents.h)
//   torgal-base html / import …          the catalogue's page and import (catalogue_commands.h)
//   torgal-base publish / points …       the central database (points_commands.h)

#include "app/info_base.h"
#include "catalogue_commands.h"
#include "csv_command.h"
#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/errors.h"
#include "data/formats.h"
#include "documents.h"
#include "platform/fonts.h"
#include "points_commands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <string_view>

using namespace torgal;

namespace {

// Prints the fixed command lines, then the CSV and points usage texts, which carry their own
// indentation and newlines, then one indented line per registered document kind. Returns 2, the
// exit status for a command line that cannot be used.
int usage() {
    std::fputs("Использование:\n"
               "  torgal-base new КАТАЛОГ                 создать пустую информационную базу\n"
               "  torgal-base demo КАТАЛОГ                создать демонстрационную базу\n"
               "  torgal-base register ПРОГ_КАТАЛОГ ИМЯ КАТАЛОГ  зарегистрировать базу в 2.dbf\n"
               "  torgal-base dump ТАБЛИЦА                вывести таблицу (UTF-8, через табуляцию)\n"
               "  torgal-base html КАТАЛОГ_БАЗЫ --catalogue ФАЙЛ.html  справочник товаров в HTML\n"
               "  torgal-base import КАТАЛОГ_БАЗЫ ИСТОЧНИК --append|--replace --map name=ПОЛЕ[,price=ПОЛЕ,...]\n"
               "                                          импорт справочника из dBase, Paradox или CSV\n",
               stderr);
    std::fputs(tool::kCsvUsage, stderr);
    std::fputs(tool::pointsUsage(), stderr);
    for (const QString& line : tool::documentUsage())
        std::fprintf(stderr, "  %s\n", line.toLocal8Bit().constData());
    return 2;
}

// Gives one field of the current record as dump text. Blank numeric storage yields an empty cell
// rather than 0. A Numeric or Float field with zero decimals prints as an integer; one with
// decimals, and every Double, goes through fmt::general, so a Numeric field with 2 decimals
// holding "12.50" is read by asFloat.
QString cellText(const DbfTable& t, const FieldDef& f) {
    switch (f.type) {
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Double:
        if (t.asString(f.name).trimmed().isEmpty())
            return {};
        if (f.type != FieldType::Double && f.decimals == 0)
            return fmt::integer(t.asInteger(f.name));
        return fmt::general(t.asFloat(f.name));
    case FieldType::Integer:
    case FieldType::AutoInc:
        return fmt::integer(t.asInteger(f.name));
    // An empty or unreadable date gives an invalid QDate and an empty cell.
    case FieldType::Date: {
        const QDate d = t.asDate(f.name);
        return d.isValid() ? fmt::shortDate(d) : QString();
    }
    // A blank logical field stays empty instead of printing "F".
    case FieldType::Logical:
        return t.asString(f.name).trimmed().isEmpty() ? QString() : (t.asBool(f.name) ? "T" : "F");
    // Tabs, newlines and carriage returns become spaces so each record stays on one line and its
    // columns stay under the header's.
    default: {
        QString s = t.asString(f.name);
        s.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        s.replace(QLatin1Char('\r'), QLatin1Char(' '));
        return s;
    }
    }
}

// The table is opened by directory and file name split from the given path. The output is a header
// row of field names, then one row per record from first() until eof(), written as UTF-8 whatever
// the locale. Whatever open throws reaches main's handlers.
int dump(const QString& path) {
    const QFileInfo fi(path);
    DbfTable t;
    t.open(fi.absolutePath(), fi.fileName());
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    QStringList names;
    for (const FieldDef& f : t.fieldDefs())
        names << f.name;
    out << names.join(QLatin1Char('\t')) << '\n';
    for (t.first(); !t.eof(); t.next()) {
        QStringList row;
        for (const FieldDef& f : t.fieldDefs())
            row << cellText(t, f);
        out << row.join(QLatin1Char('\t')) << '\n';
    }
    return 0;
}

} // namespace

// Only our own messages reach the user, and they are Russian: Qt's English warnings ("XDG_RUNTIME_DIR
// not set", font and platform notes) are dropped.
void russianOnly(QtMsgType type, const QMessageLogContext&, const QString& text) {
    // A message counts as ours when any character in it is Cyrillic; fatal messages are printed in
    // any language, and every other message is dropped.
    const bool ours =
        std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
    if (ours || type == QtFatalMsg)
        std::fprintf(stderr, "torgal-base: %s\n", text.toLocal8Bit().constData());
}

// Documents draw text, which needs the window system's fonts: a QGuiApplication, offscreen when
// there is no display.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv) {
    // The application type must be chosen before any application exists, so argv is inspected raw.
    // Only "pdf" and "points … --pdf" draw; "html" runs on a QCoreApplication.
    const bool drawing = (argc > 1 && std::string_view(argv[1]) == "pdf") || tool::pointsCommandDraws(argc, argv);
    if (!drawing)
        return std::make_unique<QCoreApplication>(argc, argv);
    // The offscreen platform is forced only when no platform is requested and neither X11 nor
    // Wayland is available, so an explicit QT_QPA_PLATFORM is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    auto app = std::make_unique<QGuiApplication>(argc, argv);
    // Font substitutes are installed only once the QGuiApplication exists, because they need its
    // font database.
    installFontSubstitutes();
    return app;
}

int main(int argc, char** argv) {
    // The handler is installed before the application is constructed, so messages raised during
    // construction are filtered too.
    qInstallMessageHandler(russianOnly);
    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
    const QStringList args = app->arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString cmd = args[0];
    try {
        if ((cmd == "new" || cmd == "demo") && args.size() == 2) {
            // The directory is created first so the lock can be taken inside it. The lock is held
            // while the tables are written and released when this block ends.
            QDir().mkpath(args[1]);
            BaseLock lock;
            if (!tool::lockBase(lock, args[1]))
                return 1;
            if (cmd == "new")
                tables::createEmptyBase(args[1]);
            else
                tables::createDemoBase(args[1], QDate::currentDate());
            return 0;
        }
        if (cmd == "register" && args.size() == 4) {
            tables::registerBase(args[1], args[2], args[3]);
            return 0;
        }
        if (cmd == "dump" && args.size() == 2)
            return dump(args[1]);
        // This test must stay ahead of the general "html" branch below, which would otherwise take
        // the catalogue page as a document kind.
        if (cmd == "html" && args.contains(QStringLiteral("--catalogue")))
            return tool::catalogueHtmlCommand(args.mid(1));
        if (cmd == "import")
            return tool::importCommand(args.mid(1));
        if (cmd == "csv") {
            tool::csvCommand(args.mid(1));
            return 0;
        }
        if (cmd == "publish")
            return tool::publishCommand(args.mid(1));
        if (cmd == "points")
            return tool::pointsCommand(args.mid(1));
        if (cmd == "pdf") {
            tool::pdfCommand(args.mid(1));
            return 0;
        }
        if (cmd == "html") {
            tool::htmlCommand(args.mid(1));
            return 0;
        }
    } catch (const tool::UsageError& e) {
        std::fprintf(stderr, "torgal-base: %s\n", e.text().toLocal8Bit().constData());
        return usage();
    } catch (const Error& e) {
        std::fprintf(stderr, "torgal-base: %s\n", e.text().toLocal8Bit().constData());
        return 1;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "torgal-base: %s\n", QStringLiteral("недостаточно памяти").toLocal8Bit().constData());
        return 1;
    } catch (const std::exception&) {
        std::fprintf(stderr, "torgal-base: %s\n",
                     QStringLiteral("внутренняя ошибка программы").toLocal8Bit().constData());
        return 1;
    }
    // An unknown command, or a known one with the wrong number of arguments, reaches here and
    // exits with the usage.
    return usage();
}
