// The numbered list by pointer and by keyboard in the three list windows, and the list as assistive technology reads
// it.
#include "gui_frame.h"
#include "records/edit_window.h"
#include "records/list_window.h"
#include "records/record_field_panel.h"
#include "records/record_list_panel.h"
#include "records/record_number_entry.h"
#include "records/selection_state.h"
#include "records/view_window.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include <functional>

namespace {

// The order matters, because the tests name records by position: Mail is record 3, Shop 4, shoes
// 5. The mixed case and the shared beginnings ("Shop" and "shoes", "Bank" and "bookshop") are what
// the typed-letter tests work on.
const QStringList kNames = {"Bank", "bookshop", "Mail", "Shop", "shoes"};

// Which window, through which menu command, and what its button does with a number.
struct ListKind {
    ChildKind kind;
    const char* command;
};

// The row is the "kind" column of the data tables and indexes the array directly, so it must be 0,
// 1 or 2. The order has to match the names in addKindRows, or rows would run against the wrong
// window.
ListKind listKind(int row) {
    static const ListKind kinds[] = {
        {ChildKind::Select, "xselect"}, {ChildKind::EditList, "xedit"}, {ChildKind::Print, "xsort"}};
    return kinds[row];
}

// The frame over a book of kNames, with the list window of that kind open.
struct ListFixture {
    // The book is written before the menu command runs, so the window opens over these records. If
    // the window does not open, window and list stay null, which is why the tests verify one of
    // them before using it.
    explicit ListFixture(int kindRow, const QStringList& names = kNames) {
        gui.closeAllChildren();
        QList<Record> records;
        for (const QString& name : names)
            records.append(makeRecord(name));
        gui.store.writeRecords(records);
        gui.clickMenu(QString::fromLatin1(listKind(kindRow).command));
        // qobject_cast gives null both for no child and for a child of another class.
        window = qobject_cast<ListWindow*>(gui.frame().child(listKind(kindRow).kind));
        if (window) {
            list = window->recordList;
            list->setFocus();
        }
    }

    QPoint lineCentre(int line) const { return list->lineRect(line).center(); }

    GuiFrame gui;
    ListWindow* window = nullptr;
    RecordListPanel* list = nullptr;
};

// Calls add once for each window, with a tag such as "edit list, header" and the window's row
// number. The calls are made before this returns, so a lambda that captures the caller's locals by
// reference is fine here.
void addKindRows(const char* what, const std::function<void(const QByteArray&, int)>& add) {
    const char* names[] = {"select", "edit list", "print"};
    for (int kind = 0; kind < 3; ++kind)
        add(QByteArray(names[kind]) + ", " + what, kind);
}

// The record the window then acts on: the view or edit window open on it, or the single-record print of it.
QString actedOn(ListFixture& f, int kindRow) {
    // An empty result means that nothing was acted on. The tests for refused numbers compare it
    // with "", which a null QString equals.
    switch (listKind(kindRow).kind) {
    case ChildKind::Select:
        if (auto* view = f.gui.child<ViewWindow>(ChildKind::View))
            return view->panel()->fieldBoxes[0]->text();
        return QString();
    case ChildKind::EditList:
        if (auto* edit = f.gui.child<EditWindow>(ChildKind::Edit))
            return edit->panel()->fieldBoxes[0]->text();
        return QString();
    default:
        // Exactly one document must have been printed. None, or more than one, gives the empty
        // result, so a double print does not pass for a single one.
        if (f.gui.printer.documents.size() != 1)
            return QString();
        // value() yields an empty item where a list is too short, so a document of another shape
        // fails the comparison instead of indexing out of range. section() from 1 keeps everything
        // after the first separator, which drops the label.
        return f.gui.printer.documents[0].value(0).value(3).text.section(QStringLiteral(":  "), 1);
    }
}

// Returns the whole line around the caret, with its line break. The interface insists on the two
// out parameters, and their values are dropped here.
QString caretLine(QAccessibleTextInterface* text) {
    int start = 0;
    int end = 0;
    return text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end);
}

} // namespace

