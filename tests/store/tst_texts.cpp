#include "store/change_note.h"

#include <QtTest>

// The texts that count things take their English forms from the translation built into the program, as the tests'
// start-up installs it: without it they would read "1 record(s)".
class TestTexts : public QObject {
    Q_OBJECT
private slots:
    void countedTexts_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("records");
        QTest::addColumn<QString>("added");
        QTest::newRow("none") << qint64(0) << "0 records"
                              << "0 added";
        QTest::newRow("one") << qint64(1) << "1 record"
                             << "1 added";
        QTest::newRow("two") << qint64(2) << "2 records"
                             << "2 added";
        QTest::newRow("many") << qint64(12345) << "12345 records"
                              << "12345 added";
    }
    void countedTexts() {
        QFETCH(qint64, count);
        QFETCH(QString, records);
        QFETCH(QString, added);
        QCOMPARE(recordCountText(count), records);
        QCOMPARE(addedCountText(count), added);
    }
};

QTEST_GUILESS_MAIN(TestTexts)
#include "tst_texts.moc"
