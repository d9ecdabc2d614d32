#pragma once

#include <cstddef>
#include <cstdint>

// The line ends of 64 bytes as bit masks: bit k stands for byte k.
struct LineEndMasks {
    std::uint64_t lf = 0;
    std::uint64_t cr = 0;
    int lineFeeds = 0; // the LFs in lf
};

// Finds the LF bytes of data[0, size) and counts them, and with carriageReturns also finds the CR bytes (cr stays 0
// without), 64 bytes at a time: masks[i] for the block at 64 * i, one entry per block begun (bytes past size count
// as neither).
using LineFinder = void (*)(const char* data, std::size_t size, bool carriageReturns, LineEndMasks* masks);

// The reference: one byte at a time, plain C++.
void findLineEndsScalar(const char* data, std::size_t size, bool carriageReturns, LineEndMasks* masks);
// The same result from vector compares where the processor has AVX2; the scalar finder elsewhere.
void findLineEndsVector(const char* data, std::size_t size, bool carriageReturns, LineEndMasks* masks);

// The finder the store uses: the vector one where the processor has it, chosen once at run time.
LineFinder lineFinder();
