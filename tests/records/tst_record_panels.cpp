// The panels the record windows share: number parsing and range test, the numbered list and its fill, the field
// panel.
#include "gui_frame.h"
#include "platform/password_box.h"
#include "records/list_window.h"
#include "records/parse_number.h"
#include "records/record_field_panel.h"
#include "records/record_finder.h"
#include "records/record_list_fill.h"
#include "records/record_list_panel.h"
#include "records/record_number_entry.h"
#include "records/selection_state.h"
#include "store/record_file.h"
#include "store_fixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <cmath>
#include <limits>

class TestRecordPanels : public QObject {
    Q_OBJECT

private slots:
    void passwordRevealedByItsShortcut();
    void longTextsShowTheirStart_data();
    void longTextsShowTheirStart();
    void parseNumberReadsTheLeadingNumber_data();
    void parseNumberReadsTheLeadingNumber();
    void rangeTest_data();
    void rangeTest();
    void recordNumberOfTakesTheWholePart_data();
    void recordNumberOfTakesTheWholePart();
    void entryStartsBlankAndReadsZero();

    void listLineFormat_data();
    void listLineFormat();
    void listRecordsReadsTheFile_data();
    void listRecordsReadsTheFile();
    void listWindowsFillTheirPanel_data();
    void listWindowsFillTheirPanel();
    void findLooksInTheExtras_data();
    void findLooksInTheExtras();

    void fieldPanelPlacesBoxesAndLabels_data();
    void fieldPanelPlacesBoxesAndLabels();
    void fieldPanelRoundTripsARecord();
    void passwordIsHiddenUntilRevealed();
};

void TestRecordPanels::parseNumberReadsTheLeadingNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("empty") << QString() << 0.0;
    QTest::newRow("single blank") << " " << 0.0;
    QTest::newRow("plain") << "3" << 3.0;
    QTest::newRow("trailing letters") << "3abc" << 3.0;
    QTest::newRow("blank inside") << "1 2" << 12.0;
    QTest::newRow("tab and line feed inside") << "\t1\n2 " << 12.0;
    QTest::newRow("carriage return ends") << "1\r2" << 1.0;
    QTest::newRow("negative") << "-1" << -1.0;
    QTest::newRow("plus sign") << "+4" << 4.0;
    QTest::newRow("blank after sign") << "- 3" << -3.0;
    QTest::newRow("double sign") << "--3" << 0.0;
    QTest::newRow("fraction") << "2.9" << 2.9;
    QTest::newRow("leading point") << ".5" << 0.5;
    QTest::newRow("trailing point") << "7." << 7.0;
    QTest::newRow("second point ends") << "1.2.3" << 1.2;
    QTest::newRow("exponent") << "1.5e2" << 150.0;
    QTest::newRow("capital exponent with sign") << "25E-1" << 2.5;
    QTest::newRow("exponent without digits") << "3e" << 3.0;
    QTest::newRow("exponent sign without digits") << "3e+x" << 3.0;
    QTest::newRow("hexadecimal") << "&H1F" << 31.0;
    QTest::newRow("hexadecimal small letters") << "&hff" << 255.0;
    QTest::newRow("octal") << "&O17" << 15.0;
    QTest::newRow("octal stops at 8") << "&O78" << 7.0;
    QTest::newRow("ampersand alone") << "&" << 0.0;
    QTest::newRow("letters only") << "abc" << 0.0;
    QTest::newRow("point only") << "." << 0.0;
    QTest::newRow("non-ascii digit ends") << QString::fromUtf8("1\u0663") << 1.0;
}

void TestRecordPanels::parseNumberReadsTheLeadingNumber() {
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(parseNumber(text), expected);
}

void TestRecordPanels::rangeTest_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<double>("recordCount");
    QTest::addColumn<bool>("valid");
    QTest::newRow("first") << "1" << 3.0 << true;
    QTest::newRow("last") << "3" << 3.0 << true;
    QTest::newRow("past the end") << "4" << 3.0 << false;
    QTest::newRow("zero") << "0" << 3.0 << false;
    QTest::newRow("negative") << "-1" << 3.0 << false;
    QTest::newRow("blank") << " " << 3.0 << false;
    QTest::newRow("fraction inside") << "2.5" << 3.0 << true;
    QTest::newRow("fraction past the end") << "3.1" << 3.0 << false;
    QTest::newRow("empty book") << "1" << 0.0 << false;
    QTest::newRow("huge") << "1e999" << 3.0 << false;
}

