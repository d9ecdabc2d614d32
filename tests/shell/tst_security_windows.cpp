#include "gui_frame.h"
#include "gui_modal_driver.h"
#include "platform/security_seams.h"
#include "records/add_window.h"
#include "records/edit_window.h"
#include "records/record_field_panel.h"
#include "records/record_list_panel.h"
#include "records/select_window.h"
#include "records/store_messages.h"
#include "shell/idle_lock.h"
#include "shell/master_password_window.h"
#include "store/book_key.h"
#include "store/book_protection.h"
#include "store/record_file.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QtTest>

#include <climits>

namespace {

const QString kPassword = QStringLiteral("first master password");
const QString kOther = QStringLiteral("second master password");
const QString kWrong = QStringLiteral("not the password");
const QString kIsWrong = QStringLiteral("The master password is wrong.");
const QString kIsSet = QStringLiteral("The master password is set.");

using Step = std::function<void(MasterPasswordWindow*)>;

// Works the master-password windows as they come up, one step for each time one is shown.
class PasswordWindowDriver : public ModalDriver {
public:
    explicit PasswordWindowDriver(QList<std::function<void(MasterPasswordWindow*)>> steps)
        : ModalDriver(stepsFor<MasterPasswordWindow>(std::move(steps))) {}
};

void type(QLineEdit* box, const QString& text) {
    box->clear();
    QTest::keyClicks(box, text);
}

// Types the passwords into the boxes the window has (the new one twice) and presses OK.
Step answer(const QString& current, const QString& replacement = {}) {
    return [current, replacement](MasterPasswordWindow* window) {
        if (window->currentBox)
            type(window->currentBox, current);
        if (window->newBox) {
            type(window->newBox, replacement);
            type(window->repeatBox, replacement);
        }
        QTest::mouseClick(window->okButton, Qt::LeftButton);
    };
}

Step cancel() {
    return [](MasterPasswordWindow* window) { QTest::mouseClick(window->cancelButton, Qt::LeftButton); };
}

Record recordNamed(const QString& website) {
    Record record;
    record[RecordField::Website] = website;
    record[RecordField::Password] = QStringLiteral("secret of ") + website;
    return record;
}

// A protected book in dir, under kPassword at the tests' small cost, holding the records.
void protectBook(const QString& dir, const QList<Record>& records = {}) {
    auto key = std::make_shared<BookKey>();
    BookProtection protection(dir, key);
    QVERIFY(protection.setMasterPassword(kPassword, TEST_KDF_COST).ok());
    RecordFile file(dir, key);
    for (const Record& record : records)
        QVERIFY(file.addRecord(record).ok());
}

QAction* command(GuiFrame& gui, const char* name) {
    return gui.frame().securityMenu()->findChild<QAction*>(QString::fromLatin1(name));
}

// Which Security commands apply: set, change, remove, lock.
QList<bool> enabledCommands(GuiFrame& gui) {
    QList<bool> enabled;
    for (const char* name : {"xsetpassword", "xchangepassword", "xremovepassword", "xlock"})
        enabled.append(command(gui, name)->isEnabled());
    return enabled;
}

BookKind bookKind(const QString& dir) {
    return BookProtection(dir, nullptr).kind().value();
}

bool opensWith(const QString& dir, const QString& password) {
    return BookProtection(dir, nullptr).unlock(password).ok();
}

// The websites of the protected book in dir, read with its master password as another program would.
QStringList websitesIn(const QString& dir, const QString& password) {
    auto key = std::make_shared<BookKey>();
    if (!BookProtection(dir, key).unlock(password).ok())
        return {QStringLiteral("(does not open)")};
    QStringList websites;
    RecordFile file(dir, key);
    for (int number = 1; file.readRecord(number).ok(); ++number)
        websites.append(file.readRecord(number).value()[RecordField::Website]);
    return websites;
}

QString bookState(GuiFrame& gui) {
    return gui.frame().bookStateLabel()->text();
}

// Sets kPassword as the master password through its window, then opens the add window; what was said of the
// password is forgotten.
AddWindow* protectAndOpenAdd(GuiFrame& gui) {
    PasswordWindowDriver driver({answer({}, kPassword)});
    command(gui, "xsetpassword")->trigger();
    if (!driver.done() || gui.boxes.shown != QStringList{kIsSet})
        return nullptr;
    gui.boxes.shown.clear();
    gui.clickMenu("xadd");
    return gui.child<AddWindow>(ChildKind::Add);
}

} // namespace

