#include "store/file_layout.h"

#include "store/record.h"

#include <algorithm>
#include <cstring>

namespace {
// The k-th lowest set bit of mask (k from 1), alone. A block holds few line ends, so the loop is short.
std::uint64_t nthBit(std::uint64_t mask, int k) {
    for (; k > 1; --k)
        mask &= mask - 1;
    return mask & (~mask + 1);
}

// The length of the line from start to lineEnd (its LF, or the end of the bytes): a CR right before it is no part
// of the line.
qsizetype lineLength(const char* data, qsizetype start, qsizetype lineEnd) {
    return lineEnd - start - (lineEnd > start && data[lineEnd - 1] == '\r' ? 1 : 0);
}

qsizetype bitIndex(std::uint64_t bit) {
    return __builtin_ctzll(bit);
}

// The layout built 64 bytes at a time from the masks of the line finder. The state of the walk lives in locals of
// run(), so that the compiler keeps it in registers; only what happens about twice a record leaves them.
class Parser {
public:
    Parser(QByteArrayView bytes, FileLayout& layout, const std::array<quint8, 256>* order)
        : m_lines(layout.linesPerRecord)
        , m_data(bytes.data())
        , m_size(bytes.size())
        , m_layout(layout)
        , m_order(order) {}

    template <bool writing> void run(LineFinder finder) {
        const int lines = m_lines;
        constexpr qsizetype batch = 64;
        LineEndMasks masks[batch];
        int inRecord = 0; // lines of the current record passed
        // As if an LF stood just before the bytes: a first line that is empty is found like any other.
        std::uint64_t previousLf = std::uint64_t(1) << 63;
        std::uint64_t previousCr = 0;
        bool canonical = true;
        for (qsizetype batchBase = 0; batchBase < m_size; batchBase += 64 * batch) {
            const qsizetype length = std::min(m_size - batchBase, 64 * batch);
            finder(m_data + batchBase, static_cast<std::size_t>(length), writing, masks);
            const qsizetype blocks = (length + 63) / 64;
            for (qsizetype b = 0; b < blocks; ++b) {
                const qsizetype base = batchBase + 64 * b;
                const std::uint64_t lf = masks[b].lf;
                // LFs that do not follow a CR: their records must be rewritten with CR LF.
                std::uint64_t bare = writing ? lf & ~((masks[b].cr << 1) | (previousCr >> 63)) : 0;
                // An LF one or two bytes after another (or after the start) may close an empty line.
                const std::uint64_t suspect = lf & ((lf << 1) | (previousLf >> 63) | (lf << 2) | (previousLf >> 62));
                previousLf = lf;
                previousCr = masks[b].cr;
                if (suspect != 0 && m_layout.firstEmptyLine == 0)
                    findEmptyLine(base, lf, suspect, inRecord);
                int count = masks[b].lineFeeds;
                // Most blocks hold no line end of interest: a record's last, and for a writer its first, which ends
                // the sort key.
                if ((!writing || inRecord != 0) && inRecord + count < lines) {
                    inRecord += count;
                    canonical = canonical && bare == 0;
                    continue;
                }
                std::uint64_t rest = lf;
                for (;;) {
                    const int wanted = writing && inRecord == 0 ? 1 : lines - inRecord;
                    if (count < wanted)
                        break;
                    const std::uint64_t bit = nthBit(rest, wanted);
                    const std::uint64_t upTo = bit | (bit - 1);
                    canonical = canonical && (bare & upTo) == 0;
                    bare &= ~upTo;
                    rest &= ~upTo;
                    count -= wanted;
                    inRecord += wanted;
                    const qsizetype lineEnd = base + bitIndex(bit);
                    if (inRecord < lines) {
                        keyEnded(contentLength(m_current.begin, lineEnd));
                    } else {
                        endRecord(lineEnd + 1, canonical);
                        inRecord = 0;
                        canonical = true;
                    }
                }
                canonical = canonical && bare == 0;
                inRecord += count;
            }
        }
        takeLastLine(inRecord);
        m_layout.lineCount = static_cast<qint64>(m_layout.records.size()) * lines + inRecord;
        const auto complete = static_cast<qsizetype>(m_layout.records.size());
        m_layout.orderedRecords = !m_order ? 0 : m_firstUnordered < 0 ? complete : std::min(m_firstUnordered, complete);
    }

private:
    // The current record's first line ends here: with an order, it is compared with the one before while both
    // are still in the processor's cache.
    void keyEnded(qsizetype keyLength) {
        m_current.keyLength = keyLength;
        if (!m_order || m_firstUnordered >= 0 || m_layout.records.empty())
            return;
        const StoredRecord& previous = m_layout.records.back();
        if (ranksBefore(m_data + m_current.begin, keyLength, m_data + previous.begin, previous.keyLength))
            m_firstUnordered = static_cast<qsizetype>(m_layout.records.size());
    }

