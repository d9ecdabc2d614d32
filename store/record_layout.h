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
StoreResult<FileLayout> layoutForWriting(QByteArrayView bytes, const QString& filePath);

// The record's eleven stored lines as text, each minus its first character.
Record decodeRecord(QByteArrayView block);

// One record on its way into a rewritten file: its stored bytes and its sort key.
struct RecordSpan {
    QByteArrayView block;
    QByteArrayView key;
    bool canonical = false;
};

RecordSpan spanOf(QByteArrayView bytes, const StoredRecord& record);

// The bytes of a file to write, as pieces of memory written one after the other; lines that must be rewritten
// (their line end was not CR LF) are held in scratch.
struct FilePieces {
    std::vector<QByteArrayView> pieces;
    QByteArray scratch;

    void append(QByteArrayView piece);
    bool isExactly(QByteArrayView whole) const;
};

// Stable sort by each record's stored first line (ordinal by character code), then the file that results: every
// line followed by CR LF. Records that stood next to each other stay one piece, so an unchanged file is one piece.
void sortedFile(std::vector<RecordSpan> spans, FilePieces& out);
