#include "store/data_file_rewrite.h"

#include "store/atomic_write.h"
#include "store/book_key.h"
#include "store/data_file_lock.h"
#include "store/earlier_book_keeping.h"
#include "store/earlier_books_cleaning.h"
#include "store/file_layout.h"
#include "store/file_reader.h"
#include "store/keeper_id.h"
#include "store/outside_text.h"
#include "store/protected_book.h"
#include "store/record_identity.h"
#include "store/store_errors.h"
#include "store/store_files.h"
#include "store/text_codec.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <iterator>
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
            scratchSize += span.block.size() + 2 * LINES_WITH_IDENTITY;
    // Reserved up front: the pieces point into it, so it must never move.
    memory.scratch.clear();
    memory.scratch.reserve(scratchSize);
    for (const RecordSpan& span : spans) {
        if (span.canonical || !normalize) {
            append(span.block);
            // A record whose lines all end with CR LF ends with LF: its bytes need not be touched to know it.
            if (!span.canonical && !span.block.endsWith('\n'))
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

// Stable, by each record's stored first line compared as text (ordinal by character code). ordered: bytes of the
// book whose records the parse found in order (orderedRecords); records that stood next to each other in them are
// known to be in order and are not compared again.
void sortRecordSpans(RecordSpans& spans, StoreMemory& memory, BookEncoding text, QByteArrayView ordered) {
    // Every write sorts, so a book is mostly in order already, but for the records a change put at its end (an add,
    // a replacement; a removal leaves it in order). The last few then find their places by binary search and one
    // merge, stable like the full sort: a record goes after the ones it equals that stood before it. Finding them
    // compares only the records the change moved, and needs no sort keys.
    const auto lessSpan = [text](const RecordSpan& a, const RecordSpan& b) {
        return compareStoredLines(a.key, b.key, text) < 0;
    };
    const auto orderedBegin = reinterpret_cast<quintptr>(ordered.data());
    const auto orderedEnd = orderedBegin + static_cast<quintptr>(ordered.size());
    const auto knownInOrder = [&](const RecordSpan& a, const RecordSpan& b) {
        const auto aBegin = reinterpret_cast<quintptr>(a.block.data());
        const auto bBegin = reinterpret_cast<quintptr>(b.block.data());
        return aBegin + static_cast<quintptr>(a.block.size()) == bBegin && aBegin >= orderedBegin &&
               bBegin + static_cast<quintptr>(b.block.size()) <= orderedEnd;
    };
    const auto outOfOrder =
        std::adjacent_find(spans.begin(), spans.end(), [&](const RecordSpan& a, const RecordSpan& b) {
            return !knownInOrder(a, b) && lessSpan(b, a);
        });
    const auto unsortedFrom = outOfOrder == spans.end() ? spans.end() : outOfOrder + 1;
    if (unsortedFrom == spans.end())
        return;
    const auto unsorted = std::distance(unsortedFrom, spans.end());
    // A merge would compare its way to each place one record at a time: a few find theirs by binary search.
    if (unsorted <= 8) {
        for (auto record = unsortedFrom; record != spans.end(); ++record)
            std::rotate(std::upper_bound(spans.begin(), record, *record, lessSpan), record, record + 1);
        return;
    }
    if (unsorted <= static_cast<std::ptrdiff_t>(spans.size() / 16)) {
        std::stable_sort(unsortedFrom, spans.end(), lessSpan);
        std::inplace_merge(spans.begin(), unsortedFrom, spans.end(), lessSpan);
        return;
    }
    // A book out of order (edited by hand, or brought from elsewhere) is sorted whole. Most comparisons are decided
    // by the first sixteen bytes: their ranks in two integers, compared at once. Ties fall back to comparing the
    // whole lines, so the order is exactly that of compareStoredLines.
    using SortKey = StoreMemory::SortKey;
    const std::array<quint8, 256>& rank = sortRanks(text);
    std::vector<SortKey>& keys = memory.sortKeys;
    keys.resize(spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const QByteArrayView key = spans[i].key;
        quint64 prefix[2] = {0, 0};
        for (qsizetype k = 0; k < 16; ++k)
            prefix[k / 8] = (prefix[k / 8] << 8) | (k < key.size() ? rank[static_cast<unsigned char>(key[k])] : 0u);
        keys[i] = SortKey{prefix[0], prefix[1], &spans[i]};
    }
    const auto less = [text](const SortKey& a, const SortKey& b) {
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        return compareStoredLines(a.span->key, b.span->key, text) < 0;
    };
    std::stable_sort(keys.begin(), keys.end(), less);
    memory.sorted.clear();
    for (const SortKey& k : keys)
        memory.sorted.push_back(*k.span);
    spans.swap(memory.sorted);
}

// Gathers the pieces of a protected book's text behind its header in buffer, where most of them stand already: a
// change moves only the records after the ones it adds or takes out, so most of the book is not copied before it is
// sealed. Pieces of buffer move first, those going to the front from the front, then those going to the back from
// the back, so that none overwrites one still to move; pieces from elsewhere are copied in last. Possible when
// buffer's pieces keep their order and buffer has room for the sealed book; false, nothing moved, otherwise.
bool gatherInPlace(const std::vector<QByteArrayView>& pieces, QByteArray& buffer, qsizetype& textSize) {
    const auto begin = reinterpret_cast<quintptr>(buffer.constData());
    const auto end = begin + static_cast<quintptr>(buffer.size());
    const auto address = [](QByteArrayView piece) { return reinterpret_cast<quintptr>(piece.data()); };
    const auto inBuffer = [&](QByteArrayView piece) { return address(piece) >= begin && address(piece) < end; };
    qsizetype total = 0;
    quintptr previousEnd = begin;
    for (QByteArrayView piece : pieces) {
        if (inBuffer(piece)) {
            if (address(piece) < previousEnd)
                return false;
            previousEnd = address(piece) + static_cast<quintptr>(piece.size());
        }
        total += piece.size();
    }
    if (PROTECTED_HEADER_BYTES + total + PROTECTED_TAG_BYTES > buffer.size())
        return false;
    char* const text = buffer.data() + PROTECTED_HEADER_BYTES;
    const auto place = [&](std::size_t i, qsizetype at) {
        std::memmove(text + at, pieces[i].data(), pieces[i].size());
    };
    std::vector<qsizetype> at(pieces.size() + 1, 0);
    for (std::size_t i = 0; i < pieces.size(); ++i)
        at[i + 1] = at[i] + pieces[i].size();
    const auto target = [&](std::size_t i) { return reinterpret_cast<quintptr>(text + at[i]); };
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (inBuffer(pieces[i]) && target(i) <= address(pieces[i]))
            place(i, at[i]);
    for (std::size_t i = pieces.size(); i-- > 0;)
        if (inBuffer(pieces[i]) && target(i) > address(pieces[i]))
            place(i, at[i]);
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (!inBuffer(pieces[i]) && !pieces[i].isEmpty())
            place(i, at[i]);
    textSize = total;
    return true;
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
            return storeError(
                StoreError::Kind::IoFailure,
                QCoreApplication::translate("Store", "Could not follow the link \"%1\" to the login book.")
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
                              QCoreApplication::translate("Store", "The link \"%1\" to the login book keeps changing.")
                                  .arg(appFilePath(directory, DATA_FILE_NAME)));
        lock.reset();
        target = again;
    }
    return target;
}

StoreError formatError(const FileLayout& layout, const QString& path) {
    if (layout.firstEmptyLine != 0)
        return storeError(StoreError::Kind::EmptyLine,
                          QCoreApplication::translate("Store", "Line %1 of the data file \"%2\" is empty.")
                              .arg(layout.firstEmptyLine)
                              .arg(path));
    return storeError(StoreError::Kind::DamagedFile,
                      QCoreApplication::translate(
                          "Store", "The data file \"%1\" holds %2 lines, which is not a whole number of records of "
                                   "%3 lines.")
                          .arg(path)
                          .arg(layout.lineCount)
                          .arg(FIELDS_PER_RECORD));
}

// Every record of the book as the book being written stores them, in transcoded; the spans then point there: in the
// other kind's character set, and in a protected book with the line of its identity (a record of a plain or an older
// protected book gets a new one at now). Going plain, the records a plain book cannot hold stop it, named by their
// numbers and websites (the first 20 of them): first those with extras, else those with a character Windows-1252
// lacks.
StoreStatus transcodeRecords(RecordSpans& spans, BookEncoding from, bool fromIdentities, BookEncoding to, qint64 now,
                             StoreMemory& memory, const QString& path) {
    constexpr int mostNamed = 20;
    const bool toIdentities = to == BookEncoding::Utf8;
    QByteArray& out = memory.transcoded;
    out.resize(0);
    // Room for the most the records can take (three UTF-8 bytes for a Windows-1252 one, a CR for a bare LF, the
    // identity's line), set aside first: out never moves, so no copy of the text is left behind unwiped.
    qsizetype most = 0;
    for (const RecordSpan& span : spans)
        most += 3 * span.block.size() + 2 * LINES_WITH_IDENTITY + (toIdentities ? 512 : 0);
    out.reserve(most);
    std::vector<qsizetype> ends;
    ends.reserve(spans.size());
    struct Refusals {
        QString first;
        QStringList named;
        qsizetype count = 0;
    } withExtras, withCharacters;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        Record record = decodeRecord(spans[i].block, from, fromIdentities);
        if (toIdentities && record.identity.isEmpty())
            record.identity = newIdentity(now);
        const StoreStatus storable = checkStorable(record, path, to);
        if (storable.ok() && withExtras.count + withCharacters.count == 0)
            appendEncodedRecord(record, to, out);
        if (!storable.ok()) {
            Refusals& refusals = record.extras.isEmpty() ? withCharacters : withExtras;
            if (refusals.count == 0)
                refusals.first = storable.error().message;
            if (refusals.count < mostNamed)
                refusals.named.append(QCoreApplication::translate("Store", "Record %1 (website \"%2\")")
                                          .arg(i + 1)
                                          .arg(quoteOutsideText(record[RecordField::Website])));
            ++refusals.count;
        }
        wipeRecord(record);
        ends.push_back(out.size());
    }
    const auto more = [](const Refusals& refusals) {
        return refusals.count > mostNamed ? QCoreApplication::translate("Store", "\nand %n more record(s).", nullptr,
                                                                        int(refusals.count - mostNamed))
                                          : QString();
    };
    if (withExtras.count == 1)
        return storeError(StoreError::Kind::NotStorable,
                          QCoreApplication::translate(
                              "Store", "%1 holds a one-time code, notes, a further web location, an own field or a "
                                       "tag, which a book without a master password cannot keep.")
                              .arg(withExtras.named.first()));
    if (withExtras.count > 1)
        return storeError(StoreError::Kind::NotStorable,
                          QCoreApplication::translate("Store",
                                                      "%n record(s) hold a one-time code, notes, a further web "
                                                      "location, an own field or a tag, which a book without a "
                                                      "master password cannot keep:\n",
                                                      nullptr, int(withExtras.count)) +
                              withExtras.named.join(QLatin1Char('\n')) + more(withExtras));
    if (withCharacters.count == 1)
        return storeError(StoreError::Kind::NotStorable,
                          QCoreApplication::translate(
                              "Store", "%1 holds a character that a book without a master password cannot store (it "
                                       "is kept in Windows-1252): %2")
                              .arg(withCharacters.named.first(), withCharacters.first));
    if (withCharacters.count > 1)
        return storeError(StoreError::Kind::NotStorable,
                          QCoreApplication::translate("Store",
                                                      "%n record(s) hold a character that a book without a master "
                                                      "password cannot store (it is kept in Windows-1252):\n",
                                                      nullptr, int(withCharacters.count)) +
                              withCharacters.named.join(QLatin1Char('\n')) + more(withCharacters));
    qsizetype begin = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        spans[i] = encodedSpan(QByteArrayView(out.constData() + begin, ends[i] - begin));
        begin = ends[i];
    }
    return {};
}

