#include "store/record_file.h"

#include <QCoreApplication>
#include <QSet>

#include "store/book_key.h"
#include "store/data_file_rewrite.h"
#include "store/file_layout.h"
#include "store/file_reader.h"
#include "store/protected_book.h"
#include "store/record_identity.h"
#include "store/store_errors.h"
#include "store/text_codec.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <span>

namespace {
// Goes through the data file piece by piece, each piece starting where a record starts, and parses each. A
// protected book is read whole, decrypted in place, gone through in pieces cut as the file reader cuts a file (so
// that each stays in the processor's cache while it is parsed and handed over), and wiped when the walk ends.
class RecordPieces {
public:
    RecordPieces(StoreMemory& memory, const BookKey* key)
        : layout(memory.layout)
        , m_buffer(memory.buffer)
        , m_key(key)
        , m_reader(memory.buffer) {}
    ~RecordPieces() {
        if (text == BookEncoding::Utf8)
            wipeBytes(m_buffer.data(), m_readSize);
    }
    RecordPieces(const RecordPieces&) = delete;
    RecordPieces& operator=(const RecordPieces&) = delete;

    // longestLine: see FileReader::cutLinesLongerThan (0: every line whole).
    // section, when given, gets a protected book's section of entries after the records (store/protected_book.h).
    StoreStatus open(const QString& path, qsizetype longestLine = 0, QByteArrayView* section = nullptr) {
        if (!windows1252().valid)
            return charsetMissing(path);
        if (StoreStatus opened = m_reader.open(path); !opened.ok())
            return opened;
        if (!isProtectedBook(m_reader.peek(PROTECTED_DETECT_BYTES))) {
            m_reader.cutLinesLongerThan(longestLine);
            return {};
        }
        text = BookEncoding::Utf8;
        const StoreResult<QByteArrayView> read = m_reader.readAll();
        if (!read.ok())
            return read.error();
        m_readSize = read.value().size();
        quint16 version = 0;
        const StoreResult<QByteArrayView> opened =
            openProtectedBook(m_buffer, m_readSize, m_key, path, section, &version);
        if (!opened.ok())
            return opened.error();
        m_whole = opened.value();
        m_path = path;
        lines = linesPerRecord(version);
        m_sealed = QByteArrayView(m_buffer.constData(), m_readSize);
        m_checked = m_key->isCheckedBook(m_sealed);
        return {};
    }

    // Parses the next piece; false at the end of the file or on a read error.
    bool next() {
        const bool decrypted = text == BookEncoding::Utf8;
        if (m_started) {
            m_recordsBefore += static_cast<qint64>(layout.records.size());
            if (decrypted)
                keepInMemory(layout.completeEnd());
            else
                m_reader.keep(layout.completeEnd());
        }
        m_started = true;
        if (!m_damage.ok() || (decrypted ? !nextInMemory() : !m_reader.next(piece)))
            return false;
        parseLayout(piece, layout, ParsePurpose::ForReading, lineFinder(), nullptr, lines);
        if (lines == LINES_WITH_IDENTITY && !m_checked)
            return checkIdentities();
        return true;
    }

    // The number of records in the pieces before this one.
    qint64 recordsBefore() const { return m_recordsBefore; }
    bool atEnd() const { return text == BookEncoding::Utf8 ? m_textAtEnd : m_reader.atEnd(); }
    StoreStatus status() const { return m_damage.ok() ? StoreStatus(m_reader.error()) : m_damage; }
    bool identities() const { return lines == LINES_WITH_IDENTITY; }
    // The lines a plain book would hold for the records and lines of this one: a record's twelfth line is none.
    qint64 fieldLines(qint64 records, qint64 lineCount) const {
        const qint64 complete = lineCount / lines;
        return (records + complete) * FIELDS_PER_RECORD + std::min<qint64>(lineCount % lines, FIELDS_PER_RECORD);
    }
    QByteArrayView record(qsizetype index) const {
        const StoredRecord& r = layout.records[static_cast<std::size_t>(index)];
        return piece.sliced(r.begin, r.end - r.begin);
    }
    // The bytes from record index on, complete or not.
    QByteArrayView from(qsizetype index) const {
        const auto complete = static_cast<qsizetype>(layout.records.size());
        return piece.sliced(index < complete ? layout.records[static_cast<std::size_t>(index)].begin
                                             : layout.completeEnd());
    }

