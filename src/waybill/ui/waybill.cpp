/*
 * Runs the waybill window. Page 0 is the last unposted waybill and page 1 is the whole shift. Each
 * page has sender and addressee lists, a number, a date, a read-only line grid and a total. Fill
 * opens the waybill from the sheet's grid, and activation refreshes captions, row colours and
 * totals. Party choices and the date are shared, so each change is mirrored on both pages. Adding
 * a party swaps its list for a typing field until endTyping. With a print house, each page
 * registers a document with the dispatcher; the destructor clears that registration only while it
 * is still its own.
 */
#include "waybill/ui/waybill.h"

#include "ui_waybill.h"

#include "data/guarded.h"
#include "data/settings.h"
#include "platform/colors.h"
#include "platform/file_places.h"
#include "platform/grid_view.h"
#include "platform/help.h"
#include "platform/status_message.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>

namespace torgal {

namespace {

constexpr int kVisibleLines = 11; // data rows a line grid shows without scrolling

const QString kNothingToShow = QStringLiteral("Нет информации для вывода отчета");
const QString kPostQuestion = QStringLiteral("Оприходовать накладную?");
const QString kSaveAsCaption = QStringLiteral("Сохранить как");

// These three columns are drawn right-aligned by drawLineCell; the others are drawn left-aligned.
bool isNumberColumn(int col) { return col == wbcol::Quantity || col == wbcol::Price || col == wbcol::Sum; }

} // namespace

// ---------------------------------------------------------------- creation

TForm3::TForm3(Services& services, QWidget* parent, PrintHouse* print)
    : QDialog(parent), ui(std::make_unique<Ui::TForm3>()), services_(services), print_(print) {
    ui->setupUi(this);
    // Single border with the system menu only: no resizing, no context help button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // QDialog has no menu bar of its own, so the menu is put into the dialog's layout.
    layout()->setMenuBar(ui->MainMenu1);
    // The F4 hint comes and goes; the window keeps its size.
    QSizePolicy hint = ui->Panel3->sizePolicy();
    hint.setRetainSizeWhenHidden(true);
    ui->Panel3->setSizePolicy(hint);

    // The menu's shortcuts work wherever the focus is in the window.
    for (QAction* a : {ui->NPost, ui->NType, ui->NPrint, ui->NClose, ui->NHtml, ui->NHelp}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    // F1 opens the window's help topic, as the menu command does.
    auto* help = new QAction(this);
    help->setObjectName(QStringLiteral("NHelpKey"));
    help->setShortcut(QKeySequence(Qt::Key_F1));
    help->setShortcutContext(Qt::WindowShortcut);
    addAction(help);
    connect(help, &QAction::triggered, this, &TForm3::NHelpClick);
    connect(ui->NPost, &QAction::triggered, this, &TForm3::NPostClick);
    connect(ui->NType, &QAction::triggered, this, &TForm3::NTypeClick);
    connect(ui->NClose, &QAction::triggered, this, &TForm3::NCloseClick);
    connect(ui->NHelp, &QAction::triggered, this, &TForm3::NHelpClick);
    connect(ui->NPrint, &QAction::triggered, this, &TForm3::NPrintClick);
    connect(ui->NHtml, &QAction::triggered, this, &TForm3::NHtmlClick);

    // Page 0 is the last waybill and page 1 the shift, matching reportKind. The grid member is
    // filled in below, once the views exist.
    pages_[0] = Page{ui->ComboBox1, ui->Edit1,   ui->Button1, ui->Button2, ui->ComboBox2, ui->Edit2,
                     ui->Button3,   ui->Button4, ui->Label3,  ui->Edit3,   ui->Label4,    ui->DateTimePicker1,
                     nullptr,       ui->Label5,  ui->Label6,  ui->Label7,  ui->Label8,    ui->Label9,
                     ui->Label10,   ui->Label11, ui->Label12, ui->Label13, ui->Label14};
    pages_[1] = Page{ui->ComboBox3, ui->Edit4,   ui->Button5, ui->Button6, ui->ComboBox4, ui->Edit5,
                     ui->Button7,   ui->Button8, ui->Label17, ui->Edit6,   ui->Label18,   ui->DateTimePicker2,
                     nullptr,       ui->Label19, ui->Label20, ui->Label21, ui->Label22,   ui->Label23,
                     ui->Label24,   ui->Label25, ui->Label26, ui->Label27, ui->Label28};

    // GridNew belongs to page 0 and GridAll to page 1, in the same order as pages_.
    const std::array<StringGrid*, 2> grids = {&waybill_.GridNew, &waybill_.GridAll};
    const std::array<QVBoxLayout*, 2> holders = {ui->gridHolder1, ui->gridHolder2};
    const std::array<QString, 2> gridNames = {QStringLiteral("GridNew"), QStringLiteral("GridAll")};
    for (int p = 0; p < 2; ++p) {
        views_[std::size_t(p)] = std::make_unique<GridView>(grids[std::size_t(p)], this);
        GridView* view = views_[std::size_t(p)].get();
        view->setObjectName(gridNames[std::size_t(p)]);
        view->setEditingEnabled(false);
        view->setRowSelect(true);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view->setFitHeadings(true);
        // Room for the five visible columns (each as wide as its heading) with their grid lines,
        // the scroll bar and a fixed number of lines.
        int width = 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
        // Only the columns before wbcol::Code are counted, so the code column and any after it get
        // no room. The +1 is each column's grid line.
        for (int c = 0; c < wbcol::Code; ++c)
            width += view->shownColWidth(c) + 1;
        // The height covers kVisibleLines data rows plus the heading row, each kWaybillRowHeight
        // plus a one-pixel line. With a row height of 18 that is 12 × 19 = 228, plus both frames.
        view->setFixedSize(width, (kVisibleLines + 1) * (kWaybillRowHeight + 1) + 2 * view->frameWidth());
        view->drawCell = [this, view](QPainter& painter, int col, int row, const QRect& rect,
                                      GridView::CellState state) {
            // Fixed cells and the heading row keep the default look; line cells go through
            // drawLineCell for the selection colours and alignment.
            if (state.fixed || row == 0)
                view->paintDefaultCell(painter, col, row, rect, state);
            else
                drawLineCell(painter, *view, col, row, rect, state.selected);
        };
        holders[std::size_t(p)]->addWidget(view);
        pages_[std::size_t(p)].grid = view;
        connectPage(p);
    }

    // The waybill is created first, since the date edits below take its date.
    waybill_.create(services_.locations, services_.clock);
    for (Page& page : pages_) {
        // Blocked so that setting the date does not run the dateChanged handler, which would write
        // back to waybill_ and to the other page.
        const QSignalBlocker block(page.date);
        page.date->setDate(waybill_.date);
        page.number->setText(QString());
    }
    showParty(Party::Sender);
    showParty(Party::Addressee);
    showUnposted();

    // Only with a print house are documents registered and NPrint and NHtml enabled.
    if (print_) {
        for (int p = 0; p < 2; ++p) {
            documents_[std::size_t(p)] = std::make_unique<WaybillDocument>(
                report_, [this, p] { return pageValues(p); }, [this] { return print_->params(); });
            print_->dispatcher().setDocument(reportKind(p), documents_[std::size_t(p)].get());
        }
        ui->NPrint->setEnabled(true);
        ui->NHtml->setEnabled(true);
    }
}

TForm3::~TForm3() {
    if (!print_)
        return;
    PrintDispatcher& dispatcher = print_->dispatcher();
    for (int p = 0; p < 2; ++p) {
        const ReportKind kind = reportKind(p);
        // Another document may have been set for this kind since then. Only this window's own
        // document is unregistered, so a newer registration is kept.
        if (dispatcher.hasDocument(kind) && &dispatcher.document(kind) == documents_[std::size_t(p)].get())
            dispatcher.setDocument(kind, nullptr);
    }
}

void TForm3::connectPage(int p) {
    Page& page = pages_[std::size_t(p)];
    for (Party party : {Party::Sender, Party::Addressee}) {
        const bool sender = party == Party::Sender;
        QComboBox* combo = sender ? page.senders : page.addressees;
        QLineEdit* field = sender ? page.newSender : page.newAddressee;
        // The lists are not editable; a new entry comes only through the typing field and
        // AddClick.
        combo->setEditable(false);
        field->hide();
        // The filter catches Enter and focus loss on the typing field, which end typing.
        field->installEventFilter(this);
        connect(combo, &QComboBox::activated, this, [this, party, p](int index) { ChooseEntry(party, p, index); });
        connect(sender ? page.addSender : page.addAddressee, &QPushButton::clicked, this,
                [this, party, p] { AddClick(party, p); });
        connect(sender ? page.removeSender : page.removeAddressee, &QPushButton::clicked, this,
                [this, party, p] { RemoveClick(party, p); });
        // Each keystroke becomes the party text and refreshes both pages, so the signature labels
        // follow the typing.
        connect(field, &QLineEdit::textEdited, this, [this, party](const QString& text) {
            this->party(party).setText(text);
            showParty(party);
        });
    }
    // Each page keeps its own number, unlike the date.
    connect(page.number, &QLineEdit::textEdited, this,
            [this, p](const QString& text) { waybill_.numbers[std::size_t(p)] = text; });
    connect(page.date, &QDateEdit::dateChanged, this, [this, p](QDate date) {
        waybill_.date = date;
        // The date is shared. The other page's edit is blocked while it is set, so its own handler
        // does not fire back.
        QDateEdit* twin = pages_[std::size_t(1 - p)].date;
        const QSignalBlocker block(twin);
        twin->setDate(date);
    });
}

QComboBox* TForm3::list(Party p, int page) const {
    const Page& pg = pages_[std::size_t(page)];
    return p == Party::Sender ? pg.senders : pg.addressees;
}

QLineEdit* TForm3::typingField(Party p, int page) const {
    const Page& pg = pages_[std::size_t(page)];
    return p == Party::Sender ? pg.newSender : pg.newAddressee;
}

// ---------------------------------------------------------------- opening and activation

void TForm3::setSheet(SheetLink sheet) { sheet_ = std::move(sheet); }

bool TForm3::Fill(WaybillKind kind) {
    // Cleared so that the next activation chooses the page and the grids' current cell again for
    // the newly opened waybill.
    headingsDone_ = false;
    if (!sheet_.grid)
        return false;
    // False without a sheet grid or when open finds nothing; OpenWaybill then warns and does not
    // show the window.
    const bool any = waybill_.open(*sheet_.grid, kind);
    showUnposted();
    return any;
}

void TForm3::showUnposted() {
    const bool unposted = waybill_.unposted;
    ui->PageControl1->setTabVisible(0, unposted);
    // Page 0 is hidden when nothing is unposted, and the current page is moved to 1 so that a
    // hidden tab is not left current.
    if (!unposted)
        ui->PageControl1->setCurrentIndex(1);
    ui->Panel3->setVisible(unposted);
    ui->NPost->setEnabled(unposted);
}

void TForm3::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TForm3::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Not while closing: the window comes back active after the closing question, and that must
    // not switch the autosave off again.
    if (event->type() == QEvent::ActivationChange && isVisible() && isActiveWindow() && !closing_)
        FormActivate();
}

void TForm3::FormActivate() {
    const WaybillKind kind = waybill_.kind;
    // Recomputed at each activation because Fill can change the kind between openings.
    setWindowTitle(waybillCaption(kind, services_.locations.baseName()));
    for (int p = 0; p < 2; ++p) {
        pages_[std::size_t(p)].title->setText(waybillTitle(kind));
        ui->PageControl1->setTabText(p, waybillPageCaption(kind, p));
    }
    // Autosave stays off while the window is in use and is switched back on in closeEvent.
    if (sheet_.setAutosaveEnabled)
        sheet_.setAutosaveEnabled(false);

    // The current row's colours of the colour settings, read at every activation.
    const IniFile program = settings::fileFor(services_.locations, settings::service::Color3);
    rowBack_ = toQColor(settings::read(program, settings::service::Color3));
    rowText_ = toQColor(settings::read(program, settings::service::Color8));

    // Done only on the first activation after Fill, so a later reactivation keeps the user's page
    // and row. Row 1 is the first line under the heading.
    if (!headingsDone_) {
        ui->PageControl1->setCurrentIndex(waybill_.unposted ? 0 : 1);
        waybill_.GridNew.setCurrent(wbcol::Name, 1);
        waybill_.GridAll.setCurrent(wbcol::Name, 1);
        headingsDone_ = true;
    }
    showTotals();
    for (Page& page : pages_)
        page.grid->viewport()->update();
}

void TForm3::showTotals() {
    // Inside guarded, so a failure to compute a total is reported and the rest of activation is
    // not affected.
    guarded(services_.dialogs, [&] {
        pages_[0].total->setText(waybill_.lastTotal());
        pages_[1].total->setText(waybill_.shiftTotal());
    });
}

int TForm3::shownPage() const { return ui->PageControl1->currentIndex(); }

ReportKind TForm3::reportKind(int page) { return page == 1 ? ReportKind::WaybillShift : ReportKind::WaybillLast; }

WaybillPageValues TForm3::pageValues(int page) const {
    WaybillPageValues v;
    v.sender = waybill_.senders.text();
    v.addressee = waybill_.addressees.text();
    v.baseName = services_.locations.baseName();
    v.title = waybill_.title();
    // Without a print house the day is empty.
    v.day = print_ ? print_->params().day : QString();
    v.number = waybill_.numbers[std::size_t(page)];
    v.total = page == 0 ? waybill_.lastTotal() : waybill_.shiftTotal();
    v.date = waybill_.dateText();
    // A pointer into waybill_, which lives as long as this window.
    v.lines = &waybill_.lines(page);
    return v;
}

// ---------------------------------------------------------------- documents

void TForm3::NPrintClick() {
    if (!print_)
        return;
    guarded(services_.dialogs, [&] {
        const int page = shownPage();
        // The snapshot fixes the values of this moment before the preview lays out the pages.
        documents_[std::size_t(page)]->takeSnapshot();
        print_->preview(reportKind(page));
    });
}

void TForm3::NHtmlClick() {
    if (!print_)
        return;
    guarded(services_.dialogs, [&] {
        // The parameters are asked for first; cancelling them stops before any file dialog.
        if (!print_->askParams(ParamsUse::Html))
            return;
        const std::optional<QString> chosen = places::askSaveFile(services_.dialogs, DocumentKind::Html, kSaveAsCaption,
                                                                  QStringLiteral("Отчеты в формате *.html (*.html)"));
        if (!chosen)
            return;
        QString path = *chosen;
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".html");
        SaveAsHtml(path, pageValues(shownPage()));
        showStatusMessage(this, savedMessage(path));
    });
}

