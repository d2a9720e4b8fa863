// The preview window and the printing house over a document of a few pages: page label and
// buttons, zoom, the logical page, report files, "Данные...", printing, the abort window and the
// no-printer path.

#include "print/ui/prev.h"

#include "print/ui/CashDate.h"
#include "print/ui/abort.h"
#include "print/ui/qt_print_house.h"
#include "print_test_support.h"
#include "support/mock_clock.h"
#include "support/modal_steps.h"
#include "support/temp_home.h"
#include "support/widgets.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace torgal {
namespace {

using test::child;
using test::ModalSteps;
using test::ShownDialog;

// Builds a house over a KeptPrinter whose raw pointer stays in printer after ownership moves into
// the house. Every report kind draws the one PagesDocument. The journal and autosave vectors
// record each logger event and each autosave switch call in order.
struct Preview : ::testing::Test {
    test::TempHome home;
    Locations loc{home.path()};
    test::FileDialogs dialogs;
    test::MockClock clock{QDateTime(QDate(2024, 3, 5), QTime(9, 0))};
    Services services{loc, dialogs, clock};
    // This pointer stays valid only while house owns the printer; makeHouse replaces both
    // together.
    test::KeptPrinter* printer = nullptr;
    std::unique_ptr<QtPrintHouse> house;
    test::PagesDocument doc;
    std::vector<JournalEvent> journal;
    std::vector<bool> autosave;

    Preview() { makeHouse(); }

    void makeHouse() {
        // The raw pointer is taken before the move; after std::move, p is empty.
        auto p = std::make_unique<test::KeptPrinter>();
        printer = p.get();
        house = std::make_unique<QtPrintHouse>(services, std::move(p));
        // Every kind is bound to doc, so a test can switch kinds without binding documents. A test
        // that binds a kind to a local document rebinds it to doc before it ends.
        for (int k = 0; k < kReportKinds; ++k)
            house->dispatcher().setDocument(ReportKind(k), &doc);
        house->dispatcher().setLogger([this](const JournalEvent& e) { journal.push_back(e); });
        house->setAutosaveSwitch([this](bool run) { autosave.push_back(run); });
    }

    // The preview of a kind as open() shows it, without the modal loop.
    TFormPrev& show(ReportKind kind, int pages = 1) {
        // The page count is set before FormShow, so the page label and the buttons reflect it.
        doc.pages.pages = pages;
        // previewWindow() hands back the same window on each call (checked at the end of the
        // file), so each show reuses it. FormShow resets the page and zoom (see the page and zoom
        // tests).
        TFormPrev& w = house->previewWindow();
        w.FormShow(kind);
        // A fixed size keeps image positions and scroll positions the same from run to run.
        w.resize(1000, 800);
        w.show();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w)); // keys reach the commands of an active window
        return w;
    }
    QToolButton* button(const char* name) { return child<QToolButton>(&house->previewWindow(), name); }
    QString label() { return child<QLabel>(&house->previewWindow(), "Label7")->text(); }
    QWidget* image() { return child<QWidget>(&house->previewWindow(), "Image1"); }
    // Searches the window's actions by text. When none matches it records a failure and returns
    // null, so callers test the pointer before use.
    QAction* command(const QString& text) {
        for (QAction* a : house->previewWindow().actions())
            if (a->text() == text)
                return a;
        ADD_FAILURE() << "no command " << text.toStdString();
        return nullptr;
    }
};

