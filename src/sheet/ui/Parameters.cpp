/*
 * Runs the parameters dialog, which edits two groups of settings. The base group (bottle price,
 * the two crate values and the salary percentage) lives in the file that settings::fileFor picks
 * for the Bottle key. The program group (autosave interval, start chooser, printing of zeros,
 * password) lives in the program file. The constructor loads both groups and Save writes them
 * back. Each close runs through closeEvent, which calls saveAndApply when saveOnClose_ is set and
 * keeps the dialog open if that fails. The main window's autosave is switched off while the dialog
 * is shown and on again once it has closed.
 */
#include "sheet/ui/Parameters.h"

#include "ui_Parameters.h"

#include "data/formats.h"
#include "data/guarded.h"
#include "data/settings.h"
#include "platform/help.h"
#include "sheet/autosave.h"
#include "sheet/password.h"
#include "sheet/ui/Password.h"

#include <QAction>
#include <QCloseEvent>

namespace torgal {

namespace {

// Save shows this one message for a bad base value and for a bad interval, and focuses the field
// at fault.
const QString kInputError = QStringLiteral("Ошибка при вводе символа!");

// The base values: their fields' formats. "Two decimals, three digits" shows 1,5 as 1,50 and
// falls back to the exponent form beyond three integer digits.
QString showMoney3(long double v) { return fmt::fixed(v, 2, 3); }
QString showGeneral(long double v) { return fmt::general(v); }

} // namespace

TForm4::TForm4(Services& services, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm4>()), services_(services) {
    ui->setupUi(this);
    installHelpKey(this, helpctx::Parameters);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The hidden menu: Esc is "Выход".
    NExit = new QAction(QStringLiteral("Выход"), this);
    NExit->setObjectName(QStringLiteral("NExit"));
    // With a window-wide shortcut, Esc fires NExitClick only while this dialog's window is active.
    // That way the question is asked before anything closes.
    NExit->setShortcut(QKeySequence(Qt::Key_Escape));
    NExit->setShortcutContext(Qt::WindowShortcut);
    addAction(NExit);
    connect(NExit, &QAction::triggered, this, &TForm4::NExitClick);

    connect(ui->Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TForm4::Button4Click);
    // The button stays hidden until setOpenPublishing gets a non-empty callback.
    ui->Button4->setVisible(false);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm4::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm4::Button3Click);

    // A close through the close box saves, as "П&рименить" does.
    saveOnClose_ = true;

    const Locations& loc = services_.locations;
    // The four base values are all read from and written to this one file, the one the Bottle key
    // names.
    IniFile base = settings::fileFor(loc, settings::pricelist::Bottle);
    if (base.exists()) {
        ui->Edit1->setText(showMoney3(settings::read(base, settings::pricelist::Bottle)));
        ui->Edit2->setText(showGeneral(settings::read(base, settings::pricelist::BoxPolymer)));
        ui->Edit3->setText(showGeneral(settings::read(base, settings::pricelist::BoxPack)));
        ui->Edit4->setText(showMoney3(settings::read(base, settings::options::SalaryPercent)));
    } else {
        // A base without its file gets one at once, holding the values the dialog shows.
        IniFile::Batch batch = base.batch();
        settings::write(batch, settings::pricelist::Bottle, fmt::toNumber(ui->Edit1->text()));
        settings::write(batch, settings::pricelist::BoxPolymer, fmt::toNumber(ui->Edit2->text()));
        settings::write(batch, settings::pricelist::BoxPack, fmt::toNumber(ui->Edit3->text()));
        settings::write(batch, settings::options::SalaryPercent, fmt::toNumber(ui->Edit4->text()));
        batch.commit();
    }

    const IniFile program = settings::fileFor(loc, settings::autosave::Interval);
    // The interval is read as text; a text the field cannot hold shows the default.
    const QString interval = settings::readText(program, settings::autosave::Interval.name,
                                                QString::number(settings::autosave::Interval.def));
    // The default is set first, so `minutes` holds a known value whatever tryToInteger leaves in
    // it on failure. `readable` decides whether the parsed value counts.
    qint64 minutes = settings::autosave::Interval.def;
    const bool readable = fmt::tryToInteger(interval, minutes);
    // A stored interval longer than the timer can count runs as the longest one: say so.
    ui->Label6->setVisible(readable && minutes > kLongestAutosaveMinutes);
    // isVisibleTo is needed because the dialog is not shown yet in the constructor, so isVisible
    // would be false even after setVisible(true).
    if (ui->Label6->isVisibleTo(this))
        ui->Label6->setText(QStringLiteral("Интервал %1 мин. слишком велик: автосохранение идёт раз в %2 мин.")
                                .arg(minutes)
                                .arg(kLongestAutosaveMinutes));
    // A value outside the spin box's range would be clamped to its edge, so the default is shown
    // instead. For example, a stored interval above the maximum shows the default, not the
    // maximum.
    if (!readable || minutes < ui->SpinEdit1->minimum() || minutes > ui->SpinEdit1->maximum())
        minutes = settings::autosave::Interval.def;
    ui->SpinEdit1->setValue(int(minutes));
    ui->CheckBox1->setChecked(settings::read(program, settings::start::Show));
    ui->CheckBox2->setChecked(settings::read(program, settings::printer::Nulls));
    // The program file's password is kept here and only changed by Button1Click.
    password_ = settings::read(program, settings::options::Password);
}

TForm4::~TForm4() = default;

