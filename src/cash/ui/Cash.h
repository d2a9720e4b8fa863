#pragma once
// TForm6, the cash window "Касса", and Cash, the small owner the main window keeps for it.
//
// Three tabs:
//   "К&асса"             the day's figures: takings, paid out, bottles, salary, the remainder to
//                        hand over, and the crates and bottles with the six day fields Edit1-Edit6;
//   "В&ыдача из кассы"   the paid-out list SGrid1 (spr2.DBF, the main window's open table), shown
//                        only while the list is in use;
//   "Дол&говая тетрадь"  the debt notebook SGrid2 (spr6.DBF) with the add-debt dialog TForm11.
// The figures are computed in cash/cash.h and cash/debts.h; this class shows them and runs the
// window's events.
//
// Life of the window: created once (spr6.DBF made when missing and loaded, the paid-out list
// loaded, the first tab computed) and kept, hidden, until the program ends. Every showing reloads
// the paid-out list from spr2.DBF and decides from its records whether the list is in use; then
// the window is activated. Activation (FormActivate) runs at every showing and again whenever a
// window opened from it (the add-debt dialog, the preview) closes: it recounts, marks the list in
// use when spr2.DBF has records (it never takes back a list the seller started in this showing,
// which is saved only by closing), takes the sheet's sold total as the takings and re-reads the
// base file's figures, so day fields typed since the last closing give way to the stored ones.
// Message boxes are not windows of their own in this sense and do not activate it again.
//
// Closing (Esc, "Закрыть", the close box): a first Esc with a cell editor open only leaves the
// editor; otherwise the [Cash] day keys are written, spr2.DBF (when the list is in use) and
// spr6.DBF are rewritten. When a write fails the error is shown and the window stays open, so the
// day's figures are not lost.
//
// spr6.DBF is opened for its load and for each save only, never held open between them.

#include "cash/cash.h"
#include "cash/cash_report.h"
#include "data/services.h"
#include "sheet/journal.h"
#include "sheet/sheet_link.h"

#include <QColor>
#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

namespace Ui {
class TForm6;
}

class QAction;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPainter;

namespace torgal {

class CashReportDocuments;
class DbfTable;
class GridView;
class PrintHouse;
class TForm11;

class TForm6 : public QDialog {
    Q_OBJECT
public:
    // Tabs of PageControl1.
    enum Tab { CashTab = 0, PaidOutTab = 1, DebtTab = 2 };

    // FormCreate. `paidOut` is the main window's open spr2.DBF; `takings` gives the sheet's sold
    // total as the sheet shows it. With a printing house `print` the window registers the cash
    // report (kinds 1 and 8) and its print commands work; without one they are off. Throws
    // TableError when spr6.DBF cannot be made or read.
    TForm6(Services& services, SheetLink sheet, DbfTable& paidOut, std::function<QString()> takings,
           QWidget* parent = nullptr, PrintHouse* print = nullptr);
    ~TForm6() override;

    // ---- what the new day and the tests read
    const CashFigures& figures() const { return f_; }
    // Polymer and pack crates at the end of the day (Label38, Label39) and the bottles (Edit6).
    CrateCounts endOfDayCounts() const { return EndOfDayCounts(f_); }
    StringGrid& paidOutGrid() { return paidOut_; }
    StringGrid& debtGrid() { return debts_; }
    bool paidOutInUse() const { return paidOutInUse_; }
    // The cash report snapshot (nullptr without a printing house).
    TReadReportCash* report() const;
    // What the report reads from the window now: figures, grids, print parameters, base name.
    CashReportInput reportInput() const;
    GridView* SGrid1() const { return sgrid1_.get(); }
    GridView* SGrid2() const { return sgrid2_.get(); }
    // The add-debt dialog once it has been made.
    TForm11* Form11() const { return form11_; }
    QMenuBar* MainMenu1() const { return menu_; }

    // ---- handlers, public so that tests run them as the commands do
    void FormShow();       // reloads the paid-out list from spr2.DBF, which decides whether it is in use
    void FormActivate();   // see above
    bool FormCloseQuery(); // writes the [Cash] keys; false when that failed
    bool FormClose();      // rewrites spr2.DBF (list in use) and spr6.DBF; false when that failed
    void RecountTotals();  // list totals, paid-out total, debt rows; shows them
    void PageControl1Change(int index);
    void NAddClick();    // "Добавить" (F2): a row of the shown list
    void NDelClick();    // "Удалить" (F5): the current row of the shown list
    void NOutClick();    // "Выдача из кассы": go to the paid-out list, starting it when needed
    void NOutKeyClick(); // F4: start the paid-out list when needed, then the next visible tab
    void NExitClick();   // "Закрыть" (Esc)
    void NHelpClick();   // "Справка по кассе" (and F1): help context 5
    void NPrintClick();  // "Печать..." (F6): snapshot and preview of kind 1 or 8
    void NHtmlClick();   // "Сохранить в HTML"

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    std::unique_ptr<Ui::TForm6> ui;
    QAction* NAdd = nullptr;
    QAction* NDel = nullptr;
    QAction* NOut = nullptr;
    QAction* NOutKey = nullptr; // hidden, F4
    QAction* NExit = nullptr;
    QAction* NPrint = nullptr; // "Печать..." (F6), with a printing house only
    QAction* NHtml = nullptr;  // "Сохранить в HTML", with a printing house only
    QAction* NHelp = nullptr;
    QAction* NHelpKey = nullptr; // hidden, F1

