#include "store/earlier_books.h"

#include "store/atomic_write.h"
#include "store/book_key.h"
#include "store/data_file_rewrite.h"
#include "store/earlier_book_keeping.h"
#include "store/earlier_books_cleaning.h"
#include "store/file_layout.h"
#include "store/file_reader.h"
#include "store/opened_book.h"
#include "store/protected_book.h"
#include "store/record_identity.h"
#include "store/store_errors.h"
#include "store/store_files.h"
#include "store/text_codec.h"

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace {
// The path of the earlier book named name, or MissingFile when there is none of that name.
StoreResult<QByteArray> earlierBookPath(const QString& directory, const QByteArray& name) {
    const StoreResult<QByteArray> book = realDataFile(directory);
    if (!book.ok())
        return book.error();
    if (const StoreResult<bool> usable = checkEarlierBooksFolder(earlierBooksFolderOf(book.value())); !usable.ok())
        return earlierBooksFolderRefused(earlierBooksFolderOf(book.value()), usable.error());
    const std::vector<EarlierBookFile> files = earlierBookFiles(book.value());
    const QByteArray path = earlierBooksFolderOf(book.value()) + '/' + name;
    if (std::none_of(files.begin(), files.end(), [&](const EarlierBookFile& f) { return f.name == name; }))
        return storeError(StoreError::Kind::MissingFile,
                          QCoreApplication::translate("Store", "There is no earlier book \"%1\" (any more).")
                              .arg(QFile::decodeName(path)));
    return path;
}

StoreResult<qint64> countRecords(QByteArrayView text, const QString& shown, int lines) {
    FileLayout layout;
    parseLayout(text, layout, ParsePurpose::ForReading, lineFinder(), nullptr, lines);
    if (!layout.wellFormed())
        return storeError(
            StoreError::Kind::DamagedFile,
            QCoreApplication::translate("Store", "The earlier book \"%1\" cannot be read as a book of eleven lines per "
                                                 "record.")
                .arg(shown));
    return static_cast<qint64>(layout.records.size());
}

// What the listing learns of one book: its count, and the notes it keeps of the change that wrote it.
struct BookSeen {
    std::optional<qint64> count;
    bool isProtected = false;
    std::optional<ChangeNote> inside; // from inside a protected book the key opens
    std::optional<ChangeNote> side;   // its side note, when it names these bytes
};

BookSeen seeBook(const QByteArray& path, const BookKey* key, QByteArray& buffer, FileLayout& layout) {
    BookSeen seen;
    const StoreResult<QByteArrayView> bytes = readEarlierBook(path, buffer);
    if (!bytes.ok())
        return seen;
    seen.side = readSideNote(path);
    if (!isProtectedBook(bytes.value())) {
        parseLayout(bytes.value(), layout, ParsePurpose::ForReading);
        if (layout.wellFormed())
            seen.count = static_cast<qint64>(layout.records.size());
        return seen;
    }
    seen.isProtected = true;
    if (!key || !key->isUnlocked())
        return seen;
    const QString shown = QFile::decodeName(path);
    OpenedEarlierBook earlierBook;
    QByteArrayView section;
    const StoreResult<QByteArrayView> text = earlierBook.open(bytes.value(), key, shown, &section);
    if (!text.ok())
        return seen;
    if (const StoreResult<qint64> count = countRecords(text.value(), shown, earlierBook.lines()); count.ok())
        seen.count = count.value();
    seen.inside = changeNoteOf(decodeBookEntries(section));
    return seen;
}

// The note of the change that made the earlier book stamped so into the book seen after it: the one inside it, else
// its side note, whichever names that stamp (a note naming another was written over a book since removed).
std::optional<ChangeNote> noteFor(const BookSeen& after, const QByteArray& stamp) {
    for (const std::optional<ChangeNote>* note : {&after.inside, &after.side})
        if (*note && (*note)->replaced == stamp)
            return **note;
    return std::nullopt;
}
} // namespace

