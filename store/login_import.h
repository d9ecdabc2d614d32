#pragma once

#include "store/csv.h"
#include "store/record.h"
#include "store/store_result.h"

#include <QList>
#include <QString>
#include <QStringList>

class RecordFile;

// What a line break inside an imported field becomes: a field holds no line break, and a plain book can store this.
inline const QString IMPORT_LINE_BREAK = QStringLiteral(" | ");

// The header of this program's own export: one column per field, in field order.
QStringList ownExportColumns();

// Why a row of the file is not added.
enum class ImportSkip {
    NotLogin,    // a row of another type (a note, a card, ...)
    Empty,       // nothing in it
    FieldCount,  // more or fewer fields than the header
    Duplicate,   // the same login as a record of the book, or as a row earlier in the file
    NotStorable, // a character a plain book cannot store (a protected book could)
};

struct SkippedRow {
    qint64 line = 0; // where the row starts in the file, from 1
    ImportSkip reason = ImportSkip::Empty;
    QString text; // "Line 7: ..." for the preview
};

// What an import would do, shown before anything is written.
struct ImportPlan {
    QString layout;            // the header recognised, as the preview may name it
    qint64 rowsTotal = 0;      // rows after the header
    QList<Record> records;     // the rows to add, in file order
    QList<qint64> recordLines; // the line each of them starts on
    QList<qint64> joinedLines; // rows to add in which a line break became IMPORT_LINE_BREAK
    QList<SkippedRow> skipped; // every row not added, in file order
    bool hasSkipped(ImportSkip reason) const;
};

struct ImportPlanResult {
    ImportPlan plan;
    CsvError error; // the file could not be read as an export; nothing is planned
    bool ok() const { return error.kind == CsvError::Kind::None; }
};

// The plan for the rows of a CSV file (its first row the header) against the records already in the book.
// anyCharacter: the book can store every character (a protected book); otherwise a row with a character
// Windows-1252 lacks is not added. Rows are duplicates when website, user name and password are the same; rows of
// this program's own export carry every field, so for them all eleven must be the same.
ImportPlanResult planImport(const CsvTable& table, const QList<Record>& book, bool anyCharacter);

// The same for a file and the book as it is now: reads the file (bounded), then the book (a missing book is empty).
// A book that cannot be read gives an error of kind Unreadable with the store's message.
ImportPlanResult planImportFile(const QString& path, CsvEncoding encoding, const RecordFile& book, bool anyCharacter);
