#pragma once
// TfmPlop ("Настройка прайс-листа"): the price list's options in section [PlistOpt] of the program
// file. Read at every showing (when the file exists), all written on "Принять"; "Отмена" drops
// the changes, "По умолчанию" resets the controls without writing.

#include "data/services.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QPlainTextEdit;

namespace Ui {
class TfmPlop;
}

namespace torgal {

class TfmPlop : public QDialog {
    Q_OBJECT
public:
    explicit TfmPlop(Services& services, QWidget* parent = nullptr);
    ~TfmPlop() override;

    // Activation: the column choices, then every key of the file into its control.
    void FormActivate();
    void Button1Click();      // "Принять": writes every key and closes
    void Button2Click();      // "Отмена"
    void Button3Click();      // "По умолчанию"
    void SpeedButton1Click(); // fill colour of the group heading
    void SpeedButton2Click(); // text colour of the group heading

    // The sample heading's colours.
    WinColor fillColor() const { return fill_; }
    WinColor textColor() const { return text_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void columnChoiceChanged();
    void applySample();

    Services& services_;
    std::unique_ptr<Ui::TfmPlop> ui;
    WinColor fill_;
    WinColor text_;
};

// A memo's lines (an empty memo has none) and back.
QStringList memoLines(const QPlainTextEdit& memo);
void setMemoLines(QPlainTextEdit& memo, const QStringList& lines);

} // namespace torgal
