#pragma once

#include "store/protected_book.h"
#include "store/record.h"
#include "store/store_result.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <vector>

struct FileLayout;

// A record of a protected book of format 3 is its eleven field lines and a twelfth, its identity and extras, which
// travels with the record through every change as the other lines do:
//   "x", then items separated by TAB (09), each "name=value":
//     id=<the identity's RECORD_ID_BYTES as lower-case hex>
//     created=<milliseconds since 1970-01-01 UTC>
//     changed=<RECORD_PARTS entries separated by ",": each part's last change in milliseconds, empty when it is the
//              creation>
//   then the extras, each only when there is one, in this order:
//     code=<the one-time code's text>   notes=<the notes>   url=<a further web location>, one item each, in order
//     field=<"s" shown or "h" hidden>,<name>,<value>, one item each own field, in order   tag=<a tag>, one each
//     check=ignore, once, when the record is left out of "Check Book..."
//   and the line end CR LF. Values are UTF-8, with "%", TAB, LF, CR, NUL and "," written as %25, %09, %0A, %0D,
//   %00 and %2C (upper-case hex), so that no value holds a line end or a separator.
// docs/protected-book.md gives the same, byte for byte.

// Appends the line for record's identity and extras to out, marker and CR LF included. The identity must be set.
void appendIdentityLine(const Record& record, QByteArray& out);
// At least the bytes appendIdentityLine takes for record.
qsizetype identityLineRoom(const Record& record);
// Reads a twelfth line (line end excluded, marker included) into record's identity and extras. False, record's
// identity and extras then unspecified, when the line is malformed: an unknown item, a bad id, time or escape,
// items out of order, a second code, notes or check flag, a check flag of another value.
bool readIdentityLine(QByteArrayView line, Record& record);
// Reads only the extras, skipping the identity; false when malformed.
bool readExtras(QByteArrayView line, RecordExtras& extras);

// A new record's identity: a random id (libsodium), created, and every part changed, at now.
RecordIdentity newIdentity(qint64 now);
// The identity of replacement, filed in place of stored: stored's, with each part that differs changed at now.
// A record whose fields and extras did not change keeps its times; the check's flag is no part (a choice about the
// check, not content), so a change of it alone keeps them too.
RecordIdentity changedIdentity(const Record& stored, const Record& replacement, qint64 now);

// A record's identity as a value that sorts and compares without an allocation.
using RecordIdBytes = std::array<unsigned char, RECORD_ID_BYTES>;
// Checks every record's twelfth line of a book's text parsed with twelve lines per record: each well-formed, and no
// identity twice. DamagedBook, naming the record, otherwise. ids, when given, gets every record's id appended (for a
// check across pieces of a book read piece by piece: then no check for twice is made here).
StoreStatus checkIdentityLines(QByteArrayView text, const FileLayout& layout, const QString& path,
                               std::vector<RecordIdBytes>* ids = nullptr);
// Whether some id comes twice among ids (which it sorts).
bool idTwice(std::vector<RecordIdBytes>& ids);
// The id of a record's bytes (its twelve lines); empty when it has no well-formed twelfth line.
QByteArray recordId(QByteArrayView recordBytes);

// What a protected book keeps of a record deleted: its identity and when, so that a merge of two copies can tell a
// deletion from a record the other copy never saw. Kept in the book's section as entries "deleted: <id hex> <ms>".
struct DeletionMark {
    QByteArray id;
    qint64 when = 0;
    bool operator==(const DeletionMark&) const = default;
};
using DeletionMarks = std::vector<DeletionMark>;
inline constexpr char DELETION_ENTRY[] = "deleted";
// How long a mark is kept at least: a year (and, beyond it, while an earlier book older than it is kept).
inline constexpr qint64 DELETION_MARKS_KEPT_MS = qint64(366) * 24 * 3600 * 1000;
QString deletionEntryValue(const DeletionMark& mark);
// False when the value is malformed.
bool readDeletionEntry(const QString& value, DeletionMark& mark);
// The marks among a book section's entries, appended to marks; false when one is malformed (the others are read).
bool readDeletionMarks(QByteArrayView section, DeletionMarks& marks);
// The marks as a book section's entries, appended to entries.
void appendDeletionEntries(const DeletionMarks& marks, BookEntries& entries);

QByteArray idToHex(const QByteArray& id);

// What a restore writes in a protected book: a change made now. The earlier book's records, each with its identity:
// one the book holds keeps its identity and times where it is the same, and has what differs changed now; one the
// book no longer holds comes back changed now; a record of an older book without identities takes that of the
// book's record with the same eleven fields, where there is one, else a new one. The book's records the restore
// drops get deletion marks at now; the book's marks stay, but for the records restored.
struct RestoredRecords {
    std::vector<Record> records;
    DeletionMarks marks;
};
RestoredRecords restoredRecords(std::vector<Record> earlier, const std::vector<Record>& current,
                                const DeletionMarks& currentMarks, qint64 now);
