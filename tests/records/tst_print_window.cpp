#include "gui_frame.h"
#include "gui_windows_helpers.h"
#include "platform/twips.h"
#include "records/listing.h"
#include "records/print_window.h"
#include "records/record_list_panel.h"
#include "records/record_number_entry.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest>

#include <algorithm>

namespace {

// The frame's "Print" command.
PrintWindow* openPrint(GuiFrame& gui) {
    gui.clickMenu(QStringLiteral("xsort"));
    return gui.child<PrintWindow>(ChildKind::Print);
}

const QString kSingle = QStringLiteral("Varnolet Listing");

} // namespace

class TestPrintWindow : public QObject {
    Q_OBJECT
private slots:
    void printWindowAsItOpens();
    void allRecordsFiveToAPage();
    void emptyItemPrintsItsLabelAlone();
    void emptyFilePrintsOneHeader();
    void allRecordsCountsLinesOverEleven();
    void singleRecord_data();
    void singleRecord();
    void nothingIsPrinted_data();
    void nothingIsPrinted();
    void printerProblems_data();
    void printerProblems();
    void allRecordsOnTenPages();
    void headerFitsThePage_data();
    void headerFitsThePage();
    void longFieldsGoOnAtTheirColumn_data();
    void longFieldsGoOnAtTheirColumn();
    void wrappedLinesAsPrinted_data();
    void wrappedLinesAsPrinted();
    void blockThatNoLongerFitsStartsTheNextPage();
    void blockLongerThanAPageRunsOver();
    void linesOtherThanRecordsPageAfterPage();
    void progress_data();
    void progress();
    void noJobWhileTheBoxIsOpen_data();
    void noJobWhileTheBoxIsOpen();
    void theBookIsReadAgainAsItPrints();
};

void TestPrintWindow::printWindowAsItOpens() {
    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords(numberedRecords(2));
    PrintWindow* form = openPrint(gui);
    QVERIFY(form);
    QCOMPARE(form->recordList->listText(),
             QStringLiteral("Rec.No.   Name\r\n\r\n 1       Site01\r\n 2       Site02\r\n"));
    QCOMPARE(gui.frame().context().selection.recordCount, 2.0);

    QMdiSubWindow* sub = gui.frame().subWindow(ChildKind::Print);
    QCOMPARE(sub->windowTitle(), QStringLiteral("Print"));
    QVERIFY(sub->isMaximized());
    QVERIFY(!(sub->windowFlags() & Qt::WindowSystemMenuHint));
    QCOMPARE(backgroundOf(form), QColor(192, 255, 192));
    QVERIFY(!form->continueButton);
    QCOMPARE(form->recordList->geometry(), twipsRect(360, 600, 6135, 9735));
    QCOMPARE(form->numberBox->geometry(), twipsRect(7800, 2400, 1215, 420));
    QCOMPARE(form->numberBox->text(), QStringLiteral(" "));
    QCOMPARE(form->titleLabel->text(), QStringLiteral("Print Records"));
    QCOMPARE(form->titleLabel->alignment(), Qt::AlignCenter);
    QCOMPARE(form->titleLabel->font().pointSizeF(), 13.5);
    QCOMPARE(form->promptLabel->objectName(), QStringLiteral("S(0)"));
    QCOMPARE(form->promptLabel->text(), QStringLiteral("Select Single Record"));
    QCOMPARE(form->promptLabel->pos(), twipsPoint(7080, 1560));
    QCOMPARE(form->printSingleButton->text(), QStringLiteral("Print Single Record"));
    QCOMPARE(form->printSingleButton->geometry(), twipsRect(7200, 3480, 2775, 735));
    QCOMPARE(form->printAllButton->text(), QStringLiteral("Print All Records"));
    QCOMPARE(form->printAllButton->geometry(), twipsRect(10680, 3480, 2775, 735));
    QVERIFY(form->printAllButton->font().bold() && form->printSingleButton->font().bold());
    QCOMPARE(form->printAllButton->font().pointSizeF(), 12.0);
    QCOMPARE(form->noteLabel->text(), QStringLiteral("Note:  If no Names appear use ADD NAME Option immediately."));
    QCOMPARE(form->noteLabel->pos(), twipsPoint(6960, 6720));
    verifyOnlyExitCommand(gui, QStringLiteral("xform6"));
    QCOMPARE(tabWalk(5), (QStringList{"Command3", "Command4", "Text2", "Text1", "findBox", "Command3"}));
    QCOMPARE(gui.boxes.shown, QStringList{});

    gui.clickMenu(QStringLiteral("xform6"));
    QVERIFY(!gui.frame().isOpen(ChildKind::Print));
    QVERIFY(gui.printer.documents.isEmpty());
}

