// Earlier books: every change keeps the book as it was in "backups" beside its real file (0700, each file 0600,
// the book keeping its own mode), the last ten of them; a restore is a change like any other, so it can be undone;
// and a folder that cannot keep the book refuses the change, leaving the book as it was. The faults are made real
// (a read-only mount, a tmpfs that has no hard links into the book's file system) and need root; without it they
// are skipped.

#include "store/book_key.h"
#include "store/book_protection.h"
#include "store/earlier_book_keeping.h"
#include "store/earlier_books.h"
#include "store/earlier_books_cleaning.h"
#include "store/keeper_id.h"
#include "store/outside_text.h"
#include "store/record_file.h"
#include "store/record_rewriter.h"
#include "store_clock.h"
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

const QString kPassword = QStringLiteral("earlier books' password");

// Each row's change, the newest first.
QStringList changesOf(const QList<EarlierBook>& books) {
    QStringList changes;
    for (const EarlierBook& b : books)
        changes.append(b.changeText());
    return changes;
}

QList<std::optional<qint64>> countsOf(const QList<EarlierBook>& books) {
    QList<std::optional<qint64>> counts;
    for (const EarlierBook& b : books)
        counts.append(b.recordCount);
    return counts;
}

// What every side note beside the book and among its earlier books says, together.
QByteArray sideNotes(const QString& dir) {
    QByteArray all = readFile(dir + QStringLiteral("/pbook.dat.note"));
    for (const QString& name : QDir(backupsOf(dir)).entryList({QStringLiteral("*.note")}, QDir::Files))
        all += readFile(backupsOf(dir) + QLatin1Char('/') + name);
    return all;
}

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
    void keeperIdIsMadeOnce();
    void eachMachineKeepsItsOwn();
    void cleaningAppliesToOtherMachinesBooks();
    void namedByTheFacesClock();
    void unreadableEarlierBook();
    void folderThatCannotKeepRefusesChange_data();
    void folderThatCannotKeepRefusesChange();
    void copyWhereNoHardLink();
    void rowsSayWhatTheChangeAfterWas_data();
    void rowsSayWhatTheChangeAfterWas();
    void rowQuotesItsChangeShortly();
    void noteIsNeverTakenForAnotherBook();
    void cleaningRemovesNotesWithoutTheirBooks();
    void namesInTheFolderNeverClash_data();
    void namesInTheFolderNeverClash();
    void emptiedProtectedBookAsksBeforeWritingPlain_data();
    void emptiedProtectedBookAsksBeforeWritingPlain();
    void hostileFolderIsRefused_data();
    void hostileFolderIsRefused();
    void sideNoteThatIsNoFileNeverReachesTheFolder_data();
    void sideNoteThatIsNoFileNeverReachesTheFolder();
    void damagedPlainBookKeepsItsEarlierBooks_data();
    void damagedPlainBookKeepsItsEarlierBooks();
    void copiesLeftBesideTheBookGo_data();
    void copiesLeftBesideTheBookGo();
};

void TestEarlierBooks::changeKeepsBookAsItWas() {
    StoreFixture fx;
    RecordFile book(fx.dir(), nullptr);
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
    const QString earlierBook = backupsOf(fx.dir()) + QLatin1Char('/') + kept.first();
    QCOMPARE(readFile(earlierBook), first);
    QCOMPARE(fileMode(earlierBook), 0600);
    // The book keeps its own mode; the earlier one was that file, and it is no longer the book.
    QCOMPARE(fileMode(fx.dataFile()), 0640);
    QVERIFY(inodeOf(earlierBook) != inodeOf(fx.dataFile()));

    const StoreResult<QList<EarlierBook>> listed = EarlierBooks(fx.dir(), nullptr).list();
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
    QVERIFY(RecordRewriter(fx.dir(), nullptr).removeRecord(2, makeRecord(QStringLiteral("B"))).ok());
    const QByteArray deleted = fx.readBytes();
    QCOMPARE(fx.websites(), (QStringList{"A", "C"}));

    EarlierBooks earlier(fx.dir(), nullptr);
    const StoreResult<QList<EarlierBook>> listed = earlier.list();
    QVERIFY(listed.ok());
    QCOMPARE(listed.value().size(), 1);
    QCOMPARE(listed.value().first().recordCount, std::optional<qint64>(3));
    const StoreStatus restored = earlier.restore(listed.value().first().fileName);
    QVERIFY2(restored.ok(), qPrintable(restored.error().message));
    QCOMPARE(fx.readBytes(), original);
    QCOMPARE(RecordFile(fx.dir(), nullptr).readRecord(2).value(), makeRecord(QStringLiteral("B")));

    // The restore kept the book it replaced: undone, the record is gone again.
    const QList<EarlierBook> now = earlier.list().value();
    QCOMPARE(now.size(), 2);
    QCOMPARE(now.first().recordCount, std::optional<qint64>(2));
    QVERIFY(earlier.restore(now.first().fileName).ok());
    QCOMPARE(fx.readBytes(), deleted);
}

