#include "store/book_key.h"

#include "store/no_core_dumps.h"

#include <sodium.h>

#include <algorithm>
#include <utility>

bool sodiumReady() {
    static const bool ready = ::sodium_init() >= 0;
    return ready;
}

BookKey::BookKey() {
    if (!sodiumReady())
        return;
    m_bytes = static_cast<unsigned char*>(::sodium_malloc(KEY_BYTES + CHECK_KEY_BYTES));
    if (m_bytes)
        ::sodium_mprotect_noaccess(m_bytes);
}

BookKey::~BookKey() {
    // sodium_free wipes the memory before it gives it back.
    if (m_bytes)
        ::sodium_free(m_bytes);
}

void BookKey::lock() {
    if (m_bytes && m_unlocked) {
        ::sodium_mprotect_readwrite(m_bytes);
        ::sodium_memzero(m_bytes, KEY_BYTES + CHECK_KEY_BYTES);
        ::sodium_mprotect_noaccess(m_bytes);
    }
    m_headerStart.clear();
    m_unlocked = false;
    m_checkedSeal.clear();
}

bool BookKey::set(const unsigned char* key, const QByteArray& headerStart) {
    if (!m_bytes)
        return false;
    preventCoreDumps();
    ::sodium_mprotect_readwrite(m_bytes);
    std::copy(key, key + KEY_BYTES + CHECK_KEY_BYTES, m_bytes);
    ::sodium_mprotect_noaccess(m_bytes);
    m_headerStart = headerStart;
    m_unlocked = true;
    return true;
}

void BookKey::takeFrom(BookKey& other) {
    if (&other == this)
        return;
    lock();
    std::swap(m_bytes, other.m_bytes);
    std::swap(m_headerStart, other.m_headerStart);
    std::swap(m_unlocked, other.m_unlocked);
    std::swap(m_checkedSeal, other.m_checkedSeal);
}

namespace {
// A sealed book's nonce (bytes 72 to 95 of its header), its tag (its last 16 bytes) and its size.
QByteArray sealOf(QByteArrayView book) {
    constexpr qsizetype nonceAt = 72;
    constexpr qsizetype nonceBytes = 24;
    constexpr qsizetype least = 128 + 16;
    if (book.size() < least)
        return {};
    QByteArray seal = book.sliced(nonceAt, nonceBytes).toByteArray() + book.last(16).toByteArray();
    seal.append(QByteArray::number(book.size()));
    return seal;
}
} // namespace

void BookKey::noteCheckedBook(QByteArrayView book) const {
    m_checkedSeal = m_unlocked ? sealOf(book) : QByteArray();
}

bool BookKey::isCheckedBook(QByteArrayView book) const {
    return m_unlocked && !m_checkedSeal.isEmpty() && sealOf(book) == m_checkedSeal;
}

BookKey::Use::Use(const BookKey& key)
    : m_key(key) {
    ::sodium_mprotect_readonly(m_key.m_bytes);
}

BookKey::Use::~Use() {
    ::sodium_mprotect_noaccess(m_key.m_bytes);
}