    // Whether line a comes before line b by the ranks of their bytes (a shorter line before a longer one it begins).
    bool ranksBefore(const char* a, qsizetype aLength, const char* b, qsizetype bLength) const {
        const std::array<quint8, 256>& rank = *m_order;
        const qsizetype common = std::min(aLength, bLength);
        qsizetype i = 0;
        // Neighbours in a sorted book share their start: it is passed eight bytes at a time.
        for (std::uint64_t x = 0, y = 0; i + 8 <= common; i += 8) {
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y)
                break;
        }
        for (; i < common; ++i)
            if (a[i] != b[i])
                return rank[static_cast<unsigned char>(a[i])] < rank[static_cast<unsigned char>(b[i])];
        return aLength < bLength;
    }

    void endRecord(qsizetype end, bool canonical) {
        m_current.end = end;
        m_current.canonical = canonical;
        m_layout.records.push_back(m_current);
        m_current = StoredRecord{end, 0, 0, true};
    }

    qsizetype contentLength(qsizetype start, qsizetype lineEnd) const { return lineLength(m_data, start, lineEnd); }

    qint64 linesBefore(int inRecord) const { return static_cast<qint64>(m_layout.records.size()) * m_lines + inRecord; }

    __attribute__((noinline)) void findEmptyLine(qsizetype base, std::uint64_t lf, std::uint64_t suspect,
                                                 int inRecord) {
        for (; suspect != 0; suspect &= suspect - 1) {
            const std::uint64_t bit = suspect & (~suspect + 1);
            const qsizetype at = base + bitIndex(bit);
            const bool empty =
                at == 0 || m_data[at - 1] == '\n' || (m_data[at - 1] == '\r' && (at == 1 || m_data[at - 2] == '\n'));
            if (empty) {
                m_layout.firstEmptyLine = linesBefore(inRecord) + __builtin_popcountll(lf & (bit - 1)) + 1;
                return;
            }
        }
    }

    // What follows the last LF is a line of its own, unless there is nothing.
    void takeLastLine(int& inRecord) {
        const void* lastLf = m_size > 0 ? memrchr(m_data, '\n', static_cast<std::size_t>(m_size)) : nullptr;
        const qsizetype start = lastLf ? static_cast<const char*>(lastLf) - m_data + 1 : 0;
        if (start >= m_size)
            return;
        if (contentLength(start, m_size) == 0 && m_layout.firstEmptyLine == 0)
            m_layout.firstEmptyLine = linesBefore(inRecord) + 1;
        ++inRecord;
        if (inRecord == 1)
            keyEnded(contentLength(start, m_size));
        if (inRecord == m_lines) {
            // It has no line end of its own, so the record must be rewritten.
            endRecord(m_size, false);
            inRecord = 0;
        }
    }

    const int m_lines; // lines per record
    const char* m_data;
    qsizetype m_size;
    FileLayout& m_layout;
    const std::array<quint8, 256>* m_order;
    qsizetype m_firstUnordered = -1; // the first record that comes before the one before it
    StoredRecord m_current{0, 0, 0, true};
};
} // namespace

qsizetype FileLayout::readableRecords() const {
    const auto all = static_cast<qsizetype>(records.size());
    if (firstEmptyLine == 0)
        return all;
    return std::min<qsizetype>(all, (firstEmptyLine - 1) / linesPerRecord);
}

bool FileLayout::wellFormed() const {
    return firstEmptyLine == 0 && lineCount % linesPerRecord == 0;
}

void parseLayout(QByteArrayView bytes, FileLayout& layout, ParsePurpose purpose, LineFinder finder,
                 const std::array<quint8, 256>* order, int linesPerRecord) {
    layout.linesPerRecord = linesPerRecord;
    layout.records.clear();
    layout.lineCount = 0;
    layout.firstEmptyLine = 0;
    layout.orderedRecords = 0;
    layout.records.reserve(static_cast<std::size_t>(bytes.size() / 256 + 1));
    Parser parser(bytes, layout, purpose == ParsePurpose::ForWriting ? order : nullptr);
    if (purpose == ParsePurpose::ForWriting)
        parser.run<true>(finder);
    else
        parser.run<false>(finder);
}

QByteArrayView nextStoredLine(QByteArrayView bytes, qsizetype& pos) {
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    const void* lf = std::memchr(data + pos, '\n', static_cast<std::size_t>(size - pos));
    const qsizetype lineEnd = lf ? static_cast<const char*>(lf) - data : size;
    const qsizetype start = pos;
    pos = lf ? lineEnd + 1 : size;
    return QByteArrayView(data + start, lineLength(data, start, lineEnd));
}

QByteArrayView storedLine(QByteArrayView record, int k) {
    qsizetype pos = 0;
    for (int i = 0; pos < record.size(); ++i) {
        const QByteArrayView line = nextStoredLine(record, pos);
        if (i == k)
            return line;
    }
    return {};
}