// The deletion marks a protected book written keeps: those of the book read (its section's "deleted" entries), and
// those the change made that name no record marked already, but for those older than a year that no earlier book
// still kept is older than. (A change through here never brings a deleted record back: an add gives a new identity,
// an edit keeps one the book holds; a restore keeps its marks itself.) False when a mark read is malformed.
bool keptDeletionMarks(QByteArrayView section, const DeletionMarks& made, const QByteArray& bookFile, qint64 now,
                       DeletionMarks& kept) {
    kept.clear();
    if (!readDeletionMarks(section, kept))
        return false;
    // One mark for a record: a mark made again (an own export's, imported) is the one kept already.
    QSet<QByteArray> marked;
    for (const DeletionMark& mark : kept)
        marked.insert(mark.id);
    for (const DeletionMark& mark : made)
        if (!marked.contains(mark.id)) {
            marked.insert(mark.id);
            kept.push_back(mark);
        }
    if (kept.empty())
        return true;
    qint64 keptFrom = now - DELETION_MARKS_KEPT_MS;
    if (std::any_of(kept.begin(), kept.end(), [&](const DeletionMark& m) { return m.when < keptFrom; })) {
        const std::vector<EarlierBookFile> earlier = earlierBookFiles(bookFile);
        if (!earlier.empty())
            keptFrom = std::min(keptFrom, earlier.front().time().toMSecsSinceEpoch());
    }
    kept.erase(std::remove_if(kept.begin(), kept.end(), [&](const DeletionMark& m) { return m.when < keptFrom; }),
               kept.end());
    return true;
}