// Checks the button hints and captions, the minimum size, the shortcut of each command, the two
// scroll bar ranges and steps, and the five help labels.
TEST_F(Preview, ControlsHintsAndCommandsAreThoseOfTheWindow) {
    TFormPrev& w = show(ReportKind::Sheet);
    const struct {
        const char* name;
        const char* hint;
    } buttons[] = {
        {"SpeedButton13", "Открыть текущий отчет"},
        {"SpeedButton11", "Сохранить отчет"},
        {"SpeedButton5", "Открыть отчет"},
        {"SpeedButton1", "Предыдущая страница"},
        {"SpeedButton2", "Следующая страница"},
        {"SpeedButton6", "Увеличить"},
        {"SpeedButton7", "Уменьшить"},
        {"SpeedButton3", "Печать"},
        {"SpeedButton4", "Изменение параметров печати"},
        {"btExit", "Закрыть окно просмотра"},
        {"SpeedButtonPdf", "Сохранить в PDF"},
    };
    for (const auto& b : buttons)
        EXPECT_EQ(button(b.name)->toolTip(), b.hint) << b.name;
    EXPECT_EQ(button("SpeedButton4")->text(), "Данные...");
    EXPECT_EQ(button("SpeedButtonPdf")->text(), "Сохранить в PDF");
    EXPECT_GE(w.minimumWidth(), 600);
    EXPECT_GE(w.minimumHeight(), 400);

    const struct {
        const char* text;
        QKeySequence key;
    } commands[] = {
        {"Печать...", Qt::Key_F6},      {"Отмена печати", Qt::Key_Escape}, {"Лист вниз", Qt::Key_PageDown},
        {"Лист вверх", Qt::Key_PageUp}, {"Смещ влево", Qt::Key_Left},      {"Смещ вправо", Qt::Key_Right},
        {"Смещ вверх", Qt::Key_Up},     {"Смещ вниз", Qt::Key_Down},       {"Параметры", Qt::Key_F2},
    };
    for (const auto& c : commands) {
        // A missing command has already failed inside command(), so only found actions have their
        // shortcut checked.
        if (QAction* a = command(QString::fromUtf8(c.text))) {
            EXPECT_EQ(a->shortcut(), c.key) << c.text;
        }
    }

    auto* h = child<QScrollBar>(&w, "ScrollBar1");
    auto* v = child<QScrollBar>(&w, "ScrollBar2");
    // The horizontal bar is centred on 0 (range -100 to 100, step 20, page 80). The vertical bar
    // starts at 0 (range 0 to 800, step 50, page 100).
    EXPECT_EQ(std::tuple(h->minimum(), h->maximum(), h->singleStep(), h->pageStep()), std::tuple(-100, 100, 20, 80));
    EXPECT_EQ(std::tuple(v->minimum(), v->maximum(), v->singleStep(), v->pageStep()), std::tuple(0, 800, 50, 100));
    QStringList help;
    for (int i = 1; i <= 5; ++i)
        help << child<QLabel>(&w, QStringLiteral("Help%1").arg(i).toLatin1().constData())->text();
    EXPECT_EQ(help,
              QStringList({"Движение по листам - PageUp,PageDown;", "Смещение листа - курсор: Left, Right, Up, Down;",
                           "Печать - F6;", "Параметры печати- F2;", "Esc - выход"}));
    // Each test closes the reused window with reject, so the next show starts from a hidden
    // window.
    w.reject();
}

// With one page, "next" stays enabled, yet a click on it leaves the label at "1 из 1" and the
// button still enabled.
TEST_F(Preview, OnePageDocumentKeepsNextEnabledButGoesNowhere) {
    show(ReportKind::Sheet, 1);
    EXPECT_EQ(label(), "Страница: 1 из 1");
    EXPECT_FALSE(button("SpeedButton1")->isEnabled());
    EXPECT_TRUE(button("SpeedButton2")->isEnabled());
    house->previewWindow().SpeedButton2Click();
    EXPECT_EQ(label(), "Страница: 1 из 1");
    EXPECT_TRUE(button("SpeedButton2")->isEnabled());
    house->previewWindow().reject();
}

TEST_F(Preview, PageKeysWalkThroughTheDocumentAndEnableTheButtons) {
    TFormPrev& w = show(ReportKind::Sheet, 3);
    EXPECT_EQ(label(), "Страница: 1 из 3");
    // The keys reach the window's commands because show waited until the window was active.
    QTest::keyClick(&w, Qt::Key_PageDown);
    EXPECT_EQ(label(), "Страница: 2 из 3");
    EXPECT_TRUE(button("SpeedButton1")->isEnabled());
    EXPECT_TRUE(button("SpeedButton2")->isEnabled());
    QTest::keyClick(&w, Qt::Key_PageDown);
    EXPECT_EQ(label(), "Страница: 3 из 3");
    EXPECT_FALSE(button("SpeedButton2")->isEnabled());
    // The document records every draw; the last one being page 3 shows that a page turn redraws
    // the new page.
    EXPECT_EQ(doc.pages.draws.back().page, 3);
    QTest::keyClick(&w, Qt::Key_PageUp);
    QTest::keyClick(&w, Qt::Key_PageUp);
    EXPECT_EQ(label(), "Страница: 1 из 3");
    EXPECT_FALSE(button("SpeedButton1")->isEnabled());
    EXPECT_TRUE(button("SpeedButton2")->isEnabled());
    w.reject();
    // Every showing starts again at page 1.
    show(ReportKind::Sheet, 3).SpeedButton2Click();
    house->previewWindow().reject();
    show(ReportKind::Sheet, 3);
    EXPECT_EQ(label(), "Страница: 1 из 3");
    house->previewWindow().reject();
}

