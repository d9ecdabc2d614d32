// The program's frame, scanned from outside by tst_memory_scan: it opens the protected book it is given, then
// unlocks, shows records in every record window and locks, over and over, and stops so that its memory can be read.
//
// Usage: memory_child BOOK RECORDS ROUNDS (the book holds that many records). It reads three lines of UTF-8 from its
// standard input: the master password, a text to type into the add window, a text to type into the find box. It writes
// "unlocked" to its standard output once the last unlock is done and its own copy of the password wiped, then "shown"
// while the last round's windows show (and waits for a line each time), then "locked" once the last round has locked
// and its own copies of the three texts are wiped (and waits for the end of its input).
#include "gui_message_boxes.h"
#include "gui_modal_driver.h"
#include "gui_platform.h"
#include "gui_printer.h"
#include "gui_security.h"
#include "platform/accessibility.h"
#include "platform/line_printer.h"
#include "platform/secret_clipboard.h"
#include "records/add_window.h"
#include "records/edit_window.h"
#include "records/list_window.h"
#include "records/login_commands.h"
#include "records/one_time_code_editor.h"
#include "records/one_time_code_qr_window.h"
#include "records/print_window.h"
#include "records/record_field_panel.h"
#include "records/record_list_panel.h"
#include "records/view_window.h"
#include "shell/main_frame.h"
#include "shell/master_password_window.h"
#include "shell/security_menu.h"
#include "store_fixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <sodium.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// Prints nothing and keeps nothing: the listing is made, handed over line by line and dropped.
class DroppingPrinter : public LinePrinter {
public:
    bool setFont(const QString&, int) override { return true; }
    bool beginJob() override { return true; }
    int columns() const override { return 80; }
    int linesPerPage() const override { return 60; }
    void printLine(int, const QStringList&) override { ++lines; }
    void endLine() override {}
    bool newPage() override { return true; }
    bool endDoc() override { return true; }
    void abortJob() override {}
    QString problem() const override { return {}; }
    int lines = 0;
};

// A line of standard input, read byte by byte into a buffer this program wipes: no stdio buffer keeps a copy.
std::string readLine() {
    std::string line;
    char c = 0;
    while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n')
        line.push_back(c);
    return line;
}

void wipe(std::string& text) {
    sodium_memzero(text.data(), text.size());
    text.clear();
    text.shrink_to_fit();
}

// Types the UTF-8 text into the box a key at a time, as a person would, through a string wiped at once.
void typeInto(QWidget* box, const std::string& utf8) {
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    for (const QChar c : std::as_const(text))
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    sodium_memzero(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
}

void say(const char* word) {
    const std::string line = std::string(word) + "\n";
    if (write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        std::exit(3);
}

void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(20);
    }
}

