#pragma once

#include "store/store_result.h"

#include <QString>

inline StoreError storeError(StoreError::Kind kind, QString message) {
    return StoreError{kind, std::move(message)};
}

// The system's text for an errno value, for messages about failed system calls.
QString systemErrorText(int errorNumber);