EarlierBooks::EarlierBooks(QString directory, std::shared_ptr<BookKey> key, const Clock& clock)
    : m_directory(std::move(directory))
    , m_key(key ? std::move(key) : std::make_shared<BookKey>())
    , m_clock(&clock)
    , m_memory(std::make_unique<StoreMemory>()) {}

// Defaulted here, where BookKey and StoreMemory are complete types: the header only declares them,
// and a unique_ptr cannot destroy a type that is only declared.
EarlierBooks::~EarlierBooks() = default;
EarlierBooks::EarlierBooks(EarlierBooks&&) noexcept = default;
EarlierBooks& EarlierBooks::operator=(EarlierBooks&&) noexcept = default;

StoreResult<QString> EarlierBooks::folder() const {
    const StoreResult<QByteArray> book = realDataFile(m_directory);
    if (!book.ok())
        return book.error();
    return QFile::decodeName(earlierBooksFolderOf(book.value()));
}

StoreResult<QList<EarlierBook>> EarlierBooks::list() const {
    const StoreResult<QByteArray> book = realDataFile(m_directory);
    if (!book.ok())
        return book.error();
    const QByteArray folder = earlierBooksFolderOf(book.value());
    if (const StoreResult<bool> usable = checkEarlierBooksFolder(folder); !usable.ok())
        return earlierBooksFolderRefused(folder, usable.error());
    const std::vector<EarlierBookFile> files = earlierBookFiles(book.value());
    QList<EarlierBook> books;
    // Each row's change is noted in the book after it: the book itself for the newest.
    BookSeen after = seeBook(book.value(), m_key.get(), m_memory->buffer, m_memory->layout);
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        const BookSeen seen = seeBook(folder + '/' + it->name, m_key.get(), m_memory->buffer, m_memory->layout);
        books.append(EarlierBook{QFile::decodeName(it->name), it->time(), seen.count, seen.isProtected,
                                 noteFor(after, it->stamp)});
        after = seen;
    }
    return books;
}

StoreResult<qint64> EarlierBooks::open(const QString& fileName, QString password) {
    const StoreResult<QByteArray> path = earlierBookPath(m_directory, QFile::encodeName(fileName));
    if (!path.ok()) {
        wipeText(password);
        return path.error();
    }
    const QString shown = QFile::decodeName(path.value());
    QByteArray buffer;
    const StoreResult<QByteArrayView> bytes = readEarlierBook(path.value(), buffer);
    if (bytes.ok() && !isProtectedBook(bytes.value())) {
        wipeText(password);
        return storeError(
            StoreError::Kind::WrongBookKind,
            QCoreApplication::translate("Store", "The earlier book \"%1\" is not protected by a master password.")
                .arg(shown));
    }
    if (!bytes.ok()) {
        wipeText(password);
        return bytes.error();
    }
    auto key = std::make_unique<BookKey>();
    if (StoreStatus derived = deriveBookKey(std::move(password), bytes.value(), shown, *key); !derived.ok())
        return derived.error();
    OpenedEarlierBook opened;
    const StoreResult<QByteArrayView> text = opened.open(bytes.value(), key.get(), shown);
    if (!text.ok())
        return text.error();
    const StoreResult<qint64> count = countRecords(text.value(), shown, opened.lines());
    if (count.ok()) {
        m_openedKey = std::move(key);
        m_openedName = fileName;
    }
    return count;
}