// Qt Test runs each private slot as a test, and one with a matching _data slot once for each row
// of that table. Every test builds its own ListFixture, so no test depends on what another left
// chosen or open.
class TestRecordList : public QObject {
    Q_OBJECT
private slots:
    void clickChoosesARecord_data();
    void clickChoosesARecord();
    void doubleClickAndEnterAct_data();
    void doubleClickAndEnterAct();
    void enterInTheNumberBoxPressesTheButton_data();
    void enterInTheNumberBoxPressesTheButton();
    void printDoubleClickAsksFirst_data();
    void printDoubleClickAsksFirst();
    void keysMoveTheChosenLine_data();
    void keysMoveTheChosenLine();
    void typedLettersChooseAWebsite_data();
    void typedLettersChooseAWebsite();
    void typedLettersStartAgainAfterAPause();
    void tabLeavesTheList();
    void longListPaintsOnlyWhatShows();
    void aLongFieldCostsWhatShowsOfIt();
    void accessibleText();
    void caretFollowsTheChosenLine();
};

// Line 0 is the header, line 1 the empty line, line 2 record 1; a text ended by CR LF shows an empty line last.
void TestRecordList::clickChoosesARecord_data() {
    // Record n stands on line n + 1. A box of one space is the number box with nothing chosen, and
    // -1 is the chosen line when there is none.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("chosen");
    addKindRows("first record", [](const QByteArray& name, int kind) { QTest::newRow(name) << kind << 2 << "1" << 2; });
    addKindRows("last record", [](const QByteArray& name, int kind) { QTest::newRow(name) << kind << 6 << "5" << 6; });
    addKindRows("header", [](const QByteArray& name, int kind) { QTest::newRow(name) << kind << 0 << " " << -1; });
    addKindRows("empty line", [](const QByteArray& name, int kind) { QTest::newRow(name) << kind << 1 << " " << -1; });
    addKindRows("empty line after the last",
                [](const QByteArray& name, int kind) { QTest::newRow(name) << kind << 7 << " " << -1; });
    addKindRows("below the last line",
                [](const QByteArray& name, int kind) { QTest::newRow(name) << kind << 10 << " " << -1; });
}

void TestRecordList::clickChoosesARecord() {
    QFETCH(int, kind);
    QFETCH(int, line);
    QFETCH(QString, box);
    QFETCH(int, chosen);
    ListFixture f(kind);
    QVERIFY(f.list);
    // Record 9 does not exist in a book of five, so a click that wrote any valid choice to the
    // shared selection would show up in the check below.
    f.gui.frame().context().selection.selectedRecord = 9;
    QTest::mouseClick(f.list->viewport(), Qt::LeftButton, {}, f.lineCentre(line));
    QCOMPARE(f.window->numberBox->text(), box);
    QCOMPARE(f.list->chosenLine(), chosen);
    // As typed: nothing is acted on until the button is pressed.
    QCOMPARE(f.gui.frame().context().selection.selectedRecord, 9.0);
    QVERIFY(f.gui.boxes.shown.isEmpty());
    // The same window must still be open: a click neither closes nor replaces it. The cast gives
    // both sides of the comparison one type.
    QCOMPARE(f.gui.frame().child(listKind(kind).kind), static_cast<ChildWindow*>(f.window));
}

void TestRecordList::doubleClickAndEnterAct_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("byEnter");
    addKindRows("double click", [](const QByteArray& name, int kind) { QTest::newRow(name) << kind << false; });
    addKindRows("Enter", [](const QByteArray& name, int kind) { QTest::newRow(name) << kind << true; });
}

void TestRecordList::doubleClickAndEnterAct() {
    QFETCH(int, kind);
    QFETCH(bool, byEnter);
    ListFixture f(kind);
    QVERIFY(f.list);
    if (byEnter) {
        QTest::keyClick(f.list, Qt::Key_Return); // nothing chosen yet: nothing happens
        QVERIFY(f.gui.boxes.shown.isEmpty());
        QTest::mouseClick(f.list->viewport(), Qt::LeftButton, {}, f.lineCentre(4));
        QTest::keyClick(f.list, Qt::Key_Return);
    } else {
        // Nothing was chosen beforehand, so the double click has to choose the line as well as act
        // on it.
        QTest::mouseDClick(f.list->viewport(), Qt::LeftButton, {}, f.lineCentre(4));
    }
    QCOMPARE(f.gui.frame().context().selection.selectedRecord, 3.0);
    QCOMPARE(actedOn(f, kind), QStringLiteral("Mail"));
}

