#pragma once

#include <cstddef>
#include <cstdint>

// Finds where records end in the bytes of a data file without looking at each line: every eleventh LF ends a
// record, and the LFs of 64 bytes at a time come as one bit mask. Plain C++ without Qt, so that the same algorithm
// can be built for more than one instruction set.
//
// The scan stops at a 64-byte block that holds an empty line, before it: the caller then goes on line by line from
// the last record end, which finds the empty line's number and any record ends before it.
struct RecordEndScan {
    RecordEndScan(const char* bytes, std::size_t length)
        : data(bytes)
        , size(length) {}

    const char* data;
    std::size_t size;
    std::size_t base = 0;  // offset of the next 64-byte block to look at
    int linesInRecord = 0; // LFs passed since the last record end
    // The LFs of the block before; at the start, as if an LF stood just before the bytes.
    std::uint64_t previousLf = std::uint64_t(1) << 63;
    bool stoppedAtEmptyLine = false;

    bool done() const { return stoppedAtEmptyLine || base >= size; }
};

// The most record ends one block can hold. Lines in a block that holds no empty line are at least two bytes long
// ("x" LF), so a record takes at least 22 bytes and its ends lie at least 22 bytes apart.
inline constexpr std::size_t RECORD_ENDS_PER_BLOCK = 3;

// Looks at blocks until the bytes end, a block holds an empty line, or fewer than RECORD_ENDS_PER_BLOCK places are
// left in ends. Writes each record end found (one past the record's last LF) into ends; returns how many. The bytes
// must start at a line start.
std::size_t scanRecordEnds(RecordEndScan& scan, std::size_t* ends, std::size_t capacity);

// The two builds of the scan, for tests that compare them: one for any x86-64 (or other) processor, one for
// processors with AVX2, BMI1/2 and POPCNT. scanRecordEnds uses the second where the processor has them.
namespace line_scan_detail {
std::size_t scanRecordEndsPortable(RecordEndScan& scan, std::size_t* ends, std::size_t capacity);
bool avx2Available();
std::size_t scanRecordEndsAvx2(RecordEndScan& scan, std::size_t* ends, std::size_t capacity);
} // namespace line_scan_detail
