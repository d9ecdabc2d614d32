#include "store/check/breach_list.h"

#include "store/file_reader.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>

#include <unistd.h>

namespace {

constexpr int kHashDigits = 40;
// What one read takes: far more than a line ("HASH:COUNT" is under 64 bytes), few enough to stay cheap.
constexpr qint64 kWindowBytes = 4096;
// The longest line taken: a hash, a colon, a count of up to 18 digits and CR LF.
constexpr qint64 kLongestLine = kHashDigits + 1 + 18 + 2;

using Hash = std::array<char, kHashDigits>;

// The digit's upper-case form, or 0 for a character that is no hexadecimal digit.
char upperHexDigit(char c) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))
        return c;
    if (c >= 'a' && c <= 'f')
        return static_cast<char>(c - 'a' + 'A');
    return 0;
}

int compareHashes(const Hash& a, const Hash& b) {
    return std::memcmp(a.data(), b.data(), kHashDigits);
}

// One line of the list as read: its hash (upper case), its count and where the next line starts.
struct Line {
    Hash hash{};
    qint64 count = 0;
    qint64 next = 0;
};

enum class LineForm { Good, Bad, Cut };

// Reads the line standing at data[at...] (data holds the file's bytes from byte `base` on, `size` of them; atEnd:
// they reach the file's end). Cut: the window ends before the line does.
LineForm readLine(const char* data, qint64 size, qint64 at, qint64 base, bool atEnd, Line& line) {
    const qint64 room = size - at;
    const void* lf = std::memchr(data + at, '\n', static_cast<std::size_t>(std::min(room, kLongestLine + 1)));
    qint64 end = lf ? static_cast<const char*>(lf) - data : size;
    if (!lf && (room > kLongestLine || !atEnd))
        return room > kLongestLine ? LineForm::Bad : LineForm::Cut;
    line.next = base + (lf ? end + 1 : end);
    if (lf && end > at && data[end - 1] == '\r')
        --end;
    const qint64 length = end - at;
    if (length < kHashDigits + 2 || data[at + kHashDigits] != ':')
        return LineForm::Bad;
    for (int i = 0; i < kHashDigits; ++i) {
        line.hash[std::size_t(i)] = upperHexDigit(data[at + i]);
        if (!line.hash[std::size_t(i)])
            return LineForm::Bad;
    }
    if (end - (at + kHashDigits + 1) > 18)
        return LineForm::Bad;
    qint64 count = 0;
    for (qint64 i = at + kHashDigits + 1; i < end; ++i) {
        if (data[i] < '0' || data[i] > '9')
            return LineForm::Bad;
        count = count * 10 + (data[i] - '0');
    }
    line.count = count;
    return LineForm::Good;
}

QString nearByte(qint64 offset, const QString& what) {
    return QCoreApplication::translate("Store", "line near byte %1: %2").arg(QLocale::c().toString(offset), what);
}

QString badLineText() {
    return QCoreApplication::translate("Store", "not a line \"HASH:COUNT\" (40 hexadecimal digits, a colon, a count)");
}

QString disorderText() {
    return QCoreApplication::translate("Store", "out of order (the list must be sorted by hash)");
}

} // namespace

struct BreachList::State {
    QByteArray unused; // FileReader's buffer: the list is never read through it
    FileReader reader{unused, std::numeric_limits<qint64>::max()};
    qint64 size = 0;
    bool open = false;
    mutable QString error;
    mutable QByteArray window;

    // Reads up to kWindowBytes from `from`: the bytes read, or -1 (error set).
    qint64 readAt(qint64 from, qint64 most, Lookup& lookup) const {
        window.resize(kWindowBytes);
        ++lookup.reads;
        for (;;) {
            const ssize_t got =
                ::pread(reader.descriptor(), window.data(), static_cast<std::size_t>(std::min(most, kWindowBytes)),
                        static_cast<off_t>(from));
            if (got >= 0)
                return got;
            if (errno == EINTR)
                continue;
            error = QCoreApplication::translate("Store", "could not read at byte %1: %2")
                        .arg(QLocale::c().toString(from), QString::fromLocal8Bit(std::strerror(errno)));
            return -1;
        }
    }

