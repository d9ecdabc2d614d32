#include "gui_frame.h"
#include "gui_modal_driver.h"
#include "gui_windows_helpers.h"
#include "platform/file_chooser.h"
#include "records/add_window.h"
#include "records/record_field_panel.h"
#include "shell/earlier_books_window.h"
#include "shell/export_window.h"
#include "shell/idle_lock.h"
#include "shell/import_mapping_window.h"
#include "shell/import_preview_window.h"
#include "shell/master_password_window.h"
#include "store/book_key.h"
#include "store/book_protection.h"
#include "store/login_export.h"
#include "store/record_file.h"
#include "store/record_rewriter.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

const QString kPassword = QStringLiteral("first master password");

using Step = ModalDriver::Step;

// Makes a step that finds a button by its object name. The lambda keeps the bare pointer, so the
// name must outlive the driver; a string literal does. A failed QVERIFY leaves just the lambda:
// the test is marked as failed, but the window stays open and the code that opened it is still
// waiting.
Step press(const char* button) {
    return [button](QWidget* window) {
        auto* target = window->findChild<QPushButton*>(QString::fromLatin1(button));
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton);
    };
}

// Makes a step that types the password and presses OK. It does not look at the outcome, so it
// serves for a wrong password too; what follows is checked by the next step or by the test.
Step typePassword(const QString& password) {
    return [password](QWidget* window) {
        auto* passwordWindow = as<MasterPasswordWindow>(window);
        QVERIFY(passwordWindow);
        QTest::keyClicks(passwordWindow->currentBox, password);
        QTest::mouseClick(passwordWindow->okButton, Qt::LeftButton);
    };
}

Record login(const QString& website, const QString& user, const QString& password) {
    Record record;
    record[RecordField::Website] = website;
    record[RecordField::UserName] = user;
    record[RecordField::Password] = password;
    return record;
}

QList<Record> recordsOf(const QString& dir, std::shared_ptr<BookKey> key = nullptr) {
    QList<Record> records;
    RecordFile file(dir, std::move(key));
    [&] {
        QVERIFY(file.readRecords(
                        [&](int, const RecordLines& lines) { records.append(recordFromLines(decodedLines(lines))); })
                    .ok());
    }();
    return records;
}

QStringList websitesOf(const QList<Record>& records) {
    QStringList websites;
    for (const Record& record : records)
        websites.append(record[RecordField::Website]);
    return websites;
}

// A plain book kept once as protected under kPassword, in two earlier books (of one and two records) that stay
// protected when the master password is removed; the book itself is plain and holds two records.
void bookWithProtectedEarlierBooks(const QString& dir) {
    // The protection and the record file share this key: setting the password readies it, and the
    // file then writes its records with it. So the password has to be set before the records are
    // added, or the earlier books would be plain.
    auto key = std::make_shared<BookKey>();
    BookProtection protection(dir, key);
    QVERIFY(protection.setMasterPassword(kPassword, TEST_KDF_COST).ok());
    RecordFile file(dir, key);
    QVERIFY(file.addRecord(makeRecord("Alpha")).ok());
    QVERIFY(file.addRecord(makeRecord("Beta")).ok());
    QVERIFY(protection.removeMasterPassword(kPassword).ok());
}

} // namespace

class TestBookWindows : public QObject {
    Q_OBJECT
private slots:
    void bookMenuSitsBetweenPrintAndSecurity();
    void importPreviewThenOkOrCancel_data();
    void importPreviewThenOkOrCancel();
    void importRefusesFilesItCannotRead_data();
    void importRefusesFilesItCannotRead();
    void importPreviewStaysShort();
    void importMapsUnknownColumns();
    void importMappingQuotesShortly();
    void importPreviewOffersTheMapping();
    void importClosesTheRecordWindows_data();
    void importClosesTheRecordWindows();
    void idleLockClosesTheImportPreview();
    void importOffersWindows1252_data();
    void importOffersWindows1252();
    void exportAsksFirstAndWritesPrivately_data();
    void exportAsksFirstAndWritesPrivately();
    void exportToAPeerSaysWhatWentWhere();
    void exportAsksTheMasterPasswordAgain_data();
    void exportAsksTheMasterPasswordAgain();
    void earlierBooksUndoADelete();
    void protectedEarlierBookAsksItsPassword();
    void openingFinishesTheCleaningOfEarlierBooks();
    void damagedBookIsRestored_data();
    void damagedBookIsRestored();
    void commandsAskForTheMasterPasswordWhileLocked_data();
    void commandsAskForTheMasterPasswordWhileLocked();
    void protectedEarlierBooksUnderTheBooksKeyShowAll();
    void emptiedProtectedBookAsksBeforeWritingPlain_data();
    void emptiedProtectedBookAsksBeforeWritingPlain();
};

void TestBookWindows::bookMenuSitsBetweenPrintAndSecurity() {
    GuiFrame gui;
    QCOMPARE(gui.menuTexts(), (QStringList{"Help", "Select", "Add Name", "Edit/Delete Name", "Print", "Book",
                                           "Security", "About", "Exit"}));
    QStringList names, texts;
    for (QAction* action : gui.frame().bookMenu()->actions()) {
        names.append(action->objectName());
        texts.append(action->text());
    }
    QCOMPARE(names, (QStringList{"ximport", "xexport", "xmerge", "xearlier", "xcheck"}));
    QCOMPARE(texts, (QStringList{"Import...", "Export...", "Merge Copies...", "Earlier Books...", "Check Book..."}));
    // A window with a menu of its own hides the Book menu with the frame's commands.
    gui.clickMenu("xadd");
    QVERIFY(!gui.menuNames().contains("xbook"));
}

void TestBookWindows::importPreviewThenOkOrCancel_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK files the rows") << true;
    QTest::newRow("Cancel writes nothing") << false;
}

