#include "platform/help.h"
#include "platform/resources.h"

#include <QDialog>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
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

    for (int unknown : {-1, 1, 9, 10, 1000}) {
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
    EXPECT_EQ(items, QStringList({"Содержание", "Лист учёта товара", "Касса", "Накладные", "Справочник товаров",
                                  "Информационные базы"}));

    emit viewer->contents()->itemClicked(viewer->contents()->item(5));
    EXPECT_EQ(viewer->browser()->documentTitle(), "Информационные базы");

    // A link inside a page keeps the contents list in step.
    viewer->browser()->setSource(viewer->browser()->source().resolved(QUrl("sheet.html#keys")));
    EXPECT_EQ(viewer->browser()->documentTitle(), "Лист учёта товара");
    EXPECT_EQ(currentContentsText(viewer), "Лист учёта товара");
}

TEST_F(Help, EveryLinkOfEveryPageLeadsSomewhere) {
    initResources();
    const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    for (const QString page :
         {"index.html", "sheet.html", "bases.html", "cash.html", "waybill.html", "catalogue.html", "archive.html"}) {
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
