// The stock sheet's documents in torgal-base: a sheet report file (.mrp) or a base's sheet as PDF
// in any of the three modes, and the sheet's HTML page from a base. Margins and zero printing
// are the program's (its Torg.ini); the page is the fallback page.

#include "documents.h"

#include "app/info_base.h"
#include "data/base_tables.h"
#include "data/clock.h"
#include "data/dbf_table.h"
#include "data/locations.h"
#include "data/progress.h"
#include "sheet/Print.h"
#include "sheet/recount.h"
#include "sheet/sheet_report.h"
#include "sheet/sheet_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace torgal::tool {

namespace {

// A snapshot with its renderer: the sheet's on-screen column widths, the program's settings.
class SheetDocument final : public ReportDocument {
public:
    explicit SheetDocument(SheetMode mode) : renderer_(report, mode, settings) { sheet::shapeSheetGrid(report.grid); }
    Renderer& renderer() override { return renderer_; }

    TReportRead1 report;

private:
    static SheetPrintSettings settings() {
        const Locations locations;
        return sheetPrintSettings(loadPrintParams(locations, SystemClock()), locations);
    }
    SheetRenderer renderer_;
};

SheetMode modeOf(const PdfRequest& request) {
    const int mode = request.mode < 0 ? 0 : request.mode;
    if (mode > 2)
        throw UsageError(QStringLiteral("--mode для таблицы учета: 0, 1 или 2"));
    return static_cast<SheetMode>(mode);
}

std::unique_ptr<ReportDocument> openSheetReport(const PdfRequest& request) {
    auto document = std::make_unique<SheetDocument>(modeOf(request));
    OpenReport(request.source, document->report);
    return document;
}

// The name the base is registered under in the program directory's list; empty when it is not
// (as when the program runs without the chooser).
QString registeredName(const QString& programDir, const QString& baseDir) {
    if (!DbfTable::exists(programDir, tables::kBaseList))
        return {};
    const QString wanted = QFileInfo(baseDir).canonicalFilePath();
    const BaseList list(programDir);
    for (const QString& name : list.names()) {
        const std::optional<QString> dir = list.dirOf(name);
        if (dir && QFileInfo(QDir(programDir).absoluteFilePath(dir->trimmed())).canonicalFilePath() == wanted)
            return BaseList::storedName(name);
    }
    return {};
}

// The sheet as the main window shows it after loading: every row recounted (a row that holds no
// number keeps its texts, as in the window), then the totals.
void loadSheet(const QString& baseDir, StringGrid& grid, SheetTotals& totals) {
    if (!DbfTable::exists(baseDir, tables::kSheet))
        throw Error(QStringLiteral("В каталоге %1 нет таблицы учета %2")
                        .arg(QDir::toNativeSeparators(baseDir), tables::kSheet));
    NullProgress gauge;
    DbfTable table, catalogue;
    table.open(baseDir, tables::kSheet);
    if (table.fieldCount() > 15) {
        LoadSheet(table, catalogue, grid, gauge);
    } else {
        // An older layout is rewritten when loaded: do that on copies, never on the base.
        table.close();
        QTemporaryDir copy;
        for (const QString& name : {tables::kSheet, tables::kCatalogue, QStringLiteral("SPR.MDX")}) {
            const QString from = findFileNoCase(baseDir, name);
            if (QFile::exists(from) && !QFile::copy(from, QDir(copy.path()).filePath(QFileInfo(from).fileName())))
                throw Error(QStringLiteral("Не удалось скопировать %1").arg(QDir::toNativeSeparators(from)));
        }
        table.open(copy.path(), tables::kSheet);
        catalogue.open(copy.path(), tables::kCatalogue);
        LoadSheet(table, catalogue, grid, gauge);
    }
    for (int row = 1; row < grid.rowCount(); ++row) {
        try {
            RecountSheetRow(grid, row);
        } catch (const ConversionError&) {
        }
    }
    totals = RecountSheetTotals(grid);
}

std::unique_ptr<ReportDocument> openBaseSheet(const PdfRequest& request) {
    auto document = std::make_unique<SheetDocument>(modeOf(request));
    const Locations locations;
    StringGrid grid;
    SheetTotals totals;
    loadSheet(request.source, grid, totals);
    const PrintParams params = loadPrintParams(locations, SystemClock());
    SetReport(document->report, grid, sheetReportHeader(params, registeredName(locations.programDir(), request.source)),
              totals);
    return document;
}

void writeSheetHtml(const QString& baseDir, const QString& output) {
    const Locations locations;
    const SystemClock clock;
    StringGrid grid;
    SheetTotals totals;
    loadSheet(baseDir, grid, totals);
    const PrintParams params = loadPrintParams(locations, clock);
    SaveAsHtml(output, sheetReportHeader(params, registeredName(locations.programDir(), baseDir)), grid, totals);
}

const RegisterPdfKind sheetReport{{QStringLiteral(".mrp"),
                                   QStringLiteral("ОТЧЕТ.mrp ВЫХОД.pdf [--mode 0|1|2] [--pages СПИСОК]  таблица учета "
                                                  "(0), переходная накладная (1), передаточный реестр (2)"),
                                   openSheetReport}};

const RegisterPdfKind baseSheet{{QStringLiteral("--sheet"),
                                 QStringLiteral("--sheet КАТАЛОГ_БАЗЫ ВЫХОД.pdf [--mode 0|1|2] [--pages СПИСОК]  то же "
                                                "из таблицы учета базы"),
                                 openBaseSheet}};

const RegisterHtmlKind sheetPage{{QStringLiteral("--sheet"),
                                  QStringLiteral("КАТАЛОГ_БАЗЫ --sheet ВЫХОД.html  таблица учета как страница HTML"),
                                  writeSheetHtml}};

} // namespace

} // namespace torgal::tool
