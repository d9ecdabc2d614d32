#include "store/data_file_rewrite.h"

#include "store/data_file_lock.h"
#include "store/file_layout.h"
#include "store/file_reader.h"
#include "store/store_errors.h"
#include "store/store_files.h"
#include "store/text_codec.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// The bytes of the file to write, as pieces of memory written one after the other: records that stood next to each
// other stay one piece. With normalize every line ends with CR LF, and records whose lines did not are rewritten
// into scratch; without it records are copied as they stand, and only a last line without its line end gets one.
void collectPieces(const RecordSpans& spans, bool normalize, StoreMemory& memory) {
    std::vector<QByteArrayView>& pieces = memory.pieces;
    pieces.clear();
    const auto append = [&](QByteArrayView piece) {
        if (piece.isEmpty())
            return;
        if (!pieces.empty() && pieces.back().data() + pieces.back().size() == piece.data())
            pieces.back() = QByteArrayView(pieces.back().data(), pieces.back().size() + piece.size());
        else
            pieces.push_back(piece);
    };
    qsizetype scratchSize = 0;
    for (const RecordSpan& span : spans)
        if (!span.canonical && normalize)
            scratchSize += span.block.size() + 2 * FIELDS_PER_RECORD;
    // Reserved up front: the pieces point into it, so it must never move.
    memory.scratch.clear();
    memory.scratch.reserve(scratchSize);
    for (const RecordSpan& span : spans) {
        if (span.canonical || !normalize) {
            append(span.block);
            if (!span.block.endsWith('\n'))
                append(span.block.endsWith('\r') ? QByteArrayView("\n") : QByteArrayView("\r\n"));
            continue;
        }
        const qsizetype start = memory.scratch.size();
        forEachStoredLine(span.block, [&](QByteArrayView line) {
            memory.scratch.append(line);
            memory.scratch.append("\r\n", 2);
        });
        append(QByteArrayView(memory.scratch.constData() + start, memory.scratch.size() - start));
    }
}

bool isExactly(const std::vector<QByteArrayView>& pieces, QByteArrayView whole) {
    if (whole.isEmpty())
        return pieces.empty();
    return pieces.size() == 1 && pieces.front().data() == whole.data() && pieces.front().size() == whole.size();
}

// Stable, by each record's stored first line compared as text (ordinal by character code).
void sortRecordSpans(RecordSpans& spans, StoreMemory& memory) {
    // Most comparisons are decided by the first sixteen characters: their ranks in two integers, compared at once.
    // Ties fall back to comparing the whole lines, so the order is exactly that of compareStoredLines.
    using SortKey = StoreMemory::SortKey;
    const Windows1252Table& table = windows1252();
    std::vector<SortKey>& keys = memory.sortKeys;
    keys.resize(spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const QByteArrayView key = spans[i].key;
        quint64 prefix[2] = {0, 0};
        for (qsizetype k = 0; k < 16; ++k)
            prefix[k / 8] =
                (prefix[k / 8] << 8) | (k < key.size() ? table.rank[static_cast<unsigned char>(key[k])] : 0u);
        keys[i] = SortKey{prefix[0], prefix[1], &spans[i]};
    }
    const auto less = [](const SortKey& a, const SortKey& b) {
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        return compareStoredLines(a.span->key, b.span->key) < 0;
    };
    // After an add or a replacement the file is in order but for its last record: it finds its place among the
    // others (after any equal names, as the full sort would put it) without sorting everything again.
    const auto unsortedFrom = std::is_sorted_until(keys.begin(), keys.end(), less);
    if (unsortedFrom == keys.end())
        return;
    if (unsortedFrom + 1 == keys.end()) {
        const SortKey last = keys.back();
        const auto place = std::upper_bound(keys.begin(), keys.end() - 1, last, less);
        std::move_backward(place, keys.end() - 1, keys.end());
        *place = last;
    } else {
        std::stable_sort(keys.begin(), keys.end(), less);
    }
    memory.sorted.clear();
    for (const SortKey& k : keys)
        memory.sorted.push_back(*k.span);
    spans.swap(memory.sorted);
}

