// A barcode scanner in the stock sheet: its keys (digits a few milliseconds apart, then Enter)
// move the cursor to the product's row instead of typing a number; the seller's own digits still
// edit the cell. The catalogue and its barcodes are the real ones (SHK.DBF of a demo base).

#include "sheet/ui/Torg5.h"

#include "app/ui/app_windows.h"
#include "catalogue/barcodes.h"
#include "catalogue/catalogue_table.h"
#include "data/base_tables.h"
#include "platform/grid_view.h"
#include "platform/masked_line_edit.h"
#include "sheet/sheet_table.h"
#include "support/scripted_services.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace torgal;
using namespace torgal::sheet;
using namespace torgal::test;

namespace {

const QString kKefir = QStringLiteral("4600000000008");   // demo product 4
const QString kBread = QStringLiteral("96385074");        // demo product 1 (EAN-8)
const QString kJuice = QStringLiteral("4006381333931");   // a catalogue product not in the sheet
const QString kUnknown = QStringLiteral("5901234123457"); // valid, but no product has it

class Scanner : public ::testing::Test, public ScriptedServices {
public:
    void SetUp() override {
        const QString dir = home.path();
        tables::createDemoBase(dir, QDate(2026, 3, 14));
        {
            DbfTable spr;
            spr.open(dir, tables::kCatalogue);
            spr.append({1, 900, QStringLiteral("Сок яблочный"), QString(), QString(), QString(), QStringLiteral("шт"),
                        QString(), QString(), QStringLiteral("95,00"), QString()});
            StringGrid catalogue;
            catalogue::LoadCatalogue(spr, catalogue);
            for (int r = 1; r < catalogue.rowCount(); ++r) {
                const QString code = catalogue.cell(catcol::Code, r);
                if (code == "4")
                    barcodes::set(catalogue, r, {kKefir});
                else if (code == "1")
                    barcodes::set(catalogue, r, {"0036000291452", kBread});
                else if (code == "900")
                    barcodes::set(catalogue, r, {kJuice});
            }
            spr.close();
            barcodes::save(dir, catalogue);
        }
        tables.sheet.open(dir, tables::kSheet);
        tables.catalogue.open(dir, tables::kCatalogue);
        tables.paidOut.open(dir, tables::kPaidOut);
        form = std::make_unique<TForm1>(services, tables, gauge, AppWindows::make);
        form->resize(1000, 700);
        view = form->StringGrid1();
    }

    StringGrid& g() { return form->sheet(); }
    int rowOfCode(const QString& code) {
        for (int r = 1; r < g().rowCount(); ++r)
            if (g().cell(ColCode, r) == code)
                return r;
        return -1;
    }
    QList<QStringList> texts() {
        QList<QStringList> all;
        for (int r = 0; r < g().rowCount(); ++r)
            all << g().rowTexts(r);
        return all;
    }

    // One key as the keyboard gives it: pressed at `ms` (the event's time stamp) and released.
    void key(int k, const QString& text, qint64 ms) {
        QWidget* target = view->isEditing() ? static_cast<QWidget*>(view->editor()) : view;
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        press.setTimestamp(ulong(ms));
        QApplication::sendEvent(target, &press);
        target = view->isEditing() ? static_cast<QWidget*>(view->editor()) : view;
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        release.setTimestamp(ulong(ms + 1));
        QApplication::sendEvent(target, &release);
    }
    // Digits `step` ms apart from `start`, then (when `enter`) Enter right after.
    qint64 typeAt(const QString& digits, qint64 start, qint64 step, bool enter) {
        qint64 t = start;
        for (QChar d : digits) {
            key(Qt::Key_0 + (d.unicode() - u'0'), QString(d), t);
            t += step;
        }
        if (enter)
            key(Qt::Key_Return, QStringLiteral("\r"), t);
        return t;
    }
    qint64 scan(const QString& digits, qint64 start = 100000) { return typeAt(digits, start, 6, true); }

