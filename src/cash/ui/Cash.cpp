/*
 * Builds the cash window TForm6 and its owner Cash. TForm6 holds the day's figures f_ and two
 * grids, the paid-out list and the debt notebook. It loads them when it is created and each time
 * it is shown, recounts the totals after edits and moves between cells, and on closing writes the
 * day fields and saves both lists. Cash creates the window on first use, runs it modally in
 * open(), and in newDay hands the rolling of the cash day to NewDay. If that roll throws, Cash
 * deletes a hidden window so its grids are not saved. Most handlers run their work through guarded
 * with the dialogs service, and several return its bool result.
 */
#include "cash/ui/Cash.h"

#include "ui_Cash.h"

#include "cash/cash_document.h"
#include "cash/debts.h"
#include "cash/ui/Unit11.h"
#include "data/base_tables.h"
#include "data/errors.h"
#include "data/guarded.h"
#include "data/settings.h"
#include "platform/colors.h"
#include "platform/file_places.h"
#include "platform/grid_view.h"
#include "platform/help.h"
#include "platform/status_message.h"
#include "print/ui/print_house.h"
#include "sheet/new_day.h"
#include "sheet/recount.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyle>

namespace torgal {

namespace {

// The text a blank amount cell is reset to when the cursor leaves it.
const QString kZero = QStringLiteral("0,00");

// Client area of the window.
constexpr int kClientWidth = 536;
constexpr int kClientHeight = 348;

// The grid text keeps a fixed pixel size of 13, whatever the screen's font scaling.
QFont gridFont() {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    return f;
}

// Wide enough for every visible column and a vertical scroll bar: the lists never scroll sideways.
void fitWidth(GridView* view) {
    const StringGrid* g = view->grid();
    // For example, a frame of 1, a scroll bar of 17 and two shown columns of 60 and 200 give 2 +
    // 17 + 61 + 201 = 281.
    int width = 2 * view->frameWidth() + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int c = 0; c < g->colCount(); ++c)
        if (!g->isColHidden(c))
            width += view->shownColWidth(c) + 1;
    view->setMinimumWidth(width);
}

QAction* makeAction(QWidget* owner, const char* name, const QString& text, const QKeySequence& key = {}) {
    auto* a = new QAction(text, owner);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty())
        a->setShortcut(key);
    // Window context: the keys act while the cash window is active, whichever tab or child has
    // focus.
    a->setShortcutContext(Qt::WindowShortcut);
    return a;
}

} // namespace

// ================================================================ TForm6

TForm6::TForm6(Services& services, SheetLink sheet, DbfTable& paidOut, std::function<QString()> takings,
               QWidget* parent, PrintHouse* print)
    : QDialog(parent), ui(std::make_unique<Ui::TForm6>()), services_(services), sheet_(std::move(sheet)),
      paidOutTable_(paidOut), takings_(std::move(takings)), paidOut_(paidcol::Count, 2, 0, 1),
      debts_(debtcol::Count, 2, 0, 1), print_(print) {
    ui->setupUi(this);
    // A fixed-size dialog with a title, a system menu and a close button, and no minimise or
    // maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    createMenu();
    createGrids();

    // One validator serves all six day fields: digits only, with empty allowed. The event filter
    // drops typed non-digits before they reach it.
    const auto validator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    for (int i = 0; i < kDayFieldCount; ++i) {
        QLineEdit* e = dayEdit(i);
        e->setValidator(validator);
        e->setContextMenuPolicy(Qt::NoContextMenu);
        e->installEventFilter(this);
        // Each field copies its text into f_ through dayFieldChanged, using its own index.
        connect(e, &QLineEdit::textChanged, this, [this, i] { dayFieldChanged(i); });
    }
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this](int index) { PageControl1Change(index); });

    // Fixed border: the client area of the old window, or more when the fonts need it.
    const QSize hint = sizeHint();
    // The size is fixed only after the menu and grids exist, so their size hints are counted.
    setFixedSize(std::max(hint.width(), kClientWidth),
                 std::max(hint.height(), kClientHeight + menu_->sizeHint().height()));

    // FormCreate comes last because it needs the menu, reports_ and both grid views. It is not
    // wrapped in guarded, so a table error leaves the constructor as an exception.
    FormCreate();
}