void TestBookWindows::importPreviewThenOkOrCancel() {
    QFETCH(bool, ok);
    GuiFrame gui;
    ScriptedFileChooser& files = gui.files;
    RecordFile book(gui.dir(), nullptr);
    QVERIFY(book.addRecord(login("Kept", "kim", "pw3")).ok());
    const QByteArray before = gui.store.readBytes();
    const QString csv = gui.dir() + "/export.csv";
    writeFile(csv, "name,url,username,password,note\r\n"
                   "Alpha,https://alpha.example/,ann,pw1,\"first line\nsecond, with \"\"quote\"\"\"\r\n" // lines 2-3
                   "Beta,https://beta.example/,bob,pw2,,x\r\n"                                           // 4
                   "Kept,https://kept.example/,kim,pw3,\r\n"                                             // 5
                   "Greek,https://greek.example/,\xce\xb3\xce\xb9\xcf\x8e\xcf\x81\xce\xb3\xce\xbf\xcf\x82,pw4,\r\n"
                   "\r\n"                                        // 7
                   "Gamma,https://gamma.example/,gus,pw5,\r\n"); // 8
    files.answers = {csv};

    ModalDriver driver({[&](QWidget* window) {
        auto* preview = as<ImportPreviewWindow>(window);
        QVERIFY(preview);
        QVERIFY2(preview->summaryLabel->text().contains("holds 6 rows. 2 rows will be added to the book; 4 rows will "
                                                        "not."),
                 qPrintable(preview->summaryLabel->text()));
        QVERIFY(preview->summaryLabel->text().contains(csv));
        QStringList skipped;
        for (int i = 0; i < preview->skippedList->count(); ++i)
            skipped.append(preview->skippedList->item(i)->text().section(QRegularExpression("[ :]"), 0, 1));
        QCOMPARE(skipped, (QStringList{"Line 4", "Line 5", "Line 6", "Line 7"}));
        // A row not added names its website where it has one.
        QCOMPARE(preview->skippedList->item(1)->text(), "Line 5 (Kept): already in the book as record 1 (Kept).");
        QVERIFY2(preview->summaryLabel->text().contains("(Chrome, Edge or Opera export)"),
                 qPrintable(preview->summaryLabel->text()));
        const QString notes = preview->notesLabel->text();
        QVERIFY2(notes.contains("each line break inside a field becomes \" | \": in 1 row."), qPrintable(notes));
        QVERIFY(notes.contains("Protecting it first with a master password"));
        checkKeyboardAndNames(preview,
                              {preview->skippedList, preview->mapButton, preview->okButton, preview->cancelButton});
        QTest::mouseClick(ok ? preview->okButton : preview->cancelButton, Qt::LeftButton);
    }});
    gui.frame().bookMenu()->findChild<QAction*>("ximport")->trigger();
    QVERIFY(driver.done());
    QCOMPARE(files.asked, QStringList{"open Import"});
    // An export may be named anything: the chooser opens on all files.
    QVERIFY2(files.filters.value(0).startsWith("All files (*);;"), qPrintable(files.filters.value(0)));
    if (!ok) {
        QCOMPARE(gui.store.readBytes(), before);
        QVERIFY(gui.boxes.shown.isEmpty());
        QVERIFY(!QDir(gui.dir() + "/backups").exists());
        return;
    }
    QCOMPARE(gui.boxes.shown, QStringList{"2 records were added to the book."});
    const QList<Record> records = recordsOf(gui.dir());
    QCOMPARE(websitesOf(records), (QStringList{"Alpha", "Gamma", "Kept"}));
    QCOMPARE(records[0][RecordField::Item1], QString("first line | second, with \"quote\""));
    QCOMPARE(records[0][RecordField::WebLocation], QString("https://alpha.example/"));
    // One change: one earlier book, the book as it was.
    QCOMPARE(QDir(gui.dir() + "/backups").entryList({"*.dat"}, QDir::Files).size(), 1);
}

// An import renumbers the book: a record window open behind the welcome window would then show or save by numbers
// that name other records. It closes first; one holding typed text only after the user agrees.
void TestBookWindows::importClosesTheRecordWindows_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<bool>("agree");
    // Nothing is typed in this row, so no question comes up and the last column has no effect.
    QTest::newRow("select window") << "xselect" << false << false;
    QTest::newRow("add window with typed text, Yes") << "xadd" << true << true;
    QTest::newRow("add window with typed text, No") << "xadd" << true << false;
}

void TestBookWindows::importClosesTheRecordWindows() {
    QFETCH(QString, command);
    QFETCH(bool, typed);
    QFETCH(bool, agree);
    GuiFrame gui;
    ScriptedFileChooser& files = gui.files;
    const QString csv = gui.dir() + "/export.csv";
    writeFile(csv, "name,url,username,password\r\nAlpha,https://alpha.example/,ann,pw1\r\n");
    files.answers = {csv};
    const QByteArray before = gui.store.readBytes();
    gui.clickMenu(command);
    const ChildKind kind = command == "xadd" ? ChildKind::Add : ChildKind::Select;
    QVERIFY(gui.frame().isOpen(kind));
    if (typed)
        QTest::keyClicks(gui.child<AddWindow>(ChildKind::Add)->panel()->fieldBoxes[0], "typed");
    gui.boxes.answers = {agree};
    ModalDriver driver({[&](QWidget* window) {
        auto* preview = as<ImportPreviewWindow>(window);
        QVERIFY(preview);
        QTest::mouseClick(preview->okButton, Qt::LeftButton);
    }});
    gui.frame().bookMenu()->findChild<QAction*>("ximport")->trigger();
    QVERIFY(driver.done());
    const bool filed = !typed || agree;
    QCOMPARE(gui.frame().isOpen(kind), !filed);
    if (filed)
        QCOMPARE(recordsOf(gui.dir()).size(), 1);
    else
        QCOMPARE(gui.store.readBytes(), before);
    if (typed) {
        // One box asks, and its buttons say what they do.
        QCOMPARE(gui.boxes.shown.first(), QString("The record windows close first. One of them holds changes that "
                                                  "were not filed, and they are lost."));
        QCOMPARE(gui.boxes.askedButtons, (QList<QStringList>{{"Close Them", "Cancel"}}));
        QCOMPARE(gui.boxes.shown.size(), agree ? 2 : 1); // then "1 record(s) added to the book."
    } else {
        QVERIFY(gui.boxes.askedButtons.isEmpty());
    }
}

void TestBookWindows::importRefusesFilesItCannotRead_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("size"); // a sparse file of this size in place of the bytes, when not 0
    QTest::addColumn<QString>("said");
    QTest::newRow("unbalanced quote") << QByteArray("name,url,username,password\r\nA,\"open,u,p\r\n") << qint64(0)
                                      << "Line 2: a field opened by a double quote";
    QTest::newRow("binary") << QByteArray("name,url,username,password\r\nA,\x01\x02,u,p\r\n") << qint64(0)
                            << "Line 2 holds the byte 0x01";
    QTest::newRow("larger than 64 MiB") << QByteArray() << (qint64(64) << 20) + 1 << "64 MiB";
    QTest::newRow("empty file") << QByteArray() << qint64(0) << "Line 1: the file is empty";
}

