#pragma once

#include "store/protected_book.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

// What one change of the book was, kept with the book that change wrote: inside a protected book's encryption
// (its section, store/protected_book.h), and in the clear in a side note beside the book (CHANGE_NOTE_SUFFIX),
// which names the book's file (its size, the time of its last write and its file number) so that it is never taken
// for another book. The side note holds the command and,
// for a plain book, a count; never a record's website. When a book becomes an earlier book its side note goes into
// the folder of earlier books with it, and goes when that earlier book goes.
struct ChangeNote {
    QString command;                // as the menu names it: "Delete Record", "Import", "Set Master Password..."
    QString detail;                 // what it changed: "github.com", "20 added"; may be empty
    bool detailNamesRecord = false; // the detail is a record's website: kept only inside a protected book
    // The time stamp of the earlier book the change made of the book before it ("20261216T021530.123Z"), set by
    // the rewrite; empty when there was no book before. It ties the note to that earlier book's row.
    QByteArray replaced;

    bool isEmpty() const { return command.isEmpty(); }
    // "Delete Record: github.com", or the command alone; at most OUTSIDE_TEXT_SHOWN_MAX characters of it.
    QString text() const;
};

// The commands as the menus name them.
inline const QString ADD_NAME_COMMAND = QStringLiteral("Add Name");
inline const QString SAVE_EDIT_COMMAND = QStringLiteral("Save Edit");
inline const QString DELETE_RECORD_COMMAND = QStringLiteral("Delete Record");
inline const QString IMPORT_COMMAND = QStringLiteral("Import");
inline const QString RESTORE_COMMAND = QStringLiteral("Restore");
inline const QString SET_MASTER_PASSWORD_COMMAND = QStringLiteral("Set Master Password...");
inline const QString CHANGE_MASTER_PASSWORD_COMMAND = QStringLiteral("Change Master Password...");
inline const QString REMOVE_MASTER_PASSWORD_COMMAND = QStringLiteral("Remove Master Password...");

// "1 added", "20 added": the detail of an import.
QString addedCountText(qint64 count);
// "1 record", "12 records": the detail of a restore.
QString recordCountText(qint64 count);

// How a row whose change was not recorded (before change notes were kept, or a note that does not fit) reads.
inline const QString CHANGE_NOT_RECORDED_TEXT = QStringLiteral("change not recorded");

// What a store face's change may be told beyond its records.
struct ChangeOptions {
    std::optional<ChangeNote> note; // the face names its own change when none is given
    // The user agreed to write a plain book where a protected book was emptied (EmptiedProtectedBook).
    bool plainOverEmptiedBook = false;
};

// The entries of a protected book's section that carry the note (its command, detail and the stamp replaced).
BookEntries changeNoteEntries(const ChangeNote& note);
// The note those entries carry; none when they carry no command.
std::optional<ChangeNote> changeNoteOf(const BookEntries& entries);

// Writes the side note of the book just written at bookFile: the command, the count for a plain book, the stamp
// replaced and the book's file, mode 0600, replaced in one step. An empty note removes the side note instead. A note
// that cannot be written only leaves the change unrecorded. Without flushesDirectory the caller flushes the book's
// directory after it: one flush for the book's rename and its note's.
void writeSideNote(const QByteArray& bookFile, const ChangeNote& note, bool protectedBook,
                   bool flushesDirectory = true);
// The side note of the book at bookFile, when there is one and it names that file as it is.
std::optional<ChangeNote> readSideNote(const QByteArray& bookFile);
// Moves the side note of the book that was at from (open as fromFd) to the earlier book at to, kept of it as a hard
// link or a copy; one that cannot be moved is removed.
void moveSideNote(const QByteArray& from, int fromFd, const QByteArray& to);
// Removes every side note in the folder of earlier books of bookFile whose earlier book is gone, and the copy of a
// side note a killed write left there (its name followed by LINKED_COPY_SUFFIX); under the book's lock. names: what
// the folder holds, as listed. Whether one was removed.
bool removeStraySideNotes(const QByteArray& bookFile, const QByteArrayList& names);

// The book at bookFile, whose bytes are bytes, was a protected book and is now empty: it is zero bytes long (or gone),
// the newest earlier book is protected, and the change that left it empty was no deliberate plain write ("Remove Master
// Password...", "Restore") as its side note tells. A plain write then asks first.
bool isEmptiedProtectedBook(const QByteArray& bookFile, QByteArrayView bytes);
