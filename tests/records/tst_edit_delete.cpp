/*
 * Drives the edit list and the edit window through a test GUI frame and checks what a person sees
 * and which bytes end up in the record file. A test usually writes records to the store, opens the
 * list, types a record number, presses Continue and then works in the edit window that opens.
 * Messages are collected in gui.boxes.shown, where their texts and order are compared, and
 * gui.boxes.answers supplies a No to the question asked before a change. Closed windows are
 * destroyed only once deferred deletions are delivered, so checks that a window is gone come after
 * that step.
 */
#include "gui_frame.h"
#include "gui_windows_helpers.h"
#include "platform/twips.h"
#include "records/edit_list_window.h"
#include "records/edit_window.h"
#include "records/parse_number.h"
#include "records/record_field_panel.h"
#include "records/record_list_panel.h"
#include "records/record_number_entry.h"
#include "records/store_messages.h"
#include "store/store_result.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest>

namespace {

// The exact message, line breaks included, expected when an edit or view window opens on a record
// it cannot read completely.
const QString kReadFailure = QStringLiteral("The Directory is empty.\r\n\r\nUse ADD NAME Option now");

// Builds one record per name with makeRecord, in the order given. Nothing is sorted here, so tests
// list the names already in file order.
QList<Record> records(const QStringList& names) {
    QList<Record> list;
    for (const QString& name : names)
        list.append(makeRecord(name));
    return list;
}

// Opens the list through the frame, as its own navigation does, and looks the window up by kind. A
// null result is passed on by openEdit and checked by the tests that go on to use the window's
// contents.
EditListWindow* openEditList(GuiFrame& gui) {
    gui.frame().openChild(ChildKind::EditList);
    return gui.child<EditListWindow>(ChildKind::EditList);
}

// Opens the edit list and continues with the typed number to the edit window.
EditWindow* openEdit(GuiFrame& gui, const QString& typed) {
    EditListWindow* list = openEditList(gui);
    if (!list)
        return nullptr;
    // The list's own Continue button is used, so the number goes through the same checks and the
    // same hand-over to the edit window as a typed one.
    enterNumberAndPress(list->numberBox, typed, list->continueButton);
    // Continue closes the list, and its deferred deletion is delivered here, so callers find the
    // list gone and the edit window alone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return gui.child<EditWindow>(ChildKind::Edit);
}

// Delivers pending deleteLater deletions at once. The test functions do not return to an event
// loop between steps, so without this a closed window could still exist when a test checks that it
// is gone.
void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// QtTest runs the private slots as tests in the order declared. A slot whose name ends in _data
// fills a table, and the slot of the same name without that ending then runs once for each row.
// Tests that need windows build their own GuiFrame, so none depends on what an earlier one left
// open or stored.
class TestEditDelete : public QObject {
    Q_OBJECT
private slots:
    void editListAsItOpens();
    void editListRefusesANumber_data();
    void editListRefusesANumber();
    void editWindowAsItOpens();
    void saveOrDelete_data();
    void saveOrDelete();
    void longFieldsSurviveAnEdit();
    void deletingTheOnlyRecordEmptiesTheList();
    void answeringNoChangesNothing_data();
    void answeringNoChangesNothing();
    void secondContinueKeepsTheShownRecord();
    void recordChangedBehindTheWindowIsRefused_data();
    void recordChangedBehindTheWindowIsRefused();
    void unstorableTextIsRefusedNamingTheBox();
    void refusalSaysWhatFailedThenWhatHappened_data();
    void refusalSaysWhatFailedThenWhatHappened();
    void recordThatCouldNotBeReadIsNeverWritten_data();
    void recordThatCouldNotBeReadIsNeverWritten();
    void cutShortRecordShowsTheFieldsRead_data();
    void cutShortRecordShowsTheFieldsRead();
};

// Pins the list window's contents, geometry, colors, menu exit and tab order, using a file of two
// records.
void TestEditDelete::editListAsItOpens() {
    GuiFrame gui;
    // Open children are closed before the records are written, so the window opened next reads
    // this file and not an earlier state.
    gui.closeAllChildren();
    gui.store.writeRecords(records({"B", "C"}));
    EditListWindow* form = openEditList(gui);
    QVERIFY(form);
    QCOMPARE(form->recordList->listText(), QStringLiteral("Rec.No.   Name\r\n\r\n 1       B\r\n 2       C\r\n"));
    // Opening the list also stores the number of records in the shared selection. That count is
    // the upper limit for the typed number, which later tests rely on when they change it.
    QCOMPARE(gui.frame().context().selection.recordCount, 2.0);

    QMdiSubWindow* sub = gui.frame().subWindow(ChildKind::EditList);
    QCOMPARE(sub->windowTitle(), QStringLiteral("Edit"));
    QVERIFY(sub->isMaximized());
    QVERIFY(!(sub->windowFlags() & Qt::WindowSystemMenuHint));
    QCOMPARE(backgroundOf(form), QColor(255, 255, 192));
    QCOMPARE(form->recordList->geometry(), twipsRect(720, 360, 5655, 9735));
    QCOMPARE(form->numberBox->geometry(), twipsRect(7320, 2280, 1215, 420));
    QCOMPARE(form->continueButton->geometry(), twipsRect(7320, 3120, 1455, 615));
    QCOMPARE(form->titleLabel->text(), QStringLiteral("Select A Record to Edit/Delete"));
    QCOMPARE(form->promptLabel->text(), QStringLiteral("Select Record Number"));
    QCOMPARE(form->promptLabel->pos(), twipsPoint(7080, 1920));
    QVERIFY(form->promptLabel->width() >= form->promptLabel->sizeHint().width()); // the whole text shows
    verifyExitThenLogin(gui, QStringLiteral("xform2"));
    // Four steps give five names, and the last equals the first, so the tab order is a closed ring
    // of four stops. The extra parentheses keep the commas inside the braces from splitting the
    // macro's arguments.
    QCOMPARE(tabWalk(4), (QStringList{"Text2", "Command1", "Text1", "findBox", "Text2"}));

    gui.clickMenu(QStringLiteral("xform2"));
    QVERIFY(!gui.frame().isOpen(ChildKind::EditList));
}

// With three records in the file, 4 lies just past the upper limit and 0 just below the lower one.
// A blank box must be refused in the same way as a number out of range.
void TestEditDelete::editListRefusesANumber_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("past the last") << "4";
    QTest::newRow("0") << "0";
    QTest::newRow("blank") << "";
}

