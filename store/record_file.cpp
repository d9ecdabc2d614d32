#include "store/record_file.h"

#include "store/atomic_write.h"
#include "store/data_file_lock.h"
#include "store/file_bytes.h"
#include "store/line_scan.h"
#include "store/record_layout.h"
#include "store/store_errors.h"
#include "store/text_codec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {
const QString kDataFile = QStringLiteral("/pbook.dat");
// Append and sort write their complete copy under this name; replace and remove use "address.txt".
const QString kSortCopy = QStringLiteral("/pbook.dat.new");

StoreError emptyLine(qint64 line, const QString& path) {
    return storeError(StoreError::Kind::EmptyLine,
                      QStringLiteral("Line %1 of the data file \"%2\" is empty.").arg(line).arg(path));
}

StoreError charsetMissing(const QString& path) {
    return storeError(StoreError::Kind::IoFailure,
                      QStringLiteral("The character set of \"%1\" (Windows-1252) is not available.").arg(path));
}
} // namespace

QString appFilePath(const QString& directory, const QString& name) {
    if (name.startsWith(QLatin1Char('/')))
        return directory + name;
    return directory + QLatin1Char('/') + name;
}

RecordFile::RecordFile(QString directory)
    : m_directory(std::move(directory)) {}

QString RecordFile::dataFilePath() const {
    return appFilePath(m_directory, kDataFile);
}

StoreResult<qint64> RecordFile::countLines() const {
    QFile file(dataFilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return openError(file);
    QByteArray chunk(READ_CHUNK_BYTES, Qt::Uninitialized);
    qint64 lines = 0;
    char last = '\n';
    for (;;) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got < 0)
            return storeError(StoreError::Kind::IoFailure,
                              QStringLiteral("Could not read \"%1\": %2.").arg(file.fileName(), file.errorString()));
        if (got == 0)
            break;
        lines += countLineFeeds(chunk.constData(), got);
        last = chunk.at(got - 1);
    }
    // A last line without a line end is a line too.
    return last == '\n' ? lines : lines + 1;
}

QByteArrayView RecordLines::storedLine(int k) const {
    const char* data = m_block.data();
    const qsizetype size = m_block.size();
    qsizetype pos = 0;
    for (int skipped = 0; skipped < k && pos < size; ++skipped) {
        const void* lf = std::memchr(data + pos, '\n', static_cast<std::size_t>(size - pos));
        pos = lf ? static_cast<const char*>(lf) - data + 1 : size;
    }
    const void* lf = pos < size ? std::memchr(data + pos, '\n', static_cast<std::size_t>(size - pos)) : nullptr;
    qsizetype end = lf ? static_cast<const char*>(lf) - data : size;
    if (end > pos && data[end - 1] == '\r')
        --end;
    return QByteArrayView(data + pos, end - pos);
}

QString RecordLines::line(int k) const {
    return decodeLine(storedLine(k));
}

QString RecordLines::field(int k) const {
    const QByteArrayView stored = storedLine(k);
    return decodeLine(stored.sliced(std::min<qsizetype>(1, stored.size())));
}

QStringList RecordLines::lines() const {
    QStringList decoded;
    decoded.reserve(FIELDS_PER_RECORD);
    for (int k = 0; k < FIELDS_PER_RECORD; ++k)
        decoded.append(line(k));
    return decoded;
}

namespace {
// Takes up to eleven lines from span at pos; how many it took, pos moved past them. An empty line stops it: then
// emptyAt is its index among the lines (-1 otherwise).
int takeRecordLines(QByteArrayView span, qsizetype& pos, int& emptyAt) {
    emptyAt = -1;
    const char* data = span.data();
    const qsizetype size = span.size();
    int k = 0;
    for (; k < FIELDS_PER_RECORD && pos < size; ++k) {
        const void* lf = std::memchr(data + pos, '\n', static_cast<std::size_t>(size - pos));
        const qsizetype lineEnd = lf ? static_cast<const char*>(lf) - data : size;
        qsizetype length = lineEnd - pos;
        if (length > 0 && data[lineEnd - 1] == '\r')
            --length;
        if (length == 0) {
            emptyAt = k;
            return k + 1;
        }
        pos = lf ? lineEnd + 1 : size;
    }
    return k;
}

// Calls visit(end) for the end of each record in span (which starts at a record start) that the scan finds 64
// bytes at a time: all of them, or up to the first block that holds an empty line, or up to the one for which visit
// returns false. Returns where the last record visited ends (0 when none).
template <typename Visit> qsizetype forEachRecordEnd(QByteArrayView span, Visit visit) {
    RecordEndScan scan(span.data(), static_cast<std::size_t>(span.size()));
    std::size_t ends[256];
    qsizetype last = 0;
    while (!scan.done()) {
        const std::size_t found = scanRecordEnds(scan, ends, std::size(ends));
        for (std::size_t i = 0; i < found; ++i) {
            last = static_cast<qsizetype>(ends[i]);
            if (!visit(last))
                return last;
        }
    }
    return last;
}
} // namespace

