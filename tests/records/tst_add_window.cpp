#include "gui_frame.h"
#include "platform/twips.h"
#include "records/add_window.h"
#include "records/record_field_panel.h"
#include "store/record_file.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

const QString kAdded = QStringLiteral("Information put into the File");

AddWindow* openAddWindow(GuiFrame& gui) {
    gui.clickMenu(QStringLiteral("xadd"));
    return gui.child<AddWindow>(ChildKind::Add);
}

void typeRecord(AddWindow* form, const Record& record) {
    for (int k = 0; k < FIELDS_PER_RECORD; ++k)
        QTest::keyClicks(form->panel()->fieldBoxes[static_cast<std::size_t>(k)], record[k]);
}

Record shownRecord(AddWindow* form) {
    return form->panel()->record();
}

// A refused add says what failed, the store's words naming the data file as the detail, and last, once, that the
// file is unchanged.
void verifyRefusal(const QString& message) {
    const QStringList paragraphs = message.split(QStringLiteral("\r\n\r\n"));
    QCOMPARE(paragraphs.size(), 3);
    QVERIFY2(paragraphs.at(1).contains(QStringLiteral("pbook.dat")), qPrintable(message));
    QCOMPARE(paragraphs.at(2), QStringLiteral("Nothing was added; the File is as it was."));
}

} // namespace

class TestAddWindow : public QObject {
    Q_OBJECT
private slots:
    void showsItsLayout();
    void focusStartsOnFileInformation();
    void yesFilesTheRecordSorted_data();
    void yesFilesTheRecordSorted();
    void noChangesNothing();
    void enterAtOnceAddsAnEmptyRecord();
    void commaAndQuoteComeBackUnchanged();
    void longPastedFieldIsFiledWhole();
    void refusedFieldKeepsWindowAndText_data();
    void refusedFieldKeepsWindowAndText();
    void storeFailureKeepsWindowAndText();
    void writeStoppedPartWayLeavesTheFile();
};

void TestAddWindow::showsItsLayout() {
    GuiFrame gui;
    AddWindow* form = openAddWindow(gui);
    QVERIFY(form);
    const ChildWindowTraits traits = form->traits();
    QCOMPARE(traits.caption, QStringLiteral("Add"));
    QCOMPARE(traits.clientTwips, QRect(60, 750, 4680, 3090));
    QVERIFY(traits.controlBox);
    QVERIFY(!traits.maximized);
    QCOMPARE(form->palette().color(QPalette::Window), QColor(255, 192, 192));
    QVERIFY(form->autoFillBackground());

    auto* title = form->findChild<QLabel*>(QStringLiteral("Label1(0)"));
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("Add New Name"));
    QCOMPARE(title->pos(), twipsPoint(6720, 840));
    QCOMPARE(title->font().pointSizeF(), 13.5);
    QVERIFY(title->font().bold());

    auto* button = form->findChild<QPushButton*>(QStringLiteral("Command1"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("File Information"));
    QCOMPARE(button->geometry(), twipsRect(6960, 7920, 2175, 735));
    QCOMPARE(button->font().pointSizeF(), 12.0);
    QVERIFY(!button->font().bold());

    auto* warning = form->findChild<QLabel*>(QStringLiteral("Label2"));
    QVERIFY(warning);
    QCOMPARE(warning->text(),
             QStringLiteral("Warning: Do Not  include BANK or EMAIL passwords in case your system is hacked."));
    QCOMPARE(warning->geometry(), twipsRect(3600, 9120, 10455, 735));
    QCOMPARE(warning->font().pointSizeF(), 12.0);
    QVERIFY(warning->font().bold());

    // The eleven boxes are the shared panel's, at the add window's own places.
    QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("Text1(0)"))->pos(), twipsPoint(3120, 1680));
    QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("Text1(3)"))->echoMode(), QLineEdit::Password);

    const QList<QAction*> menu = form->menuActions();
    QCOMPARE(menu.size(), 1);
    QCOMPARE(menu.first()->objectName(), QStringLiteral("xform8"));
    QCOMPARE(menu.first()->text(), QStringLiteral("Exit"));
}

void TestAddWindow::focusStartsOnFileInformation() {
    GuiFrame gui;
    AddWindow* form = openAddWindow(gui);
    QVERIFY(form);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->fileButton));

    // Tab goes from the button through the boxes in field order.
    for (int k = 0; k < FIELDS_PER_RECORD; ++k) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(),
                 static_cast<QWidget*>(form->panel()->fieldBoxes[static_cast<std::size_t>(k)]));
    }
}

