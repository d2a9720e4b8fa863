#include "platform/help.h"
#include "platform/resources.h"

#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

#include <utility>

using namespace torgal;

namespace {

// Each test starts without a help window.
class Help : public ::testing::Test {
protected:
    void TearDown() override { delete HelpViewer::instance(); }
};

QString currentContentsText(HelpViewer* v) {
    return v->contents()->currentItem() ? v->contents()->currentItem()->text() : QString();
}

} // namespace

TEST_F(Help, OpensTheTopicOfAContextAndReusesTheWindow) {
    ASSERT_EQ(HelpViewer::instance(), nullptr);
    showHelp(0);
    HelpViewer* viewer = HelpViewer::instance();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_FALSE(viewer->isModal());
    EXPECT_EQ(viewer->windowTitle(), "Справка — Торгаль");
    EXPECT_EQ(viewer->browser()->documentTitle(), "Лист учёта товара");
    EXPECT_EQ(currentContentsText(viewer), "Лист учёта товара");
    EXPECT_TRUE(viewer->browser()->toPlainText().contains("F8"));

    showHelp(8);
    EXPECT_EQ(HelpViewer::instance(), viewer);
    EXPECT_EQ(viewer->browser()->documentTitle(), "Информационные базы");
    EXPECT_EQ(currentContentsText(viewer), "Информационные базы");

    // The windows that have a topic of their own: the cash, the waybills (both kinds share one
    // window) and the catalogue editor with the product chooser.
    const std::pair<int, const char*> topics[] = {{5, "Касса"}, {6, "Накладные"}, {7, "Справочник товаров"}};
    for (const auto& [context, title] : topics) {
        showHelp(context);
        EXPECT_EQ(viewer->browser()->documentTitle(), title) << context;
        EXPECT_EQ(currentContentsText(viewer), title) << context;
    }

    for (int unknown : {-1, 1, 2, 1000}) {
        showHelp(unknown);
        EXPECT_EQ(viewer->browser()->documentTitle(), "Содержание") << unknown;
        EXPECT_EQ(currentContentsText(viewer), "Содержание") << unknown;
    }
    EXPECT_EQ(HelpViewer::instance(), viewer);
}

TEST_F(Help, ContentsListAndLinksMoveBetweenTopics) {
    showHelp(-1);
    HelpViewer* viewer = HelpViewer::instance();
    ASSERT_NE(viewer, nullptr);
    QStringList items;
    for (int i = 0; i < viewer->contents()->count(); ++i)
        items << viewer->contents()->item(i)->text();
    EXPECT_EQ(items, QStringList({"Содержание", "Лист учёта товара", "Поиск товара", "Касса", "Накладные",
                                  "Справочник товаров", "Импорт данных", "Просмотр и печать", "Ценники", "Прайс-листы",
                                  "Архив дней и выгрузка в CSV", "Журнал событий", "Параметры и пароль", "Цвета листа",
                                  "Информационные базы"}));

    emit viewer->contents()->itemClicked(viewer->contents()->item(14));
    EXPECT_EQ(viewer->browser()->documentTitle(), "Информационные базы");

    // A link inside a page keeps the contents list in step.
    viewer->browser()->setSource(viewer->browser()->source().resolved(QUrl("sheet.html#keys")));
    EXPECT_EQ(viewer->browser()->documentTitle(), "Лист учёта товара");
    EXPECT_EQ(currentContentsText(viewer), "Лист учёта товара");
}

TEST_F(Help, EveryLinkOfEveryPageLeadsSomewhere) {
    initResources();
    const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    const QStringList pages = QDir(":/help").entryList({"*.html"});
    EXPECT_GE(pages.size(), 15);
    for (const QString& page : pages) {
        QFile f(":/help/" + page);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << page.toStdString();
        const QString html = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(html.contains("<meta charset=\"utf-8\">")) << page.toStdString();
        for (auto it = href.globalMatch(html); it.hasNext();) {
            const QString link = it.next().captured(1);
            const qsizetype hash = link.indexOf('#');
            const QString file = hash < 0 ? link : link.left(hash);
            const QString anchor = hash < 0 ? QString() : link.mid(hash + 1);
            SCOPED_TRACE((page + " -> " + link).toStdString());
            QString target = html;
            if (!file.isEmpty()) {
                QFile t(":/help/" + file);
                ASSERT_TRUE(t.open(QIODevice::ReadOnly));
                target = QString::fromUtf8(t.readAll());
            }
            if (!anchor.isEmpty()) {
                EXPECT_TRUE(target.contains("name=\"" + anchor + "\""));
            }
        }
    }
}

