#pragma once

#include "store/store_result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <cstring>

// A whole file in memory, for every operation: mapped, not copied, which on a large file costs a fraction of reading
// it into fresh memory. Every writer of "pbook.dat" replaces it by a rename and never shortens it in place, so a
// mapped file keeps its bytes until it is unmapped, even while another copy of the program writes.
class FileBytes {
public:
    FileBytes() = default;
    ~FileBytes();
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    // Fails with MissingFile when the file does not exist, IoFailure when it cannot be read.
    StoreStatus read(const QString& path);
    QByteArrayView view() const { return m_view; }

private:
    void* m_map = nullptr;
    std::size_t m_mapped = 0;
    QByteArray m_copy; // when the file cannot be mapped
    QByteArrayView m_view;
};

// How much a read takes at a time: small enough to stay in the processor's cache while it is looked at.
inline constexpr qsizetype READ_CHUNK_BYTES = 256 * 1024;

// Reads a file in chunks small enough to stay in the processor's cache while they are looked at, and hands them
// over as spans of whole lines. Each span starts with the bytes of the last one from keep() on (by default its
// unfinished last line), so a caller can leave an unfinished record for the next span.
class LineChunks {
public:
    // Fails with MissingFile when the file does not exist, IoFailure when it cannot be opened.
    StoreStatus open(const QString& path);
    // The next span; false at the end of the file with nothing left, or on a read error (error() tells).
    bool next(QByteArrayView& span);
    // Hands the current span's bytes from `from` on over again at the start of the next span.
    void keep(qsizetype from) { m_carryFrom = from; }
    // The span reaches the end of the file: its last line may have no line end, and nothing follows.
    bool atEnd() const { return m_atEnd; }
    const StoreError& error() const { return m_error; }

private:
    QFile m_file;
    QByteArray m_buffer;
    qsizetype m_filled = 0;
    qsizetype m_carryFrom = 0;
    bool m_atEnd = false;
    StoreError m_error;
};

// Counts the LF bytes of a buffer.
qint64 countLineFeeds(const char* data, qsizetype size);

// The LF and CR bytes of 64 bytes as bit masks (bit k for byte k).
struct LineEndMasks {
    quint64 lf = 0;
    quint64 cr = 0;
};
LineEndMasks masksOf(const char* block);

// The 64 bytes at base, readable whole: data itself, or the last bytes copied into tail and padded with zeros.
inline const char* blockAt(const char* data, qsizetype size, qsizetype base, char (&tail)[64]) {
    if (size - base >= 64)
        return data + base;
    std::memset(tail, 0, sizeof tail);
    std::memcpy(tail, data + base, static_cast<std::size_t>(size - base));
    return tail;
}

// The StoreError for a file that could not be opened: MissingFile when it does not exist, IoFailure otherwise.
StoreError openError(const QFile& file);
