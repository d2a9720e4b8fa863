#pragma once
// TForm7, "Параметры для печати": the report date, the day, the seller's surname (with the surname
// list of spr8.dbf), the margin coefficients and the page selection that every printed document
// reads. Created once by the printing house and reused; every close (OK or Cancel) writes the five
// program-file keys and the surname list, and undoes what the caller disabled.

#include "data/party_list.h"
#include "data/services.h"
#include "print/print_params.h"
#include "print/ui/print_house.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TForm7;
}

namespace torgal {

class TForm7 : public QDialog {
    Q_OBJECT
public:
    // FormCreate: the surname list from spr8.dbf, the five values when the program file exists,
    // "все" chosen. A list that cannot be read is reported and left empty.
    explicit TForm7(Services& services, QWidget* parent = nullptr);
    ~TForm7() override;

    // What the documents read: the current controls.
    PrintParams params() const;

    // Disables what the caller's document does not use (undone at close).
    void restrictFor(ParamsUse use);
    // Shows the dialog modally for a caller; true on "П&ринять".
    bool ask(ParamsUse use);

    // The stock sheet's autosave switch (false: stop while shown, true: run again at close).
    void setAutosaveSwitch(std::function<void(bool run)> autosave) { autosave_ = std::move(autosave); }
    // "Дополнительно...": the price-tag options.
    void setPriceTagOptions(std::function<void()> open) { priceTagOptions_ = std::move(open); }

    // Handlers, public for the tests.
    void FormActivate();
    void SpeedButton2Click(); // "Добавить в список"
    void SpeedButton3Click(); // "Удалить из списка"
    void Edit5Exit();         // leaving the new surname (or Enter in it)

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadValues();
    void showParty();
    void choosePages(bool all);
    void setRestrictable(bool enabled);

    std::unique_ptr<Ui::TForm7> ui;
    Services& services_;
    PartyList surnames_ = PartyList::addressees();
    std::function<void(bool)> autosave_;
    std::function<void()> priceTagOptions_;
    bool editingSurname_ = false;

    // Remembered at activation for "О&тмена".
    struct Remembered {
        QString pages;
        QDate date;
        QString seller;
        QString left;
        QString right;
        bool all = true;
    } remembered_;
};

} // namespace torgal
