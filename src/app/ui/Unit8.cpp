/*
 * Adds or edits an entry of the chooser's base list, with a directory browser for picking the
 * base's folder. dir_ is the current directory. setDirectory() resolves a typed or clicked path
 * against it, and only when the result can be entered does it refresh the tree, the .dbf list, the
 * drive box and the path field together. Add and Edit share the form and differ in which of
 * Button1 and Button2 is shown and default. Both write through chooser_.baseList() and update
 * chooser_.list(). Every close passes through done(), which re-enables the path and lets the
 * chooser refresh.
 */
#include "app/ui/Unit8.h"

#include "app/info_base.h"
#include "app/ui/start.h"
#include "data/base_tables.h"
#include "data/guarded.h"
#include "platform/help.h"

#include "ui_Unit8.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QProxyStyle>
#include <QStorageInfo>
#include <QStyle>

#include <algorithm>

namespace torgal {

namespace {

constexpr int kPathRole = Qt::UserRole;

QString pathError() { return QStringLiteral("Ошибка в указании пути или путь не существует!!!"); }

// A directory the lists can move to: it exists, can be read and can be entered.
bool enterable(const QString& dir) {
    const QFileInfo info(dir);
    // For a directory, the execute permission is the right to enter it.
    return !dir.isEmpty() && info.isDir() && info.isReadable() && info.isExecutable();
}

// The directory list is always fully open: no branch arrows, only the indentation.
class NoBranchStyle final : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        // Branch indicators are not drawn, and every other element goes to the base style.
        if (element != PE_IndicatorBranch)
            QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

} // namespace

TForm8::TForm8(TfmStart& chooser, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm8>()), chooser_(chooser) {
    ui->setupUi(this);
    installHelpKey(this, helpctx::Bases);
    ui->Edit1->setText(tables::defaultBaseName());
    // The name field takes no more characters than the base list's name width.
    ui->Edit1->setMaxLength(BaseList::kNameWidth);
    ui->Edit2->installEventFilter(this);
    auto* treeStyle = new NoBranchStyle;
    // QWidget::setStyle does not take ownership, so the style is parented to the tree and is
    // deleted with it.
    treeStyle->setParent(ui->DirectoryListBox1);
    ui->DirectoryListBox1->setStyle(treeStyle);
    resize(560, 420);

    connect(ui->Button1, &QPushButton::clicked, this, &TForm8::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm8::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm8::Button3Click);
    connect(ui->DirectoryListBox1, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { DirectoryListBox1DblClick(item); });
    connect(ui->DriveComboBox1, &QComboBox::activated, this, &TForm8::DriveComboBox1Change);

    fillDrives();
    // The form starts in Add mode, and callers switch it with setMode().
    setMode(Mode::Add);
}

TForm8::~TForm8() = default;

void TForm8::setMode(Mode mode) {
    mode_ = mode;
    ui->Button1->setVisible(mode == Mode::Add);
    ui->Button2->setVisible(mode == Mode::Edit);
    (mode == Mode::Add ? ui->Button1 : ui->Button2)->setDefault(true);
}

bool TForm8::setDirectory(const QString& dir) {
    const QString text = dir.trimmed();
    // A blank path is refused without touching any state.
    if (text.isEmpty())
        return false;
    // Relative text resolves against dir_, or against the process's current directory before any
    // directory is set. For example, with dir_ at /home/u, the text "data/.." becomes /home/u.
    const QDir base = dir_.isEmpty() ? QDir::current() : QDir(dir_);
    const QString target = QDir::cleanPath(base.absoluteFilePath(QDir::fromNativeSeparators(text)));
    // A refused path leaves dir_ and every list as they were, and the caller reports the error.
    if (!enterable(target))
        return false;
    dir_ = target;
    fillDirectories();
    fillFiles();
    syncDrive();
    DirectoryListBox1Change();
    return true;
}

QStringList TForm8::files() const {
    QStringList result;
    for (int i = 0; i < ui->FileListBox1->count(); ++i)
        result << ui->FileListBox1->item(i)->text();
    return result;
}

QString TForm8::name() const { return ui->Edit1->text(); }
void TForm8::setName(const QString& name) { ui->Edit1->setText(name); }
QString TForm8::path() const { return ui->Edit2->text(); }
void TForm8::setPath(const QString& path) { ui->Edit2->setText(QDir::toNativeSeparators(path)); }

void TForm8::setPathEnabled(bool enabled) {
    ui->Edit2->setEnabled(enabled);
    ui->GroupBox1->setEnabled(enabled);
}

void TForm8::FormActivate() { ui->Edit1->setFocus(); }

void TForm8::DirectoryListBox1Change() { setPath(dir_); }

void TForm8::DirectoryListBox1DblClick(QTreeWidgetItem* item) {
    if (!item)
        return;
    const QString target = item->data(0, kPathRole).toString();
    // Activating the current directory's own item does nothing.
    if (target == dir_)
        return;
    if (!setDirectory(target)) {
        chooser_.services().dialogs.error(pathError());
        setDirectory(dir_);
    }
}

void TForm8::DriveComboBox1Change(int index) {
    const QString root = ui->DriveComboBox1->itemData(index).toString();
    // A drive item without root data, or a root that cannot be entered, shows the error.
    // syncDrive() then moves the box back to the drive of dir_.
    if (root.isEmpty() || !setDirectory(root)) {
        chooser_.services().dialogs.error(pathError());
        syncDrive();
    }
}

void TForm8::Edit2Exit() {
    // The error box takes the focus from the path field; that must not check the path again.
    if (inPathCheck_)
        return;
    // The flag is cleared only after the error box has closed, so the focus loss that box causes
    // is ignored.
    inPathCheck_ = true;
    if (!setDirectory(ui->Edit2->text())) {
        chooser_.services().dialogs.error(pathError());
        // The field gets back the last good directory, and the lists are rebuilt for it.
        setPath(dir_);
        fillDirectories();
        fillFiles();
    }
    inPathCheck_ = false;
}

void TForm8::Button1Click() {
    Dialogs& dialogs = chooser_.services().dialogs;
    // The folder must list more than two .dbf files, and with two or fewer nothing is added.
    if (ui->FileListBox1->count() <= 2) {
        dialogs.warning(QStringLiteral("В указанном каталоге нет нужных баз данных!!!"));
        return;
    }
    // The duplicate check compares the stored form of the name with the chooser's visible items,
    // exactly.
    const QString name = BaseList::storedName(ui->Edit1->text());
    QListWidget* list = chooser_.list();
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == name) {
            dialogs.warning(QStringLiteral("База с таким названием уже существует!!!"));
            return;
        }
    }
    const bool added = guarded(dialogs, [&] {
        // The stored path is the field's text with '/' separators, cleaned. The chooser's list
        // gains the item only when append did not throw.
        chooser_.baseList().append(name, QDir::cleanPath(QDir::fromNativeSeparators(ui->Edit2->text())));
    });
    if (!added)
        return;
    list->addItem(name);
    accept();
}

