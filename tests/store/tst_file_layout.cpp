// The parser of the data file's format, on bytes in memory, against a plain line-by-line reading of the same bytes:
// where each record lies, its sort key and whether it can be copied as it stands, the line count and the first
// empty line. Both line finders (the scalar reference and the vector one) and both purposes must give it.

#include "store/file_layout.h"
#include "store/record.h"
#include "store/text_codec.h"

#include <QtTest>

#include <random>
#include <vector>

namespace {

struct Expected {
    std::vector<StoredRecord> records;
    qint64 lineCount = 0;
    qint64 firstEmptyLine = 0;
};

// Line by line, as a person would read the format: a line ends at an LF; a CR before it, or at the very end, is no
// part of it; what follows the last LF is a line when there is anything.
Expected lineByLine(const QByteArray& bytes) {
    Expected expected;
    StoredRecord current;
    current.canonical = true;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', start);
        const qsizetype end = lf < 0 ? bytes.size() : lf;
        const qsizetype length = end - start - (end > start && bytes[end - 1] == '\r' ? 1 : 0);
        const int inRecord = static_cast<int>(expected.lineCount % FIELDS_PER_RECORD);
        ++expected.lineCount;
        if (length == 0 && expected.firstEmptyLine == 0)
            expected.firstEmptyLine = expected.lineCount;
        if (inRecord == 0) {
            current = StoredRecord{start, 0, length, true};
        }
        if (lf < 0 || end == start || bytes[end - 1] != '\r')
            current.canonical = false;
        start = lf < 0 ? bytes.size() : lf + 1;
        if (inRecord == FIELDS_PER_RECORD - 1) {
            current.end = start;
            expected.records.push_back(current);
        }
    }
    return expected;
}

QByteArray records(int count, int lineLength, const QByteArray& lineEnd) {
    QByteArray bytes;
    for (int r = 0; r < count * FIELDS_PER_RECORD; ++r)
        bytes += "x" + QByteArray(lineLength - 1, static_cast<char>('a' + r % 26)) + lineEnd;
    return bytes;
}

// Bytes from a small alphabet in which line ends are common, so that empty lines, lone CRs and short lines meet
// block edges in every way.
QByteArray randomBytes(std::mt19937& rng, int size) {
    static const char alphabet[] = {'x', 'a', '\r', '\n', 'b', '\n', '\r', '\n'};
    QByteArray bytes;
    while (bytes.size() < size)
        bytes += alphabet[rng() % sizeof alphabet];
    return bytes;
}

QString describe(const std::vector<StoredRecord>& records, bool writing) {
    QStringList parts;
    for (const StoredRecord& r : records)
        parts.append(writing
                         ? QStringLiteral("%1-%2 key %3 %4").arg(r.begin).arg(r.end).arg(r.keyLength).arg(r.canonical)
                         : QStringLiteral("%1-%2").arg(r.begin).arg(r.end));
    return parts.join(QStringLiteral(", "));
}

// What is different between the parse and the expectation, or an empty string.
QString difference(const QByteArray& bytes, LineFinder finder, ParsePurpose purpose) {
    const Expected expected = lineByLine(bytes);
    FileLayout layout;
    // A layout used before: parsing must start it afresh.
    layout.records.push_back(StoredRecord{1, 2, 3, true});
    layout.firstEmptyLine = 99;
    const bool writing = purpose == ParsePurpose::ForWriting;
    parseLayout(bytes, layout, purpose, finder, &sortRanks(BookEncoding::Windows1252));
    const QString got = describe(layout.records, writing);
    const QString want = describe(expected.records, writing);
    if (got != want)
        return QStringLiteral("records %1, expected %2").arg(got, want);
    if (layout.lineCount != expected.lineCount)
        return QStringLiteral("%1 lines, expected %2").arg(layout.lineCount).arg(expected.lineCount);
    if (layout.firstEmptyLine != expected.firstEmptyLine)
        return QStringLiteral("first empty line %1, expected %2")
            .arg(layout.firstEmptyLine)
            .arg(expected.firstEmptyLine);
    // The records in order from the first: only a writer is told.
    const auto& all = expected.records;
    auto ordered = static_cast<qsizetype>(writing ? all.size() : 0);
    for (std::size_t i = 1; writing && i < all.size(); ++i) {
        const auto key = [&](std::size_t k) { return QByteArrayView(bytes).sliced(all[k].begin, all[k].keyLength); };
        if (compareStoredLines(key(i), key(i - 1), BookEncoding::Windows1252) < 0) {
            ordered = static_cast<qsizetype>(i);
            break;
        }
    }
    if (layout.orderedRecords != ordered)
        return QStringLiteral("%1 records in order, expected %2").arg(layout.orderedRecords).arg(ordered);
    return {};
}

void checkEveryWay(const QByteArray& bytes) {
    for (LineFinder finder : {LineFinder(findLineEndsScalar), LineFinder(findLineEndsVector), lineFinder()})
        for (ParsePurpose purpose : {ParsePurpose::ForReading, ParsePurpose::ForWriting}) {
            const QString problem = difference(bytes, finder, purpose);
            QVERIFY2(problem.isEmpty(),
                     qPrintable(QStringLiteral("%1 finder, %2: %3; bytes %4")
                                    .arg(finder == LineFinder(findLineEndsScalar) ? "scalar" : "vector")
                                    .arg(purpose == ParsePurpose::ForWriting ? "writing" : "reading", problem,
                                         QString::fromLatin1(bytes.left(200).toHex()))));
        }
}

} // namespace

