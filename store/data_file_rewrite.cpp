#include "store/data_file_rewrite.h"

#include "store/atomic_write.h"
#include "store/book_generations.h"
#include "store/data_file_lock.h"
#include "store/file_layout.h"
#include "store/file_reader.h"
#include "store/store_errors.h"
#include "store/store_files.h"
#include "store/text_codec.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <optional>
#include <sys/stat.h>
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

// Where the data file really is, and where its copy is written: beside it, on the same file system, so that the
// rename replaces it in one step. A data file that is a symbolic link (the book kept in a synced folder) is written
// through the link: the link's target, followed to its end, is replaced, even when it does not exist yet, and its
// copy is named after it. The paths stay the bytes the links hold: a folder named in another encoding than the
// system's is still the same folder.
StoreResult<ReplaceTarget> resolveTarget(const QString& directory, const QString& copyName) {
    const QByteArray book = QFile::encodeName(appFilePath(directory, DATA_FILE_NAME));
    QByteArray path = book;
    bool linked = false;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        char buffer[PATH_MAX];
        const ssize_t length = ::readlink(path.constData(), buffer, sizeof buffer);
        if (hops == 40 || length <= 0 || length == static_cast<ssize_t>(sizeof buffer))
            return storeError(StoreError::Kind::IoFailure,
                              QStringLiteral("Could not follow the link \"%1\" to the login book.")
                                  .arg(appFilePath(directory, DATA_FILE_NAME)));
        const QByteArray target(buffer, static_cast<qsizetype>(length));
        path = target.startsWith('/') ? target : nativeDirectoryOf(path) + '/' + target;
        linked = true;
    }
    if (!linked)
        return ReplaceTarget{book, QFile::encodeName(appFilePath(directory, copyName)), QFile::encodeName(directory)};
    return ReplaceTarget{path, path + LINKED_COPY_SUFFIX, nativeDirectoryOf(path)};
}

// Takes the lock of the book's real file. A link changed between finding that file and taking its lock would leave
// the lock of another file held: the file is found again under the lock until the two agree.
StoreResult<ReplaceTarget> lockTarget(const QString& directory, const QString& copyName,
                                      std::optional<DataFileLock>& lock) {
    StoreResult<ReplaceTarget> target = resolveTarget(directory, copyName);
    for (int attempt = 0; target.ok(); ++attempt) {
        lock.emplace(target.value().file);
        if (StoreStatus locked = lock->acquire(); !locked.ok())
            return locked.error();
        StoreResult<ReplaceTarget> again = resolveTarget(directory, copyName);
        if (!again.ok() || again.value().file == target.value().file)
            return again;
        if (attempt == 3)
            return storeError(StoreError::Kind::IoFailure,
                              QStringLiteral("The link \"%1\" to the login book keeps changing.")
                                  .arg(appFilePath(directory, DATA_FILE_NAME)));
        lock.reset();
        target = again;
    }
    return target;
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
    std::optional<DataFileLock> lock;
    const StoreResult<ReplaceTarget> target = lockTarget(directory, rewrite.copyName, lock);
    if (!target.ok())
        return target.error();
    const QString path = QFile::decodeName(target.value().file);

    FileReader reader(memory.buffer);
    QByteArrayView bytes;
    bool exists = true;
    FileAttributes previous;
    if (StoreStatus opened = reader.open(target.value().file); !opened.ok()) {
        if (opened.error().kind != StoreError::Kind::MissingFile || !rewrite.createMissing)
            return opened;
        exists = false;
    } else {
        // Root may write any file: the owner's write permission is what says the book is to be left alone.
        if ((reader.status().st_mode & S_IWUSR) == 0)
            return storeError(
                StoreError::Kind::ReadOnly,
                QStringLiteral("The data file \"%1\" is read-only: its owner may not write it.").arg(path));
        previous = fileAttributesOf(reader.descriptor(), reader.status());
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
    return keepEarlierBook(target.value().file, exists ? reader.descriptor() : -1, [&] {
        return replaceFileAtomically(target.value(), memory.pieces, exists ? &previous : nullptr);
    });
}

StoreResult<QByteArray> realDataFile(const QString& directory) {
    const StoreResult<ReplaceTarget> target = resolveTarget(directory, SORT_COPY_NAME);
    if (!target.ok())
        return target.error();
    return target.value().file;
}
