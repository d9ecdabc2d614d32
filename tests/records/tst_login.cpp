#include "gui_frame.h"
#include "gui_windows_helpers.h"
#include "platform/secret_clipboard.h"
#include "records/add_window.h"
#include "records/list_window.h"
#include "records/login_commands.h"
#include "records/record_field_panel.h"
#include "records/record_list_panel.h"
#include "records/record_number_entry.h"
#include "records/select_window.h"
#include "records/view_window.h"
#include "records/web_location.h"
#include "store/password_generator.h"
#include "store/text_codec.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

namespace {

Record loginRecord() {
    Record r = makeRecord(QStringLiteral("Bank"));
    r[static_cast<int>(RecordField::WebLocation)] = QStringLiteral("bank.example");
    r[static_cast<int>(RecordField::UserName)] = QStringLiteral("jane");
    r[static_cast<int>(RecordField::Password)] = QStringLiteral("s3cret!");
    return r;
}

ViewWindow* openView(GuiFrame& gui, const Record& record) {
    gui.closeAllChildren();
    gui.store.writeRecords({record});
    gui.clickMenu(QStringLiteral("xselect"));
    auto* select = gui.child<SelectWindow>(ChildKind::Select);
    if (!select)
        return nullptr;
    enterNumberAndPress(select->numberBox, QStringLiteral("1"), select->continueButton);
    return gui.child<ViewWindow>(ChildKind::View);
}

QLineEdit* passwordBox(RecordFieldPanel* panel) {
    return panel->fieldBoxes[static_cast<std::size_t>(RecordField::Password)];
}

// Three records; the third's password holds a word the others show, and must never be found.
QList<Record> findRecords() {
    QList<Record> records;
    const QStringList rows[] = {{"Alpha Bank", "alpha.example", "ann", "pw1"},
                                {"Beta", "beta.example", "BOB", "pw2"},
                                {"Gamma", "shop.example", "carl", "betabank"}};
    for (const QStringList& row : rows) {
        Record r = makeRecord(row[0]);
        r[static_cast<int>(RecordField::WebLocation)] = row[1];
        r[static_cast<int>(RecordField::UserName)] = row[2];
        r[static_cast<int>(RecordField::Password)] = row[3];
        r[static_cast<int>(RecordField::Answer1)] = QStringLiteral("zebra");
        records.append(r);
    }
    return records;
}

// Types the text into the box one character at a time, as a keyboard would, any character included.
void typeInto(QWidget* box, const QString& text) {
    for (const char32_t c : text.toUcs4())
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString::fromUcs4(&c, 1), Qt::NoModifier);
}

// The record numbers the list's lines show, in order.
QList<int> listedNumbers(const RecordListPanel* list) {
    QList<int> numbers;
    for (int line = 0; line < list->lineCount(); ++line)
        if (const int number = list->recordOfLine(line))
            numbers.append(number);
    return numbers;
}

} // namespace

class TestLogin : public QObject {
    Q_OBJECT
private slots:
    void generatedPasswords();
    void webLocations_data();
    void webLocations();
    void copyFromTheViewWindow();
    void copyWithNoClipboard();
    void exitClearsTheClipboard();
    void lockClearsTheClipboard();
    void noteSaysWhenTheCopyIsGone();
    void secretClipboardSaysWhenItsCopyIsGone_data();
    void secretClipboardSaysWhenItsCopyIsGone();
    void passwordLeavesOnlyThroughTheSecretClipboard_data();
    void passwordLeavesOnlyThroughTheSecretClipboard();
    void openWebLocation();
    void generateAndUndo();
    void findBox_data();
    void findBox();
    void findBoxKeepsNumbersForContinue();
    void findBoxInAProtectedBook_data();
    void findBoxInAProtectedBook();
    void copyFromTheChosenLine();
};

void TestLogin::generatedPasswords() {
    const QString all = PASSWORD_UPPER + PASSWORD_LOWER + PASSWORD_DIGITS + PASSWORD_SYMBOLS;
    QSet<QString> seen;
    for (int run = 0; run < 200; ++run) {
        const QString password = generatePassword();
        QCOMPARE(password.size(), GENERATED_PASSWORD_LENGTH);
        for (const QString& set : {PASSWORD_UPPER, PASSWORD_LOWER, PASSWORD_DIGITS, PASSWORD_SYMBOLS})
            QVERIFY2(std::any_of(password.begin(), password.end(), [&](QChar c) { return set.contains(c); }),
                     qPrintable(password));
        for (QChar c : password) {
            QVERIFY2(all.contains(c), qPrintable(password));
            QVERIFY2(!QStringLiteral("0Oo1lI|").contains(c), qPrintable(password));
        }
        // A plain book stores it as typed.
        Record stored;
        stored[static_cast<int>(RecordField::Password)] = password;
        QVERIFY(checkStorable(stored, QStringLiteral("pbook.dat")).ok());
        seen.insert(password);
    }
    QCOMPARE(seen.size(), 200);
    QCOMPARE(all.size(), 87);
}