void TestAddWindow::yesFilesTheRecordSorted_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("first add creates the file") << QStringList{} << QStringList{"Bank"} << QStringList{"Bank"};
    QTest::newRow("adds come out sorted")
        << QStringList{} << QStringList{"Zeta", "alpha", "Beta"} << QStringList{"Beta", "Zeta", "alpha"};
    QTest::newRow("into a file with records")
        << QStringList{"Mail", "Zoo"} << QStringList{"Apple"} << QStringList{"Apple", "Mail", "Zoo"};
}

void TestAddWindow::yesFilesTheRecordSorted() {
    QFETCH(QStringList, before);
    QFETCH(QStringList, added);
    QFETCH(QStringList, after);
    GuiFrame gui;
    if (!before.isEmpty()) {
        QList<Record> records;
        for (const QString& name : before)
            records.append(makeRecord(name));
        gui.store.writeRecords(records);
    }

    for (const QString& name : added) {
        gui.boxes.shown.clear();
        AddWindow* form = openAddWindow(gui);
        QVERIFY(form);
        typeRecord(form, makeRecord(name));
        QTest::mouseClick(form->fileButton, Qt::LeftButton);
        QCOMPARE(gui.boxes.shown, (QStringList{ASKED_TO_CONTINUE, kAdded}));
        QVERIFY(!gui.frame().isOpen(ChildKind::Add));
    }

    QList<Record> expected;
    for (const QString& name : after)
        expected.append(makeRecord(name));
    QCOMPARE(gui.store.readBytes(), storedBytes(expected));

    // Opening "Add Name" again gives an empty window.
    AddWindow* again = openAddWindow(gui);
    QVERIFY(again);
    QCOMPARE(shownRecord(again), Record{});
}

void TestAddWindow::noChangesNothing() {
    GuiFrame gui;
    AddWindow* form = openAddWindow(gui);
    QVERIFY(form);
    typeRecord(form, makeRecord("Kept"));
    gui.boxes.answers = {false};
    QTest::mouseClick(form->fileButton, Qt::LeftButton);
    QCOMPARE(gui.boxes.shown, QStringList{ASKED_TO_CONTINUE});
    QVERIFY(!gui.store.dataFileExists());
    QCOMPARE(gui.child<AddWindow>(ChildKind::Add), form);
    QCOMPARE(shownRecord(form), makeRecord("Kept"));
}

void TestAddWindow::enterAtOnceAddsAnEmptyRecord() {
    GuiFrame gui;
    AddWindow* form = openAddWindow(gui);
    QVERIFY(form);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->fileButton));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(gui.boxes.shown, (QStringList{ASKED_TO_CONTINUE, kAdded}));
    QCOMPARE(gui.store.readBytes(), QByteArray("x\r\n").repeated(FIELDS_PER_RECORD));
}

void TestAddWindow::commaAndQuoteComeBackUnchanged() {
    GuiFrame gui;
    AddWindow* form = openAddWindow(gui);
    QVERIFY(form);
    Record typed = makeRecord("Shop");
    typed[RecordField::Password] = QStringLiteral("pa,ss\"wo\"rd,");
    typed[RecordField::Answer2] = QStringLiteral("\"quoted, with comma\"");
    typeRecord(form, typed);
    QTest::mouseClick(form->fileButton, Qt::LeftButton);
    QCOMPARE(gui.boxes.shown.last(), kAdded);

    const StoreResult<Record> read = RecordFile(gui.dir(), nullptr).readRecord(1);
    QVERIFY2(read.ok(), qPrintable(read.error().message));
    QCOMPARE(read.value(), typed);
    QCOMPARE(gui.store.readBytes(), storedBytes({typed}));
}

// A field has no length limit: a pasted key or list of recovery codes far past the toolkit's 32,767 characters is
// filed whole.
void TestAddWindow::longPastedFieldIsFiledWhole() {
    GuiFrame gui;
    AddWindow* form = openAddWindow(gui);
    QVERIFY(form);
    Record typed = makeRecord("Keys");
    typed[RecordField::Item1] = QStringLiteral("0123456789abcdef").repeated(6250); // 100,000 characters
    Record typedByHand = typed;
    typedByHand[RecordField::Item1].clear();
    typeRecord(form, typedByHand);
    QLineEdit* item = form->panel()->fieldBoxes[static_cast<std::size_t>(RecordField::Item1)];
    QApplication::clipboard()->setText(typed[RecordField::Item1]);
    item->setFocus();
    QTest::keyClick(item, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(item->text().size(), 100000);
    QTest::mouseClick(form->fileButton, Qt::LeftButton);
    QCOMPARE(gui.boxes.shown.last(), kAdded);
    QCOMPARE(gui.store.readBytes(), storedBytes({typed}));
}

void TestAddWindow::refusedFieldKeepsWindowAndText_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    QTest::newRow("a letter outside the character set") << 5 << QStringLiteral("Ωmega") << QStringLiteral("Answer 1");
    QTest::newRow("a line break") << 0 << QStringLiteral("two\nlines") << QStringLiteral("Website");
    QTest::newRow("a sign outside the character set in the password")
        << 3 << QStringLiteral("key\u2603") << QStringLiteral("Password");
}

