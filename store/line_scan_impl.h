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

// Bits provides lineFeeds(block) (bit k for an LF at byte k of 64), count(mask), nth(mask, k): the bit of the k-th
// lowest set bit (k from 1), 0 when mask has fewer, and trailingZeros(bit), 64 for 0.
template <typename Bits>
SCAN_INLINE std::size_t scanRecordEndsWith(RecordEndScan& scan, std::size_t* ends, std::size_t capacity) {
    constexpr int linesPerRecord = 11;
    // The state in locals: ends could alias it, and reloading it for every block would chain the blocks together.
    const char* const data = scan.data;
    const std::size_t size = scan.size;
    std::size_t base = scan.base;
    std::uint64_t previousLf = scan.previousLf;
    int lines = scan.linesInRecord; // since the last record end
    std::size_t found = 0;
    bool emptyLine = false;
    while (base < size && capacity - found >= RECORD_ENDS_PER_BLOCK) {
        std::uint64_t lf;
        if (size - base >= 64) {
            lf = Bits::lineFeeds(data + base);
        } else {
            char tail[64] = {};
            for (std::size_t i = base; i < size; ++i)
                tail[i - base] = data[i];
            lf = Bits::lineFeeds(tail);
        }
        // An LF one or two bytes after another may end an empty line; the bytes before it decide. Real files have
        // almost none: lines hold at least the marker and CR LF.
        std::uint64_t suspect = lf & ((lf << 1) | (lf << 2) | (previousLf >> 63) | (previousLf >> 62));
        for (; suspect != 0 && !emptyLine; suspect &= suspect - 1)
            emptyLine = endsEmptyLine(data, base + static_cast<std::size_t>(__builtin_ctzll(suspect)));
        if (emptyLine)
            break;

        // A record ends at this block's (11 - lines)-th LF when it has that many, and at every 11th after it.
        int total = lines + Bits::count(lf);
        if (total >= linesPerRecord) {
            int wanted = linesPerRecord - lines;
            do {
                ends[found++] = base + Bits::trailingZeros(Bits::nth(lf, wanted)) + 1;
                wanted += linesPerRecord;
                total -= linesPerRecord;
            } while (total >= linesPerRecord);
        }
        lines = total;
        previousLf = lf;
        base += 64;
    }
    scan.base = base;
    scan.previousLf = previousLf;
    scan.linesInRecord = lines;
    scan.stoppedAtEmptyLine = emptyLine;
    return found;
}

} // namespace
