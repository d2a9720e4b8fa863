/*
 * Publishes closed days from the local archive to the central PostgreSQL database. publishPending
 * lists the archive's new-day closings oldest first and skips those whose folder holds a mark
 * matching the current point and connection target. Each remaining day's sheet table and optional
 * cash report are read into a DayRecord and written in one transaction by publishDay, and then the
 * mark is written. Because the mark ties a day to the point name and target, changing either makes
 * those days pending again. The settings are read from and written to the ini file, and a
 * connection string is checked before it is stored.
 */
#include "points/publish.h"

#include "cash/cash_report.h"
#include "data/atomic_file.h"
#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/errors.h"
#include "data/formats.h"
#include "data/locations.h"
#include "data/settings.h"
#include "points/pg.h"
#include "points/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace torgal::points {

namespace {

// The mark is a file of this name inside each archived day's folder.
const QString kMark = QStringLiteral("published");

// Sum of money texts in hundredths; texts that are no number count 0.
qint64 hundredths(const QString& text) {
    // The value is rounded by fmt::roundMoney first and then to whole hundredths, halves away from
    // zero; for example, 12,5 counts as 1250.
    long double v = 0;
    if (!fmt::tryToNumber(text, v))
        return 0;
    return qint64(fmt::roundMoney(v) * 100 + (v < 0 ? -0.5L : 0.5L));
}

QString moneyOf(qint64 cents) { return fmt::money((long double)cents / 100); }

QString fieldText(const DbfTable& t, int field, bool money) {
    // A field missing from the table gives an empty text; a null field reads as zero in the form
    // of its column.
    if (field < 0)
        return {};
    if (t.isNull(field))
        return money ? QStringLiteral("0,00") : QStringLiteral("0");
    const long double v = t.asFloat(field);
    return money ? fmt::money(v) : fmt::general(v);
}

QList<SheetLine> readSheetLines(const QString& folder) {
    QList<SheetLine> lines;
    const QString file = findFileNoCase(folder, tables::kSheet);
    // A folder without the sheet table yields no lines rather than an error.
    if (!QFileInfo(file).isFile())
        return lines;
    DbfTable t;
    t.open(folder, tables::kSheet);
    // fieldIndex gives a negative index for a missing field, which leaves that value empty for
    // every line.
    const int name = t.fieldIndex(u"TNaim");
    const int code = t.fieldIndex(u"KOD");
    struct Col {
        const char* field;
        bool money;
        QString SheetLine::*member;
    };
    // Each entry links a table field to a SheetLine member and says whether it is money. The field
    // indexes are looked up once, before the loop, instead of once per row.
    static const Col cols[] = {
        {"P4", true, &SheetLine::price},         {"P2", false, &SheetLine::openingQty},
        {"P5", true, &SheetLine::openingSum},    {"P6", false, &SheetLine::incomingQty},
        {"P8", true, &SheetLine::incomingSum},   {"P13", false, &SheetLine::outgoingQty},
        {"P14", true, &SheetLine::outgoingSum},  {"P9", false, &SheetLine::soldQty},
        {"P10", true, &SheetLine::soldSum},      {"P11", false, &SheetLine::remainderQty},
        {"P12", true, &SheetLine::remainderSum},
    };
    int index[std::size(cols)];
    for (std::size_t i = 0; i < std::size(cols); ++i)
        index[i] = t.fieldIndex(QLatin1String(cols[i].field));
    for (t.first(); !t.eof(); t.next()) {
        SheetLine line;
        line.name = name >= 0 ? t.asString(name) : QString();
        // The product code is stored as a number and written in general form; a null code gives an
        // empty text.
        line.code = code >= 0 && !t.isNull(code) ? fmt::general(t.asFloat(code)) : QString();
        for (std::size_t i = 0; i < std::size(cols); ++i)
            line.*(cols[i].member) = fieldText(t, index[i], cols[i].money);
        lines << line;
    }
    return lines;
}

// Adds in hundredths, so a day total equals the sum of the line sums as they are shown.
QString totalOf(const QList<SheetLine>& lines, QString SheetLine::*member) {
    qint64 sum = 0;
    for (const SheetLine& l : lines)
        sum += hundredths(l.*member);
    return moneyOf(sum);
}

// A blank text is not a number, so a missing summary value falls back to the sheet totals in
// readArchivedDay.
bool isNumber(const QString& text) {
    long double v = 0;
    return !text.trimmed().isEmpty() && fmt::tryToNumber(text, v);
}

} // namespace