TForm6::~TForm6() = default;

QLineEdit* TForm6::dayEdit(int index) const {
    // `index` must be 0..kDayFieldCount-1. The edits map in order to dayField(f_, index).
    QLineEdit* edits[kDayFieldCount] = {ui->Edit1, ui->Edit2, ui->Edit3, ui->Edit4, ui->Edit5, ui->Edit6};
    return edits[index];
}

void TForm6::createMenu() {
    menu_ = new QMenuBar(this);
    menu_->setObjectName(QStringLiteral("MainMenu1"));
    // The menu bar goes into the dialog's layout, which places it above the tabs.
    layout()->setMenuBar(menu_);

    NAdd = makeAction(this, "NAdd", QStringLiteral("Добавить"), QKeySequence(Qt::Key_F2));
    NDel = makeAction(this, "NDel", QStringLiteral("Удалить"), QKeySequence(Qt::Key_F5));
    NOut = makeAction(this, "NOut", QStringLiteral("Выдача из кассы"));
    // A second F4 action with the same caption. Unlike NOut, it moves to the next visible tab
    // instead of opening the paid-out list.
    NOutKey = makeAction(this, "NOutKey", QStringLiteral("Выдача из кассы"), QKeySequence(Qt::Key_F4));
    NExit = makeAction(this, "NExit", QStringLiteral("Закрыть"), QKeySequence(Qt::Key_Escape));
    NPrint = makeAction(this, "NPrint", QStringLiteral("Печать..."), QKeySequence(Qt::Key_F6));
    NHtml = makeAction(this, "NHtml", QStringLiteral("Сохранить в HTML"));
    NHelp = makeAction(this, "NHelp", QStringLiteral("Справка по кассе"));
    NHelpKey = makeAction(this, "NHelpKey", QStringLiteral("Справка"), QKeySequence(Qt::Key_F1));

    QMenu* edit = menu_->addMenu(QStringLiteral("Правка"));
    edit->setObjectName(QStringLiteral("N1"));
    edit->addAction(NAdd);
    edit->addAction(NDel);
    edit->addAction(NOut);
    edit->addSeparator();
    edit->addAction(NExit);
    QMenu* print = menu_->addMenu(QStringLiteral("Печать"));
    print->setObjectName(QStringLiteral("N2"));
    print->addAction(NPrint);
    QMenu* service = menu_->addMenu(QStringLiteral("Сервис"));
    service->setObjectName(QStringLiteral("N3"));
    service->addAction(NHtml);
    QMenu* help = menu_->addMenu(QStringLiteral("Справка"));
    help->setObjectName(QStringLiteral("N4"));
    help->addAction(NHelp);
    // The hidden items: in no menu, their keys still work in the window.
    addAction(NOutKey);
    addAction(NHelpKey);

    // The cash report is printed and exported through the printing house.
    NPrint->setEnabled(print_ != nullptr);
    NHtml->setEnabled(print_ != nullptr);
    if (print_)
        reports_ = std::make_unique<CashReportDocuments>(&print_->dispatcher(), [this] { return reportInput(); });

    connect(NAdd, &QAction::triggered, this, &TForm6::NAddClick);
    connect(NDel, &QAction::triggered, this, &TForm6::NDelClick);
    connect(NOut, &QAction::triggered, this, &TForm6::NOutClick);
    connect(NOutKey, &QAction::triggered, this, &TForm6::NOutKeyClick);
    connect(NExit, &QAction::triggered, this, &TForm6::NExitClick);
    connect(NHelp, &QAction::triggered, this, &TForm6::NHelpClick);
    connect(NPrint, &QAction::triggered, this, &TForm6::NPrintClick);
    connect(NHtml, &QAction::triggered, this, &TForm6::NHtmlClick);
    connect(NHelpKey, &QAction::triggered, this, &TForm6::NHelpClick);
}

