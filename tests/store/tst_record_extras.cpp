// What a protected book's record holds beyond its eleven fields (one-time code, notes, further web locations, own
// fields, tags) and who it is (identity, change times, deletion marks): kept with the record through every change,
// read by the second reader, refused where a plain book cannot keep it, and damage when malformed.

#include "store/book_key.h"
#include "store/book_protection.h"
#include "store/earlier_books.h"
#include "store/merge/book_merge.h"
#include "store/protected_book.h"
#include "store/record_file.h"
#include "store/record_identity.h"
#include "store/record_rewriter.h"
#include "store/store_errors.h"
#include "store/text_codec.h"
#include "store_clock.h"
#include "store_fixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QtEndian>

#include <map>

using Kind = StoreError::Kind;

namespace {

const QString kPassword = QStringLiteral("extras master password");

// Extras of every kind, told apart by name, with the characters the line escapes and a line break.
RecordExtras extrasFor(const QString& name) {
    RecordExtras extras;
    extras.oneTimeCode = QStringLiteral("otpauth://totp/%1:me?secret=JBSWY3DPEHPK3PXP&issuer=%1").arg(name);
    extras.notes = QStringLiteral("recovery codes for %1:\n1111-2222, 3333%4444\r\n\ttabbed\0end").arg(name);
    extras.webLocations = {QStringLiteral("https://login.%1.example/").arg(name),
                           QStringLiteral("https://%1.example/a,b?x=%2C").arg(name)};
    extras.ownFields = {
        OwnField{QStringLiteral("PIN"), name + QStringLiteral("-4711"), true},
        OwnField{QStringLiteral("Account, no."), QStringLiteral("%1 \u00e9\u4e2d\U0001F600").arg(name), false}};
    extras.tags = {QStringLiteral("work"), name + QStringLiteral("-tag")};
    extras.ignoredInCheck = name.size() % 2 == 1;
    return extras;
}

Record fullRecord(const QString& name) {
    Record r = makeRecord(name);
    r.extras = extrasFor(name);
    return r;
}

struct Book {
    StoreFixture fixture;
    FixedClock clock;
    std::shared_ptr<BookKey> key = std::make_shared<BookKey>();
    RecordFile file{fixture.dir(), key, clock};
    RecordRewriter rewriter{fixture.dir(), key, clock};
    BookProtection protection{fixture.dir(), key, clock};

    StoreStatus protect() { return protection.setMasterPassword(kPassword, TEST_KDF_COST); }
    QList<Record> records() const {
        QList<Record> all;
        const StoreStatus status = file.readRecords([&](int, const RecordLines& lines) { all.append(lines.record()); });
        if (!status.ok())
            qWarning("%s", qPrintable(status.error().message));
        return all;
    }
    void later(qint64 ms) { clock.now = clock.now.addMSecs(ms); }
    qint64 now() const { return clock.now.toMSecsSinceEpoch(); }
};

// The second reader and writer, made from the format's document alone.
QJsonDocument secondReader(const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VARNOLET_MASTER_PASSWORD"), kPassword);
    env.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(PROTECTED_BOOK_READER)} + arguments);
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qWarning("second reader: %s", process.readAllStandardError().constData());
    return QJsonDocument::fromJson(process.readAllStandardOutput());
}

QJsonObject asJson(const Record& r) {
    QJsonArray fields;
    for (const QString& f : r.fields)
        fields.append(f);
    QJsonArray changed;
    for (qint64 t : r.identity.changed)
        changed.append(t);
    QJsonArray own;
    for (const OwnField& f : r.extras.ownFields)
        own.append(QJsonArray{f.name, f.value, f.hidden});
    return QJsonObject{{"fields", fields},
                       {"id", QString::fromLatin1(idToHex(r.identity.id))},
                       {"created", r.identity.created},
                       {"changed", changed},
                       {"code", r.extras.oneTimeCode},
                       {"notes", r.extras.notes},
                       {"urls", QJsonArray::fromStringList(r.extras.webLocations)},
                       {"own", own},
                       {"tags", QJsonArray::fromStringList(r.extras.tags)},
                       {"check", r.extras.ignoredInCheck}};
}

