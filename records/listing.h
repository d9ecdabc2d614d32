#pragma once

#include "store/record.h"

#include <QDate>
#include <QList>
#include <QString>

class LinePrinter;

// The printed listings: every line of a page, as the print window sends it to the printer.

inline const QString LISTING_FONT_NAME = QStringLiteral("courrier");
inline constexpr int LISTING_FONT_SIZE = 12;
inline const QString ALL_RECORDS_HEADING = QStringLiteral("Address Book Listing");
inline const QString SINGLE_RECORD_HEADING = QStringLiteral("Varnolet Listing");
inline constexpr int RECORDS_PER_PAGE = 5;

// The date as a listing shows it: month-day-year, "07-04-2031".
QString listingDate(const QDate& date);

// The three header lines of a page: an empty line; the heading, the date and the page number at position 10; an
// empty line. Page 1 is the first page of a job, whose date label has one blank fewer than the later pages'.
void ListingHeader(LinePrinter& printer, const QString& heading, const QString& date, int page);

// The ten lines of one record: its fields after their labels, line 5 (Item 1) at position 60, an empty line and a
// rule of hyphens.
void RecordBlock(LinePrinter& printer, const Record& record);

// A whole listing on a printer whose job has begun: the header of page 1, then each record's block, five to a page,
// each new page with its header. False when the printer failed to start a page; it has then dropped the job.
bool printListing(LinePrinter& printer, const QString& heading, const QString& date, const QList<Record>& records);
