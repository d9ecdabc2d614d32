// The panel of a record's extras in the view, add and edit windows, and the Login menu's web locations.
#include "gui_frame.h"
#include "gui_windows_helpers.h"
#include "platform/line_edit_accessible.h"
#include "platform/password_box.h"
#include "platform/twips.h"
#include "records/add_window.h"
#include "records/edit_window.h"
#include "records/login_commands.h"
#include "records/record_extras_panel.h"
#include "records/record_field_panel.h"
#include "records/selection_state.h"
#include "records/view_window.h"
#include "store/book_protection.h"
#include "store/record_file.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

// What a failed comparison shows of the extras: each part, long texts cut.
char* toString(const RecordExtras& extras) {
    const auto cut = [](const QString& text) { return text.size() > 80 ? text.left(77) + "..." : text; };
    QStringList own;
    for (const OwnField& field : extras.ownFields)
        own.append(QStringLiteral("%1=%2%3").arg(cut(field.name), cut(field.value), field.hidden ? "(hidden)" : ""));
    const QString all = QStringLiteral("code [%1] notes [%2] (%3 characters) web [%4] own %5 [%6] tags [%7]")
                            .arg(cut(extras.oneTimeCode), cut(extras.notes).replace('\n', "\\n"))
                            .arg(extras.notes.size())
                            .arg(cut(extras.webLocations.join(" | ")))
                            .arg(own.size())
                            .arg(cut(own.mid(0, 5).join(" | ")), extras.tags.join(" | "));
    return qstrdup(all.toUtf8().constData());
}

namespace {

const QString kMasterPassword = QStringLiteral("master password");
const QString kSecretValue = QStringLiteral("PIN-4711-secret");

OwnField ownField(const QString& name, const QString& value, bool hidden) {
    OwnField field;
    field.name = name;
    field.value = value;
    field.hidden = hidden;
    return field;
}

RecordExtras everyExtra() {
    RecordExtras extras;
    extras.notes = QStringLiteral("First line\nsecond line, \"quoted\"\n\n\tindented\u00a0no-break\n");
    extras.webLocations = {QStringLiteral("https://login.bank.example/"), QStringLiteral("app.bank.example"),
                           QString()};
    extras.ownFields = {ownField(QStringLiteral("PIN"), kSecretValue, true),
                        ownField(QStringLiteral("Account"), QStringLiteral("DE00 1234"), false),
                        ownField(QString(), QString(), false)};
    extras.tags = {QStringLiteral("bank"), QStringLiteral("Social Media"), QStringLiteral("a,b")};
    return extras;
}

// A window with one control where a record window's own controls stand, then the panel after it.
struct PanelWindow {
    explicit PanelWindow(ExtrasPanelMode mode) {
        window.resize(1000, 700);
        before = new QLineEdit(&window);
        before->setObjectName(QStringLiteral("before"));
        before->setGeometry(10, 10, 600, 28);
        panel = new RecordExtrasPanel(mode, &window);
        panel->chainTabOrder(before);
    }
    // Shown and active, so that the focus moves as in a window of the frame.
    bool show() {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
    QWidget window;
    QLineEdit* before = nullptr;
    RecordExtrasPanel* panel = nullptr;
};

// The frame on a protected, unlocked book holding the records.
void protectBook(GuiFrame& gui, const QList<Record>& records) {
    QVERIFY(gui.frame().protection().setMasterPassword(kMasterPassword, TEST_KDF_COST).ok());
    for (const Record& record : records)
        QVERIFY(gui.frame().context().recordFile.addRecord(record).ok());
    gui.frame().context().selection.recordCount = records.size();
}

ChildWindow* openRecordWindow(GuiFrame& gui, ChildKind kind) {
    gui.frame().context().selection.selectedRecord = 1;
    gui.frame().openChild(kind);
    return gui.frame().child(kind);
}

RecordExtrasPanel* extrasOf(ChildWindow* window) {
    return window ? window->findChild<RecordExtrasPanel*>() : nullptr;
}

// Every text the accessibility interface of the widget and of its children hands out.
QStringList accessibleTexts(QWidget* root) {
    QStringList texts;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : std::as_const(widgets)) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        if (!face)
            continue;
        for (QAccessible::Text t : {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help})
            texts.append(face->text(t));
        if (QAccessibleTextInterface* text = face->textInterface())
            texts.append(text->text(0, text->characterCount()));
    }
    return texts;
}

