#pragma once
// The "about" window: the program's picture, name, version and date. Opened without blocking
// the main window, it closes on "Закрыть", Esc or Enter, and as soon as it loses the focus.
// One window per main window, created on first use and reused.

#include <QDialog>

#include <memory>

namespace Ui {
class TfmAbout;
}

namespace torgal {

class TfmAbout : public QDialog {
    Q_OBJECT
public:
    // Shows the main window's about window, creating it as the main window's child on first use.
    static TfmAbout* showAbout(QWidget* mainWindow);

    explicit TfmAbout(QWidget* parent = nullptr);
    ~TfmAbout() override;

protected:
    bool event(QEvent* e) override;

private:
    void FormActivate();
    void FormDeactivate();

    std::unique_ptr<Ui::TfmAbout> ui_;
};

} // namespace torgal
