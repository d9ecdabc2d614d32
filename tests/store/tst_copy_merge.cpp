// Merging a conflict copy into the book through the one transaction: the book before it kept as an earlier book,
// the copy made an earlier book too, so that it is neither merged twice nor lost; and the copies that must not be
// merged (a link, damage, another book, a password not given) left where they are.
#include "store/book_key.h"
#include "store/book_protection.h"
#include "store/earlier_book_keeping.h"
#include "store/earlier_books.h"
#include "store/file_reader.h"
#include "store/keeper_id.h"
#include "store/merge/book_merge.h"
#include "store/merge/conflict_copies.h"
#include "store/record_file.h"
#include "store/record_rewriter.h"
#include "store_clock.h"
#include "store_fixture.h"

#include <QtTest>

#include <unistd.h>

namespace {
const QString kPassword = QStringLiteral("two machines' password");
const QByteArray kSyncthingCopy = "pbook.sync-conflict-20310704-120000-ABCDEF7.dat";

// One machine: a program directory with its book, its key and its clock.
struct Machine {
    StoreFixture fx;
    FixedClock clock;
    std::shared_ptr<BookKey> key = std::make_shared<BookKey>();
    RecordFile file{fx.dir(), key, clock};
    RecordRewriter rewriter{fx.dir(), key, clock};
    BookProtection protection{fx.dir(), key, clock};
    bool live = false; // on the time of day (SharedFolder), else a second on from its last change
    void tick() {
        if (!live) {
            clock.now = clock.now.addSecs(1);
            return;
        }
        QTest::qWait(2); // one change a millisecond: stamps and file times in the order of the changes
        clock.now = QDateTime::currentDateTimeUtc();
    }
};

QStringList websites(const Machine& m) {
    QStringList out;
    for (int n = 1;; ++n) {
        const StoreResult<Record> r = m.file.readRecord(n);
        if (!r.ok())
            break;
        out << r.value()[RecordField::Website];
    }
    return out;
}

int numberOf(const Machine& m, const QString& website) {
    for (int n = 1;; ++n) {
        const StoreResult<Record> r = m.file.readRecord(n);
        if (!r.ok())
            return -1;
        if (r.value()[RecordField::Website] == website)
            return n;
    }
}

void edit(Machine& m, const QString& website, RecordField field, const QString& value) {
    m.tick();
    const int n = numberOf(m, website);
    QVERIFY(n > 0);
    const Record asRead = m.file.readRecord(n).value();
    Record changed = asRead;
    changed[field] = value;
    QVERIFY(m.rewriter.replaceRecord(n, asRead, changed).ok());
}

void remove(Machine& m, const QString& website) {
    m.tick();
    const int n = numberOf(m, website);
    QVERIFY(n > 0);
    QVERIFY(m.rewriter.removeRecord(n, m.file.readRecord(n).value()).ok());
}

void add(Machine& m, const QString& website) {
    m.tick();
    QVERIFY(m.file.addRecord(makeRecord(website)).ok());
}

// The other machine's book arrives beside this one's as a conflict copy.
ConflictCopy arrive(const Machine& from, const Machine& to, const QByteArray& name = kSyncthingCopy) {
    const QString path = to.fx.dir() + QLatin1Char('/') + QString::fromLatin1(name);
    writeFile(path, from.fx.readBytes());
    const StoreResult<std::vector<ConflictCopy>> found = findConflictCopies(to.fx.dir());
    if (!found.ok() || found.value().size() != 1)
        return {};
    return found.value().front();
}

QStringList keptFiles(const QString& dir) {
    return QDir(dir + QStringLiteral("/backups")).entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name);
}

void protect(Machine& m, const QStringList& sites) {
    for (const QString& s : sites)
        QVERIFY(m.file.addRecord(makeRecord(s)).ok());
    QVERIFY(m.protection.setMasterPassword(kPassword, TEST_KDF_COST).ok());
}

