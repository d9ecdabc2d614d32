// RecordRewriter against real files: the position cases, the closing sort, the count before the change, refusals
// (bad number, changed record, unstorable field, damaged file) that leave "pbook.dat" as it was, and no
// "address.txt" left behind.

#include "store/book_key.h"
#include "store/book_protection.h"
#include "store/record_file.h"
#include "store/record_rewriter.h"
#include "store_fixture.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

#include <sys/stat.h>

Q_DECLARE_METATYPE(StoreError::Kind)
Q_DECLARE_METATYPE(RecordPosition)

namespace {
using Kind = StoreError::Kind;

// A record standing at index i of a test file: named name, told apart from equal names by its location.
Record recordAt(const QString& name, int i) {
    Record r = makeRecord(name);
    r[RecordField::WebLocation] = QStringLiteral("stood-%1").arg(i);
    return r;
}

QList<Record> recordsNamed(const QStringList& names) {
    QList<Record> records;
    for (int i = 0; i < names.size(); ++i)
        records.append(recordAt(names.at(i), i));
    return records;
}

Record replacementNamed(const QString& name) {
    Record r = makeRecord(name);
    r[RecordField::Password] = QStringLiteral("new password");
    return r;
}

bool addressFileLeft(const StoreFixture& fx) {
    return QFileInfo::exists(appFilePath(fx.dir(), QStringLiteral("/address.txt")));
}

enum class Op { Replace, Remove };

StoreResult<RewriteOutcome> runOp(Op op, const QString& dir, int n, const Record& asRead) {
    RecordRewriter rewriter(dir, nullptr);
    return op == Op::Replace ? rewriter.replaceRecord(n, asRead, replacementNamed(QStringLiteral("New")))
                             : rewriter.removeRecord(n, asRead);
}
} // namespace

class TestRecordRewriter : public QObject {
    Q_OBJECT

private slots:
    void replaceRecord_data();
    void replaceRecord();
    void removeRecord_data();
    void removeRecord();
    void removingTheLastRecordLeavesAnEmptyFile();
    void refusalsLeaveTheFile_data();
    void refusalsLeaveTheFile();
    void changedRecordIsNotTouched_data();
    void changedRecordIsNotTouched();
    void missingFileFails();
    void notStorableReplacementIsRefused();
    void oldAddressFileIsReplacedAndGone();
    void modeIsKept_data();
    void modeIsKept();
    void worksAlongsideRecordFile();
    void changesSortAsAFullStableSort_data();
    void changesSortAsAFullStableSort();
};

void TestRecordRewriter::replaceRecord_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QList<int>>("order"); // indexes into names; -1 is the replacement
    QTest::addColumn<RecordPosition>("position");
    QTest::newRow("single record") << QStringList{"Bank"} << 1 << "Cash" << QList<int>{-1} << RecordPosition::First;
    QTest::newRow("middle moves to the end")
        << QStringList{"A", "B", "C"} << 2 << "Z" << QList<int>{0, 2, -1} << RecordPosition::Middle;
    QTest::newRow("last moves to the front")
        << QStringList{"A", "B", "C"} << 3 << "0" << QList<int>{-1, 0, 1} << RecordPosition::Last;
    QTest::newRow("first keeps its place")
        << QStringList{"A", "B", "C"} << 1 << "A" << QList<int>{-1, 1, 2} << RecordPosition::First;
    QTest::newRow("goes after equal names")
        << QStringList{"Mail", "Mail", "Mail"} << 1 << "Mail" << QList<int>{1, 2, -1} << RecordPosition::First;
    QTest::newRow("unsorted file comes out sorted")
        << QStringList{"C", "A", "D", "B"} << 3 << "b" << QList<int>{1, 3, 0, -1} << RecordPosition::Middle;
}

