// The price-tag options TForm9 and the way to the price tags: the catalogue editor's "Печать
// ценников..." (prices normalised, the password, the preview of kind 4) and "Дополнительно...".

#include "pricing/ui/PriceOpt.h"
#include "pricing/ui/price_tags.h"

#include "catalogue/ui/catalogue_windows.h"
#include "data/base_tables.h"
#include "data/dbf_table.h"
#include "data/ini_file.h"
#include "sheet/password.h"
#include "sheet/ui/Password.h"
#include "support/modal_steps.h"
#include "support/scripted_print_house.h"
#include "support/scripted_services.h"
#include "support/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace torgal {
namespace {

using pricing::Element;
using test::child;

struct PriceOptions : ::testing::Test, test::ScriptedServices {
    IniFile ini{loc.programIni()};

    QString read(const char* section, const char* key) const {
        return ini.readString(QString::fromLatin1(section), QString::fromLatin1(key), QStringLiteral("<none>"));
    }
    static QComboBox* layout(TForm9& d) { return child<QComboBox>(&d, "ComboBox1"); }
    static QCheckBox* extra(TForm9& d) { return child<QCheckBox>(&d, "CheckBox1"); }
};

// Only some layouts allow the additional price: "4 x 4" does, while "3 x 4" and "4 x 5" do not. A
// layout that disallows it clears the checkbox and hides the DopPrice sample label.
TEST_F(PriceOptions, LayoutDecidesWhetherTheAdditionalPriceIsAllowed) {
    TForm9 d(services);
    d.FormActivate();
    EXPECT_EQ(d.windowTitle(), "Настройка параметров ценника");
    EXPECT_EQ(layout(d)->currentText(), "3 x 4");
    EXPECT_FALSE(extra(d)->isEnabled());

    layout(d)->setCurrentText("4 x 4");
    EXPECT_TRUE(extra(d)->isEnabled());
    extra(d)->setChecked(true);
    EXPECT_FALSE(d.sampleLabel(Element::DopPrice)->isHidden());

    layout(d)->setCurrentText("4 x 5");
    EXPECT_FALSE(extra(d)->isEnabled());
    EXPECT_FALSE(extra(d)->isChecked());
    EXPECT_TRUE(d.sampleLabel(Element::DopPrice)->isHidden());
}

// With no file, the barcode box starts checked. OK writes "0", and a new dialog reads that back.
// Defaults check the box again but write nothing.
TEST_F(PriceOptions, BarcodeOnTheTagIsOnUntilSwitchedOff) {
    TForm9 d(services);
    d.FormActivate();
    QCheckBox* box = child<QCheckBox>(&d, "CheckBox2");
    EXPECT_EQ(box->text(), "Штрихкод на ценнике");
    EXPECT_TRUE(box->isChecked()) << "on without a file";

    box->setChecked(false);
    child<QPushButton>(&d, "OKBtn")->click();
    EXPECT_EQ(read("Options", "Barcode"), "0");
    TForm9 again(services);
    again.FormActivate();
    EXPECT_FALSE(child<QCheckBox>(&again, "CheckBox2")->isChecked());
    child<QPushButton>(&again, "Button1")->click(); // "По умолчан."
    EXPECT_TRUE(child<QCheckBox>(&again, "CheckBox2")->isChecked());
    EXPECT_EQ(read("Options", "Barcode"), "0") << "defaults store nothing";
}

// Without a configuration file the first OK stores the options only (creating the file); fonts
// are stored from the next OK on.
TEST_F(PriceOptions, OkStoresTheLayoutCountsAndFontsOnceTheFileExists) {
    // The file must not exist yet, because the test depends on the first OK storing no fonts.
    ASSERT_FALSE(ini.exists());
    TForm9 d(services);
    d.FormActivate();
    layout(d)->setCurrentText("2 x 3");
    extra(d)->setChecked(true);
    child<QLineEdit>(&d, "Edit1")->setText("ИП Сидоров");
    child<QLineEdit>(&d, "Edit2")->setText("Рег. свид: 7");
    child<QSpinBox>(&d, "SpinEdit1")->setValue(0);
    child<QSpinBox>(&d, "SpinEdit2")->setValue(12);
    d.OKBtnClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(read("Options", "Quantity"), "2 x 3");
    EXPECT_EQ(read("Options", "Quan1"), "2");
    EXPECT_EQ(read("Options", "Quan2"), "3");
    EXPECT_EQ(read("Options", "XL"), "0");
    EXPECT_EQ(read("Options", "XW"), "12");
    EXPECT_EQ(read("Options", "I.P"), "ИП Сидоров");
    EXPECT_EQ(read("Options", "Svid"), "Рег. свид: 7");
    EXPECT_EQ(read("Options", "AddPrice"), "1");
    EXPECT_EQ(read("Fonts", "PriceSize"), "<none>");
    EXPECT_EQ(read("Fonts", "BackColor"), "<none>");

    // FontSpec fields run family, size, bold, italic, underline, colour, so this choice is stored
    // as "[fsBold,fsItalic]" with colour 255.
    dialogs.font(FontSpec{"Times", 40, true, true, false, 255});
    d.labelClick(Element::Price);
    dialogs.color(65535);
    d.Panel1Click();
    d.OKBtnClick();
    EXPECT_EQ(read("Fonts", "PriceSize"), "40");
    EXPECT_EQ(read("Fonts", "PriceName"), "Times");
    EXPECT_EQ(read("Fonts", "PriceStyle"), "[fsBold,fsItalic]");
    EXPECT_EQ(read("Fonts", "PriceColor"), "255");
    EXPECT_EQ(read("Fonts", "BackColor"), "65535");
    // Elements that were never clicked are stored with their default fonts: Naim1 at 26 bold,
    // DopPrice at 18, and Emc with no style.
    EXPECT_EQ(read("Fonts", "Naim1Size"), "26");
    EXPECT_EQ(read("Fonts", "Naim1Style"), "[fsBold]");
    EXPECT_EQ(read("Fonts", "DopPriceSize"), "18");
    EXPECT_EQ(read("Fonts", "EmcStyle"), "[]");

    // What the renderer then reads.
    const pricing::TagSettings s = pricing::loadTagSettings(loc);
    // "2 x 3" gives 2 tags across and 3 down.
    EXPECT_EQ(s.across, 2);
    EXPECT_EQ(s.down, 3);
    EXPECT_EQ(s.xw, 12);
    EXPECT_TRUE(s.addPrice);
    EXPECT_EQ(s.font(Element::Price).size, 40);
}

// A layout text outside the list is stored as "3 x 4" with counts 3 and 4, and the combo box is
// reset to match.
TEST_F(PriceOptions, UnknownLayoutTextIsStoredAsThreeByFour) {
    TForm9 d(services);
    d.FormActivate();
    layout(d)->setEditText("5 x 7");
    d.OKBtnClick();
    EXPECT_EQ(read("Options", "Quantity"), "3 x 4");
    EXPECT_EQ(read("Options", "Quan1"), "3");
    EXPECT_EQ(read("Options", "Quan2"), "4");
    EXPECT_EQ(layout(d)->currentText(), "3 x 4");
}

// The dialog returns an underlined bold font. The stored style stays "[fsItalic]", while the size
// is still updated to 20.
TEST_F(PriceOptions, UnderlinedFontKeepsTheStoredStyle) {
    ini.writeString("Fonts", "Naim1Style", "[fsItalic]");
    TForm9 d(services);
    d.FormActivate();
    EXPECT_TRUE(d.elementFont(Element::Naim1).italic);
    EXPECT_FALSE(d.elementFont(Element::Naim1).bold);
    dialogs.font(FontSpec{"Arial Cyr", 20, true, false, true, 0});
    d.labelClick(Element::Naim1);
    d.OKBtnClick();
    EXPECT_EQ(read("Fonts", "Naim1Style"), "[fsItalic]");
    EXPECT_EQ(read("Fonts", "Naim1Size"), "20");
}

// Activation fills the controls and the fonts from the file. Cancel leaves the file byte for byte
// as it was. The next activation discards the unsaved font change for Kol, 9 points, and reloads
// the stored 14.
TEST_F(PriceOptions, ActivationLoadsTheStoredOptionsAndCancelStoresNothing) {
    ini.writeString("Options", "Quantity", "2 x 2");
    ini.writeString("Options", "AddPrice", "1");
    ini.writeString("Options", "XL", "7");
    ini.writeString("Options", "I.P", "ИП Иванов");
    ini.writeString("Fonts", "KolSize", "14");
    ini.writeString("Fonts", "KolStyle", "[fsBold]");
    ini.writeString("Fonts", "BackColor", "255");
    const QByteArray before = test::readAll(loc.programIni());

    TForm9 d(services);
    d.FormActivate();
    EXPECT_EQ(layout(d)->currentText(), "2 x 2");
    EXPECT_TRUE(extra(d)->isChecked());
    EXPECT_EQ(child<QSpinBox>(&d, "SpinEdit1")->value(), 7);
    EXPECT_EQ(child<QLineEdit>(&d, "Edit1")->text(), "ИП Иванов");
    EXPECT_EQ(d.elementFont(Element::Kol).points, 14);
    EXPECT_TRUE(d.elementFont(Element::Kol).bold);
    EXPECT_EQ(d.elementFont(Element::Price).points, 38); // a missing key keeps the sample's size
    EXPECT_EQ(d.background(), 255);

    dialogs.font(FontSpec{"Times", 9, false, false, false, 0});
    d.labelClick(Element::Kol);
    child<QPushButton>(&d, "CancelBtn")->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(test::readAll(loc.programIni()), before);
    d.FormActivate(); // the next activation reloads the stored fonts
    EXPECT_EQ(d.elementFont(Element::Kol).points, 14);
}

// Defaults put back every font, the white background, "3 x 4" and the unchecked extra price in the
// controls only. The file stays byte for byte the same.
TEST_F(PriceOptions, DefaultsRestoreFontsBackgroundAndLayoutWithoutStoring) {
    ini.writeString("Options", "Quantity", "2 x 2");
    ini.writeString("Options", "AddPrice", "1");
    TForm9 d(services);
    d.FormActivate();
    dialogs.font(FontSpec{"Times", 9, false, true, false, 255});
    d.labelClick(Element::Price);
    dialogs.color(0);
    d.Panel1Click();
    const QByteArray before = test::readAll(loc.programIni());

    child<QPushButton>(&d, "Button1")->click();
    EXPECT_EQ(d.elementFont(Element::Price), TForm9::defaultFont(Element::Price));
    EXPECT_EQ(d.elementFont(Element::Price).points, 38);
    EXPECT_EQ(d.elementFont(Element::DopPrice).points, 18);
    EXPECT_EQ(d.background(), 0xFFFFFF);
    EXPECT_EQ(layout(d)->currentText(), "3 x 4");
    EXPECT_FALSE(extra(d)->isChecked());
    EXPECT_EQ(test::readAll(loc.programIni()), before);
}

// Clicks on the sample reach the font and colour dialogs; a cancelled dialog changes nothing.
TEST_F(PriceOptions, ClicksOnTheSampleOpenTheDialogs) {
    TForm9 d(services);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // nullopt stands for a cancelled font dialog: the dialog counts as shown, but the font stays
    // at its default.
    dialogs.font(std::nullopt);
    QTest::mouseClick(d.sampleLabel(Element::Naim2), Qt::LeftButton);
    EXPECT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(d.elementFont(Element::Naim2), TForm9::defaultFont(Element::Naim2));
    dialogs.color(128);
    // The click at (2, 2) lands inside the panel, which opens the colour dialog.
    QTest::mouseClick(child<QWidget>(&d, "Panel1"), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(d.background(), 128);
    d.reject();
}

// ---------------------------------------------------------------- from the catalogue editor

struct PriceTagCommand : PriceOptions {
    // Builds a demo base and a catalogue over its catalogue table, together with the print house.
    // The price tags read the catalogue's working copy through a callback. Column 2 is cleared in
    // every data row, so only the marks a test sets produce tags. The tag date is fixed at
    // 05.03.2024.
    QString base;
    DbfTable spr;
    EventOptions options;
    test::ScriptedPrintHouse house;
    std::unique_ptr<Catalogue> cat;
    std::unique_ptr<PriceTags> tags;

    PriceTagCommand() {
        base = home.file("base");
        tables::createDemoBase(base, clock.today());
        loc.setBase(QStringLiteral("Демо"), base);
        spr.open(base, tables::kCatalogue);
        cat = std::make_unique<Catalogue>(services, options, SheetLink{}, spr, nullptr, &house);
        tags = std::make_unique<PriceTags>(services, house, [this] { return cat->workingCopy(); });
        house.values.date = QDate(2024, 3, 5);
        for (int r = 1; r < work().rowCount(); ++r) // no marks but the test's own
            work().setCell(2, r, QString());
    }
    // The tags go first, since their callback reads cat.
    ~PriceTagCommand() override {
        tags.reset();
        cat.reset();
    }
    StringGrid& work() { return *cat->workingCopy(); }
};

// Column 2 holds the tag count per row and column 3 the price. The command rewrites numeric prices
// with two decimals, even in rows without a mark, and leaves "цена" alone. The counts give 5 + 10
// = 15 tags; at 12 tags per "3 x 4" page that is 2 pages.
TEST_F(PriceTagCommand, F6NormalisesPricesAsksThePasswordAndPreviewsTheTags) {
    TfmSprEdit* e = cat->ensureEditor();
    ASSERT_TRUE(e);
    EXPECT_TRUE(child<QAction>(e, "N2")->isEnabled());
    work().setCell(2, 1, "5");
    work().setCell(3, 1, "12,5");
    work().setCell(2, 2, "10");
    work().setCell(3, 2, "цена");
    work().setCell(3, 3, "7");

    test::ModalSteps steps;
    steps.then<TPasswordDlg>([](TPasswordDlg* d) { child<QPushButton>(d, "OKBtn")->click(); });
    e->N2Click();
    EXPECT_EQ(work().cell(3, 1), "12,50");
    EXPECT_EQ(work().cell(3, 2), "цена");
    EXPECT_EQ(work().cell(3, 3), "7,00");
    ASSERT_EQ(house.previewed, std::vector<ReportKind>{ReportKind::PriceTags});
    EXPECT_EQ(house.lastPageCount, 2); // 15 tags, "3 x 4"
    EXPECT_NE(house.lastPreview.findText("12р. 50к."), nullptr);
    EXPECT_NE(house.lastPreview.findText("Дата: 05.03.2024"), nullptr);
}

TEST_F(PriceTagCommand, RefusedPasswordShowsNoPreview) {
    // The password can only be stored in a file that already exists, so a key is written first.
    ini.writeString("Options", "I.P", "ИП"); // the password is stored in an existing file only
    password::change(loc, "секрет");
    TfmSprEdit* e = cat->ensureEditor();
    test::ModalSteps steps;
    steps.then<TPasswordDlg>([](TPasswordDlg* d) { child<QPushButton>(d, "CancelBtn")->click(); });
    e->N2Click();
    EXPECT_TRUE(house.previewed.empty());
}

// A mark of 5 fits on 1 page at "3 x 4". The house's priceTagOptions callback opens TForm9. After
// "1 x 2" (2 per page), the same 5 tags need 3 pages.
TEST_F(PriceTagCommand, AdditionalOptionsChangeThePageCount) {
    work().setCell(2, 1, "5");
    ASSERT_TRUE(house.priceTagOptions);
    house.preview(ReportKind::PriceTags);
    EXPECT_EQ(house.lastPageCount, 1);

    test::ModalSteps steps;
    steps.then<TForm9>([](TForm9* d) {
        child<QComboBox>(d, "ComboBox1")->setCurrentText("1 x 2");
        child<QPushButton>(d, "OKBtn")->click();
    });
    house.priceTagOptions();
    EXPECT_EQ(read("Options", "Quan1"), "1");
    house.preview(ReportKind::PriceTags);
    EXPECT_EQ(house.lastPageCount, 3);
}

// A catalogue built without a print house has the N2 command disabled. Calling it directly shows
// no dialog.
TEST_F(PriceTagCommand, WithoutAPrintingHouseTheCommandIsOff) {
    Catalogue plain(services, options, SheetLink{}, spr, nullptr);
    TfmSprEdit* e = plain.ensureEditor();
    ASSERT_TRUE(e);
    EXPECT_FALSE(child<QAction>(e, "N2")->isEnabled());
    e->N2Click();
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// The price-tag document and the options callback stay registered with the house only while
// PriceTags exists.
TEST_F(PriceTagCommand, TheDocumentLeavesTheDispatcherWithThePriceTags) {
    EXPECT_TRUE(house.dispatcher().hasDocument(ReportKind::PriceTags));
    tags.reset();
    EXPECT_FALSE(house.dispatcher().hasDocument(ReportKind::PriceTags));
    EXPECT_FALSE(house.priceTagOptions);
}

} // namespace
} // namespace torgal