void TestBookWindows::importRefusesFilesItCannotRead() {
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, size);
    QFETCH(QString, said);
    GuiFrame gui;
    ScriptedFileChooser& files = gui.files;
    const QString csv = gui.dir() + "/export.csv";
    writeFile(csv, bytes);
    if (size) {
        QFile file(csv);
        QVERIFY(file.resize(size));
    }
    files.answers = {csv};
    ModalDriver driver({});
    gui.frame().bookMenu()->findChild<QAction*>("ximport")->trigger();
    QVERIFY(driver.titles.isEmpty()); // no preview
    QCOMPARE(gui.boxes.shown.size(), 1);
    QVERIFY2(gui.boxes.shown[0].startsWith("Nothing was imported. ") && gui.boxes.shown[0].contains(said),
             qPrintable(gui.boxes.shown[0].left(1000)));
    // What the file holds is quoted shortly, however long it is (the path is the user's own and shown whole).
    QVERIFY2(gui.boxes.shown[0].size() < 2000 + csv.size(), qPrintable(QString::number(gui.boxes.shown[0].size())));
    QVERIFY(!gui.store.dataFileExists());
}

// However much the file holds, the preview shows a short text: a row's long website is quoted shortly, and what
// applies to many rows is said once, with a count.
void TestBookWindows::importPreviewStaysShort() {
    GuiFrame gui;
    ScriptedFileChooser& files = gui.files;
    QByteArray csv = "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,login_password,"
                     "login_totp\r\n"
                     ",,login," +
                     QByteArray(1 << 20, 't') + ",,,0,,u,p,\r\n,,login," + QByteArray(1 << 20, 't') +
                     ",,,0,,u,p,\r\n"; // lines 2 and 3, the same login
    for (int i = 0; i < 60; ++i)       // lines 4, 6, ... 122
        csv += QStringLiteral(",,login,Site%1,\"one\ntwo\",,0,https://s%1.example/,u,p,\r\n").arg(i).toUtf8();
    const QString path = gui.dir() + "/export.csv";
    writeFile(path, csv);
    files.answers = {path};
    QStringList skipped;
    QString notes;
    ModalDriver driver({[&](QWidget* window) {
        auto* preview = as<ImportPreviewWindow>(window);
        QVERIFY(preview);
        for (int i = 0; i < preview->skippedList->count(); ++i)
            skipped.append(preview->skippedList->item(i)->text());
        notes = preview->notesLabel->text();
        QTest::mouseClick(preview->cancelButton, Qt::LeftButton);
    }});
    gui.frame().bookMenu()->findChild<QAction*>("ximport")->trigger();
    QVERIFY(driver.done());
    QCOMPARE(skipped.size(), 1);
    QVERIFY2(skipped[0].startsWith("Line 3 (ttt") && skipped[0].endsWith("…): the same login as line 2.") &&
                 skipped[0].size() < 300,
             qPrintable(skipped[0].left(400)));
    QVERIFY2(notes.contains("becomes \" | \": in 60 rows.") && !notes.contains("122") && notes.size() < 1000,
             qPrintable(notes));
}

// A header of no known layout: the person says what each column is, sees the first rows as they would be filed, and
// can go on only once a column is the website, web location or user name.
void TestBookWindows::importMapsUnknownColumns() {
    GuiFrame gui;
    const QString csv = gui.dir() + "/other.csv";
    writeFile(csv, "when,Site Name,Login,Secret,Memo\r\n2024,Shop,carol,pw,\"a\nb\"\r\n2023,Mail,bob,pw2,\r\n");
    gui.files.answers = {csv};
    ModalDriver driver(
        {[&](QWidget* window) {
             auto* mapping = as<ImportMappingWindow>(window);
             QVERIFY(mapping);
             QCOMPARE(mapping->choiceBoxes.size(), 5);
             // Each box is named by its column's header and tells the first values; its label is
             // its buddy.
             QAccessibleInterface* face = QAccessible::queryAccessibleInterface(mapping->choiceBoxes[0]);
             // On this platform a combo box's name is its choice, and a screen reader takes the column's
             // header from the label the box is labelled by.
             QCOMPARE(face->text(QAccessible::Name), QString("Nothing"));
             // The reader takes the choice from the description: this toolkit's box offers it none.
             QCOMPARE(face->text(QAccessible::Description), QString("Nothing. First values: 2024, 2023"));
             bool labelled = false;
             for (const auto& [other, relation] : face->relations(QAccessible::Label))
                 labelled = labelled || (other->object() == mapping->columnLabels[0] &&
                                         other->text(QAccessible::Name) == "Column \"when\":");
             QVERIFY(labelled);
             for (int c = 0; c < 5; ++c)
                 QCOMPARE(mapping->columnLabels[c]->buddy(), mapping->choiceBoxes[c]);
             // Guessed from the headers.
             QCOMPARE(mapping->choiceBoxes[1]->currentText(), QString("Website"));
             QCOMPARE(mapping->choiceBoxes[2]->currentText(), QString("User Name"));
             QCOMPARE(mapping->choiceBoxes[3]->currentText(), QString("Nothing"));
             QCOMPARE(mapping->choiceBoxes[4]->currentText(), QString("Notes"));
             QVERIFY(mapping->okButton->isEnabled());
             QVERIFY(mapping->whyLabel->isHidden());
             // Nothing that names a login: OK waits, and the note says why.
             mapping->choiceBoxes[1]->setCurrentIndex(0);
             mapping->choiceBoxes[2]->setCurrentIndex(0);
             QVERIFY(!mapping->okButton->isEnabled());
             QVERIFY(!mapping->whyLabel->isHidden());
             QVERIFY(mapping->whyLabel->text().contains("no column is the Website"));
             // By keyboard: the choice follows the arrow keys, the rows follow the choice.
             mapping->choiceBoxes[1]->setFocus();
             QTest::keyClick(mapping->choiceBoxes[1], Qt::Key_Down);
             QCOMPARE(mapping->choiceBoxes[1]->currentText(), QString("Website"));
             QCOMPARE(mapping->choiceBoxes[1]->accessibleDescription(), QString("Website. First values: Shop, Mail"));
             QVERIFY(mapping->okButton->isEnabled());
             mapping->choiceBoxes[2]->setCurrentIndex(1 + int(RecordField::UserName));
             mapping->choiceBoxes[3]->setCurrentIndex(1 + int(RecordField::Password));
             QCOMPARE(mapping->rowsTable->rowCount(), 2);
             QCOMPARE(mapping->rowsTable->item(0, int(RecordField::Password))->text(), QString("pw"));
             QCOMPARE(mapping->rowsTable->item(0, int(RecordField::Item1))->text(), QString("a | b"));
             QList<QWidget*> controls;
             for (QComboBox* box : mapping->choiceBoxes)
                 controls.append(box);
             controls.append({mapping->rowsTable, mapping->okButton, mapping->cancelButton});
             checkKeyboardAndNames(mapping, controls);
             QTest::mouseClick(mapping->okButton, Qt::LeftButton);
         },
         [&](QWidget* window) {
             auto* preview = as<ImportPreviewWindow>(window);
             QVERIFY(preview);
             QVERIFY2(preview->summaryLabel->text().contains("columns chosen by hand"),
                      qPrintable(preview->summaryLabel->text()));
             QTest::mouseClick(preview->okButton, Qt::LeftButton);
         }});
    gui.frame().bookMenu()->findChild<QAction*>("ximport")->trigger();
    QVERIFY(driver.done());
    QCOMPARE(gui.boxes.shown, QStringList{"2 records were added to the book."});
    const QList<Record> records = recordsOf(gui.dir());
    QCOMPARE(websitesOf(records), (QStringList{"Mail", "Shop"}));
    QCOMPARE(records[1][RecordField::Password], QString("pw"));
    QCOMPARE(records[1][RecordField::Item1], QString("a | b"));
}

