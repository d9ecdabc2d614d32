#include "gui_printer.h"

bool RecordingPrinter::setFont(const QString& name, int size) {
    if (!m_job) {
        if (noPrinter) {
            m_problem = QStringLiteral("no printer");
            return false;
        }
        m_job = PrintedDocument{PrintedPage{}};
    }
    fonts.append(QStringLiteral("%1 %2").arg(name).arg(size));
    return true;
}

void RecordingPrinter::printLine(int position, const QStringList& items) {
    if (!m_job) {
        ++linesPrintedOutsideAJob;
        return;
    }
    m_job->last().append(PrintedLine{position, items.join(QString())});
}

void RecordingPrinter::endLine() {
    if (!m_job) {
        ++linesPrintedOutsideAJob;
        return;
    }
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
        m_job.reset();
        return false;
    }
    documents.append(*m_job);
    m_job.reset();
    return true;
}

void RecordingPrinter::abortJob() {
    if (!m_job)
        return;
    m_job.reset();
    ++aborted;
}
