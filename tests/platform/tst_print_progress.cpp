#include "platform/print_progress.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>

// The real progress box: nothing for a print that ends within a moment, an application-modal box that can cancel
// for a long one.
class TestPrintProgress : public QObject {
    Q_OBJECT
private slots:
    void aShortPrintShowsNothing();
    void aLongPrintShowsItsProgressAndCanBeCancelled();
    void theBoxOutlivesTheWindowThatWasActive();
};

// 600 records print on 120 pages, each in well under a millisecond: no box comes up, not even for a moment.
void TestPrintProgress::aShortPrintShowsNothing() {
    QtPrintProgress progress;
    progress.start(120);
    for (int done = 1; done <= 120; ++done) {
        QVERIFY(progress.advance(done));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }
    progress.finish();
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TestPrintProgress::aLongPrintShowsItsProgressAndCanBeCancelled() {
    QWidget window;
    window.show();
    QtPrintProgress progress;
    progress.start(20000);
    QProgressDialog* box = nullptr;
    int done = 0;
    const QDeadlineTimer deadline(20000);
    while (!box && !deadline.hasExpired()) {
        QTest::qSleep(20);
        QVERIFY(progress.advance(++done));
        box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
    }
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QCOMPARE(box->windowModality(), Qt::ApplicationModal);
    QCOMPARE(box->windowTitle(), QStringLiteral("Print"));
    QCOMPARE(box->labelText(), QStringLiteral("%1 of 20000 pages printed").arg(done));
    QCOMPARE(box->value(), done);
    QVERIFY(QApplication::activeModalWidget() == box); // the other window takes no input meanwhile

    QVERIFY(progress.advance(++done));
    QCOMPARE(box->labelText(), QStringLiteral("%1 of 20000 pages printed").arg(done));
    auto* cancel = box->findChild<QPushButton*>();
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(!progress.advance(++done));
    progress.finish();
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

// The window that was active when the print began goes first (the frame closes it), then the print ends: the box
// is deleted once, by its one owner.
void TestPrintProgress::theBoxOutlivesTheWindowThatWasActive() {
    auto window = std::make_unique<QWidget>();
    window->show();
    QApplication::setActiveWindow(window.get());
    QCOMPARE(QApplication::activeWindow(), window.get());
    QtPrintProgress progress;
    progress.start(20000);
    QVERIFY(progress.advance(1));
    window.reset();
    QVERIFY(progress.advance(2));
    progress.finish();
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

QTEST_MAIN(TestPrintProgress)
#include "tst_print_progress.moc"
