#include "gui_accessibility.h"
#include "gui_frame.h"
#include "gui_modal_driver.h"
#include "gui_protected_frame.h"
#include "gui_windows_helpers.h"
#include "platform/qr_code.h"
#include "platform/records_window.h"
#include "platform/secret_line_edit.h"
#include "records/add_window.h"
#include "records/edit_list_window.h"
#include "records/edit_window.h"
#include "records/login_commands.h"
#include "records/one_time_code_editor.h"
#include "records/one_time_code_qr_window.h"
#include "records/one_time_code_view.h"
#include "records/record_extras_panel.h"
#include "records/record_field_panel.h"
#include "records/record_number_entry.h"
#include "records/select_window.h"
#include "records/view_window.h"
#include "shell/idle_lock.h"
#include "store/book_key.h"
#include "store/book_protection.h"
#include "store/one_time_code.h"
#include "store/record_file.h"

#include <QAccessible>
#include <QAction>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// RFC 6238's SHA1 key: its codes at known times are known.
const QString kSecret = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
const QString kAddress = QStringLiteral("otpauth://totp/Bank:ann?secret=%1&digits=8").arg(kSecret);

QDateTime at(qint64 unixMs) {
    return QDateTime::fromMSecsSinceEpoch(unixMs, Qt::UTC);
}

// The accessibility events sent for one object, as they would have reached the bus.
QList<QAccessible::Event> g_events;
QObject* g_watched = nullptr;
void recordEvent(QAccessibleEvent* event) {
    if (event->object() == g_watched)
        g_events.append(event->type());
}

// The windows of a book that holds extras, over a plain book's file written here: only the code's controls are
// looked at, and nothing with a code is filed.
void holdExtras(GuiFrame& gui) {
    gui.frame().context().bookHoldsExtras = [] { return true; };
}

EditWindow* openEdit(GuiFrame& gui, const Record& record) {
    gui.closeAllChildren();
    holdExtras(gui);
    gui.store.writeRecords({record});
    gui.frame().openChild(ChildKind::EditList);
    auto* list = gui.child<EditListWindow>(ChildKind::EditList);
    if (!list)
        return nullptr;
    enterNumberAndPress(list->numberBox, QStringLiteral("1"), list->continueButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return gui.child<EditWindow>(ChildKind::Edit);
}

// Pastes the text into the editor's box and leaves it for the next control, as a person would.
void pasteAndLeave(OneTimeCodeEditor* editor, const QString& text) {
    editor->box->setFocus();
    editor->box->setText(text);
    editor->pictureButton->setFocus(Qt::TabFocusReason);
}

// A picture of the QR code of the text, made by the qrencode program; empty when it is not installed.
QString qrPicture(const QString& dir, const QString& text) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("qrencode"));
    if (program.isEmpty())
        return QString();
    const QString path = dir + QStringLiteral("/code.png");
    QProcess encode;
    encode.start(program, {QStringLiteral("-o"), path, text});
    if (!encode.waitForFinished(10000) || encode.exitCode() != 0)
        return QString();
    return path;
}

const QString kPassword = QStringLiteral("first master password");

// A frame on a protected book holding the records, unlocked as it opens, with no child open.
struct ProtectedFrame : ProtectedGuiFrame {
    explicit ProtectedFrame(const QList<Record>& records)
        : ProtectedGuiFrame(records, kPassword) {}
};

ViewWindow* openView(GuiFrame& gui, const QString& number) {
    gui.clickMenu(QStringLiteral("xselect"));
    auto* select = gui.child<SelectWindow>(ChildKind::Select);
    if (!select)
        return nullptr;
    enterNumberAndPress(select->numberBox, number, select->continueButton);
    return gui.child<ViewWindow>(ChildKind::View);
}