    QByteArrayView piece;
    FileLayout& layout;
    BookEncoding text = BookEncoding::Windows1252;
    int lines = FIELDS_PER_RECORD; // per record

private:
    // Every record's twelfth line is well-formed, and no identity comes twice in the book: a book that breaks it is
    // damaged, and its reading stops.
    bool checkIdentities() {
        m_damage = checkIdentityLines(piece, layout, m_path, &m_ids);
        if (m_damage.ok() && m_textAtEnd) {
            if (idTwice(m_ids))
                m_damage = storeError(StoreError::Kind::DamagedBook,
                                      QCoreApplication::translate(
                                          "Store", "The protected book \"%1\" is damaged: two of its records have "
                                                   "the same identity.")
                                          .arg(m_path));
            else
                m_key->noteCheckedBook(m_sealed);
        }
        return m_damage.ok();
    }

    // The decrypted text from `from` on of the current piece comes again at the start of the next; a piece that
    // holds no whole record makes the next one larger.
    void keepInMemory(qsizetype from) {
        m_textAt += from;
        m_window = from == 0 ? 2 * m_window : READ_PIECE_BYTES;
    }

    // The next piece of the decrypted text: up to the last line feed in the window, or the first after it; the
    // rest of the text when that is all.
    bool nextInMemory() {
        if (m_textAtEnd)
            return false;
        const QByteArrayView rest = m_whole.sliced(m_textAt);
        qsizetype end = rest.size();
        if (rest.size() > m_window) {
            const void* lf = memrchr(rest.data(), '\n', static_cast<std::size_t>(m_window));
            if (!lf)
                lf = std::memchr(rest.data() + m_window, '\n', static_cast<std::size_t>(rest.size() - m_window));
            if (lf)
                end = static_cast<const char*>(lf) - rest.data() + 1;
        }
        piece = rest.first(end);
        m_textAtEnd = end == rest.size();
        return !piece.isEmpty();
    }

    QByteArray& m_buffer;
    const BookKey* m_key;
    FileReader m_reader;
    qsizetype m_readSize = 0;
    QByteArrayView m_whole;
    qsizetype m_textAt = 0;
    qsizetype m_window = READ_PIECE_BYTES;
    bool m_textAtEnd = false;
    qint64 m_recordsBefore = 0;
    bool m_started = false;
    QString m_path;
    QByteArrayView m_sealed; // the book as read, before it was decrypted in place: its seal stays
    bool m_checked = false;  // the key saw this book checked already
    StoreStatus m_damage;
    std::vector<RecordIdBytes> m_ids;
};

// The memory an operation works in: the file's kept memory, or, for a call made from inside another operation on
// the same file (a readRecords visitor calling back), memory of its own, so that the lines the outer operation hands
// over stay where they are.
class MemoryLease {
public:
    explicit MemoryLease(std::unique_ptr<StoreMemory>& kept)
        : m_kept(kept)
        , m_took(kept != nullptr)
        , m_memory(m_took ? std::move(kept) : std::make_unique<StoreMemory>()) {}
    ~MemoryLease() {
        if (m_took)
            m_kept = std::move(m_memory);
    }
    MemoryLease(const MemoryLease&) = delete;
    MemoryLease& operator=(const MemoryLease&) = delete;

