#include "gui_frame.h"
#include "gui_windows_helpers.h"
#include "platform/secret_clipboard.h"
#include "records/add_window.h"
#include "records/edit_list_window.h"
#include "records/edit_window.h"
#include "records/login_commands.h"
#include "records/one_time_code_editor.h"
#include "records/record_extras_panel.h"
#include "records/record_field_panel.h"
#include "records/record_list_panel.h"
#include "records/record_number_entry.h"
#include "records/select_window.h"
#include "records/view_window.h"

#include <QAction>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTextStream>
#include <QTimer>
#include <QtTest>

#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr auto kShortDelay = 1500ms;
const QString kSecret = QStringLiteral("s3cret-Pw!");

struct Read {
    bool ok = false;
    QByteArray out;
};

// Reads a selection as another program would, with the event loop running so this program can answer.
Read readSelection(const QString& selection, const QString& type = QStringLiteral("UTF8_STRING")) {
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), selection, QStringLiteral("-t"), type});
    QSignalSpy finished(&xclip, &QProcess::finished);
    if (!finished.wait(10000)) {
        xclip.kill();
        xclip.waitForFinished();
        return {};
    }
    return {xclip.exitStatus() == QProcess::NormalExit && xclip.exitCode() == 0, xclip.readAllStandardOutput()};
}

} // namespace

class TestLoginX11 : public QObject {
    Q_OBJECT
private slots:
    void copyCarriesTheHint();
    void clearsAfterTheDelay();
    void leavesAnotherCopyAlone();
    void clearsAsTheProgramEnds();
    void keysReachTheMenuFromATextBox();
    void findKeysFromATextBox();
    void oneTimeCodeKeyFromATextBox();
    void selectingFeedsNoPrimary_data();
    void selectingFeedsNoPrimary();
    void shownPasswordCopiesAsASecret();
    void extrasKeysFromATextBox();
};

void TestLoginX11::copyCarriesTheHint() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QtSecretClipboard clipboard(kShortDelay);
    QVERIFY(clipboard.copy(kSecret));

    const Read targets = readSelection(QStringLiteral("clipboard"), QStringLiteral("TARGETS"));
    QVERIFY(targets.ok);
    QVERIFY2(targets.out.contains("x-kde-passwordManagerHint"), targets.out.constData());
    const Read hint = readSelection(QStringLiteral("clipboard"), QStringLiteral("x-kde-passwordManagerHint"));
    QVERIFY(hint.ok);
    QCOMPARE(hint.out, QByteArray("secret"));
    const Read text = readSelection(QStringLiteral("clipboard"));
    QVERIFY(text.ok);
    QCOMPARE(text.out, kSecret.toUtf8());
    // Never the primary selection.
    QVERIFY(readSelection(QStringLiteral("primary")).out != kSecret.toUtf8());
    clipboard.clearNow();
    QVERIFY(!readSelection(QStringLiteral("clipboard")).ok);
}

void TestLoginX11::clearsAfterTheDelay() {
    QtSecretClipboard clipboard(kShortDelay);
    QVERIFY(clipboard.copy(kSecret));
    QCOMPARE(readSelection(QStringLiteral("clipboard")).out, kSecret.toUtf8());
    QTest::qWait(static_cast<int>((kShortDelay + 500ms).count()));
    const Read after = readSelection(QStringLiteral("clipboard"));
    QVERIFY2(!after.ok || after.out.isEmpty(), after.out.constData());
}

void TestLoginX11::leavesAnotherCopyAlone() {
    QtSecretClipboard clipboard(kShortDelay);
    QSignalSpy cleared(&clipboard, &SecretClipboard::cleared);
    QVERIFY(clipboard.copy(kSecret));

    // Another program copies something of its own; it serves it until someone else takes the clipboard.
    QProcess other;
    other.start(QStringLiteral("xclip"), {QStringLiteral("-i"), QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                          QStringLiteral("clipboard")});
    QVERIFY(other.waitForStarted());
    other.write("the user's own text");
    other.closeWriteChannel();
    QTRY_COMPARE_WITH_TIMEOUT(readSelection(QStringLiteral("clipboard")).out, QByteArray("the user's own text"), 5000);
    QTRY_COMPARE(cleared.count(), 1); // the copy is gone, and the note can say so

    QTest::qWait(static_cast<int>((kShortDelay + 500ms).count()));
    clipboard.clearNow();
    QCOMPARE(readSelection(QStringLiteral("clipboard")).out, QByteArray("the user's own text"));
    QCOMPARE(cleared.count(), 1);
    other.kill();
    other.waitForFinished();
}

