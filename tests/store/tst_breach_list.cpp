#include "store/check/breach_list.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include <sys/stat.h>

namespace {

QByteArray sha1(const QByteArray& password) {
    return QCryptographicHash::hash(password, QCryptographicHash::Sha1);
}

struct Entry {
    QByteArray hash; // 20 bytes
    qint64 count = 0;
};

// n entries, the hashes of "password0"... sorted as the list is, each seen 1000 + its place times.
std::vector<Entry> sortedEntries(int n) {
    std::vector<Entry> entries;
    for (int i = 0; i < n; ++i)
        entries.push_back({sha1("password" + QByteArray::number(i)), 0});
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.hash < b.hash; });
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i].count = 1000 + qint64(i);
    return entries;
}

QByteArray listText(const std::vector<Entry>& entries, const QByteArray& lineEnd = "\n", bool lower = false) {
    QByteArray text;
    for (const Entry& e : entries) {
        const QByteArray hex = e.hash.toHex();
        text += (lower ? hex : hex.toUpper()) + ':' + QByteArray::number(e.count) + lineEnd;
    }
    return text;
}

// Where the line that starts first at or after byte `from` starts.
qint64 lineStartFrom(const QByteArray& text, qint64 from) {
    return text.indexOf('\n', from - 1) + 1;
}

// The byte offset an error names ("line near byte 1,234: ..."), or -1.
qint64 namedOffset(const QString& error) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("near byte ([0-9,]+)")).match(error);
    return m.hasMatch() ? m.captured(1).remove(QLatin1Char(',')).toLongLong() : -1;
}

} // namespace

class TestBreachList : public QObject {
    Q_OBJECT

private:
    QString write(const QByteArray& text) {
        const QString path = m_dir.filePath(QStringLiteral("list%1.txt").arg(m_files++));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    QTemporaryDir m_dir;
    int m_files = 0;

private slots:
    // Every entry of the list is found with its count and hashes that are not there are not: at the first and the
    // last line, across the lines a search reads in one piece and those it reaches by halving, for every form of
    // line the list may take.
    void findsWhatTheListHolds_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<bool>("lower");
        QTest::addColumn<bool>("lastLineEnded");
        QTest::newRow("one line") << 1 << QByteArray("\n") << false << true;
        QTest::newRow("one piece") << 40 << QByteArray("\n") << false << true;
        QTest::newRow("halved") << 2000 << QByteArray("\n") << false << true;
        QTest::newRow("CR LF") << 2000 << QByteArray("\r\n") << false << true;
        QTest::newRow("CR LF, one piece") << 40 << QByteArray("\r\n") << false << true;
        QTest::newRow("lower case") << 2000 << QByteArray("\n") << true << true;
        QTest::newRow("last line not ended") << 2000 << QByteArray("\r\n") << false << false;
        QTest::newRow("last line not ended, one piece") << 40 << QByteArray("\n") << false << false;
    }
    void findsWhatTheListHolds() {
        QFETCH(int, lines);
        QFETCH(QByteArray, lineEnd);
        QFETCH(bool, lower);
        QFETCH(bool, lastLineEnded);
        const std::vector<Entry> entries = sortedEntries(lines);
        QByteArray text = listText(entries, lineEnd, lower);
        if (!lastLineEnded)
            text.chop(lineEnd.size());
        BreachList list(write(text));
        QVERIFY2(list.isOpen(), qPrintable(list.error()));
        for (const Entry& e : entries) {
            const BreachList::Lookup found = list.find(e.hash);
            QVERIFY2(found.ok, qPrintable(list.error()));
            QCOMPARE(found.count, e.count);
        }
        // Below the first, above the last, and between neighbours (each hash one more than an entry's).
        QList<QByteArray> absent = {QByteArray(20, '\0'), QByteArray(20, '\xff')};
        for (std::size_t i = 0; i < entries.size(); i += 7) {
            QByteArray next = entries[i].hash;
            next[19] = char(next[19] + 1);
            if (i + 1 < entries.size() && next == entries[i + 1].hash)
                continue;
            absent.append(next);
        }
        for (const QByteArray& hash : absent) {
            const BreachList::Lookup found = list.find(hash);
            QVERIFY2(found.ok, qPrintable(list.error()));
            QCOMPARE(found.count, 0);
        }
    }

