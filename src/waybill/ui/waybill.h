#pragma once
// TForm3, the waybill window ("Приходная накладная" / "Расходная накладная"), and OpenWaybill,
// its one entry for the main window.
//
// Two pages of the same layout: page 0 "Последний приход" shows GridNew (the lines not posted
// yet), page 1 "Приход за всю смену" shows GridAll (the whole shift). The first page's tab is
// hidden while nothing is unposted. Both pages carry twin sender and addressee lists (always the
// same entries and the same choice), a number of their own and the one waybill date.
//
// Controls (objectName), page 0 / page 1:
//   sender list, its hidden new-entry field ComboBox1, Edit1 / ComboBox3, Edit4
//   "Добавить в список", "Удалить из списка" Button1, Button2 / Button5, Button6
//   addressee list and its new-entry field  ComboBox2, Edit2 / ComboBox4, Edit5
//   its two buttons                          Button3, Button4 / Button7, Button8
//   title, number, "от", date picker          Label3, Edit3, Label4, DateTimePicker1 /
//                                             Label17, Edit6, Label18, DateTimePicker2
//   line grid                                 GridNew / GridAll
//   "Итого:" and the page total               Label5, Label6 / Label19, Label20
//   signatures "Директор:", "Гл. бухгалтер:", "Получил:", "Отпустил:" with their names
//                                             Label7 .. Label14 / Label21 .. Label28
// Below the pages the hint "F4 - " " выбор типа прихода" (Panel3: Label29, Label30).
// The page() accessor gives the same controls by meaning.
//
// The window is made once per main window (OpenWaybill keeps it as a child of the main window,
// which destroys it) and reused: every opening rebuilds the line lists; party lists, choices,
// numbers and date keep their values for the program's run.

#include "data/services.h"
#include "print/ui/print_house.h"
#include "sheet/journal.h"
#include "sheet/sheet_link.h"
#include "waybill/waybill.h"
#include "waybill/waybill_document.h"
#include "waybill/waybill_report.h"

#include <QColor>
#include <QDialog>

#include <array>
#include <memory>

namespace Ui {
class TForm3;
}

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRect;
class QPainter;

namespace torgal {

class GridView;

// The main window's "Приходная нак&ладная..." (Ctrl+F3, toolbar "Накладная") with
// WaybillKind::Incoming and "Расходная накла&дная..." (Ctrl+Shift+F3, toolbar "Расходная
// накладная") with WaybillKind::Outgoing.
//
// Makes the waybill window on first use as a child of `mainWindow` (found again among its
// children at later openings; without a main window it lives for this opening only), rebuilds
// its lines from the sheet and shows it modally between the journal entries "Открыта накладная"
// and "Закрыта накладная". With nothing of the kind in the sheet the warning "Нет информации для
// вывода отчета" is shown instead. Posting marks the sheet modified (sheet.setModified); the
// autosave is off while the window is open. Errors are reported through the dialogs; nothing
// throws. `print` (may be nullptr: no printing) is the printing house the window made first uses.
void OpenWaybill(Services& services, EventOptions& options, SheetLink sheet, WaybillKind kind, QWidget* mainWindow,
                 PrintHouse* print = nullptr);

class TForm3 : public QDialog {
    Q_OBJECT
public:
    enum class Party { Sender, Addressee };

    // The controls of one page by meaning.
    struct Page {
        QComboBox* senders = nullptr;
        QLineEdit* newSender = nullptr;
        QPushButton* addSender = nullptr;
        QPushButton* removeSender = nullptr;
        QComboBox* addressees = nullptr;
        QLineEdit* newAddressee = nullptr;
        QPushButton* addAddressee = nullptr;
        QPushButton* removeAddressee = nullptr;
        QLabel* title = nullptr;
        QLineEdit* number = nullptr;
        QLabel* from = nullptr;
        QDateEdit* date = nullptr;
        GridView* grid = nullptr;
        QLabel* totalCaption = nullptr;
        QLabel* total = nullptr;
        QLabel* director = nullptr;
        QLabel* directorName = nullptr;
        QLabel* accountant = nullptr;
        QLabel* accountantName = nullptr;
        QLabel* received = nullptr;
        QLabel* receivedName = nullptr;
        QLabel* released = nullptr;
        QLabel* releasedName = nullptr;
    };

