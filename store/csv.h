#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// Comma-separated values as RFC 4180 describes them: fields separated by commas, rows by CR LF, LF or a lone CR; a
// field in double quotes may hold commas, line breaks and doubled double quotes. A file whose header line is
// separated by semicolons or tabs instead is read with that separator. Nothing here knows what the columns mean.

// How the bytes of a file read from outside are turned into text.
enum class CsvEncoding { Utf8, Windows1252 };

// Why a file cannot be read as CSV. The message names the line and what was expected there.
struct CsvError {
    enum class Kind {
        None,
        Unreadable,    // missing, not a regular file, larger than the bound, or a read failed
        NotUtf8,       // read as UTF-8, it holds a byte sequence UTF-8 does not have: Windows-1252 may fit
        Binary,        // it holds bytes no text file holds (NUL, control characters, UTF-16)
        BadQuote,      // a quoted field never closed, or followed by something else than a comma or a line end
        TooManyFields, // a row of more than CSV_FIELDS_PER_ROW_MAX fields
        UnknownHeader, // the first line is not the header of any known layout (or the file is empty)
    };
    Kind kind = Kind::None;
    qint64 line = 0; // the line meant, from 1; 0 when the fault is not on one line
    QString message;
};

// One row of a CSV file and the line it starts on (a quoted field may go on over several lines).
struct CsvRow {
    qint64 line = 0;
    QStringList fields;
};

struct CsvTable {
    QList<CsvRow> rows;                 // the header line too, as the first row
    CsvError error;                     // kind None when the whole file was read
    QChar separator = QLatin1Char(','); // found from the header line: comma, semicolon or tab
    bool ok() const { return error.kind == CsvError::Kind::None; }
};

// The largest CSV file read: 64 MiB, some hundred thousand logins, far beyond any real export.
inline constexpr qint64 CSV_FILE_MAX_BYTES = qint64(64) << 20;
// The most fields a row may have: an export has a few dozen columns at most, and a file of commas alone would
// otherwise make millions of fields of one row.
inline constexpr qsizetype CSV_FIELDS_PER_ROW_MAX = 1000;

// The rows of the bytes, which are decoded as the encoding says; a UTF-8 byte-order mark at the start is skipped.
// The separator is the one of comma, semicolon and tab the first line holds most often outside double quotes.
// A row is not checked against the others: how many fields each should have is for the caller to judge.
CsvTable parseCsv(QByteArrayView bytes, CsvEncoding encoding);

// The same for a file: a regular file of at most CSV_FILE_MAX_BYTES, opened without blocking.
CsvTable readCsvFile(const QString& path, CsvEncoding encoding);

// Appends one row, UTF-8, ended by CR LF: each field quoted when it holds a comma, a double quote, a line break, or
// blanks at either end, with its double quotes doubled.
void appendCsvRow(QByteArray& out, const QStringList& fields);
