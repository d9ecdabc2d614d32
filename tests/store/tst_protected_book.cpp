// The protected book against real files: setting, unlocking, changing and removing the master password, every
// record operation on a protected book, a wrong password told apart from every kind of damage, nothing written over
// a damaged book, no clear text on disk, every alphabet, and a second reader made from the format's document.

#include "store/book_key.h"
#include "store/book_protection.h"
#include "store/earlier_books.h"
#include "store/login_export.h"
#include "store/login_import.h"
#include "store/no_core_dumps.h"
#include "store/protected_book.h"
#include "store/record_file.h"
#include "store/record_identity.h"
#include "store/record_rewriter.h"
#include "store/text_codec.h"
#include "store_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringEncoder>
#include <QtEndian>
#include <QtTest>

#include <sodium.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(ExportLayout)
Q_DECLARE_METATYPE(StoreError::Kind)

namespace {
using Kind = StoreError::Kind;

// The accented letters are single characters here, so unlock_data can spell them as letter plus
// accent, and the capital omega has a small form to get wrong.
const QString kPassword = QStringLiteral("Ünïcode horse 7 Ω");
const QString kOtherPassword = QStringLiteral("battery staple");

// Field texts that must never reach the disk in the clear.
Record secretRecord(const QString& name) {
    // makeRecord fills the fields with short texts; the two replaced here are longer. Their
    // letters exist in Windows-1252, so clearTextOnDisk can look for them in each of its three
    // encodings.
    Record r = makeRecord(name);
    r[RecordField::Password] = name + QStringLiteral("-SecretPw4711");
    r[RecordField::Answer1] = name + QStringLiteral("-maiden-Ærø");
    return r;
}

// A mark of a record deleted in a book's section: "deleted: ", the id in hex, a blank, a time of 13 digits, LF.
constexpr qsizetype kDeletionEntryBytes = 9 + 2 * RECORD_ID_BYTES + 1 + 13 + 1;

// A book with its key owner shared by its three faces, as the frame holds it.
struct Book {
    // Must stay the first member: members are built in the order they are declared, and the three
    // faces below take the folder and the key in their initializers.
    StoreFixture fixture;
    // One owner for the three faces. With a key each, protection.unlock() would leave file and
    // rewriter locked.
    std::shared_ptr<BookKey> key = std::make_shared<BookKey>();
    RecordFile file{fixture.dir(), key};
    RecordRewriter rewriter{fixture.dir(), key};
    BookProtection protection{fixture.dir(), key};

    StoreStatus protect(const QList<Record>& records) {
        fixture.writeRecords(records);
        return protection.setMasterPassword(kPassword, TEST_KDF_COST);
    }
    StoreResult<QList<Record>> records() const {
        QList<Record> all;
        const StoreStatus status = file.readRecords([&](int, const RecordLines& lines) { all.append(lines.record()); });
        if (!status.ok())
            return status.error();
        return all;
    }
    QStringList websites() const {
        QStringList names;
        const StoreResult<QList<Record>> all = records();
        for (const Record& r : all.value())
            names.append(r[RecordField::Website]);
        return names;
    }
};

// An empty result means that the charset cannot hold the text, as with Greek in Windows-1252. The
// caller has to pass over it.
QByteArray encodedAs(const QString& text, const char* charset) {
    QStringEncoder encoder(charset);
    // The encoder does its work when its result is turned into a QByteArray, so hasError() may be
    // asked only after this line.
    const QByteArray bytes = encoder(text);
    return encoder.hasError() ? QByteArray() : bytes;
}

// The files under dir, with each text found in one of them in UTF-8, Windows-1252 or UTF-16.
QStringList clearTextOnDisk(const QString& dir, const QStringList& texts) {
    QStringList found;
    // Hidden files are included so that a temporary file with a leading dot is searched too, and
    // subdirectories so that the earlier books are.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray bytes = readFile(path);
        for (const QString& text : texts)
            for (const char* charset : {"UTF-8", "windows-1252", "UTF-16LE"}) {
                const QByteArray needle = encodedAs(text, charset);
                // Without the empty test a text the charset cannot hold would be "found" in every
                // file, because each byte array contains the empty one.
                if (!needle.isEmpty() && bytes.contains(needle))
                    found.append(QStringLiteral("%1 holds \"%2\" in %3").arg(path, text, QLatin1String(charset)));
            }
    }
    return found;
}

// Texts long enough that random ciphertext does not hold them by chance.
QStringList secretsOf(const QList<Record>& records) {
    // The website is left out on purpose: names such as "A" are one byte long and would turn up in
    // ciphertext by chance.
    QStringList texts;
    for (const Record& r : records)
        texts << r[RecordField::WebLocation] << r[RecordField::Password] << r[RecordField::Answer1];
    return texts;
}

// The header's last 32 bytes, from offset 96, are an unkeyed hash of the 96 bytes before them.
// Anyone can renew it, so it tells accidental damage and proves nothing about the password.
QByteArray withChecksum(QByteArray book) {
    crypto_generichash(reinterpret_cast<unsigned char*>(book.data()) + 96, 32,
                       reinterpret_cast<const unsigned char*>(book.constData()), 96, nullptr, 0);
    return book;
}

// Writes the passes as 4 bytes at offset 12 and the memory as 8 bytes at 16, both little-endian.
// As the checksum fits again, a refusal must come from a check of the values themselves.
QByteArray withCost(QByteArray book, quint32 passes, quint64 memory) {
    qToLittleEndian<quint32>(passes, book.data() + 12);
    qToLittleEndian<quint64>(memory, book.data() + 16);
    return withChecksum(book);
}

// How the damage is done to a protected book's bytes.
enum class Damage { FlipAt, FlipFromEnd, CutTo, CutBy, Append, UnknownVersion, Cost };
// The meaning of at depends on the damage: an offset for FlipAt, a distance from the end for
// FlipFromEnd, the new length for CutTo, the number of bytes removed for CutBy. The other kinds
// ignore it, and passes and memory are read for Cost alone.
struct DamageSpec {
    Damage damage;
    qsizetype at = 0;
    quint32 passes = 0;
    quint64 memory = 0;
};

QByteArray damaged(const QByteArray& book, const DamageSpec& spec) {
    QByteArray bytes = book;
    switch (spec.damage) {
    case Damage::FlipAt:
        bytes[spec.at] = static_cast<char>(bytes[spec.at] ^ 0x01);
        break;
    case Damage::FlipFromEnd:
        bytes[bytes.size() - spec.at] = static_cast<char>(bytes[bytes.size() - spec.at] ^ 0x80);
        break;
    case Damage::CutTo:
        bytes.truncate(spec.at);
        break;
    case Damage::CutBy:
        bytes.chop(spec.at);
        break;
    case Damage::Append:
        bytes.append('\0');
        break;
    case Damage::UnknownVersion:
        qToLittleEndian<quint16>(4, bytes.data() + 8);
        bytes = withChecksum(bytes);
        break;
    case Damage::Cost:
        bytes = withCost(bytes, spec.passes, spec.memory);
        break;
    }
    return bytes;
}

// Every store operation on the book (the record operations, and the master-password ones when asked for), with
// the kind of its result.
QList<QPair<QString, Kind>> everyOperation(Book& book, bool masterPassword) {
    // The operations run one after another on the same book, which works because the callers
    // expect each to be refused: one that went through would change what the next one finds.
    // Record 1 must be secretRecord("A") in the callers' books.
    QList<QPair<QString, Kind>> results;
    // error() is asked for successful results as well and then gives Kind::None, so an operation
    // that should have been refused shows in the list.
    const auto note = [&](const char* name, const StoreError& error) {
        results.append({QString::fromLatin1(name), error.kind});
    };
    note("countLines", book.file.countLines().error());
    note("readRecords", book.file.readRecords([](int, const RecordLines&) {}).error());
    note("readRecord", book.file.readRecord(1).error());
    note("addRecord", book.file.addRecord(makeRecord(QStringLiteral("N"))).error());
    note("appendRecord", book.file.appendRecord(makeRecord(QStringLiteral("N"))).error());
    note("sortRecords", book.file.sortRecords().error());
    // Position and old record match the book, so a refusal comes from the lock or the damage and
    // not from a record that is not the one expected.
    note("replaceRecord",
         book.rewriter.replaceRecord(1, secretRecord(QStringLiteral("A")), makeRecord(QStringLiteral("N"))).error());
    note("removeRecord", book.rewriter.removeRecord(1, secretRecord(QStringLiteral("A"))).error());
    // Changing and removing take the password themselves and do not need an unlocked book, so the
    // locked case leaves them out.
    if (!masterPassword)
        return results;
    note("changeMasterPassword",
         book.protection.changeMasterPassword(kPassword, kOtherPassword, TEST_KDF_COST).error());
    note("removeMasterPassword", book.protection.removeMasterPassword(kPassword).error());
    note("setMasterPassword", book.protection.setMasterPassword(kPassword, TEST_KDF_COST).error());
    return results;
}

// What a protected book leaves beside itself: the folder of its earlier books, and no other file.
// The book, its folder of earlier books, and the side note of the change that wrote it.
const QStringList kBookAndBackups{QStringLiteral("backups"), QStringLiteral("pbook.dat"),
                                  QStringLiteral("pbook.dat.note")};