EditWindow* openEditOf(GuiFrame& gui, const QString& number) {
    gui.frame().openChild(ChildKind::EditList);
    auto* list = gui.child<EditListWindow>(ChildKind::EditList);
    if (!list)
        return nullptr;
    enterNumberAndPress(list->numberBox, number, list->continueButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return gui.child<EditWindow>(ChildKind::Edit);
}

Record withCode(const QString& website, const QString& code) {
    Record record = makeRecord(website);
    record.extras.oneTimeCode = code;
    record.extras.notes = QStringLiteral("kept as it is");
    return record;
}

} // namespace

class TestOneTimeCodes : public QObject {
    Q_OBJECT
private slots:
    void viewShowsTheCodeAndCountsDown();
    void viewShowsNothingWithoutACode();
    void viewTimerRunsOnlyWhileShown();
    void viewSpeaksOnFocusNotEverySecond();
    void copyCommand();
    void copyCommandDisabledWithoutACode_data();
    void copyCommandDisabledWithoutACode();
    void editorTakesAPastedCode();
    void editorRefuses_data();
    void editorRefuses();
    void wrongCodeFilesNothing();
    void closingWithAWrongCodeSaysNothing();
    void editorReadsAPicture_data();
    void editorReadsAPicture();
    void qrWindowAsksThenShowsNoSecretInItsNames();
    void qrWindowClosesAtTheIdleLock();
    void qrWindowGoesWithItsRecordWindow();
    void codeControlsComeAfterTheFields();
    void protectedBookViewShowsAndCopiesTheCode();
    void protectedBookFilesTheCode();
};

void TestOneTimeCodes::viewShowsTheCodeAndCountsDown() {
    FixedClock clock;
    clock.now = at(59000);
    QWidget window;
    OneTimeCodeView view(clock, &window);
    view.setCode(kAddress);
    window.show();
    QVERIFY(view.isVisible());
    QCOMPARE(view.shownCode(), QStringLiteral("9428 7082"));
    QCOMPARE(view.secondsLeft(), 1);
    QCOMPARE(view.shownText(), QStringLiteral("One-time code: 9428 7082 (1 s)"));

    QSignalSpy changed(&view, &OneTimeCodeView::codeChanged);
    clock.now = at(60000);
    view.refresh();
    QCOMPARE(view.secondsLeft(), 30);
    QVERIFY(view.shownCode() != QStringLiteral("9428 7082"));
    QCOMPARE(changed.count(), 1);
    clock.now = at(61500);
    view.refresh();
    QCOMPARE(view.secondsLeft(), 29);
    QCOMPARE(changed.count(), 1);

    // The timer reads the clock by itself as the seconds pass.
    clock.now = at(1111111109000);
    QTRY_COMPARE_WITH_TIMEOUT(view.shownCode(), QStringLiteral("0708 1804"), 3000);
    QCOMPARE(view.secondsLeft(), 1);
}

void TestOneTimeCodes::viewShowsNothingWithoutACode() {
    FixedClock clock;
    QWidget window;
    OneTimeCodeView view(clock, &window);
    window.show();
    view.setCode(QString());
    QVERIFY(!view.isVisible());
    QVERIFY(!view.ticking());

    // A stored code that cannot be read says why, and counts nothing.
    view.setCode(QStringLiteral("otpauth://totp/x?secret=%1&digits=9").arg(kSecret));
    QVERIFY(view.isVisible());
    QVERIFY(!view.hasReadableCode());
    QVERIFY(!view.ticking());
    QVERIFY2(view.shownText().contains(QStringLiteral("\"9\" digits")), qPrintable(view.shownText()));
    QCOMPARE(view.shownCode(), QString());
}

void TestOneTimeCodes::viewTimerRunsOnlyWhileShown() {
    FixedClock clock;
    QWidget window;
    OneTimeCodeView view(clock, &window);
    view.setCode(kSecret);
    QVERIFY(!view.ticking()); // the window is not shown yet
    window.show();
    QVERIFY(view.ticking());
    window.hide();
    QVERIFY(!view.ticking());
    window.show();
    QVERIFY(view.ticking());
    view.setCode(QString());
    QVERIFY(!view.ticking());
}