    StoreMemory& operator*() const { return *m_memory; }

private:
    std::unique_ptr<StoreMemory>& m_kept;
    bool m_took;
    std::unique_ptr<StoreMemory> m_memory;
};

StoreError emptyLine(qint64 line, const QString& path) {
    return storeError(
        StoreError::Kind::EmptyLine,
        QCoreApplication::translate("Store", "Line %1 of the data file \"%2\" is empty.").arg(line).arg(path));
}

StoreError endsInside(qint64 record, const QString& path) {
    return storeError(StoreError::Kind::ReadPastEnd,
                      QCoreApplication::translate("Store", "The data file \"%1\" ends before the end of record %2.")
                          .arg(path)
                          .arg(record));
}

// Adds the records at the end of the file, then sorts or not. Each is checked and encoded in the character set of
// the book being written, all into memory.added with the room for all set aside first (no copy of the text is left
// behind unwiped); a record that cannot be stored refuses the whole change.
StoreStatus addAtEnd(const QString& directory, const BookKey* key, const Clock& clock, StoreMemory& memory,
                     std::span<const Record> records, bool sort, const ChangeOptions& options = {},
                     ChangeNote note = {}, const DeletionMarks& marks = {}) {
    Rewrite rewrite;
    rewrite.clock = &clock;
    rewrite.note = options.note.value_or(std::move(note));
    rewrite.plainOverEmptiedBook = options.plainOverEmptiedBook;
    rewrite.copyName = SORT_COPY_NAME;
    rewrite.createMissing = true;
    rewrite.sort = sort;
    rewrite.key = key;
    rewrite.change = [&](RecordSpans& spans, RecordChange& change) {
        const BookEncoding text = change.text;
        const QString path = appFilePath(directory, DATA_FILE_NAME);
        QByteArray& out = memory.added;
        out.resize(0);
        qsizetype most = 0;
        for (const Record& record : records) {
            for (const QString& field : record.fields)
                most += 3 * field.size() + 3;
            if (text == BookEncoding::Utf8)
                most += identityLineRoom(record);
        }
        out.reserve(most);
        std::vector<qsizetype> ends;
        ends.reserve(records.size());
        // A record that comes with an identity (an own export read back) keeps it, unless the book holds that id
        // already or an earlier record of these took it: no book holds an identity twice.
        QSet<QByteArray> held;
        const bool anyGiven = text == BookEncoding::Utf8 &&
                              (!marks.empty() || std::any_of(records.begin(), records.end(),
                                                             [](const Record& r) { return !r.identity.isEmpty(); }));
        if (anyGiven)
            for (const RecordSpan& span : spans)
                held.insert(recordId(span.block));
        for (const Record& record : records) {
            if (StoreStatus storable = checkStorable(record, path, text); !storable.ok())
                return storable;
            if (text == BookEncoding::Utf8) {
                // A record added is a new one: it gets an identity of its own.
                Record added = record;
                if (added.identity.id.size() != RECORD_ID_BYTES || held.contains(added.identity.id))
                    added.identity = newIdentity(change.now);
                if (anyGiven)
                    held.insert(added.identity.id);
                appendEncodedRecord(added, text, out);
            } else {
                appendEncodedRecord(record, text, out);
            }
            ends.push_back(out.size());
        }
        qsizetype begin = 0;
        for (const qsizetype end : ends) {
            spans.push_back(encodedSpan(QByteArrayView(out.constData() + begin, end - begin)));
            begin = end;
        }
        // A mark of a record the book holds (or now adds) is no deletion of it: that record stays.
        if (text == BookEncoding::Utf8)
            for (const DeletionMark& mark : marks)
                if (!held.contains(mark.id))
                    change.deleted.push_back(mark);
        return StoreStatus();
    };
    return rewriteDataFile(directory, rewrite, memory);
}
} // namespace

QString RecordLines::line(int k) const {
    return decodeStored(storedLine(m_block, k), m_text);
}

QString RecordLines::field(int k) const {
    return decodeField(storedLine(m_block, k), m_text);
}

bool RecordLines::appendField(int k, QString& text, qsizetype maxCharacters) const {
    return appendDecodedFieldPrefix(storedLine(m_block, k), m_text, text, maxCharacters);
}

RecordExtras RecordLines::extras() const {
    RecordExtras extras;
    if (m_text != BookEncoding::Utf8)
        return extras;
    const QByteArrayView line = storedLine(m_block, FIELDS_PER_RECORD);
    // A line of the identity's three items alone (store/record_identity.h), as most records have, holds no extras:
    // nothing to decode, and a malformed one would give none either.
    if (std::count(line.begin(), line.end(), '\t') < 3 || !readExtras(line, extras))
        extras = {};
    return extras;
}

Record RecordLines::record() const {
    return decodeRecord(m_block, m_text, m_text == BookEncoding::Utf8 && !recordId(m_block).isEmpty());
}

RecordFile::RecordFile(QString directory, std::shared_ptr<BookKey> key, const Clock& clock)
    : m_directory(std::move(directory))
    , m_key(std::move(key))
    , m_clock(&clock)
    , m_memory(std::make_unique<StoreMemory>()) {}

RecordFile::~RecordFile() = default;
RecordFile::RecordFile(RecordFile&&) noexcept = default;
RecordFile& RecordFile::operator=(RecordFile&&) noexcept = default;

QString RecordFile::dataFilePath() const {
    return appFilePath(m_directory, DATA_FILE_NAME);
}

StoreResult<qint64> RecordFile::countLines() const {
    const MemoryLease memory(m_memory);
    RecordPieces pieces(*memory, m_key.get());
    if (StoreStatus opened = pieces.open(dataFilePath()); !opened.ok())
        return opened.error();
    qint64 lines = 0;
    // The last piece parsed holds every line after the records before it.
    while (pieces.next())
        lines = pieces.fieldLines(pieces.recordsBefore(), pieces.layout.lineCount);
    if (!pieces.status().ok())
        return pieces.status().error();
    return lines;
}

