#pragma once

#include "store/store_result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sys/stat.h>

// Reads the data file, refusing anything that is not a regular file (a FIFO or a device would block or never end).
// Links are followed.
class FileReader {
public:
    // buffer: where the bytes go; it grows as needed and is kept by the caller for the next reader.
    explicit FileReader(QByteArray& buffer)
        : m_buffer(buffer) {}
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // MissingFile when the file does not exist, IoFailure when it cannot be opened or is not a regular file.
    StoreStatus open(const QString& path);
    // The file's status as it was opened: its mode, owner and size.
    const struct stat& status() const { return m_status; }

    // The whole file, at the start of the buffer.
    StoreResult<QByteArrayView> readAll();

    // The next piece of the file, small enough to stay in the processor's cache while it is looked at. A piece
    // ends at an LF, or at the end of the file; it starts with the bytes of the piece before from keep() on.
    // False at the end of the file with nothing left, or on a read error (error() tells).
    bool next(QByteArrayView& piece);
    // Hands the current piece's bytes from `from` on over again at the start of the next piece.
    void keep(qsizetype from) { m_keepFrom = from; }
    // The current piece reaches the end of the file.
    bool atEnd() const { return m_atEnd; }
    const StoreError& error() const { return m_error; }

private:
    qint64 readSome(char* into, qint64 most);

    QString m_path;
    int m_fd = -1;
    struct stat m_status {};
    QByteArray& m_buffer;
    qsizetype m_filled = 0;
    qsizetype m_keepFrom = 0;
    bool m_atEnd = false;
    StoreError m_error;
};
