/*
 * TfmImport lets the seller open an import source and map its fields to the catalogue's import
 * fields, one combo box per field. The grid previews that mapping, and the import writes into the
 * working copy. ImportPreviewModel reads the rows through a non-owning pointer to the dialog's
 * source_. For that reason openSource detaches the model before replacing source_, and the
 * destructor takes the model off the grid. The name combo gates the rest: the other combos and the
 * Import button stay disabled until namesNameField accepts the mapping. Button2Click imports,
 * empties the sheet when replacing, calls the store callback, then reports and accepts.
 */
#include "catalogue/ui/import.h"

#include "data/errors.h"
#include "data/guarded.h"
#include "platform/file_places.h"
#include "platform/help.h"

#include "ui_import.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace torgal {

using namespace catalogue;

namespace {

// Column headings, indexed by import field in the same order as combos_ and the model's columns.
constexpr std::array<const char16_t*, kImportFieldCount> kTitles = {
    u"Наименование",        u"Цена",    u"Един. измерен.", u"Емкость", u"Производитель", u"Наимен1 для ценника",
    u"Наимен2 для ценника", u"Штрихкод"};
// Default preview widths in pixels, in the same field order as kTitles.
constexpr std::array<int, kImportFieldCount> kWidths = {180, 64, 90, 90, 100, 100, 100, 100};

// Sets a preview column's width, never narrower than its heading needs in the header's font.
void setPreviewWidth(QTableView* view, int column, int width) {
    const QHeaderView* header = view->horizontalHeader();
    const QString title = view->model()->headerData(column, Qt::Horizontal).toString();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // E.g. a heading 80 px wide with a margin of 3 needs 80 + 12 = 92, so a default of 64 is
    // widened to 92 while 180 stays 180.
    view->setColumnWidth(column, std::max(width, header->fontMetrics().horizontalAdvance(title) + 4 * margin));
}

} // namespace

// The source table as the grid shows it: one column per mapping field, each showing the source
// field chosen there (empty while none is).
class ImportPreviewModel final : public QAbstractTableModel {
public:
    void setSource(const ImportSource* source) {
        beginResetModel();
        source_ = source;
        // A new source forgets every column choice, so its preview starts empty.
        fields_.fill(-1);
        endResetModel();
    }
    void setField(int column, int field) {
        fields_[size_t(column)] = field;
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
    }
    int field(int column) const { return fields_[size_t(column)]; }

    int rowCount(const QModelIndex& parent = {}) const override {
        // A flat table: child indexes have no rows, and without a source there are none either.
        return parent.isValid() || !source_ ? 0 : source_->recordCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kImportFieldCount; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !source_)
            return {};
        // -1 marks a column whose field has not been chosen; it shows empty.
        const int f = fields_[size_t(index.column())];
        if (f < 0)
            return {};
        try {
            return source_->text(index.row(), f);
        } catch (const Error&) {
            return {}; // a value that cannot be read shows empty; the import reports it
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Horizontal)
            return QString::fromUtf16(kTitles[size_t(section)]);
        return {};
    }

private:
    const ImportSource* source_ = nullptr;
    // Starts with every column unmapped, before any source is set.
    std::array<int, kImportFieldCount> fields_ = [] {
        std::array<int, kImportFieldCount> none{};
        none.fill(-1);
        return none;
    }();
};

TfmImport::TfmImport(Services& services, SheetLink sheet, std::function<StringGrid*()> workingCopy, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfmImport>()), services_(services), sheet_(std::move(sheet)),
      workingCopy_(std::move(workingCopy)), model_(std::make_unique<ImportPreviewModel>()) {
    ui->setupUi(this);
    installHelpKey(this, helpctx::Import);
    // Fixed-size, title-and-close-only dialog; resize sets that fixed size.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(544, 368);
    combos_ = {ui->ComboBox1, ui->ComboBox2, ui->ComboBox3, ui->ComboBox4,
               ui->ComboBox5, ui->ComboBox6, ui->ComboBox7, ui->ComboBox8};

    ui->DBGrid1->setModel(model_.get());
    ui->DBGrid1->verticalHeader()->hide();
    ui->DBGrid1->verticalHeader()->setDefaultSectionSize(18);
    for (int c = 0; c < kImportFieldCount; ++c)
        setPreviewWidth(ui->DBGrid1, c, kWidths[size_t(c)]);

    // Creation: no path, append mode, only the name field open.
    ui->Label9->clear();
    ui->RadioButton1->setChecked(true);
    clearMapping();

    // Only the name combo runs ComboBox1Change, which also enables or disables the others; the
    // other combos only update their own preview column.
    connect(ui->ComboBox1, &QComboBox::currentTextChanged, this, [this] { ComboBox1Change(); });
    for (int m = 1; m < kImportFieldCount; ++m)
        connect(combos_[size_t(m)], &QComboBox::currentTextChanged, this, [this, m] { mappingChanged(m); });
    connect(ui->Button1, &QPushButton::clicked, this, &TfmImport::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TfmImport::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->Button4, &QPushButton::clicked, this, [this] { showHelp(helpctx::Import, this); });
}

// model_ is destroyed before ui and before the grid, which is a child widget, so the view is
// unhooked first and never holds a dangling model.
TfmImport::~TfmImport() { ui->DBGrid1->setModel(nullptr); }

