#pragma once
// Finding a product by the beginning of its name, shared by the stock sheet, the product chooser
// and the catalogue editor: FindInGrid and its find window TfmFindWindow ("Выбор товара").
//
// There is one find window for the whole program. FindWindow() makes it on first use as a child of
// the searching grid's window and moves it under the window of each later search, so it is never
// blocked by a modal window that searches (the chooser, the catalogue editor). Qt's ownership
// destroys it with the window it belongs to at that moment; the next search then makes a new one.

#include "data/dialogs.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

namespace Ui {
class TfmFindWindow;
}

class QAction;

namespace torgal {

class GridView;

// Asks for a text ("Найти товар", "Найти:", `preset`), lower-cases it (Russian rules, Ё included)
// and scans column `column` of rows 1 .. last of the view's grid:
// - a cell equal to the text (letter case aside) becomes the current row (through the view, so
//   the window's move checks run and the grid scrolls to it) and the scan stops;
// - a cell beginning with the text but longer is listed in the find window, which is shown (not
//   modal), and the scan goes on.
// With neither, the information "Текст '<text>' не найден." (the text in lower case). An empty
// text finds nothing.
// `findRow`, when given, is asked first with the text as typed (a barcode): a row it returns
// (1 or more) becomes the current row and nothing else happens.
void FindInGrid(Dialogs& dialogs, GridView& view, int column, const QString& preset,
                const std::function<int(const QString& text)>& findRow = {});

class TfmFindWindow : public QDialog {
    Q_OBJECT
public:
    explicit TfmFindWindow(QWidget* parent = nullptr);
    ~TfmFindWindow() override;

    // The grid and column the chosen name is looked for in, and the dialogs for its warning.
    void remember(Dialogs& dialogs, GridView& view, int column);
    void addName(const QString& name);

    // "OK" or Enter: the current name of the list (the first one until the seller moves) is
    // chosen: the last row of the remembered grid whose cell equals it exactly becomes the current
    // row and the window closes. With no name current the warning "Неомходимо выбрать товар!",
    // and the window stays open.
    void Button1Click();
    void Button2Click(); // "Отмена" or Esc: close

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::TfmFindWindow> ui;
    QAction* NChoose = nullptr; // Enter
    QAction* NClose = nullptr;  // Esc
    Dialogs* dialogs_ = nullptr;
    QPointer<GridView> view_;
    int column_ = 0;
    // The warning box is up, or has just gone and the window is not active again yet: the
    // deactivations in between do not close the window.
    bool warning_ = false;
};

// The program's find window: made on first use, reparented to `owner` when it belongs elsewhere.
TfmFindWindow* FindWindow(QWidget* owner);
// The find window when it exists, else null.
TfmFindWindow* ExistingFindWindow();

} // namespace torgal