void TestRecordList::enterInTheNumberBoxPressesTheButton_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("actedOn");
    QTest::addColumn<QStringList>("shown");
    const QString confirm = ASKED_TO_CONTINUE;
    // The "shown" column lists the message boxes in the order they appear. Printing asks its
    // question before it looks at the number, so even the out-of-range print row starts with it.
    QTest::newRow("select") << 0 << "4"
                            << "Shop" << QStringList{};
    QTest::newRow("select, out of range") << 0 << "9"
                                          << "" << QStringList{"Invalid Record Number"};
    QTest::newRow("edit list") << 1 << "2"
                               << "bookshop" << QStringList{};
    // Zero tests the lower end of the range, while the print row below uses 6, the first number
    // past the five records.
    QTest::newRow("edit list, out of range") << 1 << "0"
                                             << "" << QStringList{"Check the Record Number"};
    QTest::newRow("print") << 2 << "5"
                           << "shoes" << QStringList{confirm, "Turn on the printer"};
    QTest::newRow("print, out of range") << 2 << "6"
                                         << "" << QStringList{confirm, "Invalid Record Number"};
}

void TestRecordList::enterInTheNumberBoxPressesTheButton() {
    QFETCH(int, kind);
    QFETCH(QString, typed);
    QFETCH(QString, actedOn);
    QFETCH(QStringList, shown);
    ListFixture f(kind);
    QVERIFY(f.window);
    f.window->numberBox->setFocus();
    // The box starts out holding a space. Selecting it all makes the typed digits replace that
    // space instead of joining it.
    f.window->numberBox->selectAll();
    QTest::keyClicks(f.window->numberBox, typed);
    QTest::keyClick(f.window->numberBox, Qt::Key_Return);
    // The fetched column is a local variable of the same name and hides the helper, so the call
    // needs the leading colons.
    QCOMPARE(::actedOn(f, kind), actedOn);
    QCOMPARE(f.gui.boxes.shown, shown);
}

void TestRecordList::printDoubleClickAsksFirst_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes prints") << true;
    QTest::newRow("No prints nothing") << false;
}

void TestRecordList::printDoubleClickAsksFirst() {
    QFETCH(bool, yes);
    ListFixture f(2);
    QVERIFY(f.list);
    // The answer must be queued before the double click, which asks the question at once.
    f.gui.boxes.answers = {yes};
    QTest::mouseDClick(f.list->viewport(), Qt::LeftButton, {}, f.lineCentre(3));
    // value(0) gives an empty string if no box was shown, so the comparison fails cleanly instead
    // of reading past the end.
    QCOMPARE(f.gui.boxes.shown.value(0), ASKED_TO_CONTINUE);
    // After Yes a second box follows, the one about the printer; after No the question stays the
    // only one.
    QCOMPARE(f.gui.boxes.shown.size(), yes ? 2 : 1);
    QCOMPARE(f.gui.printer.documents.size(), yes ? 1 : 0);
    QCOMPARE(actedOn(f, 2), yes ? QStringLiteral("bookshop") : QString());
    QCOMPARE(f.window->numberBox->text(), QStringLiteral("2"));
}

void TestRecordList::keysMoveTheChosenLine_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("records");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("box");
    // Turns the key names into a QList<int>, the exact type of the "keys" column; a bare braced
    // list could not be streamed into a row.
    const auto k = [](std::initializer_list<int> keys) { return QList<int>(keys); };
    addKindRows("Down from nothing chooses the first", [&](const QByteArray& name, int kind) {
        QTest::newRow(name) << kind << 5 << k({Qt::Key_Down}) << "1";
    });
    // The keys go through records 1, 2 and 3, then back to 2.
    QTest::newRow("Down, Down, Up") << 0 << 5 << k({Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}) << "2";
    QTest::newRow("Up stops at the first") << 1 << 5 << k({Qt::Key_Down, Qt::Key_Up, Qt::Key_Up}) << "1";
    QTest::newRow("End, then Down stays") << 2 << 5 << k({Qt::Key_End, Qt::Key_Down}) << "5";
    QTest::newRow("End, Home") << 0 << 5 << k({Qt::Key_End, Qt::Key_Home}) << "1";
    // A page is longer than this list of five, so the move from record 1 is cut off at record 5.
    QTest::newRow("Page Down stops at the last") << 1 << 5 << k({Qt::Key_Down, Qt::Key_PageDown}) << "5";
    // The size of a page depends on the window and font, so the row holds the word "page" and the
    // test works out the number.
    QTest::newRow("Page Down moves a page") << 0 << 200 << k({Qt::Key_Down, Qt::Key_PageDown}) << "page";
    QTest::newRow("Page Down, Page Up") << 0 << 200 << k({Qt::Key_Down, Qt::Key_PageDown, Qt::Key_PageUp}) << "1";
    // With no records there is no line to choose, and the box must keep its space.
    QTest::newRow("no records: keys choose nothing") << 0 << 0 << k({Qt::Key_Down, Qt::Key_End}) << " ";
}

