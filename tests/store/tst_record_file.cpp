// RecordFile against real files in a fresh directory: the format's bytes, reads of damaged files, the sort order,
// the character set, refusals that leave the file as it was, modes and the lock.

#include "store/record_file.h"
#include "store/text_codec.h"
#include "store_fixture.h"

#include <QLockFile>
#include <QStringEncoder>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs RecordFile against books written byte by byte, then compares what comes back: records,
// error kinds, and the file's bytes after each write. Many tests are table-driven: a `_data`
// function builds rows of input bytes and expected results, and the function of the same name
// fetches one row per run. Each run makes its own StoreFixture, so no test depends on what another
// left on disk. Expected files are built with storedBytes or joinLines, and damage is made by
// editing those bytes at a known line or offset. The lock and abort tests fork child processes,
// whose only report to the parent is how they ended.
Q_DECLARE_METATYPE(StoreError::Kind)

namespace {
using Kind = StoreError::Kind;

// The line end follows the last line too, so a caller that wants an unterminated last line chops
// it off afterwards: two bytes for CR LF, one for LF.
QByteArray joinLines(const QByteArrayList& lines, const QByteArray& lineEnd = "\r\n") {
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + lineEnd;
    return bytes;
}

// One character without a Windows-1252 code makes the whole result empty, so a bad expectation
// shows up as a missing line and not as a replacement character. Stored lines start with a marker,
// so for them an empty result can only mean such a failure.
QByteArray encode1252(const QString& text) {
    QStringEncoder encoder("windows-1252");
    QByteArray bytes = encoder(text);
    return encoder.hasError() ? QByteArray() : bytes;
}

// Gives the records as separate lines without line ends, eleven per record, so that a test can
// blank, drop or cut single lines by index before joining them. Line `k` of record `n`, both
// counted from 0, is at index 11 * n + k.
QByteArrayList linesOf(const QList<Record>& records) {
    QByteArrayList lines;
    for (const Record& r : records)
        for (const QString& line : storedLines(r))
            lines.append(encode1252(line));
    return lines;
}

// Returns the first field of each record handed over, also when the walk fails later: the names
// read up to the fault come back as the result and the fault itself goes into `status`. The names
// have no marker, since field() leaves it out.
QStringList visitedNames(const RecordFile& file, StoreStatus& status, QList<int>* numbers = nullptr) {
    QStringList names;
    status = file.readRecords([&](int number, const RecordLines& lines) {
        if (numbers)
            numbers->append(number);
        names.append(lines.field(0));
    });
    return names;
}

// The two writes that damaged-file and file-mode rows are repeated for. It travels through the
// data tables as an int and is cast back in the test, so it needs no metatype declaration.
enum class WriteOp { Append, Sort };

// What a readRecords visitor does with the file it is walking.
enum class Nested { ReadRecord, CountLines, ReadRecords, Add };
} // namespace

// QtTest stores column values by metatype. The macro specialises a Qt template, so it has to stand
// at global scope, after the enum and outside the unnamed namespace.
Q_DECLARE_METATYPE(Nested)

class TestRecordFile : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls the private slots in the order of declaration. A slot named like a test with
    // `_data` added is not run as a test: it fills the table for that test, so the two names must
    // be kept in step when one is renamed.
    void appFilePathJoinsNames_data();
    void appFilePathJoinsNames();
    void countLines_data();
    void countLines();
    void readRecords_data();
    void readRecords();
    void readRecordsHandsOverLinesAsStored();
    void fieldPrefix_data();
    void fieldPrefix();
    void cutLongLinesKeepEveryRecord_data();
    void cutLongLinesKeepEveryRecord();
    void visitorMayCallBackIntoTheFile_data();
    void visitorMayCallBackIntoTheFile();
    void readsAcrossChunkBoundaries_data();
    void readsAcrossChunkBoundaries();
    void readRecord_data();
    void readRecord();
    void readRecordHandsBackFieldsBeforeFailure_data();
    void readRecordHandsBackFieldsBeforeFailure();
    void valueOfFailedResultEndsTheProgram();
    void addIsAppendThenSort_data();
    void addIsAppendThenSort();
    void missingFileFailsEveryRead();
    void appendCreatesMissingFile();
    void appendAddsAtEndWithoutSorting_data();
    void appendAddsAtEndWithoutSorting();
    void sortOrder_data();
    void sortOrder();
    void sortWritesCrLfAndKeepsOtherLines();
    void sortHundredThousandRecords();
    void fieldsRoundTrip();
    void everyByteComesBackAsStored();
    void notStorableFieldIsRefused_data();
    void notStorableFieldIsRefused();
    void plainBookIsNeverWrittenToLookProtected();
    void damagedFileIsNeverWritten_data();
    void damagedFileIsNeverWritten();
    void lineEndsAreCheckedAtEveryOffset();
    void replacedFileKeepsItsMode_data();
    void replacedFileKeepsItsMode();
    void heldLockRefusesWrites();
    void staleLockIsTakenOver();
    void concurrentAppendsAreNotLost();
};

// The name may come with or without its leading slash: "/pbook.dat" and "agree.dat" both end up
// directly under the directory with exactly one slash between.
void TestRecordFile::appFilePathJoinsNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("data file") << "/pbook.dat"
                               << "/opt/v/pbook.dat";
    QTest::newRow("copy") << "/address.txt"
                          << "/opt/v/address.txt";
    QTest::newRow("plain name") << "agree.dat"
                                << "/opt/v/agree.dat";
}

void TestRecordFile::appFilePathJoinsNames() {
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(appFilePath(QStringLiteral("/opt/v"), name), expected);
    QCOMPARE(RecordFile(QStringLiteral("/opt/v"), nullptr).dataFilePath(), QStringLiteral("/opt/v/pbook.dat"));
}

// Counting looks only at line ends and not at the record format. Two bare line ends are two lines
// here, although a record read reports the same bytes as an empty line, and a last line without a
// line end counts as well.
void TestRecordFile::countLines_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("lines");
    QTest::newRow("zero-length") << QByteArray() << qint64(0);
    QTest::newRow("one CR LF line") << QByteArray("x\r\n") << qint64(1);
    QTest::newRow("last line without line end") << QByteArray("xa\r\nxb") << qint64(2);
    QTest::newRow("LF alone") << QByteArray("xa\nxb\n") << qint64(2);
    QTest::newRow("empty lines count") << QByteArray("\r\n\r\n") << qint64(2);
    // Ties the format to the count: one record is eleven lines, the number that the later line
    // totals are multiplied by.
    QTest::newRow("one record") << storedBytes({makeRecord("Bank")}) << qint64(11);
}

void TestRecordFile::countLines() {
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, lines);
    StoreFixture fx;
    fx.writeBytes(bytes);
    const StoreResult<qint64> counted = RecordFile(fx.dir(), nullptr).countLines();
    QVERIFY2(counted.ok(), qPrintable(counted.error().message));
    QCOMPARE(counted.value(), lines);
}

