#include "store/change_note.h"

#include "store/atomic_write.h"
#include "store/earlier_book_keeping.h"
#include "store/file_reader.h"
#include "store/outside_text.h"
#include "store/store_files.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QByteArray kCommand = QByteArrayLiteral("change");
const QByteArray kDetail = QByteArrayLiteral("change-detail");
const QByteArray kReplaced = QByteArrayLiteral("change-replaced");
const QByteArray kBookFile = QByteArrayLiteral("book-file");
// A side note is a few short lines; anything larger is none.
constexpr qint64 kSideNoteMaxBytes = 4096;

// Which file a note is of, as the file's status tells: "<size> <seconds>.<nanoseconds> <file number>", its size,
// the time of its last write and its number on its file system. A hard link (the book kept as an earlier book)
// keeps all three; a write of the book, a book put in its place or cut short changes one. (A digest of the bytes
// would cost a book of 30 MB some 20 ms more on every change.)
QByteArray fileText(const struct stat& st) {
    return QByteArray::number(qint64(st.st_size)) + ' ' + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qint64(st.st_mtim.tv_nsec)).rightJustified(9, '0') + ' ' +
           QByteArray::number(quint64(st.st_ino));
}

QByteArray fileTextOf(const QByteArray& path) {
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 ? fileText(st) : QByteArray();
}

QByteArray fileTextOf(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? fileText(st) : QByteArray();
}

QString valueOf(const BookEntries& entries, const QByteArray& name) {
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const BookEntry& e) { return e.name == name; });
    return found == entries.end() ? QString() : found->value;
}

QByteArray sideNotePath(const QByteArray& bookFile) {
    return bookFile + CHANGE_NOTE_SUFFIX;
}
} // namespace

QString ChangeNote::text() const {
    // Read from a file (a side note, a book's section), and its detail may be a website megabytes long.
    return quoteOutsideText(detail.isEmpty() ? command : command + QStringLiteral(": ") + detail);
}

QString addedCountText(qint64 count) {
    return QCoreApplication::translate("Store", "%n added", nullptr, int(count));
}

QString recordCountText(qint64 count) {
    return QCoreApplication::translate("Store", "%n record(s)", nullptr, int(count));
}

BookEntries changeNoteEntries(const ChangeNote& note) {
    BookEntries entries;
    if (note.isEmpty())
        return entries;
    entries.push_back({kCommand, note.command});
    if (!note.detail.isEmpty())
        entries.push_back({kDetail, note.detail});
    if (!note.replaced.isEmpty())
        entries.push_back({kReplaced, QString::fromLatin1(note.replaced)});
    return entries;
}

std::optional<ChangeNote> changeNoteOf(const BookEntries& entries) {
    ChangeNote note;
    note.command = valueOf(entries, kCommand);
    if (note.command.isEmpty())
        return std::nullopt;
    note.detail = valueOf(entries, kDetail);
    note.replaced = valueOf(entries, kReplaced).toLatin1();
    return note;
}

namespace {
// The note at path, when it is there and names the file so.
std::optional<ChangeNote> readNote(const QByteArray& path, const QByteArray& file) {
    QByteArray buffer;
    FileReader reader(buffer, kSideNoteMaxBytes);
    if (file.isEmpty() || !reader.open(path).ok())
        return std::nullopt;
    const StoreResult<QByteArrayView> read = reader.readAll();
    if (!read.ok())
        return std::nullopt;
    const BookEntries entries = decodeBookEntries(read.value());
    if (valueOf(entries, kBookFile).toLatin1() != file)
        return std::nullopt;
    return changeNoteOf(entries);
}

// Writes the note, as it stands, at path, naming the file so; flushesDirectory as for replaceFileAtomically.
void writeNote(const QByteArray& path, const ChangeNote& note, const QByteArray& file, bool flushesDirectory = true) {
    BookEntries entries = changeNoteEntries(note);
    entries.push_back({kBookFile, QString::fromLatin1(file)});
    const QByteArray lines = encodeBookEntries(entries);
    const StoreStatus written = replaceFileAtomically(
        ReplaceTarget{path, path + LINKED_COPY_SUFFIX, nativeDirectoryOf(path), false, flushesDirectory},
        {QByteArrayView(lines)}, nullptr);
    // A note left from the book before would not fit the new one; none at all says the same more plainly.
    if (!written.ok())
        ::unlink(path.constData());
}
} // namespace