void TestRecordPanels::rangeTest() {
    QFETCH(QString, entry);
    QFETCH(double, recordCount);
    QFETCH(bool, valid);
    SelectionState state;
    state.recordCount = recordCount;
    QCOMPARE(isValidRecordNumber(parseNumber(entry), state), valid);
}

void TestRecordPanels::recordNumberOfTakesTheWholePart_data() {
    QTest::addColumn<double>("number");
    QTest::addColumn<int>("recordNumber"); // 0: names no record
    constexpr int largest = std::numeric_limits<int>::max();
    QTest::newRow("1") << 1.0 << 1;
    QTest::newRow("2.9") << 2.9 << 2;
    QTest::newRow("just below 1") << 0.999 << 0;
    QTest::newRow("0") << 0.0 << 0;
    QTest::newRow("minus 0") << -0.0 << 0;
    QTest::newRow("-1") << -1.0 << 0;
    QTest::newRow("largest record number") << double(largest) << largest;
    QTest::newRow("largest plus a half") << double(largest) + 0.5 << largest;
    QTest::newRow("one past the largest") << double(largest) + 1.0 << 0;
    QTest::newRow("1e300") << 1e300 << 0;
    QTest::newRow("-1e300") << -1e300 << 0;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 0;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0;
}

void TestRecordPanels::recordNumberOfTakesTheWholePart() {
    QFETCH(double, number);
    QFETCH(int, recordNumber);
    const std::optional<int> named = recordNumberOf(number);
    QCOMPARE(named.has_value(), recordNumber != 0);
    if (named)
        QCOMPARE(*named, recordNumber);
}

void TestRecordPanels::entryStartsBlankAndReadsZero() {
    RecordNumberEntry entry;
    QCOMPARE(entry.text(), QStringLiteral(" "));
    QCOMPARE(entry.number(), 0.0);
    entry.setText(QStringLiteral("2 .9x"));
    QCOMPARE(entry.number(), 2.9);
}

void TestRecordPanels::listLineFormat_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("website");
    QTest::addColumn<QString>("line");
    QTest::newRow("record 1") << 1 << "Bank"
                              << " 1       Bank\r\n";
    QTest::newRow("record 10") << 10 << "Mail"
                               << " 10       Mail\r\n";
    QTest::newRow("empty website") << 3 << ""
                                   << " 3       \r\n";
    const QString full(LISTED_CHARACTERS, QLatin1Char('a'));
    QTest::newRow("as long as is listed") << 4 << full << " 4       " + full + "\r\n";
    QTest::newRow("longer: cut, with the mark") << 5 << full + "b"
                                                << " 5       " + full + QChar(0x2026) + "\r\n";
    QTest::newRow("never half a pair") << 6 << full.chopped(1) + QStringLiteral("\U0001F600")
                                       << " 6       " + full.chopped(1) + QChar(0x2026) + "\r\n";
}

void TestRecordPanels::listLineFormat() {
    QFETCH(int, number);
    QFETCH(QString, website);
    QFETCH(QString, line);
    QCOMPARE(recordListLine(number, website), line);
}

namespace {

QList<Record> namedRecords(const QStringList& names) {
    QList<Record> records;
    for (const QString& name : names)
        records.append(makeRecord(name));
    return records;
}

// Two whole records, then a third cut short after its second line.
QByteArray cutShortBytes() {
    return storedBytes(namedRecords({"A", "B"})) + "xC\r\nxC-url\r\n";
}

// A first record whose second line is empty.
QByteArray emptyLineBytes() {
    QByteArray bytes = storedBytes(namedRecords({"A"}));
    bytes.replace("xA-url", "");
    return bytes;
}

} // namespace