class TestSecurityWindows : public QObject {
    Q_OBJECT
private slots:
    void securityMenuSitsBetweenPrintAndAbout();
    void setMasterPassword();
    void unlockAtStartWrongThenRight();
    void cancelLeavesBookLockedAndRecordCommandsAskAgain();
    void lockByShortcutWithEditWindowActive();
    void lockByMenuAsksFirstWhenChangesAreUnfiled();
    void idleClockRestartsOnInputAndStops();
    void idleLockWaitsForUnfiledChanges();
    void idleLockWaitsForARecordWindowsQuestion_data();
    void idleLockWaitsForARecordWindowsQuestion();
    void keyOfABookProtectedAnewAsksAgain();
    void statusBarSaysWhatTheBookIs();
    void unlockWindowStaysCentredOnTheFrame();
    void changeMasterPassword();
    void removeMasterPassword_data();
    void removeMasterPassword();
    void damagedBookRefusesChanges_data();
    void damagedBookRefusesChanges();
    void everyAlphabetInAProtectedBook();
    void strengthFromLibzxcvbn();
};

void TestSecurityWindows::securityMenuSitsBetweenPrintAndAbout() {
    GuiFrame gui;
    QCOMPARE(gui.menuTexts(), (QStringList{"Help", "Select", "Add Name", "Edit/Delete Name", "Print", "Book",
                                           "Security", "About", "Exit"}));
    QStringList texts;
    for (QAction* action : gui.frame().securityMenu()->actions())
        texts.append(action->text());
    QCOMPARE(texts, (QStringList{"Set Master Password...", "Change Master Password...", "Remove Master Password...",
                                 "Lock\tCtrl+L"}));
    // A book not yet written can be protected; the rest does not apply and shows disabled.
    QCOMPARE(enabledCommands(gui), (QList<bool>{true, false, false, false}));
}

void TestSecurityWindows::setMasterPassword() {
    GuiFrame gui;
    PasswordWindowDriver driver({
        [&](MasterPasswordWindow* window) {
            QVERIFY(window->introLabel->text().contains(
                "A forgotten master password cannot be recovered: nothing but the password opens the book."));
            QVERIFY(window->introLabel->text().contains("Printed pages are not protected."));
            QVERIFY(window->introLabel->text().contains(
                "The earlier books kept in the clear (Book, Earlier Books...) are deleted"));
            QVERIFY(window->introLabel->text().contains(gui.dir() + "/pbook.dat"));
            QVERIFY(!window->currentBox);
            for (QLineEdit* box : {window->newBox, window->repeatBox}) {
                QCOMPARE(box->echoMode(), QLineEdit::Password);
                QCOMPARE(box->maxLength(), INT_MAX);
                QVERIFY(box->findChild<QAction*>("revealPassword"));
            }
            QTest::mouseClick(window->okButton, Qt::LeftButton); // empty: refused in the window
        },
        [&](MasterPasswordWindow* window) {
            // Shown, the master password is still never copied.
            window->newBox->setText("abcdef");
            window->newBox->findChild<QAction*>("revealPassword")->setChecked(true);
            QGuiApplication::clipboard()->setText("the user's own text");
            window->newBox->selectAll();
            QTest::keyClick(window->newBox, Qt::Key_C, Qt::ControlModifier);
            QTest::keyClick(window->newBox, Qt::Key_X, Qt::ControlModifier);
            QCOMPARE(QGuiApplication::clipboard()->text(), QString("the user's own text"));
            QCOMPARE(gui.clipboard.copies, QStringList());
            QCOMPARE(window->newBox->text(), QString("abcdef"));
            window->newBox->findChild<QAction*>("revealPassword")->setChecked(false);
            window->newBox->clear();
            QTest::keyClicks(window->newBox, "abcde");
            QCOMPARE(window->strengthLabel->text(),
                     QString("Strength: fair (50 bits). A master password of at least 60 bits is advised."));
            QTest::keyClicks(window->newBox, "f");
            QCOMPARE(window->strengthLabel->text(), QString("Strength: strong (60 bits)."));
            QTest::keyClicks(window->repeatBox, "abcdeX");
            QTest::mouseClick(window->okButton, Qt::LeftButton); // the two differ: refused
        },
        answer({}, QStringLiteral("abc")), // weak: warned, and allowed
    });
    command(gui, "xsetpassword")->trigger();
    QVERIFY(driver.done());
    QCOMPARE(gui.boxes.shown,
             (QStringList{"The master password may not be empty.",
                          "The two new passwords differ: type the same password in both boxes.", kIsSet}));
    QCOMPARE(bookKind(gui.dir()), BookKind::Protected);
    QVERIFY(opensWith(gui.dir(), "abc"));
    QVERIFY(gui.frame().protection().isUnlocked());
    QCOMPARE(enabledCommands(gui), (QList<bool>{false, true, true, true}));
}