// A plain book is never written so that it would be read again as a protected one: a zero character kept from an
// older book, once sorted to the front, would make it so.
StoreStatus checkPlainStart(const std::vector<QByteArrayView>& pieces, const QString& path) {
    QByteArray start;
    for (auto piece = pieces.begin(); piece != pieces.end() && start.size() < PROTECTED_DETECT_BYTES; ++piece)
        start.append(piece->first(std::min(piece->size(), PROTECTED_DETECT_BYTES - start.size())));
    if (!isProtectedBook(start))
        return {};
    return storeError(StoreError::Kind::DamagedFile,
                      QCoreApplication::translate(
                          "Store", "The book \"%1\" would hold a zero character, or the mark of a protected "
                                   "book, in its first %2 bytes, and would then be taken for a damaged protected "
                                   "book: it is not written.")
                          .arg(path)
                          .arg(PROTECTED_DETECT_BYTES));
}

// The kinds of book a change of protection applies to.
StoreStatus checkBookKind(BookChange change, bool isProtected, const QString& path) {
    if (change == BookChange::Protect && isProtected)
        return storeError(
            StoreError::Kind::WrongBookKind,
            QCoreApplication::translate("Store", "The book \"%1\" is protected by a master password already.")
                .arg(path));
    if ((change == BookChange::Reprotect || change == BookChange::Unprotect) && !isProtected)
        return storeError(
            StoreError::Kind::WrongBookKind,
            QCoreApplication::translate("Store", "The book \"%1\" is not protected by a master password.").arg(path));
    return {};
}