// Hidden and system entries are listed too, so a temporary file left beside the book makes a
// comparison fail. The names come sorted.
QStringList entriesOf(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// Stands outside the namespace because the macro has to be used at global scope, and after it
// because the type must be complete.
Q_DECLARE_METATYPE(DamageSpec)

class TestProtectedBook : public QObject {
    Q_OBJECT

private slots:
    void addedRecordsKeepAGivenIdentityOnce();
    void exportLayoutsKeepEverything_data();
    void exportLayoutsKeepEverything();
    void setProtectsThePlainBook();
    void everyOperationWorksAndNothingReachesTheDiskInTheClear();
    void everyAlphabetRoundTripsAndSortsByCodePoint();
    void readsAcrossPieceBoundaries();
    void lockedBookRefusesEveryOperation();
    void unlock_data();
    void unlock();
    void checkMasterPasswordKeepsTheKey();
    void notARegularFile_data();
    void notARegularFile();
    void damagedBook_data();
    void damagedBook();
    void detection_data();
    void detection();
    void noShiftDropOrInsertAtTheStartIsTakenAsPlain();
    void changeMasterPassword();
    void removeMasterPasswordWritesPlainWindows1252();
    void removeRefusedForRecordsWindows1252CannotHold_data();
    void removeRefusedForRecordsWindows1252CannotHold();
    void masterPasswordRefusals();
    void emptyAndMissingBooksCanBeProtected();
    void freshNonceForEveryWrite();
    void protectedAnewElsewhereNeedsUnlockAgain();
    void keepsModeAndLink();
    void defaultCostIsCalibrated();
    void noCoreDumpsOnceAKeyIsHeld();
    void secondReaderOpensTheProgramsBook();
    void programOpensTheSecondWritersBook();
    void versionOneBooksStayReadable();
    void earlierBooksStayProtected();
    void importAndExportKeepEveryAlphabet();
};

void TestProtectedBook::setProtectsThePlainBook() {
    Book book;
    const QList<Record> records = {secretRecord(QStringLiteral("Bank")), secretRecord(QStringLiteral("Mail"))};
    book.fixture.writeRecords(records);
    QVERIFY(::chmod(QFile::encodeName(book.fixture.dataFile()).constData(), 0640) == 0);
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const StoreStatus set = book.protection.setMasterPassword(kPassword, TEST_KDF_COST);
    QVERIFY2(set.ok(), qPrintable(set.error().message));
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    const QByteArray bytes = book.fixture.readBytes();
    QVERIFY(bytes.startsWith(QByteArray("\n\0PBOOK\x1a", 8)));
    // The records, then a NUL and the change's note: its command and the stamp of the earlier book it made.
    const qsizetype section = 1 + QByteArray("change: Set Master Password...\n").size() +
                              QByteArray("change-replaced: 20261216T021530.123Z\n").size();
    // Each record with the line of its identity, given as it was protected.
    const QList<Record> stored = book.records().value();
    QCOMPARE(stored, records);
    for (const Record& r : stored) {
        QCOMPARE(r.identity.id.size(), RECORD_ID_BYTES);
        QVERIFY(r.identity.created >= before && r.identity.created <= after);
        QCOMPARE(r.identity.lastChanged(), r.identity.created);
    }
    QVERIFY(stored[0].identity.id != stored[1].identity.id);
    QCOMPARE(bytes.size(),
             128 + (encodeRecord(stored[0], BookEncoding::Utf8) + encodeRecord(stored[1], BookEncoding::Utf8)).size() +
                 section + 16);
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 8), quint16(3));
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 12), TEST_KDF_COST.passes);
    QCOMPARE(qFromLittleEndian<quint64>(bytes.constData() + 16), TEST_KDF_COST.memoryBytes);
    QCOMPARE(book.protection.kind().value(), BookKind::Protected);
    QVERIFY(book.protection.isUnlocked());
    QCOMPARE(book.records().value(), records);
    QCOMPARE(clearTextOnDisk(book.fixture.dir(), secretsOf(records)), QStringList());
    QCOMPARE(entriesOf(book.fixture.dir()), kBookAndBackups);
    QCOMPARE(entriesOf(book.fixture.dir() + QStringLiteral("/backups")), QStringList()); // its plain earlier book went
    QCOMPARE(fileMode(book.fixture.dataFile()), 0640);
}

void TestProtectedBook::everyOperationWorksAndNothingReachesTheDiskInTheClear() {
    Book book;
    QList<Record> records = {secretRecord(QStringLiteral("Shop")), secretRecord(QStringLiteral("Bank")),
                             secretRecord(QStringLiteral("Mail"))};
    QVERIFY(book.protect(records).ok());
    // The book comes out in website order, so the expected list is put in that order before it is
    // compared.
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        return a[RecordField::Website] < b[RecordField::Website];
    });
    // Texts are added to this list and not taken out, so the ones of replaced and removed records
    // are looked for to the end, in the earlier books too.
    QStringList secrets = secretsOf(records);
    // A failed check leaves the lambda and not the test, so later steps still run; the name passed
    // in tells which step the failure belongs to.
    const auto checkDisk = [&](const char* after) {
        const QStringList found = clearTextOnDisk(book.fixture.dir(), secrets);
        QVERIFY2(found.isEmpty(),
                 qPrintable(QStringLiteral("after %1: %2").arg(QLatin1String(after), found.join(u'\n'))));
        QCOMPARE(book.records().value(), records);
    };
    checkDisk("setMasterPassword");

    const Record added = secretRecord(QStringLiteral("Cloud"));
    secrets += secretsOf({added});
    QVERIFY(book.file.addRecord(added).ok());
    records.insert(1, added); // Bank, Cloud, Mail, Shop
    checkDisk("addRecord");
    // Lines, not records: 4 records of 11 fields make 44.
    QCOMPARE(book.file.countLines().value(), qint64(4 * FIELDS_PER_RECORD));
    QCOMPARE(book.file.readRecord(2).value(), added);

    const Record replacement = secretRecord(QStringLiteral("Zoo"));
    secrets += secretsOf({replacement});
    // Position 3 counts from 1 and records.at(2) from 0; both mean Mail. The old record is passed
    // along so that the rewriter can tell whether it is still the one at that place.
    const StoreResult<RewriteOutcome> replaced = book.rewriter.replaceRecord(3, records.at(2), replacement);
    QVERIFY2(replaced.ok(), qPrintable(replaced.error().message));
    QCOMPARE(replaced.value().position, RecordPosition::Middle);
    QCOMPARE(replaced.value().recordCount, 4);
    // The replacement does not stay in Mail's place but is filed by its own website, which gives
    // Bank, Cloud, Shop, Zoo.
    records.removeAt(2);
    records.append(replacement);
    checkDisk("replaceRecord");

    const StoreResult<RewriteOutcome> removed = book.rewriter.removeRecord(1, records.at(0));
    QVERIFY2(removed.ok(), qPrintable(removed.error().message));
    records.removeAt(0);
    checkDisk("removeRecord");

    const Record appended = secretRecord(QStringLiteral("Alpha"));
    secrets += secretsOf({appended});
    QVERIFY(book.file.appendRecord(appended).ok());
    // appendRecord puts the record at the end whatever its name, so Alpha stands after Zoo until
    // sortRecords moves it to the front.
    QCOMPARE(book.websites().last(), QStringLiteral("Alpha"));
    QVERIFY(book.file.sortRecords().ok());
    records.prepend(appended);
    checkDisk("appendRecord and sortRecords");

    QVERIFY(book.protection.changeMasterPassword(kPassword, kOtherPassword, TEST_KDF_COST).ok());
    checkDisk("changeMasterPassword");
    QCOMPARE(entriesOf(book.fixture.dir()), kBookAndBackups);
}

void TestProtectedBook::everyAlphabetRoundTripsAndSortsByCodePoint() {
    Book book;
    QVERIFY(book.protect({}).ok());
    // In code-point order; "ｶ" (U+FF76) comes before the emoji (U+1F600) by code point but after it in UTF-16.
    const QStringList names = {QStringLiteral("Zoo"),     QStringLiteral("apple"),  QStringLiteral("é€"),
                               QStringLiteral("Ωμέγα"),   QStringLiteral("Москва"), QStringLiteral("日本語"),
                               QStringLiteral("ｶタカナ"), QStringLiteral("😀 smile")};
    QList<Record> expected;
    // Adding from the last name to the first makes every record go before those already there, so
    // an addRecord that merely appended would give the reverse order.
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        Record r;
        for (int k = 0; k < FIELDS_PER_RECORD; ++k)
            r[k] = *it + QStringLiteral(" %1 Ελληνικά Кириллица 中文 🔑").arg(k);
        r[RecordField::Website] = *it;
        const StoreStatus added = book.file.addRecord(r);
        QVERIFY2(added.ok(), qPrintable(added.error().message));
        expected.prepend(r);
    }
    QCOMPARE(book.websites(), names);
    QCOMPARE(book.records().value(), expected);
    QCOMPARE(book.file.readRecord(8).value(), expected.last());
    // The same order by the UTF-8 bytes, and a fresh sort leaves the file unwritten.
    const QByteArray before = book.fixture.readBytes();
    QVERIFY(book.file.sortRecords().ok());
    // A write takes a fresh nonce and would change the bytes even for the same text, so equal
    // bytes mean that nothing was written.
    QCOMPARE(book.fixture.readBytes(), before);
    QStringList texts;
    for (const Record& r : expected)
        texts.append(r[RecordField::WebLocation]);
    QCOMPARE(clearTextOnDisk(book.fixture.dir(), texts), QStringList());
}

