#include "gui_frame.h"
#include "platform/line_printer.h"
#include "records/print_window.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

// The whole way to paper: the print window prints through the real printer to a real CUPS queue that writes PDF
// files (scripts/start-test-printer sets it up), and the PDF is read back. Without such a queue the test skips,
// unless VARNOLET_REQUIRE_PRINTER=1 (CI) makes that a failure. TMPDIR points at a directory of the test's own,
// which must hold nothing but the book's directory while a job is printed.

namespace {

const QString kQueue = QStringLiteral("VarnoletPDF");
// Set when the test skips for want of the queue: the run then ends with SKIPPED_EXIT_CODE, which ctest counts as a
// skip, not a pass.
bool queueMissing = false;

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

// The PDFs in the output directory.
QStringList pdfs() {
    return QDir(pdfDirectory()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
}

// Records named `name` and a number, in the order of their names.
QList<Record> namedRecords(const QString& name, int count) {
    QList<Record> records;
    for (int i = 1; i <= count; ++i)
        records.append(makeRecord(QStringLiteral("%1%2").arg(name).arg(i, 2, 10, QLatin1Char('0'))));
    return records;
}

// The PDFs not among `before` whose text holds `text`.
QStringList pdfsHolding(const QStringList& before, const QString& text) {
    QStringList found;
    for (const QString& name : pdfs()) {
        const QString path = QDir(pdfDirectory()).filePath(name);
        if (!before.contains(name) && run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).contains(text))
            found.append(name);
    }
    return found;
}

// The pages of a PDF, as pdftotext sees them.
int pageCount(const QString& pdf) {
    return int(run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).count(QLatin1Char('\f')));
}

// The PDF of `pages` pages that is not among `before`, once the queue is empty and the PDF's size has settled;
// empty after a minute. (Other prints to the same queue, from elsewhere on the machine, may add PDFs meanwhile.)
QString awaitPdf(const QStringList& before, int pages) {
    QDeadlineTimer deadline(60000);
    QMap<QString, qint64> lastSizes;
    while (!deadline.hasExpired()) {
        QTest::qWait(200);
        if (!run(QStringLiteral("lpstat"), {QStringLiteral("-o"), kQueue}).trimmed().isEmpty())
            continue;
        for (const QString& name : pdfs()) {
            if (before.contains(name))
                continue;
            const QFileInfo pdf(QDir(pdfDirectory()).filePath(name));
            if (pdf.size() > 0 && pdf.size() == lastSizes.value(name) && pageCount(pdf.filePath()) == pages)
                return pdf.filePath();
            lastSizes[name] = pdf.size();
        }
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
    qreal yMax = 0;
    QString text;
};

struct Page {
    QSizeF size; // in points
    QList<Word> words;
};

// Every word of every page, with its place in points, as pdftotext -bbox reports it.
QList<Page> pagesOf(const QString& pdf) {
    QList<Page> pages;
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression item(
        QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">|<word xMin=\"([\\d.]+)\" "
                       "yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty())
            pages.append({QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}});
        else if (!pages.isEmpty())
            pages.last().words.append({m.captured(3).toDouble(), m.captured(4).toDouble(), m.captured(5).toDouble(),
                                       m.captured(6).toDouble(), m.captured(7)});
    }
    return pages;
}

// The files under the test's TMPDIR, but for the book's own directory when one is given.
QStringList filesInTemp(const QString& bookDirectory = QString()) {
    QStringList found;
    QDirIterator it(QDir::tempPath(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (bookDirectory.isEmpty() || (path != bookDirectory && !path.startsWith(bookDirectory + QLatin1Char('/'))))
            found.append(path);
    }
    return found;
}

// A progress box that looks into TMPDIR at every page of the print, and may cancel it.
class TempWatchingProgress : public RecordingPrintProgress {
public:
    bool advance(int done) override {
        leftInTemp += filesInTemp(bookDirectory);
        return RecordingPrintProgress::advance(done);
    }
    QString bookDirectory;
    QStringList leftInTemp;
};

// The frame with the real printer, a book of the records, and the print window open.
struct PrintSetup {
    explicit PrintSetup(const QList<Record>& records)
        : printer(makeSystemPrinter())
        , gui(printer.get(), &progress) {
        progress.bookDirectory = gui.dir();
        gui.store.writeRecords(records);
        gui.clickMenu(QStringLiteral("xsort"));
        form = gui.child<PrintWindow>(ChildKind::Print);
    }
    // "Print All Records", answering Yes.
    void printAll() { QTest::mouseClick(form->printAllButton, Qt::LeftButton); }

    std::unique_ptr<LinePrinter> printer;
    TempWatchingProgress progress;
    GuiFrame gui;
    PrintWindow* form = nullptr;
};

// The queue refuses jobs while this lives, and takes them again after, whatever the test did meanwhile.
class RejectingQueue {
public:
    RejectingQueue() { run(QStringLiteral("cupsreject"), {kQueue}); }
    ~RejectingQueue() { run(QStringLiteral("cupsaccept"), {kQueue}); }
    RejectingQueue(const RejectingQueue&) = delete;
    RejectingQueue& operator=(const RejectingQueue&) = delete;
};

bool queueAccepts() {
    return !run(QStringLiteral("lpstat"), {QStringLiteral("-a"), kQueue}).contains(QStringLiteral("not accepting"));
}

// Waits until the queue holds no job; false after a minute.
bool awaitEmptyQueue() {
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        if (run(QStringLiteral("lpstat"), {QStringLiteral("-o"), kQueue}).trimmed().isEmpty())
            return true;
        QTest::qWait(200);
    }
    return false;
}

} // namespace