void TestRecordList::keysMoveTheChosenLine() {
    QFETCH(int, kind);
    QFETCH(int, records);
    QFETCH(QList<int>, keys);
    QFETCH(QString, box);
    QStringList names;
    // Numbers are padded to three digits, Site001 to Site200, so alphabetical order and record
    // order are the same.
    for (int i = 0; i < records; ++i)
        names.append(QStringLiteral("Site%1").arg(i + 1, 3, 10, QLatin1Char('0')));
    ListFixture f(kind, names);
    QVERIFY(f.list);
    for (int key : keys)
        QTest::keyClick(f.list, Qt::Key(key));
    // Down chooses record 1 and Page Down adds one page: with a page of 20 lines the box must read
    // 21.
    if (box == QLatin1StringView("page")) // a page is as many lines as show whole
        box = QString::number(1 + f.list->verticalScrollBar()->pageStep());
    QCOMPARE(f.window->numberBox->text(), box);
    // A single space is no number, so the rows where nothing is chosen skip the checks on the
    // chosen line.
    if (box != QLatin1StringView(" ")) {
        // The chosen line is the caret's line, and it shows.
        QCOMPARE(f.list->chosenRecord(), box.toInt());
        // The chosen line must lie wholly inside the viewport, which shows that the list scrolled
        // along with the keys.
        QVERIFY(f.list->viewport()->rect().contains(f.list->lineRect(f.list->chosenLine())));
    }
}

void TestRecordList::typedLettersChooseAWebsite_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("box");
    addKindRows("one letter, any case", [](const QByteArray& name, int kind) {
        QTest::newRow(name) << kind << "s"
                            << "4";
    });
    // "sho" also occurs inside "bookshop", record 2, yet record 4 is expected: the letters match
    // only from the start of a name.
    QTest::newRow("letters add up") << 0 << "sho"
                                    << "4";
    // The first three letters stay on Shop, record 4; the fourth fits only shoes and moves the
    // choice to 5.
    QTest::newRow("to the second match") << 1 << "SHOE"
                                         << "5";
    // "B" alone finds Bank, record 1, and "BO" then moves on to bookshop, record 2.
    QTest::newRow("lower case name, upper case letters") << 2 << "BO"
                                                         << "2";
    QTest::newRow("no match changes nothing") << 0 << "x"
                                              << " ";
    // "m" chooses Mail, and "mz" fits no name, so the choice stays at 3.
    QTest::newRow("a match, then none, keeps the match") << 1 << "mz"
                                                         << "3";
}

void TestRecordList::typedLettersChooseAWebsite() {
    QFETCH(int, kind);
    QFETCH(QString, typed);
    QFETCH(QString, box);
    ListFixture f(kind);
    QVERIFY(f.list);
    QTest::keyClicks(f.list, typed);
    QCOMPARE(f.window->numberBox->text(), box);
    QVERIFY(f.gui.boxes.shown.isEmpty());
}

void TestRecordList::typedLettersStartAgainAfterAPause() {
    ListFixture f(0);
    QVERIFY(f.list);
    QTest::keyClicks(f.list, QStringLiteral("m"));
    QCOMPARE(f.window->numberBox->text(), QStringLiteral("3"));
    // The wait must be longer than the time the list keeps typed letters. If "m" were still held,
    // "mb" would match nothing and the box would stay at 3.
    QTest::qWait(1200);
    QTest::keyClicks(f.list, QStringLiteral("b"));
    QCOMPARE(f.window->numberBox->text(), QStringLiteral("1")); // "b", not "mb"
}

