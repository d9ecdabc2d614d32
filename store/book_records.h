#pragma once

#include "store/record.h"
#include "store/record_identity.h"
#include "store/store_result.h"

#include <QList>

class RecordFile;

// Every record of the book, decoded, in file order; a missing book has none. marks, when given, gets the deletion
// marks of a protected book.
StoreResult<QList<Record>> readAllRecords(const RecordFile& book, DeletionMarks* marks = nullptr);
