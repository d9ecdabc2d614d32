#pragma once

#include "store/book_protection.h"
#include "store/clock.h"
#include "store/earlier_books.h"
#include "store/record_file.h"
#include "store/record_rewriter.h"

#include <QString>

#include <memory>

class BookKey;

// The book in one directory ("pbook.dat" there) and its one key: the owner that hands out the store's faces of it,
// all sharing that key, so that none is built without it. The faces stay thin: every change still goes through the
// store's one transaction. The frame holds one for the whole run; windows and menus get the faces from it.
class Book {
public:
    // clock: what the earlier books the faces' changes make are named by; it must outlive the book.
    explicit Book(QString directory, const Clock& clock = systemClock());
    ~Book();
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    const QString& directory() const { return m_directory; }
    // The key every face shares: unlocked, the faces read and write the protected book.
    const std::shared_ptr<BookKey>& key() const { return m_key; }

    RecordFile& recordFile() { return m_recordFile; }
    RecordRewriter& rewriter() { return m_rewriter; }
    BookProtection& protection() { return m_protection; }
    // The earlier books, a face of their own for each use: one holds the key of an earlier book opened for a restore
    // until it goes. A restore leaves the book's key as the restored book needs it.
    EarlierBooks earlierBooks() const;

private:
    QString m_directory;
    const Clock& m_clock;
    std::shared_ptr<BookKey> m_key;
    RecordFile m_recordFile;
    RecordRewriter m_rewriter;
    BookProtection m_protection;
};
