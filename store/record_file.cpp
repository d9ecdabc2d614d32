#include "store/record_file.h"

#include "store/atomic_write.h"
#include "store/data_file_lock.h"
#include "store/file_bytes.h"
#include "store/record_layout.h"
#include "store/store_errors.h"
#include "store/text_codec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// Finds the ends of whole records in a span of whole lines, 64 bytes at a time, without looking at each line:
// every eleventh LF ends a record. Calls visit(begin, end) for each; returns where the records it found end. It
// stops early, at the start of the record it is in, at a block that holds an empty line, which the caller then
// finds line by line.
template <typename Visit> qsizetype scanRecords(QByteArrayView span, Visit visit) {
    const char* data = span.data();
    const qsizetype size = span.size();
    qsizetype recordStart = 0;
    int linesInRecord = 0;
    // As if an LF stood just before the span, which starts at a line start: an empty first line is found too.
    quint64 previousLf = quint64(1) << 63;
    char tail[64];
    for (qsizetype base = 0; base < size; base += 64) {
        const char* block = blockAt(data, size, base, tail);
        const quint64 lfMask = lineFeedMask(block);
        // An LF one or two bytes after another is where an empty line may end; the bytes around it decide.
        const quint64 suspect = lfMask & ((lfMask << 1) | (previousLf >> 63) | (lfMask << 2) | (previousLf >> 62));
        for (quint64 rest = suspect; rest != 0; rest &= rest - 1) {
            const qsizetype at = base + __builtin_ctzll(rest);
            const auto lfAt = [&](qsizetype i) { return i < 0 ? i == -1 : data[i] == '\n'; };
            if (lfAt(at - 1) || (lfAt(at - 2) && at >= 1 && data[at - 1] == '\r'))
                return recordStart;
        }
        previousLf = lfMask;
        // One step per line end (a population count is no single instruction on every x86-64).
        for (quint64 lf = lfMask; lf != 0; lf &= lf - 1) {
            if (++linesInRecord < FIELDS_PER_RECORD)
                continue;
            const qsizetype end = base + __builtin_ctzll(lf) + 1;
            visit(recordStart, end);
            recordStart = end;
            linesInRecord = 0;
        }
    }
    return recordStart;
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
        qsizetype pos = scanRecords(span, [&](qsizetype begin, qsizetype end) {
            visit(++recordNumber, RecordLines(span.sliced(begin, end - begin)));
        });
        // What is left: an unfinished record, a block with an empty line, or the last line of the file without a
        // line end. Line by line from here.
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

StoreResult<Record> RecordFile::readRecord(double n) const {
    if (!windows1252().valid)
        return charsetMissing(dataFilePath());
    if (!(n >= 1.0))
        return storeError(
            StoreError::Kind::BadRecordNumber,
            QStringLiteral("There is no record %1 in \"%2\": records count from 1.").arg(n).arg(dataFilePath()));
    LineChunks chunks;
    if (StoreStatus opened = chunks.open(dataFilePath()); !opened.ok())
        return opened.error();
    // Past any file's size the count saturates; the read then ends before the record, as it must.
    const double whole = std::floor(n);
    const qint64 wanted = whole > 1e15 ? qint64(1e15) : static_cast<qint64>(whole);
    const qint64 skip = (wanted - 1) * FIELDS_PER_RECORD;
    qint64 passed = 0; // lines before the current span
    QByteArrayView span;
    while (chunks.next(span)) {
        qsizetype pos = 0;
        if (passed < skip) {
            // A span wholly before the record is only counted, once it is known to hold no empty line.
            bool empty = false;
            const qint64 here = countLineFeedsFindingEmpty(span, empty);
            if (passed + here <= skip && !chunks.atEnd() && !empty) {
                passed += here;
                continue;
            }
        }
        if (passed < skip) {
            qint64 emptyInSpan = 0;
            pos = lineStart(span, skip - passed, emptyInSpan);
            if (emptyInSpan > 0)
                return emptyLine(passed + emptyInSpan, dataFilePath());
            if (pos < 0) {
                passed += countLineFeeds(span.data(), span.size());
                continue;
            }
            passed = skip;
        }
        const qsizetype start = pos;
        int emptyAt = -1;
        const int taken = takeRecordLines(span, pos, emptyAt);
        if (emptyAt >= 0)
            return emptyLine(skip + emptyAt + 1, dataFilePath());
        if (taken == FIELDS_PER_RECORD) {
            const RecordLines lines(span.sliced(start, pos - start));
            Record record;
            for (int k = 0; k < FIELDS_PER_RECORD; ++k)
                record[k] = lines.field(k);
            return record;
        }
        chunks.keep(start);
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
