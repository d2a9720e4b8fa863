// The waybill window's documents: "Печать" (F6) with the preview of kind 2 or 3, "Сохранить в
// HTML", and the report files the preview saves and opens through the registered documents.

#include "waybill/ui/waybill.h"

#include "data/codec.h"
#include "data/errors.h"
#include "sheet/sheet_table.h"
#include "support/scripted_print_house.h"
#include "support/scripted_services.h"
#include "support/widgets.h"

#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace torgal {
namespace {

using test::child;

// Combines a two-product stock sheet, a scripted print house that records what it previews and
// which parameter uses it asks for, and the window under test; services, loc, dialogs and home
// come from ScriptedServices.
struct WaybillDocuments : ::testing::Test, test::ScriptedServices {
    StringGrid sheet{sheetcol::Count, 2, 1, 1};
    test::ScriptedPrintHouse house;
    std::unique_ptr<TForm3> window;

    WaybillDocuments() {
        // Хлеб: 10 in, nothing posted (on both pages); Молоко: 15 in, 10 posted (5 on the last waybill).
        sheet.setRowCount(3);
        sheet::shapeSheetGrid(sheet);
        // Last waybill: Хлеб 10 × 25,00 = 250,00 and Молоко 15 - 10 = 5 × 48,50 = 242,50, total
        // 492,50; whole shift: 250,00 + 15 × 48,50 = 727,50, total 977,50, the sums checked below.
        const struct {
            const char *name, *code, *price;
            int in, posted;
        } rows[] = {{"Хлеб", "1", "25,00", 10, 0}, {"Молоко", "2", "48,50", 15, 10}};
        for (int r = 1; r <= 2; ++r) {
            sheet::setEmptyProductRow(sheet, r);
            sheet.setCell(sheetcol::Name, r, QString::fromUtf8(rows[r - 1].name));
            sheet.setCell(sheetcol::Code, r, QString::fromUtf8(rows[r - 1].code));
            sheet.setCell(sheetcol::Price, r, QString::fromUtf8(rows[r - 1].price));
            sheet.setCell(sheetcol::IncomingQty, r, QString::number(rows[r - 1].in));
            sheet.setCell(sheetcol::PostedIncoming, r, QString::number(rows[r - 1].posted));
        }
        loc.setBase(QStringLiteral("Киоск"), loc.baseDir());
        house.values.day = QStringLiteral("Среда");
    }

    TForm3& open() {
        // Passing the house is what enables the print and HTML commands; a window built without
        // one keeps them disabled, as a later test shows.
        window = std::make_unique<TForm3>(services, nullptr, &house);
        SheetLink l;
        l.grid = &sheet;
        window->setSheet(l);
        EXPECT_TRUE(window->Fill(WaybillKind::Incoming));
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->waybill().senders.add(QStringLiteral("Ромашка"));
        window->waybill().addressees.add(QStringLiteral("Петров"));
        // Index 0 is the last-waybill page and index 1 the shift page, so F6 on them yields
        // numbers "5" and "12".
        window->waybill().numbers = {QStringLiteral("5"), QStringLiteral("12")};
        return *window;
    }

    // The answer is queued before close because close raises the posting question; Cancel leaves
    // the sheet's posted column as it was.
    void close() {
        dialogs.answer(Answer::Cancel); // the posting question
        window->close();
    }