void TestOneTimeCodes::viewSpeaksOnFocusNotEverySecond() {
    if (!switchAccessibilityOn())
        QSKIP("the toolkit's accessibility cannot be switched on here");
    QAccessible::installUpdateHandler(&recordEvent);
    FixedClock clock;
    clock.now = at(30000);
    QWidget window;
    auto* before = new QLabel(QStringLiteral("x"), &window);
    before->setFocusPolicy(Qt::StrongFocus);
    OneTimeCodeView view(clock, &window);
    view.move(0, 40);
    view.setCode(kSecret);
    window.show();
    window.activateWindow();
    g_watched = &view;
    g_events.clear();

    for (qint64 ms = 31000; ms < 60000; ms += 1000) {
        clock.now = at(ms);
        view.refresh();
    }
    QCOMPARE(view.secondsLeft(), 1);
    QCOMPARE(g_events, QList<QAccessible::Event>{}); // the seconds counted down in silence

    view.setFocus();
    QTRY_VERIFY(view.hasFocus());
    QCOMPARE(view.accessibleName(), QStringLiteral("One-time code"));
    const QString code = groupedOneTimeCode(oneTimeCodeAt(*readOneTimeCode(kSecret).code, 59000));
    QCOMPARE(view.accessibleDescription(), code + QStringLiteral(", 1 second left"));
    QVERIFY(g_events.contains(QAccessible::DescriptionChanged));
    QVERIFY(g_events.contains(QAccessible::Focus));

    // A new code is said once.
    g_events.clear();
    clock.now = at(60000);
    view.refresh();
    QCOMPARE(g_events, QList<QAccessible::Event>{QAccessible::DescriptionChanged});
    QVERIFY(view.accessibleDescription().endsWith(QStringLiteral(", 30 seconds left")));
    g_watched = nullptr;
    QAccessible::installUpdateHandler(nullptr);
}

