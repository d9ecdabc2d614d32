#include "gui_frame.h"
#include "gui_modal_driver.h"
#include "gui_protected_frame.h"
#include "gui_windows_helpers.h"
#include "records/edit_window.h"
#include "records/record_field_panel.h"
#include "shell/check_book_window.h"
#include "store/book_key.h"
#include "store/book_protection.h"
#include "store/record_file.h"
#include "store/record_identity.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

const QString kPassword = QStringLiteral("first master password");
// The one-time code of the record that keeps one: RFC 6238's key.
const QString kSecret = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");

// Passwords no estimate finds weak, each used once unless a test reuses it.
QString strong(int n) {
    static const QStringList passwords{QStringLiteral("vQ7#mZ2!rT9&kW4p"), QStringLiteral("Lx8$Nc3@Hs6^Jd1e"),
                                       QStringLiteral("pF5*bY0%gU2(aE7w"), QStringLiteral("Rk4)Mt9_Qz1+Vn6s"),
                                       QStringLiteral("dW3=Xh8~Cj5{Pa0y"), QStringLiteral("Gs2}Lb7|Eq4:Fo9u"),
                                       QStringLiteral("tN6;Kr1<Zi3>Uc8h"), QStringLiteral("Ym0?Wf5,Ox2.Bv7l")};
    return passwords.at(n);
}

Record login(const QString& website, const QString& user, const QString& password) {
    Record record;
    record[RecordField::Website] = website;
    record[RecordField::UserName] = user;
    record[RecordField::Password] = password;
    return record;
}

const QString kReused = QStringLiteral("Hj4#kL9!mN2@pQ7$");
const QString kVeryWeak = QStringLiteral("sunshine");
const QString kWeak = QStringLiteral("walrus-coffee-9"); // about 40 bits
const QString kBreached = QStringLiteral("Tb8&Wq3*Ze6!Ru1%");
const QDateTime kNow = QDateTime(QDate(2031, 7, 4), QTime(12, 0)).toUTC(); // the test clock's
const QDate kOldDate(2029, 7, 4);

// A book with one of each finding, in the order the book sorts (its record numbers):
//   1 alpha    reused password (with 2)      2 beta     reused password (with 1)
//   3 delta    in the breach list            4 epsilon  reused answer 1 (with 8), guessable answer 2
//   5 eta      old password                  6 gamma    very weak password
//   7 theta    one-time code beside it       8 zeta     reused answer 1 (with 4)
//   9 zulu     weak password
QList<Record> fixtureRecords() {
    QList<Record> records{login("alpha.example", "ann", kReused),   login("beta.example", "bob", kReused),
                          login("delta.example", "dan", kBreached), login("epsilon.example", "eve", strong(0)),
                          login("eta.example", "ed", strong(1)),    login("gamma.example", "gus", kVeryWeak),
                          login("theta.example", "tom", strong(2)), login("zeta.example", "zoe", strong(3)),
                          login("zulu.example", "zed", kWeak)};
    records[3][RecordField::Answer1] = QStringLiteral("Müller");
    records[3][RecordField::Answer2] = QStringLiteral("London");
    records[7][RecordField::Answer1] = QStringLiteral(" muller");
    const qint64 old = QDateTime(kOldDate, QTime(12, 0)).toMSecsSinceEpoch();
    records[4].identity = newIdentity(old);
    records[6].extras.oneTimeCode = kSecret;
    return records;
}

// Every password and answer of the fixture: none may be shown, spoken or printed.
QStringList fixtureSecrets() {
    QStringList secrets;
    for (const Record& record : fixtureRecords())
        for (RecordField f : {RecordField::Password, RecordField::Answer1, RecordField::Answer2, RecordField::Answer3})
            if (!record[f].trimmed().isEmpty())
                secrets.append(record[f].trimmed());
    secrets.append(kSecret);
    return secrets;
}

