#include "gui_message_boxes.h"
#include "gui_windows_helpers.h"
#include "platform/twips.h"
#include "platform/window_style.h"
#include "shell/agreement_file.h"
#include "shell/license_window.h"
#include "shell/main_frame.h"
#include "shell/startup.h"
#include "store_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QByteArray kNotAccepted = "no\r\n";

// A program directory holding "agree.dat" and "license.txt".
struct ProgramDir {
    explicit ProgramDir(const QByteArray& agree = kNotAccepted, const QByteArray& terms = "Terms.\r\n") {
        writeFile(agreePath(), agree);
        writeFile(path() + QStringLiteral("/license.txt"), terms);
    }
    QString path() const { return dir.path(); }
    QString agreePath() const { return dir.path() + QStringLiteral("/agree.dat"); }

    QTemporaryDir dir;
};

// What stands at a terms file's name: something that is no regular file, or a file of a size near its bound.
enum class Odd { Fifo, DeviceLink, OneBytePast, AtTheBound };

// Puts it there. A file of a size starts with firstLine and a line end.
void makeOdd(const QString& path, Odd odd, qint64 bound, const QByteArray& firstLine) {
    QFile::remove(path);
    const QByteArray native = QFile::encodeName(path);
    switch (odd) {
    case Odd::Fifo:
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        break;
    case Odd::DeviceLink:
        QCOMPARE(::symlink("/dev/zero", native.constData()), 0);
        break;
    case Odd::OneBytePast:
    case Odd::AtTheBound: {
        // Lines of a usual length: the terms box lays out one line of a megabyte very slowly.
        QByteArray bytes = firstLine + "\r\n";
        const qint64 size = bound + (odd == Odd::OneBytePast ? 1 : 0);
        while (bytes.size() < size)
            bytes += QByteArray(62, 'x') + "\r\n";
        bytes.truncate(size);
        writeFile(path, bytes);
        break;
    }
    }
}

// Runs check in a child that an alarm ends: a read that blocks, or never ends, fails the test instead of hanging it.
bool holdsInTime(const std::function<bool()>& check) {
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::alarm(10);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The gate on a directory, loaded; spies on its two outcomes.
struct Gate {
    explicit Gate(const QString& directory)
        : window(directory, boxes)
        , accepted(&window, &LicenseWindow::accepted)
        , declined(&window, &LicenseWindow::declined) {
        window.load();
    }

    RecordingMessageBoxes boxes;
    LicenseWindow window;
    QSignalSpy accepted;
    QSignalSpy declined;
};

// What the user does at the gate.
enum class Action { AcceptNext, DeclineNext, NeitherNext, Cancel, CloseBox, Escape };

void act(LicenseWindow& gate, Action action) {
    switch (action) {
    case Action::AcceptNext:
        QTest::mouseClick(gate.acceptOption, Qt::LeftButton);
        QTest::mouseClick(gate.nextButton, Qt::LeftButton);
        break;
    case Action::DeclineNext:
        QTest::mouseClick(gate.declineOption, Qt::LeftButton);
        QTest::mouseClick(gate.nextButton, Qt::LeftButton);
        break;
    case Action::NeitherNext:
        QTest::mouseClick(gate.nextButton, Qt::LeftButton);
        break;
    case Action::Cancel:
        QTest::mouseClick(gate.cancelButton, Qt::LeftButton);
        break;
    case Action::CloseBox:
        gate.close(); // what the title bar's close box asks of the window
        break;
    case Action::Escape:
        QTest::keyClick(gate.termsBox, Qt::Key_Escape);
        break;
    }
}

LicenseWindow* findGate() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* gate = qobject_cast<LicenseWindow*>(w))
            return gate;
    return nullptr;
}

MainFrame* findFrame() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* frame = qobject_cast<MainFrame*>(w))
            return frame;
    return nullptr;
}