StoreStatus EarlierBooks::restore(const QString& fileName, const ChangeOptions& options) {
    const QByteArray name = QFile::encodeName(fileName);
    QByteArray buffer;
    FileLayout layout;
    const BookKey* restoredKey = nullptr;
    bool restoresProtected = false;
    Rewrite rewrite;
    rewrite.copyName = SORT_COPY_NAME;
    rewrite.clock = m_clock;
    rewrite.createMissing = true;
    rewrite.note = options.note.value_or(ChangeNote{RESTORE_COMMAND, {}, false, {}});
    // The count restored, once the earlier book is read.
    const auto noteCount = [&](qint64 count) {
        if (!options.note)
            rewrite.note.detail = recordCountText(count);
    };
    // Under the book's lock, so the earlier book cannot go while it is read. A plain earlier book becomes the book
    // byte for byte. A protected one stays protected under the password it was saved with, and is a change made
    // now (restoredRecords): its records keep the identities they had, what differs from the book is changed now,
    // and the book's records it drops get deletion marks.
    QByteArray sealed;
    std::vector<Record> written;
    const auto wipeWritten = qScopeGuard([&] {
        for (Record& record : written)
            wipeRecord(record);
        wipeBytes(sealed.data(), sealed.size());
    });
    rewrite.replacement = [&](QByteArrayView current, const QByteArray& stamp) -> StoreResult<QByteArrayView> {
        const StoreResult<QByteArray> path = earlierBookPath(m_directory, name);
        if (!path.ok())
            return path.error();
        const QString shown = QFile::decodeName(path.value());
        const StoreResult<QByteArrayView> bytes = readEarlierBook(path.value(), buffer);
        if (!bytes.ok())
            return bytes.error();
        if (isProtectedBook(bytes.value())) {
            // Its key: the book's own when it was saved under the same one, else the one open() derived for it.
            restoresProtected = true;
            const BookKey* opened = m_openedName == fileName ? m_openedKey.get() : nullptr;
            OpenedEarlierBook earlierBook;
            const StoreResult<QByteArrayView> text =
                openWithFittingKey(earlierBook, bytes.value(), {m_key.get(), opened}, shown, restoredKey);
            if (!text.ok() && text.error().kind == StoreError::Kind::BookLocked)
                return storeError(StoreError::Kind::BookLocked,
                                  QCoreApplication::translate(
                                      "Store", "The earlier book \"%1\" is protected by the master password it "
                                               "was saved with: open it with that password first.")
                                      .arg(shown));
            if (!text.ok())
                return text.error();
            if (const StoreResult<qint64> count = countRecords(text.value(), shown, earlierBook.lines()); count.ok())
                noteCount(count.value());
            if (bytes.value() == current)
                return bytes.value();
            std::vector<Record> currentRecords;
            DeletionMarks currentMarks;
            if (isProtectedBook(current) && m_key->isUnlocked() && keyFitsBook(*m_key, current)) {
                OpenedEarlierBook book;
                QByteArrayView section;
                if (const StoreResult<QByteArrayView> now = book.open(current, m_key.get(), shown, &section);
                    now.ok()) {
                    currentRecords = decodeAllRecords(now.value(), book.lines());
                    currentMarks = deletionMarksOf(section);
                }
            }
            RestoredRecords restored =
                restoredRecords(decodeAllRecords(text.value(), earlierBook.lines()), currentRecords, currentMarks,
                                m_clock->nowUtc().toMSecsSinceEpoch());
            for (Record& record : currentRecords)
                wipeRecord(record);
            written = std::move(restored.records);
            ChangeNote stamped = rewrite.note;
            stamped.replaced = stamp;
            return sealBook(written, restored.marks, stamped, *restoredKey, sealed);
        }
        parseLayout(bytes.value(), layout, ParsePurpose::ForWriting);
        if (!layout.wellFormed())
            return storeError(StoreError::Kind::DamagedFile,
                              QCoreApplication::translate(
                                  "Store", "The earlier book \"%1\" cannot be read as a book of eleven lines per "
                                           "record, so it is not restored.")
                                  .arg(shown));
        noteCount(static_cast<qint64>(layout.records.size()));
        return bytes.value();
    };
    if (StoreStatus restored = rewriteDataFile(m_directory, rewrite, *m_memory); !restored.ok())
        return restored;
    // The book's faces now read the book restored: with its key, or, plain, with none.
    if (!restoresProtected)
        m_key->lock();
    else if (restoredKey == m_openedKey.get())
        m_key->takeFrom(*m_openedKey);
    if (restoresProtected) {
        m_openedKey.reset();
        m_openedName.clear();
    }
    return {};
}

