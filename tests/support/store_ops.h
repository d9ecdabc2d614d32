#pragma once

#include "store/store_result.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

// The store's writing operations, each run with fixed arguments on a small book in reverse order, so that every one
// of them, the sort included, has to write a complete copy.
enum class StoreOp { Add, Append, Sort, Replace, Remove, AddMany };
Q_DECLARE_METATYPE(StoreOp)

inline constexpr StoreOp ALL_STORE_OPS[] = {StoreOp::Add,     StoreOp::Append, StoreOp::Sort,
                                            StoreOp::Replace, StoreOp::Remove, StoreOp::AddMany};

const char* storeOpName(StoreOp op);

// The book the operations expect to find: records "E", "D", "C", "B", "A", in that order.
QByteArray unsortedBookBytes();

// Runs op on the book in directory: add or append record "N", sort, replace record 2 ("D") by "N", remove record 2,
// add records "N" and "F" at once.
// The error, of kind None on success.
StoreError runStoreOp(StoreOp op, const QString& directory);

// The book's bytes after op has been done once on unsortedBookBytes(), or, fromNothing, on a missing book (for the
// operations that create one).
QByteArray bookBytesAfter(StoreOp op, bool fromNothing = false);

// The name of the copy op writes beside "pbook.dat": "address.txt" for a replacement or removal, else "pbook.dat.new".
QString storeOpCopyName(StoreOp op);

// Add, append and add-many create a missing book; the others need one.
bool storeOpCreatesBook(StoreOp op);

// A copy the store left in directory ("address.txt", "pbook.dat.new"), or an empty string.
QString copyLeftIn(const QString& directory);