// Runs the program as it starts for real on the directory given, and once the gate is up does what the scenario
// says. Exit codes above 9 tell what went wrong; a frame opened after the terms were declined is one of them.
int runScenario(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const int action = QString::fromLocal8Bit(argv[2]).toInt();
    const QString directory = QString::fromLocal8Bit(argv[3]);
    QTimer::singleShot(0, &app, [action] {
        LicenseWindow* gate = findGate();
        if (!gate || !gate->isVisible() || findFrame()) {
            QCoreApplication::exit(10);
            return;
        }
        act(*gate, static_cast<Action>(action));
        if (static_cast<Action>(action) != Action::AcceptNext)
            return; // the program must end by itself
        MainFrame* frame = findFrame();
        if (!frame || !frame->isVisible() || !frame->isOpen(ChildKind::Welcome))
            QCoreApplication::exit(11);
        else
            frame->findChild<QAction*>(QStringLiteral("xexit"))->trigger();
    });
    QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(12); }); // the program did not end
    QTimer::singleShot(0, &app, [] {
        QTimer::singleShot(500, qApp, [] {
            if (MainFrame* frame = findFrame(); frame && frame->isVisible())
                QCoreApplication::exit(13); // a frame still open after the terms were not accepted
        });
    });
    return runProgram(directory);
}

} // namespace

Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Odd)

class TestLicenseWindow : public QObject {
    Q_OBJECT
private slots:
    void windowAsItOpens();
    void firstValueDecides_data();
    void firstValueDecides();
    void missingOrUnreadableAgreementShowsTheTerms();
    void termsText_data();
    void termsText();
    void builtInTermsWhenTheFileCannotBeRead();
    void oddTermsFilesCountAsUnreadable_data();
    void oddTermsFilesCountAsUnreadable();
    void outcomes_data();
    void outcomes();
    void acceptingCreatesAMissingFile();
    void acceptanceThatCannotBeSaved();
    void acceptanceOnAReadOnlyDisk();
    void programEnds_data();
    void programEnds();
};

void TestLicenseWindow::windowAsItOpens() {
    ProgramDir dir;
    Gate gate(dir.path());
    LicenseWindow& w = gate.window;
    QVERIFY(w.isVisible());
    QVERIFY(w.isWindow());
    QCOMPARE(w.windowTitle(), QStringLiteral("License"));
    const Qt::WindowFlags flags = w.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(w.minimumSize() != w.maximumSize()); // a sizable border
    QCOMPARE(w.geometry(), twipsRect(60, 450, 12840, 8490));
    // Assistive technology announces it as a dialog with its caption, and names the terms box.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&w);
    QVERIFY(window);
    QCOMPARE(window->role(), QAccessible::Dialog);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("License"));
    QCOMPARE(QAccessible::queryAccessibleInterface(w.termsBox)->text(QAccessible::Name),
             QStringLiteral("Software License Agreement"));

    QCOMPARE(w.titleLabel->text(), QStringLiteral("Software License Agreement"));
    verifyLabelPlaced(w.titleLabel, QRect(4320, 480, 3855, 495));
    QCOMPARE(w.titleLabel->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(w.titleLabel->font().pointSizeF(), 12.0);
    QVERIFY(w.titleLabel->font().bold());
    QCOMPARE(w.instructionLabel->text(),
             QString(40, QLatin1Char(' ')) +
                 QStringLiteral("You must read the License Agreement in order to continue."));
    verifyLabelPlaced(w.instructionLabel, QRect(720, 960, 11895, 375));
    QCOMPARE(w.instructionLabel->font().pointSizeF(), 9.75);
    QVERIFY(w.instructionLabel->font().bold());
    QCOMPARE(backgroundOf(w.instructionLabel), titleTextColour());

    QCOMPARE(w.termsBox->geometry(), twipsRect(3120, 1680, 7095, 4695));
    QVERIFY(!w.termsBox->isReadOnly());
    QCOMPARE(w.termsBox->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(w.termsBox->palette().color(QPalette::Base), titleTextColour());

    QCOMPARE(w.acceptOption->text(), QStringLiteral("I accept terms of the  License."));
    QCOMPARE(w.declineOption->text(), QStringLiteral("I do not accept terms of the  License."));
    QCOMPARE(w.acceptOption->pos(), twipsPoint(5400, 6600));
    QCOMPARE(w.declineOption->pos(), twipsPoint(5400, 6960));
    QCOMPARE(w.nextButton->text(), QStringLiteral("Next >"));
    QCOMPARE(w.nextButton->geometry(), twipsRect(4560, 7440, 1815, 615));
    QCOMPARE(w.cancelButton->text(), QStringLiteral("Cancel"));
    QCOMPARE(w.cancelButton->geometry(), twipsRect(6840, 7440, 1575, 615));

    // Focus and tab order, with neither option chosen.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(!w.acceptOption->isChecked());
    QVERIFY(!w.declineOption->isChecked());
    // The two options are one stop in the tab order; the arrow keys move between them, Space chooses, and once
    // one is chosen the arrows choose as they go.
    QCOMPARE(tabWalk(4), (QStringList{QStringLiteral("Text1"), QStringLiteral("Option1"), QStringLiteral("Command1"),
                                      QStringLiteral("Command2"), QStringLiteral("Text1")}));
    QVERIFY(!w.acceptOption->isChecked());
    QVERIFY(!w.declineOption->isChecked());
    w.acceptOption->setFocus();
    QTest::keyClick(w.acceptOption, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.declineOption));
    QVERIFY(!w.declineOption->isChecked());
    QTest::keyClick(w.declineOption, Qt::Key_Space);
    QVERIFY(w.declineOption->isChecked());
    QTest::keyClick(w.declineOption, Qt::Key_Up);
    QVERIFY(w.acceptOption->isChecked());
    QVERIFY(!w.declineOption->isChecked());

    // The options are one group.
    QTest::mouseClick(w.acceptOption, Qt::LeftButton);
    QTest::mouseClick(w.declineOption, Qt::LeftButton);
    QVERIFY(!w.acceptOption->isChecked());
    QVERIFY(w.declineOption->isChecked());
    QCOMPARE(gate.accepted.count() + gate.declined.count(), 0); // choosing has no action of its own
}