// A refused number gives one message and changes no windows: the same list object is still there
// and no edit window has opened.
void TestEditDelete::editListRefusesANumber() {
    QFETCH(QString, typed);
    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords(records({"B", "C", "D"}));
    EditListWindow* form = openEditList(gui);
    enterNumberAndPress(form->numberBox, typed, form->continueButton);
    QCOMPARE(gui.boxes.shown, QStringList{QStringLiteral("Check the Record Number")});
    QCOMPARE(gui.child<EditListWindow>(ChildKind::EditList), form);
    QVERIFY(!gui.frame().isOpen(ChildKind::Edit));
}

// Pins the edit window as it opens from the typed number 2.9, then its layout and tab order, and
// last that leaving by the menu drops typed text without touching the file.
void TestEditDelete::editWindowAsItOpens() {
    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords(records({"B", "C", "D"}));
    EditWindow* form = openEdit(gui, QStringLiteral("2.9"));
    QVERIFY(form);
    QVERIFY(!gui.frame().isOpen(ChildKind::EditList));
    QCOMPARE(gui.boxes.shown, QStringList{});
    QCOMPARE(form->panel()->record(), makeRecord(QStringLiteral("C"))); // the whole part of 2.9
    // The window keeps its own whole record number, apart from the number in the shared selection.
    // Saving and deleting depend on that when the selection changes later.
    QCOMPARE(form->recordNumber(), 2);

    QMdiSubWindow* sub = gui.frame().subWindow(ChildKind::Edit);
    QCOMPARE(sub->windowTitle(), QStringLiteral("Edit"));
    QVERIFY(sub->isMaximized());
    QVERIFY(!(sub->windowFlags() & Qt::WindowSystemMenuHint));
    QCOMPARE(gui.frame().mdiArea()->currentSubWindow(), sub);
    QCOMPARE(form->size(), gui.frame().mdiArea()->viewport()->size()); // fills the frame, though the list closed
    QCOMPARE(backgroundOf(form), QColor(255, 255, 192));
    QCOMPARE(form->titleLabel->text(), QStringLiteral("Edit / Delete"));
    QCOMPARE(form->saveButton->text(), QStringLiteral("Save Edit"));
    QCOMPARE(form->saveButton->geometry(), twipsRect(3600, 7680, 2655, 615));
    QCOMPARE(form->deleteButton->text(), QStringLiteral("Delete Record"));
    QCOMPARE(form->deleteButton->geometry(), twipsRect(10680, 7680, 2655, 615));
    QCOMPARE(form->panel()->fieldBoxes[0]->pos(), twipsPoint(3120, 1680 - 600));
    QCOMPARE(form->panel()->fieldBoxes[10]->pos(), twipsPoint(10200, 4560 - 480));
    verifyExitThenLogin(gui, QStringLiteral("xform4"));

    // The two buttons come first and then the field boxes in index order. Walking one step fewer
    // than there are names visits each stop once, without wrapping round to the first.
    QStringList order{"Command1", "Command4"};
    for (int k = 0; k < FIELDS_PER_RECORD; ++k)
        order.append(QStringLiteral("Text1(%1)").arg(k));
    QCOMPARE(tabWalk(order.size() - 1), order);

    // Exit closes without saving.
    form->panel()->fieldBoxes[0]->setText(QStringLiteral("not saved"));
    // The file's bytes are taken before the exit, so a save made while closing would show up in
    // the comparison that follows.
    const QByteArray before = gui.store.readBytes();
    gui.clickMenu(QStringLiteral("xform4"));
    QVERIFY(!gui.frame().isOpen(ChildKind::Edit));
    QCOMPARE(gui.store.readBytes(), before);
}