void TestRecordFile::readRecords_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<Kind>("kind");
    const QByteArray ab = storedBytes({makeRecord("A"), makeRecord("B")});
    QByteArrayList emptyInB = linesOf({makeRecord("A"), makeRecord("B")});
    // Index 14 is the fourth line of record 2 (11 lines of A, then index 3 within B). The line is
    // empty down to its marker, which is what makes it a fault: a stored empty field still has its
    // marker.
    emptyInB[14] = QByteArray();
    QTest::newRow("zero-length") << QByteArray() << QStringList() << Kind::None;
    QTest::newRow("two records") << ab << QStringList{"A", "B"} << Kind::None;
    QTest::newRow("LF alone") << joinLines(linesOf({makeRecord("A"), makeRecord("B")}), "\n") << QStringList{"A", "B"}
                              << Kind::None;
    QTest::newRow("no line end after the last line") << ab.chopped(2) << QStringList{"A", "B"} << Kind::None;
    // Four of the eleven lines of C follow two complete records. A and B are still handed over;
    // the incomplete third is not, and the walk ends with ReadPastEnd.
    QTest::newRow("cut short inside record 3")
        << ab + joinLines(linesOf({makeRecord("C")}).mid(0, 4)) << QStringList{"A", "B"} << Kind::ReadPastEnd;
    QTest::newRow("empty line in record 2") << joinLines(emptyInB) << QStringList{"A"} << Kind::EmptyLine;
    // The extra line end starts a record whose first line is empty, so the result is EmptyLine and
    // not ReadPastEnd, even though no further record could be complete.
    QTest::newRow("blank line after the last record") << ab + "\r\n" << QStringList{"A", "B"} << Kind::EmptyLine;
    // Replaces the very first byte of the book. Reading drops the marker whatever it is, so the
    // name stays "A".
    QTest::newRow("foreign marker is dropped like x") << "y" + ab.mid(1) << QStringList{"A", "B"} << Kind::None;
}

void TestRecordFile::readRecords() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, names);
    QFETCH(Kind, kind);
    StoreFixture fx;
    fx.writeBytes(bytes);
    StoreStatus status;
    QList<int> numbers;
    QCOMPARE(visitedNames(RecordFile(fx.dir(), nullptr), status, &numbers), names);
    QCOMPARE(status.error().kind, kind);
    if (kind != Kind::None)
        QVERIFY2(status.error().message.contains(fx.dataFile()), qPrintable(status.error().message));
    // Record numbers start at 1 and rise by one without a gap, also in rows where the walk ends
    // with an error.
    for (int i = 0; i < numbers.size(); ++i)
        QCOMPARE(numbers.at(i), i + 1);
}

// Files of several hundred kilobytes are read in pieces: records, lines and line ends that straddle the pieces,
// and a field longer than a piece, must read exactly as in a small file.
void TestRecordFile::readsAcrossChunkBoundaries_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("longField"); // record index with a field of 600,000 characters, or -1
    QTest::addColumn<bool>("bareLineFeeds");
    QTest::newRow("many records") << 3000 << -1 << false;
    QTest::newRow("many records, LF only") << 3000 << -1 << true;
    QTest::newRow("a field longer than a piece") << 1500 << 700 << false;
}

void TestRecordFile::readsAcrossChunkBoundaries() {
    QFETCH(int, records);
    QFETCH(int, longField);
    QFETCH(bool, bareLineFeeds);
    QList<Record> list;
    for (int i = 0; i < records; ++i) {
        Record r = makeRecord(QStringLiteral("site%1").arg(i, 5, 10, QLatin1Char('0')));
        // Item 1 grows from 0 to 96 characters and then starts again, so neighbouring records
        // differ in length and the end of a piece falls at a different place within a record each
        // time.
        r[RecordField::Item1] = QString(i % 97, QLatin1Char('i')); // uneven lengths move every boundary
        if (i == longField)
            r[RecordField::Answer2] = QString(600000, QLatin1Char('L'));
        list.append(r);
    }
    QByteArray bytes = storedBytes(list);
    if (bareLineFeeds)
        bytes.replace("\r\n", "\n");
    StoreFixture fx;
    fx.writeBytes(bytes);
    RecordFile file(fx.dir(), nullptr);

    QList<Record> visited;
    const StoreStatus status = file.readRecords([&](int number, const RecordLines& lines) {
        // A failed QCOMPARE returns from the visitor only, not from the test: the record is then
        // not appended, and the comparison of sizes after the walk fails too.
        QCOMPARE(number, visited.size() + 1);
        visited.append(recordFromLines(decodedLines(lines)));
    });
    QVERIFY(status.ok());
    QCOMPARE(visited.size(), list.size());
    QVERIFY(visited == list);
    // With `longField` at -1 the fourth entry is 0, no valid record number, and the loop skips it.
    // With 700 it is 701, the record holding the 600,000 characters; the others sit at the start,
    // in the middle and at the end.
    for (int n : {1, records / 3, records / 2, longField + 1, records}) {
        if (n < 1)
            continue;
        const StoreResult<Record> read = file.readRecord(n);
        QVERIFY2(read.ok(), qPrintable(read.error().message));
        QCOMPARE(read.value(), list.at(n - 1));
    }
    QCOMPARE(file.countLines().value(), qint64(records) * FIELDS_PER_RECORD);

    // An empty line deep in the file: the records before it are handed over, then the read fails.
    const qsizetype cut = bytes.indexOf('\n', bytes.size() / 2) + 1;
    bytes.insert(cut, bareLineFeeds ? "\n" : "\r\n");
    fx.writeBytes(bytes);
    // The division drops the lines of a record already begun when the empty line comes. With 25
    // line ends before the cut, 25 / 11 gives 2 records handed over, and the three lines of the
    // third are not delivered.
    const int completeBefore = int(bytes.left(cut).count('\n') / FIELDS_PER_RECORD);
    int handedOver = 0;
    const StoreStatus damaged = file.readRecords([&](int, const RecordLines&) { ++handedOver; });
    QCOMPARE(damaged.error().kind, StoreError::Kind::EmptyLine);
    QCOMPARE(handedOver, completeBefore);
    // Reading the last record alone has to pass over the empty line as well, so it reports the
    // fault instead of counting that line and returning fields shifted by one.
    QCOMPARE(file.readRecord(records).error().kind, StoreError::Kind::EmptyLine);
}

void TestRecordFile::fieldPrefix_data() {
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QByteArray>("line"); // as stored, the marker first
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("cut");
    // The test asks for at most five UTF-16 units. `cut` tells whether the line holds more than
    // was decoded, so a field of exactly five characters is not cut and one of ten is.
    const QByteArray a5 = "aaaaa";
    QTest::newRow("shorter") << false << "x" + a5.left(4) << QString("aaaa") << false;
    QTest::newRow("as long") << false << "x" + a5 << QString("aaaaa") << false;
    QTest::newRow("longer") << false << "x" + a5 + a5 << QString("aaaaa") << true;
    QTest::newRow("Windows-1252") << false << QByteArray("x\x80\xe9\x9f\xff\xfczz")
                                  << QString("\u20ac\u00e9\u0178\u00ff\u00fc") << true;
    // The last character takes two UTF-16 units: four letters and a pair would make six, over the
    // limit of five. Half a pair would be invalid text, so the prefix stops at four. In the next
    // row three letters and the pair make exactly five.
    QTest::newRow("UTF-8, a pair cut in two") << true << QByteArray("xaaaa\xf0\x9f\x98\x80") << QString("aaaa") << true;
    QTest::newRow("UTF-8, a pair just fits")
        << true << QByteArray("xaaa\xf0\x9f\x98\x80") << QString("aaa\U0001F600") << false;
    // The line has 300,001 bytes, and the five characters asked for take 15 of them after the
    // marker.
    QTest::newRow("UTF-8, a line far past what is decoded")
        << true << "x" + QByteArray("\xe2\x82\xac").repeated(100000) << QString(5, QChar(0x20ac)) << true;
    // The marker is one character and not one byte: both bytes of the accented letter must go, or
    // the text would begin with a stray continuation byte.
    QTest::newRow("UTF-8, a marker of two bytes")
        << true << QByteArray("\xc3\xa9") + a5 + a5 << QString("aaaaa") << true;
}

