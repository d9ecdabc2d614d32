#pragma once

#include "store/change_note.h"
#include "store/clock.h"
#include "store/file_layout.h"
#include "store/record_identity.h"
#include "store/store_result.h"
#include "store/text_codec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <vector>

class BookKey;

// One record on its way into the rewritten data file: its stored bytes and its sort key. Records move as bytes and
// are never decoded on the way.
struct RecordSpan {
    QByteArrayView block;
    QByteArrayView key;     // the stored first line, line end excluded
    bool canonical = false; // every line ends with CR LF: copied as it stands
};
using RecordSpans = std::vector<RecordSpan>;

// Memory a store face keeps from one operation to the next. A rewrite of a large book needs tens of megabytes, and
// on these machines touching fresh memory costs more than reading the whole book: kept, it is touched once.
// It holds nothing an operation relies on; each starts by overwriting what it uses.
struct StoreMemory {
    QByteArray buffer; // the file's bytes, or a piece of them; its size is its capacity
    FileLayout layout;
    RecordSpans spans;
    RecordSpans sorted;
    struct SortKey {
        quint64 high; // the ranks of the key's first eight characters
        quint64 low;  // and of the next eight
        const RecordSpan* span;
    };
    std::vector<SortKey> sortKeys;
    std::vector<QByteArrayView> pieces;
    QByteArray scratch;
    // For a protected book (each wiped when an operation ends, its pages kept): the record an operation adds, the
    // book's records in the other kind's text when it changes its kind, and the sealed book written.
    QByteArray added;
    QByteArray transcoded;
    QByteArray sealed;
};

// The span of a record encoded by encodeRecord(); it points into encoded, which must outlive the rewrite.
RecordSpan encodedSpan(QByteArrayView encoded);

// What a rewrite does to the book's protection.
enum class BookChange {
    None,      // the book is written as the kind it is: plain, or protected under the same key
    Protect,   // a plain, empty or missing book is written protected under writeKey
    Reprotect, // a protected book is written protected under writeKey (a new master password)
    Unprotect, // a protected book is written plain, every record in Windows-1252, or refused naming the first that
               // Windows-1252 cannot hold
};

// What a change is given beside the records: the character set of the book being written (UTF-8: a protected book,
// whose records carry their identity), the time of the change, and where it notes the records it deletes.
struct RecordChange {
    BookEncoding text = BookEncoding::Windows1252;
    qint64 now = 0;        // milliseconds since 1970-01-01 UTC, the rewrite's clock's
    DeletionMarks deleted; // kept in a protected book written, so that a merge can tell a deletion
};

// The one change a rewrite makes.
struct Rewrite {
    QString copyName;           // SORT_COPY_NAME or REWRITE_COPY_NAME
    bool createMissing = false; // a missing data file counts as empty (it is then created)
    bool sort = true;           // stable sort by the records' stored first lines after the change
    // Opens a protected book (it is refused as locked when this is null or locked); a plain book needs none.
    const BookKey* key = nullptr;
    BookChange bookChange = BookChange::None;
    const BookKey* writeKey = nullptr; // for Protect and Reprotect
    // Gets the records of the file in file order, stored as the book being written stores them (its character set,
    // and in a protected book the twelfth line of each), and makes the change; a refusal leaves the file as it was.
    std::function<StoreStatus(RecordSpans& records, RecordChange& change)> change;
    // When set, the book is not read through but replaced whole by the bytes this gives (called under the lock;
    // they must outlive the rewrite), whatever kind of book they are: a restore of an earlier book.
    std::function<StoreResult<QByteArrayView>()> replacement;
    // What the change was (store/change_note.h): kept inside a protected book written (its detail only there), and
    // in the side note beside the book; none when empty. A replacement may fill in its detail when it runs. Its
    // stamp is set by the rewrite.
    ChangeNote note;
    // The user agreed to write a plain book where a protected book was emptied (isEmptiedProtectedBook); without it
    // such a write is refused with EmptiedProtectedBook, whose message is the question. A replacement is the
    // user's choice of an earlier book, and is never refused so.
    bool plainOverEmptiedBook = false;
    // For Reprotect: BookKey::headerStart() of every key of the old master password. Journalled before the rename
    // (journalKeyChange), so that no earlier book sealed under one of them outlives the change, even when a kill
    // cuts it short.
    std::vector<QByteArray> supersededKeys;
    // Run under the lock once the book is replaced, before the earlier books are cleaned (cleanEarlierBooks): the
    // rewriting of the earlier books a change of the master password asks for.
    std::function<void()> afterReplace;
    // What the earlier book this change makes of the book, and its stamp in the change note, are named by: the
    // clock of the face that makes the change.
    const Clock* clock = &systemClock();
};

// The one way the data file changes: lock, read, decrypt a protected book, parse, check, apply the change, sort,
// encrypt a protected book (its change note inside), write a complete copy, flush it, keep the file as it was among
// the earlier books (keepEarlierBook), rename the copy over the data file, flush the directory, write the side note.
// The decrypted text of a protected book stays in memory, wiped when the rewrite ends; only its sealed form is
// written. An error means the file is as it was; once the copy
// has taken the file's place, the change is done and reported so. A data file that is a symbolic link is written
// through it: the lock is taken and the copy written beside the link's final target, which the copy replaces, and the
// link stays; so every program directory that links to one book shares its lock.
StoreStatus rewriteDataFile(const QString& directory, const Rewrite& rewrite, StoreMemory& memory);

// The book's real file: "pbook.dat" in directory, or the final target of the link it is (which need not exist), as
// the bytes the system names it by.
StoreResult<QByteArray> realDataFile(const QString& directory);

// Where the changes of the book in directory write their complete copies before a copy takes the book's place:
// "pbook.dat.new" and "address.txt" in directory, or, for a book that is a link, its final target's name followed by
// ".new" beside it. Under the book's lock no change is under way, so a copy found there is a killed change's.
std::vector<QByteArray> bookCopiesOf(const QString& directory);
