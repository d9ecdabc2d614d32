#pragma once

#include "store/store_result.h"

#include <QString>

class BookKey;

// What the earlier-books window needs of a protected earlier book that the store's listing leaves unknown: whether a
// kept file is protected, and its record count once a key opens it. Reads the file, opens it in memory and wipes
// what it decrypted; writes nothing.

// The file at path begins as a protected book does.
bool isProtectedFile(const QString& path);

// The records of the protected book at path, opened with key: BookLocked when the key is not this book's (or none is
// held), DamagedBook when it does not open or is not a book of eleven lines per record.
StoreResult<qint64> protectedRecordCount(const QString& path, const BookKey* key);

// The same with the key derived from the password the book was saved with, which is then held in key:
// WrongPassword when it is not that password.
StoreResult<qint64> unlockProtectedRecordCount(const QString& path, QString password, BookKey& key);