void TestEarlierBooks::keepsTheLastTen() {
    StoreFixture fx;
    RecordFile book(fx.dir(), nullptr);
    QVERIFY(book.addRecord(makeRecord(QStringLiteral("R00"))).ok());
    // Eleven changes; change n keeps the book of n records.
    for (int n = 1; n <= 11; ++n)
        QVERIFY(book.addRecord(makeRecord(QStringLiteral("R%1").arg(n, 2, 10, QLatin1Char('0')))).ok());
    QCOMPARE(keptFiles(fx.dir()).size(), 10);
    const QList<EarlierBook> listed = EarlierBooks(fx.dir(), nullptr).list().value();
    QList<std::optional<qint64>> counts;
    for (const EarlierBook& b : listed)
        counts.append(b.recordCount);
    // Newest first; the book of one record, kept by the first change, is the one gone.
    QCOMPARE(counts, (QList<std::optional<qint64>>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
    for (qsizetype i = 1; i < listed.size(); ++i)
        QVERIFY(listed.at(i - 1).time >= listed.at(i).time);
    // Each kept book took its side note along, and the one that went took its own: a note for each, nothing else.
    QStringList notes = QDir(backupsOf(fx.dir())).entryList({QStringLiteral("*.note")}, QDir::Files, QDir::Name);
    for (QString& note : notes)
        note.chop(5);
    QCOMPARE(notes, keptFiles(fx.dir()));
    QCOMPARE(QDir(backupsOf(fx.dir())).entryList(QDir::Files).size(), 20);
    QCOMPARE(changesOf(listed), QStringList(10, QStringLiteral("Add Name")));
}

void TestEarlierBooks::linkedBookKeepsThemBesideItsTarget() {
    StoreFixture fx;
    const QString program = fx.dir() + QStringLiteral("/program");
    const QString synced = fx.dir() + QStringLiteral("/sync");
    QVERIFY(QDir().mkpath(program));
    QVERIFY(QDir().mkpath(synced));
    writeFile(synced + QStringLiteral("/logins.dat"), storedBytes(threeRecords()));
    QVERIFY(QFile::link(QStringLiteral("../sync/logins.dat"), program + QStringLiteral("/pbook.dat")));
    QVERIFY(RecordFile(program, nullptr).addRecord(makeRecord(QStringLiteral("D"))).ok());

    QVERIFY(!QFileInfo::exists(backupsOf(program)));
    const QStringList kept = keptFiles(synced);
    QCOMPARE(kept.size(), 1);
    QVERIFY2(kept.first().startsWith(QStringLiteral("logins-")), qPrintable(kept.first()));
    const QList<EarlierBook> listed = EarlierBooks(program, nullptr).list().value();
    QCOMPARE(listed.size(), 1);
    QCOMPARE(QFileInfo(EarlierBooks(program, nullptr).folder().value()).canonicalFilePath(),
             QFileInfo(backupsOf(synced)).canonicalFilePath());
    QVERIFY(EarlierBooks(program, nullptr).restore(listed.first().fileName).ok());
    QCOMPARE(readFile(synced + QStringLiteral("/logins.dat")), storedBytes(threeRecords()));
    QVERIFY(QFileInfo(program + QStringLiteral("/pbook.dat")).isSymLink());
}

// The data directory's id is made once, private, and read back the same; a file that holds no id (cut short, damaged)
// is replaced by one that does. Until it is made, changes name their earlier books without one.
void TestEarlierBooks::keeperIdIsMadeOnce() {
    StoreFixture fx;
    const QString file = fx.dir() + QStringLiteral("/keeper.id");
    QCOMPARE(keeperIdOf(fx.dir()), QByteArray());
    const QByteArray id = makeKeeperId(fx.dir());
    QVERIFY(isKeeperId(id));
    QCOMPARE(readFile(file), id + '\n');
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    QCOMPARE(makeKeeperId(fx.dir()), id);
    for (const QByteArray& damaged :
         {QByteArray(), QByteArray("QWERTY\n"), QByteArray("qwert\n"), QByteArray(4096, 'q')}) {
        writeFile(file, damaged);
        QCOMPARE(keeperIdOf(fx.dir()), QByteArray());
        const QByteArray made = makeKeeperId(fx.dir());
        QVERIFY(isKeeperId(made));
        QCOMPARE(readFile(file), made + '\n');
    }
}

// Two data directories (two machines) share one book through a synced folder, and so its folder of earlier books:
// each names those it keeps by its own id and prunes only those, down to ten, and those named without an id (kept
// before ids) as its own. The listing shows every machine's.
void TestEarlierBooks::eachMachineKeepsItsOwn() {
    StoreFixture fx;
    const QString synced = fx.dir() + QStringLiteral("/sync");
    QVERIFY(QDir().mkpath(synced));
    writeFile(synced + QStringLiteral("/pbook.dat"), storedBytes(threeRecords()));
    QStringList ids;
    for (const char* machine : {"laptop", "desktop"}) {
        const QString program = fx.dir() + QLatin1Char('/') + QLatin1String(machine);
        QVERIFY(QDir().mkpath(program));
        QVERIFY(QFile::link(QStringLiteral("../sync/pbook.dat"), program + QStringLiteral("/pbook.dat")));
        const QByteArray id = makeKeeperId(program);
        QVERIFY(isKeeperId(id));
        QCOMPARE(makeKeeperId(program), id);
        QCOMPARE(keeperIdOf(program), id);
        ids.append(QString::fromLatin1(id));
    }
    QVERIFY(ids.first() != ids.last());
    const QByteArray one = storedBytes({makeRecord(QStringLiteral("A"))});
    for (const char* name : {"pbook-20200101T000000.000Z.dat", "pbook-20200101T000000.001Z.dat"})
        writeFile(backupsOf(synced) + QLatin1Char('/') + QString::fromLatin1(name), one);

    // The laptop changes the book twelve times, then the desktop three times, then the laptop once more.
    const auto change = [&](const char* machine, int n) {
        const QString program = fx.dir() + QLatin1Char('/') + QLatin1String(machine);
        for (int i = 0; i < n; ++i)
            QVERIFY(RecordFile(program, nullptr).addRecord(makeRecord(QStringLiteral("R%1").arg(i))).ok());
    };
    change("laptop", 12);
    change("desktop", 3);
    change("laptop", 1);
    const QStringList kept = keptFiles(synced);
    const auto keptBy = [&](const QString& id) {
        return kept
            .filter(QRegularExpression(QStringLiteral("^pbook-\\d{8}T\\d{6}\\.\\d{3}Z-%1(-\\d+)?\\.dat$").arg(id)))
            .size();
    };
    QCOMPARE(keptBy(ids.first()), 10);
    QCOMPARE(keptBy(ids.last()), 3);
    // The ones without an id were the oldest of the laptop's own: pruned.
    QCOMPARE(kept.size(), 13);
    QCOMPARE(EarlierBooks(fx.dir() + QStringLiteral("/desktop"), nullptr).list().value().size(), 13);
}

// The cleaning's rules hold for every earlier book in the folder, whichever machine kept it, and whenever it arrives:
// a plain one another machine kept before the book was protected goes at the next start; so does one sealed under a
// master password another machine's change replaced, which that machine's journal names. That journal is that
// machine's to remove; this machine's own (with its id, or without one) go once done.
void TestEarlierBooks::cleaningAppliesToOtherMachinesBooks() {
    StoreFixture fx;
    fx.writeRecords(threeRecords());
    const QByteArray id = makeKeeperId(fx.dir());
    QVERIFY(isKeeperId(id) && id != "zzzzzz");
    auto key = std::make_shared<BookKey>();
    BookProtection protection(fx.dir(), key);
    QVERIFY(protection.setMasterPassword(kPassword, TEST_KDF_COST).ok());
    const QByteArray sealedBefore = fx.readBytes();
    const QByteArray oldKey = key->headerStart();
    QVERIFY(protection.changeMasterPassword(kPassword, QStringLiteral("the new one"), TEST_KDF_COST).ok());
    const QByteArray newKey = key->headerStart();

    const QString plain = backupsOf(fx.dir()) + QStringLiteral("/pbook-20200101T000000.000Z-zzzzzz.dat");
    const QString underOldKey = backupsOf(fx.dir()) + QStringLiteral("/pbook-20200101T000000.001Z-zzzzzz.dat");
    writeFile(plain, storedBytes(threeRecords()));
    writeFile(underOldKey, sealedBefore);
    for (const QString& path : {plain, underOldKey})
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    const QByteArray bookFile = QFile::encodeName(fx.dataFile());
    // Without a journal naming its key, an earlier book under another password is left as it is.
    finishEarlierBooksCleaning(fx.dir());
    QVERIFY(!QFile::exists(plain));
    QVERIFY(QFile::exists(underOldKey));

    QVERIFY(journalKeyChange(bookFile, "zzzzzz", newKey, {oldKey}).ok());
    const QString othersJournal = fx.dataFile() + QStringLiteral(".zzzzzz.clean");
    QVERIFY(QFile::exists(othersJournal));
    QVERIFY(journalKeyChange(bookFile, id, newKey, {}).ok());
    const QString ownJournal = fx.dataFile() + QLatin1Char('.') + QString::fromLatin1(id) + QStringLiteral(".clean");
    QVERIFY(QFile::exists(ownJournal));
    writeFile(fx.dataFile() + QStringLiteral(".clean"), "varnolet earlier books 1\nnew 00\n");
    finishEarlierBooksCleaning(fx.dir());
    QVERIFY(!QFile::exists(underOldKey));
    QVERIFY(QFile::exists(othersJournal));
    QVERIFY(!QFile::exists(ownJournal));
    QVERIFY(!QFile::exists(fx.dataFile() + QStringLiteral(".clean")));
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
    const QList<EarlierBook> listed = EarlierBooks(fx.dir(), nullptr).list().value();
    QStringList names;
    for (const EarlierBook& b : listed)
        names.append(b.fileName);
    QCOMPARE(names, (QStringList{"pbook-20260101T000000.000Z-10.dat", "pbook-20260101T000000.000Z-2.dat",
                                 "pbook-20260101T000000.000Z.dat", "pbook-20251231T235959.999Z.dat"}));
    QCOMPARE(listed.last().time, QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59, 999), Qt::UTC));
    // Only what the listing names can be restored.
    const QByteArray before = fx.readBytes();
    QCOMPARE(EarlierBooks(fx.dir(), nullptr).restore(QStringLiteral("notes.txt")).error().kind,
             StoreError::Kind::MissingFile);
    QCOMPARE(EarlierBooks(fx.dir(), nullptr).restore(QStringLiteral("../pbook.dat")).error().kind,
             StoreError::Kind::MissingFile);
    QCOMPARE(fx.readBytes(), before);
}