void TestRecordPanels::listRecordsReadsTheFile_data() {
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("opened");

    QList<Record> ten;
    QString tenLines;
    for (int i = 0; i < 10; ++i) {
        ten.append(makeRecord(QStringLiteral("site%1").arg(i)));
        tenLines += QStringLiteral(" %1       site%2\r\n").arg(i + 1).arg(i);
    }
    ten[9][RecordField::Website] = QStringLiteral("a,b \"q\"");
    tenLines.replace(QStringLiteral(" 10       site9"), QStringLiteral(" 10       a,b \"q\""));

    using Kind = StoreError::Kind;
    QTest::newRow("ten records") << true << storedBytes(ten) << tenLines << 10 << int(Kind::None) << true;
    QList<Record> longName = namedRecords({"A", "B"});
    longName[0][RecordField::Website] = QString(3'000'000, QLatin1Char('W'));
    QTest::newRow("a name of three million characters")
        << true << storedBytes(longName) << recordListLine(1, longName[0][RecordField::Website]) + " 2       B\r\n"
        << 2 << int(Kind::None) << true;
    QTest::newRow("empty file") << true << QByteArray() << QString() << 0 << int(Kind::None) << true;
    QTest::newRow("missing file") << false << QByteArray() << QString() << 0 << int(Kind::MissingFile) << false;
    QTest::newRow("last record cut short") << true << cutShortBytes() << " 1       A\r\n 2       B\r\n"
                                           << 2 << int(Kind::ReadPastEnd) << true;
    QTest::newRow("empty line in the first record")
        << true << emptyLineBytes() << QString() << 0 << int(Kind::EmptyLine) << true;
}

void TestRecordPanels::listRecordsReadsTheFile() {
    QFETCH(bool, exists);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, lines);
    QFETCH(int, count);
    QFETCH(int, error);
    QFETCH(bool, opened);
    StoreFixture fixture;
    if (exists)
        fixture.writeBytes(bytes);
    const RecordListFill fill = listRecords(RecordFile(fixture.dir(), nullptr));
    QCOMPARE(fill.lines, lines);
    QCOMPARE(fill.count, count);
    QCOMPARE(int(fill.status.error().kind), error);
    QCOMPARE(fill.opened, opened);
}

