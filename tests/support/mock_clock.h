#pragma once
// A clock that stands still until the test moves it.

#include "data/clock.h"

namespace torgal::test {

class MockClock final : public Clock {
public:
    explicit MockClock(QDateTime at = QDateTime(QDate(2026, 3, 14), QTime(10, 30, 0))) : now_(at) {}
    QDateTime now() const override { return now_; }
    void set(const QDateTime& at) { now_ = at; }
    void advanceDay(int days = 1) { now_ = now_.addDays(days); }
    void advanceSeconds(int secs) { now_ = now_.addSecs(secs); }

private:
    QDateTime now_;
};

} // namespace torgal::test
