// Earlier books: every change keeps the book as it was in "backups" beside its real file (0700, each file 0600,
// the book keeping its own mode), the last ten of them; a restore is a change like any other, so it can be undone;
// and a folder that cannot keep the book refuses the change, leaving the book as it was. The faults are made real
// (a read-only mount, a tmpfs that has no hard links into the book's file system) and need root; without it they
// are skipped.

#include "store/earlier_books.h"
#include "store/record_file.h"
#include "store/record_rewriter.h"
#include "store_fixture.h"

#include <QtTest>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString backupsOf(const QString& dir) {
    return dir + QStringLiteral("/backups");
}

QStringList keptFiles(const QString& dir) {
    return QDir(backupsOf(dir)).entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name);
}

ino_t inodeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Unmounts what a test mounted, whichever way it ends.
class Mounts {
public:
    ~Mounts() {
        for (auto it = m_mounts.rbegin(); it != m_mounts.rend(); ++it)
            ::umount2(it->constData(), MNT_DETACH);
    }
    bool tmpfs(const QString& dir, bool readOnly) {
        const QByteArray path = QFile::encodeName(dir);
        if (::mount("tmpfs", path.constData(), "tmpfs", readOnly ? MS_RDONLY : 0, "size=1m,mode=0700") != 0)
            return false;
        m_mounts.append(path);
        return true;
    }

private:
    QByteArrayList m_mounts;
};

// The book of three records "A", "B", "C".
QList<Record> threeRecords() {
    return {makeRecord(QStringLiteral("A")), makeRecord(QStringLiteral("B")), makeRecord(QStringLiteral("C"))};
}
} // namespace

class TestEarlierBooks : public QObject {
    Q_OBJECT

private slots:
    void changeKeepsBookAsItWas();
    void undoDelete();
    void keepsTheLastTen();
    void linkedBookKeepsThemBesideItsTarget();
    void namesAndOrder();
    void unreadableEarlierBook();
    void folderThatCannotKeepRefusesChange_data();
    void folderThatCannotKeepRefusesChange();
    void copyWhereNoHardLink();
};

void TestEarlierBooks::changeKeepsBookAsItWas() {
    StoreFixture fx;
    RecordFile book(fx.dir());
    // A new book has nothing before it.
    QVERIFY(book.addRecord(makeRecord(QStringLiteral("B"))).ok());
    QVERIFY(!QFileInfo::exists(backupsOf(fx.dir())));
    const QByteArray first = fx.readBytes();
    QVERIFY(QFile::setPermissions(fx.dataFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));

    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
    QVERIFY(book.addRecord(makeRecord(QStringLiteral("A"))).ok());
    const QDateTime after = QDateTime::currentDateTimeUtc().addMSecs(1);
    QCOMPARE(fileMode(backupsOf(fx.dir())), 0700);
    const QStringList kept = keptFiles(fx.dir());
    QCOMPARE(kept.size(), 1);
    const QString generation = backupsOf(fx.dir()) + QLatin1Char('/') + kept.first();
    QCOMPARE(readFile(generation), first);
    QCOMPARE(fileMode(generation), 0600);
    // The book keeps its own mode; the earlier one was that file, and it is no longer the book.
    QCOMPARE(fileMode(fx.dataFile()), 0640);
    QVERIFY(inodeOf(generation) != inodeOf(fx.dataFile()));

    const StoreResult<QList<EarlierBook>> listed = EarlierBooks(fx.dir()).list();
    QVERIFY2(listed.ok(), qPrintable(listed.error().message));
    QCOMPARE(listed.value().size(), 1);
    const EarlierBook& earlier = listed.value().first();
    QCOMPARE(earlier.fileName, kept.first());
    QVERIFY2(earlier.fileName.startsWith(QStringLiteral("pbook-")) &&
                 earlier.fileName.endsWith(QStringLiteral("Z.dat")),
             qPrintable(earlier.fileName));
    QCOMPARE(earlier.recordCount, std::optional<qint64>(1));
    QCOMPARE(earlier.time.timeSpec(), Qt::UTC);
    QVERIFY2(earlier.time >= before && earlier.time <= after, qPrintable(earlier.time.toString(Qt::ISODateWithMs)));

    // A change that changes nothing (a sort of a sorted book) writes nothing and keeps nothing.
    QVERIFY(book.sortRecords().ok());
    QCOMPARE(keptFiles(fx.dir()).size(), 1);
}