template <typename W> W* shown(MainFrame& frame, ChildKind kind) {
    frame.openChild(kind);
    settle();
    auto* window = qobject_cast<W*>(frame.child(kind));
    if (!window) {
        std::fprintf(stderr, "memory_child: window %d did not open\n", static_cast<int>(kind));
        std::exit(4);
    }
    return window;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: memory_child BOOK RECORDS ROUNDS\n");
        return 2;
    }
    const QString book = QString::fromLocal8Bit(argv[1]);
    const int recordCount = std::atoi(argv[2]);
    const int rounds = std::atoi(argv[3]);
    if (recordCount < 1 || rounds < 1)
        return 2;
    std::string password = readLine();
    std::string addText = readLine();
    std::string findText = readLine();

    QTemporaryDir dir;
    if (!QFile::copy(book, dir.filePath(QStringLiteral("pbook.dat"))))
        return 5;

    RecordingMessageBoxes boxes;
    DroppingPrinter printer;
    RecordingPrintProgress progress;
    FixedClock clock;
    RecordingDesktopOpener desktop;
    FakeKeyValues keyValues;
    RecordingLauncher launcher;
    QtSecretClipboard clipboard; // the real one: what it does with a copy at lock is part of what is scanned
    FakeStrengthMeter strength;
    FakeCapsLock capsLock;
    ScriptedFileChooser files;

    installAccessibility();
    MainFrame frame(dir.path(), PlatformServices{boxes, printer, progress, clock, desktop, keyValues, launcher,
                                                 clipboard, files, strength, capsLock, TEST_KDF_COST});

    // Every unlock of every round answers the master-password window as a person would; then the round's edit window
    // shows the record's one-time code as a QR code, which is looked at and closed.
    QList<ModalDriver::Step> steps;
    for (int i = 0; i < rounds; ++i) {
        steps.append([&password](QWidget* window) {
            if (auto* unlock = as<MasterPasswordWindow>(window)) {
                typeInto(unlock->currentBox, password);
                QTest::mouseClick(unlock->okButton, Qt::LeftButton);
            }
        });
        steps.append([](QWidget* window) {
            if (auto* qr = as<OneTimeCodeQrWindow>(window)) {
                qr->picture->repaint();
                QTest::mouseClick(qr->closeButton, Qt::LeftButton);
            }
        });
    }
    ModalDriver driver(steps);

    frame.resize(1000, 750);
    frame.show();
    if (!QTest::qWaitFor([&] { return frame.protection().isUnlocked(); }, 60000)) // asked as the frame opens
        return 6;
    auto* lock = frame.findChild<QAction*>(QStringLiteral("xlock"));

    for (int round = 0; round < rounds; ++round) {
        const int number = 1 + round % recordCount;
        frame.context().selection.selectedRecord = 0;
        if (round == rounds - 1) { // the last unlock on its own, scanned before anything else runs
            if (!frame.security().ensureUnlocked())
                return 6;
            settle();
            wipe(password); // no more unlocks: from here the program alone may hold the master password
            say("unlocked");
            readLine();
        }

        auto* select = shown<ListWindow>(frame, ChildKind::Select); // asks for the password from the second round
        if (!frame.protection().isUnlocked())
            return 6;
        typeInto(select->findBox, findText);
        select->findBox->clear();
        select->recordList->chooseRecord(number);
        select->login->copyUserName->trigger();
        select->login->copyPassword->trigger();

        frame.context().selection.selectedRecord = number;
        auto* view = shown<ViewWindow>(frame, ChildKind::View);
        view->login->copyUserName->trigger();
        view->login->copyPassword->trigger();
        if (!view->login->copyOneTimeCode->isEnabled())
            return 11;
        view->login->copyOneTimeCode->trigger();
        if (!QGuiApplication::clipboard()->mimeData()->hasText())
            return 9;

        auto* editList = shown<ListWindow>(frame, ChildKind::EditList);
        editList->recordList->chooseRecord(number);
        frame.context().selection.selectedRecord = number;
        auto* edit = shown<EditWindow>(frame, ChildKind::Edit);
        if (!edit->oneTimeCode || !edit->oneTimeCode->showButton->isEnabled())
            return 12;
        QTest::mouseClick(edit->oneTimeCode->showButton, Qt::LeftButton); // asks, then shows it until closed
        settle();

        auto* print = shown<PrintWindow>(frame, ChildKind::Print);
        print->recordList->chooseRecord(number);
        const int printedBefore = printer.lines;
        QTest::mouseClick(print->printSingleButton, Qt::LeftButton);
        settle();
        if (printer.lines == printedBefore)
            return 10;

        auto* add = shown<AddWindow>(frame, ChildKind::Add);
        typeInto(add->panel()->fieldBoxes[0], addText);
        settle();

        if (round == rounds - 1) {
            say("shown");
            readLine();
        }
        boxes.answers = {true}; // "Lock" asks first while the add window holds unfiled text
        lock->trigger();
        settle();
        if (frame.protection().isUnlocked())
            return 7;
    }
    wipe(addText);
    wipe(findText);
    settle();
    say("locked");
    readLine(); // until the scan ends
    return driver.done() ? 0 : 8;
}
