#include "store/atomic_write.h"

#include "store/store_errors.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr char kAccessAcl[] = "system.posix_acl_access";

bool writeAll(int fd, const std::vector<QByteArrayView>& pieces) {
    std::vector<iovec> vectors;
    vectors.reserve(pieces.size());
    for (QByteArrayView piece : pieces)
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

QString shown(const QByteArray& nativePath) {
    return QFile::decodeName(nativePath);
}

StoreError ioError(const QString& what, const QByteArray& path, int errorNumber) {
    return storeError(
        StoreError::Kind::IoFailure,
        QCoreApplication::translate("Store", "%1 \"%2\": %3.").arg(what, shown(path), systemErrorText(errorNumber)));
}

bool noAclHere(int errorNumber) {
    return errorNumber == ENODATA || errorNumber == ENOTSUP || errorNumber == EOPNOTSUPP;
}

// Gives the copy the previous file's attributes. The mode before the list: setting the mode afterwards would
// overwrite the list's mask with the group's bits.
bool keepAttributes(int fd, const FileAttributes* previous) {
    // The replaced file's owner and group stay where the process may keep them (a copy written by root would
    // otherwise belong to root). Not allowed to give the file away: at least its group, where the writer belongs
    // to it.
    if (previous && ::fchown(fd, previous->owner, previous->group) != 0) {
        // A best effort: a copy that keeps the writer's group is still the writer's own.
        [[maybe_unused]] const bool groupKept = ::fchown(fd, static_cast<uid_t>(-1), previous->group) == 0;
    }
    if (::fchmod(fd, previous ? previous->mode & 07777 : 0600) != 0)
        return false;
    if (!previous)
        return true;
    if (!previous->accessAcl.isEmpty())
        return ::fsetxattr(fd, kAccessAcl, previous->accessAcl.constData(),
                           static_cast<std::size_t>(previous->accessAcl.size()), 0) == 0;
    // A file without a list stays without one, even where the directory's default list gave the copy one.
    return ::fremovexattr(fd, kAccessAcl) == 0 || noAclHere(errno);
}

} // namespace

FileAttributes fileAttributesOf(int fd, const struct stat& st) {
    FileAttributes attributes{st.st_uid, st.st_gid, st.st_mode, {}};
    // The list may change between asking its size and reading it: asked again then.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::fgetxattr(fd, kAccessAcl, nullptr, 0);
        if (size <= 0)
            break;
        attributes.accessAcl.resize(size);
        const ssize_t got = ::fgetxattr(fd, kAccessAcl, attributes.accessAcl.data(), static_cast<std::size_t>(size));
        if (got >= 0) {
            attributes.accessAcl.truncate(got);
            break;
        }
        attributes.accessAcl.clear();
        if (errno != ERANGE)
            break;
    }
    return attributes;
}

StoreStatus replaceFileAtomically(const ReplaceTarget& target, const std::vector<QByteArrayView>& pieces,
                                  const FileAttributes* previous) {
    QByteArray copy = target.copy;
    int fd = -1;
    if (target.freshCopyName) {
        // mkostemp: created new, mode 0600, under a name nobody else uses.
        copy += ".XXXXXX";
        fd = ::mkostemp(copy.data(), O_CLOEXEC);
        if (fd < 0)
            return storeError(StoreError::Kind::IoFailure,
                              QCoreApplication::translate("Store", "Could not create a new file beside \"%1\": %2.")
                                  .arg(shown(target.file), systemErrorText(errno)));
    } else {
        // A copy left by a killed run (or a link placed at its name) goes first; anything else there is reported.
        struct stat st {};
        if (::lstat(copy.constData(), &st) == 0 && !S_ISDIR(st.st_mode) && ::unlink(copy.constData()) != 0)
            return ioError(QCoreApplication::translate("Store", "Could not remove the old copy"), copy, errno);
        // O_EXCL and O_NOFOLLOW: nothing placed at the copy's name is followed or inherited.
        fd = ::open(copy.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST || errno == EISDIR)
                return storeError(StoreError::Kind::IoFailure,
                                  QCoreApplication::translate(
                                      "Store", "Could not create \"%1\" to replace \"%2\": something else of that "
                                               "name (a directory or a link) is in its way.")
                                      .arg(shown(copy), shown(target.file)));
            return ioError(QCoreApplication::translate("Store", "Could not create"), copy, errno);
        }
    }
    const auto fail = [&](const QString& what) -> StoreStatus {
        const int err = errno;
        ::close(fd);
        ::unlink(copy.constData());
        return ioError(what, copy, err);
    };
    if (!writeAll(fd, pieces))
        return fail(QCoreApplication::translate("Store", "Could not write"));
    if (!keepAttributes(fd, previous))
        return fail(QCoreApplication::translate("Store", "Could not set the permissions of"));
    // fsync, not fdatasync: the owner, mode and list just set must reach the disk with the data.
    if (::fsync(fd) != 0)
        return fail(QCoreApplication::translate("Store", "Could not flush"));
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(copy.constData());
        return ioError(QCoreApplication::translate("Store", "Could not close"), copy, err);
    }
    if (::rename(copy.constData(), target.file.constData()) != 0) {
        const int err = errno;
        ::unlink(copy.constData());
        return storeError(StoreError::Kind::IoFailure,
                          QCoreApplication::translate("Store", "Could not replace \"%1\" by \"%2\": %3.")
                              .arg(shown(target.file), shown(copy), systemErrorText(err)));
    }
    // The change has taken effect. The rename reaches the disk for sure only with the directory; should flushing
    // it fail, the file is replaced all the same, and saying otherwise would invite the change to be made twice.
    const int dirFd =
        target.flushesDirectory ? ::open(target.directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}