void TestPrintWindow::allRecordsFiveToAPage() {
    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords(numberedRecords(11));
    const QByteArray before = gui.store.readBytes();
    PrintWindow* form = openPrint(gui);
    gui.frame().context().selection.recordCount = 0; // the print counts anew
    // The find box narrows what the list shows, never what "Print All Records" prints.
    QTest::keyClicks(form->findBox, QStringLiteral("site07"));
    QCOMPARE(form->recordList->lineCount(), 4); // header, empty line, Site07, the empty last line
    QTest::mouseClick(form->printAllButton, Qt::LeftButton);

    QCOMPARE(gui.boxes.shown,
             (QStringList{QStringLiteral("Do you want to continue ? "), QStringLiteral("Turn on the printer")}));
    QCOMPARE(gui.printer.fonts, QStringList{QStringLiteral("courrier 12")});
    QCOMPARE(gui.printer.documents.size(), 1);
    QCOMPARE(gui.printer.documents[0].size(), 3);
    QCOMPARE(gui.printer.documents[0], expectedAllRecordsListing(11));
    QCOMPARE(gui.frame().context().selection.recordCount, 11.0);
    QCOMPARE(gui.store.readBytes(), before);
}

void TestPrintWindow::emptyItemPrintsItsLabelAlone() {
    GuiFrame gui;
    gui.closeAllChildren();
    Record r = makeRecord(QStringLiteral("Bank"));
    r[RecordField::Item1].clear();
    gui.store.writeRecords({r});
    QTest::mouseClick(openPrint(gui)->printAllButton, Qt::LeftButton);
    QCOMPARE(gui.printer.documents.size(), 1);
    QCOMPARE(gui.printer.documents[0][0].at(3 + 4), (PrintedLine{60, QStringLiteral("Item 1  ")}));
}

void TestPrintWindow::emptyFilePrintsOneHeader() {
    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeBytes(QByteArray());
    PrintWindow* form = openPrint(gui);
    gui.frame().context().selection.recordCount = 5;
    QTest::mouseClick(form->printAllButton, Qt::LeftButton);
    QCOMPARE(gui.printer.documents.size(), 1);
    QCOMPARE(gui.printer.documents[0], expectedAllRecordsListing(0));
    QCOMPARE(gui.frame().context().selection.recordCount, 0.0);
}

// "Print All Records" counts the file's lines over eleven: a last record cut short leaves a fraction, which the
// next single print checks the typed number against. Only the whole records print.
void TestPrintWindow::allRecordsCountsLinesOverEleven() {
    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords(numberedRecords(2));
    PrintWindow* form = openPrint(gui);
    gui.store.writeBytes(gui.store.readBytes() + "xSite03\r\nxSite03-url\r\n");
    QTest::mouseClick(form->printAllButton, Qt::LeftButton);
    QCOMPARE(gui.printer.documents.size(), 1);
    QCOMPARE(gui.printer.documents[0], expectedAllRecordsListing(2));
    QCOMPARE(gui.frame().context().selection.recordCount, 24.0 / 11);

    // 2.5 lies past 24/11 (about 2.18), 2.1 does not.
    enterNumberAndPress(form->numberBox, QStringLiteral("2.5"), form->printSingleButton);
    QCOMPARE(gui.boxes.shown.last(), QStringLiteral("Invalid Record Number"));
    form->numberBox->clear();
    enterNumberAndPress(form->numberBox, QStringLiteral("2.1"), form->printSingleButton);
    QCOMPARE(gui.printer.documents.size(), 2);
    QCOMPARE(gui.printer.documents[1], (PrintedDocument{expectedHeader(kSingle, 1) + expectedBlock("Site02")}));
}