void TestAddWindow::refusedFieldKeepsWindowAndText() {
    QFETCH(int, position);
    QFETCH(QString, text);
    QFETCH(QString, label);
    GuiFrame gui;
    gui.store.writeRecords({makeRecord("Old")});
    const QByteArray stored = gui.store.readBytes();

    AddWindow* form = openAddWindow(gui);
    QVERIFY(form);
    Record typed = makeRecord("New");
    typeRecord(form, typed);
    typed[position] = text;
    form->panel()->setField(position, text); // as pasted: typing cannot bring such text
    QTest::mouseClick(form->fileButton, Qt::LeftButton);

    QCOMPARE(gui.boxes.shown.size(), 2);
    QCOMPARE(gui.boxes.shown.first(), ASKED_TO_CONTINUE);
    QVERIFY2(gui.boxes.shown.last().contains(QStringLiteral("\"%1\"").arg(label)), qPrintable(gui.boxes.shown.last()));
    QCOMPARE(gui.boxes.shown.last().count(QStringLiteral("Nothing was added; the File is as it was.")), 1);
    QCOMPARE(gui.store.readBytes(), stored);
    QCOMPARE(gui.child<AddWindow>(ChildKind::Add), form);
    QCOMPARE(shownRecord(form), typed);
}

void TestAddWindow::storeFailureKeepsWindowAndText() {
    GuiFrame gui;
    // A directory where the data file belongs: no file can be written there, whoever runs the test.
    QVERIFY(QDir(gui.dir()).mkdir(QStringLiteral("pbook.dat")));
    AddWindow* form = openAddWindow(gui);
    QVERIFY(form);
    typeRecord(form, makeRecord("Bank"));
    QTest::mouseClick(form->fileButton, Qt::LeftButton);

    QCOMPARE(gui.boxes.shown.size(), 2);
    verifyRefusal(gui.boxes.shown.last());
    QCOMPARE(gui.child<AddWindow>(ChildKind::Add), form);
    QCOMPARE(shownRecord(form), makeRecord("Bank"));

    // Once the cause is gone the same window files the record.
    QVERIFY(QDir(gui.dir()).rmdir(QStringLiteral("pbook.dat")));
    gui.boxes.shown.clear();
    QTest::mouseClick(form->fileButton, Qt::LeftButton);
    QCOMPARE(gui.boxes.shown, (QStringList{ASKED_TO_CONTINUE, kAdded}));
    QCOMPARE(gui.store.readBytes(), storedBytes({makeRecord("Bank")}));
}

namespace {
// Lets this process write files of at most `bytes` bytes; a longer write fails (EFBIG) instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }
    bool active() const { return m_active; }

private:
    rlimit m_saved{};
    bool m_active = false;
};
} // namespace

// The file-size limit lets the old file stand and stops the write of the new one part-way, as a full disk would.
void TestAddWindow::writeStoppedPartWayLeavesTheFile() {
    GuiFrame gui;
    const QByteArray old = storedBytes({makeRecord("Zoo")});
    gui.store.writeBytes(old);
    const Record added = makeRecord("Apple");

    AddWindow* form = openAddWindow(gui);
    QVERIFY(form);
    typeRecord(form, added);
    {
        FileSizeLimit limit(static_cast<rlim_t>(old.size() + storedBytes({added}).size() - 1));
        QVERIFY(limit.active());
        QTest::mouseClick(form->fileButton, Qt::LeftButton);
    }

    QCOMPARE(gui.store.readBytes(), old);
    QCOMPARE(gui.boxes.shown.size(), 2);
    verifyRefusal(gui.boxes.shown.last());
    QCOMPARE(gui.child<AddWindow>(ChildKind::Add), form);
    QCOMPARE(shownRecord(form), added);

    // Without the limit the same window files the record, sorted.
    gui.boxes.shown.clear();
    QTest::mouseClick(form->fileButton, Qt::LeftButton);
    QCOMPARE(gui.boxes.shown, (QStringList{ASKED_TO_CONTINUE, kAdded}));
    QCOMPARE(gui.store.readBytes(), storedBytes({added, makeRecord("Zoo")}));
}

QTEST_MAIN(TestAddWindow)
#include "tst_add_window.moc"