QJsonArray asJson(const QList<Record>& records) {
    QJsonArray all;
    for (const Record& r : records)
        all.append(asJson(r));
    return all;
}

// The plain text of a book's section: its entries, as the second reader gives them.
QStringList deletedIds(const QString& book) {
    QStringList ids;
    for (const QJsonValue& entry : secondReader({QStringLiteral("entries"), book}).array())
        if (entry.toArray().first() == QJsonValue("deleted"))
            ids.append(entry.toArray().last().toString());
    return ids;
}

} // namespace

class TestRecordExtras : public QObject {
    Q_OBJECT
private slots:
    void extrasTravelWithTheirRecords();
    void changeTimes();
    void deletionMarks();
    void malformedLinesAreDamage_data();
    void malformedLinesAreDamage();
    void secondReaderReadsAndWritesEveryExtra();
    void upgradeNeedsNoPasswordAndKeepsTheOtherCopyUnlocked();
    void removeMasterPasswordRefusesRecordsWithExtras();
    void largeExtrasRoundTrip();
    void mergeKeepsTheCheckFlag_data();
    void mergeKeepsTheCheckFlag();
};

// Every record holds extras of its own; after each change every record still holds its own, and its identity.
void TestRecordExtras::extrasTravelWithTheirRecords() {
    Book book;
    QVERIFY(book.protect().ok());
    QList<Record> added;
    for (const char* name : {"mango", "apple", "zebra", "kiwi", "banana"})
        added.append(fullRecord(QString::fromLatin1(name)));
    QVERIFY(book.file.addRecords(added).ok());
    std::map<QString, QByteArray> idOf;
    const auto check = [&](const char* after) {
        const QList<Record> all = book.records();
        QVERIFY2(!all.isEmpty(), after);
        for (const Record& r : all) {
            const QString name = r[RecordField::Website];
            QVERIFY2(r.extras == extrasFor(name), qPrintable(QStringLiteral("%1 after %2").arg(name, after)));
            QCOMPARE(r[RecordField::UserName], makeRecord(name)[RecordField::UserName]);
            QCOMPARE(r.identity.id.size(), RECORD_ID_BYTES);
            if (idOf.count(name))
                QVERIFY2(idOf[name] == r.identity.id, qPrintable(QStringLiteral("%1 after %2").arg(name, after)));
            idOf[name] = r.identity.id;
        }
        for (qsizetype i = 1; i < all.size(); ++i)
            QVERIFY(all[i - 1][RecordField::Website] <= all[i][RecordField::Website]);
    };
    check("import");
    QVERIFY(book.file.addRecord(fullRecord(QStringLiteral("cherry"))).ok());
    check("add");
    // An edit of the first record's password moves nothing else.
    Record first = book.records().first();
    Record edited = first;
    edited[RecordField::Password] = QStringLiteral("changed");
    QVERIFY(book.rewriter.replaceRecord(1, first, edited).ok());
    check("edit");
    // A rename sorts the record to the end.
    Record renamed = book.records().first();
    const Record moved = fullRecord(QStringLiteral("zzz"));
    QVERIFY(book.rewriter.replaceRecord(1, renamed, moved).ok());
    QCOMPARE(book.records().last().identity.id, renamed.identity.id);
    idOf.erase(QStringLiteral("apple"));
    idOf[QStringLiteral("zzz")] = renamed.identity.id;
    check("rename");
    const QList<Record> beforeDelete = book.records();
    QVERIFY(book.rewriter.removeRecord(3, beforeDelete[2]).ok());
    check("delete");
    QVERIFY(book.file.sortRecords().ok());
    check("sort");
    QVERIFY(book.protection.changeMasterPassword(kPassword, QStringLiteral("another"), TEST_KDF_COST).ok());
    check("change of the master password");
    // The earlier book of before the delete comes back whole, its deleted record with it, the same one.
    EarlierBooks earlier(book.fixture.dir(), book.key, book.clock);
    const QList<EarlierBook> listed = earlier.list().value();
    const auto beforeDeleteBook = std::find_if(listed.begin(), listed.end(), [](const EarlierBook& e) {
        return e.changeText().startsWith(QLatin1String("Delete Record"));
    });
    QVERIFY(beforeDeleteBook != listed.end());
    QVERIFY(earlier.restore(beforeDeleteBook->fileName).ok());
    QCOMPARE(book.records().size(), beforeDelete.size());
    check("restore");
}