void TestLogin::webLocations_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("opened"); // empty: refused
    QTest::addColumn<QString>("named");  // what the refusal names

    QTest::newRow("https") << "https://bank.example/login"
                           << "https://bank.example/login"
                           << "";
    QTest::newRow("http, upper-case scheme") << "HTTP://bank.example"
                                             << "http://bank.example"
                                             << "";
    QTest::newRow("bare host") << "bank.example"
                               << "https://bank.example"
                               << "";
    QTest::newRow("bare host with port and path") << " bank.example:8443/a "
                                                  << "https://bank.example:8443/a"
                                                  << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "empty";
    QTest::newRow("blanks only") << "   "
                                 << ""
                                 << "empty";
    QTest::newRow("file") << "file:///etc/passwd"
                          << ""
                          << "\"file:\"";
    QTest::newRow("javascript") << "javascript:alert(1)"
                                << ""
                                << "\"javascript:\"";
    QTest::newRow("data") << "data:text/html,hi"
                          << ""
                          << "\"data:\"";
    QTest::newRow("other scheme") << "ftp://bank.example"
                                  << ""
                                  << "\"ftp:\"";
    QTest::newRow("line feed") << "https://bank.example/\nx"
                               << ""
                               << "U+000A";
    QTest::newRow("line feed at the end") << "https://bank.example/\n"
                                          << ""
                                          << "U+000A";
    QTest::newRow("tab before a bare host") << "\tbank.example"
                                            << ""
                                            << "U+0009";
    QTest::newRow("escape") << QStringLiteral("bank.example\x1b") << ""
                            << "U+001B";
    QTest::newRow("over-long") << "https://bank.example/" + QString(70000, QLatin1Char('a')) << ""
                               << "longer";
    QTest::newRow("no host") << "https://"
                             << ""
                             << "not a web address";
}

void TestLogin::webLocations() {
    QFETCH(QString, location);
    QFETCH(QString, opened);
    QFETCH(QString, named);
    const WebLocationCheck check = checkWebLocation(location);
    QCOMPARE(check.address, opened);
    if (opened.isEmpty())
        QVERIFY2(check.refusal.contains(named), qPrintable(check.refusal));
    else
        QCOMPARE(check.refusal, QString());
}

void TestLogin::copyFromTheViewWindow() {
    GuiFrame gui;
    ViewWindow* view = openView(gui, loginRecord());
    QVERIFY(view);
    const QByteArray book = gui.store.readBytes();
    QVERIFY(gui.menuNames().contains(QStringLiteral("xlogin")));
    QCOMPARE(gui.menuNames().indexOf(QStringLiteral("xlogin")), gui.menuNames().indexOf(QStringLiteral("xexit1")) + 1);

    view->login->copyPassword->trigger();
    QCOMPARE(gui.clipboard.held, QStringLiteral("s3cret!"));
    QCOMPARE(view->login->note->text(), QStringLiteral("Password copied; the clipboard clears in 15 s"));
    QCOMPARE(passwordBox(view->panel())->echoMode(), QLineEdit::Password); // never shown by copying

    view->login->copyUserName->trigger();
    QCOMPARE(gui.clipboard.held, QStringLiteral("jane"));
    QCOMPARE(view->login->note->text(), QStringLiteral("User name copied; the clipboard clears in 15 s"));
    view->login->openWebLocation->trigger();
    QCOMPARE(gui.boxes.shown, QStringList{});
    QCOMPARE(gui.store.readBytes(), book); // the commands only read the book
}

void TestLogin::copyWithNoClipboard() {
    GuiFrame gui;
    ViewWindow* view = openView(gui, loginRecord());
    QVERIFY(view);
    gui.clipboard.available = false;
    view->login->copyPassword->trigger();
    QCOMPARE(gui.boxes.shown, QStringList{QStringLiteral("Password not copied: the clipboard is not available.")});
    QCOMPARE(view->login->note->text(), QString());
}

