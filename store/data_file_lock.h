#pragma once

#include "store/store_result.h"

#include <QByteArray>
#include <QLockFile>
#include <QString>

#include <memory>

// The lock every read-modify-write of the book holds, so that no two writers interleave their writes. It stays on
// its machine: a sync tool carries the book's folder to other machines, and a lock there would block them. So the
// lock is a QLockFile in the user's private lock folder (privateLockFolder), named after the book's real file (a
// link's final target) by its folder's device and file number and its name: every program directory whose
// "pbook.dat" leads to one file takes one lock, and the copies written beside that file are covered by it.
// The lock older copies of the program take, the real file's name with ".lock" beside it, is taken too, after the
// private one; one there made by another machine (its host name says so) is left as it is and does not block.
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
    QString m_dataFile;  // for messages
    QString m_lockShown; // for messages
    QByteArray m_dataFileNative;
    int m_directoryFd = -1;
    std::unique_ptr<QLockFile> m_privateLock;
    std::unique_ptr<QLockFile> m_lock; // beside the book
};

// The folder of this user's locks, made with mode 0700 when missing: "$XDG_RUNTIME_DIR/varnolet" where that variable
// names an absolute path to a folder, else "varnolet-<user number>" in the system's temporary folder. Used only when it
// is a folder (never a link) the user owns that nobody else may enter; else an error saying why.
StoreResult<QByteArray> privateLockFolder();
// The private lock of the book whose real file is dataFile, in privateLockFolder: its folder's device and file number
// and its name ("<folder>/803-1a2b3c-pbook.dat.lock").
StoreResult<QByteArray> privateLockOf(const QByteArray& dataFile);
