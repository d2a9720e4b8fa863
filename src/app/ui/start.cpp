/*
 * Runs the information-base chooser. The constructor loads the base names from BaseList into the
 * list box; if that throws, it records the failure and shows the error. Each change of selection
 * shows the selected base's directory in Label2, elided in the middle to fit. Add and change reuse
 * one TForm8, made on first use, through the replaceable runModal hook, then call FormActivate
 * again. Delete refuses row 0 and removes the entry from both BaseList and the list. Closing goes
 * through done(), which runs FormClose so that chosenDir_ is filled before the dialog ends.
 */
#include "app/ui/start.h"

#include "app/ui/Unit8.h"
#include "data/base_tables.h"
#include "data/errors.h"
#include "data/guarded.h"
#include "platform/help.h"

#include "ui_start.h"

#include <QDir>
#include <QKeyEvent>
#include <QListWidget>

namespace torgal {

// bases_ is built from the program directory before the UI exists. A failing prepare() is caught
// here, so construction always completes and the caller learns of it only through failed().
TfmStart::TfmStart(Services& services, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfmStart>()), services_(services),
      bases_(services.locations.programDir()) {
    ui->setupUi(this);
    installHelpKey(this, helpctx::Bases);
    // SetFixedSize makes the window take its layout's size hint and keeps the user from resizing
    // it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // A single space, the same text elideDir writes when there is no directory to show.
    ui->Label2->setText(QStringLiteral(" "));

    // Default hooks; tests overwrite these public members after construction.
    runModal = [](QDialog& dialog) { return dialog.exec(); };
    onHelp = [this](int context) { showHelp(context, this); };

    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->Button2, &QPushButton::clicked, this, &TfmStart::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TfmStart::Button3Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TfmStart::Button4Click);
    connect(ui->Button5, &QPushButton::clicked, this, &TfmStart::Button5Click);
    // The row number the signal carries is ignored: ListBox1Click reads the current row itself.
    connect(ui->ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });

    try {
        const QStringList names = bases_.prepare();
        ui->ListBox1->addItems(names);
    } catch (const Error& e) {
        failed_ = true;
        services_.dialogs.error(messageWithDetail(openBasesFailedMessage(), e.text()));
    }
}

TfmStart::~TfmStart() = default;

QListWidget* TfmStart::list() const { return ui->ListBox1; }

QString TfmStart::selectedBase() const {
    const QListWidgetItem* item = ui->ListBox1->currentItem();
    return item ? item->text() : QString();
}

// The dialog is a Qt child of the chooser and is deleted with it; form8_ only points at it.
TForm8& TfmStart::form8() {
    if (!form8_)
        form8_ = new TForm8(*this, this);
    return *form8_;
}

// Runs on every non-spontaneous show and after every TForm8 run, so the selection goes back to the
// first base each time. With an empty list the current row stays -1 and ListBox1Click clears the
// directory.
void TfmStart::FormActivate() {
    ui->ListBox1->setFocus();
    if (ui->ListBox1->count() > 0)
        ui->ListBox1->setCurrentRow(0);
    ListBox1Click();
}

// An unknown name shows an empty directory. An error thrown by dirOf is handled by guarded and
// leaves the label unchanged.
void TfmStart::ListBox1Click() {
    if (ui->ListBox1->currentRow() < 0) {
        showDir({});
        return;
    }
    const QString name = selectedBase();
    guarded(services_.dialogs, [&] { showDir(bases_.dirOf(name).value_or(QString())); });
}

void TfmStart::Button2Click() {
    TForm8& dialog = form8();
    dialog.setMode(TForm8::Mode::Add);
    dialog.setDirectory(bases_.programDir());
    runModal(dialog);
    // Back from the modal dialog the chooser is activated again.
    FormActivate();
}

