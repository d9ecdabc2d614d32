// Reads the whole memory of a running program from outside, after it has locked, and looks for the master password
// and every text of every record: its fields, its extras, its one-time code's key and the QR code drawn of it. The
// program (memory_child) runs the real frame over a protected book of long random texts for many rounds of unlock,
// records shown in every window, lock.
#include "platform/qr_code.h"
#include "store/book_key.h"
#include "store/book_protection.h"
#include "store/one_time_code.h"
#include "store/record.h"
#include "store/record_file.h"
#include "store_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <cstring>
#include <unordered_map>

namespace {

constexpr int kRecords = 6;
constexpr int kRounds = 20;
// A copy is found by its first or its last 64 characters (or the whole text when shorter), so that a copy cut short
// at either end is found too.
constexpr qsizetype kProbe = 64;
// A scan keeps at most this many copies: more tells as much, and a needle found everywhere would fill the memory.
constexpr qsizetype kMostHits = 10000;

// Random lowercase letters, some outside Latin-1 and some outside the code page of plain books, so that UTF-8,
// Latin-1 and UTF-16 differ and a lowercase copy (the find index) equals the original.
QString randomText(qsizetype length) {
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzéøüßжщяλωπ");
    QString text;
    text.reserve(length);
    for (qsizetype i = 0; i < length; ++i)
        text.append(letters.at(QRandomGenerator::global()->bounded(static_cast<int>(letters.size()))));
    return text;
}

// A one-time code's key in Base32, as a bare secret is given.
QString randomBase32(qsizetype length) {
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567");
    QString text;
    for (qsizetype i = 0; i < length; ++i)
        text.append(letters.at(QRandomGenerator::global()->bounded(static_cast<int>(letters.size()))));
    return text;
}

// The 64 bytes of a row of a QR code's grey pixels where dark and light change most often: a run all light or all
// dark would be found in any picture.
QByteArray busiestRun(const QByteArray& row) {
    qsizetype best = 0;
    int bestChanges = -1;
    for (qsizetype from = 0; from + kProbe <= row.size(); ++from) {
        int changes = 0;
        for (qsizetype i = from + 1; i < from + kProbe; ++i)
            changes += row[i] != row[i - 1];
        if (changes > bestChanges) {
            bestChanges = changes;
            best = from;
        }
    }
    return row.mid(best, kProbe);
}

struct Secret {
    QString name;
    QString text;
};

struct Needle {
    int secret;
    QString how; // encoding and end
    QByteArray bytes;
};

struct Hit {
    QString secret;
    QString how;
    QString mapping;
};

struct Mapping {
    quint64 start = 0;
    quint64 end = 0;
    QString name;
};

QList<Mapping> readableMappings(qint64 pid) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    QList<Mapping> found;
    if (!maps.open(QIODevice::ReadOnly))
        return found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 5 || !parts[1].startsWith('r'))
            continue;
        const QList<QByteArray> range = parts[0].split('-');
        Mapping mapping{range[0].toULongLong(nullptr, 16), range[1].toULongLong(nullptr, 16),
                        parts.size() > 5 ? QString::fromUtf8(parts[5]) : QStringLiteral("[anonymous]")};
        if (mapping.name == QLatin1String("[vvar]") || mapping.name == QLatin1String("[vsyscall]"))
            continue;
        found.append(mapping);
    }
    return found;
}

