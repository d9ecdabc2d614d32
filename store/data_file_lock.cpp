#include "store/data_file_lock.h"

#include "store/store_errors.h"
#include "store/store_files.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <sys/stat.h>

namespace {
constexpr int kWaitMs = 2000;
constexpr int kPollMs = 20;
// A lock file gets its owner's details a moment after it is created. One still without them after this long was
// left by a copy killed in that moment: QLockFile would wait for its age limit, so it is removed here.
constexpr qint64 kUnfinishedLockMs = 1000;

bool isUnfinished(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || info.lastModified().msecsTo(QDateTime::currentDateTime()) <= kUnfinishedLockMs)
        return false;
    qint64 pid = 0;
    QString host;
    QString app;
    return !QLockFile(path).getLockInfo(&pid, &host, &app);
}

// The lock, and the ".rmlock" files QLockFile takes while it breaks a stale lock: any of them left without details
// blocks every later writer until its age limit. Removes those; true when one went.
bool removeUnfinishedLocks(const QString& lockPath) {
    bool removed = false;
    for (QString path = lockPath; QFileInfo::exists(path); path += QStringLiteral(".rmlock"))
        if (isUnfinished(path))
            removed = QFile::remove(path) || removed;
    return removed;
}
} // namespace

DataFileLock::DataFileLock(const QString& directory)
    : m_dataFile(appFilePath(directory, DATA_FILE_NAME))
    , m_lock(appFilePath(directory, LOCK_FILE_NAME)) {}

// The lock file is created the owner's alone, like every file of the book. The program changes the book from its one
// user-interface thread, so setting the process's mask around the creation affects no other file.
bool DataFileLock::tryLockPrivately() {
    const mode_t previous = ::umask(077);
    const bool locked = m_lock.tryLock(0);
    ::umask(previous);
    return locked;
}

StoreStatus DataFileLock::acquire() {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (tryLockPrivately())
            return {};
        if (m_lock.error() != QLockFile::LockFailedError || waited.elapsed() >= kWaitMs)
            break;
        if (removeUnfinishedLocks(m_lock.fileName()))
            continue;
        QThread::msleep(kPollMs);
    }
    const QString lockPath = m_lock.fileName();
    switch (m_lock.error()) {
    case QLockFile::LockFailedError:
        return storeError(StoreError::Kind::Locked,
                          QStringLiteral("Another running copy of the program is changing \"%1\" (lock \"%2\").")
                              .arg(m_dataFile, lockPath));
    case QLockFile::PermissionError:
        return storeError(
            StoreError::Kind::IoFailure,
            QStringLiteral("Could not create the lock \"%1\": the directory cannot be written.").arg(lockPath));
    default:
        return storeError(StoreError::Kind::IoFailure,
                          QStringLiteral("Could not create the lock \"%1\" for \"%2\".").arg(lockPath, m_dataFile));
    }
}