TEST_F(Preview, ZoomStepsBetweenTheLimitsKeepingTheAspect) {
    TFormPrev& w = show(ReportKind::Sheet);
    // The logical page is 4800 by 6600, so the aspect is 1.375. For example, width 875 gives
    // height int(1203.125) = 1203.
    const double aspect = 6600.0 / 4800.0;
    EXPECT_EQ(w.pageAspect(), aspect);
    const auto expectSize = [&](int width) {
        EXPECT_EQ(w.previewWidth(), width);
        EXPECT_EQ(image()->width(), width);
        EXPECT_EQ(image()->height(), int(width * aspect));
        EXPECT_EQ(w.pageImage().size(), QSize(width, int(width * aspect)));
    };
    // Zoom starts at width 700 and moves in steps of 175, between 175 and 1050.
    expectSize(700);
    w.SpeedButton6Click();
    expectSize(875);
    w.SpeedButton6Click();
    expectSize(1050);
    // At 1050 the enlarge button is disabled, and a further click keeps the width at 1050.
    EXPECT_FALSE(button("SpeedButton6")->isEnabled());
    w.SpeedButton6Click();
    expectSize(1050);
    // Five reductions walk 875 down to 175. Each one enables the enlarge button again.
    for (int width : {875, 700, 525, 350, 175}) {
        w.SpeedButton7Click();
        expectSize(width);
        EXPECT_TRUE(button("SpeedButton6")->isEnabled());
    }
    EXPECT_FALSE(button("SpeedButton7")->isEnabled());
    w.SpeedButton7Click();
    expectSize(175);
    w.reject();
    // Activation brings 700 back with both buttons.
    show(ReportKind::Sheet);
    expectSize(700);
    EXPECT_TRUE(button("SpeedButton7")->isEnabled());
    house->previewWindow().reject();
}

TEST_F(Preview, ArrowKeysShiftTheImageByTheBars) {
    TFormPrev& w = show(ReportKind::Sheet);
    const QPoint start = image()->pos();
    // With both bars at their starting values, the image top sits at 17.
    EXPECT_EQ(start.y(), 17);
    QTest::keyClick(&w, Qt::Key_Right);
    QTest::keyClick(&w, Qt::Key_Down);
    EXPECT_EQ(child<QScrollBar>(&w, "ScrollBar1")->value(), 20);
    EXPECT_EQ(child<QScrollBar>(&w, "ScrollBar2")->value(), 50);
    // Each arrow moves its bar by one single step (20 and 50), and the image moves by minus the
    // bar values.
    EXPECT_EQ(image()->pos(), start - QPoint(20, 50));
    w.SpeedButton6Click(); // at 875 the shift is a quarter larger: -62,5 rounds to even
    // The horizontal bar is reset to 0, so only the vertical shift enters the y checked next.
    child<QScrollBar>(&w, "ScrollBar1")->setValue(0);
    EXPECT_EQ(image()->y(), -62 + 17);
    w.reject();
}

// The printer's 4800 by 6600 page at 600 dpi reaches the renderer unchanged, with the preview flag
// set.
TEST_F(Preview, PrinterPageAndFontScaleReachTheRenderer) {
    show(ReportKind::Sheet);
    ASSERT_FALSE(doc.pages.draws.empty());
    const auto d = doc.pages.draws.back();
    EXPECT_TRUE(d.preview);
    EXPECT_EQ(d.resolution, 600);
    EXPECT_EQ(std::tuple(d.pageWidth, d.pageHeight), std::tuple(4800, 6600));
    // The drawing lands on the image: it is not blank any more.
    const QImage img = house->previewWindow().pageImage();
    // Counts pixels darker than mid-grey; more than 100 of them means the drawing reached the
    // image.
    int dark = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            dark += qGray(img.pixel(x, y)) < 128;
    EXPECT_GT(dark, 100);
    house->previewWindow().reject();
}

TEST_F(Preview, WithoutPrinterThePageIsTheFallbackPage) {
    // Without printer geometry the window uses kFallbackPage, 2400 by 3285. Resolution is 0 and
    // the font scale is the fallback one. The height is int(700 × 3285 / 2400) = int(958.125) =
    // 958.
    printer->geometry.reset();
    TFormPrev& w = show(ReportKind::Sheet, 2);
    EXPECT_EQ(w.logicalPage(), kFallbackPage);
    EXPECT_EQ(w.pageAspect(), 3285.0 / 2400.0);
    EXPECT_EQ(image()->height(), int(700 * 3285.0 / 2400.0));
    const auto d = doc.pages.draws.back();
    EXPECT_EQ(d.resolution, 0);
    EXPECT_EQ(d.fontScale, kFallbackFontScale);
    EXPECT_EQ(std::tuple(d.pageWidth, d.pageHeight), std::tuple(2400, 3285));
    EXPECT_EQ(label(), "Страница: 1 из 2");
    w.reject();
}

