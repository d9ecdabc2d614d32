#include "store/data_file_lock.h"

#include "store/file_reader.h"
#include "store/store_errors.h"
#include "store/store_files.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kWaitMs = 2000;
constexpr int kPollMs = 20;
// A lock file gets its owner's details a moment after it is created. One still without them after this long was
// left by a copy killed in that moment: QLockFile would wait for ever, so it is removed here.
constexpr qint64 kUnfinishedLockMs = 1000;
// A lock file holds a process number, a program path and a machine's name and number.
constexpr qint64 kLockFileMaxBytes = 64 * 1024;

bool isUnfinished(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || info.lastModified().msecsTo(QDateTime::currentDateTime()) <= kUnfinishedLockMs)
        return false;
    // One this process cannot read may be another account's, held by its running copy: never taken for unfinished.
    if (!readBoundedFile(path, kLockFileMaxBytes).ok())
        return false;
    qint64 pid = 0;
    QString host;
    QString app;
    return !QLockFile(path).getLockInfo(&pid, &host, &app);
}

// The lock, and the ".rmlock" files QLockFile takes while it breaks a stale lock: any of them left without details
// blocks every later writer. Removes those; true when one went.
bool removeUnfinishedLocks(const QString& lockPath) {
    bool removed = false;
    for (QString path = lockPath; QFileInfo::exists(path); path += QStringLiteral(".rmlock"))
        if (isUnfinished(path))
            removed = QFile::remove(path) || removed;
    return removed;
}

bool roundTrips(const QByteArray& nativePath) {
    return QFile::encodeName(QFile::decodeName(nativePath)) == nativePath;
}
} // namespace

DataFileLock::DataFileLock(const QByteArray& dataFile)
    : m_dataFile(QFile::decodeName(dataFile))
    , m_lockShown(QFile::decodeName(dataFile + LOCK_FILE_SUFFIX)) {
    const QByteArray lockFile = dataFile + LOCK_FILE_SUFFIX;
    QString lockPath = m_lockShown;
    // QLockFile takes its path as text. A path that is not valid in the system's encoding (a folder named in
    // another one) would come back as other bytes: the lock is then reached through a descriptor of its directory.
    if (!roundTrips(lockFile)) {
        m_directoryFd = ::open(nativeDirectoryOf(dataFile).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (m_directoryFd >= 0) {
            const QByteArray name = lockFile.mid(lockFile.lastIndexOf('/') + 1);
            // Every writer makes the same name of the same bytes.
            lockPath = QStringLiteral("/proc/self/fd/%1/").arg(m_directoryFd) +
                       (roundTrips(name) ? QFile::decodeName(name) : QString::fromLatin1(name.toPercentEncoding()));
        }
    }
    m_lock = std::make_unique<QLockFile>(lockPath);
    // Not by age: a writer of a large book on a slow disk may hold the lock for long, and breaking it would let a
    // second writer delete the copy the first is still writing. A dead owner on this machine is still found.
    m_lock->setStaleLockTime(0);
}

DataFileLock::~DataFileLock() {
    // Released (removed by its path) while the directory's descriptor still names it.
    m_lock.reset();
    if (m_directoryFd >= 0)
        ::close(m_directoryFd);
}

// The lock file is created the owner's alone, like every file of the book. The program changes the book from its one
// user-interface thread, so setting the process's mask around the creation affects no other file.
bool DataFileLock::tryLockPrivately() {
    const mode_t previous = ::umask(077);
    const bool locked = m_lock->tryLock(0);
    ::umask(previous);
    return locked;
}

StoreStatus DataFileLock::acquire() {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (tryLockPrivately())
            return {};
        if (m_lock->error() != QLockFile::LockFailedError || waited.elapsed() >= kWaitMs)
            break;
        if (removeUnfinishedLocks(m_lock->fileName()))
            continue;
        QThread::msleep(kPollMs);
    }
    switch (m_lock->error()) {
    case QLockFile::LockFailedError:
        return storeError(StoreError::Kind::Locked,
                          QStringLiteral("Another running copy of the program is changing \"%1\" (lock \"%2\").")
                              .arg(m_dataFile, m_lockShown));
    case QLockFile::PermissionError:
        return storeError(
            StoreError::Kind::IoFailure,
            QStringLiteral("Could not create the lock \"%1\": the directory cannot be written.").arg(m_lockShown));
    default:
        return storeError(StoreError::Kind::IoFailure,
                          QStringLiteral("Could not create the lock \"%1\" for \"%2\".").arg(m_lockShown, m_dataFile));
    }
}