void TestProtectedBook::readsAcrossPieceBoundaries() {
    // About 1.5 MiB of text, read in pieces of a quarter MiB, with one record longer than two pieces in the middle.
    Book book;
    QList<Record> records;
    for (int i = 0; i < 5000; ++i)
        records.append(secretRecord(QStringLiteral("site%1").arg(i, 5, 10, QLatin1Char('0'))));
    records[2500][RecordField::Item1] = QString(600000, QChar(u'é')); // 1.2 MB in UTF-8
    QVERIFY(book.protect(records).ok());
    QCOMPARE(book.records().value(), records);
    QCOMPARE(book.file.countLines().value(), qint64(5000 * FIELDS_PER_RECORD));
    for (int n : {1, 2500, 2501, 2502, 5000})
        QCOMPARE(book.file.readRecord(n).value(), records.at(n - 1));

    // A text that ends inside a record reads as a plain one does: the whole records, then the failure.
    const QList<Record> stored = book.records().value();
    QByteArray text =
        encodeRecord(stored[0], BookEncoding::Utf8) + encodeRecord(stored[1], BookEncoding::Utf8) + "xcut\r\n";
    QByteArray sealed;
    book.fixture.writeBytes(sealProtectedBook({QByteArrayView(text)}, *book.key, sealed).toByteArray());
    QCOMPARE(book.file.countLines().value(), qint64(2 * FIELDS_PER_RECORD + 1));
    QCOMPARE(book.records().error().kind, Kind::ReadPastEnd);
    QCOMPARE(book.file.readRecord(3).error().kind, Kind::ReadPastEnd);
    QCOMPARE(book.file.readRecord(3).partial()[RecordField::Website], QStringLiteral("cut"));
    QCOMPARE(book.file.addRecord(makeRecord(QStringLiteral("N"))).error().kind, Kind::DamagedFile);
}

void TestProtectedBook::lockedBookRefusesEveryOperation() {
    Book book;
    QVERIFY(book.protect({secretRecord(QStringLiteral("A")), secretRecord(QStringLiteral("B"))}).ok());
    book.protection.lock();
    QVERIFY(!book.key->isUnlocked());
    const QByteArray before = book.fixture.readBytes();
    for (const auto& [name, kind] : everyOperation(book, false))
        QVERIFY2(kind == Kind::BookLocked, qPrintable(name));
    QCOMPARE(book.fixture.readBytes(), before);
    // A face without a key owner at all finds the book locked as well.
    RecordFile keyless(book.fixture.dir(), nullptr);
    QCOMPARE(keyless.countLines().error().kind, Kind::BookLocked);
    QCOMPARE(keyless.addRecord(makeRecord(QStringLiteral("C"))).error().kind, Kind::BookLocked);
    QCOMPARE(book.fixture.readBytes(), before);
    // The folder of earlier books is beside the book; the refused operations kept nothing in it.
    QCOMPARE(entriesOf(book.fixture.dir()), kBookAndBackups);
    QCOMPARE(entriesOf(book.fixture.dir() + QStringLiteral("/backups")), QStringList());
}

void TestProtectedBook::unlock_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<Kind>("expected");
    QTest::newRow("right") << kPassword << Kind::None;
    // The same text with the accent apart: normal form C makes it the same password.
    QTest::newRow("right, decomposed") << QStringLiteral("U\u0308ni\u0308code horse 7 Ω") << Kind::None;
    QTest::newRow("wrong") << kOtherPassword << Kind::WrongPassword;
    // Normal form C joins a letter and its accent but does not fold case, so a small omega makes
    // another password.
    QTest::newRow("one letter off") << QStringLiteral("Ünïcode horse 7 ω") << Kind::WrongPassword;
    QTest::newRow("empty") << QString() << Kind::EmptyPassword;
}

void TestProtectedBook::unlock() {
    QFETCH(QString, password);
    QFETCH(Kind, expected);
    Book book;
    const QList<Record> records = {secretRecord(QStringLiteral("A"))};
    QVERIFY(book.protect(records).ok());
    book.protection.lock();
    const QByteArray before = book.fixture.readBytes();
    const StoreStatus unlocked = book.protection.unlock(password);
    QCOMPARE(unlocked.error().kind, expected);
    // A failed attempt must leave the key owner empty; a key kept after a wrong password would
    // turn the next read into an error about damage.
    QCOMPARE(book.protection.isUnlocked(), expected == Kind::None);
    if (expected == Kind::WrongPassword)
        QCOMPARE(unlocked.error().message, QStringLiteral("The master password is wrong."));
    if (expected == Kind::None)
        QCOMPARE(book.records().value(), records);
    else
        QCOMPARE(book.records().error().kind, Kind::BookLocked);
    // Unlocking reads and writes nothing, so a wrong password cannot harm the book.
    QCOMPARE(book.fixture.readBytes(), before);

    // A plain book and a missing one have no master password to unlock.
    Book plain;
    // The fixture has not written a file yet at this point, so this must come before writeRecords
    // below.
    QCOMPARE(plain.protection.unlock(kPassword).error().kind, Kind::MissingFile);
    QCOMPARE(plain.protection.kind().value(), BookKind::Missing);
    plain.fixture.writeRecords(records);
    QCOMPARE(plain.protection.unlock(kPassword).error().kind, Kind::WrongBookKind);
    QCOMPARE(plain.protection.kind().value(), BookKind::Plain);
}

// A command that asks for the master password again while the book is unlocked checks it without touching the key:
// a wrong one leaves the book unlocked, a right one leaves a locked book locked.
void TestProtectedBook::checkMasterPasswordKeepsTheKey() {
    Book book;
    const QList<Record> records = {secretRecord(QStringLiteral("A"))};
    QVERIFY(book.protect(records).ok());
    QVERIFY(book.protection.checkMasterPassword(kPassword).ok());
    const StoreStatus wrong = book.protection.checkMasterPassword(kOtherPassword);
    QCOMPARE(wrong.error().kind, Kind::WrongPassword);
    QCOMPARE(wrong.error().message, QStringLiteral("The master password is wrong."));
    QCOMPARE(book.protection.checkMasterPassword(QString()).error().kind, Kind::EmptyPassword);
    QVERIFY(book.protection.isUnlocked());
    QCOMPARE(book.records().value(), records);
    book.protection.lock();
    QVERIFY(book.protection.checkMasterPassword(kPassword).ok());
    QVERIFY(!book.protection.isUnlocked());
    QCOMPARE(book.records().error().kind, Kind::BookLocked);
    Book plain;
    plain.fixture.writeRecords(records);
    QCOMPARE(plain.protection.checkMasterPassword(kPassword).error().kind, Kind::WrongBookKind);
}

void TestProtectedBook::notARegularFile_data() {
    QTest::addColumn<bool>("fifo");
    QTest::newRow("directory") << false;
    QTest::newRow("named pipe") << true;
}

void TestProtectedBook::notARegularFile() {
    QFETCH(bool, fifo);
    Book book;
    const QByteArray path = QFile::encodeName(book.fixture.dataFile());
    // The directory or the pipe is put at the very path of the book, where the store expects a
    // regular file.
    QVERIFY(fifo ? ::mkfifo(path.constData(), 0600) == 0 : ::mkdir(path.constData(), 0700) == 0);
    // Opened without blocking: a pipe with no writer does not hang the unlock.
    QCOMPARE(book.protection.unlock(kPassword).error().kind, Kind::IoFailure);
    QCOMPARE(book.protection.kind().error().kind, Kind::IoFailure);
    QCOMPARE(book.protection.setMasterPassword(kPassword, TEST_KDF_COST).error().kind, Kind::IoFailure);
    // The refused setMasterPassword did not replace the entry, and it made no backups folder
    // either.
    QCOMPARE(entriesOf(book.fixture.dir()), QStringList{QStringLiteral("pbook.dat")});
}

void TestProtectedBook::damagedBook_data() {
    QTest::addColumn<DamageSpec>("spec");
    QTest::addColumn<bool>("headerDamage"); // told without the password
    QTest::newRow("magic, first byte") << DamageSpec{Damage::FlipAt, 0} << true;
    QTest::newRow("magic, middle") << DamageSpec{Damage::FlipAt, 4} << true;
    QTest::newRow("version") << DamageSpec{Damage::FlipAt, 8} << true;
    QTest::newRow("unknown version 4, checksum fitting") << DamageSpec{Damage::UnknownVersion} << true;
    QTest::newRow("key derivation") << DamageSpec{Damage::FlipAt, 10} << true;
    QTest::newRow("cipher") << DamageSpec{Damage::FlipAt, 11} << true;
    QTest::newRow("passes") << DamageSpec{Damage::FlipAt, 13} << true;
    QTest::newRow("memory") << DamageSpec{Damage::FlipAt, 18} << true;
    QTest::newRow("salt") << DamageSpec{Damage::FlipAt, 30} << true;
    QTest::newRow("key check") << DamageSpec{Damage::FlipAt, 50} << true;
    QTest::newRow("nonce") << DamageSpec{Damage::FlipAt, 80} << true;
    QTest::newRow("checksum") << DamageSpec{Damage::FlipAt, 100} << true;
    QTest::newRow("ciphertext, first byte") << DamageSpec{Damage::FlipAt, 128} << false;
    QTest::newRow("ciphertext, middle") << DamageSpec{Damage::FlipAt, 300} << false;
    QTest::newRow("tag") << DamageSpec{Damage::FlipFromEnd, 3} << false;
    QTest::newRow("cut by one byte") << DamageSpec{Damage::CutBy, 1} << false;
    QTest::newRow("cut inside the header") << DamageSpec{Damage::CutTo, 100} << true;
    QTest::newRow("cut to the magic's start") << DamageSpec{Damage::CutTo, 5} << true;
    QTest::newRow("a byte appended") << DamageSpec{Damage::Append} << false;
    QTest::newRow("absurd passes") << DamageSpec{Damage::Cost, 0, 4000000000u, 1 << 20} << true;
    QTest::newRow("absurd memory") << DamageSpec{Damage::Cost, 0, 1, quint64(64) << 30} << true;
    QTest::newRow("absurd passes times memory") << DamageSpec{Damage::Cost, 0, 32, quint64(1) << 30} << true;
    QTest::newRow("no passes") << DamageSpec{Damage::Cost, 0, 0, 1 << 20} << true;
    QTest::newRow("memory not whole KiB") << DamageSpec{Damage::Cost, 0, 1, (1 << 20) + 1} << true;
}