// Where each of the window's own controls stands, by object name: the panel and the plain book's note aside.
QMap<QString, QRect> placesOf(QWidget* window) {
    QMap<QString, QRect> places;
    for (QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!control->isWindow() && !qobject_cast<RecordExtrasPanel*>(control) &&
            control->objectName() != QLatin1String("extrasNote"))
            places.insert(control->objectName(), control->geometry());
    return places;
}

} // namespace

class TestExtrasPanel : public QObject {
    Q_OBJECT
private slots:
    void panelRoundTripsTheExtras_data();
    void panelRoundTripsTheExtras();
    void editedExtrasComeBack();
    void codeWidgetComesFirst();
    void plainBookShowsTheNote_data();
    void plainBookShowsTheNote();
    void panelFollowsTheControls_data();
    void panelFollowsTheControls();
    void hiddenOwnFieldKeepsItsSecret();
    void hidingAFieldKeepsItsValue();
    void submenuOpensEachLocation_data();
    void submenuOpensEachLocation();
    void extrasCountAsUnfiledText_data();
    void extrasCountAsUnfiledText();
    void windowsFitTheScreen();
    void extrasTravelThroughTheBook();
};

void TestExtrasPanel::panelRoundTripsTheExtras_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<RecordExtras>("extras");

    RecordExtras longNotes;
    QString notes;
    for (int line = 0; notes.size() < (1 << 20); ++line)
        notes += QStringLiteral("line %1 of a long note, with some words on it\n").arg(line);
    longNotes.notes = notes;
    RecordExtras oneLongLine;
    oneLongLine.notes = QString(1 << 20, QLatin1Char('w'));
    RecordExtras oneParagraph;
    while (oneParagraph.notes.size() < (1 << 20))
        oneParagraph.notes += QStringLiteral("words of one long paragraph ");
    RecordExtras thousandFields;
    for (int k = 0; k < 1000; ++k)
        thousandFields.ownFields.push_back(
            ownField(QStringLiteral("field %1").arg(k), QStringLiteral("value %1").arg(k), k % 3 == 0));
    RecordExtras crlf;
    crlf.notes = QStringLiteral("Windows\r\nline ends\r\n");
    RecordExtras longBox;
    longBox.webLocations = {QStringLiteral("https://example.org/") + QString(40'000, QLatin1Char('p'))};
    longBox.ownFields = {ownField(QString(40'000, QLatin1Char('n')), QString(40'000, QLatin1Char('v')), true)};
    RecordExtras withCode = everyExtra();
    withCode.oneTimeCode = QStringLiteral("otpauth://totp/Bank?secret=JBSWY3DPEHPK3PXP");

    for (const auto& [name, mode] :
         {std::pair{"edit", ExtrasPanelMode::Edit}, std::pair{"show", ExtrasPanelMode::Show}}) {
        const auto row = [&](const char* what, const RecordExtras& given) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name), QLatin1String(what))))
                << int(mode) << given;
        };
        row("none", RecordExtras{});
        row("every extra", everyExtra());
        row("one-time code kept as given", withCode);
        row("CR LF in the notes", crlf);
        row("1 MB of notes in lines", longNotes);
        row("1 MB of notes in one word", oneLongLine);
        row("1 MB of notes in one paragraph", oneParagraph);
        row("1000 own fields", thousandFields);
        row("boxes beyond 32,767 characters", longBox);
    }
}

void TestExtrasPanel::panelRoundTripsTheExtras() {
    QFETCH(int, mode);
    QFETCH(RecordExtras, extras);
    PanelWindow w{ExtrasPanelMode(mode)};
    QVERIFY(w.show());
    w.panel->setExtras(extras);
    QApplication::processEvents();
    QCOMPARE(w.panel->extras(), extras);
    QCOMPARE(w.panel->ownFieldCount(), int(extras.ownFields.size()));
    QCOMPARE(w.panel->webLocationBoxes().size(), extras.webLocations.size());
    QCOMPARE(w.panel->tagBoxes().size(), extras.tags.size());
    for (QLineEdit* box : w.panel->findChildren<QLineEdit*>()) {
        QCOMPARE(box->maxLength(), std::numeric_limits<int>::max());
        QCOMPARE(box->isReadOnly(), mode == int(ExtrasPanelMode::Show));
    }
    QCOMPARE(w.panel->notesBox->isReadOnly(), mode == int(ExtrasPanelMode::Show));
    QCOMPARE(w.panel->addOwnFieldButton != nullptr, mode == int(ExtrasPanelMode::Edit));
    for (int k = 0; k < w.panel->ownFieldCount(); ++k)
        QCOMPARE(w.panel->ownFieldValueBox(k)->echoMode(),
                 extras.ownFields[std::size_t(k)].hidden ? QLineEdit::Password : QLineEdit::Normal);

    w.panel->clear();
    QCOMPARE(w.panel->extras(), RecordExtras{});
    QCOMPARE(w.panel->notesBox->document()->isUndoAvailable(), false);
}