void TestLicenseWindow::firstValueDecides_data() {
    QTest::addColumn<QByteArray>("agree");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("value"); // "-" for none

    QTest::newRow("no") << QByteArray("no\r\n") << false << QStringLiteral("no");
    QTest::newRow("no without a line end") << QByteArray("no") << false << QStringLiteral("no");
    QTest::newRow("no, LF") << QByteArray("no\nyes\n") << false << QStringLiteral("no");
    QTest::newRow("yes") << QByteArray("yes\r\n") << true << QStringLiteral("yes");
    QTest::newRow("No counts as accepted") << QByteArray("No\r\n") << true << QStringLiteral("No");
    QTest::newRow("NO") << QByteArray("NO") << true << QStringLiteral("NO");
    QTest::newRow("nope") << QByteArray("nope\r\n") << true << QStringLiteral("nope");
    QTest::newRow("leading blanks skipped") << QByteArray("  \tno\r\n") << false << QStringLiteral("no");
    QTest::newRow("blanks before the line end dropped") << QByteArray("no  \r\n") << false << QStringLiteral("no");
    QTest::newRow("blanks before the comma dropped") << QByteArray("no \t,yes") << false << QStringLiteral("no");
    QTest::newRow("ends at a comma") << QByteArray("no,yes\r\n") << false << QStringLiteral("no");
    QTest::newRow("yes then no") << QByteArray("yes,no\r\n") << true << QStringLiteral("yes");
    QTest::newRow("blanks inside kept") << QByteArray("n o\r\n") << true << QStringLiteral("n o");
    QTest::newRow("quoted") << QByteArray("\"no\"\r\n") << false << QStringLiteral("no");
    QTest::newRow("quoted after blanks") << QByteArray("  \"no\",x") << false << QStringLiteral("no");
    QTest::newRow("quoted keeps its blanks") << QByteArray("\" no\"\r\n") << true << QStringLiteral(" no");
    QTest::newRow("quoted keeps its comma") << QByteArray("\"no, thanks\"") << true << QStringLiteral("no, thanks");
    QTest::newRow("quote not closed") << QByteArray("\"no\r\nyes\"") << false << QStringLiteral("no");
    QTest::newRow("empty file") << QByteArray() << false << QStringLiteral("-");
    QTest::newRow("empty first line") << QByteArray("\r\nyes\r\n") << false << QStringLiteral("-");
    QTest::newRow("blank first line") << QByteArray("   \r\n") << false << QStringLiteral("-");
    QTest::newRow("empty before a comma") << QByteArray(",yes\r\n") << false << QStringLiteral("-");
    QTest::newRow("empty quotes") << QByteArray("\"\",yes") << false << QStringLiteral("-");
}

