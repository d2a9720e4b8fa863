#pragma once
// The day archive as the main window's subsystems reach it: the archive of the closing day that
// the new day runs, the archive window, the preview of an archived report and the restore of a
// day with the windows brought back in step with the restored files.

#include "app/day_closing.h"
#include "print/dispatcher.h"
#include "sheet/ui/subsystem_windows.h"

#include <functional>

namespace torgal {

class Cash;
class PrintHouse;

// A report of an archived day as the preview shows it: the kind's own document reads the
// archived file into its snapshot and draws it. Taking a fresh snapshot would put the live day
// back, so it does nothing; saving writes a copy of the archived file, never the live document.
class ArchivedReport final : public ReportDocument {
public:
    // Reads the file into `live`'s snapshot. Throws FileError.
    ArchivedReport(ReportDocument& live, QString path);
    Renderer& renderer() override { return live_.renderer(); }
    void takeSnapshot() override {}
    void saveReport(const QString& path) override;
    void openReport(const QString& path) override { live_.openReport(path); }

private:
    ReportDocument& live_;
    QString path_;
};

// Shows the archived report `path` of `kind` in the preview (as the kind the file records, when
// it records one: a cash report with the debt notebook is shown with it): an ArchivedReport stands in for the
// kind's document while the preview is open; the live one is registered again afterwards, also
// when the preview throws. Throws Error when the kind has no document (its window was not made).
void PreviewArchivedReport(PrintHouse& house, ReportKind kind, const QString& path);

// "Все точки": reads the takings of every point from the base's central database (a wait cursor
// meanwhile) and shows them in TfmPoints, modal. Throws Error (no connection, …).
void ShowAllPoints(Services& services, QWidget* parent);

class DayArchiveHub {
public:
    DayArchiveHub(const MainWindowParts& parts, Cash& cash);

    // The writers of the two report files: the print dispatcher's documents of the stock sheet
    // (kind 0, .mrp) and of the cash report (.crp) save the live day; the cash report is the
    // variant with the debt notebook (kind 1) when debts were given or repaid that day, else the
    // one without (kind 8). Nothing is written for a kind without a registered document.
    static archive::ReportWriters documentWriters(PrintHouse* print, Cash& cash);
    void setReportWriters(archive::ReportWriters writers) { writers_ = std::move(writers); }
    // Called after each new day's archive is written (the publishing starts there).
    void setAfterArchive(std::function<void()> after) { afterArchive_ = std::move(after); }

    // The new day's archive (Cash::setDayArchive). Throws FileError: the new day stops.
    void archiveClosingDay();
    // "Архив дней...": the window, modal, made for each showing.
    void openWindow();
    // The window's restore.
    void restore(const archive::ArchivedDay& day);

    LiveDay liveDay() const;

private:
    MainWindowParts parts_;
    Cash& cash_;
    archive::ReportWriters writers_;
    std::function<void()> afterArchive_;
};

} // namespace torgal
