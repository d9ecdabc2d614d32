#include "store/record_layout.h"

#include "store/file_bytes.h"
#include "store/store_errors.h"
#include "store/text_codec.h"

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
// Calls atLineFeed(index) for every LF of the buffer in order, until it returns false.
template <typename AtLineFeed> void forEachLineFeed(const char* data, qsizetype size, AtLineFeed atLineFeed) {
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n');
    for (; i + 16 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lf)));
        while (mask != 0) {
            if (!atLineFeed(i + __builtin_ctz(mask)))
                return;
            mask &= mask - 1;
        }
    }
#endif
    for (; i < size; ++i)
        if (data[i] == '\n' && !atLineFeed(i))
            return;
}

// Calls visit(content) for each line of block; the line end (LF, CR LF, a final CR or none) is not part of it.
template <typename Visit> void forEachLine(QByteArrayView block, Visit visit) {
    const char* data = block.data();
    const qsizetype size = block.size();
    qsizetype pos = 0;
    while (pos < size) {
        const void* lf = std::memchr(data + pos, '\n', static_cast<std::size_t>(size - pos));
        const qsizetype lineEnd = lf ? static_cast<const char*>(lf) - data : size;
        qsizetype length = lineEnd - pos;
        if (length > 0 && data[lineEnd - 1] == '\r')
            --length;
        visit(QByteArrayView(data + pos, length));
        pos = lf ? lineEnd + 1 : size;
    }
}

// The common case, 64 bytes at a time: every line ends with CR LF and none is empty. Only the line ends that close
// a record or its first line are looked at one by one. Gives false, having decided nothing, for any other file,
// which then takes the line-by-line path that also finds where it goes wrong.
bool layoutCrLfFile(const char* data, qsizetype size, FileLayout& layout, qint64& lines) {
    if (size < 2 || data[size - 2] != '\r' || data[size - 1] != '\n')
        return false;
    // As if an LF stood just before the file: a file that starts with CR LF starts with an empty line.
    quint64 previousLf = quint64(1) << 63;
    quint64 previousCr = 0;
    qint64 count = 0;
    StoredRecord current;
    current.canonical = true;
    char tail[64];
    for (qsizetype base = 0; base < size; base += 64) {
        const char* block = blockAt(data, size, base, tail);
        const LineEndMasks m = masksOf(block);
        // Every LF needs a CR right before it; an LF two bytes after an LF closes an empty line.
        if ((m.lf & ~((m.cr << 1) | (previousCr >> 63))) != 0)
            return false;
        if ((m.lf & ((m.lf << 2) | (previousLf >> 62))) != 0)
            return false;
        previousLf = m.lf;
        previousCr = m.cr;
        const int inBlock = __builtin_popcountll(m.lf);
        // The next LF of interest: the one that ends a record's first line (count % 11 == 1) or the record.
        const qint64 sinceStart = count % FIELDS_PER_RECORD;
        const qint64 nextOfInterest = sinceStart == 0 ? 1 : FIELDS_PER_RECORD - sinceStart;
        if (inBlock < nextOfInterest) {
            count += inBlock;
            continue;
        }
        for (quint64 mask = m.lf; mask != 0; mask &= mask - 1) {
            const qsizetype lf = base + __builtin_ctzll(mask);
            ++count;
            const qint64 index = (count - 1) % FIELDS_PER_RECORD;
            if (index == 0)
                current.firstLineLength = lf - 1 - current.begin;
            if (index == FIELDS_PER_RECORD - 1) {
                current.end = lf + 1;
                layout.records.push_back(current);
                current.begin = lf + 1;
            }
        }
    }
    lines = count;
    return true;
}

StoreError damagedFile(const QString& filePath, qint64 lines) {
    return storeError(StoreError::Kind::DamagedFile,
                      QStringLiteral("The data file \"%1\" holds %2 lines, which is not a whole number of records of "
                                     "%3 lines; the file was left unchanged.")
                          .arg(filePath)
                          .arg(lines)
                          .arg(FIELDS_PER_RECORD));
}
} // namespace