void TForm6::createGrids() {
    // Each grid gets its blank data row before its view exists. FormCreate replaces these rows
    // with the stored lists.
    ShapePaidOutGrid(paidOut_);
    SetEmptyPaidOutRow(paidOut_, 1);
    ShapeDebtGrid(debts_);
    SetEmptyDebtRow(debts_, 1);

    sgrid1_ = std::make_unique<GridView>(&paidOut_, ui->TabSheet2);
    sgrid1_->setObjectName(QStringLiteral("SGrid1"));
    sgrid1_->setFont(gridFont());
    sgrid1_->setColumnMask(paidcol::Amount, paidOutAmountMask());
    sgrid1_->setTabNavigation(true);
    sgrid1_->setFitHeadings(true);
    ui->Grid1Layout->addWidget(sgrid1_.get());
    fitWidth(sgrid1_.get());
    sgrid1_->selectCell = [this](int col, int row) { return SGrid1SelectCell(col, row); };
    sgrid1_->keyPress = [this](QChar& ch) { return SGrid1KeyPress(ch); };
    // Heading cells keep the view's default painting; only data cells use the window's colours.
    sgrid1_->drawCell = [this](QPainter& p, int col, int row, const QRect& rect, GridView::CellState state) {
        if (state.fixed)
            sgrid1_->paintDefaultCell(p, col, row, rect, state);
        else
            SGrid1DrawCell(p, col, row, rect);
    };

    sgrid2_ = std::make_unique<GridView>(&debts_, ui->TabSheet3);
    sgrid2_->setObjectName(QStringLiteral("SGrid2"));
    sgrid2_->setFont(gridFont());
    sgrid2_->setColumnMask(debtcol::Amount, debtAmountMask());
    sgrid2_->setColumnMask(debtcol::Today, debtAmountMask());
    sgrid2_->setTabNavigation(true);
    sgrid2_->setFitHeadings(true);
    ui->Grid2Layout->addWidget(sgrid2_.get());
    fitWidth(sgrid2_.get());
    sgrid2_->selectCell = [this](int col, int row) { return SGrid2SelectCell(col, row); };
    sgrid2_->keyPress = [this](QChar& ch) { return SGrid2KeyPress(ch); };
    sgrid2_->drawCell = [this](QPainter& p, int col, int row, const QRect& rect, GridView::CellState state) {
        if (state.fixed)
            sgrid2_->paintDefaultCell(p, col, row, rect, state);
        else
            SGrid2DrawCell(p, col, row, rect);
    };
    // Editing starts enabled or disabled according to the debt grid's current column.
    setDebtEditing(debts_.col());
}

void TForm6::FormCreate() {
    const Locations& loc = services_.locations;
    // The table is created first, so a base without spr6 opens with one starting row instead of
    // failing the load.
    CreateDebtTable(loc.baseDir());
    LoadDebts(loc.baseDir(), debts_);
    // The title names the base only when one was chosen.
    if (!loc.baseName().isEmpty())
        setWindowTitle(QStringLiteral("Касса: ") + loc.baseName());
    LoadPaidOut(paidOutTable_, paidOut_);
    computeFirstTab();
    RecountTotals();
    readColors();
    // This sets the Add and Delete items and the focus for the tab that is current at start.
    PageControl1Change(ui->PageControl1->currentIndex());
}

// ---------------------------------------------------------------- showing, activation, closing

void TForm6::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // FormShow reloads the paid-out list and clears dayFieldsRead_ before FormActivate recounts.
    // This makes each showing read the stored day fields afresh.
    FormShow();
    FormActivate();
}

void TForm6::FormShow() {
    dayFieldsRead_ = false;
    guarded(services_.dialogs, [&] {
        LoadPaidOut(paidOutTable_, paidOut_);
        // The list counts as in use only when its table has records. Otherwise the tab stays
        // hidden and closing does not save it.
        paidOutInUse_ = paidOutTable_.recordCount() > 0;
    });
}

void TForm6::FormActivate() {
    guarded(services_.dialogs, [&] {
        RecountTotals();
        // Activation can only switch the list on; nothing here switches it back off.
        if (paidOutTable_.recordCount() > 0)
            paidOutInUse_ = true;
        ui->PageControl1->setTabVisible(PaidOutTab, paidOutInUse_);
        computeFirstTab();
        readColors();
    });
}

void TForm6::computeFirstTab() {
    // Without a takings callback the takings show as "0,00".
    f_.takings = takings_ ? takings_() : kZero;
    // The stored day fields are read once a showing: activated again (after the add-debt dialog,
    // say) the window keeps what the seller typed since, which closing stores.
    if (!dayFieldsRead_) {
        ReadCashSettings(services_.locations, f_);
        dayFieldsRead_ = true;
    }
    // The day is recounted after the stored fields are read, so the derived figures follow them.
    RecountCashDay(f_);
    showFigures();
    showDayFields();
}

