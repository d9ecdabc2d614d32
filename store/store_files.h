#pragma once

#include <QString>

// The names of the files the store keeps in the program's directory. Each begins with "/" and is appended to the
// directory as it stands (appFilePath).
inline const QString DATA_FILE_NAME = QStringLiteral("/pbook.dat");
// The complete copy a replacement or removal writes before it takes the data file's place.
inline const QString REWRITE_COPY_NAME = QStringLiteral("/address.txt");
// The complete copy an add, append or sort writes before it takes the data file's place.
inline const QString SORT_COPY_NAME = QStringLiteral("/pbook.dat.new");
// Held by every change of the data file, so that two running copies never interleave their writes.
inline const QString LOCK_FILE_NAME = QStringLiteral("/pbook.dat.lock");

// The directory followed by name. A name that begins with "/" ("/pbook.dat", "/address.txt") is appended as it
// stands; any other name is joined with a separate "/".
inline QString appFilePath(const QString& directory, const QString& name) {
    if (name.startsWith(QLatin1Char('/')))
        return directory + name;
    return directory + QLatin1Char('/') + name;
}