void TestLogin::exitClearsTheClipboard() {
    GuiFrame gui;
    ViewWindow* view = openView(gui, loginRecord());
    QVERIFY(view);
    view->login->copyPassword->trigger();
    QCOMPARE(gui.clipboard.clears, 0);
    QVERIFY(gui.frame().close());
    QCOMPARE(gui.clipboard.held, QString());
    QCOMPARE(gui.clipboard.clears, 1);
}

// The book is protected while the frame is open, so that it is unlocked; Ctrl+L in the view window's box locks it.
void TestLogin::lockClearsTheClipboard() {
    GuiFrame gui;
    ViewWindow* view = openView(gui, loginRecord());
    QVERIFY(view);
    QVERIFY(gui.frame().protection().setMasterPassword(QStringLiteral("master password"), TEST_KDF_COST).ok());
    gui.frame().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&gui.frame()));
    view->login->copyPassword->trigger();
    QCOMPARE(gui.clipboard.held, QStringLiteral("s3cret!"));
    QCOMPARE(gui.clipboard.clears, 0);

    QTest::keyClick(view->panel()->fieldBoxes[0], Qt::Key_L, Qt::ControlModifier);
    QVERIFY(!gui.frame().protection().isUnlocked());
    QCOMPARE(gui.clipboard.clears, 1);
    QCOMPARE(gui.clipboard.held, QString());
    QCOMPARE(view->login->note->text(), QStringLiteral("The clipboard was cleared."));
}

// The note says when the clipboard clears only while the copy is there.
void TestLogin::noteSaysWhenTheCopyIsGone() {
    GuiFrame gui;
    ViewWindow* view = openView(gui, loginRecord());
    QVERIFY(view);
    gui.clipboard.clearNow(); // nothing copied yet: nothing to say
    QCOMPARE(view->login->note->text(), QString());

    view->login->copyPassword->trigger();
    QCOMPARE(view->login->note->text(), QStringLiteral("Password copied; the clipboard clears in 15 s"));
    emit gui.clipboard.cleared(); // as the clipboard for secrets does when the delay has passed
    QCOMPARE(view->login->note->text(), QStringLiteral("The clipboard was cleared."));
    QCOMPARE(view->login->note->accessibleDescription(), QStringLiteral("The clipboard was cleared."));

    view->login->copyUserName->trigger();
    QCOMPARE(view->login->note->text(), QStringLiteral("User name copied; the clipboard clears in 15 s"));
    gui.clipboard.clearNow();
    QCOMPARE(view->login->note->text(), QStringLiteral("The clipboard was cleared."));
}

// The real clipboard for secrets (the platform's clipboard within this process) says when its copy is gone.
void TestLogin::secretClipboardSaysWhenItsCopyIsGone_data() {
    QTest::addColumn<QString>("then");
    QTest::addColumn<bool>("gone");

    QTest::newRow("the delay passes") << "delay" << true;
    QTest::newRow("cleared now (lock, exit)") << "clear" << true;
    QTest::newRow("someone else copies") << "other" << true;
    QTest::newRow("a newer copy of its own") << "own" << false;
}

void TestLogin::secretClipboardSaysWhenItsCopyIsGone() {
    QFETCH(QString, then);
    QFETCH(bool, gone);

    using namespace std::chrono_literals;
    QtSecretClipboard clipboard(then == QLatin1String("delay") ? 50ms : 1h);
    QSignalSpy cleared(&clipboard, &SecretClipboard::cleared);
    QVERIFY(clipboard.copy(QStringLiteral("s3cret!")));
    QCOMPARE(cleared.count(), 0);
    if (then == QLatin1String("delay"))
        QVERIFY(cleared.wait(5000));
    else if (then == QLatin1String("clear"))
        clipboard.clearNow();
    else if (then == QLatin1String("other"))
        QGuiApplication::clipboard()->setText(QStringLiteral("the user's own text"));
    else
        QVERIFY(clipboard.copy(QStringLiteral("jane")));
    QCOMPARE(cleared.count(), gone ? 1 : 0);

    clipboard.clearNow(); // said once, however it went
    QCOMPARE(cleared.count(), 1);
    if (then == QLatin1String("other"))
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("the user's own text"));
    else
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
}