// The earlier books take their names from the clock the book's faces are given: changes in one millisecond are told
// apart by "-2", "-3", and the listing, newest first, follows the order of the changes.
void TestEarlierBooks::namedByTheFacesClock() {
    StoreFixture fx;
    FixedClock clock;
    clock.now = QDateTime(QDate(2031, 7, 4), QTime(9, 30, 15, 123), Qt::UTC);
    auto key = std::make_shared<BookKey>();
    RecordFile file(fx.dir(), key, clock);
    RecordRewriter rewriter(fx.dir(), key, clock);
    EarlierBooks books(fx.dir(), key, clock);
    QVERIFY(file.addRecord(makeRecord(QStringLiteral("A"))).ok()); // a new book: nothing before it
    QVERIFY(file.addRecord(makeRecord(QStringLiteral("B"))).ok());
    QVERIFY(rewriter.removeRecord(1, makeRecord(QStringLiteral("A"))).ok());
    clock.now = clock.now.addMSecs(1);
    QVERIFY(books.restore(QStringLiteral("pbook-20310704T093015.123Z.dat")).ok());
    QCOMPARE(keptFiles(fx.dir()), (QStringList{"pbook-20310704T093015.123Z-2.dat", "pbook-20310704T093015.123Z.dat",
                                               "pbook-20310704T093015.124Z.dat"}));
    const QList<EarlierBook> listed = books.list().value();
    QStringList names;
    QList<QDateTime> times;
    for (const EarlierBook& b : listed) {
        names.append(b.fileName);
        times.append(b.time);
    }
    QCOMPARE(names, (QStringList{"pbook-20310704T093015.124Z.dat", "pbook-20310704T093015.123Z-2.dat",
                                 "pbook-20310704T093015.123Z.dat"}));
    QCOMPARE(times, (QList<QDateTime>{clock.now, clock.now.addMSecs(-1), clock.now.addMSecs(-1)}));
    QCOMPARE(countsOf(listed), (QList<std::optional<qint64>>{1, 2, 1}));
    QCOMPARE(fx.websites(), QStringList{"A"});
    // A change of the master password is stamped by the same clock (its plain earlier book goes, its note stays).
    QVERIFY(BookProtection(fx.dir(), key, clock).setMasterPassword(kPassword, TEST_KDF_COST).ok());
    const std::optional<ChangeNote> note = readSideNote(QFile::encodeName(fx.dataFile()));
    QVERIFY(note);
    QCOMPARE(note->replaced, QByteArray("20310704T093015.124Z"));
}