void TestEarlierBooks::undoDelete() {
    StoreFixture fx;
    fx.writeRecords(threeRecords());
    const QByteArray original = fx.readBytes();
    QVERIFY(RecordRewriter(fx.dir()).removeRecord(2, makeRecord(QStringLiteral("B"))).ok());
    const QByteArray deleted = fx.readBytes();
    QCOMPARE(fx.websites(), (QStringList{"A", "C"}));

    EarlierBooks earlier(fx.dir());
    const StoreResult<QList<EarlierBook>> listed = earlier.list();
    QVERIFY(listed.ok());
    QCOMPARE(listed.value().size(), 1);
    QCOMPARE(listed.value().first().recordCount, std::optional<qint64>(3));
    const StoreStatus restored = earlier.restore(listed.value().first().fileName);
    QVERIFY2(restored.ok(), qPrintable(restored.error().message));
    QCOMPARE(fx.readBytes(), original);
    QCOMPARE(RecordFile(fx.dir()).readRecord(2).value(), makeRecord(QStringLiteral("B")));

    // The restore kept the book it replaced: undone, the record is gone again.
    const QList<EarlierBook> now = earlier.list().value();
    QCOMPARE(now.size(), 2);
    QCOMPARE(now.first().recordCount, std::optional<qint64>(2));
    QVERIFY(earlier.restore(now.first().fileName).ok());
    QCOMPARE(fx.readBytes(), deleted);
}

void TestEarlierBooks::keepsTheLastTen() {
    StoreFixture fx;
    RecordFile book(fx.dir());
    QVERIFY(book.addRecord(makeRecord(QStringLiteral("R00"))).ok());
    // Eleven changes; change n keeps the book of n records.
    for (int n = 1; n <= 11; ++n)
        QVERIFY(book.addRecord(makeRecord(QStringLiteral("R%1").arg(n, 2, 10, QLatin1Char('0')))).ok());
    QCOMPARE(keptFiles(fx.dir()).size(), 10);
    const QList<EarlierBook> listed = EarlierBooks(fx.dir()).list().value();
    QList<std::optional<qint64>> counts;
    for (const EarlierBook& b : listed)
        counts.append(b.recordCount);
    // Newest first; the book of one record, kept by the first change, is the one gone.
    QCOMPARE(counts, (QList<std::optional<qint64>>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
    for (qsizetype i = 1; i < listed.size(); ++i)
        QVERIFY(listed.at(i - 1).time >= listed.at(i).time);
}

void TestEarlierBooks::linkedBookKeepsThemBesideItsTarget() {
    StoreFixture fx;
    const QString program = fx.dir() + QStringLiteral("/program");
    const QString synced = fx.dir() + QStringLiteral("/sync");
    QVERIFY(QDir().mkpath(program));
    QVERIFY(QDir().mkpath(synced));
    writeFile(synced + QStringLiteral("/logins.dat"), storedBytes(threeRecords()));
    QVERIFY(QFile::link(QStringLiteral("../sync/logins.dat"), program + QStringLiteral("/pbook.dat")));
    QVERIFY(RecordFile(program).addRecord(makeRecord(QStringLiteral("D"))).ok());

    QVERIFY(!QFileInfo::exists(backupsOf(program)));
    const QStringList kept = keptFiles(synced);
    QCOMPARE(kept.size(), 1);
    QVERIFY2(kept.first().startsWith(QStringLiteral("logins-")), qPrintable(kept.first()));
    const QList<EarlierBook> listed = EarlierBooks(program).list().value();
    QCOMPARE(listed.size(), 1);
    QCOMPARE(QFileInfo(EarlierBooks(program).folder().value()).canonicalFilePath(),
             QFileInfo(backupsOf(synced)).canonicalFilePath());
    QVERIFY(EarlierBooks(program).restore(listed.first().fileName).ok());
    QCOMPARE(readFile(synced + QStringLiteral("/logins.dat")), storedBytes(threeRecords()));
    QVERIFY(QFileInfo(program + QStringLiteral("/pbook.dat")).isSymLink());
}

// Two changes in one millisecond are told apart by "-2", "-3", ...; files named otherwise are no earlier books.
void TestEarlierBooks::namesAndOrder() {
    StoreFixture fx;
    fx.writeRecords(threeRecords());
    const QString folder = backupsOf(fx.dir());
    const QByteArray one = storedBytes({makeRecord(QStringLiteral("A"))});
    for (const char* name : {"pbook-20260101T000000.000Z.dat", "pbook-20260101T000000.000Z-2.dat",
                             "pbook-20260101T000000.000Z-10.dat", "pbook-20251231T235959.999Z.dat", "notes.txt",
                             "pbook-20260101T000000.000Z-1.dat", "pbook-2026.dat", "other-20260101T000000.000Z.dat"})
        writeFile(folder + QLatin1Char('/') + QString::fromLatin1(name), one);
    const QList<EarlierBook> listed = EarlierBooks(fx.dir()).list().value();
    QStringList names;
    for (const EarlierBook& b : listed)
        names.append(b.fileName);
    QCOMPARE(names, (QStringList{"pbook-20260101T000000.000Z-10.dat", "pbook-20260101T000000.000Z-2.dat",
                                 "pbook-20260101T000000.000Z.dat", "pbook-20251231T235959.999Z.dat"}));
    QCOMPARE(listed.last().time, QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59, 999), Qt::UTC));
    // Only what the listing names can be restored.
    const QByteArray before = fx.readBytes();
    QCOMPARE(EarlierBooks(fx.dir()).restore(QStringLiteral("notes.txt")).error().kind, StoreError::Kind::MissingFile);
    QCOMPARE(EarlierBooks(fx.dir()).restore(QStringLiteral("../pbook.dat")).error().kind,
             StoreError::Kind::MissingFile);
    QCOMPARE(fx.readBytes(), before);
}