// Every way text leaves a box, by key, by the context menu (the view window's Login menu added to it, the add
// window's the box's own) or by dragging: the shown password goes to the clipboard for secrets only, the hidden one
// nowhere.
void TestLogin::passwordLeavesOnlyThroughTheSecretClipboard_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("way"); // a key sequence, "menu &Copy" / "menu Cu&t", or "drag"
    QTest::addColumn<bool>("copied");
    QTest::addColumn<bool>("removed");

    for (const char* window : {"view", "add"}) {
        QTest::addRow("%s, Ctrl+C", window) << window << true << "Ctrl+C" << true << false;
        QTest::addRow("%s, Ctrl+Insert", window) << window << true << "Ctrl+Ins" << true << false;
        QTest::addRow("%s, Ctrl+X", window) << window << true << "Ctrl+X" << true << true;
        QTest::addRow("%s, Shift+Delete", window) << window << true << "Shift+Del" << true << true;
        QTest::addRow("%s, menu Copy", window) << window << true << "menu &Copy" << true << false;
        QTest::addRow("%s, menu Cut", window) << window << true << "menu Cu&t" << true << true;
        QTest::addRow("%s, drag", window) << window << true << "drag" << false << false;
        QTest::addRow("%s, hidden, Ctrl+C", window) << window << false << "Ctrl+C" << false << false;
        QTest::addRow("%s, hidden, Ctrl+X", window) << window << false << "Ctrl+X" << false << false;
        QTest::addRow("%s, hidden, menu Copy", window) << window << false << "menu &Copy" << false << false;
    }
}

void TestLogin::passwordLeavesOnlyThroughTheSecretClipboard() {
    QFETCH(QString, window);
    QFETCH(bool, shown);
    QFETCH(QString, way);
    QFETCH(bool, copied);
    QFETCH(bool, removed);

    GuiFrame gui;
    QLabel* note = nullptr;
    QLineEdit* box = nullptr;
    if (window == QLatin1String("view")) {
        ViewWindow* view = openView(gui, loginRecord());
        QVERIFY(view);
        note = view->login->note;
        box = passwordBox(view->panel());
    } else {
        gui.closeAllChildren();
        gui.clickMenu(QStringLiteral("xadd"));
        auto* add = gui.child<AddWindow>(ChildKind::Add);
        QVERIFY(add);
        box = passwordBox(add->panel());
        box->setText(QStringLiteral("s3cret!"));
    }
    box->findChild<QAction*>(QStringLiteral("revealPassword"))->setChecked(shown);
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's own text"));
    box->setFocus();
    box->selectAll();

    if (way.startsWith(QLatin1String("menu "))) {
        const QPoint at(5, box->height() / 2);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
        QApplication::sendEvent(box, &request);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        // The toolkit's own commands, found by their text (they have no names).
        QAction* command = nullptr;
        for (QAction* action : menu->actions())
            if (action->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr(qPrintable(way.mid(5))))
                command = action;
        QVERIFY(command);
        QCOMPARE(command->isEnabled(), shown);
        if (command->isEnabled())
            command->trigger();
        menu->close();
    } else if (way == QLatin1String("drag")) {
        // Pressed inside the selection, a box that drags would carry the text away; this one selects anew.
        const int y = box->height() / 2;
        QTest::mousePress(box, Qt::LeftButton, {},
                          QPoint(4 + box->fontMetrics().horizontalAdvance(QStringLiteral("s3c")), y));
        QTest::mouseMove(box, QPoint(box->width() - 40, y));
        QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(box->width() - 40, y));
        QVERIFY(box->selectedText() != box->text());
    } else {
        QTest::keySequence(box, QKeySequence(way));
    }

    QCOMPARE(gui.clipboard.copies, copied ? QStringList{QStringLiteral("s3cret!")} : QStringList{});
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("the user's own text"));
    QCOMPARE(box->text(), removed ? QString() : QStringLiteral("s3cret!"));
    if (note)
        QCOMPARE(note->text(), copied ? QStringLiteral("Password copied; the clipboard clears in 15 s") : QString());
}

void TestLogin::openWebLocation() {
    GuiFrame gui;
    ViewWindow* view = openView(gui, loginRecord());
    QVERIFY(view);
    view->login->openWebLocation->trigger();
    QCOMPARE(gui.desktop.opened, QStringList{QStringLiteral("https://bank.example")});

    Record bad = loginRecord();
    bad[static_cast<int>(RecordField::WebLocation)] = QStringLiteral("javascript:alert(1)");
    view = openView(gui, bad);
    QVERIFY(view);
    view->login->openWebLocation->trigger();
    QCOMPARE(gui.desktop.opened.size(), 1); // nothing more started
    QCOMPARE(gui.boxes.shown.size(), 1);
    QVERIFY(gui.boxes.shown.first().contains(QStringLiteral("\"javascript:\"")));
}