namespace {

// Three records of a protected book: the first holds every kind of extra, the second none, the third notes in
// letters beyond ASCII and a tag.
RecordListFill extrasFill(const QString& header) {
    QList<Record> records = namedRecords({"Alpha", "Beta", "Gamma"});
    RecordExtras& alpha = records[0].extras;
    alpha.oneTimeCode = QStringLiteral("otpauth://totp/Alpha?secret=JBSWY3DPEHPK3PXP");
    alpha.notes = QStringLiteral("Branch Office\nIBAN DE44 5001\r\nsecond line");
    alpha.webLocations = {QStringLiteral("https://login.alpha.example"), QStringLiteral("https://m.alpha.example")};
    alpha.ownFields = {{QStringLiteral("PIN"), QStringLiteral("4711"), true},
                       {QStringLiteral("Account number"), QStringLiteral("998877"), false}};
    alpha.tags = {QStringLiteral("Finance"), QStringLiteral("work")};
    records[2].extras.notes = QStringLiteral("Ünïcode Straße");
    records[2].extras.tags = {QStringLiteral("Travel")};
    RecordListFill fill;
    fill.lines = header;
    int number = 0;
    for (const Record& record : records) {
        const QByteArray block = storedBytes({record});
        addListedRecord(fill, ++number, RecordLines(block), record.extras);
    }
    fill.lineStarts.push_back(fill.lines.size());
    return fill;
}

// The record numbers a found list shows after its header.
QList<int> foundNumbers(const QString& text, const QString& header) {
    QList<int> numbers;
    for (const QString& line : text.mid(header.size()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        numbers.append(line.section(QLatin1Char(' '), 1, 1).toInt());
    return numbers;
}

} // namespace

void TestRecordPanels::findLooksInTheExtras_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("found");
    QTest::newRow("a field still") << "beta-user" << QList<int>{2};
    QTest::newRow("notes, any case") << "BRANCH office" << QList<int>{1};
    QTest::newRow("a later line of the notes") << "iban de44" << QList<int>{1};
    QTest::newRow("the end of the notes") << "second line" << QList<int>{1};
    QTest::newRow("further web location") << "m.alpha" << QList<int>{1};
    QTest::newRow("own field's name") << "account num" << QList<int>{1};
    QTest::newRow("shown own field's value") << "998877" << QList<int>{1};
    QTest::newRow("hidden own field's name") << "pin" << QList<int>{1};
    QTest::newRow("tag") << "financ" << QList<int>{1};
    QTest::newRow("second tag") << "WORK" << QList<int>{1};
    QTest::newRow("letters beyond ASCII, any case") << QStringLiteral("ÜNÏCODE STRAßE") << QList<int>{3};
    QTest::newRow("several records") << "a" << QList<int>{1, 2, 3};
    QTest::newRow("never a hidden own field's value") << "4711" << QList<int>{};
    QTest::newRow("never the one-time code") << "jbswy3dp" << QList<int>{};
    QTest::newRow("never the one-time code's address") << "otpauth" << QList<int>{};
    QTest::newRow("never the password") << "alpha-pw" << QList<int>{};
    QTest::newRow("never the answers") << "alpha-f5" << QList<int>{};
    QTest::newRow("not across two extras") << "5001https" << QList<int>{};
    QTest::newRow("not across a tag and the next") << "financework" << QList<int>{};
    QTest::newRow("not across a field and the notes") << "alpha-userbranch" << QList<int>{};
    QTest::newRow("not across an own field's name and value") << "account number998877" << QList<int>{};
}

void TestRecordPanels::findLooksInTheExtras() {
    QFETCH(QString, typed);
    QFETCH(QList<int>, found);
    const QString header = QStringLiteral("Rec.No.  Name\r\n\r\n");
    const RecordFinder finder(extrasFill(header), header);
    const RecordFinder::Found result = finder.find(typed);
    QCOMPARE(foundNumbers(result.text, header), found);
    QCOMPARE(result.matches, found.size());
}

// The list windows apply the fill to their panel and to recordCount: the header before or after the file is
// opened, and on a failure the panel keeps what it holds, the count keeps its value and the message shows.
void TestRecordPanels::listWindowsFillTheirPanel_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("listText");
    QTest::addColumn<double>("recordCount"); // it was 7 before
    QTest::addColumn<bool>("failureShown");

    const QByteArray three = storedBytes(namedRecords({"A", "B", "C"}));
    const QString threeLines = QStringLiteral(" 1       A\r\n 2       B\r\n 3       C\r\n");
    const QString select = QStringLiteral("Rec.No.  Name\r\n\r\n");
    const QString editList = QStringLiteral("Rec.No.   Name\r\n\r\n");
    const int selectKind = int(ChildKind::Select);
    const int editListKind = int(ChildKind::EditList);

    QTest::newRow("select, three records") << selectKind << true << three << select + threeLines << 3.0 << false;
    QTest::newRow("edit list, three records") << editListKind << true << three << editList + threeLines << 3.0 << false;
    QTest::newRow("select, empty file") << selectKind << true << QByteArray() << select << 0.0 << false;
    QTest::newRow("select, missing file keeps its blank") << selectKind << false << QByteArray() << " " << 7.0 << true;
    QTest::newRow("edit list, missing file shows its header")
        << editListKind << false << QByteArray() << editList << 7.0 << true;
    QTest::newRow("select, cut short") << selectKind << true << cutShortBytes()
                                       << select + " 1       A\r\n 2       B\r\n"
                                       << 7.0 << true;
    QTest::newRow("edit list, cut short")
        << editListKind << true << cutShortBytes() << editList + " 1       A\r\n 2       B\r\n"
        << 7.0 << true;
    QTest::newRow("select, opened but damaged at once")
        << selectKind << true << emptyLineBytes() << select << 7.0 << true;
}