// A frame on a protected book holding the records, unlocked as it opens, with no child open.
struct ProtectedFrame : ProtectedGuiFrame {
    explicit ProtectedFrame(const QList<Record>& records = fixtureRecords())
        : ProtectedGuiFrame(records, kPassword) {}
};

CheckBookWindow* openCheck(GuiFrame& gui) {
    QAction* command = gui.frame().bookMenu()->findChild<QAction*>(QStringLiteral("xcheck"));
    if (!command)
        return nullptr;
    command->trigger();
    return gui.child<CheckBookWindow>(ChildKind::Check);
}

// Each row's cells as the table shows them: "number|website|what".
QStringList shownRows(const CheckBookWindow* window) {
    QStringList rows;
    const QTableWidget* table = window->findingsTable;
    for (int r = 0; r < table->rowCount(); ++r)
        rows.append(QStringList{table->item(r, 0)->text(), table->item(r, 1)->text(), table->item(r, 2)->text()}.join(
            QLatin1Char('|')));
    return rows;
}

// The rows for record n.
QStringList rowsOf(const CheckBookWindow* window, int n) {
    QStringList found;
    for (const QString& row : shownRows(window))
        if (row.section(QLatin1Char('|'), 0, 0) == QString::number(n))
            found.append(row.section(QLatin1Char('|'), 2));
    return found;
}

int rowOf(const CheckBookWindow* window, int n) {
    for (int r = 0; r < window->rows().size(); ++r)
        if (window->rows().at(r).record == n)
            return r;
    return -1;
}

// Every text the window shows and every accessible text under it, cells included.
QStringList everyText(QWidget* window) {
    QStringList texts;
    QList<QAccessibleInterface*> pending{QAccessible::queryAccessibleInterface(window)};
    while (!pending.isEmpty()) {
        QAccessibleInterface* face = pending.takeLast();
        if (!face)
            continue;
        for (QAccessible::Text t : {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help})
            texts.append(face->text(t));
        for (int i = 0; i < face->childCount(); ++i)
            pending.append(face->child(i));
    }
    for (const QLabel* label : window->findChildren<QLabel*>())
        texts.append(label->text());
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
        texts.append(button->text());
    if (auto* table = window->findChild<QTableWidget*>())
        for (int r = 0; r < table->rowCount(); ++r)
            for (int c = 0; c < table->columnCount(); ++c)
                texts.append(table->item(r, c)->text());
    return texts;
}

// A breach list of the passwords given, with their counts: "SHA1:COUNT" lines sorted by hash, upper-case hex.
QString writeBreachList(const QString& dir, const QList<std::pair<QString, int>>& passwords) {
    QStringList lines;
    for (const auto& [password, count] : passwords)
        lines.append(QString::fromLatin1(
                         QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper()) +
                     QLatin1Char(':') + QString::number(count));
    lines.sort();
    const QString path = dir + QStringLiteral("/breached.txt");
    writeFile(path, lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    return path;
}

void selectRow(CheckBookWindow* window, int row) {
    window->findingsTable->setFocus();
    window->findingsTable->setCurrentCell(row, 0);
}

} // namespace

class TestCheckBook : public QObject {
    Q_OBJECT
private slots:
    void listsEachKindOfFinding_data();
    void listsEachKindOfFinding();
    void rowsSpeakWithoutSecrets();
    void keyboardReachesEveryControl();
    void enterOpensTheRecordsEditWindow();
    void lockClosesTheWindow();
    void aChangeChecksAgain_data();
    void aChangeChecksAgain();
    void ignoreInAProtectedBookIsStored();
    void ignoreInAPlainBookLastsTheRun();
    void anEditKeepsTheRecordLeftOut();
    void aLargeGroupIsNamedInPart();
    void breachListChosen_data();
    void breachListChosen();
    void printsOneLinePerFinding();
    void cancelKeepsWhatWasFound();
};

