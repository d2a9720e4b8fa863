// The import window TfmImport over a demo base (41 products, codes 1 .. 41, all in the stock
// sheet), and the catalogue editor's "Сохранить в HTML" through a scripted printing house.

#include "catalogue/catalogue_html.h"
#include "catalogue/catalogue_table.h"
#include "catalogue/ui/SprEdit.h"
#include "catalogue/ui/catalogue_windows.h"
#include "catalogue/ui/import.h"

#include "data/base_tables.h"
#include "data/codec.h"
#include "data/dbf_table.h"
#include "data/progress.h"
#include "sheet/sheet_table.h"
#include "support/dbf_builder.h"
#include "support/modal_steps.h"
#include "support/paradox_builder.h"
#include "support/scripted_print_house.h"
#include "support/scripted_services.h"
#include "support/widgets.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <gtest/gtest.h>

// Tests the import window over a demo base of 41 products, and the catalogue editor's HTML export,
// with every dialog answered by scripted services. The fixture loads the demo stock sheet into a
// grid and wires a SheetLink whose callbacks only count modifications and total recounts. It then
// builds a Catalogue and a TfmImport that reaches the catalogue's working copy through a lambda.
// Each import test writes a DBF price list, opens it in the form, maps fields through the numbered
// combo boxes and presses import, answering the confirmation in advance. PrintTo lets gtest show
// QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace torgal {
namespace {

using test::child;
using test::DbfBuilder;
using test::ModalSteps;
using test::ShownDialog;

// Collects one column from row 1 downwards, skipping the heading row 0, so the 41-row demo
// catalogue gives 41 entries and `.mid(41)` yields only the appended rows.
QStringList column(const StringGrid& g, int col) {
    QStringList out;
    for (int r = 1; r < g.rowCount(); ++r)
        out << g.cell(col, r);
    return out;
}

QStringList items(const QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

struct ImportWindow : ::testing::Test, test::ScriptedServices {
    EventOptions options;
    QString base;
    DbfTable sheetTable, spr;
    StringGrid sheet;
    SheetLink link;
    // These count calls of the link's setModified and recountTotals, so a test can tell whether an
    // import touched the stock sheet.
    int modified = 0, totals = 0;
    test::ScriptedPrintHouse print;
    std::unique_ptr<Catalogue> cat;
    std::unique_ptr<TfmImport> form;

    // The order matters: the base must exist before its tables are opened, and `cat` must be built
    // before `form`, whose lambda dereferences it.
    ImportWindow() {
        base = home.file("base");
        tables::createDemoBase(base, clock.today());
        loc.setBase(QStringLiteral("Демо"), base);
        sheetTable.open(base, tables::kSheet);
        spr.open(base, tables::kCatalogue);
        NullProgress gauge;
        LoadSheet(sheetTable, spr, sheet, gauge);
        link.grid = &sheet;
        link.recountRow = [](int) {};
        link.recountTotals = [this] { ++totals; };
        link.setModified = [this] { ++modified; };
        link.setAutosaveEnabled = [](bool) {};
        link.showRow = [](int) {};
        cat = std::make_unique<Catalogue>(services, options, link, spr, nullptr, &print);
        // The lambda reads the working copy each time it is called, not once at construction.
        form = std::make_unique<TfmImport>(services, link, [this] { return cat->workingCopy(); });
    }

    StringGrid& work() { return *cat->workingCopy(); }

    // A supplier's list of `n` products: NAIM, CENA N(10,2) holding i,25, ED, KOD N(6); optionally
    // one more record whose price field holds no number.
    QString priceList(int n, const QString& badPriceAt = {}) {
        // Each generated record stores the price as "i.25", which the preview and the catalogue
        // show as "1,25", "2,25" and so on.
        DbfBuilder b;
        b.fields = {{"NAIM", 'C', 30}, {"CENA", 'N', 10, 2}, {"ED", 'C', 6}, {"KOD", 'N', 6}};
        for (int i = 1; i <= n; ++i)
            b.record({"Новый " + QString::number(i), QString::number(i) + ".25", "кг", QString::number(900 + i)});
        if (!badPriceAt.isEmpty())
            b.rawRecord(" " + cp1251::encode(badPriceAt).leftJustified(30, ' ') + "   1,2,3,4" +
                        cp1251::encode(u"кг    ") + "     1");
        // Every call writes the same file, replacing any earlier list.
        const QString path = home.file("price.dbf");
        test::writeAll(path, b.build());
        return path;
    }

    // By default, maps NAIM to the name box (1) and CENA to the price box (2).
    void mapName(const QString& name = "NAIM", const QString& price = "CENA") {
        form->comboBox(1)->setCurrentText(name);
        form->comboBox(2)->setCurrentText(price);
    }

    // Reads the preview grid's display text, which is empty where no source field is mapped for
    // that column.
    QString cellShown(int row, int col) const { return form->DBGrid1()->model()->index(row, col).data().toString(); }
};

// Before any source is opened, only the name box is enabled and the import button stays disabled.
TEST_F(ImportWindow, StartsWithOnlyTheNameFieldOpen) {
    EXPECT_EQ(form->windowTitle(), "Импорт данных в справочник");
    EXPECT_TRUE(form->comboBox(1)->isEnabled());
    for (int n = 2; n <= 8; ++n)
        EXPECT_FALSE(form->comboBox(n)->isEnabled()) << n;
    EXPECT_FALSE(form->importButton()->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(form.get(), "RadioButton1")->isChecked());
    EXPECT_TRUE(child<QLabel>(form.get(), "Label9")->text().isEmpty());
    EXPECT_EQ(child<QGroupBox>(form.get(), "GroupBox1")->title(), "Поля для импорта");
    EXPECT_EQ(form->comboBox(1)->toolTip(), "Веберите поле базы для наименования товара");
    QStringList titles;
    for (int c = 0; c < 8; ++c)
        titles << form->DBGrid1()->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"Наименование", "Цена", "Един. измерен.", "Емкость", "Производитель",
                                   "Наимен1 для ценника", "Наимен2 для ценника", "Штрихкод"}));
}

