#pragma once
// The price tags as the program wires them: the kind-4 document over the catalogue working copy,
// registered with the printing house's dispatcher, and the options dialog TForm9 behind the print
// parameters' "Дополнительно..." (made on first use, kept until the program ends).

#include "data/services.h"
#include "pricing/PrintPrice.h"
#include "print/ui/print_house.h"

#include <QPointer>

#include <functional>

class QWidget;

namespace torgal {

class StringGrid;
class TForm9;

class PriceTags {
public:
    // `catalogue` gives the catalogue editor's working copy (loading it when needed; null when
    // that failed). `parent` owns the options dialog.
    PriceTags(Services& services, PrintHouse& print, std::function<const StringGrid*()> catalogue,
              QWidget* parent = nullptr);
    ~PriceTags();
    PriceTags(const PriceTags&) = delete;
    PriceTags& operator=(const PriceTags&) = delete;

    pricing::PriceTagDocument& document() { return document_; }
    TForm9* options(); // made when it does not exist yet
    // "Дополнительно...": the options modally; true when they were confirmed with OK.
    bool openOptions();

private:
    Services& services_;
    PrintHouse& print_;
    QWidget* parent_;
    pricing::PriceTagDocument document_;
    QPointer<TForm9> options_;
};

} // namespace torgal