// For each kind this checks several things. It checks the window title and whether the save and
// open buttons work. "Данные..." is always enabled and "Открыть текущий отчет" is disabled on the
// live document. Printing logs one journal event, or none for kinds whose event is nullptr.
TEST_F(Preview, CaptionReportFilesAndJournalPerKind) {
    const struct {
        ReportKind kind;
        const char* caption;
        bool files;
        const char* event; // nullptr: none
    } kinds[] = {
        {ReportKind::Sheet, "Предварительный просмотр [Таблица учета]", true, "Печать таблицы"},
        {ReportKind::Cash1, "Предварительный просмотр [касса]", true, "Печать кассы"},
        {ReportKind::WaybillShift, "Предварительный просмотр [накладная: приход за всю смену]", true,
         "Печать накладной"},
        {ReportKind::WaybillLast, "Предварительный просмотр [накладная: последний приход]", true, "Печать накладной"},
        {ReportKind::PriceTags, "Предварительный просмотр [ценники]", false, "Печать ценников"},
        {ReportKind::TransitionWaybill, "Предварительный просмотр [Переходная накладная]", false, nullptr},
        {ReportKind::TransferRegister, "Предварительный просмотр [Передаточный реестр]", false, nullptr},
        {ReportKind::PriceList, "Предварительный просмотр [прайс-лист]", false, nullptr},
        {ReportKind::Cash0, "Предварительный просмотр [касса]", true, "Печать кассы"},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.caption);
        journal.clear();
        TFormPrev& w = show(k.kind);
        EXPECT_EQ(w.windowTitle(), k.caption);
        EXPECT_EQ(button("SpeedButton11")->isEnabled(), k.files);
        EXPECT_EQ(button("SpeedButton5")->isEnabled(), k.files);
        EXPECT_TRUE(button("SpeedButton4")->isEnabled());
        EXPECT_FALSE(button("SpeedButton13")->isEnabled());
        // Without report files the buttons' handlers do nothing either.
        dialogs.asked.clear();
        w.SpeedButton11Click();
        w.SpeedButton5Click();
        EXPECT_EQ(dialogs.asked.isEmpty(), !k.files);
        // Prints the live document, so the kind's journal event is logged here.
        w.SpeedButton3Click();
        ASSERT_EQ(journal.size(), k.event ? 1u : 0u);
        if (k.event) {
            EXPECT_EQ(journal[0].str(), QString::fromUtf8(k.event));
        }
        w.reject();
    }
}

// The save dialog's preset is the program folder plus the mock clock's date as day_month_year,
// 2024-03-05 giving 05_03_24. The kind's extension is added only to a name that has none.
// "/tmp/x.d/отчет" shows that a dot in a folder name does not count.
TEST_F(Preview, SaveProposesTheDateAndAddsTheExtensionOnlyWhenThereIsNone) {
    const struct {
        ReportKind kind;
        const char* typed;
        const char* saved;
        const char* filter;
    } cases[] = {
        {ReportKind::Sheet, "/tmp/x/отчет", "/tmp/x/отчет.mrp", "Таблица учета *.mrp (*.mrp)"},
        {ReportKind::Sheet, "/tmp/x/отчет.txt", "/tmp/x/отчет.txt", "Таблица учета *.mrp (*.mrp)"},
        {ReportKind::Sheet, "/tmp/x.d/отчет", "/tmp/x.d/отчет.mrp", "Таблица учета *.mrp (*.mrp)"},
        {ReportKind::Cash0, "/tmp/x/касса", "/tmp/x/касса.crp", "Отчеты по кассе *.crp (*.crp)"},
        {ReportKind::WaybillLast, "/tmp/x/н", "/tmp/x/н.wrp", "Накладные *.wrp (*.wrp)"},
    };
    for (const auto& c : cases) {
        TFormPrev& w = show(c.kind);
        dialogs.asked.clear();
        doc.saved.clear();
        // Queues the path the next file dialog returns; a nullopt answer cancels that dialog
        // instead.
        dialogs.script.file(QString::fromUtf8(c.typed));
        w.SpeedButton11Click();
        ASSERT_EQ(dialogs.asked.size(), 1);
        EXPECT_EQ(dialogs.asked[0].preset, loc.programDir() + "/05_03_24");
        EXPECT_EQ(dialogs.asked[0].filter, QString::fromUtf8(c.filter));
        EXPECT_EQ(doc.saved, QStringList(QString::fromUtf8(c.saved)));
        w.reject();
    }
    // Cancelled: nothing saved.
    TFormPrev& w = show(ReportKind::Sheet);
    doc.saved.clear();
    dialogs.script.file(std::nullopt);
    w.SpeedButton11Click();
    EXPECT_TRUE(doc.saved.isEmpty());
    w.reject();
}

// A cash report file records its variant: the preview draws, turns and prints it as that kind
// until the current document is shown again.
TEST_F(Preview, ACashFileIsShownAndPrintedAsTheVariantItRecords) {
    // A second document with 3 pages is bound to Cash1. The label then tells which document is
    // drawn: 3 pages for Cash1's, 1 page for Cash0's.
    test::PagesDocument withDebts;
    withDebts.pages.pages = 3;
    house->dispatcher().setDocument(ReportKind::Cash1, &withDebts);
    const QString file = home.file("day.crp");
    test::writeAll(file, "x");
    TFormPrev& w = show(ReportKind::Cash0, 1);
    // Makes the opened file report that it records the Cash1 variant.
    doc.kindInFile = ReportKind::Cash1;
    dialogs.script.file(file);
    w.SpeedButton5Click();
    EXPECT_EQ(w.shownKind(), ReportKind::Cash1);
    EXPECT_EQ(label(), "Страница: 1 из 3");
    w.SpeedButton2Click();
    EXPECT_EQ(label(), "Страница: 2 из 3") << "a page turn keeps the file's variant";
    w.SpeedButton13Click();
    EXPECT_EQ(w.shownKind(), ReportKind::Cash0);
    EXPECT_EQ(label(), "Страница: 1 из 1");
    w.reject();
    // withDebts is a local of this test, so Cash1 is bound back to doc. This keeps the dispatcher
    // from holding a pointer to it after the test returns.
    house->dispatcher().setDocument(ReportKind::Cash1, &doc);
}