void TestProtectedBook::damagedBook() {
    QFETCH(DamageSpec, spec);
    QFETCH(bool, headerDamage);
    Book book;
    QVERIFY(book.protect({secretRecord(QStringLiteral("A")), secretRecord(QStringLiteral("B"))}).ok());
    const QByteArray bad = damaged(book.fixture.readBytes(), spec);
    book.fixture.writeBytes(bad);

    // Unlocked before the damage: every operation refuses, and nothing is written over it.
    for (const auto& [name, kind] : everyOperation(book, true)) {
        const Kind expected =
            name == QLatin1String("setMasterPassword") && !headerDamage ? Kind::WrongBookKind : Kind::DamagedBook;
        QVERIFY2(kind == expected, qPrintable(QStringLiteral("%1 gave %2").arg(name).arg(int(kind))));
        QCOMPARE(book.fixture.readBytes(), bad);
    }
    // The folder of earlier books is beside the book; the refused operations kept nothing in it.
    QCOMPARE(entriesOf(book.fixture.dir()), kBookAndBackups);
    QCOMPARE(entriesOf(book.fixture.dir() + QStringLiteral("/backups")), QStringList());

    // Unlocking says it is damaged, not that the password is wrong; so does asking its kind, where the header tells.
    book.protection.lock();
    const StoreStatus unlocked = book.protection.unlock(kPassword);
    QCOMPARE(unlocked.error().kind, Kind::DamagedBook);
    QVERIFY(!unlocked.error().message.isEmpty());
    if (spec.damage == Damage::UnknownVersion)
        QVERIFY2(unlocked.error().message.contains(QLatin1String("version 4")) &&
                     unlocked.error().message.contains(QLatin1String("written by a newer program")),
                 qPrintable(unlocked.error().message));
    QVERIFY(!book.protection.isUnlocked());
    const StoreResult<BookKind> kind = book.protection.kind();
    QCOMPARE(kind.partial(), BookKind::Protected);
    QCOMPARE(kind.error().kind, headerDamage ? Kind::DamagedBook : Kind::None);
    QCOMPARE(book.file.countLines().error().kind, headerDamage ? Kind::DamagedBook : Kind::BookLocked);
    QCOMPARE(book.fixture.readBytes(), bad);
}

namespace {
const QByteArray kMagic("\n\0PBOOK\x1a", 8);

// bytes at offset `at` in 208 bytes of text that holds no zero byte.
QByteArray placed(const QByteArray& bytes, qsizetype at) {
    QByteArray text = QByteArray("Website name ").repeated(16);
    return text.replace(at, bytes.size(), bytes);
}

// Asks every reader and a change of the book in dir whether it takes the file as plain: a file that is protected
// (and damaged) is refused by each as a damaged protected book and left as it is. Empty when so, else what went
// wrong.
QString takenAsPlain(const QString& dir, const std::shared_ptr<BookKey>& key, const QByteArray& bytes) {
    RecordFile file(dir, key);
    const QString path = dir + QStringLiteral("/pbook.dat");
    const StoreResult<BookKind> kind = BookProtection(dir, key).kind();
    if (kind.partial() != BookKind::Protected)
        return QStringLiteral("its kind is not Protected");
    bool handedOver = false;
    const StoreError read = file.readRecords([&](int, const RecordLines&) { handedOver = true; }).error();
    if (read.kind != Kind::DamagedBook || handedOver)
        return QStringLiteral("reading gave \"%1\"").arg(read.message);
    if (const StoreError lines = file.countLines().error(); lines.kind != Kind::DamagedBook)
        return QStringLiteral("counting gave \"%1\"").arg(lines.message);
    if (const StoreError added = file.addRecord(makeRecord(QStringLiteral("Added"))).error();
        added.kind != Kind::DamagedBook)
        return QStringLiteral("an add gave \"%1\"").arg(added.message);
    if (readFile(path) != bytes)
        return QStringLiteral("the refused add changed the file");
    return {};
}
} // namespace

void TestProtectedBook::detection_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("isProtected");
    QTest::addColumn<int>("plainLines"); // for a plain book that is whole: the lines it reads with; else -1
    QByteArray noZero = kMagic;
    noZero[1] = 'x'; // seven of the eight in place, and no zero byte anywhere
    for (qsizetype at = 0; at <= 9; ++at)
        QTest::addRow("7 of 8 at offset %d", int(at)) << placed(noZero, at) << (at <= 8) << -1;
    QTest::newRow("magic at offset 0") << placed(kMagic, 0) << true << -1;
    QTest::newRow("magic at offset 8") << placed(kMagic, 8) << true << -1;
    QTest::newRow("magic at offset 40") << placed(kMagic, 40) << true << -1; // by its zero byte
    QTest::newRow("6 of 8, no zero byte") << placed(QByteArray("\nxPBOxK\x1a"), 0) << false << -1;
    QTest::newRow("6 of 8 and a zero byte") << placed(QByteArray("\n\0PBxxK\x1a", 8), 0) << true << -1;
    QTest::newRow("zero byte at 159") << placed(QByteArray(1, '\0'), 159) << true << -1;
    QTest::newRow("zero byte at 160") << placed(QByteArray(1, '\0'), 160) << false << -1;
    QTest::newRow("short: line feed, zero byte") << QByteArray("\n\0", 2) << true << -1;
    QTest::newRow("short: zero byte") << QByteArray(1, '\0') << true << -1;
    QTest::newRow("short: the magic's first seven bytes") << kMagic.left(7) << true << -1;
    QTest::newRow("short: 7 of 8, no zero byte") << noZero << true << -1;
    QTest::newRow("short: line feed") << QByteArray("\n") << false << -1;
    QTest::newRow("empty file") << QByteArray() << false << 0;
    const QByteArray plain = storedBytes({makeRecord(QStringLiteral("Bank")), makeRecord(QStringLiteral("Mail"))});
    QTest::newRow("plain book") << plain << false << 2 * FIELDS_PER_RECORD;
    // Every line's marker another character: the plain reader takes a line's first character as its marker,
    // whatever it is.
    QByteArray otherMarkers = plain;
    const QByteArray markers("y\x1aP\xff-K\x01 \t");
    for (qsizetype at = 0, line = 0; at < otherMarkers.size(); at = otherMarkers.indexOf('\n', at) + 1, ++line) {
        otherMarkers[at] = markers[line % markers.size()];
        if (otherMarkers.indexOf('\n', at) < 0)
            break;
    }
    QTest::newRow("plain book, lines beginning otherwise than with x")
        << otherMarkers << false << 2 * FIELDS_PER_RECORD;
}

void TestProtectedBook::detection() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, isProtected);
    QFETCH(int, plainLines);
    QCOMPARE(isProtectedBook(bytes), isProtected);
    // Each reader of the file looks far enough into it to tell.
    Book book;
    book.fixture.writeBytes(bytes);
    const StoreResult<BookKind> kind = book.protection.kind();
    QCOMPARE(kind.partial(), isProtected ? BookKind::Protected : BookKind::Plain);
    if (isProtected) {
        QCOMPARE(kind.error().kind, Kind::DamagedBook);
        const QString plain = takenAsPlain(book.fixture.dir(), book.key, bytes);
        QVERIFY2(plain.isEmpty(), qPrintable(plain));
        QCOMPARE(book.protection.setMasterPassword(kPassword, TEST_KDF_COST).error().kind, Kind::DamagedBook);
        QCOMPARE(book.fixture.readBytes(), bytes);
        return;
    }
    QVERIFY(kind.ok());
    if (plainLines >= 0) {
        QCOMPARE(book.file.countLines().value(), qint64(plainLines));
        QVERIFY(book.file.addRecord(makeRecord(QStringLiteral("Added"))).ok());
        QCOMPARE(book.file.countLines().value(), qint64(plainLines + FIELDS_PER_RECORD));
    }
}

void TestProtectedBook::noShiftDropOrInsertAtTheStartIsTakenAsPlain() {
    // Random books, each under a key of its own (its costs vary what its header holds), their first 160 bytes
    // with one byte dropped, added or moved along at every place; the store goes through some of them whole.
    constexpr int books = 48;
    constexpr int throughTheStore = 6; // every (books / throughTheStore)th
    const QByteArray inserted("x\n \xffP", 5);
    QRandomGenerator random(20270102);
    StoreFixture fixture;
    for (int n = 0; n < books; ++n) {
        const auto key = std::make_shared<BookKey>();
        const KdfCost cost{1 + random.bounded(3u), 1024 * (8 + random.bounded(1017u))};
        QVERIFY(makeBookKey(QStringLiteral("book %1").arg(n), cost, *key).ok());
        QByteArray text;
        for (int r = random.bounded(4); r > 0; --r) {
            Record record;
            for (QString& field : record.fields)
                for (int c = random.bounded(12); c > 0; --c)
                    field.append(QChar(
                        char16_t(random.bounded(2) ? 0x20 + random.bounded(0x5f) : 0xa0 + random.bounded(0x700))));
            record.identity = newIdentity(1798761600000);
            text += encodeRecord(record, BookEncoding::Utf8);
        }
        QByteArray sealed;
        const QByteArray book = sealProtectedBook({QByteArrayView(text)}, *key, sealed).toByteArray();
        const qsizetype window = std::min(book.size(), PROTECTED_DETECT_BYTES);
        QList<QPair<QString, QByteArray>> variants;
        for (qsizetype at = 0; at <= window; ++at) {
            if (at < window) {
                variants.append({QStringLiteral("byte %1 dropped").arg(at), QByteArray(book).remove(at, 1)});
                // Moved along: the bytes after it one place back, the last of the window then a copy of its own.
                QByteArray back = QByteArray(book).remove(at, 1);
                variants.append({QStringLiteral("bytes from %1 moved back").arg(at), back.insert(window - 1, 'x')});
            }
            for (char byte : inserted) {
                variants.append({QStringLiteral("0x%1 added at %2").arg(quint8(byte), 2, 16, QLatin1Char('0')).arg(at),
                                 QByteArray(book).insert(at, byte)});
                if (at < window)
                    variants.append({QStringLiteral("bytes from %1 moved on by 0x%2")
                                         .arg(at)
                                         .arg(quint8(byte), 2, 16, QLatin1Char('0')),
                                     QByteArray(book).insert(at, byte).remove(window, 1)});
            }
        }
        for (const auto& [what, bytes] : variants) {
            // A byte put in place of one just like it (the window's last, moved on) leaves the book whole.
            if (bytes == book)
                continue;
            QVERIFY2(isProtectedBook(bytes), qPrintable(QStringLiteral("book %1, %2").arg(n).arg(what)));
            if (n % (books / throughTheStore) != 0)
                continue;
            fixture.writeBytes(bytes);
            const QString plain = takenAsPlain(fixture.dir(), key, bytes);
            QVERIFY2(plain.isEmpty(), qPrintable(QStringLiteral("book %1, %2: %3").arg(n).arg(what, plain)));
        }
    }
    // The refused adds kept no earlier book.
    QCOMPARE(entriesOf(fixture.dir()), QStringList{QStringLiteral("pbook.dat")});
}