// The copy goes to the clipboard for secrets, cleared when the code changes if that comes before the delay; the note
// says so, never with the code.
void TestOneTimeCodes::copyCommand() {
    GuiFrame gui;
    gui.closeAllChildren();
    QWidget window;
    Record record = makeRecord(QStringLiteral("Bank"));
    record.extras.oneTimeCode = kAddress;
    LoginCommands login(
        &window, gui.frame().context(), [&] { return std::optional<Record>(record); }, LOGIN_NOTE_PLACE, false);
    window.addAction(login.menuAction());
    window.show();
    QVERIFY(login.copyOneTimeCode->isEnabled());
    QCOMPARE(login.copyOneTimeCode->text(), QStringLiteral("Copy One-Time Code"));
    QCOMPARE(login.copyOneTimeCode->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+O")));

    gui.clock.now = at(1111111109300); // 0.7 s before the code changes
    login.copyOneTimeCode->trigger();
    QCOMPARE(gui.clipboard.held, QStringLiteral("07081804"));
    QVERIFY(gui.clipboard.clearTimes.last() == 700ms);
    QCOMPARE(login.note->text(), QStringLiteral("One-time code copied; the clipboard clears in 1 s"));

    gui.clock.now = at(1111111111000); // 29 s before it changes: the delay comes first
    login.copyOneTimeCode->trigger();
    QCOMPARE(gui.clipboard.held, QStringLiteral("14050471"));
    QVERIFY(gui.clipboard.clearTimes.last() == 15000ms);
    QCOMPARE(login.note->text(), QStringLiteral("One-time code copied; the clipboard clears in 15 s"));
    QVERIFY(!login.note->text().contains(gui.clipboard.held));

    gui.clipboard.clearNow();
    QCOMPARE(login.note->text(), QStringLiteral("The clipboard was cleared."));

    gui.clipboard.available = false;
    login.copyOneTimeCode->trigger();
    QCOMPARE(gui.boxes.shown.last(), QStringLiteral("One-time code not copied: the clipboard is not available."));
}

void TestOneTimeCodes::copyCommandDisabledWithoutACode_data() {
    QTest::addColumn<QString>("code");
    QTest::newRow("none") << QString();
    QTest::newRow("unreadable") << QStringLiteral("otpauth://hotp/x?secret=%1").arg(kSecret);
}
void TestOneTimeCodes::copyCommandDisabledWithoutACode() {
    QFETCH(QString, code);
    GuiFrame gui;
    gui.closeAllChildren();
    QWidget window;
    Record record = makeRecord(QStringLiteral("Bank"));
    record.extras.oneTimeCode = code;
    LoginCommands login(
        &window, gui.frame().context(), [&] { return std::optional<Record>(record); }, LOGIN_NOTE_PLACE, false);
    QVERIFY(!login.copyOneTimeCode->isEnabled());
    QVERIFY(login.copyPassword->isEnabled());
    record.extras.oneTimeCode = kSecret; // the window says when its code changes
    login.updateCommands();
    QVERIFY(login.copyOneTimeCode->isEnabled());
}

// The edit window takes a pasted address as the code, which the Login menu can copy; the box keeps off the primary
// selection and hides the secret.
void TestOneTimeCodes::editorTakesAPastedCode() {
    GuiFrame gui;
    EditWindow* edit = openEdit(gui, makeRecord(QStringLiteral("Bank")));
    QVERIFY(edit);
    OneTimeCodeEditor* editor = edit->oneTimeCode;
    QVERIFY(qobject_cast<SecretLineEdit*>(editor->box));
    QCOMPARE(editor->box->echoMode(), QLineEdit::Password);
    QVERIFY(!edit->login->copyOneTimeCode->isEnabled());
    QVERIFY(!editor->showButton->isEnabled());
    QVERIFY(!edit->hasUnfiledChanges());

    pasteAndLeave(editor, QStringLiteral("  ") + kAddress + QStringLiteral(" "));
    QCOMPARE(editor->code(), kAddress);
    QVERIFY(gui.boxes.shown.isEmpty());
    QVERIFY(edit->login->copyOneTimeCode->isEnabled());
    QVERIFY(editor->showButton->isEnabled());
    QVERIFY(edit->hasUnfiledChanges());

    gui.clock.now = at(59000);
    edit->login->copyOneTimeCode->trigger();
    QCOMPARE(gui.clipboard.held, QStringLiteral("94287082"));

    pasteAndLeave(editor, QString()); // emptied: the record has no code
    QCOMPARE(editor->code(), QString());
    QVERIFY(!edit->login->copyOneTimeCode->isEnabled());
}

void TestOneTimeCodes::editorRefuses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");
    QTest::newRow("HOTP") << QStringLiteral("otpauth://hotp/x?secret=%1&counter=3").arg(kSecret)
                          << "HOTP codes are not supported";
    QTest::newRow("bad Base32") << "not base32!"
                                << "not valid Base32";
    QTest::newRow("digits") << QStringLiteral("otpauth://totp/x?secret=%1&digits=10").arg(kSecret) << "\"10\" digits";
}
// A wrong text is refused as the box is left, with the reader's message, and the code stays as it was.
void TestOneTimeCodes::editorRefuses() {
    QFETCH(QString, text);
    QFETCH(QString, named);
    GuiFrame gui;
    EditWindow* edit = openEdit(gui, makeRecord(QStringLiteral("Bank")));
    QVERIFY(edit);
    OneTimeCodeEditor* editor = edit->oneTimeCode;
    pasteAndLeave(editor, kSecret);
    QCOMPARE(editor->code(), kSecret);

    pasteAndLeave(editor, text);
    QCOMPARE(gui.boxes.shown.size(), 1);
    QVERIFY2(gui.boxes.shown[0].contains(named), qPrintable(gui.boxes.shown[0]));
    QCOMPARE(gui.boxes.shown[0], readOneTimeCode(text).error);
    QCOMPARE(editor->code(), kSecret);
    QCOMPARE(editor->box->text(), text); // left to be mended
    QCoreApplication::processEvents();
    QVERIFY(!editor->apply());
    QCOMPARE(gui.boxes.shown.size(), 2); // applying says it again
}

