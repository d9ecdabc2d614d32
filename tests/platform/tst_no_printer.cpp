#include "gui_frame.h"
#include "platform/line_printer.h"
#include "records/print_window.h"

#include <QPrinterInfo>
#include <QPushButton>
#include <QtTest>

// The real printer on a system with no printer set up: the print system it talks to is one that does not exist.
class TestNoPrinter : public QObject {
    Q_OBJECT
private slots:
    void printingSaysNoPrinterIsSetUp();
};

void TestNoPrinter::printingSaysNoPrinterIsSetUp() {
    QVERIFY(QPrinterInfo::availablePrinterNames().isEmpty());
    const std::unique_ptr<LinePrinter> printer = makeSystemPrinter();
    GuiFrame gui(printer.get());
    gui.store.writeRecords({makeRecord(QStringLiteral("Bank"))});
    const QByteArray before = gui.store.readBytes();
    gui.clickMenu(QStringLiteral("xsort"));
    auto* form = gui.child<PrintWindow>(ChildKind::Print);
    QVERIFY(form);

    QTest::mouseClick(form->printAllButton, Qt::LeftButton);
    QCOMPARE(gui.boxes.shown.size(), 2);
    QCOMPARE(gui.boxes.shown[0], ASKED_TO_CONTINUE);
    QVERIFY2(gui.boxes.shown[1].startsWith(QStringLiteral("No printer is set up.")), qPrintable(gui.boxes.shown[1]));
    QCOMPARE(gui.store.readBytes(), before);
}

int main(int argc, char** argv) {
    // A print server that cannot be reached has no printers; nothing else here needs one.
    qputenv("CUPS_SERVER", "/nonexistent/varnolet-test/cups.sock");
    qunsetenv("PRINTER");
    QApplication app(argc, argv);
    TestNoPrinter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_no_printer.moc"