    void FormCreate();
    void createMenu();
    void createGrids();
    void computeFirstTab();
    void showFigures();
    void showDayFields();
    void dayFieldChanged(int index);
    bool startPaidOutList();
    void readColors();

    // The paid-out grid's and the debt grid's events.
    bool SGrid1SelectCell(int col, int row);
    bool SGrid1KeyPress(QChar& ch);
    void SGrid1DrawCell(QPainter& p, int col, int row, const QRect& rect);
    bool SGrid2SelectCell(int col, int row);
    bool SGrid2KeyPress(QChar& ch);
    void SGrid2DrawCell(QPainter& p, int col, int row, const QRect& rect);
    void setDebtEditing(int col);
    void normalizeEditedCells();
    void addPaidOut();
    void deletePaidOut();
    void addDebt();
    void deleteDebt();

    QLineEdit* dayEdit(int index) const;

    Services& services_;
    SheetLink sheet_;
    DbfTable& paidOutTable_;
    std::function<QString()> takings_;

    CashFigures f_;
    StringGrid paidOut_;
    StringGrid debts_;
    std::unique_ptr<GridView> sgrid1_; // after the grids they show, so they go first
    std::unique_ptr<GridView> sgrid2_;
    QMenuBar* menu_ = nullptr;
    TForm11* form11_ = nullptr;
    bool paidOutInUse_ = false;
    bool dayFieldsRead_ = false; // the stored day fields were read for this showing
    bool showingDayFields_ = false;
    QColor rowBack_, rowText_, cellBack_, cellText_;
    PrintHouse* print_ = nullptr;
    std::unique_ptr<CashReportDocuments> reports_;
};

// The cash window as the main window holds it: made on first use as a child of the main window,
// which owns it; without a main window the window is this object's and goes with it.
//
// The program's windows of the other subsystems (app/ui/app_windows.h) keep one, made with the main
// window's sheet link, its open spr2.DBF and its sold total, the main window as parent:
//   "К&асса..." (Ctrl+F2) and the toolbar's "Касса":   open();
//   "Но&вый день" (F8) and the toolbar's "Новый день":  newDay(opening total, show previous-day total).
// The question, the journal entry (option 10) and the whole rollover are inside newDay; the
// SheetLink's recountRow, recountTotals and setModified do the sheet's own work.
class Cash {
public:
    Cash(Services& services, const EventOptions& options, SheetLink sheet, DbfTable& paidOut,
         std::function<QString()> takings, QWidget* mainWindow, PrintHouse* print = nullptr);
    ~Cash();
    Cash(const Cash&) = delete;
    Cash& operator=(const Cash&) = delete;

    // "К&асса...": logs "Открыта касса", makes the window when needed, shows it modally and, when
    // it returns Cancel (as it always does), logs "Закрыта касса". Errors are shown; nothing throws.
    void open();

    bool exists() const { return !window_.isNull(); }
    // The window, made (not shown) when it does not exist yet. Throws as TForm6's creation.
    TForm6* window();
    TForm6* existing() const { return window_.data(); }

    // "Но&вый день" (F8): the warning question, the journal entry "Переход в новый день" and the
    // rollover of the sheet, the [Cash] keys, the debt notebook and the paid-out list (see
    // sheet/new_day.h). `showPreviousDayTotal` receives the new "На нач. пред. дня:" text. Errors
    // are shown; nothing throws. Returns true when the day was rolled over.
    bool newDay(const QString& openingTotal, std::function<void(const QString& total)> showPreviousDayTotal);
    // Keeps the closing day in the day archive after the new day's question and before its
    // rollover (NewDayContext::archive); throws to stop the new day.
    void setDayArchive(std::function<void()> archive) { archive_ = std::move(archive); }

private:
    Services& services_;
    const EventOptions& options_;
    SheetLink sheet_;
    DbfTable& paidOut_;
    std::function<QString()> takings_;
    QPointer<QWidget> mainWindow_;
    PrintHouse* print_ = nullptr;
    QPointer<TForm6> window_;
    std::function<void()> archive_;
};

} // namespace torgal
