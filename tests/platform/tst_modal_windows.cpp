#include "gui_frame.h"
#include "gui_modal_driver.h"

#include <QAbstractButton>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QtTest>

#include <memory>

// The test drivers and modal windows: a window that the driver, the answerer or the frame's guard was not told of
// fails the test at once and is closed, so that the test goes on instead of waiting in it until ctest gives up.
namespace {
enum class Watcher {
    DriverWithNoStepLeft,
    DriverWithAStepForAnotherClass,
    FrameGuard,
    AnswererWithNoPressLeft,
    AnswererMeetingAnotherWindow,
};
} // namespace

Q_DECLARE_METATYPE(Watcher)

class TestModalWindows : public QObject {
    Q_OBJECT
private slots:
    void unexpectedWindowFailsAndIsClosed_data();
    void unexpectedWindowFailsAndIsClosed();
};

void TestModalWindows::unexpectedWindowFailsAndIsClosed_data() {
    QTest::addColumn<Watcher>("watcher");
    QTest::addColumn<bool>("messageBox"); // the window that comes up: a QMessageBox, else a plain QDialog
    QTest::newRow("driver, after its last step") << Watcher::DriverWithNoStepLeft << false;
    QTest::newRow("driver, a message box after its last step") << Watcher::DriverWithNoStepLeft << true;
    QTest::newRow("driver, a step for another class") << Watcher::DriverWithAStepForAnotherClass << false;
    QTest::newRow("frame without a driver") << Watcher::FrameGuard << false;
    QTest::newRow("answerer, a box after its last press") << Watcher::AnswererWithNoPressLeft << true;
    QTest::newRow("answerer, a window that is not a box") << Watcher::AnswererMeetingAnotherWindow << false;
}

void TestModalWindows::unexpectedWindowFailsAndIsClosed() {
    QFETCH(Watcher, watcher);
    QFETCH(bool, messageBox);
    std::unique_ptr<GuiFrame> gui;
    std::unique_ptr<ModalDriver> driver;
    std::unique_ptr<MessageBoxAnswerer> answerer;
    switch (watcher) {
    case Watcher::DriverWithNoStepLeft: {
        driver = std::make_unique<ModalDriver>(QList<ModalDriver::Step>{[](QWidget* window) {
            if (auto* dialog = as<QDialog>(window))
                dialog->accept();
        }});
        QDialog expected; // the window the step was for
        expected.setModal(true);
        QCOMPARE(expected.exec(), int(QDialog::Accepted));
        break;
    }
    case Watcher::DriverWithAStepForAnotherClass:
        driver = std::make_unique<ModalDriver>(
            stepsFor<QMessageBox>({[](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); }}));
        break;
    case Watcher::FrameGuard:
        gui = std::make_unique<GuiFrame>();
        break;
    case Watcher::AnswererWithNoPressLeft:
        answerer = std::make_unique<MessageBoxAnswerer>(QList<QMessageBox::StandardButton>{});
        break;
    case Watcher::AnswererMeetingAnotherWindow:
        answerer = std::make_unique<MessageBoxAnswerer>(QList<QMessageBox::StandardButton>{QMessageBox::Ok});
        break;
    }

    std::unique_ptr<QDialog> window;
    if (messageBox)
        window = std::make_unique<QMessageBox>(QMessageBox::NoIcon, QStringLiteral("Surprise"),
                                               QStringLiteral("Nobody asked for this box."), QMessageBox::Ok);
    else
        window = std::make_unique<QDialog>();
    window->setObjectName(QStringLiteral("surprise"));
    window->setWindowTitle(QStringLiteral("Surprise"));
    window->setModal(true);
    // Only so that this test itself cannot hang: left alone, the window would stay until ctest gave up.
    QTimer::singleShot(10000, window.get(), &QDialog::reject);
    const qsizetype failedBefore = unexpectedWindowMessages().size();
    QElapsedTimer clock;
    clock.start();
    // The failure the window gives, while it is open; a window that fails nothing makes the next check an XPASS.
    QEXPECT_FAIL("", "the window was not expected", Continue);
    window->exec();
    QVERIFY(!window->isVisible());
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    // Named so that whoever reads the failure knows which window came up.
    QCOMPARE(unexpectedWindowMessages().size(), failedBefore + 1);
    const QString said = unexpectedWindowMessages().last();
    QString named = QStringLiteral("a modal window came up that the test did not expect: %1, object name "
                                   "\"surprise\", title \"Surprise\"")
                        .arg(QLatin1String(messageBox ? "QMessageBox" : "QDialog"));
    if (messageBox)
        named += QStringLiteral(", text \"Nobody asked for this box.\"");
    if (watcher == Watcher::DriverWithAStepForAnotherClass)
        named += QStringLiteral(" (the step was for a QMessageBox)");
    QCOMPARE(said, named);
}

QTEST_MAIN(TestModalWindows)
#include "tst_modal_windows.moc"
