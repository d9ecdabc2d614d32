#include "store/book.h"

#include "store/book_key.h"

Book::Book(QString directory, const Clock& clock)
    : m_directory(std::move(directory))
    , m_clock(clock)
    , m_key(std::make_shared<BookKey>())
    , m_recordFile(m_directory, m_key, m_clock)
    , m_rewriter(m_directory, m_key, m_clock)
    , m_protection(m_directory, m_key, m_clock) {}

Book::~Book() = default;

EarlierBooks Book::earlierBooks() const {
    return EarlierBooks(m_directory, m_key, m_clock);
}
