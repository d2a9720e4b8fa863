/*
 * Runs the stock sheet's main window, which owns the grid model and its GridView. The constructor
 * loads the sheet from the base tables, sets row 0 to the heading height and connects the menu and
 * toolbar actions to the handlers. Edits go through the view's callbacks, which recount the row
 * and the totals bars and mark the sheet modified. A timer saves the modified sheet, restarted on
 * each key release. Key presses are filtered first to tell barcode-scanner bursts from typing.
 * Other commands go to the subsystem windows, the print house or the dialogs. Closing asks for
 * confirmation, saves and logs the end, and stays open if the save fails.
 */
#include "sheet/ui/Torg5.h"

#include "data/errors.h"
#include "data/formats.h"
#include "data/guarded.h"
#include "data/progress.h"
#include "data/settings.h"
#include "platform/colors.h"
#include "platform/file_places.h"
#include "platform/grid_view.h"
#include "platform/help.h"
#include "platform/masked_line_edit.h"
#include "platform/status_message.h"
#include "platform/tray_icon.h"
#include "sheet/autosave.h"
#include "sheet/sheet_documents.h"
#include "sheet/sheet_rules.h"
#include "sheet/sheet_table.h"
#include "sheet/ui/Find.h"
#include "sheet/ui/PaintTab.h"
#include "sheet/ui/Parameters.h"
#include "sheet/ui/eventList.h"
#include "sheet/ui/service.h"
#include "sheet/ui/sheet_csv_export.h"

#include "ui_Torg5.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace torgal {

using namespace sheet;

namespace {

// The totals values use 11-pixel bold Arial. The captions copy this font with the family changed
// to "Arial Cyr".
QFont totalsFont() {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    f.setBold(true);
    return f;
}

} // namespace

// Keeps the status line up to date with the grid's current row and row count.
class TForm1::GridWatch final : public StringGridObserver {
public:
    explicit GridWatch(TForm1* form) : form_(form) {}
    void currentChanged(int, int) override { form_->refreshStatusLine(); }
    void rowsInserted(int, int) override { form_->refreshStatusLine(); }
    void rowsRemoved(int, int) override { form_->refreshStatusLine(); }
    void resetDone() override { form_->refreshStatusLine(); }

private:
    TForm1* form_;
};

// The autosave switch is handed to the print house before FormCreate, and the destructor clears it
// again.
TForm1::TForm1(Services& services, BaseTables& tables, Progress& gauge, SubsystemWindowsFactory windows,
               PrintHouse* print, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TForm1>()), services_(services), tables_(tables),
      grid_(kColumnCount, 2, 1, 1), printHouse_(print) {
    if (printHouse_)
        printHouse_->setAutosaveSwitch([this](bool run) { setAutosaveEnabled(run); });
    FormCreate(gauge, windows);
}

// The callbacks that capture `this` are cleared, and the filter and observer removed, so nothing
// calls into the window once it is gone. sheetDocs_ goes first because it was built on the print
// house's dispatcher and points at grid_.
TForm1::~TForm1() {
    sheetDocs_.reset();
    if (printHouse_) {
        printHouse_->setAutosaveSwitch({});
        printHouse_->dispatcher().setLogger({});
    }
    ui->PanelOutgoing->removeEventFilter(this);
    grid_.removeObserver(watch_.get());
}