void TestProtectedBook::changeMasterPassword() {
    Book book;
    const QList<Record> records = {secretRecord(QStringLiteral("A")), secretRecord(QStringLiteral("B"))};
    QVERIFY(book.protect(records).ok());
    const QByteArray before = book.fixture.readBytes();
    // The current password is checked although the key is held already: an unlocked book alone is
    // not enough to change its password.
    QCOMPARE(book.protection.changeMasterPassword(kOtherPassword, QStringLiteral("new"), TEST_KDF_COST).error().kind,
             Kind::WrongPassword);
    QCOMPARE(book.fixture.readBytes(), before);

    const StoreStatus changed =
        book.protection.changeMasterPassword(kPassword, kOtherPassword, KdfCost{2, quint64(2) << 20});
    QVERIFY2(changed.ok(), qPrintable(changed.error().message));
    const QByteArray after = book.fixture.readBytes();
    // The salt takes 16 bytes at offset 24. With a new one even the same password gives another
    // key.
    QVERIFY(after.mid(24, 16) != before.mid(24, 16)); // a new salt
    // The new cost is stored in the header, where the next unlock finds it; it is not kept
    // anywhere else in the book's folder.
    QCOMPARE(qFromLittleEndian<quint32>(after.constData() + 12), 2u);
    QCOMPARE(book.records().value(), records); // the new key is held
    book.protection.lock();
    // Locking first matters: with the key still held, reading would work whichever password had
    // been accepted.
    QCOMPARE(book.protection.unlock(kPassword).error().kind, Kind::WrongPassword);
    QVERIFY(book.protection.unlock(kOtherPassword).ok());
    QCOMPARE(book.records().value(), records);
    QCOMPARE(clearTextOnDisk(book.fixture.dir(), secretsOf(records)), QStringList());
}

void TestProtectedBook::removeMasterPasswordWritesPlainWindows1252() {
    Book book;
    QList<Record> records = {secretRecord(QStringLiteral("Été")), secretRecord(QStringLiteral("Bank €"))};
    QVERIFY(book.protect(records).ok());
    // The book is unlocked here, and a wrong password still must not turn it into clear text.
    QCOMPARE(book.protection.removeMasterPassword(kOtherPassword).error().kind, Kind::WrongPassword);
    QCOMPARE(book.protection.kind().value(), BookKind::Protected);
    const StoreStatus removed = book.protection.removeMasterPassword(kPassword);
    QVERIFY2(removed.ok(), qPrintable(removed.error().message));
    // Bank comes before Été in code-point order, so the expected list is turned round to match the
    // book.
    std::swap(records[0], records[1]);
    // Byte for byte the plain book of today.
    QCOMPARE(book.fixture.readBytes(), storedBytes(records));
    QCOMPARE(book.protection.kind().value(), BookKind::Plain);
    // With no encryption left the key is of no use, so it is dropped along with the password.
    QVERIFY(!book.protection.isUnlocked());
    QCOMPARE(book.records().value(), records);
    QCOMPARE(book.protection.removeMasterPassword(kPassword).error().kind, Kind::WrongBookKind);
    // The plain book refuses what Windows-1252 cannot hold again.
    Record greek = makeRecord(QStringLiteral("Ωμέγα"));
    QCOMPARE(book.file.addRecord(greek).error().kind, Kind::NotStorable);
}

void TestProtectedBook::removeRefusedForRecordsWindows1252CannotHold_data() {
    QTest::addColumn<int>("refusing");      // records that hold what Windows-1252 cannot, after the first one
    QTest::addColumn<int>("websiteLength"); // of each of them; 0: "Mail NN"
    QTest::newRow("one") << 1 << 0;
    QTest::newRow("two") << 2 << 0;
    QTest::newRow("twenty") << 20 << 0;
    QTest::newRow("twenty-five") << 25 << 0;
    QTest::newRow("one, its website a megabyte") << 1 << (1 << 20);
    QTest::newRow("three, each website a megabyte") << 3 << (1 << 20);
}

void TestProtectedBook::removeRefusedForRecordsWindows1252CannotHold() {
    QFETCH(int, refusing);
    QFETCH(int, websiteLength);
    Book book;
    QVERIFY(book.protect({secretRecord(QStringLiteral("Bank")), secretRecord(QStringLiteral("Zoo"))}).ok());
    QList<Record> added;
    QStringList websites;
    for (int n = 1; n <= refusing; ++n) {
        const QString number = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        websites.append(websiteLength ? QString(websiteLength - 2, QLatin1Char('M')) + number
                                      : QStringLiteral("Mail ") + number);
        Record record = secretRecord(websites.last());
        record[n % 2 ? RecordField::Item1 : RecordField::UserName] =
            n % 2 ? QStringLiteral("κλειδί") : QStringLiteral("日本");
        added.append(record);
    }
    QVERIFY(book.file.addRecords(added).ok());
    const QByteArray before = book.fixture.readBytes();
    // One for the add, with the note of the change that wrote it.
    const QStringList kept = entriesOf(book.fixture.dir() + QStringLiteral("/backups"));
    QCOMPARE(kept.size(), 2);
    const StoreStatus removed = book.protection.removeMasterPassword(kPassword);
    QCOMPARE(removed.error().kind, Kind::NotStorable);
    const QString message = removed.error().message;
    // Each named by its number (after "Bank") and its website, at most 200 characters of it.
    const auto named = [&](int n) {
        const QString& website = websites[n - 1];
        return QStringLiteral("Record %1 (website \"%2\")")
            .arg(n + 1)
            .arg(websiteLength ? website.left(199) + QChar(0x2026) : website); // 200 characters at most
    };
    if (refusing == 1) {
        QVERIFY2(message.startsWith(named(1) + QStringLiteral(" holds a character that a book without a master "
                                                              "password cannot store")),
                 qPrintable(message.left(500)));
        QVERIFY2(message.contains(QLatin1String("\"Item 1\"")), qPrintable(message.left(500)));
    } else {
        QStringList lines{QStringLiteral("%1 records hold a character that a book without a master password cannot "
                                         "store (it is kept in Windows-1252):")
                              .arg(refusing)};
        for (int n = 1; n <= std::min(refusing, 20); ++n)
            lines.append(named(n));
        if (refusing > 20)
            lines.append(QStringLiteral("and %1 more records.").arg(refusing - 20));
        QCOMPARE(message.split(QLatin1Char('\n')), lines);
    }
    QVERIFY(message.size() < 300 * std::min(refusing, 20) + 200);
    QCOMPARE(book.fixture.readBytes(), before);
    QVERIFY(book.protection.isUnlocked());
    // The refused removal kept no earlier book.
    QCOMPARE(entriesOf(book.fixture.dir()), kBookAndBackups);
    QCOMPARE(entriesOf(book.fixture.dir() + QStringLiteral("/backups")), kept);
}

void TestProtectedBook::masterPasswordRefusals() {
    Book book;
    book.fixture.writeRecords({secretRecord(QStringLiteral("A"))});
    const QByteArray plain = book.fixture.readBytes();
    // An empty password is refused before the book is touched, so the plain bytes stay as they
    // are.
    QCOMPARE(book.protection.setMasterPassword(QString(), TEST_KDF_COST).error().kind, Kind::EmptyPassword);
    QCOMPARE(book.protection.changeMasterPassword(kPassword, kOtherPassword, TEST_KDF_COST).error().kind,
             Kind::WrongBookKind);
    QCOMPARE(book.protection.removeMasterPassword(kPassword).error().kind, Kind::WrongBookKind);
    QCOMPARE(book.fixture.readBytes(), plain);
    QVERIFY(book.protection.setMasterPassword(kPassword, TEST_KDF_COST).ok());
    const QByteArray protectedBytes = book.fixture.readBytes();
    // A second call may not encrypt what is encrypted already. A new password for a protected book
    // goes through changeMasterPassword, which asks for the old one.
    QCOMPARE(book.protection.setMasterPassword(kOtherPassword, TEST_KDF_COST).error().kind, Kind::WrongBookKind);
    QCOMPARE(book.protection.changeMasterPassword(kPassword, QString(), TEST_KDF_COST).error().kind,
             Kind::EmptyPassword);
    QCOMPARE(book.fixture.readBytes(), protectedBytes);
    // A password of any length.
    const QString longPassword(100000, QChar(u'ß'));
    // 100000 letters of two bytes make 200000 bytes of UTF-8. Setting and unlocking must treat
    // them alike, with no cut on either side.
    QVERIFY(book.protection.changeMasterPassword(kPassword, longPassword, TEST_KDF_COST).ok());
    book.protection.lock();
    QVERIFY(book.protection.unlock(longPassword).ok());
}