StoreError ioError(const QString& what, const QString& path, int errorNumber) {
    return storeError(StoreError::Kind::IoFailure,
                      QStringLiteral("%1 \"%2\": %3.").arg(what, path, systemErrorText(errorNumber)));
}

// Where the data file really is, and where its copy is written: beside it, on the same file system, so that the
// rename replaces it in one step.
struct Target {
    QString file;
    QString copy;
    QString directory;
};

QString directoryOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// A data file that is a symbolic link (the book kept in a synced folder) is written through the link: the
// link's target, followed to its end, is replaced, even when it does not exist yet. Its copy is named after it.
StoreResult<Target> resolveTarget(const QString& directory, const QString& copyName) {
    QString path = appFilePath(directory, DATA_FILE_NAME);
    bool linked = false;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        char buffer[PATH_MAX];
        const ssize_t length = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
        if (hops == 40 || length <= 0 || length == static_cast<ssize_t>(sizeof buffer))
            return storeError(StoreError::Kind::IoFailure,
                              QStringLiteral("Could not follow the link \"%1\" to the login book.")
                                  .arg(appFilePath(directory, DATA_FILE_NAME)));
        const QString target = QFile::decodeName(QByteArray(buffer, static_cast<qsizetype>(length)));
        path = target.startsWith(QLatin1Char('/')) ? target : directoryOf(path) + QLatin1Char('/') + target;
        linked = true;
    }
    if (!linked)
        return Target{path, appFilePath(directory, copyName), directory};
    return Target{path, path + QStringLiteral(".new"), directoryOf(path)};
}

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