// A field's first characters, decoded from no more of its line than they need.
void TestRecordFile::fieldPrefix() {
    QFETCH(bool, utf8);
    QFETCH(QByteArray, line);
    QFETCH(QString, prefix);
    QFETCH(bool, cut);
    // The text already there must survive, since the function appends to its argument and does not
    // replace it.
    QString text = QStringLiteral("before ");
    QCOMPARE(appendDecodedFieldPrefix(line, utf8 ? BookEncoding::Utf8 : BookEncoding::Windows1252, text, 5), cut);
    QCOMPARE(text, "before " + prefix);
}

void TestRecordFile::cutLongLinesKeepEveryRecord_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("cuts"); // a line handed over is cut
    // Eleven short lines, then record `n`'s line `k` made `length` bytes long.
    const auto book = [](int records, int n, int k, qsizetype length, const QByteArray& end) {
        QByteArray bytes;
        for (int r = 0; r < records; ++r)
            for (int line = 0; line < FIELDS_PER_RECORD; ++line)
                bytes += (r == n && line == k ? 'x' + QByteArray(length - 1, char('a' + line))
                                              : "xs" + QByteArray::number(r)) +
                         end;
        return bytes;
    };
    // A piece is read 262,144 bytes at a time: a line ending on either side of a read's end, around the first two.
    for (const qsizetype length : {262142, 262143, 262144, 262145, 523287, 523288, 523289, 700000})
        QTest::addRow("website of %lld bytes", static_cast<long long>(length))
            << book(3, 0, 0, length, "\r\n") << (length > 262142); // the first read holds the shortest whole
    QTest::newRow("LF only") << book(3, 1, 4, 300000, "\n") << true;
    QTest::newRow("a long line among many records") << book(2000, 1000, 7, 900000, "\r\n") << true;
    // The CR is the last byte of the first read; after it comes the LF, or more of the line.
    QByteArray crAtReadEnd = book(2, 0, 0, 262143, "\r\n");
    QTest::newRow("CR, LF across two reads") << crAtReadEnd << true;
    // The letters go between the CR and the LF, so that CR is now part of the line and the LF
    // alone ends it. insert() changes `crAtReadEnd` itself, so this row has to come after the one
    // above, which has already taken its copy.
    QTest::newRow("a CR inside the line at a read's end") << crAtReadEnd.insert(262144, "bbbb") << true;
    // One line of 300,000 CRs and two records of eleven lines make 23 lines: two records by count
    // and one line left over. The records are shifted by one line, but both reads must group and
    // fail alike, which is what is compared.
    QTest::newRow("lines of CRs") << QByteArray(300000, '\r') + "\n" + book(1, 0, 0, 1, "\r\n").repeated(2) << true;
    QTest::newRow("the last line long, no line end") << book(2, 1, 10, 400000, "\r\n").chopped(2) << true;
    QTest::newRow("the last line long, ended by a CR") << book(2, 1, 10, 400000, "\r\n").chopped(1) << true;
    // The short lines of record 3 take five bytes each with their line end, so chopping 30 bytes
    // removes six of them and leaves five of its eleven lines.
    QTest::newRow("cut inside a record") << book(3, 1, 3, 400000, "\r\n").chopped(30) << true;
    // The replacement hits all eleven lines of record 3, since each of them is "xs2". The first
    // empty line then comes after the record with the long line is complete, and that record must
    // still be handed over.
    QTest::newRow("an empty line after a long one") << book(3, 1, 5, 400000, "\r\n").replace("xs2\r\n", "\r\n") << true;
}

// A read that may cut long lines hands over the same records, numbers and error as a whole read, each line whole
// or cut to exactly its first `bound` bytes (less a CR that ends them).
void TestRecordFile::cutLongLinesKeepEveryRecord() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, cuts);
    constexpr qsizetype bound = 1000;
    StoreFixture fx;
    fx.writeBytes(bytes);
    const RecordFile file(fx.dir(), nullptr);
    // Runs one walk and collects each record's lines, markers included. A `longestLine` of 0 means
    // that no line is cut, which gives the reference that the bounded walk is measured against.
    const auto read = [&](qsizetype longestLine, QList<QStringList>& records) {
        return file.readRecords(
            [&](int number, const RecordLines& lines) {
                QCOMPARE(number, records.size() + 1);
                records.append(decodedLines(lines));
            },
            longestLine);
    };
    QList<QStringList> whole;
    QList<QStringList> cut;
    const StoreStatus wholeStatus = read(0, whole);
    const StoreStatus cutStatus = read(bound, cut);
    // Only the kinds are compared: whatever a whole read makes of the bytes, success or fault, the
    // cutting read must make the same of them.
    QCOMPARE(cutStatus.error().kind, wholeStatus.error().kind);
    QCOMPARE(cut.size(), whole.size());
    int cutLines = 0;
    for (qsizetype r = 0; r < whole.size(); ++r) {
        for (int k = 0; k < FIELDS_PER_RECORD; ++k) {
            const QString& line = whole[r][k];
            const QString& handed = cut[r][k];
            if (handed == line)
                continue;
            ++cutLines;
            // The lines here are single-byte text, so characters count bytes. The cut line has
            // 1,000 of them with the marker, or 999 when the last of the thousand was a CR, and it
            // must be the beginning of the whole line, not some other part.
            QVERIFY2(handed.size() >= bound - 1 && handed.size() <= bound && line.startsWith(handed),
                     qPrintable(QStringLiteral("record %1 line %2: %3 of %4 characters")
                                    .arg(r + 1)
                                    .arg(k)
                                    .arg(handed.size())
                                    .arg(line.size())));
        }
    }
    // Without this check a read that never cut anything would pass all rows. It also holds the
    // other way: a row marked false must hand over every line whole.
    QCOMPARE(cutLines > 0, cuts);
}

void TestRecordFile::readRecordsHandsOverLinesAsStored() {
    StoreFixture fx;
    Record r = makeRecord("Bank");
    // An empty field is the interesting case: its stored line is the marker alone and must reach
    // the visitor as "x", at index 3, and not as an empty string.
    r[RecordField::Password] = QString();
    fx.writeRecords({r});
    QList<QStringList> groups;
    const StoreStatus status = RecordFile(fx.dir(), nullptr).readRecords([&](int, const RecordLines& lines) {
        groups.append(decodedLines(lines));
    });
    QVERIFY(status.ok());
    QCOMPARE(groups, QList<QStringList>{storedLines(r)});
    QCOMPARE(groups.at(0).at(3), QStringLiteral("x"));
}

void TestRecordFile::visitorMayCallBackIntoTheFile_data() {
    QTest::addColumn<Nested>("nested");
    QTest::newRow("read a record") << Nested::ReadRecord;
    QTest::newRow("count the lines") << Nested::CountLines;
    QTest::newRow("walk the records") << Nested::ReadRecords;
    QTest::newRow("add a record") << Nested::Add;
}

