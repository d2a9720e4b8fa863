/*
 * Builds and owns the objects behind the main window's subsystem commands. It also wires their
 * callbacks together: the cash window's new day writes the day archive through the hub, each
 * archive requests publishing, and each publisher state change updates a status bar label. Price
 * tags exist only when a print house is given. The price-list dialog is made on first use and
 * kept. Waybill, about and publishing windows are made for each call.
 */
#include "app/ui/app_windows.h"

#include "app/publisher.h"
#include "app/ui/About.h"
#include "app/ui/Publish.h"
#include "app/ui/day_archive_hub.h"
#include "cash/ui/Cash.h"
#include "catalogue/ui/catalogue_windows.h"
#include "data/guarded.h"
#include "pricing/ui/PriceList.h"
#include "pricing/ui/price_tags.h"
#include "waybill/ui/waybill.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

namespace torgal {

// Members are built in the order the header declares them, so cash_ exists before dayArchive_
// receives *cash_. The lambdas capture this and only run later, after construction has finished.
AppWindows::AppWindows(const MainWindowParts& parts)
    : parts_(parts), catalogue_(std::make_unique<Catalogue>(parts.services, parts.eventOptions, parts.sheet,
                                                            parts.tables.catalogue, parts.mainWindow, parts.print)),
      cash_(std::make_unique<Cash>(parts.services, parts.eventOptions, parts.sheet, parts.tables.paidOut,
                                   parts.soldTotal, parts.mainWindow, parts.print)),
      dayArchive_(std::make_unique<DayArchiveHub>(parts, *cash_)),
      publisher_(std::make_unique<Publisher>(parts.services, parts.eventOptions)) {
    cash_->setDayArchive([this] { dayArchive_->archiveClosingDay(); });
    // Closed days go to the central database after each new day's archive and at the start.
    dayArchive_->setAfterArchive([this] { publisher_->request(); });
    // The publisher is both the sender and the context object, so the connection ends when the
    // publisher is destroyed.
    QObject::connect(publisher_.get(), &Publisher::stateChanged, publisher_.get(), [this] { showPublishState(); });
    // This is the start-up request for publishing. The result of guarded is not checked, so
    // construction goes on whatever it reports.
    guarded(parts.services.dialogs, [&] { publisher_->request(); });
    // Without a print house, priceTags_ stays null.
    if (parts.print)
        priceTags_ = std::make_unique<PriceTags>(
            parts.services, *parts.print, [this] { return catalogue_->workingCopy(); }, parts.mainWindow);
}

// priceList_ is a QPointer: if the dialog was already destroyed with its parent, data() is null
// and the delete does nothing.
AppWindows::~AppWindows() {
    // The price-list window unregisters its document from the printing house: it goes before the house can.
    delete priceList_.data();
}

std::unique_ptr<SubsystemWindows> AppWindows::make(const MainWindowParts& parts) {
    return std::make_unique<AppWindows>(parts);
}

void AppWindows::openCash() { cash_->open(); }

void AppWindows::openIncomingWaybill() {
    OpenWaybill(parts_.services, parts_.eventOptions, parts_.sheet, WaybillKind::Incoming, parts_.mainWindow,
                parts_.print);
}

void AppWindows::openOutgoingWaybill() {
    OpenWaybill(parts_.services, parts_.eventOptions, parts_.sheet, WaybillKind::Outgoing, parts_.mainWindow,
                parts_.print);
}

void AppWindows::openCatalogue() { catalogue_->openEditor(); }

void AppWindows::chooseProduct() { catalogue_->chooseProduct(); }

void AppWindows::copyPricesToCatalogue() { catalogue_->copyPricesToCatalogue(); }

void AppWindows::openImport() { catalogue_->openImport(); }

std::optional<CatalogueProduct> AppWindows::findBarcode(const QString& digits) {
    return catalogue_->findBarcode(digits);
}

void AppWindows::showAbout() { TfmAbout::showAbout(parts_.mainWindow); }

void AppWindows::openPriceList() {
    guarded(parts_.services.dialogs, [&] {
        // The dialog is kept between openings. The QPointer clears if the dialog is destroyed
        // elsewhere, and the next opening then makes a new one.
        if (!priceList_)
            priceList_ = new TfmList(
                parts_.services, parts_.sheet, [this] { return catalogue_->workingCopy(); }, parts_.print,
                parts_.mainWindow);
        priceList_->exec();
    });
}

void AppWindows::openDayArchive() { dayArchive_->openWindow(); }

void AppWindows::openPublishing(QWidget* parent) {
    guarded(parts_.services.dialogs, [&] {
        TfmPublish dlg(parts_.services, parent ? parent : parts_.mainWindow);
        // Saved publishing settings trigger a new request, so the change takes effect without a
        // restart.
        dlg.onSaved = [this] { publisher_->request(); };
        dlg.exec();
    });
}

// The label is made only the first time there is text. After that, an empty text hides it instead
// of removing it, and the tooltip always carries the publisher's last error.
void AppWindows::showPublishState() {
    const QString text = publisher_->statusText();
    auto* window = qobject_cast<QMainWindow*>(parts_.mainWindow);
    if (!window)
        return;
    if (!publishStatus_) {
        if (text.isEmpty())
            return; // a base that does not publish keeps its window as it was
        publishStatus_ = new QLabel(window);
        publishStatus_->setObjectName(QStringLiteral("PanelPublish"));
        window->statusBar()->addPermanentWidget(publishStatus_);
    }
    publishStatus_->setText(text);
    publishStatus_->setToolTip(publisher_->lastError());
    publishStatus_->setVisible(!text.isEmpty());
}

void AppWindows::newDay(const QString& openingTotal, std::function<void(const QString& total)> showPreviousDayTotal) {
    // Today's date documents are run only when the cash window reports that the new day went
    // ahead.
    if (cash_->newDay(openingTotal, std::move(showPreviousDayTotal)))
        guarded(parts_.services.dialogs, [&] { DateDocumentsToday(parts_.services); });
}

} // namespace torgal