void TestRecordRewriter::replaceRecord() {
    QFETCH(QStringList, names);
    QFETCH(int, n);
    QFETCH(QString, newName);
    QFETCH(QList<int>, order);
    QFETCH(RecordPosition, position);
    const QList<Record> records = recordsNamed(names);
    StoreFixture fx;
    fx.writeRecords(records);
    const Record replacement = replacementNamed(newName);
    const StoreResult<RewriteOutcome> result =
        RecordRewriter(fx.dir(), nullptr).replaceRecord(n, records.at(n - 1), replacement);
    QVERIFY2(result.ok(), qPrintable(result.error().message));
    QCOMPARE(result.value().position, position);
    QCOMPARE(result.value().recordCount, names.size());
    QList<Record> expected;
    for (int i : order)
        expected.append(i < 0 ? replacement : records.at(i));
    QCOMPARE(fx.readBytes(), storedBytes(expected));
    QVERIFY(!addressFileLeft(fx));
}

void TestRecordRewriter::removeRecord_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("n");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<RecordPosition>("position");
    QTest::newRow("first") << QStringList{"A", "B", "C"} << 1 << QList<int>{1, 2} << RecordPosition::First;
    QTest::newRow("middle") << QStringList{"A", "B", "C"} << 2 << QList<int>{0, 2} << RecordPosition::Middle;
    QTest::newRow("last") << QStringList{"A", "B", "C"} << 3 << QList<int>{0, 1} << RecordPosition::Last;
    QTest::newRow("one of equal names") << QStringList{"Mail", "Mail", "Mail"} << 2 << QList<int>{0, 2}
                                        << RecordPosition::Middle;
    QTest::newRow("unsorted file comes out sorted")
        << QStringList{"C", "A", "B"} << 1 << QList<int>{1, 2} << RecordPosition::First;
}

void TestRecordRewriter::removeRecord() {
    QFETCH(QStringList, names);
    QFETCH(int, n);
    QFETCH(QList<int>, order);
    QFETCH(RecordPosition, position);
    const QList<Record> records = recordsNamed(names);
    StoreFixture fx;
    fx.writeRecords(records);
    const StoreResult<RewriteOutcome> result = RecordRewriter(fx.dir(), nullptr).removeRecord(n, records.at(n - 1));
    QVERIFY2(result.ok(), qPrintable(result.error().message));
    QCOMPARE(result.value().position, position);
    QCOMPARE(result.value().recordCount, names.size());
    QList<Record> expected;
    for (int i : order)
        expected.append(records.at(i));
    QCOMPARE(fx.readBytes(), storedBytes(expected));
    QVERIFY(!addressFileLeft(fx));
}

void TestRecordRewriter::removingTheLastRecordLeavesAnEmptyFile() {
    StoreFixture fx;
    fx.writeRecords({makeRecord("Bank")});
    const StoreResult<RewriteOutcome> result = RecordRewriter(fx.dir(), nullptr).removeRecord(1, makeRecord("Bank"));
    QVERIFY(result.ok());
    QCOMPARE(result.value().position, RecordPosition::First);
    QCOMPARE(result.value().recordCount, 1);
    QVERIFY(fx.dataFileExists());
    QCOMPARE(fx.readBytes(), QByteArray());
    QCOMPARE(RecordFile(fx.dir(), nullptr).countLines().value(), qint64(0));
    QVERIFY(!addressFileLeft(fx));
}