// Save Edit and File Information with a code that is refused: said, and nothing is asked or written.
void TestOneTimeCodes::wrongCodeFilesNothing() {
    GuiFrame gui;
    EditWindow* edit = openEdit(gui, makeRecord(QStringLiteral("Bank")));
    QVERIFY(edit);
    const QByteArray before = gui.store.readBytes();
    edit->oneTimeCode->box->setText(QStringLiteral("otpauth://totp/x?secret=%1&period=0").arg(kSecret));
    QTest::mouseClick(edit->saveButton, Qt::LeftButton);
    QCOMPARE(gui.boxes.shown.size(), 1); // once, though the click also left the box
    QVERIFY2(gui.boxes.shown[0].contains(QStringLiteral("period \"0\"")), qPrintable(gui.boxes.shown[0]));
    QVERIFY(edit->isVisible());
    QCOMPARE(gui.store.readBytes(), before);

    gui.closeAllChildren();
    gui.boxes.shown.clear();
    gui.clickMenu(QStringLiteral("xadd"));
    auto* add = gui.child<AddWindow>(ChildKind::Add);
    QVERIFY(add);
    add->panel()->fieldBoxes[0]->setText(QStringLiteral("Shop"));
    add->oneTimeCode->box->setText(QStringLiteral("otpauth://totp/x?secret=%1&algorithm=MD5").arg(kSecret));
    add->fileButton->click();
    QCOMPARE(gui.boxes.shown.size(), 1);
    QVERIFY2(gui.boxes.shown[0].contains(QStringLiteral("\"MD5\" is unknown")), qPrintable(gui.boxes.shown[0]));
    QCOMPARE(gui.store.readBytes(), before);
    QVERIFY(add->hasUnfiledChanges());
}

// The box is not left for the window's own controls when the window closes or another takes the focus: nothing is
// said then.
void TestOneTimeCodes::closingWithAWrongCodeSaysNothing() {
    GuiFrame gui;
    gui.closeAllChildren();
    holdExtras(gui);
    gui.store.writeRecords({makeRecord(QStringLiteral("Bank"))});
    gui.clickMenu(QStringLiteral("xadd"));
    auto* add = gui.child<AddWindow>(ChildKind::Add);
    QVERIFY(add);
    add->oneTimeCode->box->setFocus();
    QTRY_VERIFY(add->oneTimeCode->box->hasFocus());
    add->oneTimeCode->box->setText(QStringLiteral("wrong!"));
    gui.frame().openChild(ChildKind::Select);
    QVERIFY(gui.frame().isOpen(ChildKind::Select));
    QCOMPARE(gui.boxes.shown, QStringList());
    gui.closeAllChildren();
    QCOMPARE(gui.boxes.shown, QStringList());
}

void TestOneTimeCodes::editorReadsAPicture_data() {
    QTest::addColumn<QString>("text"); // in the QR code; empty: a picture with none
    QTest::addColumn<QString>("said"); // empty: the code is set
    QTest::newRow("an address") << kAddress << "";
    QTest::newRow("no QR code") << ""
                                << "No QR code was found";
    QTest::newRow("not an address") << "https://example.com/"
                                    << "not the otpauth:// address";
    QTest::newRow("an HOTP address") << QStringLiteral("otpauth://hotp/x?secret=%1").arg(kSecret)
                                     << "HOTP codes are not supported";
}
void TestOneTimeCodes::editorReadsAPicture() {
    QFETCH(QString, text);
    QFETCH(QString, said);
    GuiFrame gui;
    QString picture;
    if (text.isEmpty()) {
        picture = gui.dir() + QStringLiteral("/blank.png");
        QImage blank(200, 200, QImage::Format_Grayscale8);
        blank.fill(Qt::white);
        QVERIFY(blank.save(picture));
    } else {
        picture = qrPicture(gui.dir(), text);
        if (picture.isEmpty())
            QSKIP("the qrencode program is not installed");
    }
    EditWindow* edit = openEdit(gui, makeRecord(QStringLiteral("Bank")));
    QVERIFY(edit);
    OneTimeCodeEditor* editor = edit->oneTimeCode;
    gui.files.answers = {picture};
    QTest::mouseClick(editor->pictureButton, Qt::LeftButton);
    QCOMPARE(gui.files.asked, QStringList{QStringLiteral("open Choose a Picture of a QR Code")});
    if (said.isEmpty()) {
        QCOMPARE(gui.boxes.shown, QStringList());
        QCOMPARE(editor->code(), text);
        QCOMPARE(editor->box->text(), text);
        QVERIFY(edit->login->copyOneTimeCode->isEnabled());
    } else {
        QCOMPARE(gui.boxes.shown.size(), 1);
        QVERIFY2(gui.boxes.shown[0].contains(said), qPrintable(gui.boxes.shown[0]));
        QVERIFY(!gui.boxes.shown[0].contains(text) || text.isEmpty()); // what the code held is not quoted
        QCOMPARE(editor->code(), QString());
        QCOMPARE(editor->box->text(), QString());
    }

    // Cancelled: nothing changes, nothing is said.
    gui.boxes.shown.clear();
    QTest::mouseClick(editor->pictureButton, Qt::LeftButton);
    QCOMPARE(gui.boxes.shown, QStringList());
}

