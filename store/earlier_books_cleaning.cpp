#include "store/earlier_books_cleaning.h"

#include "store/atomic_write.h"
#include "store/change_note.h"
#include "store/data_file_lock.h"
#include "store/data_file_rewrite.h"
#include "store/earlier_book_keeping.h"
#include "store/file_reader.h"
#include "store/keeper_id.h"
#include "store/protected_book.h"
#include "store/store_errors.h"
#include "store/store_files.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr char kJournalFirstLine[] = "varnolet earlier books 1";
// A journal names a few keys of about a hundred bytes each: anything longer is not one.
constexpr qint64 kJournalMaxBytes = 64 * 1024;

StoreError refused(const QString& why) {
    return storeError(StoreError::Kind::IoFailure, why);
}

// The folder opened without following it, or -1 (errno set).
int openFolder(const QByteArray& folder) {
    return ::openat(AT_FDCWD, folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// An entry of a folder as its listing gives it: the name, and the type where the file system tells it
// (DT_UNKNOWN where it does not).
struct Entry {
    QByteArray name;
    unsigned char type = DT_UNKNOWN;
};

// The entries of the open folder (its descriptor stays the caller's); none when it cannot be listed.
std::vector<Entry> entriesOf(int folderFd) {
    std::vector<Entry> entries;
    const int listed = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!dir) {
        if (listed >= 0)
            ::close(listed);
        return entries;
    }
    while (const dirent* entry = ::readdir(dir)) {
        QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            entries.push_back({std::move(name), entry->d_type});
    }
    ::closedir(dir);
    return entries;
}

// The folder opened without following it, and what it holds, when it may be used: -1 when there is none (yet). Or
// why it is refused, in one sentence.
StoreResult<int> openUsableFolder(const QByteArray& folder, std::vector<Entry>& entries) {
    const int fd = openFolder(folder);
    if (fd < 0) {
        const int err = errno;
        struct stat st {};
        if (err == ENOENT)
            return -1;
        if (::lstat(folder.constData(), &st) == 0 && S_ISLNK(st.st_mode))
            return refused(QCoreApplication::translate("Store", "it is a symbolic link, which is never followed."));
        if (err == ENOTDIR)
            return refused(QCoreApplication::translate("Store", "something that is no folder is in its place."));
        return refused(systemErrorText(err) + QLatin1Char('.'));
    }
    struct stat st {};
    StoreError why;
    if (::fstat(fd, &st) != 0)
        why = refused(systemErrorText(errno) + QLatin1Char('.'));
    else if (st.st_uid != ::geteuid())
        why = refused(QCoreApplication::translate("Store", "it belongs to another user."));
    else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        why = refused(QCoreApplication::translate("Store", "others than its owner may write in it."));
    if (why.kind == StoreError::Kind::None) {
        entries = entriesOf(fd);
        // An earlier book, or anything else, that is a link would lead the listing, a restore or a rewrite elsewhere.
        // The listing tells which entries are links; one whose type it does not tell is looked at.
        for (const Entry& entry : entries) {
            struct stat link {};
            if (entry.type == DT_LNK ||
                (entry.type == DT_UNKNOWN && ::fstatat(fd, entry.name.constData(), &link, AT_SYMLINK_NOFOLLOW) == 0 &&
                 S_ISLNK(link.st_mode))) {
                why = refused(
                    QCoreApplication::translate("Store", "\"%1\" in it is a symbolic link, which is never followed.")
                        .arg(QFile::decodeName(entry.name)));
                break;
            }
        }
    }
    if (why.kind != StoreError::Kind::None) {
        ::close(fd);
        return why;
    }
    return fd;
}

// What a master-password change journalled: the key the book is sealed under once it is done, and the keys whose
// earlier books must then go.
struct KeyChange {
    QByteArray newKey;
    std::vector<QByteArray> oldKeys;
};

// The journal's change; none when there is no journal, or when it is not one (it cannot be cut short: it is written
// in one step).
std::optional<KeyChange> readJournal(const QByteArray& path) {
    QByteArray buffer;
    FileReader reader(buffer, kJournalMaxBytes);
    if (!reader.open(path).ok())
        return std::nullopt;
    const StoreResult<QByteArrayView> bytes = reader.readAll();
    if (!bytes.ok())
        return std::nullopt;
    const QList<QByteArray> lines = bytes.value().toByteArray().split('\n');
    if (lines.isEmpty() || lines.first() != kJournalFirstLine)
        return std::nullopt;
    KeyChange change;
    for (const QByteArray& line : lines) {
        if (line.startsWith("new "))
            change.newKey = QByteArray::fromHex(line.sliced(4));
        else if (line.startsWith("old "))
            change.oldKeys.push_back(QByteArray::fromHex(line.sliced(4)));
    }
    if (change.newKey.isEmpty())
        return std::nullopt;
    return change;
}

// The first bytes of the file at path: as many as tell what kind of book it is and under which key it is sealed.
QByteArray startOf(const QByteArray& path) {
    QByteArray buffer;
    FileReader reader(buffer);
    if (!reader.open(path).ok())
        return {};
    return reader.peek(PROTECTED_DETECT_BYTES);
}

bool sealedUnderOneOf(QByteArrayView start, const std::vector<QByteArray>& keys) {
    return std::any_of(keys.begin(), keys.end(), [&](const QByteArray& key) { return sealedUnderKey(start, key); });
}

// The journal of the data directory whose keeper id is keeper: one per machine, so that two machines sharing the book
// through a sync tool never write over each other's. Without an id, the one journal of the book.
QByteArray journalOf(const QByteArray& bookFile, const QByteArray& keeper) {
    return keeper.isEmpty() ? bookFile + CLEANING_JOURNAL_SUFFIX : bookFile + '.' + keeper + CLEANING_JOURNAL_SUFFIX;
}

// The journals of other machines beside the book whose real file is bookFile, as a sync tool carried them here.
std::vector<QByteArray> othersJournals(const QByteArray& bookFile, const QByteArray& keeper) {
    std::vector<QByteArray> journals;
    const QByteArray directory = nativeDirectoryOf(bookFile);
    const QByteArray prefix = bookFile.mid(bookFile.lastIndexOf('/') + 1) + '.';
    const int fd = ::openat(AT_FDCWD, directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return journals;
    for (const Entry& entry : entriesOf(fd)) {
        const QByteArray& name = entry.name;
        const QByteArray id = name.mid(prefix.size(), KEEPER_ID_LENGTH);
        if (name.size() == prefix.size() + KEEPER_ID_LENGTH + CLEANING_JOURNAL_SUFFIX.size() &&
            name.startsWith(prefix) && name.endsWith(CLEANING_JOURNAL_SUFFIX) && isKeeperId(id) && id != keeper)
            journals.push_back(directory + '/' + name);
    }
    ::close(fd);
    return journals;
}
} // namespace

void flushDirectory(const QByteArray& directory) {
    const int fd = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

StoreResult<bool> checkEarlierBooksFolder(const QByteArray& folder) {
    std::vector<Entry> entries;
    const StoreResult<int> fd = openUsableFolder(folder, entries);
    if (!fd.ok())
        return fd.error();
    if (fd.value() < 0)
        return false;
    ::close(fd.value());
    return true;
}

StoreError earlierBooksFolderRefused(const QByteArray& folder, const StoreError& why) {
    return storeError(why.kind,
                      QCoreApplication::translate("Store", "The folder of earlier books \"%1\" is not used: %2")
                          .arg(QFile::decodeName(folder), why.message));
}

StoreStatus journalKeyChange(const QByteArray& bookFile, const QByteArray& keeper, const QByteArray& newKey,
                             const std::vector<QByteArray>& oldKeys) {
    QByteArray text = QByteArray(kJournalFirstLine) + "\nnew " + newKey.toHex() + '\n';
    for (const QByteArray& key : oldKeys)
        text += "old " + key.toHex() + '\n';
    const QByteArray journal = journalOf(bookFile, keeper);
    return replaceFileAtomically(ReplaceTarget{journal, journal + LINKED_COPY_SUFFIX, nativeDirectoryOf(bookFile)},
                                 {QByteArrayView(text)}, nullptr);
}

void cleanEarlierBooks(const QByteArray& bookFile, QByteArrayView bookStart, const std::vector<QByteArray>& bookCopies,
                       const QByteArray& keeper) {
    // This machine's journals: its own, and one named without an id (kept before ids, or where there is none).
    std::vector<QByteArray> journals{bookFile + CLEANING_JOURNAL_SUFFIX};
    if (!keeper.isEmpty())
        journals.push_back(journalOf(bookFile, keeper));
    const QByteArray folder = earlierBooksFolderOf(bookFile);
    // Protected as its header tells: a plain book damaged so that it is taken for a damaged protected one (a power
    // cut leaves blocks of zeros) keeps its plain earlier books, the way back to it.
    const bool isProtected = isProtectedBook(bookStart) && readProtectedHeader(bookStart, QString()).ok();
    // The book's copies a kill cut off before their rename (of "Remove Master Password..." the book in the clear, of a
    // change made while the book was plain its former text), or that a sync tool carried over from another machine's
    // change. Under the lock no write is under way here, so a copy there is none of a live one.
    for (const QByteArray& bookCopy : bookCopies) {
        struct stat copy {};
        if (::lstat(bookCopy.constData(), &copy) == 0 && S_ISREG(copy.st_mode))
            ::unlink(bookCopy.constData());
    }
    // The folder is listed once: what a step removes is taken from the names the next step goes through.
    std::vector<Entry> entries;
    const StoreResult<int> usable = openUsableFolder(folder, entries);
    if (!usable.ok())
        return;
    // A journal's copy a kill cut short before it took the journal's place.
    for (const QByteArray& journal : journals)
        ::unlink((journal + LINKED_COPY_SUFFIX).constData());
    // The keys whose earlier books must go: those of every journal whose change has replaced the book, another
    // machine's too, so that what its change left sealed under an old key goes when it arrives here.
    std::vector<QByteArray> oldKeys;
    std::vector<QByteArray> read = journals;
    for (const QByteArray& other : othersJournals(bookFile, keeper))
        read.push_back(other);
    for (const QByteArray& journal : read) {
        const std::optional<KeyChange> change = readJournal(journal);
        if (change && isProtected && sealedUnderKey(bookStart, change->newKey))
            oldKeys.insert(oldKeys.end(), change->oldKeys.begin(), change->oldKeys.end());
    }
    const bool changed = !oldKeys.empty();
    bool removed = false;
    const int fd = usable.value();
    if (fd >= 0) {
        QByteArrayList names; // what the folder holds still
        for (const Entry& entry : entries) {
            if (isEarlierBookCopy(bookFile, entry.name) && ::unlinkat(fd, entry.name.constData(), 0) == 0)
                removed = true;
            else
                names.append(entry.name);
        }
        for (const EarlierBookFile& file :
             isProtected ? earlierBookFiles(bookFile, names) : std::vector<EarlierBookFile>()) {
            const QByteArray start = startOf(folder + '/' + file.name);
            if ((!isProtectedBook(start) || (changed && sealedUnderOneOf(start, oldKeys))) &&
                ::unlinkat(fd, file.name.constData(), 0) == 0) {
                removed = true;
                names.removeOne(file.name);
            }
        }
        // The side notes of the earlier books gone (now, or by a run a kill cut off before their notes went).
        removed = removeStraySideNotes(bookFile, names) || removed;
        // The removals reach the disk before the journal that calls for them goes.
        if (removed)
            ::fsync(fd);
        ::close(fd);
    }
    // Only this machine's: another's is finished by that machine, which may still be in the middle of its change.
    bool journalGone = false;
    for (const QByteArray& journal : journals) {
        struct stat st {};
        journalGone = (::lstat(journal.constData(), &st) == 0 && ::unlink(journal.constData()) == 0) || journalGone;
    }
    if (journalGone)
        flushDirectory(nativeDirectoryOf(bookFile));
}

void finishEarlierBooksCleaning(const QString& directory) {
    const StoreResult<QByteArray> book = realDataFile(directory);
    if (!book.ok())
        return;
    DataFileLock lock(book.value());
    if (!lock.acquire().ok())
        return;
    cleanEarlierBooks(book.value(), startOf(book.value()), bookCopiesOf(directory), keeperIdOf(directory));
}