void TestCheckBook::listsEachKindOfFinding_data() {
    QTest::addColumn<int>("record");
    QTest::addColumn<QString>("what"); // a pattern: the whole text of one of the record's rows
    QTest::newRow("very weak") << 6 << R"(very weak password \(\d+ bits\))";
    QTest::newRow("reused password") << 1 << "reused password, 1 other record: 2";
    QTest::newRow("weak") << 9 << R"(weak password \(\d+ bits\))";
    QTest::newRow("reused answer") << 8 << "reused answer 1, 1 other record: 4";
    QTest::newRow("guessable answer") << 4 << "guessable answer 2";
    QTest::newRow("old password") << 5 << "old password, unchanged since " + kOldDate.toString(Qt::ISODate);
    QTest::newRow("one-time code") << 0
                                   << R"(one-time code kept beside its password in 1 record: 7 \(information: .*\))";
}

void TestCheckBook::listsEachKindOfFinding() {
    QFETCH(int, record);
    QFETCH(QString, what);
    ProtectedFrame book;
    CheckBookWindow* window = openCheck(*book.gui);
    QVERIFY(window);
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(what));
    const QStringList found = record ? rowsOf(window, record) : QStringList{shownRows(window).last().section('|', 2)};
    QVERIFY2(std::any_of(found.begin(), found.end(), [&](const QString& row) { return pattern.match(row).hasMatch(); }),
             qPrintable(shownRows(window).join('\n')));
    // The order of the kinds: the one-time-code note comes last, and every row names its record's website.
    QCOMPARE(window->rows().last().record, 0);
    for (const CheckRow& row : window->rows())
        if (row.record)
            QCOMPARE(row.website, fixtureRecords().at(row.record - 1)[RecordField::Website]);
    QVERIFY(window->plainNote->isHidden()); // a protected book finds old passwords
}

void TestCheckBook::rowsSpeakWithoutSecrets() {
    ProtectedFrame book;
    CheckBookWindow* window = openCheck(*book.gui);
    QVERIFY(window);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(window->findingsTable);
    QVERIFY(face && face->tableInterface());
    const int row = rowOf(window, 1);
    QVERIFY(row >= 0);
    QCOMPARE(face->tableInterface()->cellAt(row, 0)->text(QAccessible::Name),
             QString("record 1, alpha.example, reused password, 1 other record"));
    window->showIgnoredBox->setChecked(true);
    const QStringList texts = everyText(window);
    for (const QString& secret : fixtureSecrets())
        for (const QString& text : texts)
            QVERIFY2(!text.contains(secret, Qt::CaseInsensitive), qPrintable(secret + " in " + text));
    // Nothing here copies a secret.
    for (const QAction* action : window->findChildren<QAction*>())
        QVERIFY2(!action->text().contains("Copy"), qPrintable(action->text()));
}

void TestCheckBook::keyboardReachesEveryControl() {
    ProtectedFrame book;
    CheckBookWindow* window = openCheck(*book.gui);
    QVERIFY(window);
    QCOMPARE(window->focusWidget(), window->findingsTable); // the table first
    checkKeyboardAndNames(window,
                          {window->findingsTable, window->showIgnoredBox, window->openButton, window->ignoreButton,
                           window->breachListButton, window->printButton, window->closeButton});
}

void TestCheckBook::enterOpensTheRecordsEditWindow() {
    ProtectedFrame book;
    GuiFrame& gui = *book.gui;
    CheckBookWindow* window = openCheck(gui);
    QVERIFY(window);
    selectRow(window, rowOf(window, 6));
    QTest::keyClick(window->findingsTable, Qt::Key_Return);
    auto* edit = gui.child<EditWindow>(ChildKind::Edit);
    QVERIFY(edit);
    QCOMPARE(edit->recordNumber(), 6);
    QCOMPARE(gui.frame().context().selection.selectedRecord, 6.0);
    QCOMPARE(edit->panel()->record()[RecordField::Website], QString("gamma.example"));

    // A second row brings the open edit window to the front as it is, with what was typed in it.
    edit->panel()->fieldBoxes[0]->setText("gamma.example typed");
    gui.frame().mdiArea()->setActiveSubWindow(gui.frame().subWindow(ChildKind::Check));
    selectRow(window, rowOf(window, 1));
    QTest::keyClick(window->findingsTable, Qt::Key_Enter);
    QCOMPARE(gui.frame().mdiArea()->activeSubWindow(), gui.frame().subWindow(ChildKind::Edit));
    QCOMPARE(gui.child<EditWindow>(ChildKind::Edit), edit);
    QCOMPARE(edit->recordNumber(), 6);
    QCOMPARE(edit->panel()->fieldBoxes[0]->text(), QString("gamma.example typed"));

    // "Check Book..." again brings the check window to the front.
    QCOMPARE(openCheck(gui), window);
    QCOMPARE(gui.frame().mdiArea()->activeSubWindow(), gui.frame().subWindow(ChildKind::Check));
}

