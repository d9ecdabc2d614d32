#include "platform/line_edit_wipe.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QtTest>

class TestLineEditWipe : public QObject {
    Q_OBJECT
private slots:
    void takeLeavesTheOnlyCopy_data();
    void takeLeavesTheOnlyCopy();
    void aCopyHeldElsewhereStays();
    void everyBoxOfTheWindowQuietly();
    void multiLineBoxLosesTextAndUndo();
};

void TestLineEditWipe::takeLeavesTheOnlyCopy_data() {
    QTest::addColumn<QLineEdit::EchoMode>("mode");
    QTest::newRow("shown") << QLineEdit::Normal;
    QTest::newRow("password") << QLineEdit::Password;
}

void TestLineEditWipe::takeLeavesTheOnlyCopy() {
    QFETCH(QLineEdit::EchoMode, mode);
    QLineEdit box;
    box.setEchoMode(mode);
    QTest::keyClicks(&box, "typed secret");
    QVERIFY(box.isUndoAvailable());
    QString taken = takeLineEditText(box);
    QCOMPARE(taken, QString("typed secret"));
    QVERIFY(taken.isDetached()); // the box shares nothing with it any more: the caller's wipe reaches it
    QCOMPARE(box.text(), QString());
    QCOMPARE(box.displayText(), QString());
    QVERIFY(!box.isUndoAvailable()); // the undo steps, one typed character each, are gone
}

void TestLineEditWipe::aCopyHeldElsewhereStays() {
    QLineEdit box;
    box.setText(QStringLiteral("shared text"));
    const QString held = box.text();
    wipeLineEdit(box);
    QCOMPARE(box.text(), QString());
    QCOMPARE(held, QString("shared text")); // another's copy is never wiped
}

void TestLineEditWipe::everyBoxOfTheWindowQuietly() {
    QWidget window;
    auto* first = new QLineEdit(QStringLiteral("one"), &window);
    auto* inner = new QWidget(&window);
    auto* second = new QLineEdit(QStringLiteral("two"), inner);
    auto* notes = new QPlainTextEdit(QStringLiteral("three\nlines\nof notes"), inner);
    QSignalSpy changed(first, &QLineEdit::textChanged);
    QSignalSpy notesChanged(notes, &QPlainTextEdit::textChanged);
    wipeLineEdits(window);
    QCOMPARE(first->text(), QString());
    QCOMPARE(second->text(), QString());
    QCOMPARE(notes->toPlainText(), QString());
    QCOMPARE(changed.size(), 0); // safe while the window is torn down
    QCOMPARE(notesChanged.size(), 0);
}

void TestLineEditWipe::multiLineBoxLosesTextAndUndo() {
    QPlainTextEdit box;
    QTest::keyClicks(&box, "typed secret");
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClicks(&box, "second line");
    QVERIFY(box.document()->isUndoAvailable());
    wipePlainTextEdit(box);
    QCOMPARE(box.toPlainText(), QString());
    QCOMPARE(box.document()->characterCount(), 1); // the one empty block's end
    QVERIFY(!box.document()->isUndoAvailable());   // the undo steps, which held the typed text, are gone
    QVERIFY(box.isUndoRedoEnabled());              // and undo works on for what is typed next
}

QTEST_MAIN(TestLineEditWipe)
#include "tst_line_edit_wipe.moc"
