#pragma once

#include "store/change_note.h"
#include "store/clock.h"
#include "store/record.h"
#include "store/record_identity.h"
#include "store/store_files.h"
#include "store/store_result.h"
#include "store/text_codec.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class BookKey;
struct StoreMemory;

// One record's eleven lines as stored, handed to a readRecords visitor. A line is decoded only when it is asked
// for, so a caller that needs one field of each record pays for that one; valid only during the visit.
class RecordLines {
public:
    static constexpr int size() { return FIELDS_PER_RECORD; }
    QString line(int k) const;  // as stored, the marker included
    QString field(int k) const; // the line minus its first character
    // Appends field(k) to text, without a string of its own: a list of every record's name is built in one text.
    // At most maxCharacters of it, decoding no more of a long line than that; true when the field was cut.
    bool appendField(int k, QString& text, qsizetype maxCharacters) const;
    // The record's extras (a protected book's; none in a plain book or an older protected one), decoded when asked.
    RecordExtras extras() const;
    // The whole record: fields, and in a protected book its extras and identity.
    Record record() const;

    // The record's stored bytes: its eleven lines with their line ends, in the book's character set.
    explicit RecordLines(QByteArrayView block, BookEncoding text = BookEncoding::Windows1252)
        : m_block(block)
        , m_text(text) {}

private:
    QByteArrayView m_block;
    BookEncoding m_text;
};

// "pbook.dat", the login book: eleven lines per record, each "x" + field, ended by CR LF, in Windows-1252, sorted by
// the records' first lines. Every operation opens the file, does its work and closes it before it returns.
// Every write replaces the file in one step, so it holds either its old content or its new one, never a mix.
// A protected book (store/book_protection.h) holds the same lines in UTF-8, encrypted: every operation works on it
// alike while the key is unlocked, decrypting the book once per operation and wiping the text when it ends, and
// fails with BookLocked while it is locked, DamagedBook when it is damaged (never writing over it).
class RecordFile {
public:
    // directory: where "pbook.dat" lives (the program's own directory; tests pass a temporary one).
    // key: the book's key owner, shared with the book's other faces (the program gets them all from its Book,
    // store/book.h); null: a protected book stays locked.
    // clock: what the earlier books its changes make are named by (store/clock.h); it must outlive the face.
    RecordFile(QString directory, std::shared_ptr<BookKey> key, const Clock& clock = systemClock());
    ~RecordFile();
    RecordFile(RecordFile&&) noexcept;
    RecordFile& operator=(RecordFile&&) noexcept;

    const QString& directory() const { return m_directory; }
    const std::shared_ptr<BookKey>& key() const { return m_key; }
    QString dataFilePath() const; // appFilePath(directory, "/pbook.dat")

    // How many lines the file holds (0 for an empty file). Fails when the file is missing.
    StoreResult<qint64> countLines() const;

    // Hands each group of eleven lines, as stored (marker included), to visit with its record number 1, 2, ...
    // An end of file inside a group, or an empty line, fails after the complete groups before it were handed over.
    // visit may call this RecordFile (a nested call works in memory of its own); the walk goes on over the file as
    // it was when the walk began.
    // longestLine, when not 0: a line of a plain book longer than this many bytes may be handed over cut to its
    // first longestLine bytes (one fewer when the last of them is a CR), for a visitor that looks only at the start
    // of each line (the record list); such a line then costs no more memory than that. The records, their numbers
    // and the errors stay the same. A protected book is read whole, and its lines are handed over whole.
    // marks, when given, gets the deletion marks of a protected book appended (none for a plain book); a malformed
    // one makes the book damaged, as a change would find it.
    using RecordVisitor = std::function<void(int number, const RecordLines& lines)>;
    StoreStatus readRecords(const RecordVisitor& visit, qsizetype longestLine = 0,
                            DeletionMarks* marks = nullptr) const;

    // Record n, counting from 1. Fails when the file ends first or a line is empty; the failed result's value()
    // then holds the fields of record n read before the failure, the others empty.
    StoreResult<Record> readRecord(int n) const;

    // Adds the record and writes the file sorted, in one replacement, creating the file when missing: the result
    // is what appendRecord followed by sortRecords gives (equal names keep their order, the new one last).
    // Noted as "Add Name" with the record's website unless options give another note (store/change_note.h).
    StoreStatus addRecord(const Record& record, const ChangeOptions& options = {});

    // Adds every record and writes the file sorted, in one replacement (one lock, one sort, one write), creating the
    // file when missing: the result is what adding them one by one gives. Refused whole when one cannot be stored.
    // Noted as "Import" with the count added ("20 added") unless options give another note.
    // marks (an own export's, read back) join a protected book's own, but for those of a record it holds or adds and
    // those it holds already: a record of the book is never taken away by them. A plain book keeps none.
    StoreStatus addRecords(const QList<Record>& records, const ChangeOptions& options = {},
                           const DeletionMarks& marks = {});

    // Adds the record at the end, creating the file when missing. Does not sort. No command of the menus: the book
    // it writes has no change note, and over an emptied protected book it is refused (EmptiedProtectedBook).
    StoreStatus appendRecord(const Record& record);

    // Re-sorts the whole file by each record's stored first line (ordinal, stable). No command of the menus either.
    StoreStatus sortRecords();

private:
    QString m_directory;
    std::shared_ptr<BookKey> m_key;
    const Clock* m_clock;
    // Kept between operations; holds nothing they rely on. Lent to one operation at a time (MemoryLease).
    mutable std::unique_ptr<StoreMemory> m_memory;
};