namespace {
// The section "Set Master Password..." leaves after the records: the NUL, its command and, for a book it replaced,
// the stamp of the earlier book it made.
QByteArray noteSection(const QByteArray& stamp) {
    QByteArray section = QByteArray(1, '\0') + "change: Set Master Password...\n";
    if (!stamp.isEmpty())
        section += "change-replaced: " + stamp + "\n";
    return section;
}
} // namespace

void TestProtectedBook::emptyAndMissingBooksCanBeProtected() {
    for (bool missing : {true, false}) {
        Book book;
        if (!missing)
            book.fixture.writeBytes({});
        const StoreStatus set = book.protection.setMasterPassword(kPassword, TEST_KDF_COST);
        QVERIFY2(set.ok(), qPrintable(set.error().message));
        QCOMPARE(book.fixture.readBytes().size(), 128 + noteSection(missing ? "" : "20261216T021530.123Z").size() + 16);
        QCOMPARE(book.file.countLines().value(), qint64(0));
        if (missing)
            QCOMPARE(fileMode(book.fixture.dataFile()), 0600);
        // The first login is never written in the clear.
        const Record first = secretRecord(QStringLiteral("First"));
        QVERIFY(book.file.addRecord(first).ok());
        QCOMPARE(clearTextOnDisk(book.fixture.dir(), secretsOf({first})), QStringList());
        QCOMPARE(book.records().value(), QList<Record>{first});
        // The last record removed leaves an empty protected book.
        QVERIFY(book.rewriter.removeRecord(1, first).ok());
        QCOMPARE(book.fixture.readBytes().size(),
                 128 + 1 + QByteArray("change: Delete Record\nchange-detail: First\n").size() +
                     QByteArray("change-replaced: 20261216T021530.123Z\n").size() + kDeletionEntryBytes + 16);
        QCOMPARE(book.protection.kind().value(), BookKind::Protected);
    }
}

void TestProtectedBook::freshNonceForEveryWrite() {
    Book book;
    QVERIFY(book.protect({secretRecord(QStringLiteral("A"))}).ok());
    QVERIFY(book.file.addRecord(secretRecord(QStringLiteral("B"))).ok());
    QVERIFY(book.rewriter.removeRecord(2, secretRecord(QStringLiteral("B"))).ok());
    const QByteArray first = book.fixture.readBytes();
    QVERIFY(book.file.addRecord(secretRecord(QStringLiteral("B"))).ok());
    QVERIFY(book.rewriter.removeRecord(2, secretRecord(QStringLiteral("B"))).ok());
    const QByteArray second = book.fixture.readBytes();
    // The same records and change under the same key (the stamps of equal length), and one more mark of a record
    // deleted: the header's start is the same, the nonce and so the ciphertext are not.
    QCOMPARE(second.size(), first.size() + kDeletionEntryBytes);
    QCOMPARE(second.left(72), first.left(72));
    QVERIFY(second.mid(72, 24) != first.mid(72, 24));
    QVERIFY(second.mid(128) != first.mid(128));
}

void TestProtectedBook::protectedAnewElsewhereNeedsUnlockAgain() {
    Book book;
    QVERIFY(book.protect({secretRecord(QStringLiteral("A"))}).ok());
    // Another running copy changes the master password: the key held here no longer fits.
    BookProtection other(book.fixture.dir(), std::make_shared<BookKey>());
    QVERIFY(other.changeMasterPassword(kPassword, kOtherPassword, TEST_KDF_COST).ok());
    const QByteArray changed = book.fixture.readBytes();
    // The key held here is compared with the header before decrypting. A key that does not fit
    // means locked; without that comparison the tag would fail and the book would look damaged.
    QCOMPARE(book.file.countLines().error().kind, Kind::BookLocked);
    QCOMPARE(book.file.addRecord(makeRecord(QStringLiteral("N"))).error().kind, Kind::BookLocked);
    // The refused add must not write with the old key, which would undo the other copy's change of
    // password.
    QCOMPARE(book.fixture.readBytes(), changed);
    QVERIFY(book.protection.unlock(kOtherPassword).ok());
    QCOMPARE(book.file.countLines().value(), qint64(FIELDS_PER_RECORD));
}

void TestProtectedBook::keepsModeAndLink() {
    Book book;
    // The link's target lies in another folder, so replacing the file by renaming a new one over
    // the link would leave this one untouched.
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("synced.dat"));
    writeFile(target, storedBytes({secretRecord(QStringLiteral("A"))}));
    QVERIFY(::chmod(QFile::encodeName(target).constData(), 0640) == 0);
    QVERIFY(QFile::link(target, book.fixture.dataFile()));
    QVERIFY(book.protection.setMasterPassword(kPassword, TEST_KDF_COST).ok());
    QVERIFY(book.file.addRecord(secretRecord(QStringLiteral("B"))).ok());
    // The link is still a link after two writes, so the store followed it and wrote to the target.
    QVERIFY(QFileInfo(book.fixture.dataFile()).isSymLink());
    QCOMPARE(fileMode(target), 0640);
    QVERIFY(isProtectedBook(readFile(target)));
    QCOMPARE(book.websites(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // Searched in the target's own folder, where a temporary file of the write could have been
    // left behind.
    QCOMPARE(clearTextOnDisk(elsewhere.path(), secretsOf({secretRecord(QStringLiteral("B"))})), QStringList());
    QVERIFY(book.protection.removeMasterPassword(kPassword).ok());
    QVERIFY(QFileInfo(book.fixture.dataFile()).isSymLink());
    QCOMPARE(readFile(target), storedBytes({secretRecord(QStringLiteral("A")), secretRecord(QStringLiteral("B"))}));
}

void TestProtectedBook::defaultCostIsCalibrated() {
    Book book;
    const QList<Record> records = {secretRecord(QStringLiteral("A"))};
    book.fixture.writeRecords(records);
    const StoreStatus set = book.protection.setMasterPassword(kPassword);
    QVERIFY2(set.ok(), qPrintable(set.error().message));
    const QByteArray bytes = book.fixture.readBytes();
    // The number of passes is checked for its lower limit alone, while the memory is a fixed 256
    // MiB, 268435456 bytes.
    QVERIFY(qFromLittleEndian<quint32>(bytes.constData() + 12) >= KDF_MIN_PASSES);
    QCOMPARE(qFromLittleEndian<quint64>(bytes.constData() + 16), quint64(256) << 20);
    book.protection.lock();
    // The unlock is given no cost, so it has to take it from the header the calibrated run wrote.
    QVERIFY(book.protection.unlock(kPassword).ok());
    QCOMPARE(book.records().value(), records);
}

void TestProtectedBook::noCoreDumpsOnceAKeyIsHeld() {
    Book book;
    QVERIFY(book.protect({}).ok());
    // Both settings belong to the whole process and are not undone, so an earlier test may have
    // made them already. Run alone, this test gets them from protect() just above.
    QCOMPARE(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
    struct rlimit core {};
    QCOMPARE(::getrlimit(RLIMIT_CORE, &core), 0);
    QCOMPARE(core.rlim_cur, rlim_t(0));
    // The hard limit is zero as well; an ordinary process cannot raise that again, while a soft
    // limit alone could be lifted later.
    QCOMPARE(core.rlim_max, rlim_t(0));
    // Called a second time it must still report success.
    QVERIFY(preventCoreDumps());
}

namespace {
void runSecondReader(QProcess& process, const QStringList& arguments, const QString& password) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password goes through the environment and not among the arguments, which other users can
    // read in a list of processes.
    env.insert(QStringLiteral("VARNOLET_MASTER_PASSWORD"), password);
    // Keeps Python from writing compiled files beside the script, so a test run leaves its folder
    // as it was.
    env.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    // start() returns before the program has run, so the callers have to wait for it and look at
    // its exit code.
    process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(PROTECTED_BOOK_READER)} + arguments);
}

// One array per record with its fields in stored order and no names, the form the script prints
// when reading and takes when writing.
QJsonArray recordsAsJson(const QList<Record>& records) {
    QJsonArray all;
    for (const Record& r : records) {
        QJsonArray fields;
        for (const QString& field : r.fields)
            fields.append(field);
        all.append(fields);
    }
    return all;
}
} // namespace

void TestProtectedBook::secondReaderOpensTheProgramsBook() {
    Book book;
    QList<Record> records = {secretRecord(QStringLiteral("Ωμέγα")), secretRecord(QStringLiteral("Bank"))};
    records[1][RecordField::Item1] = QStringLiteral("日本 😀, \"quoted\"");
    // Protected while empty, because a plain book could not hold the Greek and Japanese records
    // added next.
    QVERIFY(book.protect({}).ok());
    for (const Record& r : records)
        QVERIFY(book.file.addRecord(r).ok());
    QProcess reader;
    runSecondReader(reader, {QStringLiteral("read"), book.fixture.dataFile()}, kPassword);
    QVERIFY(reader.waitForFinished(60000));
    // The script's error output becomes the failure message, so a problem on its side can be read
    // in the test log.
    QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
    // The records were added with Ωμέγα first, but addRecord files Bank before it.
    std::swap(records[0], records[1]);
    QCOMPARE(QJsonDocument::fromJson(reader.readAllStandardOutput()).array(), recordsAsJson(records));

    QProcess wrong;
    runSecondReader(wrong, {QStringLiteral("read"), book.fixture.dataFile()}, kOtherPassword);
    QVERIFY(wrong.waitForFinished(60000));
    // Exit code 2 stands for a wrong password, so the script tells that case from success by
    // itself.
    QCOMPARE(wrong.exitCode(), 2);
}

