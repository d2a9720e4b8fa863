/*
 * Fills the archive dialog from the day summaries listed under the base's archive directory. The
 * table has one row per day, in the listing's order. The bar chart shows the takings of the newest
 * closing days. reload() rereads the list, rebuilds both views and selects the first row. Row
 * indexes stay equal to days_ indexes, which currentDay() and the handlers rely on. Preview,
 * restore and all-points work go to the DayArchiveActions callbacks, run through guarded() so that
 * their exceptions end in the dialogs service.
 */
#include "app/ui/DayArchive.h"

#include "ui_DayArchive.h"

#include "data/decimal.h"
#include "data/formats.h"
#include "data/guarded.h"
#include "platform/help.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QTableWidget>
#include <QValueAxis>

#include <cmath>

#include <algorithm>

namespace torgal {

namespace {

enum Column { ColDate, ColTakings, ColRemainder, ColHandOver, ColNote, ColCount };

// Only a second or later archive of the same date gets its sequence, so the second one reads as
// the date followed by " (2)".
QString dayText(const archive::ArchivedDay& day) {
    QString text = fmt::shortDate(day.summary.date);
    if (day.sequence > 1)
        text += QStringLiteral(" (%1)").arg(day.sequence);
    return text;
}

QString noteText(const archive::ArchivedDay& day) {
    // Only days archived before a restore get a note, naming the day restored. When that folder
    // name does not parse, the raw name is shown.
    if (day.summary.reason != archive::Reason::Restore)
        return {};
    QDate date;
    int seq = 1;
    const QString restored =
        archive::parseFolderName(day.summary.restored, date, seq) ? fmt::shortDate(date) : day.summary.restored;
    return QStringLiteral("до восстановления дня ") + restored;
}

QTableWidgetItem* item(const QString& text, bool number) {
    auto* it = new QTableWidgetItem(text);
    // Number columns are right-aligned. The table takes ownership of each item once setItem places
    // it.
    if (number)
        it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return it;
}

} // namespace

QString restoreQuestion(const archive::ArchivedDay& day) {
    return QStringLiteral("Восстановить день %1?").arg(dayText(day)) + QLatin1Char('\r') +
           QStringLiteral("Таблица учета, касса и долговая тетрадь станут такими, какими были в тот день. "
                          "Текущее состояние будет сохранено в архив.");
}

TfmDayArchive::TfmDayArchive(Services& services, DayArchiveActions actions, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfmDayArchive>()), services_(services), actions_(std::move(actions)) {
    ui->setupUi(this);
    installHelpKey(this, helpctx::Archive);
    setObjectName(QStringLiteral("TfmDayArchive"));

    chart_ = new QChart();
    chart_->setTitle(QStringLiteral("Реализация по дням"));
    chart_->legend()->hide();
    chart_->setAnimationOptions(QChart::NoAnimation);
    // The view is parented to ChartHost and added to its layout, so the form's ChartHost must have
    // a layout.
    chartView_ = new QChartView(chart_, ui->ChartHost);
    chartView_->setObjectName(QStringLiteral("Chart"));
    chartView_->setRenderHint(QPainter::Antialiasing);
    ui->ChartHost->layout()->addWidget(chartView_);

    QTableWidget* list = ui->ListDays;
    list->setColumnCount(ColCount);
    list->setHorizontalHeaderLabels({QStringLiteral("Дата"), QStringLiteral("Реализация"), QStringLiteral("Остаток"),
                                     QStringLiteral("Остаток к сдаче"), QStringLiteral("Примечание")});
    list->verticalHeader()->hide();
    list->horizontalHeader()->setStretchLastSection(true);
    list->verticalHeader()->setDefaultSectionSize(20);

    connect(ui->ButtonSheet, &QPushButton::clicked, this, &TfmDayArchive::ButtonSheetClick);
    connect(ui->ButtonCash, &QPushButton::clicked, this, &TfmDayArchive::ButtonCashClick);
    connect(ui->ButtonRestore, &QPushButton::clicked, this, &TfmDayArchive::ButtonRestoreClick);
    connect(ui->ButtonPoints, &QPushButton::clicked, this, &TfmDayArchive::ButtonPointsClick);
    // The points button shows only when the program supplied allPoints, which it leaves empty for
    // a base that does not publish.
    ui->ButtonPoints->setVisible(bool(actions_.allPoints));
    connect(ui->ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(list, &QTableWidget::itemSelectionChanged, this, &TfmDayArchive::updateButtons);
    // A double-click opens the sheet report, like ButtonSheet. previewDay() itself checks the
    // selection and the callback.
    connect(list, &QTableWidget::cellDoubleClicked, this, [this] { ButtonSheetClick(); });

    reload();
}

TfmDayArchive::~TfmDayArchive() = default;

QTableWidget* TfmDayArchive::ListDays() const { return ui->ListDays; }

void TfmDayArchive::reload() {
    days_ = archive::ListDays(archive::archiveDir(services_.locations.baseDir()));
    fillList();
    fillChart();
    // Every reload selects row 0, the newest day, so after a restore the newest day is selected,
    // not the restored one. The explicit updateButtons() also covers an empty archive, where no
    // row gets selected.
    selectDay(days_.isEmpty() ? -1 : 0);
    updateButtons();
}

void TfmDayArchive::fillList() {
    QTableWidget* list = ui->ListDays;
    // Repaints are held back while the rows are rebuilt. clearContents() deletes the old items,
    // and setRowCount() sizes the table to the new list.
    list->setUpdatesEnabled(false);
    list->clearContents();
    list->setRowCount(int(days_.size()));
    for (int row = 0; row < days_.size(); ++row) {
        const archive::ArchivedDay& day = days_[row];
        list->setItem(row, ColDate, item(dayText(day), false));
        list->setItem(row, ColTakings, item(day.summary.takings, true));
        list->setItem(row, ColRemainder, item(day.summary.remainder, true));
        list->setItem(row, ColHandOver, item(day.summary.handOver, true));
        list->setItem(row, ColNote, item(noteText(day), false));
    }
    list->setColumnWidth(ColDate, 110);
    for (int col : {ColTakings, ColRemainder, ColHandOver})
        list->setColumnWidth(col, 120);
    list->setUpdatesEnabled(true);
}

void TfmDayArchive::fillChart() {
    // The old series and axes are removed first, so repeated reloads do not stack axes on the
    // chart.
    chart_->removeAllSeries();
    for (QAbstractAxis* axis : chart_->axes())
        chart_->removeAxis(axis);

    // The newest days, oldest on the left. Days made before a restore are states, not closings.
    QList<const archive::ArchivedDay*> shown;
    // Walking days_ from the newest and prepending each day gives oldest-left order. Restore
    // snapshots are skipped and do not count toward kChartDays, so up to 31 closings are drawn.
    for (const archive::ArchivedDay& day : days_) {
        if (day.summary.reason == archive::Reason::Restore)
            continue;
        shown.prepend(&day);
        if (shown.size() == kChartDays)
            break;
    }
    auto* set = new QBarSet(QStringLiteral("Реализация"));
    QStringList categories;
    long double top = 0;
    for (const archive::ArchivedDay* day : shown) {
        long double takings = 0;
        // A takings text that does not parse is charted as 0, because the return of tryToNumber is
        // not checked.
        fmt::tryToNumber(day->summary.takings, takings);
        *set << double(takings);
        top = std::max(top, takings);
        QString label = day->summary.date.toString(QStringLiteral("dd.MM"));
        if (day->sequence > 1)
            label += QStringLiteral("(%1)").arg(day->sequence);
        categories << label;
    }
    auto* series = new QBarSeries();
    series->append(set);
    chart_->addSeries(series);

    auto* x = new QBarCategoryAxis();
    x->append(categories);
    chart_->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto* y = new QValueAxis();
    // Ten percent of headroom: a top of 20000 gives a range of 0..22000 before the nice numbers
    // are applied. With no positive takings the range is 0..1.
    y->setRange(0, top > 0 ? double(top) * 1.1 : 1.0);
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->applyNiceNumbers(); // round steps (0, 5000, 10000 …) instead of fractions of the top
    // The labels are whole numbers: a step below 1 (no takings, or only small ones) would repeat
    // them ("1, 1, 1, 0, 0, 0"), so the axis then steps by 1.
    if ((y->max() - y->min()) / std::max(1, y->tickCount() - 1) < 1) {
        // For example, if the ticks over 0..1 fall 0.25 apart, the axis is reset to 0..1 with two
        // ticks, labelled 0 and 1.
        y->setRange(0, std::max(1.0, std::ceil(y->max())));
        // One tick per whole number: a maximum of 3 gives four ticks, 0, 1, 2 and 3.
        y->setTickCount(int(y->max()) + 1);
    }
    chart_->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
}

int TfmDayArchive::currentDay() const {
    const QList<QTableWidgetItem*> selected = ui->ListDays->selectedItems();
    // The first selected item's row is taken as the index into days_, which holds only while rows
    // follow days_ order.
    return selected.isEmpty() ? -1 : selected.first()->row();
}

void TfmDayArchive::selectDay(int index) {
    if (index < 0 || index >= days_.size())
        ui->ListDays->clearSelection();
    else
        ui->ListDays->selectRow(index);
}

void TfmDayArchive::updateButtons() {
    const int index = currentDay();
    const archive::ArchivedDay* day = index >= 0 ? &days_[index] : nullptr;
    // A report button is usable only with a selected day, a non-empty report of that kind and a
    // preview callback.
    ui->ButtonSheet->setEnabled(day && !day->sheetReport.isEmpty() && actions_.preview);
    ui->ButtonCash->setEnabled(day && !day->cashReport.isEmpty() && actions_.preview);
    ui->ButtonRestore->setEnabled(day && actions_.restore);
}

void TfmDayArchive::previewDay(ReportKind kind) {
    const int index = currentDay();
    if (index < 0 || !actions_.preview)
        return;
    // The day is copied, so the callback keeps a valid day even if days_ is replaced while it
    // runs.
    const archive::ArchivedDay day = days_[index];
    guarded(services_.dialogs, [&] { actions_.preview(day, kind); });
}

void TfmDayArchive::ButtonSheetClick() { previewDay(ReportKind::Sheet); }

void TfmDayArchive::ButtonCashClick() { previewDay(ReportKind::Cash0); }

void TfmDayArchive::ButtonPointsClick() {
    if (actions_.allPoints)
        guarded(services_.dialogs, [&] { actions_.allPoints(); });
}

void TfmDayArchive::ButtonRestoreClick() {
    const int index = currentDay();
    if (index < 0 || !actions_.restore)
        return;
    // This copy is still used for the message after reload() replaces days_.
    const archive::ArchivedDay day = days_[index];
    // Any answer other than OK cancels the restore without calling the callback.
    if (services_.dialogs.message(MsgKind::Warning, restoreQuestion(day), MsgButtons::OkCancel) != Answer::Ok)
        return;
    bool restored = false;
    guarded(services_.dialogs, [&] {
        actions_.restore(day);
        restored = true;
    });
    // The list is reloaded even after a failure, so it shows the archive as it is now. The success
    // message appears only when the callback returned without throwing.
    reload();
    if (restored)
        services_.dialogs.message(MsgKind::Information, QStringLiteral("День %1 восстановлен.").arg(dayText(day)),
                                  MsgButtons::Ok);
}

} // namespace torgal
