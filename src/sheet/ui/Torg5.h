#pragma once
// TForm1, the main window: the daily stock sheet in a grid, the main menu and toolbar that open
// every other window, the totals bars, the status line and the hot-key reminder.
//
// The caller opens the information base first (openBase) and passes its open tables; creating
// the window loads 1.DBF into the sheet grid, advancing the wait window's gauge, and logs the
// start in the journal. Closing the window (Esc, "В&ыход", the close box, the tray menu) asks
// "Вы действительно хотите выйти?" and always saves the sheet; when that save fails the error is
// shown and the window stays open, so the day's figures are never thrown away.
//
// Editing. The seller types quantities (digits only) and prices (mask "!9999,99;1"); the sums,
// the sold quantity and the totals follow after every change. Leaving a cell fills an empty one
// with "0", rewrites a typed price with two decimals and, when the move goes to the row above or
// below, warns about a negative value in the row.
//
// Saving. Every change sets the sheet modified flag; the autosave timer writes the sheet into
// 1.DBF after a pause of [AutoSave] Interval minutes (0: never) since the last key release in
// the grid, when the flag is set. Closing always saves.
//
// Barcode scanner. A scanner types the digits of a barcode and Enter within milliseconds; the
// sheet tells that from typing (sheet/scan_input.h) and, for a barcode of the catalogue, moves the
// cursor to the product's row in the same column instead of typing a number (a product not in the
// sheet is added after a question). An unknown barcode is named in the status line.
//
// Commands whose windows are not part of the program yet are present and disabled.

#include "data/services.h"
#include "data/string_grid.h"
#include "sheet/color_scheme.h"
#include "sheet/journal.h"
#include "sheet/recount.h"
#include "sheet/scan_input.h"
#include "sheet/sheet_link.h"
#include "sheet/ui/subsystem_windows.h"

#include <QHash>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QKeyEvent;
class QLabel;
class QPainter;
class QTimer;

namespace Ui {
class TForm1;
}

namespace torgal {

class GridView;
class Progress;
class SheetDocuments;
class TForm10;
class TrayIcon;

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    using SheetTotals = torgal::SheetTotals;

