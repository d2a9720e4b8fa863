#include "pdf_tags.h"

#include "catalogue/catalogue_table.h"
#include "data/base_tables.h"
#include "data/clock.h"
#include "data/dbf_table.h"
#include "data/decimal.h"
#include "data/errors.h"
#include "data/locations.h"
#include "data/string_grid.h"
#include "platform/fonts.h"
#include "pricing/PrintPrice.h"
#include "print/print_params.h"
#include "print/ui/qt_printer.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

namespace torgal {

namespace {

// The catalogue working copy as the editor fills it, read without upgrading the table (a base of
// the older layout is the program's to upgrade, not this tool's).
StringGrid readCatalogue(const QString& baseDir) {
    DbfTable spr;
    spr.open(baseDir, tables::kCatalogue);
    // Columns 1 … 9 of the editor and the fields that fill them; DopPrice is missing in old bases.
    const char* fields[] = {"NAIM", "Label", "Price", "Naim1", "Naim2", "Kol", "Emc", "MadeIn", "DopPrice"};
    int index[9];
    for (int i = 0; i < 9; ++i)
        index[i] = spr.fieldIndex(QLatin1String(fields[i]));
    StringGrid grid;
    catalogue::shapeCatalogueGrid(grid);
    grid.setRowCount(spr.recordCount() + 1);
    int row = 1;
    for (spr.first(); !spr.eof(); spr.next(), ++row) {
        grid.setCell(0, row, fmt::integer(spr.asInteger("KOD")));
        for (int i = 0; i < 9; ++i)
            if (index[i] >= 0)
                grid.setCell(i + 1, row, spr.asString(index[i]));
    }
    grid.setRowCount(row);
    // As "Печать ценников..." does: prices with two decimals; one that is no number keeps its text.
    for (int r = 1; r < grid.rowCount(); ++r) {
        long double value = 0;
        const QString price = grid.cell(3, r);
        if (!price.isEmpty() && fmt::tryToNumber(price, value))
            grid.setCell(3, r, fmt::fixed(value, 2, 8));
    }
    return grid;
}

} // namespace

void pdfTags(const QString& baseDir, const QString& out) {
    Locations locations;
    locations.setBase(QString(), baseDir);
    const StringGrid grid = readCatalogue(baseDir);
    SystemClock clock;
    const QString date = loadPrintParams(locations, clock).dateText();
    pricing::PriceTagRenderer renderer(
        locations, [&grid] { return &grid; }, [&date] { return date; });
    std::unique_ptr<PrintJob> job = beginPdfJob(out, QStringLiteral("Ценники"), kFallbackPage);
    renderer.print(*job, PageSelection{});
}

int runPdfTags(int argc, char** argv, const QString& baseDir, const QString& out) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    installFontSubstitutes();
    try {
        pdfTags(baseDir, out);
        return 0;
    } catch (const Error& e) {
        std::fprintf(stderr, "torgal-base: %s\n", e.text().toLocal8Bit().constData());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "torgal-base: %s\n", e.what());
    }
    return 1;
}

} // namespace torgal
