#pragma once

#include "store/store_result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sys/stat.h>

// The largest "pbook.dat" the store reads: 1 GiB. A book of 100,000 logins is about 30 MB, and even one whose every
// record carries a pasted key of 70,000 characters stays under 1 GiB up to 15,000 records; a file past this is not
// a book, and reading it (a rewrite holds the whole of it) would take gigabytes of memory.
inline constexpr qint64 DATA_FILE_MAX_BYTES = qint64(1) << 30;

// The size of the pieces a file is read in: large enough for few system calls, small enough to stay in the
// processor's cache while it is looked at.
inline constexpr qsizetype READ_PIECE_BYTES = 256 * 1024;

// Reads a file that comes from outside the program, refusing anything that is not a regular file (a FIFO or a
// device would block or never end) and anything larger than its bound, before reading a byte. Links are followed.
class FileReader {
public:
    // buffer: where the bytes go; it grows as needed and is kept by the caller for the next reader.
    // maxBytes: the largest file read; a larger one, or one that grows past it while it is read, is refused.
    explicit FileReader(QByteArray& buffer, qint64 maxBytes = DATA_FILE_MAX_BYTES)
        : m_buffer(buffer)
        , m_maxBytes(maxBytes) {}
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // MissingFile when the file does not exist; IoFailure when it cannot be opened, is not a regular file or is
    // larger than the bound. The path is taken as the bytes the system names the file by.
    StoreStatus open(const QByteArray& nativePath);
    StoreStatus open(const QString& path);
    // The file's status as it was opened: its mode, owner and size.
    const struct stat& status() const { return m_status; }
    // The open file, for what only a descriptor gives (its access-control list).
    int descriptor() const { return m_fd; }

    // Up to n of the file's first bytes, read without moving on: what kind of book it is. Empty on a read error.
    QByteArray peek(qsizetype n);

    // The whole file, at the start of the buffer.
    StoreResult<QByteArrayView> readAll();

    // The next piece of the file, small enough to stay in the processor's cache while it is looked at. A piece
    // ends at an LF, or at the end of the file; it starts with the bytes of the piece before from keep() on.
    // False at the end of the file with nothing left, or on a read error (error() tells).
    bool next(QByteArrayView& piece);
    // Hands the current piece's bytes from `from` on over again at the start of the next piece.
    void keep(qsizetype from) { m_keepFrom = from; }
    // From now on next() may hand a line longer than `bytes` over cut to its first `bytes` bytes (one fewer when the
    // last of them is a CR) and an LF, for a reader that looks only at the start of each line: a line of any length
    // then holds no more memory than that. Every line and record keeps its place.
    void cutLinesLongerThan(qsizetype bytes) { m_longestLine = bytes; }
    // The current piece reaches the end of the file.
    bool atEnd() const { return m_atEnd; }
    const StoreError& error() const { return m_error; }

private:
    qint64 readSome(char* into, qint64 most);
    void cutLastLine();
    bool skipToLineEnd();
    StoreError tooLarge(qint64 size) const;

    QString m_path;
    int m_fd = -1;
    struct stat m_status {};
    QByteArray& m_buffer;
    qint64 m_maxBytes;
    qint64 m_total = 0; // bytes read so far
    qsizetype m_filled = 0;
    qsizetype m_keepFrom = 0;
    qsizetype m_lineStart = 0;   // where the last line read starts: after the last LF in the buffer
    qsizetype m_longestLine = 0; // see cutLinesLongerThan(); 0: none is cut
    bool m_cutting = false;      // the last line was cut and its end is still to come
    bool m_atEnd = false;
    StoreError m_error;
};

// The whole of a regular file of at most maxBytes, read as FileReader reads; for the small files read from
// outside (the terms files). An error for anything else.
StoreResult<QByteArray> readBoundedFile(const QString& path, qint64 maxBytes);