// Replaces target.file by the pieces in one step. Not QSaveFile: the copy must have a known name (the book's own
// "address.txt" and "pbook.dat.new"), be created fresh with O_EXCL and O_NOFOLLOW so that nothing placed at that name
// is followed or inherited, carry the old file's mode and owner, and the directory must be flushed after the rename,
// which QSaveFile does not do. previous is the status of the file replaced, null when there is none.
StoreStatus replaceFile(const Target& target, const std::vector<QByteArrayView>& pieces, const struct stat* previous) {
    const QByteArray copy = QFile::encodeName(target.copy);
    // A copy left by a killed run (or a link placed at its name) goes first; anything else there is reported.
    struct stat st {};
    if (::lstat(copy.constData(), &st) == 0 && !S_ISDIR(st.st_mode) && ::unlink(copy.constData()) != 0)
        return ioError(QStringLiteral("Could not remove the old copy"), target.copy, errno);
    const int fd = ::open(copy.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST || errno == EISDIR)
            return storeError(StoreError::Kind::IoFailure,
                              QStringLiteral("Could not create \"%1\" to replace \"%2\": something else of that "
                                             "name (a directory or a link) is in its way.")
                                  .arg(target.copy, target.file));
        return ioError(QStringLiteral("Could not create"), target.copy, errno);
    }
    const auto fail = [&](const QString& what) -> StoreStatus {
        const int err = errno;
        ::close(fd);
        ::unlink(copy.constData());
        return ioError(what, target.copy, err);
    };
    if (!writeAll(fd, pieces))
        return fail(QStringLiteral("Could not write"));
    // The replaced file's owner and group stay where the process may keep them (a copy written by root would
    // otherwise belong to root); new files are the owner's alone, a replaced one keeps its mode.
    // Not allowed to give the file away: at least its group, where the writer belongs to it.
    if (previous && ::fchown(fd, previous->st_uid, previous->st_gid) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), previous->st_gid);
    if (::fchmod(fd, previous ? previous->st_mode & 07777 : 0600) != 0)
        return fail(QStringLiteral("Could not set the permissions of"));
    if (::fdatasync(fd) != 0)
        return fail(QStringLiteral("Could not flush"));
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(copy.constData());
        return ioError(QStringLiteral("Could not close"), target.copy, err);
    }
    if (::rename(copy.constData(), QFile::encodeName(target.file).constData()) != 0) {
        const int err = errno;
        ::unlink(copy.constData());
        return storeError(StoreError::Kind::IoFailure, QStringLiteral("Could not replace \"%1\" by \"%2\": %3.")
                                                           .arg(target.file, target.copy, systemErrorText(err)));
    }
    // The change has taken effect. The rename reaches the disk for sure only with the directory; should flushing
    // it fail, the file is replaced all the same, and saying otherwise would invite the change to be made twice.
    const int dirFd = ::open(QFile::encodeName(target.directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

StoreError formatError(const FileLayout& layout, const QString& path) {
    if (layout.firstEmptyLine != 0)
        return storeError(
            StoreError::Kind::EmptyLine,
            QStringLiteral("Line %1 of the data file \"%2\" is empty.").arg(layout.firstEmptyLine).arg(path));
    return storeError(StoreError::Kind::DamagedFile,
                      QStringLiteral("The data file \"%1\" holds %2 lines, which is not a whole number of records of "
                                     "%3 lines.")
                          .arg(path)
                          .arg(layout.lineCount)
                          .arg(FIELDS_PER_RECORD));
}

} // namespace

RecordSpan encodedSpan(const QByteArray& encoded) {
    const QByteArrayView bytes(encoded);
    return RecordSpan{bytes, bytes.first(std::max<qsizetype>(encoded.indexOf('\r'), 0)), true};
}

StoreStatus rewriteDataFile(const QString& directory, const Rewrite& rewrite, StoreMemory& memory) {
    if (!windows1252().valid)
        return charsetMissing(appFilePath(directory, DATA_FILE_NAME));
    DataFileLock lock(directory);
    if (StoreStatus locked = lock.acquire(); !locked.ok())
        return locked;
    const StoreResult<Target> target = resolveTarget(directory, rewrite.copyName);
    if (!target.ok())
        return target.error();
    const QString& path = target.value().file;

    FileReader reader(memory.buffer);
    QByteArrayView bytes;
    bool exists = true;
    if (StoreStatus opened = reader.open(path); !opened.ok()) {
        if (opened.error().kind != StoreError::Kind::MissingFile || !rewrite.createMissing)
            return opened;
        exists = false;
    } else {
        // Root may write any file: the owner's write permission is what says the book is to be left alone.
        if ((reader.status().st_mode & S_IWUSR) == 0)
            return storeError(
                StoreError::Kind::ReadOnly,
                QStringLiteral("The data file \"%1\" is read-only: its owner may not write it.").arg(path));
        const StoreResult<QByteArrayView> read = reader.readAll();
        if (!read.ok())
            return read.error();
        bytes = read.value();
    }

    FileLayout& layout = memory.layout;
    parseLayout(bytes, layout, ParsePurpose::ForWriting);
    if (!layout.wellFormed())
        return formatError(layout, path);
    RecordSpans& spans = memory.spans;
    spans.clear();
    for (const StoredRecord& r : layout.records)
        spans.push_back(
            RecordSpan{bytes.sliced(r.begin, r.end - r.begin), bytes.sliced(r.begin, r.keyLength), r.canonical});
    if (rewrite.change) {
        if (StoreStatus changed = rewrite.change(spans); !changed.ok())
            return changed;
    }
    if (rewrite.sort)
        sortRecordSpans(spans, memory);
    collectPieces(spans, rewrite.sort, memory);
    // Nothing to change (a sort of a sorted file): the file stays as it is, unwritten.
    if (exists && isExactly(memory.pieces, bytes))
        return {};
    return replaceFile(target.value(), memory.pieces, exists ? &reader.status() : nullptr);
}
