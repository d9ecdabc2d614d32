#include "gui_frame.h"
#include "platform/line_printer.h"
#include "records/print_window.h"

#include <QDateTime>
#include <QDir>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <pwd.h>
#include <unistd.h>

// The whole way to paper: the print window prints an eleven-record book through QPrinter to a real CUPS queue that
// writes PDF files (scripts/start-test-printer sets it up), and the PDF is read back. Without such a queue the test
// skips, unless VARNOLET_REQUIRE_PRINTER=1 (CI) makes that a failure.

namespace {

const QString kQueue = QStringLiteral("VarnoletPDF");

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Where cups-pdf puts the PDFs of this user's jobs: its "Out" setting, by default ${HOME}/PDF, where HOME is the
// home directory the password database gives, not the environment's.
QString pdfDirectory() {
    const passwd* user = getpwuid(getuid());
    const QString home = user ? QString::fromLocal8Bit(user->pw_dir) : QDir::homePath();
    QString out = QStringLiteral("${HOME}/PDF");
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (conf.open(QIODevice::ReadOnly)) {
        static const QRegularExpression outLine(QStringLiteral("^Out\\s+(\\S+)\\s*$"),
                                                QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = outLine.match(QString::fromUtf8(conf.readAll()));
        if (match.hasMatch())
            out = match.captured(1);
    }
    out.replace(QStringLiteral("${HOME}"), home);
    if (user)
        out.replace(QStringLiteral("${USER}"), QString::fromLocal8Bit(user->pw_name));
    return out;
}

// The PDF written since `since`, once its job has left the queue and its size has settled; empty after a minute.
QString awaitPdf(const QDateTime& since) {
    QDeadlineTimer deadline(60000);
    qint64 lastSize = -1;
    while (!deadline.hasExpired()) {
        QTest::qWait(200);
        if (!run(QStringLiteral("lpstat"), {QStringLiteral("-o"), kQueue}).trimmed().isEmpty())
            continue;
        const QFileInfoList pdfs =
            QDir(pdfDirectory()).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time);
        if (pdfs.isEmpty() || pdfs[0].lastModified() < since || pdfs[0].size() == 0)
            continue;
        if (pdfs[0].size() == lastSize)
            return pdfs[0].filePath();
        lastSize = pdfs[0].size();
    }
    return QString();
}

// The text of the printed lines, blanks run together: PDF text extraction does not keep runs of blanks exactly.
QString simplified(const PrintedLine& line) {
    return line.text.simplified();
}

struct Word {
    qreal x = 0; // left edge
    qreal y = 0; // top edge
    qreal xMax = 0;
    QString text;
};

// Every word of every page, with its place in points, as pdftotext -bbox reports it.
QList<QList<Word>> wordsOf(const QString& pdf) {
    QList<QList<Word>> pages;
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression item(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\"[^>]*>([^<]*)</word>"));
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0) == QStringLiteral("<page "))
            pages.append(QList<Word>());
        else if (!pages.isEmpty())
            pages.last().append(
                {m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4)});
    }
    return pages;
}

} // namespace

class TestSystemPrinter : public QObject {
    Q_OBJECT
private slots:
    void printsAllRecordsToACupsQueue();
};

void TestSystemPrinter::printsAllRecordsToACupsQueue() {
    const bool required = qEnvironmentVariable("VARNOLET_REQUIRE_PRINTER") == QStringLiteral("1");
    const QString device = run(QStringLiteral("lpstat"), {QStringLiteral("-v"), kQueue});
    if (!device.contains(QStringLiteral("cups-pdf:")) || QPrinterInfo::defaultPrinterName() != kQueue) {
        const QString reason = QStringLiteral("no cups-pdf queue %1 as the default printer: run "
                                              "scripts/start-test-printer as root")
                                   .arg(kQueue);
        if (required)
            QFAIL(qPrintable(reason));
        QSKIP(qPrintable(reason));
    }

    const std::unique_ptr<LinePrinter> printer = makeSystemPrinter();
    GuiFrame gui(printer.get());
    gui.store.writeRecords(numberedRecords(11));
    gui.clickMenu(QStringLiteral("xsort"));
    auto* form = gui.child<Form6>(ChildKind::Print);
    QVERIFY(form);

    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    QTest::mouseClick(form->Command3, Qt::LeftButton);
    QCOMPARE(gui.boxes.shown, (QStringList{CONFIRM_CONTINUE_TEXT, TURN_ON_PRINTER_TEXT}));
    const QString pdf = awaitPdf(started);
    QVERIFY2(!pdf.isEmpty(), qPrintable(QStringLiteral("no PDF appeared in %1").arg(pdfDirectory())));

    // The text, page by page: the lines that are not empty, in order.
    const QString layout = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QStringList pages = layout.split(QLatin1Char('\f'));
    if (pages.last().trimmed().isEmpty())
        pages.removeLast();
    QCOMPARE(pages.size(), 3);
    const PrintedDocument expected = expectedAllRecordsListing(11);
    QCOMPARE(expected.size(), 3);
    for (int page = 1; page <= 3; ++page) {
        QStringList want;
        for (const PrintedLine& line : expected[page - 1])
            if (line.position != 0)
                want.append(simplified(line));
        QStringList got;
        for (const QString& line : pages[page - 1].split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                got.append(line.simplified());
        QCOMPARE(got, want);
    }

    // The columns: every line starts where the heading does, but "Item 1", fifty character widths to the right.
    const QList<QList<Word>> words = wordsOf(pdf);
    QCOMPARE(words.size(), 3);
    for (const QList<Word>& page : words) {
        QMap<qreal, Word> lineStarts; // each line's first word, by the line's height on the page
        const Word* rule = nullptr;
        for (const Word& w : page) {
            if (!lineStarts.contains(w.y) || w.x < lineStarts[w.y].x)
                lineStarts[w.y] = w;
            if (w.text == QString(64, QLatin1Char('-')))
                rule = &w;
        }
        QVERIFY(rule);
        const qreal charWidth = (rule->xMax - rule->x) / 64;
        QVERIFY(charWidth > 0);
        const qreal left = lineStarts.first().x;
        for (const Word& first : std::as_const(lineStarts)) {
            const qreal column = first.text == QStringLiteral("Item") ? left + 50 * charWidth : left;
            QVERIFY2(qAbs(first.x - column) < 0.5,
                     qPrintable(QStringLiteral("%1 starts at %2, not %3").arg(first.text).arg(first.x).arg(column)));
        }
    }
}

int main(int argc, char** argv) {
    // The queue the test prints to, whatever the user's own default printer is: nothing reaches paper.
    qputenv("PRINTER", kQueue.toUtf8());
    QApplication app(argc, argv);
    TestSystemPrinter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_system_printer.moc"