PublishSettings readPublishSettings(const Locations& locations) {
    // Both keys are read from the ini file that holds the Database key.
    const IniFile ini = settings::fileFor(locations, settings::publish::Database);
    PublishSettings s;
    s.database = settings::read(ini, settings::publish::Database).trimmed();
    s.point = settings::read(ini, settings::publish::Point).trimmed();
    // When no point name is set, the base name is used, or the default base name when the base has
    // none.
    if (s.point.isEmpty())
        s.point = locations.baseName().isEmpty() ? tables::defaultBaseName() : locations.baseName();
    return s;
}

void writePublishSettings(const Locations& locations, const PublishSettings& s) {
    // An empty connection string may be stored. A non-empty one must pass conninfoProblem, so a
    // password never reaches the ini file.
    if (!s.database.trimmed().isEmpty())
        if (const auto problem = conninfoProblem(s.database))
            throw Error(*problem);
    if (s.point.trimmed().isEmpty())
        throw Error(QStringLiteral("Не задано название точки."));
    const IniFile ini = settings::fileFor(locations, settings::publish::Database);
    // Both values go in one batch, which is written only on commit.
    IniFile::Batch batch = ini.batch();
    settings::write(batch, settings::publish::Database, s.database.trimmed());
    settings::write(batch, settings::publish::Point, s.point.trimmed());
    batch.commit();
}

DayRecord readArchivedDay(const archive::ArchivedDay& day) {
    DayRecord r;
    r.day = day.summary.date;
    r.archive = day.name;
    r.sequence = day.sequence;
    r.sheet = readSheetLines(day.path);
    // The opening, incoming and outgoing totals are always summed from the sheet lines.
    r.opening = totalOf(r.sheet, &SheetLine::openingSum);
    r.incoming = totalOf(r.sheet, &SheetLine::incomingSum);
    r.outgoing = totalOf(r.sheet, &SheetLine::outgoingSum);
    // The takings and the remainder as the day showed them; the lines' sums when not recorded.
    r.sold = isNumber(day.summary.takings) ? day.summary.takings : totalOf(r.sheet, &SheetLine::soldSum);
    r.remainder = isNumber(day.summary.remainder) ? day.summary.remainder : totalOf(r.sheet, &SheetLine::remainderSum);
    r.handOver = day.summary.handOver;
    r.reportDate = fmt::shortDate(day.summary.date);

    // With a cash report, its slot texts are kept, and its date, weekday and seller replace those
    // of the summary. Its hand-over amount replaces the summary's only when it is a number.
    if (!day.cashReport.isEmpty()) {
        TReadReportCash cash;
        OpenReport(day.cashReport, cash);
        r.hasCash = true;
        for (int i = 0; i < cashslot::Count; ++i)
            r.cash[std::size_t(i)] = cash.slotTexts[std::size_t(i)];
        r.reportDate = cash.date;
        r.weekday = cash.day;
        r.seller = cash.slotTexts[cashslot::Seller];
        if (isNumber(cash.slotTexts[cashslot::HandOver]))
            r.handOver = cash.slotTexts[cashslot::HandOver];
        // Rows are read from 1 on; row 0 of the paid-out and debt grids is not taken. Columns are
        // read by position.
        for (int row = 1; row < cash.paidOut.rowCount(); ++row)
            r.paidOut << PaidOutLine{cash.paidOut.cell(0, row), cash.paidOut.cell(1, row)};
        for (int row = 1; row < cash.debts.rowCount(); ++row)
            r.debts << DebtLine{cash.debts.cell(0, row), cash.debts.cell(1, row), cash.debts.cell(2, row),
                                cash.debts.cell(3, row), cash.debts.cell(4, row), cash.debts.cell(5, row)};
    }
    return r;
}