// A child run of this program copies a secret and quits; once the event loop has ended, and before the toolkit
// hands the clipboard on, nobody may read the secret any more.
void TestLoginX11::clearsAsTheProgramEnds() {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--copy-and-quit")});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("cleared"));
    QCOMPARE(child.exitCode(), 0);
}

// Under X11 a focused text box takes some Ctrl keys for itself (Ctrl+U deletes the line) before any menu sees them.
void TestLoginX11::keysReachTheMenuFromATextBox() {
    GuiFrame gui;
    gui.frame().activateWindow();
    gui.closeAllChildren();
    Record record = makeRecord(QStringLiteral("Bank"));
    record[static_cast<int>(RecordField::WebLocation)] = QStringLiteral("bank.example");
    record[static_cast<int>(RecordField::UserName)] = QStringLiteral("jane");
    record[static_cast<int>(RecordField::Password)] = kSecret;
    gui.store.writeRecords({record});
    gui.clickMenu(QStringLiteral("xselect"));
    auto* select = gui.child<SelectWindow>(ChildKind::Select);
    QVERIFY(select);
    enterNumberAndPress(select->numberBox, QStringLiteral("1"), select->continueButton);
    auto* view = gui.child<ViewWindow>(ChildKind::View);
    QVERIFY(view);

    QLineEdit* box = view->panel()->fieldBoxes[static_cast<std::size_t>(RecordField::Website)];
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(gui.clipboard.held, kSecret);
    QTest::keyClick(box, Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(gui.clipboard.held, QStringLiteral("jane"));
    QTest::keyClick(box, Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(gui.desktop.opened, QStringList{QStringLiteral("https://bank.example")});
    QCOMPARE(box->text(), QStringLiteral("Bank")); // the box kept its line

    gui.clickMenu(QStringLiteral("xexit1"));
    gui.closeAllChildren();
    gui.clickMenu(QStringLiteral("xadd"));
    auto* add = gui.child<AddWindow>(ChildKind::Add);
    QVERIFY(add);
    QLineEdit* password = add->panel()->fieldBoxes[static_cast<std::size_t>(RecordField::Password)];
    password->setFocus();
    QTRY_VERIFY(password->hasFocus());
    QTest::keyClick(password, Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(password->text().size(), 20);
    QTest::keyClick(password, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(password->text(), QString());
}

// Ctrl+Shift+O copies the one-time code from a text box of the edit window.
void TestLoginX11::oneTimeCodeKeyFromATextBox() {
    GuiFrame gui;
    gui.frame().activateWindow();
    gui.closeAllChildren();
    // The windows of a book that holds extras over a plain book's file: the code is set in the window, not filed.
    gui.frame().context().bookHoldsExtras = [] { return true; };
    gui.store.writeRecords({makeRecord(QStringLiteral("Bank"))});
    gui.frame().openChild(ChildKind::EditList);
    auto* list = gui.child<EditListWindow>(ChildKind::EditList);
    QVERIFY(list);
    enterNumberAndPress(list->numberBox, QStringLiteral("1"), list->continueButton);
    auto* edit = gui.child<EditWindow>(ChildKind::Edit);
    QVERIFY(edit);
    // RFC 6238's SHA1 key, 6 digits: 287082 at 59 s.
    edit->oneTimeCode->setCode(QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"));
    gui.clock.now = QDateTime::fromMSecsSinceEpoch(59000, Qt::UTC);

    QLineEdit* box = edit->panel()->fieldBoxes[static_cast<std::size_t>(RecordField::Website)];
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClick(box, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(gui.clipboard.held, QStringLiteral("287082"));
    QCOMPARE(box->text(), QStringLiteral("Bank")); // the box took no letter
}

// Ctrl+F reaches the find box from the number box, and Escape in the find box empties it, under X11 as offscreen.
void TestLoginX11::findKeysFromATextBox() {
    GuiFrame gui;
    gui.frame().activateWindow();
    gui.closeAllChildren();
    gui.store.writeRecords({makeRecord(QStringLiteral("Bank")), makeRecord(QStringLiteral("Mail"))});
    gui.clickMenu(QStringLiteral("xselect"));
    auto* select = gui.child<SelectWindow>(ChildKind::Select);
    QVERIFY(select);
    select->numberBox->setFocus();
    QTRY_VERIFY(select->numberBox->hasFocus());
    QTest::keyClick(select->numberBox, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(select->findBox->hasFocus());
    QCOMPARE(select->numberBox->text().trimmed(), QString()); // the number box took no letter
    QTest::keyClicks(select->findBox, QStringLiteral("mai"));
    QCOMPARE(select->recordList->lineCount(), 4); // the header, the empty line, Mail's line and the last, empty
    QTest::keyClick(select->findBox, Qt::Key_Escape);
    QCOMPARE(select->findBox->text(), QString());
    QCOMPARE(select->recordList->lineCount(), 5);
    QVERIFY(select->isVisible()); // Escape emptied the box and closed nothing
}

// Selecting text in a box offers it to every program as the primary selection; not so the password or user name.
void TestLoginX11::selectingFeedsNoPrimary_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("served");

    const QStringList ways = {QStringLiteral("Ctrl+A"), QStringLiteral("Shift+arrows"), QStringLiteral("mouse drag"),
                              QStringLiteral("double click")};
    for (const QString& way : ways) {
        QTest::addRow("password, %s", qPrintable(way)) << static_cast<int>(RecordField::Password) << way << false;
        QTest::addRow("user name, %s", qPrintable(way)) << static_cast<int>(RecordField::UserName) << way << false;
    }
    // Any other box still offers it, which shows the way of reading it works.
    QTest::newRow("website, Ctrl+A") << static_cast<int>(RecordField::Website) << QStringLiteral("Ctrl+A") << true;
    QTest::newRow("website, mouse drag") << static_cast<int>(RecordField::Website) << QStringLiteral("mouse drag")
                                         << true;
}

void TestLoginX11::selectingFeedsNoPrimary() {
    QFETCH(int, field);
    QFETCH(QString, way);
    QFETCH(bool, served);

    QWidget window;
    window.resize(1000, 700);
    RecordFieldPanel panel(&window, FieldPanelLayout::Edit);
    QtSecretClipboard clipboard(kShortDelay);
    panel.setSecretClipboard(clipboard);
    const QString text = field == static_cast<int>(RecordField::Password) ? kSecret : QStringLiteral("jane.doe");
    panel.setField(field, text);
    QLineEdit* box = panel.fieldBoxes[static_cast<std::size_t>(field)];
    if (auto* reveal = box->findChild<QAction*>(QStringLiteral("revealPassword")))
        reveal->setChecked(true); // hidden, the toolkit offers nothing anyway
    QCOMPARE(box->echoMode(), QLineEdit::Normal);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    box->deselect();
    QGuiApplication::clipboard()->clear(QClipboard::Selection); // what an earlier row left there
    QVERIFY(!readSelection(QStringLiteral("primary")).ok);

    const int y = box->height() / 2;
    if (way == QLatin1String("Ctrl+A")) {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    } else if (way == QLatin1String("Shift+arrows")) {
        box->setCursorPosition(0);
        for (int k = 0; k < 4; ++k)
            QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
    } else if (way == QLatin1String("mouse drag")) {
        QTest::mousePress(box, Qt::LeftButton, {}, QPoint(4, y));
        QTest::mouseMove(box, QPoint(box->width() / 2, y));
        QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(box->width() - 30, y));
    } else {
        // The test library's double click ends with the button still down; the release is what a hand does next.
        QTest::mouseDClick(box, Qt::LeftButton, {}, QPoint(12, y));
        QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(12, y));
    }
    QVERIFY2(box->hasSelectedText(), qPrintable(way));
    const QByteArray selected = box->selectedText().toUtf8();

    const Read primary = readSelection(QStringLiteral("primary"));
    if (served)
        QCOMPARE(primary.out, selected);
    else
        QVERIFY2(
            !primary.ok || primary.out.isEmpty() || !text.toUtf8().contains(primary.out),
            qPrintable(
                QStringLiteral("%1 of %2 served").arg(QString::fromUtf8(primary.out), QString::fromUtf8(selected))));
}

// Ctrl+C in the shown password box goes to the clipboard for secrets: marked, and gone after the delay.
void TestLoginX11::shownPasswordCopiesAsASecret() {
    QWidget window;
    window.resize(1000, 700);
    RecordFieldPanel panel(&window, FieldPanelLayout::Edit);
    QtSecretClipboard clipboard(kShortDelay);
    panel.setSecretClipboard(clipboard);
    panel.setField(static_cast<int>(RecordField::Password), kSecret);
    QLineEdit* box = panel.fieldBoxes[static_cast<std::size_t>(RecordField::Password)];
    box->findChild<QAction*>(QStringLiteral("revealPassword"))->setChecked(true);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);

    const Read hint = readSelection(QStringLiteral("clipboard"), QStringLiteral("x-kde-passwordManagerHint"));
    QVERIFY(hint.ok);
    QCOMPARE(hint.out, QByteArray("secret"));
    QCOMPARE(readSelection(QStringLiteral("clipboard")).out, kSecret.toUtf8());
    QSignalSpy cleared(&clipboard, &SecretClipboard::cleared);
    QVERIFY(cleared.wait(static_cast<int>((kShortDelay + 1000ms).count())));
    const Read after = readSelection(QStringLiteral("clipboard"));
    QVERIFY2(!after.ok || after.out.isEmpty(), after.out.constData());
}

// The keys of the extras panel, and the Login menu's from a multi-line box, under X11: Ctrl+Shift+F copies a hidden
// own field, Ctrl+Shift+P shows it, Ctrl+Shift+U (in its submenu now) and Ctrl+Shift+C work from the notes; the
// shown own field feeds no primary selection.
void TestLoginX11::extrasKeysFromATextBox() {
    GuiFrame gui;
    gui.frame().activateWindow();
    gui.closeAllChildren();
    QVERIFY(gui.frame().protection().setMasterPassword(QStringLiteral("master password"), TEST_KDF_COST).ok());
    Record record = makeRecord(QStringLiteral("Bank"));
    record[static_cast<int>(RecordField::WebLocation)] = QStringLiteral("bank.example");
    record[static_cast<int>(RecordField::Password)] = kSecret;
    record.extras.notes = QStringLiteral("some notes\non two lines");
    record.extras.webLocations = {QStringLiteral("second.example")};
    OwnField pin;
    pin.name = QStringLiteral("PIN");
    pin.value = QStringLiteral("4711-own-secret");
    pin.hidden = true;
    record.extras.ownFields = {pin};
    QVERIFY(gui.frame().context().recordFile.addRecord(record).ok());
    gui.clickMenu(QStringLiteral("xselect"));
    auto* select = gui.child<SelectWindow>(ChildKind::Select);
    QVERIFY(select);
    enterNumberAndPress(select->numberBox, QStringLiteral("1"), select->continueButton);
    auto* view = gui.child<ViewWindow>(ChildKind::View);
    QVERIFY(view && view->extrasPanel());

    QLineEdit* value = view->extrasPanel()->ownFieldValueBox(0);
    value->setFocus();
    QTRY_VERIFY(value->hasFocus());
    QTest::keyClick(value, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(gui.clipboard.held, pin.value);
    QCOMPARE(value->text(), pin.value); // the box kept its text
    QTest::keyClick(value, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(value->echoMode(), QLineEdit::Normal);
    QGuiApplication::clipboard()->clear(QClipboard::Selection);
    QTest::keyClick(value, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(value->hasSelectedText());
    const Read primary = readSelection(QStringLiteral("primary"));
    QVERIFY2(!primary.ok || !primary.out.contains("4711"), primary.out.constData());

    QPlainTextEdit* notes = view->extrasPanel()->notesBox;
    notes->setFocus();
    QTRY_VERIFY(notes->hasFocus());
    QTest::keyClick(notes, Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(gui.desktop.opened, QStringList{QStringLiteral("https://bank.example")});
    QTest::keyClick(notes, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(gui.clipboard.held, kSecret);
    QCOMPARE(notes->toPlainText(), record.extras.notes);
}

namespace {

// The child run: the real clipboard, a delay far beyond the run, and the application's own end.
int copyAndQuit(int argc, char** argv) {
    QApplication app(argc, argv);
    QtSecretClipboard clipboard(1h);
    if (!clipboard.copy(kSecret))
        return 2;
    QTimer::singleShot(200, &app, &QCoreApplication::quit);
    QApplication::exec();
    // The application object still exists and has not handed anything on. Were the secret still ours, xclip would
    // wait for an answer this stopped program never gives; cleared, the clipboard has no owner and xclip fails.
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    const bool answered = xclip.waitForFinished(3000);
    const bool cleared = answered && xclip.exitCode() != 0 && xclip.readAllStandardOutput().isEmpty();
    if (!answered)
        xclip.kill();
    QTextStream(stdout) << (cleared ? "cleared" : "still there") << Qt::endl;
    return cleared ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], "--copy-and-quit") == 0)
        return copyAndQuit(1, argv);
    QApplication app(argc, argv);
    TestLoginX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_login_x11.moc"
