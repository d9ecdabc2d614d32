// RecordLines::extras(): a stored record's extras decoded from its twelfth line, as the list windows ask for them
// for every record of a protected book; malformed escapes give none, and the check of a book's lines refuses them.

#include "store/file_layout.h"
#include "store/record_file.h"
#include "store/record_identity.h"
#include "store/text_codec.h"
#include "store_fixture.h"

#include <QtTest>

namespace {

Record recordWithNotes(const QString& notes) {
    Record record = makeRecord(QStringLiteral("Site"));
    record.identity = newIdentity(1000);
    record.extras.notes = notes;
    return record;
}

} // namespace

class TestRecordLinesExtras : public QObject {
    Q_OBJECT
private slots:
    void decodesWhatWasStored_data();
    void decodesWhatWasStored();
    void malformedEscapesGiveNone_data();
    void malformedEscapesGiveNone();
};

void TestRecordLinesExtras::decodesWhatWasStored_data() {
    QTest::addColumn<RecordExtras>("extras");
    QTest::newRow("none") << RecordExtras();
    RecordExtras all;
    all.oneTimeCode = QStringLiteral("otpauth://totp/Site?secret=JBSWY3DPEHPK3PXP");
    all.notes = QStringLiteral("line one\nline two\r\n50% off, tab\there");
    all.webLocations = {QStringLiteral("https://a.example/?a=1,2"), QStringLiteral("https://b.example")};
    all.ownFields = {{QStringLiteral("PIN, bank"), QStringLiteral("12%34"), true},
                     {QStringLiteral("Number"), QStringLiteral("99"), false}};
    all.tags = {QStringLiteral("Finance"), QStringLiteral("Straße")};
    QTest::newRow("every kind") << all;
    RecordExtras escapes;
    escapes.notes = QStringLiteral("%\t\n\r,") + QChar(0) + QStringLiteral("%%") + QStringLiteral("\n\n");
    QTest::newRow("escapes only, side by side") << escapes;
    RecordExtras ends;
    ends.notes = QStringLiteral("\nstarts and ends with an escape\n");
    QTest::newRow("escapes at both ends") << ends;
    RecordExtras plain;
    plain.notes = QString(5000, QLatin1Char('n'));
    QTest::newRow("long, no escape") << plain;
}

void TestRecordLinesExtras::decodesWhatWasStored() {
    QFETCH(RecordExtras, extras);
    Record record = recordWithNotes(QString());
    record.extras = extras;
    const QByteArray block = encodeRecord(record, BookEncoding::Utf8);
    QCOMPARE(RecordLines(block, BookEncoding::Utf8).extras(), extras);
    QCOMPARE(RecordLines(block, BookEncoding::Utf8).record().extras, extras);
}

void TestRecordLinesExtras::malformedEscapesGiveNone_data() {
    QTest::addColumn<QByteArray>("notes"); // the notes item's value as stored
    QTest::newRow("a percent sign at the end") << QByteArray("ab%");
    QTest::newRow("one hex digit at the end") << QByteArray("ab%0");
    QTest::newRow("lower-case hex") << QByteArray("ab%0a");
    QTest::newRow("a byte that is never escaped") << QByteArray("ab%41cd");
    QTest::newRow("not hex") << QByteArray("%G0");
}

void TestRecordLinesExtras::malformedEscapesGiveNone() {
    QFETCH(QByteArray, notes);
    QByteArray block = encodeRecord(recordWithNotes(QStringLiteral("placeholder")), BookEncoding::Utf8);
    QVERIFY(block.contains("\tnotes=placeholder\r\n"));
    block.replace("\tnotes=placeholder", "\tnotes=" + notes);
    QCOMPARE(RecordLines(block, BookEncoding::Utf8).extras(), RecordExtras());
    FileLayout layout;
    parseLayout(block, layout, ParsePurpose::ForReading, lineFinder(), nullptr, LINES_WITH_IDENTITY);
    QCOMPARE(layout.records.size(), std::size_t(1));
    QCOMPARE(checkIdentityLines(block, layout, QStringLiteral("pbook.dat")).error().kind,
             StoreError::Kind::DamagedBook);
    // The same escapes in an own field's name and value.
    QByteArray field = encodeRecord(recordWithNotes(QString()), BookEncoding::Utf8);
    field.chop(2); // the twelfth line's end
    field += "\tfield=h,PIN,12\r\n";
    parseLayout(field, layout, ParsePurpose::ForReading, lineFinder(), nullptr, LINES_WITH_IDENTITY);
    QVERIFY(checkIdentityLines(field, layout, QStringLiteral("pbook.dat")).ok());
    QCOMPARE(RecordLines(field, BookEncoding::Utf8).extras().ownFields.size(), std::size_t(1));
    for (const QByteArray& stored : {"\tfield=h," + notes + ",12", "\tfield=h,PIN," + notes}) {
        QByteArray bad = field;
        bad.replace("\tfield=h,PIN,12", stored);
        parseLayout(bad, layout, ParsePurpose::ForReading, lineFinder(), nullptr, LINES_WITH_IDENTITY);
        QCOMPARE(checkIdentityLines(bad, layout, QStringLiteral("pbook.dat")).error().kind,
                 StoreError::Kind::DamagedBook);
        QCOMPARE(RecordLines(bad, BookEncoding::Utf8).extras(), RecordExtras());
    }
}

QTEST_MAIN(TestRecordLinesExtras)
#include "tst_record_lines_extras.moc"