// A visitor that calls back into the file it walks, in a book of several pieces: the walk goes on over the book as
// it was when the walk began, and each call inside it gives what it gives outside.
void TestRecordFile::visitorMayCallBackIntoTheFile() {
    QFETCH(Nested, nested);
    constexpr int kRecords = 3000;
    QList<Record> list;
    // Zero padding makes the order of the names the order of the numbers, so the book is already
    // sorted and an add inside the walk does not move the existing records among themselves.
    for (int i = 0; i < kRecords; ++i)
        list.append(makeRecord(QStringLiteral("site%1").arg(i, 5, 10, QLatin1Char('0'))));
    StoreFixture fx;
    fx.writeRecords(list);
    RecordFile file(fx.dir(), nullptr);

    QList<Record> visited;
    QList<Record> added;
    const StoreStatus status = file.readRecords([&](int, const RecordLines& lines) {
        visited.append(recordFromLines(decodedLines(lines)));
        // Calls back at records 1, 701, 1401, 2101 and 2801: at the very start, and then spread
        // over the walk so that several pieces have been read in between. The visited record is
        // stored first, so an early return loses nothing.
        if (visited.size() % 700 != 1)
            return;
        switch (nested) {
        case Nested::ReadRecord: {
            const StoreResult<Record> last = file.readRecord(kRecords);
            QVERIFY2(last.ok(), qPrintable(last.error().message));
            QCOMPARE(last.value(), list.last());
            break;
        }
        case Nested::CountLines:
            QCOMPARE(file.countLines().value(), qint64(kRecords) * FIELDS_PER_RECORD);
            break;
        case Nested::ReadRecords: {
            int count = 0;
            QVERIFY(file.readRecords([&](int, const RecordLines&) { ++count; }).ok());
            QCOMPARE(count, kRecords);
            break;
        }
        case Nested::Add:
            // The names run from "added0" to "added4", all sorting before "site00000" and in order
            // among themselves. That is why the final book must be `added` followed by `list`.
            added.append(makeRecord(QStringLiteral("added%1").arg(added.size())));
            QVERIFY(file.addRecord(added.last()).ok());
            break;
        }
    });
    QVERIFY2(status.ok(), qPrintable(status.error().message));
    QCOMPARE(visited.size(), list.size());
    // In the Add row the file grows during the walk, yet the visitor must see none of the new
    // records and none of the old ones twice.
    QVERIFY(visited == list);
    // Only the Add row fills `added`. In the other rows it is empty, and the last two checks then
    // say that the book is unchanged.
    QCOMPARE(file.countLines().value(), qint64(kRecords + added.size()) * FIELDS_PER_RECORD);
    QCOMPARE(fx.readBytes(), storedBytes(added + list));
}

void TestRecordFile::readRecord_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("website");
    QTest::addColumn<Kind>("kind");
    const QByteArray abc = storedBytes({makeRecord("A"), makeRecord("B"), makeRecord("C")});
    QByteArrayList emptyInA = linesOf({makeRecord("A"), makeRecord("B")});
    // The sixth line of record 1 is empty and record 2 is intact. Asking for record 2 must still
    // fail, because records are found by counting lines from the start of the file.
    emptyInA[5] = QByteArray();
    QTest::newRow("first") << abc << 1 << "A" << Kind::None;
    QTest::newRow("last") << abc << 3 << "C" << Kind::None;
    QTest::newRow("past the end") << abc << 4 << "" << Kind::ReadPastEnd;
    // The largest int: multiplied by eleven lines per record it no longer fits in an int, so
    // finding the record's first line must not wrap round to a place inside the file.
    QTest::newRow("far past the end") << abc << 2147483647 << "" << Kind::ReadPastEnd;
    QTest::newRow("2 of one record") << storedBytes({makeRecord("A")}) << 2 << "" << Kind::ReadPastEnd;
    QTest::newRow("1 of an empty file") << QByteArray() << 1 << "" << Kind::ReadPastEnd;
    QTest::newRow("below 1") << abc << 0 << "" << Kind::BadRecordNumber;
    QTest::newRow("negative") << abc << -2 << "" << Kind::BadRecordNumber;
    QTest::newRow("LF alone") << joinLines(linesOf({makeRecord("A"), makeRecord("B")}), "\n") << 2 << "B" << Kind::None;
    QTest::newRow("last line without line end") << abc.chopped(2) << 3 << "C" << Kind::None;
    // Chopping 20 bytes damages record 3 only. A single read does not look beyond the record it
    // wants, so record 2 is still returned, while the next row asks for the damaged one and fails.
    QTest::newRow("complete record before a cut") << abc.chopped(20) << 2 << "B" << Kind::None;
    QTest::newRow("record cut short") << abc.chopped(20) << 3 << "" << Kind::ReadPastEnd;
    QTest::newRow("empty line before the record") << joinLines(emptyInA) << 2 << "" << Kind::EmptyLine;
}

void TestRecordFile::readRecord() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, n);
    QFETCH(QString, website);
    QFETCH(Kind, kind);
    StoreFixture fx;
    fx.writeBytes(bytes);
    const StoreResult<Record> read = RecordFile(fx.dir(), nullptr).readRecord(n);
    QCOMPARE(read.error().kind, kind);
    if (kind == Kind::None) {
        QCOMPARE(read.value(), makeRecord(website));
    } else {
        // Every failure names the file. The record number is required too except for an empty
        // line, which may lie in a record before the one asked for.
        QVERIFY2(read.error().message.contains(fx.dataFile()), qPrintable(read.error().message));
        QVERIFY2(read.error().message.contains(QString::number(n)) || kind == Kind::EmptyLine,
                 qPrintable(read.error().message));
    }
}

// A failed read hands back the fields of the record read before the failure, the others empty.
void TestRecordFile::readRecordHandsBackFieldsBeforeFailure_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("fieldsRead");
    QTest::addColumn<Kind>("kind");
    const QByteArrayList abc = linesOf({makeRecord("A"), makeRecord("B"), makeRecord("C")});
    // 26 lines are two records and the first four lines of C, so four fields come back and seven
    // stay empty.
    QTest::newRow("the record stops after four lines") << joinLines(abc.mid(0, 26)) << 3 << 4 << Kind::ReadPastEnd;
    QTest::newRow("the last line has no line end")
        << joinLines(abc.mid(0, 26)).chopped(2) << 3 << 4 << Kind::ReadPastEnd;
    QTest::newRow("nothing of the record") << joinLines(abc.mid(0, 22)) << 3 << 0 << Kind::ReadPastEnd;
    QTest::newRow("the file ends two records before") << joinLines(abc.mid(0, 15)) << 3 << 0 << Kind::ReadPastEnd;
    QByteArrayList emptyLine = abc;
    // The seventh line of record 3: 22 lines lie before that record and six of its own before the
    // empty one, which gives the six fields read. Asking for record 4 fails on the same line, but
    // nothing of record 4 was reached, so no field comes back.
    emptyLine[22 + 6] = QByteArray();
    QTest::newRow("an empty seventh line") << joinLines(emptyLine) << 3 << 6 << Kind::EmptyLine;
    QTest::newRow("an empty line in a record before") << joinLines(emptyLine) << 4 << 0 << Kind::EmptyLine;
}

void TestRecordFile::readRecordHandsBackFieldsBeforeFailure() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, n);
    QFETCH(int, fieldsRead);
    QFETCH(Kind, kind);
    StoreFixture fx;
    fx.writeBytes(bytes);
    const StoreResult<Record> read = RecordFile(fx.dir(), nullptr).readRecord(n);
    QCOMPARE(read.error().kind, kind);
    Record expected = makeRecord("C");
    // Builds the expected partial record from the complete C by emptying the fields from the first
    // unread one on. With 4 read, indexes 0 to 3 keep their values and 4 to 10 are cleared.
    for (int k = fieldsRead; k < FIELDS_PER_RECORD; ++k)
        expected[k].clear();
    if (fieldsRead == 0)
        expected = Record();
    QCOMPARE(read.partial(), expected);
}