QString markPath(const QString& folder) { return QDir(folder).filePath(kMark); }

QByteArray markText(const PublishSettings& s) {
    // The mark holds the point and the connection target, which has no user or secrets, each line
    // ending in CRLF. For example, point "Market" and target "host=db dbname=shop" give
    // "Point=Market", then "Database=host=db dbname=shop".
    return (QStringLiteral("Point=") + s.point + QStringLiteral("\r\nDatabase=") + targetText(s.database) +
            QStringLiteral("\r\n"))
        .toUtf8();
}

bool isPublished(const archive::ArchivedDay& day, const PublishSettings& s) {
    // A missing or unreadable mark, or one written for another point or target, means the day
    // counts as unpublished for these settings.
    QFile f(markPath(day.path));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.readAll() == markText(s);
}

QList<archive::ArchivedDay> pendingDays(const QString& baseDir, const PublishSettings& s) {
    QList<archive::ArchivedDay> pending;
    const QList<archive::ArchivedDay> days = archive::ListDays(archive::archiveDir(baseDir));
    // Only NewDay closings with a valid date are taken. Reversing the list makes the oldest day go
    // first, so a later closing of the same date comes after an earlier one.
    for (auto it = days.crbegin(); it != days.crend(); ++it) // ListDays gives the newest first
        if (it->summary.reason == archive::Reason::NewDay && it->summary.date.isValid() && !isPublished(*it, s))
            pending << *it;
    return pending;
}

