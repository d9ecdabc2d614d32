#pragma once

#include <limits>
#include <optional>

// The two values the record windows share for the whole run of the program: the record number entered last,
// and the record count found by the last list fill, save, delete or all-records print. Both start at 0.
// Kept on purpose: both are floating point, so a number such as 2.9 is kept as typed (docs/kept-behaviour.md).
class SelectionState {
public:
    double selectedRecord = 0;
    double recordCount = 0;
};

// True when n lies in 1..recordCount; numbers with a fractional part inside that range pass.
inline bool isValidRecordNumber(double n, const SelectionState& state) {
    return n >= 1 && n <= state.recordCount;
}

// The record number an entered number names: its whole part. None when the number is below 1, not a number, or
// past the largest record number the store takes, so that no such number reaches the store.
inline std::optional<int> recordNumberOf(double n) {
    constexpr double pastLargest = static_cast<double>(std::numeric_limits<int>::max()) + 1.0; // exact: 2^31
    if (!(n >= 1.0 && n < pastLargest))                                                        // also false for NaN
        return std::nullopt;
    return static_cast<int>(n);
}
