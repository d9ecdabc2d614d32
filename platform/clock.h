#pragma once

#include "store/clock.h"

#include <QDate>

// Today's date in local time, as the printed listings show it.
inline QDate today(const Clock& clock) {
    return clock.nowUtc().toLocalTime().date();
}
