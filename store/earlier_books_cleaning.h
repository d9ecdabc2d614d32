#pragma once

#include "store/store_result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

// What must not stay in the folder of earlier books, in one place: once the book is protected, no plain earlier book;
// once its master password changed, no earlier book the old one opens (each is written anew under the new one by the
// change, resealEarlierBooks, or removed); and no copy a killed run left there. A change cut off by a kill is finished
// by the next change of the book, or as the program starts; finishing needs no key and no password.

// Looks at the folder of earlier books without following it: a symbolic link, something that is no folder, a folder
// another user owns or others than its owner may write in, and a folder holding a symbolic link are refused, the
// error saying why in one sentence; the caller then leaves the folder alone. False when there is no folder (yet).
StoreResult<bool> checkEarlierBooksFolder(const QByteArray& folder);

// The error of using the folder of earlier books that checkEarlierBooksFolder refused for why.
StoreError earlierBooksFolderRefused(const QByteArray& folder, const StoreError& why);

// Before a master-password change replaces the book whose real file is bookFile, under its lock: records (in the
// journal of the data directory whose keeper id is keeper, "<real file>.<keeper>.clean"; without an id
// "<real file>.clean") that once the book is sealed under newKey, every earlier book sealed under one of oldKeys must
// go. Keys are named by BookKey::headerStart(), which holds no secret. Written in one step.
StoreStatus journalKeyChange(const QByteArray& bookFile, const QByteArray& keeper, const QByteArray& newKey,
                             const std::vector<QByteArray>& oldKeys);

// The one step that removes what must not stay, under the book's lock; bookStart: the book's first bytes as it is now
// (PROTECTED_DETECT_BYTES of them; empty when there is none). It applies to every earlier book in the folder,
// whichever machine kept it. With the book protected (its header checks out), its plain earlier books go; with a
// journal whose change has replaced the book (this machine's, keeper's or one named without an id, or another
// machine's that a sync tool carried here), the earlier books still sealed under an old key go (the old key is gone,
// so they cannot be written anew); copies left by killed runs go, and so do the book's
// own copies (bookCopies, from bookCopiesOf: that of "Remove Master Password..." is plain, one left while the book was
// plain holds its former text, and one a sync tool carried over is another machine's); the side notes of earlier
// books gone go with them, and so does a note's copy a kill left (removeStraySideNotes); the folder is flushed, then
// this machine's journals removed (another machine's is that machine's to remove). A folder that
// checkEarlierBooksFolder refuses is left alone, and the journal kept for when it is whole.
void cleanEarlierBooks(const QByteArray& bookFile, QByteArrayView bookStart, const std::vector<QByteArray>& bookCopies,
                       const QByteArray& keeper);

// As the program starts: takes the lock of the book in directory and finishes what a killed change left
// (cleanEarlierBooks). Nothing happens when the lock cannot be had: the next change finishes it then.
void finishEarlierBooksCleaning(const QString& directory);

// Flushes a directory's entries to the disk (removals among them), as far as the system lets it: a best effort.
void flushDirectory(const QByteArray& directory);
