#pragma once

#include "store/store_result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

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

// Counts the LF bytes of a buffer.
qint64 countLineFeeds(const char* data, qsizetype size);

// The LF and CR bytes of 64 bytes as bit masks (bit k for byte k).
struct LineEndMasks {
    quint64 lf = 0;
    quint64 cr = 0;
};
LineEndMasks masksOf(const char* block);

// Where line (skip + 1) starts, passing skip lines 64 bytes at a time; -1 when the file holds fewer lines. An empty
// line among those passed stops the search: -1, with its number in emptyLine (0 otherwise).
qsizetype lineStart(QByteArrayView bytes, qint64 skip, qint64& emptyLine);

// The StoreError for a file that could not be opened: MissingFile when it does not exist, IoFailure otherwise.
StoreError openError(const QFile& file);