void TestSecurityWindows::unlockAtStartWrongThenRight() {
    bool* caps = nullptr;
    PasswordWindowDriver driver({
        [](MasterPasswordWindow* window) {
            QCOMPARE(window->windowTitle(), QString("Unlock"));
            QVERIFY(window->isModal());
            QVERIFY(window->introLabel->text().contains("pbook.dat\" is protected."));
            QVERIFY(window->capsLockLabel->isVisible()); // the test's Caps Lock is on
            answer(kWrong)(window);
        },
        [&caps](MasterPasswordWindow* window) {
            QVERIFY(window->currentBox->text().isEmpty()); // asked again
            *caps = false;
            QTest::keyClick(window->currentBox, Qt::Key_Shift);
            QVERIFY(!window->capsLockLabel->isVisible()); // followed as keys are pressed
            answer(kPassword)(window);
        },
    });
    GuiFrame gui(nullptr, nullptr, [&](GuiFrame& g) {
        protectBook(g.dir());
        g.capsLock.on = true;
        caps = &g.capsLock.on;
    });
    QTRY_VERIFY(driver.done());
    QCOMPARE(gui.boxes.shown, QStringList{kIsWrong});
    QVERIFY(gui.frame().protection().isUnlocked());
    QCOMPARE(enabledCommands(gui), (QList<bool>{false, true, true, true}));
}

void TestSecurityWindows::cancelLeavesBookLockedAndRecordCommandsAskAgain() {
    PasswordWindowDriver driver({cancel(), cancel(), answer(kPassword)});
    GuiFrame gui(nullptr, nullptr, [](GuiFrame& g) { protectBook(g.dir()); });
    QTRY_COMPARE(driver.titles.size(), 1);
    QVERIFY(gui.frame().isVisible());
    QVERIFY(!gui.frame().protection().isUnlocked());
    QVERIFY(gui.frame().isOpen(ChildKind::Welcome));
    QCOMPARE(enabledCommands(gui), (QList<bool>{false, true, true, false}));

    gui.clickMenu("xselect"); // cancelled: no window
    QVERIFY(!gui.frame().isOpen(ChildKind::Select));
    gui.clickMenu("xadd");
    QVERIFY(driver.done());
    QVERIFY(gui.frame().isOpen(ChildKind::Add));
    QVERIFY(gui.frame().protection().isUnlocked());
    QVERIFY(gui.boxes.shown.isEmpty());
}

