#pragma once
// TForm5, the busy window: a borderless picture with the line "Обработка данных..." shown while
// a long catalogue operation keeps the window thread busy (filling the product list, the in-sheet
// flags, saving the catalogue, the transfers, the price lists). It takes no input.
//
// There is one busy window for the whole program; operations show it through a BusyScope, which
// nests: the window appears with the outermost scope and goes with it.
//
//   {
//       BusyScope busy(this);
//       ... long work ...
//   }

#include <QWidget>

#include <memory>

namespace Ui {
class TForm5;
}

namespace torgal {

class TForm5 : public QWidget {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);
    ~TForm5() override;

    // Shows the window centred on `over` (on the screen without one) and paints it at once,
    // before the work starts.
    void showBusy(const QWidget* over);
    void closeBusy();

private:
    std::unique_ptr<Ui::TForm5> ui;
};

// The program's busy window, made on first use.
TForm5* BusyWindow();
// The busy window when it exists, else null.
TForm5* ExistingBusyWindow();

class BusyScope {
public:
    explicit BusyScope(const QWidget* over = nullptr);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

} // namespace torgal
