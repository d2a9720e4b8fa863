#pragma once
// Today and now, injectable so that date logic (new day, journal, dated file names) is testable.

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace torgal {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
    QTime time() const { return now().time(); }
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

} // namespace torgal
