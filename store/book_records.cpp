#include "store/book_records.h"

#include "store/record_file.h"

StoreResult<QList<Record>> readAllRecords(const RecordFile& book) {
    QList<Record> records;
    const StoreStatus read = book.readRecords([&](int, const RecordLines& lines) {
        Record& record = records.emplace_back();
        for (int k = 0; k < FIELDS_PER_RECORD; ++k)
            record[k] = lines.field(k);
    });
    if (!read.ok() && read.error().kind != StoreError::Kind::MissingFile)
        return read.error();
    return records;
}
