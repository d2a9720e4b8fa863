/*
 * Finds a product by the start of its name. FindInGrid reads a text, offers it first to the
 * optional findRow lookup, and then compares it in lower case with one column of the grid. An
 * exact match moves the grid to that row. Longer names that begin with the text go into the single
 * shared find window, which remembers the grid and column. Choosing a name there moves to the last
 * row holding it exactly. Hiding the window empties its list, and losing activation hides it
 * unless a warning is pending.
 */
#include "sheet/ui/Find.h"

#include "ui_Find.h"

#include "platform/grid_view.h"
#include "platform/help.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>

namespace torgal {

namespace {

// The QPointer becomes null once Qt destroys the window along with its parent, so FindWindow then
// builds a new one.
QPointer<TfmFindWindow>& findWindowInstance() {
    static QPointer<TfmFindWindow> window;
    return window;
}

// Applied both to the typed text and to each cell, so the prefix comparison ignores case.
QString lowerRussian(const QString& text) {
    static const QLocale russian(QLocale::Russian, QLocale::Russia);
    return russian.toLower(text);
}

} // namespace

// ---------------------------------------------------------------- FindInGrid

void FindInGrid(Dialogs& dialogs, GridView& view, int column, const QString& preset,
                const std::function<int(const QString& text)>& findRow) {
    StringGrid* grid = view.grid();
    const QString typed = dialogs.inputBox(QStringLiteral("Найти товар"), QStringLiteral("Найти:"), preset);
    // Only a data row (1 .. rowCount-1) from findRow counts; 0 or any out-of-range value falls
    // through to the name scan with the same text.
    if (findRow && grid) {
        const int row = findRow(typed);
        if (row >= 1 && row < grid->rowCount()) {
            view.moveTo(grid->col(), row);
            return;
        }
    }
    // Example: typing "Мол" gives "мол". If row 1 is "Молоко" and row 2 is "мол", row 1 is listed
    // and the window is shown, then row 2 matches exactly and becomes current, and the scan stops
    // with the window still open.
    const QString s = lowerRussian(typed);
    bool found = false;
    if (grid && !s.isEmpty()) {
        for (int r = 1; r < grid->rowCount(); ++r) {
            const QString text = grid->cell(column, r);
            const QString c = lowerRussian(text);
            if (!c.startsWith(s))
                continue;
            found = true;
            // A prefix match of the same length is an exact match (letter case aside).
            if (c.size() == s.size()) {
                view.moveTo(grid->col(), r);
                break;
            }
            // Fetched again for each prefix match, so the window is reparented to this view's
            // window before any name is added.
            TfmFindWindow* window = FindWindow(view.window());
            window->remember(dialogs, view, column);
            window->addName(text);
            window->show();
            window->activateWindow();
        }
    }
    // The message shows the lower-cased text, not the text as typed.
    if (!found)
        dialogs.information(QStringLiteral("Текст '") + s + QStringLiteral("'") + QStringLiteral(" не найден."));
}

// ---------------------------------------------------------------- the window

TfmFindWindow* FindWindow(QWidget* owner) {
    QPointer<TfmFindWindow>& window = findWindowInstance();
    if (!window) {
        window = new TfmFindWindow(owner);
    } else if (window->parentWidget() != owner) {
        const bool visible = window->isVisible();
        // setParent hides a widget, so a window that was showing is shown again; passing the
        // current flags keeps it a separate window.
        window->setParent(owner, window->windowFlags());
        if (visible)
            window->show();
    }
    return window;
}

TfmFindWindow* ExistingFindWindow() { return findWindowInstance(); }

TfmFindWindow::TfmFindWindow(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfmFindWindow>()) {
    ui->setupUi(this);
    installHelpKey(this, helpctx::Find);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(false);

    // The hidden menu: Enter chooses, Esc closes.
    NChoose = new QAction(this);
    NChoose->setObjectName(QStringLiteral("NChoose"));
    NChoose->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // WindowShortcut lets Enter and Esc work wherever the focus is inside this window.
    NChoose->setShortcutContext(Qt::WindowShortcut);
    addAction(NChoose);
    connect(NChoose, &QAction::triggered, this, &TfmFindWindow::Button1Click);
    NClose = new QAction(this);
    NClose->setObjectName(QStringLiteral("NClose"));
    NClose->setShortcut(QKeySequence(Qt::Key_Escape));
    NClose->setShortcutContext(Qt::WindowShortcut);
    addAction(NClose);
    connect(NClose, &QAction::triggered, this, &TfmFindWindow::Button2Click);

    connect(ui->Button1, &QPushButton::clicked, this, &TfmFindWindow::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TfmFindWindow::Button2Click);
    connect(ui->ListBox1, &QListWidget::itemDoubleClicked, this, &TfmFindWindow::Button1Click);
}

TfmFindWindow::~TfmFindWindow() = default;

void TfmFindWindow::remember(Dialogs& dialogs, GridView& view, int column) {
    dialogs_ = &dialogs;
    view_ = &view;
    column_ = column;
}

void TfmFindWindow::addName(const QString& name) {
    // The first name of the sorted list is current and selected, as the list shows it: Enter
    // takes it at once, the arrows move on from it.
    ui->ListBox1->addItem(name);
    ui->ListBox1->setCurrentRow(0);
}

void TfmFindWindow::Button1Click() {
    QListWidgetItem* item = ui->ListBox1->currentItem();
    // Falls back to the first selected item when the list has a selection but no current item.
    if (!item && !ui->ListBox1->selectedItems().isEmpty())
        item = ui->ListBox1->selectedItems().first();
    if (!item) {
        if (dialogs_) {
            // Cleared once the window is active again (changeEvent): until then the window
            // manager may pass the focus elsewhere on its way back.
            warning_ = true;
            dialogs_->warning(QStringLiteral("Неомходимо выбрать товар!"));
            if (isVisible()) {
                raise();
                activateWindow();
                ui->ListBox1->setFocus();
            }
        }
        return;
    }
    const QString name = item->text();
    if (view_ && view_->grid()) {
        StringGrid* grid = view_->grid();
        int last = -1;
        // The comparison is exact and case-sensitive, unlike FindInGrid; if a name sits in rows 3
        // and 7, row 7 is chosen.
        for (int r = 1; r < grid->rowCount(); ++r)
            if (grid->cell(column_, r) == name)
                last = r;
        // When no row matches, the current row stays where it is, but the window still closes.
        if (last > 0)
            view_->moveTo(grid->col(), last);
    }
    close();
}

void TfmFindWindow::Button2Click() { close(); }

void TfmFindWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the screen, not on the owner.
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    ui->ListBox1->setFocus();
}

void TfmFindWindow::hideEvent(QHideEvent* event) {
    // A closed window has lost the focus as well: the next search starts with an empty list.
    warning_ = false;
    // addName only appends, so the list is emptied here to make each search start fresh.
    ui->ListBox1->clear();
    QDialog::hideEvent(event);
}

void TfmFindWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Asked of the application, not isActiveWindow(): styles may let a dialog share its owner's
    // activation, and clicking the owner must close this window.
    if (event->type() != QEvent::ActivationChange || !isVisible())
        return;
    if (QApplication::activeWindow() == this) {
        warning_ = false;
    } else if (!warning_) {
        // Activation moving to another window hides the window and empties its list, unless
        // warning_ shows that a warning box took the focus.
        ui->ListBox1->clear();
        hide();
    }
}

} // namespace torgal
