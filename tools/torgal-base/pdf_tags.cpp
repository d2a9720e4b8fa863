#include "base_reading.h"
#include "documents.h"

#include "catalogue/barcodes.h"
#include "catalogue/catalogue_table.h"
#include "data/base_tables.h"
#include "data/clock.h"
#include "data/dbf_table.h"
#include "data/decimal.h"
#include "data/errors.h"
#include "data/locations.h"
#include "data/string_grid.h"
#include "pricing/PrintPrice.h"
#include "print/print_params.h"

namespace torgal {

namespace {

// The catalogue working copy as the editor fills it, read as every document of the tool reads a
// base (base_reading.h).
StringGrid readCatalogue(const QString& baseDir) {
    StringGrid grid = tool::BaseReading(baseDir).catalogue();
    barcodes::load(baseDir, grid); // SHK.DBF: the barcodes printed on the tags
    // As "Печать ценников..." does: prices with two decimals; one that is no number keeps its text.
    for (int r = 1; r < grid.rowCount(); ++r) {
        long double value = 0;
        const QString price = grid.cell(3, r);
        if (!price.isEmpty() && fmt::tryToNumber(price, value))
            grid.setCell(3, r, fmt::fixed(value, 2, 8));
    }
    return grid;
}

// The price tags of a base: its catalogue as the working copy, the tag settings of the program
// directory's Torg.ini, the print parameters' date.
class TagsDocument final : public ReportDocument {
public:
    explicit TagsDocument(const QString& baseDir)
        : grid_(readCatalogue(baseDir)), renderer_(
                                             locations_, [this] { return &grid_; }, [this] { return date_; }) {
        locations_.setBase(QString(), baseDir);
        date_ = loadPrintParams(locations_, SystemClock()).dateText();
    }
    Renderer& renderer() override { return renderer_; }

private:
    Locations locations_;
    StringGrid grid_;
    QString date_;
    pricing::PriceTagRenderer renderer_;
};

std::unique_ptr<ReportDocument> openTags(const tool::PdfRequest& request) {
    if (request.mode >= 0)
        throw tool::UsageError(QStringLiteral("--mode не относится к ценникам"));
    return std::make_unique<TagsDocument>(request.source);
}

const tool::RegisterPdfKind tags{{QStringLiteral("--tags"),
                                  QStringLiteral("КАТАЛОГ_БАЗЫ --tags ВЫХОД.pdf [--pages СПИСОК]  ценники отмеченных "
                                                 "товаров базы (настройки ценников из Torg.ini программы)"),
                                  openTags}};

} // namespace

} // namespace torgal
