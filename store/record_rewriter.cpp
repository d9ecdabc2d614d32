#include "store/record_rewriter.h"

#include "store/atomic_write.h"
#include "store/data_file_lock.h"
#include "store/file_bytes.h"
#include "store/record_file.h"
#include "store/record_layout.h"
#include "store/store_errors.h"
#include "store/text_codec.h"

#include <optional>

namespace {
const QString kDataFile = QStringLiteral("/pbook.dat");
const QString kCopy = QStringLiteral("/address.txt");

// The copy without record n, plus the replacement at its end when there is one, sorted by name as the closing sort
// leaves it; built in memory and written once as "address.txt", which then replaces "pbook.dat".
StoreResult<RewriteOutcome> rewrite(const QString& directory, int n, const Record& asRead,
                                    const std::optional<Record>& replacement) {
    const QString path = appFilePath(directory, kDataFile);
    if (!windows1252().valid)
        return storeError(StoreError::Kind::IoFailure,
                          QStringLiteral("The character set of \"%1\" (Windows-1252) is not available.").arg(path));
    if (replacement) {
        if (StoreStatus storable = checkStorable(*replacement, path); !storable.ok())
            return storable.error();
    }
    DataFileLock lock(directory);
    if (StoreStatus locked = lock.acquire(); !locked.ok())
        return locked.error();
    FileBytes existing;
    if (StoreStatus read = existing.read(path); !read.ok())
        return read.error();
    const QByteArrayView bytes = existing.view();
    StoreResult<FileLayout> layout = layoutForWriting(bytes, path);
    if (!layout.ok())
        return layout.error();
    const std::vector<StoredRecord>& records = layout.value().records;
    const qsizetype count = static_cast<qsizetype>(records.size());
    if (n < 1 || n > count)
        return storeError(
            StoreError::Kind::BadRecordNumber,
            QStringLiteral("There is no record %1 in \"%2\", which holds %3 records; nothing was changed.")
                .arg(n)
                .arg(path)
                .arg(count));
    const StoredRecord& target = records[static_cast<std::size_t>(n - 1)];
    if (decodeRecord(spanOf(bytes, target).block) != asRead)
        return storeError(StoreError::Kind::RecordChanged,
                          QStringLiteral("Record %1 of \"%2\" is no longer the record that was read (the file was "
                                         "changed meanwhile); nothing was changed.")
                              .arg(n)
                              .arg(path));

    RewriteOutcome outcome;
    outcome.recordCount = static_cast<int>(count);
    outcome.position = n == 1 ? RecordPosition::First : (n == count ? RecordPosition::Last : RecordPosition::Middle);

    std::vector<RecordSpan> spans;
    spans.reserve(records.size());
    for (qsizetype i = 0; i < count; ++i)
        if (i != n - 1)
            spans.push_back(spanOf(bytes, records[static_cast<std::size_t>(i)]));
    QByteArray added;
    if (replacement) {
        added = encodeRecord(*replacement);
        spans.push_back(RecordSpan{QByteArrayView(added), QByteArrayView(added).first(added.indexOf('\r')), true});
    }
    FilePieces out;
    sortedFile(std::move(spans), out);
    const StoreStatus written = replaceFileAtomically(directory, kCopy, kDataFile, out.pieces);
    if (!written.ok())
        return written.error();
    return outcome;
}
} // namespace

RecordRewriter::RecordRewriter(QString directory)
    : m_directory(std::move(directory)) {}

StoreResult<RewriteOutcome> RecordRewriter::replaceRecord(int n, const Record& asRead, const Record& replacement) {
    return rewrite(m_directory, n, asRead, replacement);
}

StoreResult<RewriteOutcome> RecordRewriter::removeRecord(int n, const Record& asRead) {
    return rewrite(m_directory, n, asRead, std::nullopt);
}
