/*
 * Drives the select and view windows inside a whole frame, from the typed number to the record on
 * show. Opening the select window reads the record file, fills the list and sets recordCount, so a
 * test writes its records first. Pressing the button checks the number against that count: a
 * refused number brings a message and is written on the form, while an accepted one closes the
 * select window and leads to the view, which reads the record itself. Because the check and the
 * read are separate steps, some tests change the file or the count between them.
 */
#include "gui_frame.h"
#include "gui_windows_helpers.h"
#include "platform/twips.h"
#include "records/parse_number.h"
#include "records/record_field_panel.h"
#include "records/record_list_panel.h"
#include "records/record_number_entry.h"
#include "records/select_window.h"
#include "records/view_window.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest>

namespace {

// The order gives the record numbers: Alpha is 1, Beta 2 and Gamma 3. The list is built before
// main creates the QApplication, so makeRecord must not need one.
const QList<Record> kThree = {makeRecord(QStringLiteral("Alpha")), makeRecord(QStringLiteral("Beta")),
                              makeRecord(QStringLiteral("Gamma"))};

SelectWindow* openSelect(GuiFrame& gui) {
    gui.clickMenu(QStringLiteral("xselect"));
    return gui.child<SelectWindow>(ChildKind::Select);
}

// How many pixels of the area differ from the window's background: the written text, where there is any.
int inkIn(SelectWindow* form, const QRect& area) {
    // grab paints the form anew into an image, yet the values written on it survive this, so inkIn
    // can be called repeatedly. On a scaled display the image may have more pixels than the area,
    // which is why the loops use the image's size and the tests only compare the result with 0.
    const QImage image = form->grab(area).toImage();
    const QRgb background = backgroundOf(form).rgb();
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                ++ink;
    return ink;
}

} // namespace

class TestSelectView : public QObject {
    Q_OBJECT
private slots:
    void selectWindowAsItOpens();
    void continueWithANumber_data();
    void continueWithANumber();
    void writtenValuesGoDownAndVanishOnRepaint();
    void missingFileKeepsTheBlankList();
    void openViewWindowStaysAsItWas();
    void viewOfARecordNoLongerThere();
    void viewOfANumberPastEveryRecord_data();
    void viewOfANumberPastEveryRecord();
};

void TestSelectView::selectWindowAsItOpens() {
    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords(kThree);
    SelectWindow* form = openSelect(gui);
    QVERIFY(form);
    QCOMPARE(gui.boxes.shown, QStringList{});
    QCOMPARE(form->recordList->listText(), QStringLiteral("Rec.No.  Name\r\n\r\n"
                                                          " 1       Alpha\r\n"
                                                          " 2       Beta\r\n"
                                                          " 3       Gamma\r\n"));
    QCOMPARE(gui.frame().context().selection.recordCount, 3.0);

    // With no maximized child in the frame it opens normal, at its place and size.
    QMdiSubWindow* sub = gui.frame().subWindow(ChildKind::Select);
    QCOMPARE(sub->windowTitle(), QStringLiteral("Select"));
    QVERIFY(!sub->isMaximized());
    QCOMPARE(sub->pos(), twipsPoint(60, 750));
    // This is the size of the form inside the frame of its subwindow, 1016 by 551 pixels at 15
    // twips each; the place, checked before, is that of the subwindow.
    QCOMPARE(form->size(), twipsSize(15240, 8265));
    QVERIFY(!(sub->windowFlags() & Qt::WindowSystemMenuHint));
    QCOMPARE(backgroundOf(form), QColor(255, 224, 192));
    QCOMPARE(form->recordList->geometry(), twipsRect(960, 240, 6135, 9735));
    QCOMPARE(form->numberBox->geometry(), twipsRect(7680, 1920, 1215, 420));
    QCOMPARE(form->continueButton->geometry(), twipsRect(7680, 2760, 1455, 615));
    QCOMPARE(form->continueButton->text(), QStringLiteral("Continue"));
    QCOMPARE(form->titleLabel->text(), QStringLiteral("Select A Record To  Be Viewed"));
    QCOMPARE(form->titleLabel->font().pointSizeF(), 13.5);
    QCOMPARE(form->promptLabel->text(), QStringLiteral("Select Record"));
    QCOMPARE(form->noteLabel->text(), QStringLiteral("Note:  If no Names appear use ADD NAME Option immediately."));
    QCOMPARE(form->numberBox->text(), QStringLiteral(" "));
    verifyExitThenLogin(gui, QStringLiteral("xform5"));

    // The walk includes the widget it starts from, so four steps give five names, and the fifth
    // shows that the order closes into a ring.
    QCOMPARE(tabWalk(4), (QStringList{"Text1", "Command1", "Text2", "findBox", "Text1"}));

    gui.clickMenu(QStringLiteral("xform5"));
    QVERIFY(!gui.frame().isOpen(ChildKind::Select));
}

