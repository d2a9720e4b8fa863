// Barcodes in the catalogue's windows over a demo base: the editor's "Штрихкод" column, its F8
// list, finding by barcode in the editor and the chooser, and SHK.DBF as closing the editor
// leaves it (codes followed, deleted products' barcodes gone).

#include "catalogue/barcodes.h"
#include "catalogue/catalogue_table.h"
#include "catalogue/ui/Barcodes.h"
#include "catalogue/ui/SprEdit.h"
#include "catalogue/ui/Tovar2.h"
#include "catalogue/ui/catalogue_windows.h"

#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/progress.h"
#include "platform/grid_view.h"
#include "sheet/sheet_table.h"
#include "support/modal_steps.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_services.h"
#include "support/temp_home.h"
#include "support/widgets.h"

#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

// Drives the catalogue editor, its F8 barcode dialog and the chooser over a demo base, with
// scripted dialogs supplying typed input and answers and recording every warning shown. The
// fixture builds the base, seeds barcodes for products 2 and 41, loads the sheet and builds a
// `Catalogue` over it; each test then works through the editor's working copy. SHK.DBF is checked
// only after `NExitClick` closes the editor, because that is where the tests expect barcodes to
// reach the disk. `PrintTo` lets gtest show `QString` values as text in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace torgal {
namespace {

using test::ModalSteps;
using test::ShownDialog;

// Each character goes as its own click with `Key_unknown` and the character as text, so the grid
// gets typed text rather than key codes.
void type(QWidget* w, const QString& text) {
    for (QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// `home`, `clock`, `loc`, `dialogs` and `services` used below come from `test::ScriptedServices`,
// not from `::testing::Test`.
struct BarcodeWindows : ::testing::Test, test::ScriptedServices {
    EventOptions options;
    QString base;
    DbfTable sheetTable, spr;
    StringGrid sheet;
    // Every callback is a no-op, so the `Catalogue` can call back into the sheet without a sheet
    // window.
    SheetLink link;
    std::unique_ptr<Catalogue> cat;

    BarcodeWindows() {
        base = home.file("base");
        tables::createDemoBase(base, clock.today());
        loc.setBase(QStringLiteral("Демо"), base);
        // Product 2 has two barcodes already, product 41 one.
        {
            DbfTable t;
            StringGrid g;
            t.open(base, tables::kCatalogue);
            catalogue::LoadCatalogue(t, g);
            barcodes::set(g, 2, {"4006381333931", "96385074"});
            barcodes::set(g, 41, {"0036000291452"});
            barcodes::save(base, g);
        }
        sheetTable.open(base, tables::kSheet);
        spr.open(base, tables::kCatalogue);
        NullProgress gauge;
        LoadSheet(sheetTable, spr, sheet, gauge);
        link.grid = &sheet;
        link.recountRow = [](int) {};
        link.recountTotals = [] {};
        link.setModified = [] {};
        link.setAutosaveEnabled = [](bool) {};
        link.showRow = [](int) {};
        cat = std::make_unique<Catalogue>(services, options, link, spr, nullptr);
    }

    // Uses `EXPECT_TRUE` because gtest's `ASSERT_*` cannot be used in a function that returns a
    // value. Waiting for activation makes the later key clicks reach the editor.
    TfmSprEdit* showEditor() {
        TfmSprEdit* e = cat->ensureEditor();
        e->show();
        e->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(e));
        return e;
    }
    // The editor's working copy, read instead of the disk while the editor is open.
    StringGrid& work() { return cat->ensureEditor()->workingCopy(); }
    GridView* view() { return cat->ensureEditor()->StrGrid1(); }
    QList<barcodes::Record> onDisk() const { return barcodes::read(base); }
};

// Expected lists are compared in order, so they are written as `barcodes::read` returns them.
QList<barcodes::Record> recs(std::initializer_list<std::pair<qint64, const char*>> list) {
    QList<barcodes::Record> out;
    for (const auto& [code, digits] : list)
        out << barcodes::Record{code, QString::fromLatin1(digits)};
    return out;
}

TEST_F(BarcodeWindows, TheColumnShowsAndEditsTheFirstBarcode) {
    TfmSprEdit* e = showEditor();
    EXPECT_EQ(work().cell(catcol::Barcode, 0), "Штрихкод");
    EXPECT_EQ(work().cell(catcol::Barcode, 2), "4006381333931");
    EXPECT_GT(view()->shownColWidth(catcol::Barcode), 0);
    EXPECT_EQ(view()->shownColWidth(catcol::MoreBarcodes), -1);

    // Tab from the extra price reaches the barcode.
    ASSERT_TRUE(view()->moveTo(catcol::ExtraPrice, 3));
    QTest::keyClick(view(), Qt::Key_Tab);
    ASSERT_EQ(work().col(), catcol::Barcode);

    // A wrong check digit is refused naming it; the cursor stays and the cell stays in editing.
    type(view(), "4006381333932");
    // Leaving the cell runs the check, so `Key_Up` is what brings up the warning.
    QTest::keyClick(view(), Qt::Key_Up);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].kind, ShownDialog::Warning);
    EXPECT_TRUE(dialogs.shown()[0].text.contains("4006381333932")) << dialogs.shown()[0].text.toStdString();
    EXPECT_TRUE(view()->isEditing());
    EXPECT_EQ(work().row(), 3);

