#pragma once

#include "store/change_note.h"
#include "store/clock.h"
#include "store/record.h"
#include "store/store_result.h"

#include <QString>

#include <memory>

class BookKey;
struct StoreMemory;

// Which record of the file a replacement or removal touched: the first, the last, or one between.
// Tested in that order, so the single record of a one-record file is First.
enum class RecordPosition { First, Last, Middle };

struct RewriteOutcome {
    RecordPosition position = RecordPosition::First;
    int recordCount = 0; // the record count before the change
};

// Replaces or removes one record of "pbook.dat" through a complete copy, "address.txt", which then takes the data
// file's place; the result is sorted by name. The caller passes the record as it read it: when the record at that
// number is no longer exactly that one, nothing is written (StoreError::Kind::RecordChanged). A protected book is
// rewritten as RecordFile says.
class RecordRewriter {
public:
    // key: the book's key owner, shared with the book's other faces (the program gets them all from its Book,
    // store/book.h); null: a protected book stays locked.
    // clock: what the earlier books its changes make are named by (store/clock.h); it must outlive the face.
    RecordRewriter(QString directory, std::shared_ptr<BookKey> key, const Clock& clock = systemClock());
    ~RecordRewriter();
    RecordRewriter(RecordRewriter&&) noexcept;
    RecordRewriter& operator=(RecordRewriter&&) noexcept;

    // Noted as "Save Edit" and "Delete Record" with the record's website (store/change_note.h), unless options give
    // another note.
    StoreResult<RewriteOutcome> replaceRecord(int n, const Record& asRead, const Record& replacement,
                                              const ChangeOptions& options = {});
    StoreResult<RewriteOutcome> removeRecord(int n, const Record& asRead, const ChangeOptions& options = {});

private:
    QString m_directory;
    std::shared_ptr<BookKey> m_key;
    const Clock* m_clock;
    std::unique_ptr<StoreMemory> m_memory; // kept between operations; holds nothing they rely on
};
