#pragma once
// TfmDayArchive, "Архив дней" ("Серв&ис" → "Архив дней...", Ctrl+F9): the archived days of the
// current base, newest first, with the date, the takings ("Реализация"), the sheet's remainder
// ("Остаток") and the cash remainder handed over, under a bar chart of the takings of the newest
// days. A day's sheet report or cash report opens in the preview (read-only: printable and
// savable as PDF); "Восстановить день..." puts the day back after a confirmation.
//
// The window reads each day's summary only (sheet/day_archive.h), never its tables, so it opens
// at once over years of days.

#include "data/services.h"
#include "print/report_kind.h"
#include "sheet/day_archive.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TfmDayArchive;
}

class QChart;
class QChartView;
class QTableWidget;

namespace torgal {

// What the window asks of the program.
struct DayArchiveActions {
    // Shows the day's report of `kind` (Sheet or Cash0) in the preview. Throws on failure.
    std::function<void(const archive::ArchivedDay& day, ReportKind kind)> preview;
    // Restores the day (the window has asked already). Throws on failure.
    std::function<void(const archive::ArchivedDay& day)> restore;
    // "Все точки...": the takings of every point from the central database. Empty when the base
    // does not publish (the button is hidden then). Throws on failure.
    std::function<void()> allPoints;
};

class TfmDayArchive : public QDialog {
    Q_OBJECT
public:
    // How many of the newest days the chart shows.
    static constexpr int kChartDays = 31;

    TfmDayArchive(Services& services, DayArchiveActions actions, QWidget* parent = nullptr);
    ~TfmDayArchive() override;

    // Reads the archive again and shows it.
    void reload();

    const QList<archive::ArchivedDay>& days() const { return days_; }
    QTableWidget* ListDays() const;
    QChart* chart() const { return chart_; }
    QChartView* chartView() const { return chartView_; }
    // The selected day's index in days(); -1 when none.
    int currentDay() const;
    void selectDay(int index);

    // ---- handlers, public so that tests run them as the buttons do
    void ButtonSheetClick();
    void ButtonCashClick();
    void ButtonRestoreClick();
    void ButtonPointsClick();

private:
    void fillList();
    void fillChart();
    void updateButtons();
    void previewDay(ReportKind kind);

    std::unique_ptr<Ui::TfmDayArchive> ui;
    Services& services_;
    DayArchiveActions actions_;
    QList<archive::ArchivedDay> days_;
    QChart* chart_ = nullptr;
    QChartView* chartView_ = nullptr;
};

// The question asked before a restore.
QString restoreQuestion(const archive::ArchivedDay& day);

} // namespace torgal