void TestSelectView::continueWithANumber_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shownName"); // empty: refused
    QTest::addColumn<QString>("written");

    const QString pad = QStringLiteral(" ");
    // A value is written with a leading blank or minus sign and a trailing blank, then filled up
    // to a zone of 14 columns: " 3 " takes 3 and needs 11 more, " 2.9 " takes 5 and needs 9. The
    // second value equals the number of stored records.
    QTest::newRow("3") << "3"
                       << "Gamma" << QStringLiteral(" 3 ") + pad.repeated(11) + QStringLiteral(" 3 ");
    // 2.9 is not above 3 and passes the range test; its whole part then names record 2.
    QTest::newRow("2.9 shows record 2") << "2.9"
                                        << "Beta" << QStringLiteral(" 2.9 ") + pad.repeated(9) + " 3 ";
    QTest::newRow("4") << "4"
                       << "" << QStringLiteral(" 4 ") + pad.repeated(11) + " 3 ";
    QTest::newRow("0") << "0"
                       << "" << QStringLiteral(" 0 ") + pad.repeated(11) + " 3 ";
    QTest::newRow("-1") << "-1"
                        << "" << QStringLiteral("-1 ") + pad.repeated(11) + " 3 ";
    QTest::newRow("blank") << ""
                           << "" << QStringLiteral(" 0 ") + pad.repeated(11) + " 3 ";
}

void TestSelectView::continueWithANumber() {
    QFETCH(QString, typed);
    QFETCH(QString, shownName);
    QFETCH(QString, written);

    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords(kThree);
    SelectWindow* form = openSelect(gui);
    QVERIFY(form);
    enterNumberAndPress(form->numberBox, typed, form->continueButton);

    if (shownName.isEmpty()) {
        QCOMPARE(gui.boxes.shown, QStringList{QStringLiteral("Invalid Record Number")});
        QCOMPARE(gui.child<SelectWindow>(ChildKind::Select), form); // stays for another try
        QVERIFY(!gui.frame().isOpen(ChildKind::View));
        QCOMPARE(form->writtenLines(), QStringList{written});
        // The second value is placed by the width of a print zone, not by the width of the first
        // text, so the columns line up whatever was typed.
        QCOMPARE(form->writtenItems().at(1).position.x(), form->printZoneWidth());
        return;
    }
    QCOMPARE(gui.boxes.shown, QStringList{});
    // A window closed with deleteLater stays alive until its deferred deletion is delivered, and
    // outside the event loop that has to be asked for. The checks below need the closed select
    // window to be really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!gui.frame().isOpen(ChildKind::Select));
    auto* view = gui.child<ViewWindow>(ChildKind::View);
    QVERIFY(view);
    QCOMPARE(view->panel()->record(), makeRecord(shownName));

    QMdiSubWindow* sub = gui.frame().subWindow(ChildKind::View);
    // The view has the same title as the select window, so the two are told apart by their
    // ChildKind.
    QCOMPARE(sub->windowTitle(), QStringLiteral("Select"));
    QVERIFY(sub->isMaximized());
    QCOMPARE(view->size(), gui.frame().mdiArea()->viewport()->size());
    QVERIFY(!(sub->windowFlags() & Qt::WindowSystemMenuHint));
    QCOMPARE(backgroundOf(view), QColor(255, 224, 192));
    QCOMPARE(view->titleLabel->text(), QStringLiteral("Selected Name"));
    QCOMPARE(view->titleLabel->geometry(), twipsRect(7560, 600, 2535, 375));
    // The view layout shifts the base place by 120 and 720 twips: 3240 / 15 = 216 and 2400 / 15 =
    // 160 pixels.
    QCOMPARE(view->panel()->fieldBoxes[0]->pos(), twipsPoint(3120 + 120, 1680 + 720));
    QCOMPARE(view->panel()->fieldBoxes[3]->echoMode(), QLineEdit::Password); // hidden behind its reveal toggle
    verifyExitThenLogin(gui, QStringLiteral("xexit1"));

    QStringList boxes;
    for (int k = 0; k < FIELDS_PER_RECORD; ++k)
        boxes.append(QStringLiteral("Text1(%1)").arg(k));
    QCOMPARE(tabWalk(FIELDS_PER_RECORD - 1), boxes);

    gui.clickMenu(QStringLiteral("xexit1"));
    QVERIFY(!gui.frame().isOpen(ChildKind::View));
}

