#include "store/book_records.h"

#include "store/record_file.h"

StoreResult<QList<Record>> readAllRecords(const RecordFile& book, DeletionMarks* marks) {
    QList<Record> records;
    const StoreStatus read = book.readRecords(
        [&](int, const RecordLines& lines) {
            // The whole record, extras and identity too: an import compares them, an export carries them.
            records.append(lines.record());
        },
        0, marks);
    if (!read.ok() && read.error().kind != StoreError::Kind::MissingFile)
        return read.error();
    return records;
}
