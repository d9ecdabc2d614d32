#pragma once

#include "store/record.h"
#include "store/record_identity.h"
#include "store/store_result.h"

#include <QByteArray>
#include <QList>
#include <QString>

class RecordFile;

// The layouts an export can be written in.
enum class ExportLayout {
    Own,       // this program's own: a header line naming the eleven fields (ownExportColumns), then every field; in a
               // protected book also every extra and the identity with its times (ownExportExtraColumns)
    Bitwarden, // the CSV Bitwarden imports: what it has no column for goes into its custom fields
    KeePassXC, // the CSV KeePassXC imports: what it has no column for goes into the notes as labelled lines
};

// The layouts in the order a window offers them, and the name it shows for each.
QList<ExportLayout> exportLayouts();
QString exportLayoutName(ExportLayout layout);
// What went where in the layout, for the message after an export: empty for the own layout, which keeps everything.
QString exportLayoutNote(ExportLayout layout);

struct ExportOptions {
    ExportLayout layout = ExportLayout::Own;
    // A field that begins with a character a spreadsheet takes as the start of a formula ('=', '+', '-', '@', a tab
    // or a carriage return) gets an apostrophe in front, which a spreadsheet hides and which makes it read the field
    // as text. Such a file does not import back exactly: the apostrophes stay in the fields.
    bool safeForSpreadsheets = false;
};

// The field as written with safeForSpreadsheets: an apostrophe in front when it begins with a formula character.
QString spreadsheetSafe(const QString& field);

// The records as an export in the options' layout, UTF-8, quoted as RFC 4180 says, each line ended by CR LF. The
// own layout carries a protected book's deletion marks too, each a row after the records that holds only the
// record's id and the time of its deletion (the "Id" and "Deleted" columns); the peers' layouts have no room for them.
QByteArray exportCsv(const QList<Record>& records, const ExportOptions& options = {}, const DeletionMarks& marks = {});

// Writes every record of the book, and its deletion marks, to the file at path as exportCsv does, the passwords in
// the clear. The file is
// replaced in one step (never half written) by one of mode 0600; a missing book gives a file with the header alone.
// The number of records written; an error means the file at path is as it was.
StoreResult<qsizetype> exportBook(const RecordFile& book, const QString& path, const ExportOptions& options = {});
