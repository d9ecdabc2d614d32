#include "store/data_file_lock.h"

#include "store/store_errors.h"
#include "store/store_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sodium.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kWaitMs = 2000;
constexpr int kPollMs = 20;
// A lock file gets its owner's details a moment after it is created. One still without them after this long was
// left by a copy killed in that moment: QLockFile would wait for ever, so it is removed here.
constexpr qint64 kUnfinishedLockMs = 1000;
// Of the private lock's name, the part that tells the book's name (well below the system's 255 bytes a name).
constexpr qsizetype kLongestNamePart = 120;

// Whether the opened lock file is one left unfinished: older than kUnfinishedLockMs and without the process number
// QLockFile writes on its first line. Judged through the descriptor, so that what is judged is what is removed.
bool isUnfinished(int fd, const struct stat& st) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 ageMs = (qint64(now.tv_sec) - st.st_mtim.tv_sec) * 1000 + (now.tv_nsec - st.st_mtim.tv_nsec) / 1000000;
    if (!S_ISREG(st.st_mode) || ageMs <= kUnfinishedLockMs)
        return false;
    char start[32];
    const ssize_t got = ::pread(fd, start, sizeof start, 0);
    if (got < 0)
        return false;
    const QByteArrayView bytes(start, got);
    const qsizetype end = bytes.indexOf('\n');
    return bytes.first(end < 0 ? got : end).toLongLong() <= 0;
}

// Removes the lock file at path when it was left unfinished. Whoever else removes a lock (another writer here, or
// QLockFile breaking a dead owner's) takes the system lock on the file first, and its owner holds that lock from the
// moment it made it: holding it, and finding the path still naming the file judged, this writer removes that file
// and never a fresh lock another writer has just taken in its place. One this process cannot open may be another
// account's, held by its running copy: never taken for unfinished.
bool removeIfUnfinished(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat judged {};
    struct stat named {};
    const bool removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &judged) == 0 && isUnfinished(fd, judged) &&
                         ::lstat(path.constData(), &named) == 0 && named.st_dev == judged.st_dev &&
                         named.st_ino == judged.st_ino && ::unlink(path.constData()) == 0;
    ::close(fd);
    return removed;
}

// The lock, and the ".rmlock" files QLockFile takes while it breaks a stale lock: any of them left without details
// blocks every later writer. Removes those; true when one went.
bool removeUnfinishedLocks(const QString& lockPath) {
    bool removed = false;
    for (QString path = lockPath; QFileInfo::exists(path); path += QStringLiteral(".rmlock"))
        removed = removeIfUnfinished(QFile::encodeName(path)) || removed;
    return removed;
}

bool roundTrips(const QByteArray& nativePath) {
    return QFile::encodeName(QFile::decodeName(nativePath)) == nativePath;
}

// The lock file is created the owner's alone, like every file of the book. The program changes the book from its one
// user-interface thread, so setting the process's mask around the creation affects no other file.
bool tryLockPrivately(QLockFile& lock) {
    const mode_t previous = ::umask(077);
    const bool locked = lock.tryLock(0);
    ::umask(previous);
    return locked;
}

// A lock another machine made: a sync tool carried it here, and its owner can be neither asked nor found dead.
bool madeElsewhere(const QLockFile& lock) {
    qint64 pid = 0;
    QString host;
    QString app;
    return lock.getLockInfo(&pid, &host, &app) && !host.isEmpty() && host != QSysInfo::machineHostName();
}

// Waits a short while for lock; true once it is held, or, with foreignIgnored, once it is found to be another
// machine's. Else false, lock->error() saying why.
bool waitFor(QLockFile& lock, bool foreignIgnored) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (tryLockPrivately(lock))
            return true;
        if (lock.error() != QLockFile::LockFailedError)
            return false;
        if (foreignIgnored && madeElsewhere(lock))
            return true;
        if (waited.elapsed() >= kWaitMs)
            return false;
        if (removeUnfinishedLocks(lock.fileName()))
            continue;
        QThread::msleep(kPollMs);
    }
}

StoreError folderRefused(const QByteArray& folder, const QString& why) {
    return storeError(StoreError::Kind::IoFailure,
                      QCoreApplication::translate("Store", "The folder of locks \"%1\" is not used: %2")
                          .arg(QFile::decodeName(folder), why));
}

} // namespace