// Wipes what a rewrite of a protected book held in the clear when it ends, keeping the memory's pages.
class ClearTextWipe {
public:
    // bookSize: how much of the buffer the book took.
    ClearTextWipe(StoreMemory& memory, bool active, qsizetype bookSize)
        : m_memory(memory)
        , m_active(active)
        , m_bookSize(bookSize) {}
    ~ClearTextWipe() {
        if (!m_active)
            return;
        wipeBytes(m_memory.buffer.data(), m_bookSize);
        wipeBytes(m_memory.scratch.data(), m_memory.scratch.size());
        wipeBytes(m_memory.added.data(), m_memory.added.size());
        wipeBytes(m_memory.transcoded.data(), m_memory.transcoded.size());
        wipeBytes(m_memory.sortKeys.data(), qsizetype(m_memory.sortKeys.size() * sizeof(StoreMemory::SortKey)));
    }
    ClearTextWipe(const ClearTextWipe&) = delete;
    ClearTextWipe& operator=(const ClearTextWipe&) = delete;

private:
    StoreMemory& m_memory;
    bool m_active;
    qsizetype m_bookSize;
};

// Bytes that may hold a record's text (a change note's detail), wiped when they go.
struct WipedBytes {
    QByteArray bytes;
    ~WipedBytes() { wipeBytes(bytes.data(), bytes.size()); }
};

} // namespace