class TestSystemPrinter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void printsAllRecordsToACupsQueue();
    void everythingPrintedLiesOnThePrintableArea();
    void aQueueThatRejectsJobsPrintsNothingAndSaysSo();
    void aCancelledPrintPrintsNothing();
};

void TestSystemPrinter::initTestCase() {
    const bool required = qEnvironmentVariable("VARNOLET_REQUIRE_PRINTER") == QStringLiteral("1");
    const QString device = run(QStringLiteral("lpstat"), {QStringLiteral("-v"), kQueue});
    if (!device.contains(QStringLiteral("cups-pdf:")) || QPrinterInfo::defaultPrinterName() != kQueue) {
        const QString reason = QStringLiteral("no cups-pdf queue %1 as the default printer: run "
                                              "scripts/start-test-printer as root")
                                   .arg(kQueue);
        if (required)
            QFAIL(qPrintable(reason));
        queueMissing = true;
        QSKIP(qPrintable(reason));
    }
    // A queue left refusing jobs by an earlier run that was killed takes them again.
    run(QStringLiteral("cupsaccept"), {kQueue});
    QVERIFY(queueAccepts());
    QVERIFY(awaitEmptyQueue());
}

void TestSystemPrinter::cleanup() {
    QVERIFY(queueAccepts());
    // Nothing of a job is left in TMPDIR once the frame and its book are gone.
    QCOMPARE(filesInTemp(), QStringList{});
}