// One the plain reader cannot read (a protected book, or a damaged one) shows no count and is not restored.
void TestEarlierBooks::unreadableEarlierBook() {
    StoreFixture fx;
    fx.writeRecords(threeRecords());
    const QString name = QStringLiteral("pbook-20260101T000000.000Z.dat");
    writeFile(backupsOf(fx.dir()) + QLatin1Char('/') + name, QByteArray("\x01protected\r\n"));
    const QList<EarlierBook> listed = EarlierBooks(fx.dir(), nullptr).list().value();
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().recordCount, std::nullopt);
    const QByteArray before = fx.readBytes();
    const StoreStatus restored = EarlierBooks(fx.dir(), nullptr).restore(name);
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

    for (const StoreError& error :
         {RecordFile(fx.dir(), nullptr).addRecord(makeRecord(QStringLiteral("D"))).error(),
          RecordRewriter(fx.dir(), nullptr).removeRecord(1, makeRecord(QStringLiteral("A"))).error(),
          RecordFile(fx.dir(), nullptr)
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
    QVERIFY(RecordFile(fx.dir(), nullptr).addRecord(makeRecord(QStringLiteral("D"))).ok());
    const QStringList kept = keptFiles(fx.dir());
    QCOMPARE(kept.size(), 1);
    const QString earlierBook = backupsOf(fx.dir()) + QLatin1Char('/') + kept.first();
    QCOMPARE(readFile(earlierBook), before);
    QCOMPARE(fileMode(earlierBook), 0600);
    QCOMPARE(EarlierBooks(fx.dir(), nullptr).list().value().first().recordCount, std::optional<qint64>(3));
    // The copy is another file: the note of the book it was is written anew for it, and tells the change after it.
    QVERIFY(RecordRewriter(fx.dir(), nullptr).removeRecord(4, makeRecord(QStringLiteral("D"))).ok());
    QCOMPARE(changesOf(EarlierBooks(fx.dir(), nullptr).list().value()), (QStringList{"Delete Record", "Add Name"}));
    QVERIFY(QFile::exists(backupsOf(fx.dir()) + QLatin1Char('/') + keptFiles(fx.dir()).last() + ".note"));
}

void TestEarlierBooks::rowsSayWhatTheChangeAfterWas_data() {
    QTest::addColumn<bool>("isProtected");
    QTest::newRow("plain") << false;
    QTest::newRow("protected") << true;
}

// Each row says what the change after it was, as the book that change wrote keeps it: a plain book's side note only
// the command and a count; inside a protected book the website too, shown when the book's key opens it, and only
// the command when it does not.
void TestEarlierBooks::rowsSayWhatTheChangeAfterWas() {
    QFETCH(bool, isProtected);
    StoreFixture fx;
    // An earlier book and a book from before change notes were kept.
    writeFile(backupsOf(fx.dir()) + QStringLiteral("/pbook-20200101T000000.000Z.dat"), QByteArray());
    fx.writeRecords({makeRecord(QStringLiteral("A"))});
    auto key = std::make_shared<BookKey>();
    if (isProtected)
        QVERIFY(BookProtection(fx.dir(), key).setMasterPassword(kPassword, TEST_KDF_COST).ok());
    RecordFile file(fx.dir(), key);
    RecordRewriter rewriter(fx.dir(), key);
    QVERIFY(file.addRecord(makeRecord(QStringLiteral("github.com"))).ok());
    QVERIFY(file.addRecords({makeRecord(QStringLiteral("B")), makeRecord(QStringLiteral("C"))}).ok());
    QVERIFY(rewriter.replaceRecord(1, makeRecord(QStringLiteral("A")), makeRecord(QStringLiteral("A2"))).ok());
    QVERIFY(rewriter.removeRecord(4, makeRecord(QStringLiteral("github.com"))).ok());

    const QList<EarlierBook> listed = EarlierBooks(fx.dir(), key).list().value();
    if (!isProtected) {
        QCOMPARE(changesOf(listed),
                 (QStringList{"Delete Record", "Save Edit", "Import: 2 added", "Add Name", "change not recorded"}));
        QCOMPARE(countsOf(listed), (QList<std::optional<qint64>>{4, 4, 2, 1, 0}));
    } else {
        // Protecting it removed the plain earlier books; each protected one opens with the book's key.
        QCOMPARE(changesOf(listed), (QStringList{"Delete Record: github.com", "Save Edit: A2", "Import: 2 added",
                                                 "Add Name: github.com"}));
        QCOMPARE(countsOf(listed), (QList<std::optional<qint64>>{4, 4, 2, 1}));
        const QList<EarlierBook> locked = EarlierBooks(fx.dir(), nullptr).list().value();
        QCOMPARE(changesOf(locked), (QStringList{"Delete Record", "Save Edit", "Import", "Add Name"}));
        QCOMPARE(countsOf(locked), QList<std::optional<qint64>>(4, std::nullopt));
    }
    // No record's website is written in the clear.
    const QByteArray notes = sideNotes(fx.dir());
    QVERIFY2(notes.contains("change: Delete Record\n") && !notes.contains("github") && !notes.contains("A2"),
             notes.constData());
    QCOMPARE(fileMode(fx.dataFile() + QStringLiteral(".note")), 0600);

    // A restore is noted with the count it restored, in either kind of book.
    EarlierBooks earlier(fx.dir(), key);
    QVERIFY(earlier.restore(listed.at(2).fileName).ok());
    QCOMPARE(earlier.list().value().first().changeText(), QStringLiteral("Restore: 2 records"));
}

// A website may be megabytes long, and a side note is a file from outside: a row quotes at most 200 characters of
// its change, however long the note is.
void TestEarlierBooks::rowQuotesItsChangeShortly() {
    StoreFixture fx;
    auto key = std::make_shared<BookKey>();
    RecordFile file(fx.dir(), key);
    QVERIFY(file.addRecord(makeRecord(QStringLiteral("A"))).ok());
    QVERIFY(BookProtection(fx.dir(), key).setMasterPassword(kPassword, TEST_KDF_COST).ok());
    const QString website = QString(100000, QLatin1Char('w'));
    QVERIFY(file.addRecord(makeRecord(website)).ok());
    const QString shown = EarlierBooks(fx.dir(), key).list().value().first().changeText();
    QCOMPARE(shown, quoteOutsideText(QStringLiteral("Add Name: ") + website));
    QCOMPARE(shown.size(), OUTSIDE_TEXT_SHOWN_MAX);
}

// A note belongs to one book and to the earlier book its change made: the book put in place from outside, or an
// earlier book removed between the two, leaves the row unrecorded rather than telling another change.
void TestEarlierBooks::noteIsNeverTakenForAnotherBook() {
    StoreFixture fx;
    auto key = std::make_shared<BookKey>();
    BookProtection protection(fx.dir(), key);
    RecordFile file(fx.dir(), key);
    QVERIFY(file.addRecord(makeRecord(QStringLiteral("A"))).ok());
    QVERIFY(protection.setMasterPassword(kPassword, TEST_KDF_COST).ok());
    QVERIFY(file.addRecord(makeRecord(QStringLiteral("B"))).ok());
    QVERIFY(protection.removeMasterPassword(kPassword).ok());
    QVERIFY(file.addRecord(makeRecord(QStringLiteral("C"))).ok());
    // Protected again: the plain books before it go, the book after "Remove Master Password..." among them.
    QVERIFY(protection.setMasterPassword(kPassword, TEST_KDF_COST).ok());
    // (The book after the oldest was saved under the former salt: the book's key does not open it, and its side
    // note tells the command alone.)
    QCOMPARE(changesOf(EarlierBooks(fx.dir(), key).list().value()), (QStringList{"change not recorded", "Add Name"}));
    // Every side note in the folder is an earlier book's.
    for (const QString& name : QDir(backupsOf(fx.dir())).entryList({QStringLiteral("*.note")}, QDir::Files))
        QVERIFY2(QFile::exists(backupsOf(fx.dir()) + QLatin1Char('/') + name.chopped(5)), qPrintable(name));

    // The book written from outside: the note is not of the book as it is now.
    QVERIFY(file.addRecord(makeRecord(QStringLiteral("D"))).ok());
    QCOMPARE(EarlierBooks(fx.dir(), key).list().value().first().changeText(), QStringLiteral("Add Name: D"));
    QVERIFY(protection.removeMasterPassword(kPassword).ok());
    QByteArray other = fx.readBytes();
    other.replace("xD", "xDE");
    fx.writeBytes(other);
    QCOMPARE(EarlierBooks(fx.dir(), key).list().value().first().changeText(), QStringLiteral("change not recorded"));
}

// A kill between an earlier book's removal and its note's, or in the write of a note, leaves a note without its book
// or a note's copy: the cleaning at the next start removes them, and keeps every other note and any file not the
// store's. Neither makes the folder refused.
void TestEarlierBooks::cleaningRemovesNotesWithoutTheirBooks() {
    StoreFixture fx;
    RecordFile file(fx.dir(), nullptr);
    QVERIFY(file.addRecord(makeRecord(QStringLiteral("A"))).ok());
    QVERIFY(file.addRecord(makeRecord(QStringLiteral("B"))).ok());
    QVERIFY(file.addRecord(makeRecord(QStringLiteral("C"))).ok());
    const QStringList kept = keptFiles(fx.dir());
    QCOMPARE(kept.size(), 2);
    const QString backups = backupsOf(fx.dir()) + QLatin1Char('/');
    const QString stray = QStringLiteral("pbook-20200101T000000.000Z.dat.note");
    const QString copy = kept.last() + QStringLiteral(".note.new");
    const QString other = QStringLiteral("pbook.dat.note.txt");
    for (const QString& name : {stray, copy, other})
        writeFile(backups + name, "change: Add Name\n");
    finishEarlierBooksCleaning(fx.dir());
    QCOMPARE(QDir(backupsOf(fx.dir())).entryList(QDir::Files, QDir::Name),
             (QStringList{kept.first(), kept.first() + QStringLiteral(".note"), kept.last(),
                          kept.last() + QStringLiteral(".note"), other}));
    QCOMPARE(changesOf(EarlierBooks(fx.dir(), nullptr).list().value()), (QStringList{"Add Name", "Add Name"}));
}

void TestEarlierBooks::namesInTheFolderNeverClash_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("earlierBook");
    QTest::addColumn<bool>("copy"); // a copy before it takes an earlier book's place
    const QByteArray book = "pbook-20261216T021530.123Z.dat";
    QTest::newRow("earlier book") << book << true << false;
    QTest::newRow("with a clash") << QByteArray("pbook-20261216T021530.123Z-2.dat") << true << false;
    QTest::newRow("its copy") << book + ".new.a1B2c3" << false << true;
    QTest::newRow("its side note") << book + ".note" << false << false;
    QTest::newRow("its side note's copy") << book + ".note.new" << false << false;
    QTest::newRow("a copy's name cut short") << book + ".new" << false << false;
    QTest::newRow("the cleaning's journal") << QByteArray("pbook.dat.clean") << false << false;
    // The stamp is a moment that exists, every digit in its place.
    QTest::newRow("29 February of a leap year") << QByteArray("pbook-20280229T235959.999Z.dat") << true << false;
    QTest::newRow("29 February of another year") << QByteArray("pbook-20270229T000000.000Z.dat") << false << false;
    QTest::newRow("month 13") << QByteArray("pbook-20261316T021530.123Z.dat") << false << false;
    QTest::newRow("hour 24") << QByteArray("pbook-20261216T241530.123Z.dat") << false << false;
    QTest::newRow("second 60") << QByteArray("pbook-20261216T021560.123Z.dat") << false << false;
    QTest::newRow("year 0") << QByteArray("pbook-00001216T021530.123Z.dat") << false << false;
    QTest::newRow("a sign for a digit") << QByteArray("pbook-+0261216T021530.123Z.dat") << false << false;
    QTest::newRow("a blank for a digit") << QByteArray("pbook-2026121 T021530.123Z.dat") << false << false;
    QTest::newRow("no T") << QByteArray("pbook-20261216 021530.123Z.dat") << false << false;
    QTest::newRow("a comma for the point") << QByteArray("pbook-20261216T021530,123Z.dat") << false << false;
    QTest::newRow("no Z") << QByteArray("pbook-20261216T021530.1234.dat") << false << false;
    QTest::newRow("a machine's cleaning journal") << QByteArray("pbook.dat.qwerty.clean") << false << false;
    QTest::newRow("kept by a machine") << QByteArray("pbook-20261216T021530.123Z-qwerty.dat") << true << false;
    QTest::newRow("kept by a machine, with a clash")
        << QByteArray("pbook-20261216T021530.123Z-qwerty-2.dat") << true << false;
    QTest::newRow("a machine's copy") << QByteArray("pbook-20261216T021530.123Z-qwerty.dat.new.a1B2c3") << false
                                      << true;
    QTest::newRow("an id too short") << QByteArray("pbook-20261216T021530.123Z-qwert.dat") << false << false;
    QTest::newRow("an id in capitals") << QByteArray("pbook-20261216T021530.123Z-QWERTY.dat") << false << false;
    QTest::newRow("a clash of one") << QByteArray("pbook-20261216T021530.123Z-qwerty-1.dat") << false << false;
}