void TestSecurityWindows::lockByShortcutWithEditWindowActive() {
    PasswordWindowDriver driver({answer(kPassword)});
    GuiFrame gui(nullptr, nullptr, [](GuiFrame& g) { protectBook(g.dir(), {recordNamed("alpha")}); });
    QTRY_VERIFY(driver.done());
    gui.frame().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&gui.frame()));
    QSignalSpy locked(&gui.frame(), &MainFrame::locked);
    gui.frame().context().selection.recordCount = 1;
    gui.frame().context().selection.selectedRecord = 1;
    gui.frame().openChild(ChildKind::Edit);
    auto* edit = gui.child<EditWindow>(ChildKind::Edit);
    QVERIFY(edit);
    QCOMPARE(edit->panel()->fieldBoxes[0]->text(), QString("alpha"));
    QVERIFY(!gui.menuNames().contains("xsecurity")); // its own menu replaces the frame's
    QTest::keyClick(edit->panel()->fieldBoxes[0], Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(locked.size(), 1);
    QVERIFY(!gui.frame().protection().isUnlocked());
    QVERIFY(!gui.frame().isOpen(ChildKind::Edit));
    QVERIFY(gui.frame().isOpen(ChildKind::Welcome));
    QVERIFY(gui.boxes.shown.isEmpty()); // nothing unfiled: no question
    QVERIFY(!gui.frame().context().recordFile.readRecord(1).ok());
}

void TestSecurityWindows::lockByMenuAsksFirstWhenChangesAreUnfiled() {
    GuiFrame gui;
    AddWindow* add = protectAndOpenAdd(gui);
    QVERIFY(add);
    QTest::keyClicks(add->panel()->fieldBoxes[0], "typed");

    // One box asks, and its buttons say what they do.
    const QString question("A window holds changes that were not filed. Locking closes it, and they are lost.");
    gui.boxes.answers = {false};
    command(gui, "xlock")->trigger();
    QCOMPARE(gui.boxes.shown, QStringList{question});
    QCOMPARE(gui.boxes.askedButtons, (QList<QStringList>{{"Lock", "Cancel"}}));
    QVERIFY(gui.frame().protection().isUnlocked());
    QVERIFY(gui.frame().isOpen(ChildKind::Add));
    QCOMPARE(gui.child<AddWindow>(ChildKind::Add), add); // the same window, with the typed text
    QCOMPARE(add->panel()->fieldBoxes[0]->text(), QString("typed"));

    gui.boxes.answers = {true};
    command(gui, "xlock")->trigger();
    QCOMPARE(gui.boxes.shown, (QStringList{question, question}));
    QVERIFY(!gui.frame().protection().isUnlocked());
    QVERIFY(!gui.frame().isOpen(ChildKind::Add));
    QVERIFY(gui.frame().isOpen(ChildKind::Welcome));
}

// The idle clock alone: input anywhere in the program starts it again, so it says idle() only once the limit passed
// without any; stopped, it says nothing, and input does not start it.
void TestSecurityWindows::idleClockRestartsOnInputAndStops() {
    QWidget somewhere;
    somewhere.show();
    IdleLock clock;
    QSignalSpy idle(&clock, &IdleLock::idle);
    clock.setLimit(std::chrono::milliseconds(1500));
    clock.start();
    QElapsedTimer busy;
    busy.start();
    while (busy.elapsed() < 3000) { // twice the limit, with input every 50 ms
        QTest::mouseMove(&somewhere, QPoint(10 + busy.elapsed() % 20, 10));
        QTest::qWait(50);
    }
    QCOMPARE(idle.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(idle.count(), 1, 10000);
    QVERIFY(!clock.isRunning());
    QTest::keyClick(&somewhere, Qt::Key_A);
    QVERIFY(!clock.isRunning());

    clock.setLimit(std::chrono::milliseconds(100));
    clock.start();
    clock.stop();
    QTest::qWait(300);
    QCOMPARE(idle.count(), 1);
}

void TestSecurityWindows::idleLockWaitsForUnfiledChanges() {
    GuiFrame gui;
    gui.frame().idleLock().setLimit(std::chrono::milliseconds(100));
    PasswordWindowDriver driver({answer({}, kPassword), answer(kPassword)});
    command(gui, "xsetpassword")->trigger();
    QVERIFY(gui.frame().protection().isUnlocked());
    QTRY_VERIFY(!gui.frame().protection().isUnlocked()); // idle: locked by itself

    gui.clickMenu("xadd"); // asks for the password again
    QVERIFY(driver.done());
    auto* add = gui.child<AddWindow>(ChildKind::Add);
    QVERIFY(add);
    QTest::keyClicks(add->panel()->fieldBoxes[0], "typed");
    QTest::qWait(500);
    QVERIFY(gui.frame().protection().isUnlocked()); // held by the unfiled text
    QVERIFY(gui.frame().isOpen(ChildKind::Add));
    gui.frame().closeChild(ChildKind::Add);
    QTRY_VERIFY(!gui.frame().protection().isUnlocked()); // locks when that window closes
    QCOMPARE(gui.boxes.shown, QStringList{kIsSet});
}

void TestSecurityWindows::idleLockWaitsForARecordWindowsQuestion_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("typed"); // into the website box first
    QTest::addColumn<QStringList>("after");
    QTest::newRow("Save Edit, nothing changed") << "Command1" << QString() << QStringList{"alpha", "beta"};
    QTest::newRow("Save Edit, a change") << "Command1"
                                         << "gamma" << QStringList{"beta", "gamma"};
    QTest::newRow("Delete Record") << "Command4" << QString() << QStringList{"beta"};
}