void TestRecordExtras::changeTimes() {
    Book book;
    QVERIFY(book.protect().ok());
    const qint64 created = book.now();
    QVERIFY(book.file.addRecord(fullRecord(QStringLiteral("site"))).ok());
    Record stored = book.records().first();
    QCOMPARE(stored.identity.created, created);
    QCOMPARE(stored.identity.lastChanged(), created);

    // Filed unchanged: the times stay.
    book.later(1000);
    QVERIFY(book.rewriter.replaceRecord(1, stored, stored).ok());
    QCOMPARE(book.records().first().identity, stored.identity);

    // A field and an extra change: those two parts alone get the time.
    book.later(1000);
    Record edited = stored;
    edited[RecordField::Answer2] = QStringLiteral("new answer");
    edited.extras.tags.append(QStringLiteral("more"));
    QVERIFY(book.rewriter.replaceRecord(1, stored, edited).ok());
    const RecordIdentity after = book.records().first().identity;
    QCOMPARE(after.id, stored.identity.id);
    QCOMPARE(after.created, created);
    for (int part = 0; part < RECORD_PARTS; ++part) {
        const bool changed = part == int(RecordField::Answer2) || part == int(RecordPart::Tags);
        QCOMPARE(after.changed[std::size_t(part)], changed ? book.now() : created);
    }
    QCOMPARE(after.lastChanged(), book.now());

    // The check's flag alone: filed, and no part's time moves (it is a choice about the check, not content).
    book.later(1000);
    Record flagged = book.records().first();
    flagged.extras.ignoredInCheck = !flagged.extras.ignoredInCheck;
    QVERIFY(book.rewriter.replaceRecord(1, book.records().first(), flagged).ok());
    QCOMPARE(book.records().first().extras.ignoredInCheck, flagged.extras.ignoredInCheck);
    QCOMPARE(book.records().first().identity, after);

    // A record read before the book was changed by another copy no longer is the record: the edit is refused.
    Record stale = stored;
    stale[RecordField::Answer2] = QStringLiteral("again");
    QCOMPARE(book.rewriter.replaceRecord(1, stored, stale).error().kind, Kind::RecordChanged);
}

void TestRecordExtras::deletionMarks() {
    Book book;
    QVERIFY(book.protect().ok());
    QVERIFY(book.file.addRecords({fullRecord("a"), fullRecord("b"), fullRecord("c")}).ok());
    const QList<Record> all = book.records();
    const qint64 deletedAt = book.now();
    QVERIFY(book.rewriter.removeRecord(2, all[1]).ok());
    const QString mark =
        QString::fromLatin1(idToHex(all[1].identity.id)) + QLatin1Char(' ') + QString::number(deletedAt);
    QCOMPARE(deletedIds(book.fixture.dataFile()), QStringList{mark});
    // Kept through later changes, and through a change of the master password.
    book.later(1000);
    QVERIFY(book.file.addRecord(fullRecord("d")).ok());
    QVERIFY(book.protection.changeMasterPassword(kPassword, kPassword, TEST_KDF_COST).ok());
    QCOMPARE(deletedIds(book.fixture.dataFile()), QStringList{mark});
    // A year on it is still kept while an earlier book older than it is; once none is, it goes.
    book.later(DELETION_MARKS_KEPT_MS + 1000);
    QVERIFY(book.file.addRecord(fullRecord("e")).ok());
    QCOMPARE(deletedIds(book.fixture.dataFile()), QStringList{mark});
    QVERIFY(QDir(book.fixture.dir() + QStringLiteral("/backups")).removeRecursively());
    QVERIFY(book.file.addRecord(fullRecord("f")).ok());
    QCOMPARE(deletedIds(book.fixture.dataFile()), QStringList());
}