// All of one day is written in one transaction, so a failure leaves the day in the database either
// wholly as before or wholly replaced.
void publishDay(const Connection& db, const QString& point, const DayRecord& d) {
    const QString day = d.day.toString(Qt::ISODate);
    // Without a cash report every cash column is SQL NULL, and a cash text that is no number
    // becomes NULL as well.
    auto cash = [&](int slot) -> Param { return d.hasCash ? numberParam(d.cash[std::size_t(slot)]) : std::nullopt; };
    db.transaction([&] {
        // Inserting when missing and then selecting gives the point's id whether or not it
        // existed. With ON CONFLICT, two publishers adding the same new point do not make each
        // other fail.
        db.exec("INSERT INTO torgal.points (name) VALUES ($1) ON CONFLICT (name) DO NOTHING", {point});
        const QString id = db.exec("SELECT id FROM torgal.points WHERE name = $1", {point}).text(0, 0);
        // The days row first: it locks the key, so two publishings of one day run one after the
        // other. A newer closing of the same date already there stays.
        const Result kept = db.exec(
            "INSERT INTO torgal.days (point_id, day, archive, sequence, published, report_date, weekday, seller,"
            " opening, incoming, sold, remainder, outgoing, takings, paid_out_total, hand_over,"
            " bottle_count, bottle_price, bottle_sum, salary_percent, paid_out_list_total, repayments, new_debts,"
            " polymer_should, pack_should, polymer_start, pack_start, bottles_start,"
            " polymer_in, polymer_out, pack_in, pack_out, bottles_out, polymer_end, pack_end, bottles_end)"
            " VALUES ($1::integer, $2::date, $3, $4::integer, now(), $5, $6, $7,"
            " $8::numeric, $9::numeric, $10::numeric, $11::numeric, $12::numeric, $13::numeric, $14::numeric,"
            " $15::numeric, $16::numeric, $17::numeric, $18::numeric, $19::numeric, $20::numeric, $21::numeric,"
            " $22::numeric, $23::numeric, $24::numeric, $25::numeric, $26::numeric, $27::numeric, $28::numeric,"
            " $29::numeric, $30::numeric, $31::numeric, $32::numeric, $33::numeric, $34::numeric, $35::numeric)"
            " ON CONFLICT (point_id, day) DO UPDATE SET archive = EXCLUDED.archive, sequence = EXCLUDED.sequence,"
            " published = now(), report_date = EXCLUDED.report_date, weekday = EXCLUDED.weekday,"
            " seller = EXCLUDED.seller, opening = EXCLUDED.opening, incoming = EXCLUDED.incoming,"
            " sold = EXCLUDED.sold, remainder = EXCLUDED.remainder, outgoing = EXCLUDED.outgoing,"
            " takings = EXCLUDED.takings, paid_out_total = EXCLUDED.paid_out_total, hand_over = EXCLUDED.hand_over,"
            " bottle_count = EXCLUDED.bottle_count, bottle_price = EXCLUDED.bottle_price,"
            " bottle_sum = EXCLUDED.bottle_sum, salary_percent = EXCLUDED.salary_percent,"
            " paid_out_list_total = EXCLUDED.paid_out_list_total, repayments = EXCLUDED.repayments,"
            " new_debts = EXCLUDED.new_debts, polymer_should = EXCLUDED.polymer_should,"
            " pack_should = EXCLUDED.pack_should, polymer_start = EXCLUDED.polymer_start,"
            " pack_start = EXCLUDED.pack_start, bottles_start = EXCLUDED.bottles_start,"
            " polymer_in = EXCLUDED.polymer_in, polymer_out = EXCLUDED.polymer_out, pack_in = EXCLUDED.pack_in,"
            " pack_out = EXCLUDED.pack_out, bottles_out = EXCLUDED.bottles_out,"
            " polymer_end = EXCLUDED.polymer_end, pack_end = EXCLUDED.pack_end, bottles_end = EXCLUDED.bottles_end"
            " WHERE torgal.days.sequence <= EXCLUDED.sequence RETURNING 1",
            {id,
             day,
             d.archive,
             QString::number(d.sequence),
             d.reportDate,
             d.weekday,
             d.seller,
             numberParam(d.opening),
             numberParam(d.incoming),
             numberParam(d.sold),
             numberParam(d.remainder),
             numberParam(d.outgoing),
             cash(cashslot::Takings),
             cash(cashslot::PaidOutTotal),
             numberParam(d.handOver),
             cash(cashslot::BottleCount),
             cash(cashslot::BottlePrice),
             cash(cashslot::BottleSum),
             cash(cashslot::SalaryPercent),
             cash(cashslot::PaidOutListTotal),
             cash(cashslot::Repayments),
             cash(cashslot::NewDebts),
             cash(cashslot::PolymerShould),
             cash(cashslot::PackShould),
             cash(cashslot::PolymerStart),
             cash(cashslot::PackStart),
             cash(cashslot::BottlesStart),
             cash(cashslot::PolymerIn),
             cash(cashslot::PolymerOut),
             cash(cashslot::PackIn),
             cash(cashslot::PackOut),
             cash(cashslot::BottlesOut),
             cash(cashslot::PolymerEnd),
             cash(cashslot::PackEnd),
             cash(cashslot::BottlesEnd)});
        // No returned row means the stored day has a higher sequence. The newer closing stays, and
        // its lines are left untouched.
        if (kept.rows() == 0)
            return;
        const QList<Param> key{id, day};
        // The day's old lines are removed before the new ones go in, so a day that is published
        // again never keeps lines it no longer has.
        db.exec("DELETE FROM torgal.sheet_rows WHERE point_id = $1::integer AND day = $2::date", key);
        db.exec("DELETE FROM torgal.paid_out WHERE point_id = $1::integer AND day = $2::date", key);
        db.exec("DELETE FROM torgal.debts WHERE point_id = $1::integer AND day = $2::date", key);

        // Each list goes over in one statement: its columns as array parameters.
        auto column = [](const auto& lines, auto member, bool number) {
            QList<Param> values;
            values.reserve(lines.size());
            for (const auto& l : lines)
                values << (number ? numberParam(l.*member) : Param(l.*member));
            return Param(arrayLiteral(values));
        };
        if (!d.sheet.isEmpty()) {
            // unnest over arrays of equal length gives one row per sheet line. WITH ORDINALITY
            // numbers the rows from 1 into the line column, which keeps the sheet order.
            db.exec("INSERT INTO torgal.sheet_rows (point_id, day, line, code, name, price, opening_qty, opening_sum,"
                    " incoming_qty, incoming_sum, outgoing_qty, outgoing_sum, sold_qty, sold_sum, remainder_qty,"
                    " remainder_sum)"
                    " SELECT $1::integer, $2::date, t.n, t.code, t.name, t.price, t.oq, t.os, t.iq, t.isum, t.gq, t.gs,"
                    " t.sq, t.ss, t.rq, t.rs FROM unnest($3::numeric[], $4::text[], $5::numeric[], $6::numeric[],"
                    " $7::numeric[], $8::numeric[], $9::numeric[], $10::numeric[], $11::numeric[], $12::numeric[],"
                    " $13::numeric[], $14::numeric[], $15::numeric[])"
                    " WITH ORDINALITY AS t(code, name, price, oq, os, iq, isum, gq, gs, sq, ss, rq, rs, n)",
                    {id, day, column(d.sheet, &SheetLine::code, true), column(d.sheet, &SheetLine::name, false),
                     column(d.sheet, &SheetLine::price, true), column(d.sheet, &SheetLine::openingQty, true),
                     column(d.sheet, &SheetLine::openingSum, true), column(d.sheet, &SheetLine::incomingQty, true),
                     column(d.sheet, &SheetLine::incomingSum, true), column(d.sheet, &SheetLine::outgoingQty, true),
                     column(d.sheet, &SheetLine::outgoingSum, true), column(d.sheet, &SheetLine::soldQty, true),
                     column(d.sheet, &SheetLine::soldSum, true), column(d.sheet, &SheetLine::remainderQty, true),
                     column(d.sheet, &SheetLine::remainderSum, true)});
        }
        // An empty list is skipped, and the same holds for the debts below.
        if (!d.paidOut.isEmpty())
            db.exec(
                "INSERT INTO torgal.paid_out (point_id, day, line, amount, note)"
                " SELECT $1::integer, $2::date, t.n, t.amount, t.note FROM unnest($3::numeric[], $4::text[])"
                " WITH ORDINALITY AS t(amount, note, n)",
                {id, day, column(d.paidOut, &PaidOutLine::amount, true), column(d.paidOut, &PaidOutLine::note, false)});
        if (!d.debts.isEmpty())
            db.exec("INSERT INTO torgal.debts (point_id, day, line, amount, remainder, received, received_today,"
                    " note, given) SELECT $1::integer, $2::date, t.n, t.a, t.r, t.rc, t.rt, t.note, t.given"
                    " FROM unnest($3::numeric[], $4::numeric[], $5::numeric[], $6::numeric[], $7::text[], $8::text[])"
                    " WITH ORDINALITY AS t(a, r, rc, rt, note, given, n)",
                    {id, day, column(d.debts, &DebtLine::amount, true), column(d.debts, &DebtLine::remainder, true),
                     column(d.debts, &DebtLine::received, true), column(d.debts, &DebtLine::receivedToday, true),
                     column(d.debts, &DebtLine::note, false), column(d.debts, &DebtLine::given, false)});
    });
}

