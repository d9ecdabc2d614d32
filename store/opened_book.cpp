#include "store/opened_book.h"

#include "store/file_layout.h"
#include "store/file_reader.h"
#include "store/line_finder.h"
#include "store/protected_book.h"
#include "store/store_errors.h"

#include <algorithm>

StoreResult<QByteArrayView> readEarlierBook(const QByteArray& path, QByteArray& buffer) {
    FileReader reader(buffer);
    if (StoreStatus opened = reader.open(path); !opened.ok())
        return opened.error();
    return reader.readAll();
}

OpenedEarlierBook::~OpenedEarlierBook() {
    wipeBytes(m_buffer.data(), m_buffer.size());
}

StoreResult<QByteArrayView> OpenedEarlierBook::open(QByteArrayView bytes, const BookKey* key, const QString& shown,
                                                    QByteArrayView* section) {
    m_buffer.resize(bytes.size());
    std::copy(bytes.begin(), bytes.end(), m_buffer.begin());
    return openProtectedBook(m_buffer, bytes.size(), key, shown, section, &m_version);
}

int OpenedEarlierBook::lines() const {
    return linesPerRecord(m_version);
}

StoreResult<QByteArrayView> openWithFittingKey(OpenedEarlierBook& earlierBook, QByteArrayView bytes,
                                               const std::vector<const BookKey*>& keys, const QString& shown,
                                               const BookKey*& used, QByteArrayView* section) {
    StoreResult<QByteArrayView> text = storeError(StoreError::Kind::BookLocked, QString());
    for (const BookKey* key : keys) {
        text = earlierBook.open(bytes, key, shown, section);
        if (text.ok() || text.error().kind != StoreError::Kind::BookLocked) {
            used = key;
            break;
        }
    }
    return text;
}

std::vector<Record> decodeAllRecords(QByteArrayView text, int lines, BookEncoding encoding) {
    FileLayout layout;
    parseLayout(text, layout, ParsePurpose::ForReading, lineFinder(), nullptr, lines);
    std::vector<Record> records;
    records.reserve(layout.records.size());
    for (const StoredRecord& r : layout.records)
        records.push_back(decodeRecord(text.sliced(r.begin, r.end - r.begin), encoding, lines == LINES_WITH_IDENTITY));
    return records;
}

DeletionMarks deletionMarksOf(QByteArrayView section) {
    DeletionMarks marks;
    for (const BookEntry& entry : decodeBookEntries(section)) {
        DeletionMark mark;
        if (entry.name == DELETION_ENTRY && readDeletionEntry(entry.value, mark))
            marks.push_back(mark);
    }
    return marks;
}