void TestRecordExtras::malformedLinesAreDamage_data() {
    QTest::addColumn<QByteArray>("line");
    const QByteArray changed = "\tchanged=,,,,,,,,,,,,,,,";
    const QByteArray id = "xid=0123456789abcdef0123456789abcdef\tcreated=1000";
    QTest::newRow("no id") << QByteArray("xcreated=1000") + changed;
    QTest::newRow("id too short") << QByteArray("xid=0123\tcreated=1000") + changed;
    QTest::newRow("id in upper case") << QByteArray("xid=0123456789ABCDEF0123456789ABCDEF\tcreated=1000") + changed;
    QTest::newRow("no changed") << id;
    QTest::newRow("fifteen change times") << id + "\tchanged=,,,,,,,,,,,,,,";
    QTest::newRow("a time not a number") << id + "\tchanged=,,,,,,,,,,,,,,,x1";
    QTest::newRow("unknown kind") << id + changed + "\tcolour=red";
    QTest::newRow("bad escape") << id + changed + "\tnotes=50%";
    QTest::newRow("escape of a letter") << id + changed + "\tnotes=%41";
    QTest::newRow("two codes") << id + changed + "\tcode=A\tcode=B";
    QTest::newRow("out of order") << id + changed + "\ttag=a\turl=https://x";
    QTest::newRow("own field without kind") << id + changed + "\tfield=PIN,1234";
    QTest::newRow("check flag twice") << id + changed + "\tcheck=ignore\tcheck=ignore";
    QTest::newRow("check flag of another value") << id + changed + "\tcheck=yes";
    QTest::newRow("check flag empty") << id + changed + "\tcheck=";
    QTest::newRow("check flag before a tag") << id + changed + "\tcheck=ignore\ttag=a";
    QTest::newRow("identity twice") << QByteArray("twice");
    QTest::newRow("malformed deletion mark") << QByteArray("mark");
}

// A protected book whose text is whole (its seal checks out) but whose identity lines are malformed is damaged: it
// is told as such and never written over.
void TestRecordExtras::malformedLinesAreDamage() {
    QFETCH(QByteArray, line);
    Book book;
    QVERIFY(book.protect().ok());
    const QByteArray good = encodeRecord(
        [] {
            Record r = makeRecord(QStringLiteral("good"));
            r.identity = newIdentity(1000);
            return r;
        }(),
        BookEncoding::Utf8);
    QByteArray fields;
    for (const QString& l : storedLines(makeRecord(QStringLiteral("bad"))))
        fields += l.toUtf8() + "\r\n";
    QByteArray text;
    if (line == "twice")
        text = good + good;
    else if (line == "mark")
        text = good + QByteArray(1, '\0') + "deleted: 0123 5\n";
    else
        text = fields + line + "\r\n" + good;
    QByteArray sealed;
    const QByteArray bytes = sealProtectedBook({QByteArrayView(text)}, *book.key, sealed).toByteArray();
    book.fixture.writeBytes(bytes);
    const StoreStatus read = book.file.readRecords([](int, const RecordLines&) {});
    if (line != "mark")
        QCOMPARE(read.error().kind, Kind::DamagedBook);
    QCOMPARE(book.file.addRecord(makeRecord(QStringLiteral("new"))).error().kind, Kind::DamagedBook);
    QVERIFY(book.file.sortRecords().error().kind == (line == "mark" ? Kind::None : Kind::DamagedBook));
    QCOMPARE(book.fixture.readBytes(), bytes);
    QVERIFY(!QDir(book.fixture.dir() + QStringLiteral("/backups")).exists() ||
            QDir(book.fixture.dir() + QStringLiteral("/backups")).isEmpty());
}

