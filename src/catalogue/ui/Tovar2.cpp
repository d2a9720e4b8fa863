/*
 * TForm2 lists the catalogue's products by name in a fixed-size window and hands the chosen one to
 * the stock sheet. The constructor builds a three-column grid shown by a read-only GridView that
 * can only select names. Each showing reads the colour scheme, refills the list from the editor's
 * working copy through FillList and pauses the sheet's autosave. done() undoes that pause and
 * records the current code, and every button and menu command ends in done().
 */
#include "catalogue/ui/Tovar2.h"

#include "catalogue/barcodes.h"

#include "catalogue/catalogue_table.h"
#include "catalogue/ui/SprEdit.h"
#include "catalogue/ui/Unit5.h"
#include "data/guarded.h"
#include "data/settings.h"
#include "platform/colors.h"
#include "platform/grid_view.h"
#include "platform/help.h"
#include "platform/text_width.h"
#include "sheet/ui/Find.h"

#include "ui_Tovar2.h"

#include <QCollator>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <numeric>
#include <vector>

namespace torgal {

namespace {

// Text colour of products already in the stock sheet, except in the current cell.
const QColor kNavy(0, 0, 128);

} // namespace

TForm2::TForm2(Services& services, SheetLink sheet, TfmSprEdit& editor, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm2>()), services_(services), sheet_(std::move(sheet)),
      editor_(editor), grid_(3, 2, 0, 1) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Список товаров: ") + services_.locations.baseName());
    // The window is small: its texts use the old toolkit's default face and size.
    QFont small(QStringLiteral("MS Sans Serif"));
    small.setPixelSize(11);
    setFont(small);

    grid_.setDefaultRowHeight(15);
    // Only the name column gets a real width; the code and flag columns get -1 and stay hidden.
    grid_.setColWidth(ColCode, -1);
    grid_.setColWidth(ColName, 220);
    grid_.setColWidth(ColInSheet, -1);
    view_ = std::make_unique<GridView>(&grid_, this);
    view_->setObjectName(QStringLiteral("StrGrid1"));
    view_->setEditingEnabled(false);
    view_->setTabNavigation(false);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ui->MainLayout->insertWidget(0, view_.get(), 1);
    // The old size, or wider when the title (with the base's name) needs it; the list widens too.
    const int width = std::max(244, titleBarWidth(windowTitle()));
    grid_.setColWidth(ColName, 220 + width - 244);
    setFixedSize(width, 333);

    // Only the name column of data rows can be selected, so the current column is always ColName.
    view_->selectCell = [](int col, int row) { return col == ColName && row >= 1; };
    view_->keyPress = [this](QChar& ch) {
        // Enter chooses the product; other keys return true and go on to the grid.
        if (ch == u'\r') {
            btElectClick();
            return false;
        }
        return true;
    };
    view_->drawCell = [this](QPainter& p, int col, int row, const QRect& rect, GridView::CellState) {
        StrGrid1DrawCell(p, col, row, rect);
    };

    // The hidden menu.
    for (QAction* a : {ui->NEdit, ui->NFind, ui->NExit, ui->NHelp}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(ui->NEdit, &QAction::triggered, this, &TForm2::btEditClick);
    connect(ui->NFind, &QAction::triggered, this, &TForm2::btFindClick);
    connect(ui->NExit, &QAction::triggered, this, &TForm2::btExitClick);
    connect(ui->NHelp, &QAction::triggered, this, [this] { showHelp(helpctx::Catalogue, this); });
    connect(ui->btElect, &QPushButton::clicked, this, &TForm2::btElectClick);
    connect(ui->btEdit, &QPushButton::clicked, this, &TForm2::btEditClick);
    connect(ui->btFind, &QPushButton::clicked, this, &TForm2::btFindClick);
    connect(ui->btExit, &QPushButton::clicked, this, &TForm2::btExitClick);
}

TForm2::~TForm2() = default;

void TForm2::FillList() {
    BusyScope busy(this);
    const StringGrid& catalogue = editor_.workingCopy();
    const int n = catalogue.rowCount();

    // Names sorted by their collation keys, computed once per name.
    QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
    collator.setCaseSensitivity(Qt::CaseSensitive);
    std::vector<QCollatorSortKey> keys;
    // The max guards against a grid with no rows, where n - 1 would be negative.
    keys.reserve(size_t(std::max(0, n - 1)));
    for (int r = 1; r < n; ++r)
        keys.push_back(collator.sortKey(catalogue.cell(catcol::Name, r)));
    std::vector<int> order(keys.size());
    // Order holds catalogue row numbers from 1, and keys is indexed by row - 1. For names "Б",
    // "А", "Б" in rows 1 to 3, order becomes 2, 1, 3; the stable sort keeps equal names in
    // catalogue order.
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return keys[size_t(a - 1)].compare(keys[size_t(b - 1)]) < 0; });

    // Without a sheet grid no product is flagged.
    const QSet<QString> inSheet = sheet_.grid ? catalogue::sheetCodes(*sheet_.grid) : QSet<QString>();
    const QString flag = QStringLiteral("1");
    const QString& last = editor_.lastProductCode();
    int current = -1;

    grid_.beginUpdate();
    // Row 0 copies the catalogue's headings and rows 1 to n - 1 take the products in sorted order.
    grid_.setRowCount(n);
    grid_.setFixedRows(1);
    grid_.setCell(ColCode, 0, catalogue.cell(catcol::Code, 0));
    grid_.setCell(ColName, 0, catalogue.cell(catcol::Name, 0));
    grid_.setCell(ColInSheet, 0, QString());
    for (int i = 0; i < int(order.size()); ++i) {
        const int from = order[size_t(i)];
        const int row = i + 1;
        const QString code = catalogue.cell(catcol::Code, from);
        grid_.setRowTexts(row, {code, catalogue.cell(catcol::Name, from), inSheet.contains(code) ? flag : QString()});
        // Only the first matching row counts when codes repeat; an empty last code never matches.
        if (current < 0 && !last.isEmpty() && code == last)
            current = row;
    }
    if (current > 0)
        grid_.setCurrent(ColName, current);
    grid_.endUpdate();
}