void TfmStart::Button3Click() {
    const int row = ui->ListBox1->currentRow();
    if (row < 0) {
        ui->ListBox1->setFocus();
        return;
    }
    const QString name = selectedBase();
    std::optional<QString> dir;
    // If the lookup throws, the change dialog is not opened at all.
    if (!guarded(services_.dialogs, [&] { dir = bases_.dirOf(name); }))
        return;

    TForm8& dialog = form8();
    dialog.setMode(TForm8::Mode::Edit);
    // If the stored directory is unknown or setDirectory rejects it, the dialog starts in the
    // program directory.
    if (!dir || !dialog.setDirectory(*dir))
        dialog.setDirectory(bases_.programDir());
    // The path field keeps the stored directory even when it cannot be entered now (a drive
    // not mounted), so that renaming such a base does not silently move it.
    dialog.setPath(dir.value_or(dialog.directory()));
    dialog.setName(name);
    // Row 0 is pinned to the program directory, and its path field is disabled.
    if (row == 0) {
        dialog.setDirectory(bases_.programDir());
        dialog.setPath(bases_.programDir());
        dialog.setPathEnabled(false);
    }
    runModal(dialog);
    FormActivate();
}

void TfmStart::Button4Click() {
    const int row = ui->ListBox1->currentRow();
    if (row < 0) {
        ui->ListBox1->setFocus();
        return;
    }
    if (row == 0) {
        services_.dialogs.warning(QStringLiteral("Эту базу не рекомендуется удалять!!!"));
        ui->ListBox1->setFocus();
        return;
    }
    const QString name = selectedBase();
    guarded(services_.dialogs, [&] {
        // The base is removed from BaseList first; if that throws, the list item stays. Deleting
        // row 3 of four rows leaves three and selects row 2. Row 0 cannot reach this point, so at
        // least one entry remains.
        bases_.remove(name);
        delete ui->ListBox1->takeItem(row);
        ui->ListBox1->setCurrentRow(std::min(row, ui->ListBox1->count() - 1));
        ListBox1Click();
    });
}

void TfmStart::Button5Click() {
    if (onHelp)
        onHelp(helpctx::Bases);
}

// An empty list, for example after a failed prepare(), gets the default base registered in the
// program directory so that a choice exists. chosenDir_ is cleared first, so a lookup that throws
// leaves it empty.
void TfmStart::FormClose() {
    guarded(services_.dialogs, [&] {
        if (ui->ListBox1->count() == 0) {
            bases_.append(tables::defaultBaseName(), bases_.programDir());
            ui->ListBox1->addItem(tables::defaultBaseName());
            ui->ListBox1->setCurrentRow(0);
        }
        chosenDir_.clear();
        if (ui->ListBox1->currentRow() >= 0)
            chosenDir_ = bases_.dirOf(selectedBase()).value_or(QString());
    });
}

void TfmStart::done(int result) {
    // accept, reject and the close box all end here. FormClose runs before QDialog::done, so
    // chosenDir() is ready when exec() returns.
    FormClose();
    QDialog::done(result);
}

void TfmStart::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window; only
    // shows started by the program reset the selection.
    if (!event->spontaneous())
        FormActivate();
}

void TfmStart::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    elideDir();
}

void TfmStart::keyPressEvent(QKeyEvent* event) {
    // Esc does not close the chooser: only OK and the close box do (closing it ends the program).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfmStart::showDir(const QString& dir) {
    shownDir_ = dir;
    ui->Label2->setToolTip(QDir::toNativeSeparators(dir));
    elideDir();
}

void TfmStart::elideDir() {
    const QString text = QDir::toNativeSeparators(shownDir_);
    // Room inside the label's margins. Before the label has a real width (width ≤ 0) the full text
    // is set unelided.
    const int width = ui->Label2->contentsRect().width() - 2 * ui->Label2->margin();
    const QString shown = width > 0 ? ui->Label2->fontMetrics().elidedText(text, Qt::ElideMiddle, width) : text;
    ui->Label2->setText(shown.isEmpty() ? QStringLiteral(" ") : shown);
}

} // namespace torgal
