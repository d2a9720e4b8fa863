// torgal-base pdf BASE-DIR --price-list OUT.pdf: the base's price list on the fallback page, through
// the program's renderer and PDF job (documents.h), without a display. The composition comes from
// spr9.dbf and the catalogue from SPR as stored (nothing in the base is written); the options from
// the program directory's "Torg.ini", the margins and date from the print parameters' keys.

#include "catalogue/catalogue_table.h"
#include "data/base_tables.h"
#include "data/clock.h"
#include "data/dbf_table.h"
#include "data/errors.h"
#include "data/locations.h"
#include "pricing/PrintPl.h"
#include "pricing/plist_options.h"
#include "pricing/price_groups.h"
#include "print/print_params.h"

#include "documents.h"

#include <memory>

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

// The base's price list with everything it draws from, owned together.
class PriceListFromBase final : public ReportDocument {
public:
    explicit PriceListFromBase(const QString& baseDir) : catalogue_(readCatalogue(baseDir)) {
        if (DbfTable::exists(baseDir, tables::kPriceGroups))
            pricelist::LoadComposition(baseDir, composition_);
        else
            composition_.setCell(0, 0, pricelist::newGroupName());
        SystemClock clock;
        params_ = loadPrintParams(locations_, clock);
    }
    Renderer& renderer() override { return renderer_; }

private:
    Locations locations_; // the program directory as the program finds it
    StringGrid composition_{1, 1, 0, 0};
    StringGrid catalogue_;
    PrintParams params_;
    PriceListRenderer renderer_{[this] { return &composition_; }, [this] { return &catalogue_; },
                                [this] { return loadPriceListOptions(locations_); }, [this] { return params_; }};
};

const tool::RegisterPdfKind registered{tool::PdfKind{
    QStringLiteral("--price-list"), QStringLiteral("КАТАЛОГ_БАЗЫ --price-list ФАЙЛ.pdf [--pages СПИСОК]"),
    [](const tool::PdfRequest& request) -> std::unique_ptr<ReportDocument> {
        if (request.mode >= 0)
            throw tool::UsageError(QStringLiteral("--price-list не принимает --mode"));
        if (!DbfTable::exists(request.source, tables::kCatalogue))
            throw TableError(
                QStringLiteral("В каталоге %1 нет справочника товаров %2").arg(request.source, tables::kCatalogue));
        return std::make_unique<PriceListFromBase>(request.source);
    }}};

} // namespace

} // namespace torgal
