// The record end scan for processors with AVX2, BMI1/2 and POPCNT: 64 bytes take two compares, a population count
// gives a block's LFs at once, and PDEP finds the LF that ends a record without a loop.
#include "store/line_scan.h"

#if defined(__x86_64__)

#include <immintrin.h>

#define SCAN_TARGET __attribute__((target("avx2,bmi,bmi2,popcnt")))
#include "store/line_scan_impl.h"

namespace {
struct Avx2Bits {
    SCAN_INLINE Avx2Bits()
        : lf(_mm256_set1_epi8('\n')) {}
    SCAN_INLINE std::uint64_t lineFeeds(const char* block) const {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
        return std::uint64_t(static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, lf)))) |
               std::uint64_t(static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, lf)))) << 32;
    }
    SCAN_INLINE static int count(std::uint64_t mask) { return static_cast<int>(_mm_popcnt_u64(mask)); }
    SCAN_INLINE static std::size_t trailingZeros(std::uint64_t bit) { return _tzcnt_u64(bit); }
    SCAN_INLINE static std::uint64_t nth(std::uint64_t mask, int k) {
        return _pdep_u64(std::uint64_t(1) << (k - 1), mask);
    }

    __m256i lf;
};
} // namespace

bool line_scan_detail::avx2Available() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("popcnt");
}

SCAN_TARGET std::size_t line_scan_detail::scanRecordEndsAvx2(RecordEndScan& scan, std::size_t* ends,
                                                             std::size_t capacity) {
    return scanRecordEndsWith<Avx2Bits>(scan, ends, capacity);
}

#else

bool line_scan_detail::avx2Available() {
    return false;
}

std::size_t line_scan_detail::scanRecordEndsAvx2(RecordEndScan& scan, std::size_t* ends, std::size_t capacity) {
    return scanRecordEndsPortable(scan, ends, capacity);
}

#endif
