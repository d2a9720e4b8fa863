/*
 * Runs the colour-scheme dialog. Each activation copies the scheme in force into working_. The
 * list's current row picks the entry whose background and font colours the two swatches show, and
 * only that entry is edited. Every way out (the buttons, Esc, the close box) ends in closeEvent,
 * which decides by saveOnClose_ whether to write the working copy and adopt it. The autosave
 * callback is off from activation to closing.
 */
#include "sheet/ui/service.h"

#include "ui_service.h"

#include "data/guarded.h"
#include "data/settings.h"
#include "platform/colors.h"
#include "platform/help.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace torgal {

TForm10::TForm10(Services& services, ColorScheme& inForce, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm10>()), services_(services), inForce_(inForce), working_(inForce) {
    ui->setupUi(this);
    installHelpKey(this, helpctx::Colours);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->ListBox1->addItems(ColorScheme::entryTexts());
    ui->ListBox1->setCurrentRow(0);
    // The swatches only show colours: no caret, no selection, no key does anything.
    for (QLineEdit* swatch : {ui->Edit1, ui->Edit2}) {
        swatch->installEventFilter(this);
        swatch->setAutoFillBackground(true);
    }
    showSwatches();

    connect(ui->ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
    connect(ui->Button1, &QPushButton::clicked, this, &TForm10::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm10::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm10::Button3Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TForm10::Button4Click);
    connect(ui->Button5, &QPushButton::clicked, this, &TForm10::Button5Click);
}

TForm10::~TForm10() = default;

ColorScheme::Entry TForm10::selectedEntry() const {
    const int row = ui->ListBox1->currentRow();
    // A row outside 0 .. Count-1, such as -1 when the list has no current row, falls back to entry
    // 0, so working_ is never indexed out of range.
    return static_cast<ColorScheme::Entry>(row >= 0 && row < ColorScheme::Count ? row : 0);
}

void TForm10::showSwatches() {
    const ColorPair& pair = working_[selectedEntry()];
    auto paint = [](QLineEdit* swatch, WinColor color) {
        QPalette pal = swatch->palette();
        const QColor c = toQColor(color);
        // A line edit paints its text area with Base, and autofill paints Window, so both get the
        // colour.
        pal.setColor(QPalette::Base, c);
        pal.setColor(QPalette::Window, c);
        swatch->setPalette(pal);
    };
    paint(ui->Edit1, pair.background);
    paint(ui->Edit2, pair.font);
}

void TForm10::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Activation on every show means edits left from a cancelled session are dropped before the
    // window appears.
    FormActivate();
}

void TForm10::FormActivate() {
    if (setAutosaveEnabled)
        setAutosaveEnabled(false);
    working_ = inForce_;
    showSwatches();
    // Reset here so that an earlier "О&тмена" does not make the next close box discard.
    saveOnClose_ = true;
    ui->ListBox1->setFocus();
}

void TForm10::ListBox1Click() { showSwatches(); }

void TForm10::chooseColor(bool background) {
    ColorPair& pair = working_[selectedEntry()];
    WinColor& target = background ? pair.background : pair.font;
    // The colour dialog starts at the current colour. When it is cancelled (nullopt), the working
    // copy and the swatches stay as they were.
    if (const std::optional<WinColor> chosen = services_.dialogs.chooseColor(target)) {
        target = *chosen;
        showSwatches();
    }
}

void TForm10::Button1Click() { chooseColor(true); }
void TForm10::Button2Click() { chooseColor(false); }

void TForm10::Button3Click() {
    // Only the working copy is reset; nothing reaches the file or the scheme in force unless the
    // close saves.
    working_ = ColorScheme::defaults();
    showSwatches();
}

void TForm10::Button4Click() {
    saveOnClose_ = true;
    close();
}

void TForm10::Button5Click() {
    saveOnClose_ = false;
    close();
}

void TForm10::closeEvent(QCloseEvent* event) {
    if (saveOnClose_) {
        // Written first: the scheme in force changes only once the file holds it, since the main
        // window reads the file again at its next activation.
        const bool written = guarded(services_.dialogs, [&] {
            IniFile ini = settings::fileFor(services_.locations, settings::IniScope::Program);
            working_.write(ini);
        });
        if (!written) {
            // Ignoring keeps the window open, and saveOnClose_ stays true, so the close box or
            // "П&ринять" tries the write again.
            event->ignore();
            return;
        }
        inForce_ = working_;
    }
    event->accept();
    if (setAutosaveEnabled)
        setAutosaveEnabled(true);
    if (saveOnClose_ && schemeApplied)
        schemeApplied();
    // Reached only after the event was accepted; the result tells exec's caller whether the scheme
    // was saved.
    QDialog::done(saveOnClose_ ? QDialog::Accepted : QDialog::Rejected);
}

// Esc is "О&тмена"; every way out goes through closeEvent.
void TForm10::reject() {
    // Overridden so that Esc goes through close() and closeEvent, which switches autosave back on,
    // instead of only hiding the dialog.
    saveOnClose_ = false;
    close();
}

bool TForm10::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->Edit1 || watched == ui->Edit2) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
            // Keyboard and input-method events are swallowed, so nothing can be typed into a
            // swatch; other events go on to the base filter.
            event->accept();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace torgal