void TForm8::Button2Click() {
    const QString name = BaseList::storedName(ui->Edit1->text());
    const QString dir = QDir::cleanPath(QDir::fromNativeSeparators(ui->Edit2->text()));
    // Edit mode replaces the chooser's selected entry, and its name is read before anything
    // changes.
    const QString selected = chooser_.selectedBase();
    bool found = false;
    if (!guarded(chooser_.services().dialogs, [&] { found = chooser_.baseList().update(selected, name, dir); }))
        return;
    // When update finds no entry, the list item is left as it was, but the dialog still closes.
    if (found) {
        if (QListWidgetItem* item = chooser_.list()->currentItem())
            item->setText(name);
    }
    accept();
}

void TForm8::Button3Click() { reject(); }

void TForm8::FormClose() {
    setPathEnabled(true);
    chooser_.ListBox1Click();
}

// accept() and reject() (Esc included) both end here, so FormClose() runs on every close.
void TForm8::done(int result) {
    FormClose();
    QDialog::done(result);
}

void TForm8::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows from the window system skip the refresh. An explicit show rereads the
    // drives and puts the focus on the name.
    if (event->spontaneous())
        return;
    fillDrives();
    syncDrive();
    FormActivate();
}

bool TForm8::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->Edit2) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Enter checks the path; it does not press the dialog's OK button.
                Edit2Exit();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // The isVisible() check keeps a hidden or closing dialog from checking the path.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Switching to another window is not leaving the field.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && isVisible())
                Edit2Exit();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm8::fillDirectories() {
    QTreeWidget* tree = ui->DirectoryListBox1;
    tree->clear();
    if (dir_.isEmpty())
        return;

    // The chain from the root down to the current directory.
    QStringList chain;
    // The walk climbs with cdUp() up to the root, and a failing cdUp() also ends it. For
    // /home/u/data the chain is /, /home, /home/u and /home/u/data.
    for (QDir d(dir_);;) {
        chain.prepend(d.absolutePath());
        if (d.isRoot() || !d.cdUp())
            break;
    }
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    QTreeWidgetItem* current = nullptr;
    for (const QString& path : chain) {
        // A root shows its full native path, and every other level shows only its last name.
        const QString text = QDir(path).isRoot() ? QDir::toNativeSeparators(path) : QFileInfo(path).fileName();
        // Each item nests under the previous one, so the chain forms one branch that ends in the
        // current directory.
        auto* item = current ? new QTreeWidgetItem(current) : new QTreeWidgetItem(tree);
        item->setText(0, text);
        item->setIcon(0, open);
        item->setData(0, kPathRole, path);
        item->setToolTip(0, QDir::toNativeSeparators(path));
        current = item;
    }
    // Only the current directory's own subdirectories are listed, sorted by name without regard to
    // case. Each carries its absolute path for DirectoryListBox1DblClick.
    const QFileInfoList subdirs =
        QDir(dir_).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    for (const QFileInfo& sub : subdirs) {
        auto* item = new QTreeWidgetItem(current);
        item->setText(0, sub.fileName());
        item->setIcon(0, closed);
        item->setData(0, kPathRole, sub.absoluteFilePath());
    }
    // Together with NoBranchStyle, expandAll() gives a list that is always open.
    tree->expandAll();
    tree->setCurrentItem(current);
    tree->scrollToItem(current);
}