// ---------------------------------------------------------------- commands

void TForm3::NPostClick() {
    // Does nothing when nothing is unposted or no sheet grid is linked.
    if (!waybill_.unposted || !sheet_.grid)
        return;
    guarded(services_.dialogs, [&] {
        // Counted before posting so that the message gives the number posted. For example, 4 rows
        // with the heading give 3 lines.
        const int rows = waybill_.GridNew.rowCount() - 1; // the lines under the heading row
        waybill_.post(*sheet_.grid);
        if (sheet_.setModified)
            sheet_.setModified();
        showStatusMessage(this, postedMessage(rows));
    });
    // Outside guarded, so the tab, the hint and the command follow waybill_.unposted even after a
    // failed post.
    showUnposted();
}

void TForm3::NTypeClick() {
    QTabWidget* tabs = ui->PageControl1;
    // With both tabs visible this switches 0↔1; when page 0 is hidden, only page 1 can be shown.
    if (tabs->isTabVisible(0))
        tabs->setCurrentIndex(1 - tabs->currentIndex());
    else
        tabs->setCurrentIndex(1);
}

void TForm3::NCloseClick() {
    // While a party is being typed, "Закрыть" drops the typed text instead of closing the window.
    if (typingPage_ >= 0) {
        endTyping(false);
        return;
    }
    close();
}