// Rows added and removed by their buttons, and text typed, come back in order.
void TestExtrasPanel::editedExtrasComeBack() {
    PanelWindow w{ExtrasPanelMode::Edit};
    QVERIFY(w.show());
    w.panel->setExtras(everyExtra());
    QApplication::processEvents(); // laid out, as before a person's click
    QTest::mouseClick(w.panel->findChild<QPushButton*>(QStringLiteral("removewebLocationBox(0)")), Qt::LeftButton);
    QTest::mouseClick(w.panel->addWebLocationButton, Qt::LeftButton);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("new.example"));
    // A row added takes its place in the tab order, before the list's button.
    QCOMPARE(tabWalk(2), (QStringList{"webLocationBox(2)", "removewebLocationBox(2)", "addwebLocationBox"}));
    QTest::mouseClick(w.panel->findChild<QPushButton*>(QStringLiteral("removeOwnField(1)")), Qt::LeftButton);
    QTest::mouseClick(w.panel->addOwnFieldButton, Qt::LeftButton);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Card"));
    QTest::mouseClick(w.panel->addTagButton, Qt::LeftButton);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("new tag"));
    w.panel->notesBox->setFocus();
    w.panel->notesBox->moveCursor(QTextCursor::End);
    QTest::keyClicks(w.panel->notesBox, QStringLiteral("more"));
    QTest::keyClick(w.panel->notesBox, Qt::Key_Return);
    QTest::keyClicks(w.panel->notesBox, QStringLiteral("last"));

    RecordExtras expected = everyExtra();
    expected.notes += QStringLiteral("more\nlast");
    expected.webLocations.removeFirst();
    expected.webLocations.append(QStringLiteral("new.example"));
    expected.ownFields.erase(expected.ownFields.begin() + 1);
    expected.ownFields.push_back(ownField(QStringLiteral("Card"), QString(), false));
    expected.tags.append(QStringLiteral("new tag"));
    QCOMPARE(w.panel->extras(), expected);
    // The rows after a removed one are named by their new places.
    QCOMPARE(w.panel->webLocationBoxes().first()->accessibleName(), QStringLiteral("Web location 2"));
    QCOMPARE(w.panel->webLocationBoxes().first()->text(), QStringLiteral("app.bank.example"));
    QCOMPARE(w.panel->ownFieldNameBox(1)->accessibleName(), QStringLiteral("Own field 2: name"));
    QCOMPARE(w.panel->ownFieldNameBox(1)->text(), QString());
}

// The one-time code's row, once given, stands at the top of the panel and first in its tab order; the code itself
// travels as setExtras gave it.
void TestExtrasPanel::codeWidgetComesFirst() {
    PanelWindow w{ExtrasPanelMode::Edit};
    QVERIFY(w.show());
    RecordExtras extras = everyExtra();
    extras.oneTimeCode = QStringLiteral("JBSWY3DPEHPK3PXP");
    w.panel->setExtras(extras);
    QVERIFY(w.panel->codePlace->isHidden());
    QPointer<QLineEdit> code = new QLineEdit;
    code->setObjectName(QStringLiteral("codeRow"));
    w.panel->setCodeWidget(code);
    QApplication::processEvents();
    QCOMPARE(w.panel->codeWidget(), code.data());
    QVERIFY(w.panel->codePlace->isVisible() && w.panel->codePlace->isAncestorOf(code));
    QVERIFY(w.panel->codePlace->geometry().bottom() < w.panel->notesBox->y()); // above the notes
    w.before->setFocus();
    QCOMPARE(tabWalk(2), (QStringList{"before", "codeRow", "notesBox"}));
    QCOMPARE(w.panel->extras(), extras);
    w.panel->setCodeWidget(nullptr);
    QVERIFY(!code); // the panel owned it
    QVERIFY(w.panel->codePlace->isHidden());
}