void TestPrintWindow::singleRecord_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("printed");
    QTest::newRow("the last of three") << "3"
                                       << "Site03";
    QTest::newRow("the whole part of 2.9") << "2.9"
                                           << "Site02";
    QTest::newRow("the first") << "1"
                               << "Site01";
}

void TestPrintWindow::singleRecord() {
    QFETCH(QString, typed);
    QFETCH(QString, printed);
    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords(numberedRecords(3));
    PrintWindow* form = openPrint(gui);
    enterNumberAndPress(form->numberBox, typed, form->printSingleButton);

    QCOMPARE(gui.boxes.shown,
             (QStringList{QStringLiteral("Do you want to continue ? "), QStringLiteral("Turn on the printer")}));
    QCOMPARE(gui.printer.documents.size(), 1);
    QCOMPARE(gui.printer.documents[0], (PrintedDocument{expectedHeader(kSingle, 1) + expectedBlock(printed)}));
    QCOMPARE(gui.frame().context().selection.selectedRecord, typed.toDouble());
}

// Each row ends with nothing printed, no job left open, and the messages given.
void TestPrintWindow::nothingIsPrinted_data() {
    QTest::addColumn<QByteArray>("file"); // "missing" for no file
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("shown");

    const QString ask = QStringLiteral("Do you want to continue ? ");
    const QByteArray three = storedBytes(numberedRecords(3));
    // Record 2's fourth line is empty: the count says three records, the read stops inside the second.
    QByteArray damaged = three;
    const int lineStart = damaged.indexOf("xSite02-pw");
    damaged.replace(lineStart, 10, QByteArray());
    QTest::newRow("all, No") << three << "Command3"
                             << "" << false << QStringList{ask};
    QTest::newRow("single, No") << three << "Command4"
                                << "2" << false << QStringList{ask};
    QTest::newRow("single, 0") << three << "Command4"
                               << "0" << true << QStringList{ask, QStringLiteral("Invalid Record Number")};
    QTest::newRow("single, past the last") << three << "Command4"
                                           << "4" << true << QStringList{ask, QStringLiteral("Invalid Record Number")};
    QTest::newRow("all, missing file") << QByteArray("missing") << "Command3"
                                       << "" << true
                                       << QStringList{ask, QStringLiteral(
                                                               "The file is empty.\r\n\r\nUse ADD NAME option now.")};
    QTest::newRow("single, missing file") << QByteArray("missing") << "Command4"
                                          << "1" << true << QStringList{ask, PRINT_SINGLE_FAILURE_TEXT};
    QTest::newRow("all, damaged part-way")
        << damaged << "Command3"
        << "" << true << QStringList{ask, QStringLiteral("The file is empty.\r\n\r\nUse ADD NAME option now.")};
    QTest::newRow("single, damaged record") << damaged << "Command4"
                                            << "2" << true << QStringList{ask, PRINT_SINGLE_FAILURE_TEXT};
    QTest::newRow("single, cut short since the list") << three.left(three.size() - 30) << "Command4"
                                                      << "3" << true << QStringList{ask, PRINT_SINGLE_FAILURE_TEXT};
}

