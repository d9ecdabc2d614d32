#include "store/record_layout.h"

#include "store/store_errors.h"
#include "store/text_codec.h"

#include <algorithm>
#include <cstring>

namespace {
// Calls visit(content) for each line of block; the line end (LF, CR LF, a final CR or none) is not part of it.
template <typename Visit> void forEachLine(QByteArrayView block, Visit visit) {
    const char* data = block.data();
    const qsizetype size = block.size();
    qsizetype pos = 0;
    while (pos < size) {
        const void* lf = std::memchr(data + pos, '\n', static_cast<std::size_t>(size - pos));
        const qsizetype lineEnd = lf ? static_cast<const char*>(lf) - data : size;
        qsizetype length = lineEnd - pos;
        if (length > 0 && data[lineEnd - 1] == '\r')
            --length;
        visit(QByteArrayView(data + pos, length));
        pos = lf ? lineEnd + 1 : size;
    }
}
} // namespace

StoreResult<FileLayout> layoutForWriting(const QByteArray& bytes, const QString& filePath) {
    FileLayout layout;
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    layout.records.reserve(static_cast<std::size_t>(size / 64 + 1));
    qsizetype pos = 0;
    qint64 line = 0;
    StoredRecord current;
    while (pos < size) {
        const void* lf = std::memchr(data + pos, '\n', static_cast<std::size_t>(size - pos));
        const qsizetype lineEnd = lf ? static_cast<const char*>(lf) - data : size;
        const qsizetype next = lf ? lineEnd + 1 : size;
        const bool cr = lineEnd > pos && data[lineEnd - 1] == '\r';
        const qsizetype length = lineEnd - pos - (cr ? 1 : 0);
        ++line;
        if (length == 0)
            return storeError(StoreError::Kind::EmptyLine,
                              QStringLiteral("Line %1 of the data file \"%2\" is empty; the file was left unchanged.")
                                  .arg(line)
                                  .arg(filePath));
        const qint64 index = (line - 1) % FIELDS_PER_RECORD;
        if (index == 0) {
            current.begin = pos;
            current.firstLineLength = length;
            current.canonical = true;
        }
        if (!(lf && cr))
            current.canonical = false;
        if (index == FIELDS_PER_RECORD - 1) {
            current.end = next;
            layout.records.push_back(current);
        }
        pos = next;
    }
    if (line % FIELDS_PER_RECORD != 0)
        return storeError(StoreError::Kind::DamagedFile,
                          QStringLiteral("The data file \"%1\" holds %2 lines, which is not a whole number of records "
                                         "of %3 lines; the file was left unchanged.")
                              .arg(filePath)
                              .arg(line)
                              .arg(FIELDS_PER_RECORD));
    return layout;
}

Record decodeRecord(QByteArrayView block) {
    Record record;
    int k = 0;
    forEachLine(block, [&](QByteArrayView line) {
        if (k < FIELDS_PER_RECORD)
            record[k] = decodeLine(line.sliced(std::min<qsizetype>(1, line.size())));
        ++k;
    });
    return record;
}

RecordSpan spanOf(const QByteArray& bytes, const StoredRecord& record) {
    const char* base = bytes.constData();
    return RecordSpan{QByteArrayView(base + record.begin, record.end - record.begin),
                      QByteArrayView(base + record.begin, record.firstLineLength), record.canonical};
}

QByteArray sortedFileBytes(std::vector<RecordSpan> spans) {
    std::stable_sort(spans.begin(), spans.end(),
                     [](const RecordSpan& a, const RecordSpan& b) { return compareStoredLines(a.key, b.key) < 0; });
    qsizetype total = 0;
    for (const RecordSpan& span : spans)
        total += span.block.size() + (span.canonical ? 0 : 2 * FIELDS_PER_RECORD);
    QByteArray out;
    out.reserve(total);
    for (const RecordSpan& span : spans) {
        if (span.canonical) {
            out.append(span.block);
            continue;
        }
        forEachLine(span.block, [&](QByteArrayView line) {
            out.append(line);
            out.append("\r\n", 2);
        });
    }
    return out;
}
