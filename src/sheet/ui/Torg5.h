#pragma once
// TForm1, the main window: the daily stock sheet in a grid, the main menu and toolbar that open
// every other window, the totals bars, the status line and the hot-key reminder.
//
// The caller opens the information base first (openBase) and passes its open tables; creating
// the window loads 1.DBF into the sheet grid, advancing the wait window's gauge. Closing the
// window (Esc, "В&ыход", the close box, the tray menu) asks "Вы действительно хотите выйти?" and
// always saves the sheet; when that save fails the error is shown and the window stays open, so
// the day's figures are never thrown away.
//
// Commands whose windows are not part of the program yet are present and disabled.

#include "data/services.h"
#include "data/string_grid.h"

#include <QHash>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QPainter;

namespace Ui {
class TForm1;
}

namespace torgal {

struct BaseTables;
class GridView;
class Progress;
class TrayIcon;

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    // The five sheet totals as shown, with two decimals.
    struct SheetTotals {
        QString opening, incoming, sold, remainder, outgoing;
    };

    TForm1(Services& services, BaseTables& tables, Progress& gauge, QWidget* parent = nullptr);
    ~TForm1() override;

    // The sheet: the grid (live copy of the day's data) and its view.
    StringGrid& sheet() { return grid_; }
    const StringGrid& sheet() const { return grid_; }
    GridView* StringGrid1() const { return view_; }

    const SheetTotals& sheetTotals() const { return totals_; }
    QString previousDayTotal() const { return previousDay_; }

    // A menu command by its text as the menu spells it, accelerator included ("В&ыход");
    // nullptr when there is none.
    QAction* menuAction(const QString& text) const;
    // The texts of every menu command, in menu order.
    QStringList menuTexts() const { return menuOrder_; }

    TrayIcon* trayIcon() const { return tray_; }

    // Shows the about window ("О п&рограмме..."); TfmAbout::showAbout unless replaced.
    std::function<void(QWidget* mainWindow)> showAbout;

    // ---- handlers, public so that tests run them as the commands do
    void NExitClick();     // "В&ыход" (Esc): leaves the cell editor, or closes the window
    void N27Click();       // "С&правка по Торгалю..." (F1)
    void N28Click();       // "О п&рограмме..."
    bool FormCloseQuery(); // fills empty quantity and price cells, asks; true = may close
    bool FormClose();      // saves the sheet; false when the save failed (the window stays)

    // Recomputes the five totals from the grid's sum columns and shows them. A cell that is not
    // a number leaves the totals as they were and raises ConversionError.
    void showSheetTotals();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class GridWatch;

    void FormCreate(Progress& gauge);
    void createGrid();
    void drawHeadingCell(QPainter& painter, int col, const QRect& rect) const;
    void createMenuMap();
    void readPreviousDayTotal();
    void refreshStatusLine();

    std::unique_ptr<Ui::TForm1> ui;
    Services& services_;
    BaseTables& tables_;
    StringGrid grid_;
    GridView* view_ = nullptr;
    std::unique_ptr<GridWatch> watch_;
    TrayIcon* tray_ = nullptr;

    SheetTotals totals_;
    QString previousDay_;
    QHash<QString, QAction*> menuActions_;
    QStringList menuOrder_;
};

} // namespace torgal