// Taking the value of a failed result for the real one is a fault that stops the program, also in a release build;
// partial() is the way to what it carries.
void TestRecordFile::valueOfFailedResultEndsTheProgram() {
    StoreFixture fx;
    fx.writeBytes(storedBytes({makeRecord("A")}));
    const StoreResult<Record> read = RecordFile(fx.dir(), nullptr).readRecord(2);
    QVERIFY(!read.ok());
    QCOMPARE(read.partial(), Record());
    QCOMPARE(RecordFile(fx.dir(), nullptr).readRecord(1).value(), makeRecord("A"));

    // fork() copies the stdio buffers. Output still waiting in them could be written twice, once
    // by each process, so they are emptied first.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // The child is meant to abort. A core limit of zero keeps that expected crash from leaving
        // a core file.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::close(STDERR_FILENO); // the message it writes is not this test's output
        // value() must not return here. If it does, the exit status tells what it gave: 2 for an
        // empty record, 3 for anything else, and the parent prints that number.
        const Record taken = read.value();
        ::_exit(taken == Record() ? 2 : 3); // not reached when value() stops the program
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // A normal exit has no signal number, so this has to be checked before WTERMSIG is used.
    QVERIFY2(WIFSIGNALED(status), qPrintable(QStringLiteral("exit status %1").arg(WEXITSTATUS(status))));
    QCOMPARE(WTERMSIG(status), SIGABRT);
}

// An add is one write whose result is, byte for byte, what an append followed by a sort gives.
void TestRecordFile::addIsAppendThenSort_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("name");
    // "b" stands last because capitals sort before small letters. The two equal names let a row
    // show that a new "Mail" goes behind both of them.
    const QByteArray sorted = storedBytes({makeRecord("A"), makeRecord("Mail"), makeRecord("Mail"), makeRecord("b")});
    // The text "<missing>" is no book content: the test recognises it and writes no file at all,
    // which is a different case from a file of zero bytes.
    QTest::newRow("missing file") << QByteArray("<missing>") << "Bank";
    QTest::newRow("empty file") << QByteArray() << "Bank";
    QTest::newRow("between others") << sorted << "C";
    QTest::newRow("first") << sorted << "";
    QTest::newRow("after equal names") << sorted << "Mail";
    // An add is not just an insertion into a sorted book. The old records are out of order here,
    // and the result has to be A, B, M, Mail, z.
    QTest::newRow("a book in no order") << storedBytes(
                                               {makeRecord("z"), makeRecord("A"), makeRecord("Mail"), makeRecord("B")})
                                        << "M";
    QTest::newRow("LF-only lines") << joinLines(linesOf({makeRecord("b"), makeRecord("A")}), "\n") << "Bank";
    QTest::newRow("last line without line end") << sorted.chopped(2) << "Zoo";
}

void TestRecordFile::addIsAppendThenSort() {
    QFETCH(QByteArray, before);
    QFETCH(QString, name);
    StoreFixture added;
    StoreFixture appended;
    if (before != "<missing>") {
        added.writeBytes(before);
        appended.writeBytes(before);
    }
    Record record = makeRecord(name);
    // Marks the new record so that it differs from stored ones of the same name. Without this, a
    // "Mail" placed before its equals would give the same bytes as one placed after them.
    record[RecordField::Item1] = QStringLiteral("the new one");
    const StoreStatus add = RecordFile(added.dir(), nullptr).addRecord(record);
    QVERIFY2(add.ok(), qPrintable(add.error().message));
    RecordFile other(appended.dir(), nullptr);
    QVERIFY(other.appendRecord(record).ok());
    QVERIFY(other.sortRecords().ok());
    QCOMPARE(added.readBytes(), appended.readBytes());
    QVERIFY(added.readBytes().contains("xthe new one\r\n"));
    // Beside the book, the note of the change that wrote it; an append is no command, and has none.
    QCOMPARE(QDir(added.dir()).entryList(QDir::Files), (QStringList{"pbook.dat", "pbook.dat.note"}));
    QCOMPARE(QDir(appended.dir()).entryList(QDir::Files), QStringList{"pbook.dat"});
}

void TestRecordFile::missingFileFailsEveryRead() {
    StoreFixture fx;
    RecordFile file(fx.dir(), nullptr);
    QCOMPARE(file.countLines().error().kind, Kind::MissingFile);
    StoreStatus status;
    QCOMPARE(visitedNames(file, status), QStringList());
    QCOMPARE(status.error().kind, Kind::MissingFile);
    QCOMPARE(file.readRecord(1).error().kind, Kind::MissingFile);
    // Unlike an append, a sort does not create the book: it reports the missing file, and the last
    // check confirms that nothing was made on the way.
    const StoreStatus sorted = file.sortRecords();
    QCOMPARE(sorted.error().kind, Kind::MissingFile);
    QVERIFY(sorted.error().message.contains(fx.dataFile()));
    QVERIFY(!fx.dataFileExists());
}

void TestRecordFile::appendCreatesMissingFile() {
    StoreFixture fx;
    RecordFile file(fx.dir(), nullptr);
    const Record r = makeRecord("Bank");
    QVERIFY(file.appendRecord(r).ok());
    QCOMPARE(fx.readBytes(), storedBytes({r}));
    QCOMPARE(file.countLines().value(), qint64(11));
    // A book created by an append can be read and written by its owner only. An existing book
    // keeps the mode it has, which replacedFileKeepsItsMode covers.
    QCOMPARE(fileMode(fx.dataFile()), 0600);
    QCOMPARE(QDir(fx.dir()).entryList(QDir::Files), QStringList{"pbook.dat"});
}

void TestRecordFile::appendAddsAtEndWithoutSorting_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray b = storedBytes({makeRecord("B")});
    const QByteArray a = storedBytes({makeRecord("A")});
    QTest::newRow("after CR LF") << b << b + a;
    QTest::newRow("zero-length file") << QByteArray() << a;
    // The old lines keep their LF and only the new record gets CR LF, so the file then has both
    // kinds of line end. It is the sort that makes them uniform.
    QTest::newRow("LF-only lines stay as they are")
        << joinLines(linesOf({makeRecord("B")}), "\n") << joinLines(linesOf({makeRecord("B")}), "\n") + a;
    // Without the added line end the new record's first line would run on from the last line of B,
    // and the book would have 21 lines where it needs 22.
    QTest::newRow("last line without line end gets one") << b.chopped(2) << b + a;
}

void TestRecordFile::appendAddsAtEndWithoutSorting() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, expected);
    StoreFixture fx;
    fx.writeBytes(before);
    const StoreStatus status = RecordFile(fx.dir(), nullptr).appendRecord(makeRecord("A"));
    QVERIFY2(status.ok(), qPrintable(status.error().message));
    QCOMPARE(fx.readBytes(), expected);
}

void TestRecordFile::sortOrder_data() {
    QTest::addColumn<QStringList>("names");
    // Lists the old positions in their new order: {1, 2, 0} for "b", "A", "a" means that the
    // record at 1 comes first, then 2, then 0, giving "A", "a", "b".
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("no records") << QStringList() << QList<int>();
    QTest::newRow("one record") << QStringList{"Bank"} << QList<int>{0};
    QTest::newRow("capitals before small letters") << QStringList{"b", "A", "a"} << QList<int>{1, 2, 0};
    QTest::newRow("Zoo before apple") << QStringList{"apple", "Zoo"} << QList<int>{1, 0};
    QTest::newRow("digits before letters") << QStringList{"b", "1", "B"} << QList<int>{1, 2, 0};
    QTest::newRow("equal names keep their order")
        << QStringList{"Mail", "Bank", "Mail", "Mail"} << QList<int>{1, 0, 2, 3};
    QTest::newRow("last record goes after its equals")
        << QStringList{"Bank", "Mail", "Zoo", "Mail"} << QList<int>{0, 1, 3, 2};
    QTest::newRow("last record goes first") << QStringList{"b", "c", "a"} << QList<int>{2, 0, 1};
    QTest::newRow("empty name first") << QStringList{"a", ""} << QList<int>{1, 0};
    QTest::newRow("prefix is smaller") << QStringList{"abc", "ab"} << QList<int>{1, 0};
    // The names differ only in their second character: space is 0x20, the quote 0x22 and the comma
    // 0x2C, so the order is the reverse of the one given.
    QTest::newRow("comma and quote") << QStringList{"a,b", "a\"b", "a b"} << QList<int>{2, 1, 0};
    // By character code, not by byte: the euro sign is byte 0x80 but U+20AC, after y-diaeresis (0xFF, U+00FF).
    QTest::newRow("Windows-1252 by character code")
        << QStringList{QStringLiteral("\u20AC"), QStringLiteral("\u00FF"), "z", QStringLiteral("\u0152")}
        << QList<int>{2, 1, 3, 0};
}