void TestSelectView::writtenValuesGoDownAndVanishOnRepaint() {
    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords(kThree);
    SelectWindow* form = openSelect(gui);
    QVERIFY(form);
    const int lineHeight = form->fontMetrics().height();
    const QRect firstLine(0, 0, twipsToPixels(960), lineHeight); // left of the list, where the first value shows

    QCOMPARE(inkIn(form, firstLine), 0);
    // Both numbers are past record 3 and are refused, which keeps the form open and writes a line
    // each time. A line is two values, so two presses give four items, and item 2 starts the
    // second line.
    enterNumberAndPress(form->numberBox, QStringLiteral("7"), form->continueButton);
    enterNumberAndPress(form->numberBox, QStringLiteral("1"), form->continueButton); // " 71" reads as 71
    QCOMPARE(form->writtenItems().size(), 4);
    QCOMPARE(form->writtenItems().at(0).position, QPoint(0, 0));
    QCOMPARE(form->writtenItems().at(2).position, QPoint(0, lineHeight));
    QCOMPARE(form->writtenItems().at(2).text, QStringLiteral(" 71 "));
    QVERIFY(inkIn(form, firstLine) > 0);
    QVERIFY(inkIn(form, firstLine.translated(0, lineHeight)) > 0);

    // Maximized, then restored: the text is gone, but the next line still goes below the old ones.
    QMdiSubWindow* sub = gui.frame().subWindow(ChildKind::Select);
    sub->showMaximized();
    sub->showNormal();
    QCOMPARE(form->writtenItems().size(), 0);
    QCOMPARE(inkIn(form, firstLine), 0);
    // Repainting drops the written items but not the text position. The next value therefore
    // becomes item 0 of an emptied list and still lands on the third line.
    QCOMPARE(form->textPositionY(), 2 * lineHeight);
    enterNumberAndPress(form->numberBox, QStringLiteral("0"), form->continueButton);
    QCOMPARE(form->writtenItems().at(0).position, QPoint(0, 2 * lineHeight));
    QCOMPARE(inkIn(form, firstLine), 0);
    QVERIFY(inkIn(form, firstLine.translated(0, 2 * lineHeight)) > 0);

    // Hidden and shown again: gone too.
    sub->hide();
    sub->show();
    QCOMPARE(form->writtenItems().size(), 0);
    QCOMPARE(inkIn(form, firstLine.translated(0, 2 * lineHeight)), 0);
    QCOMPARE(gui.boxes.shown.size(), 3);
}

void TestSelectView::missingFileKeepsTheBlankList() {
    GuiFrame gui;
    gui.closeAllChildren();
    // No file has been written, so the read fails. A count other than 0 shows that the failure
    // leaves it alone instead of resetting it.
    gui.frame().context().selection.recordCount = 5;
    SelectWindow* form = openSelect(gui);
    QVERIFY(form);
    QCOMPARE(gui.boxes.shown, QStringList{QStringLiteral("The Directory is empty.\r\n\r\nUse ADD NAME Option now")});
    QCOMPARE(form->recordList->listText(), QStringLiteral(" "));
    QCOMPARE(gui.frame().context().selection.recordCount, 5.0);
}