// Machine b starts from a's book as the sync tool carried it across.
void syncFrom(const Machine& a, Machine& b) {
    b.fx.writeBytes(a.fx.readBytes());
    b.clock.now = a.clock.now;
    if (!a.key->isUnlocked() || b.key->isUnlocked())
        return;
    QVERIFY(b.protection.unlock(kPassword).ok());
}
} // namespace

class TestCopyMerge : public QObject {
    Q_OBJECT

private slots:
    void protectedCopyMergesAndBecomesAnEarlierBook();
    void sameFieldOnBothKeepsTheOtherValue();
    void plainCopyMergesAgainstTheirCommonEarlierBook_data();
    void plainCopyMergesAgainstTheirCommonEarlierBook();
    void plainCopiesMergeAgainstABookBothSidesHad();
    void copyUnderAnotherPassword();
    void copiesNotMergedStayWhereTheyAre_data();
    void copiesNotMergedStayWhereTheyAre();
};

void TestCopyMerge::protectedCopyMergesAndBecomesAnEarlierBook() {
    Machine a, b;
    protect(a, {"one", "two", "three"});
    syncFrom(a, b);
    // Both change the book before the tool carries a change across.
    edit(a, QStringLiteral("one"), RecordField::UserName, QStringLiteral("a-user"));
    add(a, QStringLiteral("four"));
    b.tick();
    edit(b, QStringLiteral("two"), RecordField::Password, QStringLiteral("b-password"));
    remove(b, QStringLiteral("three"));
    add(b, QStringLiteral("five"));
    const ConflictCopy copy = arrive(b, a);
    QCOMPARE(copy.tool, SyncTool::Syncthing);
    const QStringList keptBefore = keptFiles(a.fx.dir());

    a.tick();
    const StoreResult<CopyMerge> preview = previewCopy(a.fx.dir(), copy, a.key, nullptr, a.clock);
    QVERIFY2(preview.ok(), qPrintable(preview.error().message));
    QVERIFY(preview.value().baseFound);
    const StoreResult<MergeReport> merged = mergeCopy(a.fx.dir(), copy, a.key, nullptr, a.clock);
    QVERIFY2(merged.ok(), qPrintable(merged.error().message));
    const MergeReport& report = merged.value();
    QCOMPARE(report.items.size(), preview.value().report.items.size());
    QCOMPARE(report.count(MergeItem::Kind::Added), qint64(1));
    QCOMPARE(report.count(MergeItem::Kind::Changed), qint64(1));
    QCOMPARE(report.count(MergeItem::Kind::Deleted), qint64(1));
    QCOMPARE(report.count(MergeItem::Kind::Conflict), qint64(0));

    QStringList sites = websites(a);
    sites.sort();
    QCOMPARE(sites, (QStringList{"five", "four", "one", "two"}));
    QCOMPARE(a.file.readRecord(numberOf(a, "one")).value()[RecordField::UserName], QStringLiteral("a-user"));
    QCOMPARE(a.file.readRecord(numberOf(a, "two")).value()[RecordField::Password], QStringLiteral("b-password"));
    // The copy went into the earlier books, with the book as it was before the merge: two more.
    QVERIFY(!QFileInfo::exists(QFile::decodeName(copy.path)));
    QCOMPARE(keptFiles(a.fx.dir()).size(), keptBefore.size() + 2);
    const StoreResult<QList<EarlierBook>> listed = EarlierBooks(a.fx.dir(), a.key, a.clock).list();
    QVERIFY(listed.ok());
    // The newest is the copy, which the merge replaced.
    QCOMPARE(listed.value().at(0).changeText(), QStringLiteral("Merge Copies...: 1 added, 1 changed, 1 deleted"));
    // Nothing left to merge.
    QVERIFY(findConflictCopies(a.fx.dir()).value().empty());
    // The same copy arriving again brings nothing.
    const QByteArray bookNow = a.fx.readBytes();
    const ConflictCopy again = arrive(b, a);
    const StoreResult<MergeReport> second = mergeCopy(a.fx.dir(), again, a.key, nullptr, a.clock);
    QVERIFY2(second.ok(), qPrintable(second.error().message));
    QVERIFY(second.value().changesNothing());
    QCOMPARE(a.fx.readBytes(), bookNow);
}