// `cut` lists the headings of the first seven preview columns that are narrower than their text
// plus an 8-pixel margin.
TEST_F(ImportWindow, PreviewHeadingsShowWhole) {
    const QFontMetrics fm(form->DBGrid1()->horizontalHeader()->font());
    auto cut = [&] {
        QStringList texts;
        for (int c = 0; c < 7; ++c) {
            const QString title = form->DBGrid1()->model()->headerData(c, Qt::Horizontal).toString();
            if (form->DBGrid1()->columnWidth(c) < fm.horizontalAdvance(title) + 8)
                texts << title;
        }
        return texts;
    };
    EXPECT_EQ(cut(), QStringList{});
    // Choosing the price field sets its column again.
    dialogs.file(priceList(1));
    // Button1Click shows the scripted open-file dialog, which returns `priceList(1)`'s path.
    form->Button1Click();
    mapName();
    EXPECT_EQ(cut(), QStringList{});
}

TEST_F(ImportWindow, OpenedSourceIsOfferedAndTheGridFollowsTheMapping) {
    const QString path = priceList(3);
    dialogs.file(path);
    form->Button1Click();
    EXPECT_EQ(dialogs.shown().value(0).text, "Базы для импорта");
    EXPECT_EQ(child<QLabel>(form.get(), "Label9")->text(), path);
    EXPECT_EQ(items(form->comboBox(1)), (QStringList{"NAIM", "CENA", "ED", "KOD"}));
    // The price box offers only the numeric fields CENA and KOD, while boxes 7 and 8 offer every
    // field.
    EXPECT_EQ(items(form->comboBox(2)), (QStringList{"CENA", "KOD"})) << "numeric fields only";
    EXPECT_EQ(items(form->comboBox(7)), items(form->comboBox(1)));
    EXPECT_EQ(items(form->comboBox(8)), items(form->comboBox(1))) << "the barcode from any field";
    EXPECT_TRUE(form->comboBox(1)->currentText().isEmpty());
    EXPECT_FALSE(form->importButton()->isEnabled());

    // Choosing an existing name field enables the import button and the other boxes, and fills the
    // preview with all three records.
    form->comboBox(1)->setCurrentText("NAIM");
    EXPECT_TRUE(form->importButton()->isEnabled());
    EXPECT_TRUE(form->comboBox(4)->isEnabled());
    EXPECT_EQ(form->DBGrid1()->model()->rowCount(), 3);
    EXPECT_EQ(cellShown(1, 0), "Новый 2");
    EXPECT_EQ(cellShown(1, 2), "") << "nothing chosen for the unit yet";
    form->comboBox(3)->setCurrentText("ED");
    EXPECT_EQ(cellShown(1, 2), "кг");
    form->comboBox(2)->setCurrentText("CENA");
    EXPECT_EQ(cellShown(0, 1), "1,25");
    EXPECT_EQ(form->DBGrid1()->columnWidth(1), 64);

    // Text typed into the name box that matches no field disables the import button and the
    // dependent boxes again, and empties the preview.
    form->comboBox(1)->setCurrentText("NAIMX"); // typed: no such field
    EXPECT_FALSE(form->importButton()->isEnabled());
    EXPECT_FALSE(form->comboBox(2)->isEnabled());
    EXPECT_EQ(cellShown(1, 0), "");
}

