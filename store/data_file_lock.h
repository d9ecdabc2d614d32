#pragma once

#include "store/store_result.h"

#include <QByteArray>
#include <QLockFile>
#include <QString>

#include <memory>

// The lock every read-modify-write of the book holds, so that no two writers interleave their writes: a QLockFile
// named after the book's real file with ".lock", beside it. Every program directory whose "pbook.dat" leads to
// one file therefore takes one lock, and the copies written beside that file are covered by it.
// A lock is taken over only when it is known to be left behind: its owner, on this machine, has died, or it is a
// readable lock file still without its owner's details a while after it was made. A lock this process cannot read
// (another account's) is never removed.
class DataFileLock {
public:
    // dataFile: the book's real file (a link's final target), as the bytes the system names it by.
    explicit DataFileLock(const QByteArray& dataFile);
    ~DataFileLock();
    DataFileLock(const DataFileLock&) = delete;
    DataFileLock& operator=(const DataFileLock&) = delete;

    // Waits a short while for the lock; Locked when another writer keeps it, IoFailure when it cannot be created.
    StoreStatus acquire();

private:
    bool tryLockPrivately();

    QString m_dataFile;  // for messages
    QString m_lockShown; // for messages
    int m_directoryFd = -1;
    std::unique_ptr<QLockFile> m_lock;
};