void TestExtrasPanel::plainBookShowsTheNote_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("protectedBook");
    for (const auto& [name, kind] :
         {std::pair{"add", ChildKind::Add}, std::pair{"view", ChildKind::View}, std::pair{"edit", ChildKind::Edit}}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, plain").arg(QLatin1String(name)))) << int(kind) << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, protected").arg(QLatin1String(name)))) << int(kind) << true;
    }
}

void TestExtrasPanel::plainBookShowsTheNote() {
    QFETCH(int, kind);
    QFETCH(bool, protectedBook);
    GuiFrame gui;
    gui.closeAllChildren();
    const QList<Record> records{makeRecord(QStringLiteral("Bank"))};
    if (protectedBook)
        protectBook(gui, records);
    else
        gui.store.writeRecords(records);
    gui.frame().context().selection.recordCount = 1;
    ChildWindow* window = openRecordWindow(gui, ChildKind(kind));
    QVERIFY(window);
    auto* note = window->findChild<QLabel*>(QStringLiteral("extrasNote"));
    QCOMPARE(extrasOf(window) != nullptr, protectedBook);
    QCOMPARE(note != nullptr, !protectedBook);
    if (note) {
        QCOMPARE(note->text(), QStringLiteral("Notes, more web locations, own fields and tags are kept once the book "
                                              "is protected with a master password."));
        // Below the window's own controls, its whole text shown.
        QVERIFY(note->y() > window->findChild<QLineEdit*>(QStringLiteral("Text1(8)"))->geometry().bottom());
        QVERIFY(note->height() >= note->heightForWidth(note->width()));
    }
    Record shown;
    if (auto* add = qobject_cast<AddWindow*>(window))
        shown = add->currentRecord();
    else if (auto* view = qobject_cast<ViewWindow*>(window))
        shown = withExtras(view->panel()->record(), view->extrasPanel());
    else if (auto* edit = qobject_cast<EditWindow*>(window))
        shown = withExtras(edit->panel()->record(), edit->extrasPanel());
    QCOMPARE(shown.extras, RecordExtras{});
}

// The window's own controls keep their places and their tab order; the panel comes after them, in the room they leave
// (below them, or beside them where the window is too low), every control of it named for a screen reader.
void TestExtrasPanel::panelFollowsTheControls_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("add") << int(ChildKind::Add);
    QTest::newRow("view") << int(ChildKind::View);
    QTest::newRow("edit") << int(ChildKind::Edit);
}

