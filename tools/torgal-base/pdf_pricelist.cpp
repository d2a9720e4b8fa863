// torgal-base pdf BASE-DIR --price-list OUT.pdf: the base's price list on the fallback page, through
// the program's renderer and PDF job, without a display. The composition comes from spr9.dbf and
// the catalogue from SPR as stored (nothing in the base is written); the options from the program
// directory's "Torg.ini" and the margins and date from the print parameters' keys.

#include "catalogue/catalogue_table.h"
#include "data/base_tables.h"
#include "data/clock.h"
#include "data/dbf_table.h"
#include "data/errors.h"
#include "data/locations.h"
#include "platform/fonts.h"
#include "pricing/PrintPl.h"
#include "pricing/plist_options.h"
#include "pricing/price_groups.h"
#include "print/print_params.h"
#include "print/ui/qt_printer.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace torgal {

namespace {

// The catalogue's texts as the editor's working copy holds them, read without the upgrade the
// program makes at start (a field an older table lacks stays empty).
StringGrid readCatalogue(const QString& baseDir) {
    DbfTable spr;
    spr.open(baseDir, tables::kCatalogue);
    const std::pair<int, const char*> columns[] = {
        {catcol::Name, "NAIM"}, {catcol::Price, "Price"},  {catcol::TagName1, "Naim1"},     {catcol::TagName2, "Naim2"},
        {catcol::Unit, "Kol"},  {catcol::Capacity, "Emc"}, {catcol::ExtraPrice, "DopPrice"}};
    int fields[std::size(columns)];
    for (std::size_t i = 0; i < std::size(columns); ++i)
        fields[i] = spr.fieldIndex(QLatin1String(columns[i].second));
    StringGrid grid(catcol::Count, spr.recordCount() + 1);
    int row = 1;
    for (spr.first(); !spr.eof(); spr.next(), ++row)
        for (std::size_t i = 0; i < std::size(columns); ++i)
            if (fields[i] >= 0)
                grid.setCell(columns[i].first, row, spr.asString(fields[i]));
    grid.setRowCount(row);
    return grid;
}

int priceListPdf(const QString& baseDir, const QString& out) {
    if (!DbfTable::exists(baseDir, tables::kCatalogue))
        throw TableError(QStringLiteral("В каталоге %1 нет справочника товаров %2").arg(baseDir, tables::kCatalogue));
    StringGrid composition(1, 1, 0, 0);
    if (DbfTable::exists(baseDir, tables::kPriceGroups))
        pricelist::LoadComposition(baseDir, composition);
    else
        composition.setCell(0, 0, pricelist::newGroupName());
    const StringGrid catalogue = readCatalogue(baseDir);

    Locations locations;
    SystemClock clock;
    const PrintParams params = loadPrintParams(locations, clock);
    PriceListRenderer renderer([&] { return &composition; }, [&] { return &catalogue; },
                               [&] { return loadPriceListOptions(locations); }, [&] { return params; });
    auto job = beginPdfJob(out, QStringLiteral("Прайс-лист"));
    renderer.print(*job, params.pages);
    return 0;
}

} // namespace

int pdfCommand(int argc, char** argv) {
    // Without a display the offscreen platform draws the pages.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    installFontSubstitutes();
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 4 || args[2] != QLatin1String("--price-list")) {
        std::fputs("Использование: torgal-base pdf КАТАЛОГ_БАЗЫ --price-list ФАЙЛ.pdf\n", stderr);
        return 2;
    }
    try {
        return priceListPdf(args[1], args[3]);
    } catch (const Error& e) {
        std::fprintf(stderr, "torgal-base: %s\n", e.text().toLocal8Bit().constData());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "torgal-base: %s\n", e.what());
    }
    return 1;
}

} // namespace torgal