StoreResult<FileLayout> layoutForWriting(QByteArrayView bytes, const QString& filePath) {
    FileLayout layout;
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    layout.records.reserve(static_cast<std::size_t>(size / 64 + 1));
    qint64 crLfLines = 0;
    if (size == 0 || layoutCrLfFile(data, size, layout, crLfLines)) {
        if (crLfLines % FIELDS_PER_RECORD == 0)
            return layout;
        return damagedFile(filePath, crLfLines);
    }
    layout.records.clear();
    qsizetype pos = 0;
    qint64 line = 0;
    StoredRecord current;
    bool emptyLine = false;
    // One line ends at lineEnd (an LF, or the end of the file when hasLf is false); the next starts after it.
    const auto endLine = [&](qsizetype lineEnd, bool hasLf) {
        const qsizetype next = hasLf ? lineEnd + 1 : size;
        const bool cr = lineEnd > pos && data[lineEnd - 1] == '\r';
        const qsizetype length = lineEnd - pos - (cr ? 1 : 0);
        ++line;
        if (length == 0)
            emptyLine = true;
        const qint64 index = (line - 1) % FIELDS_PER_RECORD;
        if (index == 0) {
            current.begin = pos;
            current.firstLineLength = length;
            current.canonical = true;
        }
        if (!(hasLf && cr))
            current.canonical = false;
        if (index == FIELDS_PER_RECORD - 1) {
            current.end = next;
            layout.records.push_back(current);
        }
        pos = next;
        return !emptyLine;
    };
    forEachLineFeed(data, size, [&](qsizetype lf) { return endLine(lf, true); });
    if (!emptyLine && pos < size)
        endLine(size, false);
    if (emptyLine)
        return storeError(StoreError::Kind::EmptyLine,
                          QStringLiteral("Line %1 of the data file \"%2\" is empty; the file was left unchanged.")
                              .arg(line)
                              .arg(filePath));
    if (line % FIELDS_PER_RECORD != 0)
        return damagedFile(filePath, line);
    return layout;
}

Record decodeRecord(QByteArrayView block) {
    Record record;
    int k = 0;
    forEachLine(block, [&](QByteArrayView line) {
        if (k < FIELDS_PER_RECORD)
            record[k] = decodeLine(line.sliced(std::min<qsizetype>(1, line.size())));
        ++k;
    });
    return record;
}

RecordSpan spanOf(QByteArrayView bytes, const StoredRecord& record) {
    const char* base = bytes.data();
    return RecordSpan{QByteArrayView(base + record.begin, record.end - record.begin),
                      QByteArrayView(base + record.begin, record.firstLineLength), record.canonical};
}

void FilePieces::append(QByteArrayView piece) {
    if (piece.isEmpty())
        return;
    if (!pieces.empty() && pieces.back().data() + pieces.back().size() == piece.data()) {
        pieces.back() = QByteArrayView(pieces.back().data(), pieces.back().size() + piece.size());
        return;
    }
    pieces.push_back(piece);
}

bool FilePieces::isExactly(QByteArrayView whole) const {
    if (whole.isEmpty())
        return pieces.empty();
    return pieces.size() == 1 && pieces.front().data() == whole.data() && pieces.front().size() == whole.size();
}

void sortedFile(std::vector<RecordSpan> spans, FilePieces& out) {
    // Most comparisons are decided by the first eight characters: their ranks in one integer, compared at once.
    // Ties fall back to the full comparison, so the order is exactly that of compareStoredLines.
    const Windows1252Table& table = windows1252();
    struct Keyed {
        quint64 prefix;
        std::size_t index;
    };
    std::vector<Keyed> keyed(spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
        quint64 prefix = 0;
        const QByteArrayView key = spans[i].key;
        for (qsizetype k = 0; k < 8; ++k)
            prefix = (prefix << 8) | (k < key.size() ? table.rank[static_cast<unsigned char>(key[k])] : 0u);
        keyed[i] = Keyed{prefix, i};
    }
    const auto less = [&](const Keyed& a, const Keyed& b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        return compareStoredLines(spans[a.index].key, spans[b.index].key) < 0;
    };
    // After an append or a replacement the file is in order but for its last record: find it a place among the
    // others (after any equal names, as the full sort would) instead of sorting everything again.
    const auto unsortedFrom = std::is_sorted_until(keyed.begin(), keyed.end(), less);
    if (!keyed.empty() && unsortedFrom + 1 == keyed.end()) {
        const Keyed last = keyed.back();
        const auto place = std::upper_bound(keyed.begin(), keyed.end() - 1, last, less);
        std::move_backward(place, keyed.end() - 1, keyed.end());
        *place = last;
    } else if (unsortedFrom != keyed.end()) {
        std::stable_sort(keyed.begin(), keyed.end(), less);
    }

    qsizetype scratchSize = 0;
    for (const RecordSpan& span : spans)
        if (!span.canonical)
            scratchSize += span.block.size() + 2 * FIELDS_PER_RECORD;
    // Reserved up front: the pieces point into it, so it must never move.
    out.scratch.reserve(scratchSize);
    out.pieces.reserve(spans.size());
    for (const Keyed& k : keyed) {
        const RecordSpan& span = spans[k.index];
        if (span.canonical) {
            out.append(span.block);
            continue;
        }
        const qsizetype start = out.scratch.size();
        forEachLine(span.block, [&](QByteArrayView line) {
            out.scratch.append(line);
            out.scratch.append("\r\n", 2);
        });
        out.append(QByteArrayView(out.scratch.constData() + start, out.scratch.size() - start));
    }
}
