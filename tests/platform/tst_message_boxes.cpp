#include "gui_frame.h"
#include "platform/app_info.h"
#include "platform/message_boxes.h"
#include "records/add_window.h"
#include "records/record_field_panel.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>

// The real boxes: what they show, which buttons they offer, what an answer returns, and their caption before and
// after the frame has opened.
class TestMessageBoxes : public QObject {
    Q_OBJECT
private slots:
    void confirmContinueAnswers_data();
    void confirmContinueAnswers();
    void infoHasOneOkButton();
    void askOffersItsOwnButtons_data();
    void askOffersItsOwnButtons();
    void frameSetsTheCaptionAndAddGoesThroughRealBoxes();
    void versionLineIsPlainDecimal();
};

void TestMessageBoxes::confirmContinueAnswers_data() {
    QTest::addColumn<QMessageBox::StandardButton>("press");
    QTest::addColumn<bool>("expected");
    QTest::newRow("Yes") << QMessageBox::Yes << true;
    QTest::newRow("No") << QMessageBox::No << false;
}

void TestMessageBoxes::confirmContinueAnswers() {
    QFETCH(QMessageBox::StandardButton, press);
    QFETCH(bool, expected);
    QtMessageBoxes boxes;
    MessageBoxAnswerer answerer({press});
    QCOMPARE(boxes.confirmContinue(), expected);
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].text, QStringLiteral("Do you want to continue ? "));
    QCOMPARE(answerer.seen[0].buttons, QMessageBox::Yes | QMessageBox::No);
    // Before the frame has opened the box carries the program's own name.
    QCOMPARE(answerer.seen[0].caption, QCoreApplication::applicationName());
}

void TestMessageBoxes::infoHasOneOkButton() {
    QtMessageBoxes boxes;
    boxes.setCaption(QStringLiteral("Caption"));
    MessageBoxAnswerer answerer({QMessageBox::Ok});
    boxes.info(QStringLiteral("line one\r\n\r\nline two"));
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].text, QStringLiteral("line one\r\n\r\nline two"));
    QCOMPARE(answerer.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(answerer.seen[0].caption, QStringLiteral("Caption"));
}

void TestMessageBoxes::askOffersItsOwnButtons_data() {
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("expected");
    QTest::newRow("first") << QStringLiteral("Write") << true;
    QTest::newRow("second") << QStringLiteral("Keep") << false;
}

void TestMessageBoxes::askOffersItsOwnButtons() {
    QFETCH(QString, press);
    QFETCH(bool, expected);
    QtMessageBoxes boxes;
    QStringList buttons;
    QString text;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll.stop();
        text = box->text();
        for (QAbstractButton* button : box->buttons())
            buttons.append(button->text());
        for (QAbstractButton* button : box->buttons())
            if (button->text() == press)
                button->click();
    });
    poll.start(10);
    QCOMPARE(boxes.ask(QStringLiteral("Write it?"), QStringLiteral("Write"), QStringLiteral("Keep")), expected);
    QCOMPARE(text, QStringLiteral("Write it?"));
    buttons.sort();
    QCOMPARE(buttons, (QStringList{QStringLiteral("Keep"), QStringLiteral("Write")}));
}

void TestMessageBoxes::frameSetsTheCaptionAndAddGoesThroughRealBoxes() {
    StoreFixture store;
    QtMessageBoxes boxes;
    RecordingPrinter printer;
    RecordingPrintProgress progress;
    FixedClock clock;
    RecordingDesktopOpener desktop;
    FakeKeyValues keyValues;
    RecordingLauncher launcher;
    RecordingSecretClipboard clipboard;
    ScriptedFileChooser files;
    FakeStrengthMeter strength;
    FakeCapsLock capsLock;
    MainFrame frame(store.dir(), PlatformServices{boxes, printer, progress, clock, desktop, keyValues, launcher,
                                                  clipboard, files, strength, capsLock, TEST_KDF_COST});
    boxes.setParentWindow(&frame);
    {
        // Built but not yet shown, the frame has not given the boxes its title.
        MessageBoxAnswerer answerer({QMessageBox::Ok});
        boxes.info(QStringLiteral("before"));
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].caption, QCoreApplication::applicationName());
    }
    frame.show();

    frame.openChild(ChildKind::Add);
    auto* form = qobject_cast<AddWindow*>(frame.child(ChildKind::Add));
    QVERIFY(form);
    form->panel()->setField(0, QStringLiteral("Bank"));
    MessageBoxAnswerer answerer({QMessageBox::Yes, QMessageBox::Ok});
    QTest::mouseClick(form->fileButton, Qt::LeftButton);
    QVERIFY(answerer.done());
    QCOMPARE(answerer.seen.size(), 2);
    // Once shown, the frame has given every box the application title.
    QCOMPARE(answerer.seen[0].caption, applicationTitle());
    QCOMPARE(answerer.seen[0].caption, QStringLiteral("Varnolet"));
    QCOMPARE(answerer.seen[0].text, ASKED_TO_CONTINUE);
    QCOMPARE(answerer.seen[1].caption, QStringLiteral("Varnolet"));
    QCOMPARE(answerer.seen[1].text, QStringLiteral("Information put into the File"));
    QCOMPARE(answerer.seen[1].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(store.websites(), QStringList{QStringLiteral("Bank")});
    QVERIFY(!frame.isOpen(ChildKind::Add));
}

void TestMessageBoxes::versionLineIsPlainDecimal() {
    QCOMPARE(versionLine(), QStringLiteral("Version 1.0.0"));
    QCOMPARE(versionLine(2, 10, 300), QStringLiteral("Version 2.10.300"));
}

QTEST_MAIN(TestMessageBoxes)
#include "tst_message_boxes.moc"
