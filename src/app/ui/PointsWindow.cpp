/*
 * Builds the all-points dialog from one PointsReport. The table comes ready from pointsTable():
 * the headings, cell texts, numeric columns and bold rows. The chart is drawn from the report's
 * Day lines directly, with one line series per point name plotted against a date axis and a
 * takings axis.
 */
#include "app/ui/PointsWindow.h"

#include "ui_PointsWindow.h"

#include "data/formats.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QHeaderView>
#include <QLineSeries>
#include <QTableWidget>
#include <QValueAxis>

#include <algorithm>
#include <map>

namespace torgal {

TfmPoints::TfmPoints(const points::PointsReport& report, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfmPoints>()) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("TfmPoints"));
    connect(ui->ButtonClose, &QPushButton::clicked, this, &QDialog::reject);

    const points::ReportTable table = points::pointsTable(report);
    setWindowTitle(QStringLiteral("Все точки: ") + table.subtitle);
    QTableWidget* list = ui->ListPoints;
    list->setColumnCount(int(table.headings.size()));
    list->setHorizontalHeaderLabels(table.headings);
    list->verticalHeader()->hide();
    list->horizontalHeader()->setStretchLastSection(true);
    list->verticalHeader()->setDefaultSectionSize(20);
    list->setRowCount(int(table.rows.size()));
    for (int r = 0; r < table.rows.size(); ++r)
        for (int c = 0; c < table.rows[r].size(); ++c) {
            auto* item = new QTableWidgetItem(table.rows[r][c]);
            // numeric and bold are read with value(), so a column or row beyond their size reads
            // as false: no right alignment and no bold.
            if (table.numeric.value(c))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (table.bold.value(r)) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            list->setItem(r, c, item);
        }
    // Only the first column is widened. The last one stretches to the window's width.
    list->setColumnWidth(0, 220);

    chart_ = new QChart();
    chart_->setTitle(QStringLiteral("Реализация по точкам"));
    chart_->setAnimationOptions(QChart::NoAnimation);
    auto* x = new QDateTimeAxis();
    x->setFormat(QStringLiteral("dd.MM.yy"));
    auto* y = new QValueAxis();
    y->setLabelFormat(QStringLiteral("%.0f"));
    chart_->addAxis(x, Qt::AlignBottom);
    chart_->addAxis(y, Qt::AlignLeft);
    std::map<QString, QLineSeries*> series;
    QDate first, last;
    double top = 0;
    for (const points::PointsLine& l : report.lines) {
        if (l.kind != points::PointsLine::Day)
            continue;
        // operator[] inserts a null pointer for a new point name. The first Day line of each point
        // therefore creates its series and attaches it to both axes, and later lines reuse it.
        QLineSeries*& s = series[l.point];
        if (!s) {
            s = new QLineSeries();
            s->setName(l.point);
            chart_->addSeries(s);
            s->attachAxis(x);
            s->attachAxis(y);
        }
        long double v = 0;
        // A takings text that does not parse is plotted as 0.
        fmt::tryToNumber(l.sold, v);
        // The x value is the day's local midnight in milliseconds since the epoch, which is the
        // unit a QDateTimeAxis plots.
        s->append(double(l.day.startOfDay().toMSecsSinceEpoch()), double(v));
        top = std::max(top, double(v));
        if (!first.isValid() || l.day < first)
            first = l.day;
        if (!last.isValid() || l.day > last)
            last = l.day;
    }
    if (first.isValid()) {
        // With a single day the range would have no width, so it ends one day later: a report of
        // only 05.03 spans 05.03 to 06.03. With no Day lines the x axis keeps its default range.
        x->setRange(first.startOfDay(), (last == first ? last.addDays(1) : last).startOfDay());
    }
    // The same ten percent of headroom as the archive chart. With no positive takings the range is
    // 0..1.
    y->setRange(0, top > 0 ? top * 1.1 : 1.0);
    y->applyNiceNumbers();
    auto* view = new QChartView(chart_, ui->ChartHost);
    view->setObjectName(QStringLiteral("Chart"));
    view->setRenderHint(QPainter::Antialiasing);
    ui->ChartHost->layout()->addWidget(view);
}

TfmPoints::~TfmPoints() = default;

QTableWidget* TfmPoints::ListPoints() const { return ui->ListPoints; }

} // namespace torgal