// One the plain reader cannot read (a protected book, or a damaged one) shows no count and is not restored.
void TestEarlierBooks::unreadableEarlierBook() {
    StoreFixture fx;
    fx.writeRecords(threeRecords());
    const QString name = QStringLiteral("pbook-20260101T000000.000Z.dat");
    writeFile(backupsOf(fx.dir()) + QLatin1Char('/') + name, QByteArray("\x00\x01protected\r\n", 13));
    const QList<EarlierBook> listed = EarlierBooks(fx.dir()).list().value();
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().recordCount, std::nullopt);
    const QByteArray before = fx.readBytes();
    const StoreStatus restored = EarlierBooks(fx.dir()).restore(name);
    QCOMPARE(restored.error().kind, StoreError::Kind::DamagedFile);
    QVERIFY2(restored.error().message.contains(name), qPrintable(restored.error().message));
    QCOMPARE(fx.readBytes(), before);
    QCOMPARE(keptFiles(fx.dir()), QStringList{name});
}

void TestEarlierBooks::folderThatCannotKeepRefusesChange_data() {
    QTest::addColumn<bool>("readOnlyMount");
    QTest::newRow("something else in its place") << false;
    QTest::newRow("read-only folder") << true;
}

void TestEarlierBooks::folderThatCannotKeepRefusesChange() {
    QFETCH(bool, readOnlyMount);
    StoreFixture fx;
    fx.writeRecords(threeRecords());
    const QByteArray before = fx.readBytes();
    Mounts mounts;
    if (readOnlyMount) {
        QVERIFY(QDir().mkdir(backupsOf(fx.dir())));
        if (!mounts.tmpfs(backupsOf(fx.dir()), true))
            QSKIP("a read-only mount cannot be had here (needs root): a folder that cannot be written cannot be made "
                  "real");
    } else {
        writeFile(backupsOf(fx.dir()), "a file, not a folder");
    }

    for (const StoreError& error : {RecordFile(fx.dir()).addRecord(makeRecord(QStringLiteral("D"))).error(),
                                    RecordRewriter(fx.dir()).removeRecord(1, makeRecord(QStringLiteral("A"))).error(),
                                    RecordFile(fx.dir())
                                        .addRecords({makeRecord(QStringLiteral("E")), makeRecord(QStringLiteral("F"))})
                                        .error()}) {
        QCOMPARE(error.kind, StoreError::Kind::IoFailure);
        QVERIFY2(error.message.contains(backupsOf(fx.dir())) && error.message.contains(QStringLiteral("not changed")),
                 qPrintable(error.message));
        QCOMPARE(fx.readBytes(), before);
    }
    QCOMPARE(QDir(fx.dir()).entryList(QDir::Files), (QStringList{"backups", "pbook.dat"}).mid(readOnlyMount ? 1 : 0));
}

// Where the folder is on another file system, no hard link reaches it: the earlier book is a copy, written whole.
void TestEarlierBooks::copyWhereNoHardLink() {
    StoreFixture fx;
    fx.writeRecords(threeRecords());
    const QByteArray before = fx.readBytes();
    QVERIFY(QDir().mkdir(backupsOf(fx.dir())));
    Mounts mounts;
    if (!mounts.tmpfs(backupsOf(fx.dir()), false))
        QSKIP("a mount cannot be had here (needs root): a folder without hard links cannot be made real");
    QVERIFY(RecordFile(fx.dir()).addRecord(makeRecord(QStringLiteral("D"))).ok());
    const QStringList kept = keptFiles(fx.dir());
    QCOMPARE(kept.size(), 1);
    const QString generation = backupsOf(fx.dir()) + QLatin1Char('/') + kept.first();
    QCOMPARE(readFile(generation), before);
    QCOMPARE(fileMode(generation), 0600);
    QCOMPARE(EarlierBooks(fx.dir()).list().value().first().recordCount, std::optional<qint64>(3));
}

QTEST_GUILESS_MAIN(TestEarlierBooks)
#include "tst_earlier_books.moc"