TEST_F(Preview, OpeningAFileSwitchesStateAndTheCurrentReportSwitchesBack) {
    const QString file = home.file("old.mrp");
    test::writeAll(file, "x");
    TFormPrev& w = show(ReportKind::Sheet, 2);
    w.SpeedButton2Click();
    // The snapshot count before opening, so the check below can prove that returning to the
    // current report takes exactly one new snapshot.
    const int snapshots = doc.snapshots;

    // A missing file or a cancelled dialog changes nothing.
    dialogs.script.file(home.file("none.mrp"));
    // The path does not exist; neither this nor the cancelled dialog after it opens anything, and
    // page 2 of 2 stays shown.
    w.SpeedButton5Click();
    dialogs.script.file(std::nullopt);
    w.SpeedButton5Click();
    EXPECT_TRUE(doc.opened.isEmpty());
    EXPECT_EQ(label(), "Страница: 2 из 2");
    EXPECT_TRUE(button("SpeedButton4")->isEnabled());

    // Gives the opened file 5 pages, unlike the live document's 2, so the label shows which one is
    // drawn.
    doc.pagesInFile = 5;
    dialogs.script.file(file);
    w.SpeedButton5Click();
    EXPECT_EQ(doc.opened, QStringList(file));
    EXPECT_EQ(label(), "Страница: 1 из 5");
    // While a file is shown, "Данные..." is disabled and "Открыть текущий отчет" is enabled. The
    // view restarts at page 1.
    EXPECT_FALSE(button("SpeedButton4")->isEnabled());
    EXPECT_TRUE(button("SpeedButton13")->isEnabled());
    EXPECT_FALSE(button("SpeedButton1")->isEnabled());

    // Saving still saves the live document (the document's writer), not the file shown.
    dialogs.script.file(home.file("new"));
    // The typed name "new" has no extension, so the live document is written as new.mrp.
    w.SpeedButton11Click();
    EXPECT_EQ(doc.saved, QStringList(home.file("new.mrp")));

    // The live document changes to 2 pages before the return, so the label proves a fresh snapshot
    // was drawn.
    doc.pages.pages = 2;
    w.SpeedButton13Click();
    EXPECT_EQ(doc.snapshots, snapshots + 1);
    EXPECT_EQ(label(), "Страница: 1 из 2");
    EXPECT_TRUE(button("SpeedButton4")->isEnabled());
    EXPECT_FALSE(button("SpeedButton13")->isEnabled());
    w.reject();
}

// A refused file (damaged, of another kind) is reported and the preview is back on the current
// document: "Данные..." enabled, "Открыть текущий отчет" disabled, a fresh snapshot drawn.
TEST_F(Preview, ARefusedFileGoesBackToTheCurrentDocument) {
    const QString good = home.file("good.mrp"), bad = home.file("bad.mrp");
    test::writeAll(good, "x");
    test::writeAll(bad, "y");
    // Runs once from the live document and once from an already opened file; the refusal must end
    // on the live document in both cases.
    for (const bool fromFile : {false, true}) {
        TFormPrev& w = show(ReportKind::Sheet, 2);
        doc.refuseFile = false;
        doc.pagesInFile = 5;
        if (fromFile) {
            dialogs.script.file(good);
            w.SpeedButton5Click();
            ASSERT_EQ(label(), "Страница: 1 из 5");
            doc.pages.pages = 2; // the live document, as a fresh snapshot gives it
        }
        const int snapshots = doc.snapshots;
        // Cleared so the texts hold only the refusal message.
        dialogs.script.clear();
        doc.refuseFile = true;
        dialogs.script.file(bad);
        w.SpeedButton5Click();
        EXPECT_EQ(dialogs.script.texts(), QStringList("Файл отчета поврежден: " + bad)) << fromFile;
        EXPECT_TRUE(button("SpeedButton4")->isEnabled()) << fromFile;
        EXPECT_FALSE(button("SpeedButton13")->isEnabled()) << fromFile;
        EXPECT_EQ(doc.snapshots, snapshots + 1) << fromFile;
        EXPECT_EQ(label(), "Страница: 1 из 2") << fromFile;
        EXPECT_FALSE(button("SpeedButton1")->isEnabled());
        w.reject();
    }
    doc.refuseFile = false;
}