void TForm6::readColors() {
    // The sheet's colours of the current row and the current cell.
    const IniFile program = settings::fileFor(services_.locations, settings::IniScope::Program);
    const auto& row = settings::service::Scheme[5];
    const auto& cell = settings::service::Scheme[6];
    rowBack_ = toQColor(settings::read(program, row.background));
    rowText_ = toQColor(settings::read(program, row.font));
    cellBack_ = toQColor(settings::read(program, cell.background));
    cellText_ = toQColor(settings::read(program, cell.font));
}

void TForm6::NExitClick() {
    guarded(services_.dialogs, [&] {
        if (sgrid1_->isEditing() || sgrid2_->isEditing()) {
            // The first Esc only leaves editing.
            normalizeEditedCells();
            sgrid1_->hideEditor();
            sgrid2_->hideEditor();
            RecountTotals();
            return;
        }
        close();
    });
}

// Esc and the title-bar close both reach closeEvent this way, so a dialog rejection never skips
// the checks and saves.
void TForm6::reject() { close(); }

void TForm6::closeEvent(QCloseEvent* event) {
    // Both steps must succeed. If storing the day fields or saving a list fails, the window stays
    // open with everything it holds.
    if (!FormCloseQuery() || !FormClose()) {
        event->ignore();
        return;
    }
    event->accept();
    // This ends the modal loop with Rejected, which is the result on which Cash::open logs
    // CashClosed.
    QDialog::done(QDialog::Rejected);
}

bool TForm6::FormCloseQuery() {
    return guarded(services_.dialogs, [&] {
        // Only the paid-out amount being edited is normalised here before the editors close.
        if (sgrid1_->isEditing() && paidOut_.col() == paidcol::Amount)
            NormalizeCell(paidOut_);
        sgrid1_->hideEditor();
        sgrid2_->hideEditor();
        RecountTotals();
        // Empty day fields are filled before they are shown and written, so the stored day has no
        // blank field.
        FillEmptyDayFields(f_);
        showDayFields();
        WriteCashDay(services_.locations, f_);
    });
}

bool TForm6::FormClose() {
    return guarded(services_.dialogs, [&] {
        // The paid-out list is saved only when in use. The debt notebook is always saved, which
        // also recreates spr6 if it has gone.
        if (paidOutInUse_)
            SavePaidOut(paidOutTable_, paidOut_);
        SaveDebts(services_.locations.baseDir(), debts_);
    });
}

// ---------------------------------------------------------------- figures

void TForm6::RecountTotals() {
    RecountCashTotals(paidOut_, debts_, f_);
    showFigures();
    sgrid2_->viewport()->update();
}

void TForm6::showFigures() {
    // The pairs bind each label to its text in f_, so every figure shows through this one loop.
    const std::pair<QLabel*, const QString*> labels[] = {
        {ui->Label4, &f_.takings},           {ui->Label5, &f_.paidOutTotal},   {ui->Label12, &f_.bottleCount},
        {ui->Label13, &f_.bottlePrice},      {ui->Label14, &f_.bottleSum},     {ui->Label15, &f_.salaryPercent},
        {ui->Label16, &f_.salarySum},        {ui->Label6, &f_.handOver},       {ui->Label35, &f_.polymerStart},
        {ui->Label36, &f_.packStart},        {ui->Label37, &f_.bottlesStart},  {ui->Label38, &f_.polymerEnd},
        {ui->Label39, &f_.packEnd},          {ui->Label32, &f_.polymerShould}, {ui->Label33, &f_.packShould},
        {ui->Label40, &f_.paidOutListTotal}, {ui->Label41, &f_.repayments},    {ui->Label42, &f_.newDebts},
    };
    for (const auto& [label, text] : labels)
        label->setText(*text);
}

void TForm6::showDayFields() {
    // While this flag is set, setText's textChanged still stores the text but skips the recount.
    // Only fields that differ are set, so unchanged ones fire nothing.
    showingDayFields_ = true;
    for (int i = 0; i < kDayFieldCount; ++i)
        if (dayEdit(i)->text() != *dayField(f_, i))
            dayEdit(i)->setText(*dayField(f_, i));
    showingDayFields_ = false;
}

