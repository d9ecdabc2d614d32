#include "shell/protected_earlier_book.h"

#include "store/book_key.h"
#include "store/file_layout.h"
#include "store/file_reader.h"
#include "store/protected_book.h"
#include "store/store_errors.h"

namespace {

// A protected book read whole into memory that is wiped when it goes, the decrypted text with it.
class WipedBook {
public:
    ~WipedBook() { wipeBytes(m_buffer.data(), m_buffer.size()); }

    StoreStatus read(const QString& path) {
        FileReader reader(m_buffer);
        if (StoreStatus opened = reader.open(path); !opened.ok())
            return opened;
        const StoreResult<QByteArrayView> bytes = reader.readAll();
        if (!bytes.ok())
            return bytes.error();
        m_size = bytes.value().size();
        return {};
    }
    QByteArrayView bytes() const { return {m_buffer.constData(), m_size}; }

    StoreResult<qint64> recordCount(const BookKey* key, const QString& path) {
        const StoreResult<QByteArrayView> text = openProtectedBook(m_buffer, m_size, key, path);
        if (!text.ok())
            return text.error();
        FileLayout layout;
        parseLayout(text.value(), layout, ParsePurpose::ForReading);
        if (!layout.wellFormed())
            return storeError(StoreError::Kind::DamagedFile,
                              QStringLiteral("The earlier book \"%1\" cannot be read as a book of eleven lines per "
                                             "record.")
                                  .arg(path));
        return static_cast<qint64>(layout.records.size());
    }

private:
    QByteArray m_buffer;
    qsizetype m_size = 0;
};

} // namespace

bool isProtectedFile(const QString& path) {
    QByteArray start;
    FileReader reader(start);
    return reader.open(path).ok() && isProtectedBook(reader.peek(PROTECTED_SIGNATURE_BYTES));
}

StoreResult<qint64> protectedRecordCount(const QString& path, const BookKey* key) {
    WipedBook book;
    if (StoreStatus read = book.read(path); !read.ok())
        return read.error();
    return book.recordCount(key, path);
}

StoreResult<qint64> unlockProtectedRecordCount(const QString& path, QString password, BookKey& key) {
    WipedBook book;
    if (StoreStatus read = book.read(path); !read.ok()) {
        wipeText(password);
        return read.error();
    }
    if (StoreStatus derived = deriveBookKey(std::move(password), book.bytes(), path, key); !derived.ok())
        return derived.error();
    const StoreResult<qint64> count = book.recordCount(&key, path);
    if (!count.ok())
        key.lock();
    return count;
}