// A file of a known layout can be mapped by hand too: the preview's "Choose Columns..." leads to the mapping, and
// back to the preview of the file so mapped.
void TestBookWindows::importPreviewOffersTheMapping() {
    GuiFrame gui;
    const QString csv = gui.dir() + "/known.csv";
    writeFile(csv, "name,url,username,password\r\nShop,https://shop.example.com,carol,pw\r\n");
    gui.files.answers = {csv};
    QString summary;
    ModalDriver driver({[&](QWidget* window) {
                            auto* preview = as<ImportPreviewWindow>(window);
                            QVERIFY(preview);
                            QTest::mouseClick(preview->mapButton, Qt::LeftButton);
                        },
                        [&](QWidget* window) {
                            auto* mapping = as<ImportMappingWindow>(window);
                            QVERIFY(mapping);
                            // The user name column taken as the website instead.
                            mapping->choiceBoxes[0]->setCurrentIndex(0);
                            mapping->choiceBoxes[2]->setCurrentIndex(1 + int(RecordField::Website));
                            QTest::mouseClick(mapping->okButton, Qt::LeftButton);
                        },
                        [&](QWidget* window) {
                            auto* preview = as<ImportPreviewWindow>(window);
                            QVERIFY(preview);
                            summary = preview->summaryLabel->text();
                            QTest::mouseClick(preview->okButton, Qt::LeftButton);
                        }});
    gui.frame().bookMenu()->findChild<QAction*>("ximport")->trigger();
    QVERIFY(driver.done());
    QVERIFY2(summary.contains("columns chosen by hand"), qPrintable(summary));
    QCOMPARE(websitesOf(recordsOf(gui.dir())), QStringList{"carol"});
}

// A header of many megabytes is quoted shortly in the mapping window, and Cancel there writes nothing.
void TestBookWindows::importMappingQuotesShortly() {
    GuiFrame gui;
    const QString csv = gui.dir() + "/long.csv";
    writeFile(csv, QByteArray(8 << 20, 'h') + "\r\n1\r\n");
    gui.files.answers = {csv};
    ModalDriver driver({[&](QWidget* window) {
        auto* mapping = as<ImportMappingWindow>(window);
        QVERIFY(mapping);
        QCOMPARE(mapping->columnLabels.size(), 1);
        QVERIFY2(mapping->columnLabels[0]->text().size() <= 200 + 12,
                 qPrintable(QString::number(mapping->columnLabels[0]->text().size())));
        QTest::mouseClick(mapping->cancelButton, Qt::LeftButton);
    }});
    gui.frame().bookMenu()->findChild<QAction*>("ximport")->trigger();
    QVERIFY(driver.done());
    QVERIFY(gui.boxes.shown.isEmpty());
    QVERIFY(!gui.store.dataFileExists());
}

// The preview lists logins: when the idle limit passes while it is open it closes as Cancel, nothing is filed, and
// the book locks.
void TestBookWindows::idleLockClosesTheImportPreview() {
    auto driver = std::make_unique<ModalDriver>(QList<ModalDriver::Step>{typePassword(kPassword)});
    GuiFrame gui(nullptr, nullptr, [](GuiFrame& g) {
        auto key = std::make_shared<BookKey>();
        QVERIFY(BookProtection(g.dir(), key).setMasterPassword(kPassword, TEST_KDF_COST).ok());
        QVERIFY(RecordFile(g.dir(), key).addRecord(login("Kept", "kim", "pw3")).ok());
    });
    QTRY_VERIFY(driver->done());
    driver.reset(); // the preview is expected by a driver of its own
    ScriptedFileChooser& files = gui.files;
    gui.frame().idleLock().setLimit(std::chrono::milliseconds(100));
    const QByteArray before = gui.store.readBytes();
    const QString csv = gui.dir() + "/export.csv";
    writeFile(csv, "name,url,username,password\r\nAlpha,https://alpha.example/,ann,pw1\r\n");
    files.answers = {csv};

    bool closedByItself = false;
    ModalDriver previewDriver({[&](QWidget* window) {
        QVERIFY(as<ImportPreviewWindow>(window));
        QDeadlineTimer deadline(3000);
        while (window->isVisible() && !deadline.hasExpired())
            QTest::qWait(10);
        closedByItself = !window->isVisible();
        if (!closedByItself)
            QTest::mouseClick(window->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    }});
    gui.frame().bookMenu()->findChild<QAction*>("ximport")->trigger();
    QVERIFY(previewDriver.done());
    QVERIFY(closedByItself);
    QCOMPARE(gui.store.readBytes(), before);
    QVERIFY(gui.boxes.shown.isEmpty());
    QTRY_VERIFY(!gui.frame().protection().isUnlocked());
    QCOMPARE(gui.frame().bookStateLabel()->text(), QString("Protected, locked"));
}

void TestBookWindows::importOffersWindows1252_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("read as Windows-1252") << true;
    QTest::newRow("left") << false;
}

