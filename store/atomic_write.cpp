#include "store/atomic_write.h"

#include "store/record_file.h"
#include "store/store_errors.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

QString systemErrorText(int errorNumber) {
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

namespace {
StoreError ioError(const QString& what, const QString& path, int errorNumber) {
    return storeError(StoreError::Kind::IoFailure,
                      QStringLiteral("%1 \"%2\": %3.").arg(what, path, systemErrorText(errorNumber)));
}

bool writeAll(int fd, const std::vector<QByteArrayView>& pieces) {
    std::vector<iovec> vectors;
    vectors.reserve(pieces.size());
    for (QByteArrayView piece : pieces)
        if (!piece.isEmpty())
            vectors.push_back(iovec{const_cast<char*>(piece.data()), static_cast<std::size_t>(piece.size())});
    std::size_t next = 0;
    while (next < vectors.size()) {
        const int batch = static_cast<int>(std::min<std::size_t>(vectors.size() - next, IOV_MAX));
        ssize_t written = ::writev(fd, vectors.data() + next, batch);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        // A short write: skip what went out and go on from the middle of a piece.
        while (next < vectors.size() && static_cast<std::size_t>(written) >= vectors[next].iov_len) {
            written -= static_cast<ssize_t>(vectors[next].iov_len);
            ++next;
        }
        if (written > 0) {
            vectors[next].iov_base = static_cast<char*>(vectors[next].iov_base) + written;
            vectors[next].iov_len -= static_cast<std::size_t>(written);
        }
    }
    return true;
}

// The copy must be a fresh regular file created by us: a leftover file (or a link placed there) is removed first, so
// its mode or its link target never carries over. Anything else of that name is left alone and reported.
int createFresh(const QByteArray& path, int& errorNumber) {
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0 && !S_ISDIR(st.st_mode) && ::unlink(path.constData()) != 0) {
        errorNumber = errno;
        return -1;
    }
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        errorNumber = errno;
    return fd;
}
} // namespace

StoreStatus replaceFileAtomically(const QString& directory, const QString& tempName, const QString& targetName,
                                  const std::vector<QByteArrayView>& pieces) {
    const QString tempPath = appFilePath(directory, tempName);
    const QString targetPath = appFilePath(directory, targetName);
    const QByteArray temp = QFile::encodeName(tempPath);
    const QByteArray target = QFile::encodeName(targetPath);

    int errorNumber = 0;
    const int fd = createFresh(temp, errorNumber);
    if (fd < 0) {
        if (errorNumber == EEXIST || errorNumber == EISDIR)
            return storeError(StoreError::Kind::IoFailure,
                              QStringLiteral("Could not create \"%1\": something that is not a file (a directory) "
                                             "is in its way; \"%2\" was left unchanged.")
                                  .arg(tempPath, targetPath));
        return ioError(QStringLiteral("Could not create"), tempPath, errorNumber);
    }

    auto fail = [&](const QString& what, int err) -> StoreStatus {
        ::close(fd);
        ::unlink(temp.constData());
        return ioError(what, tempPath, err);
    };

    if (!writeAll(fd, pieces))
        return fail(QStringLiteral("Could not write"), errno);
    // New files are the owner's alone; a replaced file keeps the mode it had.
    struct stat targetStat {};
    const mode_t mode = ::stat(target.constData(), &targetStat) == 0 ? (targetStat.st_mode & 07777) : 0600;
    if (::fchmod(fd, mode) != 0)
        return fail(QStringLiteral("Could not set the permissions of"), errno);
    if (::fdatasync(fd) != 0)
        return fail(QStringLiteral("Could not flush"), errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        return ioError(QStringLiteral("Could not close"), tempPath, err);
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        return storeError(
            StoreError::Kind::IoFailure,
            QStringLiteral("Could not replace \"%1\" by \"%2\": %3.").arg(targetPath, tempPath, systemErrorText(err)));
    }
    // The rename itself reaches the disk only with the directory.
    const int dirFd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return ioError(QStringLiteral("Could not open the directory"), directory, errno);
    const int synced = ::fsync(dirFd);
    const int syncError = errno;
    ::close(dirFd);
    if (synced != 0 && syncError != EINVAL)
        return ioError(QStringLiteral("\"%1\" was replaced, but could not flush the directory").arg(targetPath),
                       directory, syncError);
    return {};
}
