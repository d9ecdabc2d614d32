#pragma once

#include "store/record.h"
#include "store/store_result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

// The encoding of a book's text: Windows-1252 in a plain book (as it always was), UTF-8 inside a protected
// one, so that a protected book holds every alphabet. Both sort by character code: a Windows-1252 byte's rank is its
// character's code, and UTF-8's byte order is the order of the code points.
enum class BookEncoding { Windows1252, Utf8 };

// Windows-1252, the plain data file's character set. It is a single-byte set, so every byte decodes to one UTF-16 unit;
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

// A stored line as text in the book's character set; bytes that are not UTF-8 in a protected book decode as U+FFFD.
QString decodeStored(QByteArrayView bytes, BookEncoding text);
// The field a stored line holds, as text: the line without its first character, whatever that is (in UTF-8 a
// character may take several bytes).
QString decodeField(QByteArrayView line, BookEncoding text);
// The same, appended to out.
void appendDecodedField(QByteArrayView line, BookEncoding text, QString& out);
// The bytes of a line that are sure to hold more than maxCharacters of its field, in either character set.
constexpr qsizetype bytesHolding(qsizetype maxCharacters) {
    return 4 * (maxCharacters + 2); // a character takes at most four bytes, the marker included
}
// As appendDecodedField, but at most maxCharacters UTF-16 code units of the field (never half a surrogate pair),
// decoding no more than bytesHolding(maxCharacters) of the line however long it is. True when the field was cut.
bool appendDecodedFieldPrefix(QByteArrayView line, BookEncoding text, QString& out, qsizetype maxCharacters);
// Cuts what text holds from `start` on to maxCharacters UTF-16 code units, never half a surrogate pair; true when
// it was longer.
bool cutAfter(QString& text, qsizetype start, qsizetype maxCharacters);

// Each byte's rank for sorting: comparing ranks byte by byte compares the stored lines' character codes.
const std::array<quint8, 256>& sortRanks(BookEncoding text);

// Ordinal comparison of two stored lines by the character codes of their decoded text: <0, 0 or >0.
// Kept on purpose: by character code, so "Zoo" sorts before "apple" (docs/kept-behaviour.md).
int compareStoredLines(QByteArrayView a, QByteArrayView b, BookEncoding text = BookEncoding::Windows1252);

// Checks that every field can be stored: no CR or LF, and only characters the book's character set holds (for
// UTF-8: no lone surrogate). The error names the field's label and the file.
StoreStatus checkStorable(const Record& record, const QString& filePath, BookEncoding text = BookEncoding::Windows1252);

// The first `count` stored lines of a record's bytes as fields, each minus its first character; the other fields
// stay empty.
Record decodeFields(QByteArrayView lines, BookEncoding text = BookEncoding::Windows1252, int count = FIELDS_PER_RECORD);

// The whole record of a record's bytes: its fields, and with withIdentity (a protected book of format 3) its identity
// and extras from its twelfth line. wellFormed, when given, says whether that line was.
Record decodeRecord(QByteArrayView lines, BookEncoding text, bool withIdentity, bool* wellFormed = nullptr);
// The error for a system without the file's character set.
StoreError charsetMissing(const QString& filePath);

// The record as stored: eleven lines "x" + field, each ended by CR LF; in UTF-8 (a protected book) then the line of
// its identity and extras (store/record_identity.h), so the record's identity must be set. The record must have
// passed checkStorable.
// Kept on purpose: the "x" marker, CR LF and Windows-1252 of the plain book (docs/kept-behaviour.md).
QByteArray encodeRecord(const Record& record, BookEncoding text = BookEncoding::Windows1252);
// The same, appended to out.
void appendEncodedRecord(const Record& record, BookEncoding text, QByteArray& out);