// The second reader, made from the format's page alone, reads every extra the program writes, and the program reads
// every extra the second writer writes.
void TestRecordExtras::secondReaderReadsAndWritesEveryExtra() {
    Book book;
    QVERIFY(book.protect().ok());
    QVERIFY(book.file.addRecords({fullRecord("beta"), fullRecord("alpha"), makeRecord("gamma")}).ok());
    const QList<Record> written = book.records();
    QCOMPARE(secondReader({QStringLiteral("full"), book.fixture.dataFile()}).array(), asJson(written));

    // The other way: records with identities, times and every extra of the writer's own making.
    QList<Record> given = {fullRecord("one"), fullRecord("two")};
    for (int i = 0; i < given.size(); ++i) {
        given[i].identity = newIdentity(1700000000000 + i);
        given[i].identity.changed[std::size_t(RecordPart::Notes)] = 1800000000000 + i;
    }
    given[1].extras.ownFields.push_back(OwnField{QString(), QString(), false});
    given[1].extras.tags.append(QStringLiteral("tab\there"));
    Book other;
    secondReader({QStringLiteral("write"), other.fixture.dataFile(), QString::number(TEST_KDF_COST.passes),
                  QString::number(TEST_KDF_COST.memoryBytes)},
                 QJsonDocument(asJson(given)).toJson());
    QVERIFY(other.protection.unlock(kPassword).ok());
    const QList<Record> read = other.records();
    QCOMPARE(read, given);
    for (int i = 0; i < given.size(); ++i)
        QCOMPARE(read[i].identity, given[i].identity);
}

// Two running copies share a book of version 1. The first change of one writes version 3 without asking for the
// master password; the other copy's key still opens it (it was not protected anew), and its edit of a record it read
// before the upgrade (no identity then) goes through.
void TestRecordExtras::upgradeNeedsNoPasswordAndKeepsTheOtherCopyUnlocked() {
    Book book;
    QJsonArray plain;
    for (const char* name : {"Zoo", "Mail"}) {
        QJsonArray fields;
        for (const QString& f : makeRecord(QString::fromLatin1(name)).fields)
            fields.append(f);
        plain.append(fields);
    }
    secondReader({QStringLiteral("write"), book.fixture.dataFile(), QString::number(TEST_KDF_COST.passes),
                  QString::number(TEST_KDF_COST.memoryBytes), QStringLiteral("1")},
                 QJsonDocument(plain).toJson());
    QCOMPARE(qFromLittleEndian<quint16>(book.fixture.readBytes().constData() + 8), quint16(1));
    QVERIFY(book.protection.unlock(kPassword).ok());
    auto otherKey = std::make_shared<BookKey>();
    BookProtection otherProtection(book.fixture.dir(), otherKey);
    RecordRewriter otherRewriter(book.fixture.dir(), otherKey);
    QVERIFY(otherProtection.unlock(kPassword).ok());
    const Record readBefore = RecordFile(book.fixture.dir(), otherKey).readRecord(1).value();
    QVERIFY(readBefore.identity.isEmpty());

    QVERIFY(book.file.addRecord(fullRecord(QStringLiteral("Bank"))).ok());
    QCOMPARE(qFromLittleEndian<quint16>(book.fixture.readBytes().constData() + 8), quint16(3));
    const QList<Record> upgraded = book.records();
    QCOMPARE(upgraded.size(), 3);
    for (const Record& r : upgraded)
        QCOMPARE(r.identity.id.size(), RECORD_ID_BYTES);
    QVERIFY(otherProtection.isUnlocked());
    QVERIFY(keyFitsBook(*otherKey, book.fixture.readBytes().first(PROTECTED_DETECT_BYTES)));
    Record edited = readBefore;
    edited[RecordField::Password] = QStringLiteral("edited by the other copy");
    // Record 1 is now "Bank": the other copy's record 2 is its "Mail".
    const StoreResult<RewriteOutcome> replaced = otherRewriter.replaceRecord(2, readBefore, edited);
    QVERIFY2(replaced.ok(), qPrintable(replaced.error().message));
    const QList<Record> after = book.records();
    QCOMPARE(after[1][RecordField::Password], QStringLiteral("edited by the other copy"));
    QCOMPARE(after[1].identity.id, upgraded[1].identity.id);
}

