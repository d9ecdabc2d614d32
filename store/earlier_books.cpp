#include "store/earlier_books.h"

#include "store/book_generations.h"
#include "store/data_file_rewrite.h"
#include "store/file_layout.h"
#include "store/file_reader.h"
#include "store/protected_book.h"
#include "store/store_errors.h"
#include "store/store_files.h"

#include <QFile>

#include <algorithm>

namespace {
// The bytes of a kept file, read as the book is (a regular file, bounded), into buffer.
StoreResult<QByteArrayView> readGeneration(const QByteArray& path, QByteArray& buffer) {
    FileReader reader(buffer);
    if (StoreStatus opened = reader.open(path); !opened.ok())
        return opened.error();
    return reader.readAll();
}
} // namespace

EarlierBooks::EarlierBooks(QString directory)
    : m_directory(std::move(directory))
    , m_memory(std::make_unique<StoreMemory>()) {}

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
    const std::vector<GenerationFile> files = generationFiles(book.value());
    QList<EarlierBook> books;
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        EarlierBook earlier{QFile::decodeName(it->name), it->time(), std::nullopt};
        const StoreResult<QByteArrayView> bytes = readGeneration(folder + '/' + it->name, m_memory->buffer);
        if (bytes.ok()) {
            parseLayout(bytes.value(), m_memory->layout, ParsePurpose::ForReading);
            if (m_memory->layout.wellFormed())
                earlier.recordCount = static_cast<qint64>(m_memory->layout.records.size());
        }
        books.append(earlier);
    }
    return books;
}

StoreStatus EarlierBooks::restore(const QString& fileName) {
    const QByteArray name = QFile::encodeName(fileName);
    QByteArray buffer;
    FileLayout layout;
    Rewrite rewrite;
    rewrite.copyName = SORT_COPY_NAME;
    rewrite.createMissing = true;
    // Under the book's lock, so the earlier book cannot go while it is read. The book becomes the file as it was,
    // byte for byte: a protected one stays protected under the password it was saved with.
    rewrite.replacement = [&]() -> StoreResult<QByteArrayView> {
        const StoreResult<QByteArray> book = realDataFile(m_directory);
        if (!book.ok())
            return book.error();
        const std::vector<GenerationFile> files = generationFiles(book.value());
        const QByteArray path = earlierBooksFolderOf(book.value()) + '/' + name;
        const QString shown = QFile::decodeName(path);
        if (std::none_of(files.begin(), files.end(), [&](const GenerationFile& f) { return f.name == name; }))
            return storeError(StoreError::Kind::MissingFile,
                              QStringLiteral("There is no earlier book \"%1\" (any more).").arg(shown));
        const StoreResult<QByteArrayView> bytes = readGeneration(path, buffer);
        if (!bytes.ok())
            return bytes.error();
        if (isProtectedBook(bytes.value())) {
            if (const auto header = readProtectedHeader(bytes.value(), shown); !header.ok())
                return header.error();
            return bytes.value();
        }
        parseLayout(bytes.value(), layout, ParsePurpose::ForWriting);
        if (!layout.wellFormed())
            return storeError(StoreError::Kind::DamagedFile,
                              QStringLiteral("The earlier book \"%1\" cannot be read as a book of eleven lines per "
                                             "record, so it is not restored.")
                                  .arg(shown));
        return bytes.value();
    };
    return rewriteDataFile(m_directory, rewrite, *m_memory);
}
