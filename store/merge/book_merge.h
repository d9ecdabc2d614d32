#pragma once

#include "store/clock.h"
#include "store/merge/conflict_copies.h"
#include "store/record.h"
#include "store/record_identity.h"
#include "store/store_result.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class BookKey;

// The command as the Book menu names it, and the change a merge notes.
inline const QString MERGE_COPIES_COMMAND = QStringLiteral("Merge Copies...");

// Merging two copies of one book: the book and a conflict copy a sync tool left beside it.
//
// Records of a protected book carry identities and each part's last change (store/record_identity.h), and the book
// keeps deletion marks; such copies merge by identity, part by part:
//  - a record on one side only is added, unless the other side's deletion mark of it is newer than its last change
//    (then it stays deleted: the preview names the edit the deletion drops); a deletion older than the other side's
//    last change of the record loses to that edit;
//  - a part changed on one side only takes that side's value and time;
//  - a field changed on both sides to different values keeps the newer value in place, and the other as an own field
//    "Other value of <field> (<date>)" of the same record, hidden when the field is (the password, a hidden own
//    field, the one-time code): a conflict, nothing lost; further web locations and tags merge as sets, own fields by
//    name, notes as a field;
//  - deletion marks merge, the newer of two for one record kept;
//  - a copy older than the oldest deletion mark the book keeps merges as a union (olderThanMarksKept).
// Books without identities (plain books, or a protected copy of version 1) merge by content: against a base (the
// newest earlier book both descend from: one that two machines' earlier books hold alike and that each side's writer
// had kept before it wrote that side, told by the file's time) a record removed on one side stays removed and one
// added on either side is added; without a base as a union, every record of both kept once (the report says
// deletions may come back).

// One side of a merge: its records and what it knows of deletions.
struct MergeSide {
    std::vector<Record> records;
    DeletionMarks marks;
    // Its records carry identities (a protected book of version 3); a side without them merges by content.
    bool hasIdentities = false;
};

// One thing the merge does to the book, naming the record.
struct MergeItem {
    enum class Kind {
        Added,    // a record the copy brings
        Changed,  // a record the copy changed, and the book did not change where the copy did
        Deleted,  // a record the copy deleted (for an edit the deletion drops: droppedEdit)
        Conflict, // a record changed on both sides: the values kept in place and as "Other value of ..."
        Revived,  // a record the book deleted that the copy edited later: the edit wins, it comes back
    };
    Kind kind = Kind::Added;
    QString website;          // the record's website, as the book shows it
    std::vector<int> parts;   // the parts (RecordPart, a field's position) the copy changed, or that conflict
    bool droppedEdit = false; // Deleted: the book's own edit of the record, older than the copy's deletion, goes
};

// What a merge did, or would do.
struct MergeReport {
    std::vector<MergeItem> items; // in the order of the merged book's records
    // Merged without a base or against a copy older than the oldest deletion mark kept: deleted records may come
    // back.
    bool unionMerge = false;
    // ... because the copy is older than the oldest deletion mark the book keeps (olderThanMarksKept).
    bool olderThanMarks = false;
    // mergeCopy: the copy could not be made an earlier book, and why (the merge itself is done; the copy stays,
    // and merging it again changes nothing). Empty when it was.
    QString copyNotKept;
    // mergeCopy: the copy was removed (CopyAfterMerge::RemoveIfItCannotStay), not kept as an earlier book.
    bool copyRemoved = false;
    qint64 count(MergeItem::Kind kind) const;
    // The book would stay as it is: the copy brings nothing.
    bool changesNothing() const { return items.empty(); }
};

// The merged book: records in the book's order, the copy's additions after them, and deletion marks.
struct MergedBook {
    std::vector<Record> records;
    DeletionMarks marks;
    MergeReport report;
};

// A part's name as the preview lists it: a field's label, "One-Time Code", "Notes", "Web Locations", "Own Fields",
// "Tags".
QString recordPartName(int part);