// The earlier books, their copies, their side notes and the cleaning's journal are told apart by name alone.
void TestEarlierBooks::namesInTheFolderNeverClash() {
    QFETCH(QByteArray, name);
    QFETCH(bool, earlierBook);
    QFETCH(bool, copy);
    const QByteArray bookFile = "/home/someone/pbook.dat";
    QCOMPARE(isEarlierBookName(bookFile, name), earlierBook);
    QCOMPARE(isEarlierBookCopy(bookFile, name), copy);
}

void TestEarlierBooks::emptiedProtectedBookAsksBeforeWritingPlain_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("removed"); // the book is gone instead of cut to zero bytes
    QTest::newRow("add") << "add" << false;
    QTest::newRow("import") << "import" << false;
    QTest::newRow("append") << "append" << false;
    QTest::newRow("restore of a plain earlier book") << "restore" << false;
    QTest::newRow("add to a removed book") << "add" << true;
    QTest::newRow("import into a removed book") << "import" << true;
}

// A protected book cut to zero bytes reads as a new empty plain book; a plain write over it is refused, writing
// nothing, until the caller says the user agreed. After "Remove Master Password..." of an empty protected book the
// empty plain book is the program's own, and is written without a question. A protected book removed (by a sync, by
// another program) reads as a new empty book just as well, and asks the same.
void TestEarlierBooks::emptiedProtectedBookAsksBeforeWritingPlain() {
    QFETCH(QString, change);
    QFETCH(bool, removed);
    StoreFixture fx;
    auto key = std::make_shared<BookKey>();
    BookProtection protection(fx.dir(), key);
    RecordFile file(fx.dir(), key);
    QVERIFY(file.addRecord(makeRecord(QStringLiteral("A"))).ok());
    QVERIFY(protection.setMasterPassword(kPassword, TEST_KDF_COST).ok());
    QVERIFY(file.addRecord(makeRecord(QStringLiteral("B"))).ok());
    if (removed)
        QVERIFY(QFile::remove(fx.dataFile()));
    else
        fx.writeBytes(QByteArray());
    if (change == QLatin1String("restore")) {
        // The user's choice of a plain earlier book (older than the protected ones): restored without a question.
        const QString old = QStringLiteral("pbook-20200101T000000.000Z.dat");
        writeFile(backupsOf(fx.dir()) + QLatin1Char('/') + old, storedBytes({makeRecord(QStringLiteral("R"))}));
        const StoreStatus restored = EarlierBooks(fx.dir(), key).restore(old);
        QVERIFY2(restored.ok(), qPrintable(restored.error().message));
        QCOMPARE(fx.websites(), QStringList{"R"});
        return;
    }
    const QStringList kept = QDir(backupsOf(fx.dir())).entryList(QDir::Files);
    const auto write = [&](bool agreed) {
        ChangeOptions options;
        options.plainOverEmptiedBook = agreed;
        const Record record = makeRecord(QStringLiteral("N"));
        if (change == QLatin1String("import"))
            return file.addRecords({record}, options);
        return change == QLatin1String("add") ? file.addRecord(record, options) : file.appendRecord(record);
    };
    const StoreStatus refused = write(false);
    QCOMPARE(refused.error().kind, StoreError::Kind::EmptiedProtectedBook);
    QCOMPARE(refused.error().message, QStringLiteral("The book \"%1\" was protected, and is now empty. Write a new "
                                                     "plain book?")
                                          .arg(fx.dataFile()));
    QCOMPARE(fx.dataFileExists(), !removed);
    QCOMPARE(fx.readBytes(), QByteArray());
    QCOMPARE(QDir(backupsOf(fx.dir())).entryList(QDir::Files), kept);
    if (change == QLatin1String("append"))
        return; // no command: it has no way to agree
    const StoreStatus agreed = write(true);
    QVERIFY2(agreed.ok(), qPrintable(agreed.error().message));
    QCOMPARE(fx.websites(), QStringList{"N"});
    // Asked once: the newest earlier book is the empty plain one now.
    QVERIFY(file.addRecord(makeRecord(QStringLiteral("O"))).ok());

    // An empty protected book whose master password is removed: its plain successor is no emptied book.
    StoreFixture empty;
    auto emptyKey = std::make_shared<BookKey>();
    BookProtection emptyProtection(empty.dir(), emptyKey);
    QVERIFY(emptyProtection.setMasterPassword(kPassword, TEST_KDF_COST).ok());
    QVERIFY(RecordFile(empty.dir(), emptyKey).addRecord(makeRecord(QStringLiteral("A"))).ok());
    QVERIFY(RecordRewriter(empty.dir(), emptyKey).removeRecord(1, makeRecord(QStringLiteral("A"))).ok());
    QVERIFY(emptyProtection.removeMasterPassword(kPassword).ok());
    QCOMPARE(empty.readBytes(), QByteArray());
    const StoreStatus plainAdd = RecordFile(empty.dir(), nullptr).addRecord(makeRecord(QStringLiteral("P")));
    QVERIFY2(plainAdd.ok(), qPrintable(plainAdd.error().message));
}

