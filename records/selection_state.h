#pragma once

// The two values the record windows share for the whole run of the program: the record number entered last,
// and the record count found by the last list fill, save, delete or all-records print. Both start at 0.
class SelectionState {
public:
    double selectedRecord = 0;
    double recordCount = 0;
};

// True when n lies in 1..recordCount; numbers with a fractional part inside that range pass.
inline bool isValidRecordNumber(double n, const SelectionState& state) {
    return n >= 1 && n <= state.recordCount;
}