// F2 and "Данные..." both open TForm7 modally. Accepting with Button1 takes one new snapshot and
// keeps page 2. Cancelling with Button2 takes none and returns to page 1.
TEST_F(Preview, DataAcceptedRetakesTheSnapshotAndCancelGoesToPageOne) {
    TFormPrev& w = show(ReportKind::Sheet, 3);
    w.SpeedButton2Click();
    const int snapshots = doc.snapshots;
    {
        ModalSteps steps;
        // The step is queued before the key press, since the modal dialog's loop keeps the key
        // press from returning until the dialog is closed.
        steps.then<TForm7>([](TForm7* d) { QTest::mouseClick(child<QPushButton>(d, "Button1"), Qt::LeftButton); });
        QTest::keyClick(&w, Qt::Key_F2);
    }
    EXPECT_EQ(doc.snapshots, snapshots + 1);
    EXPECT_EQ(label(), "Страница: 2 из 3");
    EXPECT_EQ(doc.pages.draws.back().page, 2);
    {
        ModalSteps steps;
        steps.then<TForm7>([](TForm7* d) { QTest::mouseClick(child<QPushButton>(d, "Button2"), Qt::LeftButton); });
        w.SpeedButton4Click();
    }
    EXPECT_EQ(doc.snapshots, snapshots + 1);
    EXPECT_EQ(label(), "Страница: 1 из 3");
    EXPECT_FALSE(button("SpeedButton1")->isEnabled());
    w.reject();
}

// A document that shrank while the parameters were changed shows its new last page, not a blank
// page behind its end.
TEST_F(Preview, DataAcceptedKeepsTheCurrentPageWithinTheNewCount) {
    TFormPrev& w = show(ReportKind::TransitionWaybill, 3);
    w.SpeedButton2Click();
    w.SpeedButton2Click();
    ASSERT_EQ(label(), "Страница: 3 из 3");
    {
        ModalSteps steps;
        steps.then<TForm7>([this](TForm7* d) {
            // The document shrinks inside the dialog before accepting. The retaken snapshot then
            // has 2 pages and page 3 is clamped to 2: "previous" is enabled and "next" is
            // disabled.
            doc.pages.pages = 2;
            QTest::mouseClick(child<QPushButton>(d, "Button1"), Qt::LeftButton);
        });
        w.SpeedButton4Click();
    }
    EXPECT_EQ(label(), "Страница: 2 из 2");
    EXPECT_EQ(doc.pages.draws.back().page, 2);
    EXPECT_TRUE(button("SpeedButton1")->isEnabled());
    EXPECT_FALSE(button("SpeedButton2")->isEnabled());
    w.reject();
}

