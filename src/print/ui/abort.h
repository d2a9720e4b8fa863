#pragma once
// TfmAbort, "Идет печать... ": the small modeless window shown while a document prints. Its one
// button aborts the running job; the print entries let window messages run once per printed row,
// so the button works while the document prints.

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TfmAbort;
}

namespace torgal {

class TfmAbort : public QDialog {
    Q_OBJECT
public:
    // `abort` aborts the running job (nothing when none runs).
    explicit TfmAbort(std::function<void()> abort, QWidget* parent = nullptr);
    ~TfmAbort() override;

    void Button1Click(); // "Прервать"

private:
    std::unique_ptr<Ui::TfmAbort> ui;
    std::function<void()> abort_;
};

} // namespace torgal
