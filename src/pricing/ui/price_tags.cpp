/*
 * Wires the price tags into printing: the document is registered with the dispatcher and the
 * options callback with the print house for the object's lifetime, and both are removed in the
 * destructor. The options dialog is made on first use and opened modally.
 */
#include "pricing/ui/price_tags.h"

#include "pricing/ui/PriceOpt.h"

namespace torgal {

PriceTags::PriceTags(Services& services, PrintHouse& print, std::function<const StringGrid*()> catalogue,
                     QWidget* parent)
    : services_(services), print_(print), parent_(parent),
      document_(services.locations, std::move(catalogue), [&print] { return print.params().dateText(); }) {
    print_.dispatcher().setDocument(ReportKind::PriceTags, &document_);
    print_.setPriceTagOptions([this] { openOptions(); });
}

PriceTags::~PriceTags() {
    print_.setPriceTagOptions({});
    print_.dispatcher().setDocument(ReportKind::PriceTags, nullptr);
    // A dialog that has a parent is deleted with that parent; only one without a parent is deleted
    // here.
    if (options_ && !options_->parent())
        delete options_.data();
}

TForm9* PriceTags::options() {
    if (!options_)
        options_ = new TForm9(services_, parent_);
    return options_;
}

// True only for Accepted, which OKBtnClick gives once the options have been stored.
bool PriceTags::openOptions() { return options()->exec() == QDialog::Accepted; }

} // namespace torgal
