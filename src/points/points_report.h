#pragma once
// The reports across points, read from the central database:
//   takings   one line per point and closed day (points by name, each point's days oldest first)
//             with "Реализация", "Остаток" and "Остаток к сдаче", a line "Итого: <точка>" after
//             each point's days and a last line "Итого";
//   stock     each point's latest published day, one line per product with its remainder, for
//             restocking.
// Both become a ReportTable, which is written as CSV (the sheet's form: UTF-8 with a byte-order
// mark, ";", decimal comma), as an HTML page (UTF-8, every text escaped) or drawn as pages
// (PrintPoints.h). Sums are added in hundredths, so the totals are exact.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace torgal::points {

class Connection;

// A period; an invalid date leaves that end open.
struct ReportPeriod {
    QDate from;
    QDate to;
};

struct PointsLine {
    enum Kind { Day, PointTotal, Total };
    Kind kind = Day;
    QString point;
    QDate day;                         // Day lines only
    QString sold, remainder, handOver; // money texts, "12,50"; empty when the day had none
    bool operator==(const PointsLine&) const = default;
};

struct PointsReport {
    ReportPeriod period;
    QList<PointsLine> lines;
    // The points in the order of the report.
    QStringList points() const;
};

// The report from its day lines (in any order): sorted, with the totals added.
PointsReport buildPointsReport(const ReportPeriod& period, QList<PointsLine> days);
// The takings of the database's days in the period. Throws DatabaseError.
PointsReport queryPointsReport(const Connection& db, const ReportPeriod& period);

struct StockLine {
    QString point;
    QDate day;
    QString code, name, price, remainderQty, remainderSum;
    bool operator==(const StockLine&) const = default;
};
// Each point's latest day up to period.to (any day when open), its products by name.
QList<StockLine> queryStock(const Connection& db, const ReportPeriod& period);

// A report as a table of texts.
struct ReportTable {
    QString title;
    QString subtitle; // the period
    QStringList headings;
    QList<bool> numeric; // per column: right-aligned number
    QList<int> weights;  // per column: relative width on paper
    QList<QStringList> rows;
    QList<bool> bold; // per row: a total
};

QString periodText(const ReportPeriod& period);
ReportTable pointsTable(const PointsReport& report);
ReportTable stockTable(const ReportPeriod& period, const QList<StockLine>& lines);

QByteArray tableCsv(const ReportTable& table);
QByteArray tableHtml(const ReportTable& table);

} // namespace torgal::points
