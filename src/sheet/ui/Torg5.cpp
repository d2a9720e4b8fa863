#include "sheet/ui/Torg5.h"

#include "app/info_base.h"
#include "app/ui/About.h"
#include "data/errors.h"
#include "data/formats.h"
#include "data/guarded.h"
#include "data/progress.h"
#include "data/settings.h"
#include "platform/grid_view.h"
#include "platform/help.h"
#include "platform/tray_icon.h"
#include "sheet/sheet_table.h"

#include "ui_Torg5.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace torgal {

using namespace sheet;

namespace {

// Heading of the sheet grid until the cell painting of the sheet takes over: the name and price
// titles, and for each column pair its group title over "кол-во" / "сумма".
struct HeadingText {
    const char* title; // the column's own title, or the group title of a pair
    const char* lower; // "кол-во" / "сумма" under a group title; nullptr for a single column
    int pairOffset;    // 0 for a single column or the left cell of a pair, 1 for the right cell
};

const HeadingText kHeading[kColumnCount] = {
    {"Наименование", nullptr, 0},  {"На начало дня", "кол-во", 0}, {"На начало дня", "сумма", 1},
    {"Цена", nullptr, 0},          {"Приход", "кол-во", 0},        {"Приход", "сумма", 1},
    {"Расход", "кол-во", 0},       {"Расход", "сумма", 1},         {"Реализация", "кол-во", 0},
    {"Реализация", "сумма", 1},    {"Остаток", "кол-во", 0},       {"Остаток", "сумма", 1},
    {"", nullptr, 0},              {"", nullptr, 0},               {"", nullptr, 0},
};

// Sum columns behind the five totals, in the order opening, incoming, sold, remainder, outgoing.
constexpr int kTotalColumns[5] = {ColOpeningSum, ColIncomingSum, ColSoldSum, ColRemainderSum, ColOutgoingSum};

// Columns that get "0" when empty before the sheet is saved on closing.
constexpr int kFilledOnClose[5] = {ColOpeningQty, ColPrice, ColIncomingQty, ColRemainderQty, ColOutgoingQty};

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

TForm1::TForm1(Services& services, BaseTables& tables, Progress& gauge, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TForm1>()), services_(services), tables_(tables),
      grid_(kColumnCount, 2, 1, 1) {
    FormCreate(gauge);
}

TForm1::~TForm1() {
    grid_.removeObserver(watch_.get());
    delete view_; // before the grid it shows
}

void TForm1::FormCreate(Progress& gauge) {
    ui->setupUi(this);
    setWindowTitle(mainCaption(services_.locations));
    setWindowIcon(applicationIcon());
    setMinimumSize(660, 460);
    setWindowState(windowState() | Qt::WindowMaximized);

    createGrid();
    LoadSheet(tables_.sheet, tables_.catalogue, grid_, gauge);
    grid_.setRowHeight(0, 35);

    const QFont bold = totalsFont();
    for (QLabel* label : {ui->LabelOpening, ui->LabelIncoming, ui->LabelSold, ui->LabelRemainder,
                          ui->LabelOutgoing, ui->LabelPrevDay, ui->CaptionTotal, ui->CaptionOpening,
                          ui->CaptionIncoming, ui->CaptionSold, ui->CaptionRemainder, ui->CaptionOutgoing,
                          ui->CaptionPrevDay})
        label->setFont(bold);
    try {
        showSheetTotals();
    } catch (const ConversionError&) {
        // a table field that holds no number shows up on the first edit of its row
    }
    readPreviousDayTotal();

    createMenuMap();
    connect(ui->NExit, &QAction::triggered, this, &TForm1::NExitClick);
    connect(ui->N27, &QAction::triggered, this, &TForm1::N27Click);
    connect(ui->N28, &QAction::triggered, this, &TForm1::N28Click);
    showAbout = [](QWidget* mainWindow) { TfmAbout::showAbout(mainWindow); };

    watch_ = std::make_unique<GridWatch>(this);
    grid_.addObserver(watch_.get());
    refreshStatusLine();
    view_->setFocus();

    tray_ = new TrayIcon(this, [this] { close(); }, this);
}

void TForm1::createGrid() {
    view_ = new GridView(&grid_, ui->centralwidget);
    view_->setObjectName(QStringLiteral("StringGrid1"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(13);
    view_->setFont(font);
    grid_.setDefaultRowHeight(18);
    view_->setTabNavigation(true);
    // Cells are edited once the sheet's recount is part of the window; until then the sheet is
    // shown, saved on closing and not typed into.
    view_->setEditingEnabled(false);
    ui->MainLayout->insertWidget(0, view_, 1);

    // A press on a product's name makes its row current (the name column itself is fixed).
    view_->mouseDown = [this](int col, int row, Qt::MouseButton button) {
        if (button == Qt::LeftButton && col == ColName && row >= grid_.fixedRows())
            view_->moveTo(grid_.col(), row);
    };

    view_->drawCell = [this](QPainter& p, int col, int row, const QRect& rect, GridView::CellState state) {
        if (row == 0) {
            drawHeadingCell(p, col, rect);
            return;
        }
        if (state.fixed) {
            view_->paintDefaultCell(p, col, row, rect, state);
            return;
        }
        // Numbers right-aligned, 2 pixels in from the right edge.
        const QPalette& pal = palette();
        p.fillRect(rect, state.selected ? pal.highlight() : pal.base());
        p.setPen(pal.color(state.selected ? QPalette::HighlightedText : QPalette::Text));
        p.drawText(rect.adjusted(2, 1, -2, 0), Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
                   grid_.cell(col, row));
        if (state.focused) {
            QStyleOptionFocusRect option;
            option.initFrom(view_);
            option.rect = rect;
            option.backgroundColor = pal.color(state.selected ? QPalette::Highlight : QPalette::Base);
            view_->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, view_);
        }
    };
}

void TForm1::drawHeadingCell(QPainter& p, int col, const QRect& rect) const {
    const QPalette& pal = palette();
    const HeadingText& h = kHeading[col];
    const int middle = rect.top() + rect.height() / 2;
    const bool pairLeft = h.lower && h.pairOffset == 0;
    p.fillRect(rect, pal.button());
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(rect.topLeft(), rect.topRight());
    if (!h.lower || pairLeft)
        p.drawLine(rect.topLeft(), rect.bottomLeft());
    else
        p.drawLine(QPoint(rect.left(), middle), rect.bottomLeft());
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(rect.bottomLeft(), rect.bottomRight());
    // The two cells of a pair share one raised field in the upper half.
    p.drawLine(QPoint(rect.right(), pairLeft ? middle : rect.top()), rect.bottomRight());
    if (h.lower)
        p.drawLine(QPoint(rect.left(), middle), QPoint(rect.right(), middle));
    if (pairLeft) { // over the grid line between the two cells
        p.fillRect(QRect(rect.right() + 1, rect.top() + 1, 1, middle - rect.top() - 1), pal.button());
        p.setPen(pal.color(QPalette::Light));
        p.drawPoint(rect.right() + 1, rect.top());
    }

    QFont f = view_->font();
    f.setPointSize(8);
    f.setBold(true);
    p.setFont(f);
    p.setPen(pal.color(QPalette::ButtonText));
    const QString title = QString::fromUtf8(h.title);
    if (!h.lower) {
        p.drawText(rect, Qt::AlignCenter, title);
        return;
    }
    // The group title is centred over the pair: each cell draws its part of it.
    const int first = pairLeft ? col : col - 1;
    const int left = pairLeft ? rect.left() : rect.left() - grid_.colWidth(first) - 1;
    const int width = grid_.colWidth(first) + 1 + grid_.colWidth(first + 1);
    p.save();
    p.setClipRect(pairLeft ? rect.adjusted(0, 0, 1, 0) : rect); // the left cell also covers the line between

    p.drawText(QRect(left, rect.top(), width, middle - rect.top()), Qt::AlignCenter, title);
    p.restore();
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(rect.left(), middle, rect.width(), rect.bottom() - middle), Qt::AlignCenter,
               QString::fromUtf8(h.lower));
}

void TForm1::createMenuMap() {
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

QAction* TForm1::menuAction(const QString& text) const { return menuActions_.value(text); }

void TForm1::showSheetTotals() {
    long double sums[5] = {};
    const int n = grid_.rowCount();
    for (int row = 1; row < n; ++row)
        for (int i = 0; i < 5; ++i)
            sums[i] += fmt::toNumber(grid_.cell(kTotalColumns[i], row));
    totals_ = {fmt::money(sums[0]), fmt::money(sums[1]), fmt::money(sums[2]), fmt::money(sums[3]),
               fmt::money(sums[4])};
    ui->LabelOpening->setText(totals_.opening);
    ui->LabelIncoming->setText(totals_.incoming);
    ui->LabelSold->setText(totals_.sold);
    ui->LabelRemainder->setText(totals_.remainder);
    ui->LabelOutgoing->setText(totals_.outgoing);
}

void TForm1::readPreviousDayTotal() {
    const IniFile ini = settings::fileFor(services_.locations, settings::cash::SumLast);
    long double value = settings::cash::SumLast.def;
    if (ini.exists())
        value = settings::read(ini, settings::cash::SumLast);
    previousDay_ = fmt::money(value);
    ui->LabelPrevDay->setText(previousDay_);
}

void TForm1::refreshStatusLine() {
    ui->LabelCurrentRow->setText(QStringLiteral("Текущая строка:  ") + QString::number(grid_.row()));
    ui->LabelRowCount->setText(QStringLiteral("Всего строк:  ") + QString::number(grid_.rowCount() - 1));
}

void TForm1::NExitClick() {
    guarded(services_.dialogs, [&] {
        if (grid_.cell(grid_.col(), grid_.row()).isEmpty())
            grid_.setCell(grid_.col(), grid_.row(), QStringLiteral("0"));
        if (view_->isEditing()) {
            // The first Esc only leaves editing.
            view_->hideEditor();
            try {
                showSheetTotals();
            } catch (const ConversionError&) {
            }
            return;
        }
        close();
    });
}

void TForm1::N27Click() { showHelp(0, this); }

void TForm1::N28Click() {
    if (showAbout)
        showAbout(this);
}

bool TForm1::FormCloseQuery() {
    const int n = grid_.rowCount();
    for (int row = 1; row < n; ++row)
        for (int col : kFilledOnClose)
            if (grid_.cell(col, row).isEmpty())
                grid_.setCell(col, row, QStringLiteral("0"));
    return services_.dialogs.confirm(QStringLiteral("Вы действительно хотите выйти?"));
}

bool TForm1::FormClose() {
    // A failed save is shown and keeps the window open: closing anyway would lose the day.
    return guarded(services_.dialogs, [&] { SaveSheet(tables_.sheet, grid_); });
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery() || !FormClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace torgal
