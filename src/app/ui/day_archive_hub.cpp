/*
 * Connects the day archive to the print dispatcher, the cash window and the central database.
 * ArchivedReport stands in for a kind's live document: it reads an archived file into that
 * document and saves copies of the file. PreviewArchivedReport swaps it into the dispatcher for
 * the length of one preview. DayArchiveHub packs the main window's parts and the dispatcher-based
 * report writers into a LiveDay for the archive and restore functions, and builds the actions the
 * archive window offers.
 */
#include "app/ui/day_archive_hub.h"

#include "app/ui/DayArchive.h"
#include "app/ui/PointsWindow.h"
#include "cash/cash_report.h"
#include "cash/ui/Cash.h"
#include "data/atomic_file.h"
#include "data/errors.h"
#include "data/guarded.h"
#include "points/pg.h"
#include "points/publish.h"
#include "points/schema.h"
#include "print/ui/print_house.h"

#include <QApplication>
#include <QCursor>

#include <QFile>

namespace torgal {

ArchivedReport::ArchivedReport(ReportDocument& live, QString path) : live_(live), path_(std::move(path)) {
    // Opening the file at construction fills the live document's snapshot, so renderer() then
    // draws the archived day.
    live_.openReport(path_);
}

void ArchivedReport::saveReport(const QString& path) {
    // The source is always the archived file path_; `path` is only the destination, and the whole
    // file is read before replaceFile writes it.
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(path_, f.errorString()));
    replaceFile(path, f.readAll());
}

void PreviewArchivedReport(PrintHouse& house, ReportKind kind, const QString& path) {
    PrintDispatcher& dispatcher = house.dispatcher();
    if (!dispatcher.hasDocument(kind))
        throw Error(QStringLiteral("Просмотр отчета недоступен: %1").arg(reportKindInfo(kind).caption));
    // A file that records its variant (the cash report with or without the debt notebook) is
    // shown as the kind it records.
    {
        // The asked kind's document opens the file only to learn which kind it records. Example:
        // asked for Cash0, the file records Cash1, and Cash1 is registered, so kind becomes Cash1.
        // If Cash1 is not registered, kind stays Cash0.
        ReportDocument& asked = dispatcher.document(kind);
        asked.openReport(path);
        const std::optional<ReportKind> recorded = asked.openedKind();
        if (recorded && *recorded != kind && dispatcher.hasDocument(*recorded))
            kind = *recorded;
    }
    ReportDocument& live = dispatcher.document(kind);
    // This opens the file again, this time into the document of the final kind.
    ArchivedReport archived(live, path);
    dispatcher.setDocument(kind, &archived);
    struct PutBack {
        PrintDispatcher& d;
        ReportKind kind;
        ReportDocument& live;
        ~PutBack() { d.setDocument(kind, &live); }
    } putBack{dispatcher, kind, live};
    house.preview(kind);
}

void ShowAllPoints(Services& services, QWidget* parent) {
    const points::PublishSettings settings = points::readPublishSettings(services.locations);
    points::PointsReport report;
    {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        // The cursor is restored even when the connection, the schema step or the query throws.
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        const points::Connection db(settings.database);
        points::ensureSchema(db);
        report = points::queryPointsReport(db, {});
    }
    // The modal window opens only after the block has closed: by then the connection object is out
    // of scope and the normal cursor is back.
    TfmPoints window(report, parent);
    window.exec();
}

DayArchiveHub::DayArchiveHub(const MainWindowParts& parts, Cash& cash)
    : parts_(parts), cash_(cash), writers_(documentWriters(parts.print, cash)) {}

LiveDay DayArchiveHub::liveDay() const {
    return LiveDay{
        parts_.services, parts_.sheet, parts_.tables, parts_.soldTotal, [this] { return cash_.window()->figures(); },
        writers_};
}

archive::ReportWriters DayArchiveHub::documentWriters(PrintHouse* print, Cash& cash) {
    archive::ReportWriters writers;
    // Without a print house both writers are left empty.
    if (!print)
        return writers;
    // The documents registered with the print dispatcher write the live day, as the preview's
    // "save" does; a kind without a document (its window not part of the program) is left out.
    writers.sheet = [print](const QString& path) {
        if (print->dispatcher().hasDocument(ReportKind::Sheet))
            print->dispatcher().document(ReportKind::Sheet).saveReport(path);
    };
    writers.cash = [print, &cash](const QString& path) {
        // The cash window registers its documents when it is made. The file is the variant the
        // day had: with the debt notebook when debts were given or repaid that day.
        const ReportKind kind = DebtsMovedToday(cash.window()->figures()) ? ReportKind::Cash1 : ReportKind::Cash0;
        if (print->dispatcher().hasDocument(kind))
            print->dispatcher().document(kind).saveReport(path);
    };
    return writers;
}

void DayArchiveHub::archiveClosingDay() {
    ArchiveLiveDay(liveDay());
    // The after-archive callback runs only when ArchiveLiveDay returns; if ArchiveLiveDay throws,
    // no publishing is requested.
    if (afterArchive_)
        afterArchive_();
}

void DayArchiveHub::restore(const archive::ArchivedDay& day) {
    // The restore receives a callback that deletes whatever window cash_.existing() returns.
    RestoreArchivedDay(liveDay(), day, [this] { delete cash_.existing(); });
}

void DayArchiveHub::openWindow() {
    guarded(parts_.services.dialogs, [&] {
        DayArchiveActions actions;
        if (parts_.print) {
            // The sheet kind previews the day's sheet report; every other kind previews its cash
            // report.
            actions.preview = [this](const archive::ArchivedDay& day, ReportKind kind) {
                PreviewArchivedReport(*parts_.print, kind,
                                      kind == ReportKind::Sheet ? day.sheetReport : day.cashReport);
            };
        }
        actions.restore = [this](const archive::ArchivedDay& day) { restore(day); };
        // The "all points" action is offered only when the base's publishing settings are enabled.
        if (points::readPublishSettings(parts_.services.locations).enabled())
            actions.allPoints = [this] { ShowAllPoints(parts_.services, parts_.mainWindow); };
        // A new window is made for each call and destroyed when exec returns.
        TfmDayArchive window(parts_.services, std::move(actions), parts_.mainWindow);
        window.exec();
    });
}

} // namespace torgal
