/*
 * Edits the catalogue in grid_, whose row 0 is the heading and whose products start at row 1. The
 * constructor loads grid_ from spr_ and the barcode table, and FormClose writes it back when the
 * window closes. Leaving a cell, pressing Enter and running a command all go through leaveCell or
 * parts of it: normalizePriceCell, CheckCode, checkBarcodeCell, then commitCell. entryText_ holds
 * the text the current cell had when it was entered; commitCell compares against it to decide what
 * to carry into the linked sheet. codeEditing_ is set when the editor opens on the Code column and
 * cleared once CheckCode passes. Commands run inside guarded, so a thrown error becomes a message
 * instead of ending the command loop.
 */
#include "catalogue/ui/SprEdit.h"

#include "sheet/recount.h"

#include "catalogue/barcodes.h"
#include "catalogue/catalogue_csv.h"
#include "catalogue/catalogue_html.h"
#include "catalogue/ui/Barcodes.h"
#include "catalogue/ui/Unit5.h"
#include "data/atomic_file.h"
#include "data/decimal.h"
#include "data/errors.h"
#include "data/formats.h"
#include "data/guarded.h"
#include "data/settings.h"
#include "platform/colors.h"
#include "platform/file_places.h"
#include "platform/grid_view.h"
#include "platform/help.h"
#include "platform/status_message.h"
#include "platform/text_width.h"
#include "print/ui/print_house.h"
#include "sheet/sheet_csv.h"
#include "sheet/sheet_table.h"
#include "sheet/ui/Find.h"
#include "sheet/ui/Password.h"
#include "sheet/ui/sheet_csv_export.h"

#include "ui_SprEdit.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QStatusBar>
#include <QToolButton>

#include <algorithm>

