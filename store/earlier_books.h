#pragma once

#include "store/change_note.h"
#include "store/clock.h"
#include "store/store_result.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class BookKey;
struct StoreMemory;

// One earlier book: the book as it was before one of its last changes.
struct EarlierBook {
    QString fileName; // its name in the folder of earlier books; what restore() takes
    QDateTime time;   // when the change that replaced it was made (UTC)
    // How many records it holds; none when it is protected (until opened with its password) or damaged.
    std::optional<qint64> recordCount;
    // It is a protected book, as its header says: it opens only with the master password it was saved with.
    bool isProtected = false;
    // What the change after it was, as the book that change wrote keeps it (store/change_note.h): in full from a
    // plain book's side note or from inside a protected book the book's key opens; the command alone from a
    // protected book it does not open. None when that change was not recorded.
    std::optional<ChangeNote> changeAfter;
    // changeAfter's text, or "change not recorded".
    QString changeText() const { return changeAfter ? changeAfter->text() : CHANGE_NOT_RECORDED_TEXT; }
};

// The earlier books of the book in a directory ("pbook.dat" there, or the final target of the link it is): the ones
// the store keeps before each change, listed and restored.
class EarlierBooks {
public:
    // key: the key owner the book's other faces share (the program gets them all from its Book, store/book.h); a
    // restore leaves it holding the key of the book restored (locked for a plain one). A new one when null.
    // clock: what the earlier books its changes make are named by (store/clock.h); it must outlive the face.
    EarlierBooks(QString directory, std::shared_ptr<BookKey> key, const Clock& clock = systemClock());
    ~EarlierBooks();
    EarlierBooks(EarlierBooks&&) noexcept;
    EarlierBooks& operator=(EarlierBooks&&) noexcept;

    // The folder they are kept in, for messages.
    StoreResult<QString> folder() const;

    // Every earlier book, the newest first; none when none was kept yet. A protected one saved under the key the
    // book holds now (the same password and salt) is opened with it for its count.
    StoreResult<QList<EarlierBook>> list() const;

    // Opens the protected earlier book named fileName with the master password it was saved with, and keeps its
    // key for restore(): how many records it holds. WrongPassword, DamagedBook, WrongBookKind for a plain one,
    // MissingFile, EmptyPassword. The password is wiped as BookProtection wipes it.
    StoreResult<qint64> open(const QString& fileName, QString password);

    // Makes the earlier book named fileName the book again, as a change like any other: the current book is kept
    // as an earlier book first, so a restore can be undone. Nothing changes when the two are the same. The book
    // becomes what the earlier book was, protection included: a protected one needs its key, held already by the
    // book (the same master password) or by open(), else BookLocked; afterwards the book's key is that one. A plain
    // one leaves the book plain and its key locked. Noted as "Restore" with the count restored, unless options
    // give another note; a restore is never refused as a plain write over an emptied protected book.
    StoreStatus restore(const QString& fileName, const ChangeOptions& options = {});

private:
    QString m_directory;
    std::shared_ptr<BookKey> m_key;
    const Clock* m_clock;
    std::unique_ptr<BookKey> m_openedKey; // the key open() derived, for the earlier book m_openedName
    QString m_openedName;
    std::unique_ptr<StoreMemory> m_memory; // kept between operations; holds nothing they rely on
};

// Before the master password of the book in directory changes: a key for every protected earlier book that the old
// master password (password) opens and known (the book's own key) does not: one saved under it before it was last
// set has a salt of its own. One derivation for each such salt, and one for each earlier book of another password.
std::vector<std::unique_ptr<BookKey>> earlierBookKeysOf(const QString& directory, const BookKey& known,
                                                        const QString& password);

// After the master password changed to the key to, under the book's lock: every protected earlier book of the book in
// directory that opens with one of from (the old master password's keys: the book's own and earlierBookKeysOf) is
// written anew under to, each replaced in one step, so that the old master password opens none of them: one that
// cannot be written (a full disk) is removed instead. Earlier books under another password stay as they are, and so
// do damaged ones here (the cleaning that follows the change, cleanEarlierBooks, removes those still sealed under one
// of from). Each keeps its change note inside, and its side note is written anew to name the new file; one removed
// takes its side note along. The error names the first earlier book removed so; the others are rewritten all the same.
StoreStatus resealEarlierBooks(const QString& directory, const std::vector<const BookKey*>& from, const BookKey& to);
