#include "store/book_protection.h"

#include <QCoreApplication>

#include "store/book_key.h"
#include "store/change_note.h"
#include "store/data_file_rewrite.h"
#include "store/earlier_book_keeping.h"
#include "store/earlier_books.h"
#include "store/file_reader.h"
#include "store/store_errors.h"
#include "store/store_files.h"

#include <unistd.h>

#include <utility>

namespace {

// A book the master-password operations read whole, wiped when they are done with it.
class WholeBook {
public:
    ~WholeBook() { wipeBytes(m_buffer.data(), m_buffer.size()); }

    StoreStatus read(const QString& path) {
        FileReader reader(m_buffer);
        if (StoreStatus opened = reader.open(path); !opened.ok())
            return opened;
        const StoreResult<QByteArrayView> read = reader.readAll();
        if (!read.ok())
            return read.error();
        m_size = read.value().size();
        return {};
    }
    QByteArrayView bytes() const { return QByteArrayView(m_buffer.constData(), m_size); }
    QByteArray& buffer() { return m_buffer; }

private:
    QByteArray m_buffer;
    qsizetype m_size = 0;
};

StoreError notProtected(const QString& path) {
    return storeError(
        StoreError::Kind::WrongBookKind,
        QCoreApplication::translate("Store", "The book \"%1\" is not protected by a master password.").arg(path));
}

// The memory of one master-password rewrite: wiped by the rewrite, and given back afterwards, since these rewrites
// are rare.
StoreStatus rewriteOnce(const QString& directory, const Rewrite& rewrite) {
    StoreMemory memory;
    return rewriteDataFile(directory, rewrite, memory);
}

} // namespace

BookProtection::BookProtection(QString directory, std::shared_ptr<BookKey> key, const Clock& clock)
    : m_directory(std::move(directory))
    , m_key(key ? std::move(key) : std::make_shared<BookKey>())
    , m_clock(&clock) {}

BookProtection::~BookProtection() = default;
BookProtection::BookProtection(BookProtection&&) noexcept = default;
BookProtection& BookProtection::operator=(BookProtection&&) noexcept = default;

StoreResult<BookKind> BookProtection::kind() const {
    const QString path = appFilePath(m_directory, DATA_FILE_NAME);
    QByteArray buffer;
    FileReader reader(buffer);
    if (StoreStatus opened = reader.open(path); !opened.ok()) {
        if (opened.error().kind == StoreError::Kind::MissingFile)
            return BookKind::Missing;
        return opened.error();
    }
    // Enough to tell the kind and to check the header (and that the file is not cut short of it).
    static_assert(PROTECTED_DETECT_BYTES >= PROTECTED_HEADER_BYTES + PROTECTED_TAG_BYTES);
    const QByteArray start = reader.peek(PROTECTED_DETECT_BYTES);
    if (!isProtectedBook(start))
        return BookKind::Plain;
    const StoreResult<ProtectedHeader> header = readProtectedHeader(start, path);
    if (!header.ok())
        return {BookKind::Protected, header.error()};
    return BookKind::Protected;
}

bool BookProtection::isUnlocked() const {
    if (!m_key->isUnlocked())
        return false;
    QByteArray buffer;
    FileReader reader(buffer);
    if (reader.open(appFilePath(m_directory, DATA_FILE_NAME)).ok() &&
        keyFitsBook(*m_key, reader.peek(PROTECTED_HEADER_BYTES)))
        return true;
    // Of no use any more, and not to be kept where a later book could be written with it.
    m_key->lock();
    return false;
}

StoreStatus BookProtection::verify(QString password, BookKey& into) const {
    const QString path = appFilePath(m_directory, DATA_FILE_NAME);
    WholeBook book;
    if (StoreStatus read = book.read(path); !read.ok()) {
        wipeText(password);
        return read;
    }
    if (!isProtectedBook(book.bytes())) {
        wipeText(password);
        return notProtected(path);
    }
    if (StoreStatus derived = deriveBookKey(std::move(password), book.bytes(), path, into); !derived.ok())
        return derived;
    // The key is right; the whole book must open with it too, or it is damaged.
    const StoreResult<QByteArrayView> opened = openProtectedBook(book.buffer(), book.bytes().size(), &into, path);
    if (!opened.ok()) {
        into.lock();
        return opened.error();
    }
    return {};
}

