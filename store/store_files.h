#pragma once

#include <QByteArray>
#include <QString>

// The names of the files the store keeps in the program's directory. Each begins with "/" and is appended to the
// directory as it stands (appFilePath).
inline const QString DATA_FILE_NAME = QStringLiteral("/pbook.dat");
// The complete copy a replacement or removal writes before it takes the data file's place.
inline const QString REWRITE_COPY_NAME = QStringLiteral("/address.txt");
// The complete copy an add, append or sort writes before it takes the data file's place.
inline const QString SORT_COPY_NAME = QStringLiteral("/pbook.dat.new");
// Where "pbook.dat" is a link, the copy of either kind is its final target's name followed by this, beside it.
inline const QByteArray LINKED_COPY_SUFFIX = QByteArrayLiteral(".new");
// The data directory's own id, which names the earlier books it keeps (store/keeper_id.h).
inline const QString KEEPER_ID_NAME = QStringLiteral("/keeper.id");
// The lock every change holds: the book's real file (a link's final target) followed by this, beside it; for a
// "pbook.dat" that is no link, "pbook.dat.lock" in the program's directory.
inline const QByteArray LOCK_FILE_SUFFIX = QByteArrayLiteral(".lock");

// The directory followed by name. A name that begins with "/" ("/pbook.dat", "/address.txt") is appended as it
// stands; any other name is joined with a separate "/".
inline QString appFilePath(const QString& directory, const QString& name) {
    if (name.startsWith(QLatin1Char('/')))
        return directory + name;
    return directory + QLatin1Char('/') + name;
}

// The directory part of a path as the system names it (bytes, which need not be valid text): "." for a bare name.
inline QByteArray nativeDirectoryOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

// The folder of earlier books beside the book's real file (a link's final target): the book as it was before each of
// its last EARLIER_BOOKS_KEPT changes, each earlier book named after the book and the time of the change. Its name
// on disk stays "backups", so the earlier books kept before stay found.
inline const QByteArray EARLIER_BOOKS_FOLDER = QByteArrayLiteral("backups");
inline constexpr int EARLIER_BOOKS_KEPT = 10;

// The side note of a book (store/change_note.h): the book's real file, or an earlier book, followed by this, beside
// it ("pbook.dat.note", "backups/pbook-20261216T021530.123Z.dat.note").
inline const QByteArray CHANGE_NOTE_SUFFIX = QByteArrayLiteral(".note");
// A copy written in the folder of earlier books before it takes an earlier book's place (an earlier book written anew
// under a new master password, or kept where there are no hard links): the earlier book's name followed by this and
// six characters made fresh for the write. One a killed run left behind is removed by the next change.
inline const QByteArray EARLIER_BOOK_COPY_SUFFIX = QByteArrayLiteral(".new");
// What the folder of earlier books must lose once a master-password change has replaced the book: the book's real
// file followed by this, beside it (like the lock), written before the book is replaced and removed once that is done,
// so that a change cut off by a kill is finished by the next start or change.
inline const QByteArray CLEANING_JOURNAL_SUFFIX = QByteArrayLiteral(".clean");
