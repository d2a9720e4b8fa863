/*
 * Builds the two cross-point reports and writes them out. The takings report is made from queried
 * day rows: they are regrouped by point in Russian name order with days in ascending order, and
 * per-point and grand totals are added in hundredths. pointsTable and stockTable flatten a report
 * into a ReportTable of texts with per-column and per-row flags, and tableCsv and tableHtml write
 * that table out. Money texts move between the server's dot form and the program's comma form
 * through serverMoney and cents. The shared lessName comparison gives both reports the same point
 * order.
 */
#include "points/points_report.h"

#include "data/formats.h"
#include "data/html_text.h"
#include "points/pg.h"
#include "sheet/sheet_csv.h"

#include <QCollator>
#include <QHash>

#include <algorithm>
#include <map>

namespace torgal::points {

namespace {

// Money texts to hundredths and back; a text that is no number adds nothing. The common form
// "-123,45" is read directly (the report adds up tens of thousands of them).
qint64 cents(const QString& text) {
    // The fast path takes texts such as "-123,45": at least four characters, a comma third from
    // the end, and digits everywhere else after an optional minus. The digits are joined as if the
    // comma were absent, so "-123,45" gives 12345 and then -12345 hundredths.
    const qsizetype n = text.size();
    if (n >= 4 && text[n - 3] == QLatin1Char(',')) {
        qint64 v = 0;
        qsizetype i = text[0] == QLatin1Char('-') ? 1 : 0;
        // A text such as "-,45" has no digit before the comma and goes to the general parser.
        bool plain = i < n - 3;
        for (qsizetype k = i; plain && k < n; ++k) {
            if (k == n - 3)
                continue;
            const char16_t c = text[k].unicode();
            // The bound stops a long digit string from using the fast path before the sum grows
            // too large. A longer number, a space or any other character sends the text to
            // fmt::tryToNumber.
            plain = c >= u'0' && c <= u'9' && v < (qint64(1) << 56);
            v = v * 10 + (c - u'0');
        }
        if (plain)
            return text[0] == QLatin1Char('-') ? -v : v;
    }
    // Other forms, such as "5", "12,5" or "1,5E-7", are parsed in full and rounded to the nearest
    // hundredth, with halves going away from zero.
    long double v = 0;
    if (!fmt::tryToNumber(text, v))
        return 0;
    const long double c = v * 100;
    return qint64(c < 0 ? c - 0.5L : c + 0.5L);
}
// A money value the server rounded to two decimals ("123.45"), in the program's form.
QString serverMoney(const QString& text) {
    const qsizetype n = text.size();
    // round(x, 2) on the server gives exactly two decimals, so swapping the dot for a comma is
    // enough: "123.45" becomes "123,45". Any other shape, including the empty text of a NULL, goes
    // through numberText.
    if (n >= 4 && text[n - 3] == QLatin1Char('.')) {
        QString out = text;
        out[n - 3] = QLatin1Char(',');
        return out;
    }
    return numberText(text, 2);
}
QString money(qint64 c) { return fmt::money((long double)c / 100); }

QDate isoDate(const QString& text) { return QDate::fromString(text, Qt::ISODate); }

// An invalid date becomes SQL NULL, and the queries' "$1::date IS NULL" tests turn that into an
// open end.
Param dateParam(const QDate& d) { return d.isValid() ? Param(d.toString(Qt::ISODate)) : std::nullopt; }

bool lessName(const QString& a, const QString& b) {
    // A single collator is built per thread and reused across calls. Numeric mode sorts "point 2"
    // before "point 10".
    static thread_local QCollator collator = [] {
        QCollator c{QLocale(QLocale::Russian, QLocale::Russia)};
        c.setNumericMode(true);
        return c;
    }();
    const int c = collator.compare(a, b);
    // Names the collator calls equal fall back to plain comparison, so distinct names never tie
    // and the order is fixed.
    return c != 0 ? c < 0 : a < b;
}

} // namespace

QStringList PointsReport::points() const {
    QStringList out;
    // After buildPointsReport, the day lines of one point sit together, so comparing with the last
    // entry lists each point once. Total lines are skipped.
    for (const PointsLine& l : lines)
        if (l.kind == PointsLine::Day && (out.isEmpty() || out.last() != l.point))
            out << l.point;
    return out;
}

PointsReport buildPointsReport(const ReportPeriod& period, QList<PointsLine> lines) {
    // Points by name as a Russian reader sorts them, each point's days by date.
    QHash<QString, QList<PointsLine>> byPoint;
    QStringList order;
    // Lines are moved into their groups, and order holds each point once, in the order it was
    // first seen, until the sort below.
    for (PointsLine& l : lines) {
        auto it = byPoint.find(l.point);
        if (it == byPoint.end()) {
            order << l.point;
            it = byPoint.insert(l.point, {});
        }
        it->append(std::move(l));
    }
    std::sort(order.begin(), order.end(), lessName);
    QList<PointsLine> days;
    days.reserve(lines.size());
    for (const QString& point : order) {
        QList<PointsLine>& group = byPoint[point];
        // stable_sort keeps two lines of the same date in their input order.
        std::stable_sort(group.begin(), group.end(),
                         [](const PointsLine& a, const PointsLine& b) { return a.day < b.day; });
        days.append(group);
    }
    PointsReport report;
    report.period = period;
    // Room for every day line, one total per point and the grand total.
    report.lines.reserve(days.size() + order.size() + 1);
    // Index 0 is sold, 1 remainder and 2 handOver. They are summed as integers, so 0,10 + 0,20
    // gives exactly 0,30.
    qint64 all[3] = {0, 0, 0};
    qint64 point[3] = {0, 0, 0};
    // closePoint writes the running point sums as a PointTotal line and resets them to zero for
    // the next point.
    auto closePoint = [&](const QString& name) {
        report.lines << PointsLine{PointsLine::PointTotal, name, {}, money(point[0]), money(point[1]), money(point[2])};
        std::fill(std::begin(point), std::end(point), 0);
    };
    for (qsizetype i = 0; i < days.size(); ++i) {
        const PointsLine& l = days[i];
        report.lines << l;
        const qint64 v[3] = {cents(l.sold), cents(l.remainder), cents(l.handOver)};
        for (int k = 0; k < 3; ++k) {
            point[k] += v[k];
            all[k] += v[k];
        }
        // A point ends at the last line or where the next line belongs to another point. This
        // works because days are grouped by point at this stage.
        if (i + 1 == days.size() || days[i + 1].point != l.point)
            closePoint(l.point);
    }
    // The grand total is added even when there are no days at all, so the report always has at
    // least this line.
    report.lines << PointsLine{PointsLine::Total, {}, {}, money(all[0]), money(all[1]), money(all[2])};
    return report;
}

PointsReport queryPointsReport(const Connection& db, const ReportPeriod& period) {
    // Rows come in point id order, but buildPointsReport sorts them again by name and date.
    // round(…, 2) gives money texts with exactly two decimals, which serverMoney's fast path
    // expects.
    const Result r =
        db.exec("SELECT p.name, d.day, round(d.sold, 2), round(d.remainder, 2), round(d.hand_over, 2)"
                " FROM torgal.days d JOIN torgal.points p ON p.id = d.point_id"
                " WHERE ($1::date IS NULL OR d.day >= $1::date) AND ($2::date IS NULL OR d.day <= $2::date)"
                " ORDER BY d.point_id, d.day",
                {dateParam(period.from), dateParam(period.to)});
    QList<PointsLine> days;
    days.reserve(r.rows());
    for (int i = 0; i < r.rows(); ++i)
        days << PointsLine{PointsLine::Day,           r.text(i, 0),
                           isoDate(r.text(i, 1)),     serverMoney(r.text(i, 2)),
                           serverMoney(r.text(i, 3)), serverMoney(r.text(i, 4))};
    return buildPointsReport(period, std::move(days));
}

QList<StockLine> queryStock(const Connection& db, const ReportPeriod& period) {
    // For each point, the lateral subquery picks its latest day on or before period.to, or its
    // latest day of all when to is open. A point without such a day, or whose day has no sheet
    // rows, drops out of the result.
    const Result r = db.exec("SELECT p.name, l.day, s.code, s.name, s.price, s.remainder_qty, s.remainder_sum"
                             " FROM torgal.points p"
                             " CROSS JOIN LATERAL (SELECT d.day FROM torgal.days d WHERE d.point_id = p.id"
                             "  AND ($1::date IS NULL OR d.day <= $1::date) ORDER BY d.day DESC LIMIT 1) l"
                             " JOIN torgal.sheet_rows s ON s.point_id = p.id AND s.day = l.day"
                             " ORDER BY p.name, s.line",
                             {dateParam(period.to)});
    QList<StockLine> lines;
    lines.reserve(r.rows());
    // Code and quantity are written in general form; price and sum are written with two decimals.
    for (int i = 0; i < r.rows(); ++i)
        lines << StockLine{r.text(i, 0),
                           isoDate(r.text(i, 1)),
                           numberText(r.text(i, 2), -1),
                           r.text(i, 3),
                           numberText(r.text(i, 4), 2),
                           numberText(r.text(i, 5), -1),
                           numberText(r.text(i, 6), 2)};
    // The lines are sorted again by collated point and product name. The stable sort keeps the SQL
    // line order for equal names.
    std::stable_sort(lines.begin(), lines.end(), [](const StockLine& a, const StockLine& b) {
        if (a.point != b.point)
            return lessName(a.point, b.point);
        return lessName(a.name, b.name);
    });
    return lines;
}

QString periodText(const ReportPeriod& p) {
    // A missing end is left out of the text; with both ends open the wording covers all days.
    if (p.from.isValid() && p.to.isValid())
        return QStringLiteral("с %1 по %2").arg(fmt::shortDate(p.from), fmt::shortDate(p.to));
    if (p.from.isValid())
        return QStringLiteral("с %1").arg(fmt::shortDate(p.from));
    if (p.to.isValid())
        return QStringLiteral("по %1").arg(fmt::shortDate(p.to));
    return QStringLiteral("за все дни");
}

ReportTable pointsTable(const PointsReport& report) {
    ReportTable t;
    t.title = QStringLiteral("Реализация по точкам");
    t.subtitle = periodText(report.period);
    t.headings = {QStringLiteral("Точка"), QStringLiteral("Дата"), QStringLiteral("Реализация"),
                  QStringLiteral("Остаток"), QStringLiteral("Остаток к сдаче")};
    // The writers read these flags with value(c), so a column without a flag counts as not
    // numeric.
    t.numeric = {false, false, true, true, true};
    t.weights = {34, 14, 17, 17, 18};
    for (const PointsLine& l : report.lines) {
        QString name = l.point;
        if (l.kind == PointsLine::PointTotal)
            name = QStringLiteral("Итого: ") + l.point;
        else if (l.kind == PointsLine::Total)
            name = QStringLiteral("Итого");
        // Only day lines show a date. Point and grand total lines leave that cell empty and are
        // marked bold.
        t.rows << QStringList{name, l.kind == PointsLine::Day ? fmt::shortDate(l.day) : QString(), l.sold, l.remainder,
                              l.handOver};
        t.bold << (l.kind != PointsLine::Day);
    }
    return t;
}

ReportTable stockTable(const ReportPeriod& period, const QList<StockLine>& lines) {
    ReportTable t;
    t.title = QStringLiteral("Остатки товаров по точкам");
    t.subtitle = period.to.isValid() ? QStringLiteral("на %1").arg(fmt::shortDate(period.to))
                                     : QStringLiteral("на последний опубликованный день");
    t.headings = {QStringLiteral("Точка"),        QStringLiteral("Дата"), QStringLiteral("Код"),
                  QStringLiteral("Наименование"), QStringLiteral("Цена"), QStringLiteral("Остаток"),
                  QStringLiteral("Сумма")};
    // The code column is right-aligned like a number even though its cells are plain texts.
    t.numeric = {false, false, true, false, true, true, true};
    t.weights = {18, 11, 8, 33, 10, 9, 11};
    for (const StockLine& l : lines) {
        t.rows << QStringList{l.point, fmt::shortDate(l.day), l.code, l.name, l.price, l.remainderQty, l.remainderSum};
        t.bold << false;
    }
    return t;
}

QByteArray tableCsv(const ReportTable& t) {
    QStringList lines;
    // The title and the subtitle share the first line as a single field.
    lines << csv::line({csv::text(t.title + QStringLiteral(" ") + t.subtitle)});
    QStringList head;
    for (const QString& h : t.headings)
        head << csv::text(h);
    lines << csv::line(head);
    for (const QStringList& row : t.rows) {
        QStringList fields;
        for (qsizetype c = 0; c < row.size(); ++c)
            fields << (t.numeric.value(c) ? csv::field(row[c]) : csv::text(row[c]));
        lines << csv::line(fields);
    }
    return csv::document(lines);
}

QByteArray tableHtml(const ReportTable& t) {
    QStringList out;
    out << QStringLiteral("<html>") << QStringLiteral("<head>")
        << QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">")
        << QStringLiteral("<title>") + htmlEscaped(t.title) + QStringLiteral("</title>") << QStringLiteral("</head>")
        << QStringLiteral("<body>")
        << QStringLiteral("<p><b>") + htmlEscaped(t.title) + QStringLiteral("</b> ") + htmlEscaped(t.subtitle) +
               QStringLiteral("</p>")
        << QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">") << QStringLiteral("<tr>");
    for (const QString& h : t.headings)
        out << QStringLiteral("<th>") + htmlEscaped(h) + QStringLiteral("</th>");
    out << QStringLiteral("</tr>");
    for (qsizetype r = 0; r < t.rows.size(); ++r) {
        out << QStringLiteral("<tr>");
        // A row without a bold flag counts as not bold.
        const bool bold = t.bold.value(r);
        for (qsizetype c = 0; c < t.rows[r].size(); ++c) {
            QString cell = htmlEscaped(t.rows[r][c]);
            if (bold)
                cell = QStringLiteral("<b>") + cell + QStringLiteral("</b>");
            out << (t.numeric.value(c) ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>")) + cell +
                       QStringLiteral("</td>");
        }
        out << QStringLiteral("</tr>");
    }
    out << QStringLiteral("</table>") << QStringLiteral("</body>") << QStringLiteral("</html>");
    // Lines are joined with CRLF and end with a final CRLF, then encoded as UTF-8 to match the
    // charset named in the meta tag.
    return (out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

} // namespace torgal::points
