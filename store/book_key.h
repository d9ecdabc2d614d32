#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>

// The key that opens the protected book, in one place: libsodium's guarded memory (locked out of swap, between
// guard pages, readable only while the store uses it), wiped by lock() and when the owner goes. The frame holds one
// and hands it to every store face of the book (std::shared_ptr); windows never see its bytes.
class BookKey {
public:
    static constexpr std::size_t KEY_BYTES = 32;
    // The key of the header's key check, held beside the cipher key: with it a header of either format version
    // under the same password and salt is known as this key's.
    static constexpr std::size_t CHECK_KEY_BYTES = 32;

    BookKey();
    ~BookKey();
    BookKey(const BookKey&) = delete;
    BookKey& operator=(const BookKey&) = delete;

    // A key is held: a protected book can be read and written.
    bool isUnlocked() const { return m_unlocked; }
    // Wipes the key: the book is locked until it is unlocked again.
    void lock();

    // --- For the protected format (store/protected_book.*) only.

    // The header bytes every book written under this key begins with (the magic up to the key check): which book
    // the key belongs to. Not secret.
    const QByteArray& headerStart() const { return m_headerStart; }
    // Holds the cipher key of KEY_BYTES bytes at key, followed there by the check key of CHECK_KEY_BYTES (itself in
    // guarded memory), for the book whose header begins so.
    // Also stops the process from leaving core dumps, which would hold the key. False when no guarded memory could
    // be had.
    bool set(const unsigned char* key, const QByteArray& headerStart);
    // Takes over the other's key (which is locked afterwards).
    void takeFrom(BookKey& other);

    // The protected book (whole, sealed) was read under this key with every record's identity line checked, or was
    // written so by the store: a book with the same seal (its nonce, drawn afresh for every write, and its tag, which
    // the key checked) holds the same text, so its lines need no check again until another book is seen.
    void noteCheckedBook(QByteArrayView book) const;
    bool isCheckedBook(QByteArrayView book) const;

    // Makes the key readable while it lives; bytes() is valid as long.
    class Use {
    public:
        explicit Use(const BookKey& key);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        const unsigned char* bytes() const { return m_key.m_bytes; }
        const unsigned char* checkKey() const { return m_key.m_bytes + KEY_BYTES; }

    private:
        const BookKey& m_key;
    };

private:
    unsigned char* m_bytes = nullptr; // sodium_malloc'd; no access outside a Use
    QByteArray m_headerStart;
    bool m_unlocked = false;
    mutable QByteArray m_checkedSeal;
};

// Readies libsodium; false when it cannot be used (then no book can be protected or opened).
bool sodiumReady();
