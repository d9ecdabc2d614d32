#include "platform/line_printer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// QPrinter on the default queue. Positions are columns as wide as the font's characters; a line that would run
// past the foot of the page goes to the top of a new one, as a printer does on its own.
class SystemPrinter : public LinePrinter {
public:
    bool setFont(const QString& name, int size) override;
    void printLine(int position, const QStringList& items) override;
    void endLine() override;
    bool newPage() override;
    bool endDoc() override;
    void abortJob() override;
    QString problem() const override { return m_problem; }

private:
    bool startJob();

    std::unique_ptr<QPrinter> m_printer;
    QPainter m_painter;
    qreal m_charWidth = 0;
    qreal m_ascent = 0;
    qreal m_lineHeight = 0;
    qreal m_y = 0; // top of the next line, in device units from the top of the printable area
    QString m_problem;
};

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

bool SystemPrinter::startJob() {
    mapTypewriterNames();
    const QString queue = QPrinterInfo::defaultPrinterName();
    if (queue.isEmpty() || QPrinterInfo::availablePrinterNames().isEmpty()) {
        m_problem = QStringLiteral("No printer is set up.\r\n\r\nSet up a printer as the system's default printer, "
                                   "then print again.");
        return false;
    }
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer->setPrinterName(queue);
    m_printer->setDocName(QStringLiteral("Varnolet"));
    m_printer->setFullPage(false);
    if (!m_painter.begin(m_printer.get())) {
        m_printer.reset();
        m_problem = QStringLiteral("The printer \"%1\" did not take the job; nothing was printed.\r\n\r\n"
                                   "Check that the printer is set up and ready, then print again.")
                        .arg(queue);
        return false;
    }
    m_y = 0;
    return true;
}

bool SystemPrinter::setFont(const QString& name, int size) {
    if (!m_painter.isActive() && !startJob())
        return false;
    QFont font(name);
    font.setPointSize(size);
    // The positions count character widths, so the face must be fixed-pitch whatever the name resolves to.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    m_painter.setFont(font);
    const QFontMetricsF metrics(m_painter.font(), m_printer.get());
    // Every character of a fixed-pitch face is as wide as the blank. The font's own average-width figure is
    // taken over all its glyphs and, for some monospaced families, is wider than the characters really are.
    m_charWidth = metrics.horizontalAdvance(QLatin1Char(' '));
    m_ascent = metrics.ascent();
    m_lineHeight = metrics.lineSpacing();
    return true;
}

void SystemPrinter::printLine(int position, const QStringList& items) {
    if (!m_painter.isActive())
        return;
    if (m_y > 0 && m_y + m_lineHeight > m_printer->height() && !newPage())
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
    if (!m_printer->newPage()) {
        m_problem = QStringLiteral("The printer could not start a new page; the job was cancelled and nothing was "
                                   "printed.");
        abortJob();
        return false;
    }
    m_y = 0;
    return true;
}

bool SystemPrinter::endDoc() {
    if (!m_painter.isActive())
        return false;
    const bool ended = m_painter.end();
    m_printer.reset();
    if (!ended)
        m_problem = QStringLiteral("The printer did not take the job.\r\n\r\nCheck that the printer is set up and "
                                   "ready, then print again.");
    return ended;
}

void SystemPrinter::abortJob() {
    if (!m_painter.isActive())
        return;
    m_printer->abort();
    m_painter.end();
    m_printer.reset();
}

} // namespace

std::unique_ptr<LinePrinter> makeSystemPrinter() {
    return std::make_unique<SystemPrinter>();
}