namespace torgal {

using namespace catalogue;

namespace {

// Text colour of rows whose InSheet cell is "1".
const QColor kNavy(0, 0, 128);
// Background of a non-empty Mark cell.
const QColor kLime(0, 255, 0);

// True only when fmt::tryToInteger accepts the whole text. A code failing this blocks closing and
// is replaced by a generated code on commit.
bool isWhole(const QString& text) {
    qint64 v = 0;
    return fmt::tryToInteger(text, v);
}

// ASCII digits only; the key filter allows nothing else in the Code, Mark and Barcode columns
// except backspace.
bool isDigitKey(QChar ch) { return ch >= u'0' && ch <= u'9'; }

} // namespace

// Keeps the status bar up to date with the current row and the number of products.
class TfmSprEdit::GridWatch final : public StringGridObserver {
public:
    // Every grid notification only refreshes the status bar. The destructor detaches this watcher
    // before it goes.
    explicit GridWatch(TfmSprEdit* form) : form_(form) {}
    void currentChanged(int, int) override { form_->refreshStatus(); }
    void rowsInserted(int, int) override { form_->refreshStatus(); }
    void rowsRemoved(int, int) override { form_->refreshStatus(); }
    void resetDone() override { form_->refreshStatus(); }

private:
    TfmSprEdit* form_;
};

// The status labels are created before createGrid and loading. The watcher is attached only after
// the grid is filled, and refreshStatus is then called once by hand.
TfmSprEdit::TfmSprEdit(Services& services, SheetLink sheet, DbfTable& spr, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfmSprEdit>()), services_(services), sheet_(std::move(sheet)),
      spr_(spr) {
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Справочник [редактирование]: ") + services_.locations.baseName());
    setWindowState(windowState() | Qt::WindowMaximized);

    // Every command works from the keyboard wherever the focus is in the window.
    for (QAction* a : {ui->NAdd, ui->NDel, ui->NFind, ui->NBarcodes, ui->N4, ui->N6, ui->NExit, ui->N2, ui->N3, ui->N7,
                       ui->HTML1, ui->NCsv, ui->NHelp}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(ui->NAdd, &QAction::triggered, this, &TfmSprEdit::NAddClick);
    connect(ui->NDel, &QAction::triggered, this, &TfmSprEdit::NDelClick);
    connect(ui->NFind, &QAction::triggered, this, &TfmSprEdit::NFindClick);
    connect(ui->NBarcodes, &QAction::triggered, this, &TfmSprEdit::NBarcodesClick);
    connect(ui->N4, &QAction::triggered, this, &TfmSprEdit::N4Click);
    connect(ui->N6, &QAction::triggered, this, &TfmSprEdit::N6Click);
    connect(ui->NExit, &QAction::triggered, this, &TfmSprEdit::NExitClick);
    connect(ui->N2, &QAction::triggered, this, &TfmSprEdit::N2Click);
    connect(ui->N3, &QAction::triggered, this, &TfmSprEdit::N3Click);
    connect(ui->NCsv, &QAction::triggered, this, &TfmSprEdit::NCsvClick);
    connect(ui->N7, &QAction::triggered, this, &TfmSprEdit::N7Click);
    connect(ui->HTML1, &QAction::triggered, this, &TfmSprEdit::HTML1Click);
    connect(ui->NHelp, &QAction::triggered, this, [this] { showHelp(helpctx::Catalogue, this); });

    connect(ui->SpeedButton1, &QToolButton::clicked, this, &TfmSprEdit::NFindClick);
    connect(ui->SpeedButton2, &QToolButton::clicked, this, &TfmSprEdit::NAddClick);
    connect(ui->SpeedButton3, &QToolButton::clicked, this, &TfmSprEdit::NDelClick);
    connect(ui->SpeedButton4, &QToolButton::clicked, this, &TfmSprEdit::N4Click);
    connect(ui->SpeedButton6, &QToolButton::clicked, this, &TfmSprEdit::N3Click);
    connect(ui->SpeedButton7, &QToolButton::clicked, ui->N2, &QAction::trigger);
    connect(ui->SpeedButton9, &QToolButton::clicked, this, &TfmSprEdit::NExitClick);
    // Price tags and HTML stay disabled until a print house is set.
    setPrintHouse(nullptr);

    statusRow_ = new QLabel(this);
    statusRow_->setObjectName(QStringLiteral("StatusPanel0"));
    statusRow_->setFixedWidth(125);
    statusCount_ = new QLabel(this);
    statusCount_->setObjectName(QStringLiteral("StatusPanel1"));
    ui->StatusBar1->addWidget(statusRow_);
    ui->StatusBar1->addWidget(statusCount_, 1);

    createGrid();
    // barcodes::load works on the rows LoadCatalogue has just put into grid_, so the order of
    // these two calls matters.
    LoadCatalogue(spr_, grid_);
    // A damaged barcode table does not keep the seller from the catalogue: it opens without the
    // barcodes, and the table is left as it is for repair (never written over from this session).
    try {
        barcodes::load(baseDir(), grid_);
    } catch (const std::exception& e) {
        // FormClose checks this flag and skips barcodes::save, so the unreadable table is never
        // replaced.
        barcodesReadable_ = false;
        services_.dialogs.message(MsgKind::Warning,
                                  QString::fromUtf8(e.what()) + QLatin1Char('\r') +
                                      QStringLiteral("Справочник открыт без штрихкодов; штрихкоды не сохраняются, "
                                                     "пока таблица штрихкодов не исправлена."),
                                  MsgButtons::Ok);
    }
    codeEditing_ = false;
    updateEditing();

    watch_ = std::make_unique<GridWatch>(this);
    grid_.addObserver(watch_.get());
    refreshStatus();
}

// The grid would otherwise keep a pointer to the watcher after watch_ is destroyed.
TfmSprEdit::~TfmSprEdit() { grid_.removeObserver(watch_.get()); }

// A null print house disables the three price-tag and HTML controls; N2Click and HTML1Click also
// return at once while print_ is null.
void TfmSprEdit::setPrintHouse(PrintHouse* print) {
    print_ = print;
    ui->N2->setEnabled(print_ != nullptr);
    ui->SpeedButton7->setEnabled(print_ != nullptr);
    ui->HTML1->setEnabled(print_ != nullptr);
}

// selectCell returning false refuses the move, and keyPress returning false drops the key.
// editStarted marks only the Code column, so CheckCode runs only after the code was actually
// edited.
void TfmSprEdit::createGrid() {
    shapeCatalogueGrid(grid_);
    grid_.setDefaultRowHeight(18);
    grid_.setRowHeight(0, 18);
    view_ = std::make_unique<GridView>(&grid_, this);
    view_->setObjectName(QStringLiteral("StrGrid1"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(12);
    view_->setFont(font);
    view_->setTabNavigation(true);
    view_->setColumnMask(catcol::Price, QStringLiteral("!9999,99;1"));
    ui->MainLayout->insertWidget(2, view_.get(), 1);

    view_->selectCell = [this](int col, int row) { return StrGrid1SelectCell(col, row); };
    view_->keyPress = [this](QChar& ch) { return StrGrid1KeyPress(ch); };
    view_->editStarted = [this](int col, int) {
        if (col == catcol::Code)
            codeEditing_ = true;
    };
    view_->drawCell = [this](QPainter& p, int col, int row, const QRect& rect, GridView::CellState) {
        StrGrid1DrawCell(p, col, row, rect);
    };
}

void TfmSprEdit::updateEditing() {
    // Without products the heading is the grid's only row: nothing may be typed into it.
    view_->setEditingEnabled(productCount() > 0);
}

// The label is widened for the widest row number possible now. With 1500 rows, digits is 4, so the
// caption plus "0000" is measured, margins are added, and the width never falls below 125.
// rowCount() includes the heading, hence the minus one in the total.
void TfmSprEdit::refreshStatus() {
    // Wide enough for the largest row number the catalogue has now.
    const QString caption = QStringLiteral("Текущая строка:  ");
    const QMargins m = statusRow_->contentsMargins();
    const int digits = int(QString::number(std::max(grid_.rowCount(), 1)).size());
    const int needed = textWidth(statusRow_->font(), caption + QString(digits, u'0')) + m.left() + m.right() +
                       2 * statusRow_->margin();
    statusRow_->setFixedWidth(std::max(125, needed));
    statusRow_->setText(caption + QString::number(grid_.row()));
    statusCount_->setText(QStringLiteral("Всего строк:  ") + QString::number(grid_.rowCount() - 1));
}

// All four colours are read from the file chosen for Color3. Because this runs on every show, a
// colour changed elsewhere takes effect the next time the window is shown.
void TfmSprEdit::readColours() {
    const IniFile ini = settings::fileFor(services_.locations, settings::service::Color3);
    rowBack_ = toQColor(settings::read(ini, settings::service::Color3));
    rowFont_ = toQColor(settings::read(ini, settings::service::Color8));
    cellBack_ = toQColor(settings::read(ini, settings::service::Color5));
    cellFont_ = toQColor(settings::read(ini, settings::service::Color51));
}

// ---------------------------------------------------------------- showing and closing

void TfmSprEdit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A failure here is shown as a message, and the window is still shown.
    guarded(services_.dialogs, [&] {
        readColours();
        RefreshInSheetFlags();
        FormActivate();
    });
}

// Flags catalogue rows against the linked sheet; with no sheet grid nothing is flagged.
void TfmSprEdit::RefreshInSheetFlags() {
    if (!sheet_.grid)
        return;
    BusyScope busy(this);
    markInSheet(grid_, *sheet_.grid);
}

// Puts the cursor on the Name column of the current product and records that cell's text. The
// sheet's autosave is paused while the editor is open; FormClose turns it back on.
void TfmSprEdit::FormActivate() {
    view_->setFocus();
    if (productCount() > 0)
        grid_.setCurrent(catcol::Name, grid_.row());
    entryText_ = grid_.cell(grid_.col(), grid_.row());
    if (sheet_.setAutosaveEnabled)
        sheet_.setAutosaveEnabled(false);
    refreshStatus();
}

// The checks run in this order: the current code is a whole number, the code is unique, the
// barcode is acceptable. Only then is a pending edit committed. Returning false keeps the window
// open.
bool TfmSprEdit::FormCloseQuery() {
    // A code that is no whole number could not be stored: the seller repairs it first.
    if (productCount() > 0 && !isWhole(grid_.cell(catcol::Code, grid_.row()))) {
        services_.dialogs.error(QStringLiteral("Неправильный ввод данных!"));
        return false;
    }
    if (!CheckCode() || !checkBarcodeCell())
        return false;
    if (view_->isEditing()) {
        // A price that is no number throws here; closeEvent's guarded then leaves mayClose false,
        // so the window stays open.
        normalizePriceCell();
        view_->hideEditor();
        commitCell();
    }
    return true;
}

QString TfmSprEdit::baseDir() const { return QFileInfo(spr_.path()).absolutePath(); }

// checkAll runs before the FileGroup exists, so a refused barcode throws before either file is
// touched. commit() is reached only when SaveCatalogue, and barcodes::save where it runs, have
// both returned.
void TfmSprEdit::FormClose() {
    BusyScope busy(this);
    // A refused barcode stops the save before SPR changes. SPR and SHK.DBF change as one: a kill
    // leaves both old or both new.
    barcodes::checkAll(grid_);
    {
        FileGroup group(baseDir());
        SaveCatalogue(spr_, grid_, lastCode_);
        if (barcodesReadable_)
            barcodes::save(baseDir(), grid_);
        group.commit();
    }
    // With no products the code is recorded as an empty string.
    lastCode_ = productCount() > 0 ? grid_.cell(catcol::Code, grid_.row()) : QString();
    entryText_ = grid_.cell(grid_.col(), grid_.row());
    // Undoes the pause that FormActivate set.
    if (sheet_.setAutosaveEnabled)
        sheet_.setAutosaveEnabled(true);
}

// The query and the save are guarded separately; guarded's result is false when the save threw,
// which keeps the window open.
void TfmSprEdit::closeEvent(QCloseEvent* event) {
    bool mayClose = false;
    guarded(services_.dialogs, [&] { mayClose = FormCloseQuery(); });
    // A failed save is shown and keeps the window open, with the working copy as it was.
    if (!mayClose || !guarded(services_.dialogs, [&] { FormClose(); })) {
        event->ignore();
        return;
    }
    event->accept();
    QDialog::done(QDialog::Rejected); // the editor always ends with Cancel
}

// Esc that reaches the dialog itself is the window's "Закрыть".
void TfmSprEdit::reject() { NExitClick(); }

// ---------------------------------------------------------------- cells

bool TfmSprEdit::CheckCode() {
    // Skipped unless the Code cell was edited. countCode includes the current row itself, so a
    // count above 1 means another product has the same code. The editor is reopened, and
    // codeEditing_ stays set so the next attempt checks again.
    if (!codeEditing_ || productCount() < 1)
        return true;
    const QString code = grid_.cell(catcol::Code, grid_.row());
    if (countCode(grid_, code) > 1) {
        services_.dialogs.warning(QStringLiteral("Код ") + code + QStringLiteral(" уже существует!"));
        view_->setFocus();
        view_->showEditor();
        return false;
    }
    codeEditing_ = false;
    return true;
}

// Only the Barcode column is checked. An emptied cell passes without barcodes::accept because
// commitCell treats it as a deletion; unchanged text passes too. Only ConversionError is caught
// here; other errors reach the guarded caller.
bool TfmSprEdit::checkBarcodeCell() {
    if (productCount() < 1 || grid_.col() != catcol::Barcode)
        return true;
    const int r = grid_.row();
    const QString text = grid_.cell(catcol::Barcode, r).trimmed();
    if (text.isEmpty() || text == entryText_)
        return true;
    try {
        barcodes::accept(grid_, r, text);
    } catch (const ConversionError& e) {
        services_.dialogs.warning(e.text());
        view_->setFocus();
        view_->showEditor();
        return false;
    }
    return true;
}

// Acts only while the Price cell's editor is open.
void TfmSprEdit::normalizePriceCell() {
    const int c = grid_.col(), r = grid_.row();
    if (c != catcol::Price || !view_->isEditing())
        return;
    NormalizeCell(grid_, c, r); // a text that is no number throws: the cell keeps it
}

// Code: a code that is no whole number is replaced by nextCode, working from the code in the row
// above. A changed code is then written into every sheet row that held the old code (entryText_).
// Name: a changed name is written into the sheet rows with this product's code. The sheet is
// marked modified once, and only if some row changed. Updating entryText_ at the end makes a
// repeated commit a no-op.
void TfmSprEdit::commitCell() {
    const int c = grid_.col(), r = grid_.row();
    if (productCount() < 1)
        return;
    StringGrid* sheet = sheet_.grid;
    bool sheetChanged = false;
    if (c == catcol::Code) {
        if (!isWhole(grid_.cell(c, r)))
            grid_.setCell(c, r, nextCode(grid_, grid_.cell(catcol::Code, r - 1), r));
        const QString code = grid_.cell(c, r);
        if (code != entryText_ && sheet) {
            for (int s = 1; s < sheet->rowCount(); ++s)
                if (sheet->cell(sheetcol::Code, s) == entryText_) {
                    sheet->setCell(sheetcol::Code, s, code);
                    sheetChanged = true;
                }
        }
    } else if (c == catcol::Barcode) {
        // The column holds the first barcode: a new text replaces it, an emptied cell deletes it
        // (the next one moves up). checkBarcodeCell() has passed the text.
        const QString text = grid_.cell(c, r).trimmed();
        if (text != entryText_) {
            QStringList codes = barcodes::of(grid_, r);
            if (!text.isEmpty())
                codes[0] = barcodes::normalized(text);
            // If the new first code equals a later one, removeDuplicates keeps the first
            // occurrence and drops the later copy.
            codes.removeDuplicates();
            barcodes::set(grid_, r, codes);
        }
    } else if (c == catcol::Name) {
        const QString name = grid_.cell(c, r);
        const QString code = grid_.cell(catcol::Code, r);
        if (name != entryText_ && sheet) {
            for (int s = 1; s < sheet->rowCount(); ++s)
                if (sheet->cell(sheetcol::Code, s) == code && sheet->cell(sheetcol::Name, s) != name) {
                    sheet->setCell(sheetcol::Name, s, name);
                    sheetChanged = true;
                }
        }
    }
    if (sheetChanged && sheet_.setModified)
        sheet_.setModified();
    entryText_ = grid_.cell(c, r);
}

// Without products there is nothing to check or commit. A false result keeps the cursor in the
// cell being left.
bool TfmSprEdit::leaveCell() {
    if (productCount() < 1)
        return true;
    normalizePriceCell();
    if (!CheckCode() || !checkBarcodeCell())
        return false;
    commitCell();
    return true;
}

// The InSheet column cannot be entered: the cursor goes to ExtraPrice in the same row, and the
// original move is refused. If leaveCell throws, for example on a price that is no number, allowed
// stays false and the cursor stays put.
bool TfmSprEdit::StrGrid1SelectCell(int col, int row) {
    if (col == catcol::InSheet) {
        view_->moveTo(catcol::ExtraPrice, row);
        return false;
    }
    bool allowed = false;
    guarded(services_.dialogs, [&] { allowed = leaveCell(); });
    if (allowed)
        entryText_ = grid_.cell(col, row);
    return allowed;
}

bool TfmSprEdit::StrGrid1KeyPress(QChar& ch) {
    const int c = grid_.col();
    // pass starts false inside the lambda, so a failed check or a thrown error swallows the Enter.
    // Price only normalizes; other columns let Enter through unchanged.
    if (ch == u'\r') {
        bool pass = true;
        guarded(services_.dialogs, [&] {
            pass = false;
            if (c == catcol::Code) {
                if (!CheckCode())
                    return;
                commitCell();
            } else if (c == catcol::Name) {
                commitCell();
            } else if (c == catcol::Barcode) {
                if (!checkBarcodeCell())
                    return;
                commitCell();
            } else if (c == catcol::Price) {
                normalizePriceCell();
            }
            pass = true;
        });
        return pass;
    }
    if (c == catcol::Code || c == catcol::Mark || c == catcol::Barcode)
        return isDigitKey(ch) || ch == u'\b';
    return true;
}

// Later rules override earlier ones: a flagged row gets navy bold text, a non-empty Mark cell a
// lime background, the current row the configured row colours, and the current cell the cell
// colours. Boldness follows the flag even on the current row.
void TfmSprEdit::StrGrid1DrawCell(QPainter& p, int col, int row, const QRect& rect) {
    if (row == 0) {
        GridView::CellState heading;
        heading.fixed = true;
        view_->paintDefaultCell(p, col, row, rect, heading);
        return;
    }
    const QString text = grid_.cell(col, row);
    const bool flagged = grid_.cell(catcol::InSheet, row) == QLatin1String("1");
    const bool currentRow = row == grid_.row();
    const bool currentCell = currentRow && col == grid_.col();

    QColor back = Qt::white;
    QColor fore = flagged ? kNavy : QColor(Qt::black);
    int inset = 1;
    if (col == catcol::Mark && !text.isEmpty()) {
        back = kLime;
        inset = 2;
    }
    if (currentRow) {
        back = rowBack_;
        fore = rowFont_;
        inset = 2;
    }
    if (currentCell) {
        back = cellBack_;
        fore = cellFont_;
    }
    p.fillRect(rect, back);
    QFont f = view_->font();
    f.setBold(flagged);
    p.setFont(f);
    p.setPen(fore);
    // Prices are right-aligned with a 2-pixel gap on the right; other cells are left-aligned.
    if (col == catcol::Price)
        p.drawText(rect.adjusted(0, inset, -2, 0), Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, text);
    else
        p.drawText(rect.adjusted(inset, inset, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

// ---------------------------------------------------------------- commands

void TfmSprEdit::NAddClick() {
    // The new row always goes at the end. Its code comes from nextCode, given the last product's
    // code, or an empty string when the grid has only its heading. setFixedRows(1) after the
    // insert keeps the heading fixed. updateEditing enables typing once the first product exists.
    guarded(services_.dialogs, [&] {
        if (!leaveCell())
            return;
        view_->hideEditor();
        const int last = grid_.rowCount() - 1;
        const QString code = nextCode(grid_, last >= 1 ? grid_.cell(catcol::Code, last) : QString());
        const int row = grid_.rowCount();
        grid_.insertRow(row);
        grid_.setFixedRows(1);
        QStringList texts(catcol::Count);
        texts[catcol::Code] = code;
        texts[catcol::Name] = newProductName();
        texts[catcol::Price] = fmt::money(0);
        grid_.setRowTexts(row, texts);
        grid_.setCurrent(catcol::Name, row);
        entryText_ = grid_.cell(catcol::Name, row);
        codeEditing_ = false;
        updateEditing();
        view_->setFocus();
    });
}

// Matches sheet rows by name, walking bottom-up so a deletion cannot shift rows not yet visited.
// When only one product row is left (rowCount 2) it is emptied instead of deleted. Totals are
// refreshed and the sheet marked modified only if some row matched.
void TfmSprEdit::removeSheetRowsNamed(const QString& name) {
    StringGrid* sheet = sheet_.grid;
    if (!sheet)
        return;
    bool removed = false;
    for (int s = sheet->rowCount() - 1; s >= 1; --s) {
        if (sheet->cell(sheetcol::Name, s) != name)
            continue;
        if (sheet->rowCount() > 2)
            sheet->deleteRow(s);
        else
            sheet::setEmptyProductRow(*sheet, s); // the sheet keeps one product row
        removed = true;
    }
    if (!removed)
        return;
    sheet_.refreshTotals();
    if (sheet_.setModified)
        sheet_.setModified();
}

void TfmSprEdit::NDelClick() {
    guarded(services_.dialogs, [&] {
        if (!leaveCell())
            return;
        // The last remaining product cannot be deleted.
        if (productCount() <= 1)
            return;
        if (!services_.dialogs.confirm(QStringLiteral("Вы действительно хотите удалить товар?")))
            return;
        view_->hideEditor();
        const int row = grid_.row();
        // The sheet rows go first, while the catalogue row's name can still be read.
        removeSheetRowsNamed(grid_.cell(catcol::Name, row));
        grid_.deleteRow(row);
        entryText_ = grid_.cell(grid_.col(), grid_.row());
        codeEditing_ = false;
        view_->setFocus();
    });
}

void TfmSprEdit::NFindClick() {
    guarded(services_.dialogs, [&] {
        if (!leaveCell())
            return;
        view_->hideEditor();
        // The search starts from the current product's name; barcodes::findRow is passed as the
        // lookup.
        FindInGrid(services_.dialogs, *view_, catcol::Name, grid_.cell(catcol::Name, grid_.row()),
                   [this](const QString& text) { return barcodes::findRow(grid_, text); });
    });
}

void TfmSprEdit::NBarcodesClick() {
    guarded(services_.dialogs, [&] {
        if (productCount() < 1 || !leaveCell())
            return;
        view_->hideEditor();
        // The dialog edits grid_ directly. Afterwards the Barcode cell may differ, so entryText_
        // is re-read and the grid repainted.
        TfmBarcodes dialog(services_.dialogs, grid_, grid_.row(), this);
        dialog.exec();
        entryText_ = grid_.cell(grid_.col(), grid_.row());
        view_->viewport()->update();
        view_->setFocus();
    });
}

void TfmSprEdit::N4Click() {
    guarded(services_.dialogs, [&] {
        if (!leaveCell())
            return;
        if (!services_.dialogs.confirm(QStringLiteral("Цены в таблице учета будут заменены\r"
                                                      "текущими ценами! Продолжить?")))
            return;
        view_->hideEditor();
        if (sheet_.grid) {
            BusyScope busy(this);
            // Runs only with a linked sheet.
            transferPrices(grid_, sheet_);
        }
        services_.dialogs.information(QStringLiteral("Цены успешно перенесены!"));
    });
}

void TfmSprEdit::N6Click() {
    guarded(services_.dialogs, [&] {
        if (!leaveCell())
            return;
        view_->hideEditor();
        if (sheet_.grid) {
            BusyScope busy(this);
            transferProducts(grid_, sheet_);
            view_->viewport()->update();
        }
        services_.dialogs.information(QStringLiteral("Товары успешно перенесены!"));
    });
}

// Repeats FormCloseQuery's checks so that a refusal comes before anything closes; close() then
// triggers closeEvent, which checks again.
void TfmSprEdit::NExitClick() {
    guarded(services_.dialogs, [&] {
        if (productCount() > 0 && !isWhole(grid_.cell(catcol::Code, grid_.row()))) {
            services_.dialogs.error(QStringLiteral("Неправильный ввод данных!"));
            return;
        }
        if (!CheckCode() || !checkBarcodeCell())
            return;
        normalizePriceCell();
        if (view_->isEditing()) {
            // The first Esc only ends the editing; the change reaches the sheet at once.
            view_->hideEditor();
            commitCell();
            return;
        }
        close();
    });
}

void TfmSprEdit::N2Click() {
    guarded(services_.dialogs, [&] {
        if (!print_ || !CheckCode())
            return;
        if (view_->isEditing()) {
            view_->hideEditor();
            commitCell();
        }
        // The tags show every price with two decimals; a price that is no number keeps its text.
        for (int r = 1; r < grid_.rowCount(); ++r) {
            const QString price = grid_.cell(catcol::Price, r);
            long double value = 0;
            if (!price.isEmpty() && fmt::tryToNumber(price, value))
                grid_.setCell(catcol::Price, r, fmt::fixed(value, 2, 8));
        }
        if (!askPassword(services_, this))
            return;
        print_->preview(ReportKind::PriceTags);
        view_->setFocus();
    });
}

void TfmSprEdit::N3Click() {
    // Clears Mark in every product row; a non-empty Mark is what draws the lime background.
    for (int r = 1; r < grid_.rowCount(); ++r)
        grid_.setCell(catcol::Mark, r, QString());
    view_->setFocus();
}

void TfmSprEdit::N7Click() {
    const QString one = QStringLiteral("1");
    // Sets Mark to "1" in every product row.
    for (int r = 1; r < grid_.rowCount(); ++r)
        grid_.setCell(catcol::Mark, r, one);
    view_->setFocus();
}

// Cancelling the parameters or the file name ends the command with nothing written. The page date
// comes from the print parameters just asked for.
void TfmSprEdit::HTML1Click() {
    guarded(services_.dialogs, [&] {
        if (!print_ || !leaveCell())
            return;
        view_->hideEditor();
        if (!print_->askParams(ParamsUse::Html))
            return;
        const std::optional<QString> name =
            places::askSaveFile(services_.dialogs, DocumentKind::Html, QStringLiteral("Сохранить в HTML"),
                                QStringLiteral("Отчеты в формате *.html (*.html)"));
        if (!name)
            return;
        const QString path = withHtmlExtension(*name);
        SaveAsHtml(path, grid_, services_.locations.baseName(), print_->params().date);
        showStatusMessage(this, savedMessage(path));
    });
}

void TfmSprEdit::NCsvClick() {
    if (!leaveCell())
        return;
    view_->hideEditor();
    // exportCsv supplies the path and header; the grid is written with the header's base name and
    // date.
    exportCsv(services_, this, [this](const QString& path, const SheetPageHeader& header) {
        SaveCatalogueCsv(path, grid_, header.baseName, header.date);
    });
}

} // namespace torgal
