// The record end scan as a template over how a 64-byte block's LFs are found and counted. Included only by the
// files that build the scan, each after defining SCAN_TARGET (the instruction set its functions are built for);
// everything here has internal linkage, so the builds never mix. No standard library templates are used here for
// the same reason.
#pragma once

#include "store/line_scan.h"

#ifndef SCAN_TARGET
#error "define SCAN_TARGET before including line_scan_impl.h"
#endif

#define SCAN_INLINE SCAN_TARGET __attribute__((always_inline)) inline

namespace {

// Whether the LF at offset at ends an empty line: one right after another LF (or the start), or after a CR that
// follows one.
SCAN_INLINE bool endsEmptyLine(const char* data, std::size_t at) {
    if (at == 0 || data[at - 1] == '\n')
        return true;
    return data[at - 1] == '\r' && (at == 1 || data[at - 2] == '\n');
}

// Whether a block with LFs one or two bytes apart (or at its very start) holds an empty line. Out of line: real
// files have almost none, since their lines hold at least the marker and CR LF.
SCAN_TARGET __attribute__((noinline)) bool holdsEmptyLine(const char* data, std::size_t base, std::uint64_t suspect) {
    for (; suspect != 0; suspect &= suspect - 1)
        if (endsEmptyLine(data, base + static_cast<std::size_t>(__builtin_ctzll(suspect))))
            return true;
    return false;
}

// The scan's state while it runs, in locals: ends could alias the caller's RecordEndScan, and reloading that for
// every block would make each block wait on the one before.
struct ScanState {
    std::size_t base;
    std::uint64_t previousLf;
    int lines; // LFs since the last record end
    std::size_t found;
};

// Takes one block's LFs: false, with nothing taken, when it holds an empty line; otherwise the record ends in it go
// into ends.
template <typename Bits>
SCAN_INLINE bool takeBlock(ScanState& state, const char* data, std::uint64_t lf, std::size_t* ends) {
    constexpr int linesPerRecord = 11;
    const std::uint64_t previous = state.previousLf;
    // Each LF's predecessor one and two bytes back, across the block edge.
    const std::uint64_t oneBack = (lf << 1) | (previous >> 63);
    const std::uint64_t twoBack = (lf << 2) | (previous >> 62);
    const std::uint64_t suspect = lf & (oneBack | twoBack);
    if (__builtin_expect(suspect != 0, 0) && holdsEmptyLine(data, state.base, suspect))
        return false;
    // A record ends at this block's (11 - lines)-th LF when it has that many, and at every 11th after it.
    int total = state.lines + Bits::count(lf);
    if (total >= linesPerRecord) {
        int wanted = linesPerRecord - state.lines;
        do {
            ends[state.found++] = state.base + Bits::trailingZeros(Bits::nth(lf, wanted)) + 1;
            wanted += linesPerRecord;
            total -= linesPerRecord;
        } while (total >= linesPerRecord);
    }
    state.lines = total;
    state.previousLf = lf;
    state.base += 64;
    return true;
}

// Bits provides lineFeeds(block) (bit k for an LF at byte k of 64), count(mask), nth(mask, k): the bit of the k-th
// lowest set bit (k from 1), and trailingZeros(bit).
template <typename Bits>
SCAN_INLINE std::size_t scanRecordEndsWith(RecordEndScan& scan, std::size_t* ends, std::size_t capacity) {
    const char* const data = scan.data;
    const std::size_t size = scan.size;
    ScanState state{scan.base, scan.previousLf, scan.linesInRecord, 0};
    const Bits bits;
    bool emptyLine = false;
    // Whole blocks, in runs as long as ends has room for even if each block held the most record ends; the room
    // is counted again after each run, since most blocks hold none.
    for (;;) {
        const std::size_t blocks = (size - state.base) / 64;
        const std::size_t room = (capacity - state.found) / RECORD_ENDS_PER_BLOCK;
        const std::size_t run = blocks < room ? blocks : room;
        if (run == 0 || emptyLine)
            break;
        const std::size_t stop = state.base + 64 * run;
        while (state.base < stop) {
            if (!takeBlock<Bits>(state, data, bits.lineFeeds(data + state.base), ends)) {
                emptyLine = true;
                break;
            }
        }
    }
    // The last bytes, fewer than 64: their LFs, as if zeros followed them.
    if (!emptyLine && state.base < size && size - state.base < 64 && capacity - state.found >= RECORD_ENDS_PER_BLOCK) {
        char tail[64] = {};
        for (std::size_t i = state.base; i < size; ++i)
            tail[i - state.base] = data[i];
        emptyLine = !takeBlock<Bits>(state, data, bits.lineFeeds(tail), ends);
    }
    scan.base = state.base;
    scan.previousLf = state.previousLf;
    scan.linesInRecord = state.lines;
    scan.stoppedAtEmptyLine = emptyLine;
    return state.found;
}

} // namespace