void TestLogin::generateAndUndo() {
    GuiFrame gui;
    gui.closeAllChildren();
    gui.clickMenu(QStringLiteral("xadd"));
    auto* add = gui.child<AddWindow>(ChildKind::Add);
    QVERIFY(add);
    QLineEdit* box = passwordBox(add->panel());
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("old"));

    QTest::keyClick(box, Qt::Key_G, Qt::ControlModifier);
    const QString generated = box->text();
    QCOMPARE(generated.size(), GENERATED_PASSWORD_LENGTH);
    QCOMPARE(box->echoMode(), QLineEdit::Password);
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box->text(), QStringLiteral("old"));

    QTest::mouseClick(add->panel()->generateButton, Qt::LeftButton);
    QVERIFY(box->text() != generated);
    QCOMPARE(box->text().size(), GENERATED_PASSWORD_LENGTH);
    QCOMPARE(box->echoMode(), QLineEdit::Password);
}

void TestLogin::findBox_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("listed");
    QTest::addColumn<QString>("numberAfterEnter"); // empty: Enter takes nothing

    const QList<int> all = {1, 2, 3};
    QTest::newRow("empty shows all") << "xselect"
                                     << "" << all << "";
    QTest::newRow("website, any case") << "xselect"
                                       << "BANK" << QList<int>{1} << " 1";
    QTest::newRow("user name, any case") << "xedit"
                                         << "bob" << QList<int>{2} << " 2";
    QTest::newRow("web location") << "xsort"
                                  << "shop." << QList<int>{3} << " 3";
    QTest::newRow("several") << "xselect"
                             << "example" << all << "";
    QTest::newRow("middle of a word") << "xselect"
                                      << "et" << QList<int>{2} << " 2";
    QTest::newRow("never the password") << "xselect"
                                        << "betabank" << QList<int>{} << "";
    QTest::newRow("never the answers") << "xedit"
                                       << "zebra" << QList<int>{} << "";
    QTest::newRow("no match") << "xsort"
                              << "nothing like it" << QList<int>{} << "";
    QTest::newRow("not storable in a plain book")
        << "xselect" << QStringLiteral("\u4e2d\U0001F600") << QList<int>{} << "";
    QTest::newRow("long text") << "xselect" << QString(5000, QLatin1Char('a')) << QList<int>{} << "";
}

void TestLogin::findBox() {
    QFETCH(QString, window);
    QFETCH(QString, typed);
    QFETCH(QList<int>, listed);
    QFETCH(QString, numberAfterEnter);

    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords(findRecords());
    gui.clickMenu(window);
    auto* list = qobject_cast<ListWindow*>(gui.frame().mdiArea()->currentSubWindow()->widget());
    QVERIFY(list);
    const QString header = list->recordList->lineText(0).toString();
    const QString numberBefore = list->numberBox->text();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(list->findBox->hasFocus());
    typeInto(list->findBox, typed);
    QCOMPARE(list->findBox->text(), typed);
    QCOMPARE(listedNumbers(list->recordList), listed);
    QCOMPARE(list->recordList->lineText(0).toString(), header); // the header stays

    QTest::keyClick(list->findBox, Qt::Key_Return);
    QCOMPARE(gui.boxes.shown, QStringList{}); // nothing pressed
    if (numberAfterEnter.isEmpty()) {
        QCOMPARE(list->numberBox->text(), numberBefore);
        QVERIFY(list->findBox->hasFocus());
    } else {
        QCOMPARE(list->numberBox->text().trimmed(), numberAfterEnter.trimmed());
        QVERIFY(QApplication::focusWidget() != list->findBox);
        QVERIFY(qobject_cast<QPushButton*>(QApplication::focusWidget()));
        list->findBox->setFocus();
    }

    QTest::keyClick(list->findBox, Qt::Key_Escape);
    QCOMPARE(list->findBox->text(), QString());
    QCOMPARE(listedNumbers(list->recordList), (QList<int>{1, 2, 3}));
}

