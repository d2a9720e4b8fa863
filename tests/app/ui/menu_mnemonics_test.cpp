// Menu mnemonics over every window the program builds: in a menu bar no two titles, and in a menu
// no two items, take the same Alt letter (a clash sends the letter to the first one only).

#include "app/ui/app_windows.h"
#include "cash/ui/Cash.h"
#include "catalogue/ui/catalogue_windows.h"
#include "data/base_tables.h"
#include "data/progress.h"
#include "print/ui/prev.h"
#include "sheet/ui/Torg5.h"
#include "sheet/ui/eventList.h"
#include "support/scripted_print_house.h"
#include "support/scripted_services.h"
#include "waybill/ui/waybill.h"

#include <QApplication>
#include <QMap>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

using namespace torgal;
using namespace torgal::test;

namespace {

// The Alt letter of a menu text, lower case; a null character when there is none ("&&" is a
// plain "&").
QChar mnemonic(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text.at(i + 1).toLower();
    }
    return {};
}

// The clashes among `actions` (only those shown), one text per clash: "where: 'a' и 'b'".
QStringList clashes(const QString& where, const QList<QAction*>& actions) {
    QStringList found;
    QMap<QChar, QString> taken;
    for (const QAction* a : actions) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        const QChar m = mnemonic(a->text());
        if (m.isNull())
            continue;
        if (taken.contains(m))
            found << QStringLiteral("%1: «%2» и «%3»").arg(where, taken.value(m), a->text());
        else
            taken.insert(m, a->text());
    }
    return found;
}

QStringList clashesInEveryMenu() {
    QStringList found;
    for (QWidget* w : QApplication::allWidgets()) {
        const QString window = w->window()->objectName();
        if (auto* bar = qobject_cast<QMenuBar*>(w))
            found << clashes(window + QStringLiteral(" (строка меню)"), bar->actions());
        else if (auto* menu = qobject_cast<QMenu*>(w))
            found << clashes(window + QStringLiteral(" / ") + menu->title(), menu->actions());
    }
    return found;
}

int menuCount() {
    int n = 0;
    for (QWidget* w : QApplication::allWidgets())
        n += qobject_cast<QMenuBar*>(w) || qobject_cast<QMenu*>(w);
    return n;
}

} // namespace

TEST(MenuMnemonics, ReadsTheLetterAfterASingleAmpersand) {
    EXPECT_EQ(mnemonic("Серв&ис"), QChar(u'и'));
    EXPECT_EQ(mnemonic("П&Равка"), QChar(u'р'));
    EXPECT_EQ(mnemonic("Печать && &выход"), QChar(u'в'));
    EXPECT_TRUE(mnemonic("Печать").isNull());
    EXPECT_TRUE(mnemonic("Сохранить &&").isNull());
}

TEST(MenuMnemonics, FindsAClashInOneMenuButNotAcrossMenus) {
    QMenuBar bar;
    QMenu* edit = bar.addMenu("П&равка");
    QMenu* service = bar.addMenu("Се&рвис");
    edit->addAction("&Добавить");
    edit->addAction("&Удалить");
    service->addAction("&Добавить");
    const QStringList found = clashes("окно", bar.actions());
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0], "окно: «П&равка» и «Се&рвис»");
    EXPECT_TRUE(clashes("окно", edit->actions()).isEmpty());
    edit->addAction("У&далить все")->setVisible(false);
    EXPECT_TRUE(clashes("окно", edit->actions()).isEmpty()) << "a hidden item takes no letter";
    edit->addAction("&Удалить все");
    EXPECT_EQ(clashes("окно", edit->actions()).size(), 1);
}

class ProgramMenus : public ::testing::Test, public ScriptedServices {};

TEST_F(ProgramMenus, NoTwoTitlesOrItemsOfOneMenuShareAMnemonic) {
    const QString baseDir = home.file("base");
    tables::createDemoBase(baseDir, QDate(2026, 3, 14));
    loc.setBase(QStringLiteral("Магазин"), baseDir);
    BaseTables tables;
    tables.sheet.open(baseDir, tables::kSheet);
    tables.catalogue.open(baseDir, tables::kCatalogue);
    tables.paidOut.open(baseDir, tables::kPaidOut);
    ScriptedPrintHouse print;
    NullProgress gauge;
    AppWindows* app = nullptr;
    EventOptions options;
    {
        TForm1 form(
            services, tables, gauge,
            [&](const MainWindowParts& parts) {
                auto made = std::make_unique<AppWindows>(parts);
                app = made.get();
                return std::unique_ptr<SubsystemWindows>(std::move(made));
            },
            &print);
        ASSERT_NE(app, nullptr);
        // Every window with a menu: the main window, the catalogue editor and chooser, the cash,
        // a waybill, the preview and the journal.
        ASSERT_NE(app->catalogue().ensureEditor(), nullptr);
        ASSERT_NE(app->catalogue().ensureChooser(), nullptr);
        app->cash().window();
        TForm3 waybill(services, &form, &print);
        TFormPrev preview(services, print, std::nullopt, &form);
        TfmEventList journal(services, options, &form);
        EXPECT_GE(menuCount(), 15) << "the menus of the windows above were built";

        const QStringList found = clashesInEveryMenu();
        EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
    }
}
