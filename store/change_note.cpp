#include "store/change_note.h"

#include "store/atomic_write.h"
#include "store/book_generations.h"
#include "store/file_reader.h"
#include "store/store_files.h"

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QByteArray kCommand = QByteArrayLiteral("change");
const QByteArray kDetail = QByteArrayLiteral("change-detail");
const QByteArray kReplaced = QByteArrayLiteral("change-replaced");
const QByteArray kDigest = QByteArrayLiteral("book-digest");
// A side note is a few short lines; anything larger is none.
constexpr qint64 kSideNoteMaxBytes = 4096;

// BLAKE2b-256 of the pieces one after the other, in hexadecimal.
QByteArray digestOf(const std::vector<QByteArrayView>& pieces) {
    crypto_generichash_state state;
    ::crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES);
    for (QByteArrayView piece : pieces)
        ::crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(piece.data()),
                                    static_cast<unsigned long long>(piece.size()));
    unsigned char digest[crypto_generichash_BYTES];
    ::crypto_generichash_final(&state, digest, sizeof digest);
    return QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex();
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
    return detail.isEmpty() ? command : command + QStringLiteral(": ") + detail;
}

QString addedCountText(qint64 count) {
    return QStringLiteral("%1 added").arg(count);
}

QString recordCountText(qint64 count) {
    return count == 1 ? QStringLiteral("1 record") : QStringLiteral("%1 records").arg(count);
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

void writeSideNote(const QByteArray& bookFile, const std::vector<QByteArrayView>& pieces, const ChangeNote& note,
                   bool protectedBook) {
    const QByteArray path = sideNotePath(bookFile);
    if (note.isEmpty()) {
        ::unlink(path.constData());
        return;
    }
    // In the clear: no record's website, and of a protected book nothing but the command.
    ChangeNote shown = note;
    if (protectedBook || note.detailNamesRecord)
        shown.detail.clear();
    BookEntries entries = changeNoteEntries(shown);
    entries.push_back({kDigest, QString::fromLatin1(digestOf(pieces))});
    const QByteArray lines = encodeBookEntries(entries);
    const StoreStatus written = replaceFileAtomically(
        ReplaceTarget{path, path + LINKED_COPY_SUFFIX, nativeDirectoryOf(path)}, {QByteArrayView(lines)}, nullptr);
    // A note left from the book before would not fit the new one; none at all says the same more plainly.
    if (!written.ok())
        ::unlink(path.constData());
}

std::optional<ChangeNote> readSideNote(const QByteArray& bookFile, QByteArrayView bytes) {
    QByteArray buffer;
    FileReader reader(buffer, kSideNoteMaxBytes);
    if (!reader.open(sideNotePath(bookFile)).ok())
        return std::nullopt;
    const StoreResult<QByteArrayView> read = reader.readAll();
    if (!read.ok())
        return std::nullopt;
    const BookEntries entries = decodeBookEntries(read.value());
    if (valueOf(entries, kDigest).toLatin1() != digestOf({bytes}))
        return std::nullopt;
    return changeNoteOf(entries);
}

void moveSideNote(const QByteArray& from, const QByteArray& to) {
    const QByteArray source = sideNotePath(from);
    if (::rename(source.constData(), sideNotePath(to).constData()) != 0)
        ::unlink(source.constData());
}

void removeStraySideNotes(const QByteArray& bookFile) {
    const QByteArray folder = earlierBooksFolderOf(bookFile);
    const std::vector<GenerationFile> files = generationFiles(bookFile);
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    std::vector<QByteArray> stray;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.endsWith(CHANGE_NOTE_SUFFIX))
            continue;
        const QByteArray book = name.chopped(CHANGE_NOTE_SUFFIX.size());
        // Only the notes of names that are earlier books' names: any other file is none of the store's.
        if (!isGenerationName(bookFile, book))
            continue;
        if (std::none_of(files.begin(), files.end(), [&](const GenerationFile& f) { return f.name == book; }))
            stray.push_back(folder + '/' + name);
    }
    ::closedir(dir);
    for (const QByteArray& path : stray)
        ::unlink(path.constData());
}

bool isEmptiedProtectedBook(const QByteArray& bookFile, QByteArrayView bytes) {
    if (!bytes.isEmpty())
        return false;
    const std::vector<GenerationFile> files = generationFiles(bookFile);
    if (files.empty())
        return false;
    QByteArray start;
    FileReader reader(start);
    if (!reader.open(earlierBooksFolderOf(bookFile) + '/' + files.back().name).ok() ||
        !isProtectedBook(reader.peek(PROTECTED_SIGNATURE_BYTES)))
        return false;
    const std::optional<ChangeNote> last = readSideNote(bookFile, bytes);
    return !last || (last->command != REMOVE_MASTER_PASSWORD_COMMAND && last->command != RESTORE_COMMAND);
}