// "Show QR Code..." first asks; the window shows the code's address as a QR code, and neither its title nor any
// accessible name or description in it holds the secret.
void TestOneTimeCodes::qrWindowAsksThenShowsNoSecretInItsNames() {
    GuiFrame gui;
    EditWindow* edit = openEdit(gui, makeRecord(QStringLiteral("bank.example")));
    QVERIFY(edit);
    OneTimeCodeEditor* editor = edit->oneTimeCode;
    pasteAndLeave(editor, kSecret);

    gui.boxes.answers = {false};
    QTest::mouseClick(editor->showButton, Qt::LeftButton); // no window: the guard fails the test on one
    QCOMPARE(gui.boxes.shown.size(), 1);
    QVERIFY2(gui.boxes.shown[0].contains(QStringLiteral("shows the one-time code's secret on the screen")),
             qPrintable(gui.boxes.shown[0]));
    QCOMPARE(gui.boxes.askedButtons[0], (QStringList{QStringLiteral("Show"), QStringLiteral("Cancel")}));

    QString read;
    QStringList names;
    ModalDriver driver({[&](QWidget* window) {
        auto* qr = as<OneTimeCodeQrWindow>(window);
        QVERIFY(qr);
        QVERIFY(showsRecords(*qr));
        names << qr->windowTitle() << qr->accessibleName() << qr->accessibleDescription();
        for (QWidget* w : qr->findChildren<QWidget*>())
            names << w->windowTitle() << w->accessibleName() << w->accessibleDescription() << w->toolTip();
        const QString shot = gui.dir() + QStringLiteral("/shown.png");
        QVERIFY(qr->picture->grab().save(shot));
        read = readQrCodeFile(shot).text;
        QTest::mouseClick(qr->closeButton, Qt::LeftButton);
    }});
    gui.boxes.answers = {true};
    QTest::mouseClick(editor->showButton, Qt::LeftButton);
    QVERIFY(driver.done());
    QCOMPARE(names[0], QStringLiteral("QR Code"));
    QCOMPARE(names[1], QStringLiteral("QR code of the one-time code"));
    for (const QString& name : names)
        QVERIFY2(!name.contains(kSecret, Qt::CaseInsensitive) && !name.contains(QStringLiteral("secret=")),
                 qPrintable(name));
    // The picture is the code's address, listed under the website.
    const OneTimeCodeReading code = readOneTimeCode(read);
    QVERIFY2(code.code, qPrintable(read));
    QCOMPARE(code.code->secret, readOneTimeCode(kSecret).code->secret);
    QCOMPARE(code.code->account, QStringLiteral("bank.example"));
    QVERIFY(edit->isVisible());
}

