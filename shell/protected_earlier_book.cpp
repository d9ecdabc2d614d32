#include "shell/protected_earlier_book.h"

#include "store/book_key.h"
#include "store/file_layout.h"
#include "store/file_reader.h"
#include "store/protected_book.h"
#include "store/store_errors.h"

namespace {

// A protected book read whole; it is decrypted in place, so it is wiped when it goes.
struct WipedBook {
    QByteArray bytes;
    ~WipedBook() { wipeBytes(bytes.data(), bytes.size()); }
};

StoreStatus readWhole(const QString& path, WipedBook& book) {
    const StoreResult<QByteArray> read = readBoundedFile(path, DATA_FILE_MAX_BYTES);
    if (!read.ok())
        return read.error();
    book.bytes = read.value();
    return {};
}

StoreResult<qint64> recordCount(WipedBook& book, const BookKey* key, const QString& path) {
    const StoreResult<QByteArrayView> text = openProtectedBook(book.bytes, book.bytes.size(), key, path);
    if (!text.ok())
        return text.error();
    FileLayout layout;
    parseLayout(text.value(), layout, ParsePurpose::ForReading);
    if (!layout.wellFormed())
        return storeError(
            StoreError::Kind::DamagedFile,
            QStringLiteral("The earlier book \"%1\" cannot be read as a book of eleven lines per record.").arg(path));
    return static_cast<qint64>(layout.records.size());
}

} // namespace

bool isProtectedFile(const QString& path) {
    QByteArray start;
    FileReader reader(start);
    return reader.open(path).ok() && isProtectedBook(reader.peek(PROTECTED_SIGNATURE_BYTES));
}

StoreResult<qint64> protectedRecordCount(const QString& path, const BookKey* key) {
    WipedBook book;
    if (StoreStatus read = readWhole(path, book); !read.ok())
        return read.error();
    return recordCount(book, key, path);
}

StoreResult<qint64> unlockProtectedRecordCount(const QString& path, QString password, BookKey& key) {
    WipedBook book;
    if (StoreStatus read = readWhole(path, book); !read.ok()) {
        wipeText(password);
        return read.error();
    }
    if (StoreStatus derived = deriveBookKey(std::move(password), book.bytes, path, key); !derived.ok())
        return derived.error();
    const StoreResult<qint64> count = recordCount(book, &key, path);
    if (!count.ok())
        key.lock();
    return count;
}
