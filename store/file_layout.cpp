#include "store/file_layout.h"

#include "store/record.h"

#include <algorithm>
#include <cstring>

namespace {
int countBits(std::uint64_t m) {
    // A plain count: the builtin becomes a library call on processors the program may not assume popcnt for.
    m = m - ((m >> 1) & 0x5555555555555555u);
    m = (m & 0x3333333333333333u) + ((m >> 2) & 0x3333333333333333u);
    m = (m + (m >> 4)) & 0x0f0f0f0f0f0f0f0fu;
    return static_cast<int>((m * 0x0101010101010101u) >> 56);
}

// The k-th lowest set bit of mask (k from 1), alone. A block holds few line ends, so the loop is short.
std::uint64_t nthBit(std::uint64_t mask, int k) {
    for (; k > 1; --k)
        mask &= mask - 1;
    return mask & (~mask + 1);
}

qsizetype bitIndex(std::uint64_t bit) {
    return __builtin_ctzll(bit);
}

// The layout built 64 bytes at a time from the masks of the line finder.
class Parser {
public:
    Parser(QByteArrayView bytes, FileLayout& layout)
        : m_data(bytes.data())
        , m_size(bytes.size())
        , m_layout(layout) {}

    void run(LineFinder finder) {
        constexpr qsizetype batch = 64;
        LineEndMasks masks[batch];
        for (qsizetype base = 0; base < m_size; base += 64 * batch) {
            const qsizetype length = std::min(m_size - base, 64 * batch);
            finder(m_data + base, static_cast<std::size_t>(length), masks);
            const qsizetype blocks = (length + 63) / 64;
            for (qsizetype b = 0; b < blocks; ++b)
                takeBlock(base + 64 * b, masks[b].lf, masks[b].cr);
        }
        takeLastLine();
        m_layout.lineCount = m_lines;
    }

private:
    void takeBlock(qsizetype base, std::uint64_t lf, std::uint64_t cr) {
        const std::uint64_t previousLf = m_previousLf;
        // LFs that do not follow a CR: their records must be rewritten with CR LF.
        std::uint64_t bare = lf & ~((cr << 1) | (m_previousCr >> 63));
        m_previousLf = lf;
        m_previousCr = cr;
        if (lf == 0)
            return;
        // An LF one or two bytes after another (or after the start) may close an empty line: looked at closely.
        const std::uint64_t suspect = lf & ((lf << 1) | (previousLf >> 63) | (lf << 2) | (previousLf >> 62));
        if (suspect != 0 && m_layout.firstEmptyLine == 0)
            findEmptyLine(base, lf, suspect);

        int count = countBits(lf);
        // Most blocks hold neither the end of a record's first line nor of its last.
        if (m_inRecord != 0 && m_inRecord + count < FIELDS_PER_RECORD) {
            m_inRecord += count;
            m_lines += count;
            if (bare != 0)
                m_current.canonical = false;
            return;
        }
        std::uint64_t rest = lf;
        for (;;) {
            // The next line end of interest: the end of a record's first line, or of its last.
            const int wanted = m_inRecord == 0 ? 1 : FIELDS_PER_RECORD - m_inRecord;
            if (count < wanted)
                break;
            const std::uint64_t bit = nthBit(rest, wanted);
            const std::uint64_t upTo = bit | (bit - 1);
            if ((bare & upTo) != 0)
                m_current.canonical = false;
            bare &= ~upTo;
            rest &= ~upTo;
            count -= wanted;
            m_inRecord += wanted;
            m_lines += wanted;
            endLine(base + bitIndex(bit), base + bitIndex(bit) + 1);
        }
        if (bare != 0)
            m_current.canonical = false;
        m_inRecord += count;
        m_lines += count;
    }

    // A line of interest ends at lineEnd (its LF, or the end of the bytes); the next line starts at next.
    void endLine(qsizetype lineEnd, qsizetype next) {
        if (m_inRecord == 1)
            m_current.keyLength = contentLength(m_current.begin, lineEnd);
        if (m_inRecord == FIELDS_PER_RECORD) {
            m_current.end = next;
            m_layout.records.push_back(m_current);
            m_current = StoredRecord{next, 0, 0, true};
            m_inRecord = 0;
        }
    }

    qsizetype contentLength(qsizetype start, qsizetype lineEnd) const {
        return lineEnd - start - (lineEnd > start && m_data[lineEnd - 1] == '\r' ? 1 : 0);
    }

    __attribute__((noinline)) void findEmptyLine(qsizetype base, std::uint64_t lf, std::uint64_t suspect) {
        for (; suspect != 0; suspect &= suspect - 1) {
            const std::uint64_t bit = suspect & (~suspect + 1);
            const qsizetype at = base + bitIndex(bit);
            const bool empty =
                at == 0 || m_data[at - 1] == '\n' || (m_data[at - 1] == '\r' && (at == 1 || m_data[at - 2] == '\n'));
            if (empty) {
                m_layout.firstEmptyLine = m_lines + countBits(lf & (bit - 1)) + 1;
                return;
            }
        }
    }

    // What follows the last LF is a line of its own, unless there is nothing.
    void takeLastLine() {
        const void* lastLf = m_size > 0 ? memrchr(m_data, '\n', static_cast<std::size_t>(m_size)) : nullptr;
        const qsizetype start = lastLf ? static_cast<const char*>(lastLf) - m_data + 1 : 0;
        if (start >= m_size)
            return;
        ++m_lines;
        ++m_inRecord;
        m_current.canonical = false;
        if (contentLength(start, m_size) == 0 && m_layout.firstEmptyLine == 0)
            m_layout.firstEmptyLine = m_lines;
        if (m_inRecord == 1 || m_inRecord == FIELDS_PER_RECORD)
            endLine(m_size, m_size);
    }

    const char* m_data;
    qsizetype m_size;
    FileLayout& m_layout;
    qint64 m_lines = 0;
    int m_inRecord = 0; // lines of the current record passed
    StoredRecord m_current{0, 0, 0, true};
    // As if an LF stood just before the bytes: a first line that is empty is found like any other.
    std::uint64_t m_previousLf = std::uint64_t(1) << 63;
    std::uint64_t m_previousCr = 0;
};
} // namespace

qsizetype FileLayout::readableRecords() const {
    const auto all = static_cast<qsizetype>(records.size());
    if (firstEmptyLine == 0)
        return all;
    return std::min<qsizetype>(all, (firstEmptyLine - 1) / FIELDS_PER_RECORD);
}

bool FileLayout::wellFormed() const {
    return firstEmptyLine == 0 && lineCount % FIELDS_PER_RECORD == 0;
}

void parseLayout(QByteArrayView bytes, FileLayout& layout, LineFinder finder) {
    layout.records.clear();
    layout.lineCount = 0;
    layout.firstEmptyLine = 0;
    layout.records.reserve(static_cast<std::size_t>(bytes.size() / 256 + 1));
    Parser(bytes, layout).run(finder);
}

QByteArrayView nextStoredLine(QByteArrayView bytes, qsizetype& pos) {
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    const void* lf = std::memchr(data + pos, '\n', static_cast<std::size_t>(size - pos));
    const qsizetype lineEnd = lf ? static_cast<const char*>(lf) - data : size;
    const qsizetype start = pos;
    pos = lf ? lineEnd + 1 : size;
    return QByteArrayView(data + start, lineEnd - start - (lineEnd > start && data[lineEnd - 1] == '\r' ? 1 : 0));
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