void TestRecordList::tabLeavesTheList() {
    ListFixture f(0);
    QVERIFY(f.list);
    QTest::keyClick(f.list, Qt::Key_Down);
    QTest::keyClick(f.list, Qt::Key_Tab);
    // Tab goes on to the window's button instead of being taken as a key for the list, and the
    // chosen record stays chosen.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.window->continueButton));
    QCOMPARE(f.list->chosenRecord(), 1);
}

// Only the lines in view are painted: the list of many records draws as few lines as a short one.
void TestRecordList::longListPaintsOnlyWhatShows() {
    QStringList names;
    for (int i = 0; i < 3000; ++i)
        names.append(QStringLiteral("Site%1").arg(i));
    ListFixture f(1, names);
    QVERIFY(f.list);
    QCOMPARE(f.list->lineCount(), 3003);
    QCOMPARE(f.list->lineText(3001), QStringLiteral(" 3000       Site2999"));
    // The scroll bar counts in lines, and its largest value puts the last line at the bottom of
    // the view: with a page of 20 it would be 2983.
    QCOMPARE(f.list->verticalScrollBar()->maximum(), 3003 - f.list->verticalScrollBar()->pageStep());
    QVERIFY(f.list->verticalScrollBar()->isVisible());
    QVERIFY(f.list->horizontalScrollBar()->isVisible());
    QTest::keyClick(f.list, Qt::Key_End);
    QCOMPARE(f.window->numberBox->text(), QStringLiteral("3000"));
    // Finding the rectangle of a line and finding the line at a point must undo each other while
    // the list is scrolled, too.
    QCOMPARE(f.list->lineAtPoint(f.list->lineRect(3001).center()), 3001);
    QTest::mouseClick(f.list->viewport(), Qt::LeftButton, {}, f.list->lineRect(2990).center());
    QCOMPARE(f.window->numberBox->text(), QStringLiteral("2989"));

    // A paint draws the lines in view and no others.
    const int top = f.list->verticalScrollBar()->value();
    qint64 inView = 0;
    // The extra line allows for one that is only partly visible at the bottom edge.
    for (int line = top; line < std::min(f.list->lineCount(), top + f.list->verticalScrollBar()->pageStep() + 1);
         ++line)
        inView += f.list->lineText(line).size();
    // The counter runs on from paint to paint, so only the difference belongs to this one.
    const qint64 drawnBefore = f.list->charactersDrawn();
    // Grabbing the viewport paints it at once; the picture itself is not needed.
    f.list->viewport()->grab();
    const qint64 drawn = f.list->charactersDrawn() - drawnBefore;
    // Without this check a grab that painted nothing would pass the upper limit below.
    QVERIFY(drawn > 0);
    QVERIFY2(drawn <= inView, qPrintable(QStringLiteral("%1 drawn, %2 in view").arg(drawn).arg(inView)));
}

// A line of two million characters: the list measures and draws only what can show of it, wherever it is
// scrolled, and can still be scrolled to its end. (A book's names come cut to LISTED_CHARACTERS; the list holds
// whatever it is given.)
void TestRecordList::aLongFieldCostsWhatShowsOfIt() {
    constexpr qint64 length = 2'000'000;
    ListFixture f(0, {QStringLiteral("short")});
    QVERIFY(f.list);
    f.list->setListText(f.list->listText() + QString(length, QLatin1Char('W')));
    QVERIFY(f.list->lineText(3).size() == length);
    const qint64 bound = 20'000; // a few screens' worth
    QVERIFY2(f.list->charactersMeasured() < bound, qPrintable(QString::number(f.list->charactersMeasured())));
    QScrollBar* horizontal = f.list->horizontalScrollBar();
    const int cell = f.list->fontMetrics().horizontalAdvance(QLatin1Char(' '));
    // Each character is taken to be at least as wide as a space. With a space of 8 pixels and a
    // viewport of 600, the scroll range must reach at least 2,000,000 * 8 - 600 = 15,999,400.
    QVERIFY(horizontal->maximum() >= length * cell - f.list->viewport()->width());
    // The middle and the end matter most: a list that drew from the start of the line up to the
    // visible part would stay within the bound only at 0.
    for (const int value : {0, horizontal->maximum() / 2, horizontal->maximum()}) {
        horizontal->setValue(value);
        const qint64 drawnBefore = f.list->charactersDrawn();
        f.list->viewport()->grab();
        const qint64 drawn = f.list->charactersDrawn() - drawnBefore;
        QVERIFY2(drawn > 0 && drawn < bound, qPrintable(QStringLiteral("%1 drawn at %2").arg(drawn).arg(value)));
    }
    // Checked again because scrolling and painting could have measured the long line after the
    // text was set.
    QVERIFY2(f.list->charactersMeasured() < bound, qPrintable(QString::number(f.list->charactersMeasured())));
}

