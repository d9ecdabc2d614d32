#include "store/keeper_id.h"

#include "store/atomic_write.h"
#include "store/file_reader.h"
#include "store/store_files.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

namespace {
// The id and a line end; anything longer is no id file.
constexpr qint64 kIdFileMaxBytes = 64;

QByteArray freshId() {
    QByteArray id(KEEPER_ID_LENGTH, 'a');
    for (char& c : id)
        c = char('a' + randombytes_uniform(26));
    return id;
}

QByteArray readId(const QString& path) {
    const StoreResult<QByteArray> bytes = readBoundedFile(path, kIdFileMaxBytes);
    if (!bytes.ok())
        return {};
    const QByteArray id = bytes.value().trimmed();
    return isKeeperId(id) ? id : QByteArray();
}
} // namespace

bool isKeeperId(QByteArrayView id) {
    return id.size() == KEEPER_ID_LENGTH &&
           std::all_of(id.begin(), id.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

QByteArray keeperIdOf(const QString& directory) {
    return readId(appFilePath(directory, KEEPER_ID_NAME));
}

QByteArray makeKeeperId(const QString& directory) {
    const QString path = appFilePath(directory, KEEPER_ID_NAME);
    if (QByteArray id = readId(path); !id.isEmpty())
        return id;
    if (sodium_init() < 0)
        return {};
    const QByteArray native = QFile::encodeName(path);
    const QByteArray id = freshId();
    const QByteArray line = id + '\n';
    // Made new where there is none, so that two copies starting at once settle on the one written first.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const bool written = ::write(fd, line.constData(), size_t(line.size())) == line.size() && ::fsync(fd) == 0;
        ::close(fd);
        if (written)
            return id;
    } else if (errno == EEXIST) {
        if (QByteArray other = readId(path); !other.isEmpty())
            return other;
    }
    // A file there that holds no id (cut short by a kill, or damaged) is replaced by one that does.
    const StoreStatus replaced =
        replaceFileAtomically(ReplaceTarget{native, native + LINKED_COPY_SUFFIX, nativeDirectoryOf(native), true},
                              {QByteArrayView(line)}, nullptr);
    return replaced.ok() ? id : readId(path);
}
