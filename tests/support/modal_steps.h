#pragma once
// Answers modal windows opened with exec(): each step waits until a window of its type is the
// active modal widget, then acts on it. Steps run in order; a step left waiting for half a
// minute fails the test and closes whatever modal window is up, so the test cannot hang.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace torgal::test {

class ModalSteps {
public:
    ModalSteps() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    }
    ~ModalSteps() {
        timer_.stop();
        EXPECT_EQ(next_, steps_.size()) << "a modal window the test waited for never came";
    }

    template <class W> void then(std::function<void(W*)> act) {
        steps_.push_back([act](QWidget* w) {
            auto* win = qobject_cast<W*>(w);
            if (!win)
                return false;
            act(win);
            return true;
        });
        if (!timer_.isActive()) {
            waited_.start();
            timer_.start();
        }
    }

private:
    void poll() {
        if (next_ >= steps_.size()) {
            timer_.stop();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        // Keys sent to a window that is not active yet miss its shortcuts: wait for activation.
        bool ready = modal && modal->isActiveWindow();
        if (modal && !ready)
            modal->activateWindow();
        if (ready && steps_[next_](modal)) {
            ++next_;
            waited_.start();
            return;
        }
        // Generous: a loaded machine may take seconds over a window's fsync'ed save.
        if (waited_.elapsed() > 30000) {
            ADD_FAILURE() << "modal step " << next_ << " timed out";
            timer_.stop();
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                d->done(QDialog::Rejected);
        }
    }

    QTimer timer_;
    std::vector<std::function<bool(QWidget*)>> steps_;
    size_t next_ = 0;
    QElapsedTimer waited_;
};

} // namespace torgal::test
