#pragma once
// TfmPoints, "Все точки" (the archive window's button when the base publishes): the takings of
// every point from the central database, the table of `torgal-base points` (one line per point
// and day, each point's total, the grand total) under a chart of the takings with one line per
// point over the days.

#include "points/points_report.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TfmPoints;
}

class QChart;
class QTableWidget;

namespace torgal {

class TfmPoints : public QDialog {
    Q_OBJECT
public:
    explicit TfmPoints(const points::PointsReport& report, QWidget* parent = nullptr);
    ~TfmPoints() override;

    QTableWidget* ListPoints() const;
    QChart* chart() const { return chart_; }

private:
    std::unique_ptr<Ui::TfmPoints> ui;
    QChart* chart_ = nullptr;
};

} // namespace torgal