// Every needle in every readable mapping of the process: a filter on the first two bytes, then a table of the first
// eight, then a full comparison.
QList<Hit> scan(qint64 pid, const QList<Secret>& secrets, const QList<Needle>& needles, qint64* bytesRead) {
    std::bitset<65536> firstTwo;
    std::unordered_multimap<quint64, int> byFirstEight;
    for (int i = 0; i < needles.size(); ++i) {
        quint64 key = 0;
        std::memcpy(&key, needles[i].bytes.constData(), sizeof key);
        firstTwo.set(key & 0xffff);
        byFirstEight.emplace(key, i);
    }
    QList<Hit> hits;
    const int fd = ::open(QStringLiteral("/proc/%1/mem").arg(pid).toLocal8Bit().constData(), O_RDONLY);
    if (fd < 0)
        return hits;
    qsizetype longest = 0;
    for (const Needle& needle : needles)
        longest = std::max(longest, needle.bytes.size());
    // In pieces, each overlapping the next by a needle's length, so that a copy across two pieces is found.
    constexpr quint64 kPiece = quint64(64) << 20;
    QByteArray buffer;
    *bytesRead = 0;
    for (const Mapping& mapping : readableMappings(pid)) {
        for (quint64 from = mapping.start; from < mapping.end; from += kPiece) {
            const quint64 to = std::min(mapping.end, from + kPiece + static_cast<quint64>(longest));
            buffer.resize(static_cast<qsizetype>(to - from));
            const ssize_t got =
                pread(fd, buffer.data(), static_cast<std::size_t>(buffer.size()), static_cast<off_t>(from));
            if (got <= 0)
                break;
            *bytesRead += std::min<ssize_t>(got, static_cast<ssize_t>(kPiece));
            const auto* bytes = reinterpret_cast<const uchar*>(buffer.constData());
            const ssize_t starts = std::min<ssize_t>(got, static_cast<ssize_t>(kPiece));
            for (ssize_t at = 0; at < starts && at + 8 <= got; ++at) {
                if (!firstTwo.test(bytes[at] | (bytes[at + 1] << 8)))
                    continue;
                quint64 key = 0;
                std::memcpy(&key, bytes + at, sizeof key);
                const auto [first, last] = byFirstEight.equal_range(key);
                for (auto it = first; it != last; ++it) {
                    const Needle& needle = needles[it->second];
                    if (at + needle.bytes.size() <= got &&
                        std::memcmp(bytes + at, needle.bytes.constData(),
                                    static_cast<std::size_t>(needle.bytes.size())) == 0)
                        if (hits.size() < kMostHits)
                            hits.append({secrets[needle.secret].name, needle.how,
                                         QStringLiteral("%1 at +0x%2 of %3")
                                             .arg(mapping.name)
                                             .arg(from - mapping.start + static_cast<quint64>(at), 0, 16)
                                             .arg(mapping.end - mapping.start)});
                }
            }
        }
    }
    ::close(fd);
    return hits;
}

QList<Needle> needlesOf(const QList<Secret>& secrets) {
    QList<Needle> needles;
    for (int i = 0; i < secrets.size(); ++i) {
        const QString& text = secrets[i].text;
        if (text.isEmpty()) // found by needles of its own bytes
            continue;
        for (const auto& [end, part] : {std::pair{QStringLiteral("first"), text.left(kProbe)},
                                        std::pair{QStringLiteral("last"), text.right(kProbe)}}) {
            needles.append({i, QStringLiteral("UTF-8, %1 %2").arg(end).arg(part.size()), part.toUtf8()});
            needles.append({i, QStringLiteral("UTF-16, %1 %2").arg(end).arg(part.size()),
                            QByteArray(reinterpret_cast<const char*>(part.utf16()), part.size() * 2)});
        }
    }
    return needles;
}

// A count of the copies by what they copy and where they lie, then the first copies one by one.
QString describe(const QList<Hit>& hits) {
    QMap<QString, int> counts;
    for (const Hit& hit : hits) {
        const QString what =
            hit.secret.startsWith(QLatin1String("record")) ? QStringLiteral("record texts") : hit.secret;
        counts[QStringLiteral("%1, %2, in %3")
                   .arg(what, hit.how.section(QLatin1Char(','), 0, 0), hit.mapping.section(QLatin1Char(' '), 0, 0))] +=
            1;
    }
    QStringList lines;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        lines.append(QStringLiteral("  %1 x %2").arg(it.value(), 4).arg(it.key()));
    for (const Hit& hit : hits.mid(0, 60))
        lines.append(QStringLiteral("  %1 (%2) in %3").arg(hit.secret, hit.how, hit.mapping));
    if (hits.size() > 60)
        lines.append(QStringLiteral("  ... %1 more").arg(hits.size() - 60));
    return lines.join(QLatin1Char('\n'));
}