void TestExtrasPanel::panelFollowsTheControls() {
    QFETCH(int, kind);
    QStringList plainOrder;
    QMap<QString, QRect> plainPlaces;
    const auto walkFrom = [](ChildWindow* window, int presses) {
        // From the window's first control in its tab order: the add window's button, the edit window's Save, the view
        // window's first box.
        QWidget* first = window->focusWidget() ? window->focusWidget() : window->nextInFocusChain();
        first->setFocus();
        return tabWalk(presses);
    };
    {
        GuiFrame gui;
        gui.closeAllChildren();
        gui.store.writeRecords({makeRecord(QStringLiteral("Bank"))});
        gui.frame().context().selection.recordCount = 1;
        ChildWindow* window = openRecordWindow(gui, ChildKind(kind));
        QVERIFY(window);
        plainOrder = walkFrom(window, 14);
        plainPlaces = placesOf(window);
    }
    GuiFrame gui;
    gui.closeAllChildren();
    Record record = makeRecord(QStringLiteral("Bank"));
    protectBook(gui, {record});
    ChildWindow* window = openRecordWindow(gui, ChildKind(kind));
    QVERIFY(window);
    RecordExtrasPanel* panel = extrasOf(window);
    QVERIFY(panel);
    RecordExtras extras = everyExtra();
    panel->setExtras(extras);
    QApplication::processEvents();

    // The window's own controls stay where a plain book's window has them.
    QCOMPARE(placesOf(window), plainPlaces);

    const qsizetype own = plainOrder.indexOf(QStringLiteral("Text1(10)")) + 1;
    QVERIFY(own > 0);
    QStringList expected = plainOrder.mid(0, own);
    const bool editable = kind != int(ChildKind::View);
    // The one-time code's row heads the panel: in the add and edit windows its box and "From Picture..." ("Show QR
    // Code..." waits for a code); the view window's shows only while the record has a code.
    if (editable)
        expected << "oneTimeCodeBox"
                 << "oneTimeCodeFromPicture";
    expected << "notesBox";
    for (int k = 0; k < extras.webLocations.size(); ++k) {
        expected << QStringLiteral("webLocationBox(%1)").arg(k);
        if (editable)
            expected << QStringLiteral("removewebLocationBox(%1)").arg(k);
    }
    if (editable)
        expected << "addwebLocationBox";
    for (std::size_t k = 0; k < extras.ownFields.size(); ++k) {
        expected << QStringLiteral("ownFieldName(%1)").arg(k) << QStringLiteral("ownFieldValue(%1)").arg(k);
        if (editable)
            expected << QStringLiteral("ownFieldHidden(%1)").arg(k) << QStringLiteral("removeOwnField(%1)").arg(k);
    }
    if (editable)
        expected << "addOwnField";
    for (int k = 0; k < extras.tags.size(); ++k) {
        expected << QStringLiteral("tagBox(%1)").arg(k);
        if (editable)
            expected << QStringLiteral("removetagBox(%1)").arg(k);
    }
    if (editable)
        expected << "addtagBox";
    const QStringList walked = walkFrom(window, int(expected.size()) - 1);
    QCOMPARE(walked, expected);
    // The focus, wherever it goes in the panel, is in view.
    QWidget* last = QApplication::focusWidget();
    QVERIFY(panel->viewport()->rect().contains(last->mapTo(panel->viewport(), last->rect().center())));

    // Every control of the panel is named for a screen reader.
    for (QWidget* control : panel->widget()->findChildren<QWidget*>())
        if (control->focusPolicy() != Qt::NoFocus && control->isVisible())
            QVERIFY2(!QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name).isEmpty(),
                     qPrintable(control->objectName()));

    // The panel takes the room the controls leave.
    QRect controls;
    for (const QRect& place : std::as_const(plainPlaces))
        controls |= place;
    const QRect area = panel->geometry();
    QVERIFY(area.top() > controls.bottom() || area.left() > controls.right());
    QVERIFY(window->rect().contains(area) || window->height() < controls.bottom() + 300);
}

