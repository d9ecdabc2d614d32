/*
 * Brings a file's bytes into memory, whole or in spans of lines, and finds the line ends in them.
 * A whole file is mapped when possible and copied otherwise; both ways end in the same view, which
 * lasts as long as its object. The chunked reader uses one buffer for its spans, so a call of
 * next() ends the use of the span before. The scans use SSE2 where the build has it and plain
 * loops elsewhere, with equal results.
 */
#include "store/file_bytes.h"

#include "store/store_errors.h"

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <sys/mman.h>
#include <unistd.h>

// Looks for the file only after opening it failed, so one that exists but may not be read gives
// IoFailure.
StoreError openError(const QFile& file) {
    if (!QFile::exists(file.fileName()))
        return storeError(StoreError::Kind::MissingFile,
                          QStringLiteral("The data file \"%1\" does not exist.").arg(file.fileName()));
    return storeError(StoreError::Kind::IoFailure,
                      QStringLiteral("Could not open \"%1\": %2.").arg(file.fileName(), file.errorString()));
}

FileBytes::~FileBytes() {
    if (m_map)
        ::munmap(m_map, m_mapped);
}

StoreStatus FileBytes::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return openError(file);
    const qint64 size = file.size();
    // mmap() refuses a length of 0, so an empty file goes straight to the copy.
    if (size > 0) {
        void* map =
            ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.handle(), 0);
        if (map != MAP_FAILED) {
            // The mapping stays valid after file closes its descriptor on return; the destructor
            // ends it.
            m_map = map;
            m_mapped = static_cast<std::size_t>(size);
            m_view = QByteArrayView(static_cast<const char*>(map), size);
            return {};
        }
    }
    // Not mappable (empty, or not a plain file): read it.
    m_copy = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return storeError(StoreError::Kind::IoFailure,
                          QStringLiteral("Could not read \"%1\": %2.").arg(path, file.errorString()));
    m_view = QByteArrayView(m_copy);
    return {};
}

qint64 countLineFeeds(const char* data, qsizetype size) {
    qint64 count = 0;
    qsizetype i = 0;
#ifdef __SSE2__
    // Byte-wise counters (each compare gives -1 per LF), summed before any of them can overflow.
    const __m128i lf = _mm_set1_epi8('\n');
    // One batch is at most 255 blocks, 4080 bytes. Of 5000 bytes the first batch takes 4080, the
    // second 57 blocks or 912, and the last 8 are left to the plain loop.
    while (i + 16 <= size) {
        __m128i counters = _mm_setzero_si128();
        for (int round = 0; round < 255 && i + 16 <= size; ++round, i += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(block, lf));
        }
        // Adds the 16 counters up as two sums of eight, one in each half, which the next line
        // joins.
        const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
        count += _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
    }
#endif
    for (; i < size; ++i)
        count += data[i] == '\n';
    return count;
}

// All 64 bytes at block must be readable; blockAt() provides that at the end of the data.
LineEndMasks masksOf(const char* block) {
    LineEndMasks masks;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
        // Widened to 64 bits before the shift, which goes up to 48. An LF at byte 35 is bit 3 of
        // part 2 and moves by 32 to bit 35.
        masks.lf |= quint64(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)))) << (16 * part);
        masks.cr |= quint64(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr)))) << (16 * part);
    }
#else
    for (int k = 0; k < 64; ++k) {
        masks.lf |= quint64(block[k] == '\n') << k;
        masks.cr |= quint64(block[k] == '\r') << k;
    }
#endif
    return masks;
}

StoreStatus LineChunks::open(const QString& path) {
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return openError(m_file);
    m_buffer.resize(READ_CHUNK_BYTES);
    return {};
}

bool LineChunks::next(QByteArrayView& span) {
    if (m_atEnd)
        return false;
    // What the last span left over moves to the front.
    const qsizetype carried = m_filled - std::min(m_carryFrom, m_filled);
    // The two ranges can overlap, hence memmove; with m_carryFrom at 0 the bytes are already in
    // place.
    if (carried > 0 && m_carryFrom > 0)
        std::memmove(m_buffer.data(), m_buffer.constData() + m_carryFrom, static_cast<std::size_t>(carried));
    m_filled = carried;
    // Reads on until a new line is complete or the file ends. With 200 KiB carried in a buffer of
    // 256, only 56 are free, less than 128, so it doubles and the read may take 312.
    for (;;) {
        // A record longer than a chunk: the buffer grows, a span always holds what was kept plus new lines.
        if (m_buffer.size() - m_filled < READ_CHUNK_BYTES / 2)
            m_buffer.resize(m_buffer.size() * 2);
        const qint64 got = m_file.read(m_buffer.data() + m_filled, m_buffer.size() - m_filled);
        if (got < 0) {
            m_error =
                storeError(StoreError::Kind::IoFailure,
                           QStringLiteral("Could not read \"%1\": %2.").arg(m_file.fileName(), m_file.errorString()));
            return false;
        }
        // Only new bytes are searched: after keep() the carried ones may hold LFs, and stopping at
        // one of those would bring no new line.
        const qsizetype searchFrom = m_filled;
        m_filled += got;
        // Only a read of nothing marks the end. A file ending in LF, with nothing kept, thus gives
        // its last span while atEnd() is still false, and the next call returns false.
        if (got == 0) {
            m_atEnd = true;
            m_carryFrom = m_filled;
            span = QByteArrayView(m_buffer.constData(), m_filled);
            return m_filled > 0;
        }
        const void* lastLf = memrchr(m_buffer.constData() + searchFrom, '\n', static_cast<std::size_t>(got));
        if (lastLf) {
            const qsizetype end = static_cast<const char*>(lastLf) - m_buffer.constData() + 1;
            m_carryFrom = end;
            span = QByteArrayView(m_buffer.constData(), end);
            return true;
        }
    }
}