    BaseTables tables;
    NullProgress gauge;
    std::unique_ptr<TForm1> form;
    GridView* view = nullptr;
};

TEST_F(Scanner, AScanMovesToTheRowKeepingTheColumnAndTheNextNumberLandsThere) {
    const int kefir = rowOfCode("4");
    ASSERT_GT(kefir, 2);
    ASSERT_TRUE(view->moveTo(ColRemainderQty, 1));
    const QString remainder1 = g().cell(ColRemainderQty, 1);

    const qint64 t = scan(kKefir);
    EXPECT_EQ(g().row(), kefir);
    EXPECT_EQ(g().col(), ColRemainderQty);
    EXPECT_EQ(g().cell(ColRemainderQty, 1), remainder1) << "no digit of the barcode reached the cell";
    EXPECT_FALSE(view->isEditing());
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // The seller's next number goes into the product's cell.
    typeAt("7", t + 2000, 0, true);
    EXPECT_EQ(g().cell(ColRemainderQty, kefir), "7");
    EXPECT_EQ(g().cell(ColRemainderQty, 1), remainder1);
}

TEST_F(Scanner, EveryBarcodeOfAProductFindsItAndEditingIsUndone) {
    const int bread = rowOfCode("1");
    ASSERT_TRUE(view->moveTo(ColIncomingQty, 5));
    typeAt("3", 1000, 0, false); // the seller has begun typing into row 5
    ASSERT_TRUE(view->isEditing());
    EXPECT_EQ(g().cell(ColIncomingQty, 5), "3");
    scan(kBread, 5000); // EAN-8
    EXPECT_EQ(g().row(), bread);
    EXPECT_EQ(g().cell(ColIncomingQty, 5), "3") << "the seller's digit stays, the scan's do not";

    ASSERT_TRUE(view->moveTo(ColPrice, 7));
    const QStringList row7 = g().rowTexts(7);
    scan("036000291452", 9000); // UPC-A, stored with its leading 0
    EXPECT_EQ(g().row(), bread);
    EXPECT_EQ(g().col(), ColPrice);
    EXPECT_EQ(g().rowTexts(7), row7) << "the price and the sums counted from it are as they were";
}

TEST_F(Scanner, AnUnknownBarcodeChangesNothingAndSaysSo) {
    ASSERT_TRUE(view->moveTo(ColOpeningQty, 3));
    const QList<QStringList> before = texts();
    scan(kUnknown);
    EXPECT_EQ(texts(), before);
    EXPECT_EQ(g().row(), 3);
    EXPECT_EQ(g().col(), ColOpeningQty);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_TRUE(form->scanMessage().contains(kUnknown)) << form->scanMessage().toStdString();

    // A wrong check digit from the scanner is no product either.
    scan("4600000000004", 200000);
    EXPECT_EQ(texts(), before);
    EXPECT_TRUE(form->scanMessage().contains("4600000000004"));
}

TEST_F(Scanner, AProductMissingFromTheSheetIsAddedAfterTheQuestion) {
    const int rows = g().rowCount();
    ASSERT_EQ(rowOfCode("900"), -1);
    ASSERT_TRUE(view->moveTo(ColIncomingQty, 2));

    dialogs.answer(Answer::Cancel);
    scan(kJuice);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].kind, ShownDialog::Confirmation);
    EXPECT_EQ(dialogs.shown()[0].text, "Добавить товар «Сок яблочный» в таблицу?");
    EXPECT_EQ(g().rowCount(), rows) << "Cancel adds nothing";
    EXPECT_EQ(g().row(), 2);

    dialogs.answer(Answer::Ok);
    scan(kJuice, 300000);
    ASSERT_EQ(g().rowCount(), rows + 1);
    const int added = rows;
    EXPECT_EQ(g().cell(ColName, added), "Сок яблочный");
    EXPECT_EQ(g().cell(ColCode, added), "900");
    EXPECT_EQ(g().cell(ColIncomingQty, added), "0");
    EXPECT_EQ(g().row(), added);
    EXPECT_EQ(g().col(), ColIncomingQty);
    EXPECT_TRUE(form->isModified());
}

TEST_F(Scanner, AProductIsNotAddedWhenTheRowCannotBeAddedAndNoOtherRowIsRenamed) {
    // The price cell being left holds no number: F2 refuses, and so does the scan.
    ASSERT_TRUE(view->moveTo(ColPrice, 2));
    g().setCell(ColPrice, 2, QStringLiteral("12а"));
    auto namesAndCodes = [this] {
        QStringList all;
        for (int r = 1; r < g().rowCount(); ++r)
            all << g().cell(ColName, r) + QLatin1Char('|') + g().cell(ColCode, r);
        return all;
    };
    const QStringList before = namesAndCodes();

    dialogs.answer(Answer::Ok);
    scan(kJuice);
    EXPECT_EQ(namesAndCodes(), before);
    EXPECT_EQ(rowOfCode("900"), -1);
    ASSERT_GE(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown().back().kind, ShownDialog::Error);
}

TEST_F(Scanner, TheSellersTypingIsUnchanged) {
    ASSERT_TRUE(view->moveTo(ColRemainderQty, 2));
    // One digit by hand edits the cell at once.
    typeAt("5", 1000, 0, false);
    EXPECT_TRUE(view->isEditing());
    EXPECT_EQ(g().cell(ColRemainderQty, 2), "5");
    // More digits at a person's pace, then Enter.
    typeAt("12", 1400, 180, true);
    EXPECT_EQ(g().cell(ColRemainderQty, 2), "512");
    EXPECT_EQ(g().row(), 2);

    // A few quick digits and Enter are typing too: they reach the cell in their order.
    ASSERT_TRUE(view->moveTo(ColOpeningQty, 2));
    typeAt("34", 5000, 5, true);
    EXPECT_EQ(g().cell(ColOpeningQty, 2), "34");
    EXPECT_EQ(g().row(), 2);

    // Quick digits that end in a pause (no Enter) reach the cell once the pause is seen.
    ASSERT_TRUE(view->moveTo(ColIncomingQty, 2));
    typeAt("21", 9000, 5, false);
    QTRY_COMPARE(g().cell(ColIncomingQty, 2), QStringLiteral("21"));
}

TEST_F(Scanner, FindTakesABarcodeAsWellAsAName) {
    ASSERT_TRUE(view->moveTo(ColIncomingQty, 1));
    dialogs.input(kKefir);
    form->N13Click();
    EXPECT_EQ(g().row(), rowOfCode("4"));
    EXPECT_EQ(g().col(), ColIncomingQty);
    EXPECT_TRUE(dialogs.texts().filter("не найден").isEmpty());
}

TEST_F(Scanner, AKnownBarcodeTypedWholeByHandAndEnterFindsItToo) {
    const int kefir = rowOfCode("4");
    ASSERT_TRUE(view->moveTo(ColPrice, 1)); // the price mask takes digits without the 9999 limit's message
    const QString price1 = g().cell(ColPrice, 1);
    typeAt(kKefir, 1000, 250, true);
    EXPECT_EQ(g().row(), kefir);
    EXPECT_EQ(g().cell(ColPrice, 1), price1) << "what the digits did to the cell is undone";
}

} // namespace