// For example, if Edit3 holds no number, Edit1 and Edit2 are committed, Edit4 is not written, and
// the program settings are not touched.
bool TForm4::Save() {
    const Locations& loc = services_.locations;
    {
        // Values written before a failing one stay written.
        IniFile base = settings::fileFor(loc, settings::pricelist::Bottle);
        IniFile::Batch batch = base.batch();
        const struct {
            QLineEdit* edit;
            const settings::FloatKey& key;
        } fields[] = {{ui->Edit1, settings::pricelist::Bottle},
                      {ui->Edit2, settings::pricelist::BoxPolymer},
                      {ui->Edit3, settings::pricelist::BoxPack},
                      {ui->Edit4, settings::options::SalaryPercent}};
        for (const auto& f : fields) {
            long double value = 0;
            if (!fmt::tryToNumber(f.edit->text(), value)) {
                // If the very first field fails there is nothing to commit.
                if (!batch.isEmpty())
                    batch.commit();
                services_.dialogs.error(kInputError);
                f.edit->setFocus();
                return false;
            }
            settings::write(batch, f.key, value);
        }
        batch.commit();
    }

    // An emptied spin box is set to 0, which the spin box raises to its minimum. The parse below
    // then reads a number instead of failing on an empty text.
    if (ui->SpinEdit1->cleanText().trimmed().isEmpty())
        ui->SpinEdit1->setValue(0);
    qint64 minutes = 0;
    if (!fmt::tryToInteger(ui->SpinEdit1->cleanText(), minutes)) {
        services_.dialogs.error(kInputError);
        ui->SpinEdit1->setFocus();
        return false;
    }
    // The program settings are written only after all four base values were written.
    IniFile program = settings::fileFor(loc, settings::autosave::Interval);
    IniFile::Batch batch = program.batch();
    settings::write(batch, settings::autosave::Interval, minutes);
    settings::write(batch, settings::start::Show, ui->CheckBox1->isChecked());
    settings::write(batch, settings::printer::Nulls, ui->CheckBox2->isChecked());
    batch.commit();
    return true;
}

// If Save throws, guarded reports it and `saved` stays false, so the dialog stays open. The
// interval passed on is read back from the file, not from the spin box.
bool TForm4::saveAndApply() {
    bool saved = false;
    guarded(services_.dialogs, [&] {
        saved = Save();
        if (!saved)
            return;
        const IniFile program = settings::fileFor(services_.locations, settings::autosave::Interval);
        if (program.exists() && onIntervalChanged)
            onIntervalChanged(settings::read(program, settings::autosave::Interval));
    });
    return saved;
}

// The button is shown only while the callback is non-empty.
void TForm4::setOpenPublishing(std::function<void(QWidget* parent)> open) {
    openPublishing = std::move(open);
    ui->Button4->setVisible(bool(openPublishing));
}

void TForm4::Button4Click() {
    if (openPublishing)
        openPublishing(this);
}

// A wrong entry in the box changes nothing, since only a returned text reaches password::change.
// The value it returns becomes the password the dialog holds.
void TForm4::Button1Click() {
    guarded(services_.dialogs, [&] {
        // The box starts empty: the old password is never shown. Cancel keeps it; an empty
        // text confirmed with OK removes it.
        const std::optional<QString> typed =
            services_.dialogs.secretInputBox(QStringLiteral("Новый пароль..."), QStringLiteral("Пароль:"));
        if (typed)
            password_ = password::change(services_.locations, *typed);
    });
}

// The flag is read by closeEvent, which close() reaches.
void TForm4::Button2Click() {
    saveOnClose_ = true;
    close();
}

void TForm4::Button3Click() {
    saveOnClose_ = false;
    close();
}

// Answering no to the question keeps the dialog open. It neither saves nor closes.
void TForm4::NExitClick() {
    if (!services_.dialogs.confirm(QStringLiteral("Сохранить текущие параметры?")))
        return;
    saveOnClose_ = true;
    close();
}

// The main window's timer stays stopped for as long as the dialog is visible. A save that fails in
// closeEvent keeps it stopped.
void TForm4::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (setAutosaveEnabled)
        setAutosaveEnabled(false);
}

// An ignored event keeps the dialog open and the autosave off, so the seller can correct the field
// that Save focused.
void TForm4::closeEvent(QCloseEvent* event) {
    if (saveOnClose_ && !saveAndApply()) {
        event->ignore();
        return;
    }
    event->accept();
    if (setAutosaveEnabled)
        setAutosaveEnabled(true);
    // exec returns Accepted only after a successful save, and Rejected for "О&тмена".
    QDialog::done(saveOnClose_ ? QDialog::Accepted : QDialog::Rejected);
}

// Every way out of the dialog goes through closeEvent.
void TForm4::reject() { close(); }

// A wrong or cancelled password returns before anything is logged. A fresh dialog lives on the
// stack for one exec only.
void openParameters(Services& services, const EventOptions& options, QWidget* mainWindow,
                    std::function<void(int minutes)> onIntervalChanged, std::function<void(bool on)> setAutosaveEnabled,
                    std::function<void(QWidget* parent)> openPublishing) {
    guarded(services.dialogs, [&] {
        if (!askPassword(services, mainWindow))
            return;
        TForm4 dlg(services, mainWindow);
        dlg.onIntervalChanged = std::move(onIntervalChanged);
        dlg.setAutosaveEnabled = std::move(setAutosaveEnabled);
        // setOpenPublishing is used instead of plain assignment so that Button4's visibility
        // follows the callback.
        dlg.setOpenPublishing(std::move(openPublishing));
        LogEvent(services, options, events::ParametersOpened);
        dlg.exec();
        // This is logged whichever way the dialog closed.
        LogEvent(services, options, events::ParametersClosed);
    });
}

} // namespace torgal