void TestRecordPanels::listWindowsFillTheirPanel() {
    QFETCH(int, kind);
    QFETCH(bool, exists);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, listText);
    QFETCH(double, recordCount);
    QFETCH(bool, failureShown);
    GuiFrame gui;
    gui.closeAllChildren();
    if (exists)
        gui.store.writeBytes(bytes);
    gui.frame().context().selection.recordCount = 7;

    gui.frame().openChild(ChildKind(kind));
    auto* window = qobject_cast<ListWindow*>(gui.frame().child(ChildKind(kind)));
    QVERIFY(window);
    QCOMPARE(window->recordList->listText(), listText);
    QCOMPARE(window->recordList->toPlainText(),
             QString(listText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QCOMPARE(gui.frame().context().selection.recordCount, recordCount);
    const QString failure = QStringLiteral("The Directory is empty.\r\n\r\nUse ADD NAME Option now");
    QCOMPARE(gui.boxes.shown, failureShown ? QStringList{failure} : QStringList{});
}

void TestRecordPanels::fieldPanelPlacesBoxesAndLabels_data() {
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("labelName");
    QTest::addColumn<QString>("labelText");
    QTest::addColumn<QRect>("labelRect"); // pixels: twips / 15
    QTest::addColumn<QRect>("boxRect");
    // Add window: base places.
    QTest::newRow("add website") << int(FieldPanelLayout::Add) << 0 << "Label1(10)"
                                 << "Website" << QRect(96, 112, 89, 25) << QRect(208, 112, 321, 28);
    QTest::newRow("add password") << int(FieldPanelLayout::Add) << 3 << "Label1(11)"
                                  << "Password" << QRect(104, 264, 81, 25) << QRect(208, 256, 321, 28);
    QTest::newRow("add item 1") << int(FieldPanelLayout::Add) << 10 << "Label1(4)"
                                << "Item 1" << QRect(608, 304, 57, 25) << QRect(680, 304, 305, 28);
    QTest::newRow("add question 2") << int(FieldPanelLayout::Add) << 6 << "Label1(2)"
                                    << "Security Ques,  2" << QRect(40, 416, 145, 25) << QRect(208, 416, 321, 28);
    // View window: 120 right, 720 down.
    QTest::newRow("view answer 3") << int(FieldPanelLayout::View) << 9 << "Label1(7)"
                                   << "Answer 3" << QRect(576, 520, 105, 25) << QRect(688, 520, 305, 28);
    // Edit window: 600 up, the Item 1 row 480 up.
    QTest::newRow("edit website") << int(FieldPanelLayout::Edit) << 0 << "Label1(10)"
                                  << "Website" << QRect(96, 72, 89, 25) << QRect(208, 72, 321, 28);
    QTest::newRow("edit item 1") << int(FieldPanelLayout::Edit) << 10 << "Label1(4)"
                                 << "Item 1" << QRect(608, 272, 57, 25) << QRect(680, 272, 305, 28);
}

void TestRecordPanels::fieldPanelPlacesBoxesAndLabels() {
    QFETCH(int, layout);
    QFETCH(int, position);
    QFETCH(QString, labelName);
    QFETCH(QString, labelText);
    QFETCH(QRect, labelRect);
    QFETCH(QRect, boxRect);
    QWidget window;
    RecordFieldPanel panel(&window, FieldPanelLayout(layout));
    auto* box = window.findChild<QLineEdit*>(QStringLiteral("Text1(%1)").arg(position));
    auto* label = window.findChild<QLabel*>(labelName);
    QVERIFY(box && label);
    QCOMPARE(box, panel.fieldBoxes[std::size_t(position)]);
    QCOMPARE(label, panel.fieldLabels[std::size_t(position)]);
    QCOMPARE(label->text(), labelText);
    // A label too narrow for its text in the font at hand grows to the left; its right edge stays in place.
    QCOMPARE(label->geometry().adjusted(label->width() - labelRect.width(), 0, 0, 0), labelRect);
    QVERIFY(label->width() >= label->sizeHint().width() || label->x() == 0);
    QCOMPARE(box->geometry(), boxRect);
    QCOMPARE(box->accessibleName(), labelText);
    QCOMPARE(label->buddy(), box);
    QVERIFY(label->font().bold());
    QCOMPARE(box->font().pointSizeF(), position == 4 ? 9.75 : 12.0);
}

void TestRecordPanels::fieldPanelRoundTripsARecord() {
    QWidget window;
    RecordFieldPanel panel(&window, FieldPanelLayout::Edit);
    Record r = makeRecord(QStringLiteral("Bank"));
    r[RecordField::Password] = QStringLiteral("p,w\"d");
    panel.setRecord(r);
    QCOMPARE(panel.record(), r);
    QCOMPARE(panel.fieldBoxes[3]->text(), QStringLiteral("p,w\"d"));
    panel.clear();
    QCOMPARE(panel.record(), Record{});
}

void TestRecordPanels::passwordIsHiddenUntilRevealed() {
    QWidget window;
    RecordFieldPanel panel(&window, FieldPanelLayout::Add);
    QLineEdit* password = panel.fieldBoxes[3];
    for (int k = 0; k < FIELDS_PER_RECORD; ++k)
        QCOMPARE(panel.fieldBoxes[std::size_t(k)]->echoMode(), k == 3 ? QLineEdit::Password : QLineEdit::Normal);
    auto* reveal = password->findChild<QAction*>(QStringLiteral("revealPassword"));
    QVERIFY(reveal);
    reveal->trigger();
    QCOMPARE(password->echoMode(), QLineEdit::Normal);
    reveal->trigger();
    QCOMPARE(password->echoMode(), QLineEdit::Password);
}

// The keyboard shows and hides the password by the eye's shortcut while the box has the focus; the eye is no tab stop,
// and the box tells assistive technology the shortcut.
void TestRecordPanels::passwordRevealedByItsShortcut() {
    GuiFrame gui;
    gui.clickMenu(QStringLiteral("xadd"));
    auto* password = gui.frame().findChild<QLineEdit*>(QStringLiteral("Text1(3)"));
    QVERIFY(password);
    password->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(password));
    QTest::keyClick(password, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(password->echoMode(), QLineEdit::Normal);
    QTest::keyClick(password, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QVERIFY2(password->accessibleDescription().contains(REVEAL_SHORTCUT.toString(QKeySequence::NativeText)),
             qPrintable(password->accessibleDescription()));
    // Elsewhere the keys do not reach it.
    auto* user = gui.frame().findChild<QLineEdit*>(QStringLiteral("Text1(2)"));
    user->setFocus();
    QTest::keyClick(user, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    // Tab goes from the password box to the next box, past the eye.
    password->setFocus();
    QTest::keyClick(password, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Text1(4)"));
}

// A text longer than its box shows from its first character in the windows that fill the boxes.
void TestRecordPanels::longTextsShowTheirStart_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("view") << int(ChildKind::View);
    QTest::newRow("edit") << int(ChildKind::Edit);
}

void TestRecordPanels::longTextsShowTheirStart() {
    QFETCH(int, kind);
    GuiFrame gui;
    gui.closeAllChildren();
    Record record = makeRecord(QStringLiteral("Bank"));
    record[RecordField::WebLocation] = QStringLiteral("https://www.example.org/") + QString(200, QLatin1Char('a'));
    record[RecordField::Item1] = QString(300, QLatin1Char('b')) + QStringLiteral("END");
    gui.store.writeRecords({record});
    gui.frame().context().selection.selectedRecord = 1;
    gui.frame().openChild(ChildKind(kind));
    ChildWindow* window = gui.frame().child(ChildKind(kind));
    QVERIFY(window);
    QApplication::processEvents();
    for (int k : {int(RecordField::WebLocation), int(RecordField::Item1)}) {
        auto* box = window->findChild<QLineEdit*>(QStringLiteral("Text1(%1)").arg(k));
        QCOMPARE(box->text(), record[k]);
        QCOMPARE(box->cursorPosition(), 0);
        // The caret, at the start, shows at the box's left edge: the first characters are the ones in view.
        QVERIFY(box->inputMethodQuery(Qt::ImCursorRectangle).toRect().x() < box->width() / 4);
    }
}

QTEST_MAIN(TestRecordPanels)
#include "tst_record_panels.moc"