void TestSelectView::openViewWindowStaysAsItWas() {
    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords(kThree);
    SelectWindow* form = openSelect(gui);
    enterNumberAndPress(form->numberBox, QStringLiteral("1"), form->continueButton);
    auto* view = gui.child<ViewWindow>(ChildKind::View);
    QVERIFY(view);
    QLineEdit* userName = view->panel()->fieldBoxes[static_cast<int>(RecordField::UserName)];
    // This text is in the box but not in the file, so reading the record again would wipe it out
    // and be noticed.
    userName->setText(QStringLiteral("typed over"));

    // The select window comes up again from the frame while the view is open.
    gui.frame().openChild(ChildKind::Select);
    form = gui.child<SelectWindow>(ChildKind::Select);
    QVERIFY(form);
    QMdiSubWindow* selectSub = gui.frame().subWindow(ChildKind::Select);
    QCOMPARE(gui.frame().mdiArea()->currentSubWindow(), selectSub);
    enterNumberAndPress(form->numberBox, QStringLiteral("3"), form->continueButton);
    QCOMPARE(gui.boxes.shown, QStringList{});
    QVERIFY(!gui.frame().isOpen(ChildKind::Select));
    QCOMPARE(gui.child<ViewWindow>(ChildKind::View), view); // the same window, not re-read
    QCOMPARE(view->panel()->record()[RecordField::Website], QStringLiteral("Alpha"));
    QCOMPARE(userName->text(), QStringLiteral("typed over"));
    // The selection moves on to 3 although the view still shows record 1: an open view does not
    // follow selectedRecord, which it reads only while opening.
    QCOMPARE(gui.frame().context().selection.selectedRecord, 3.0);
    QCOMPARE(gui.frame().mdiArea()->subWindowList().size(), 1);
}

// The file lost records after the number was checked against the list: the view says so and stays, empty.
void TestSelectView::viewOfARecordNoLongerThere() {
    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords(kThree);
    SelectWindow* form = openSelect(gui);
    // The file has to shrink after the select window opened. The count is then still 3, so number
    // 3 passes the range test and fails only when the view reads the file.
    gui.store.writeRecords({kThree.at(0)});
    enterNumberAndPress(form->numberBox, QStringLiteral("3"), form->continueButton);
    QCOMPARE(gui.boxes.shown, QStringList{QStringLiteral("The Directory is empty.\r\n\r\nUse ADD NAME Option now")});
    auto* view = gui.child<ViewWindow>(ChildKind::View);
    QVERIFY(view);
    QCOMPARE(view->panel()->record(), Record{});
    QVERIFY(gui.frame().isVisible());
}

void TestSelectView::viewOfANumberPastEveryRecord_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("1e300") << "1e300";
    QTest::newRow("infinite") << "1e999";
    // This is 2 to the power of 31, the first whole number that no longer fits an int. The other
    // two rows lie far beyond it.
    QTest::newRow("one past the largest record number") << "2147483648";
}

// A record count as large as the typed number lets the number through the range test; the view then finds that
// it names no record, says so like any failed read, and stays with its boxes empty.
void TestSelectView::viewOfANumberPastEveryRecord() {
    QFETCH(QString, typed);
    GuiFrame gui;
    gui.closeAllChildren();
    gui.store.writeRecords(kThree);
    SelectWindow* form = openSelect(gui);
    QVERIFY(form);
    // Opening the window has just set the count to 3, so the override must come after it. Parsing
    // the same text makes count and entry equal, and the range test includes its upper end.
    gui.frame().context().selection.recordCount = parseNumber(typed);
    enterNumberAndPress(form->numberBox, typed, form->continueButton);
    QCOMPARE(gui.boxes.shown, QStringList{QStringLiteral("The Directory is empty.\r\n\r\nUse ADD NAME Option now")});
    auto* view = gui.child<ViewWindow>(ChildKind::View);
    QVERIFY(view);
    QCOMPARE(view->panel()->record(), Record{});
}

// QTEST_MAIN supplies a main with the QApplication that widgets need. The .moc include has to
// follow the class, because a Q_OBJECT class defined in a .cpp file gets its meta-object code that
// way.
QTEST_MAIN(TestSelectView)
#include "tst_select_view.moc"