void TestRecordExtras::removeMasterPasswordRefusesRecordsWithExtras() {
    Book book;
    QVERIFY(book.protect().ok());
    QList<Record> records;
    for (int i = 0; i < 23; ++i)
        records.append(fullRecord(QStringLiteral("site%1").arg(i, 2, 10, QLatin1Char('0'))));
    records.append(makeRecord(QStringLiteral("without")));
    QVERIFY(book.file.addRecords(records).ok());
    const QByteArray before = book.fixture.readBytes();
    const StoreStatus refused = book.protection.removeMasterPassword(kPassword);
    QCOMPARE(refused.error().kind, Kind::NotStorable);
    const QString message = refused.error().message;
    QVERIFY2(message.startsWith(QLatin1String("23 records hold a one-time code")), qPrintable(message));
    QVERIFY2(message.contains(QLatin1String("Record 20 (website \"site19\")")), qPrintable(message));
    QVERIFY2(!message.contains(QLatin1String("site20")), qPrintable(message));
    QVERIFY2(message.endsWith(QLatin1String("and 3 more records.")), qPrintable(message));
    QCOMPARE(book.fixture.readBytes(), before);

    // Without extras the book goes plain, byte for byte the plain book of the fields: identities, times, deletion
    // marks and the check's flag are dropped without a word.
    Book plainAgain;
    QVERIFY(plainAgain.protect().ok());
    Record flagged = makeRecord("b");
    flagged.extras.ignoredInCheck = true;
    QVERIFY(plainAgain.file.addRecords({flagged, makeRecord("a"), makeRecord("c")}).ok());
    QVERIFY(plainAgain.records()[1].extras.ignoredInCheck);
    QVERIFY(plainAgain.rewriter.removeRecord(3, makeRecord("c")).ok());
    QVERIFY(plainAgain.protection.removeMasterPassword(kPassword).ok());
    QCOMPARE(plainAgain.fixture.readBytes(), storedBytes({makeRecord("a"), makeRecord("b")}));
}

void TestRecordExtras::largeExtrasRoundTrip() {
    Book book;
    QVERIFY(book.protect().ok());
    Record big = makeRecord(QStringLiteral("big"));
    big.extras.notes = QString(1 << 20, QChar(u'n'));
    big.extras.notes[1000] = QChar(u'\n');
    for (int i = 0; i < 1000; ++i)
        big.extras.ownFields.push_back(
            OwnField{QStringLiteral("field %1").arg(i), QStringLiteral("value %1").arg(i), i % 2 == 0});
    QVERIFY(book.file.addRecord(big).ok());
    QCOMPARE(book.file.readRecord(1).value(), big);
    // A plain book refuses it, saying why.
    Book plain;
    const StoreStatus refused = plain.file.addRecord(big);
    QCOMPARE(refused.error().kind, Kind::NotStorable);
    QVERIFY(!plain.fixture.dataFileExists());
}

void TestRecordExtras::mergeKeepsTheCheckFlag_data() {
    QTest::addColumn<bool>("inBook");
    QTest::addColumn<bool>("inCopy");
    QTest::newRow("neither") << false << false;
    QTest::newRow("book") << true << false;
    QTest::newRow("copy") << false << true;
    QTest::newRow("both") << true << true;
}

// Left out of the check on either side of a merge stays left out, with no change of the record to review.
void TestRecordExtras::mergeKeepsTheCheckFlag() {
    QFETCH(bool, inBook);
    QFETCH(bool, inCopy);
    Record base = makeRecord(QStringLiteral("bank"));
    base.identity = newIdentity(1000);
    Record book = base;
    book.extras.ignoredInCheck = inBook;
    Record copy = base;
    copy.extras.ignoredInCheck = inCopy;
    for (const bool withBase : {false, true}) {
        const MergedBook merged =
            mergeBooks(MergeSide{{book}, {}, true}, MergeSide{{copy}, {}, true},
                       withBase ? std::optional<std::vector<Record>>({base}) : std::nullopt, 2000);
        QCOMPARE(merged.records.size(), std::size_t(1));
        QCOMPARE(merged.records[0].extras.ignoredInCheck, inBook || inCopy);
        QVERIFY(merged.report.items.empty());
    }
}

QTEST_GUILESS_MAIN(TestRecordExtras)
#include "tst_record_extras.moc"