void TestExtrasPanel::hiddenOwnFieldKeepsItsSecret() {
    GuiFrame gui;
    gui.closeAllChildren();
    protectBook(gui, {makeRecord(QStringLiteral("Bank"))});
    auto* view = qobject_cast<ViewWindow*>(openRecordWindow(gui, ChildKind::View));
    QVERIFY(view && view->extrasPanel());
    view->extrasPanel()->setExtras(everyExtra());
    QLineEdit* value = view->extrasPanel()->ownFieldValueBox(0);
    QVERIFY(qobject_cast<PasswordBox*>(value));
    QCOMPARE(value->echoMode(), QLineEdit::Password);
    QVERIFY(!value->displayText().contains(QStringLiteral("PIN-")));
    QCOMPARE(view->extrasPanel()->ownFieldHiddenBox(0)->isChecked(), true);

    // Never on the accessibility bus: not in any name, description or value of the window's controls.
    for (const QString& text : accessibleTexts(view))
        QVERIFY2(!text.contains(kSecretValue), qPrintable(text));
    QCOMPARE(QAccessible::queryAccessibleInterface(value)->text(QAccessible::Value),
             bullets(value, kSecretValue.size()));
    QVERIFY(QAccessible::queryAccessibleInterface(value)->state().passwordEdit);

    // Ctrl+Shift+F copies it through the clipboard for secrets, hidden or shown; the note says so, without it.
    value->setFocus();
    QTRY_VERIFY(value->hasFocus());
    QTest::keyClick(value, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(gui.clipboard.copies, QStringList{kSecretValue});
    QCOMPARE(view->login->note->text(), QStringLiteral("Own field copied; the clipboard clears in 15 s"));
    QVERIFY(QGuiApplication::clipboard()->text() != kSecretValue);
    // The eye shows it; Ctrl+C then goes to the clipboard for secrets as well, never the ordinary one.
    QTest::keyClick(value, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(value->echoMode(), QLineEdit::Normal);
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's own text"));
    value->selectAll();
    QTest::keyClick(value, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(gui.clipboard.copies, (QStringList{kSecretValue, kSecretValue}));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("the user's own text"));
    if (QGuiApplication::clipboard()->supportsSelection())
        QVERIFY(QGuiApplication::clipboard()->text(QClipboard::Selection) != kSecretValue);

    // The key is the hidden field's alone: in a shown one it copies nothing.
    QLineEdit* shown = view->extrasPanel()->ownFieldValueBox(1);
    shown->setFocus();
    QTest::keyClick(shown, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(gui.clipboard.copies.size(), 2);
    QVERIFY(value->accessibleDescription().contains(COPY_OWN_FIELD_SHORTCUT.toString(QKeySequence::NativeText)));
}

// Checking "Hidden" turns the value box into a password box, and back, the text moving over and the focus staying.
void TestExtrasPanel::hidingAFieldKeepsItsValue() {
    PanelWindow w{ExtrasPanelMode::Edit};
    QVERIFY(w.show());
    RecordExtras extras;
    extras.ownFields = {ownField(QStringLiteral("PIN"), kSecretValue, false)};
    w.panel->setExtras(extras);
    QCheckBox* hidden = w.panel->ownFieldHiddenBox(0);
    hidden->setFocus();
    QTest::keyClick(hidden, Qt::Key_Space);
    QLineEdit* value = w.panel->ownFieldValueBox(0);
    QVERIFY(qobject_cast<PasswordBox*>(value));
    QCOMPARE(value->echoMode(), QLineEdit::Password);
    QCOMPARE(value->objectName(), QStringLiteral("ownFieldValue(0)"));
    extras.ownFields[0].hidden = true;
    QCOMPARE(w.panel->extras(), extras);
    // The new box has the old one's place in the tab order.
    w.panel->ownFieldNameBox(0)->setFocus();
    QCOMPARE(tabWalk(2), (QStringList{"ownFieldName(0)", "ownFieldValue(0)", "ownFieldHidden(0)"}));
    QTest::keyClick(hidden, Qt::Key_Space);
    QVERIFY(!qobject_cast<PasswordBox*>(w.panel->ownFieldValueBox(0)));
    QCOMPARE(w.panel->ownFieldValueBox(0)->text(), kSecretValue);
}

void TestExtrasPanel::submenuOpensEachLocation_data() {
    QTest::addColumn<QStringList>("further");
    QTest::addColumn<int>("entry");      // 0: the Web Location field's
    QTest::addColumn<QString>("opened"); // empty: refused
    QTest::newRow("the field's, by its entry") << QStringList{"second.example"} << 0 << "https://bank.example";
    QTest::newRow("the second") << QStringList{"second.example", "http://third.example/x"} << 1
                                << "https://second.example";
    QTest::newRow("the third") << QStringList{"second.example", "http://third.example/x"} << 2
                               << "http://third.example/x";
    QTest::newRow("not http refused") << QStringList{"javascript:alert(1)"} << 1 << "";
    QTest::newRow("empty refused") << QStringList{""} << 1 << "";
}

void TestExtrasPanel::submenuOpensEachLocation() {
    QFETCH(QStringList, further);
    QFETCH(int, entry);
    QFETCH(QString, opened);
    GuiFrame gui;
    gui.closeAllChildren();
    Record record = makeRecord(QStringLiteral("Bank"));
    record[RecordField::WebLocation] = QStringLiteral("bank.example");
    protectBook(gui, {record});
    auto* view = qobject_cast<ViewWindow*>(openRecordWindow(gui, ChildKind::View));
    QVERIFY(view && view->extrasPanel());
    RecordExtras extras;
    extras.webLocations = further;
    view->extrasPanel()->setExtras(extras);

    QMenu* menu = view->login->webLocationsMenu;
    QVERIFY(menu);
    QCOMPARE(menu->menuAction()->text(), QStringLiteral("Open Web Location"));
    QVERIFY(view->login->menu->actions().contains(menu->menuAction()));
    menu->popup(QPoint(0, 0));
    QTRY_VERIFY(menu->isVisible());
    const QList<QAction*> entries = menu->actions();
    QCOMPARE(entries.size(), further.size() + 1);
    QCOMPARE(entries.first(), view->login->openWebLocation);
    QCOMPARE(entries.first()->shortcut(), OPEN_WEB_LOCATION_SHORTCUT);
    for (int k = 0; k < further.size(); ++k)
        QCOMPARE(entries[k + 1]->text(), QStringLiteral("Web location %1: %2").arg(k + 2).arg(further[k]));
    menu->hide();
    entries[entry]->trigger();
    QCOMPARE(gui.desktop.opened, opened.isEmpty() ? QStringList{} : QStringList{opened});
    QCOMPARE(gui.boxes.shown.size(), opened.isEmpty() ? 1 : 0);
    if (opened.isEmpty())
        QVERIFY(gui.boxes.shown.first().startsWith(QStringLiteral("The web location was not opened")));

    // Opened again, the submenu follows the record as it is now.
    extras.webLocations = {QStringLiteral("only.example")};
    view->extrasPanel()->setExtras(extras);
    menu->popup(QPoint(0, 0));
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->actions().size(), 2);
    menu->hide();
}

// An add window with extras typed holds unfiled text; an edit window counts a changed extra as a change.
void TestExtrasPanel::extrasCountAsUnfiledText_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("change"); // 0 none, 1 notes typed, 2 a web location added, 3 an own field added
    QTest::addColumn<bool>("unfiled");
    for (const auto& [name, kind] : {std::pair{"add", ChildKind::Add}, std::pair{"edit", ChildKind::Edit}}) {
        const auto row = [&](const char* what, int change, bool unfiled) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name), QLatin1String(what))))
                << int(kind) << change << unfiled;
        };
        row("nothing", 0, false);
        row("notes typed", 1, true);
        row("web location added", 2, true);
        row("own field added", 3, true);
    }
}