void writeSideNote(const QByteArray& bookFile, const ChangeNote& note, bool protectedBook, bool flushesDirectory) {
    const QByteArray path = sideNotePath(bookFile);
    if (note.isEmpty()) {
        ::unlink(path.constData());
        return;
    }
    // In the clear: no record's website, and of a protected book nothing but the command.
    ChangeNote shown = note;
    if (protectedBook || note.detailNamesRecord)
        shown.detail.clear();
    writeNote(path, shown, fileTextOf(bookFile), flushesDirectory);
}

std::optional<ChangeNote> readSideNote(const QByteArray& bookFile) {
    return readNote(sideNotePath(bookFile), fileTextOf(bookFile));
}

void moveSideNote(const QByteArray& from, int fromFd, const QByteArray& to) {
    const QByteArray source = sideNotePath(from);
    // Only a file goes into the folder: a link there would have the folder refused from then on, and a FIFO or a
    // folder is no note. What is not a file is left alone, a link or a FIFO removed.
    struct stat st {};
    if (::lstat(source.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        if (!S_ISDIR(st.st_mode))
            ::unlink(source.constData());
        return;
    }
    const QByteArray kept = fileTextOf(to);
    const QByteArray was = fileTextOf(fromFd);
    // A hard link is the same file: its note goes as it is. A copy (where there are no hard links) is another file:
    // its note is written anew, naming it, when it was the note of the book copied.
    if (kept == was) {
        if (::rename(source.constData(), sideNotePath(to).constData()) != 0)
            ::unlink(source.constData());
        return;
    }
    if (const std::optional<ChangeNote> note = readNote(source, was))
        writeNote(sideNotePath(to), *note, kept);
    ::unlink(source.constData());
}

bool removeStraySideNotes(const QByteArray& bookFile, const QByteArrayList& names) {
    const QByteArray folder = earlierBooksFolderOf(bookFile);
    const std::vector<EarlierBookFile> files = earlierBookFiles(bookFile, names);
    std::vector<QByteArray> stray;
    for (const QByteArray& name : names) {
        const bool copy = name.endsWith(CHANGE_NOTE_SUFFIX + LINKED_COPY_SUFFIX);
        if (!copy && !name.endsWith(CHANGE_NOTE_SUFFIX))
            continue;
        const QByteArray book = name.chopped(CHANGE_NOTE_SUFFIX.size() + (copy ? LINKED_COPY_SUFFIX.size() : 0));
        // Only the notes of names that are earlier books' names: any other file is none of the store's.
        if (!isEarlierBookName(bookFile, book))
            continue;
        if (copy || std::none_of(files.begin(), files.end(), [&](const EarlierBookFile& f) { return f.name == book; }))
            stray.push_back(folder + '/' + name);
    }
    bool removed = false;
    for (const QByteArray& path : stray)
        removed = ::unlink(path.constData()) == 0 || removed;
    return removed;
}

bool isEmptiedProtectedBook(const QByteArray& bookFile, QByteArrayView bytes) {
    if (!bytes.isEmpty())
        return false;
    const std::vector<EarlierBookFile> files = earlierBookFiles(bookFile);
    if (files.empty())
        return false;
    QByteArray start;
    FileReader reader(start);
    if (!reader.open(earlierBooksFolderOf(bookFile) + '/' + files.back().name).ok() ||
        !isProtectedBook(reader.peek(PROTECTED_DETECT_BYTES)))
        return false;
    const std::optional<ChangeNote> last = readSideNote(bookFile);
    return !last || (last->command != REMOVE_MASTER_PASSWORD_COMMAND && last->command != RESTORE_COMMAND);
}
