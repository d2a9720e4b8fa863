#pragma once
// The wait window shown while the main window loads the stock sheet: a picture, the text
// "Загрузка данных..." and a gauge the loader advances through the Progress interface.

#include "data/progress.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TFormWait;
}

class QProgressBar;

namespace torgal {

class TFormWait : public QWidget, public Progress {
    Q_OBJECT
public:
    explicit TFormWait(QWidget* parent = nullptr);
    ~TFormWait() override;

    // Shows the window and paints it at once, before a long load keeps the event loop busy.
    void showAndRepaint();
    // Centres the window on `form`, or on the screen when there is none (or it is not shown).
    void centreOn(const QWidget* form);

    // The gauge, 0 .. 100 at first. A position outside 0 .. maximum is brought inside; a smaller
    // maximum pulls the position down with it; a negative maximum counts as 0.
    int maximum() const override { return max_; }
    void setMaximum(int max) override;
    int position() const override { return pos_; }
    void setPosition(int pos) override;
    // Lets pending window events be processed, so the window paints during the load.
    void processEvents() override;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void FormActivate();
    void showGauge();

    std::unique_ptr<Ui::TFormWait> ui_;
    int max_ = 100;
    int pos_ = 0;
    bool placed_ = false;
};

} // namespace torgal