// Failures do not escape: any Error, including a lost connection, ends the run and is added to
// errors. remaining then counts the days not yet done.
PublishResult publishPending(const QString& baseDir, const PublishSettings& s, const PublishHooks& hooks) {
    PublishResult result;
    QList<archive::ArchivedDay> pending = pendingDays(baseDir, s);
    result.remaining = int(pending.size());
    // remaining is set before this return, so a run without a connection string or with nothing
    // pending still reports how many days are waiting.
    if (pending.isEmpty() || !s.enabled())
        return result;
    try {
        Connection db(s.database);
        // Hand tells the caller, by passing nullptr, that the connection is going away whenever
        // this scope ends, by exception too. Because it is declared after db it is destroyed
        // first, so a cancel() from another thread never reaches a destroyed Connection.
        struct Hand {
            const PublishHooks& hooks;
            ~Hand() {
                if (hooks.connected)
                    hooks.connected(nullptr);
            }
        } hand{hooks};
        if (hooks.connected)
            hooks.connected(&db);
        // The schema is checked once per run, before the first day.
        ensureSchema(db);
        for (const archive::ArchivedDay& day : pending) {
            // The stop flag is checked only between days, so a day already under way finishes.
            if (hooks.stop && hooks.stop->load()) {
                result.cancelled = true;
                break;
            }
            if (!QFileInfo(day.path).isDir()) { // removed by the retention meanwhile
                --result.remaining;
                continue;
            }
            DayRecord record;
            try {
                // A database error while reading is rethrown and ends the whole run. Any other
                // Error skips only this day, which stays pending for the next run.
                record = readArchivedDay(day);
            } catch (const DatabaseError&) {
                throw;
            } catch (const Error& e) {
                result.errors << QStringLiteral("День %1 не опубликован: %2").arg(day.name, e.text());
                continue;
            }
            // A DatabaseError from publishDay, which has already rolled back its transaction, ends
            // the run through the outer catch.
            publishDay(db, s.point, record);
            try {
                replaceFile(markPath(day.path), markText(s));
            } catch (const Error&) {
                // Published all the same; without its mark the day goes over once more next time.
            }
            ++result.published;
            --result.remaining;
            if (hooks.progress)
                hooks.progress(result.remaining);
        }
    } catch (const Error& e) {
        result.errors << e.text();
    }
    return result;
}