void TForm3::NHelpClick() { showHelp(helpctx::Waybill, this); }

// ---------------------------------------------------------------- party lists

void TForm3::showParty(Party p) {
    const WaybillParty& wp = party(p);
    for (int pg = 0; pg < 2; ++pg) {
        QComboBox* combo = list(p, pg);
        const QSignalBlocker block(combo);
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i)
            shown << combo->itemText(i);
        // The list is rebuilt only when the entries differ. The blocker keeps the refill and
        // setCurrentIndex from emitting signals.
        if (shown != wp.entries()) {
            combo->clear();
            combo->addItems(wp.entries());
        }
        combo->setCurrentIndex(wp.selected());
    }
    const QString sender = waybill_.senders.text();
    const QString addressee = waybill_.addressees.text();
    for (Page& page : pages_) {
        // Sender fills the director, accountant and released signatures; addressee fills the
        // received one.
        page.directorName->setText(sender);
        page.accountantName->setText(sender);
        page.receivedName->setText(addressee);
        page.releasedName->setText(sender);
    }
}

void TForm3::ChooseEntry(Party p, int page, int index) {
    (void)page;
    party(p).select(index);
    showParty(p);
}

void TForm3::AddClick(Party p, int page) {
    // Starting to type in a different list commits the entry being typed there first.
    if (typingPage_ >= 0 && (typingParty_ != p || typingPage_ != page))
        endTyping(true);
    QComboBox* combo = list(p, page);
    QLineEdit* field = typingField(p, page);
    typingParty_ = p;
    typingPage_ = page;
    combo->hide();
    field->clear();
    field->show();
    field->setFocus(Qt::OtherFocusReason);
    // The party text is cleared so the signatures start empty and follow the typing from the first
    // key.
    party(p).setText(QString());
    showParty(p);
}

