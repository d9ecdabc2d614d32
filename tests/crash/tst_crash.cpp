// Kills a writer process with SIGKILL at random moments while it rewrites a 10,000-record "pbook.dat" (adding,
// replacing, removing, and importing several records in one change), and checks after every kill that the file is
// well-formed and holds exactly the content before or after the interrupted call.
// Once on a plain book, and once on a protected one, which after every kill must still open with its master
// password and hold, decrypted, the content before or after the call.
//
// VARNOLET_CRASH_ROUNDS and VARNOLET_CRASH_SEED override the number of kills (for the plain book; the protected one,
// which shares every step but the sealing, gets half as many) and the seed (printed at the start).

#include "crash_records.h"
#include "store/book_key.h"
#include "store/book_protection.h"
#include "store/file_layout.h"
#include "store/protected_book.h"
#include "store/record_file.h"
#include "store/record_identity.h"
#include "store/record_rewriter.h"
#include "store/store_files.h"
#include "store_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <random>

namespace {

bool firstLineLess(const Record& a, const Record& b) {
    // The stored first lines all begin with the same marker, so comparing the names gives the same order.
    return QString::compare(a[RecordField::Website], b[RecordField::Website], Qt::CaseSensitive) < 0;
}

void sortModel(QList<Record>& records) {
    std::stable_sort(records.begin(), records.end(), firstLineLess);
}

// What is wrong with the bytes as a data file, or an empty string when they are well-formed.
QString formProblem(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return {};
    if (!bytes.endsWith("\r\n"))
        return QStringLiteral("the last line has no CR LF");
    const QList<QByteArray> lines = bytes.chopped(2).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        if (!line.endsWith('\r') && i + 1 < lines.size())
            return QStringLiteral("line %1 ends with LF alone").arg(i + 1);
        const QByteArray text = i + 1 < lines.size() ? line.chopped(1) : line;
        if (text.isEmpty() || text.at(0) != FIELD_MARKER || text.contains('\r'))
            return QStringLiteral("line %1 is not a stored field").arg(i + 1);
    }
    if (lines.size() % FIELDS_PER_RECORD != 0)
        return QStringLiteral("%1 lines, not a multiple of eleven").arg(lines.size());
    return {};
}

// One store call as the writer logged it.
struct LoggedCall {
    QByteArray text;
    bool done = false;
};

QList<LoggedCall> readLog(const QString& path) {
    QFile file(path);
    QList<LoggedCall> calls;
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    const QByteArray content = file.readAll();
    // A line without its LF was cut by the kill before it was complete; the call it names had not begun.
    const QList<QByteArray> lines = content.left(content.lastIndexOf('\n') + 1).split('\n');
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        if (line == "done") {
            if (!calls.isEmpty())
                calls.last().done = true;
        } else {
            calls.append({line, false});
        }
    }
    return calls;
}

// The records after the logged call, as the store's own steps give them; false when the line makes no sense.
bool applyCall(QList<Record>& records, const QByteArray& text) {
    const QList<QByteArray> words = text.split(' ');
    const QByteArray& op = words.at(0);
    if (op == "add" && words.size() == 3) {
        records.append(crashRecord(words.at(1).toInt(), words.at(2).toInt()));
        sortModel(records);
        return true;
    }
    if (op == "import" && words.size() == 3) {
        for (int row = 0; row < CRASH_IMPORT_ROWS; ++row)
            records.append(crashImportRecord(words.at(1).toInt(), words.at(2).toInt(), row));
        sortModel(records);
        return true;
    }
    const int n = words.size() > 1 ? words.at(1).toInt() : 0;
    if (n < 1 || n > records.size())
        return false;
    if (op == "replace" && words.size() == 4) {
        records.removeAt(n - 1);
        records.append(crashRecord(words.at(2).toInt(), words.at(3).toInt()));
        sortModel(records);
        return true;
    }
    if (op == "remove" && words.size() == 2) {
        records.removeAt(n - 1);
        sortModel(records);
        return true;
    }
    return false;
}

const QString kMasterPassword = QStringLiteral("crash test master password");

