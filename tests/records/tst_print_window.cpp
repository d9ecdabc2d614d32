#include "gui_frame.h"
#include "gui_windows_helpers.h"
#include "platform/twips.h"
#include "records/print_window.h"
#include "records/record_list_panel.h"
#include "records/record_number_entry.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest>

namespace {

// The frame's "Print" command.
Form6* openPrint(GuiFrame& gui) {
    gui.clickMenu(QStringLiteral("xsort"));
    return gui.child<Form6>(ChildKind::Print);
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
    void singleRecord_data();
    void singleRecord();
    void nothingIsPrinted_data();
    void nothingIsPrinted();
    void printerProblems_data();
    void printerProblems();
};

void TestPrintWindow::printWindowAsItOpens() {
    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords(numberedRecords(2));
    Form6* form = openPrint(gui);
    QVERIFY(form);
    QCOMPARE(form->Text1->listText(), QStringLiteral("Rec.No.   Name\r\n\r\n 1       Site01\r\n 2       Site02\r\n"));
    QCOMPARE(gui.frame().context().selection.recordCount, 2.0);

    QMdiSubWindow* sub = gui.frame().subWindow(ChildKind::Print);
    QCOMPARE(sub->windowTitle(), QStringLiteral("Print"));
    QVERIFY(sub->isMaximized());
    QVERIFY(!(sub->windowFlags() & Qt::WindowSystemMenuHint));
    QCOMPARE(backgroundOf(form), QColor(192, 255, 192));
    QVERIFY(!form->Command1);
    QCOMPARE(form->Text1->geometry(), twipsRect(360, 600, 6135, 9735));
    QCOMPARE(form->Text2->geometry(), twipsRect(7800, 2400, 1215, 420));
    QCOMPARE(form->Text2->text(), QStringLiteral(" "));
    QCOMPARE(form->Label1[1]->text(), QStringLiteral("Print Records"));
    QCOMPARE(form->Label1[1]->alignment(), Qt::AlignCenter);
    QCOMPARE(form->Label1[1]->font().pointSizeF(), 13.5);
    QCOMPARE(form->Label1[0]->objectName(), QStringLiteral("S(0)"));
    QCOMPARE(form->Label1[0]->text(), QStringLiteral("Select Single Record"));
    QCOMPARE(form->Label1[0]->pos(), twipsPoint(7080, 1560));
    QCOMPARE(form->Command4->text(), QStringLiteral("Print Single Record"));
    QCOMPARE(form->Command4->geometry(), twipsRect(7200, 3480, 2775, 735));
    QCOMPARE(form->Command3->text(), QStringLiteral("Print All Records"));
    QCOMPARE(form->Command3->geometry(), twipsRect(10680, 3480, 2775, 735));
    QVERIFY(form->Command3->font().bold() && form->Command4->font().bold());
    QCOMPARE(form->Command3->font().pointSizeF(), 12.0);
    QCOMPARE(form->Label2->text(), QStringLiteral("Note:  If no Names appear use ADD NAME Option immediately."));
    QCOMPARE(form->Label2->pos(), twipsPoint(6960, 6720));
    verifyOnlyExitCommand(gui, QStringLiteral("xform6"));
    QCOMPARE(tabWalk(4), (QStringList{"Command3", "Command4", "Text2", "Text1", "Command3"}));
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
    Form6* form = openPrint(gui);
    gui.frame().context().selection.recordCount = 0; // the print counts anew
    QTest::mouseClick(form->Command3, Qt::LeftButton);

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
    QTest::mouseClick(openPrint(gui)->Command3, Qt::LeftButton);
    QCOMPARE(gui.printer.documents.size(), 1);
    QCOMPARE(gui.printer.documents[0][0].at(3 + 4), (PrintedLine{60, QStringLiteral("Item 1  ")}));
}

void TestPrintWindow::emptyFilePrintsOneHeader() {
    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeBytes(QByteArray());
    Form6* form = openPrint(gui);
    gui.frame().context().selection.recordCount = 5;
    QTest::mouseClick(form->Command3, Qt::LeftButton);
    QCOMPARE(gui.printer.documents.size(), 1);
    QCOMPARE(gui.printer.documents[0], expectedAllRecordsListing(0));
    QCOMPARE(gui.frame().context().selection.recordCount, 0.0);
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
    Form6* form = openPrint(gui);
    enterNumberAndPress(form->Text2, typed, form->Command4);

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
                                       << "" << true << QStringList{ask, PRINT_ALL_FAILURE_TEXT};
    QTest::newRow("single, missing file") << QByteArray("missing") << "Command4"
                                          << "1" << true << QStringList{ask, PRINT_SINGLE_FAILURE_TEXT};
    QTest::newRow("all, damaged part-way") << damaged << "Command3"
                                           << "" << true << QStringList{ask, PRINT_ALL_FAILURE_TEXT};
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
    Form6* form = openPrint(gui);
    QCOMPARE(gui.frame().context().selection.recordCount, 3.0);
    // The file changes behind the open window.
    if (file == "missing")
        QVERIFY(QFile::remove(gui.store.dataFile()));
    else
        gui.store.writeBytes(file);

    gui.boxes.answers = {answer};
    auto* pressed = form->findChild<QPushButton*>(button);
    QVERIFY(pressed);
    enterNumberAndPress(form->Text2, typed, pressed);
    QCOMPARE(gui.boxes.shown, shown);
    QVERIFY(gui.printer.documents.isEmpty());
    QVERIFY(gui.printer.fonts.isEmpty()); // no job was begun
    QCOMPARE(gui.printer.linesPrintedOutsideAJob, 0);
    QVERIFY(gui.frame().isOpen(ChildKind::Print));
}

void TestPrintWindow::printerProblems_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("turnedOn"); // "Turn on the printer" was shown before the problem
    QTest::addColumn<int>("aborted");
    QTest::newRow("no printer") << "noPrinter" << false << 0;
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
    QTest::mouseClick(openPrint(gui)->Command3, Qt::LeftButton);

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

QTEST_MAIN(TestPrintWindow)
#include "tst_print_window.moc"