std::vector<std::unique_ptr<BookKey>> earlierBookKeysOf(const QString& directory, const BookKey& known,
                                                        const QString& password) {
    std::vector<std::unique_ptr<BookKey>> derived;
    std::vector<QByteArray> tried; // the headers' starts a derivation was made for
    const StoreResult<QByteArray> book = realDataFile(directory);
    if (!book.ok())
        return derived;
    const QByteArray folder = earlierBooksFolderOf(book.value());
    if (!checkEarlierBooksFolder(folder).ok())
        return derived;
    for (const EarlierBookFile& file : earlierBookFiles(book.value())) {
        const QByteArray path = folder + '/' + file.name;
        const QString shown = QFile::decodeName(path);
        QByteArray buffer;
        FileReader reader(buffer);
        if (!reader.open(path).ok())
            continue;
        // The header is all a key is derived from and told by.
        const QByteArray start = reader.peek(PROTECTED_DETECT_BYTES);
        if (!isProtectedBook(start) || !readProtectedHeader(start, shown).ok() || keyFitsBook(known, start) ||
            std::any_of(derived.begin(), derived.end(), [&](const auto& key) { return keyFitsBook(*key, start); }) ||
            std::any_of(tried.begin(), tried.end(), [&](const QByteArray& other) { return start.startsWith(other); }))
            continue;
        tried.push_back(start.left(known.headerStart().size()));
        auto key = std::make_unique<BookKey>();
        // A copy of the password: the derivation wipes what it is handed. Another password's fails, and is skipped.
        if (deriveBookKey(QString(password.constData(), password.size()), start, shown, *key).ok())
            derived.push_back(std::move(key));
    }
    return derived;
}

StoreStatus resealEarlierBooks(const QString& directory, const std::vector<const BookKey*>& from, const BookKey& to) {
    const StoreResult<QByteArray> book = realDataFile(directory);
    if (!book.ok())
        return book.error();
    const QByteArray folder = earlierBooksFolderOf(book.value());
    if (const StoreResult<bool> usable = checkEarlierBooksFolder(folder); !usable.ok())
        return earlierBooksFolderRefused(folder, usable.error());
    QByteArray buffer;
    QByteArray sealed;
    StoreStatus result;
    bool removed = false;
    for (const EarlierBookFile& file : earlierBookFiles(book.value())) {
        const QByteArray path = folder + '/' + file.name;
        const QString shown = QFile::decodeName(path);
        const StoreResult<QByteArrayView> bytes = readEarlierBook(path, buffer);
        if (!bytes.ok() || !isProtectedBook(bytes.value()) || !readProtectedHeader(bytes.value(), shown).ok())
            continue;
        OpenedEarlierBook earlierBook;
        const BookKey* used = nullptr;
        QByteArrayView section;
        const StoreResult<QByteArrayView> text =
            openWithFittingKey(earlierBook, bytes.value(), from, shown, used, &section);
        if (!text.ok())
            continue; // another password's, or damaged: left as it is
        // Its change note stays inside it, and its side note is made to name its new bytes.
        std::vector<QByteArrayView> pieces{text.value()};
        if (!section.isEmpty())
            pieces.insert(pieces.end(), {QByteArrayView(&BOOK_SECTION_MARK, 1), section});
        const std::optional<ChangeNote> side = readSideNote(path);
        const QByteArrayView resealed = sealProtectedBook(pieces, to, sealed);
        const StoreStatus written = replaceFileAtomically(
            ReplaceTarget{path, path + EARLIER_BOOK_COPY_SUFFIX, folder, true}, {resealed}, nullptr);
        if (written.ok()) {
            if (side)
                writeSideNote(path, *side, true);
            continue;
        }
        removed = ::unlink(path.constData()) == 0 || removed;
        ::unlink((path + CHANGE_NOTE_SUFFIX).constData());
        if (result.ok())
            result = storeError(written.error().kind,
                                QCoreApplication::translate(
                                    "Store", "The earlier book \"%1\" could not be written under the new master "
                                             "password, so it was removed: %2")
                                    .arg(shown, written.error().message));
    }
    wipeBytes(sealed.data(), sealed.size());
    // The removals reach the disk: the old password must not find them again after a power cut.
    if (removed)
        flushDirectory(folder);
    return result;
}
