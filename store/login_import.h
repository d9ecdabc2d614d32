#pragma once

#include "store/csv.h"
#include "store/record.h"
#include "store/record_identity.h"
#include "store/store_result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class RecordFile;

// What a line break inside an imported field becomes: a field holds no line break, and a plain book can store this.
inline const QString IMPORT_LINE_BREAK = QStringLiteral(" | ");

// The header of this program's own export: one column per field, in field order.
QStringList ownExportColumns();
// The columns after them in an export of a protected book: the extras, the identity and its times.
QStringList ownExportExtraColumns();

// The own export's column of own fields: one a line, "s" (shown) or "h" (hidden), a tab, the name, a tab, the
// value; "%", tab, line feed and carriage return inside written as %25, %09, %0A and %0D.
QString ownFieldsText(const std::vector<OwnField>& fields);

// Why a row of the file is not added.
enum class ImportSkip {
    NotLogin,    // a row that holds no entry (a folder of the source)
    Empty,       // nothing in it
    FieldCount,  // more fields than the header
    Duplicate,   // the same login as a record of the book, or as a row earlier in the file
    NotStorable, // a character a plain book cannot store (a protected book could)
    Trashed,     // in the source's Recycle Bin or trash, or marked deleted there
    Mark,        // a deletion mark of the own layout that is malformed, or names a record the book keeps
};

struct SkippedRow {
    qint64 line = 0; // where the row starts in the file, from 1
    ImportSkip reason = ImportSkip::Empty;
    QString text; // "Line 7 (Shop): ..." for the preview
};

// What the preview says of a row that is added.
enum class ImportRemark {
    AnotherPassword, // the same site and user name as a record or an earlier row, with another password
    PlainBookLoses,  // a plain book cannot keep all of the row; a protected one would
};

struct RemarkedRow {
    qint64 line = 0;
    ImportRemark kind = ImportRemark::AnotherPassword;
    QString text;
};

// A column of the file that the layout has no use for, and in how many rows it holds something. A protected book
// keeps it as an own field named after the column.
struct UnusedColumn {
    QString name;
    qint64 filled = 0;
};

// What an import would do, shown before anything is written.
struct ImportPlan {
    QString layout;            // the tools whose export the header is ("Bitwarden export"), as the preview names it
    qint64 rowsTotal = 0;      // rows after the header
    QList<Record> records;     // the rows to add, in file order
    QList<qint64> recordLines; // the line each of them starts on
    QList<qint64> joinedLines; // rows to add in which a line break became IMPORT_LINE_BREAK
    qint64 notesWithLineBreaks = 0;    // rows to add whose notes keep their line breaks (a protected book)
    qint64 codesKept = 0;              // rows to add whose one-time code cannot be used: kept as a hidden own field
    qint64 shortRows = 0;              // rows to add with fewer fields than the header: the missing ones read empty
    QList<SkippedRow> skipped;         // every row not added, in file order
    QList<RemarkedRow> remarks;        // rows added with something to say, in file order
    QList<UnusedColumn> unusedColumns; // in the order of the header
    // The own layout's deletion marks: those to keep with the records (the book lacks them, and they name no record
    // it holds or adds), how many well-formed ones the file holds, and how many of them the book holds already.
    DeletionMarks marks;
    qint64 marksRead = 0;
    qint64 marksHeld = 0;
    bool hasSkipped(ImportSkip reason) const;
    qsizetype skippedCount(ImportSkip reason) const;
};

struct ImportPlanResult {
    ImportPlan plan;
    CsvError error; // the file could not be read as an export; nothing is planned
    bool ok() const { return error.kind == CsvError::Kind::None; }
};

// Whether the program can make codes of a one-time code's text: an "otpauth://totp/" address with a secret, or a
// bare Base32 secret. An HOTP address or a malformed text is not usable (and is kept as a hidden own field).
bool usableOneTimeCode(const QString& text);

// The registrable domain of a web location's host by the public suffix list ("signin.ebay.de" gives "ebay.de"),
// lower case; the host itself when it has none (an address, "localhost"); empty for an empty location.
QString registrableDomain(const QString& webLocation);

// The plan for the rows of a CSV file (its first row the header) against the records already in the book. The
// layout is recognised by the names of its columns, in any order; columns it has no use for are listed.
// anyCharacter: a protected book, which stores every character and a record's extras: every column then lands in a
// field or an extra. Otherwise a row with a character Windows-1252 lacks is not added, notes go to Item 1 joined by
// IMPORT_LINE_BREAK, and what a plain book cannot keep is listed per row.
// A row is the same login as a record (or an earlier row) when the registrable domains of their web locations (or,
// without one, their websites, case and accents aside), the user names and the passwords match; rows of this
// program's own export carry everything, so for them every field and extra must be the same. bookMarks: the book's
// deletion marks, which an own export's marks are compared with.
ImportPlanResult planImport(const CsvTable& table, const QList<Record>& book, bool anyCharacter,
                            const DeletionMarks& bookMarks = {});

// What a column of a header of no known layout is, as the person chose it in the mapping preview.
enum class ColumnChoice {
    None,        // nothing of it is filed
    Field,       // one of the eleven fields (ColumnMapping::field)
    Notes,       // the notes (Item 1 in a plain book)
    OneTimeCode, // the one-time code (a hidden own field when it cannot be used)
    Tags,        // tags, separated by commas or semicolons
    OwnField,    // an own field named after the column's header
};
struct ColumnMapping {
    ColumnChoice choice = ColumnChoice::None;
    int field = -1; // a RecordField position, for ColumnChoice::Field
    bool operator==(const ColumnMapping&) const = default;
};

// The plan for a table whose columns the person mapped: one mapping for each column of the header, as planImport
// plans a known layout.
ImportPlanResult planMappedImport(const CsvTable& table, const std::vector<ColumnMapping>& mapping,
                                  const QList<Record>& book, bool anyCharacter);
// Whether some column is the website, the web location or the user name: a mapping without one files nothing a
// person could find again.
bool mappingNamesALogin(const std::vector<ColumnMapping>& mapping);
// What the mapping preview starts with: a guess from each column's header ("E-mail" the user name, "Link" the web
// location, ...), each field from one column at most; None where nothing fits.
std::vector<ColumnMapping> guessedMapping(const QStringList& header);

// The same for a file and the book as it is now: reads the file (bounded), then the book (a missing book is empty).
// A book that cannot be read gives an error of kind Unreadable with the store's message.
ImportPlanResult planImportFile(const QString& path, CsvEncoding encoding, const RecordFile& book, bool anyCharacter);