void TestRecordRewriter::refusalsLeaveTheFile_data() {
    QTest::addColumn<int>("op");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("n");
    QTest::addColumn<Kind>("kind");
    const QList<Record> abc = recordsNamed({"A", "B", "C"});
    const QByteArray good = storedBytes(abc);
    // Record 1 is complete in every damaged file, so only the damage can be the reason for the refusal.
    const QByteArray withEmptyLine = good.left(good.indexOf("xstood-1")) + "\r\n" + good.mid(good.indexOf("xB-user"));
    const struct {
        const char* name;
        QByteArray bytes;
        int n;
        Kind kind;
    } cases[] = {
        {"number 0", good, 0, Kind::BadRecordNumber},
        {"negative number", good, -1, Kind::BadRecordNumber},
        {"past the count", good, 4, Kind::BadRecordNumber},
        {"ten lines too many", good + good.left(good.indexOf("xA-f10")), 1, Kind::DamagedFile},
        {"last record cut short", good.chopped(10), 1, Kind::DamagedFile},
        {"empty line", withEmptyLine, 1, Kind::EmptyLine},
        {"blank line at the end", good + "\r\n", 1, Kind::EmptyLine},
    };
    for (const auto& c : cases) {
        QTest::addRow("replace/%s", c.name) << int(Op::Replace) << c.bytes << c.n << c.kind;
        QTest::addRow("remove/%s", c.name) << int(Op::Remove) << c.bytes << c.n << c.kind;
    }
}

void TestRecordRewriter::refusalsLeaveTheFile() {
    QFETCH(int, op);
    QFETCH(QByteArray, bytes);
    QFETCH(int, n);
    QFETCH(Kind, kind);
    StoreFixture fx;
    fx.writeBytes(bytes);
    const StoreResult<RewriteOutcome> result = runOp(Op(op), fx.dir(), n, recordAt("A", 0));
    QCOMPARE(result.error().kind, kind);
    QVERIFY2(result.error().message.contains(fx.dataFile()), qPrintable(result.error().message));
    QCOMPARE(fx.readBytes(), bytes);
    QVERIFY(!addressFileLeft(fx));
}

void TestRecordRewriter::changedRecordIsNotTouched_data() {
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("change");
    for (const char* change : {"password changed", "record replaced", "records shifted"}) {
        QTest::addRow("replace/%s", change) << int(Op::Replace) << QString::fromLatin1(change);
        QTest::addRow("remove/%s", change) << int(Op::Remove) << QString::fromLatin1(change);
    }
}

void TestRecordRewriter::changedRecordIsNotTouched() {
    QFETCH(int, op);
    QFETCH(QString, change);
    StoreFixture fx;
    fx.writeRecords(recordsNamed({"A", "C", "D"}));
    const StoreResult<Record> asRead = RecordFile(fx.dir(), nullptr).readRecord(2);
    QVERIFY(asRead.ok());
    // What another window, or a second running copy, did between the read and the write.
    QList<Record> now = recordsNamed({"A", "C", "D"});
    if (change == "password changed")
        now[1][RecordField::Password] = QStringLiteral("changed");
    else if (change == "record replaced")
        now[1] = recordAt("X", 1);
    else
        now = {now.at(0), recordAt("B", 9), now.at(1), now.at(2)};
    fx.writeRecords(now);
    const QByteArray before = fx.readBytes();
    const StoreResult<RewriteOutcome> result = runOp(Op(op), fx.dir(), 2, asRead.value());
    QCOMPARE(result.error().kind, Kind::RecordChanged);
    QVERIFY2(result.error().message.contains(fx.dataFile()), qPrintable(result.error().message));
    QCOMPARE(fx.readBytes(), before);
    QVERIFY(!addressFileLeft(fx));
}

void TestRecordRewriter::missingFileFails() {
    StoreFixture fx;
    for (Op op : {Op::Replace, Op::Remove}) {
        const StoreResult<RewriteOutcome> result = runOp(op, fx.dir(), 1, makeRecord("A"));
        QCOMPARE(result.error().kind, Kind::MissingFile);
        QVERIFY(result.error().message.contains(fx.dataFile()));
    }
    QVERIFY(!fx.dataFileExists());
    QVERIFY(!addressFileLeft(fx));
}