void TestCopyMerge::sameFieldOnBothKeepsTheOtherValue() {
    Machine a, b;
    protect(a, {"one"});
    syncFrom(a, b);
    edit(a, QStringLiteral("one"), RecordField::Password, QStringLiteral("a-password"));
    b.tick();
    b.tick(); // the copy's change is the newer
    edit(b, QStringLiteral("one"), RecordField::Password, QStringLiteral("b-password"));
    const qint64 aChanged = a.clock.now.toMSecsSinceEpoch();
    const ConflictCopy copy = arrive(b, a);
    a.tick();
    const StoreResult<MergeReport> merged = mergeCopy(a.fx.dir(), copy, a.key, nullptr, a.clock);
    QVERIFY2(merged.ok(), qPrintable(merged.error().message));
    QCOMPARE(merged.value().count(MergeItem::Kind::Conflict), qint64(1));
    const Record r = a.file.readRecord(1).value();
    QCOMPARE(r[RecordField::Password], QStringLiteral("b-password"));
    QCOMPARE(r.extras.ownFields.size(), std::size_t(1));
    QCOMPARE(r.extras.ownFields.front(),
             (OwnField{otherValueName(fieldLabel(int(RecordField::Password)), aChanged), "a-password", true}));
}

// Two machines whose folders a sync tool keeps the same, as one folder: b's "pbook.dat" links to a's, so that the
// book and its earlier books are both machines'. Each keeps earlier books under its own id, on a clock that is the
// time of day, so that the files' times and the earlier books' stamps are one time line as they are on two machines.
struct SharedFolder {
    Machine a, b;
    SharedFolder() {
        QVERIFY(QFile::remove(b.fx.dataFile()) || !QFileInfo::exists(b.fx.dataFile()));
        writeFile(a.fx.dataFile(), {});
        QVERIFY(QFile::link(a.fx.dataFile(), b.fx.dataFile()));
        QVERIFY(!makeKeeperId(a.fx.dir()).isEmpty());
        QVERIFY(!makeKeeperId(b.fx.dir()).isEmpty());
        QVERIFY(keeperIdOf(a.fx.dir()) != keeperIdOf(b.fx.dir()));
        a.live = b.live = true;
    }
    // Both change the book while the link is paused: b's book stays, a's is left beside it as the copy named name,
    // bearing the time a wrote it.
    void apart(const std::function<void(Machine&)>& onA, const std::function<void(Machine&)>& onB,
               const QString& name) {
        const QByteArray before = a.fx.readBytes();
        onA(a);
        const QByteArray aBook = a.fx.readBytes();
        const QDateTime aWritten = QFileInfo(a.fx.dataFile()).lastModified();
        a.fx.writeBytes(before);
        onB(b);
        const QString copy = a.fx.dir() + QLatin1Char('/') + name;
        writeFile(copy, aBook);
        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(aWritten, QFileDevice::FileModificationTime));
    }
    void addOnBoth(const QString& aSite, const QString& bSite, const QString& name) {
        apart([&](Machine& m) { add(m, aSite); }, [&](Machine& m) { add(m, bSite); }, name);
    }
    // a merges every copy beside the book, oldest first; the reports.
    std::vector<MergeReport> mergeAll() {
        std::vector<MergeReport> reports;
        const StoreResult<std::vector<ConflictCopy>> copies = findConflictCopies(a.fx.dir());
        [&] { QVERIFY(copies.ok()); }();
        for (const ConflictCopy& copy : copies.value()) {
            a.tick();
            const StoreResult<MergeReport> merged = mergeCopy(a.fx.dir(), copy, a.key, nullptr, a.clock);
            [&] { QVERIFY2(merged.ok(), qPrintable(merged.error().message)); }();
            if (merged.ok())
                reports.push_back(merged.value());
        }
        return reports;
    }
    QStringList sortedSites() const {
        QStringList sites = websites(a);
        sites.sort();
        return sites;
    }
};

