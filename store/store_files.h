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

// The folder beside the book's real file (a link's final target) that keeps the book as it was before each of its
// last EARLIER_BOOKS_KEPT changes, each file named after the book and the time of the change.
inline const QByteArray EARLIER_BOOKS_FOLDER = QByteArrayLiteral("backups");
inline constexpr int EARLIER_BOOKS_KEPT = 10;

// The side note of a book (store/change_note.h): the book's real file, or an earlier book, followed by this, beside
// it ("pbook.dat.note", "backups/pbook-20261216T021530.123Z.dat.note").
inline const QByteArray CHANGE_NOTE_SUFFIX = QByteArrayLiteral(".note");
