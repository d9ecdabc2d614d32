#pragma once

#include "store/store_result.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDateTime>

#include <functional>
#include <optional>
#include <vector>

// Earlier books: before each change replaces the book, the file as it was is kept in the folder
// EARLIER_BOOKS_FOLDER beside the book's real file, named after the book, the UTC time of the change to the
// millisecond and the keeper id of the data directory that kept it (store/keeper_id.h):
// "pbook-20261216T021530.123Z-qwerty.dat"; "-2", "-3" before ".dat" when two changes share a millisecond. Names
// without an id ("pbook-20261216T021530.123Z.dat", as kept before ids) count as every machine's own. Each machine
// keeps the last EARLIER_BOOKS_KEPT of its own; every earlier book in the folder is listed, restored and cleaned
// whichever machine kept it. Paths are the bytes the system names the files by.

// The folder of the earlier books of the book whose real file is bookFile.
QByteArray earlierBooksFolderOf(const QByteArray& bookFile);

// One kept file, as its name tells.
struct EarlierBookFile {
    QByteArray name;   // the file's name in the folder
    QByteArray stamp;  // "20261216T021530.123Z"
    QByteArray keeper; // the keeper id after the stamp; empty in a name without one
    int clash = 1;     // 1, or the number after the stamp and id
    QDateTime time() const;
    // Whether the data directory whose keeper id is id counts as this earlier book's keeper.
    bool keptBy(const QByteArray& id) const;
};

// The earlier books of bookFile in its folder, oldest first; files named otherwise are no earlier books.
std::vector<EarlierBookFile> earlierBookFiles(const QByteArray& bookFile);
// The same, of names the folder was listed with.
std::vector<EarlierBookFile> earlierBookFiles(const QByteArray& bookFile, const QByteArrayList& names);

// The stamp of an earlier book kept at time ("20261216T021530.123Z", UTC to the millisecond), for keepEarlierBook.
QByteArray earlierBookStamp(const QDateTime& time);
// name is an earlier book's name of bookFile (whether or not that earlier book exists).
bool isEarlierBookName(const QByteArray& bookFile, const QByteArray& name);
// Whether name is that of a copy written in the folder before it takes the place of one of bookFile's earlier books
// (EARLIER_BOOK_COPY_SUFFIX): none is left there once a write is done, so one found is a killed run's.
bool isEarlierBookCopy(const QByteArray& bookFile, const QByteArray& name);

// The step of the one transaction that keeps the book as it was: with bookFd the open book (-1 when there is no
// book yet, so nothing to keep), links bookFile into the folder (creating it with mode 0700), or copies it where
// the file system has no hard links, then runs replace, which renames the new book over bookFile. An earlier book
// that cannot be kept refuses the change with a message, and replace is not run; a failed replace takes the
// earlier book back. After the rename the earlier book gets mode 0600 (before it, the link would have changed the
// book's own mode), the book's side note (store/change_note.h) goes with it, and the oldest beyond
// EARLIER_BOOKS_KEPT of keeper's go, with theirs. stamp: the time the earlier book is named by (earlierBookStamp),
// the rewrite's clock's; keeper: the keeper id it is named by (keeperIdOf; empty: none). replace's result is returned.
StoreStatus keepEarlierBook(const QByteArray& bookFile, int bookFd, const std::function<StoreStatus()>& replace,
                            const QByteArray& stamp, const QByteArray& keeper);

// A file that is another copy of the book (a conflict copy a sync tool left beside it, merged), kept among the
// earlier books as one of them: moved into the folder under the stamp's name, or, with bytes, written there as
// those bytes (the copy rewritten under the book's key) and then removed; mode 0600, and the oldest beyond
// EARLIER_BOOKS_KEPT of keeper's pruned as after a change (keeper: as keepEarlierBook's). The earlier book's path,
// or an error, the copy then left where it is.
StoreResult<QByteArray> keepCopyAsEarlierBook(const QByteArray& bookFile, const QByteArray& copyPath,
                                              const std::optional<QByteArrayView>& bytes, const QByteArray& stamp,
                                              const QByteArray& keeper);