class TestFileLayout : public QObject {
    Q_OBJECT

private slots:
    void matchesLineByLine_data();
    void matchesLineByLine();
    void randomBytesMatchLineByLine();
    void readableAndWellFormed_data();
    void readableAndWellFormed();
    void storedLine_data();
    void storedLine();
};

void TestFileLayout::matchesLineByLine_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("one record, CR LF") << records(1, 8, "\r\n");
    QTest::newRow("CR LF, record ends in every block position") << records(300, 13, "\r\n");
    QTest::newRow("LF only") << records(200, 7, "\n");
    QTest::newRow("two-byte lines: three records in a block") << records(40, 1, "\n");
    QTest::newRow("lines longer than a block") << records(5, 150, "\r\n");
    QTest::newRow("last line without line end") << records(3, 9, "\r\n").chopped(2);
    QTest::newRow("last line ends with CR alone") << records(3, 9, "\r\n").chopped(1);
    QTest::newRow("unfinished last record") << records(3, 9, "\r\n") + "xabc\r\nxdef\r\n";
    QTest::newRow("one LF-only line in a CR LF record") << records(2, 9, "\r\n").replace(40, 2, "\n");
    QTest::newRow("CR inside a line") << records(2, 9, "\r\n").replace(3, 1, "\r");
    QTest::newRow("empty first line") << "\n" + records(2, 5, "\r\n");
    QTest::newRow("empty first line, CR LF") << "\r\n" + records(2, 5, "\r\n");
    QTest::newRow("lone CR first, then a line") << "\rx\n" + records(2, 5, "\n");
    QTest::newRow("empty last line without LF") << records(1, 5, "\r\n") + "\r";
    for (int at : {62, 63, 64, 65, 127, 128, 1000}) {
        QByteArray bytes = records(40, 9, "\r\n");
        // Line starts near the offset: an empty line (CR LF) inserted there.
        const qsizetype lineStart = bytes.indexOf('\n', at) + 1;
        QTest::addRow("empty line after byte %d", at) << bytes.insert(lineStart, "\r\n");
        QByteArray lfOnly = records(40, 9, "\n");
        QTest::addRow("empty LF-only line after byte %d", at) << lfOnly.insert(lfOnly.indexOf('\n', at) + 1, "\n");
        QByteArray bare = records(40, 9, "\r\n");
        QTest::addRow("LF without CR at byte %d", at) << bare.remove(bare.indexOf('\n', at) - 1, 1);
    }
}

void TestFileLayout::matchesLineByLine() {
    QFETCH(QByteArray, bytes);
    checkEveryWay(bytes);
}

void TestFileLayout::randomBytesMatchLineByLine() {
    std::mt19937 rng(20261215);
    for (int round = 0; round < 400; ++round) {
        checkEveryWay(randomBytes(rng, 1 + static_cast<int>(rng() % 700)));
        if (QTest::currentTestFailed())
            return;
    }
}

void TestFileLayout::readableAndWellFormed_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("readable");
    QTest::addColumn<bool>("wellFormed");
    const QByteArray three = records(3, 6, "\r\n");
    QTest::newRow("three records") << three << qsizetype(3) << true;
    QTest::newRow("empty file") << QByteArray() << qsizetype(0) << true;
    QTest::newRow("cut short") << three.chopped(20) << qsizetype(2) << false;
    QTest::newRow("empty line in the second record, then three records' lines")
        << records(1, 6, "\r\n") + "\r\n" + records(2, 6, "\r\n").mid(8) << qsizetype(1) << false;
    QTest::newRow("empty line as the 11th line") << records(1, 6, "\r\n").chopped(8) + "\r\n" << qsizetype(0) << false;
}

void TestFileLayout::readableAndWellFormed() {
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, readable);
    QFETCH(bool, wellFormed);
    FileLayout layout;
    parseLayout(bytes, layout, ParsePurpose::ForReading);
    QCOMPARE(layout.readableRecords(), readable);
    QCOMPARE(layout.wellFormed(), wellFormed);
}

void TestFileLayout::storedLine_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<int>("k");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("first of CR LF lines") << QByteArray("xa\r\nxb\r\n") << 0 << QByteArray("xa");
    QTest::newRow("second of CR LF lines") << QByteArray("xa\r\nxb\r\n") << 1 << QByteArray("xb");
    QTest::newRow("LF only") << QByteArray("xa\nxb\n") << 1 << QByteArray("xb");
    QTest::newRow("last without line end") << QByteArray("xa\r\nxb") << 1 << QByteArray("xb");
    QTest::newRow("CR inside stays") << QByteArray("x\ra\r\n") << 0 << QByteArray("x\ra");
    QTest::newRow("past the last line") << QByteArray("xa\r\n") << 1 << QByteArray();
}

void TestFileLayout::storedLine() {
    QFETCH(QByteArray, record);
    QFETCH(int, k);
    QFETCH(QByteArray, line);
    QCOMPARE(::storedLine(record, k).toByteArray(), line);
}

QTEST_GUILESS_MAIN(TestFileLayout)
#include "tst_file_layout.moc"