void TForm3::RemoveClick(Party p, int page) {
    (void)page;
    // No removal from a party whose new entry is being typed.
    if (typingPage_ >= 0 && typingParty_ == p)
        return;
    if (party(p).removeSelected())
        showParty(p);
}

// Enter or leaving the field commits the typed entry; Esc ("Закрыть") drops it. Either way the
// list comes back in the field's place with the focus. The typed text is forgotten when it is
// dropped: the party text goes back to the chosen entry.
void TForm3::endTyping(bool commit) {
    if (typingPage_ < 0)
        return;
    const Party p = typingParty_;
    const int page = typingPage_;
    typingPage_ = -1; // hiding the field moves the focus away; that is no second commit
    QLineEdit* field = typingField(p, page);
    QComboBox* combo = list(p, page);
    if (commit)
        party(p).add(field->text());
    else
        party(p).select(party(p).selected());
    field->hide();
    combo->show();
    combo->setFocus(Qt::OtherFocusReason);
    showParty(p);
}

bool TForm3::eventFilter(QObject* watched, QEvent* event) {
    // Only the field being typed into is handled; every other watched object passes straight
    // through.
    if (typingPage_ >= 0 && watched == typingField(typingParty_, typingPage_)) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                endTyping(true);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving the field commits; the window losing the activation (a message box, another
            // program) or a popup does not.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                endTyping(true);
        }
    }
    // Events not consumed above, including the focus-out that committed, go on to the base filter.
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- drawing