void TestLicenseWindow::firstValueDecides() {
    QFETCH(QByteArray, agree);
    QFETCH(bool, accepted);
    QFETCH(QString, value);

    const std::optional<QString> first = firstValue(agree);
    QCOMPARE(first.value_or(QStringLiteral("-")), value);

    ProgramDir dir(agree);
    Gate gate(dir.path());
    QCOMPARE(gate.accepted.count(), accepted ? 1 : 0);
    QCOMPARE(gate.window.isVisible(), !accepted); // accepted: the gate is never seen
    QCOMPARE(gate.declined.count(), 0);
    QCOMPARE(gate.window.termsText().isEmpty(), accepted);
    QCOMPARE(readFile(dir.agreePath()), agree); // reading never writes
}

void TestLicenseWindow::missingOrUnreadableAgreementShowsTheTerms() {
    ProgramDir dir;
    QVERIFY(QFile::remove(dir.agreePath()));
    {
        Gate gate(dir.path());
        QVERIFY(gate.window.isVisible());
        QCOMPARE(gate.window.termsText(), QStringLiteral("Terms.\r\n"));
        QCOMPARE(gate.accepted.count(), 0);
    }
    // Something that cannot be read as a file in its place.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("agree.dat")));
    Gate gate(dir.path());
    QVERIFY(gate.window.isVisible());
    QCOMPARE(gate.accepted.count(), 0);
}

void TestLicenseWindow::termsText_data() {
    QTest::addColumn<QByteArray>("license");
    QTest::addColumn<QString>("expected");
    QTest::newRow("CR LF, last line ended") << QByteArray("one\r\ntwo\r\n") << QStringLiteral("one\r\ntwo\r\n");
    QTest::newRow("last line not ended") << QByteArray("one\r\ntwo") << QStringLiteral("one\r\ntwo\r\n");
    QTest::newRow("LF") << QByteArray("one\ntwo\n") << QStringLiteral("one\r\ntwo\r\n");
    QTest::newRow("CR") << QByteArray("one\rtwo") << QStringLiteral("one\r\ntwo\r\n");
    QTest::newRow("empty lines kept") << QByteArray("a\r\n\r\n\nb") << QStringLiteral("a\r\n\r\n\r\nb\r\n");
    QTest::newRow("Windows-1252") << QByteArray("caf\xe9 \x80\r\n") << QStringLiteral("caf\u00e9 \u20ac\r\n");
    QTest::newRow("empty file") << QByteArray() << QString();
}

void TestLicenseWindow::termsText() {
    QFETCH(QByteArray, license);
    QFETCH(QString, expected);
    ProgramDir dir(kNotAccepted, license);
    Gate gate(dir.path());
    QCOMPARE(gate.window.termsText(), expected);
    // The box shows those lines, the last one's line end included.
    QCOMPARE(gate.window.termsBox->toPlainText(),
             QString(expected).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void TestLicenseWindow::builtInTermsWhenTheFileCannotBeRead() {
    ProgramDir dir;
    const QString license = dir.path() + QStringLiteral("/license.txt");
    QVERIFY(QFile::remove(license));
    QString builtIn;
    {
        Gate gate(dir.path());
        builtIn = gate.window.termsText();
    }
    QVERIFY(builtIn.startsWith(QStringLiteral("VARNOLET TERMS OF USE\r\n")));
    QVERIFY(builtIn.contains(QStringLiteral("No warranty.")));
    // The terms tell the truth about the book: plain unless a master password is set.
    QVERIFY(builtIn.contains(QStringLiteral("The book is plain text unless you set a master password")));
    QVERIFY(!builtIn.contains(QStringLiteral("does not encrypt")));
    QVERIFY(builtIn.endsWith(QStringLiteral("\r\n")));
    QVERIFY(!builtIn.contains(QStringLiteral("\r\r")));

    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("license.txt"))); // there, but not a file that can be read
    Gate gate(dir.path());
    QCOMPARE(gate.window.termsText(), builtIn);
}