// The QR window shows a secret: when the idle limit passes it closes as Cancel, the book locks and the edit window
// closes.
void TestOneTimeCodes::qrWindowClosesAtTheIdleLock() {
    ProtectedFrame book({withCode(QStringLiteral("Kept"), kSecret)});
    GuiFrame& gui = *book.gui;
    EditWindow* edit = openEditOf(gui, QStringLiteral("1"));
    QVERIFY(edit);
    QCOMPARE(edit->oneTimeCode->code(), kSecret);
    QVERIFY(!edit->hasUnfiledChanges());
    gui.frame().idleLock().setLimit(std::chrono::milliseconds(100));

    bool closedByItself = false;
    ModalDriver driver({[&](QWidget* window) {
        // The lock that follows closes the edit window, which takes the QR window with it.
        QPointer<OneTimeCodeQrWindow> qr = as<OneTimeCodeQrWindow>(window);
        QVERIFY(qr);
        QDeadlineTimer deadline(3000);
        while (qr && qr->isVisible() && !deadline.hasExpired())
            QTest::qWait(10);
        closedByItself = !qr || !qr->isVisible();
        if (!closedByItself)
            qr->reject();
    }});
    QTest::mouseClick(edit->oneTimeCode->showButton, Qt::LeftButton);
    QVERIFY(driver.done());
    QVERIFY(closedByItself);
    QTRY_VERIFY(!gui.frame().protection().isUnlocked());
    QTRY_VERIFY(!gui.frame().isOpen(ChildKind::Edit));
}

// A lock closes the record windows; the QR window open in one goes with it, and nothing touches what is gone.
void TestOneTimeCodes::qrWindowGoesWithItsRecordWindow() {
    GuiFrame gui;
    EditWindow* edit = openEdit(gui, makeRecord(QStringLiteral("Bank")));
    QVERIFY(edit);
    edit->oneTimeCode->setCode(kSecret);
    QPointer<EditWindow> alive = edit;
    ModalDriver driver({[&](QWidget* window) {
        QPointer<QWidget> qr = as<OneTimeCodeQrWindow>(window);
        QVERIFY(qr);
        gui.frame().closeRecordWindows();
        QTRY_VERIFY(!qr);
    }});
    QTest::mouseClick(edit->oneTimeCode->showButton, Qt::LeftButton);
    QVERIFY(driver.done());
    QTRY_VERIFY(!alive);
    QVERIFY(!gui.frame().isOpen(ChildKind::Edit));
}

// The code's controls come after the described ones: in the view window after the last field, in the edit and add
// windows after the last field too, box, "From Picture...", "Show QR Code...".
void TestOneTimeCodes::codeControlsComeAfterTheFields() {
    GuiFrame gui;
    EditWindow* edit = openEdit(gui, makeRecord(QStringLiteral("Bank")));
    QVERIFY(edit);
    QLineEdit* item1 = edit->panel()->fieldBoxes[static_cast<std::size_t>(RecordField::Item1)];
    edit->oneTimeCode->setCode(kSecret); // so that "Show QR Code..." takes the focus
    item1->setFocus();
    QTRY_VERIFY(item1->hasFocus());
    QCOMPARE(tabWalk(3), (QStringList{QStringLiteral("Text1(10)"), QStringLiteral("oneTimeCodeBox"),
                                      QStringLiteral("oneTimeCodeFromPicture"), QStringLiteral("oneTimeCodeShowQr")}));
    // At the head of the extras panel, which lies below or beside the described controls.
    QCOMPARE(edit->extrasPanel()->codeWidget(), edit->oneTimeCode);

    gui.closeAllChildren();
    gui.clickMenu(QStringLiteral("xadd"));
    auto* add = gui.child<AddWindow>(ChildKind::Add);
    QVERIFY(add);
    add->panel()->fieldBoxes[static_cast<std::size_t>(RecordField::Item1)]->setFocus();
    QCOMPARE(tabWalk(1), (QStringList{QStringLiteral("Text1(10)"), QStringLiteral("oneTimeCodeBox")}));
    QCOMPARE(add->extrasPanel()->codeWidget(), add->oneTimeCode);
}