void TForm3::drawLineCell(QPainter& painter, const GridView& view, int col, int row, const QRect& rect,
                          bool selected) const {
    const QString text = view.grid()->cell(col, row);
    if (!selected) {
        if (!isNumberColumn(col)) {
            // Unselected text columns keep the default painting.
            view.paintDefaultCell(painter, col, row, rect, {});
            return;
        }
        // Unselected numbers still need their own drawing, for the right alignment.
        painter.fillRect(rect, view.palette().base());
        painter.setPen(Qt::black);
    } else {
        // Selected rows use the colours read from the settings at activation.
        painter.fillRect(rect, rowBack_);
        painter.setPen(rowText_);
    }
    const QFontMetrics fm = painter.fontMetrics();
    if (isNumberColumn(col)) {
        // Right-aligned, ending 2 pixels before the right edge, 1 pixel below the top.
        const int right = rect.left() + rect.width() - 2;
        // For example, a cell with left 100 and width 80 gives right = 178; a text 30 pixels wide
        // then starts at x = 148.
        painter.drawText(right - fm.horizontalAdvance(text), rect.top() + 1 + fm.ascent(), text);
    } else {
        painter.drawText(rect.left() + 2, rect.top() + 2 + fm.ascent(), text);
    }
}

// ---------------------------------------------------------------- closing

