#pragma once

#include "store/clock.h"
#include "store/protected_book.h"
#include "store/store_result.h"

#include <QString>

#include <memory>
#include <optional>

class BookKey;

// What kind of book "pbook.dat" is.
enum class BookKind {
    Missing,   // there is no book yet
    Plain,     // a book of text in Windows-1252, an empty file included
    Protected, // encrypted under a master password (store/protected_book.h)
};

// The master password of the book: what kind of book it is, unlocking and locking it, and setting, changing and
// removing its master password. It shares one key owner (BookKey) with the book's RecordFile and RecordRewriter:
// once unlock() or setMasterPassword() succeeded, they read and write the protected book; after lock() they refuse
// it with BookLocked. Every change goes through the store's one transaction (lock, link, owner, mode, access list,
// directory flush, crash safety), and the text of a protected book is never written to disk in the clear.
//
// Passwords are taken as text and turned into bytes (UTF-8 of the text in normal form C) that are wiped as soon
// as the key is derived; the text's own characters are wiped too when the call holds their last copy (hand them
// over with std::move). An empty master password is refused (EmptyPassword).
class BookProtection {
public:
    // directory: where "pbook.dat" lives. key: the key owner the book's other faces share (a new one when null).
    // clock: what the earlier books its changes make are named by (store/clock.h); it must outlive the face.
    BookProtection(QString directory, std::shared_ptr<BookKey> key, const Clock& clock = systemClock());
    ~BookProtection();
    BookProtection(BookProtection&&) noexcept;
    BookProtection& operator=(BookProtection&&) noexcept;

    // The kind of the book, from its first bytes. A protected book whose header is damaged (cut short, an unknown
    // version, absurd costs, a wrong checksum) is Protected with a DamagedBook error; damage further in shows on
    // unlock(). IoFailure when it cannot be read or is not a regular file.
    StoreResult<BookKind> kind() const;
    // A key is held and it opens the book as it is now: the book's faces read and write the protected book. A key
    // of a book protected anew since (another running copy changed the master password or removed it, or put
    // another book in its place) is wiped here, and the book counts as locked: it is to be unlocked again.
    bool isUnlocked() const;

    // Derives the key of the protected book from the password and keeps it, once it has opened the whole book.
    // WrongPassword ("The master password is wrong."), DamagedBook (what is damaged), WrongBookKind for a plain
    // book, MissingFile, IoFailure (unreadable, not a regular file), EmptyPassword. On failure the key held before,
    // if any, stays.
    StoreStatus unlock(QString password);
    // Wipes the key: the book is locked.
    void lock();
    // Checks the password against the book as unlock() does (the same errors), for a command that asks for it again
    // while the book is unlocked; the key held, or none, stays as it is.
    StoreStatus checkMasterPassword(QString password) const;

    // Protects a plain, empty or missing book with a new master password: one rewrite, every record turned into
    // UTF-8, the key then held. cost: by default calibratedCost() (256 MiB, 0.5 to 1.0 s here, at least 3 passes);
    // tests pass small ones. WrongBookKind when the book is protected already.
    StoreStatus setMasterPassword(QString password, std::optional<KdfCost> cost = std::nullopt);
    // Checks the current master password against the book (WrongPassword), then rewrites it under the new one
    // (a new salt and key) in one rewrite; the new key is then held. Then every earlier book the current password
    // opens is written anew under the new one (resealEarlierBooks).
    StoreStatus changeMasterPassword(QString current, QString replacement, std::optional<KdfCost> cost = std::nullopt);
    // Checks the current master password, then rewrites the book plain, in Windows-1252, in one rewrite, and wipes
    // the key. When a record holds a character Windows-1252 cannot store, NotStorable naming the first such
    // record's number and website, and nothing changes.
    StoreStatus removeMasterPassword(QString current);

private:
    StoreStatus verify(QString password, BookKey& into) const;

    QString m_directory;
    std::shared_ptr<BookKey> m_key;
    const Clock* m_clock;
};
