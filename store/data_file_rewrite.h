#pragma once

#include "store/file_layout.h"
#include "store/store_result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <vector>

// One record on its way into the rewritten data file: its stored bytes and its sort key. Records move as bytes and
// are never decoded on the way.
struct RecordSpan {
    QByteArrayView block;
    QByteArrayView key;     // the stored first line, line end excluded
    bool canonical = false; // every line ends with CR LF: copied as it stands
};
using RecordSpans = std::vector<RecordSpan>;

// Memory a store face keeps from one operation to the next. A rewrite of a large book needs tens of megabytes, and
// on these machines touching fresh memory costs more than reading the whole book: kept, it is touched once.
// It holds nothing an operation relies on; each starts by overwriting what it uses.
struct StoreMemory {
    QByteArray buffer; // the file's bytes, or a piece of them; its size is its capacity
    FileLayout layout;
    RecordSpans spans;
    RecordSpans sorted;
    struct SortKey {
        quint64 high; // the ranks of the key's first eight characters
        quint64 low;  // and of the next eight
        const RecordSpan* span;
    };
    std::vector<SortKey> sortKeys;
    std::vector<QByteArrayView> pieces;
    QByteArray scratch;
};

// The span of a record encoded by encodeRecord(); it points into encoded, which must outlive the rewrite.
RecordSpan encodedSpan(const QByteArray& encoded);

// The one change a rewrite makes.
struct Rewrite {
    QString copyName;           // SORT_COPY_NAME or REWRITE_COPY_NAME
    bool createMissing = false; // a missing data file counts as empty (it is then created)
    bool sort = true;           // stable sort by the records' stored first lines after the change
    // Gets the records of the file in file order and makes the change; a refusal leaves the file as it was.
    std::function<StoreStatus(RecordSpans& records)> change;
};

// The one way the data file changes: lock, read, parse, check, apply the change, sort, write a complete copy,
// flush it, keep the file as it was among the earlier books (keepEarlierBook), rename the copy over the data file,
// flush the directory. An error means the file is as it was; once the copy
// has taken the file's place, the change is done and reported so. A data file that is a symbolic link is written
// through it: the lock is taken and the copy written beside the link's final target, which the copy replaces, and the
// link stays; so every program directory that links to one book shares its lock.
StoreStatus rewriteDataFile(const QString& directory, const Rewrite& rewrite, StoreMemory& memory);

// The book's real file: "pbook.dat" in directory, or the final target of the link it is (which need not exist), as
// the bytes the system names it by.
StoreResult<QByteArray> realDataFile(const QString& directory);