void TForm3::reject() { close(); } // Esc and the close box end in closeEvent

void TForm3::closeEvent(QCloseEvent* event) {
    event->accept();
    // When the window is already hidden, nothing more is done, so the closing steps run only once.
    if (!isVisible())
        return;
    // Keeps changeEvent from running FormActivate, and so turning autosave off, when the question
    // box hands the activation back.
    closing_ = true;
    if (typingPage_ >= 0)
        endTyping(false);
    if (sheet_.setAutosaveEnabled)
        sheet_.setAutosaveEnabled(true);
    // Each step on its own: a settings file that cannot be written must not cost the posting
    // or the party lists.
    guarded(services_.dialogs, [&] { waybill_.writeSettings(services_.locations); });
    // The question is asked only while a waybill is unposted; NPostClick reports its own errors.
    if (waybill_.unposted && services_.dialogs.confirm(kPostQuestion))
        NPostClick();
    guarded(services_.dialogs, [&] { waybill_.saveParties(services_.locations); });
    // The result is always Rejected; exec's caller does not use it.
    QDialog::done(QDialog::Rejected);
    closing_ = false;
}

// ---------------------------------------------------------------- the entry

void OpenWaybill(Services& services, EventOptions& options, SheetLink sheet, WaybillKind kind, QWidget* mainWindow,
                 PrintHouse* print) {
    guarded(services.dialogs, [&] {
        std::unique_ptr<TForm3> owned;
        // Only direct children of the main window are searched. The window is reused across
        // openings, so it keeps its party lists and numbers.
        TForm3* window = mainWindow ? mainWindow->findChild<TForm3*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
        if (!window) {
            owned = std::make_unique<TForm3>(services, mainWindow, print);
            window = owned.get();
            // Without a main window, owned keeps the window and deletes it when the lambda ends.
            if (mainWindow)
                owned.release(); // the main window owns it from now on
        }
        // The sheet is set before Fill, which needs its grid.
        window->setSheet(std::move(sheet));
        if (!window->Fill(kind)) {
            services.dialogs.warning(kNothingToShow);
            return;
        }
        // The opening and closing entries go to the journal around the modal exec, and only when
        // Fill found lines to show.
        LogEvent(services, options, events::WaybillOpened);
        window->exec();
        LogEvent(services, options, events::WaybillClosed);
    });
}

} // namespace torgal