void TForm6::dayFieldChanged(int index) {
    *dayField(f_, index) = dayEdit(index)->text();
    if (showingDayFields_ || dayEdit(index)->text().isEmpty())
        return;
    RecountAfterDayField(f_, index);
    showFigures();
}

bool TForm6::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && event->type() == QEvent::KeyPress) {
        // Digits pass; every other typed character is dropped. Backspace, Enter, Tab, the
        // arrows and the commands' keys are no typed characters; a pasted text that is not all
        // digits is refused by the field's validator.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (!text.isEmpty() && text.front().isPrint() && !text.front().isDigit())
            return true;
    } else if (edit && event->type() == QEvent::FocusOut && edit->text().isEmpty()) {
        // Setting "0" fires textChanged, so leaving an emptied field recounts the day with 0.
        edit->setText(QStringLiteral("0"));
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- tabs

void TForm6::PageControl1Change(int index) {
    guarded(services_.dialogs, [&] {
        // Add and Delete act only on the two list tabs.
        const bool list = index == PaidOutTab || index == DebtTab;
        NAdd->setEnabled(list);
        NDel->setEnabled(list);
        // On the cash tab the totals come first, then the filled day fields, then the bottle sum
        // and the hand-over, which depend on both.
        if (index == CashTab) {
            RecountTotals();
            FillEmptyDayFields(f_);
            showDayFields();
            RecountBottles(f_);
            RecountHandOver(f_);
            showFigures();
        } else if (index == PaidOutTab) {
            RecountTotals();
            sgrid1_->setFocus();
        } else if (index == DebtTab) {
            setDebtEditing(debts_.col());
            RecountTotals();
            sgrid2_->setFocus();
        }
    });
}

bool TForm6::startPaidOutList() {
    if (paidOutInUse_)
        return true;
    // A refusal leaves the list unused and its tab hidden.
    if (!services_.dialogs.confirm(
            QStringLiteral("Нет информации для просмотра (или корректировки).\rВвести новую информацию?")))
        return false;
    paidOutInUse_ = true;
    ui->PageControl1->setTabVisible(PaidOutTab, true);
    return true;
}

void TForm6::NOutClick() {
    guarded(services_.dialogs, [&] {
        if (startPaidOutList())
            ui->PageControl1->setCurrentIndex(PaidOutTab);
    });
}

void TForm6::NOutKeyClick() {
    guarded(services_.dialogs, [&] {
        // The result is not needed: after a refusal the paid-out tab stays hidden and the loop
        // below skips it.
        startPaidOutList();
        QTabWidget* tabs = ui->PageControl1;
        for (int step = 1; step < tabs->count(); ++step) {
            // For example, with three tabs and tab 2 current, step 1 gives (2 + 1) % 3 = 0. Hidden
            // tabs are passed over.
            const int next = (tabs->currentIndex() + step) % tabs->count();
            if (tabs->isTabVisible(next)) {
                tabs->setCurrentIndex(next);
                return;
            }
        }
    });
}

void TForm6::NHelpClick() { showHelp(helpctx::Cash, this); }

// ---------------------------------------------------------------- the cash report

TReadReportCash* TForm6::report() const { return reports_ ? &reports_->snapshot() : nullptr; }

// The input points into this window's members and stays valid only as long as the window lives.
CashReportInput TForm6::reportInput() const {
    CashReportInput in;
    in.figures = &f_;
    in.paidOut = &paidOut_;
    in.debts = &debts_;
    // Without a printing house the print parameters keep their defaults.
    if (print_)
        in.params = print_->params();
    in.baseName = services_.locations.baseName();
    return in;
}

void TForm6::NPrintClick() {
    if (!print_)
        return;
    guarded(services_.dialogs, [&] {
        normalizeEditedCells();
        // Unlike normalizeEditedCells, this normalises the paid-out amount cell even when no
        // editor is open.
        if (paidOut_.col() == paidcol::Amount)
            NormalizeCell(paidOut_);
        sgrid1_->hideEditor();
        sgrid2_->hideEditor();
        RecountTotals();
        const ReportKind kind = CashReportKind(debts_) == 1 ? ReportKind::Cash1 : ReportKind::Cash0;
        // The variant is set before SetReport, which leaves the flag as it is, so the snapshot
        // matches the kind that is previewed.
        reports_->snapshot().variant = kind == ReportKind::Cash1;
        SetReport(reports_->snapshot(), reportInput());
        print_->preview(kind);
    });
    // This runs outside guarded, after the preview, so the figures are recounted even when
    // printing failed.
    FormActivate(); // the cash window is the active window again
}

void TForm6::NHtmlClick() {
    if (!print_)
        return;
    guarded(services_.dialogs, [&] {
        // Cancelling the HTML parameters stops the save before any file is chosen.
        if (!print_->askParams(ParamsUse::Html))
            return;
        const auto chosen =
            places::askSaveFile(services_.dialogs, DocumentKind::Html, QStringLiteral("Сохранить в HTML"),
                                QStringLiteral("Отчеты в формате *.html (*.html)"));
        if (!chosen || chosen->isEmpty())
            return;
        QString path = *chosen;
        // ".html" is added only when the name has no suffix at all; "report.htm" stays as it is.
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".html");
        // The totals are recounted first, so the page shows the same figures as the window.
        RecountTotals();
        SaveAsHtml(path, reportInput());
        showStatusMessage(this, savedMessage(path));
    });
}

