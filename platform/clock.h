#pragma once

#include <QDate>

// Today's date, as the printed listings show it. Tests fix it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDate today() const = 0;
};

// The system's clock, in local time.
class SystemClock : public Clock {
public:
    QDate today() const override { return QDate::currentDate(); }
};