void TestRecordFile::sortOrder() {
    QFETCH(QStringList, names);
    QFETCH(QList<int>, order);
    QList<Record> records;
    for (int i = 0; i < names.size(); ++i) {
        Record r = makeRecord(names.at(i));
        // Stores each record's original position in another field. Records of equal name thus
        // differ in their bytes, and a sort that swapped them would not match.
        r[RecordField::WebLocation] = QStringLiteral("stood-%1").arg(i);
        records.append(r);
    }
    QList<Record> expected;
    for (int i : order)
        expected.append(records.at(i));
    StoreFixture fx;
    fx.writeRecords(records);
    const StoreStatus status = RecordFile(fx.dir(), nullptr).sortRecords();
    QVERIFY2(status.ok(), qPrintable(status.error().message));
    QCOMPARE(fx.readBytes(), storedBytes(expected));
    QVERIFY(fx.dataFileExists());
}

void TestRecordFile::sortWritesCrLfAndKeepsOtherLines() {
    StoreFixture fx;
    const QList<Record> records{makeRecord("b"), makeRecord("a")};
    QByteArray bytes = joinLines(linesOf(records), "\n");
    // The unterminated last line belongs to "a", which the sort moves to the front. It has to gain
    // a line end there, or it would join the first line of "b".
    bytes.chop(1); // and no line end after the last line
    fx.writeBytes(bytes);
    QVERIFY(RecordFile(fx.dir(), nullptr).sortRecords().ok());
    QCOMPARE(fx.readBytes(), storedBytes({records.at(1), records.at(0)}));
    // Already in order: sorting again changes nothing.
    QVERIFY(RecordFile(fx.dir(), nullptr).sortRecords().ok());
    QCOMPARE(fx.readBytes(), storedBytes({records.at(1), records.at(0)}));
}

void TestRecordFile::sortHundredThousandRecords() {
    // A fixed seed gives the same sequence on each run, so a failure can be repeated. Three picks
    // from eight parts allow at most 512 combinations for 100,000 records, so equal names are
    // plentiful and the stability of the sort is really tested.
    std::mt19937 random(20261215);
    const QStringList parts{"a", "B", "b", "1", QStringLiteral("\u00E9"), QStringLiteral("\u20AC"), " ", ""};
    QList<Record> records;
    for (int i = 0; i < 100000; ++i) {
        QString name;
        for (int k = 0; k < 3; ++k)
            name += parts.at(static_cast<int>(random() % parts.size()));
        Record r;
        r[RecordField::Website] = name;
        r[RecordField::WebLocation] = QString::number(i);
        records.append(r);
    }
    QList<Record> expected = records;
    // The reference order: QString's `<` compares UTF-16 code units, and a stable sort leaves
    // records of equal name in the order of their numbers.
    std::stable_sort(expected.begin(), expected.end(), [](const Record& a, const Record& b) {
        return a[RecordField::Website] < b[RecordField::Website];
    });
    StoreFixture fx;
    fx.writeRecords(records);
    const StoreStatus status = RecordFile(fx.dir(), nullptr).sortRecords();
    QVERIFY2(status.ok(), qPrintable(status.error().message));
    QVERIFY(fx.readBytes() == storedBytes(expected));
}

void TestRecordFile::fieldsRoundTrip() {
    Record r;
    r[RecordField::Website] = QStringLiteral("Caf\u00E9 \u20AC");
    r[RecordField::WebLocation] = QStringLiteral("https://a.example/?q=1,2");
    r[RecordField::UserName] = QStringLiteral("\"quoted\"");
    r[RecordField::Password] = QStringLiteral("  blanks around  ");
    r[RecordField::SecurityQuestion1] = QStringLiteral("a,b");
    r[RecordField::Answer1] = QStringLiteral("\u2030\u0178\u00FF");
    // A value that equals the marker: it is stored as "xx", and only the first "x" may be dropped
    // when it is read.
    r[RecordField::Item1] = QStringLiteral("x");
    StoreFixture fx;
    RecordFile file(fx.dir(), nullptr);
    QVERIFY(file.appendRecord(r).ok());
    QCOMPARE(fx.readBytes(), storedBytes({r}));
    const StoreResult<Record> read = file.readRecord(1);
    QVERIFY(read.ok());
    QCOMPARE(read.value(), r);
}

void TestRecordFile::everyByteComesBackAsStored() {
    QByteArray all("x");
    // Collects 253 byte values behind the marker: 1 to 255 without CR and LF, which would end the
    // line, and without zero. Some of them have no assigned character in Windows-1252, yet they
    // too must survive decoding and encoding.
    for (int byte = 1; byte < 256; ++byte)
        if (byte != '\r' && byte != '\n')
            all.append(static_cast<char>(byte));
    QByteArrayList lines = linesOf({makeRecord("m")});
    lines[0] = all;
    // The second record has an empty name, so the sort has to move it to the front and the line
    // under test to the second place.
    const QByteArray before = joinLines(lines) + storedBytes({makeRecord("")});
    StoreFixture fx;
    fx.writeBytes(before);
    RecordFile file(fx.dir(), nullptr);
    const StoreResult<Record> read = file.readRecord(1);
    QVERIFY(read.ok());
    QCOMPARE(encode1252(QStringLiteral("x") + read.value()[RecordField::Website]), all);
    // Sorting moves the line as bytes, unchanged.
    QVERIFY(file.sortRecords().ok());
    QCOMPARE(fx.readBytes(), storedBytes({makeRecord("")}) + joinLines(lines));
}

void TestRecordFile::notStorableFieldIsRefused_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label"); // the box's label, which the message names
    QTest::newRow("CR") << int(RecordField::Password) << "a\rb"
                        << "Password";
    QTest::newRow("LF") << int(RecordField::Website) << "a\nb"
                        << "Website";
    QTest::newRow("Cyrillic") << int(RecordField::SecurityQuestion2) << QStringLiteral("\u0416") << "Security Ques,  2";
    QTest::newRow("outside the BMP") << int(RecordField::Item1) << QStringLiteral("\U0001F600") << "Item 1";
    // The unstorable character comes after text that could be stored, so the refusal must look at
    // the whole field and not only at its beginning.
    QTest::newRow("CJK after storable text")
        << int(RecordField::Answer3) << QStringLiteral("ok \u00E9 \u4E2D") << "Answer 3";
    // Pasted from a broken source: the encoder would keep the last half of a pair back and store "ab".
    QTest::newRow("unpaired high surrogate at the end")
        << int(RecordField::Password) << QStringLiteral("ab") + QChar(char16_t(0xD800)) << "Password";
    QTest::newRow("unpaired low surrogate")
        << int(RecordField::UserName) << QChar(char16_t(0xDC00)) + QStringLiteral("ab") << "User Name";
    // A plain book holding a zero byte would be taken for a protected one.
    QTest::newRow("zero character") << int(RecordField::Answer1) << QStringLiteral("a") + QChar(u'\0') + "b"
                                    << "Answer 1";
}