// The book's text: the file's bytes, decrypted when it is a protected book, which must open with the master
// password afresh; an error text in place of the bytes when it does not.
QByteArray bookText(const StoreFixture& fixture, bool isProtected, QString& problem) {
    QByteArray bytes = fixture.readBytes();
    if (!isProtected)
        return bytes;
    const auto key = std::make_shared<BookKey>();
    if (const StoreStatus unlocked = BookProtection(fixture.dir(), key).unlock(kMasterPassword); !unlocked.ok()) {
        problem = unlocked.error().message;
        return {};
    }
    const StoreResult<QByteArrayView> text = openProtectedBook(bytes, bytes.size(), key.get(), fixture.dataFile());
    if (!text.ok()) {
        problem = text.error().message;
        return {};
    }
    // Each record's identity line must be whole and every identity its own; the rest is compared as a plain book's
    // text, the eleven field lines of each record.
    FileLayout layout;
    parseLayout(text.value(), layout, ParsePurpose::ForReading, lineFinder(), nullptr, LINES_WITH_IDENTITY);
    if (!layout.wellFormed()) {
        problem = QStringLiteral("the protected book's text is not twelve lines per record");
        return {};
    }
    if (const StoreStatus identities = checkIdentityLines(text.value(), layout, fixture.dataFile()); !identities.ok()) {
        problem = identities.error().message;
        return {};
    }
    QByteArray fields;
    for (const StoredRecord& r : layout.records) {
        const QByteArrayView block = text.value().sliced(r.begin, r.end - r.begin);
        fields += block.first(block.size() - storedLine(block, FIELDS_PER_RECORD).size() - 2);
    }
    return fields;
}

int envNumber(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

} // namespace

class TestCrash : public QObject {
    Q_OBJECT

private slots:
    void killedWriterLeavesWholeFile_data();
    void killedWriterLeavesWholeFile();
};

void TestCrash::killedWriterLeavesWholeFile_data() {
    QTest::addColumn<bool>("isProtected");
    QTest::newRow("plain book") << false;
    QTest::newRow("protected book") << true;
}