enum class Hostile { LinkToFolder, OpenToAll, OtherOwner, EarlierBookIsLink };
Q_DECLARE_METATYPE(Hostile)

void TestEarlierBooks::hostileFolderIsRefused_data() {
    QTest::addColumn<Hostile>("hostile");
    QTest::addColumn<QString>("why");
    QTest::newRow("a link to another folder") << Hostile::LinkToFolder << "it is a symbolic link";
    QTest::newRow("mode 0777") << Hostile::OpenToAll << "others than its owner may write in it";
    QTest::newRow("another user's") << Hostile::OtherOwner << "it belongs to another user";
    QTest::newRow("an earlier book that is a link") << Hostile::EarlierBookIsLink << "is a symbolic link";
}

// A folder someone else placed or may write in, or a link in it, would lead the earlier books elsewhere: every use
// is refused with a message naming the folder, nothing is followed, and nothing changes.
void TestEarlierBooks::hostileFolderIsRefused() {
    QFETCH(Hostile, hostile);
    QFETCH(QString, why);
    StoreFixture fx;
    fx.writeRecords(threeRecords());
    const QByteArray before = fx.readBytes();
    const QString folder = backupsOf(fx.dir());
    const QString elsewhere = fx.dir() + QStringLiteral("/elsewhere");
    const QString name = QStringLiteral("pbook-20260101T000000.000Z.dat");
    const QByteArray other = storedBytes({makeRecord(QStringLiteral("Other"))});
    writeFile(elsewhere + QLatin1Char('/') + name, other);
    if (hostile == Hostile::LinkToFolder) {
        QVERIFY(QFile::link(elsewhere, folder));
    } else {
        QVERIFY(QDir().mkdir(folder));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), hostile == Hostile::OpenToAll ? 0777 : 0700), 0);
    }
    if (hostile == Hostile::OtherOwner &&
        ::chown(QFile::encodeName(folder).constData(), 65534, static_cast<gid_t>(-1)) != 0)
        QSKIP("the folder cannot be given to another user here (needs root)");
    if (hostile == Hostile::EarlierBookIsLink)
        QVERIFY(QFile::link(elsewhere + QLatin1Char('/') + name, folder + QLatin1Char('/') + name));

    const StoreStatus added = RecordFile(fx.dir(), nullptr).addRecord(makeRecord(QStringLiteral("D")));
    QCOMPARE(added.error().kind, StoreError::Kind::IoFailure);
    QVERIFY2(added.error().message.contains(folder) && added.error().message.contains(why) &&
                 added.error().message.contains(QStringLiteral("The book was not changed.")),
             qPrintable(added.error().message));
    EarlierBooks earlier(fx.dir(), nullptr);
    const StoreResult<QList<EarlierBook>> listed = earlier.list();
    QVERIFY(!listed.ok());
    QVERIFY2(listed.error().message.contains(folder) && listed.error().message.contains(why),
             qPrintable(listed.error().message));
    QCOMPARE(earlier.restore(name).error().kind, StoreError::Kind::IoFailure);
    QCOMPARE(earlier.open(name, QStringLiteral("a password")).error().kind, StoreError::Kind::IoFailure);

    QCOMPARE(fx.readBytes(), before);
    // Nothing was written through a link or into a folder not the user's own.
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{name});
    QCOMPARE(readFile(elsewhere + QLatin1Char('/') + name), other);
    if (hostile != Hostile::LinkToFolder)
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 hostile == Hostile::EarlierBookIsLink ? QStringList{name} : QStringList());
}

