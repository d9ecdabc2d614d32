#pragma once

#include "store/record.h"

#include <optional>

class RecordFile;

// The record a view or edit window opens on: the one whose number was entered, read once.
struct SelectedRecord {
    std::optional<int> number; // recordNumberOf() of the number entered
    Record fields;             // on a failed read, the fields read before the failure, the others empty
    bool read = false;         // the whole record was read
};

// Reads record recordNumberOf(selectedRecord); a number that names no record is not read and counts as a failed
// read, with every field empty.
SelectedRecord readSelectedRecord(const RecordFile& file, double selectedRecord);