void TestRecordFile::notStorableFieldIsRefused() {
    QFETCH(int, position);
    QFETCH(QString, text);
    QFETCH(QString, label);
    StoreFixture fx;
    RecordFile file(fx.dir(), nullptr);
    Record bad = makeRecord("Bank");
    // `position` picks the field by index, so the same steps run for whichever box the row names,
    // and the message must quote that box's label.
    bad[position] = text;
    StoreStatus status = file.appendRecord(bad);
    QCOMPARE(status.error().kind, Kind::NotStorable);
    QVERIFY2(status.error().message.contains(QLatin1Char('"') + label + QLatin1Char('"')),
             qPrintable(status.error().message));
    // The field is checked before anything is created: a refused append on a missing book must not
    // leave an empty one behind.
    QVERIFY(!fx.dataFileExists());

    const QByteArray before = storedBytes({makeRecord("A")});
    fx.writeBytes(before);
    QCOMPARE(file.appendRecord(bad).error().kind, Kind::NotStorable);
    QCOMPARE(fx.readBytes(), before);
    // A refusal leaves nothing behind that would refuse the next, storable record.
    Record good = makeRecord("Bank");
    good[position] = QStringLiteral("\u00E9");
    QVERIFY(file.appendRecord(good).ok());
    QCOMPARE(fx.readBytes(), before + storedBytes({good}));
}

void TestRecordFile::plainBookIsNeverWrittenToLookProtected() {
    // An older book holding a zero character past its first 160 bytes reads as the plain book it is; a change that
    // would sort it to the front is refused, since the book would then be taken for a damaged protected one.
    Record later = makeRecord("Bank");
    // The 200 characters push the zero of the second record beyond the first 160 bytes. Sorted,
    // "Alpha" comes before "Bank" and the long password would stand behind the zero instead of
    // before it.
    later[RecordField::Password] = QString(200, QLatin1Char('p'));
    Record zero = makeRecord("Alpha");
    zero[RecordField::Item1] = QStringLiteral("a") + QChar(u'\0') + "b";
    const QByteArray before = storedBytes({later, zero});
    QVERIFY(before.indexOf('\0') > 160);
    StoreFixture fx;
    fx.writeBytes(before);
    RecordFile file(fx.dir(), nullptr);
    QCOMPARE(file.readRecord(2).value(), zero);
    // Both calls run while the list is being built, before the loop body starts, so the byte
    // comparison in each pass covers the sort and the add together.
    for (const StoreStatus& refused : {file.sortRecords(), file.addRecord(makeRecord("Zoo"))}) {
        QCOMPARE(refused.error().kind, Kind::DamagedFile);
        QVERIFY2(refused.error().message.contains(QLatin1String("zero character")),
                 qPrintable(refused.error().message));
        QCOMPARE(fx.readBytes(), before);
    }
    // An append leaves the old records where they are, so the zero keeps its distance from the
    // start and the write is accepted.
    QVERIFY(file.appendRecord(makeRecord("Zoo")).ok());
    QCOMPARE(fx.readBytes(), before + storedBytes({makeRecord("Zoo")}));
}

void TestRecordFile::damagedFileIsNeverWritten_data() {
    QTest::addColumn<int>("op");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Kind>("kind");
    const QByteArrayList good = linesOf({makeRecord("B"), makeRecord("A")});
    QByteArrayList withEmpty = good;
    // The third line of the second record. The book still has 22 lines, the right number for two
    // records, so only a check of the lines themselves finds the fault.
    withEmpty[13] = QByteArray();
    const struct {
        const char* name;
        QByteArray bytes;
        Kind kind;
    } damages[] = {
        {"ten lines", joinLines(good.mid(0, 10)), Kind::DamagedFile},
        {"twelve lines", joinLines(good.mid(0, 12)), Kind::DamagedFile},
        {"empty line", joinLines(withEmpty), Kind::EmptyLine},
        {"blank line at the end", joinLines(good) + "\r\n", Kind::EmptyLine},
        {"foreign text", QByteArray("hello\nworld\n"), Kind::DamagedFile},
        {"empty first line", "\r\n" + joinLines(good.mid(1)), Kind::EmptyLine},
    };
    // Runs each kind of damage against both writes. Where a line is empty the kind is EmptyLine,
    // even if the number of lines is wrong as well; a wrong number alone is DamagedFile.
    for (const auto& d : damages) {
        QTest::addRow("append/%s", d.name) << int(WriteOp::Append) << d.bytes << d.kind;
        QTest::addRow("sort/%s", d.name) << int(WriteOp::Sort) << d.bytes << d.kind;
    }
}

void TestRecordFile::damagedFileIsNeverWritten() {
    QFETCH(int, op);
    QFETCH(QByteArray, bytes);
    QFETCH(Kind, kind);
    StoreFixture fx;
    fx.writeBytes(bytes);
    RecordFile file(fx.dir(), nullptr);
    const StoreStatus status = WriteOp(op) == WriteOp::Append ? file.appendRecord(makeRecord("C")) : file.sortRecords();
    QCOMPARE(status.error().kind, kind);
    QVERIFY2(status.error().message.contains(fx.dataFile()), qPrintable(status.error().message));
    QCOMPARE(fx.readBytes(), bytes);
    // A refused write also cleans up: neither a lock file nor a half-written copy may remain
    // beside the book.
    QCOMPARE(QDir(fx.dir()).entryList(QDir::Files), QStringList{"pbook.dat"});
}

void TestRecordFile::lineEndsAreCheckedAtEveryOffset() {
    // Reads and writes scan the file in blocks; a fault must be found wherever it falls against a block's edge.
    const QList<Record> records{makeRecord("b"), makeRecord("a"), makeRecord("c")};
    // Each round makes the first password one character longer, which moves the fault behind it by
    // one byte. The 140 rounds thus try 140 neighbouring offsets.
    for (int pad = 0; pad < 140; ++pad) {
        QList<Record> padded = records;
        padded[0][RecordField::Password] = QString(pad, QLatin1Char('p'));
        const QByteArray good = storedBytes(padded);
        // Offset of the CR that ends the line before "xb-f4". The three variants are cut around
        // it: a second CR LF after the first makes an empty line, dropping the CR leaves LF alone,
        // and dropping the LF leaves a CR inside a line, joining two lines into one.
        const qsizetype cut = good.indexOf("\r\nxb-f4");
        const QByteArray empty = good.left(cut + 2) + "\r\n" + good.mid(cut + 2);
        const QByteArray lfAlone = good.left(cut) + good.mid(cut + 1);
        const QByteArray bareCr = good.left(cut + 1) + good.mid(cut + 2);
        StoreFixture fx;
        RecordFile file(fx.dir(), nullptr);
        for (const auto& [bytes, kind] : {std::pair{empty, Kind::EmptyLine}, std::pair{bareCr, Kind::DamagedFile}}) {
            fx.writeBytes(bytes);
            const StoreStatus status = file.sortRecords();
            QVERIFY2(status.error().kind == kind,
                     qPrintable(QStringLiteral("pad %1: %2").arg(pad).arg(status.error().message)));
            QCOMPARE(fx.readBytes(), bytes);
        }
        // Reads pass the lines before a record in blocks too.
        fx.writeBytes(empty);
        QCOMPARE(file.readRecord(3).error().kind, Kind::EmptyLine);
        // The empty line is inside record 1, so asking for that record meets it directly, while
        // record 3 only passes over it. Counting does not mind it: 3 * 11 lines and the extra one
        // are 34.
        QCOMPARE(file.readRecord(1).error().kind, Kind::EmptyLine);
        QCOMPARE(file.countLines().value(), qint64(34));
        fx.writeBytes(lfAlone);
        QCOMPARE(file.readRecord(3).value(), padded.at(2));
        QCOMPARE(file.readRecord(2).value(), padded.at(1));
        // A line ended by LF alone is well-formed: the sort writes it back with CR LF.
        QVERIFY(file.sortRecords().ok());
        QCOMPARE(fx.readBytes(), storedBytes({padded.at(1), padded.at(0), padded.at(2)}));
    }
}