void TestBookWindows::importOffersWindows1252() {
    QFETCH(bool, yes);
    GuiFrame gui;
    ScriptedFileChooser& files = gui.files;
    const QString csv = gui.dir() + "/export.csv";
    writeFile(csv, "name,url,username,password\r\nCaf\xe9,https://cafe.example/,u,p\r\n");
    files.answers = {csv};
    gui.boxes.answers = {yes};
    ModalDriver driver({press("okButton")});
    gui.frame().bookMenu()->findChild<QAction*>("ximport")->trigger();
    // One box tells what was found and asks, and its buttons say what they do.
    QCOMPARE(gui.boxes.shown.size(), yes ? 2 : 1);
    QVERIFY2(gui.boxes.shown[0].startsWith("Line 2 is not valid UTF-8 (byte 0xe9)") &&
                 gui.boxes.shown[0].endsWith("\n\nIt can be read as Windows-1252 instead, the character set of "
                                             "Western European Windows programs; the preview then shows what was "
                                             "read."),
             qPrintable(gui.boxes.shown[0]));
    QCOMPARE(gui.boxes.askedButtons, (QList<QStringList>{{"Read as Windows-1252", "Cancel"}}));
    QCOMPARE(driver.done(), yes); // the preview comes only when the other reading was chosen
    if (yes)
        QCOMPARE(websitesOf(recordsOf(gui.dir())), QStringList{QString::fromUtf8("Caf\xc3\xa9")});
    else
        QVERIFY(!gui.store.dataFileExists());
}

void TestBookWindows::exportAsksFirstAndWritesPrivately_data() {
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("safe");      // "Safe for spreadsheets" ticked
    QTest::addColumn<QString>("target"); // beside the book
    QTest::newRow("written") << true << false << "logins.csv";
    QTest::newRow("written safe for spreadsheets") << true << true << "logins.csv";
    QTest::newRow("Cancel") << false << false << "logins.csv";
    QTest::newRow("folder missing") << true << false << "missing/logins.csv";
}

void TestBookWindows::exportAsksFirstAndWritesPrivately() {
    QFETCH(bool, ok);
    QFETCH(bool, safe);
    QFETCH(QString, target);
    GuiFrame gui;
    ScriptedFileChooser& files = gui.files;
    RecordFile book(gui.dir(), nullptr);
    QVERIFY(book.addRecords({makeRecord("=Beta"), makeRecord("Alpha, \"the first\"")}).ok());
    const QString path = gui.dir() + '/' + target;
    files.answers = {path};
    ModalDriver driver({[&](QWidget* window) {
        auto* exportWindow = as<ExportWindow>(window);
        QVERIFY(exportWindow);
        QVERIFY(exportWindow->warningLabel->text().startsWith(
            "The export file holds every password of the book in the clear"));
        QCOMPARE(exportWindow->layoutBox->count(), 3);
        QCOMPARE(exportWindow->layoutBox->currentText(), exportLayoutName(ExportLayout::Own));
        QCOMPARE(exportWindow->layoutLabel->buddy(), exportWindow->layoutBox);
        QCOMPARE(exportWindow->spreadsheetBox->text().remove('&'), QString("Safe for spreadsheets"));
        QVERIFY(!exportWindow->spreadsheetBox->isChecked()); // off by default
        QVERIFY(exportWindow->spreadsheetNote->text().contains("will not import back exactly"));
        checkKeyboardAndNames(exportWindow, {exportWindow->layoutBox, exportWindow->spreadsheetBox,
                                             exportWindow->okButton, exportWindow->cancelButton});
        if (safe) {
            exportWindow->spreadsheetBox->setFocus();
            QTest::keyClick(exportWindow->spreadsheetBox, Qt::Key_Space);
            QVERIFY(exportWindow->spreadsheetBox->isChecked());
        }
        QTest::mouseClick(ok ? exportWindow->okButton : exportWindow->cancelButton, Qt::LeftButton);
    }});
    gui.frame().bookMenu()->findChild<QAction*>("xexport")->trigger();
    QVERIFY(driver.done());
    QCOMPARE(driver.titles, QStringList{"Export"}); // a plain book: no master password asked
    if (!ok) {
        QVERIFY(files.asked.isEmpty()); // asked before a file is chosen
        QVERIFY(gui.boxes.shown.isEmpty());
        QVERIFY(!QFile::exists(path));
        return;
    }
    QCOMPARE(files.asked, QStringList{"save Export"});
    QCOMPARE(files.suggested, QStringList{"logins.csv"});
    QCOMPARE(gui.boxes.shown.size(), 1);
    if (target.startsWith("missing/")) {
        QVERIFY2(gui.boxes.shown[0].startsWith("Nothing was exported. "), qPrintable(gui.boxes.shown[0]));
        QVERIFY(!QFile::exists(path));
        return;
    }
    QCOMPARE(gui.boxes.shown[0], QString("2 records were written to \"%1\".").arg(path));
    QCOMPARE(fileMode(path), 0600);
    ExportOptions options;
    options.safeForSpreadsheets = safe;
    QCOMPARE(readFile(path), exportCsv(recordsOf(gui.dir()), options));
    QCOMPARE(readFile(path).contains("\r\n'=Beta,"), safe);
}

// A peer's layout has no column for some fields: the closing message says where they went.
void TestBookWindows::exportToAPeerSaysWhatWentWhere() {
    GuiFrame gui;
    RecordFile book(gui.dir(), nullptr);
    QVERIFY(book.addRecord(makeRecord("Alpha")).ok());
    const QString path = gui.dir() + "/peer.csv";
    gui.files.answers = {path};
    ModalDriver driver({[&](QWidget* window) {
        auto* exportWindow = as<ExportWindow>(window);
        QVERIFY(exportWindow);
        exportWindow->layoutBox->setCurrentIndex(exportLayouts().indexOf(ExportLayout::KeePassXC));
        // A screen reader hears the choice from the description.
        QCOMPARE(exportWindow->layoutBox->accessibleDescription(), exportLayoutName(ExportLayout::KeePassXC));
        QTest::mouseClick(exportWindow->okButton, Qt::LeftButton);
    }});
    gui.frame().bookMenu()->findChild<QAction*>("xexport")->trigger();
    QVERIFY(driver.done());
    QCOMPARE(gui.boxes.shown, QStringList{QString("1 record was written to \"%1\". ").arg(path) +
                                          exportLayoutNote(ExportLayout::KeePassXC)});
    QVERIFY(exportLayoutNote(ExportLayout::KeePassXC).contains("went into the notes, one labelled line each"));
    ExportOptions options;
    options.layout = ExportLayout::KeePassXC;
    QCOMPARE(readFile(path), exportCsv(recordsOf(gui.dir()), options));
    QVERIFY(readFile(path).contains("Answer 1: Alpha-f5"));
}

// Taking every password out of a protected book needs its master password, also while the book is unlocked; the
// key held stays as it is whatever is typed.
void TestBookWindows::exportAsksTheMasterPasswordAgain_data() {
    QTest::addColumn<bool>("wrongFirst");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("right") << false << false;
    QTest::newRow("wrong, then right") << true << false;
    QTest::newRow("wrong, then Cancel") << true << true;
}

