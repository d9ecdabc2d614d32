#pragma once

#include "store/record.h"
#include "store/store_result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

class BookKey;

// The protected book's format, bytes in and bytes out given a key: a header of 128 bytes (magic, version, the key
// derivation's algorithm, cost and salt, a key check, the nonce, a checksum), then the book's text (the same
// eleven-line layout, in UTF-8) encrypted with XChaCha20-Poly1305, the whole header its associated data. The key is
// derived from the master password with Argon2id. docs/protected-book.md gives every byte.

inline constexpr qsizetype PROTECTED_HEADER_BYTES = 128;
inline constexpr qsizetype PROTECTED_TAG_BYTES = 16;
// The version the program writes. Versions 1 and 2 are read too: version 1's text is the records alone; version 2's
// may go on, after the records, with a section of named entries (below); version 3's records have a twelfth line
// each, their identity and extras (store/record_identity.h), and its section may hold deletion marks.
inline constexpr quint16 PROTECTED_FORMAT_VERSION = 3;
// The first version whose records carry their identity.
inline constexpr quint16 PROTECTED_IDENTITIES_VERSION = 3;
inline int linesPerRecord(quint16 protectedVersion) {
    return protectedVersion >= PROTECTED_IDENTITIES_VERSION ? LINES_WITH_IDENTITY : FIELDS_PER_RECORD;
}
inline constexpr quint16 PROTECTED_FORMAT_OLDEST_VERSION = 1;

// A book that begins with the magic (a line feed, a zero byte, "PBOOK", 0x1A) is a protected one: no book of text
// begins so (its first line would be empty), so a reader of plain books stops at its first line. A file is taken as
// a protected book, damaged or not, when the magic, or seven of its eight bytes, stands within its first 16 bytes,
// or when its first 160 bytes hold a zero byte (a plain book holds none, and every header holds several):
// a byte dropped or added at its start still makes a damaged protected book, which is never read or written over as
// a plain book of nonsense. firstBytes: at least the first PROTECTED_DETECT_BYTES of the file, where it has them.
inline constexpr qsizetype PROTECTED_SIGNATURE_BYTES = 8;
inline constexpr qsizetype PROTECTED_DETECT_BYTES = 160;
// Enough for the header and the shortest book's tag as well, so that one look tells the kind and checks the header.
static_assert(PROTECTED_DETECT_BYTES >= PROTECTED_HEADER_BYTES + PROTECTED_TAG_BYTES);
bool isProtectedBook(QByteArrayView firstBytes);

// What one derivation of the key costs: Argon2id's passes over its memory.
struct KdfCost {
    quint32 passes = 0;
    quint64 memoryBytes = 0;
    bool operator==(const KdfCost&) const = default;
};
// What the program writes: 256 MiB, and at least 3 passes, more where one derivation takes under 0.5 s.
inline constexpr quint64 KDF_MEMORY_BYTES = quint64(256) << 20;
inline constexpr quint32 KDF_MIN_PASSES = 3;
// The most a header may ask for, checked before anything is allocated: a derivation beyond it is not a book of
// this program but damage (or a trap) that would take gigabytes and minutes.
inline constexpr quint64 KDF_MAX_MEMORY_BYTES = quint64(1) << 30;
inline constexpr quint32 KDF_MAX_PASSES = 32;
inline constexpr quint64 KDF_MAX_WORK = 16 * KDF_MEMORY_BYTES; // passes × memory
// The least libsodium derives with (tests write books this cheap through the same header).
inline constexpr quint64 KDF_MIN_MEMORY_BYTES = 8192;

// The passes at KDF_MEMORY_BYTES that make one derivation take 0.5 to 1.0 s on this machine (at least 3, and at most
// what KDF_MAX_WORK allows), found by deriving with a throw-away password.
KdfCost calibratedCost();

// The header's fields, read and checked.
struct ProtectedHeader {
    quint16 version = 0;
    KdfCost cost;
    QByteArrayView bytes; // the whole header
};