    // Another product's barcode is refused naming that product.
    dialogs.clear();
    // Drops the refused text so the next typing starts from an empty cell.
    view()->cancelEditor();
    type(view(), "96385074");
    QTest::keyClick(view(), Qt::Key_Return);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(dialogs.shown()[0].text.contains("(код 2)")) << dialogs.shown()[0].text.toStdString();

    // A UPC-A is taken in its EAN-13 form; letters cannot be typed.
    dialogs.clear();
    view()->cancelEditor();
    // The `x` cannot be typed, which leaves 042000000000, a 12-digit UPC-A. It is stored with a
    // leading zero as 0042000000000.
    type(view(), "0x42000000000");
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(barcodes::of(work(), 3), QStringList{"0042000000000"});

    // Emptying the column deletes the first barcode; the next one moves up.
    ASSERT_TRUE(view()->moveTo(catcol::Barcode, 2));
    QTest::keyClick(view(), Qt::Key_Return); // opens the editor (F2 here adds a product)
    ASSERT_TRUE(view()->isEditing());
    // Thirteen backspaces clear the 13 digits of 4006381333931.
    for (int i = 0; i < 13; ++i)
        QTest::keyClick(view(), Qt::Key_Backspace);
    EXPECT_EQ(work().cell(catcol::Barcode, 2), "");
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_EQ(barcodes::of(work(), 2), QStringList{"96385074"});

    e->NExitClick();
    ASSERT_FALSE(e->isVisible());
    // Product 2 keeps only its second barcode, product 3 has the new one and product 41 is
    // untouched.
    EXPECT_EQ(onDisk(), recs({{2, "96385074"}, {3, "0042000000000"}, {41, "0036000291452"}}));
}

TEST_F(BarcodeWindows, F8ListsAddsAndDeletes) {
    TfmSprEdit* e = showEditor();
    ASSERT_TRUE(view()->moveTo(catcol::Name, 2));
    // The queued inputs are taken in order, one by each of the three `Button1Click` calls below.
    dialogs.input("40123455");      // EAN-8, accepted
    dialogs.input("5901234123458"); // wrong check digit
    dialogs.input("0036000291452"); // product 41's
    ModalSteps steps;
    steps.then<TfmBarcodes>([](TfmBarcodes* d) {
        EXPECT_EQ(d->windowTitle(), QString("Штрихкоды товара: ") + "Батон нарезной");
        EXPECT_EQ(d->ListBox1()->count(), 2);
        d->Button1Click();
        d->Button1Click();
        d->Button1Click();
        // The two existing barcodes plus the accepted EAN-8; the other two entries are refused
        // with warnings.
        EXPECT_EQ(d->ListBox1()->count(), 3);
        d->ListBox1()->setCurrentRow(0);
        d->Button2Click(); // the first one goes
        // Rejecting the dialog still keeps the list's changes, as the checks after it show.
        d->reject();
    });
    QTest::keyClick(view(), Qt::Key_F8);
    QStringList warnings;
    for (const ShownDialog& d : dialogs.shown())
        if (d.kind == ShownDialog::Warning)
            warnings << d.text;
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[0].contains("контрольная цифра должна быть 7")) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[1].contains("(код 41)")) << warnings[1].toStdString();
    // With 4006381333931 deleted, 96385074 comes first and the new EAN-8 follows.
    EXPECT_EQ(barcodes::of(work(), 2), QStringList({"96385074", "40123455"}));
    EXPECT_EQ(work().cell(catcol::Barcode, 2), "96385074") << "the column follows the list";

    e->NExitClick();
    EXPECT_EQ(onDisk(), recs({{2, "96385074"}, {2, "40123455"}, {41, "0036000291452"}}));
}