void TestLicenseWindow::oddTermsFilesCountAsUnreadable_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<Odd>("odd");
    QTest::addColumn<qint64>("bound");
    QTest::addColumn<bool>("readable"); // the file counts as read; otherwise as one that cannot be read
    const struct {
        const char* name;
        qint64 bound;
    } files[] = {{"agree.dat", 4 * 1024}, {"license.txt", 1024 * 1024}};
    for (const auto& f : files) {
        QTest::addRow("%s/FIFO", f.name) << f.name << Odd::Fifo << f.bound << false;
        QTest::addRow("%s/link to /dev/zero", f.name) << f.name << Odd::DeviceLink << f.bound << false;
        QTest::addRow("%s/one byte past %lld", f.name, f.bound) << f.name << Odd::OneBytePast << f.bound << false;
        QTest::addRow("%s/%lld bytes", f.name, f.bound) << f.name << Odd::AtTheBound << f.bound << true;
    }
}

// A FIFO would block the start for good, and "/dev/zero" or a huge file would fill the memory: the gate reads
// only regular files, without blocking, up to a size far beyond any real one. Anything else is handled as a file
// that cannot be read: an unreadable "agree.dat" shows the terms, an unreadable "license.txt" the built-in ones.
void TestLicenseWindow::oddTermsFilesCountAsUnreadable() {
    QFETCH(QString, name);
    QFETCH(Odd, odd);
    QFETCH(qint64, bound);
    QFETCH(bool, readable);
    ProgramDir dir(kNotAccepted, "Terms.\r\n");
    const bool agreement = name == QStringLiteral("agree.dat");
    const QByteArray firstLine = agreement ? "yes" : "Long terms.";
    makeOdd(dir.path() + QLatin1Char('/') + name, odd, bound, firstLine);
    // With "agree.dat" read, the terms count as accepted; with "license.txt" read, its text shows.
    const QString path = dir.path();
    const auto termsAsExpected = [&](const QString& terms) {
        if (agreement)
            return terms == QStringLiteral("Terms.\r\n");
        return terms.startsWith(readable ? QStringLiteral("Long terms.\r\nxxx")
                                         : QStringLiteral("VARNOLET TERMS OF USE\r\n"));
    };
    QVERIFY2(holdsInTime([&] {
                 if (agreement)
                     return termsAccepted(path) == readable;
                 return termsAsExpected(readTerms(path));
             }),
             "the file was read as it should not be, or the read did not end");

    Gate gate(path);
    QCOMPARE(gate.accepted.count(), agreement && readable ? 1 : 0);
    QCOMPARE(gate.window.isVisible(), !(agreement && readable));
    if (gate.window.isVisible())
        QVERIFY2(termsAsExpected(gate.window.termsText()), qPrintable(gate.window.termsText().left(80)));
}

void TestLicenseWindow::outcomes_data() {
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("accept, Next") << Action::AcceptNext << true;
    QTest::newRow("do not accept, Next") << Action::DeclineNext << false;
    QTest::newRow("neither chosen, Next") << Action::NeitherNext << false;
    QTest::newRow("Cancel") << Action::Cancel << false;
    QTest::newRow("close box") << Action::CloseBox << false;
    QTest::newRow("Escape") << Action::Escape << false;
    QTest::newRow("accept chosen, then Cancel") << Action::Cancel << false;
}

void TestLicenseWindow::outcomes() {
    QFETCH(Action, action);
    QFETCH(bool, accepted);
    ProgramDir dir;
    QVERIFY(QFile::setPermissions(dir.agreePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                       QFileDevice::ReadGroup | QFileDevice::ReadOther));
    Gate gate(dir.path());
    if (QByteArray(QTest::currentDataTag()).startsWith("accept chosen"))
        QTest::mouseClick(gate.window.acceptOption, Qt::LeftButton);
    act(gate.window, action);

    QVERIFY(!gate.window.isVisible());
    QCOMPARE(gate.accepted.count(), accepted ? 1 : 0);
    QCOMPARE(gate.declined.count(), accepted ? 0 : 1);
    QCOMPARE(gate.boxes.shown, QStringList{});
    QCOMPARE(readFile(dir.agreePath()), accepted ? QByteArray("yes\r\n") : kNotAccepted);
    QCOMPARE(fileMode(dir.agreePath()), accepted ? 0600 : 0644);
    // Nothing left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             (QStringList{QStringLiteral("agree.dat"), QStringLiteral("license.txt")}));
}

