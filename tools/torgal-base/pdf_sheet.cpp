// The stock sheet's documents in torgal-base: a sheet report file (.mrp) or a base's sheet as PDF
// in any of the three modes, and the sheet's HTML page from a base. Margins and zero printing
// are the program's (its Torg.ini); the page is the fallback page.

#include "base_reading.h"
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

namespace torgal::tool {

namespace {

// A snapshot with its renderer: the sheet's on-screen column widths, the program's settings.
class SheetDocument final : public ReportDocument {
public:
    // report is declared before renderer_, so it is already constructed when it is passed to the
    // renderer. The grid is shaped here, before the caller fills the report through OpenReport or
    // SetReport.
    explicit SheetDocument(SheetMode mode) : renderer_(report, mode, settings) { sheet::shapeSheetGrid(report.grid); }
    Renderer& renderer() override { return renderer_; }

    TReportRead1 report;

private:
    // Handed to the renderer as a callable; each call reads the print parameters and Torg.ini from
    // the program directory again.
    static SheetPrintSettings settings() {
        const Locations locations;
        return sheetPrintSettings(loadPrintParams(locations, SystemClock()), locations);
    }
    SheetRenderer renderer_;
};

// A missing --mode (-1) means mode 0, the sheet; --mode 2 gives SheetMode 2, and anything above 2
// is a UsageError.
SheetMode modeOf(const PdfRequest& request) {
    const int mode = request.mode < 0 ? 0 : request.mode;
    if (mode > 2)
        throw UsageError(QStringLiteral("--mode для таблицы учета: 0, 1 или 2"));
    return static_cast<SheetMode>(mode);
}

// The mode is validated while the document is built, so a bad --mode fails before the report file
// is read.
std::unique_ptr<ReportDocument> openSheetReport(const PdfRequest& request) {
    auto document = std::make_unique<SheetDocument>(modeOf(request));
    OpenReport(request.source, document->report);
    return document;
}

void loadSheet(const QString& baseDir, StringGrid& grid, SheetTotals& totals) {
    BaseReading(baseDir).sheet(grid, totals);
}

// The header combines the print parameters with the name under which the base is registered in the
// program directory.
std::unique_ptr<ReportDocument> openBaseSheet(const PdfRequest& request) {
    auto document = std::make_unique<SheetDocument>(modeOf(request));
    const Locations locations;
    StringGrid grid;
    SheetTotals totals;
    loadSheet(request.source, grid, totals);
    const PrintParams params = loadPrintParams(locations, SystemClock());
    SetReport(document->report, grid,
              sheetReportHeader(params, registeredBaseName(locations.programDir(), request.source)), totals);
    return document;
}

// Builds the same header as the base's PDF but writes it through SaveAsHtml without a renderer,
// which is why "html" needs no QGuiApplication.
void writeSheetHtml(const QString& baseDir, const QString& output) {
    const Locations locations;
    const SystemClock clock;
    StringGrid grid;
    SheetTotals totals;
    loadSheet(baseDir, grid, totals);
    const PrintParams params = loadPrintParams(locations, clock);
    SaveAsHtml(output, sheetReportHeader(params, registeredBaseName(locations.programDir(), baseDir)), grid, totals);
}

// The .mrp file kind and the --sheet base kind share modeOf, so both accept the same three modes.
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