void TestPrintWindow::nothingIsPrinted() {
    QFETCH(QByteArray, file);
    QFETCH(QString, button);
    QFETCH(QString, typed);
    QFETCH(bool, answer);
    QFETCH(QStringList, shown);
    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords(numberedRecords(3));
    PrintWindow* form = openPrint(gui);
    QCOMPARE(gui.frame().context().selection.recordCount, 3.0);
    // The file changes behind the open window.
    if (file == "missing")
        QVERIFY(QFile::remove(gui.store.dataFile()));
    else
        gui.store.writeBytes(file);

    gui.boxes.answers = {answer};
    auto* pressed = form->findChild<QPushButton*>(button);
    QVERIFY(pressed);
    enterNumberAndPress(form->numberBox, typed, pressed);
    QCOMPARE(gui.boxes.shown, shown);
    QVERIFY(gui.printer.documents.isEmpty());
    QVERIFY(!gui.printer.jobUnderWay()); // no job was begun, and the printer found was let go
    QVERIFY(!gui.printer.printerFound());
    QCOMPARE(gui.printer.linesPrintedOutsideAJob, 0);
    QVERIFY(gui.frame().isOpen(ChildKind::Print));
}

void TestPrintWindow::printerProblems_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("turnedOn"); // "Turn on the printer" was shown before the problem
    QTest::addColumn<int>("aborted");
    QTest::newRow("no printer") << "noPrinter" << false << 0;
    QTest::newRow("job refused") << "refuseJob" << true << 0;
    QTest::newRow("new page fails") << "failNewPage" << true << 1;
    QTest::newRow("end of document fails") << "failEnd" << true << 0;
}

void TestPrintWindow::printerProblems() {
    QFETCH(QString, fault);
    QFETCH(bool, turnedOn);
    QFETCH(int, aborted);
    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords(numberedRecords(6));
    gui.printer.noPrinter = fault == "noPrinter";
    gui.printer.failNewPage = fault == "failNewPage";
    gui.printer.failEnd = fault == "failEnd";
    gui.printer.refuseJob = fault == "refuseJob";
    QTest::mouseClick(openPrint(gui)->printAllButton, Qt::LeftButton);

    QStringList expected{QStringLiteral("Do you want to continue ? ")};
    if (turnedOn)
        expected.append(QStringLiteral("Turn on the printer"));
    expected.append(gui.printer.problem());
    QCOMPARE(gui.boxes.shown, expected);
    QVERIFY(!gui.printer.problem().isEmpty());
    QVERIFY(gui.printer.documents.isEmpty());
    QVERIFY(!gui.printer.jobUnderWay());
    QCOMPARE(gui.printer.aborted, aborted);
}

// Page 10 onwards: the header, one column wider again, still fits A4.
void TestPrintWindow::allRecordsOnTenPages() {
    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords(numberedRecords(46));
    QTest::mouseClick(openPrint(gui)->printAllButton, Qt::LeftButton);
    QCOMPARE(gui.printer.documents.size(), 1);
    QCOMPARE(gui.printer.documents[0].size(), 10);
    QCOMPARE(
        gui.printer.documents[0][9][1],
        (PrintedLine{10, QStringLiteral("Address Book Listing             Date:  07-04-2031            Page  10")}));
    QCOMPARE(gui.printer.documents[0], expectedAllRecordsListing(46));
    QCOMPARE(gui.printer.linesPastTheRoom, 0);
}