void TestRecordList::accessibleText() {
    ListFixture f(0, {"Bank", "Mail"});
    QVERIFY(f.list);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(f.list);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::EditableText);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Records"));
    QVERIFY(iface->state().readOnly);
    QVERIFY(iface->state().multiLine);
    QVERIFY(iface->state().focusable);
    QAccessibleTextInterface* text = iface->textInterface();
    QVERIFY(text);
    const QString all = QStringLiteral("Rec.No.  Name\n\n 1       Bank\n 2       Mail\n");
    QCOMPARE(text->characterCount(), all.size());
    QCOMPARE(text->text(0, -1), all);
    QCOMPARE(text->text(15, 29), QStringLiteral(" 1       Bank\n"));

    // A reader going line by line from the start reads every line once and stops.
    QStringList lines;
    int start = 0;
    int end = 0;
    lines.append(text->textAtOffset(0, QAccessible::LineBoundary, &start, &end));
    // The limit of ten keeps an interface that never reports the end from looping forever; the
    // comparison of the lines would then fail.
    for (int guard = 0; guard < 10; ++guard) {
        // start goes in as the offset of the current line and comes back as that of the next one,
        // or negative when there is none.
        const QString next = text->textAfterOffset(start, QAccessible::LineBoundary, &start, &end);
        if (start < 0)
            break;
        lines.append(next);
    }
    QCOMPARE(lines, (QStringList{"Rec.No.  Name\n", "\n", " 1       Bank\n", " 2       Mail\n"}));

    // One run of attributes over the whole text, wherever it is asked.
    for (int offset : {0, 20, static_cast<int>(all.size())}) {
        const QString attributes = text->attributes(offset, &start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(end, all.size());
        QVERIFY2(attributes.contains(QStringLiteral("font-size:12pt")), qPrintable(attributes));
    }
    // Where a character shows and which character shows there agree.
    const QRect place = text->characterRect(24);
    QVERIFY(place.isValid());
    QCOMPARE(text->offsetAtPoint(place.center()), 24);
    // The chosen line is reported through the caret, not as selected text.
    QCOMPARE(text->selectionCount(), 0);
}

// The chosen line is the caret's line: each move tells assistive technology, which reads the caret's line.
void TestRecordList::caretFollowsTheChosenLine() {
    ListFixture f(0, {"Bank", "Mail", "Shop"});
    QVERIFY(f.list);
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(f.list)->textInterface();
    QVERIFY(text);
    // With nothing chosen the caret stands at the start of the text, on the header.
    QCOMPARE(text->cursorPosition(), 0);
    QTest::keyClick(f.list, Qt::Key_Down);
    QCOMPARE(text->cursorPosition(), 15);
    QCOMPARE(caretLine(text), QStringLiteral(" 1       Bank\n"));
    QTest::keyClick(f.list, Qt::Key_Down);
    QCOMPARE(caretLine(text), QStringLiteral(" 2       Mail\n"));
    // The caret is on record 2 here, and the letter moves it just as the arrow keys do.
    QTest::keyClicks(f.list, QStringLiteral("s"));
    QCOMPARE(caretLine(text), QStringLiteral(" 3       Shop\n"));
    QTest::mouseClick(f.list->viewport(), Qt::LeftButton, {}, f.lineCentre(0)); // the header: the caret stays
    QCOMPARE(caretLine(text), QStringLiteral(" 3       Shop\n"));
    // A reader moving the caret chooses the record of that line.
    text->setCursorPosition(20);
    QCOMPARE(f.window->numberBox->text(), QStringLiteral("1"));
    QCOMPARE(caretLine(text), QStringLiteral(" 1       Bank\n"));
}

// Supplies main() with the application object the widgets need. The include after it is required
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestRecordList)
#include "tst_record_list.moc"