void TestEarlierBooks::sideNoteThatIsNoFileNeverReachesTheFolder_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a link to a note") << "link";
    QTest::newRow("a dangling link") << "dangling";
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("a folder") << "folder";
}

// Something placed at the book's side note that is no file is never moved among the earlier books with the book: a
// link there would have every later change refused (a folder holding a link is never used), and the listing too.
void TestEarlierBooks::sideNoteThatIsNoFileNeverReachesTheFolder() {
    QFETCH(QString, kind);
    StoreFixture fx;
    RecordFile file(fx.dir(), nullptr);
    QVERIFY(file.addRecord(makeRecord(QStringLiteral("A"))).ok());
    const QString note = fx.dir() + QStringLiteral("/pbook.dat.note");
    const QByteArray notePath = QFile::encodeName(note);
    QVERIFY(QFile::remove(note));
    const QString target = fx.dir() + QStringLiteral("/elsewhere.txt");
    writeFile(target, "change: Add Name\n");
    if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(target, note));
    else if (kind == QLatin1String("dangling"))
        QVERIFY(QFile::link(fx.dir() + QStringLiteral("/nothing"), note));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(notePath.constData(), 0600), 0);
    else
        QVERIFY(QDir().mkdir(note));
    QVERIFY(file.addRecord(makeRecord(QStringLiteral("B"))).ok());
    const StoreStatus again = file.addRecord(makeRecord(QStringLiteral("C")));
    QVERIFY2(again.ok(), qPrintable(again.error().message));
    QVERIFY(EarlierBooks(fx.dir(), nullptr).list().ok());
    for (const QFileInfo& entry :
         QDir(backupsOf(fx.dir())).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden))
        QVERIFY2(entry.isFile() && !entry.isSymLink(), qPrintable(entry.fileName()));
    QCOMPARE(readFile(target), QByteArray("change: Add Name\n"));
}