void TestProtectedBook::programOpensTheSecondWritersBook() {
    Book book;
    QList<Record> records = {secretRecord(QStringLiteral("Zoo")), secretRecord(QStringLiteral("Москва")),
                             secretRecord(QStringLiteral("apple"))};
    QProcess writer;
    runSecondReader(writer,
                    {QStringLiteral("write"), book.fixture.dataFile(), QString::number(TEST_KDF_COST.passes),
                     QString::number(TEST_KDF_COST.memoryBytes)},
                    kPassword);
    QVERIFY(writer.waitForStarted());
    // With an entry after the records that this program does not know: it is skipped.
    QJsonObject given{{"records", recordsAsJson(records)},
                      {"entries", QJsonArray{QJsonArray{"later-entry", "from a later program"}}}};
    writer.write(QJsonDocument(given).toJson());
    writer.closeWriteChannel();
    QVERIFY(writer.waitForFinished(60000));
    QVERIFY2(writer.exitCode() == 0, writer.readAllStandardError().constData());

    QCOMPARE(book.protection.kind().value(), BookKind::Protected);
    QCOMPARE(book.protection.unlock(kOtherPassword).error().kind, Kind::WrongPassword);
    const StoreStatus unlocked = book.protection.unlock(kPassword);
    QVERIFY2(unlocked.ok(), qPrintable(unlocked.error().message));
    QCOMPARE(book.records().value(), (QList<Record>{records[0], records[2], records[1]}));
    // The program writes it on, and the second reader reads what it wrote.
    QVERIFY(book.file.addRecord(secretRecord(QStringLiteral("Mail"))).ok());
    QProcess reader;
    runSecondReader(reader, {QStringLiteral("read"), book.fixture.dataFile()}, kPassword);
    QVERIFY(reader.waitForFinished(60000));
    QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
    QCOMPARE(QJsonDocument::fromJson(reader.readAllStandardOutput()).array().size(), 4);
}

namespace {
// What the second reader finds in the book: the records (command "read") or the entries after them ("entries").
QJsonArray readBySecondReader(const QString& command, const QString& book) {
    QProcess reader;
    runSecondReader(reader, {command, book}, kPassword);
    [&] {
        QVERIFY(reader.waitForFinished(60000));
        QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
    }();
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
}
} // namespace

// A book of format version 1 (written by the second writer) opens, is written on in version 3 under the same key
// (its change note inside), and as an earlier book it opens with the book's key: counted, and restored.
void TestProtectedBook::versionOneBooksStayReadable() {
    Book book;
    const QList<Record> records = {secretRecord(QStringLiteral("Zoo")), secretRecord(QStringLiteral("Mail"))};
    QProcess writer;
    runSecondReader(writer,
                    {QStringLiteral("write"), book.fixture.dataFile(), QString::number(TEST_KDF_COST.passes),
                     QString::number(TEST_KDF_COST.memoryBytes), QStringLiteral("1")},
                    kPassword);
    QVERIFY(writer.waitForStarted());
    writer.write(QJsonDocument(recordsAsJson(records)).toJson());
    writer.closeWriteChannel();
    QVERIFY(writer.waitForFinished(60000));
    QVERIFY2(writer.exitCode() == 0, writer.readAllStandardError().constData());
    const QByteArray versionOne = book.fixture.readBytes();
    QCOMPARE(qFromLittleEndian<quint16>(versionOne.constData() + 8), quint16(1));

    QVERIFY(book.protection.unlock(kPassword).ok());
    // The key, whose header is that of version 2, fits the version 1 book it was derived for: it stays unlocked; and
    // the cleaning, which names keys by their headers, counts the book as sealed under it (not one of another salt).
    QVERIFY(book.protection.isUnlocked());
    QVERIFY(!versionOne.startsWith(book.key->headerStart()));
    QVERIFY(sealedUnderKey(versionOne, book.key->headerStart()));
    QByteArray otherSalt = versionOne;
    otherSalt[30] = char(otherSalt[30] ^ 1);
    QVERIFY(!sealedUnderKey(otherSalt, book.key->headerStart()));
    QCOMPARE(book.records().value(), (QList<Record>{records[1], records[0]}));
    QVERIFY(book.file.addRecord(secretRecord(QStringLiteral("Bank"))).ok());
    const QByteArray versionTwo = book.fixture.readBytes();
    QCOMPARE(qFromLittleEndian<quint16>(versionTwo.constData() + 8), quint16(3));
    QCOMPARE(versionTwo.mid(10, 30), versionOne.mid(10, 30)); // the same derivation and salt
    QCOMPARE(readBySecondReader(QStringLiteral("read"), book.fixture.dataFile()).size(), 3);
    const QJsonArray entries = readBySecondReader(QStringLiteral("entries"), book.fixture.dataFile());
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[0], QJsonValue(QJsonArray{"change", "Add Name"}));
    QCOMPARE(entries[1], QJsonValue(QJsonArray{"change-detail", "Bank"}));
    QCOMPARE(entries[2].toArray().first(), QJsonValue("change-replaced"));

    // The version 1 book, now an earlier book, opens with the book's key without asking, and is restored.
    EarlierBooks earlier(book.fixture.dir(), book.key);
    const QList<EarlierBook> listed = earlier.list().value();
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().recordCount, std::optional<qint64>(2));
    QCOMPARE(listed.first().changeText(), QStringLiteral("Add Name: Bank"));
    // The restore is a change made now: the book is written in version 3 under the same key, its two records keep
    // the identities they had in the book it replaced (the same eleven fields), "Bank" gets a deletion mark.
    const QList<Record> beforeRestore = book.records().value();
    QVERIFY(earlier.restore(listed.first().fileName).ok());
    QCOMPARE(qFromLittleEndian<quint16>(book.fixture.readBytes().constData() + 8), quint16(3));
    QCOMPARE(book.fixture.readBytes().mid(10, 30), versionOne.mid(10, 30));
    QVERIFY(book.protection.isUnlocked());
    const QList<Record> restored = book.records().value();
    QCOMPARE(restored, (QList<Record>{records[1], records[0]}));
    QCOMPARE(restored[0].identity, beforeRestore[1].identity); // "Mail"
    QCOMPARE(restored[1].identity, beforeRestore[2].identity); // "Zoo"
    const QJsonArray restoredEntries = readBySecondReader(QStringLiteral("entries"), book.fixture.dataFile());
    QCOMPARE(restoredEntries.last().toArray().first(), QJsonValue("deleted"));
    QCOMPARE(restoredEntries.last().toArray().last().toString().left(32),
             QString::fromLatin1(idToHex(beforeRestore[0].identity.id)));
    QVERIFY(book.file.addRecord(secretRecord(QStringLiteral("Bank"))).ok());
    QCOMPARE(book.records().value().size(), 3);
}

// A protected book's earlier books are the protected files as they were: listed as protected with no count unless
// the book's key opens them, opened with the password each was saved with, all written anew when that password changes
// (also those under an older salt of it), kept protected when it is removed, and one restored into a plain book makes
// it protected again.
void TestProtectedBook::earlierBooksStayProtected() {
    Book book;
    const auto rec = [](const char* name) { return secretRecord(QString::fromLatin1(name)); };
    QVERIFY(book.protect({rec("A"), rec("B")}).ok());
    QVERIFY(book.file.addRecord(rec("C")).ok());
    QVERIFY(book.protection.removeMasterPassword(kPassword).ok());
    // Protected again with the same password, under a new salt: the plain earlier book goes, the others stay.
    QVERIFY(book.protection.setMasterPassword(kPassword, TEST_KDF_COST).ok());
    QVERIFY(book.file.addRecord(rec("D")).ok());
    EarlierBooks earlier(book.fixture.dir(), book.key);
    const auto listed = [&] {
        QList<std::pair<bool, std::optional<qint64>>> kinds;
        const QList<EarlierBook> books = earlier.list().value();
        for (const EarlierBook& b : books)
            kinds.append({b.isProtected, b.recordCount});
        return kinds;
    };
    using Listed = QList<std::pair<bool, std::optional<qint64>>>;
    const std::pair<bool, std::optional<qint64>> unknown{true, std::nullopt};
    // The newest was saved under the key the book holds now (the same password and salt): its count shows.
    QCOMPARE(listed(), (Listed{{true, 3}, unknown, unknown}));
    const auto names = [&] {
        QStringList all;
        const QList<EarlierBook> books = earlier.list().value();
        for (const EarlierBook& b : books)
            all.append(b.fileName);
        return all;
    };
    const auto counts = [&](const QString& password) {
        QList<Kind> kinds;
        QList<qint64> sizes;
        for (const QString& name : names()) {
            const StoreResult<qint64> opened = EarlierBooks(book.fixture.dir(), nullptr).open(name, password);
            kinds.append(opened.ok() ? Kind::None : opened.error().kind);
            sizes.append(opened.ok() ? opened.value() : -1);
        }
        return std::pair(kinds, sizes);
    };
    QCOMPARE(counts(kPassword), std::pair(QList<Kind>(3, Kind::None), QList<qint64>{3, 3, 2}));
    QCOMPARE(counts(kOtherPassword).first, QList<Kind>(3, Kind::WrongPassword));

    QVERIFY(book.protection.changeMasterPassword(kPassword, kOtherPassword, TEST_KDF_COST).ok());
    QCOMPARE(counts(kPassword).first, QList<Kind>(4, Kind::WrongPassword));
    QCOMPARE(counts(kOtherPassword), std::pair(QList<Kind>(4, Kind::None), QList<qint64>{4, 3, 3, 2}));
    const QList<Record> all = {rec("A"), rec("B"), rec("C"), rec("D")};
    QCOMPARE(clearTextOnDisk(book.fixture.dir(), secretsOf(all)), QStringList());
    const auto backupsMode = [&](const QString& name) {
        return fileMode(book.fixture.dir() + QStringLiteral("/backups/") + name);
    };
    QCOMPARE(backupsMode(names().last()), 0600);

    QVERIFY(book.protection.removeMasterPassword(kOtherPassword).ok());
    QCOMPARE(listed(), Listed(5, unknown));
    QCOMPARE(counts(kOtherPassword).second, (QList<qint64>{4, 4, 3, 3, 2}));

    // The oldest, restored into the plain book: protected with its password; the plain book kept before it goes, as
    // every plain earlier book goes once the book is protected.
    const QString oldest = names().last();
    const QByteArray plain = book.fixture.readBytes();
    QCOMPARE(earlier.restore(oldest).error().kind, Kind::BookLocked);
    QCOMPARE(book.fixture.readBytes(), plain);
    QCOMPARE(earlier.open(oldest, kPassword).error().kind, Kind::WrongPassword);
    QCOMPARE(earlier.open(oldest, kOtherPassword).value(), 2);
    const StoreStatus restored = earlier.restore(oldest);
    QVERIFY2(restored.ok(), qPrintable(restored.error().message));
    // Sealed anew under the oldest's password and salt, as a change made now.
    QCOMPARE(book.fixture.readBytes().left(40),
             readFile(book.fixture.dir() + QStringLiteral("/backups/") + oldest).left(40));
    QCOMPARE(book.protection.kind().value(), BookKind::Protected);
    QVERIFY(book.protection.isUnlocked());
    QCOMPARE(book.records().value(), QList({rec("A"), rec("B")}));
    // All five are sealed under the key the restore unlocked: their counts show.
    QCOMPARE(listed(), (Listed{{true, 4}, {true, 4}, {true, 3}, {true, 3}, {true, 2}}));
    QCOMPARE(clearTextOnDisk(book.fixture.dir(), secretsOf(all)), QStringList());
    QCOMPARE(entriesOf(book.fixture.dir()), kBookAndBackups);
}

