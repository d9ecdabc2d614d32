#include "platform/line_printer.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QIODevice>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cups/cups.h>
#include <cups/pwg.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <optional>

#include <pthread.h>

namespace {

// Paper and margins within which a page is drawn. The printable area is the queue's own, but never closer to the
// paper's edge than most printers can print (1/6 inch); a queue that names no usable paper gets A4.
constexpr qreal kMinimumMarginMm = 25.4 / 6;
constexpr qreal kLargestPaperMm = 2000;
constexpr qreal kSmallestPaperMm = 50;

QPageLayout pageLayoutOf(const std::optional<cups_size_t>& media) {
    QSizeF paper(210, 297);
    QMarginsF margins;
    if (media) {
        const QSizeF asked(media->width / 100.0, media->length / 100.0);
        const auto usable = [](qreal mm) { return mm >= kSmallestPaperMm && mm <= kLargestPaperMm; };
        if (usable(asked.width()) && usable(asked.height())) {
            paper = asked;
            margins = QMarginsF(media->left, media->top, media->right, media->bottom) / 100.0;
        }
    }
    const auto atLeastMinimum = [](qreal mm) { return std::max(mm, kMinimumMarginMm); };
    margins = QMarginsF(atLeastMinimum(margins.left()), atLeastMinimum(margins.top()), atLeastMinimum(margins.right()),
                        atLeastMinimum(margins.bottom()));
    // Margins that leave less than half the paper are not a printable area: keep the least ones.
    if (margins.left() + margins.right() > paper.width() / 2 || margins.top() + margins.bottom() > paper.height() / 2)
        margins = QMarginsF(kMinimumMarginMm, kMinimumMarginMm, kMinimumMarginMm, kMinimumMarginMm);
    return QPageLayout(QPageSize(paper, QPageSize::Millimeter), QPageLayout::Portrait, margins,
                       QPageLayout::Millimeter);
}

// The listings ask for "courrier", a name no installed family has. Like a printer driver's font mapper, the
// printer maps it to a typewriter face: first the one with the classic typewriter metrics, whose line height lets
// a page hold a header and five record blocks on A4 and Letter alike, then any fixed-pitch face (the style hint).
void mapTypewriterNames() {
    static const bool mapped = [] {
        QFont::insertSubstitutions(
            QStringLiteral("courrier"),
            {QStringLiteral("Liberation Mono"), QStringLiteral("Courier New"), QStringLiteral("Nimbus Mono PS")});
        return true;
    }();
    (void)mapped;
}

// An integer member of an IPP collection; `fallback` when it has none.
int memberOf(ipp_t* collection, const char* name, int fallback) {
    ipp_attribute_t* attribute = ippFindAttribute(collection, name, IPP_TAG_INTEGER);
    return attribute ? ippGetInteger(attribute, 0) : fallback;
}

// The destination's default paper with its printable area as the queue itself describes it ("media-col-default");
// else the size of its default paper by name ("media-default"). None when it says neither. The queue's own
// collection is read rather than cupsGetDestMediaDefault, whose margins come from the driver's media list and can
// differ from the printable area the queue states for its default paper.
std::optional<cups_size_t> defaultMedia(cups_dest_t* dest, cups_dinfo_t* info) {
    ipp_attribute_t* collection = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media-col");
    ipp_t* col = collection ? ippGetCollection(collection, 0) : nullptr;
    ipp_attribute_t* sizeAttribute = col ? ippFindAttribute(col, "media-size", IPP_TAG_BEGIN_COLLECTION) : nullptr;
    if (ipp_t* size = sizeAttribute ? ippGetCollection(sizeAttribute, 0) : nullptr) {
        cups_size_t found{};
        found.width = memberOf(size, "x-dimension", 0);
        found.length = memberOf(size, "y-dimension", 0);
        found.left = memberOf(col, "media-left-margin", 0);
        found.right = memberOf(col, "media-right-margin", 0);
        found.top = memberOf(col, "media-top-margin", 0);
        found.bottom = memberOf(col, "media-bottom-margin", 0);
        return found;
    }
    if (ipp_attribute_t* name = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media")) {
        if (pwg_media_t* known = pwgMediaForPWG(ippGetString(name, 0, nullptr))) {
            cups_size_t found{};
            found.width = known->width;
            found.length = known->length;
            return found;
        }
    }
    return std::nullopt;
}

// The default destination and what the print system knows of it, freed with it.
struct Destination {
    Destination() = default;
    Destination(const Destination&) = delete;
    Destination& operator=(const Destination&) = delete;
    ~Destination() {
        if (info)
            cupsFreeDestInfo(info);
        if (dest)
            cupsFreeDests(1, dest);
    }
    cups_dest_t* dest = nullptr;
    cups_dinfo_t* info = nullptr;
};

// While it lives, a write to a connection the print system has closed does not end the program with SIGPIPE: the
// signal is held back and dropped, and the write's own error tells what happened.
class PipeSignalHeld {
public:
    PipeSignalHeld() {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous);
    }
    ~PipeSignalHeld() {
        sigset_t pending;
        sigpending(&pending);
        if (!m_wasPending && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now{};
            sigtimedwait(&m_pipe, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

private:
    sigset_t m_pipe;
    sigset_t m_previous;
    bool m_wasPending = false;
};

QString lastCupsError() {
    return QString::fromUtf8(cupsLastErrorString());
}

// One job at the print system: created on the queue, its one document sent as a stream over its own connection,
// then finished, or cancelled. Whatever is not finished is cancelled when the job goes.
class CupsJob {
public:
    CupsJob() = default;
    CupsJob(const CupsJob&) = delete;
    CupsJob& operator=(const CupsJob&) = delete;
    ~CupsJob() { cancel(); }

    // Creates the job at the destination and opens its document for writing; false with error() when the print
    // system refused or could not be reached, and then no job exists.
    bool start(const Destination& destination) {
        const PipeSignalHeld held;
        m_queue = QByteArray(destination.dest->name);
        m_http = cupsConnectDest(destination.dest, CUPS_DEST_FLAGS_NONE, 30000, nullptr, nullptr, 0, nullptr, nullptr);
        if (!m_http) {
            m_error = lastCupsError();
            return false;
        }
        if (cupsCreateDestJob(m_http, destination.dest, destination.info, &m_id, "Varnolet", 0, nullptr) >
                IPP_STATUS_OK_EVENTS_COMPLETE ||
            m_id <= 0) {
            m_error = lastCupsError();
            m_id = 0;
            close();
            return false;
        }
        m_destination = &destination;
        if (cupsStartDestDocument(m_http, destination.dest, destination.info, m_id, "Varnolet", CUPS_FORMAT_PDF, 0,
                                  nullptr, 1) != HTTP_STATUS_CONTINUE) {
            m_error = lastCupsError();
            cancel();
            return false;
        }
        return true;
    }

    // Sends the next bytes of the document; false with error() when the print system did not take them.
    bool write(const char* data, qint64 size) {
        const PipeSignalHeld held;
        if (!m_http || m_failed)
            return false;
        if (cupsWriteRequestData(m_http, data, static_cast<size_t>(size)) != HTTP_STATUS_CONTINUE) {
            m_failed = true;
            m_error = lastCupsError();
            return false;
        }
        return true;
    }
    bool failed() const { return m_failed; }

    // Closes the document and asks the queue how the job stands: true when it holds the whole job to print (it
    // may print it later), false with error() when it refused or dropped it; the job is then cancelled.
    bool finish() {
        const PipeSignalHeld held;
        if (!m_http || m_failed) {
            cancel();
            return false;
        }
        const ipp_status_t status = cupsFinishDestDocument(m_http, m_destination->dest, m_destination->info);
        if (status > IPP_STATUS_OK_EVENTS_COMPLETE) {
            m_error = lastCupsError();
            cancel();
            return false;
        }
        const int state = jobState();
        if (state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED) {
            m_error = QCoreApplication::translate("LinePrinter", "The print system dropped the job.");
            cancel();
            return false;
        }
        m_id = 0; // the queue has it now
        close();
        return true;
    }

    // Drops the job: the connection that was sending it is closed and the queue told to cancel it, so nothing of
    // it prints. Does nothing when no job exists.
    void cancel() {
        const PipeSignalHeld held;
        close();
        if (m_id > 0) {
            // Purging also drops what the queue had spooled of it; a queue that refuses a purge still cancels.
            if (cupsCancelJob2(CUPS_HTTP_DEFAULT, m_queue.constData(), m_id, 1) > IPP_STATUS_OK_EVENTS_COMPLETE)
                cupsCancelJob2(CUPS_HTTP_DEFAULT, m_queue.constData(), m_id, 0);
        }
        m_id = 0;
    }

    QString error() const { return m_error; }

private:
    // The job's state as the queue reports it; 0 when it cannot be read.
    int jobState() {
        ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
        const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(m_id);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-state");
        ipp_t* response = cupsDoRequest(m_http, request, "/");
        ipp_attribute_t* attribute = response ? ippFindAttribute(response, "job-state", IPP_TAG_ENUM) : nullptr;
        const int state = attribute ? ippGetInteger(attribute, 0) : 0;
        ippDelete(response);
        return state;
    }

    void close() {
        if (m_http)
            httpClose(m_http);
        m_http = nullptr;
    }

    QByteArray m_queue;
    const Destination* m_destination = nullptr;
    http_t* m_http = nullptr;
    int m_id = 0;
    bool m_failed = false;
    QString m_error;
};

// The document as the PDF writer produces it, handed straight on to the job: nothing is kept. Once the job is
// dropped, what the writer still produces goes nowhere.
class JobStream : public QIODevice {
public:
    explicit JobStream(CupsJob& job)
        : m_job(job) {}
    bool isSequential() const override { return true; }
    void discard() { m_discard = true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (m_discard)
            return size;
        return m_job.write(data, size) ? size : -1;
    }

private:
    CupsJob& m_job;
    bool m_discard = false;
};

// A job on the default queue. Positions are columns as wide as the font's characters, counted from the left edge
// of the printable area; a line that would run past its foot goes to the top of a new page, as a printer does on
// its own.
class SystemPrinter : public LinePrinter {
public:
    ~SystemPrinter() override { abortJob(); }

    bool setFont(const QString& name, int size) override;
    bool beginJob() override;
    int columns() const override { return m_columns; }
    int linesPerPage() const override { return m_lines; }
    void printLine(int position, const QStringList& items) override;
    void endLine() override;
    bool newPage() override;
    bool endDoc() override;
    void abortJob() override;
    QString problem() const override { return m_problem; }

private:
    // Finds the default destination and its paper and readies the document for it; no job exists yet.
    bool findPrinter();
    void refused(const QString& reason);
    // Ends the drawing and forgets the document and the destination, sending nothing more.
    void dropDocument();

    QByteArray m_queue;
    std::unique_ptr<Destination> m_destination;
    std::unique_ptr<CupsJob> m_job;
    std::unique_ptr<JobStream> m_stream;
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
    QFont m_font;
    qreal m_charWidth = 0;
    qreal m_ascent = 0;
    qreal m_lineHeight = 0;
    qreal m_y = 0; // top of the next line, in device units from the top of the printable area
    int m_columns = 0;
    int m_lines = 0;
    QString m_problem;
};

void SystemPrinter::refused(const QString& reason) {
    QString text =
        QCoreApplication::translate("LinePrinter", "The printer \"%1\" did not take the job; nothing was printed.")
            .arg(QString::fromUtf8(m_queue));
    if (!reason.isEmpty())
        text += QStringLiteral("\r\n\r\n") + reason;
    m_problem = text + QCoreApplication::translate(
                           "LinePrinter", "\r\n\r\nCheck that the printer is set up and ready, then print again.");
}

bool SystemPrinter::findPrinter() {
    const PipeSignalHeld held;
    mapTypewriterNames();
    auto destination = std::make_unique<Destination>();
    destination->dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!destination->dest) {
        m_problem = QCoreApplication::translate(
            "LinePrinter", "No printer is set up.\r\n\r\nSet up a printer as the system's default printer, "
                           "then print again.");
        return false;
    }
    m_queue = QByteArray(destination->dest->name);
    destination->info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, destination->dest);
    if (!destination->info) {
        refused(lastCupsError());
        return false;
    }
    const std::optional<cups_size_t> media = defaultMedia(destination->dest, destination->info);
    m_destination = std::move(destination);
    m_job = std::make_unique<CupsJob>();
    m_stream = std::make_unique<JobStream>(*m_job);
    m_stream->open(QIODevice::WriteOnly);
    m_writer = std::make_unique<QPdfWriter>(m_stream.get());
    m_writer->setCreator(QStringLiteral("Varnolet"));
    m_writer->setTitle(QStringLiteral("Varnolet"));
    m_writer->setPageLayout(pageLayoutOf(media));
    return true;
}

bool SystemPrinter::beginJob() {
    if (!m_writer || m_painter.isActive())
        return false;
    if (!m_job->start(*m_destination)) {
        refused(m_job->error());
        abortJob();
        return false;
    }
    if (!m_painter.begin(m_writer.get())) {
        refused(QString());
        abortJob();
        return false;
    }
    m_painter.setFont(m_font);
    m_y = 0;
    return true;
}

bool SystemPrinter::setFont(const QString& name, int size) {
    if (!m_writer && !findPrinter())
        return false;
    m_font = QFont(name);
    m_font.setPointSize(size);
    // The positions count character widths, so the face must be fixed-pitch whatever the name resolves to.
    m_font.setStyleHint(QFont::TypeWriter);
    m_font.setFixedPitch(true);
    if (m_painter.isActive())
        m_painter.setFont(m_font);
    const QFontMetricsF metrics(m_font, m_writer.get());
    // Every character of a fixed-pitch face is as wide as the blank. The font's own average-width figure is
    // taken over all its glyphs and, for some monospaced families, is wider than the characters really are.
    m_charWidth = metrics.horizontalAdvance(QLatin1Char(' '));
    m_ascent = metrics.ascent();
    m_lineHeight = metrics.lineSpacing();
    // A hair of slack so that an area exactly n characters wide holds n of them.
    constexpr qreal slack = 1e-6;
    m_columns = std::max(1, static_cast<int>(std::floor(m_writer->width() / m_charWidth + slack)));
    m_lines = std::max(1, static_cast<int>(std::floor(m_writer->height() / m_lineHeight + slack)));
    return true;
}

void SystemPrinter::printLine(int position, const QStringList& items) {
    if (!m_painter.isActive())
        return;
    if (m_y > 0 && m_y + m_lineHeight > m_writer->height() + 1e-6 && !newPage())
        return;
    const qreal x = (position - 1) * m_charWidth;
    m_painter.drawText(QPointF(x, m_y + m_ascent), items.join(QString()));
    m_y += m_lineHeight;
}

void SystemPrinter::endLine() {
    if (m_painter.isActive())
        m_y += m_lineHeight;
}

bool SystemPrinter::newPage() {
    if (!m_painter.isActive())
        return false;
    // The page just drawn goes to the queue as the next one begins.
    if (!m_writer->newPage() || m_job->failed()) {
        refused(m_job->failed() ? m_job->error() : QString());
        abortJob();
        return false;
    }
    m_y = 0;
    return true;
}

bool SystemPrinter::endDoc() {
    if (!m_painter.isActive())
        return false;
    // Ending the drawing writes the document's last pages and its trailer to the job.
    const bool drawn = m_painter.end();
    m_writer.reset();
    m_stream.reset();
    const bool taken = drawn && m_job->finish();
    if (!taken)
        refused(m_job->error());
    m_job.reset();
    m_destination.reset();
    return taken;
}

void SystemPrinter::dropDocument() {
    if (m_stream)
        m_stream->discard();
    if (m_painter.isActive())
        m_painter.end();
    m_writer.reset();
    m_stream.reset();
}

void SystemPrinter::abortJob() {
    dropDocument();
    if (m_job)
        m_job->cancel();
    m_job.reset();
    m_destination.reset();
}

} // namespace

std::unique_ptr<LinePrinter> makeSystemPrinter() {
    return std::make_unique<SystemPrinter>();
}