void TestLogin::findBoxInAProtectedBook_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("listed");
    QTest::newRow("a field") << "xselect"
                             << "bank" << QList<int>{1};
    QTest::newRow("a later line of the notes") << "xselect"
                                               << "IBAN de44" << QList<int>{3};
    QTest::newRow("notes and a tag") << "xedit"
                                     << "finance" << QList<int>{3, 4};
    QTest::newRow("further web location") << "xsort"
                                          << "m.delta" << QList<int>{3};
    QTest::newRow("shown own field") << "xselect"
                                     << "8123" << QList<int>{3};
    QTest::newRow("hidden own field's name") << "xselect"
                                             << "pin" << QList<int>{3};
    QTest::newRow("never a hidden own field's value") << "xedit"
                                                      << "4711" << QList<int>{};
    QTest::newRow("never the one-time code") << "xselect"
                                             << "jbswy3dp" << QList<int>{};
}

// The list windows read the extras from the book: the three records of findRecords(), then two with extras added
// once the book is protected (they sort as the third and the fourth).
void TestLogin::findBoxInAProtectedBook() {
    QFETCH(QString, window);
    QFETCH(QString, typed);
    QFETCH(QList<int>, listed);

    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords(findRecords());
    QVERIFY(gui.frame().protection().setMasterPassword(QStringLiteral("master password"), TEST_KDF_COST).ok());
    Record delta = makeRecord(QStringLiteral("Delta"));
    delta.extras.oneTimeCode = QStringLiteral("otpauth://totp/Delta?secret=JBSWY3DPEHPK3PXP");
    delta.extras.notes = QStringLiteral("Branch office\nIBAN DE44 5001");
    delta.extras.webLocations = {QStringLiteral("https://m.delta.example")};
    delta.extras.ownFields = {{QStringLiteral("PIN"), QStringLiteral("4711"), true},
                              {QStringLiteral("Member"), QStringLiteral("8123"), false}};
    delta.extras.tags = {QStringLiteral("Finance")};
    Record epsilon = makeRecord(QStringLiteral("Epsilon"));
    epsilon.extras.notes = QStringLiteral("Finance notes");
    QVERIFY(gui.frame().book().recordFile().addRecords({delta, epsilon}).ok());

    gui.clickMenu(window);
    auto* list = qobject_cast<ListWindow*>(gui.frame().mdiArea()->currentSubWindow()->widget());
    QVERIFY(list);
    QCOMPARE(listedNumbers(list->recordList), (QList<int>{1, 2, 3, 4, 5}));
    typeInto(list->findBox, typed);
    QCOMPARE(listedNumbers(list->recordList), listed);
}

void TestLogin::findBoxKeepsNumbersForContinue() {
    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords(findRecords());
    gui.clickMenu(QStringLiteral("xselect"));
    auto* select = gui.child<SelectWindow>(ChildKind::Select);
    QVERIFY(select);
    QTest::keyClicks(select->findBox, QStringLiteral("shop"));
    QVERIFY(select->recordList->chooseRecord(3));
    QCOMPARE(select->numberBox->number(), 3.0);
    QVERIFY(!select->recordList->chooseRecord(1)); // not listed now
    QTest::keyClick(select->findBox, Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // the second Enter acts
    auto* view = gui.child<ViewWindow>(ChildKind::View);
    QVERIFY(view);
    QCOMPARE(view->panel()->record()[0], QStringLiteral("Gamma"));
}

void TestLogin::copyFromTheChosenLine() {
    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords(findRecords());
    gui.clickMenu(QStringLiteral("xedit"));
    auto* list = qobject_cast<ListWindow*>(gui.frame().mdiArea()->currentSubWindow()->widget());
    QVERIFY(list && list->login);
    QCOMPARE(gui.menuNames().indexOf(QStringLiteral("xlogin")), gui.menuNames().indexOf(QStringLiteral("xform2")) + 1);

    list->login->copyPassword->trigger();
    QCOMPARE(gui.boxes.shown, QStringList{QStringLiteral("Choose a record in the list first.")});
    QCOMPARE(gui.clipboard.copies, QStringList{});

    QTest::keyClicks(list->findBox, QStringLiteral("gamma"));
    QVERIFY(list->recordList->chooseRecord(3));
    list->login->copyPassword->trigger();
    QCOMPARE(gui.clipboard.held, QStringLiteral("betabank"));
    list->login->copyUserName->trigger();
    QCOMPARE(gui.clipboard.held, QStringLiteral("carl"));
    QCOMPARE(list->login->note->text(), QStringLiteral("User name copied; the clipboard clears in 15 s"));
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
