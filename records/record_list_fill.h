#pragma once

#include "store/store_result.h"

#include <QByteArray>
#include <QString>

#include <vector>

class RecordFile;
class RecordLines;
struct RecordExtras;

// What the numbered list gets from the data file: one line per record read, up to the end of the file or the
// first failure.
struct RecordListFill {
    QString lines;       // the text it was given, then one recordListLine() per record read, in file order
    int count = 0;       // how many records the lines list
    bool opened = false; // the file could be opened: a failure, if any, came while reading it
    StoreStatus status;  // ok when the whole file was read

    // For finding: where each record's line starts in `lines` (one more entry: the end of the last), and each
    // record's find keys in lower case, UTF-8, each followed by LF, ending at keyEnds[i]: its website, web location
    // and user name (the first LISTED_CHARACTERS of each), then from its extras the whole notes, each further web
    // location, each own field's name and the value of each shown one, and each tag. Never the password, the
    // answers, a hidden own field's value or the one-time code.
    std::vector<qsizetype> lineStarts;
    QByteArray findKeys;
    std::vector<qsizetype> keyEnds;
    // Where each field is decoded and each key turned to lower case, kept from one record to the next; listRecords
    // wipes them at the end.
    QString field;
    QString scratch;
};

// How much of a field the list shows and finds in: no real website name comes near it, and a book holding a name
// of megabytes lists as quickly as one without, reading and keeping no more of the name than this. The view and
// edit windows show the whole name.
inline constexpr qsizetype LISTED_CHARACTERS = 4096;
// What follows a website cut at LISTED_CHARACTERS in its line.
inline constexpr QChar LISTED_CUT_MARK = QChar(0x2026); // HORIZONTAL ELLIPSIS

// One line of the list: the number with a leading blank in place of a sign, seven blanks, the website (its first
// LISTED_CHARACTERS and LISTED_CUT_MARK when it is longer), CR LF.
QString recordListLine(int number, const QString& website);

// Adds a record read from the book to the fill: its line after the others, and its find keys. extras: what a
// record of a protected book holds beyond its fields (none for a plain book's).
void addListedRecord(RecordListFill& fill, int number, const RecordLines& stored, const RecordExtras& extras);

// Reads the data file through readRecords and lists every record's number and website after `text` (the list's
// header), so that the whole list is built in one string. Shows nothing.
RecordListFill listRecords(const RecordFile& file, QString text = QString());