void TForm2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Colours and the list are read again at every showing, so scheme changes and catalogue edits
    // made while the window was hidden appear.
    guarded(services_.dialogs, [&] {
        const IniFile ini = settings::fileFor(services_.locations, settings::service::Color3);
        rowBack_ = toQColor(settings::read(ini, settings::service::Color3));
        rowFont_ = toQColor(settings::read(ini, settings::service::Color8));
        cellBack_ = toQColor(settings::read(ini, settings::service::Color5));
        cellFont_ = toQColor(settings::read(ini, settings::service::Color51));
        FillList();
        // Activation.
        view_->setFocus();
        if (productCount() > 0)
            grid_.setCurrent(ColName, grid_.row());
        // Autosave stays off while the chooser is open; done() turns it back on.
        if (sheet_.setAutosaveEnabled)
            sheet_.setAutosaveEnabled(false);
    });
}

void TForm2::done(int result) {
    // With an empty list the stored last code is left as it was.
    if (productCount() > 0)
        editor_.setLastProductCode(grid_.cell(ColCode, grid_.row()));
    if (sheet_.setAutosaveEnabled)
        sheet_.setAutosaveEnabled(true);
    QDialog::done(result);
}

// Choosing ends with Rejected because Accepted is kept for "Р&едакт..."; with no products or no
// sheet it only closes.
void TForm2::btElectClick() {
    if (productCount() > 0 && sheet_.grid) {
        StringGrid& sheet = *sheet_.grid;
        const int row = sheet.row();
        sheet.setCell(sheetcol::Name, row, grid_.cell(ColName, grid_.row()));
        sheet.setCell(sheetcol::Code, row, grid_.cell(ColCode, grid_.row()));
        if (sheet_.setModified)
            sheet_.setModified();
    }
    done(QDialog::Rejected);
}

void TForm2::btEditClick() { done(QDialog::Accepted); }

void TForm2::btFindClick() {
    // A barcode finds its product too: through the catalogue's row, by the code.
    const auto byBarcode = [this](const QString& text) {
        const StringGrid& catalogue = editor_.workingCopy();
        const int product = barcodes::findRow(catalogue, text);
        if (product < 1)
            return -1;
        const QString code = catalogue.cell(catcol::Code, product);
        for (int r = 1; r < grid_.rowCount(); ++r)
            if (grid_.cell(ColCode, r) == code)
                return r;
        return -1;
    };
    guarded(services_.dialogs,
            [&] { FindInGrid(services_.dialogs, *view_, ColName, grid_.cell(ColName, grid_.row()), byBarcode); });
}

void TForm2::btExitClick() { done(QDialog::Rejected); }

void TForm2::StrGrid1DrawCell(QPainter& p, int col, int row, const QRect& rect) {
    // Row 0 is the heading, painted by the view's default painter as a fixed cell.
    if (row == 0) {
        GridView::CellState heading;
        heading.fixed = true;
        view_->paintDefaultCell(p, col, row, rect, heading);
        return;
    }
    const bool flagged = grid_.cell(ColInSheet, row) == QLatin1String("1");
    QColor back = Qt::white;
    QColor fore = flagged ? kNavy : QColor(Qt::black);
    int inset = 1;
    // The current row takes the scheme's row colours and a wider inset. The current cell uses the
    // cell colours even for a flagged product.
    if (row == grid_.row()) {
        back = rowBack_;
        fore = flagged ? kNavy : rowFont_;
        inset = 2;
        if (col == grid_.col()) {
            back = cellBack_;
            fore = cellFont_;
        }
    }
    p.fillRect(rect, back);
    QFont f = view_->font();
    // Bold marks products already in the sheet, in every row.
    f.setBold(flagged);
    p.setFont(f);
    p.setPen(fore);
    p.drawText(rect.adjusted(inset, inset, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               grid_.cell(col, row));
}

} // namespace torgal