    // A bad line the search meets is reported, naming where it stands; the lookup is not trusted.
    void badLinesMet_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QByteArray>("badLine");
        QTest::newRow("not hexadecimal") << 2000 << QByteArray("G");
        QTest::newRow("hash too short") << 2000 << QByteArray("-");
        QTest::newRow("no colon") << 2000 << QByteArray(";");
        QTest::newRow("count not a number") << 2000 << QByteArray("x");
        QTest::newRow("count missing") << 2000 << QByteArray(":");
        QTest::newRow("empty line") << 2000 << QByteArray("\n");
        QTest::newRow("not hexadecimal, one piece") << 40 << QByteArray("G");
        QTest::newRow("empty line, one piece") << 40 << QByteArray("\n");
    }
    void badLinesMet() {
        QFETCH(int, lines);
        QFETCH(QByteArray, badLine);
        const std::vector<Entry> entries = sortedEntries(lines);
        const auto withBadLine = [&](int k) {
            QByteArray text;
            for (int i = 0; i < lines; ++i) {
                QByteArray line = listText({entries[std::size_t(i)]});
                if (i == k) {
                    if (badLine == "G")
                        line[5] = 'G';
                    else if (badLine == "-")
                        line.remove(3, 1);
                    else if (badLine == ";")
                        line[40] = ';';
                    else if (badLine == "x")
                        line[41] = 'x';
                    else if (badLine == ":")
                        line = line.left(41) + '\n';
                    else
                        line = "\n";
                }
                text += line;
            }
            return text;
        };
        // A search through a list larger than one read probes its middle first: the bad line stands where that
        // probe meets it. A list of one read is read from its start on the way to its last line.
        QByteArray text;
        qint64 at = -1;
        for (int k = lines > 100 ? lines / 2 - 2 : lines / 2; k < lines && at < 0; ++k) {
            text = withBadLine(k);
            qint64 start = 0;
            for (int i = 0; i < k; ++i)
                start = text.indexOf('\n', start) + 1;
            if (lines <= 100 || lineStartFrom(text, text.size() / 2) == start)
                at = start;
        }
        QVERIFY(at > 0);
        BreachList list(write(text));
        QVERIFY(list.isOpen());
        const BreachList::Lookup found = list.find(entries.back().hash);
        QVERIFY(!found.ok);
        QCOMPARE(namedOffset(list.error()), at);
    }

    // A list in the wrong order is found out on the way, whatever is looked for, and the place named is a line's.
    void disorderMet_data() {
        QTest::addColumn<int>("lines");
        QTest::newRow("halved") << 5000;
        QTest::newRow("one piece") << 40;
    }
    void disorderMet() {
        QFETCH(int, lines);
        std::vector<Entry> entries = sortedEntries(lines);
        std::reverse(entries.begin(), entries.end());
        const QByteArray text = listText(entries);
        BreachList list(write(text));
        for (const Entry& e : {entries.front(), entries[entries.size() / 3], entries.back()}) {
            const BreachList::Lookup found = list.find(e.hash);
            QVERIFY(!found.ok);
            const qint64 named = namedOffset(list.error());
            QVERIFY2(named >= 0 && named < text.size(), qPrintable(list.error()));
            QVERIFY(named == 0 || text[named - 1] == '\n');
        }
    }

    // What is not a regular file is refused at once (a FIFO without waiting for a writer); an empty list holds
    // nothing.
    void onlyRegularFiles() {
        BreachList folder(m_dir.path());
        QVERIFY(!folder.isOpen());
        QVERIFY(folder.error().contains(m_dir.path()));
        const QString fifo = m_dir.filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        BreachList pipe(fifo);
        QVERIFY(!pipe.isOpen());
        QVERIFY(!pipe.error().isEmpty());
        BreachList missing(m_dir.filePath(QStringLiteral("missing")));
        QVERIFY(!missing.isOpen());
        QVERIFY(!missing.find(sha1("x")).ok);
        BreachList empty(write({}));
        QVERIFY(empty.isOpen());
        const BreachList::Lookup found = empty.find(sha1("x"));
        QVERIFY(found.ok);
        QCOMPARE(found.count, 0);
    }

    // However large the list, a lookup takes few reads of it: a binary search, never a scan.
    void fewReadsPerLookup() {
        const std::vector<Entry> entries = sortedEntries(100000);
        BreachList list(write(listText(entries, "\r\n")));
        int most = 0;
        for (std::size_t i = 0; i < entries.size(); i += 997) {
            const BreachList::Lookup found = list.find(entries[i].hash);
            QVERIFY(found.ok);
            QCOMPARE(found.count, entries[i].count);
            QByteArray absent = entries[i].hash;
            absent[19] = char(absent[19] ^ 1);
            const BreachList::Lookup missing = list.find(absent);
            QVERIFY(missing.ok);
            most = std::max({most, found.reads, missing.reads});
        }
        QVERIFY2(most <= 30, qPrintable(QString::number(most)));
        QVERIFY(most > 1);
    }
};

QTEST_GUILESS_MAIN(TestBreachList)
#include "tst_breach_list.moc"
