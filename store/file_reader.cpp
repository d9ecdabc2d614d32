#include "store/file_reader.h"

#include "store/store_errors.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr qsizetype kPieceBytes = READ_PIECE_BYTES;

StoreError readError(const QString& path, int errorNumber) {
    return storeError(
        StoreError::Kind::IoFailure,
        QCoreApplication::translate("Store", "Could not read \"%1\": %2.").arg(path, systemErrorText(errorNumber)));
}
} // namespace

FileReader::~FileReader() {
    if (m_fd >= 0)
        ::close(m_fd);
}

StoreStatus FileReader::open(const QString& path) {
    return open(QFile::encodeName(path));
}

StoreStatus FileReader::open(const QByteArray& nativePath) {
    m_path = QFile::decodeName(nativePath);
    // Without blocking: opening a FIFO for reading would otherwise wait for a writer.
    m_fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0) {
        const int err = errno;
        if (err == ENOENT)
            return storeError(StoreError::Kind::MissingFile,
                              QCoreApplication::translate("Store", "\"%1\" does not exist.").arg(m_path));
        return storeError(
            StoreError::Kind::IoFailure,
            QCoreApplication::translate("Store", "Could not open \"%1\": %2.").arg(m_path, systemErrorText(err)));
    }
    if (::fstat(m_fd, &m_status) != 0)
        return readError(m_path, errno);
    if (!S_ISREG(m_status.st_mode))
        return storeError(StoreError::Kind::IoFailure,
                          QCoreApplication::translate(
                              "Store", "\"%1\" is not a regular file (it is a pipe, a device or a directory), so it "
                                       "is not read.")
                              .arg(m_path));
    if (m_status.st_size > m_maxBytes)
        return tooLarge(m_status.st_size);
    return {};
}

StoreError FileReader::tooLarge(qint64 size) const {
    const QLocale c = QLocale::c();
    return storeError(StoreError::Kind::IoFailure,
                      QCoreApplication::translate(
                          "Store", "\"%1\" is %2 bytes (%3) long, more than any file of its kind can be (at most "
                                   "%4), so it is not read.")
                          .arg(m_path)
                          .arg(size)
                          .arg(c.formattedDataSize(size, 1, QLocale::DataSizeIecFormat),
                               c.formattedDataSize(m_maxBytes, 0, QLocale::DataSizeIecFormat)));
}

qint64 FileReader::readSome(char* into, qint64 most) {
    for (;;) {
        const ssize_t got = ::read(m_fd, into, static_cast<std::size_t>(most));
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

QByteArray FileReader::peek(qsizetype n) {
    QByteArray bytes(n, '\0');
    for (;;) {
        const ssize_t got = ::pread(m_fd, bytes.data(), static_cast<std::size_t>(n), 0);
        if (got >= 0) {
            bytes.truncate(got);
            return bytes;
        }
        if (errno != EINTR)
            return {};
    }
}

StoreResult<QByteArrayView> FileReader::readAll() {
    // The size as opened, and one byte more to see the end; a file that grows meanwhile is read to its end, or
    // until it has grown past the bound.
    const qint64 most = m_maxBytes + 1;
    const qsizetype expected = std::min<qint64>(std::max<qint64>(m_status.st_size, 0) + 1, most);
    if (m_buffer.size() < expected)
        m_buffer.resize(expected);
    qsizetype filled = 0;
    for (;;) {
        if (filled == m_buffer.size())
            m_buffer.resize(std::min<qint64>(m_buffer.size() * 2, most));
        const qint64 got = readSome(m_buffer.data() + filled, std::min<qint64>(m_buffer.size(), most) - filled);
        if (got < 0)
            return readError(m_path, errno);
        if (got == 0)
            break;
        filled += got;
        m_total = filled;
        if (filled > m_maxBytes)
            return tooLarge(filled);
    }
    return QByteArrayView(m_buffer.constData(), filled);
}

bool FileReader::next(QByteArrayView& piece) {
    if (m_atEnd)
        return false;
    if (m_buffer.size() < kPieceBytes)
        m_buffer.resize(kPieceBytes);
    // What the last piece left over moves to the front.
    const qsizetype kept = m_filled - std::min(m_keepFrom, m_filled);
    if (kept > 0 && m_keepFrom > 0)
        std::memmove(m_buffer.data(), m_buffer.constData() + m_keepFrom, static_cast<std::size_t>(kept));
    m_lineStart -= std::min(m_keepFrom, m_lineStart);
    m_filled = kept;
    for (;;) {
        // A record longer than a piece: the buffer grows, so a piece always holds what was kept plus new lines.
        if (m_buffer.size() - m_filled < kPieceBytes / 2)
            m_buffer.resize(m_buffer.size() * 2);
        const qsizetype searchFrom = m_filled;
        const qint64 got = readSome(m_buffer.data() + m_filled, std::min(m_buffer.size() - m_filled, kPieceBytes));
        if (got < 0) {
            m_error = readError(m_path, errno);
            return false;
        }
        m_total += got;
        if (m_total > m_maxBytes) {
            m_error = tooLarge(m_total);
            return false;
        }
        m_filled += got;
        if (got == 0) {
            m_atEnd = true;
            m_cutting = false;
            m_keepFrom = m_filled;
            piece = QByteArrayView(m_buffer.constData(), m_filled);
            return m_filled > 0;
        }
        if (m_cutting && !skipToLineEnd())
            continue;
        const void* lastLf =
            memrchr(m_buffer.constData() + searchFrom, '\n', static_cast<std::size_t>(m_filled - searchFrom));
        if (lastLf)
            m_lineStart = static_cast<const char*>(lastLf) - m_buffer.constData() + 1;
        const qsizetype pieceEnd = m_lineStart;
        if (m_longestLine > 0 && m_filled - m_lineStart > m_longestLine)
            cutLastLine();
        if (lastLf) {
            m_keepFrom = pieceEnd;
            piece = QByteArrayView(m_buffer.constData(), pieceEnd);
            return true;
        }
    }
}

// The unfinished last line has grown past m_longestLine: only its first m_longestLine bytes stay.
void FileReader::cutLastLine() {
    m_filled = m_lineStart + m_longestLine;
    m_cutting = true;
}

// While a line is cut, each read lands right after the bytes kept of it: what it holds before the line's LF is
// dropped, and the LF and everything after it move up. A reader's line ends at its LF, a CR before it or not.
// False when the read held no LF.
bool FileReader::skipToLineEnd() {
    const qsizetype kept = m_lineStart + m_longestLine;
    char* data = m_buffer.data();
    const void* lf = std::memchr(data + kept, '\n', static_cast<std::size_t>(m_filled - kept));
    if (!lf) {
        m_filled = kept;
        return false;
    }
    const qsizetype at = static_cast<const char*>(lf) - data;
    std::memmove(data + kept, data + at, static_cast<std::size_t>(m_filled - at));
    m_filled = kept + (m_filled - at);
    m_cutting = false;
    return true;
}

StoreResult<QByteArray> readBoundedFile(const QString& path, qint64 maxBytes) {
    QByteArray buffer;
    FileReader reader(buffer, maxBytes);
    if (StoreStatus opened = reader.open(path); !opened.ok())
        return opened.error();
    const StoreResult<QByteArrayView> read = reader.readAll();
    if (!read.ok())
        return read.error();
    buffer.truncate(read.value().size());
    return buffer;
}