void TestRecordFile::replacedFileKeepsItsMode_data() {
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("mode");
    // Each mode differs from the others in what group and others may do, so a write that gave the
    // book one fixed mode would fail at least two of the three.
    for (int mode : {0600, 0644, 0640}) {
        QTest::addRow("append/%o", mode) << int(WriteOp::Append) << mode;
        QTest::addRow("sort/%o", mode) << int(WriteOp::Sort) << mode;
    }
}

void TestRecordFile::replacedFileKeepsItsMode() {
    QFETCH(int, op);
    QFETCH(int, mode);
    StoreFixture fx;
    fx.writeRecords({makeRecord("b"), makeRecord("a")});
    // chmod sets the bits exactly, whatever the process's umask is. A write puts a complete new
    // copy in place of the book, so the mode has to be carried over to it.
    QCOMPARE(::chmod(QFile::encodeName(fx.dataFile()).constData(), static_cast<mode_t>(mode)), 0);
    RecordFile file(fx.dir(), nullptr);
    QVERIFY(WriteOp(op) == WriteOp::Append ? file.appendRecord(makeRecord("c")).ok() : file.sortRecords().ok());
    QCOMPARE(fileMode(fx.dataFile()), mode);
}

void TestRecordFile::heldLockRefusesWrites() {
    StoreFixture fx;
    const QByteArray before = storedBytes({makeRecord("b"), makeRecord("a")});
    fx.writeBytes(before);
    // The lock is the data file's path with ".lock" added. A second QLockFile on the same path is
    // refused even within one process, so no child is needed to play the other program.
    QLockFile other(fx.dataFile() + QStringLiteral(".lock"));
    QVERIFY(other.tryLock(0));
    RecordFile file(fx.dir(), nullptr);
    for (const StoreStatus& status : {file.appendRecord(makeRecord("c")), file.sortRecords()}) {
        QCOMPARE(status.error().kind, Kind::Locked);
        QVERIFY2(status.error().message.contains(fx.dataFile()), qPrintable(status.error().message));
    }
    QCOMPARE(fx.readBytes(), before);
    // Reads need no lock.
    QCOMPARE(file.readRecord(2).value(), makeRecord("a"));
    // Once the lock is released, the same RecordFile object must be able to write: the earlier
    // refusals may not leave it in a failed state.
    other.unlock();
    QVERIFY(file.sortRecords().ok());
    QCOMPARE(fx.websites(), (QStringList{"a", "b"}));
}

void TestRecordFile::staleLockIsTakenOver() {
    StoreFixture fx;
    const QString lockPath = fx.dataFile() + QStringLiteral(".lock");
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // _exit runs no destructors, so QLockFile does not get to remove its file, just as after a
    // crash. The exit status tells the parent whether the lock was taken at all.
    if (child == 0) {
        // Takes the lock and dies without releasing it.
        QLockFile lock(lockPath);
        ::_exit(lock.tryLock(0) ? 0 : 1);
    }
    int status = 0;
    // Also reaps the child. Until then its process ID would still exist, and the lock would seem
    // to belong to a living process.
    QCOMPARE(::waitpid(child, &status, 0), child);
    QCOMPARE(WEXITSTATUS(status), 0);
    QVERIFY(QFile::exists(lockPath));
    // And a copy killed while it broke that lock left QLockFile's ".rmlock" empty.
    QFile breaking(lockPath + QStringLiteral(".rmlock"));
    QVERIFY(breaking.open(QIODevice::WriteOnly));
    // Sets the file's time five seconds back, so that it looks abandoned and not like one that
    // another process has just created. The file has to be open for this call.
    QVERIFY(breaking.setFileTime(QDateTime::currentDateTime().addSecs(-5), QFileDevice::FileModificationTime));
    breaking.close();
    QVERIFY(RecordFile(fx.dir(), nullptr).appendRecord(makeRecord("a")).ok());
    QCOMPARE(fx.readBytes(), storedBytes({makeRecord("a")}));
    // The write must clear away both leftovers, the dead child's lock file and the ".rmlock"
    // beside it, so that the next writer starts from a clean directory.
    QVERIFY(!QFile::exists(lockPath));
    QVERIFY(!breaking.exists());

    // A copy killed between creating the lock file and writing its details into it leaves an empty one.
    QFile empty(lockPath);
    QVERIFY(empty.open(QIODevice::WriteOnly));
    // An empty lock file names no process whose life could be checked, which leaves its age to
    // tell that it was abandoned.
    QVERIFY(empty.setFileTime(QDateTime::currentDateTime().addSecs(-5), QFileDevice::FileModificationTime));
    empty.close();
    QVERIFY(RecordFile(fx.dir(), nullptr).appendRecord(makeRecord("b")).ok());
    QCOMPARE(fx.readBytes(), storedBytes({makeRecord("a"), makeRecord("b")}));
    QVERIFY(!QFile::exists(lockPath));
}

void TestRecordFile::concurrentAppendsAreNotLost() {
    // Each append reads the whole file and writes a complete copy: without the lock, two writers would each write
    // a copy that lacks the other's record.
    StoreFixture fx;
    constexpr int kWriters = 4;
    constexpr int kEach = 25;
    QList<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        // The children start without a common signal and simply overlap. The book does not exist
        // yet, so its creation is part of the race as well.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            RecordFile file(fx.dir(), nullptr);
            for (int i = 0; i < kEach; ++i) {
                StoreStatus s;
                // A refusal for the lock writes nothing, so trying again is safe; under load a writer can wait
                // longer than the lock's short wait.
                for (int attempt = 0; attempt < 20; ++attempt) {
                    // The name holds the writer and its own counter, such as "w2-13", so all 100
                    // names differ. Any error other than Locked ends the attempts at once and is
                    // reported below.
                    s = file.appendRecord(makeRecord(QStringLiteral("w%1-%2").arg(w).arg(i)));
                    if (s.error().kind != Kind::Locked)
                        break;
                }
                if (!s.ok()) {
                    // A failed check in the child would be noted only in its copy of the test's
                    // state, so it prints to stderr and ends with status 1. It must leave by _exit
                    // in any case, or it would go on to run the rest of the test as a second
                    // parent.
                    std::fprintf(stderr, "writer %d: %s\n", w, qPrintable(s.error().message));
                    ::_exit(1);
                }
            }
            ::_exit(0);
        }
        children.append(child);
    }
    for (pid_t child : children) {
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }
    // Checks the count twice: 100 names show that none was lost, and 100 after removing duplicates
    // that none was written twice in place of another.
    QStringList names = fx.websites();
    QCOMPARE(names.size(), kWriters * kEach);
    names.sort();
    names.removeDuplicates();
    QCOMPARE(names.size(), kWriters * kEach);
    QCOMPARE(RecordFile(fx.dir(), nullptr).countLines().value(), qint64(kWriters * kEach * FIELDS_PER_RECORD));
}

// Generates main() with a QCoreApplication, so the tests run without a display. The moc include
// below is needed because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRecordFile)
#include "tst_record_file.moc"