void TestExtrasPanel::extrasCountAsUnfiledText() {
    QFETCH(int, kind);
    QFETCH(int, change);
    QFETCH(bool, unfiled);
    GuiFrame gui;
    gui.closeAllChildren();
    protectBook(gui, {makeRecord(QStringLiteral("Bank"))});
    ChildWindow* window = openRecordWindow(gui, ChildKind(kind));
    RecordExtrasPanel* panel = extrasOf(window);
    QVERIFY(panel);
    QVERIFY(!window->hasUnfiledChanges());
    switch (change) {
    case 1:
        panel->notesBox->setFocus();
        QTest::keyClicks(panel->notesBox, QStringLiteral("typed"));
        break;
    case 2:
        QTest::mouseClick(panel->addWebLocationButton, Qt::LeftButton);
        break;
    case 3:
        QTest::mouseClick(panel->addOwnFieldButton, Qt::LeftButton);
        break;
    default:
        break;
    }
    QCOMPARE(window->hasUnfiledChanges(), unfiled);
    // So the idle lock waits for it, as for a typed box.
    QCOMPARE(gui.frame().holdsUnfiledChanges(), unfiled);
}

// Restored, the view and edit windows hold the panel and still fit a screen of 1280×1024 in the frame.
void TestExtrasPanel::windowsFitTheScreen() {
    GuiFrame gui;
    gui.closeAllChildren();
    protectBook(gui, {makeRecord(QStringLiteral("Bank"))});
    for (ChildKind kind : {ChildKind::View, ChildKind::Edit}) {
        ChildWindow* window = openRecordWindow(gui, kind);
        QVERIFY(window);
        const QRect client = window->traits().clientTwips;
        const QRect pixels = twipsRect(client.x(), client.y(), client.width(), client.height());
        // The frame's menu bar, status bar and a sub-window's title bar and borders take about 100 pixels.
        QVERIFY2(pixels.right() < 1280 && pixels.bottom() + 100 < 1024,
                 qPrintable(QStringLiteral("%1 %2").arg(pixels.right()).arg(pixels.bottom())));
        QRect controls;
        for (QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!qobject_cast<RecordExtrasPanel*>(control))
                controls |= control->geometry();
        QVERIFY(pixels.height() >= controls.bottom() + 200);
        QVERIFY(pixels.width() >= controls.right());
        gui.closeAllChildren();
    }
}