// The header on pages of several widths: the blanks before "Page" give way first, then those before "Date:", two
// of each staying; a page narrower still takes the header on two lines.
void TestPrintWindow::headerFitsThePage_data() {
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<int>("page");
    QTest::addColumn<QList<ListingLine>>("lines");
    const QString all = QStringLiteral("Address Book Listing");
    const auto one = [](const QString& text) { return QList<ListingLine>{{}, {10, text}, {}}; };
    QTest::newRow("room to spare") << 200 << all << 1
                                   << one("Address Book Listing            Date:  07-04-2031               Page  1");
    QTest::newRow("single record on A4") << 79 << kSingle << 1
                                         << one("Varnolet Listing            Date:  07-04-2031               Page  1");
    QTest::newRow("A4, page 1") << 79 << all << 1
                                << one("Address Book Listing            Date:  07-04-2031              Page  1");
    QTest::newRow("A4, page 2") << 79 << all << 2
                                << one("Address Book Listing             Date:  07-04-2031             Page  2");
    QTest::newRow("Letter, page 9") << 81 << all << 9
                                    << one("Address Book Listing             Date:  07-04-2031               Page  9");
    QTest::newRow("Letter, page 10") << 81 << all << 10
                                     << one("Address Book Listing             Date:  07-04-2031              Page  10");
    QTest::newRow("A4, page 20000") << 79 << all << 20000
                                    << one("Address Book Listing             Date:  07-04-2031         Page  20000");
    QTest::newRow("both runs give way") << 60 << all << 1 << one("Address Book Listing     Date:  07-04-2031  Page  1");
    QTest::newRow("two lines") << 40 << all << 1
                               << QList<ListingLine>{{},
                                                     {10, QStringLiteral("Address Book Listing  Date:  ")},
                                                     {10, QStringLiteral("07-04-2031  Page  1")},
                                                     {}};
}

void TestPrintWindow::headerFitsThePage() {
    QFETCH(int, columns);
    QFETCH(QString, heading);
    QFETCH(int, page);
    QFETCH(QList<ListingLine>, lines);
    QCOMPARE(ListingHeader(heading, QStringLiteral("07-04-2031"), page, columns), lines);
}

namespace {

// A text of `length` characters that shows where each character came from.
QString longText(const QString& start, int length) {
    QString text = start;
    for (int i = 0; text.size() < length; ++i)
        text += QString::number(i % 10);
    return text.left(length);
}

// The lines of the one block printed by a single-record print of `record` on A4.
PrintedPage printedBlock(const Record& record) {
    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords({record});
    PrintWindow* form = openPrint(gui);
    enterNumberAndPress(form->numberBox, QStringLiteral("1"), form->printSingleButton);
    if (gui.printer.documents.size() != 1 || gui.printer.documents[0].size() != 1 || gui.printer.linesPastTheRoom)
        return {};
    return gui.printer.documents[0][0].mid(3);
}

} // namespace

// A field longer than the room to the right edge goes on, character for character, on lines that start at the
// field's column; no line runs past the edge (the recording printer counts any that does).
void TestPrintWindow::longFieldsGoOnAtTheirColumn_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("column");
    QTest::newRow("web address of 51") << int(RecordField::WebLocation) << 51 << "Web Location (URL)  :  " << 33;
    QTest::newRow("web address of 500") << int(RecordField::WebLocation) << 500 << "Web Location (URL)  :  " << 33;
    QTest::newRow("password of 300") << int(RecordField::Password) << 300 << "Password                   :  " << 40;
    QTest::newRow("user name of 48") << int(RecordField::UserName) << 48 << "User Name                 :  " << 39;
    QTest::newRow("Item 1 of 500") << int(RecordField::Item1) << 500 << "Item 1  " << 68;
    QTest::newRow("question of 200") << int(RecordField::SecurityQuestion2) << 200 << "Security Ques. 2  " << 28;
}

void TestPrintWindow::longFieldsGoOnAtTheirColumn() {
    QFETCH(int, field);
    QFETCH(int, length);
    QFETCH(QString, label);
    QFETCH(int, column);
    Record record = makeRecord(QStringLiteral("Bank"));
    record[field] = longText(QStringLiteral("F"), length);
    const PrintedPage block = printedBlock(record);
    QVERIFY(!block.isEmpty());

    int at = 0;
    while (at < block.size() && !block[at].text.startsWith(label))
        ++at;
    QVERIFY(at < block.size());
    QString whole = block[at].text;
    int next = at + 1;
    for (; next < block.size() && block[next].position == column; ++next)
        whole += block[next].text;
    const int continuations = next - at - 1;
    QVERIFY(continuations >= 1);
    QVERIFY(whole.startsWith(label + record[field]));
    // The block is ten lines and the continuation lines, the others as they were.
    QCOMPARE(block.size(), 10 + continuations);
    QCOMPARE(block.last(), (PrintedLine{10, QString(64, QLatin1Char('-'))}));
}