    // FormCreate: both party lists from spr7.dbf and spr8.dbf, the last choices and the date
    // from the program's "Torg.ini" when it exists. Throws TableError. With a printing house the
    // window registers its two documents (kinds 2 and 3) with its dispatcher, and "Печать" and
    // "Сохранить в HTML" are enabled; without one they stay disabled.
    explicit TForm3(Services& services, QWidget* parent = nullptr, PrintHouse* print = nullptr);
    ~TForm3() override;

    // The sheet the next opening works on.
    void setSheet(SheetLink sheet);

    // An opening before the window is shown: rebuilds both line lists from the sheet for the
    // kind, shows the first tab, the F4 hint and "Оприходовать" only with unposted lines.
    // False when the whole shift has no line (the window must not be shown). Throws
    // ConversionError for a sheet cell that is not a whole number.
    bool Fill(WaybillKind kind);

    // ---- handlers, public so that tests run them as the commands do
    void FormActivate();                     // every activation: captions, autosave off, first-time page, totals
    void NPostClick();                       // "Оприходовать"
    void NTypeClick();                       // "Выбор типа прихода" (F4): the next visible page
    void NCloseClick();                      // "Закрыть" (Esc): ends the typing of a new entry, or closes
    void NHelpClick();                       // "Справка по накладной"
    void AddClick(Party party, int page);    // "Добавить в список"
    void RemoveClick(Party party, int page); // "Удалить из списка"
    void ChooseEntry(Party party, int page, int index); // an entry picked in a list
    void NPrintClick(); // "Печать" (F6): the shown page's snapshot and the preview
    void NHtmlClick();  // "Сохранить в HTML"

    // What the documents of the shown page take (printing and HTML pages).
    int shownPage() const; // 0 the last waybill, 1 the whole shift
    const Waybill& waybill() const { return waybill_; }
    Waybill& waybill() { return waybill_; }
    const Page& page(int index) const { return pages_[std::size_t(index)]; }
    // The party whose new entry is being typed, and on which page; page -1 when none.
    int typingPage() const { return typingPage_; }

    // A page's values as its documents take them (the day from the print parameters).
    WaybillPageValues pageValues(int page) const;
    // The waybill report snapshot that kinds 2 and 3 draw.
    const WaybillReport& report() const { return report_; }
    // The report kind of a page: 2 for the whole shift, 3 for the last waybill.
    static ReportKind reportKind(int page);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    std::unique_ptr<Ui::TForm3> ui;

    void connectPage(int index);
    void showUnposted(); // tab, hint and posting after Fill or posting
    void showParty(Party party);
    void showTotals();
    void endTyping(bool commit);
    void drawLineCell(QPainter& painter, const GridView& view, int col, int row, const QRect& rect,
                      bool selected) const;
    WaybillParty& party(Party p) { return p == Party::Sender ? waybill_.senders : waybill_.addressees; }
    QComboBox* list(Party p, int page) const;
    QLineEdit* typingField(Party p, int page) const;

    Services& services_;
    SheetLink sheet_;
    Waybill waybill_;
    std::array<Page, 2> pages_;
    std::array<std::unique_ptr<GridView>, 2> views_; // after the grids they show (in waybill_), so they go first
    bool headingsDone_ = false;
    bool closing_ = false;
    Party typingParty_ = Party::Sender;
    int typingPage_ = -1;
    QColor rowBack_, rowText_; // the current row's colours of the colour settings
    PrintHouse* print_ = nullptr;
    WaybillReport report_;
    std::array<std::unique_ptr<WaybillDocument>, 2> documents_; // by page: 0 kind 3, 1 kind 2
};

} // namespace torgal