void TForm8::fillFiles() {
    QListWidget* list = ui->FileListBox1;
    list->clear();
    if (dir_.isEmpty())
        return;
    // QDir matches name filters without regard to case unless told otherwise.
    list->addItems(QDir(dir_).entryList({QStringLiteral("*.dbf")}, QDir::Files, QDir::Name | QDir::IgnoreCase));
}

void TForm8::fillDrives() {
    QComboBox* combo = ui->DriveComboBox1;
    // Signals are blocked during the rebuild, so clearing and refilling the box emits no change
    // signals.
    const QSignalBlocker blocker(combo);
    combo->clear();
    QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    std::sort(volumes.begin(), volumes.end(),
              [](const QStorageInfo& a, const QStorageInfo& b) { return a.rootPath() < b.rootPath(); });
    const QIcon icon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (const QStorageInfo& v : volumes) {
        // Volumes that are not valid, not ready, or whose root is not a directory are left out.
        if (!v.isValid() || !v.isReady() || !QFileInfo(v.rootPath()).isDir())
            continue;
        const QString root = QDir::toNativeSeparators(v.rootPath());
        const QString text = v.name().isEmpty() ? root : QStringLiteral("%1  [%2]").arg(root, v.name());
        // The item's data is the root in Qt form, which is what syncDrive() and
        // DriveComboBox1Change() match on.
        combo->addItem(icon, text, v.rootPath());
    }
    syncDrive();
}

void TForm8::syncDrive() {
    if (dir_.isEmpty())
        return;
    QComboBox* combo = ui->DriveComboBox1;
    const QSignalBlocker blocker(combo);
    const QString root = QStorageInfo(dir_).rootPath();
    int index = combo->findData(root);
    // A root missing from the box, such as a volume left out above, is added so the box can show
    // the drive of dir_. An empty root leaves index -1, which clears the selection.
    if (index < 0 && !root.isEmpty()) {
        combo->addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), QDir::toNativeSeparators(root), root);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

} // namespace torgal