void TestBookWindows::exportAsksTheMasterPasswordAgain() {
    QFETCH(bool, wrongFirst);
    QFETCH(bool, cancel);
    QList<Step> steps{typePassword(kPassword), press("okButton")}; // the unlock as the frame opens; the export window
    if (wrongFirst)
        steps.append(typePassword("not the password"));
    steps.append(cancel ? press("cancelButton") : typePassword(kPassword));
    ModalDriver driver(steps);
    GuiFrame gui(nullptr, nullptr, [](GuiFrame& g) {
        auto key = std::make_shared<BookKey>();
        QVERIFY(BookProtection(g.dir(), key).setMasterPassword(kPassword, TEST_KDF_COST).ok());
        QVERIFY(RecordFile(g.dir(), key).addRecord(makeRecord("Alpha")).ok());
    });
    ScriptedFileChooser& files = gui.files;
    QTRY_COMPARE(driver.titles.size(), 1);
    QVERIFY(gui.frame().protection().isUnlocked());
    const QString path = gui.dir() + "/logins.csv";
    files.answers = {path};
    gui.frame().bookMenu()->findChild<QAction*>("xexport")->trigger();
    QVERIFY(driver.done());
    QCOMPARE(driver.titles.mid(1, 2), (QStringList{"Export", "Unlock"}));
    QVERIFY(gui.frame().protection().isUnlocked());
    QStringList said;
    if (wrongFirst)
        said.append("The master password is wrong.");
    if (cancel) {
        QCOMPARE(gui.boxes.shown, said);
        QVERIFY(files.asked.isEmpty());
        QVERIFY(!QFile::exists(path));
        return;
    }
    said.append(QString("1 record was written to \"%1\".").arg(path));
    QCOMPARE(gui.boxes.shown, said);
    QCOMPARE(files.asked, QStringList{"save Export"});
    QVERIFY(readFile(path).contains("\r\nAlpha,Alpha-url,Alpha-user,Alpha-pw,"));
}

void TestBookWindows::earlierBooksUndoADelete() {
    GuiFrame gui;
    RecordFile book(gui.dir(), nullptr);
    QVERIFY(book.addRecord(makeRecord("Alpha")).ok());
    QVERIFY(book.addRecord(makeRecord("Beta")).ok());
    const QByteArray withBoth = gui.store.readBytes();
    RecordRewriter rewriter(gui.dir(), nullptr);
    QVERIFY(rewriter.removeRecord(1, makeRecord("Alpha")).ok());
    QCOMPARE(gui.store.websites(), QStringList{"Beta"});

    ModalDriver driver({[&](QWidget* window) {
        auto* earlier = as<EarlierBooksWindow>(window);
        QVERIFY(earlier);
        // The newest first: before the delete (two records), before the second add (one); each with the change
        // after it, in a column of its own a screen reader reads with the row.
        QCOMPARE(earlier->bookList->topLevelItemCount(), 2);
        QCOMPARE(earlier->bookList->topLevelItem(0)->text(1), QString("2"));
        QCOMPARE(earlier->bookList->topLevelItem(1)->text(1), QString("1"));
        QCOMPARE(earlier->bookList->headerItem()->text(2), QString("Change after it"));
        QCOMPARE(earlier->bookList->topLevelItem(0)->text(2), QString("Delete Record"));
        QCOMPARE(earlier->bookList->topLevelItem(1)->text(2), QString("Add Name"));
        QStringList spoken;
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(earlier->bookList);
        for (int i = 0; i < list->childCount(); ++i)
            spoken.append(list->child(i)->text(QAccessible::Name));
        QVERIFY2(spoken.contains("Delete Record") && spoken.contains("Add Name"), qPrintable(spoken.join('|')));
        QCOMPARE(earlier->currentRow(), 0);
        checkKeyboardAndNames(earlier, {earlier->bookList, earlier->restoreButton, earlier->closeButton});
        earlier->bookList->setFocus();
        QTest::keyClick(earlier->bookList, Qt::Key_Return); // Enter on the row restores it
        QVERIFY(earlier->isVisible());
        // The book before the restore is an earlier book now: the restore can be undone too.
        QCOMPARE(earlier->bookList->topLevelItemCount(), 3);
        QCOMPARE(earlier->bookList->topLevelItem(0)->text(1), QString("1"));
        QTest::mouseClick(earlier->closeButton, Qt::LeftButton);
    }});
    gui.frame().bookMenu()->findChild<QAction*>("xearlier")->trigger();
    QVERIFY(driver.done());
    QCOMPARE(gui.boxes.shown.size(), 3);
    QVERIFY2(gui.boxes.shown[0].contains("with 2 records. The book as it is now is kept among the earlier books "
                                         "first, so that this can be undone too."),
             qPrintable(gui.boxes.shown[0]));
    QCOMPARE(gui.boxes.shown[1], ASKED_TO_CONTINUE);
    QCOMPARE(gui.boxes.shown[2], QString("The earlier book was restored."));
    QCOMPARE(gui.store.readBytes(), withBoth);
}