TEST_F(ImportWindow, SourceThatCannotBeOpenedIsNamedAndLeavesTheMappingEmpty) {
    form->openSource(priceList(2));
    mapName();
    ASSERT_TRUE(form->importButton()->isEnabled());

    const QString broken = home.file("broken.db");
    // A file of 100 'z' bytes cannot be opened, so exactly one error dialog naming the path is
    // expected.
    test::writeAll(broken, QByteArray(100, 'z'));
    form->openSource(broken);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].kind, ShownDialog::Error);
    EXPECT_TRUE(dialogs.shown()[0].text.contains(broken)) << dialogs.shown()[0].text.toStdString();
    EXPECT_EQ(form->source(), nullptr);
    // After the failure, every mapping box from 1 to 7 is emptied and the source is dropped.
    for (int n = 1; n <= 7; ++n) {
        EXPECT_EQ(form->comboBox(n)->count(), 0) << n;
        EXPECT_TRUE(form->comboBox(n)->currentText().isEmpty()) << n;
    }
    EXPECT_FALSE(form->importButton()->isEnabled());
    EXPECT_EQ(form->DBGrid1()->model()->rowCount(), 0);
}

// In append mode the 3 new records follow the demo's 41, taking codes 42 to 44, and the grid holds
// 45 rows with the heading. The stock sheet is left alone and `modified` stays 0.
TEST_F(ImportWindow, AppendingAddsAfterTheLastCodeAndKeepsTheSheet) {
    form->openSource(priceList(3));
    mapName();
    const QStringList sheetBefore = column(sheet, sheetcol::Name);
    dialogs.answer(Answer::Ok);
    form->Button2Click();
    EXPECT_EQ(dialogs.texts(), (QStringList{"Импортировать с добавлением данных?", "Данные успешно импортированы!"}));
    EXPECT_EQ(dialogs.shown()[0].kind, ShownDialog::Confirmation);
    EXPECT_EQ(dialogs.shown()[1].kind, ShownDialog::Information);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    ASSERT_EQ(work().rowCount(), 45);
    EXPECT_EQ(column(work(), catcol::Code).mid(41), (QStringList{"42", "43", "44"}));
    EXPECT_EQ(column(work(), catcol::Price).mid(41), (QStringList{"1,25", "2,25", "3,25"}));
    EXPECT_EQ(column(sheet, sheetcol::Name), sheetBefore);
    EXPECT_EQ(modified, 0);
}

// Replace mode renumbers the 10 imported records 1 to 10 (11 rows with the heading). It cuts the
// sheet to the heading plus one "***" row with price and code 0, which also marks the sheet
// modified and recounts its totals.
TEST_F(ImportWindow, ReplacingLeavesTheRecordsAndAOneRowSheet) {
    form->openSource(priceList(10));
    mapName();
    child<QRadioButton>(form.get(), "RadioButton2")->setChecked(true);
    dialogs.answer(Answer::Ok);
    form->Button2Click();
    EXPECT_EQ(dialogs.texts().value(0), "Импортировать с заменой данных?\r"
                                        "(Все уже существующие товары в справочнике будут удалены!!!)");
    ASSERT_EQ(work().rowCount(), 11);
    QStringList codes;
    for (int i = 1; i <= 10; ++i)
        codes << QString::number(i);
    EXPECT_EQ(column(work(), catcol::Code), codes);
    ASSERT_EQ(sheet.rowCount(), 2);
    EXPECT_EQ(sheet.cell(sheetcol::Name, 1), "***");
    EXPECT_EQ(sheet.cell(sheetcol::Price, 1), "0");
    EXPECT_EQ(sheet.cell(sheetcol::Code, 1), "0");
    EXPECT_GE(modified, 1);
    EXPECT_GE(totals, 1);
}

TEST_F(ImportWindow, CancelAtEitherQuestionChangesNothing) {
    form->openSource(priceList(3));
    mapName();
    // Both modes are tried in turn; clearing the dialogs first makes the size check count only
    // this pass's question.
    for (const char* radio : {"RadioButton1", "RadioButton2"}) {
        child<QRadioButton>(form.get(), radio)->setChecked(true);
        dialogs.clear();
        dialogs.answer(Answer::Cancel);
        form->Button2Click();
        EXPECT_EQ(dialogs.shown().size(), 1) << radio;
        // 42 rows means the heading plus the demo's 41 records, unchanged.
        EXPECT_EQ(work().rowCount(), 42) << radio;
        EXPECT_EQ(sheet.rowCount(), 42) << radio;
        EXPECT_EQ(modified, 0) << radio;
    }
}

