#include "platform/help.h"

#include "platform/resources.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QSplitter>
#include <QTextBrowser>

namespace torgal {
namespace {

struct Topic {
    int context; // -1: the contents page
    const char16_t* file;
    const char16_t* title;
};

// In the order of the contents list.
constexpr Topic kTopics[] = {
    {-1, u"index.html", u"Содержание"},
    {0, u"sheet.html", u"Лист учёта товара"},
    {5, u"cash.html", u"Касса"},
    {6, u"waybill.html", u"Накладные"},
    {7, u"catalogue.html", u"Справочник товаров"},
    {8, u"bases.html", u"Информационные базы"},
};

QUrl helpUrl(const char16_t* file) { return QUrl(QStringLiteral("qrc:/help/") + QString::fromUtf16(file)); }

} // namespace

QUrl HelpViewer::topicUrl(int context) {
    for (const Topic& t : kTopics)
        if (t.context == context && context >= 0)
            return helpUrl(t.file);
    return contentsUrl();
}

QUrl HelpViewer::contentsUrl() { return helpUrl(kTopics[0].file); }

HelpViewer* HelpViewer::instance() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* viewer = qobject_cast<HelpViewer*>(w))
            return viewer;
    return nullptr;
}

HelpViewer::HelpViewer(QWidget* parent) : QDialog(parent) {
    initResources();
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("Справка — Торгаль"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setModal(false);

    contents_ = new QListWidget;
    contents_->setObjectName(QStringLiteral("Contents"));
    for (const Topic& t : kTopics) {
        auto* item = new QListWidgetItem(QString::fromUtf16(t.title), contents_);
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

void HelpViewer::selectInContents(const QUrl& url) {
    QUrl page = url;
    page.setFragment(QString());
    for (int i = 0; i < contents_->count(); ++i) {
        if (contents_->item(i)->data(Qt::UserRole).toUrl() == page) {
            const QSignalBlocker block(contents_);
            contents_->setCurrentRow(i);
            return;
        }
    }
}

void showHelp(int context, QWidget* parent) {
    QWidget* owner = parent ? parent->window() : nullptr;
    HelpViewer* viewer = HelpViewer::instance();
    if (!viewer) {
        viewer = new HelpViewer(owner);
    } else if (owner && owner != viewer && viewer->parentWidget() != owner) {
        // A window of another owner could be blocked by that owner's modal windows.
        const QRect geometry = viewer->geometry();
        viewer->setParent(owner, viewer->windowFlags());
        viewer->setGeometry(geometry);
    }
    viewer->showTopic(context);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

} // namespace torgal