// The continuation lines exactly, where a label does not fit in what is left of a line.
void TestPrintWindow::wrappedLinesAsPrinted_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<PrintedPage>("lines");
    const QString address51 = QStringLiteral("https://accounts.example.org/login?next=/home&x=123");
    QTest::newRow("web address of 51 on A4")
        << int(RecordField::WebLocation) << address51
        << PrintedPage{{10, QStringLiteral("Web Location (URL)  :  ") + address51.left(47)}, {33, address51.mid(47)}};
    const QString question = QStringLiteral("What was the name of the street you grew up on");
    QTest::newRow("answer's label to the next line")
        << int(RecordField::SecurityQuestion1) << question
        << PrintedPage{{10, QStringLiteral("Security Ques. 1  ") + question},
                       {28, QStringLiteral("    Ans.1  Bank-f5")}};
}

void TestPrintWindow::wrappedLinesAsPrinted() {
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(PrintedPage, lines);
    Record record = makeRecord(QStringLiteral("Bank"));
    record[field] = text;
    const PrintedPage block = printedBlock(record);
    QCOMPARE(block.size(), 11);
    QVERIFY2(std::search(block.begin(), block.end(), lines.begin(), lines.end()) != block.end(),
             qPrintable(QStringLiteral("%1 / %2").arg(block[1].text, block[2].text)));
}

// Four blocks fill 43 of A4's 60 lines; a fifth grown to 22 lines by a long password goes to the next page, which
// then holds it and the blocks after it.
void TestPrintWindow::blockThatNoLongerFitsStartsTheNextPage() {
    GuiFrame gui;
    gui.closeAllChildren();
    QList<Record> records = numberedRecords(7);
    records[4][RecordField::Password] = longText(QStringLiteral("P"), 500);
    gui.store.writeRecords(records);
    QTest::mouseClick(openPrint(gui)->printAllButton, Qt::LeftButton);
    QCOMPARE(gui.printer.documents.size(), 1);
    const PrintedDocument& pages = gui.printer.documents[0];
    QCOMPARE(pages.size(), 2);
    const QString all = QStringLiteral("Address Book Listing");
    QCOMPARE(pages[0], expectedHeader(all, 1) + expectedBlock("Site01") + expectedBlock("Site02") +
                           expectedBlock("Site03") + expectedBlock("Site04"));
    QCOMPARE(pages[1].size(), 3 + 22 + 10 + 10);
    QCOMPARE(pages[1].mid(0, 4), expectedHeader(all, 2) + PrintedPage{expectedBlock("Site05")[0]});
    QCOMPARE(pages[1].mid(25), expectedBlock("Site06") + expectedBlock("Site07"));
    QCOMPARE(gui.progress.started, QList<int>{2});
    QCOMPARE(gui.printer.linesPastTheRoom, 0);
}