void TForm6::NAddClick() {
    guarded(services_.dialogs, [&] {
        // On the cash tab neither command does anything; both are also disabled there.
        if (ui->PageControl1->currentIndex() == PaidOutTab)
            addPaidOut();
        else if (ui->PageControl1->currentIndex() == DebtTab)
            addDebt();
    });
}

void TForm6::NDelClick() {
    guarded(services_.dialogs, [&] {
        if (ui->PageControl1->currentIndex() == PaidOutTab)
            deletePaidOut();
        else if (ui->PageControl1->currentIndex() == DebtTab)
            deleteDebt();
    });
}

void TForm6::normalizeEditedCells() {
    // Only the money columns are normalised: the paid-out amount, and the debt amount and receipt.
    if (sgrid1_->isEditing() && paidOut_.col() == paidcol::Amount)
        NormalizeCell(paidOut_);
    if (sgrid2_->isEditing() && (debts_.col() == debtcol::Amount || debts_.col() == debtcol::Today))
        NormalizeCell(debts_);
}

// ---------------------------------------------------------------- paid-out list

bool TForm6::SGrid1SelectCell(int, int) {
    return guarded(services_.dialogs, [&] {
        if (sgrid1_->isEditing() && paidOut_.col() == paidcol::Amount)
            NormalizeCell(paidOut_);
        // paidOut_.row() is still the row being left, so its blank amount becomes "0,00" before
        // the totals are recounted.
        if (paidOut_.cell(paidcol::Amount, paidOut_.row()).isEmpty())
            paidOut_.setCell(paidcol::Amount, paidOut_.row(), kZero);
        // This returns guarded's result, which decides whether the cursor moves.
        RecountTotals();
    });
}

bool TForm6::SGrid1KeyPress(QChar& ch) {
    // Enter normalises the amount being edited and recounts. Other characters pass without extra
    // work.
    if (ch == u'\r') {
        guarded(services_.dialogs, [&] {
            if (sgrid1_->isEditing() && paidOut_.col() == paidcol::Amount)
                NormalizeCell(paidOut_);
            RecountTotals();
        });
    }
    return true;
}

