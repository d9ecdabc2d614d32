#pragma once

#include <QDateTime>

// The time now, in UTC to the millisecond: what the earlier books are named by, and what the printed listings'
// date comes from (platform/clock.h). Tests stop it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime nowUtc() const = 0;
};

// The system's clock.
class SystemClock : public Clock {
public:
    QDateTime nowUtc() const override { return QDateTime::currentDateTimeUtc(); }
};

// The system's clock, for a store face given no other.
const Clock& systemClock();
