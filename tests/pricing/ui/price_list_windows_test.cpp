// The price-list windows over a temporary base: TfmList (groups, moves, counts, the table written
// at close, the preview of kind 7) and TfmPlop (column choices, reading and writing [PlistOpt]).

#include "pricing/ui/Plopt.h"
#include "pricing/ui/PriceList.h"

#include "catalogue/catalogue_table.h"
#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/ini_file.h"
#include "data/settings.h"
#include "support/scripted_print_house.h"
#include "support/scripted_services.h"
#include "support/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

// Lets gtest print QString values in failure messages as quoted UTF-8 text rather than raw bytes.
// It sits outside the torgal namespace, beside QString, so gtest's printer can find it.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace torgal {
namespace {

using test::child;

// Returns the row texts in display order, so an expectation checks the contents and the order of a
// list at once.
QStringList items(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Reads the price-groups table in dir and returns one string per record in table order, with field
// values joined by '|'. When fields is given, the lower-cased field names are appended to it as
// well. With the single field grup0, each record becomes just its value, as in {"Выпечка",
// "Батон"}.
QStringList records(const QString& dir, QStringList* fields = nullptr) {
    DbfTable t;
    t.open(dir, tables::kPriceGroups);
    if (fields)
        for (const FieldDef& f : t.fieldDefs())
            *fields << f.name.toLower();
    QStringList out;
    for (t.first(); !t.eof(); t.next()) {
        QStringList r;
        for (int f = 0; f < t.fieldCount(); ++f)
            r << t.asString(f);
        out << r.join('|');
    }
    return out;
}

// Sets up a directory named "base" under the test home and registers it as the base "Киоск". The
// sheet and the catalogue get the same three products in rows 1 to 3, and row 0 stays empty. The
// window is only built by open(), so a test can arrange things before the window first reads them.
struct PriceListWindowTest : ::testing::Test, test::ScriptedServices {
    QString base = home.file("base");
    // Four rows: the fixture writes products into rows 1 to 3 of column 0.
    StringGrid sheet{15, 4};
    StringGrid catalogue{catcol::Count, 4};
    test::ScriptedPrintHouse house;
    std::unique_ptr<TfmList> form;

    PriceListWindowTest() {
        QDir().mkpath(base);
        loc.setBase(QStringLiteral("Киоск"), base);
        const QStringList names{"Сок", "Чай", "Батон"};
        for (int r = 1; r <= 3; ++r) {
            sheet.setCell(0, r, names[r - 1]);
            catalogue.setCell(catcol::Name, r, names[r - 1]);
            catalogue.setCell(catcol::TagName1, r, names[r - 1]);
            // Prices use a decimal comma: "1,00", "2,00", "3,00" in sheet order.
            catalogue.setCell(catcol::Price, r, QString::number(r) + ",00");
        }
    }
    // Destroys the window while the print house and the grids it was given still exist.
    ~PriceListWindowTest() override { form.reset(); }

    // Builds the window once and shows it on every call. The window gets the sheet through the
    // link, a callback that returns the catalogue, and the print house. After form.reset(), the
    // next call builds a fresh window, and that window reads the stored table again.
    TfmList* open() {
        if (!form) {
            SheetLink link;
            link.grid = &sheet;
            form = std::make_unique<TfmList>(
                services, link, [this] { return &catalogue; }, &house);
        }
        form->show();
        return form.get();
    }
    // Widgets are looked up by object name. ListBox1 holds the products of the current group,
    // ListBox2 the unassigned ones, and ComboBox1 the group names. Label3 counts the group list
    // and Label4 the free list.
    QListWidget* group() { return child<QListWidget>(form.get(), "ListBox1"); }
    QListWidget* free() { return child<QListWidget>(form.get(), "ListBox2"); }
    QComboBox* groups() { return child<QComboBox>(form.get(), "ComboBox1"); }
    QString count(const char* label) { return child<QLabel>(form.get(), label)->text(); }
    // If name is not in the free list, value(0) yields null and nothing is selected. Button1Click
    // then only shows its "no product" message.
    void moveIn(const QString& name) {
        free()->setCurrentItem(free()->findItems(name, Qt::MatchExactly).value(0));
        form->Button1Click();
    }
    // Closing the window is what writes the table, so records() is only checked after this call.
    void closeWindow() { form->reject(); }
};

// No table exists before the first open. Opening creates the table with a single default group.
// Closing then stores just that group's name.
TEST_F(PriceListWindowTest, FirstUseShowsOneNewGroupAndEveryProductUnassigned) {
    open();
    EXPECT_EQ(form->windowTitle(), "Формирование прайс-листа");
    ASSERT_TRUE(DbfTable::exists(base, tables::kPriceGroups));
    EXPECT_EQ(groups()->count(), 1);
    EXPECT_EQ(groups()->currentText(), "Новая группа");
    // Sorted alphabetically, whatever the sheet's order (Сок, Чай, Батон).
    EXPECT_EQ(items(free()), (QStringList{"Батон", "Сок", "Чай"})); // sorted
    EXPECT_EQ(count("Label3"), "Всего: 0");
    EXPECT_EQ(count("Label4"), "Всего: 3");
    closeWindow();
    EXPECT_EQ(records(base), QStringList{"Новая группа"});
}

TEST_F(PriceListWindowTest, ProductsMoveBetweenTheListsAndTheTableFollowsAtClose) {
    open();
    // Row 1 of the sorted free list (Батон, Сок, Чай).
    free()->setCurrentRow(1); // "Сок"
    form->Button1Click();
    EXPECT_EQ(items(group()), QStringList{"Сок"});
    EXPECT_EQ(items(free()), (QStringList{"Батон", "Чай"}));
    // The selected row index stays at 1. After Сок leaves, row 1 holds Чай, so the next
    // Button1Click moves Чай without a new selection.
    EXPECT_EQ(free()->currentItem()->text(), "Чай"); // the same position stays selected
    form->Button1Click();
    EXPECT_EQ(items(group()), (QStringList{"Сок", "Чай"}));
    EXPECT_EQ(count("Label3"), "Всего: 2");
    EXPECT_EQ(count("Label4"), "Всего: 1");

    group()->setCurrentRow(0); // "Сок" back
    form->Button3Click();
    EXPECT_EQ(items(group()), QStringList{"Чай"});
    EXPECT_EQ(items(free()), (QStringList{"Батон", "Сок"}));
    closeWindow();
    // Each group is stored as a record with its name, followed by one record per product in it.
    EXPECT_EQ(records(base), (QStringList{"Новая группа", "Чай"}));

    // Next time: the group is read back, and a product gone from the sheet leaves it.
    form.reset();
    // Row 2 held Чай. Once Чай is gone from the sheet, it is dropped from its group on reading,
    // and the new name Кофе shows up among the free products.
    sheet.setCell(0, 2, "Кофе"); // "Чай" is no longer sold
    open();
    EXPECT_TRUE(items(group()).isEmpty());
    EXPECT_EQ(items(free()), (QStringList{"Батон", "Кофе", "Сок"}));
    closeWindow();
    EXPECT_EQ(records(base), QStringList{"Новая группа"});
}

// A move with no selected item only shows a plain message and moves nothing. A move with no group
// at all gives a different message.
TEST_F(PriceListWindowTest, MovesWithoutASelectionOnlyExplain) {
    open();
    form->Button1Click();
    form->Button3Click();
    EXPECT_EQ(dialogs.texts(), (QStringList{"Не выбран товар!", "Не выбран товар!"}));
    EXPECT_EQ(dialogs.shown().at(0).kind, test::ShownDialog::Plain);
    EXPECT_EQ(items(free()).size(), 3);

    // The queued Ok answers the delete confirmation that SpeedButton3Click asks for.
    dialogs.answer(Answer::Ok);
    form->SpeedButton3Click(); // the only group goes
    EXPECT_EQ(groups()->count(), 0);
    dialogs.clear();
    free()->setCurrentRow(0);
    form->Button1Click();
    EXPECT_EQ(dialogs.texts(), QStringList{"Не выбрано название группы товаров!"});
}

// SpeedButton2Click swaps the combo box for an edit line, and Return takes the name and swaps them
// back. The new group becomes current and starts empty. Deleting a group asks first, returns its
// products to the free list, and makes the remaining group current.
TEST_F(PriceListWindowTest, GroupsAreAddedByNameAndDeletedWithTheirProductsFreed) {
    open();
    moveIn("Сок");
    form->SpeedButton2Click();
    QLineEdit* edit = child<QLineEdit>(form.get(), "Edit5");
    EXPECT_TRUE(edit->isVisible());
    EXPECT_FALSE(groups()->isVisible());
    edit->setText("Выпечка");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_TRUE(groups()->isVisible());
    EXPECT_EQ(groups()->currentText(), "Выпечка");
    EXPECT_TRUE(items(group()).isEmpty());
    moveIn("Батон");

    // A name already there adds nothing.
    form->SpeedButton2Click();
    edit->setText("Выпечка");
    QTest::keyClick(edit, Qt::Key_Return);
    // Still 2: Новая группа and Выпечка. The duplicate name added no third group.
    EXPECT_EQ(groups()->count(), 2);

    // Cancelled: nothing happens.
    groups()->setCurrentIndex(0);
    dialogs.answer(Answer::Cancel);
    form->SpeedButton3Click();
    EXPECT_EQ(dialogs.lastText(), "Удалить группу?");
    EXPECT_EQ(groups()->count(), 2);

    dialogs.answer(Answer::Ok);
    form->SpeedButton3Click();
    EXPECT_EQ(groups()->count(), 1);
    EXPECT_EQ(groups()->currentText(), "Выпечка");
    EXPECT_EQ(items(group()), QStringList{"Батон"});
    // Сок came back from the deleted Новая группа, and the free list stays sorted.
    EXPECT_EQ(items(free()), (QStringList{"Сок", "Чай"}));
    EXPECT_EQ(count("Label4"), "Всего: 2");
    closeWindow();
    QStringList fields;
    EXPECT_EQ(records(base, &fields), (QStringList{"Выпечка", "Батон"}));
    // The table has a single column, used both for group names and for product names.
    EXPECT_EQ(fields, QStringList{"grup0"});
}

// While the window exists, the print house's dispatcher holds a price-list document. Button2Click
// previews it using the date from house.values. Destroying the window removes the document again.
TEST_F(PriceListWindowTest, PreviewDrawsThePriceListOfTheComposition) {
    open();
    moveIn("Сок");
    EXPECT_TRUE(house.dispatcher().hasDocument(ReportKind::PriceList));
    house.values.date = QDate(2026, 12, 13);
    form->Button2Click();
    ASSERT_EQ(house.previewed, std::vector<ReportKind>{ReportKind::PriceList});
    EXPECT_EQ(house.lastPageCount, 3); // title, contents, one product page
    // The date set on the house appears in the preview as dd.MM.yyyy.
    EXPECT_NE(house.lastPreview.findText("13.12.2026"), nullptr);

    form.reset();
    EXPECT_FALSE(house.dispatcher().hasDocument(ReportKind::PriceList));
}

// ---------------------------------------------------------------- options

struct PloptTest : ::testing::Test, test::ScriptedServices {
    // The options window is built once per test, and ini() reopens the program's settings file
    // each time it is called.
    TfmPlop form{services};
    template <class W> W* c(const char* name) { return child<W>(&form, name); }
    IniFile ini() const { return IniFile(loc.programIni()); }
};

// CheckBox15 stays enabled only while neither CheckBox1 nor CheckBox2 is checked. Disabling it
// also clears it, and re-enabling it does not check it again.
TEST_F(PloptTest, ExtraColumnsTakeAwayTheTwoColumnChoice) {
    form.FormActivate();
    auto* two = c<QCheckBox>("CheckBox15");
    EXPECT_TRUE(two->isEnabled());
    two->setChecked(true);
    c<QCheckBox>("CheckBox1")->setChecked(true); // "доп. цена"
    EXPECT_FALSE(two->isChecked());
    EXPECT_FALSE(two->isEnabled());
    c<QCheckBox>("CheckBox2")->setChecked(true);
    c<QCheckBox>("CheckBox1")->setChecked(false);
    EXPECT_FALSE(two->isEnabled()); // "един. измерения" still on
    c<QCheckBox>("CheckBox2")->setChecked(false);
    EXPECT_TRUE(two->isEnabled());
    EXPECT_FALSE(two->isChecked());
}

// Without a settings file, activation leaves every control at its initial text. Button1Click
// writes all [PlistOpt] keys, and a memo is stored as a line count plus one key per line.
// Button2Click discards the edits, and the next FormActivate reads the file again.
TEST_F(PloptTest, AcceptWritesEveryKeyAndTheNextActivationReadsThemBack) {
    form.FormActivate(); // no file: the controls keep their initial texts
    EXPECT_EQ(c<QLineEdit>("Edit3")->text(), "Модель");
    c<QCheckBox>("CheckBox6")->setChecked(true);
    c<QCheckBox>("CheckBox5")->setChecked(true);
    c<QLineEdit>("Edit5")->setText("Цена, руб");
    setMemoLines(*c<QPlainTextEdit>("Memo1"), {"ООО Ромашка", "ул. Садовая", "тел. 1"});
    c<QComboBox>("ComboBox2")->setCurrentText("10");
    dialogs.color(0x00FF00);
    // The scripted colour dialog returns 0x00FF00, which is written as grcolor 65280.
    form.SpeedButton1Click();
    form.Button1Click();

    const IniFile f = ini();
    namespace k = settings::plistopt;
    EXPECT_TRUE(settings::read(f, k::titpage));
    EXPECT_FALSE(settings::read(f, k::contents));
    EXPECT_TRUE(settings::read(f, k::newpage));
    EXPECT_EQ(f.readString("PlistOpt", "prname"), "Цена, руб");
    EXPECT_EQ(f.readString("PlistOpt", "m1Count"), "3");
    // Lines are numbered from 0, so titabout2 is the memo's third line.
    EXPECT_EQ(f.readString("PlistOpt", "titabout2"), "тел. 1");
    EXPECT_EQ(f.readString("PlistOpt", "m2Count"), "2");
    // Memo2 was not edited, so its two initial lines are written as they are.
    EXPECT_EQ(f.readString("PlistOpt", "titTheme0"), "Компьютерное оборудование");
    EXPECT_EQ(f.readString("PlistOpt", "titTheme1"), "Прайс-лист"); // blanks around "=" are not part of a value
    EXPECT_EQ(f.readString("PlistOpt", "allfsize"), "10");
    EXPECT_EQ(f.readString("PlistOpt", "grfsize"), "8");
    EXPECT_EQ(f.readString("PlistOpt", "grcolor"), "65280");
    EXPECT_EQ(f.readString("PlistOpt", "grfcolof"), "-2147483640");
    // These keys are only checked for presence, whatever their values.
    for (const char* key : {"titpage", "contents", "Sort",      "newpage",     "UpRow",   "DownRow", "MorePrice",
                            "fieldn",  "ed",       "em",        "dp",          "two",     "edname",  "emname",
                            "prname",  "dpname",   "UpRowText", "DownRowText", "grfBold", "drfItal", "grfline"})
        EXPECT_TRUE(f.hasKey("PlistOpt", key)) << key;

    // Shrinking the memo writes the count and the kept line; the others stay in the file.
    setMemoLines(*c<QPlainTextEdit>("Memo1"), {"ООО Ромашка"});
    // Line keys beyond the new count are not removed, so titabout2 keeps the old third line.
    form.Button1Click();
    EXPECT_EQ(f.readString("PlistOpt", "m1Count"), "1");
    EXPECT_EQ(f.readString("PlistOpt", "titabout2"), "тел. 1");

    // "Отмена" drops changes: the next activation reads the file again.
    c<QLineEdit>("Edit5")->setText("другое");
    c<QCheckBox>("CheckBox6")->setChecked(false);
    form.Button2Click();
    form.FormActivate();
    EXPECT_EQ(c<QLineEdit>("Edit5")->text(), "Цена, руб");
    EXPECT_TRUE(c<QCheckBox>("CheckBox6")->isChecked());
    EXPECT_EQ(memoLines(*c<QPlainTextEdit>("Memo1")), QStringList{"ООО Ромашка"});
    EXPECT_EQ(c<QComboBox>("ComboBox2")->currentText(), "10");
    EXPECT_EQ(form.fillColor(), 0x00FF00);
}

// The file exists but has no [PlistOpt] section. Edits keep their initial texts, each memo becomes
// two empty lines, and the checkboxes take their defaults.
TEST_F(PloptTest, AFileWithoutTheSectionKeepsEditsAndEmptiesTheMemoLines) {
    IniFile(loc.programIni()).writeString("Start", "Show", "1");
    form.FormActivate();
    EXPECT_EQ(c<QLineEdit>("Edit3")->text(), "Модель");
    EXPECT_EQ(c<QLineEdit>("Edit2")->text(), "Цены указаны для конечного пользователя с учетом НДС");
    EXPECT_EQ(memoLines(*c<QPlainTextEdit>("Memo1")), (QStringList{"", ""}));
    EXPECT_EQ(memoLines(*c<QPlainTextEdit>("Memo2")), (QStringList{"", ""}));
    EXPECT_TRUE(c<QCheckBox>("CheckBox6")->isChecked()); // the renderer's default
    EXPECT_FALSE(c<QCheckBox>("CheckBox5")->isChecked());
}

// Button3Click sets every control to its default without activating the window or touching the
// file.
TEST_F(PloptTest, DefaultsResetTheControlsWithoutWriting) {
    c<QCheckBox>("CheckBox14")->setChecked(true);
    c<QCheckBox>("CheckBox9")->setChecked(true);
    c<QComboBox>("ComboBox1")->setCurrentText("12");
    form.Button3Click();
    for (const char* box : {"CheckBox6", "CheckBox7", "CheckBox4", "CheckBox11", "CheckBox12", "CheckBox13",
                            "CheckBox2", "CheckBox3", "CheckBox1", "CheckBox8"})
        EXPECT_TRUE(c<QCheckBox>(box)->isChecked()) << box;
    for (const char* box : {"CheckBox5", "CheckBox14", "CheckBox9", "CheckBox10", "CheckBox15"})
        EXPECT_FALSE(c<QCheckBox>(box)->isChecked()) << box;
    // Disabled because CheckBox1 and CheckBox2 are on by default, following the rule from the
    // first options test.
    EXPECT_FALSE(c<QCheckBox>("CheckBox15")->isEnabled());
    EXPECT_EQ(c<QLineEdit>("Edit3")->text(), "един. измерения");
    EXPECT_EQ(c<QLineEdit>("Edit5")->text(), "цена(руб)");
    EXPECT_EQ(c<QComboBox>("ComboBox1")->currentText(), "8");
    EXPECT_EQ(c<QLabel>("Label10")->font().pointSize(), 8);
    EXPECT_TRUE(c<QLabel>("Label10")->font().bold());
    EXPECT_EQ(form.fillColor(), settings::colors::SysButtonFace);
    EXPECT_FALSE(ini().exists());
}

} // namespace
} // namespace torgal