// Rows cover the first, middle and last record of three, because the message depends on the
// position. Editing record 1 or 3 gives one text and editing record 2 another, while deleting the
// last record spells the final word with a capital. The spellings are compared exactly, so they
// must stay as they are.
void TestEditDelete::saveOrDelete_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("newName"); // empty: delete
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("after");

    // A renamed record moves to its sorted place: B, C, D with record 1 renamed to E becomes C, D,
    // E.
    QTest::newRow("edit first of three") << QStringList{"B", "C", "D"} << "1"
                                         << "E"
                                         << "The record has been change" << QStringList{"C", "D", "E"};
    QTest::newRow("edit middle") << QStringList{"A", "B", "C"} << "2"
                                 << "Z"
                                 << "Information has been put in the File" << QStringList{"A", "C", "Z"};
    QTest::newRow("edit last, sorts first") << QStringList{"A", "B", "C"} << "3"
                                            << "0"
                                            << "The record has been change" << QStringList{"0", "A", "B"};
    // The fraction is dropped, not rounded: 2.9 acts on B, the second record, and leaves A, C, Y.
    // Rounding would have changed C instead.
    QTest::newRow("edit 2.9 acts on 2") << QStringList{"A", "B", "C"} << "2.9"
                                        << "Y"
                                        << "Information has been put in the File" << QStringList{"A", "C", "Y"};
    QTest::newRow("delete first") << QStringList{"A", "B", "C"} << "1"
                                  << ""
                                  << "The record has been deleted" << QStringList{"B", "C"};
    QTest::newRow("delete middle") << QStringList{"A", "B", "C"} << "2"
                                   << ""
                                   << "The record has been deleted" << QStringList{"A", "C"};
    QTest::newRow("delete last of three") << QStringList{"A", "B", "C"} << "3"
                                          << ""
                                          << "The record has been Deleted" << QStringList{"A", "B"};
}