StoreStatus RecordFile::readRecords(const RecordVisitor& visit) const {
    if (!windows1252().valid)
        return charsetMissing(dataFilePath());
    LineChunks chunks;
    if (StoreStatus opened = chunks.open(dataFilePath()); !opened.ok())
        return opened;
    int recordNumber = 0;
    QByteArrayView span;
    while (chunks.next(span)) {
        qsizetype recordStart = 0;
        forEachRecordEnd(span, [&](qsizetype end) {
            visit(++recordNumber, RecordLines(span.sliced(recordStart, end - recordStart)));
            recordStart = end;
            return true;
        });
        // What is left: an unfinished record, a block with an empty line, or the last line of the file without a
        // line end. Line by line from here.
        qsizetype pos = recordStart;
        while (pos < span.size()) {
            const qsizetype start = pos;
            int emptyAt = -1;
            const int taken = takeRecordLines(span, pos, emptyAt);
            if (emptyAt >= 0)
                return emptyLine(qint64(recordNumber) * FIELDS_PER_RECORD + emptyAt + 1, dataFilePath());
            if (taken < FIELDS_PER_RECORD) {
                if (chunks.atEnd())
                    return storeError(StoreError::Kind::ReadPastEnd,
                                      QStringLiteral("The data file \"%1\" ends inside record %2.")
                                          .arg(dataFilePath())
                                          .arg(recordNumber + 1));
                chunks.keep(start);
                break;
            }
            visit(++recordNumber, RecordLines(span.sliced(start, pos - start)));
        }
    }
    if (chunks.error().kind != StoreError::Kind::None)
        return chunks.error();
    return {};
}

StoreResult<Record> RecordFile::readRecord(int n) const {
    if (!windows1252().valid)
        return charsetMissing(dataFilePath());
    if (n < 1)
        return storeError(
            StoreError::Kind::BadRecordNumber,
            QStringLiteral("There is no record %1 in \"%2\": records count from 1.").arg(n).arg(dataFilePath()));
    LineChunks chunks;
    if (StoreStatus opened = chunks.open(dataFilePath()); !opened.ok())
        return opened.error();
    const qint64 wanted = n;
    qint64 passed = 0; // records passed so far
    QByteArrayView span;
    while (chunks.next(span)) {
        // The records before it are found 64 bytes at a time; what the scan leaves (an unfinished record, a block
        // with an empty line, the last line without a line end) is taken line by line.
        qsizetype pos = 0;
        if (passed < wanted - 1)
            pos = forEachRecordEnd(span, [&](qsizetype) { return ++passed < wanted - 1; });
        for (;;) {
            const qsizetype start = pos;
            int emptyAt = -1;
            const int taken = takeRecordLines(span, pos, emptyAt);
            if (emptyAt >= 0)
                return emptyLine(passed * FIELDS_PER_RECORD + emptyAt + 1, dataFilePath());
            if (taken < FIELDS_PER_RECORD) {
                chunks.keep(start);
                break;
            }
            if (passed == wanted - 1) {
                const RecordLines lines(span.sliced(start, pos - start));
                Record record;
                for (int k = 0; k < FIELDS_PER_RECORD; ++k)
                    record[k] = lines.field(k);
                return record;
            }
            ++passed;
        }
    }
    if (chunks.error().kind != StoreError::Kind::None)
        return chunks.error();
    return storeError(
        StoreError::Kind::ReadPastEnd,
        QStringLiteral("The data file \"%1\" ends before the end of record %2.").arg(dataFilePath()).arg(wanted));
}

StoreStatus RecordFile::appendRecord(const Record& record) {
    const QString path = dataFilePath();
    if (StoreStatus storable = checkStorable(record, path); !storable.ok())
        return storable;
    DataFileLock lock(m_directory);
    if (StoreStatus locked = lock.acquire(); !locked.ok())
        return locked;
    FileBytes existing;
    FilePieces out;
    if (QFile::exists(path)) {
        if (StoreStatus read = existing.read(path); !read.ok())
            return read;
        const QByteArrayView bytes = existing.view();
        if (StoreResult<FileLayout> layout = layoutForWriting(bytes, path); !layout.ok())
            return layout.error();
        out.append(bytes);
        // The new record must start on a line of its own.
        if (!bytes.isEmpty() && !bytes.endsWith('\n'))
            out.append(bytes.endsWith('\r') ? QByteArrayView("\n") : QByteArrayView("\r\n"));
    }
    const QByteArray added = encodeRecord(record);
    out.append(added);
    return replaceFileAtomically(m_directory, kSortCopy, kDataFile, out.pieces);
}

StoreStatus RecordFile::sortRecords() {
    const QString path = dataFilePath();
    if (!windows1252().valid)
        return charsetMissing(path);
    DataFileLock lock(m_directory);
    if (StoreStatus locked = lock.acquire(); !locked.ok())
        return locked;
    FileBytes existing;
    if (StoreStatus read = existing.read(path); !read.ok())
        return read;
    const QByteArrayView bytes = existing.view();
    StoreResult<FileLayout> layout = layoutForWriting(bytes, path);
    if (!layout.ok())
        return layout.error();
    std::vector<RecordSpan> spans;
    spans.reserve(layout.value().records.size());
    for (const StoredRecord& stored : layout.value().records)
        spans.push_back(spanOf(bytes, stored));
    FilePieces out;
    sortedFile(std::move(spans), out);
    // Already in order with CR LF line ends: the file would be rewritten to the same bytes.
    if (out.isExactly(bytes))
        return {};
    return replaceFileAtomically(m_directory, kSortCopy, kDataFile, out.pieces);
}

StoreStatus RecordFile::addRecord(const Record& record) {
    if (StoreStatus appended = appendRecord(record); !appended.ok())
        return appended;
    return sortRecords();
}