    Lookup fail(Lookup lookup, const QString& text) const {
        error = text;
        lookup.ok = false;
        return lookup;
    }
};

BreachList::BreachList(const QString& path)
    : m_state(std::make_unique<State>()) {
    const StoreStatus status = m_state->reader.open(path);
    if (!status.ok()) {
        m_state->error = status.error().message;
        return;
    }
    m_state->size = m_state->reader.status().st_size;
    m_state->open = true;
}

BreachList::~BreachList() = default;

bool BreachList::isOpen() const {
    return m_state->open;
}

QString BreachList::error() const {
    return m_state->error;
}

BreachList::Lookup BreachList::find(const QByteArray& sha1) const {
    Lookup lookup;
    const State& s = *m_state;
    if (!s.open || sha1.size() * 2 != kHashDigits)
        return s.fail(lookup, s.open ? QCoreApplication::translate("Store", "not a SHA-1 hash") : s.error);
    Hash target{};
    const QByteArray hex = sha1.toHex().toUpper();
    std::copy(hex.begin(), hex.end(), target.begin());

    // Every line that starts in [lo, hi) lies between the hashes of the lines around the range (below: the line
    // that ends at lo, above: the line at hi); lo is always a line's start.
    qint64 lo = 0;
    qint64 hi = s.size;
    Hash below{};
    Hash above{};
    bool hasBelow = false;
    bool hasAbove = false;
    const auto inOrder = [&](const Hash& h) {
        return (!hasBelow || compareHashes(below, h) < 0) && (!hasAbove || compareHashes(h, above) < 0);
    };
    while (hi - lo > kWindowBytes - kLongestLine) {
        // The first line starting at or after mid: the window starts one byte before, where an LF tells.
        const qint64 mid = lo + (hi - lo) / 2;
        const qint64 got = s.readAt(mid - 1, s.size - (mid - 1), lookup);
        if (got < 0)
            return s.fail(lookup, s.error);
        const char* data = s.window.constData();
        const void* lf = std::memchr(data, '\n', static_cast<std::size_t>(got));
        if (!lf)
            return s.fail(lookup, nearByte(mid, badLineText()));
        const qint64 at = static_cast<const char*>(lf) - data + 1;
        const qint64 start = mid - 1 + at;
        if (start >= hi) {
            hi = mid;
            continue;
        }
        Line line;
        const bool atEnd = mid - 1 + got == s.size;
        if (readLine(data, got, at, mid - 1, atEnd, line) != LineForm::Good)
            return s.fail(lookup, nearByte(start, badLineText()));
        if (!inOrder(line.hash))
            return s.fail(lookup, nearByte(start, disorderText()));
        const int order = compareHashes(target, line.hash);
        if (order == 0) {
            lookup.count = line.count;
            return lookup;
        }
        if (order < 0) {
            hi = start;
            above = line.hash;
            hasAbove = true;
        } else {
            lo = line.next;
            below = line.hash;
            hasBelow = true;
        }
    }
    if (hi <= lo)
        return lookup;
    // The rest fits one window: all its lines are checked for their form and their order, not only those up to the
    // hash, so that a list out of order within a read is never taken as one without the hash.
    const qint64 got = s.readAt(lo, s.size - lo, lookup);
    if (got < 0)
        return s.fail(lookup, s.error);
    const bool atEnd = lo + got == s.size;
    const char* data = s.window.constData();
    for (qint64 at = 0; lo + at < hi;) {
        Line line;
        if (readLine(data, got, at, lo, atEnd, line) != LineForm::Good)
            return s.fail(lookup, nearByte(lo + at, badLineText()));
        if (!inOrder(line.hash))
            return s.fail(lookup, nearByte(lo + at, disorderText()));
        if (compareHashes(target, line.hash) == 0)
            lookup.count = line.count;
        below = line.hash;
        hasBelow = true;
        at = line.next - lo;
    }
    return lookup;
}