TEST_F(Help, TheWindowFollowsTheWindowItIsCalledFrom) {
    // The chooser is modal while it is up: help opened from it must belong to it to be usable.
    QDialog chooser;
    chooser.setWindowModality(Qt::ApplicationModal);
    chooser.show();
    auto* list = new QListWidget(&chooser);
    showHelp(8, list);
    HelpViewer* viewer = HelpViewer::instance();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->parentWidget(), &chooser);
    EXPECT_TRUE(viewer->isWindow());
    chooser.hide();

    QDialog mainWindow;
    mainWindow.show();
    showHelp(0, &mainWindow);
    EXPECT_EQ(HelpViewer::instance(), viewer);
    EXPECT_EQ(viewer->parentWidget(), &mainWindow);
    EXPECT_TRUE(viewer->isWindow());
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->browser()->documentTitle(), "Лист учёта товара");
}

// Every help context of the program opens a page of its own (not the contents), whose title is
// in the contents list; an anchor a context points at exists on its page.
TEST_F(Help, EveryContextOpensAnExistingPage) {
    initResources();
    QSet<QString> pages;
    for (int context : kHelpContexts) {
        const QUrl url = HelpViewer::topicUrl(context);
        SCOPED_TRACE(context);
        EXPECT_NE(url, HelpViewer::contentsUrl());
        QFile f(":/help/" + url.fileName());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << url.toString().toStdString();
        const QString html = QString::fromUtf8(f.readAll());
        if (url.hasFragment()) {
            EXPECT_TRUE(html.contains("name=\"" + url.fragment() + "\"")) << url.toString().toStdString();
        }
        showHelp(context);
        EXPECT_FALSE(HelpViewer::instance()->browser()->documentTitle().isEmpty());
        EXPECT_FALSE(currentContentsText(HelpViewer::instance()).isEmpty());
        EXPECT_NE(currentContentsText(HelpViewer::instance()), "Содержание");
        pages << url.fileName();
    }
    // Every page has a context that opens it.
    QStringList orphans;
    for (const QString& page : QDir(":/help").entryList({"*.html"}))
        if (page != "index.html" && !pages.contains(page))
            orphans << page;
    EXPECT_EQ(orphans, QStringList{});
}

// The program asks for help only by the contexts above: every call of showHelp, installHelpKey
// and the chooser's onHelp in the sources names one of them, never a bare number.
TEST_F(Help, EveryContextUsedInTheProgramIsANamedOne) {
    const QRegularExpression call(QStringLiteral("\\b(showHelp|installHelpKey|onHelp)\\(([^;]*)"));
    QStringList bare;
    int calls = 0;
    for (QDirIterator it(QStringLiteral(TORGAL_SOURCE_DIR "/src"), {"*.cpp", "*.h"}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        if (path.endsWith("/platform/help.cpp") || path.endsWith("/platform/help.h"))
            continue;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = call.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            const QString args = match.captured(2).trimmed();
            // The forwarding of a context received (the chooser's default onHelp) is no use.
            if (args.startsWith("context") || args.startsWith("int context"))
                continue;
            ++calls;
            const QString first = args.section(',', 0, 0);
            const QString name = first.startsWith("this") ? args.section(',', 1, 1).trimmed() : first;
            if (!name.startsWith("helpctx::"))
                bare << QFileInfo(path).fileName() + ": " + match.captured(0);
        }
    }
    EXPECT_GE(calls, 20) << "the scan found the program's calls";
    EXPECT_EQ(bare, QStringList{});
}
