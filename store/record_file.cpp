#include "store/record_file.h"

#include "store/data_file_rewrite.h"
#include "store/file_layout.h"
#include "store/file_reader.h"
#include "store/store_errors.h"
#include "store/text_codec.h"

#include <span>

namespace {
// Goes through the data file piece by piece, each piece starting where a record starts, and parses each.
class RecordPieces {
public:
    explicit RecordPieces(StoreMemory& memory)
        : layout(memory.layout)
        , m_reader(memory.buffer) {}

    StoreStatus open(const QString& path) {
        if (!windows1252().valid)
            return charsetMissing(path);
        return m_reader.open(path);
    }

    // Parses the next piece; false at the end of the file or on a read error.
    bool next() {
        if (m_started) {
            m_recordsBefore += static_cast<qint64>(layout.records.size());
            m_reader.keep(layout.completeEnd());
        }
        m_started = true;
        if (!m_reader.next(piece))
            return false;
        parseLayout(piece, layout, ParsePurpose::ForReading);
        return true;
    }

    // The number of records in the pieces before this one.
    qint64 recordsBefore() const { return m_recordsBefore; }
    bool atEnd() const { return m_reader.atEnd(); }
    StoreStatus status() const { return StoreStatus(m_reader.error()); }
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

private:
    FileReader m_reader;
    qint64 m_recordsBefore = 0;
    bool m_started = false;
};

StoreError emptyLine(qint64 line, const QString& path) {
    return storeError(StoreError::Kind::EmptyLine,
                      QStringLiteral("Line %1 of the data file \"%2\" is empty.").arg(line).arg(path));
}

StoreError endsInside(qint64 record, const QString& path) {
    return storeError(StoreError::Kind::ReadPastEnd,
                      QStringLiteral("The data file \"%1\" ends before the end of record %2.").arg(path).arg(record));
}

// Adds the records at the end of the file, then sorts or not.
StoreStatus addAtEnd(const QString& directory, StoreMemory& memory, std::span<const Record> records, bool sort) {
    std::vector<QByteArray> added;
    added.reserve(records.size());
    for (const Record& record : records) {
        if (StoreStatus storable = checkStorable(record, appFilePath(directory, DATA_FILE_NAME)); !storable.ok())
            return storable;
        added.push_back(encodeRecord(record));
    }
    Rewrite rewrite;
    rewrite.copyName = SORT_COPY_NAME;
    rewrite.createMissing = true;
    rewrite.sort = sort;
    rewrite.change = [&](RecordSpans& spans) {
        for (const QByteArray& bytes : added)
            spans.push_back(encodedSpan(bytes));
        return StoreStatus();
    };
    return rewriteDataFile(directory, rewrite, memory);
}
} // namespace

QString RecordLines::line(int k) const {
    return decodeWindows1252(storedLine(m_block, k));
}

QString RecordLines::field(int k) const {
    return decodeWindows1252(storedField(storedLine(m_block, k)));
}

void RecordLines::appendField(int k, QString& text) const {
    appendDecodedLine(storedField(storedLine(m_block, k)), text);
}

RecordFile::RecordFile(QString directory)
    : m_directory(std::move(directory))
    , m_memory(std::make_unique<StoreMemory>()) {}

RecordFile::~RecordFile() = default;
RecordFile::RecordFile(RecordFile&&) noexcept = default;
RecordFile& RecordFile::operator=(RecordFile&&) noexcept = default;

QString RecordFile::dataFilePath() const {
    return appFilePath(m_directory, DATA_FILE_NAME);
}

StoreResult<qint64> RecordFile::countLines() const {
    RecordPieces pieces(*m_memory);
    if (StoreStatus opened = pieces.open(dataFilePath()); !opened.ok())
        return opened.error();
    qint64 lines = 0;
    // The last piece parsed holds every line after the records before it.
    while (pieces.next())
        lines = pieces.recordsBefore() * FIELDS_PER_RECORD + pieces.layout.lineCount;
    if (!pieces.status().ok())
        return pieces.status().error();
    return lines;
}

StoreStatus RecordFile::readRecords(const RecordVisitor& visit) const {
    RecordPieces pieces(*m_memory);
    if (StoreStatus opened = pieces.open(dataFilePath()); !opened.ok())
        return opened;
    while (pieces.next()) {
        const qint64 before = pieces.recordsBefore();
        const qsizetype readable = pieces.layout.readableRecords();
        for (qsizetype i = 0; i < readable; ++i)
            visit(static_cast<int>(before + i + 1), RecordLines(pieces.record(i)));
        if (pieces.layout.firstEmptyLine != 0)
            return emptyLine(before * FIELDS_PER_RECORD + pieces.layout.firstEmptyLine, dataFilePath());
        if (pieces.atEnd() && pieces.layout.lineCount % FIELDS_PER_RECORD != 0)
            return storeError(StoreError::Kind::ReadPastEnd,
                              QStringLiteral("The data file \"%1\" ends inside record %2.")
                                  .arg(dataFilePath())
                                  .arg(before + readable + 1));
    }
    return pieces.status();
}

StoreResult<Record> RecordFile::readRecord(int n) const {
    if (n < 1)
        return storeError(
            StoreError::Kind::BadRecordNumber,
            QStringLiteral("There is no record %1 in \"%2\": records count from 1.").arg(n).arg(dataFilePath()));
    RecordPieces pieces(*m_memory);
    if (StoreStatus opened = pieces.open(dataFilePath()); !opened.ok())
        return opened.error();
    while (pieces.next()) {
        const FileLayout& layout = pieces.layout;
        const qint64 index = n - 1 - pieces.recordsBefore();
        if (index < layout.readableRecords())
            return decodeFields(pieces.record(index));
        // The record cannot be read whole: the fields before the failure are handed back with the error.
        if (layout.firstEmptyLine != 0) {
            const qint64 emptyIn = (layout.firstEmptyLine - 1) / FIELDS_PER_RECORD;
            const Record partial =
                emptyIn == index ? decodeFields(pieces.from(index), (layout.firstEmptyLine - 1) % FIELDS_PER_RECORD)
                                 : Record();
            return {partial,
                    emptyLine(pieces.recordsBefore() * FIELDS_PER_RECORD + layout.firstEmptyLine, dataFilePath())};
        }
        if (pieces.atEnd()) {
            const auto complete = static_cast<qint64>(layout.records.size());
            const Record partial =
                index == complete
                    ? decodeFields(pieces.from(index), static_cast<int>(layout.lineCount % FIELDS_PER_RECORD))
                    : Record();
            return {partial, endsInside(n, dataFilePath())};
        }
    }
    if (!pieces.status().ok())
        return pieces.status().error();
    return endsInside(n, dataFilePath());
}

StoreStatus RecordFile::addRecord(const Record& record) {
    return addAtEnd(m_directory, *m_memory, {&record, 1}, true);
}

StoreStatus RecordFile::addRecords(const QList<Record>& records) {
    return addAtEnd(m_directory, *m_memory, {records.constData(), static_cast<std::size_t>(records.size())}, true);
}

StoreStatus RecordFile::appendRecord(const Record& record) {
    return addAtEnd(m_directory, *m_memory, {&record, 1}, false);
}

StoreStatus RecordFile::sortRecords() {
    Rewrite rewrite;
    rewrite.copyName = SORT_COPY_NAME;
    return rewriteDataFile(m_directory, rewrite, *m_memory);
}