// The idle limit passes while the edit window's question is open (a real modal box stands in for it): the lock
// waits until the box is answered and the window is done, so the window is not deleted under its own code (which
// the address sanitizer would catch), and what it was asked to do is done.
void TestSecurityWindows::idleLockWaitsForARecordWindowsQuestion() {
    QFETCH(QString, button);
    QFETCH(QString, typed);
    QFETCH(QStringList, after);
    constexpr int kIdleMs = 100;
    auto driver =
        std::make_unique<PasswordWindowDriver>(QList<std::function<void(MasterPasswordWindow*)>>{answer(kPassword)});
    GuiFrame gui(nullptr, nullptr, [](GuiFrame& g) {
        protectBook(g.dir(), {recordNamed("alpha"), recordNamed("beta")});
    });
    QTRY_VERIFY(driver->done());
    driver.reset(); // the question below is expected by a driver of its own
    QSignalSpy locked(&gui.frame(), &MainFrame::locked);
    gui.frame().idleLock().setLimit(std::chrono::milliseconds(kIdleMs));
    gui.frame().context().selection.recordCount = 2;
    gui.frame().context().selection.selectedRecord = 1;
    gui.frame().openChild(ChildKind::Edit);
    auto* edit = gui.child<EditWindow>(ChildKind::Edit);
    QVERIFY(edit);
    if (!typed.isEmpty())
        edit->panel()->fieldBoxes[0]->setText(typed);

    bool lockedWhileAsked = true;
    gui.boxes.whileShown = [&](const QString& text) {
        if (text != CONFIRM_CONTINUE_TEXT)
            return;
        QMessageBox box(QMessageBox::Question, QString(), text, QMessageBox::Yes | QMessageBox::No, &gui.frame());
        ModalDriver question({[&](QWidget* window) {
            QCOMPARE(window, &box);
            // The frame's Ctrl+L does not reach past a modal box either.
            QTest::keyClick(&box, Qt::Key_L, Qt::ControlModifier);
            QTest::qWait(kIdleMs * 5);
            lockedWhileAsked = !locked.isEmpty() || !gui.frame().protection().isUnlocked();
            box.button(QMessageBox::Yes)->click();
        }});
        box.exec();
        QVERIFY(question.done());
    };
    QTest::mouseClick(edit->findChild<QPushButton*>(button), Qt::LeftButton);
    QVERIFY(!lockedWhileAsked);
    QCOMPARE(gui.boxes.shown.size(), 2); // the question, then done
    QVERIFY2(gui.boxes.shown.last().startsWith("The record has been"), qPrintable(gui.boxes.shown.last()));
    QTRY_VERIFY(!gui.frame().protection().isUnlocked()); // then the lock
    QCOMPARE(locked.size(), 1);
    QVERIFY(!gui.frame().isOpen(ChildKind::Edit));
    QCOMPARE(websitesIn(gui.dir(), kPassword), after);
}