void TestSystemPrinter::printsAllRecordsToACupsQueue() {
    PrintSetup setup(numberedRecords(11));
    QVERIFY(setup.form);
    GuiFrame& gui = setup.gui;

    const QStringList before = pdfs();
    setup.printAll();
    QCOMPARE(gui.boxes.shown, (QStringList{ASKED_TO_CONTINUE, TURN_ON_PRINTER_TEXT}));
    // The listing was drawn for the queue's paper, A4, as the recording printer plays it in the other tests.
    QCOMPARE(setup.printer->columns(), A4_COLUMNS);
    QCOMPARE(setup.printer->linesPerPage(), A4_LINES);
    QCOMPARE(setup.progress.started, QList<int>{3});
    QCOMPARE(setup.progress.advanced, (QList<int>{1, 2, 3}));
    QCOMPARE(setup.progress.leftInTemp, QStringList{});
    const QString pdf = awaitPdf(before, 3);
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
    const QList<Page> pdfPages = pagesOf(pdf);
    QCOMPARE(pdfPages.size(), 3);
    for (const Page& page : pdfPages) {
        QMap<qreal, Word> lineStarts; // each line's first word, by the line's height on the page
        const Word* rule = nullptr;
        for (const Word& w : page.words) {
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

// A long web address, password and note, and a listing of ten pages: every word lies within the printable area
// (the paper less the least margins, 1/6 inch), every character of the long fields is printed, and the header of
// page 10 ends with its page number.
void TestSystemPrinter::everythingPrintedLiesOnThePrintableArea() {
    QList<Record> records = numberedRecords(46);
    const QString address =
        QStringLiteral("https://accounts.example.org/sign-in/continue?session=") + QString(12, QLatin1Char('q'));
    QString password;
    for (int i = 0; password.size() < 300; ++i)
        password += QStringLiteral("Kx7-mQ2_zR9.vW4!pT6#")[i % 20];
    const QString note = QStringLiteral("recovery-codes:") + QString(85, QLatin1Char('7'));
    records[0][RecordField::WebLocation] = address;
    records[1][RecordField::Password] = password;
    records[2][RecordField::Item1] = note;
    PrintSetup setup(records);
    QVERIFY(setup.form);

    const QStringList before = pdfs();
    setup.printAll();
    QCOMPARE(setup.gui.boxes.shown, (QStringList{ASKED_TO_CONTINUE, TURN_ON_PRINTER_TEXT}));
    QCOMPARE(setup.progress.started, QList<int>{10});
    const QString pdf = awaitPdf(before, 10);
    QVERIFY2(!pdf.isEmpty(), qPrintable(QStringLiteral("no PDF appeared in %1").arg(pdfDirectory())));

    const QList<Page> pages = pagesOf(pdf);
    QCOMPARE(pages.size(), 10);
    constexpr qreal margin = 72.0 / 6;
    constexpr qreal slack = 0.5;
    for (int p = 0; p < pages.size(); ++p) {
        QVERIFY(!pages[p].words.isEmpty());
        for (const Word& w : pages[p].words) {
            const bool inside = w.x >= margin - slack && w.y >= margin - slack &&
                                w.xMax <= pages[p].size.width() - margin + slack &&
                                w.yMax <= pages[p].size.height() - margin + slack;
            QVERIFY2(inside, qPrintable(QStringLiteral("page %1: \"%2\" at %3,%4 to %5,%6 on %7 x %8")
                                            .arg(p + 1)
                                            .arg(w.text)
                                            .arg(w.x)
                                            .arg(w.y)
                                            .arg(w.xMax)
                                            .arg(w.yMax)
                                            .arg(pages[p].size.width())
                                            .arg(pages[p].size.height())));
        }
    }
    // The words in reading order, line by line from the top, each line from the left.
    const auto inLines = [](QList<Word> words) {
        std::sort(words.begin(), words.end(),
                  [](const Word& a, const Word& b) { return qAbs(a.y - b.y) > 1 ? a.y < b.y : a.x < b.x; });
        return words;
    };
    QString firstPage;
    for (const Word& w : inLines(pages[0].words))
        firstPage += w.text;
    QVERIFY2(firstPage.contains(address), qPrintable(firstPage));
    QVERIFY2(firstPage.contains(password), qPrintable(firstPage));
    QVERIFY2(firstPage.contains(note), qPrintable(firstPage));
    const QList<Word> lastPage = inLines(pages[9].words);
    const qreal headerTop = lastPage[0].y;
    QStringList header;
    for (const Word& w : lastPage)
        if (qAbs(w.y - headerTop) < 1)
            header.append(w.text);
    QCOMPARE(header, (QStringList{"Address", "Book", "Listing", "Date:", "07-04-2031", "Page", "10"}));
}

// A queue that refuses jobs: the print says the printer did not take the job and nothing is printed; once the
// queue takes jobs again, a print goes through without that message.
void TestSystemPrinter::aQueueThatRejectsJobsPrintsNothingAndSaysSo() {
    PrintSetup setup(namedRecords(QStringLiteral("Refused"), 3));
    QVERIFY(setup.form);
    const QStringList before = pdfs();
    {
        const RejectingQueue rejecting;
        QVERIFY(!queueAccepts());
        setup.printAll();
    }
    QVERIFY(queueAccepts());
    const QStringList& shown = setup.gui.boxes.shown;
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0], ASKED_TO_CONTINUE);
    QVERIFY2(shown[1].startsWith(QStringLiteral("The printer \"VarnoletPDF\" did not take the job; nothing was "
                                                "printed.")),
             qPrintable(shown[1]));
    QCOMPARE(setup.progress.started, QList<int>{});
    QVERIFY(awaitEmptyQueue());
    QTest::qWait(1000);
    QCOMPARE(pdfsHolding(before, QStringLiteral("Refused01")), QStringList{});

    setup.gui.boxes.shown.clear();
    setup.printAll();
    QCOMPARE(setup.gui.boxes.shown, (QStringList{ASKED_TO_CONTINUE, TURN_ON_PRINTER_TEXT}));
    QVERIFY(!awaitPdf(before, 1).isEmpty());
    QCOMPARE(pdfsHolding(before, QStringLiteral("Refused01")).size(), 1);
}

// Cancelled at its second page, a six-page print leaves nothing at the queue and prints nothing.
void TestSystemPrinter::aCancelledPrintPrintsNothing() {
    PrintSetup setup(namedRecords(QStringLiteral("Cancelled"), 30));
    QVERIFY(setup.form);
    setup.progress.cancelAtPage = 2;
    const QStringList before = pdfs();
    setup.printAll();
    QCOMPARE(setup.gui.boxes.shown, (QStringList{ASKED_TO_CONTINUE, TURN_ON_PRINTER_TEXT}));
    QCOMPARE(setup.progress.started, QList<int>{6});
    QCOMPARE(setup.progress.advanced, (QList<int>{1, 2}));
    QVERIFY(!setup.progress.running);
    QVERIFY(awaitEmptyQueue());
    QTest::qWait(2000);
    QCOMPARE(pdfsHolding(before, QStringLiteral("Cancelled")), QStringList{});
}

int main(int argc, char** argv) {
    // The queue the test prints to, whatever the user's own default printer is: nothing reaches paper.
    qputenv("PRINTER", kQueue.toUtf8());
    // A TMPDIR of the test's own, so that whatever a job leaves there is found; the toolkit's runtime directory,
    // which it would make there, goes elsewhere.
    QByteArray temp = QDir::tempPath().toLocal8Bit() + "/varnolet-print-XXXXXX";
    QByteArray runtime = QDir::tempPath().toLocal8Bit() + "/varnolet-runtime-XXXXXX";
    if (!mkdtemp(temp.data()) || !mkdtemp(runtime.data()))
        return 2;
    qputenv("TMPDIR", temp);
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", runtime);
    int code = 0;
    {
        QApplication app(argc, argv);
        TestSystemPrinter test;
        code = QTest::qExec(&test, argc, argv);
    }
    QDir(QString::fromLocal8Bit(temp)).removeRecursively();
    QDir(QString::fromLocal8Bit(runtime)).removeRecursively();
    return code == 0 && queueMissing ? SKIPPED_EXIT_CODE : code;
}

#include "tst_system_printer.moc"