void TestBookWindows::protectedEarlierBookAsksItsPassword() {
    GuiFrame gui(nullptr, nullptr, [](GuiFrame& g) { bookWithProtectedEarlierBooks(g.dir()); });
    QVERIFY(!gui.frame().protection().isUnlocked());
    QString chosenPath;
    ModalDriver driver({
        [&](QWidget* window) {
            auto* earlier = as<EarlierBooksWindow>(window);
            QVERIFY(earlier);
            // Before the removal (two records), before the second add (one), before the first (none).
            QCOMPARE(earlier->bookList->topLevelItemCount(), 3);
            for (int i = 0; i < 3; ++i)
                QCOMPARE(earlier->bookList->topLevelItem(i)->text(1), QString("unknown (protected)"));
            chosenPath = earlier->rows().at(0).path;
            QTest::mouseClick(earlier->restoreButton, Qt::LeftButton); // asks the password, then restores
            // The book is protected now: the plain book it was is not kept. The key the restore unlocked opens the
            // others, so their counts show.
            QCOMPARE(earlier->bookList->topLevelItemCount(), 3);
            for (int i = 0; i < 3; ++i)
                QCOMPARE(earlier->bookList->topLevelItem(i)->text(1), QString::number(2 - i));
            QTest::mouseClick(earlier->closeButton, Qt::LeftButton);
        },
        [&](QWidget* window) {
            auto* passwordWindow = as<MasterPasswordWindow>(window);
            QVERIFY(passwordWindow);
            QVERIFY(passwordWindow->introLabel->text().contains(chosenPath));
            typePassword("not the password")(window);
        },
        typePassword(kPassword),
    });
    gui.frame().bookMenu()->findChild<QAction*>("xearlier")->trigger();
    QVERIFY(driver.done());
    QCOMPARE(driver.titles, (QStringList{"Earlier Books", "Unlock", "Unlock"}));
    QCOMPARE(gui.boxes.shown.size(), 4);
    QCOMPARE(gui.boxes.shown[0], QString("The master password is wrong."));
    QVERIFY2(gui.boxes.shown[1].contains("with 2 records.") &&
                 gui.boxes.shown[1].contains("the book becomes protected with the master password that earlier "
                                             "book was saved with."),
             qPrintable(gui.boxes.shown[1]));
    QVERIFY2(gui.boxes.shown[1].contains("the book as it is now and its plain earlier books are removed, so this "
                                         "cannot be undone.") &&
                 !gui.boxes.shown[1].contains("can be undone too"),
             qPrintable(gui.boxes.shown[1]));
    QCOMPARE(gui.boxes.shown[3], QString("The earlier book was restored."));
    // The book is the protected one again, and the frame holds its key.
    QCOMPARE(BookProtection(gui.dir(), nullptr).kind().value(), BookKind::Protected);
    QVERIFY(gui.frame().protection().isUnlocked());
    auto key = std::make_shared<BookKey>();
    QVERIFY(BookProtection(gui.dir(), key).unlock(kPassword).ok());
    QCOMPARE(websitesOf(recordsOf(gui.dir(), key)), (QStringList{"Alpha", "Beta"}));
}

// A copy a killed change left in the folder of earlier books goes as the frame opens; the earlier books stay, with
// their side notes.
void TestBookWindows::openingFinishesTheCleaningOfEarlierBooks() {
    QString leftover;
    QStringList kept;
    GuiFrame gui(nullptr, nullptr, [&](GuiFrame& g) {
        RecordFile file(g.dir(), nullptr);
        QVERIFY(file.addRecord(makeRecord("Alpha")).ok());
        QVERIFY(file.addRecord(makeRecord("Beta")).ok());
        kept = QDir(g.dir() + "/backups").entryList(QDir::Files, QDir::Name);
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept.last(), kept.first() + ".note");
        leftover = g.dir() + "/backups/" + kept.first() + ".new.Ab12Cd";
        writeFile(leftover, "a copy cut short");
    });
    QVERIFY(!QFile::exists(leftover));
    QCOMPARE(QDir(gui.dir() + "/backups").entryList(QDir::Files, QDir::Name), kept);
}

void TestBookWindows::damagedBookIsRestored_data() {
    QTest::addColumn<QString>("damage");
    QTest::newRow("a header byte changed") << "header";
    QTest::newRow("cut short") << "cut";
    QTest::newRow("a byte of the text changed") << "text"; // found only once the password is typed
}

// No password opens a damaged book, and restoring an earlier one is the way back: "Earlier Books..." opens, lists the
// earlier books, and restores one (asking the password it was saved with); the book then opens again.
void TestBookWindows::damagedBookIsRestored() {
    QFETCH(QString, damage);
    QList<Step> steps;
    if (damage == "text") // as the frame opens, and again for the command
        steps << typePassword(kPassword) << typePassword(kPassword);
    steps << [&](QWidget* window) {
        auto* earlier = as<EarlierBooksWindow>(window);
        QVERIFY(earlier);
        // Before the second add (one record), before the first (none).
        QCOMPARE(earlier->bookList->topLevelItemCount(), 2);
        QCOMPARE(earlier->currentRow(), 0);
        QTest::mouseClick(earlier->restoreButton, Qt::LeftButton); // asks the password, then restores
        QCOMPARE(earlier->bookList->topLevelItemCount(), 3);       // the damaged book is kept too
        QTest::mouseClick(earlier->closeButton, Qt::LeftButton);
    };
    steps << typePassword(kPassword);
    ModalDriver driver(steps);
    GuiFrame gui(nullptr, nullptr, [&](GuiFrame& g) {
        auto key = std::make_shared<BookKey>();
        QVERIFY(BookProtection(g.dir(), key).setMasterPassword(kPassword, TEST_KDF_COST).ok());
        RecordFile file(g.dir(), key);
        QVERIFY(file.addRecord(makeRecord("Alpha")).ok());
        QVERIFY(file.addRecord(makeRecord("Beta")).ok());
        QByteArray bytes = g.store.readBytes();
        if (damage == "header")
            bytes[20] = char(bytes[20] ^ 0x01);
        else if (damage == "cut")
            bytes.truncate(100);
        else
            bytes[bytes.size() - 5] = char(bytes[bytes.size() - 5] ^ 0x01);
        writeFile(g.dir() + "/pbook.dat", bytes);
    });
    QTRY_VERIFY(!gui.boxes.shown.isEmpty()); // as the frame opens it says what is wrong with the book
    QVERIFY(!gui.frame().protection().isUnlocked());
    gui.boxes.shown.clear();
    gui.frame().bookMenu()->findChild<QAction*>("xearlier")->trigger();
    QVERIFY(driver.done());
    QVERIFY2(gui.boxes.shown.contains("The earlier book was restored."), qPrintable(gui.boxes.shown.join('\n')));
    QVERIFY(gui.frame().protection().isUnlocked());
    QCOMPARE(gui.frame().bookStateLabel()->text(), QString("Protected, unlocked"));
    QCOMPARE(websitesOf(recordsOf(gui.dir(), gui.frame().context().recordFile.key())), QStringList{"Alpha"});
}

void TestBookWindows::commandsAskForTheMasterPasswordWhileLocked_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("next");     // what the command does once the book is unlocked
    QTest::addColumn<QByteArray>("close"); // the button that closes the command's window
    QTest::newRow("Import...") << "ximport"
                               << "chooser: open Import" << QByteArray();
    // The master password was typed a moment ago for this very command: not asked again.
    QTest::newRow("Export...") << "xexport"
                               << "window: Export" << QByteArray("cancelButton");
    QTest::newRow("Earlier Books...") << "xearlier"
                                      << "window: Earlier Books" << QByteArray("closeButton");
}

