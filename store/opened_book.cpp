#include "store/opened_book.h"

#include "store/change_note.h"
#include "store/file_layout.h"
#include "store/file_reader.h"
#include "store/line_finder.h"
#include "store/protected_book.h"
#include "store/store_errors.h"

#include <QDateTime>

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
    readDeletionMarks(section, marks); // a malformed mark is skipped
    return marks;
}

// The records as the book stores them, in its order (by the stored first line, stable).
QByteArray encodeSorted(std::vector<Record>& records, BookEncoding text) {
    std::vector<QByteArray> encoded;
    encoded.reserve(records.size());
    for (Record& r : records) {
        if (text == BookEncoding::Utf8 && r.identity.isEmpty())
            r.identity = newIdentity(QDateTime::currentMSecsSinceEpoch());
        encoded.push_back(encodeRecord(r, text));
    }
    std::vector<std::size_t> order(encoded.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const auto firstLine = [&](std::size_t i) {
        const QByteArray& e = encoded[i];
        const qsizetype end = e.indexOf('\r');
        return QByteArrayView(e).first(end < 0 ? e.size() : end);
    };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return compareStoredLines(firstLine(a), firstLine(b), text) < 0;
    });
    QByteArray out;
    for (std::size_t i : order) {
        out.append(encoded[i]);
        wipeBytes(encoded[i].data(), encoded[i].size());
    }
    return out;
}

// A protected book of records and marks, noted so, sealed under key into sealed.
QByteArrayView sealBook(std::vector<Record>& records, const DeletionMarks& marks, const ChangeNote& note,
                        const BookKey& key, QByteArray& sealed) {
    QByteArray text = encodeSorted(records, BookEncoding::Utf8);
    BookEntries entries = note.isEmpty() ? BookEntries{} : changeNoteEntries(note);
    appendDeletionEntries(marks, entries);
    if (!entries.empty()) {
        text.append(BOOK_SECTION_MARK);
        text.append(encodeBookEntries(entries));
    }
    const QByteArrayView book = sealProtectedBook({QByteArrayView(text)}, key, sealed);
    wipeBytes(text.data(), text.size());
    return book;
}