// Runs one successful save or delete from typed number to closed window, checking the messages,
// file order, shared count, emptied boxes and the window's end.
void TestEditDelete::saveOrDelete() {
    QFETCH(QStringList, names);
    QFETCH(QString, typed);
    QFETCH(QString, newName);
    QFETCH(QString, message);
    QFETCH(QStringList, after);

    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords(records(names));
    EditWindow* form = openEdit(gui, typed);
    QVERIFY(form);
    // Becomes null by itself when the window is destroyed, which a plain pointer could not show.
    QPointer<EditWindow> guard(form);
    // The box pointers are copied while the window is known to exist. They stay usable until
    // settle() destroys the window, so the boxes must be read before that call.
    const std::array<QLineEdit*, FIELDS_PER_RECORD> boxes = form->panel()->fieldBoxes;
    gui.frame().context().selection.recordCount = 99; // the rewriter's count replaces it

    // An empty new name marks a delete row. Other rows replace the text of box 0, the website, by
    // select-all and typing, as a person would.
    if (newName.isEmpty()) {
        QTest::mouseClick(form->deleteButton, Qt::LeftButton);
    } else {
        boxes[0]->selectAll();
        QTest::keyClicks(boxes[0], newName);
        QTest::mouseClick(form->saveButton, Qt::LeftButton);
    }
    // With no answer queued the question counts as accepted, so the outcome message follows it
    // directly.
    QCOMPARE(gui.boxes.shown, (QStringList{ASKED_TO_CONTINUE, message}));
    QCOMPARE(gui.store.websites(), after);
    // The expected count is that of the records before the change, in delete rows too: deleting
    // one of three leaves two names in the file but 3 here.
    QCOMPARE(gui.frame().context().selection.recordCount, double(names.size()));
    for (QLineEdit* box : boxes)
        QCOMPARE(box->text(), QString()); // emptied before the window closes
    // Only now may the window go, since the loop above still read its boxes.
    settle();
    QVERIFY(!gui.frame().isOpen(ChildKind::Edit));
    QVERIFY(guard.isNull());
    // The rewrite must leave no address.txt behind in the data directory.
    QVERIFY(!QFile::exists(gui.dir() + QStringLiteral("/address.txt")));

    if (!newName.isEmpty()) {
        // The other fields are saved as the window showed them.
        Record expected = makeRecord(names.at(int(typed.toDouble()) - 1));
        expected[RecordField::Website] = newName;
        // Record numbers start at 1 while list indexes start at 0, hence the added 1. In the 2.9
        // row the edited B becomes Y at index 2 and is read back as record 3.
        QCOMPARE(gui.frame().context().recordFile.readRecord(after.indexOf(newName) + 1).value(), expected);
    }
}

// Fields far past the toolkit's 32,767-character default come back whole when only another field is edited.
void TestEditDelete::longFieldsSurviveAnEdit() {
    GuiFrame gui;
    gui.closeAllChildren();
    Record stored = makeRecord("Keys");
    // The phrase has 14 characters, so 40000 / 14 + 1 is 2858 copies or 40012 characters, cut to
    // exactly 40000. Rounding up first makes sure there is enough text to cut.
    stored[RecordField::Item1] = QStringLiteral("recovery-code ").repeated(40000 / 14 + 1).left(40000);
    stored[RecordField::Answer3] = QStringLiteral("k").repeated(70000);
    gui.store.writeRecords({makeRecord("Bank"), stored});
    EditWindow* form = openEdit(gui, "2");
    QVERIFY(form);
    // Only the password box is typed into, so the two long fields go back to the file purely from
    // what their boxes held.
    QLineEdit* password = form->panel()->fieldBoxes[static_cast<std::size_t>(RecordField::Password)];
    password->selectAll();
    QTest::keyClicks(password, "new-secret");
    QTest::mouseClick(form->saveButton, Qt::LeftButton);
    QCOMPARE(gui.boxes.shown.last(), QStringLiteral("The record has been change"));

    Record expected = stored;
    expected[RecordField::Password] = QStringLiteral("new-secret");
    // Comparing the whole file catches a shortened field as well as damage to the neighboring
    // record. Bank sorts before Keys, so the order stays the same.
    QCOMPARE(gui.store.readBytes(), storedBytes({makeRecord("Bank"), expected}));
}