void TForm1::FormCreate(Progress& gauge, const SubsystemWindowsFactory& windows) {
    ui->setupUi(this);
    setWindowTitle(mainCaption(services_.locations));
    setWindowIcon(applicationIcon());
    setMinimumSize(660, 460);
    // Maximised; where nothing manages the windows (a bare X server) the state alone does not
    // resize the window, so it also starts as large as the screen's working area.
    if (const QScreen* s = screen())
        setGeometry(s->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setTimerType(Qt::PreciseTimer); // the interval counts from the last key release, to the second
    // This interval comes from the initial value of autosaveMinutes_. FormActivate replaces it
    // with the program file's value.
    timer_->setInterval(autosaveMinutes_ * 60000);
    connect(timer_, &QTimer::timeout, this, &TForm1::Timer1Timer);

    createGrid();
    LoadSheet(tables_.sheet, tables_.catalogue, grid_, gauge);
    // The heading row is set after loading. It gets the height PaintTab needs for its two-level
    // heading.
    grid_.setRowHeight(0, kSheetHeadingHeight);
    // A journal that cannot be started is reported, and the window is still built.
    guarded(services_.dialogs, [&] { StartJournal(services_, eventOptions_); });

    const QFont totals = totalsFont();
    for (QLabel* label :
         {ui->LabelOpening, ui->LabelIncoming, ui->LabelSold, ui->LabelRemainder, ui->LabelOutgoing, ui->LabelPrevDay})
        label->setFont(totals);
    QFont captions = totals;
    captions.setFamily(QStringLiteral("Arial Cyr"));
    for (QLabel* label : {ui->CaptionTotal, ui->CaptionOpening, ui->CaptionIncoming, ui->CaptionSold,
                          ui->CaptionRemainder, ui->CaptionOutgoing, ui->CaptionPrevDay})
        label->setFont(captions);
    applyBarColours();
    try {
        showSheetTotals();
    } catch (const ConversionError&) {
        // a table field that holds no number shows up on the first edit of its row
    }
    readPreviousDayTotal();

    createMenuMap();
    connectCommands();
    createSheetDocuments();

    watch_ = std::make_unique<GridWatch>(this);
    // The observer is added only after loading, so the status line is filled once by hand just
    // below.
    grid_.addObserver(watch_.get());
    refreshStatusLine();
    // The remainder total follows the outgoing total's right edge whenever that one moves.
    ui->PanelOutgoing->installEventFilter(this);
    view_->setFocus();

    // The subsystem windows get a SheetLink to the grid and a getter that reads the sold total at
    // the time it is called.
    if (windows)
        windows_ = windows(MainWindowParts{services_, eventOptions_, sheetLink(), tables_,
                                           [this] { return totals_.sold; }, this, printHouse_});

    // The tray icon's exit goes through close(), so it takes the same confirm-and-save path as the
    // window's close box.
    tray_ = new TrayIcon(
        this, [this] { close(); }, this);
}

void TForm1::connectCommands() {
    // Several actions share one handler. For example, N5, N17 and SpeedButton1 all open the
    // catalogue.
    const std::pair<QAction*, void (TForm1::*)()> commands[] = {
        {ui->NExit, &TForm1::NExitClick},
        {ui->NNew, &TForm1::NNewClick},
        {ui->NIns, &TForm1::NInsClick},
        {ui->NDel, &TForm1::NDelClick},
        {ui->N6, &TForm1::N6Click},
        {ui->N11, &TForm1::N11Click},
        {ui->N12, &TForm1::N12Click},
        {ui->N13, &TForm1::N13Click},
        {ui->N22, &TForm1::N22Click},
        {ui->N23, &TForm1::N23Click},
        {ui->N27, &TForm1::N27Click},
        {ui->N28, &TForm1::N28Click},
        {ui->SpeedButton5, &TForm1::N6Click},
        {ui->SpeedButton6, &TForm1::N13Click},
        {ui->SpeedButton10, &TForm1::NNewClick},
        {ui->SpeedButton11, &TForm1::NInsClick},
        {ui->SpeedButton12, &TForm1::NDelClick},
        {ui->N2, &TForm1::N2Click},
        {ui->SpeedButton2, &TForm1::N2Click},
        {ui->N3, &TForm1::N3Click},
        {ui->SpeedButton3, &TForm1::N3Click},
        {ui->N4, &TForm1::N4Click},
        {ui->SpeedButton4, &TForm1::N4Click},
        {ui->N5, &TForm1::N5Click},
        {ui->N17, &TForm1::N5Click},
        {ui->SpeedButton1, &TForm1::N5Click},
        {ui->N8, &TForm1::N8Click},
        {ui->N9, &TForm1::N9Click},
        {ui->SpeedButton9, &TForm1::N9Click},
        {ui->N10, &TForm1::N10Click},
        {ui->N18, &TForm1::N18Click},
        {ui->N15, &TForm1::N15Click},
        {ui->SpeedButton8, &TForm1::N15Click},
        {ui->N16, &TForm1::N16Click},
        {ui->SpeedButton7, &TForm1::N16Click},
        {ui->N19, &TForm1::N19Click},
        {ui->N20, &TForm1::N20Click},
        {ui->N25, &TForm1::N25Click},
        {ui->N24, &TForm1::N24Click},
        {ui->NArchive, &TForm1::NArchiveClick},
        {ui->NCsv, &TForm1::NCsvClick},
    };
    for (const auto& [action, handler] : commands)
        connect(action, &QAction::triggered, this, handler);
}

// Each command that hands control to another window first writes a half-typed price, so that
// window reads a normalised one.
void TForm1::N2Click() {
    finishPriceEdit();
    if (windows_)
        windows_->openCash();
}

void TForm1::N3Click() {
    finishPriceEdit();
    if (windows_)
        windows_->openIncomingWaybill();
}

void TForm1::N4Click() {
    finishPriceEdit();
    if (windows_)
        windows_->openOutgoingWaybill();
}

void TForm1::N5Click() {
    finishPriceEdit();
    if (windows_)
        windows_->openCatalogue();
}

// This is also reached from Space in the grid's editor, through the keyDown callback.
void TForm1::N8Click() {
    if (windows_)
        windows_->chooseProduct();
}

void TForm1::N18Click() {
    finishPriceEdit();
    if (windows_)
        windows_->openPriceList();
}

void TForm1::N9Click() {
    finishPriceEdit();
    if (!windows_)
        return;
    // The day change gets the current opening total. Its callback sets both the stored and the
    // shown previous-day total.
    windows_->newDay(totals_.opening, [this](const QString& total) {
        previousDay_ = total;
        ui->LabelPrevDay->setText(total);
    });
}

void TForm1::NArchiveClick() {
    finishPriceEdit();
    if (windows_)
        windows_->openDayArchive();
}

void TForm1::NCsvClick() {
    finishPriceEdit();
    exportSheetCsv(services_, grid_, totals_, this);
}

void TForm1::N10Click() {
    finishPriceEdit();
    if (windows_)
        windows_->copyPricesToCatalogue();
}

void TForm1::N24Click() {
    finishPriceEdit();
    if (windows_)
        windows_->openImport();
}

void TForm1::createGrid() {
    view_ = std::make_unique<GridView>(&grid_, ui->centralwidget);
    view_->setObjectName(QStringLiteral("StringGrid1"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(13);
    view_->setFont(font);
    grid_.setDefaultRowHeight(18);
    view_->setTabNavigation(true);
    view_->setEditingEnabled(true);
    view_->setColumnMask(ColPrice, priceMask());
    ui->MainLayout->insertWidget(0, view_.get(), 1);

    // The scanner's keys are looked at before the grid or its editor sees them.
    view_->installEventFilter(this);
    // The editor gets the filter too, because while a cell is being edited its keys go to the
    // editor, not the view.
    view_->editor()->installEventFilter(this);
    scanPause_ = new QTimer(this);
    scanPause_->setSingleShot(true);
    // When held digits see no further key within four fast-key periods, interrupt() releases them
    // and they are typed into the grid as ordinary input.
    scanPause_->setInterval(4 * ScanInput::kFastMs);
    connect(scanPause_, &QTimer::timeout, this, [this] {
        if (scan_.holding())
            typeIntoGrid(scan_.interrupt());
    });

    view_->selectCell = [this](int col, int row) { return StringGrid1SelectCell(col, row); };
    view_->keyPress = [this](QChar& key) { return StringGrid1KeyPress(key); };
    view_->editTextChanged = [this](int col, int row, const QString& text) { StringGrid1SetEditText(col, row, text); };
    view_->keyUp = [this](int, Qt::KeyboardModifiers) { StringGrid1KeyUp(); };
    // Space types nothing into the sheet: while a cell is being typed the editor takes the key
    // before the menu's shortcut can, so the product is chosen from here as the menu would.
    view_->keyDown = [this](int key, Qt::KeyboardModifiers modifiers) {
        // The keypad flag is ignored, so keypad Space counts too. Returning false outside editing
        // leaves Space to the menu's own shortcut.
        if (key != Qt::Key_Space || (modifiers & ~Qt::KeypadModifier) || !view_->isEditing())
            return false;
        N8Click();
        return true;
    };
    // A press on a product's name makes its row current (the name column itself is fixed); any
    // click repaints the current row.
    view_->mouseDown = [this](int col, int row, Qt::MouseButton button) {
        // The fixed-row check keeps a press on the heading from moving the cursor into it.
        if (button == Qt::LeftButton && col == ColName && row >= grid_.fixedRows())
            view_->moveTo(grid_.col(), row);
        view_->invalidateRow(grid_.row());
    };

    view_->drawCell = [this](QPainter& p, int col, int row, const QRect& rect, GridView::CellState) {
        paintSheetCell(p, grid_, col, row, rect, scheme_, colouredMode_);
    };
}

void TForm1::createMenuMap() {
    // Only entries of the top-level menus are walked, and separators are skipped. menuOrder_ keeps
    // the texts in menu order.
    for (QAction* menuEntry : ui->MainMenu1->actions()) {
        QMenu* menu = menuEntry->menu();
        if (!menu)
            continue;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                continue;
            menuActions_.insert(a->text(), a);
            menuOrder_ << a->text();
        }
    }
}

// An unknown text gives a null action.
QAction* TForm1::menuAction(const QString& text) const { return menuActions_.value(text); }

// Every callback captures `this`, so the link is only usable while the window exists. showRow sets
// the current row directly when the view refuses the move.
SheetLink TForm1::sheetLink() {
    SheetLink link;
    link.grid = &grid_;
    link.table = &tables_.sheet;
    link.recountRow = [this](int row) { RecountSheetRow(grid_, row); };
    link.recountTotals = [this] { showSheetTotals(); };
    link.setModified = [this] { setModified(); };
    link.setAutosaveEnabled = [this](bool on) { setAutosaveEnabled(on); };
    link.showRow = [this](int row) {
        if (!view_->moveTo(grid_.col(), row))
            grid_.setCurrent(grid_.col(), row);
    };
    return link;
}

// ---------------------------------------------------------------- totals and bars

void TForm1::showSheetTotals() {
    // If the cache throws ConversionError, the assignment does not happen, so totals_ and all five
    // labels keep their old values.
    totals_ = totalsCache_.totals();
    ui->LabelOpening->setText(totals_.opening);
    ui->LabelIncoming->setText(totals_.incoming);
    ui->LabelSold->setText(totals_.sold);
    ui->LabelRemainder->setText(totals_.remainder);
    ui->LabelOutgoing->setText(totals_.outgoing);
}

// ConversionError is swallowed here, so each caller only sees false and decides itself whether to
// warn.
bool TForm1::recountRowAndTotals(int row) {
    try {
        RecountSheetRow(grid_, row);
        showSheetTotals();
        return true;
    } catch (const ConversionError&) {
        return false;
    }
}

void TForm1::layoutBars() {
    // The captions' panels keep their widths (wider only when the text needs it)...
    const std::pair<QWidget*, int> panels[] = {
        {ui->PanelTotal, 40}, {ui->PanelOpening, 160}, {ui->PanelIncoming, 150}, {ui->PanelSold, 174}};
    for (const auto& [panel, width] : panels)
        panel->setFixedWidth(std::max(width, panel->sizeHint().width()));
    // ...and the remainder panel reaches to the right edge of the outgoing total below, so the
    // two totals end at the same place. Both panels have the same frame and margins.
    ui->StatusBar1->layout()->activate();
    const int outgoingRight = ui->PanelOutgoing->mapTo(this, QPoint(ui->PanelOutgoing->width(), 0)).x();
    const int remainderLeft = ui->PanelRemainder->mapTo(this, QPoint(0, 0)).x();
    ui->PanelRemainder->setFixedWidth(
        std::max({outgoingRight - remainderLeft, ui->PanelRemainder->sizeHint().width(), 50}));
}

void TForm1::readPreviousDayTotal() {
    const IniFile ini = settings::fileFor(services_.locations, settings::cash::SumLast);
    // A missing base file shows the key's default sum.
    long double value = settings::cash::SumLast.def;
    if (ini.exists())
        value = settings::read(ini, settings::cash::SumLast);
    previousDay_ = fmt::money(value);
    ui->LabelPrevDay->setText(previousDay_);
}

void TForm1::refreshStatusLine() {
    ui->LabelCurrentRow->setText(QStringLiteral("Текущая строка:  ") + QString::number(grid_.row()));
    // The heading row is not counted: a grid of 11 rows shows "Всего строк:  10".
    ui->LabelRowCount->setText(QStringLiteral("Всего строк:  ") + QString::number(grid_.rowCount() - 1));
}

// ---------------------------------------------------------------- activation

bool TForm1::event(QEvent* event) {
    // This runs on every activation, including a return from a modal dialog or another window.
    // Colours and interval changed elsewhere therefore take effect here.
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QMainWindow::event(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // Replayed digits are let through while replaying_ is set. Otherwise typeIntoGrid's own key
    // events would go back into the scanner logic.
    if (event->type() == QEvent::KeyPress && view_ && (watched == view_.get() || watched == view_->editor()) &&
        !replaying_)
        return scannerKey(static_cast<QKeyEvent*>(event));
    if (watched == ui->PanelOutgoing && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        layoutBars();
    return QMainWindow::eventFilter(watched, event);
}

// Activation restarts the autosave countdown and marks the sheet modified, so the next tick saves.
// reportKind_ is reset to 0 here.
void TForm1::FormActivate() {
    layoutBars();
    reportKind_ = 0;
    const IniFile programIni = settings::fileFor(services_.locations, settings::IniScope::Program);
    if (programIni.exists()) {
        scheme_ = ColorScheme::read(programIni);
        setAutosaveInterval(settings::read(programIni, settings::autosave::Interval));
    }
    if (settings::fileFor(services_.locations, settings::IniScope::Base).exists())
        readPreviousDayTotal();
    applyBarColours();
    setAutosaveEnabled(true);
    setModified();
    // Every numeric cell holds a number by now; a row that does not keeps its texts.
    const int n = grid_.rowCount();
    // The recount starts at row 1 because row 0 is the heading.
    for (int row = 1; row < n; ++row) {
        try {
            RecountSheetRow(grid_, row);
        } catch (const ConversionError&) {
        }
    }
    try {
        showSheetTotals();
    } catch (const ConversionError&) {
    }
    view_->setFocus();
}

// ---------------------------------------------------------------- autosave

void TForm1::setAutosaveInterval(int minutes) {
    // autosaveTimerMinutes converts the stored minutes into what the timer uses, and applyAutosave
    // applies them at once.
    autosaveMinutes_ = autosaveTimerMinutes(minutes);
    applyAutosave();
}

void TForm1::setAutosaveEnabled(bool on) {
    autosaveOn_ = on;
    applyAutosave();
}

void TForm1::applyAutosave() {
    // Stopping and starting counts the interval anew. A zero interval never fires.
    timer_->stop();
    // A zero interval keeps the last non-zero interval on the stopped timer.
    if (autosaveMinutes_ > 0)
        timer_->setInterval(autosaveMinutes_ * 60000);
    if (autosaveOn_ && autosaveMinutes_ > 0)
        timer_->start();
}

// Each key release stops and restarts the timer, so the save waits a full interval after the last
// key.
void TForm1::StringGrid1KeyUp() { setAutosaveEnabled(true); }

void TForm1::Timer1Timer() {
    if (!modified_)
        return;
    // A cell the seller is still typing into and has emptied holds no number yet: the save
    // waits for the next tick instead of failing on it.
    if (view_->isEditing() && isBlank(grid_.cell(grid_.col(), grid_.row())))
        return;
    // The flag is cleared before saving, so an edit made during the save marks the sheet again.
    modified_ = false;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool saved = guarded(services_.dialogs, [&] {
        // The destructor restores the cursor even when SaveSheet or flush throws, because the
        // object is unwound before guarded handles the error.
        struct RestoreCursor {
            ~RestoreCursor() { QGuiApplication::restoreOverrideCursor(); }
        } restore;
        SaveSheet(tables_.sheet, grid_);
        tables_.sheet.flush();
    });
    if (!saved)
        modified_ = true; // still not on disk
}

// ---------------------------------------------------------------- editing

// Before another window reads the sheet: a price being typed is written with two decimals.
void TForm1::finishPriceEdit() {
    if (grid_.col() == ColPrice && view_->isEditing())
        normalizePrice(grid_);
}

// The row recount used here reports its ConversionError as false instead of throwing.
bool TForm1::leaveCurrentCell(bool recountUnedited) {
    return leaveCell(grid_, {view_->isEditing(), recountUnedited},
                     [this](int row) { return recountRowAndTotals(row); });
}

bool TForm1::StringGrid1SelectCell(int col, int row) {
    // The code and posted-in columns cannot be entered. The cursor goes to the remainder sum of
    // the same row, and the requested move is refused.
    if (col == ColCode || col == ColPostedIn) {
        view_->moveTo(ColRemainderSum, grid_.row());
        return false;
    }
    const int r = grid_.row();
    // The warning is shown only for a move to the row directly above or below, and only when
    // leaveCurrentCell returned true.
    if (leaveCurrentCell(false) && (row == r - 1 || row == r + 1))
        services_.dialogs.warning(negativeWarning());
    view_->invalidateRow(r);
    return true;
}

bool TForm1::StringGrid1KeyPress(QChar& key) {
    const int col = grid_.col();
    // A derived column takes no typing. The editor is closed and the key is rejected.
    if (isDerivedColumn(col)) {
        view_->hideEditor();
        return false;
    }
    // The typed quantity columns accept only digits, backspace and Enter. Any other character is
    // rejected.
    if (isTypedQuantityColumn(col) && !(key >= u'0' && key <= u'9') && key != u'\b' && key != u'\r')
        return false;
    if (key == u'\r') {
        if (col == ColPrice && view_->isEditing())
            normalizePrice(grid_);
        recountRowAndTotals(grid_.row());
    }
    return true;
}

void TForm1::StringGrid1SetEditText(int col, int row, const QString& text) {
    // Column 0 and the heading row are never recounted from here.
    if (col <= 0 || row <= 0)
        return;
    // A quantity that is too large is replaced by kLargestQuantity, without a recount or a
    // modified mark.
    if (isTooLargeQuantity(col, text)) {
        services_.dialogs.error(tooLargeMessage());
        grid_.setCell(col, row, fmt::general(kLargestQuantity));
        return;
    }
    recountRowAndTotals(grid_.row());
    setModified();
}

// ---------------------------------------------------------------- barcode scanner

bool TForm1::scannerKey(QKeyEvent* event) {
    // Without the subsystem windows there is no catalogue to look barcodes up in, so every key
    // passes through untouched.
    if (!windows_)
        return false;
    // Keys from the keyboard carry the time they were pressed; keys the program or a test makes
    // carry none and are never taken for a scanner's.
    const qint64 ms = event->timestamp() ? qint64(event->timestamp()) : -1;
    const QString text = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // Only plain digits go to the scanner logic. Returning d.hold swallows a digit while the run
    // may still turn out to be a scan.
    if (plain && text.size() == 1 && text[0] >= u'0' && text[0] <= u'9') {
        const ScanInput::Digit d = scan_.digit(text[0], ms);
        typeIntoGrid(d.replay);
        if (d.startsRun)
            runCell_ = noteCell();
        if (d.startsTyped)
            typedCell_ = runCell_;
        // When a run turns out to be fast, the cell is reset to its noted state, undoing the first
        // digit that was typed before the run was recognised.
        if (d.startsHold)
            restoreCell(runCell_); // the run's first digit went into the cell before it was a run
        if (d.hold)
            scanPause_->start();
        else
            scanPause_->stop();
        return d.hold;
    }
    scanPause_->stop();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const ScanInput::Entry e = scan_.enter();
        // A fast run of at least 8 digits counts as a scan, whatever its length.
        if (e.fast && e.run.size() >= 8) {
            ScanBarcode(e.run);
            return true;
        }
        // A typed run of 8 to 13 digits counts as a scan only if the catalogue knows the barcode.
        // The cell is then reset to what it held before the typing started.
        if (e.typed.size() >= 8 && e.typed.size() <= 13 && windows_->findBarcode(e.typed)) {
            restoreCell(typedCell_);
            ScanBarcode(e.typed);
            return true;
        }
        if (e.fast)
            typeIntoGrid(e.run); // a few quick digits and Enter: typing after all
        // Returning false lets Enter reach the grid as an ordinary key.
        return false;
    }
    // Any other key, except Shift and NumLock, first releases the held digits into the grid, so
    // they land before that key.
    if (event->key() != Qt::Key_Shift && event->key() != Qt::Key_NumLock)
        typeIntoGrid(scan_.interrupt());
    return false;
}

// The note records the cell's position, its text and whether the editor was open at that moment.
TForm1::CellNote TForm1::noteCell() const {
    return CellNote{grid_.col(), grid_.row(), grid_.cell(grid_.col(), grid_.row()), view_->isEditing()};
}

void TForm1::restoreCell(const CellNote& note) {
    // A note with a negative row stands for no cell. A note is also ignored once the cursor has
    // moved to another cell.
    if (note.row < 0 || grid_.col() != note.col || grid_.row() != note.row)
        return;
    if (grid_.cell(note.col, note.row) != note.text) {
        grid_.setCell(note.col, note.row, note.text);
        recountRowAndTotals(note.row);
    }
    // The editor is closed again only if it was closed when the note was taken.
    if (!note.editing && view_->isEditing())
        view_->hideEditor();
}

void TForm1::typeIntoGrid(const QString& digits) {
    if (digits.isEmpty())
        return;
    replaying_ = true;
    for (QChar ch : digits) {
        // The key code follows the digit: '7' gives Qt::Key_0 + 7, which is Qt::Key_7.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (ch.unicode() - u'0'), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(view_.get(), &press);
    }
    replaying_ = false;
}

QString TForm1::scanMessage() const { return ui->LabelScan->text(); }

void TForm1::ScanBarcode(const QString& digits) {
    guarded(services_.dialogs, [&] {
        ui->LabelScan->clear();
        const std::optional<CatalogueProduct> product = windows_ ? windows_->findBarcode(digits) : std::nullopt;
        if (!product) {
            ui->LabelScan->setText(QStringLiteral("Штрихкод ") + digits + QStringLiteral(" не найден в справочнике"));
            return;
        }
        // Only the first sheet row with the product's code is made current.
        for (int r = 1; r < grid_.rowCount(); ++r) {
            if (grid_.cell(ColCode, r) != product->code)
                continue;
            if (!view_->moveTo(grid_.col(), r))
                grid_.setCurrent(grid_.col(), r);
            view_->setFocus();
            return;
        }
        if (!services_.dialogs.confirm(QStringLiteral("Добавить товар «") + product->name +
                                       QStringLiteral("» в таблицу?")))
            return;
        // As F2 adds a row and the chooser names it; when F2 refuses (a price cell that is no
        // number), nothing is named, or the last product would take the scanned one's name.
        const int rows = grid_.rowCount();
        NNewClick();
        if (grid_.rowCount() == rows)
            return;
        // NNewClick appends the new row at the old row count, so `rows` is its index.
        const int row = rows;
        grid_.setCell(ColName, row, product->name);
        grid_.setCell(ColCode, row, product->code);
        setModified();
    });
}

// ---------------------------------------------------------------- commands

void TForm1::logEvent(const JournalEvent& event) {
    // The journal is a record of the work, not part of it: a journal that cannot be written is
    // reported and the command goes on.
    guarded(services_.dialogs, [&] { LogEvent(services_, eventOptions_, event); });
}

void TForm1::addProductRow(int at) {
    // Every field of the new row starts as "0" except the name, which gets the no-name text.
    QStringList texts(kColumnCount, QStringLiteral("0"));
    texts[ColName] = noNameText();
    // When `at` equals the row count the grid grows by one row; any smaller index inserts a row
    // there.
    if (at >= grid_.rowCount())
        grid_.setRowCount(at + 1);
    else
        grid_.insertRow(at);
    grid_.setRowTexts(at, texts);
}

void TForm1::NNewClick() {
    const bool added = guarded(services_.dialogs, [&] {
        // A price being typed is written in its cell's format before the row is added.
        if (grid_.col() == ColPrice)
            NormalizeCell(grid_);
        const int row = grid_.rowCount();
        addProductRow(row);
        if (!view_->moveTo(grid_.col(), row))
            grid_.setCurrent(grid_.col(), row);
        view_->setFocus();
        setModified();
    });
    // The journal entry is written only when the guarded block completed.
    if (added)
        logEvent(events::ProductAdded);
}

void TForm1::NInsClick() {
    const bool inserted = guarded(services_.dialogs, [&] {
        if (grid_.col() == ColPrice)
            NormalizeCell(grid_);
        // The typed text stays with its row, which moves down; a cell left with nothing typed
        // gets its "0" as when it is left by a move, or the next save would stop at it.
        view_->hideEditor();
        fillBlankCell(grid_);
        // The new row takes the current row's index, and the current row moves down.
        addProductRow(grid_.row());
        setModified();
    });
    if (inserted)
        logEvent(events::ProductAdded);
}

void TForm1::NDelClick() {
    // The heading row is not counted, and at least two product rows are needed. With a row count
    // of 2 there is one product, and it cannot be deleted.
    if (grid_.rowCount() - 1 < 2)
        return;
    if (!services_.dialogs.confirm(QStringLiteral("Вы действительно хотите удалить товар?")))
        return;
    // The deletion is logged and marked before the row is removed.
    logEvent(events::ProductDeleted);
    setModified();
    view_->hideEditor();
    grid_.deleteRow(grid_.row());
    view_->setFocus();
    recountRowAndTotals(grid_.row());
}

void TForm1::N6Click() {
    std::function<void(QWidget*)> publishing;
    // The parameters dialog gets a publishing callback only when the subsystem windows offer
    // publishing. Otherwise its button stays hidden.
    if (windows_ && windows_->hasPublishing())
        publishing = [this](QWidget* parent) { windows_->openPublishing(parent); };
    openParameters(
        services_, eventOptions_, this, [this](int minutes) { setAutosaveInterval(minutes); },
        [this](bool on) { setAutosaveEnabled(on); }, std::move(publishing));
}

void TForm1::N11Click() { applyPaintingMode(true); }

void TForm1::N12Click() { applyPaintingMode(false); }

void TForm1::applyPaintingMode(bool coloured) {
    colouredMode_ = coloured;
    // Only the mode that is not active can be chosen from the menu.
    ui->N11->setEnabled(!coloured);
    ui->N12->setEnabled(coloured);
    view_->viewport()->update();
    // Both the viewport and the view are updated so the cells repaint in the new mode.
    view_->update();
}

void TForm1::N13Click() {
    // A barcode (8, 12 or 13 digits) finds its product's first row, as a scan would.
    const auto byBarcode = [this](const QString& text) {
        const QString digits = text.trimmed();
        static const QRegularExpression code(QStringLiteral("^(\\d{8}|\\d{12}|\\d{13})$"));
        // -1 means the text is not a barcode the sheet holds.
        if (!windows_ || !code.match(digits).hasMatch())
            return -1;
        const std::optional<CatalogueProduct> product = windows_->findBarcode(digits);
        for (int r = 1; product && r < grid_.rowCount(); ++r)
            if (grid_.cell(ColCode, r) == product->code)
                return r;
        return -1;
    };
    // The search starts with the current row's product name.
    FindInGrid(services_.dialogs, *view_, ColName, grid_.cell(ColName, grid_.row()), byBarcode);
}

void TForm1::N22Click() {
    guarded(services_.dialogs, [&] {
        // The colour dialog is created once, parented to the window, and reused by later calls.
        // Its callbacks capture `this`.
        if (!colourSettings_) {
            colourSettings_ = new TForm10(services_, scheme_, this);
            colourSettings_->setAutosaveEnabled = [this](bool on) { setAutosaveEnabled(on); };
            // After a scheme is applied, the bars and every cell are repainted with the new
            // colours.
            colourSettings_->schemeApplied = [this] {
                applyBarColours();
                view_->viewport()->update();
                view_->update();
            };
        }
        colourSettings_->exec();
    });
}

void TForm1::applyBarColours() {
    // All seven panels share one palette. setAutoFillBackground is needed so the Window colour is
    // actually painted behind each panel.
    const ColorPair& bar = scheme_[ColorScheme::TotalsBar];
    QPalette pal = palette();
    pal.setColor(QPalette::Window, toQColor(bar.background));
    pal.setColor(QPalette::WindowText, toQColor(bar.font));
    for (QWidget* panel : {static_cast<QWidget*>(ui->PanelTotal), static_cast<QWidget*>(ui->PanelOpening),
                           static_cast<QWidget*>(ui->PanelIncoming), static_cast<QWidget*>(ui->PanelSold),
                           static_cast<QWidget*>(ui->PanelRemainder), static_cast<QWidget*>(ui->PanelOutgoing),
                           static_cast<QWidget*>(ui->PanelPrevDay)}) {
        panel->setAutoFillBackground(true);
        panel->setPalette(pal);
    }
}

void TForm1::N23Click() { openJournal(services_, eventOptions_, this); }

// ---------------------------------------------------------------- the sheet's documents

void TForm1::createSheetDocuments() {
    // Without a print house the print actions keep their designed state and no documents are
    // created.
    if (!printHouse_)
        return;
    // The print dispatcher logs its events ("Печать таблицы" …) in this window's journal.
    printHouse_->dispatcher().setLogger([this](const JournalEvent& event) { logEvent(event); });
    SheetReportSource source;
    source.sheet = &grid_;
    source.header = [this] { return sheetReportHeader(printHouse_->params(), services_.locations.baseName()); };
    // The report source lambdas read the grid, totals and settings at the time a report is built,
    // not when it was set up.
    source.totals = [this] { return totals_; };
    source.settings = [this] { return sheetPrintSettings(printHouse_->params(), services_.locations); };
    sheetDocs_ = std::make_unique<SheetDocuments>(printHouse_->dispatcher(), std::move(source));
    for (QAction* a : {ui->N15, ui->N16, ui->N19, ui->N20, ui->N25, ui->SpeedButton7, ui->SpeedButton8})
        a->setEnabled(true);
}

void TForm1::previewSheet(int kind) {
    finishPriceEdit();
    if (!sheetDocs_)
        return;
    // reportKind_ remembers the last previewed kind until the next activation resets it.
    reportKind_ = kind;
    guarded(services_.dialogs, [&] {
        // The snapshot is taken right before each preview, print or HTML save, so each report
        // shows the sheet as it is at that moment.
        sheetDocs_->takeSnapshot();
        printHouse_->preview(static_cast<ReportKind>(kind));
    });
}

void TForm1::N15Click() { previewSheet(static_cast<int>(ReportKind::Sheet)); }

void TForm1::N19Click() { previewSheet(static_cast<int>(ReportKind::TransferRegister)); }

void TForm1::N20Click() { previewSheet(static_cast<int>(ReportKind::TransitionWaybill)); }

void TForm1::N16Click() {
    finishPriceEdit();
    if (!sheetDocs_)
        return;
    guarded(services_.dialogs, [&] {
        // If the seller cancels the parameters, nothing is printed.
        if (!printHouse_->askParams(ParamsUse::Print))
            return;
        sheetDocs_->takeSnapshot();
        printHouse_->print(ReportKind::Sheet);
    });
}

void TForm1::N25Click() {
    finishPriceEdit();
    if (!sheetDocs_)
        return;
    guarded(services_.dialogs, [&] {
        if (!printHouse_->askParams(ParamsUse::Html))
            return;
        const std::optional<QString> chosen =
            places::askSaveFile(services_.dialogs, DocumentKind::Html, QStringLiteral("Сохранить в HTML"),
                                QStringLiteral("Отчеты в формате *.html (*.html)"));
        if (!chosen)
            return;
        QString path = *chosen;
        // A name without a suffix gets ".html": "day" becomes "day.html".
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".html");
        sheetDocs_->saveHtml(path);
        showStatusMessage(this, savedMessage(path));
    });
}

void TForm1::N27Click() { showHelp(helpctx::Sheet, this); }

void TForm1::N28Click() {
    if (windows_)
        windows_->showAbout();
}

// ---------------------------------------------------------------- leaving

void TForm1::NExitClick() {
    // While a document is printing, Esc only offers to stop the printing. The message appears only
    // after abortPrinting succeeds.
    if (printHouse_ && printHouse_->printing()) {
        // A document is printing: Esc offers to stop it and does nothing else.
        QGuiApplication::restoreOverrideCursor();
        if (services_.dialogs.confirm(QStringLiteral("Вы действительно хотите остановить печать?")) &&
            printHouse_->abortPrinting())
            services_.dialogs.error(QStringLiteral("Печать остановлена!"));
        return;
    }
    guarded(services_.dialogs, [&] {
        const int row = grid_.row();
        const bool editing = view_->isEditing();
        // A price mask left with nothing typed gets its zero here too, or the recount and the
        // save on closing would stop at it.
        leaveCurrentCell(true);
        // Esc pressed while editing closes the editor and recounts the row it was in. A second Esc
        // then closes the window.
        if (editing) {
            // The first Esc only leaves editing.
            view_->hideEditor();
            recountRowAndTotals(row);
            return;
        }
        close();
    });
}

bool TForm1::FormCloseQuery() {
    // Empty cells are filled before the question, so they stay filled even when the seller decides
    // not to leave.
    fillEmptyCellsOnClose(grid_, view_->isEditing());
    return services_.dialogs.confirm(QStringLiteral("Вы действительно хотите выйти?"));
}

bool TForm1::FormClose() {
    // A failed save is shown and keeps the window open: closing anyway would lose the day.
    if (!guarded(services_.dialogs, [&] { SaveSheet(tables_.sheet, grid_); }))
        return false;
    // The end is logged only after the sheet was saved.
    logEvent(events::End);
    return true;
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery() || !FormClose()) {
        event->ignore();
        return;
    }
    // The autosave is stopped only once the close is certain. A refused close keeps it running.
    setAutosaveEnabled(false);
    event->accept();
    Q_EMIT closed();
}

} // namespace torgal