// The unreadable price is stored as "0,00", and the closing message becomes an error instead of
// the success notice.
TEST_F(ImportWindow, UnreadablePriceGivesZeroAndTheTwoLineErrorMessage) {
    form->openSource(priceList(2, "Испорченный"));
    mapName();
    dialogs.answer(Answer::Ok);
    form->Button2Click();
    EXPECT_EQ(column(work(), catcol::Name).mid(41), (QStringList{"Новый 1", "Новый 2", "Испорченный"}));
    EXPECT_EQ(column(work(), catcol::Price).mid(41), (QStringList{"1,25", "2,25", "0,00"}));
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown()[1].kind, ShownDialog::Error);
    EXPECT_EQ(dialogs.shown()[1].text, "Данные импортированы.\rОбнаружена ошибка при копировании цен!!!");
}

TEST_F(ImportWindow, ImportFromTheMenuShowsTheEditorWhoseClosingStoresTheCatalogue) {
    const QString path = home.file("ТОВАРЫ.DB");
    // A Paradox table with two products is the source here, opened from within the modal import
    // window.
    test::writePdx(path, {{"Товар", pxfAlpha, 30}, {"Цена", pxfNumber, 8}},
                   {{QString("Сметана 20%"), 58.4}, {QString("Творог"), 99.0}});
    ModalSteps steps;
    // The steps run in order as each modal window appears: first the import window, which replaces
    // the catalogue, then the editor, which is closed with NExitClick.
    steps.then<TfmImport>([&](TfmImport* w) {
        w->openSource(path);
        w->comboBox(1)->setCurrentText("Товар");
        w->comboBox(2)->setCurrentText("Цена");
        child<QRadioButton>(w, "RadioButton2")->setChecked(true);
        dialogs.answer(Answer::Ok);
        w->importButton()->click();
    });
    steps.then<TfmSprEdit>([](TfmSprEdit* e) { e->NExitClick(); });
    cat->openImport();

    // Reading SPR back from disk shows what closing the editor stored: only the two imported
    // records, coded 1 and 2.
    DbfTable stored;
    stored.open(base, tables::kCatalogue);
    QStringList records;
    for (stored.first(); !stored.eof(); stored.next())
        records << stored.asString("KOD") + " " + stored.asString("NAIM") + " " + stored.asString("Price");
    EXPECT_EQ(records, (QStringList{"1 Сметана 20% 58,40", "2 Творог 99,00"}));
    EXPECT_EQ(dialogs.texts().last(), "Данные успешно импортированы!");
}

// ---------------------------------------------------------------- "Сохранить в HTML"

TEST_F(ImportWindow, EditorSavesTheCatalogueAsHtmlDatedByThePrintParameters) {
    // The scripted printing house returns this date as the print parameters.
    print.values.date = QDate(2026, 2, 14);
    TfmSprEdit* editor = cat->ensureEditor();
    ASSERT_NE(editor, nullptr);
    // The save dialog is answered with "shop"; the check expects the page to be written to
    // "shop.html".
    dialogs.file(home.file("shop"));
    editor->HTML1Click();
    ASSERT_EQ(print.asked.size(), 1u);
    EXPECT_EQ(print.asked[0], ParamsUse::Html);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].kind, ShownDialog::SaveFile);
    // The file must equal the page that catalogueHtml builds from the editor's working copy, using
    // the base name "Демо" and the date from the print parameters.
    EXPECT_EQ(test::readAll(home.file("shop.html")),
              catalogue::catalogueHtml(editor->workingCopy(), "Демо", QDate(2026, 2, 14)));
}

TEST_F(ImportWindow, HtmlIsNotWrittenWhenEitherDialogIsCancelled) {
    TfmSprEdit* editor = cat->ensureEditor();
    ASSERT_NE(editor, nullptr);
    // Cancelling the print parameters stops the export before any save dialog is shown.
    print.answers = {false};
    editor->HTML1Click();
    EXPECT_TRUE(dialogs.shown().isEmpty()) << "no save dialog after the parameters were cancelled";

    // The second export gets past the parameters but cancels the save dialog; the parameters have
    // been asked twice, and no .html file exists.
    dialogs.file(std::nullopt);
    editor->HTML1Click();
    EXPECT_EQ(print.asked.size(), 2u);
    EXPECT_TRUE(QDir(home.path()).entryList({"*.html"}).isEmpty());
}

} // namespace
} // namespace torgal
