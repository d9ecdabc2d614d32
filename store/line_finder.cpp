// The only vector code of the store, beside its plain reference. The store's reads are bound by this step: the
// vector finder makes a read of the whole book about as fast as copying its bytes (see bench/store_bench).
#include "store/line_finder.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// Writes one mask entry per block begun and nothing for size 0. With size 70 the second block has
// length 6, so bits 6 to 63 of masks[1] stay 0.
void findLineEndsScalar(const char* data, std::size_t size, bool carriageReturns, LineEndMasks* masks) {
    for (std::size_t base = 0; base < size; base += 64) {
        const std::size_t length = size - base < 64 ? size - base : 64;
        LineEndMasks m;
        for (std::size_t k = 0; k < length; ++k) {
            m.lf |= std::uint64_t(data[base + k] == '\n') << k;
            m.cr |= std::uint64_t(carriageReturns && data[base + k] == '\r') << k;
            m.lineFeeds += data[base + k] == '\n';
        }
        masks[base / 64] = m;
    }
}

#if defined(__x86_64__)

namespace {
// Reads exactly 64 bytes, whatever the caller's size, so a shorter block has to be padded first.
// The target attribute lets this function use AVX2 in a file built for plain x86-64; running it on
// a processor without AVX2 would be an illegal instruction.
__attribute__((target("avx2,popcnt"))) LineEndMasks avx2Block(const char* block, bool carriageReturns) {
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
    // The cast to 32 unsigned bits matters: movemask returns an int, and with byte 31 an LF it is
    // negative, so widening it directly would set all the upper 32 bits too.
    const auto lfLow = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, lf)));
    const auto lfHigh = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, lf)));
    const std::uint64_t lfBits = lfLow | std::uint64_t(lfHigh) << 32;
    std::uint64_t crBits = 0;
    if (carriageReturns)
        crBits = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, cr))) |
                 std::uint64_t(static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, cr)))) << 32;
    return {lfBits, crBits, static_cast<int>(_mm_popcnt_u64(lfBits))};
}

__attribute__((target("avx2,popcnt"))) void findLineEndsAvx2(const char* data, std::size_t size, bool carriageReturns,
                                                             LineEndMasks* masks) {
    std::size_t base = 0;
    // base never passes size, so the unsigned subtraction cannot wrap.
    for (; size - base >= 64; base += 64)
        masks[base / 64] = avx2Block(data + base, carriageReturns);
    if (base < size) {
        // The last bytes, padded with zeros, which are neither LF nor CR.
        char tail[64] = {};
        // Copying keeps the 64-byte load from reading past the end of data.
        std::memcpy(tail, data + base, size - base);
        masks[base / 64] = avx2Block(tail, carriageReturns);
    }
}

bool hasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
}
} // namespace

void findLineEndsVector(const char* data, std::size_t size, bool carriageReturns, LineEndMasks* masks) {
    // Checked on the first call only; later calls just test the stored flag.
    static const bool avx2 = hasAvx2();
    if (avx2)
        findLineEndsAvx2(data, size, carriageReturns, masks);
    else
        findLineEndsScalar(data, size, carriageReturns, masks);
}

LineFinder lineFinder() {
    // Handing out the chosen function itself spares callers the processor check that
    // findLineEndsVector makes on each call.
    static const LineFinder chosen = hasAvx2() ? findLineEndsAvx2 : findLineEndsScalar;
    return chosen;
}

#else

void findLineEndsVector(const char* data, std::size_t size, bool carriageReturns, LineEndMasks* masks) {
    findLineEndsScalar(data, size, carriageReturns, masks);
}

LineFinder lineFinder() {
    return findLineEndsScalar;
}

#endif
