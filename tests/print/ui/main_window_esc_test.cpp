// The main window's Esc while a document prints: it asks to stop the job instead of closing.

#include "sheet/ui/Torg5.h"

#include "app/info_base.h"
#include "data/base_tables.h"
#include "support/scripted_print_house.h"
#include "support/scripted_services.h"

#include <QTest>
#include <gtest/gtest.h>

namespace torgal {
namespace {

// A house whose job runs until it is aborted.
class RunningJobHouse : public test::ScriptedPrintHouse {
public:
    // The value printing() reports; a test sets it false beforehand so the window sees no job.
    bool running = true;
    int aborts = 0;
    bool printing() const override { return running; }
    // Each call is counted and ends the job, so printing() reports false afterwards; returning
    // true reports the stop as done.
    bool abortPrinting() override {
        ++aborts;
        running = false;
        return true;
    }
};

// Builds a demo base in the scripted home and opens the three tables the main window reads. It
// then hands the window this house, so Esc meets the scripted running job.
struct MainWindowEsc : ::testing::Test, test::ScriptedServices {
    BaseTables tables;
    NullProgress gauge;
    RunningJobHouse house;
    std::unique_ptr<TForm1> form;

    MainWindowEsc() {
        const QString base = home.file("base");
        tables::createDemoBase(base, QDate(2026, 3, 14));
        loc.setBase(QStringLiteral("Магазин"), base);
        tables.sheet.open(base, tables::kSheet);
        tables.catalogue.open(base, tables::kCatalogue);
        tables.paidOut.open(base, tables::kPaidOut);
        // The form is declared last, so it is destroyed before the house, tables and gauge it was
        // given.
        form = std::make_unique<TForm1>(services, tables, gauge, SubsystemWindowsFactory{}, &house);
    }
};

TEST_F(MainWindowEsc, StopsTheRunningJobOnOk) {
    // Ok answers the confirmation. The job is then aborted once, and an error dialog reports the
    // stop.
    dialogs.answer(Answer::Ok);
    form->NExitClick();
    EXPECT_EQ(dialogs.texts(), QStringList({"Вы действительно хотите остановить печать?", "Печать остановлена!"}));
    EXPECT_EQ(dialogs.shown()[0].kind, test::ShownDialog::Confirmation);
    EXPECT_EQ(dialogs.shown()[1].kind, test::ShownDialog::Error);
    EXPECT_EQ(house.aborts, 1);
}

TEST_F(MainWindowEsc, CancelLeavesTheJobRunningAndTheWindowOpen) {
    // The window is shown first, so the visibility check at the end proves that Cancel kept it
    // open.
    form->show();
    dialogs.answer(Answer::Cancel);
    form->NExitClick();
    EXPECT_EQ(dialogs.texts(), QStringList({"Вы действительно хотите остановить печать?"}));
    EXPECT_EQ(house.aborts, 0);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MainWindowEsc, WithoutAJobEscAsksTheExitQuestion) {
    // With no job running, Esc asks the exit question instead; Cancel answers it.
    house.running = false;
    dialogs.answer(Answer::Cancel);
    form->NExitClick();
    EXPECT_EQ(dialogs.texts(), QStringList({"Вы действительно хотите выйти?"}));
}

} // namespace
} // namespace torgal