// A block of 79 lines (an Item 1 of 840 characters, twelve to a line) starts on a new page and runs over to the
// next, which has its header; the block after it follows on that page.
void TestPrintWindow::blockLongerThanAPageRunsOver() {
    GuiFrame gui;
    gui.closeAllChildren();
    QList<Record> records = numberedRecords(3);
    const QString note = longText(QStringLiteral("N"), 840);
    records[1][RecordField::Item1] = note;
    gui.store.writeRecords(records);
    QTest::mouseClick(openPrint(gui)->printAllButton, Qt::LeftButton);
    QCOMPARE(gui.printer.documents.size(), 1);
    const PrintedDocument& pages = gui.printer.documents[0];
    QCOMPARE(pages.size(), 3);
    const QString all = QStringLiteral("Address Book Listing");
    QCOMPARE(pages[0], expectedHeader(all, 1) + expectedBlock("Site01"));
    QCOMPARE(pages[1].size(), 60);
    QCOMPARE(pages[1].mid(0, 3), expectedHeader(all, 2));
    QCOMPARE(pages[1][3], expectedBlock("Site02")[0]);
    QCOMPARE(pages[2].mid(0, 3), expectedHeader(all, 3));
    QCOMPARE(pages[2].size(), 3 + 22 + 10);
    QCOMPARE(pages[2].mid(3 + 22), expectedBlock("Site03"));
    // Every character of the note, in order, twelve to a line from column 68.
    QString printed;
    for (const PrintedPage& page : pages)
        for (const PrintedLine& line : page)
            if (line.position == 60 || line.position == 68)
                printed += line.position == 60 ? line.text.mid(8) : line.text;
    QCOMPARE(printed, QStringLiteral("Site01-f10") + note + QStringLiteral("Site03-f10"));
    QCOMPARE(gui.printer.linesPastTheRoom, 0);
}

// Lines that are not records (the check window's summary) go under the same header, as many to a page as fit
// below it; a page the printer fails to start ends the print.
void TestPrintWindow::linesOtherThanRecordsPageAfterPage() {
    GuiFrame gui;
    RecordingPrinter& printer = gui.printer;
    printer.pageLines = 8; // the header's three lines, then five
    QList<ListingLine> lines;
    for (int i = 1; i <= 12; ++i)
        lines.append(i == 6 ? ListingLine{} : ListingLine{10, QStringLiteral("line %1").arg(i)});
    QVERIFY(printer.setFont(LISTING_FONT_NAME, LISTING_FONT_SIZE) && printer.beginJob());
    QCOMPARE(printLines(printer, QStringLiteral("Check Book"), QStringLiteral("01-02-2027"), lines),
             ListingResult::Printed);
    QVERIFY(printer.endDoc());
    QCOMPARE(printer.documents.size(), 1);
    const PrintedDocument& pages = printer.documents[0];
    QCOMPARE(pages.size(), 3);
    QList<ListingLine> body;
    for (int page = 0; page < pages.size(); ++page) {
        QCOMPARE(pages[page].mid(0, 3), ListingHeader(QStringLiteral("Check Book"), QStringLiteral("01-02-2027"),
                                                      page + 1, printer.pageColumns));
        body += pages[page].mid(3);
    }
    QCOMPARE(pages[2].size(), 3 + 2);
    QCOMPARE(body, lines);
    QCOMPARE(printer.linesPastTheRoom, 0);

    printer.failNewPage = true;
    QVERIFY(printer.setFont(LISTING_FONT_NAME, LISTING_FONT_SIZE) && printer.beginJob());
    QCOMPARE(printLines(printer, QStringLiteral("Check Book"), QStringLiteral("01-02-2027"), lines),
             ListingResult::PrinterFailed);
    QCOMPARE(printer.documents.size(), 1);
}

// The progress box learns the pages to print and each page done; cancelled, the print is dropped and says nothing.
void TestPrintWindow::progress_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("cancelAtPage");
    QTest::addColumn<QList<int>>("advanced");
    QTest::addColumn<bool>("printed");
    QTest::newRow("three pages") << 11 << 0 << QList<int>{1, 2, 3} << true;
    QTest::newRow("no record") << 0 << 0 << QList<int>{1} << true;
    QTest::newRow("cancelled after page 1") << 11 << 1 << QList<int>{1} << false;
    QTest::newRow("cancelled at the last page") << 11 << 3 << QList<int>{1, 2, 3} << false;
}