void TForm6::SGrid1DrawCell(QPainter& p, int col, int row, const QRect& rect) {
    const bool current = col == paidOut_.col() && row == paidOut_.row();
    // The current cell is painted dark blue with white text; every other data cell uses the
    // palette base with black text.
    p.fillRect(rect, current ? QColor(Qt::darkBlue) : palette().color(QPalette::Base));
    p.setPen(current ? QColor(Qt::white) : QColor(Qt::black));
    const QString text = paidOut_.cell(col, row);
    if (col == paidcol::Amount)
        p.drawText(rect.adjusted(0, 2, -2, 0), Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, text);
    else
        p.drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

void TForm6::addPaidOut() {
    // The edited amount is settled and counted before the editor closes and a new row appears.
    if (paidOut_.col() == paidcol::Amount) {
        NormalizeCell(paidOut_);
        RecountTotals();
    }
    sgrid1_->hideEditor();
    // The new row is appended at the end, and the cursor lands on its amount.
    const int row = paidOut_.rowCount();
    paidOut_.insertRow(row);
    SetEmptyPaidOutRow(paidOut_, row);
    paidOut_.setCurrent(paidcol::Amount, row);
    sgrid1_->setFocus();
}

void TForm6::deletePaidOut() {
    if (paidOut_.col() == paidcol::Amount)
        NormalizeCell(paidOut_);
    sgrid1_->hideEditor();
    // With more than one data row the current row is deleted. The last remaining row is blanked
    // instead, so the list always keeps one data row.
    if (paidOut_.rowCount() > 2) {
        if (!services_.dialogs.confirm(QStringLiteral("Вы действительно хотите удалить запись?")))
            return;
        paidOut_.deleteRow(paidOut_.row());
    } else {
        if (!services_.dialogs.confirm(QStringLiteral("Вы действительно хотите удалить товар?")))
            return;
        SetEmptyPaidOutRow(paidOut_, 1);
    }
    RecountTotals();
    sgrid1_->setFocus();
}

// ---------------------------------------------------------------- debt notebook

void TForm6::setDebtEditing(int col) { sgrid2_->setEditingEnabled(col == debtcol::Today || col == debtcol::Note); }

bool TForm6::SGrid2SelectCell(int col, int row) {
    // The hidden columns can still be reached by Tab or the arrows; here the move is refused and
    // redirected.
    if (col == debtcol::Earlier || col == debtcol::Flag) {
        // The hidden cells are never current: the cursor goes to the date of that row instead.
        sgrid2_->moveTo(debtcol::Date, row);
        return false;
    }
    return guarded(services_.dialogs, [&] {
        if (sgrid2_->isEditing() && (debts_.col() == debtcol::Amount || debts_.col() == debtcol::Today))
            NormalizeCell(debts_);
        // A blank amount left behind becomes "0,00"; debts_.row() is still the row being left.
        if (debts_.col() == debtcol::Amount && debts_.cell(debtcol::Amount, debts_.row()).isEmpty())
            debts_.setCell(debtcol::Amount, debts_.row(), kZero);
        RecountTotals();
        const int from = debts_.row();
        // The message concerns the row being left and appears only on a move one row up or down.
        // For example, leaving row 3 with remainder "0,00" for row 4 shows the paid-off message.
        if (row == from - 1 || row == from + 1) {
            if (const auto message = DebtRowMessage(debts_.cell(debtcol::Remainder, from)))
                services_.dialogs.showMessage(*message);
        }
        sgrid2_->viewport()->update();
        // Only the receipt and note columns can be edited; an amount is set through the add
        // dialog.
        setDebtEditing(col);
    });
}

bool TForm6::SGrid2KeyPress(QChar& ch) {
    if (ch == u'\r') {
        guarded(services_.dialogs, [&] {
            if (sgrid2_->isEditing() && (debts_.col() == debtcol::Amount || debts_.col() == debtcol::Today))
                NormalizeCell(debts_);
            RecountTotals();
        });
    }
    return true;
}

void TForm6::SGrid2DrawCell(QPainter& p, int col, int row, const QRect& rect) {
    const bool currentRow = row == debts_.row();
    const bool currentCell = currentRow && col == debts_.col();
    // The current cell's colours take precedence over the current row's; both come from
    // readColors.
    QColor back = palette().color(QPalette::Base);
    QColor text = Qt::black;
    if (currentCell) {
        back = cellBack_;
        text = cellText_;
    } else if (currentRow) {
        back = rowBack_;
        text = rowText_;
    }
    p.fillRect(rect, back);
    p.setPen(text);
    const QString cell = debts_.cell(col, row);
    // Columns 0..3 hold money and are right-aligned; the note and date are left-aligned.
    if (col <= debtcol::Today)
        p.drawText(rect.adjusted(0, 1, -2, 0), Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, cell);
    else
        p.drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, cell);
}