// Checks a protected book's header without a key: magic, length, version, algorithms, costs within bounds,
// checksum. DamagedBook (with what is wrong) otherwise. path names the book in messages.
StoreResult<ProtectedHeader> readProtectedHeader(QByteArrayView book, const QString& path);

// Derives the key of the book from its master password and keeps it in key: WrongPassword when the key check says
// it is not this book's password, DamagedBook for a damaged header. The password's bytes are wiped once the key is
// derived (the text's own buffer too, when this holds its last copy: hand it over with std::move).
StoreStatus deriveBookKey(QString password, QByteArrayView book, const QString& path, BookKey& key);

// Makes a new key for a book: a fresh salt, the cost given (by default calibratedCost()), the key derived from the
// password, wiped as above. EmptyPassword for an empty password.
StoreStatus makeBookKey(QString password, std::optional<KdfCost> cost, BookKey& key);

// Decrypts the protected book held in bytes[0, size) in place with the key: the records' text, inside bytes. A key
// opens the books of either version saved under its password and salt. BookLocked when there is no key, it is not
// unlocked or it belongs to another header (the book was protected anew since), DamagedBook when the text is not
// exactly what was encrypted under that key. section, when given, gets the bytes of a version 2 book's section of
// entries after the records (empty when it has none), also inside bytes; version, when given, the book's format
// version.
StoreResult<QByteArrayView> openProtectedBook(QByteArray& bytes, qsizetype size, const BookKey* key,
                                              const QString& path, QByteArrayView* section = nullptr,
                                              quint16* version = nullptr);

// The section of a version 2 book: after the records' text, a NUL byte (where a line would begin: no line of a
// record begins so), then entries, each a line "name: value" ended by LF; a name is lower-case ASCII letters,
// digits and "-", a value UTF-8 text without a line break or NUL. A reader skips the entries it does not know.
// The same lines are the side notes beside a book (store/change_note.h).
inline constexpr char BOOK_SECTION_MARK = '\0';
struct BookEntry {
    QByteArray name;
    QString value;
    bool operator==(const BookEntry&) const = default;
};
using BookEntries = std::vector<BookEntry>;
// The lines of the entries (no mark); a line break or NUL in a value becomes a space.
QByteArray encodeBookEntries(const BookEntries& entries);
// The entries of those lines; lines that are no entry are skipped.
BookEntries decodeBookEntries(QByteArrayView lines);

// The key is unlocked and belongs to the protected book beginning with bookStart (its header up to the key check:
// the salt and the costs it was derived with). A book protected anew since (another master password, set by another
// running copy, or another book put in its place) begins otherwise, and the key opens nothing of it.
bool keyFitsBook(const BookKey& key, QByteArrayView bookStart);

// The protected book beginning with bookStart is sealed under the key whose BookKey::headerStart() is keyStart: it
// begins so, or it is of another format version (a version 1 book, whose key check differs) with the same
// derivation, costs and salt. A salt is drawn afresh for every key, so it names the key; no secret is needed to tell.
bool sealedUnderKey(QByteArrayView bookStart, QByteArrayView keyStart);

// The protected book of the text given as pieces, one after the other: the header of the key with a fresh nonce,
// then the text encrypted, written into out (its memory is kept). The key must be unlocked.
QByteArrayView sealProtectedBook(const std::vector<QByteArrayView>& pieces, const BookKey& key, QByteArray& out);
// The same, for text that stands in out already, textSize bytes from PROTECTED_HEADER_BYTES on, with the room for
// the tag after it: encrypted where it stands, so that text gathered in place is not copied again.
QByteArrayView sealProtectedBookInPlace(QByteArray& out, qsizetype textSize, const BookKey& key);

// Wipes bytes so the compiler cannot leave it out.
void wipeBytes(void* data, qsizetype size);
// Wipes a text's characters where this holds their only copy (a copy shared with another is the other's), and
// empties it.
void wipeText(QString& text);
void wipeRecord(Record& record);