void TestCopyMerge::plainCopyMergesAgainstTheirCommonEarlierBook_data() {
    QTest::addColumn<bool>("othersArrived");
    QTest::addColumn<QStringList>("merged");
    // A record removed on either side stays removed; one added on either is added.
    QTest::newRow("both machines' earlier books here") << true << QStringList{"five", "four", "three"};
    // The book's writer kept no earlier book here (yet): no base, a union, nothing lost.
    QTest::newRow("the other machine's not arrived") << false << QStringList{"five", "four", "one", "three", "two"};
}

void TestCopyMerge::plainCopyMergesAgainstTheirCommonEarlierBook() {
    QFETCH(bool, othersArrived);
    QFETCH(QStringList, merged);
    SharedFolder f;
    for (const char* s : {"one", "two", "three"})
        add(f.a, QString::fromLatin1(s));
    f.apart(
        [](Machine& a) {
            remove(a, QStringLiteral("one"));
            add(a, QStringLiteral("four"));
        },
        [](Machine& b) {
            remove(b, QStringLiteral("two"));
            add(b, QStringLiteral("five"));
        },
        QStringLiteral("pbook (conflicted copy 2031-07-04 120000).dat"));
    if (!othersArrived)
        for (const QString& name : keptFiles(f.a.fx.dir()))
            if (name.contains(QString::fromLatin1(keeperIdOf(f.b.fx.dir()))))
                QVERIFY(QFile::remove(f.a.fx.dir() + QStringLiteral("/backups/") + name));
    const std::vector<MergeReport> reports = f.mergeAll();
    QCOMPARE(reports.size(), std::size_t(1));
    QCOMPARE(reports.front().unionMerge, !othersArrived);
    QCOMPARE(f.sortedSites(), merged);
    QVERIFY(findConflictCopies(f.a.fx.dir()).value().empty());
}

void TestCopyMerge::plainCopiesMergeAgainstABookBothSidesHad() {
    SharedFolder f;
    for (const char* s : {"one", "two", "three"})
        add(f.a, QString::fromLatin1(s));
    f.addOnBoth(QStringLiteral("a1"), QStringLiteral("b1"),
                QStringLiteral("pbook.sync-conflict-20310704-120001-A.dat"));
    // A second copy while the first is not merged yet. The book both machines kept before this round holds b1, which
    // the first copy never saw: taken as its base, b1 would count as deleted there.
    f.addOnBoth(QStringLiteral("a2"), QStringLiteral("b2"),
                QStringLiteral("pbook.sync-conflict-20310704-120002-A.dat"));
    const std::vector<MergeReport> reports = f.mergeAll();
    QCOMPARE(reports.size(), std::size_t(2));
    for (const MergeReport& r : reports) {
        QCOMPARE(r.count(MergeItem::Kind::Deleted), 0);
        QVERIFY(!r.unionMerge);
    }
    QCOMPARE(f.sortedSites(), (QStringList{"a1", "a2", "b1", "b2", "one", "three", "two"}));
}