int countOf(const QList<Hit>& hits, const QString& secretStart) {
    int count = 0;
    for (const Hit& hit : hits)
        count += hit.secret.startsWith(secretStart);
    return count;
}

QByteArray readLineFrom(QProcess& child, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!child.canReadLine() && child.state() == QProcess::Running && timer.elapsed() < timeoutMs)
        child.waitForReadyRead(1000);
    return child.readLine().trimmed();
}

} // namespace

class TestMemoryScan : public QObject {
    Q_OBJECT
private slots:
    void nothingSecretAfterLock_data();
    void nothingSecretAfterLock();
};

void TestMemoryScan::nothingSecretAfterLock_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("wipesOnFree");
    QTest::newRow("the program") << QStringLiteral(MEMORY_CHILD_PATH) << true;
    // Without the wipe on free the toolkit's own unwiped copies remain; the master password must not be among them.
    QTest::newRow("its own wipes alone") << QStringLiteral(MEMORY_CHILD_PLAIN_PATH) << false;
}

void TestMemoryScan::nothingSecretAfterLock() {
    QFETCH(QString, program);
    QFETCH(bool, wipesOnFree);
#if defined(__SANITIZE_ADDRESS__)
    // Its allocator replaces the program's wipe on free, and its quarantine keeps freed blocks as they were (tried:
    // with free_fill_byte=0 and max_free_fill_size as large as it goes, about 1,900 copies remain after Lock).
    QSKIP("AddressSanitizer keeps freed blocks in its own quarantine: the memory scan runs in the plain build");
#endif
    if (geteuid() != 0) {
        if (qEnvironmentVariableIntValue("VARNOLET_REQUIRE_ROOT_TESTS") == 1)
            QFAIL("the memory scan reads another process's memory and needs root (VARNOLET_REQUIRE_ROOT_TESTS=1)");
        QSKIP("the memory scan reads another process's memory: it needs root");
    }

    QList<Secret> secrets{{QStringLiteral("master password"), randomText(40)},
                          {QStringLiteral("text typed into the add window"), randomText(700)},
                          {QStringLiteral("text typed into the find box"), randomText(90)}};
    QList<Record> records;
    QList<Needle> pictures; // what the secrets' own needles cannot find: a code's key and its QR code
    for (int r = 1; r <= kRecords; ++r) {
        Record record;
        for (int f = 0; f < FIELDS_PER_RECORD; ++f) {
            // The website names the code in its QR code, which holds at most some 2,300 bytes.
            record[f] = randomText(200 + QRandomGenerator::global()->bounded(f == 0 ? 80 : 2800));
            secrets.append({QStringLiteral("record %1 field %2").arg(r).arg(f + 1), record[f]});
        }
        // Every extra of a protected book's record, its one-time code's key among them.
        RecordExtras& extras = record.extras;
        extras.oneTimeCode = randomBase32(32);
        extras.notes = randomText(800) + QLatin1Char('\n') + randomText(800);
        extras.webLocations = {QStringLiteral("https://") + randomText(100)};
        extras.ownFields = {OwnField{QStringLiteral("PIN"), randomText(300), true},
                            OwnField{QStringLiteral("Account"), randomText(200), false}};
        extras.tags = {randomText(80)};
        const QString name = QStringLiteral("record %1 ").arg(r);
        secrets.append({name + QStringLiteral("one-time code"), extras.oneTimeCode});
        secrets.append({name + QStringLiteral("notes"), extras.notes});
        secrets.append({name + QStringLiteral("web location"), extras.webLocations[0]});
        secrets.append({name + QStringLiteral("hidden own field"), extras.ownFields[0].value});
        secrets.append({name + QStringLiteral("own field"), extras.ownFields[1].value});
        secrets.append({name + QStringLiteral("tag"), extras.tags[0]});
        const std::optional<OneTimeCode> code = readOneTimeCode(extras.oneTimeCode).code;
        QVERIFY(code);
        secrets.append({name + QStringLiteral("one-time code's key"), QString()});
        pictures.append({int(secrets.size()) - 1, QStringLiteral("bytes"), code->secret});
        // The QR code the edit window shows, as drawn: a row through its middle, from the first module on.
        const QImage qr = makeQrCode(oneTimeCodeAddress(*code, record[RecordField::Website]));
        QVERIFY(!qr.isNull() && qr.format() == QImage::Format_Grayscale8);
        const QByteArray row(reinterpret_cast<const char*>(qr.constScanLine(qr.height() / 2)), qr.width());
        secrets.append({name + QStringLiteral("QR code"), QString()});
        pictures.append({int(secrets.size()) - 1, QStringLiteral("grey pixels"), busiestRun(row)});
        records.append(record);
    }
    // The find text finds a record by its website's start, as a person types it.
    secrets[2].text = records[0][0].left(secrets[2].text.size());

    QTemporaryDir dir;
    {
        auto key = std::make_shared<BookKey>();
        BookProtection protection(dir.path(), key);
        QVERIFY(protection.setMasterPassword(secrets[0].text, TEST_KDF_COST).ok());
        QVERIFY(RecordFile(dir.path(), key).addRecords(records).ok());
    }
    const QList<Needle> needles = needlesOf(secrets) + pictures;

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program,
                {dir.filePath(QStringLiteral("pbook.dat")), QString::number(kRecords), QString::number(kRounds)});
    QVERIFY(child.waitForStarted());
    for (int i = 0; i < 3; ++i)
        child.write(secrets[i].text.toUtf8() + '\n');
    child.waitForBytesWritten();

    // Unlocked, the key is held and the master password is gone.
    QCOMPARE(readLineFrom(child, 240000), QByteArray("unlocked"));
    qint64 bytesRead = 0;
    const QList<Hit> whileUnlocked = scan(child.processId(), secrets, needles, &bytesRead);
    QVERIFY2(countOf(whileUnlocked, QStringLiteral("master password")) == 0, qPrintable(describe(whileUnlocked)));
    child.write("go on\n");

    // While the last round shows its windows the scan must find what they show: the instrument works.
    QCOMPARE(readLineFrom(child, 60000), QByteArray("shown"));
    const QList<Hit> whileShown = scan(child.processId(), secrets, needles, &bytesRead);
    const QString shownRecord = QStringLiteral("record %1 ").arg(1 + (kRounds - 1) % kRecords);
    QVERIFY2(countOf(whileShown, shownRecord) > 0, qPrintable(describe(whileShown)));
    QVERIFY(countOf(whileShown, QStringLiteral("text typed into the add window")) > 0);
    QVERIFY2(countOf(whileShown, QStringLiteral("master password")) == 0, qPrintable(describe(whileShown)));
    // The extras the list windows find in are found too (the view and edit windows, which show the rest, have
    // closed by now: the scan after Lock looks for the rest all the same).
    for (const char* what : {"notes", "own field", "tag"})
        QVERIFY2(countOf(whileShown, shownRecord + QLatin1String(what)) > 0,
                 qPrintable(shownRecord + QLatin1String(what) + QStringLiteral(" not found while shown")));
    qInfo("while shown: %lld hits in %lld MiB", static_cast<long long>(whileShown.size()), bytesRead >> 20);

    child.write("lock\n");
    QCOMPARE(readLineFrom(child, 60000), QByteArray("locked"));
    QElapsedTimer timer;
    timer.start();
    const QList<Hit> afterLock = scan(child.processId(), secrets, needles, &bytesRead);
    qInfo("after lock: %lld hits in %lld MiB, scanned in %lld ms", static_cast<long long>(afterLock.size()),
          bytesRead >> 20, static_cast<long long>(timer.elapsed()));
    child.closeWriteChannel();
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    const QString found = QStringLiteral("%1 copies after Lock:\n%2").arg(afterLock.size()).arg(describe(afterLock));
    if (wipesOnFree)
        QVERIFY2(afterLock.isEmpty(), qPrintable(found));
    else if (!afterLock.isEmpty())
        qInfo("%s", qPrintable(found));
    QVERIFY2(countOf(afterLock, QStringLiteral("master password")) == 0, qPrintable(found));
}

QTEST_GUILESS_MAIN(TestMemoryScan)
#include "tst_memory_scan.moc"