// Deleting the last remaining record must leave an existing file of zero bytes, not a missing one,
// and the list must then open on it without complaint.
void TestEditDelete::deletingTheOnlyRecordEmptiesTheList() {
    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords(records({"Only"}));
    EditWindow* form = openEdit(gui, QStringLiteral("1"));
    QVERIFY(form);
    QTest::mouseClick(form->deleteButton, Qt::LeftButton);
    // A sole record is both first and last, and it gets the lower-case wording of the first-record
    // case.
    QCOMPARE(gui.boxes.shown, (QStringList{ASKED_TO_CONTINUE, QStringLiteral("The record has been deleted")}));
    QVERIFY(gui.store.dataFileExists());
    QCOMPARE(gui.store.readBytes(), QByteArray());
    settle();

    // Earlier messages are dropped so the next comparisons see only what reopening the list shows.
    gui.boxes.shown.clear();
    EditListWindow* list = openEditList(gui);
    QVERIFY(list);
    QCOMPARE(gui.boxes.shown, QStringList{});
    QCOMPARE(list->recordList->listText(), QStringLiteral("Rec.No.   Name\r\n\r\n"));
    QCOMPARE(gui.frame().context().selection.recordCount, 0.0);
    // With a count of zero even 1 is past the end, so an empty list refuses it with the usual
    // message.
    enterNumberAndPress(list->numberBox, QStringLiteral("1"), list->continueButton);
    QCOMPARE(gui.boxes.shown, QStringList{QStringLiteral("Check the Record Number")});
}

void TestEditDelete::answeringNoChangesNothing_data() {
    QTest::addColumn<bool>("deleting");
    QTest::newRow("Save Edit") << false;
    QTest::newRow("Delete Record") << true;
}

// Answering No must stop both buttons before anything happens: the file's bytes, the typed text
// and the window all stay.
void TestEditDelete::answeringNoChangesNothing() {
    QFETCH(bool, deleting);
    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords(records({"A", "B", "C"}));
    EditWindow* form = openEdit(gui, QStringLiteral("2"));
    QVERIFY(form);
    const QByteArray before = gui.store.readBytes();
    form->panel()->fieldBoxes[2]->setText(QStringLiteral("changed"));
    // Taken after the change to box 2, so the later comparison proves that the unsaved text
    // survives, not just the stored one.
    const Record shown = form->panel()->record();
    gui.boxes.answers = {false};
    QTest::mouseClick(deleting ? form->deleteButton : form->saveButton, Qt::LeftButton);
    QCOMPARE(gui.boxes.shown, QStringList{ASKED_TO_CONTINUE});
    QCOMPARE(gui.store.readBytes(), before);
    QCOMPARE(form->panel()->record(), shown);
    QCOMPARE(gui.child<EditWindow>(ChildKind::Edit), form);
}

// A second Continue in the edit list, while an edit window is open, brings that window forward with its record
// and changes the number entered; Save still writes over the record the window shows, and no other.
void TestEditDelete::secondContinueKeepsTheShownRecord() {
    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords(records({"A", "B", "C"}));
    EditWindow* form = openEdit(gui, QStringLiteral("1"));
    QVERIFY(form);
    // This unsaved text tells the existing window's boxes apart from a fresh read of record 1,
    // which would bring the old password back.
    form->panel()->fieldBoxes[3]->setText(QStringLiteral("new password"));

    EditListWindow* list = openEditList(gui);
    QVERIFY(list);
    enterNumberAndPress(list->numberBox, QStringLiteral("3"), list->continueButton);
    settle();
    QCOMPARE(gui.boxes.shown, QStringList{});
    QVERIFY(!gui.frame().isOpen(ChildKind::EditList));
    QCOMPARE(gui.child<EditWindow>(ChildKind::Edit), form);
    QCOMPARE(gui.frame().mdiArea()->currentSubWindow(), gui.frame().subWindow(ChildKind::Edit));
    QCOMPARE(form->panel()->fieldBoxes[0]->text(), QStringLiteral("A"));
    QCOMPARE(form->panel()->fieldBoxes[3]->text(), QStringLiteral("new password"));
    // The shared selection now says 3 while the window still shows record 1. A save that took its
    // number from the selection would write A's fields over C.
    QCOMPARE(gui.frame().context().selection.selectedRecord, 3.0);

    QTest::mouseClick(form->saveButton, Qt::LeftButton);
    QCOMPARE(gui.boxes.shown.last(), QStringLiteral("The record has been change"));
    Record a = makeRecord(QStringLiteral("A"));
    a[RecordField::Password] = QStringLiteral("new password");
    // Only A's password differs. B and C must match byte for byte, which shows that the save went
    // to record 1.
    QCOMPARE(gui.store.readBytes(), storedBytes({a, makeRecord(QStringLiteral("B")), makeRecord(QStringLiteral("C"))}));
}

