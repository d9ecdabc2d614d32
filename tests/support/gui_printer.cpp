/*
 * Plays a printer in memory and builds the pages a listing should print. A job runs through
 * setFont(), beginJob(), lines and page breaks gathered in m_job, then endDoc(), which adds the
 * pages to documents; a failure or abortJob() drops them. Misuse by the caller raises counters
 * instead of stopping the run, so a test reads them afterwards.
 */
#include "gui_printer.h"

#include "store_fixture.h"

bool RecordingPrinter::setFont(const QString& name, int size) {
    // The printer is looked up once per job: a second font before beginJob(), or one chosen inside
    // the job, skips this, and noPrinter then has no effect.
    if (!m_found && !m_job) {
        if (noPrinter) {
            m_problem = QStringLiteral("no printer");
            return false;
        }
        m_found = true;
    }
    fonts.append(QStringLiteral("%1 %2").arg(name).arg(size));
    return true;
}

bool RecordingPrinter::beginJob() {
    if (!m_found || m_job)
        return false;
    // Cleared before the refusal check, so after a refused job setFont() must come again before
    // the next try.
    m_found = false;
    if (refuseJob) {
        m_problem = QStringLiteral("job refused");
        return false;
    }
    m_job = PrintedDocument{PrintedPage{}};
    return true;
}

void RecordingPrinter::printLine(int position, const QStringList& items) {
    if (!m_job) {
        ++linesPrintedOutsideAJob;
        return;
    }
    const QString text = items.join(QString());
    // The last column used is position + length - 1: 70 characters from position 10 end at 79 and
    // fit A4, 71 do not. A line breaking both limits counts once, and it is kept all the same.
    if (position + text.size() - 1 > pageColumns || m_job->last().size() >= pageLines)
        ++linesPastTheRoom;
    m_job->last().append(PrintedLine{position, text});
}

void RecordingPrinter::endLine() {
    if (!m_job) {
        ++linesPrintedOutsideAJob;
        return;
    }
    if (m_job->last().size() >= pageLines)
        ++linesPastTheRoom;
    m_job->last().append(PrintedLine{});
}

bool RecordingPrinter::newPage() {
    if (!m_job)
        return false;
    if (failNewPage) {
        m_problem = QStringLiteral("new page failed");
        abortJob();
        return false;
    }
    m_job->append(PrintedPage{});
    return true;
}

bool RecordingPrinter::endDoc() {
    if (!m_job)
        return false;
    if (failEnd) {
        m_problem = QStringLiteral("end failed");
        // Not done through abortJob(), so a failed end leaves aborted unchanged, while a failed
        // new page raises it.
        m_job.reset();
        return false;
    }
    documents.append(*m_job);
    m_job.reset();
    return true;
}

void RecordingPrinter::abortJob() {
    m_found = false;
    if (!m_job)
        return;
    m_job.reset();
    ++aborted;
}

PrintedLine expectedHeaderLine(const QString& heading, int page) {
    const QString& dateLabel = page == 1 ? FIRST_PAGE_DATE_LABEL : LATER_PAGE_DATE_LABEL;
    // The all-records line stays 70 characters long, columns 10 to 79. Page 1 is 20 + 19 + 10 + 14
    // + 7; the later label is one blank longer, and from page 10 the number has a second digit, so
    // each takes one blank away.
    const int pageBlanks = heading != QStringLiteral("Address Book Listing") ? 15
                           : page == 1                                       ? 14
                           : page < 10                                       ? 13
                                                                             : 12;
    return {10, heading + dateLabel + QStringLiteral("07-04-2031") + QString(pageBlanks, QLatin1Char(' ')) +
                    QStringLiteral("Page  %1").arg(page)};
}

PrintedPage expectedHeader(const QString& heading, int page) {
    return {PrintedLine{}, expectedHeaderLine(heading, page), PrintedLine{}};
}

PrintedPage expectedBlock(const QString& name) {
    return {
        {10, QStringLiteral("Website                     :  %1").arg(name)},
        {10, QStringLiteral("Web Location (URL)  :  %1-url").arg(name)},
        {10, QStringLiteral("User Name                 :  %1-user").arg(name)},
        {10, QStringLiteral("Password                   :  %1-pw").arg(name)},
        {60, QStringLiteral("Item 1  %1-f10").arg(name)},
        {10, QStringLiteral("Security Ques. 1  %1-f4    Ans.1  %1-f5").arg(name)},
        {10, QStringLiteral("Security Ques. 2  %1-f6    Ans.2  %1-f7").arg(name)},
        {10, QStringLiteral("Security Ques. 3  %1-f8    Ans.3  %1-f9").arg(name)},
        PrintedLine{},
        {10, QString(64, QLatin1Char('-'))},
    };
}

QList<Record> numberedRecords(int count) {
    QList<Record> list;
    for (int i = 1; i <= count; ++i)
        list.append(makeRecord(QStringLiteral("Site%1").arg(i, 2, 10, QLatin1Char('0'))));
    return list;
}

PrintedDocument expectedAllRecordsListing(int count) {
    PrintedDocument pages;
    const QList<Record> records = numberedRecords(count);
    // The isEmpty() test gives a count of 0 one page with the header alone. With 7, page 1 takes
    // indexes 0 to 4 and page 2 takes 5 and 6; a full page has 3 + 5 * 10 = 53 lines.
    for (int i = 0; i < count || pages.isEmpty(); ++i) {
        if (i % 5 == 0)
            pages.append(expectedHeader(QStringLiteral("Address Book Listing"), int(pages.size()) + 1));
        if (i < count)
            pages.last() += expectedBlock(records[i][RecordField::Website]);
    }
    return pages;
}
