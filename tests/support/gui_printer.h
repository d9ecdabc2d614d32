#pragma once

#include "platform/line_printer.h"
#include "platform/print_progress.h"
#include "records/listing.h"
#include "store/record.h"
#include "store_clock.h"

#include <QList>
#include <QString>

#include <optional>

// One printed line as the recording printer keeps it: its position number and its items joined, as the listing
// makes it. An empty line has position 0 and no text.
using PrintedLine = ListingLine;
using PrintedPage = QList<PrintedLine>;
using PrintedDocument = QList<PrintedPage>;

// The room the system printer reports for a page of A4 in the listing font (Liberation Mono 12 pt, 7.2 pt wide,
// 13.6 pt high) within the least margins it keeps (1/6 inch): 571 by 818 points. The printing test against the
// real queue checks these figures.
inline constexpr int A4_COLUMNS = 79;
inline constexpr int A4_LINES = 60;

// Stands in for the system printer: keeps every page of every ended job as lines; an aborted job leaves nothing.
// Like the real one, setFont() finds the printer and beginJob() creates the job.
// Its pages are A4 unless a test gives it another room. It can play a missing printer, or a printer that refuses a
// job, or fails a new page or the end of the document.
class RecordingPrinter : public LinePrinter {
public:
    bool setFont(const QString& name, int size) override;
    bool beginJob() override;
    int columns() const override { return pageColumns; }
    int linesPerPage() const override { return pageLines; }
    void printLine(int position, const QStringList& items) override;
    void endLine() override;
    bool newPage() override;
    bool endDoc() override;
    void abortJob() override;
    QString problem() const override { return m_problem; }

    bool jobUnderWay() const { return m_job.has_value(); }
    bool printerFound() const { return m_found; }

    QList<PrintedDocument> documents; // every ended job, in order
    QStringList fonts;                // every font chosen, as "name size"
    int aborted = 0;                  // jobs dropped
    int linesPrintedOutsideAJob = 0;  // calls that came with no job under way: always a fault of the caller

    int pageColumns = A4_COLUMNS;
    int pageLines = A4_LINES;
    int linesPastTheRoom = 0; // lines that ran past the right edge or the foot of a page: a fault of the caller

    bool noPrinter = false; // setFont fails: no printer is set up
    bool refuseJob = false; // beginJob fails: the printer did not take the job
    bool failNewPage = false;
    bool failEnd = false;

private:
    std::optional<PrintedDocument> m_job;
    bool m_found = false; // setFont found the printer; the job is still to begin
    QString m_problem;
};

// Stands in for the progress box: records every print's page count and every advance, and plays a user who
// cancels once the given number of pages is done (0: never).
class RecordingPrintProgress : public PrintProgress {
public:
    void start(int pages) override {
        started.append(pages);
        running = true;
    }
    bool advance(int done) override {
        advanced.append(done);
        return cancelAtPage == 0 || done < cancelAtPage;
    }
    void finish() override { running = false; }

    QList<int> started;  // the page count of every print, in order
    QList<int> advanced; // every page count done, in order
    int cancelAtPage = 0;
    bool running = false;
};

// What the listings print for records made by makeRecord(), on a clock stopped at 07-04-2031.
inline const QString FIRST_PAGE_DATE_LABEL = QStringLiteral("            Date:  ");
inline const QString LATER_PAGE_DATE_LABEL = QStringLiteral("             Date:  ");
// The header's second line, the one with text, on A4: the all-records heading is one to three columns too wide
// for the page, and the blanks before "Page" give way.
PrintedLine expectedHeaderLine(const QString& heading, int page);
// The three header lines of a page.
PrintedPage expectedHeader(const QString& heading, int page);
// The ten lines of the record makeRecord(name).
PrintedPage expectedBlock(const QString& name);

// The records "Site01", "Site02", ... made by makeRecord(), as many as asked.
QList<Record> numberedRecords(int count);
// What printing all of numberedRecords(count) prints: page by page, the header and at most five blocks.
PrintedDocument expectedAllRecordsListing(int count);