// Both buttons are tried against two outside changes: the record's content differs, or its number
// no longer exists because the file became shorter.
void TestEditDelete::recordChangedBehindTheWindowIsRefused_data() {
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<bool>("shrink"); // the record is gone, not just changed
    QTest::newRow("save, record changed") << false << false;
    QTest::newRow("delete, record changed") << true << false;
    QTest::newRow("save, record removed") << false << true;
    QTest::newRow("delete, record removed") << true << true;
}

// The window opens on record 3, the file is then rewritten behind it, and the save or delete must
// be refused with the file and the typed text both kept.
void TestEditDelete::recordChangedBehindTheWindowIsRefused() {
    QFETCH(bool, deleting);
    QFETCH(bool, shrink);
    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords(records({"A", "B", "C"}));
    EditWindow* form = openEdit(gui, QStringLiteral("3"));
    QVERIFY(form);

    // In the changed case only C's password differs while its name stays, so comparing names alone
    // would miss it. In the shrunken case the file ends after B and record 3 is gone.
    QList<Record> elsewhere = records({"A", "B", "C"});
    if (shrink)
        elsewhere.removeLast();
    else
        elsewhere[2][RecordField::Password] = QStringLiteral("changed elsewhere");
    gui.store.writeRecords(elsewhere);
    // Taken after the outside rewrite, since that newer content is what the refusal must preserve.
    const QByteArray before = gui.store.readBytes();
    form->panel()->fieldBoxes[1]->setText(QStringLiteral("typed"));
    const Record shown = form->panel()->record();

    QTest::mouseClick(deleting ? form->deleteButton : form->saveButton, Qt::LeftButton);
    QCOMPARE(gui.boxes.shown.size(), 2);
    const QString message = gui.boxes.shown.at(1);
    QVERIFY2(message.startsWith(QStringLiteral("This record was changed or removed in the File since this window was "
                                               "opened.")),
             qPrintable(message));
    // The sentence about the file must name the right action, occur once and close the message.
    QCOMPARE(message.count(deleting ? QStringLiteral("Nothing was deleted; the File is as it was.")
                                    : QStringLiteral("Nothing was saved; the File is as it was.")),
             1);
    QVERIFY2(message.endsWith(QStringLiteral("the File is as it was.")), qPrintable(message));
    QCOMPARE(gui.store.readBytes(), before);
    settle();
    QCOMPARE(gui.child<EditWindow>(ChildKind::Edit), form);
    QCOMPARE(form->panel()->record(), shown);
}

// The message must name the box holding text the file cannot store, and both the file and the
// typed text must survive the refusal.
void TestEditDelete::unstorableTextIsRefusedNamingTheBox() {
    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords(records({"A", "B"}));
    EditWindow* form = openEdit(gui, QStringLiteral("1"));
    QVERIFY(form);
    const QByteArray before = gui.store.readBytes();
    // Pasted, as a person would bring in a letter the keyboard events of the test cannot type.
    QLineEdit* answer2 = form->panel()->fieldBoxes[static_cast<int>(RecordField::Answer2)];
    // insert() works at the cursor, so the cursor goes to the end first. The result is the stored
    // "A-f7" followed by a space and the letter, as compared below.
    answer2->setCursorPosition(answer2->text().size());
    answer2->insert(QStringLiteral(" \u03a9"));
    QTest::mouseClick(form->saveButton, Qt::LeftButton);
    QCOMPARE(gui.boxes.shown.size(), 2);
    QVERIFY2(gui.boxes.shown.at(1).contains(QStringLiteral("\"Answer 2\"")), qPrintable(gui.boxes.shown.at(1)));
    QCOMPARE(gui.boxes.shown.at(1).count(QStringLiteral("Nothing was saved; the File is as it was.")), 1);
    QCOMPARE(gui.store.readBytes(), before);
    QCOMPARE(answer2->text(), QStringLiteral("A-f7 \u03a9"));
    QVERIFY(gui.frame().isOpen(ChildKind::Edit));
}

