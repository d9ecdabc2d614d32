/*
 * Runs the record end scan with the AVX2 build where the processor supports it and with the
 * portable build elsewhere. Both share one algorithm from the included header, and PortableBits
 * supplies the bit operations for this one. SCAN_TARGET is defined empty here because this build
 * needs no special instruction set.
 */
#include "store/line_scan.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#define SCAN_TARGET
#include "store/line_scan_impl.h"

namespace {
// What every processor has: SSE2 on x86-64, a byte loop elsewhere.
struct PortableBits {
    std::uint64_t lineFeeds(const char* block) const {
        std::uint64_t mask = 0;
#ifdef __SSE2__
        const __m128i lf = _mm_set1_epi8('\n');
        for (int part = 0; part < 4; ++part) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
            mask |= std::uint64_t(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)))) << (16 * part);
        }
#else
        for (int k = 0; k < 64; ++k)
            mask |= std::uint64_t(block[k] == '\n') << k;
#endif
        return mask;
    }
    static int count(std::uint64_t mask) {
        return __builtin_popcountll(mask);
    }
    static std::size_t trailingZeros(std::uint64_t bit) {
        // __builtin_ctzll is undefined for 0; 64 is what the AVX2 build's TZCNT gives.
        return bit == 0 ? 64 : static_cast<std::size_t>(__builtin_ctzll(bit));
    }
    // Isolates the k-th lowest set bit, counting from 1, by clearing the k - 1 below it. For mask
    // 10110 and k = 2, 10100 remains and the result is 00100; with fewer than k bits it is 0.
    static std::uint64_t nth(std::uint64_t mask, int k) {
        for (int skipped = 1; skipped < k && mask != 0; ++skipped)
            mask &= mask - 1;
        return mask & (~mask + 1);
    }
};

using ScanFunction = std::size_t (*)(RecordEndScan&, std::size_t*, std::size_t);

ScanFunction chosenScan() {
    return line_scan_detail::avx2Available() ? line_scan_detail::scanRecordEndsAvx2
                                             : line_scan_detail::scanRecordEndsPortable;
}
} // namespace

std::size_t line_scan_detail::scanRecordEndsPortable(RecordEndScan& scan, std::size_t* ends, std::size_t capacity) {
    return scanRecordEndsWith<PortableBits>(scan, ends, capacity);
}

std::size_t scanRecordEnds(RecordEndScan& scan, std::size_t* ends, std::size_t capacity) {
    static const ScanFunction scanFunction = chosenScan();
    return scanFunction(scan, ends, capacity);
}