// Through a protected book: added with extras, viewed, edited (unchanged until an extra changes), viewed again.
void TestExtrasPanel::extrasTravelThroughTheBook() {
    GuiFrame gui;
    gui.closeAllChildren();
    protectBook(gui, {});
    gui.clickMenu(QStringLiteral("xadd"));
    auto* add = gui.child<AddWindow>(ChildKind::Add);
    QVERIFY(add && add->extrasPanel());
    add->panel()->fieldBoxes[0]->setText(QStringLiteral("Bank"));
    add->panel()->fieldBoxes[1]->setText(QStringLiteral("bank.example"));
    RecordExtras extras = everyExtra();
    extras.notes = QStringLiteral("CR LF\r\nnotes kept\r\n");
    for (int k = 0; k < 1000; ++k)
        extras.ownFields.push_back(ownField(QStringLiteral("n%1").arg(k), QStringLiteral("v%1").arg(k), k % 2 == 0));
    add->extrasPanel()->setExtras(extras);
    QVERIFY(add->hasUnfiledChanges());
    QTest::mouseClick(add->fileButton, Qt::LeftButton);
    QCOMPARE(gui.boxes.shown.last(), QStringLiteral("Information put into the File"));
    QVERIFY(!gui.child<AddWindow>(ChildKind::Add));

    const StoreResult<Record> stored = gui.frame().context().recordFile.readRecord(1);
    QVERIFY(stored.ok());
    QCOMPARE(stored.value().extras, extras);

    gui.frame().context().selection.recordCount = 1;
    auto* view = qobject_cast<ViewWindow*>(openRecordWindow(gui, ChildKind::View));
    QVERIFY(view && view->extrasPanel());
    QCOMPARE(view->extrasPanel()->extras(), extras);
    QCOMPARE(view->extrasPanel()->notesBox->toPlainText(), QStringLiteral("CR LF\nnotes kept\n"));
    // Under the record, when it last changed, in local time; nothing else of who it is shows.
    const auto changedText = [](const Record& r) {
        return QStringLiteral("Changed: ") +
               QLocale().toString(QDateTime::fromMSecsSinceEpoch(r.identity.lastChanged(), Qt::UTC).toLocalTime(),
                                  QLocale::ShortFormat);
    };
    QVERIFY(!view->extrasPanel()->changedLabel->isHidden());
    QCOMPARE(view->extrasPanel()->changedLabel->text(), changedText(stored.value()));
    view->login->webLocationsMenu->popup(QPoint(0, 0));
    QTRY_VERIFY(view->login->webLocationsMenu->isVisible());
    view->login->webLocationsMenu->hide();
    view->login->webLocationsMenu->actions().at(1)->trigger();
    QCOMPARE(gui.desktop.opened, QStringList{QStringLiteral("https://login.bank.example/")});
    gui.closeAllChildren();

    auto* edit = qobject_cast<EditWindow*>(openRecordWindow(gui, ChildKind::Edit));
    QVERIFY(edit && edit->extrasPanel());
    QCOMPARE(edit->extrasPanel()->extras(), extras);
    QVERIFY(!edit->hasUnfiledChanges()); // only looked at: CR LF and all
    QCheckBox* hidden = edit->extrasPanel()->ownFieldHiddenBox(0);
    hidden->setChecked(false);
    QVERIFY(edit->hasUnfiledChanges());
    extras.ownFields[0].hidden = false;
    QTest::mouseClick(edit->findChild<QPushButton*>(QStringLiteral("removetagBox(0)")), Qt::LeftButton);
    extras.tags.removeFirst();
    QTest::mouseClick(edit->saveButton, Qt::LeftButton);
    QVERIFY(!gui.child<EditWindow>(ChildKind::Edit));
    QCOMPARE(gui.frame().context().recordFile.readRecord(1).value().identity.id, stored.value().identity.id);

    view = qobject_cast<ViewWindow*>(openRecordWindow(gui, ChildKind::View));
    QVERIFY(view && view->extrasPanel());
    QCOMPARE(view->extrasPanel()->extras(), extras);
    QCOMPARE(view->extrasPanel()->ownFieldValueBox(0)->echoMode(), QLineEdit::Normal);
    QCOMPARE(view->extrasPanel()->ownFieldValueBox(0)->text(), kSecretValue);
    QCOMPARE(view->extrasPanel()->changedLabel->text(),
             changedText(gui.frame().context().recordFile.readRecord(1).value()));
}

QTEST_MAIN(TestExtrasPanel)
#include "tst_extras_panel.moc"