void TestPrintWindow::progress() {
    QFETCH(int, records);
    QFETCH(int, cancelAtPage);
    QFETCH(QList<int>, advanced);
    QFETCH(bool, printed);
    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords(numberedRecords(records));
    gui.progress.cancelAtPage = cancelAtPage;
    QTest::mouseClick(openPrint(gui)->printAllButton, Qt::LeftButton);
    QCOMPARE(gui.progress.started, QList<int>{std::max(1, (records + 4) / 5)});
    QCOMPARE(gui.progress.advanced, advanced);
    QVERIFY(!gui.progress.running);
    QCOMPARE(gui.boxes.shown,
             (QStringList{QStringLiteral("Do you want to continue ? "), QStringLiteral("Turn on the printer")}));
    QCOMPARE(gui.printer.documents.size(), printed ? 1 : 0);
    QCOMPARE(gui.printer.aborted, printed ? 0 : 1);
    QVERIFY(!gui.printer.jobUnderWay());
}

// While "Turn on the printer" is open the printer has been found but no job exists; the job begins after OK.
void TestPrintWindow::noJobWhileTheBoxIsOpen_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("all") << "Command3";
    QTest::newRow("single") << "Command4";
}

void TestPrintWindow::noJobWhileTheBoxIsOpen() {
    QFETCH(QString, button);
    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords(numberedRecords(3));
    PrintWindow* form = openPrint(gui);
    QList<bool> jobWhileOpen;
    gui.boxes.whileShown = [&](const QString& text) {
        if (text == QStringLiteral("Turn on the printer"))
            jobWhileOpen.append(gui.printer.jobUnderWay());
    };
    enterNumberAndPress(form->numberBox, QStringLiteral("1"), form->findChild<QPushButton*>(button));
    QCOMPARE(jobWhileOpen, QList<bool>{false});
    QCOMPARE(gui.printer.documents.size(), 1);
}

// The records are not held between the pass that counts the pages and the one that prints: a book rewritten while
// "Turn on the printer" is open prints as it is then; one cut short meanwhile prints nothing and says so.
void TestPrintWindow::theBookIsReadAgainAsItPrints() {
    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords(numberedRecords(7));
    PrintWindow* form = openPrint(gui);
    QList<Record> renamed = numberedRecords(7);
    for (Record& record : renamed)
        record = makeRecord(record[RecordField::Website].replace(QStringLiteral("Site"), QStringLiteral("Page")));
    gui.boxes.whileShown = [&](const QString& text) {
        if (text == QStringLiteral("Turn on the printer"))
            gui.store.writeRecords(renamed);
    };
    QTest::mouseClick(form->printAllButton, Qt::LeftButton);
    QCOMPARE(gui.printer.documents.size(), 1);
    QCOMPARE(gui.progress.started, QList<int>{2});
    const PrintedDocument& printed = gui.printer.documents[0];
    QCOMPARE(printed.size(), 2);
    QCOMPARE(printed[0].mid(3, 10), expectedBlock(QStringLiteral("Page01")));
    QCOMPARE(printed[1].mid(3, 10), expectedBlock(QStringLiteral("Page06")));

    gui.boxes.shown.clear();
    gui.boxes.whileShown = [&](const QString& text) {
        if (text == QStringLiteral("Turn on the printer"))
            gui.store.writeRecords(numberedRecords(6));
    };
    QTest::mouseClick(form->printAllButton, Qt::LeftButton);
    QCOMPARE(gui.boxes.shown,
             (QStringList{QStringLiteral("Do you want to continue ? "), QStringLiteral("Turn on the printer"),
                          QStringLiteral("The file is empty.\r\n\r\nUse ADD NAME option now.")}));
    QCOMPARE(gui.printer.documents.size(), 1);
    QVERIFY(!gui.printer.jobUnderWay());
    QCOMPARE(gui.printer.aborted, 1);
}

QTEST_MAIN(TestPrintWindow)
#include "tst_print_window.moc"