QString failureText(const PublishResult& r) {
    // Empty when every pending day went over without an error; otherwise the count of unpublished
    // days followed by the collected messages.
    if (r.errors.isEmpty() && r.remaining == 0)
        return {};
    QString text = QStringLiteral("Публикация дней в базу данных: не опубликовано дней: %1.").arg(r.remaining);
    if (!r.errors.isEmpty())
        text += QLatin1Char(' ') + r.errors.join(QLatin1Char(' '));
    return text;
}

// Checks the connection by using it: it connects, makes sure of the schema and counts what is
// stored. Any failure throws with its reason.
QString checkConnection(const PublishSettings& s) {
    if (s.point.trimmed().isEmpty())
        throw Error(QStringLiteral("Не задано название точки."));
    Connection db(s.database);
    ensureSchema(db);
    const Result counts =
        db.exec("SELECT (SELECT count(*) FROM torgal.points), (SELECT count(*) FROM torgal.days),"
                " (SELECT count(*) FROM torgal.days d JOIN torgal.points p ON p.id = d.point_id WHERE p.name = $1),"
                " (SELECT max(d.day) FROM torgal.days d JOIN torgal.points p ON p.id = d.point_id WHERE p.name = $1)",
                {s.point});
    QString text = QStringLiteral("Подключение установлено: PostgreSQL %1, база данных «%2», пользователь «%3».")
                       .arg(db.serverVersion(), db.database(), db.user());
    // The lines of the text are separated by a bare carriage return.
    text += QLatin1Char('\r') +
            QStringLiteral("Точек в базе: %1, опубликованных дней: %2.").arg(counts.text(0, 0), counts.text(0, 1));
    // max(day) is NULL when the point has no days, which gives an empty text and so an invalid
    // date.
    const QDate last = QDate::fromString(counts.text(0, 3), Qt::ISODate);
    text += QLatin1Char('\r') + (last.isValid() ? QStringLiteral("Точка «%1»: дней %2, последний %3.")
                                                      .arg(s.point, counts.text(0, 2), fmt::shortDate(last))
                                                : QStringLiteral("Точка «%1» еще не публиковала дней.").arg(s.point));
    return text;
}

} // namespace torgal::points
