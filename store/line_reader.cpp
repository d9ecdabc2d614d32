/*
 * Hands out a file's lines one at a time as views into a single buffer, without their line ends.
 * next() looks for an LF between m_pos and m_filled and has fill() read more when there is none.
 * open() has to succeed first, since it gives the buffer its size. A line is valid only until the
 * following next(), because fill() may move or reallocate the bytes. readWholeFile() stands apart
 * and returns the whole content as one array.
 */
#include "store/line_reader.h"

#include "store/store_errors.h"

#include <cstring>

namespace {
constexpr qsizetype kChunk = 1 << 20;
}

StoreError openError(const QFile& file) {
    if (!QFile::exists(file.fileName()))
        return storeError(StoreError::Kind::MissingFile,
                          QStringLiteral("The data file \"%1\" does not exist.").arg(file.fileName()));
    return storeError(StoreError::Kind::IoFailure,
                      QStringLiteral("Could not open \"%1\": %2.").arg(file.fileName(), file.errorString()));
}

LineReader::LineReader(const QString& path)
    : m_file(path) {}

StoreStatus LineReader::open() {
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return openError(m_file);
    m_buffer.resize(kChunk);
    return {};
}

bool LineReader::fill() {
    // The unfinished line moves to the front, so the buffer grows only when that one line fills
    // it.
    if (m_pos > 0) {
        std::memmove(m_buffer.data(), m_buffer.constData() + m_pos, static_cast<std::size_t>(m_filled - m_pos));
        m_filled -= m_pos;
        m_pos = 0;
    }
    // A line longer than the buffer: grow it, the line has to be handed over whole.
    if (m_filled == m_buffer.size())
        m_buffer.resize(m_buffer.size() * 2);
    const qint64 got = m_file.read(m_buffer.data() + m_filled, m_buffer.size() - m_filled);
    if (got < 0) {
        m_error = storeError(StoreError::Kind::IoFailure,
                             QStringLiteral("Could not read \"%1\": %2.").arg(m_file.fileName(), m_file.errorString()));
        return false;
    }
    // The end is not a failure: next() loops once more and hands over what is left as the last
    // line.
    if (got == 0)
        m_atEnd = true;
    m_filled += got;
    return true;
}

LineReader::Step LineReader::next(QByteArrayView& line) {
    for (;;) {
        const char* start = m_buffer.constData() + m_pos;
        const qsizetype available = m_filled - m_pos;
        const void* lf = available > 0 ? std::memchr(start, '\n', static_cast<std::size_t>(available)) : nullptr;
        qsizetype length = -1;
        if (lf) {
            length = static_cast<const char*>(lf) - start;
            // Steps past the LF before any CR is taken off: for "ab" CR LF, m_pos moves by 4 and
            // the line is 2 bytes long.
            m_pos += length + 1;
        } else if (m_atEnd) {
            // A file that ends with an LF gives no extra empty line after it.
            if (available == 0)
                return Step::End;
            length = available;
            m_pos = m_filled;
        }
        // 0 is an empty line and is handed over; -1 means no line end was found yet.
        if (length >= 0) {
            if (length > 0 && start[length - 1] == '\r')
                --length;
            line = QByteArrayView(start, length);
            return Step::Line;
        }
        if (!fill())
            return Step::Failed;
    }
}

StoreResult<QByteArray> readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return openError(file);
    QByteArray bytes;
    qsizetype filled = 0;
    // The extra byte leaves room for the read that returns 0 at the end, and keeps the size above
    // 0 so that doubling it works.
    bytes.resize(std::max<qint64>(file.size(), 0) + 1);
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() * 2);
        const qint64 got = file.read(bytes.data() + filled, bytes.size() - filled);
        if (got < 0)
            return storeError(StoreError::Kind::IoFailure,
                              QStringLiteral("Could not read \"%1\": %2.").arg(path, file.errorString()));
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    return bytes;
}
