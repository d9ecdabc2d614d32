#pragma once

#include "store/record.h"
#include "store/store_result.h"

#include <QList>

class RecordFile;

// Every record of the book, decoded, in file order; a missing book has none.
StoreResult<QList<Record>> readAllRecords(const RecordFile& book);