// n is 1-based; at() throws std::out_of_range for n outside the array.
QComboBox* TfmImport::comboBox(int n) const { return combos_.at(size_t(n - 1)); }
QPushButton* TfmImport::importButton() const { return ui->Button2; }
QTableView* TfmImport::DBGrid1() const { return ui->DBGrid1; }

// Texts are trimmed, so spaces typed around a name in an editable combo do not count.
ImportMapping TfmImport::mapping() const {
    ImportMapping m;
    for (int i = 0; i < kImportFieldCount; ++i)
        m[size_t(i)] = combos_[size_t(i)]->currentText().trimmed();
    return m;
}

void TfmImport::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Sheet autosave is off while the dialog is visible and back on when it hides; both steps are
    // skipped when the sheet link offers no setter.
    if (sheet_.setAutosaveEnabled)
        sheet_.setAutosaveEnabled(false);
}

void TfmImport::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (sheet_.setAutosaveEnabled)
        sheet_.setAutosaveEnabled(true);
}

void TfmImport::clearMapping() {
    for (QComboBox* c : combos_) {
        // Blocked signals keep clearing from firing mappingChanged or ComboBox1Change.
        const QSignalBlocker quiet(c);
        c->clear();
        c->setEditText(QString());
    }
    // Starts at 1: the name combo stays enabled so a field can be picked.
    for (int m = 1; m < kImportFieldCount; ++m)
        combos_[size_t(m)]->setEnabled(false);
    ui->Button2->setEnabled(false);
}

void TfmImport::Button1Click() {
    guarded(services_.dialogs, [&] {
        const std::optional<QString> path =
            places::askOpenFile(services_.dialogs, DocumentKind::Import, QStringLiteral("Базы для импорта"),
                                QStringLiteral("Базы данных (*.db *.dbf *.csv)"));
        // A cancelled dialog, or a path that no longer exists, leaves the current source as it is.
        if (path && QFileInfo::exists(*path))
            openSource(*path);
    });
}

void TfmImport::openSource(const QString& path) {
    // The model lets go of the source before source_ is destroyed, so it never reads a freed
    // source.
    model_->setSource(nullptr);
    source_.reset();
    clearMapping();
    ui->Label9->setText(QFileInfo(path).absoluteFilePath());
    // A source that cannot be opened is reported by name; the mapping stays empty.
    guarded(services_.dialogs, [&] { source_ = openImportSource(path); });
    // After a failed open the mapping stays cleared, so the other combos and Import remain
    // disabled.
    if (!source_)
        return;
    model_->setSource(source_.get());
    QStringList all, prices;
    for (const SourceField& f : source_->fields()) {
        all << f.name;
        if (f.priceCapable)
            prices << f.name;
    }
    for (int m = 0; m < kImportFieldCount; ++m) {
        QComboBox* c = combos_[size_t(m)];
        const QSignalBlocker quiet(c);
        // The price combo offers only fields marked priceCapable; every other combo offers all
        // fields.
        c->addItems(m == ImportPrice ? prices : all);
        // Nothing is preselected, and with signals blocked the preview stays empty until the
        // seller chooses.
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
}

void TfmImport::ComboBox1Change() {
    mappingChanged(ImportName);
    // With no source, or a mapping that names no usable name field, everything but the name combo
    // is disabled.
    const bool named = source_ && namesNameField(*source_, mapping());
    for (int m = 1; m < kImportFieldCount; ++m)
        combos_[size_t(m)]->setEnabled(named);
    ui->Button2->setEnabled(named);
}

void TfmImport::mappingChanged(int field) {
    // A typed or chosen name that the source does not know gives -1, which empties that preview
    // column.
    const int f = source_ ? source_->fieldIndex(combos_[size_t(field)]->currentText()) : -1;
    model_->setField(field, f);
    // The price column goes back to 64 px, widened only as far as its heading needs.
    if (field == ImportPrice && f >= 0)
        setPreviewWidth(ui->DBGrid1, field, 64);
}

void TfmImport::Button2Click() {
    guarded(services_.dialogs, [&] {
        // Checked again at click time, since the name text may have changed after the button was
        // enabled.
        if (!source_ || !namesNameField(*source_, mapping())) {
            services_.dialogs.error(noNameFieldText());
            return;
        }
        // A null working copy means loading failed and was already reported, so nothing more is
        // shown.
        StringGrid* catalogue = workingCopy_ ? workingCopy_() : nullptr;
        if (!catalogue)
            return;
        const ImportMode mode = ui->RadioButton2->isChecked() ? ImportMode::Replace : ImportMode::Append;
        if (!services_.dialogs.confirm(importQuestion(mode)))
            return;
        const ImportResult result = importCatalogue(*catalogue, *source_, mapping(), mode);
        // Replacing also empties the sheet, refreshes its totals and marks it modified before the
        // store callback runs.
        if (mode == ImportMode::Replace && sheet_.grid) {
            emptySheetForImport(*sheet_.grid);
            sheet_.refreshTotals();
            if (sheet_.setModified)
                sheet_.setModified();
        }
        if (store_)
            store_(mode);
        if (result.priceError)
            services_.dialogs.error(importDoneText(true, result.notes));
        else
            services_.dialogs.information(importDoneText(false, result.notes));
        // Accepted is the owner's signal to show the catalogue editor.
        accept();
    });
}

} // namespace torgal
