// The record end scan, in both of its builds, against a plain line-by-line reading of the same bytes: every record
// end before the first empty line's 64-byte block, and a stop there. Records of every length cross block edges at
// every offset; the ends come out the same however small the buffer they are written into.

#include "store/line_scan.h"

#include <QtTest>

#include <random>
#include <vector>

namespace {
using Scan = std::size_t (*)(RecordEndScan&, std::size_t*, std::size_t);

struct Expected {
    std::vector<std::size_t> ends;
    bool emptyLine = false;
};

// Line by line: the end of every eleventh line, until an empty line (nothing, or a lone CR, before its LF). Only
// the ends before the block that holds the empty line's LF are expected, since the scan stops before that block.
Expected lineByLine(const QByteArray& bytes) {
    Expected expected;
    qsizetype lineStart = 0;
    int lines = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n')
            continue;
        const qsizetype length = i - lineStart;
        if (length == 0 || (length == 1 && bytes[lineStart] == '\r')) {
            expected.emptyLine = true;
            const auto blockStart = static_cast<std::size_t>(i / 64 * 64);
            while (!expected.ends.empty() && expected.ends.back() > blockStart)
                expected.ends.pop_back();
            return expected;
        }
        lineStart = i + 1;
        if (++lines == 11) {
            expected.ends.push_back(static_cast<std::size_t>(i + 1));
            lines = 0;
        }
    }
    return expected;
}

Expected scanned(Scan scan, const QByteArray& bytes, std::size_t capacity) {
    Expected result;
    RecordEndScan state(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    std::vector<std::size_t> ends(capacity);
    while (!state.done()) {
        const std::size_t found = scan(state, ends.data(), capacity);
        result.ends.insert(result.ends.end(), ends.begin(), ends.begin() + static_cast<std::ptrdiff_t>(found));
    }
    result.emptyLine = state.stoppedAtEmptyLine;
    return result;
}

QByteArray records(int count, int lineLength, const QByteArray& lineEnd) {
    QByteArray bytes;
    for (int r = 0; r < count * 11; ++r)
        bytes += "x" + QByteArray(lineLength - 1, static_cast<char>('a' + r % 26)) + lineEnd;
    return bytes;
}

// Bytes from a small alphabet in which line ends are common, so that empty lines, lone CRs and short lines meet
// block edges in every way.
QByteArray randomBytes(std::mt19937& rng, int size, bool emptyLinesAllowed) {
    static const char alphabet[] = {'x', 'a', '\r', '\n', 'b', '\n'};
    QByteArray bytes;
    while (bytes.size() < size) {
        const char c = alphabet[rng() % sizeof alphabet];
        if (!emptyLinesAllowed && c == '\n' &&
            (bytes.isEmpty() || bytes.endsWith('\n') || bytes == "\r" || bytes.endsWith("\n\r")))
            continue;
        bytes += c;
    }
    return bytes;
}
} // namespace

class TestLineScan : public QObject {
    Q_OBJECT

private slots:
    void matchesLineByLine_data();
    void matchesLineByLine();
    void randomBytesMatchLineByLine();
};

void TestLineScan::matchesLineByLine_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("one record, CR LF") << records(1, 8, "\r\n");
    QTest::newRow("CR LF, record ends in every block position") << records(300, 13, "\r\n");
    QTest::newRow("LF only") << records(200, 7, "\n");
    QTest::newRow("two-byte lines: three records in a block") << records(40, 1, "\n");
    QTest::newRow("lines longer than a block") << records(5, 150, "\r\n");
    QTest::newRow("last line without line end") << records(3, 9, "\r\n").chopped(2);
    QTest::newRow("unfinished last record") << records(3, 9, "\r\n") + "xabc\r\nxdef\r\n";
    QTest::newRow("empty first line") << "\n" + records(2, 5, "\r\n");
    QTest::newRow("empty first line, CR LF") << "\r\n" + records(2, 5, "\r\n");
    QTest::newRow("lone CR first, then a line") << "\rx\n" + records(2, 5, "\n");
    for (int at : {63, 64, 65, 127, 128, 1000}) {
        QByteArray bytes = records(40, 9, "\r\n");
        // Line starts near the offset: an empty line (CR LF) inserted there.
        const qsizetype lineStart = bytes.indexOf('\n', at) + 1;
        QTest::addRow("empty line after byte %d", at) << bytes.insert(lineStart, "\r\n");
        QByteArray lfOnly = records(40, 9, "\n");
        QTest::addRow("empty LF-only line after byte %d", at) << lfOnly.insert(lfOnly.indexOf('\n', at) + 1, "\n");
    }
}

void TestLineScan::matchesLineByLine() {
    QFETCH(QByteArray, bytes);
    const Expected expected = lineByLine(bytes);
    QList<Scan> scans = {line_scan_detail::scanRecordEndsPortable, scanRecordEnds};
    if (line_scan_detail::avx2Available())
        scans.append(line_scan_detail::scanRecordEndsAvx2);
    for (Scan scan : scans) {
        for (std::size_t capacity : {RECORD_ENDS_PER_BLOCK, std::size_t(4), std::size_t(256)}) {
            const Expected got = scanned(scan, bytes, capacity);
            QCOMPARE(got.ends, expected.ends);
            QCOMPARE(got.emptyLine, expected.emptyLine);
        }
    }
}

void TestLineScan::randomBytesMatchLineByLine() {
    std::mt19937 rng(20261215);
    for (int round = 0; round < 400; ++round) {
        const QByteArray bytes = randomBytes(rng, 1 + static_cast<int>(rng() % 700), round % 2 == 0);
        const Expected expected = lineByLine(bytes);
        const Expected portable = scanned(line_scan_detail::scanRecordEndsPortable, bytes, 5);
        QVERIFY2(portable.ends == expected.ends && portable.emptyLine == expected.emptyLine,
                 qPrintable(QStringLiteral("portable scan, bytes %1").arg(QString::fromLatin1(bytes.toHex()))));
        if (line_scan_detail::avx2Available()) {
            const Expected avx2 = scanned(line_scan_detail::scanRecordEndsAvx2, bytes, 5);
            QVERIFY2(avx2.ends == expected.ends && avx2.emptyLine == expected.emptyLine,
                     qPrintable(QStringLiteral("AVX2 scan, bytes %1").arg(QString::fromLatin1(bytes.toHex()))));
        }
    }
}

QTEST_GUILESS_MAIN(TestLineScan)
#include "tst_line_scan.moc"
