#pragma once

#include "store/line_finder.h"
#include "store/record.h"

#include <QByteArrayView>
#include <QtGlobal>

#include <array>
#include <vector>

// The rules of the data file's format, in one place. A line is the bytes up to an LF; a CR right before that LF
// (or at the very end of the file) is not part of it, and a last line without a line end is a line all the same.
// A line with nothing in it is an empty line: it has no first character to drop, so it damages the file. Every
// eleven lines make a record; in a protected book of format 3 every twelve (the eleven fields, then the record's
// identity and extras: store/record_identity.h).
// Kept on purpose: an empty line damages the file, a blank line after the last record too (docs/kept-behaviour.md).

// Where one complete record lies in the bytes.
struct StoredRecord {
    qsizetype begin = 0;     // first byte of its first line
    qsizetype end = 0;       // one past its last line end
    qsizetype keyLength = 0; // length of its first line, the sort key (ForWriting only)
    bool canonical = false;  // every one of its lines ends with CR LF, so it can be copied as it stands (ForWriting)
};

// What a parse is for: a reader needs where records are; a writer also their sort keys and line ends.
enum class ParsePurpose { ForReading, ForWriting };

struct FileLayout {
    // Every complete group of eleven lines, in file order, those after an empty line included.
    std::vector<StoredRecord> records;
    qint64 lineCount = 0;
    qint64 firstEmptyLine = 0; // the number (from 1) of the first empty line; 0 when there is none
    int linesPerRecord = FIELDS_PER_RECORD;
    // ForWriting with an order: how many records from the first stand in order of their first lines (each no less
    // than the one before it); 0 otherwise. Every write sorts, so a change mostly finds the whole book in order.
    qsizetype orderedRecords = 0;

    // The records before the first empty line: the ones a reader may hand over.
    qsizetype readableRecords() const;
    // Where the last complete record ends: what follows is an unfinished record.
    qsizetype completeEnd() const { return records.empty() ? 0 : records.back().end; }
    // Eleven lines per record and none empty: a file a write may change.
    bool wellFormed() const;
};

// The layout of bytes that start at a record start (a whole file, or a piece of one that starts where a record
// does). The end of the bytes is taken as the end of the file. layout is reused, so its memory is too.
// order: each byte's rank (sortRanks), to find orderedRecords while each first line is at hand.
// linesPerRecord: FIELDS_PER_RECORD, or LINES_WITH_IDENTITY for a protected book of format 3.
void parseLayout(QByteArrayView bytes, FileLayout& layout, ParsePurpose purpose, LineFinder finder = lineFinder(),
                 const std::array<quint8, 256>* order = nullptr, int linesPerRecord = FIELDS_PER_RECORD);

// Line k (from 0) of a record's bytes, without its line end.
QByteArrayView storedLine(QByteArrayView record, int k);
// The field a stored line holds: the line without its first character, whatever that is.
// Kept on purpose: any first character is dropped as the "x" marker is (docs/kept-behaviour.md).
inline QByteArrayView storedField(QByteArrayView line) {
    return line.sliced(line.isEmpty() ? 0 : 1);
}
// Calls visit(line) for each line of the bytes, without its line end.
template <typename Visit> void forEachStoredLine(QByteArrayView bytes, Visit visit);

// --- implementation

QByteArrayView nextStoredLine(QByteArrayView bytes, qsizetype& pos);

template <typename Visit> void forEachStoredLine(QByteArrayView bytes, Visit visit) {
    qsizetype pos = 0;
    while (pos < bytes.size())
        visit(nextStoredLine(bytes, pos));
}