void TForm6::addDebt() {
    if (debts_.col() == debtcol::Amount || debts_.col() == debtcol::Today) {
        NormalizeCell(debts_);
        RecountTotals();
    }
    sgrid2_->hideEditor();
    // The add dialog is created once, parented to this window, and reused, so it keeps its state
    // between uses.
    if (!form11_)
        form11_ = new TForm11(services_.dialogs, this);
    const int result = form11_->exec();
    // This runs whatever the dialog's result, so the cash window is recounted either way.
    FormActivate(); // the cash window is the active window again
    if (result != QDialog::Accepted)
        return;
    int row = debts_.row();
    // A current row whose amount is exactly "0,00", such as the blank starting row, takes the new
    // debt. Any other amount gets a new row at the end.
    if (debts_.cell(debtcol::Amount, row) != kZero) {
        row = debts_.rowCount();
        debts_.insertRow(row);
        // The cursor moves to the new row before it is filled, keeping its column for now.
        debts_.setCurrent(debts_.col(), row);
    }
    SetNewDebtRow(debts_, row, form11_->amount(), form11_->date());
    RecountTotals();
    sgrid2_->setFocus();
    // The cursor ends on the new debt's amount, where editing stays disabled.
    debts_.setCurrent(debtcol::Amount, row);
    setDebtEditing(debtcol::Amount);
}

void TForm6::deleteDebt() {
    if (debts_.col() == debtcol::Amount || debts_.col() == debtcol::Today)
        NormalizeCell(debts_);
    sgrid2_->hideEditor();
    // This mirrors deletePaidOut: the last remaining data row is blanked, never deleted.
    if (debts_.rowCount() > 2) {
        if (!services_.dialogs.confirm(QStringLiteral("Вы действительно хотите удалить долг?")))
            return;
        // The last row gone, the cursor stays on the new last row.
        debts_.deleteRow(debts_.row());
    } else {
        if (!services_.dialogs.confirm(QStringLiteral("Вы действительно хотите удалить товар?")))
            return;
        SetEmptyDebtRow(debts_, 1);
    }
    RecountTotals();
    sgrid2_->setFocus();
}

// ================================================================ Cash

Cash::Cash(Services& services, const EventOptions& options, SheetLink sheet, DbfTable& paidOut,
           std::function<QString()> takings, QWidget* mainWindow, PrintHouse* print)
    : services_(services), options_(options), sheet_(std::move(sheet)), paidOut_(paidOut), takings_(std::move(takings)),
      mainWindow_(mainWindow), print_(print) {}

Cash::~Cash() {
    // A window with a parent is left to be deleted with the main window; only a parentless one is
    // deleted here.
    if (window_ && !window_->parent())
        delete window_.data();
}

TForm6* Cash::window() {
    // The window is created on first use, parented to the main window, and then kept for every
    // later call.
    if (!window_)
        window_ = new TForm6(services_, sheet_, paidOut_, takings_, mainWindow_.data(), print_);
    return window_.data();
}

void Cash::open() {
    guarded(services_.dialogs, [&] {
        LogEvent(services_, options_, events::CashOpened);
        // The window runs modally. closeEvent ends it with Rejected, which is when CashClosed is
        // logged.
        if (window()->exec() == QDialog::Rejected)
            LogEvent(services_, options_, events::CashClosed);
    });
}

bool Cash::newDay(const QString& openingTotal, std::function<void(const QString& total)> showPreviousDayTotal) {
    bool rolled = false;
    guarded(services_.dialogs, [&] {
        NewDayContext day;
        day.sheet = sheet_;
        day.openingTotal = openingTotal;
        day.showPreviousDayTotal = std::move(showPreviousDayTotal);
        day.paidOut = &paidOut_;
        day.archive = archive_;
        // The end-of-day counts come from the window, which is created if needed. The debt grid is
        // passed only when a window already exists, and is null otherwise.
        day.rollCash = [&] {
            RollCashDay(
                services_.locations, openingTotal, [this] { return window()->endOfDayCounts(); },
                [this]() -> StringGrid* { return window_ ? &window_->debtGrid() : nullptr; });
        };
        try {
            rolled = NewDay(services_, options_, day);
        } catch (...) {
            // The files went back to the closing day; the hidden window may hold the rolled debt
            // notebook, and would save it when closed: it goes, and opens anew from the files.
            if (window_ && !window_->isVisible())
                delete window_.data();
            // The error is rethrown after the cleanup so that guarded still receives it.
            throw;
        }
    });
    return rolled;
}

} // namespace torgal