void TestCopyMerge::copyUnderAnotherPassword() {
    Machine a, b;
    protect(a, {"one"});
    syncFrom(a, b);
    add(b, QStringLiteral("two"));
    QVERIFY(b.protection.changeMasterPassword(kPassword, QStringLiteral("other"), TEST_KDF_COST).ok());
    const ConflictCopy copy = arrive(b, a);
    // Neither key opens it: it is not merged, and stays for the next start.
    const StoreResult<MergeReport> locked = mergeCopy(a.fx.dir(), copy, a.key, nullptr, a.clock);
    QCOMPARE(locked.error().kind, StoreError::Kind::BookLocked);
    QVERIFY(QFileInfo::exists(QFile::decodeName(copy.path)));
    QCOMPARE(openCopyKey(copy, QStringLiteral("wrong")).error().kind, StoreError::Kind::WrongPassword);
    const StoreResult<std::shared_ptr<BookKey>> key = openCopyKey(copy, QStringLiteral("other"));
    QVERIFY(key.ok());
    a.tick();
    const StoreResult<MergeReport> merged = mergeCopy(a.fx.dir(), copy, a.key, key.value().get(), a.clock);
    QVERIFY2(merged.ok(), qPrintable(merged.error().message));
    QCOMPARE(websites(a), (QStringList{"one", "two"}));
    // Kept as an earlier book under the book's own key: the book's password opens every one of them.
    const StoreResult<QList<EarlierBook>> listed = EarlierBooks(a.fx.dir(), a.key, a.clock).list();
    QVERIFY(listed.ok());
    for (const EarlierBook& e : listed.value())
        QVERIFY2(e.recordCount.has_value(), qPrintable(e.fileName));
}

void TestCopyMerge::copiesNotMergedStayWhereTheyAre_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error");
    QTest::newRow("a link") << "link" << int(StoreError::Kind::WrongBookKind);
    QTest::newRow("a folder") << "folder" << int(StoreError::Kind::WrongBookKind);
    QTest::newRow("damaged") << "damaged" << int(StoreError::Kind::DamagedBook);
    QTest::newRow("over the size cap") << "large" << int(StoreError::Kind::IoFailure);
    QTest::newRow("another book") << "other" << int(StoreError::Kind::WrongBookKind);
}

void TestCopyMerge::copiesNotMergedStayWhereTheyAre() {
    QFETCH(QString, kind);
    QFETCH(int, error);
    Machine a, b;
    protect(a, {"one"});
    syncFrom(a, b);
    const QString path = a.fx.dir() + QLatin1Char('/') + QString::fromLatin1(kSyncthingCopy);
    if (kind == QStringLiteral("link")) {
        QVERIFY(QFile::link(b.fx.dataFile(), path));
    } else if (kind == QStringLiteral("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QStringLiteral("large")) {
        QFile large(path);
        QVERIFY(large.open(QIODevice::WriteOnly));
        QVERIFY(large.resize(DATA_FILE_MAX_BYTES + 1)); // sparse: no disk taken
    } else if (kind == QStringLiteral("damaged")) {
        QByteArray bytes = b.fx.readBytes();
        bytes[bytes.size() - 3] = char(bytes[bytes.size() - 3] ^ 1);
        writeFile(path, bytes);
    } else {
        Machine c;
        QVERIFY(c.file.addRecord(makeRecord(QStringLiteral("stranger"))).ok());
        QVERIFY(c.protection.setMasterPassword(kPassword, TEST_KDF_COST).ok());
        // Under the same password, but no record in common.
        QVERIFY(c.key->isUnlocked());
        writeFile(path, c.fx.readBytes());
        const StoreResult<std::vector<ConflictCopy>> found = findConflictCopies(a.fx.dir());
        const StoreResult<MergeReport> merged =
            mergeCopy(a.fx.dir(), found.value().front(), a.key, c.key.get(), a.clock);
        QCOMPARE(int(merged.error().kind), error);
        QVERIFY(QFileInfo::exists(path));
        return;
    }
    const QByteArray bookBefore = a.fx.readBytes();
    const StoreResult<std::vector<ConflictCopy>> found = findConflictCopies(a.fx.dir());
    QVERIFY(found.ok());
    QCOMPARE(found.value().size(), std::size_t(1));
    const StoreResult<MergeReport> merged = mergeCopy(a.fx.dir(), found.value().front(), a.key, nullptr, a.clock);
    QCOMPARE(int(merged.error().kind), error);
    QVERIFY(QFileInfo::exists(path) || QFileInfo(path).isSymLink());
    QCOMPARE(a.fx.readBytes(), bookBefore);
}

QTEST_GUILESS_MAIN(TestCopyMerge)
#include "tst_copy_merge.moc"