// Another running copy changes the master password: this copy's key opens the book no more, so it counts as
// locked and the record commands ask for the password, the new one, instead of finding no records.
void TestSecurityWindows::keyOfABookProtectedAnewAsksAgain() {
    GuiFrame* shown = nullptr;
    QString stateWhileAsked;
    PasswordWindowDriver driver({answer(kPassword), [&](MasterPasswordWindow* window) {
                                     QCOMPARE(window->windowTitle(), QString("Unlock"));
                                     stateWhileAsked = shown->frame().bookStateLabel()->text();
                                     answer(kOther)(window);
                                 }});
    GuiFrame gui(nullptr, nullptr, [&](GuiFrame& g) {
        protectBook(g.dir(), {recordNamed("alpha")});
        shown = &g;
    });
    QTRY_COMPARE(driver.titles.size(), 1);
    QVERIFY(gui.frame().protection().isUnlocked());
    gui.clickMenu("xselect");
    QVERIFY(gui.frame().isOpen(ChildKind::Select));

    auto otherKey = std::make_shared<BookKey>();
    BookProtection otherCopy(gui.dir(), otherKey);
    QVERIFY(otherCopy.unlock(kPassword).ok());
    QVERIFY(otherCopy.changeMasterPassword(kPassword, kOther, TEST_KDF_COST).ok());

    emit gui.frame().securityMenu()->aboutToShow(); // the frame looks at the book again
    QCOMPARE(bookState(gui), QString("Protected, locked"));
    QVERIFY(!gui.frame().protection().isUnlocked());
    // The window still shows what the old key opened: "Lock" and the idle lock still close it.
    QVERIFY(command(gui, "xlock")->isEnabled());
    gui.frame().idleLock().setLimit(std::chrono::milliseconds(100));
    QTRY_VERIFY(!gui.frame().isOpen(ChildKind::Select));

    gui.clickMenu("xselect");
    QVERIFY(driver.done());
    QCOMPARE(stateWhileAsked, QString("Protected, locked"));
    auto* select = gui.child<SelectWindow>(ChildKind::Select);
    QVERIFY(select);
    QVERIFY2(select->recordList->listText().contains("alpha"), qPrintable(select->recordList->listText()));
    QVERIFY(!gui.boxes.shown.contains(LIST_FAILURE_TEXT));
    QVERIFY(gui.boxes.shown.isEmpty());
    QCOMPARE(bookState(gui), QString("Protected, unlocked"));
    // The other copy's key is as good as this one's now: both hold the new password's.
    QVERIFY(otherCopy.isUnlocked());
}

// The status bar names the book's state through set, lock, unlock, change and remove, and when another running copy
// protects the book anew (seen when a menu opens); a reader hears it as the name of a label in a status bar.
void TestSecurityWindows::statusBarSaysWhatTheBookIs() {
    GuiFrame gui;
    QLabel* label = gui.frame().statusBar()->findChild<QLabel*>("bookState");
    QVERIFY(label);
    QCOMPARE(label, gui.frame().bookStateLabel());
    QCOMPARE(label->text(), QString("Plain book")); // none written yet
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(label);
    QVERIFY(face && face->parent());
    QCOMPARE(face->parent()->role(), QAccessible::StatusBar);

    PasswordWindowDriver driver({answer({}, kPassword), answer(kPassword), answer(kPassword, kOther), answer(kOther)});
    QStringList states;
    command(gui, "xsetpassword")->trigger();
    states << label->text();
    command(gui, "xlock")->trigger();
    states << label->text();
    gui.clickMenu("xadd"); // unlocks
    states << label->text();
    command(gui, "xchangepassword")->trigger();
    states << label->text();

    auto otherKey = std::make_shared<BookKey>();
    BookProtection otherCopy(gui.dir(), otherKey);
    QVERIFY(otherCopy.unlock(kOther).ok());
    QVERIFY(otherCopy.changeMasterPassword(kOther, kPassword, TEST_KDF_COST).ok());
    QVERIFY(otherCopy.changeMasterPassword(kPassword, kOther, TEST_KDF_COST).ok());
    emit gui.frame().securityMenu()->aboutToShow();
    states << label->text();
    command(gui, "xremovepassword")->trigger(); // asks the password, then removes it
    states << label->text();
    QVERIFY(driver.done());
    QCOMPARE(states, (QStringList{"Protected, unlocked", "Protected, locked", "Protected, unlocked",
                                  "Protected, unlocked", "Protected, locked", "Plain book"}));
    QCOMPARE(face->text(QAccessible::Name), QString("Plain book"));
    QVERIFY(gui.frame().windowTitle().startsWith("MDIForm1")); // the caption says nothing of it
    QVERIFY(!gui.frame().windowTitle().contains("book", Qt::CaseInsensitive));
}