    // `windows` makes the other subsystems' windows once the sheet is loaded; without it the commands
    // that open them do nothing. `print` is the printing house (the print commands do nothing
    // without one); the window hands it its autosave switch.
    TForm1(Services& services, BaseTables& tables, Progress& gauge, SubsystemWindowsFactory windows,
           PrintHouse* print = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;

    // The sheet: the grid (live copy of the day's data) and its view.
    StringGrid& sheet() { return grid_; }
    const StringGrid& sheet() const { return grid_; }
    GridView* StringGrid1() const { return view_.get(); }

    // What the other windows get of the sheet: its grid and the operations on it.
    SheetLink sheetLink();

    const SheetTotals& sheetTotals() const { return totals_; }
    QString previousDayTotal() const { return previousDay_; }

    // The sheet modified flag: set by every change of the sheet and each activation, cleared by
    // the autosave when it saves.
    bool isModified() const { return modified_; }
    void setModified() { modified_ = true; }

    // The autosave timer (Timer1). Interval in minutes, 0 switches it off, more than the timer can
    // count is its longest interval (sheet/autosave.h); enabled at every activation, switched off
    // by windows that must not be interrupted.
    QTimer* autosaveTimer() const { return timer_; }
    int autosaveMinutes() const { return autosaveMinutes_; }
    void setAutosaveInterval(int minutes);
    void setAutosaveEnabled(bool on);

    // The journal options in force for the program's whole run.
    EventOptions& eventOptions() { return eventOptions_; }

    // The cell painting mode ("П&рименить отрисовку ячеек" / "О&тменить отрисовку ячеек") and
    // the colour scheme in force.
    bool colouredMode() const { return colouredMode_; }
    const ColorScheme& colorScheme() const { return scheme_; }
    PrintHouse* printHouse() const { return printHouse_; }
    // The sheet's documents (kinds 0, 5, 6) registered with the printing house; nullptr without one.
    SheetDocuments* sheetDocuments() const { return sheetDocs_.get(); }

    // The report kind of the next preview (0: the stock sheet).
    int reportKind() const { return reportKind_; }

    // A menu command by its text as the menu spells it, accelerator included ("В&ыход");
    // nullptr when there is none.
    QAction* menuAction(const QString& text) const;
    // The texts of every menu command, in menu order.
    QStringList menuTexts() const { return menuOrder_; }

    TrayIcon* trayIcon() const { return tray_; }

    // ---- handlers, public so that tests run them as the commands do
    void FormActivate(); // every activation of the window
    void N2Click();      // "К&асса..." (Ctrl+F2)
    void N3Click();      // "Приходная нак&ладная..." (Ctrl+F3)
    void N4Click();      // "Расходная накла&дная..." (Ctrl+Shift+F3)
    void N5Click(); // "С&правочник товаров..." (Ctrl+F4); also "Пе&чать ценников..." (Ctrl+P)
    void N8Click();    // "Н&аименование товара..." (Space)
    void N9Click();    // "Но&вый день" (F8)
    void N10Click();   // "Перенести цены в справочник"
    void N24Click();   // "Импорт данных..."
    void N18Click();   // "Печать прайс-листов..." (Ctrl+F8)
    void NExitClick(); // "В&ыход" (Esc): leaves the cell editor, or closes the window
    void NNewClick();  // "Д&обавить товар в конец" (F2)
    void NInsClick();  // "В&ставить товар" (F3)
    void NDelClick();  // "У&далить товар" (F5)
    void N6Click();    // "Па&раметры..." (Ctrl+F5)
    void N11Click();   // "П&рименить отрисовку ячеек"
    void N12Click();   // "О&тменить отрисовку ячеек"
    void N13Click();   // "На&йти товар..." (F4)
    void N22Click();   // "На&стройка..." (Ctrl+F7): the colour settings
    void N23Click();   // "Ж&урнал..."
    void N27Click();   // "С&правка по Торгалю..." (F1)
    void N28Click();   // "О п&рограмме..."
    void N15Click();   // "П&редварительный просмотр..." (Ctrl+F6): preview of the table
    void N16Click();   // "П&ечать отчета..." (F6): the print parameters, then the table printed
    void N19Click();   // "Печать пере&даточного реестра..." (Ctrl+R): preview of the register
    void N20Click();   // "Печа&ть переходной накладной..." (Ctrl+N): preview of the waybill
    void N25Click();   // "Сохранить в HTML"
    void NArchiveClick();  // "Архив дней..." (Ctrl+F9)
    void NCsvClick();      // "Сохранить в CSV"
    void Timer1Timer();    // autosave tick
    bool FormCloseQuery(); // fills empty quantity and price cells, asks; true = may close
    bool FormClose();      // saves the sheet, logs the end; false when the save failed (the window stays)

    // Grid events.
    bool StringGrid1SelectCell(int col, int row);
    bool StringGrid1KeyPress(QChar& key);
    void StringGrid1SetEditText(int col, int row, const QString& text);
    void StringGrid1KeyUp();

    // A barcode that came from the scanner (or was typed whole and is known): the product's row
    // becomes current, keeping the column; a catalogue product missing from the sheet is added
    // after "Добавить товар «…» в таблицу?"; an unknown one is named in the status line.
    void ScanBarcode(const QString& digits);
    // The status line's message panel (the last barcode not found).
    QString scanMessage() const;

    // Recomputes the five totals from the grid's sum columns and shows them. A cell that is not
    // a number leaves the totals as they were and raises ConversionError.
    void showSheetTotals();
    // RecountSheetRow of `row`, then the totals; conversion errors are ignored (the cells keep
    // their texts). Returns false after such an error.
    bool recountRowAndTotals(int row);

Q_SIGNALS:
    // The window has been closed for good (its close sequence finished): the program ends.
    void closed();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class GridWatch;

    void FormCreate(Progress& gauge, const SubsystemWindowsFactory& windows);
    void createGrid();
    void connectCommands();
    void createMenuMap();
    void layoutBars();
    void readPreviousDayTotal();
    void refreshStatusLine();
    void applyAutosave();
    void applyPaintingMode(bool coloured);
    void applyBarColours();
    void addProductRow(int at);
    // leaveCell on the current cell, with this window's recount; true when its row holds a negative value.
    bool leaveCurrentCell(bool recountUnedited);
    void finishPriceEdit();
    void logEvent(const JournalEvent& event);
    void createSheetDocuments();
    void previewSheet(int kind);

    // The scanner's path (see the top): every key the grid or its editor gets passes here first.
    struct CellNote {
        int col = -1, row = -1;
        QString text;
        bool editing = false;
    };
    bool scannerKey(QKeyEvent* event);
    CellNote noteCell() const;
    void restoreCell(const CellNote& note);
    void typeIntoGrid(const QString& digits); // held digits reach the grid as the keys they were

    std::unique_ptr<Ui::TForm1> ui;
    Services& services_;
    BaseTables& tables_;
    StringGrid grid_;
    SheetTotalsCache totalsCache_{grid_};
    std::unique_ptr<GridView> view_; // after the grid it shows, so it goes first
    std::unique_ptr<GridWatch> watch_;
    TrayIcon* tray_ = nullptr;
    QTimer* timer_ = nullptr;

    TForm10* colourSettings_ = nullptr;         // made on first use, kept
    std::unique_ptr<SubsystemWindows> windows_; // catalogue, cash, waybills, about
    EventOptions eventOptions_;
    ColorScheme scheme_ = ColorScheme::defaults();
    SheetTotals totals_;
    QString previousDay_;
    bool modified_ = false;
    int autosaveMinutes_ = 2;
    bool autosaveOn_ = false;
    bool colouredMode_ = true;
    int reportKind_ = 0;
    PrintHouse* printHouse_ = nullptr;
    QHash<QString, QAction*> menuActions_;
    QStringList menuOrder_;
    std::unique_ptr<SheetDocuments> sheetDocs_; // reads grid_ and totals_: goes first
    ScanInput scan_;
    CellNote runCell_, typedCell_;
    QTimer* scanPause_ = nullptr; // a pause ends a run of held digits: they are typed after all
    bool replaying_ = false;
};

} // namespace torgal