void TestBookWindows::commandsAskForTheMasterPasswordWhileLocked() {
    QFETCH(QString, command);
    QFETCH(QString, next);
    QFETCH(QByteArray, close);
    QList<Step> steps{press("cancelButton"), press("cancelButton"), typePassword(kPassword)};
    if (!close.isEmpty())
        steps.append(press(close.constData()));
    ModalDriver driver(steps);
    GuiFrame gui(nullptr, nullptr, [](GuiFrame& g) {
        auto key = std::make_shared<BookKey>();
        QVERIFY(BookProtection(g.dir(), key).setMasterPassword(kPassword, TEST_KDF_COST).ok());
    });
    ScriptedFileChooser& files = gui.files;
    QTRY_COMPARE(driver.titles.size(), 1); // the unlock as the frame opens, cancelled
    gui.boxes.answers = {false};
    const auto trace = [&] {
        QStringList seen;
        for (const QString& asked : files.asked)
            seen.append("chooser: " + asked);
        for (const QString& shown : gui.boxes.shown)
            seen.append("box: " + shown);
        for (const QString& title : driver.titles.mid(1))
            seen.append("window: " + title);
        return seen;
    };
    QAction* action = gui.frame().bookMenu()->findChild<QAction*>(command);
    action->trigger(); // asks for the master password: cancelled, nothing more
    QCOMPARE(trace(), QStringList{"window: Unlock"});
    QVERIFY(!gui.frame().protection().isUnlocked());
    action->trigger(); // unlocked now, the command goes on
    QVERIFY(gui.frame().protection().isUnlocked());
    QCOMPARE(driver.titles.mid(1, 2), (QStringList{"Unlock", "Unlock"}));
    QVERIFY2(trace().join('\n').contains(next), qPrintable(trace().join('\n')));
    QVERIFY(driver.done());
    QCOMPARE(driver.titles.size(), close.isEmpty() ? 3 : 4);
}

// With the book protected and unlocked, an earlier book saved under its key shows its count and its change in full
// without asking, and is restored without a password.
void TestBookWindows::protectedEarlierBooksUnderTheBooksKeyShowAll() {
    GuiFrame gui;
    QVERIFY(gui.frame().protection().setMasterPassword(kPassword, TEST_KDF_COST).ok());
    RecordFile book(gui.dir(), gui.frame().context().recordFile.key());
    QVERIFY(book.addRecord(makeRecord("Alpha")).ok());
    QVERIFY(book.addRecord(makeRecord("github.com")).ok());
    ModalDriver driver({[&](QWidget* window) {
        auto* earlier = as<EarlierBooksWindow>(window);
        QVERIFY(earlier);
        QCOMPARE(earlier->bookList->topLevelItemCount(), 2);
        QCOMPARE(earlier->bookList->topLevelItem(0)->text(1), QString("1"));
        QCOMPARE(earlier->bookList->topLevelItem(0)->text(2), QString("Add Name: github.com"));
        QCOMPARE(earlier->bookList->topLevelItem(1)->text(1), QString("0"));
        QCOMPARE(earlier->bookList->topLevelItem(1)->text(2), QString("Add Name: Alpha"));
        QTest::mouseClick(earlier->restoreButton, Qt::LeftButton);
        QCOMPARE(earlier->bookList->topLevelItem(0)->text(2), QString("Restore: 1 record"));
        QTest::mouseClick(earlier->closeButton, Qt::LeftButton);
    }});
    gui.frame().bookMenu()->findChild<QAction*>("xearlier")->trigger();
    QVERIFY(driver.done());
    QCOMPARE(driver.titles, QStringList{"Earlier Books"});
    QCOMPARE(gui.boxes.shown.last(), QString("The earlier book was restored."));
    QCOMPARE(websitesOf(recordsOf(gui.dir(), gui.frame().context().recordFile.key())), QStringList{"Alpha"});
}

void TestBookWindows::emptiedProtectedBookAsksBeforeWritingPlain_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("yes");
    QTest::newRow("Add Name, No") << "add" << false;
    QTest::newRow("Add Name, Yes") << "add" << true;
    QTest::newRow("Import, No") << "import" << false;
    QTest::newRow("Import, Yes") << "import" << true;
}

// A protected book cut to zero bytes: the first change asks, after "Do you want to continue ? " where the command
// asks that, whether to write a new plain book; No writes nothing, Yes writes it plain.
void TestBookWindows::emptiedProtectedBookAsksBeforeWritingPlain() {
    QFETCH(QString, command);
    QFETCH(bool, yes);
    GuiFrame gui;
    ScriptedFileChooser& files = gui.files;
    QVERIFY(gui.frame().protection().setMasterPassword(kPassword, TEST_KDF_COST).ok());
    QVERIFY(gui.frame().context().recordFile.addRecord(makeRecord("Alpha")).ok());
    gui.store.writeBytes({});
    const QStringList kept = QDir(gui.dir() + "/backups").entryList(QDir::Files);
    const QString question =
        QString("The book \"%1\" was protected, and is now empty. Write a new plain book?").arg(gui.store.dataFile());
    QString done;
    if (command == "add") {
        gui.boxes.answers = {true, yes};
        gui.clickMenu(QStringLiteral("xadd"));
        AddWindow* form = gui.child<AddWindow>(ChildKind::Add);
        QVERIFY(form);
        QTest::keyClicks(form->panel()->fieldBoxes[static_cast<std::size_t>(RecordField::Website)], "Beta");
        QTest::mouseClick(form->fileButton, Qt::LeftButton);
        QCOMPARE(gui.boxes.shown.mid(0, 2), (QStringList{ASKED_TO_CONTINUE, question}));
        done = "Information put into the File";
    } else {
        const QString csv = gui.dir() + "/import.csv";
        writeFile(csv, "name,url,username,password,note\r\nBeta,https://beta.example/,bob,pw,\r\n");
        files.answers = {csv};
        gui.boxes.answers = {yes};
        ModalDriver driver({press("okButton")});
        gui.frame().bookMenu()->findChild<QAction*>("ximport")->trigger();
        QVERIFY(driver.done());
        QCOMPARE(gui.boxes.shown.mid(0, 1), QStringList{question});
        done = "1 record was added to the book.";
    }
    QCOMPARE(gui.boxes.askedButtons, (QList<QStringList>{{"Yes", "No"}}));
    if (!yes) {
        QCOMPARE(gui.store.readBytes(), QByteArray());
        QCOMPARE(QDir(gui.dir() + "/backups").entryList(QDir::Files), kept);
        QCOMPARE(gui.boxes.shown.size(), command == "add" ? 2 : 1);
        return;
    }
    QCOMPARE(gui.boxes.shown.last(), done);
    QCOMPARE(gui.store.websites(), QStringList{"Beta"});
    QCOMPARE(BookProtection(gui.dir(), nullptr).kind().value(), BookKind::Plain);
}

QTEST_MAIN(TestBookWindows)
#include "tst_book_windows.moc"