// Through the book: the view window shows the stored code, counting down by the frame's clock, after the fields in
// the tab order, and Ctrl+Shift+O copies it; a record without a code shows none and cannot copy one.
void TestOneTimeCodes::protectedBookViewShowsAndCopiesTheCode() {
    ProtectedFrame book({withCode(QStringLiteral("Bank"), kAddress), makeRecord(QStringLiteral("Mail"))});
    GuiFrame& gui = *book.gui;
    gui.clock.now = at(1111111109000);
    ViewWindow* view = openView(gui, QStringLiteral("1"));
    QVERIFY(view);
    QVERIFY(view->oneTimeCode->isVisible());
    QCOMPARE(view->oneTimeCode->shownCode(), QStringLiteral("0708 1804"));
    QCOMPARE(view->oneTimeCode->secondsLeft(), 1);
    QVERIFY(view->oneTimeCode->ticking());
    QCOMPARE(view->extrasPanel()->codeWidget(), view->oneTimeCode); // at the head of the extras panel
    QTRY_VERIFY(!view->oneTimeCode->visibleRegion().isEmpty());     // and there to be seen

    gui.clock.now = at(1111111111000);
    QTRY_COMPARE_WITH_TIMEOUT(view->oneTimeCode->shownCode(), QStringLiteral("1405 0471"), 3000);
    QCOMPARE(view->oneTimeCode->secondsLeft(), 29);

    view->panel()->fieldBoxes[static_cast<std::size_t>(RecordField::Item1)]->setFocus();
    QCOMPARE(tabWalk(1), (QStringList{QStringLiteral("Text1(10)"), QStringLiteral("oneTimeCode")}));
    QTest::keyClick(view->oneTimeCode, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(gui.clipboard.held, QStringLiteral("14050471"));
    QCOMPARE(view->login->note->text(), QStringLiteral("One-time code copied; the clipboard clears in 15 s"));

    gui.clickMenu(QStringLiteral("xexit1"));
    gui.closeAllChildren();
    view = openView(gui, QStringLiteral("2"));
    QVERIFY(view);
    QVERIFY(!view->oneTimeCode->isVisible());
    QVERIFY(!view->oneTimeCode->ticking());
    QVERIFY(!view->login->copyOneTimeCode->isEnabled());
}

// Through the book: Save Edit files the code set in the edit window, the other extras kept; File Information files
// the add window's.
void TestOneTimeCodes::protectedBookFilesTheCode() {
    ProtectedFrame book({withCode(QStringLiteral("Bank"), kAddress)});
    GuiFrame& gui = *book.gui;
    EditWindow* edit = openEditOf(gui, QStringLiteral("1"));
    QVERIFY(edit);
    QCOMPARE(edit->oneTimeCode->code(), kAddress);
    QCOMPARE(edit->oneTimeCode->box->text(), kAddress);
    pasteAndLeave(edit->oneTimeCode, kSecret);
    QVERIFY(edit->hasUnfiledChanges());
    QTest::mouseClick(edit->saveButton, Qt::LeftButton);
    QCOMPARE(gui.boxes.shown.last(), QStringLiteral("The record has been change"));
    QCOMPARE(book.stored(1).extras.oneTimeCode, kSecret);
    QCOMPARE(book.stored(1).extras.notes, QStringLiteral("kept as it is"));

    gui.closeAllChildren();
    gui.clickMenu(QStringLiteral("xadd"));
    auto* add = gui.child<AddWindow>(ChildKind::Add);
    QVERIFY(add);
    add->panel()->fieldBoxes[0]->setText(QStringLiteral("Shop"));
    add->oneTimeCode->box->setText(kAddress); // filed without leaving the box
    add->fileButton->click();
    QCOMPARE(gui.boxes.shown.last(), QStringLiteral("Information put into the File"));
    QCOMPARE(book.stored(2)[RecordField::Website], QStringLiteral("Shop"));
    QCOMPARE(book.stored(2).extras.oneTimeCode, kAddress);
}

QTEST_MAIN(TestOneTimeCodes)
#include "tst_one_time_codes.moc"
