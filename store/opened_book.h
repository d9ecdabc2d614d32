#pragma once

#include "store/record.h"
#include "store/record_identity.h"
#include "store/store_result.h"
#include "store/text_codec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

class BookKey;

// Reading a whole book beside the data file (an earlier book, a conflict copy) and decoding its records: what a
// restore and a merge share.

// The bytes of a kept file, read as the book is (a regular file, bounded), into buffer.
StoreResult<QByteArrayView> readEarlierBook(const QByteArray& path, QByteArray& buffer);

// A protected book's bytes decrypted with key, in a buffer wiped when it goes.
class OpenedEarlierBook {
public:
    ~OpenedEarlierBook();
    // bytes: the protected book. Its records' text, or the error of opening it.
    StoreResult<QByteArrayView> open(QByteArrayView bytes, const BookKey* key, const QString& shown,
                                     QByteArrayView* section = nullptr);
    // Lines per record of the book opened.
    int lines() const;
    // The book opened is of a version whose records carry their identity.
    bool hasIdentities() const { return lines() == LINES_WITH_IDENTITY; }

private:
    QByteArray m_buffer;
    quint16 m_version = 0;
};

// Opens the protected bytes into earlierBook with the first of keys that is theirs (nulls skipped), naming it in
// used; BookLocked when none is.
StoreResult<QByteArrayView> openWithFittingKey(OpenedEarlierBook& earlierBook, QByteArrayView bytes,
                                               const std::vector<const BookKey*>& keys, const QString& shown,
                                               const BookKey*& used, QByteArrayView* section = nullptr);

// Every record of a book's text, decoded whole (its identity and extras where it has them): a protected book's in
// UTF-8 by default, a plain book's in Windows-1252.
std::vector<Record> decodeAllRecords(QByteArrayView text, int lines, BookEncoding encoding = BookEncoding::Utf8);

// The deletion marks of a protected book's section; malformed ones are skipped.
DeletionMarks deletionMarksOf(QByteArrayView section);

// The records as the book stores them, in its order (by the stored first line, stable); a record of a protected
// book without an identity gets one.
QByteArray encodeSorted(std::vector<Record>& records, BookEncoding text);
struct ChangeNote;
// A protected book of records and marks, noted so, sealed under key into sealed.
QByteArrayView sealBook(std::vector<Record>& records, const DeletionMarks& marks, const ChangeNote& note,
                        const BookKey& key, QByteArray& sealed);