RecordSpan encodedSpan(QByteArrayView encoded) {
    return RecordSpan{encoded, encoded.first(std::max<qsizetype>(encoded.indexOf('\r'), 0)), true};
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
                QCoreApplication::translate("Store", "The data file \"%1\" is read-only: its owner may not write it.")
                    .arg(path));
        previous = fileAttributesOf(reader.descriptor(), reader.status());
        // Room beyond the book for what a change adds, so that a protected book can be sealed where it is read
        // (gatherInPlace); set aside before the book is read, as growing the buffer later would move its text.
        const qint64 room = reader.status().st_size + reader.status().st_size / 16 + 64 * 1024;
        if (memory.buffer.size() < room && room <= DATA_FILE_MAX_BYTES)
            memory.buffer.resize(room);
        const StoreResult<QByteArrayView> read = reader.readAll();
        if (!read.ok())
            return read.error();
        bytes = read.value();
    }
    // What a change cut off by a kill left in the folder of earlier books goes before this one is made.
    const auto startOf = [](QByteArrayView book) { return book.first(std::min(book.size(), PROTECTED_DETECT_BYTES)); };
    const std::vector<QByteArray> copies = bookCopiesOf(directory);
    const QByteArray keeper = keeperIdOf(directory);
    cleanEarlierBooks(target.value().file, startOf(bytes), copies, keeper);
    // The book's start as it was: a protected book is sealed anew where it was read.
    const QByteArray previousStart = startOf(bytes).toByteArray();
    // The earlier book this change makes of the book is named by this stamp, which its note names too; the records
    // it changes get the same time.
    const QDateTime now = rewrite.clock->nowUtc();
    const QByteArray stamp = exists ? earlierBookStamp(now) : QByteArray();
    const auto note = [&] {
        ChangeNote stamped = rewrite.note;
        stamped.replaced = stamp;
        return stamped;
    };
    bool writtenProtected = false;
    // The last step of every change: the book as it was is kept among the earlier books, then replaced; then the
    // side note of the book written, and what must not stay beside the book it has become goes.
    const auto replaceKeeping = [&] {
        const StoreStatus replaced = keepEarlierBook(
            target.value().file, exists ? reader.descriptor() : -1,
            [&]() -> StoreStatus {
                if (!rewrite.supersededKeys.empty() && rewrite.writeKey) {
                    const StoreStatus journalled = journalKeyChange(
                        target.value().file, keeper, rewrite.writeKey->headerStart(), rewrite.supersededKeys);
                    if (!journalled.ok())
                        return journalled;
                }
                // The side note is renamed beside the book before one flush takes both renames to the disk.
                ReplaceTarget book = target.value();
                book.flushesDirectory = false;
                return replaceFileAtomically(book, memory.pieces, exists ? &previous : nullptr);
            },
            stamp, keeper);
        if (replaced.ok()) {
            writeSideNote(target.value().file, note(), writtenProtected, false);
            flushDirectory(target.value().directory);
        }
        if (replaced.ok() && rewrite.afterReplace)
            rewrite.afterReplace();
        const QByteArrayView bookNow = !replaced.ok()          ? QByteArrayView(previousStart)
                                       : memory.pieces.empty() ? QByteArrayView()
                                                               : memory.pieces.front();
        cleanEarlierBooks(target.value().file, startOf(bookNow), copies, keeper);
        return replaced;
    };
    if (rewrite.replacement) {
        const StoreResult<QByteArrayView> replacement = rewrite.replacement(exists ? bytes : QByteArrayView(), stamp);
        if (!replacement.ok())
            return replacement.error();
        if (exists && replacement.value() == bytes)
            return {};
        memory.pieces.assign(1, replacement.value());
        writtenProtected = isProtectedBook(replacement.value());
        return replaceKeeping();
    }

    const bool wasProtected = exists && isProtectedBook(bytes);
    const bool writesProtected = rewrite.bookChange == BookChange::Protect ||
                                 rewrite.bookChange == BookChange::Reprotect ||
                                 (rewrite.bookChange == BookChange::None && wasProtected);
    const ClearTextWipe wipe(memory, wasProtected || writesProtected, bytes.size());
    // A book taken as protected whose header does not check out is damaged, whatever the change asks for.
    if (wasProtected) {
        if (const StoreResult<ProtectedHeader> header = readProtectedHeader(bytes, path); !header.ok())
            return header.error();
    }
    if (StoreStatus kind = checkBookKind(rewrite.bookChange, wasProtected, path); !kind.ok())
        return kind;
    QByteArrayView text = bytes;
    QByteArrayView readSection;
    quint16 version = 0;
    if (wasProtected) {
        const StoreResult<QByteArrayView> opened =
            openProtectedBook(memory.buffer, bytes.size(), rewrite.key, path, &readSection, &version);
        if (!opened.ok())
            return opened.error();
        text = opened.value();
    }
    const BookEncoding readText = wasProtected ? BookEncoding::Utf8 : BookEncoding::Windows1252;
    const BookEncoding writeText = writesProtected ? BookEncoding::Utf8 : BookEncoding::Windows1252;
    // A protected book is written in the newest format, whose records carry their identity; the records of a plain
    // or an older protected book get theirs on the way.
    const bool readIdentities = wasProtected && version >= PROTECTED_IDENTITIES_VERSION;
    const bool writeIdentities = writesProtected;

    FileLayout& layout = memory.layout;
    parseLayout(text, layout, ParsePurpose::ForWriting, lineFinder(), &sortRanks(readText),
                readIdentities ? LINES_WITH_IDENTITY : FIELDS_PER_RECORD);
    if (!layout.wellFormed())
        return formatError(layout, path);
    if (readIdentities && !rewrite.key->isCheckedBook(bytes)) {
        if (StoreStatus identities = checkIdentityLines(text, layout, path); !identities.ok())
            return identities;
    }
    RecordSpans& spans = memory.spans;
    spans.clear();
    for (const StoredRecord& r : layout.records)
        spans.push_back(
            RecordSpan{text.sliced(r.begin, r.end - r.begin), text.sliced(r.begin, r.keyLength), r.canonical});
    const bool transcoding = readText != writeText || readIdentities != writeIdentities;
    if (transcoding) {
        if (StoreStatus transcoded =
                transcodeRecords(spans, readText, readIdentities, writeText, now.toMSecsSinceEpoch(), memory, path);
            !transcoded.ok())
            return transcoded;
    }
    RecordChange change{writeText, now.toMSecsSinceEpoch(), {}};
    if (rewrite.change) {
        if (StoreStatus changed = rewrite.change(spans, change); !changed.ok())
            return changed;
    }
    if (rewrite.sort) {
        // What the parse found in order holds for the text sorted only when the records were not transcoded.
        const QByteArrayView ordered =
            transcoding || layout.orderedRecords == 0
                ? QByteArrayView()
                : text.first(layout.records[static_cast<std::size_t>(layout.orderedRecords - 1)].end);
        sortRecordSpans(spans, memory, writeText, ordered);
    }
    collectPieces(spans, rewrite.sort, memory);
    // Nothing to change (a sort of a sorted file): the file stays as it is, unwritten. Marks the change made (an
    // import of an own export's marks alone) are a change.
    if (rewrite.bookChange == BookChange::None && exists && change.deleted.empty() && isExactly(memory.pieces, text))
        return {};
    // A book removed (by a sync, by another program) reads as a new empty book just as one cut to zero bytes does.
    if (!writesProtected && !rewrite.plainOverEmptiedBook && isEmptiedProtectedBook(target.value().file, bytes))
        return storeError(StoreError::Kind::EmptiedProtectedBook,
                          QCoreApplication::translate(
                              "Store", "The book \"%1\" was protected, and is now empty. Write a new plain book?")
                              .arg(path));
    if (!writesProtected) {
        if (StoreStatus plain = checkPlainStart(memory.pieces, path); !plain.ok())
            return plain;
    }
    WipedBytes section;
    if (writesProtected) {
        const BookKey* key = rewrite.bookChange == BookChange::None ? rewrite.key : rewrite.writeKey;
        if (!key || !key->isUnlocked())
            return storeError(
                StoreError::Kind::BookLocked,
                QCoreApplication::translate("Store", "There is no master password's key to protect \"%1\" with.")
                    .arg(path));
        // The note, detail and all, goes inside the encryption, after the records, and so do the deletion marks.
        BookEntries written = changeNoteEntries(note());
        if (readIdentities || !change.deleted.empty()) {
            DeletionMarks marks;
            if (!keptDeletionMarks(readSection, change.deleted, target.value().file, now.toMSecsSinceEpoch(), marks))
                return storeError(StoreError::Kind::DamagedBook,
                                  QCoreApplication::translate(
                                      "Store", "The protected book \"%1\" is damaged: a mark of a deleted record "
                                               "is malformed.")
                                      .arg(path));
            appendDeletionEntries(marks, written);
        }
        const WipedBytes entries{encodeBookEntries(written)};
        if (!entries.bytes.isEmpty()) {
            section.bytes.reserve(entries.bytes.size() + 1);
            section.bytes.append(BOOK_SECTION_MARK);
            section.bytes.append(entries.bytes);
            memory.pieces.push_back(section.bytes);
        }
        qsizetype textSize = 0;
        const QByteArrayView sealed = gatherInPlace(memory.pieces, memory.buffer, textSize)
                                          ? sealProtectedBookInPlace(memory.buffer, textSize, *key)
                                          : sealProtectedBook(memory.pieces, *key, memory.sealed);
        memory.pieces.assign(1, sealed);
        writtenProtected = true;
        // Every record line written is one the check passed or one the store encoded.
        key->noteCheckedBook(sealed);
    }
    return replaceKeeping();
}

std::vector<QByteArray> bookCopiesOf(const QString& directory) {
    std::vector<QByteArray> copies;
    for (const QString& name : {SORT_COPY_NAME, REWRITE_COPY_NAME}) {
        const StoreResult<ReplaceTarget> target = resolveTarget(directory, name);
        if (target.ok() && std::find(copies.begin(), copies.end(), target.value().copy) == copies.end())
            copies.push_back(target.value().copy);
    }
    return copies;
}

StoreResult<QByteArray> realDataFile(const QString& directory) {
    const StoreResult<ReplaceTarget> target = resolveTarget(directory, SORT_COPY_NAME);
    if (!target.ok())
        return target.error();
    return target.value().file;
}
