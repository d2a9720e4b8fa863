// The sheet's documents as the dispatcher sees them: kinds 0, 5 and 6 over one snapshot.
#include "sheet/sheet_documents.h"

#include "data/errors.h"
#include "sheet/sheet_table.h"
#include "support/recording_canvas.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

using namespace torgal;
using namespace torgal::sheet;
using namespace torgal::test;

namespace {

// The window's side of the documents: a two-product sheet, plus a header and totals that the
// source hands out only when its callables are called.
struct Live {
    StringGrid sheet{kColumnCount, 3, 1, 1};
    SheetReportHeader header{"14.03.2026", "Суббота", "Ларек", "Иванова"};
    SheetTotals totals{"1,00", "2,00", "3,00", "4,00", "5,00"};
    int snapshots = 0;

    // Row 0 stays the heading; rows 1 and 2 are blank product rows before their names are set.
    Live() {
        shapeSheetGrid(sheet);
        sheet.setRowCount(3);
        setEmptyProductRow(sheet, 1);
        setEmptyProductRow(sheet, 2);
        sheet.setCell(ColName, 1, "Хлеб");
        sheet.setCell(ColName, 2, "Соль");
    }
    // The lambdas capture this and return the fields as they are at call time, so a Live must
    // outlive the source and whatever holds it.
    SheetReportSource source() {
        return {&sheet, [this] { return header; }, [this] { return totals; }, [] { return SheetPrintSettings{}; }};
    }
};

} // namespace

// While SheetDocuments lives, the three kinds are registered and Cash1 is not. A snapshot taken
// through one kind's document is what docs.report() holds and what another kind draws, so all
// three share it. Once docs leaves its scope, all three registrations are gone.
TEST(SheetDocuments, RegisterTheThreeKindsOverOneSnapshotAndLeaveWithTheirOwner) {
    Live live;
    PrintDispatcher dispatcher;
    {
        SheetDocuments docs(dispatcher, live.source());
        for (ReportKind k : {ReportKind::Sheet, ReportKind::TransitionWaybill, ReportKind::TransferRegister})
            EXPECT_TRUE(dispatcher.hasDocument(k));
        EXPECT_FALSE(dispatcher.hasDocument(ReportKind::Cash1));

        // Taken through the register's document, yet read back through docs and drawn by the
        // waybill.
        dispatcher.document(ReportKind::TransferRegister).takeSnapshot();
        EXPECT_EQ(docs.report().grid.cell(ColName, 2), "Соль");
        live.sheet.setCell(ColName, 2, "Сахар"); // the snapshot stays as taken
        RecordingCanvas canvas(96);
        // Page 1 on a 96 dpi canvas with no printer to query.
        dispatcher.drawPreviewPage(ReportKind::TransitionWaybill, previewTarget(canvas, std::nullopt), 1);
        EXPECT_NE(canvas.findText("Соль"), nullptr);
        EXPECT_NE(canvas.findText("Переходная накладная от 14.03.2026, Суббота"), nullptr);
    }
    for (ReportKind k : {ReportKind::Sheet, ReportKind::TransitionWaybill, ReportKind::TransferRegister})
        EXPECT_FALSE(dispatcher.hasDocument(k));
}

// Only the Sheet kind has a report file. Its saveReport writes the live sheet, not the snapshot:
// "Молоко" was set after the snapshot, yet it comes back when the file is opened into
// docs.report(). The other two kinds throw FileError for save and open, and the failed save leaves
// no file.
TEST(SheetDocuments, OnlyTheTableHasAReportFileWhichSavesTheLiveSheet) {
    TempHome home;
    Live live;
    PrintDispatcher dispatcher;
    SheetDocuments docs(dispatcher, live.source());
    docs.takeSnapshot();
    live.sheet.setCell(ColName, 1, "Молоко"); // after the snapshot: the file has the live sheet
    const QString path = home.file("14_03_26.mrp");
    dispatcher.document(ReportKind::Sheet).saveReport(path);

    live.sheet.setCell(ColName, 1, "Кефир");
    dispatcher.document(ReportKind::Sheet).openReport(path);
    EXPECT_EQ(docs.report().grid.cell(ColName, 1), "Молоко");
    EXPECT_EQ(docs.report().header.seller, "Иванова");

    EXPECT_THROW(dispatcher.document(ReportKind::TransitionWaybill).saveReport(home.file("x.mrp")), FileError);
    EXPECT_THROW(dispatcher.document(ReportKind::TransferRegister).openReport(path), FileError);
    EXPECT_FALSE(QFile::exists(home.file("x.mrp")));
}