// As the program starts the window manager may maximize the frame only after the unlock window is shown: the window
// is centred on the frame and stays so.
void TestSecurityWindows::unlockWindowStaysCentredOnTheFrame() {
    GuiFrame* shown = nullptr;
    QList<QPoint> offsets; // of the window's centre from the frame's
    PasswordWindowDriver driver({[&](MasterPasswordWindow* window) {
        MainFrame& frame = shown->frame();
        offsets << window->frameGeometry().center() - frame.frameGeometry().center();
        frame.setGeometry(frame.geometry().adjusted(150, 100, 250, 200));
        offsets << window->frameGeometry().center() - frame.frameGeometry().center();
        answer(kPassword)(window);
    }});
    GuiFrame gui(nullptr, nullptr, [&](GuiFrame& g) {
        protectBook(g.dir());
        shown = &g;
    });
    QTRY_VERIFY(driver.done());
    QCOMPARE(offsets.size(), 2);
    for (const QPoint& offset : offsets) // within rounding
        QVERIFY2(qAbs(offset.x()) <= 2 && qAbs(offset.y()) <= 2,
                 qPrintable(QString("%1, %2").arg(offset.x()).arg(offset.y())));
}

void TestSecurityWindows::changeMasterPassword() {
    PasswordWindowDriver driver({answer(kPassword), answer(kWrong, kOther), answer(kPassword, kOther)});
    GuiFrame gui(nullptr, nullptr, [](GuiFrame& g) { protectBook(g.dir(), {recordNamed("alpha")}); });
    QTRY_COMPARE(driver.titles.size(), 1);
    command(gui, "xchangepassword")->trigger();
    QVERIFY(driver.done());
    QCOMPARE(driver.titles.mid(1), (QStringList{"Change Master Password", "Change Master Password"}));
    QCOMPARE(gui.boxes.shown, (QStringList{kIsWrong, "The master password is changed."}));
    QVERIFY(!opensWith(gui.dir(), kPassword));
    QVERIFY(opensWith(gui.dir(), kOther));
    QCOMPARE(gui.frame().context().recordFile.readRecord(1).value(), recordNamed("alpha"));
}

void TestSecurityWindows::removeMasterPassword_data() {
    QTest::addColumn<QString>("website");
    QTest::addColumn<bool>("removed");
    QTest::newRow("Windows-1252 holds it") << QStringLiteral("caf\u00e9") << true;
    QTest::newRow("Greek it cannot hold") << QStringLiteral("\u03a9mega") << false;
}

void TestSecurityWindows::removeMasterPassword() {
    QFETCH(QString, website);
    QFETCH(bool, removed);
    PasswordWindowDriver driver({answer(kPassword), answer(kPassword), answer(kPassword)});
    GuiFrame gui(nullptr, nullptr, [&](GuiFrame& g) { protectBook(g.dir(), {recordNamed(website)}); });
    QTRY_COMPARE(driver.titles.size(), 1);

    gui.boxes.answers = {false}; // No: nothing changes
    command(gui, "xremovepassword")->trigger();
    QCOMPARE(gui.boxes.shown, QStringList{CONFIRM_CONTINUE_TEXT});
    QCOMPARE(bookKind(gui.dir()), BookKind::Protected);

    command(gui, "xremovepassword")->trigger();
    QVERIFY(driver.done());
    QCOMPARE(driver.titles.last(), QString("Remove Master Password"));
    if (removed) {
        QCOMPARE(gui.boxes.shown.size(), 2);
        QCOMPARE(bookKind(gui.dir()), BookKind::Plain);
        QCOMPARE(RecordFile(gui.dir(), nullptr).readRecord(1).value(), recordNamed(website));
        QCOMPARE(enabledCommands(gui), (QList<bool>{true, false, false, false}));
    } else {
        QCOMPARE(gui.boxes.shown.size(), 3);
        QVERIFY2(gui.boxes.shown.last().startsWith(QString("Record 1 (website \"%1\")").arg(website)),
                 qPrintable(gui.boxes.shown.last()));
        QCOMPARE(bookKind(gui.dir()), BookKind::Protected);
        QVERIFY(opensWith(gui.dir(), kPassword));
    }
}

