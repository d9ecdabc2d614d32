#pragma once

#include "store/record.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class LinePrinter;

// The printed listings: every line of a page, as the print window sends it to the printer, fitted to the room the
// printer reports for a page.

// Kept on purpose: the font asked for is "courrier" (docs/kept-behaviour.md).
inline const QString LISTING_FONT_NAME = QStringLiteral("courrier");
inline constexpr int LISTING_FONT_SIZE = 12;
// Kept on purpose: the all-records heading as it stands (docs/kept-behaviour.md).
inline const QString ALL_RECORDS_HEADING = QStringLiteral(QT_TRANSLATE_NOOP("Listing", "Address Book Listing"));
inline const QString SINGLE_RECORD_HEADING = QStringLiteral(QT_TRANSLATE_NOOP("Listing", "Varnolet Listing"));
inline constexpr int RECORDS_PER_PAGE = 5;

// The date as a listing shows it: month-day-year, "07-04-2031".
QString listingDate(const QDate& date);

// One printed line: the text starts at column `position`; an empty line has position 0 and no text.
struct ListingLine {
    int position = 0;
    QString text;
    bool operator==(const ListingLine&) const = default;
};

// The room on a page, in the printer font's character grid.
struct PageRoom {
    int columns = 0;
    int lines = 0;
};

// The lines of a page's header: an empty line; the heading, the date and the page number at position 10; an empty
// line. Page 1 is the first page of a job, whose date label has one blank fewer than the later pages'. When the
// heading line is wider than `columns`, the run of blanks before "Page", then the one before "Date:", is shortened
// (to two blanks at least) until it fits; a line that still does not fit goes on at position 10 below.
QList<ListingLine> ListingHeader(const QString& heading, const QString& date, int page, int columns);

// The lines of one record's block: its fields after their labels, line 5 (Item 1) at position 60, an empty line
// and a rule of hyphens; ten lines when every field fits. A field that runs past column `columns` goes on, from
// the character that no longer fits, on continuation lines that start at the column where the field starts (on
// the security-question lines, at the question's column; the answer and its label follow on), so that every
// character is printed. A label that does not fit whole in what is left of a line goes to the next.
QList<ListingLine> RecordBlock(const Record& record, int columns);

// The records of a listing, read anew each time it is called: each is handed in order to `take`, which answers
// false once it wants no more. False when the records could not all be read. Nothing holds more than one record.
using RecordSource = std::function<bool(const std::function<bool(const Record&)>& take)>;

// A source over records already in memory.
RecordSource recordsOf(const QList<Record>& records);

// How a listing ended.
enum class ListingResult {
    Printed,       // every page went to the printer; the document is still to be ended
    PrinterFailed, // the printer failed to start a page and has dropped the job
    Cancelled,     // the page count said stop; the job has been dropped
    Unreadable,    // the records could not all be read; the job has been dropped
};

// The pages of a listing: the header of page 1, then each record's block, at most five blocks to a page, each new
// page with its header. A block that no longer fits in the lines left on its page (it has continuation lines)
// starts the next page; a block longer than a whole page starts on a new page and goes on over as many pages as
// it needs, each with its header, and counts as one of the five on the page where it ends. None when the records
// could not all be read.
std::optional<int> listingPageCount(const PageRoom& room, const QString& heading, const QString& date,
                                    const RecordSource& records);

// Prints a listing on a printer whose job has begun, fitted to the room it reports. After each page
// `pagePrinted(pagesDone)` is called, the last time with every page done; when it answers false the job is
// dropped and nothing more is printed. The records are read as they are printed.
ListingResult printListing(LinePrinter& printer, const QString& heading, const QString& date,
                           const RecordSource& records, const std::function<bool(int)>& pagePrinted);

// Prints lines that are not records (a summary of the book) under the listings' header, on a printer whose job has
// begun: each page takes its header, then as many of the lines as fit below it (one at least). Printed, or
// PrinterFailed when the printer failed to start a page and has dropped the job; the document is still to be ended.
ListingResult printLines(LinePrinter& printer, const QString& heading, const QString& date,
                         const QList<ListingLine>& lines);
