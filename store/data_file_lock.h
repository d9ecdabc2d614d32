#pragma once

#include "store/store_result.h"

#include <QLockFile>
#include <QString>

// The lock every read-modify-write of "pbook.dat" holds, so that two running copies never interleave their writes:
// a QLockFile "pbook.dat.lock" beside the data file. A lock whose owner has died is taken over.
class DataFileLock {
public:
    explicit DataFileLock(const QString& directory);

    // Waits a short while for the lock; Locked when another copy keeps it, IoFailure when it cannot be created.
    StoreStatus acquire();

private:
    bool tryLockPrivately();

    QString m_dataFile;
    QLockFile m_lock;
};