void TestLicenseWindow::acceptingCreatesAMissingFile() {
    ProgramDir dir;
    QVERIFY(QFile::remove(dir.agreePath()));
    Gate gate(dir.path());
    act(gate.window, Action::AcceptNext);
    QCOMPARE(gate.accepted.count(), 1);
    QCOMPARE(readFile(dir.agreePath()), QByteArray("yes\r\n"));
    QCOMPARE(fileMode(dir.agreePath()), 0600);
    // The next start lets the frame open at once.
    Gate next(dir.path());
    QCOMPARE(next.accepted.count(), 1);
    QVERIFY(!next.window.isVisible());
}

void TestLicenseWindow::acceptanceThatCannotBeSaved() {
    auto dir = std::make_unique<ProgramDir>();
    const QString path = dir->path();
    Gate gate(path);
    dir.reset(); // the directory is gone by the time the terms are accepted
    act(gate.window, Action::AcceptNext);
    QCOMPARE(gate.boxes.shown.size(), 1);
    QVERIFY2(gate.boxes.shown[0].startsWith(QStringLiteral("Your acceptance of the License could not be saved.")),
             qPrintable(gate.boxes.shown[0]));
    QVERIFY2(gate.boxes.shown[0].contains(path), qPrintable(gate.boxes.shown[0]));
    // The frame opens all the same, for this run.
    QCOMPARE(gate.accepted.count(), 1);
    QCOMPARE(gate.declined.count(), 0);
}

// A directory that cannot be written, even by root: a read-only file system.
void TestLicenseWindow::acceptanceOnAReadOnlyDisk() {
    QTemporaryDir mountPoint;
    const QString path = mountPoint.path();
    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                    QStringLiteral("size=64k"), QStringLiteral("tmpfs"), path}) != 0)
        QSKIP("cannot mount a file system here (needs root)");
    const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {path}); });
    writeFile(path + QStringLiteral("/agree.dat"), kNotAccepted);
    writeFile(path + QStringLiteral("/license.txt"), "Terms.\r\n");
    QCOMPARE(QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), path}), 0);

    Gate gate(path);
    act(gate.window, Action::AcceptNext);
    QCOMPARE(gate.boxes.shown.size(), 1);
    QVERIFY2(gate.boxes.shown[0].contains(QStringLiteral("Read-only file system")), qPrintable(gate.boxes.shown[0]));
    QCOMPARE(gate.accepted.count(), 1);
    QCOMPARE(readFile(path + QStringLiteral("/agree.dat")), kNotAccepted);
}

void TestLicenseWindow::programEnds_data() {
    QTest::addColumn<Action>("action");
    QTest::addColumn<QByteArray>("agreeAfter");
    QTest::newRow("accepted: the frame opens, Exit ends") << Action::AcceptNext << QByteArray("yes\r\n");
    QTest::newRow("not accepted") << Action::DeclineNext << kNotAccepted;
    QTest::newRow("neither chosen") << Action::NeitherNext << kNotAccepted;
    QTest::newRow("Cancel") << Action::Cancel << kNotAccepted;
    QTest::newRow("close box") << Action::CloseBox << kNotAccepted;
    QTest::newRow("Escape") << Action::Escape << kNotAccepted;
}

// In a process of its own, as the program runs: it must end by itself, with no frame, when the terms are not
// accepted.
void TestLicenseWindow::programEnds() {
    QFETCH(Action, action);
    QFETCH(QByteArray, agreeAfter);
    ProgramDir dir;
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--scenario"), QString::number(int(action)), dir.path()});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(readFile(dir.agreePath()), agreeAfter);
}

int main(int argc, char* argv[]) {
    if (argc == 4 && qstrcmp(argv[1], "--scenario") == 0)
        return runScenario(argc, argv);
    QApplication app(argc, argv);
    TestLicenseWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_license_window.moc"
