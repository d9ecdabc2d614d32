#pragma once

#include "store/record.h"
#include "store/store_result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

// Where one record lies in the bytes of a data file. Sorting and copying move these spans, never decoded text.
struct StoredRecord {
    qsizetype begin = 0;           // first byte of its first line
    qsizetype end = 0;             // one past its last line end
    qsizetype firstLineLength = 0; // the stored first line, line end excluded: the sort key
    bool canonical = false;        // every one of its lines ends with CR LF, so it can be copied as it stands
};

struct FileLayout {
    std::vector<StoredRecord> records;
};

// Splits a whole data file into records for a writing operation. A file with an empty line (EmptyLine) or with a
// line count that is not a multiple of eleven (DamagedFile) is refused, so that no write ever changes it.
StoreResult<FileLayout> layoutForWriting(const QByteArray& bytes, const QString& filePath);

// The record's eleven stored lines as text, each minus its first character.
Record decodeRecord(QByteArrayView block);

// One record on its way into a rewritten file: its stored bytes and its sort key.
struct RecordSpan {
    QByteArrayView block;
    QByteArrayView key;
    bool canonical = false;
};

RecordSpan spanOf(const QByteArray& bytes, const StoredRecord& record);

// Stable sort by each record's stored first line (ordinal by character code), then the bytes of the file that
// results: every line followed by CR LF.
QByteArray sortedFileBytes(std::vector<RecordSpan> spans);