void TestRecordRewriter::notStorableReplacementIsRefused() {
    StoreFixture fx;
    fx.writeRecords({makeRecord("A")});
    const QByteArray before = fx.readBytes();
    Record bad = makeRecord("A");
    bad[RecordField::Answer2] = QStringLiteral("\u0416");
    StoreResult<RewriteOutcome> result = RecordRewriter(fx.dir(), nullptr).replaceRecord(1, makeRecord("A"), bad);
    QCOMPARE(result.error().kind, Kind::NotStorable);
    QVERIFY(result.error().message.contains(QStringLiteral("\"Answer 2\"")));
    bad[RecordField::Answer2] = QStringLiteral("line\r\nbreak");
    result = RecordRewriter(fx.dir(), nullptr).replaceRecord(1, makeRecord("A"), bad);
    QCOMPARE(result.error().kind, Kind::NotStorable);
    QCOMPARE(fx.readBytes(), before);
    QVERIFY(!addressFileLeft(fx));
}

void TestRecordRewriter::oldAddressFileIsReplacedAndGone() {
    StoreFixture fx;
    fx.writeRecords(recordsNamed({"A", "B"}));
    QFile old(appFilePath(fx.dir(), QStringLiteral("/address.txt")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("left over from an earlier run\r\nand longer than what is written now, so a copy that only overwrote "
              "it would keep its tail\r\n");
    old.close();
    QVERIFY(old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther));
    QVERIFY(::chmod(QFile::encodeName(fx.dataFile()).constData(), 0600) == 0);
    const StoreResult<RewriteOutcome> result = RecordRewriter(fx.dir(), nullptr).removeRecord(2, recordAt("B", 1));
    QVERIFY2(result.ok(), qPrintable(result.error().message));
    QCOMPARE(fx.readBytes(), storedBytes({recordAt("A", 0)}));
    QCOMPARE(fileMode(fx.dataFile()), 0600);
    QVERIFY(!addressFileLeft(fx));
}

void TestRecordRewriter::modeIsKept_data() {
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("mode");
    for (int mode : {0600, 0644}) {
        QTest::addRow("replace/%o", mode) << int(Op::Replace) << mode;
        QTest::addRow("remove/%o", mode) << int(Op::Remove) << mode;
    }
}

void TestRecordRewriter::modeIsKept() {
    QFETCH(int, op);
    QFETCH(int, mode);
    StoreFixture fx;
    fx.writeRecords(recordsNamed({"A", "B"}));
    QCOMPARE(::chmod(QFile::encodeName(fx.dataFile()).constData(), static_cast<mode_t>(mode)), 0);
    QVERIFY(runOp(Op(op), fx.dir(), 1, recordAt("A", 0)).ok());
    QCOMPARE(fileMode(fx.dataFile()), mode);
}

void TestRecordRewriter::worksAlongsideRecordFile() {
    // The edit window holds both on the same directory; neither may keep the lock from the other.
    StoreFixture fx;
    RecordFile file(fx.dir(), nullptr);
    RecordRewriter rewriter(fx.dir(), nullptr);
    QVERIFY(file.appendRecord(makeRecord("b")).ok());
    QVERIFY(file.appendRecord(makeRecord("a")).ok());
    QVERIFY(file.sortRecords().ok());
    QVERIFY(rewriter.replaceRecord(2, makeRecord("b"), makeRecord("c")).ok());
    QVERIFY(file.appendRecord(makeRecord("0")).ok());
    QVERIFY(rewriter.removeRecord(1, makeRecord("a")).ok());
    // The closing sort puts the appended "0" first.
    QCOMPARE(fx.websites(), (QStringList{"0", "c"}));
    QCOMPARE(QDir(fx.dir()).entryList(QDir::Files), (QStringList{"pbook.dat", "pbook.dat.note"}));
}

// A model of every change: random books, some left out of order on disk as another program may leave them, with
// names that are equal, that begin one another, and that Windows-1252 orders apart from their bytes; then random
// adds, replacements and removals. After each, the file must be exactly the full stable sort of the change: a
// record added or replaced goes after the ones it equals.
void TestRecordRewriter::changesSortAsAFullStableSort_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QString>("onDisk");     // "sorted", "random", or "bytes": sorted by the stored bytes' values
    QTest::addColumn<bool>("protectedBook"); // protected (sorted as it is protected) after it is written
    for (quint32 seed = 1; seed <= 6; ++seed)
        for (const char* onDisk : {"sorted", "random", "bytes"})
            QTest::addRow("%s book, seed %u", onDisk, seed) << seed << QString::fromLatin1(onDisk) << false;
    for (quint32 seed = 1; seed <= 3; ++seed)
        QTest::addRow("protected book, seed %u", seed) << seed << QStringLiteral("random") << true;
}

