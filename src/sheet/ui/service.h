#pragma once
// TForm10, "Настройка": the colour scheme of the stock sheet. The seller picks an entry of the
// list and sets its cell background ("Ф&он ячеек...") and font colour ("Ш&рифт...") through the
// colour dialog, or puts back the built-in scheme ("По у&молчан.").
//
// Changes go to a working copy taken at every activation. "П&ринять" and the close box save:
// the sixteen [Service] keys are written to the program's "Torg.ini", then the working copy
// becomes the scheme in force and schemeApplied runs. When the file cannot be written the error
// is shown and the window stays open, with the scheme in force untouched. "О&тмена" and Esc
// close without saving.

#include "data/services.h"
#include "sheet/color_scheme.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TForm10;
}

namespace torgal {

class TForm10 : public QDialog {
    Q_OBJECT
public:
    TForm10(Services& services, ColorScheme& inForce, QWidget* parent = nullptr);
    ~TForm10() override;

    std::function<void(bool on)> setAutosaveEnabled; // off at activation, on at closing
    std::function<void()> schemeApplied;             // after a saving close (repaint grid, bars)

    const ColorScheme& workingCopy() const { return working_; }

    // Activation: autosave off, working copy := scheme in force, swatches of the selected entry,
    // save on closing, focus on the list.
    void FormActivate();
    void ListBox1Click(); // shows the selected entry's colours in the swatches
    void Button1Click();  // "Ф&он ячеек...": background of the selected entry
    void Button2Click();  // "Ш&рифт...": font colour of the selected entry
    void Button3Click();  // "По у&молчан.": the built-in scheme into the working copy
    void Button4Click();  // "П&ринять": close, saving
    void Button5Click();  // "О&тмена": close without saving

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TForm10> ui;

    ColorScheme::Entry selectedEntry() const;
    void showSwatches();
    void chooseColor(bool background);

    Services& services_;
    ColorScheme& inForce_;
    ColorScheme working_;
    bool saveOnClose_ = true;
};

} // namespace torgal