TEST_F(BarcodeWindows, BarcodesFollowTheCodeAndGoWithTheProduct) {
    TfmSprEdit* e = showEditor();
    // Renumbering product 41 to 100 should carry its barcode along with it.
    ASSERT_TRUE(view()->moveTo(catcol::Code, 41));
    type(view(), "100");
    QTest::keyClick(view(), Qt::Key_Return);
    ASSERT_TRUE(view()->moveTo(catcol::Name, 2));
    // Answers the confirmation that `NDelClick` asks, so product 2 and both its barcodes go.
    dialogs.answer(Answer::Ok);
    e->NDelClick();
    e->NExitClick();
    ASSERT_FALSE(e->isVisible());
    EXPECT_EQ(onDisk(), recs({{100, "0036000291452"}}));
}

TEST_F(BarcodeWindows, ADamagedBarcodeTableOpensTheCatalogueWithoutBarcodesAndStaysAsItIs) {
    const QString shk = QDir(base).filePath("SHK.DBF");
    // Keeping only the first 40 bytes makes the table unreadable, and these bytes are compared
    // again after the save.
    const QByteArray damaged = test::readAll(shk).left(40);
    test::writeAll(shk, damaged);

    TfmSprEdit* e = showEditor();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].kind, ShownDialog::Warning);
    EXPECT_TRUE(dialogs.shown()[0].text.contains("SHK.DBF")) << dialogs.shown()[0].text.toStdString();
    EXPECT_GT(work().rowCount(), 41) << "the catalogue is there";
    EXPECT_TRUE(barcodes::of(work(), 2).isEmpty());

    // A product renamed and saved: the catalogue is written, the barcode table keeps its bytes.
    ASSERT_TRUE(view()->moveTo(catcol::Name, 3));
    work().setCell(catcol::Name, 3, QStringLiteral("Переименован"));
    e->NExitClick();
    ASSERT_FALSE(e->isVisible());
    // Saving the catalogue leaves the damaged barcode table byte for byte as it was.
    EXPECT_EQ(test::readAll(shk), damaged);
    DbfTable t;
    StringGrid g;
    t.open(base, tables::kCatalogue);
    catalogue::LoadCatalogue(t, g);
    EXPECT_EQ(g.cell(catcol::Name, 3), QStringLiteral("Переименован"));
}

TEST_F(BarcodeWindows, FindByBarcodeInTheEditorAndTheChooser) {
    TfmSprEdit* e = showEditor();
    ASSERT_TRUE(view()->moveTo(catcol::Name, 5));
    // The 12-digit UPC-A finds product 41, whose barcode is stored as the EAN-13 0036000291452;
    // the cursor keeps the Name column.
    dialogs.input("036000291452"); // UPC-A of product 41
    e->NFindClick();
    EXPECT_EQ(work().row(), 41);
    EXPECT_EQ(work().col(), catcol::Name);
    EXPECT_TRUE(dialogs.texts().filter("не найден").isEmpty());
    e->NExitClick();

    TForm2* chooser = cat->ensureChooser();
    ModalSteps steps;
    steps.then<TForm2>([this](TForm2* c) {
        // Queued inside the step because `exec` below is modal and runs the step while the chooser
        // is open.
        dialogs.input("96385074");
        c->btFindClick();
        EXPECT_EQ(c->list().cell(TForm2::ColCode, c->list().row()), "2");
        c->btExitClick();
    });
    // Blocks until `btExitClick` in the step closes the chooser.
    chooser->exec();
}

} // namespace
} // namespace torgal
