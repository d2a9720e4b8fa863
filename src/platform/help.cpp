/*
 * Maps the program's help context numbers to HTML pages under qrc:/help/ and shows them in a
 * single non-modal viewer, with a topic list on the left and a text browser on the right.
 * showHelp() reuses the viewer found among the application's top-level windows, or creates one,
 * and reparents it to the calling window; topicUrl() picks the page. Links followed inside the
 * browser raise sourceChanged, which keeps the list's selection on the page being shown.
 * installHelpKey() ties F1 in a window to showHelp().
 */
#include "platform/help.h"

#include "platform/resources.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QSplitter>
#include <QTextBrowser>

namespace torgal {
namespace {

struct Topic {
    // Only the contents entry uses -1, and it must stay first because contentsUrl() reads
    // kTopics[0].
    int context; // -1: the contents page
    const char16_t* file;
    const char16_t* title;
};

// In the order of the contents list; a page that serves several windows is listed once, under
// its first context, and the others point into it.
constexpr Topic kTopics[] = {
    {-1, u"index.html", u"Содержание"},
    {helpctx::Sheet, u"sheet.html", u"Лист учёта товара"},
    {helpctx::Find, u"find.html", u"Поиск товара"},
    {helpctx::Cash, u"cash.html", u"Касса"},
    {helpctx::Waybill, u"waybill.html", u"Накладные"},
    {helpctx::Catalogue, u"catalogue.html", u"Справочник товаров"},
    {helpctx::Import, u"import.html", u"Импорт данных"},
    {helpctx::Preview, u"preview.html", u"Просмотр и печать"},
    {helpctx::PriceTags, u"pricetags.html", u"Ценники"},
    {helpctx::PriceList, u"pricelist.html", u"Прайс-листы"},
    {helpctx::Archive, u"archive.html", u"Архив дней и выгрузка в CSV"},
    {helpctx::Journal, u"journal.html", u"Журнал событий"},
    {helpctx::Parameters, u"parameters.html", u"Параметры и пароль"},
    {helpctx::Colours, u"colours.html", u"Цвета листа"},
    {helpctx::Bases, u"bases.html", u"Информационные базы"},
};

// Contexts whose window is described on a part of another page.
struct Section {
    int context;
    // The fragment is kept, so the browser scrolls to the anchor; selectInContents() strips it to
    // find the page's entry.
    const char16_t* url; // page#anchor
};
constexpr Section kSections[] = {
    {helpctx::PrintParams, u"preview.html#params"},
    {helpctx::PriceListOptions, u"pricelist.html#options"},
};

QUrl helpUrl(const char16_t* file) { return QUrl(QStringLiteral("qrc:/help/") + QString::fromUtf16(file)); }

} // namespace

// Topics are tried first, then sections, then the contents page. Example: PrintParams (13) has no
// topic, so it gives qrc:/help/preview.html#params, and a number in neither table, such as 3,
// gives the contents page. The context >= 0 test stops -1 from matching the contents entry here,
// but -1 still reaches the contents page through the fallback.
QUrl HelpViewer::topicUrl(int context) {
    for (const Topic& t : kTopics)
        if (t.context == context && context >= 0)
            return helpUrl(t.file);
    for (const Section& s : kSections)
        if (s.context == context)
            return QUrl(QStringLiteral("qrc:/help/") + QString::fromUtf16(s.url));
    return contentsUrl();
}

QUrl HelpViewer::contentsUrl() { return helpUrl(kTopics[0].file); }

// Returns the first HelpViewer among the application's top-level windows, or null; showHelp()
// relies on this to keep one viewer.
HelpViewer* HelpViewer::instance() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* viewer = qobject_cast<HelpViewer*>(w))
            return viewer;
    return nullptr;
}

HelpViewer::HelpViewer(QWidget* parent) : QDialog(parent) {
    // Registers the compiled-in help pages before any qrc:/help/ URL is built or loaded.
    initResources();
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("Справка — Торгаль"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setModal(false);

    contents_ = new QListWidget;
    contents_->setObjectName(QStringLiteral("Contents"));
    for (const Topic& t : kTopics) {
        auto* item = new QListWidgetItem(QString::fromUtf16(t.title), contents_);
        // The page URL stored here is what selectInContents() compares against.
        item->setData(Qt::UserRole, helpUrl(t.file));
    }
    browser_ = new QTextBrowser;
    browser_->setObjectName(QStringLiteral("Browser"));
    browser_->setOpenLinks(true);
    browser_->setOpenExternalLinks(false);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(contents_);
    splitter->addWidget(browser_);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 600});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);
    resize(820, 600);

    // Both activation (Enter, double click) and a single click open the item's page.
    connect(contents_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { browser_->setSource(item->data(Qt::UserRole).toUrl()); });
    connect(contents_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { browser_->setSource(item->data(Qt::UserRole).toUrl()); });
    // Links between the topics move the selection in the contents along.
    connect(browser_, &QTextBrowser::sourceChanged, this, &HelpViewer::selectInContents);

    // A help window without an owner is not deleted with any window: do it at the end.
    if (!parent)
        connect(qApp, &QCoreApplication::aboutToQuit, this, &QObject::deleteLater);
}

void HelpViewer::showTopic(int context) { browser_->setSource(topicUrl(context)); }

// The fragment is dropped so that a section URL such as preview.html#params selects the entry of
// preview.html. A URL that matches no entry leaves the selection as it is.
void HelpViewer::selectInContents(const QUrl& url) {
    QUrl page = url;
    page.setFragment(QString());
    for (int i = 0; i < contents_->count(); ++i) {
        if (contents_->item(i)->data(Qt::UserRole).toUrl() == page) {
            // The list's signals are blocked while the row changes, so the selection follows the
            // page without the list reporting a change of its own.
            const QSignalBlocker block(contents_);
            contents_->setCurrentRow(i);
            return;
        }
    }
}

void showHelp(int context, QWidget* parent) {
    // The viewer attaches to the caller's top-level window, not to the widget itself.
    QWidget* owner = parent ? parent->window() : nullptr;
    HelpViewer* viewer = HelpViewer::instance();
    if (!viewer) {
        viewer = new HelpViewer(owner);
    } else if (owner && owner != viewer && viewer->parentWidget() != owner) {
        // A window of another owner could be blocked by that owner's modal windows.
        const QRect geometry = viewer->geometry();
        // Passing the current flags keeps the viewer a separate window. The geometry is saved and
        // restored around setParent so the window does not move.
        viewer->setParent(owner, viewer->windowFlags());
        viewer->setGeometry(geometry);
    }
    // The topic is set first; then show, raise and activate bring a hidden or covered viewer to
    // the front at the new page.
    viewer->showTopic(context);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

void installHelpKey(QWidget* window, int context) {
    auto* key = new QAction(window);
    key->setObjectName(QStringLiteral("HelpKey"));
    key->setShortcut(QKeySequence(Qt::Key_F1));
    // With WindowShortcut, F1 works wherever the focus is inside window; the action is owned by
    // window and goes away with it.
    key->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(key, &QAction::triggered, window, [window, context] { showHelp(context, window); });
    window->addAction(key);
}

} // namespace torgal