// Pairs kinds of store error with the change that was refused. Enums travel through the table as
// int and are cast back in the test, which spares declaring them to Qt's meta-type system.
void TestEditDelete::refusalSaysWhatFailedThenWhatHappened_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("failed"); // how the message begins
    QTest::addColumn<QString>("nothingDone");

    using Kind = StoreError::Kind;
    const QString readOnly = QStringLiteral("The book is read-only");
    const QString saved = QStringLiteral("Nothing was saved; the File is as it was.");
    const QString deleted = QStringLiteral("Nothing was deleted; the File is as it was.");
    const QString added = QStringLiteral("Nothing was added; the File is as it was.");
    QTest::newRow("read-only, save") << int(Kind::ReadOnly) << int(RefusedChange::Save) << readOnly << saved;
    QTest::newRow("read-only, delete") << int(Kind::ReadOnly) << int(RefusedChange::Delete) << readOnly << deleted;
    QTest::newRow("read-only, add") << int(Kind::ReadOnly) << int(RefusedChange::Add) << readOnly << added;
    QTest::newRow("locked, delete") << int(Kind::Locked) << int(RefusedChange::Delete)
                                    << "The File is in use by another running copy" << deleted;
    QTest::newRow("write failure, add") << int(Kind::IoFailure) << int(RefusedChange::Add)
                                        << "The File \"pbook.dat\" could not be read or written." << added;
    QTest::newRow("field, add") << int(Kind::NotStorable) << int(RefusedChange::Add) << "The store's own words."
                                << added;
    QTest::newRow("field, save") << int(Kind::NotStorable) << int(RefusedChange::Save) << "The store's own words."
                                 << saved;
}

// One paragraph says what failed (a headline, the store's words as its detail), the last one what happened to the
// file; the store's words are never repeated and the file's fate is told once, at the end.
void TestEditDelete::refusalSaysWhatFailedThenWhatHappened() {
    QFETCH(int, kind);
    QFETCH(int, change);
    QFETCH(QString, failed);
    QFETCH(QString, nothingDone);
    const QString storeWords = QStringLiteral("The store's own words.");
    const QString text = refusalText(StoreError{StoreError::Kind(kind), storeWords}, RefusedChange(change));
    QVERIFY2(text.startsWith(failed), qPrintable(text));
    const QStringList paragraphs = text.split(QStringLiteral("\r\n\r\n"));
    // Normally there are three paragraphs: headline, the store's words, the file's fate. In the
    // field rows the store's words are themselves the headline, so only two remain.
    QCOMPARE(paragraphs.size(), failed == storeWords ? 2 : 3);
    QCOMPARE(text.count(storeWords), 1);
    QVERIFY2(paragraphs.last().startsWith(nothingDone), qPrintable(text));
    QCOMPARE(text.count(QStringLiteral("as it was")), 1);
}

// The first row shortens the file after the list has counted it. The other two use numbers far
// beyond any int, which must not be turned into some valid record number on the way.
void TestEditDelete::recordThatCouldNotBeReadIsNeverWritten_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("fileShrinks"); // else the record count is raised to let the number through
    QTest::newRow("record gone since the list") << "2" << true;
    QTest::newRow("number past every record") << "1e300" << false;
    QTest::newRow("infinite number") << "1e999" << false;
}