void TestSecurityWindows::damagedBookRefusesChanges_data() {
    QTest::addColumn<int>("offsetFromEnd"); // of the byte changed; 0: one in the header
    QTest::newRow("in the text") << 5;
    QTest::newRow("in the header") << 0;
}

void TestSecurityWindows::damagedBookRefusesChanges() {
    QFETCH(int, offsetFromEnd);
    QByteArray damaged;
    PasswordWindowDriver driver({answer(kPassword), answer(kPassword)});
    GuiFrame gui(nullptr, nullptr, [&](GuiFrame& g) {
        protectBook(g.dir(), {recordNamed("alpha")});
        QFile file(g.dir() + "/pbook.dat");
        QVERIFY(file.open(QIODevice::ReadWrite));
        damaged = file.readAll();
        damaged[offsetFromEnd ? damaged.size() - offsetFromEnd : 20] ^= 0x01;
        file.seek(0);
        file.write(damaged);
    });
    const bool asksPassword = offsetFromEnd != 0;
    if (asksPassword)
        QTRY_COMPARE(driver.titles.size(), 1);
    else
        QTRY_COMPARE(gui.boxes.shown.size(), 1);
    QVERIFY(!gui.frame().protection().isUnlocked());
    QVERIFY(!gui.boxes.shown.isEmpty());
    QVERIFY(!gui.boxes.shown.first().contains(kIsWrong));
    QVERIFY2(gui.boxes.shown.first().contains("damaged"), qPrintable(gui.boxes.shown.first()));

    gui.clickMenu("xadd");
    QVERIFY(!gui.frame().isOpen(ChildKind::Add));
    QCOMPARE(gui.boxes.shown.size(), 2);
    QVERIFY(!command(gui, "xsetpassword")->isEnabled());
    QFile file(gui.dir() + "/pbook.dat");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), damaged);
    QCOMPARE(driver.titles.size(), asksPassword ? 2 : 0);
}

void TestSecurityWindows::everyAlphabetInAProtectedBook() {
    GuiFrame gui;
    AddWindow* add = protectAndOpenAdd(gui);
    QVERIFY(add);
    const QString website = QStringLiteral("\u0395\u03bb\u03bb\u03ac\u03b4\u03b1 \u041c\u043e\u0441\u043a\u0432\u0430 "
                                           "\u6771\u4eac \U0001F511");
    add->panel()->fieldBoxes[0]->setText(website);
    QTest::mouseClick(add->fileButton, Qt::LeftButton);
    QCOMPARE(gui.boxes.shown.size(), 2); // the question, then filed
    QVERIFY2(gui.boxes.shown.last().startsWith("Information put into the File"), qPrintable(gui.boxes.shown.last()));
    QCOMPARE(gui.frame().context().recordFile.readRecord(1).value()[RecordField::Website], website);
}

void TestSecurityWindows::strengthFromLibzxcvbn() {
    const ZxcvbnStrengthMeter meter;
    const PasswordStrength common = meter.estimate(QStringLiteral("password"));
    QVERIFY2(common.bits < 10, qPrintable(QString::number(common.bits)));
    QCOMPARE(common.words, QString("very weak"));
    const PasswordStrength random = meter.estimate(QStringLiteral("q7#Vz!m2Lw9@xR4t&Kp8"));
    QVERIFY2(random.bits >= ADVISED_MASTER_PASSWORD_BITS, qPrintable(QString::number(random.bits)));
    QCOMPARE(random.words, strengthWords(random.bits));
}

QTEST_MAIN(TestSecurityWindows)
#include "tst_security_windows.moc"