// A protected book takes an imported row in any alphabet, compares the rows with its own records, and exports them
// back, the round trip giving the same book.
void TestProtectedBook::importAndExportKeepEveryAlphabet() {
    Book book;
    const Record greek = secretRecord(QStringLiteral("Ωμέγα"));
    QVERIFY(book.protect({}).ok());
    QVERIFY(book.file.addRecord(greek).ok());
    const QString csv = book.fixture.dir() + QStringLiteral("/in.csv");
    writeFile(csv, QStringLiteral("name,url,username,password,note\n"
                                  "Почта,https://mail.example.ru,иван,пароль,\"две\nстроки\"\n"
                                  "%1,%2,%3,%4,\n")
                       .arg(greek[RecordField::Website], greek[RecordField::WebLocation], greek[RecordField::UserName],
                            greek[RecordField::Password])
                       .toUtf8());
    const ImportPlanResult result = planImportFile(csv, CsvEncoding::Utf8, book.file, true);
    QVERIFY2(result.ok(), qPrintable(result.error.message));
    QCOMPARE(result.plan.records.size(), 1);
    // The notes keep their line break: a protected book has room for them.
    QCOMPARE(result.plan.records.first().extras.notes, QStringLiteral("две\nстроки"));
    QCOMPARE(result.plan.records.first()[RecordField::Item1], QString());
    QCOMPARE(result.plan.skipped.size(), 1); // the login the book holds already
    QCOMPARE(result.plan.skipped.first().reason, ImportSkip::Duplicate);
    QVERIFY(book.file.addRecords(result.plan.records).ok());
    const QList<Record> records = book.records().value();
    QCOMPARE(records, QList({greek, result.plan.records.first()}));

    // Exported and imported into an empty protected book: the same records.
    const QString out = book.fixture.dir() + QStringLiteral("/out.csv");
    QCOMPARE(exportBook(book.file, out).value(), 2);
    Book other;
    QVERIFY(other.protect({}).ok());
    const ImportPlanResult back = planImportFile(out, CsvEncoding::Utf8, other.file, true);
    QVERIFY2(back.ok(), qPrintable(back.error.message));
    QVERIFY(other.file.addRecords(back.plan.records).ok());
    QCOMPARE(other.records().value(), records);
}

// A record added with an identity keeps it, times and all, unless the book holds that id already or an earlier
// record of the same change took it: then it gets one of its own, and no book holds an identity twice.
void TestProtectedBook::addedRecordsKeepAGivenIdentityOnce() {
    Book book;
    QVERIFY(book.protect({}).ok());
    Record given = makeRecord(QStringLiteral("A"));
    given.identity = newIdentity(1234);
    given.identity.changed[0] = 5678;
    QVERIFY(book.file.addRecords({given}).ok());
    QCOMPARE(book.records().value().first().identity, given.identity);
    Record again = makeRecord(QStringLiteral("B"));
    again.identity = given.identity;
    QVERIFY(book.file.addRecords({again, again}).ok());
    const QList<Record> records = book.records().value();
    QCOMPARE(records.size(), 3);
    QSet<QByteArray> ids;
    for (const Record& r : records)
        ids.insert(r.identity.id);
    QCOMPARE(ids.size(), 3);
    QVERIFY(records.at(1).identity.created > 1234);
}

// Each export layout imported back into an empty protected book: the own layout gives the very same records,
// identities and times included, and read into its own book it adds nothing; a peer's layout loses nothing, what it
// has no column for being in its custom fields or labelled lines of the notes.
void TestProtectedBook::exportLayoutsKeepEverything_data() {
    QTest::addColumn<ExportLayout>("layout");
    QTest::newRow("own") << ExportLayout::Own;
    QTest::newRow("Bitwarden") << ExportLayout::Bitwarden;
    QTest::newRow("KeePassXC") << ExportLayout::KeePassXC;
}

void TestProtectedBook::exportLayoutsKeepEverything() {
    QFETCH(ExportLayout, layout);
    Book book;
    QVERIFY(book.protect({}).ok());
    Record rich = secretRecord(QStringLiteral("Bank, \"Main\""));
    rich.extras.oneTimeCode = QStringLiteral("otpauth://totp/Bank:alice?secret=JBSWY3DPEHPK3PXP");
    rich.extras.notes = QString::fromUtf8("first line\nsecond, \"line\" ünï");
    rich.extras.webLocations = {QStringLiteral("https://m.bank.example.com"), QStringLiteral("https://b.example")};
    rich.extras.ownFields = {{QStringLiteral("Account"), QStringLiteral("12 34"), false},
                             {QStringLiteral("PIN"), QStringLiteral("9876"), true}};
    rich.extras.tags = {QStringLiteral("Finance"), QStringLiteral("Family")};
    Record plain = makeRecord(QStringLiteral("Mail"));
    QVERIFY(book.file.addRecords({rich, plain, plain}).ok());
    const QList<Record> records = book.records().value();
    QCOMPARE(records.size(), 3);

    const QString out = book.fixture.dir() + QStringLiteral("/out.csv");
    ExportOptions options;
    options.layout = layout;
    QCOMPARE(exportBook(book.file, out, options).value(), 3);
    Book other;
    QVERIFY(other.protect({}).ok());
    const ImportPlanResult back = planImportFile(out, CsvEncoding::Utf8, other.file, true);
    QVERIFY2(back.ok(), qPrintable(back.error.message));
    QVERIFY(back.plan.unusedColumns.isEmpty());
    QVERIFY(other.file.addRecords(back.plan.records).ok());
    const QList<Record> imported = other.records().value();

    if (layout == ExportLayout::Own) {
        QCOMPARE(imported, records);
        for (qsizetype i = 0; i < records.size(); ++i)
            QCOMPARE(imported.at(i).identity, records.at(i).identity);
        // Into its own book: each identity is that record already, and nothing is added.
        const ImportPlanResult again = planImportFile(out, CsvEncoding::Utf8, book.file, true);
        QVERIFY(again.ok());
        QCOMPARE(again.plan.records.size(), 0);
        QCOMPARE(again.plan.skippedCount(ImportSkip::Duplicate), 3);
        QCOMPARE(again.plan.skipped.first().text,
                 QStringLiteral("Line 2 (Bank, \"Main\"): already in the book as record 1 (Bank, \"Main\")."));
        return;
    }
    // A peer has no room for the second of two logins that are the same: it is the same login.
    QCOMPARE(imported.size(), 2);
    const Record& got = imported.first();
    QCOMPARE(got[RecordField::Website], rich[RecordField::Website]);
    QCOMPARE(got[RecordField::WebLocation], rich[RecordField::WebLocation]);
    QCOMPARE(got[RecordField::UserName], rich[RecordField::UserName]);
    QCOMPARE(got[RecordField::Password], rich[RecordField::Password]);
    QCOMPARE(got.extras.oneTimeCode, rich.extras.oneTimeCode);
    QCOMPARE(got.extras.tags.value(0), QStringLiteral("Finance"));
    if (layout == ExportLayout::Bitwarden) {
        QCOMPARE(got.fields, rich.fields);
        QCOMPARE(got.extras.notes, rich.extras.notes);
        QCOMPARE(got.extras.webLocations, rich.extras.webLocations);
        QCOMPARE(got.extras.tags, rich.extras.tags);
        QCOMPARE(got.extras.ownFields, rich.extras.ownFields);
    } else {
        // The notes first, then a labelled line for each thing the layout has no column for.
        QVERIFY2(got.extras.notes.startsWith(rich.extras.notes), qPrintable(got.extras.notes));
        QStringList lines;
        const QStringList names = ownExportColumns();
        for (int k = int(RecordField::SecurityQuestion1); k <= int(RecordField::Item1); ++k)
            lines.append(names.at(k) + QStringLiteral(": ") + rich[k]);
        lines.append({"Account: 12 34", "PIN: 9876", "Web Location: https://m.bank.example.com",
                      "Web Location: https://b.example", "Tags: Family"});
        for (const QString& line : lines)
            QVERIFY2(got.extras.notes.contains(QLatin1Char('\n') + line + QLatin1Char('\n')) ||
                         got.extras.notes.endsWith(QLatin1Char('\n') + line),
                     qPrintable(line));
        QCOMPARE(got.identity.created, records.first().identity.created / 1000 * 1000);
    }
}

QTEST_GUILESS_MAIN(TestProtectedBook)
#include "tst_protected_book.moc"
