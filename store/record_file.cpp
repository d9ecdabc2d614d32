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
    FileBytes file;
    if (StoreStatus read = file.read(dataFilePath()); !read.ok())
        return read.error();
    const QByteArrayView bytes = file.view();
    const qint64 lines = countLineFeeds(bytes.data(), bytes.size());
    // A last line without a line end is a line too.
    return bytes.isEmpty() || bytes.endsWith('\n') ? lines : lines + 1;
}

StoreStatus RecordFile::readRecords(const RecordVisitor& visit) const {
    if (!windows1252().valid)
        return charsetMissing(dataFilePath());
    FileBytes file;
    if (StoreStatus read = file.read(dataFilePath()); !read.ok())
        return read;
    const QByteArrayView bytes = file.view();
    QStringList lines;
    lines.reserve(FIELDS_PER_RECORD);
    qint64 lineNumber = 0;
    int recordNumber = 0;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const void* lf = std::memchr(bytes.data() + pos, '\n', static_cast<std::size_t>(bytes.size() - pos));
        const qsizetype lineEnd = lf ? static_cast<const char*>(lf) - bytes.data() : bytes.size();
        QByteArrayView line = bytes.sliced(pos, lineEnd - pos);
        if (line.endsWith('\r'))
            line.chop(1);
        pos = lineEnd + 1;
        ++lineNumber;
        if (line.isEmpty())
            return emptyLine(lineNumber, dataFilePath());
        lines.append(decodeLine(line));
        if (lines.size() == FIELDS_PER_RECORD) {
            visit(++recordNumber, lines);
            lines.clear();
        }
    }
    if (!lines.isEmpty())
        return storeError(
            StoreError::Kind::ReadPastEnd,
            QStringLiteral("The data file \"%1\" ends inside record %2.").arg(dataFilePath()).arg(recordNumber + 1));
    return {};
}

StoreResult<Record> RecordFile::readRecord(double n) const {
    if (!windows1252().valid)
        return charsetMissing(dataFilePath());
    if (!(n >= 1.0))
        return storeError(
            StoreError::Kind::BadRecordNumber,
            QStringLiteral("There is no record %1 in \"%2\": records count from 1.").arg(n).arg(dataFilePath()));
    const double whole = std::floor(n);
    FileBytes file;
    if (StoreStatus read = file.read(dataFilePath()); !read.ok())
        return read.error();
    const QByteArrayView bytes = file.view();
    const auto pastEnd = [&](qint64 wanted) {
        return storeError(
            StoreError::Kind::ReadPastEnd,
            QStringLiteral("The data file \"%1\" ends before the end of record %2.").arg(dataFilePath()).arg(wanted));
    };
    // Past any file's size the count saturates; the read then ends before the record, as it must.
    const qint64 wanted = whole > 1e15 ? qint64(1e15) : static_cast<qint64>(whole);
    const qint64 skip = (wanted - 1) * FIELDS_PER_RECORD;
    qint64 emptyLineNumber = 0;
    qsizetype pos = lineStart(bytes, skip, emptyLineNumber);
    if (emptyLineNumber > 0)
        return emptyLine(emptyLineNumber, dataFilePath());
    if (pos < 0)
        return pastEnd(wanted);
    Record record;
    for (int k = 0; k < FIELDS_PER_RECORD; ++k) {
        if (pos >= bytes.size())
            return pastEnd(wanted);
        const void* lf = std::memchr(bytes.data() + pos, '\n', static_cast<std::size_t>(bytes.size() - pos));
        const qsizetype lineEnd = lf ? static_cast<const char*>(lf) - bytes.data() : bytes.size();
        QByteArrayView line = bytes.sliced(pos, lineEnd - pos);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            return emptyLine(skip + k + 1, dataFilePath());
        record[k] = decodeLine(line.sliced(1));
        pos = lineEnd + 1;
    }
    return record;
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
