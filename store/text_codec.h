#pragma once

#include "store/record.h"
#include "store/store_result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

// Windows-1252, the data file's character set. It is a single-byte set, so every byte decodes to one UTF-16 unit;
// the table holds what QStringDecoder gives for each byte, built once, so that reading a line costs no decoder call.
struct Windows1252Table {
    std::array<char16_t, 256> units{};
    // Each byte's place when all 256 are ordered by their character codes: comparing ranks compares the text.
    std::array<quint8, 256> rank{};
    bool valid = false; // false when Qt offers no Windows-1252 converter, or it is not one character per byte
};
const Windows1252Table& windows1252();

// Windows-1252 bytes as text, exactly as QStringDecoder("windows-1252") would decode them: a stored line (line end
// excluded), the terms text, a system value. Where the system has no Windows-1252 converter, as Latin-1, which
// differs only in 0x80-0x9F (the store refuses its file then; see charsetMissing).
QString decodeWindows1252(QByteArrayView bytes);
// The same, appended to text; the store's readers only, which check windows1252().valid first.
void appendDecodedLine(QByteArrayView bytes, QString& text);

// Ordinal comparison of two stored lines by the character codes of their decoded text: <0, 0 or >0.
int compareStoredLines(QByteArrayView a, QByteArrayView b);

// Checks that every field can be stored: no CR or LF, and only characters Windows-1252 holds. The error names the
// field's label and the file.
StoreStatus checkStorable(const Record& record, const QString& filePath);

// The first `count` stored lines of a record's bytes as fields, each minus its first character; the other fields
// stay empty.
Record decodeFields(QByteArrayView lines, int count = FIELDS_PER_RECORD);

// The error for a system without the file's character set.
StoreError charsetMissing(const QString& filePath);

// The record as stored: eleven lines "x" + field, each ended by CR LF. The record must have passed checkStorable.
QByteArray encodeRecord(const Record& record);
