#pragma once
// TForm11, "Добавить долг": the date the debt is handed out and its amount, asked by the cash
// window's debt notebook (F2 on "Дол&говая тетрадь").
//
// Each showing sets the amount to "0,00"; the date keeps what was typed last ("00.00.00" at
// first). Leaving the amount field and closing by either button normalise the amount: spaces
// out, two decimals. "OK" with an amount that holds no digits reports the conversion error and
// the dialog stays open, so no debt is added; "Отмена", Esc and the close box always close.

#include "data/dialogs.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TForm11;
}

namespace torgal {

class TForm11 : public QDialog {
    Q_OBJECT
public:
    explicit TForm11(Dialogs& dialogs, QWidget* parent = nullptr);
    ~TForm11() override;

    // The date as typed, blanks as spaces ("05.03.24", "  .  .  ").
    QString date() const;
    // The amount as normalised last ("150,00").
    QString amount() const { return amount_; }

    // Rewrites the amount with two decimals. False when it holds no number; `report` shows the
    // conversion error then.
    bool NormalizeAmount(bool report);

    void Button1Click(); // "OK"
    void Button2Click(); // "Отмена"

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    std::unique_ptr<Ui::TForm11> ui;

    Dialogs& dialogs_;
    QString amount_;
    bool reporting_ = false;
};

} // namespace torgal