void TestCheckBook::lockClosesTheWindow() {
    ProtectedFrame book;
    GuiFrame& gui = *book.gui;
    QVERIFY(openCheck(gui));
    gui.frame().securityMenu()->findChild<QAction*>("xlock")->trigger();
    QVERIFY(!gui.frame().isOpen(ChildKind::Check));

    // Opened again, it asks for the master password first.
    ModalDriver unlock({[](QWidget* window) {
        auto* box = window->findChild<QLineEdit*>(QStringLiteral("currentBox"));
        QVERIFY(box);
        QTest::keyClicks(box, kPassword);
        QTest::keyClick(box, Qt::Key_Return);
    }});
    CheckBookWindow* window = openCheck(gui);
    QVERIFY(unlock.done());
    QVERIFY(window);
    QVERIFY(!window->rows().isEmpty());
}

void TestCheckBook::aChangeChecksAgain_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("an edit filed") << "edit";
    QTest::newRow("an import") << "import";
    QTest::newRow("the master password removed") << "remove";
    QTest::newRow("an earlier book restored") << "restore";
}

void TestCheckBook::aChangeChecksAgain() {
    QFETCH(QString, change);
    // A book without a master password keeps no one-time code: that record has none here when it is removed.
    QList<Record> records = fixtureRecords();
    if (change == "remove")
        records[6].extras.oneTimeCode.clear();
    ProtectedFrame book(records);
    GuiFrame& gui = *book.gui;
    CheckBookWindow* window = openCheck(gui);
    QVERIFY(window);
    QVERIFY(!rowsOf(window, 6).isEmpty());
    if (change == "edit") {
        // The very weak password is changed in the record's edit window, opened from its row.
        selectRow(window, rowOf(window, 6));
        QTest::mouseClick(window->openButton, Qt::LeftButton);
        auto* edit = gui.child<EditWindow>(ChildKind::Edit);
        QVERIFY(edit);
        edit->panel()->fieldBoxes[static_cast<int>(RecordField::Password)]->setText(strong(5));
        QTest::mouseClick(edit->saveButton, Qt::LeftButton);
        QVERIFY(!gui.frame().isOpen(ChildKind::Edit));
        QCOMPARE(rowsOf(window, 6), QStringList());
        QVERIFY(!rowsOf(window, 1).isEmpty());
    } else if (change == "import") {
        const QString csv = gui.dir() + "/export.csv";
        writeFile(csv,
                  "name,url,username,password\r\nzzz.example,https://zzz.example/,zack," + kReused.toUtf8() + "\r\n");
        gui.files.answers = {csv};
        ModalDriver driver({[](QWidget* preview) {
            auto* ok = preview->findChild<QPushButton*>("okButton");
            QVERIFY(ok);
            QTest::mouseClick(ok, Qt::LeftButton);
        }});
        gui.frame().bookMenu()->findChild<QAction*>("ximport")->trigger();
        QVERIFY(driver.done());
        QVERIFY(gui.frame().isOpen(ChildKind::Check)); // the record windows closed, the check window did not
        QCOMPARE(rowsOf(window, 1), QStringList{"reused password, 2 other records: 2, 10"});
    } else if (change == "restore") {
        // The book before the records were added: an empty one.
        ModalDriver driver({[](QWidget* earlier) {
            auto* list = earlier->findChild<QTreeWidget*>("bookList");
            QVERIFY(list && list->topLevelItemCount() > 0);
            list->setCurrentItem(list->topLevelItem(0));
            QTest::mouseClick(earlier->findChild<QPushButton*>("restoreButton"), Qt::LeftButton);
            QTest::mouseClick(earlier->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
        }});
        gui.frame().bookMenu()->findChild<QAction*>("xearlier")->trigger();
        QVERIFY(driver.done());
        QVERIFY(gui.boxes.shown.contains("The earlier book was restored."));
        QCOMPARE(window->report().checked, 0);
        QCOMPARE(window->rows().size(), 0);
    } else {
        ModalDriver driver({[](QWidget* passwordWindow) {
            auto* box = passwordWindow->findChild<QLineEdit*>(QStringLiteral("currentBox"));
            QVERIFY(box);
            QTest::keyClicks(box, kPassword);
            QTest::keyClick(box, Qt::Key_Return);
        }});
        gui.frame().securityMenu()->findChild<QAction*>("xremovepassword")->trigger();
        QVERIFY(driver.done());
        QVERIFY(!window->plainNote->isHidden());
        QCOMPARE(rowsOf(window, 5), QStringList()); // no old passwords found in a plain book
    }
}

void TestCheckBook::ignoreInAProtectedBookIsStored() {
    ProtectedFrame book;
    GuiFrame& gui = *book.gui;
    CheckBookWindow* window = openCheck(gui);
    QVERIFY(window);
    const int checked = window->report().checked;
    selectRow(window, rowOf(window, 6));
    QCOMPARE(window->ignoreButton->text(), QString("&Ignore in Check Book"));
    QTest::mouseClick(window->ignoreButton, Qt::LeftButton);
    QVERIFY(book.stored(6).extras.ignoredInCheck);
    QCOMPARE(book.stored(6)[RecordField::Password], kVeryWeak);
    QVERIFY2(gui.boxes.shown.last().contains("Record 6, gamma.example, is left out of the check"),
             qPrintable(gui.boxes.shown.last()));
    QCOMPARE(rowsOf(window, 6), QStringList());
    QCOMPARE(window->report().ignored, 1);
    QCOMPARE(window->report().checked, checked - 1);

    // A new run, in a new window, reads the flag from the book.
    gui.frame().closeChild(ChildKind::Check);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window = openCheck(gui);
    QVERIFY(window);
    QCOMPARE(rowsOf(window, 6), QStringList());
    QCOMPARE(window->report().ignored, 1);

    // Shown, the record is taken back with "Check Again".
    window->showIgnoredBox->setChecked(true);
    QCOMPARE(rowsOf(window, 6), QStringList{"left out of the check"});
    selectRow(window, rowOf(window, 6));
    QCOMPARE(window->ignoreButton->text(), QString("Check &Again"));
    QTest::mouseClick(window->ignoreButton, Qt::LeftButton);
    QVERIFY(!book.stored(6).extras.ignoredInCheck);
    QCOMPARE(window->report().ignored, 0);
    QVERIFY(!rowsOf(window, 6).isEmpty());
    QVERIFY(!rowsOf(window, 6).contains("left out of the check"));
}

void TestCheckBook::ignoreInAPlainBookLastsTheRun() {
    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords({login("bravo.example", "bo", kReused), login("delta.example", "di", kReused),
                            login("golf.example", "gi", kReused)});
    CheckBookWindow* window = openCheck(gui);
    QVERIFY(window);
    QVERIFY(!window->plainNote->isHidden());
    QVERIFY(window->plainNote->text().contains("A plain book keeps no change times, so old passwords are not found."));
    QVERIFY(window->plainNote->text().contains("until the program ends"));
    QCOMPARE(rowsOf(window, 2), QStringList{"reused password, 2 other records: 1, 3"});
    const QByteArray before = gui.store.readBytes();

    selectRow(window, rowOf(window, 2));
    QTest::mouseClick(window->ignoreButton, Qt::LeftButton);
    QCOMPARE(gui.store.readBytes(), before); // nothing written
    QCOMPARE(rowsOf(window, 2), QStringList());
    QCOMPARE(rowsOf(window, 1), QStringList{"reused password, 1 other record: 3"});

    // An add before it renumbers it; it stays out, also in a new window.
    QVERIFY(gui.frame().context().recordFile.addRecord(login("alpha.example", "al", strong(4))).ok());
    gui.frame().changeFiled();
    QCOMPARE(rowsOf(window, 3), QStringList());
    QCOMPARE(rowsOf(window, 2), QStringList{"reused password, 1 other record: 4"});
    gui.frame().closeChild(ChildKind::Check);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window = openCheck(gui);
    QVERIFY(window);
    QCOMPARE(window->report().ignored, 1);
    window->showIgnoredBox->setChecked(true);
    QCOMPARE(rowsOf(window, 3), QStringList{"left out of the check"});
}

// The flag is no text of the record's: the edit window neither counts it as a change nor drops it when it files one.
void TestCheckBook::anEditKeepsTheRecordLeftOut() {
    QList<Record> records = fixtureRecords();
    records[5].extras.ignoredInCheck = true;
    ProtectedFrame book(records);
    GuiFrame& gui = *book.gui;
    CheckBookWindow* window = openCheck(gui);
    QVERIFY(window);
    window->showIgnoredBox->setChecked(true);
    selectRow(window, rowOf(window, 6));
    QTest::keyClick(window->findingsTable, Qt::Key_Return);
    auto* edit = gui.child<EditWindow>(ChildKind::Edit);
    QVERIFY(edit);
    QVERIFY(!edit->hasUnfiledChanges());
    edit->panel()->fieldBoxes[static_cast<int>(RecordField::UserName)]->setText("gus2");
    QTest::mouseClick(edit->saveButton, Qt::LeftButton);
    QCOMPARE(book.stored(6)[RecordField::UserName], QString("gus2"));
    QVERIFY(book.stored(6).extras.ignoredInCheck);
    QCOMPARE(rowsOf(window, 6), QStringList{"left out of the check"});
}

// The row counts every other record of the group and names the first ones, as the check gives them.
void TestCheckBook::aLargeGroupIsNamedInPart() {
    GuiFrame gui;
    gui.closeAllChildren();
    QList<Record> records;
    QStringList named;
    for (int i = 1; i <= 30; ++i) {
        records.append(login(QString("site%1.example").arg(i, 2, 10, QChar('0')), "me", kReused));
        if (i >= 2 && i <= 21)
            named.append(QString::number(i));
    }
    gui.store.writeRecords(records);
    CheckBookWindow* window = openCheck(gui);
    QVERIFY(window);
    QCOMPARE(rowsOf(window, 1), QStringList{"reused password, 29 other records: " + named.join(", ") + ", ..."});
    const int row = rowOf(window, 1);
    QCOMPARE(window->rows().at(row).spoken, QString("record 1, site01.example, reused password, 29 other records"));
}

void TestCheckBook::breachListChosen_data() {
    QTest::addColumn<QString>("list"); // "good", "disorder" or "folder"
    QTest::newRow("found") << "good";
    QTest::newRow("out of order") << "disorder";
    QTest::newRow("not a file") << "folder";
}

void TestCheckBook::breachListChosen() {
    QFETCH(QString, list);
    ProtectedFrame book;
    GuiFrame& gui = *book.gui;
    QString path = writeBreachList(gui.dir(), {{kBreached, 1234}, {"123456", 9}, {"qwerty", 7}, {"letmein", 5}});
    if (list == "disorder") {
        QStringList lines = QString::fromLatin1(readFile(path)).split("\r\n", Qt::SkipEmptyParts);
        std::reverse(lines.begin(), lines.end());
        writeFile(path, lines.join("\r\n").toLatin1() + "\r\n");
    } else if (list == "folder") {
        path = gui.dir() + "/a folder";
        QVERIFY(QDir().mkpath(path));
    }
    CheckBookWindow* window = openCheck(gui);
    QVERIFY(window);
    gui.files.answers = {path};
    QTest::mouseClick(window->breachListButton, Qt::LeftButton);
    QCOMPARE(gui.files.filters.last(), QString("All files (*)"));
    QCOMPARE(gui.frame().checkChoices().breachListPath, path);
    if (list == "good") {
        QVERIFY2(rowsOf(window, 3).contains("in the breach list (seen 1,234 times)"),
                 qPrintable(shownRows(window).join('\n')));
        QVERIFY(window->breachNote->text().contains("compared with the breach list"));
    } else {
        // What went wrong, naming the list; the rest of the check is shown.
        QCOMPARE(window->breachNote->text(), window->report().breachListError);
        QVERIFY2(window->breachNote->text().contains(path), qPrintable(window->breachNote->text()));
        QVERIFY(!window->report().breachListError.isEmpty());
        QVERIFY(!rowsOf(window, 1).isEmpty()); // the rest of the check is shown
    }
}

void TestCheckBook::printsOneLinePerFinding() {
    ProtectedFrame book;
    GuiFrame& gui = *book.gui;
    CheckBookWindow* window = openCheck(gui);
    QVERIFY(window);
    QTest::mouseClick(window->printButton, Qt::LeftButton);
    QCOMPARE(gui.printer.documents.size(), 1);
    QCOMPARE(gui.printer.linesPastTheRoom, 0);
    QStringList printed;
    for (const PrintedPage& page : gui.printer.documents.first())
        for (const PrintedLine& line : page)
            printed.append(line.text);
    QVERIFY(printed.join('\n').contains("Check Book"));
    for (const CheckRow& row : window->rows()) {
        const QString expected =
            row.record ? QString("%1  %2  %3").arg(row.record).arg(row.website, row.what) : row.what;
        // A row wider than the page goes on, indented, on the lines after it.
        const bool whole = printed.contains(expected);
        QVERIFY2(whole || printed.join(' ').simplified().contains(expected.simplified()), qPrintable(expected));
    }
    for (const QString& secret : fixtureSecrets())
        QVERIFY2(!printed.join('\n').contains(secret, Qt::CaseInsensitive), qPrintable(secret));
}

void TestCheckBook::cancelKeepsWhatWasFound() {
    GuiFrame gui;
    gui.closeAllChildren();
    // Enough records for the check to report its progress before it ends.
    QList<Record> records;
    for (int i = 0; i < 600; ++i)
        records.append(login(QString("site%1.example").arg(i, 3, 10, QChar('0')), "me", "pass" + QString::number(i)));
    gui.store.writeRecords(records);
    CheckBookWindow* window = openCheck(gui);
    QVERIFY(window);
    QVERIFY(!window->report().cancelled);
    const int whole = int(window->rows().size());
    window->progressAfterMs = 0;
    bool barShown = false;
    // Pressed as soon as the bar shows: from inside the check, as a person would.
    QTimer press;
    connect(&press, &QTimer::timeout, window, [&] {
        if (!window->cancelButton->isVisible())
            return;
        barShown = window->progressBar->isVisible();
        QTest::mouseClick(window->cancelButton, Qt::LeftButton);
    });
    press.start(0);
    window->runCheck();
    press.stop();
    QVERIFY(barShown);
    QVERIFY(window->report().cancelled);
    QVERIFY(!window->rows().isEmpty());
    QVERIFY(window->rows().size() < whole);
    QVERIFY2(window->summaryLabel->text().contains("The check was cancelled"),
             qPrintable(window->summaryLabel->text()));
    QVERIFY(window->progressBar->isHidden());
    QVERIFY(window->cancelButton->isHidden());
}

QTEST_MAIN(TestCheckBook)
#include "tst_check_book.moc"