StoreStatus RecordFile::readRecords(const RecordVisitor& visit, qsizetype longestLine, DeletionMarks* marks) const {
    const MemoryLease memory(m_memory);
    RecordPieces pieces(*memory, m_key.get());
    QByteArrayView section;
    if (StoreStatus opened = pieces.open(dataFilePath(), longestLine, marks ? &section : nullptr); !opened.ok())
        return opened;
    if (marks && !readDeletionMarks(section, *marks))
        return storeError(StoreError::Kind::DamagedBook,
                          QCoreApplication::translate(
                              "Store", "The protected book \"%1\" is damaged: a mark of a deleted record is malformed.")
                              .arg(dataFilePath()));
    while (pieces.next()) {
        const qint64 before = pieces.recordsBefore();
        const qsizetype readable = pieces.layout.readableRecords();
        for (qsizetype i = 0; i < readable; ++i)
            visit(static_cast<int>(before + i + 1), RecordLines(pieces.record(i), pieces.text));
        if (pieces.layout.firstEmptyLine != 0)
            return emptyLine(before * pieces.lines + pieces.layout.firstEmptyLine, dataFilePath());
        if (pieces.atEnd() && pieces.layout.lineCount % pieces.lines != 0)
            return storeError(StoreError::Kind::ReadPastEnd,
                              QCoreApplication::translate("Store", "The data file \"%1\" ends inside record %2.")
                                  .arg(dataFilePath())
                                  .arg(before + readable + 1));
    }
    return pieces.status();
}

StoreResult<Record> RecordFile::readRecord(int n) const {
    if (n < 1)
        return storeError(StoreError::Kind::BadRecordNumber,
                          QCoreApplication::translate("Store", "There is no record %1 in \"%2\": records count from 1.")
                              .arg(n)
                              .arg(dataFilePath()));
    const MemoryLease memory(m_memory);
    RecordPieces pieces(*memory, m_key.get());
    if (StoreStatus opened = pieces.open(dataFilePath()); !opened.ok())
        return opened.error();
    while (pieces.next()) {
        const FileLayout& layout = pieces.layout;
        const qint64 index = n - 1 - pieces.recordsBefore();
        if (index < layout.readableRecords())
            return decodeRecord(pieces.record(index), pieces.text, pieces.identities());
        // The record cannot be read whole: the fields before the failure are handed back with the error.
        if (layout.firstEmptyLine != 0) {
            const qint64 emptyIn = (layout.firstEmptyLine - 1) / pieces.lines;
            const Record partial = emptyIn == index ? decodeFields(pieces.from(index), pieces.text,
                                                                   (layout.firstEmptyLine - 1) % pieces.lines)
                                                    : Record();
            return {partial, emptyLine(pieces.recordsBefore() * pieces.lines + layout.firstEmptyLine, dataFilePath())};
        }
        if (pieces.atEnd()) {
            const auto complete = static_cast<qint64>(layout.records.size());
            const Record partial = index == complete ? decodeFields(pieces.from(index), pieces.text,
                                                                    static_cast<int>(layout.lineCount % pieces.lines))
                                                     : Record();
            return {partial, endsInside(n, dataFilePath())};
        }
    }
    if (!pieces.status().ok())
        return pieces.status().error();
    return endsInside(n, dataFilePath());
}

StoreStatus RecordFile::addRecord(const Record& record, const ChangeOptions& options) {
    return addAtEnd(m_directory, m_key.get(), *m_clock, *MemoryLease(m_memory), {&record, 1}, true, options,
                    ChangeNote{ADD_NAME_COMMAND, record[RecordField::Website], true, {}});
}

StoreStatus RecordFile::addRecords(const QList<Record>& records, const ChangeOptions& options,
                                   const DeletionMarks& marks) {
    return addAtEnd(m_directory, m_key.get(), *m_clock, *MemoryLease(m_memory),
                    {records.constData(), static_cast<std::size_t>(records.size())}, true, options,
                    ChangeNote{IMPORT_COMMAND, addedCountText(records.size()), false, {}}, marks);
}

StoreStatus RecordFile::appendRecord(const Record& record) {
    return addAtEnd(m_directory, m_key.get(), *m_clock, *MemoryLease(m_memory), {&record, 1}, false);
}

StoreStatus RecordFile::sortRecords() {
    Rewrite rewrite;
    rewrite.copyName = SORT_COPY_NAME;
    rewrite.key = m_key.get();
    rewrite.clock = m_clock;
    return rewriteDataFile(m_directory, rewrite, *MemoryLease(m_memory));
}
