#pragma once
// The program's windows of the other subsystems, as the main window opens them: the catalogue
// editor and chooser, the cash window (both made on first use and kept), the waybills and the
// about window.

#include "sheet/ui/subsystem_windows.h"

#include <QPointer>

#include <QLabel>

#include <memory>

namespace torgal {

class Cash;
class Catalogue;
class PriceTags;
class TfmList;
class DayArchiveHub;
class Publisher;

class AppWindows final : public SubsystemWindows {
public:
    explicit AppWindows(const MainWindowParts& parts);
    ~AppWindows() override;

    // The factory the entry sequence hands the main window.
    static std::unique_ptr<SubsystemWindows> make(const MainWindowParts& parts);

    void openCash() override;
    void openIncomingWaybill() override;
    void openOutgoingWaybill() override;
    void openCatalogue() override;
    void chooseProduct() override;
    void copyPricesToCatalogue() override;
    void showAbout() override;
    void openImport() override;
    void openPriceList() override;
    void newDay(const QString& openingTotal, std::function<void(const QString& total)> showPreviousDayTotal) override;
    void openDayArchive() override;
    bool hasPublishing() const override { return true; }
    void openPublishing(QWidget* parent) override;
    std::optional<CatalogueProduct> findBarcode(const QString& digits) override;

    Catalogue& catalogue() const { return *catalogue_; }
    Cash& cash() const { return *cash_; }
    DayArchiveHub& dayArchive() const { return *dayArchive_; }
    Publisher& publisher() const { return *publisher_; }
    // The main window's status bar field of the publishing; nullptr while the base never published.
    QLabel* publishStatus() const { return publishStatus_; }

private:
    MainWindowParts parts_;
    std::unique_ptr<Catalogue> catalogue_;
    std::unique_ptr<Cash> cash_;
    std::unique_ptr<PriceTags> priceTags_; // after the catalogue, so it goes first
    QPointer<TfmList> priceList_;
    std::unique_ptr<DayArchiveHub> dayArchive_;
    std::unique_ptr<Publisher> publisher_;
    QPointer<QLabel> publishStatus_;

    void showPublishState();
};

} // namespace torgal