// The name of the own field a conflict keeps the other value in: "Other value of <field> (<date>)", date the
// other value's change time (UTC, to the second).
QString otherValueName(const QString& field, qint64 changedMs);

// A copy with identities older than the oldest deletion mark the book keeps: last changed (its records' parts, its
// marks) before every mark the book keeps, and more than DELETION_MARKS_KEPT_MS before now. The book may have dropped
// the marks of records it deleted after the copy was made, so such a copy merges as a union: records on one side only
// are kept whatever the marks say, parts merge as ever.
bool olderThanMarksKept(const MergeSide& book, const MergeSide& copy, qint64 now);

// The pure merge: book and copy, by identity where both have them, else by content against base (the newest earlier
// book both descend from) when given, else as a union. now: the merge's time (for the marks of records a content
// merge drops, and the parts it changes in a book with identities). Merging the result with the same copy again
// changes nothing (report empty).
MergedBook mergeBooks(const MergeSide& book, const MergeSide& copy, const std::optional<std::vector<Record>>& base,
                      qint64 now);

// A conflict copy read and merged, not yet written: what the preview shows.
struct CopyMerge {
    ConflictCopy copy;
    MergeReport report;
    bool copyProtected = false;     // the copy is a protected book
    bool copyUnderOtherKey = false; // ... under another master password than the book's (copyKey opened it)
    // The book is protected and its key does not open the copy (it is plain, or under another master password): the
    // copy cannot be an earlier book as it is, and is rewritten under the book's key or removed (CopyAfterMerge).
    bool copyCannotStay = false;
    bool baseFound = false; // a content merge found an earlier book both descend from
};

// Reads the book in directory and the copy, and merges them without writing (mergeBooks): what mergeCopy would do.
// key: the book's key (the frame's, shared by its faces); copyKey: the key of a copy under another master password
// (openCopyKey), else null. Errors: BookLocked when the copy is protected and neither key opens it (the copy stays,
// offered again); DamagedBook/DamagedFile for a damaged copy; WrongBookKind for a copy that is another book
// altogether (no record in common and none of its identities known) or is a link or not a regular file or over the
// size cap; nothing merged, the copy left where it is.
StoreResult<CopyMerge> previewCopy(const QString& directory, const ConflictCopy& copy, std::shared_ptr<BookKey> key,
                                   const BookKey* copyKey = nullptr, const Clock& clock = systemClock());

// What becomes of a copy that cannot stay as it is (CopyMerge::copyCannotStay) once merged: kept as an earlier book,
// rewritten under the book's key, or removed (the user agreed). Any other copy is kept as an earlier book as it is.
enum class CopyAfterMerge { Keep, RemoveIfItCannotStay };

// Merges the copy into the book in directory as one change through the one transaction (rewriteDataFile: the book
// before it is kept as an earlier book, the merge noted as "Merge Copies..." and undone by a restore), then makes
// the copy an earlier book of the book (named, listed and pruned as one) so that it is neither merged twice nor lost.
// A copy that is plain, or under another master password, of a protected book is rewritten under the book's key as
// it becomes an earlier book, or, with after RemoveIfItCannotStay, removed (copyRemoved). The report says what was
// done; a copy that brings nothing changes nothing in the book (it is still made an earlier book). Errors as
// previewCopy's: then nothing changed. A copy that could not be kept as an earlier book (or removed) after the merge
// is said in the report (copyNotKept), the merge being done.
StoreResult<MergeReport> mergeCopy(const QString& directory, const ConflictCopy& copy, std::shared_ptr<BookKey> key,
                                   const BookKey* copyKey = nullptr, const Clock& clock = systemClock(),
                                   CopyAfterMerge after = CopyAfterMerge::Keep);

// Removes the copy (after the user agreed, for a copy that cannot be kept as an earlier book).
StoreStatus removeCopy(const ConflictCopy& copy);

// The key of a protected copy under another master password: WrongPassword, DamagedBook, EmptyPassword. The password
// is wiped as BookProtection wipes it.
StoreResult<std::shared_ptr<BookKey>> openCopyKey(const ConflictCopy& copy, QString password);