void TestRecordRewriter::changesSortAsAFullStableSort() {
    QFETCH(quint32, seed);
    QFETCH(QString, onDisk);
    QFETCH(bool, protectedBook);
    // U+20AC is stored as the byte 0x80, below "a" as a byte and above it as a character.
    const QStringList names{"a", "ab", "a\u00e9", "\u20ac", "B", "b", "ba", "\u00e9", "Z"};
    QRandomGenerator random(seed);
    int made = 0;
    const auto randomRecord = [&] {
        Record r = makeRecord(names.at(random.bounded(int(names.size()))));
        // Most records differ past their names; some are equal to others whole.
        r[RecordField::WebLocation] = QStringLiteral("made-%1").arg(random.bounded(3) == 0 ? 0 : ++made);
        return r;
    };
    const auto stableSorted = [](QList<Record> records) {
        std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
            return a[RecordField::Website] < b[RecordField::Website];
        });
        return records;
    };
    QList<Record> book;
    for (int i = 0, count = random.bounded(1, 40); i < count; ++i)
        book.append(randomRecord());
    if (onDisk == QLatin1String("sorted"))
        book = stableSorted(book);
    if (onDisk == QLatin1String("bytes"))
        std::stable_sort(book.begin(), book.end(), [](const Record& a, const Record& b) {
            return storedBytes({a}).first(storedBytes({a}).indexOf('\r')) <
                   storedBytes({b}).first(storedBytes({b}).indexOf('\r'));
        });
    StoreFixture fx;
    fx.writeRecords(book);
    const auto key = std::make_shared<BookKey>();
    RecordFile file(fx.dir(), key);
    RecordRewriter rewriter(fx.dir(), key);
    const auto stored = [&] {
        QList<Record> all;
        const StoreStatus read =
            file.readRecords([&](int, const RecordLines& lines) { all.append(recordFromLines(decodedLines(lines))); });
        return read.ok() ? all : QList<Record>{makeRecord(read.error().message)};
    };
    if (protectedBook) {
        QVERIFY(BookProtection(fx.dir(), key).setMasterPassword(QStringLiteral("model"), TEST_KDF_COST).ok());
        QCOMPARE(stored(), stableSorted(book));
        book = stableSorted(book);
    }
    for (int step = 0; step < 40; ++step) {
        const int kind = book.isEmpty() ? 0 : random.bounded(3);
        const int n = book.isEmpty() ? 0 : random.bounded(1, int(book.size()) + 1);
        if (kind == 0) {
            const Record added = randomRecord();
            QVERIFY(file.addRecord(added).ok());
            book.append(added);
        } else if (kind == 1) {
            const Record replacement = randomRecord();
            QVERIFY(rewriter.replaceRecord(n, book.at(n - 1), replacement).ok());
            book.removeAt(n - 1);
            book.append(replacement);
        } else {
            QVERIFY(rewriter.removeRecord(n, book.at(n - 1)).ok());
            book.removeAt(n - 1);
        }
        book = stableSorted(book);
        if (protectedBook)
            QCOMPARE(stored(), book);
        else
            QCOMPARE(fx.readBytes(), storedBytes(book));
    }
}

QTEST_GUILESS_MAIN(TestRecordRewriter)
#include "tst_record_rewriter.moc"
