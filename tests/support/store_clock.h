#pragma once

#include "store/clock.h"

// A clock stopped at one moment: noon, local time, on 4 July 2031 (the date the printed listings show), until a
// test sets another.
class FixedClock : public Clock {
public:
    QDateTime nowUtc() const override { return now; }
    QDateTime now = QDateTime(QDate(2031, 7, 4), QTime(12, 0)).toUTC();
};