    // Reads the name column of the snapshot that the last F6 or openReport produced; lines are
    // numbered from 1.
    QStringList snapshotNames() const {
        QStringList out;
        const WaybillReport& r = window->report();
        for (int n = 1; n <= r.lineCount(); ++n)
            out << r.lines.cell(wbcol::Name, n);
        return out;
    }
};

TEST_F(WaybillDocuments, F6PreviewsTheShownPageAsKind3OrKind2) {
    TForm3& w = open();
    // With unposted lines the window opens on page 0, which F6 previews as
    // ReportKind::WaybillLast.
    ASSERT_EQ(w.shownPage(), 0);
    QTest::keyClick(&w, Qt::Key_F6);
    ASSERT_EQ(house.previewed, std::vector<ReportKind>{ReportKind::WaybillLast});
    EXPECT_EQ(snapshotNames(), (QStringList{"Хлеб", "Молоко"}));
    // Молоко's quantity on the last waybill is its incoming 15 minus the posted 10.
    EXPECT_EQ(w.report().lines.cell(wbcol::Quantity, 2), "5");
    EXPECT_EQ(w.report().number, "5");
    EXPECT_EQ(w.report().total, "492,50");
    EXPECT_EQ(w.report().baseName, "Киоск");
    EXPECT_EQ(w.report().sender, "Ромашка");
    EXPECT_EQ(w.report().day, "Среда");
    EXPECT_EQ(house.lastPageCount, 1);
    EXPECT_NE(
        house.lastPreview.findText(QStringLiteral("Приходная накладная № 5 от %1, Среда").arg(w.waybill().dateText())),
        nullptr);

    // On page 1, F6 previews the whole shift: Молоко's full 15 and the total 977,50.
    w.NTypeClick();
    ASSERT_EQ(w.shownPage(), 1);
    QTest::keyClick(&w, Qt::Key_F6);
    EXPECT_EQ(house.previewed.back(), ReportKind::WaybillShift);
    EXPECT_EQ(w.report().lines.cell(wbcol::Quantity, 2), "15");
    EXPECT_EQ(w.report().number, "12");
    EXPECT_EQ(w.report().total, "977,50");
    EXPECT_NE(house.lastPreview.findText(QStringLiteral("977,50")), nullptr);
    EXPECT_TRUE(house.asked.empty()) << "printing asks nothing before the preview";
    close();
}

// Without a print house both commands are disabled, and calling their handlers directly shows no
// dialog either.
TEST_F(WaybillDocuments, WithoutAPrintingHouseTheCommandsStayDisabledAndDoNothing) {
    TForm3 w(services);
    EXPECT_FALSE(child<QAction>(&w, "NPrint")->isEnabled());
    EXPECT_FALSE(child<QAction>(&w, "NHtml")->isEnabled());
    w.NPrintClick();
    w.NHtmlClick();
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(WaybillDocuments, HtmlAsksTheParametersThenTheFileAndAppendsTheExtension) {
    TForm3& w = open();
    EXPECT_TRUE(child<QAction>(&w, "NHtml")->isEnabled());
    EXPECT_TRUE(child<QAction>(&w, "NPrint")->isEnabled());

    // Cancel in the print parameters: no file dialog.
    house.answers.push_back(false);
    // A false answer queued on the house cancels the parameter dialog; the house records one
    // request of use Html and no file dialog opens.
    w.NHtmlClick();
    EXPECT_EQ(house.asked, std::vector<ParamsUse>{ParamsUse::Html});
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // Cancel in the file dialog: nothing written.
    dialogs.file(std::nullopt);
    // A null file answer cancels the save dialog, which is shown once.
    w.NHtmlClick();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().front().kind, test::ShownDialog::SaveFile);

    const QString base = home.file(QStringLiteral("накладная"));
    dialogs.file(base);
    w.NHtmlClick();
    // A name without an extension gets ".html" appended, and the file holds exactly waybillHtml of
    // page 0's values, cp1251-encoded as the decode shows.
    QFile f(base + QStringLiteral(".html"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray html = f.readAll();
    EXPECT_EQ(html, waybillHtml(w.pageValues(0)));
    EXPECT_TRUE(cp1251::decode(html).contains(QStringLiteral("Приходная накладная № 5 от")));

    // A name with an extension keeps it; the shown page decides the lines.
    w.NTypeClick();
    const QString named = home.file(QStringLiteral("смена.htm"));
    dialogs.file(named);
    w.NHtmlClick();
    QFile g(named);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    // The shift page's total 977,50 appears as a whole cell text.
    EXPECT_TRUE(cp1251::decode(g.readAll()).contains(QStringLiteral(">977,50<")));
    close();
}

TEST_F(WaybillDocuments, ThePreviewSavesTheLivePageAndOpensAFileIntoTheSnapshot) {
    TForm3& w = open();
    // The snapshot is now the last waybill, number 5; the shift document still saves page 1's live
    // values, not the snapshot.
    QTest::keyClick(&w, Qt::Key_F6); // snapshot of the last waybill
    const QString path = home.file(QStringLiteral("13_12_26.wrp"));
    ReportDocument& shift = house.dispatcher().document(ReportKind::WaybillShift);
    shift.saveReport(path);
    EXPECT_EQ(QFileInfo(path).size(), (8 + 2) * 99);
    EXPECT_EQ(w.report().number, "5") << "saving does not touch the snapshot";

    // Opening loads the file into the snapshot: the shift's number 12 and Молоко's 15 replace the
    // last waybill's values.
    shift.openReport(path);
    EXPECT_EQ(w.report().number, "12");
    EXPECT_EQ(w.report().lines.cell(wbcol::Quantity, 2), "15");
    EXPECT_EQ(w.report().day, "Среда");

    QFile broken(path);
    // Truncated to 495 bytes, the file fails to open with FileError, and the snapshot keeps the
    // values it had.
    ASSERT_TRUE(broken.resize(5 * 99));
    EXPECT_THROW(shift.openReport(path), FileError);
    EXPECT_EQ(w.report().number, "12");
    close();
}

TEST_F(WaybillDocuments, TheWindowRegistersBothKindsAndRemovesThemWhenDestroyed) {
    open();
    // Each report kind gets its own document in the house's dispatcher; destroying the window, not
    // just closing it, removes both.
    EXPECT_TRUE(house.dispatcher().hasDocument(ReportKind::WaybillShift));
    EXPECT_TRUE(house.dispatcher().hasDocument(ReportKind::WaybillLast));
    close();
    window.reset();
    EXPECT_FALSE(house.dispatcher().hasDocument(ReportKind::WaybillShift));
    EXPECT_FALSE(house.dispatcher().hasDocument(ReportKind::WaybillLast));
}

} // namespace
} // namespace torgal
