#pragma once

#include "store/record.h"
#include "store/store_result.h"

#include <QByteArray>
#include <QList>
#include <QString>

class RecordFile;

// The records as this program's own export: a header line naming the eleven fields (ownExportColumns), then one row
// per record with every field, UTF-8, quoted as RFC 4180 says, each line ended by CR LF.
QByteArray exportCsv(const QList<Record>& records);

// Writes every record of the book to the file at path in this program's own export, the passwords in the clear. The
// file is replaced in one step (never half written) by one of mode 0600; a missing book gives a file with the header
// alone. The number of records written; an error means the file at path is as it was.
StoreResult<qsizetype> exportBook(const RecordFile& book, const QString& path);