void TestCrash::killedWriterLeavesWholeFile() {
    QFETCH(bool, isProtected);
    const int rounds = envNumber("VARNOLET_CRASH_ROUNDS", 200) / (isProtected ? 2 : 1);
    const int seed = envNumber("VARNOLET_CRASH_SEED", 20261215);
    qInfo("crash test: %d rounds, seed %d", rounds, seed);
    std::mt19937 rng(static_cast<std::uint32_t>(seed));

    StoreFixture fixture;
    QList<Record> records;
    for (int serial = 0; serial < CRASH_RECORD_COUNT; ++serial)
        records.append(crashRecord(static_cast<int>(rng() % CRASH_SITE_POOL), serial));
    sortModel(records);
    fixture.writeBytes(storedBytes(records));
    const auto key = std::make_shared<BookKey>();
    if (isProtected) {
        const StoreStatus set = BookProtection(fixture.dir(), key).setMasterPassword(kMasterPassword, TEST_KDF_COST);
        QVERIFY2(set.ok(), qPrintable(set.error().message));
    }
    QString unreadable;
    // The records are plain ASCII, so their text is the same in Windows-1252 and in UTF-8.
    const auto content = [&] {
        unreadable.clear();
        return bookText(fixture, isProtected, unreadable);
    };

    // Kill delays are spread over a few store calls, timed here on the same file, so that kills land anywhere in a
    // call: while the copy is written, flushed, renamed, and between calls.
    QElapsedTimer timer;
    timer.start();
    RecordFile file(fixture.dir(), key);
    for (int serial : {CRASH_RECORD_COUNT, CRASH_RECORD_COUNT + 1}) {
        const Record timed = crashRecord(serial % CRASH_SITE_POOL, serial);
        const StoreStatus added = file.addRecord(timed);
        QVERIFY2(added.ok(), qPrintable(added.error().message));
        records.append(timed);
        sortModel(records);
    }
    const int callMs = std::max(1, static_cast<int>(timer.elapsed() / 2));
    QCOMPARE(content(), storedBytes(records));

    // The log lives apart from the data directory, which holds only what the store puts there.
    QTemporaryDir logDir;
    QVERIFY(logDir.isValid());
    const QString logPath = logDir.filePath(QStringLiteral("writer.log"));
    int interruptedBefore = 0;
    int interruptedAfter = 0;
    int betweenCalls = 0;
    int completedCalls = 0;
    int interruptedImports = 0;
    for (int round = 0; round < rounds; ++round) {
        QFile::remove(logPath);
        QProcess writer;
        writer.setProgram(QStringLiteral(CRASH_WRITER_PATH));
        QStringList arguments = {fixture.dir(), logPath, QString::number(rng()),
                                 QString::number((round + 1) * 1000000)};
        if (isProtected)
            arguments.append(kMasterPassword);
        writer.setArguments(arguments);
        writer.start();
        QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
        QVERIFY2(writer.waitForReadyRead(60000), "the writer did not start its work");

        const int delayMs = static_cast<int>(rng() % static_cast<unsigned>(4 * callMs + 1));
        QThread::msleep(static_cast<unsigned long>(delayMs));
        QVERIFY2(writer.state() == QProcess::Running,
                 qPrintable(QStringLiteral("round %1: the writer stopped by itself: %2")
                                .arg(round)
                                .arg(QString::fromLocal8Bit(writer.readAllStandardError()))));
        writer.kill();
        QVERIFY(writer.waitForFinished(60000));

        const QList<LoggedCall> calls = readLog(logPath);
        for (qsizetype i = 0; i < calls.size(); ++i) {
            QVERIFY2(calls.at(i).done || i + 1 == calls.size(), "a call after an unfinished one");
            if (calls.at(i).done) {
                QVERIFY2(applyCall(records, calls.at(i).text), calls.at(i).text.constData());
                ++completedCalls;
            }
        }
        const QByteArray before = storedBytes(records);
        const QByteArray actual = content();
        const QString problem = unreadable.isEmpty() ? formProblem(actual) : unreadable;
        const QByteArray interrupted = calls.isEmpty() || calls.last().done ? QByteArray() : calls.last().text;
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("round %1, during \"%2\": %3")
                                                   .arg(round)
                                                   .arg(QString::fromLatin1(interrupted), problem)));
        if (interrupted.isEmpty()) {
            ++betweenCalls;
            QVERIFY2(actual == before,
                     qPrintable(QStringLiteral("round %1: the file is not the last call's result").arg(round)));
            continue;
        }
        QList<Record> after = records;
        QVERIFY2(applyCall(after, interrupted), interrupted.constData());
        if (interrupted.startsWith("import "))
            ++interruptedImports;
        if (actual == before) {
            ++interruptedBefore;
        } else {
            QVERIFY2(actual == storedBytes(after),
                     qPrintable(QStringLiteral("round %1: killed during \"%2\", the file is neither the content "
                                               "before the call nor the content after it")
                                    .arg(round)
                                    .arg(QString::fromLatin1(interrupted))));
            ++interruptedAfter;
            records = after;
        }
    }
    qInfo("crash test: %d calls completed; %d kills inside a call left the old content, %d the new one, %d of those "
          "kills fell inside an import; %d fell between calls (%d ms per call)",
          completedCalls, interruptedBefore, interruptedAfter, interruptedImports, betweenCalls, callMs);
    // Proves the kills hit the writer while it worked: had none landed inside a call, the test would show nothing.
    QVERIFY(interruptedBefore + interruptedAfter > rounds / 4);
    QVERIFY(interruptedImports > 0);

    // Whatever a kill left behind, the next call works on the file and cleans up after itself.
    RecordRewriter rewriter(fixture.dir(), key);
    const int middle = static_cast<int>(records.size() / 2);
    const StoreResult<RewriteOutcome> removed = rewriter.removeRecord(middle, records.at(middle - 1));
    QVERIFY2(removed.ok(), qPrintable(removed.error().message));
    records.removeAt(middle - 1);
    QCOMPARE(content(), storedBytes(records));
    QVERIFY(!QFile::exists(fixture.dir() + QStringLiteral("/address.txt")));
    // The last change kept the book as it was, and pruned what earlier changes and killed ones left (an earlier
    // book kept by a call killed before its rename is one too many until then). How many changes took effect
    // depends on where the kills fell, so fewer than the most kept may be there.
    const QDir backups(fixture.dir() + QStringLiteral("/backups"));
    const qsizetype kept = backups.entryList({QStringLiteral("*.dat")}, QDir::Files).size();
    QVERIFY2(kept >= 1 && kept <= EARLIER_BOOKS_KEPT, qPrintable(QStringLiteral("%1 earlier books kept").arg(kept)));
    // Every change note there belongs to an earlier book there; nothing else is left.
    for (const QString& name : backups.entryList(QDir::Files))
        QVERIFY2(name.endsWith(QLatin1String(".dat")) ||
                     (name.endsWith(QLatin1String(".dat.note")) && backups.exists(name.chopped(5))),
                 qPrintable(name));
}

QTEST_GUILESS_MAIN(TestCrash)
#include "tst_crash.moc"
