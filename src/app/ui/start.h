#pragma once
// The information-base chooser shown at start: the registered bases of 2.dbf, with adding,
// changing and deleting through the register-a-base dialog (TForm8).
//
// The caller checks failed() right after construction (2.dbf could not be opened: the error
// has been shown and the program stops), then runs exec(); after Accepted it reads
// selectedBase() and chosenDir(). The window is kept, hidden, while the main window is made.

#include "app/info_base.h"
#include "data/services.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QListWidget;

namespace Ui {
class TfmStart;
}

namespace torgal {

class TForm8;

class TfmStart : public QDialog {
    Q_OBJECT

public:
    explicit TfmStart(Services& services, QWidget* parent = nullptr);
    ~TfmStart() override;

    // True when the base list could not be opened at creation.
    bool failed() const { return failed_; }
    // The selected entry of the list (empty when none).
    QString selectedBase() const;
    // The directory of the selected base, remembered when the window closed.
    QString chosenDir() const { return chosenDir_; }
    // The directory shown below the list.
    QString shownDir() const { return shownDir_; }

    QListWidget* list() const;
    BaseList& baseList() { return bases_; }
    Services& services() { return services_; }
    // The register-a-base dialog, made on first use and kept.
    TForm8& form8();

    // Shows a modal child window and returns its result; tests replace it to drive the
    // register-a-base dialog without a modal loop.
    std::function<int(QDialog&)> runModal;
    // Opens the help at a context number ("По&мощь" asks for 8); the help window by default.
    std::function<void(int)> onHelp;

    // Handlers (public so that tests call them as the buttons do).
    void FormActivate();  // focus the list, select its first entry, show its directory
    void ListBox1Click(); // show the selected base's directory
    void Button2Click();  // add
    void Button3Click();  // change
    void Button4Click();  // delete
    void Button5Click();  // help
    void FormClose();     // closing with OK or Cancel

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showDir(const QString& dir);
    void elideDir();

    std::unique_ptr<Ui::TfmStart> ui;
    Services& services_;
    BaseList bases_;
    TForm8* form8_ = nullptr;
    bool failed_ = false;
    QString chosenDir_;
    QString shownDir_;
};

} // namespace torgal