// The edit window opens on a number that names no record in the file: the file lost records between the list and
// the edit window, or the number lies past every record number. The window says so, and its buttons write
// nothing, even though the boxes were typed into and the file holds records again.
void TestEditDelete::recordThatCouldNotBeReadIsNeverWritten() {
    QFETCH(QString, typed);
    QFETCH(bool, fileShrinks);
    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords(records({"A", "B", "C"}));
    EditListWindow* list = openEditList(gui);
    QVERIFY(list);
    // This must follow the opening of the list, which sets the count itself. In the first row the
    // count is still 3, so 2 is accepted although only A is left. In the others the count is
    // raised to the typed number, so the upper limit does not refuse it.
    if (fileShrinks)
        gui.store.writeRecords(records({"A"}));
    else
        gui.frame().context().selection.recordCount = parseNumber(typed);
    enterNumberAndPress(list->numberBox, typed, list->continueButton);
    settle();
    QCOMPARE(gui.boxes.shown, QStringList{kReadFailure});
    auto* form = gui.child<EditWindow>(ChildKind::Edit);
    QVERIFY(form);
    // The window opens anyway, with empty boxes, and remembers that it holds no record. The
    // buttons depend on that mark later.
    QVERIFY(!form->recordRead());
    QCOMPARE(form->panel()->record(), Record{});

    // Record 2 exists again from here on, so a button that looked only at the number could now
    // find something to overwrite or delete.
    gui.store.writeRecords(records({"A", "B"}));
    const QByteArray before = gui.store.readBytes();
    form->panel()->fieldBoxes[0]->setText(QStringLiteral("typed"));
    // Both buttons are tried on the same window, so the first refusal must leave it open and its
    // typed text in place for the second.
    for (QPushButton* button : {form->saveButton, form->deleteButton}) {
        // The question comes first; No ends it there.
        gui.boxes.shown.clear();
        // One queued answer serves one question. The second click finds none queued and so goes on
        // past the question.
        gui.boxes.answers = {false};
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(gui.boxes.shown, QStringList{ASKED_TO_CONTINUE});

        // Yes: the window says it holds no record, and what happened to the file, once.
        gui.boxes.shown.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(gui.boxes.shown.size(), 2);
        QCOMPARE(gui.boxes.shown.at(0), ASKED_TO_CONTINUE);
        const QString message = gui.boxes.shown.at(1);
        QVERIFY2(message.startsWith(QStringLiteral("This window holds no record")), qPrintable(message));
        const QString nothingDone = button == form->saveButton
                                        ? QStringLiteral("Nothing was saved; the File is as it was.")
                                        : QStringLiteral("Nothing was deleted; the File is as it was.");
        QCOMPARE(message.count(nothingDone), 1);
        QCOMPARE(message.count(QStringLiteral("as it was")), 1);
        QCOMPARE(gui.store.readBytes(), before);
        QCOMPARE(gui.child<EditWindow>(ChildKind::Edit), form);
        QCOMPARE(form->panel()->fieldBoxes[0]->text(), QStringLiteral("typed"));
    }
}

// Both windows that show a record are tested, because they share the box names and the
// read-failure message.
void TestEditDelete::cutShortRecordShowsTheFieldsRead_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("edit window") << int(ChildKind::Edit);
    QTest::newRow("view window") << int(ChildKind::View);
}

// The file was cut short inside the record asked for, after its fourth line: the boxes show the four fields read
// before the end, the others stay empty, and the window says the record could not be read.
void TestEditDelete::cutShortRecordShowsTheFieldsRead() {
    QFETCH(int, kind);
    GuiFrame gui;
    gui.closeAllChildren();
    const QList<Record> three = records({"A", "B", "C"});
    // Two complete records are followed by four lines of the third, written by hand in the stored
    // form: an x, the field's Latin-1 text and a line break.
    QByteArray cut = storedBytes(three.mid(0, 2));
    for (int k = 0; k < 4; ++k)
        cut += "x" + three.at(2)[k].toLatin1() + "\r\n";
    gui.store.writeBytes(cut);
    // The number is set directly and the list is skipped, so the window itself has to meet the
    // incomplete third record.
    gui.frame().context().selection.selectedRecord = 3;

    gui.frame().openChild(ChildKind(kind));
    QWidget* window = gui.frame().child(ChildKind(kind));
    QVERIFY(window);
    QCOMPARE(gui.boxes.shown, QStringList{kReadFailure});
    for (int k = 0; k < FIELDS_PER_RECORD; ++k) {
        // Boxes are looked up by object name because the two window kinds are handled here as
        // plain widgets.
        auto* box = window->findChild<QLineEdit*>(QStringLiteral("Text1(%1)").arg(k));
        QVERIFY(box);
        QCOMPARE(box->text(), k < 4 ? three.at(2)[k] : QString());
    }
    // The cast gives null for the view window, so the check of the read mark applies to the edit
    // window only.
    if (auto* edit = qobject_cast<EditWindow*>(window))
        QVERIFY(!edit->recordRead());
    // Opening a window on a damaged file must not rewrite or repair it.
    QCOMPARE(gui.store.readBytes(), cut);
}

// Supplies main() with an application object for the widgets. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestEditDelete)
#include "tst_edit_delete.moc"