void TestEarlierBooks::damagedPlainBookKeepsItsEarlierBooks_data() {
    QTest::addColumn<QByteArray>("damage"); // written over the book's start
    QTest::addColumn<bool>("nextIsStart");  // the program's start, or else a change
    QTest::newRow("zeros after a power cut; start") << QByteArray(4096, '\0') << true;
    QTest::newRow("zeros after a power cut; change") << QByteArray(4096, '\0') << false;
    QTest::newRow("a zero byte at its start; start") << QByteArray(1, '\0') << true;
    QTest::newRow("a protected book's magic; change") << QByteArray("\n\0PBOOK\x1a", 8) << false;
}

// A plain book damaged so that it is taken for a damaged protected one (a power cut leaves blocks of zeros) is no
// protected book: its plain earlier books, the way back to it, stay, and one restores it.
void TestEarlierBooks::damagedPlainBookKeepsItsEarlierBooks() {
    QFETCH(QByteArray, damage);
    QFETCH(bool, nextIsStart);
    StoreFixture fx;
    fx.writeRecords(threeRecords());
    RecordFile file(fx.dir(), nullptr);
    QVERIFY(file.addRecord(makeRecord(QStringLiteral("D"))).ok());
    QVERIFY(file.addRecord(makeRecord(QStringLiteral("E"))).ok());
    const QStringList kept = keptFiles(fx.dir());
    QCOMPARE(kept.size(), 2);
    QByteArray bytes = fx.readBytes();
    bytes.replace(0, damage.size(), damage);
    fx.writeBytes(bytes);
    if (nextIsStart)
        finishEarlierBooksCleaning(fx.dir());
    else
        QCOMPARE(file.addRecord(makeRecord(QStringLiteral("F"))).error().kind, StoreError::Kind::DamagedBook);
    QCOMPARE(keptFiles(fx.dir()), kept);
    const StoreStatus restored = EarlierBooks(fx.dir(), nullptr).restore(kept.last());
    QVERIFY2(restored.ok(), qPrintable(restored.error().message));
    QCOMPARE(fx.websites(), (QStringList{"A", "B", "C", "D"}));
}

void TestEarlierBooks::copiesLeftBesideTheBookGo_data() {
    QTest::addColumn<QString>("copy");
    QTest::newRow("of a killed Save Edit or Delete Record") << QStringLiteral("address.txt");
    QTest::newRow("of a killed Add Name or import") << QStringLiteral("pbook.dat.new");
}

// A change killed before its copy took the book's place leaves that copy, the book's text in the clear while the book
// is plain; a sync tool may carry one over from another machine. With no writer here holding the lock it is nobody's:
// it goes at the next start, and before the next change.
void TestEarlierBooks::copiesLeftBesideTheBookGo() {
    QFETCH(QString, copy);
    StoreFixture fx;
    fx.writeRecords(threeRecords());
    const QString left = fx.dir() + QLatin1Char('/') + copy;
    const auto leave = [&] {
        QFile file(left);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fx.readBytes());
    };
    leave();
    finishEarlierBooksCleaning(fx.dir());
    QVERIFY(!QFile::exists(left));
    leave();
    auto key = std::make_shared<BookKey>();
    QVERIFY(BookProtection(fx.dir(), key).setMasterPassword(kPassword, TEST_KDF_COST).ok());
    QVERIFY(!QFile::exists(left));
}

QTEST_GUILESS_MAIN(TestEarlierBooks)
#include "tst_earlier_books.moc"
