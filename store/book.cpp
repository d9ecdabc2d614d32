#include "store/book.h"

#include "store/book_key.h"

Book::Book(QString directory)
    : m_directory(std::move(directory))
    , m_key(std::make_shared<BookKey>())
    , m_recordFile(m_directory, m_key)
    , m_rewriter(m_directory, m_key)
    , m_protection(m_directory, m_key) {}

Book::~Book() = default;

EarlierBooks Book::earlierBooks() const {
    return EarlierBooks(m_directory, m_key);
}