// The book's name is kept to the characters a file name may hold anywhere.
StoreResult<QByteArray> privateLockOf(const QByteArray& dataFile) {
    const StoreResult<QByteArray> folder = privateLockFolder();
    if (!folder.ok())
        return folder.error();
    struct stat st {};
    if (::stat(nativeDirectoryOf(dataFile).constData(), &st) != 0)
        return storeError(StoreError::Kind::IoFailure,
                          QCoreApplication::translate("Store", "Could not lock \"%1\": %2.")
                              .arg(QFile::decodeName(dataFile), systemErrorText(errno)));
    const QByteArray name = dataFile.mid(dataFile.lastIndexOf('/') + 1);
    QByteArray shownName = name.toPercentEncoding();
    // A long name would make the lock's too long for the system: its start, and a hash telling it from others.
    if (shownName.size() > kLongestNamePart) {
        unsigned char hash[16];
        crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(name.constData()),
                           quint64(name.size()), nullptr, 0);
        shownName = shownName.left(kLongestNamePart / 2) + '-' +
                    QByteArray(reinterpret_cast<const char*>(hash), sizeof hash).toHex();
    }
    return folder.value() + '/' + QByteArray::number(quint64(st.st_dev), 16) + '-' +
           QByteArray::number(quint64(st.st_ino), 16) + '-' + shownName + LOCK_FILE_SUFFIX;
}

StoreResult<QByteArray> privateLockFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // One named that is not there (left in the environment of a session that ended) is no place for locks.
    struct stat runtimeStat {};
    const bool runtimeUsable =
        runtime.startsWith('/') && ::stat(runtime.constData(), &runtimeStat) == 0 && S_ISDIR(runtimeStat.st_mode);
    const QByteArray folder =
        runtimeUsable ? runtime + "/varnolet"
                      : QFile::encodeName(QDir::tempPath()) + "/varnolet-" + QByteArray::number(::geteuid());
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return folderRefused(folder, systemErrorText(errno) + QLatin1Char('.'));
    // Judged through a descriptor opened without following a link, so that what is judged is what is used.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return folderRefused(folder, errno == ELOOP || errno == ENOTDIR
                                         ? QCoreApplication::translate("Store", "it is no folder, or a link.")
                                         : systemErrorText(errno) + QLatin1Char('.'));
    struct stat st {};
    const bool statted = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!statted)
        return folderRefused(folder, systemErrorText(errno) + QLatin1Char('.'));
    if (st.st_uid != ::geteuid())
        return folderRefused(folder, QCoreApplication::translate("Store", "it belongs to another user."));
    if ((st.st_mode & 077) != 0)
        return folderRefused(folder, QCoreApplication::translate("Store", "others than its owner may use it."));
    return folder;
}

DataFileLock::DataFileLock(const QByteArray& dataFile)
    : m_dataFile(QFile::decodeName(dataFile))
    , m_lockShown(QFile::decodeName(dataFile + LOCK_FILE_SUFFIX))
    , m_dataFileNative(dataFile) {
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
    // Released (removed by its path) while the directory's descriptor still names it; the private lock last, as it
    // was taken first.
    m_lock.reset();
    if (m_directoryFd >= 0)
        ::close(m_directoryFd);
    m_privateLock.reset();
}

StoreStatus DataFileLock::acquire() {
    const StoreResult<QByteArray> privatePath = privateLockOf(m_dataFileNative);
    if (!privatePath.ok())
        return privatePath.error();
    m_privateLock = std::make_unique<QLockFile>(QFile::decodeName(privatePath.value()));
    m_privateLock->setStaleLockTime(0);
    if (!waitFor(*m_privateLock, false)) {
        const StoreError::Kind kind = m_privateLock->error() == QLockFile::LockFailedError
                                          ? StoreError::Kind::Locked
                                          : StoreError::Kind::IoFailure;
        const QString shown = QFile::decodeName(privatePath.value());
        m_privateLock.reset();
        return storeError(kind,
                          kind == StoreError::Kind::Locked
                              ? QCoreApplication::translate(
                                    "Store", "Another running copy of the program is changing \"%1\" (lock \"%2\").")
                                    .arg(m_dataFile, shown)
                              : QCoreApplication::translate("Store", "Could not create the lock \"%1\" for \"%2\".")
                                    .arg(shown, m_dataFile));
    }
    if (waitFor(*m_lock, true))
        return {};
    m_privateLock.reset();
    switch (m_lock->error()) {
    case QLockFile::LockFailedError:
        return storeError(StoreError::Kind::Locked,
                          QCoreApplication::translate(
                              "Store", "Another running copy of the program is changing \"%1\" (lock \"%2\").")
                              .arg(m_dataFile, m_lockShown));
    case QLockFile::PermissionError:
        return storeError(
            StoreError::Kind::IoFailure,
            QCoreApplication::translate("Store", "Could not create the lock \"%1\": the directory cannot be written.")
                .arg(m_lockShown));
    default:
        return storeError(StoreError::Kind::IoFailure,
                          QCoreApplication::translate("Store", "Could not create the lock \"%1\" for \"%2\".")
                              .arg(m_lockShown, m_dataFile));
    }
}