StoreStatus BookProtection::unlock(QString password) {
    BookKey key;
    if (StoreStatus verified = verify(std::move(password), key); !verified.ok())
        return verified;
    m_key->takeFrom(key);
    return {};
}

void BookProtection::lock() {
    m_key->lock();
}

StoreStatus BookProtection::checkMasterPassword(QString password) const {
    BookKey key; // wiped as it goes
    return verify(std::move(password), key);
}

StoreStatus BookProtection::setMasterPassword(QString password, std::optional<KdfCost> cost) {
    BookKey key;
    if (StoreStatus made = makeBookKey(std::move(password), cost, key); !made.ok())
        return made;
    Rewrite rewrite;
    rewrite.copyName = SORT_COPY_NAME;
    rewrite.clock = m_clock;
    rewrite.createMissing = true;
    rewrite.bookChange = BookChange::Protect;
    rewrite.writeKey = &key;
    rewrite.note.command = SET_MASTER_PASSWORD_COMMAND;
    if (StoreStatus written = rewriteOnce(m_directory, rewrite); !written.ok())
        return written;
    // Its plain earlier books went with the rewrite (cleanEarlierBooks); the protected ones stay.
    m_key->takeFrom(key);
    return {};
}

StoreStatus BookProtection::changeMasterPassword(QString current, QString replacement, std::optional<KdfCost> cost) {
    // Refused before the current one costs a derivation.
    if (replacement.isEmpty()) {
        wipeText(current);
        return storeError(StoreError::Kind::EmptyPassword,
                          QCoreApplication::translate("Store", "The master password is empty."));
    }
    // Kept for the earlier books saved under the current password with a salt of their own; wiped below.
    QString old(current.constData(), current.size());
    BookKey currentKey;
    if (StoreStatus verified = verify(std::move(current), currentKey); !verified.ok()) {
        wipeText(replacement);
        wipeText(old);
        return verified;
    }
    BookKey key;
    if (StoreStatus made = makeBookKey(std::move(replacement), cost, key); !made.ok()) {
        wipeText(old);
        return made;
    }
    // Every key the current password opens earlier books with: the book's own, and those of older salts of it.
    const std::vector<std::unique_ptr<BookKey>> olderKeys = earlierBookKeysOf(m_directory, currentKey, old);
    wipeText(old);
    std::vector<const BookKey*> superseded{&currentKey};
    for (const auto& older : olderKeys)
        superseded.push_back(older.get());
    Rewrite rewrite;
    rewrite.copyName = SORT_COPY_NAME;
    rewrite.clock = m_clock;
    rewrite.key = &currentKey;
    rewrite.bookChange = BookChange::Reprotect;
    rewrite.writeKey = &key;
    rewrite.note.command = CHANGE_MASTER_PASSWORD_COMMAND;
    for (const BookKey* superseding : superseded)
        rewrite.supersededKeys.push_back(superseding->headerStart());
    // Once the book is rewritten the change is done (an earlier book that could not be rewritten is gone instead).
    rewrite.afterReplace = [&] { resealEarlierBooks(m_directory, superseded, key); };
    if (StoreStatus written = rewriteOnce(m_directory, rewrite); !written.ok())
        return written;
    m_key->takeFrom(key);
    return {};
}

StoreStatus BookProtection::removeMasterPassword(QString current) {
    BookKey currentKey;
    if (StoreStatus verified = verify(std::move(current), currentKey); !verified.ok())
        return verified;
    Rewrite rewrite;
    rewrite.copyName = SORT_COPY_NAME;
    rewrite.clock = m_clock;
    rewrite.key = &currentKey;
    rewrite.bookChange = BookChange::Unprotect;
    rewrite.note.command = REMOVE_MASTER_PASSWORD_COMMAND;
    if (StoreStatus written = rewriteOnce(m_directory, rewrite); !written.ok())
        return written;
    m_key->lock();
    return {};
}