TEST_F(Preview, PriceTagOptionsRedrawFromPageOneWithinTheNewCount) {
    TFormPrev& w = show(ReportKind::PriceTags, 4);
    w.SpeedButton2Click();
    w.SpeedButton2Click();
    ASSERT_EQ(label(), "Страница: 3 из 4");
    // The price tag options hook shrinks the document to 2 pages; after accepting, the view
    // restarts at page 1 of 2.
    house->setPriceTagOptions([this] { doc.pages.pages = 2; });
    {
        ModalSteps steps;
        steps.then<TForm7>([](TForm7* d) {
            // For price tags the dialog disables ComboBox1 and enables MaskEdit1.
            EXPECT_FALSE(child<QWidget>(d, "ComboBox1")->isEnabled());
            EXPECT_TRUE(child<QWidget>(d, "MaskEdit1")->isEnabled());
            QTest::mouseClick(child<QPushButton>(d, "Button3"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(d, "Button1"), Qt::LeftButton);
        });
        w.SpeedButton4Click();
    }
    EXPECT_EQ(label(), "Страница: 1 из 2");
    EXPECT_FALSE(button("SpeedButton1")->isEnabled());
    EXPECT_TRUE(button("SpeedButton2")->isEnabled());
    w.SpeedButton2Click();
    EXPECT_EQ(label(), "Страница: 2 из 2");
    EXPECT_FALSE(button("SpeedButton2")->isEnabled());
    w.reject();
}

TEST_F(Preview, AutosaveStopsWhileOpenAndRunsAfterClose) {
    TFormPrev& w = show(ReportKind::Sheet);
    // Showing switches autosave off; the Esc close below switches it back on.
    EXPECT_EQ(autosave, std::vector<bool>({false}));
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(autosave, std::vector<bool>({false, true}));
}

TEST_F(Preview, PrintHonoursThePageSelectionAndCannotBeClosedWhilePrinting) {
    TFormPrev& w = show(ReportKind::Sheet, 4);
    // RadioButton2 with "3,1" in Edit2 selects pages 3 and 1. The job prints them as two sheets,
    // page 1 first and then page 3.
    house->paramsDialog().findChild<QRadioButton*>("RadioButton2")->setChecked(true);
    house->paramsDialog().findChild<QLineEdit*>("Edit2")->setText("3,1");
    bool stillOpen = false;
    bool abortShown = false;
    // Runs after each printed page. A reject inside the job leaves the window visible, and the
    // abort window is up at that moment.
    doc.pages.onPrintedPage = [&](int) {
        w.reject(); // Esc while the job runs
        stillOpen = w.isVisible();
        abortShown = house->hasAbortWindow() && house->abortWindow().isVisible();
    };
    QTest::keyClick(&w, Qt::Key_F6);
    ASSERT_EQ(printer->jobs.size(), 1u);
    const auto& sheets = printer->jobs[0]->sheets();
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_NE(sheets[0]->findText("Страница 1"), nullptr);
    EXPECT_NE(sheets[1]->findText("Страница 3"), nullptr);
    EXPECT_TRUE(printer->jobs[0]->ended());
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(abortShown);
    // Once the job has ended, the abort window is hidden and printing() is false.
    EXPECT_FALSE(house->abortWindow().isVisible());
    EXPECT_FALSE(house->printing());
    // Cleared so the lambda, which refers to this test's locals, runs no more.
    doc.pages.onPrintedPage = nullptr;
    w.reject();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(Preview, PdfButtonWritesTheSelectedPagesIntoTheChosenFile) {
    TFormPrev& w = show(ReportKind::TransferRegister, 3);
    dialogs.script.file(home.file("реестр"));
    w.SpeedButtonPdfClick();
    ASSERT_EQ(dialogs.asked.size(), 1);
    // The PDF preset is the date name with .pdf, and the typed "реестр" gets .pdf added.
    EXPECT_EQ(dialogs.asked[0].preset, loc.programDir() + "/05_03_24.pdf");
    EXPECT_EQ(printer->pdfPaths, QStringList(home.file("реестр.pdf")));
    ASSERT_EQ(printer->jobs.size(), 1u);
    EXPECT_EQ(printer->jobs[0]->sheets().size(), 3u);
    // The PDF holds all 3 pages on kFallbackPage, although the printer still has its own geometry
    // here.
    EXPECT_EQ(printer->jobs[0]->page(), kFallbackPage);
    w.reject();
}

// ---------------------------------------------------------------- printing without preview

struct PrintHouseTest : Preview {};

// Clicking the abort window's button during page 1 stops the job after one sheet. The print failed
// warning then follows.
TEST_F(PrintHouseTest, AbortButtonStopsTheJobWithTheWarning) {
    doc.pages.pages = 3;
    doc.pages.onPrintedPage = [this](int page) {
        if (page == 1) {
            EXPECT_TRUE(house->printing());
            QTest::mouseClick(house->abortWindow().findChild<QPushButton*>("Button1"), Qt::LeftButton);
        }
    };
    house->print(ReportKind::Sheet);
    EXPECT_EQ(house->abortWindow().windowTitle(), "Идет печать... ");
    EXPECT_EQ(house->abortWindow().findChild<QLabel*>("Label1")->text(), "Остановить печать?");
    EXPECT_EQ(dialogs.script.texts(), QStringList(printFailedText()));
    EXPECT_EQ(dialogs.script.shown().last().kind, ShownDialog::Warning);
    ASSERT_EQ(printer->jobs.size(), 1u);
    EXPECT_EQ(printer->jobs[0]->sheets().size(), 1u);
    EXPECT_FALSE(house->printing());
    EXPECT_FALSE(house->abortWindow().isVisible());
}

// F6 pressed again while the document prints starts no second job inside the first, and the
// first can still be stopped.
TEST_F(PrintHouseTest, PrintWhilePrintingStartsNoSecondJob) {
    doc.pages.pages = 3;
    // A second print call from inside page 1 starts no job. The abort click on page 2 still stops
    // the first job, and the warning appears once.
    doc.pages.onPrintedPage = [this](int page) {
        if (page == 1)
            house->print(ReportKind::Sheet);
        if (page == 2)
            QTest::mouseClick(house->abortWindow().findChild<QPushButton*>("Button1"), Qt::LeftButton);
    };
    house->print(ReportKind::Sheet);
    EXPECT_EQ(printer->jobs.size(), 1u);
    EXPECT_EQ(dialogs.script.texts(), QStringList(printFailedText()));
}

TEST_F(PrintHouseTest, FailuresEndWithThePrintFailedWarning) {
    doc.pages.pages = 3;
    // The job cannot begin, which ends with the print failed warning.
    printer->failToBegin = true;
    house->print(ReportKind::Sheet);
    EXPECT_EQ(dialogs.script.texts(), QStringList(printFailedText()));
    printer->failToBegin = false;
    dialogs.script.clear();
    // A failure half-way (the second sheet refused).
    doc.pages.onPrintedPage = [this](int) { printer->jobs.back()->failAtNewPage = 1; };
    house->print(ReportKind::Sheet);
    EXPECT_EQ(dialogs.script.texts(), QStringList(printFailedText()));
    EXPECT_FALSE(house->abortWindow().isVisible());
}

// A page list that names no page of the document prints nothing, logs nothing and says so;
// the same from the preview's PDF button, which then leaves no file behind.
TEST_F(PrintHouseTest, ASelectionOfNoExistingPagePrintsNothingAndSaysSo) {
    // "3,7" names no page of a 2-page document. A job is created but never ended, its first sheet
    // stays empty, and nothing is journaled.
    doc.pages.pages = 2;
    house->paramsDialog().findChild<QRadioButton*>("RadioButton2")->setChecked(true);
    house->paramsDialog().findChild<QLineEdit*>("Edit2")->setText("3,7");
    house->print(ReportKind::Sheet);
    EXPECT_EQ(dialogs.script.texts(), QStringList("Нет страниц с такими номерами"));
    EXPECT_EQ(dialogs.script.shown().last().kind, ShownDialog::Warning);
    ASSERT_EQ(printer->jobs.size(), 1u);
    EXPECT_FALSE(printer->jobs[0]->ended());
    EXPECT_TRUE(printer->jobs[0]->sheets().front()->ops().empty());
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(house->abortWindow().isVisible());
    EXPECT_FALSE(house->printing());

    dialogs.script.clear();
    TFormPrev& w = show(ReportKind::Sheet, 2);
    dialogs.script.file(home.file("таблица"));
    w.SpeedButtonPdfClick();
    EXPECT_EQ(dialogs.script.texts(), QStringList("Нет страниц с такими номерами"));
    // The PDF button likewise leaves a second job unended.
    ASSERT_EQ(printer->jobs.size(), 2u);
    EXPECT_FALSE(printer->jobs[1]->ended());
    w.reject();

    // A page that exists among those that do not prints alone.
    dialogs.script.clear();
    // "3,2" prints page 2 alone as one sheet, ends the job and logs one event.
    house->paramsDialog().findChild<QLineEdit*>("Edit2")->setText("3,2");
    house->print(ReportKind::Sheet);
    EXPECT_TRUE(dialogs.script.texts().isEmpty());
    ASSERT_EQ(printer->jobs.size(), 3u);
    EXPECT_TRUE(printer->jobs[2]->ended());
    EXPECT_EQ(printer->jobs[2]->sheets().size(), 1u);
    EXPECT_EQ(journal.size(), 1u);
}

TEST_F(PrintHouseTest, WithoutPrinterOffersPdf) {
    // With no printer, a confirmation mentioning "Принтер не установлен" is shown. Cancel ends
    // there with no job; Ok asks for a file and writes the whole document as PDF.
    printer->isInstalled = false;
    doc.pages.pages = 2;
    // Declined: nothing printed, no file dialog.
    dialogs.script.answer(Answer::Cancel);
    house->print(ReportKind::Sheet);
    ASSERT_EQ(dialogs.script.shown().size(), 1);
    EXPECT_EQ(dialogs.script.shown()[0].kind, ShownDialog::Confirmation);
    EXPECT_TRUE(dialogs.script.shown()[0].text.contains("Принтер не установлен"));
    EXPECT_TRUE(printer->jobs.empty());
    // Accepted: the PDF of the whole document at the chosen path, and the journal event.
    dialogs.script.answer(Answer::Ok);
    dialogs.script.file(home.file("таблица"));
    house->print(ReportKind::Sheet);
    EXPECT_EQ(printer->pdfPaths, QStringList(home.file("таблица.pdf")));
    ASSERT_EQ(printer->jobs.size(), 1u);
    EXPECT_EQ(printer->jobs[0]->sheets().size(), 2u);
    EXPECT_EQ(journal.size(), 1u);
}

TEST_F(PrintHouseTest, ParamsComeFromTheDialogAndTheLogicalPageIsReadOnce) {
    house->paramsDialog().findChild<QLineEdit*>("Edit3")->setText("6");
    // The params are read from the dialog's fields on each call: Edit3's text becomes left.
    EXPECT_EQ(house->params().left, "6");
    TFormPrev& first = house->previewWindow();
    // The geometry changes after the window exists, yet its logical page stays the one read first:
    // 4800 by 6600 at 600.
    printer->geometry = PageGeometry{100, 200, 72};
    EXPECT_EQ(&house->previewWindow(), &first);
    EXPECT_EQ(first.logicalPage(), (PageGeometry{4800, 6600, 600}));
}

// Printing from the modal preview: the abort window must not be blocked by the preview.
TEST_F(PrintHouseTest, AbortWindowWorksOverTheModalPreview) {
    doc.pages.pages = 3;
    doc.pages.onPrintedPage = [this](int page) {
        if (page == 1)
            QTest::mouseClick(house->abortWindow().findChild<QPushButton*>("Button1"), Qt::LeftButton);
    };
    {
        ModalSteps steps;
        // The step runs inside the modal preview's loop: it prints, and the abort click on page 1
        // leaves one sheet, then it closes the preview.
        steps.then<TFormPrev>([](TFormPrev* w) {
            w->SpeedButton3Click();
            w->reject();
        });
        house->preview(ReportKind::Sheet);
    }
    EXPECT_EQ(dialogs.script.texts(), QStringList(printFailedText()));
    ASSERT_EQ(printer->jobs.size(), 1u);
    EXPECT_EQ(printer->jobs[0]->sheets().size(), 1u);
}

} // namespace
} // namespace torgal
