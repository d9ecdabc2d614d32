// What the program hands to screen readers: the pieces of text a reader asks for, the text boxes' and the numbered
// list's accessible interfaces, and the events on their way to the accessibility bus.
#include "gui_accessibility.h"
#include "gui_frame.h"
#include "platform/accessibility.h"
#include "platform/line_edit_accessible.h"
#include "platform/text_boundaries.h"
#include "records/add_window.h"
#include "records/list_window.h"
#include "records/record_field_panel.h"
#include "records/record_list_panel.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <algorithm>

namespace {

// An event as it would have reached the bus.
struct SeenEvent {
    QAccessible::Event type;
    QPointer<QObject> object;
    QStringList texts;          // inserted, removed, or removed then inserted
    int position = -1;          // where a caret moved to
    bool hidingChanged = false; // a state change of passwordEdit
};

QList<SeenEvent> g_seen;

void recordEvent(QAccessibleEvent* event) {
    SeenEvent seen{event->type(), event->object(), {}};
    switch (event->type()) {
    case QAccessible::TextInserted:
        seen.texts << static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
        break;
    case QAccessible::TextRemoved:
        seen.texts << static_cast<QAccessibleTextRemoveEvent*>(event)->textRemoved();
        break;
    case QAccessible::TextUpdated: {
        auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
        seen.texts << updated->textRemoved() << updated->textInserted();
        break;
    }
    case QAccessible::TextCaretMoved:
        seen.position = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
        break;
    case QAccessible::StateChanged:
        seen.hidingChanged = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().passwordEdit;
        break;
    default:
        break;
    }
    g_seen.append(seen);
}

QList<int> caretMoves(const QObject* object) {
    QList<int> moves;
    for (const SeenEvent& e : std::as_const(g_seen))
        if (e.object == object && e.type == QAccessible::TextCaretMoved)
            moves.append(e.position);
    return moves;
}

int hidingChanges(const QObject* object) {
    int changes = 0;
    for (const SeenEvent& e : std::as_const(g_seen))
        changes += e.object == object && e.hidingChanged;
    return changes;
}

QList<SeenEvent> seenFor(const QObject* object) {
    QList<SeenEvent> found;
    for (const SeenEvent& e : std::as_const(g_seen))
        if (e.object == object)
            found.append(e);
    return found;
}

QAccessibleInterface* accessibleOf(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface && iface->textInterface() ? iface : nullptr;
}

enum class BoxAction { Type, Backspace, Fill, Clear, Undo };

} // namespace

Q_DECLARE_METATYPE(QAccessible::TextBoundaryType)
Q_DECLARE_METATYPE(TextSide)
Q_DECLARE_METATYPE(BoxAction)

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void textPiece_data();
    void textPiece();
    void textPiecesCoverEveryOffset_data();
    void textPiecesCoverEveryOffset();
    void boxAndListAnswerAlike_data();
    void boxAndListAnswerAlike();

    void boxAnswersEveryQueryAndReadsWhole();
    void boxEditsThroughItsInterface();
    void hiddenPasswordReadsAsBullets();
    void hiddenPasswordNeverReachesTheBus_data();
    void hiddenPasswordNeverReachesTheBus();
    void tabIntoABoxSaysItsFocusFirst();
    void caretOfABoxFocusedBeforeTheGuard();
};

void TestAccessibility::initTestCase() {
    // The guard hands what it lets through to the handler installed before it: here the recorder, in the bridge's
    // place.
    QAccessible::installUpdateHandler(&recordEvent);
    installAccessibility();
    QVERIFY(switchAccessibilityOn());
}

void TestAccessibility::init() {
    g_seen.clear();
}

void TestAccessibility::textPiece_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QAccessible::TextBoundaryType>("boundary");
    QTest::addColumn<TextSide>("side");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    using B = QAccessible::TextBoundaryType;
    const QString bank = QStringLiteral("Bank");
    const QString two = QStringLiteral("my bank");
    const QString lines = QStringLiteral("a\nbc\n");
    QTest::newRow("char at") << bank << 1 << B::CharBoundary << TextSide::At << 1 << 2;
    QTest::newRow("char at end: none") << bank << 4 << B::CharBoundary << TextSide::At << -1 << -1;
    QTest::newRow("char before end: the last") << bank << 4 << B::CharBoundary << TextSide::Before << 3 << 4;
    QTest::newRow("char before start: none") << bank << 0 << B::CharBoundary << TextSide::Before << -1 << -1;
    QTest::newRow("char after") << bank << 1 << B::CharBoundary << TextSide::After << 2 << 3;
    QTest::newRow("char after the last: none") << bank << 3 << B::CharBoundary << TextSide::After << -1 << -1;
    QTest::newRow("char: a surrogate pair is one")
        << QStringLiteral("a\U0001F600b") << 2 << B::CharBoundary << TextSide::At << 1 << 3;
    QTest::newRow("word at end of one word") << bank << 4 << B::WordBoundary << TextSide::At << 0 << 4;
    QTest::newRow("word at end: the last") << two << 7 << B::WordBoundary << TextSide::At << 3 << 7;
    QTest::newRow("word with its blank") << two << 0 << B::WordBoundary << TextSide::At << 0 << 3;
    QTest::newRow("word at its blank") << two << 2 << B::WordBoundary << TextSide::At << 0 << 3;
    QTest::newRow("word before") << two << 5 << B::WordBoundary << TextSide::Before << 0 << 3;
    QTest::newRow("word before end") << two << 7 << B::WordBoundary << TextSide::Before << 0 << 3;
    QTest::newRow("word before the first: none") << two << 1 << B::WordBoundary << TextSide::Before << -1 << -1;
    QTest::newRow("word after") << two << 0 << B::WordBoundary << TextSide::After << 3 << 7;
    QTest::newRow("word after the last: none") << two << 5 << B::WordBoundary << TextSide::After << -1 << -1;
    QTest::newRow("word after end: none") << two << 7 << B::WordBoundary << TextSide::After << -1 << -1;
    QTest::newRow("leading blanks") << QStringLiteral("  ab") << 0 << B::WordBoundary << TextSide::At << 0 << 2;
    QTest::newRow("no word at all") << QStringLiteral("...") << 3 << B::WordBoundary << TextSide::At << 0 << 3;
    QTest::newRow("a word ends at its line end") << lines << 0 << B::WordBoundary << TextSide::At << 0 << 2;
    QTest::newRow("the next line's word") << lines << 0 << B::WordBoundary << TextSide::After << 2 << 5;
    QTest::newRow("sentence") << QStringLiteral("One. Two.") << 6 << B::SentenceBoundary << TextSide::At << 5 << 9;
    QTest::newRow("sentence at end") << QStringLiteral("One. Two.") << 9 << B::SentenceBoundary << TextSide::At << 5
                                     << 9;
    QTest::newRow("sentence ends at a line end")
        << QStringLiteral("One\ntwo.") << 1 << B::SentenceBoundary << TextSide::At << 0 << 4;
    QTest::newRow("line with its end") << lines << 3 << B::LineBoundary << TextSide::At << 2 << 5;
    QTest::newRow("line at its end") << lines << 1 << B::LineBoundary << TextSide::At << 0 << 2;
    QTest::newRow("line after the final end: none") << lines << 5 << B::LineBoundary << TextSide::At << -1 << -1;
    QTest::newRow("line before end") << lines << 5 << B::LineBoundary << TextSide::Before << 2 << 5;
    QTest::newRow("line after") << lines << 0 << B::LineBoundary << TextSide::After << 2 << 5;
    QTest::newRow("line at end, no final end") << bank << 4 << B::LineBoundary << TextSide::At << 0 << 4;
    QTest::newRow("paragraph") << lines << 4 << B::ParagraphBoundary << TextSide::At << 2 << 5;
    QTest::newRow("whole text") << bank << 2 << B::NoBoundary << TextSide::At << 0 << 4;
    QTest::newRow("whole text at end") << bank << 4 << B::NoBoundary << TextSide::At << 0 << 4;
    QTest::newRow("nothing before the whole") << bank << 2 << B::NoBoundary << TextSide::Before << -1 << -1;
    QTest::newRow("nothing after the whole") << bank << 2 << B::NoBoundary << TextSide::After << -1 << -1;
    QTest::newRow("empty text") << QString() << 0 << B::WordBoundary << TextSide::At << -1 << -1;
    QTest::newRow("empty text, char before") << QString() << 0 << B::CharBoundary << TextSide::Before << -1 << -1;
    QTest::newRow("empty text, whole") << QString() << 0 << B::NoBoundary << TextSide::At << -1 << -1;
    QTest::newRow("-1 is the end") << two << -1 << B::WordBoundary << TextSide::At << 3 << 7;
    QTest::newRow("-1 is the end, char before") << two << -1 << B::CharBoundary << TextSide::Before << 6 << 7;
    QTest::newRow("-2 is the caret (at 1)") << two << -2 << B::WordBoundary << TextSide::After << 3 << 7;
    QTest::newRow("past the end") << bank << 5 << B::WordBoundary << TextSide::At << -1 << -1;
    QTest::newRow("before the start") << bank << -3 << B::CharBoundary << TextSide::After << -1 << -1;
}

void TestAccessibility::textPiece() {
    QFETCH(QString, text);
    QFETCH(int, offset);
    QFETCH(QAccessible::TextBoundaryType, boundary);
    QFETCH(TextSide, side);
    QFETCH(int, start);
    QFETCH(int, end);
    const TextPiece found = ::textPiece(text, offset, boundary, side, 1);
    QCOMPARE(found.start, start);
    QCOMPARE(found.end, end);
}

void TestAccessibility::textPiecesCoverEveryOffset_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("one word") << QStringLiteral("Bank");
    QTest::newRow("words and signs") << QStringLiteral("  my-bank.example, 2 (old) ");
    QTest::newRow("sentences and lines") << QStringLiteral("First one. Second?\nThird\n\nlast");
    QTest::newRow("a final line end") << QStringLiteral("one two\nthree \n");
    QTest::newRow("bullets") << QString(5, QChar(0x25CF));
    QTest::newRow("surrogates") << QStringLiteral("\U0001F600 x\U0001F600");
}

// At every offset, for every kind, the piece holds the offset, and walking from piece to piece goes through the whole
// text in order without a gap, forwards and backwards, and then says there is nothing more.
void TestAccessibility::textPiecesCoverEveryOffset() {
    QFETCH(QString, text);
    const int size = int(text.size());
    constexpr TextPiece none{-1, -1};
    for (auto boundary : {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
                          QAccessible::LineBoundary, QAccessible::ParagraphBoundary, QAccessible::NoBoundary}) {
        const QByteArray kind = QByteArray::number(int(boundary));
        for (int offset = 0; offset <= size; ++offset) {
            const TextPiece at = ::textPiece(text, offset, boundary, TextSide::At, 0);
            if (offset == size && at == none)
                continue;
            QVERIFY2(at.start >= 0 && at.start < at.end && at.end <= size, kind);
            QVERIFY2(at.start <= offset && (offset < at.end || offset == size), kind);
        }
        int walked = 0;
        TextPiece p = ::textPiece(text, 0, boundary, TextSide::At, 0);
        for (; p != none; p = ::textPiece(text, p.start, boundary, TextSide::After, 0)) {
            QVERIFY2(p.start == walked && p.end > p.start, kind);
            walked = p.end;
        }
        QCOMPARE(walked, size);
        p = ::textPiece(text, -1, boundary, TextSide::At, 0); // -1: the end
        if (p == none)
            p = ::textPiece(text, -1, boundary, TextSide::Before, 0);
        for (; p != none; p = ::textPiece(text, p.start, boundary, TextSide::Before, 0)) {
            QVERIFY2(p.end == walked && p.end > p.start, kind);
            walked = p.start;
        }
        QCOMPARE(walked, 0);
    }
}

// One table for both accessible texts: a text box holding the numbered list's very text, with its caret where the
// list's is, answers every query as the list does.
void TestAccessibility::boxAndListAnswerAlike_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<QAccessible::TextBoundaryType>("boundary");
    QTest::addColumn<TextSide>("side");
    QTest::addColumn<int>("chosen"); // the record chosen, which puts the caret at its line's start
    QTest::addColumn<QString>("piece");
    QTest::addColumn<int>("start"); // -1: no piece
    using B = QAccessible::TextBoundaryType;
    const auto S = [](const char* s) { return QString::fromLatin1(s); };
    // "Rec.No.  Name\n\n 1       my bank\n 2       Mail\n": 46 characters; record 1's line starts at 15, 2's at 32.
    QTest::newRow("a word with its trailing blank") << 24 << B::WordBoundary << TextSide::At << 0 << S("my ") << 24;
    QTest::newRow("in a word's trailing blank") << 26 << B::WordBoundary << TextSide::At << 0 << S("my ") << 24;
    QTest::newRow("the last word of a line, at its end")
        << 31 << B::WordBoundary << TextSide::At << 0 << S("bank\n") << 27;
    QTest::newRow("blanks before a line's first word") << 15 << B::WordBoundary << TextSide::At << 0 << S(" ") << 15;
    QTest::newRow("the word after a line's last") << 27 << B::WordBoundary << TextSide::After << 0 << S(" ") << 32;
    QTest::newRow("the word before a line's first") << 15 << B::WordBoundary << TextSide::Before << 0 << S("\n") << 14;
    QTest::newRow("word before the start") << 0 << B::WordBoundary << TextSide::Before << 0 << QString() << -1;
    QTest::newRow("char before the start") << 0 << B::CharBoundary << TextSide::Before << 0 << QString() << -1;
    QTest::newRow("line before the start") << 0 << B::LineBoundary << TextSide::Before << 0 << QString() << -1;
    QTest::newRow("word at the end") << 46 << B::WordBoundary << TextSide::At << 0 << QString() << -1;
    QTest::newRow("word before the end") << 46 << B::WordBoundary << TextSide::Before << 0 << S("Mail\n") << 41;
    QTest::newRow("word after the end") << 46 << B::WordBoundary << TextSide::After << 0 << QString() << -1;
    QTest::newRow("char before the end") << 46 << B::CharBoundary << TextSide::Before << 0 << S("\n") << 45;
    QTest::newRow("line at the end") << 46 << B::LineBoundary << TextSide::At << 0 << QString() << -1;
    QTest::newRow("line before the end") << 46 << B::LineBoundary << TextSide::Before << 0 << S(" 2       Mail\n")
                                         << 32;
    QTest::newRow("-1: the word before the end") << -1 << B::WordBoundary << TextSide::Before << 0 << S("Mail\n") << 41;
    QTest::newRow("-1: the line at the end") << -1 << B::LineBoundary << TextSide::At << 0 << QString() << -1;
    QTest::newRow("-2: the caret's line, none chosen")
        << -2 << B::LineBoundary << TextSide::At << 0 << S("Rec.No.  Name\n") << 0;
    QTest::newRow("-2: the caret's line") << -2 << B::LineBoundary << TextSide::At << 2 << S(" 2       Mail\n") << 32;
    QTest::newRow("-2: the word after the caret")
        << -2 << B::WordBoundary << TextSide::After << 1 << S("1       ") << 16;
    QTest::newRow("-2: the line before the caret") << -2 << B::LineBoundary << TextSide::Before << 1 << S("\n") << 14;
    QTest::newRow("-3: none") << -3 << B::WordBoundary << TextSide::At << 0 << QString() << -1;
    QTest::newRow("past the end: none") << 47 << B::LineBoundary << TextSide::After << 0 << QString() << -1;
    QTest::newRow("a sentence stays in its line")
        << 20 << B::SentenceBoundary << TextSide::At << 0 << S(" 1       my bank\n") << 15;
    QTest::newRow("the whole text") << 20 << B::NoBoundary << TextSide::At << 0
                                    << S("Rec.No.  Name\n\n 1       my bank\n 2       Mail\n") << 0;
    QTest::newRow("nothing before the whole text") << 20 << B::NoBoundary << TextSide::Before << 0 << QString() << -1;
}

void TestAccessibility::boxAndListAnswerAlike() {
    QFETCH(int, offset);
    QFETCH(QAccessible::TextBoundaryType, boundary);
    QFETCH(TextSide, side);
    QFETCH(int, chosen);
    QFETCH(QString, piece);
    QFETCH(int, start);
    GuiFrame f;
    f.closeAllChildren();
    f.store.writeRecords({makeRecord(QStringLiteral("my bank")), makeRecord(QStringLiteral("Mail"))});
    f.clickMenu(QStringLiteral("xselect"));
    auto* window = f.child<ListWindow>(ChildKind::Select);
    QVERIFY(window && window->recordList);
    if (chosen > 0)
        QVERIFY(window->recordList->chooseRecord(chosen));
    QAccessibleInterface* listFace = QAccessible::queryAccessibleInterface(window->recordList);
    QVERIFY(listFace && listFace->textInterface());
    QAccessibleTextInterface* list = listFace->textInterface();
    const QString all = list->text(0, list->characterCount());
    QCOMPARE(all, QStringLiteral("Rec.No.  Name\n\n 1       my bank\n 2       Mail\n"));

    QLineEdit boxWidget(all);
    boxWidget.setCursorPosition(list->cursorPosition());
    QAccessibleInterface* boxFace = accessibleOf(&boxWidget);
    QVERIFY(boxFace);
    QAccessibleTextInterface* box = boxFace->textInterface();
    QCOMPARE(box->text(0, box->characterCount()), all);
    QCOMPARE(box->cursorPosition(), list->cursorPosition());

    for (QAccessibleTextInterface* text : {list, box}) {
        const char* which = text == list ? "the list" : "the box";
        int gotStart = -9;
        int gotEnd = -9;
        QString got;
        switch (side) {
        case TextSide::Before:
            got = text->textBeforeOffset(offset, boundary, &gotStart, &gotEnd);
            break;
        case TextSide::At:
            got = text->textAtOffset(offset, boundary, &gotStart, &gotEnd);
            break;
        case TextSide::After:
            got = text->textAfterOffset(offset, boundary, &gotStart, &gotEnd);
            break;
        }
        QVERIFY2(got == piece, qPrintable(QStringLiteral("%1: \"%2\"").arg(QLatin1String(which), got)));
        QVERIFY2(gotStart == start, which);
        QVERIFY2(gotEnd == (start < 0 ? -1 : start + int(piece.size())), which);
    }
}

void TestAccessibility::boxAnswersEveryQueryAndReadsWhole() {
    QWidget window;
    RecordFieldPanel panel(&window, FieldPanelLayout::View);
    QLineEdit* website = panel.fieldBoxes[0];
    website->setText(QStringLiteral("Bank"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QAccessibleInterface* iface = accessibleOf(website);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::EditableText);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Website"));
    QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("Bank"));
    QAccessibleTextInterface* text = iface->textInterface();
    QCOMPARE(text->characterCount(), 4);
    int start = -2;
    int end = -2;
    // The word at the end is the last word.
    QCOMPARE(text->textAtOffset(4, QAccessible::WordBoundary, &start, &end), QStringLiteral("Bank"));
    QCOMPARE(start, 0);
    QCOMPARE(end, 4);
    // One attribute run over the whole text, asked from any offset.
    for (int offset = 0; offset <= 4; ++offset) {
        start = end = -2;
        text->attributes(offset, &start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(end, 4);
    }
    // Each character's place on the screen, and back.
    int lastLeft = -1;
    for (int offset = 0; offset < 4; ++offset) {
        const QRect place = text->characterRect(offset);
        QVERIFY(place.width() > 0 && place.left() > lastLeft);
        lastLeft = place.left();
        QCOMPARE(text->offsetAtPoint(place.center()), offset);
    }
    QVERIFY(text->characterRect(4).isEmpty());
}

void TestAccessibility::boxEditsThroughItsInterface() {
    QLineEdit box(QStringLiteral("Bank"));
    QAccessibleInterface* iface = accessibleOf(&box);
    QVERIFY(iface && iface->editableTextInterface());
    QAccessibleEditableTextInterface* edit = iface->editableTextInterface();
    edit->insertText(4, QStringLiteral("s"));
    QCOMPARE(box.text(), QStringLiteral("Banks"));
    edit->replaceText(0, 1, QStringLiteral("T"));
    QCOMPARE(box.text(), QStringLiteral("Tanks"));
    edit->deleteText(3, 99);
    QCOMPARE(box.text(), QStringLiteral("Tan"));
    box.setReadOnly(true);
    edit->deleteText(0, 3);
    QCOMPARE(box.text(), QStringLiteral("Tan"));
    QVERIFY(iface->state().readOnly);
}

void TestAccessibility::hiddenPasswordReadsAsBullets() {
    QWidget window;
    RecordFieldPanel panel(&window, FieldPanelLayout::Edit);
    QLineEdit* password = panel.fieldBoxes[3];
    password->setText(QStringLiteral("Pw 1"));
    QAccessibleInterface* iface = accessibleOf(password);
    QVERIFY(iface);
    // The password and user name boxes are boxes of their own class: they keep the program's interface.
    QVERIFY(dynamic_cast<LineEditAccessible*>(iface));
    QVERIFY(dynamic_cast<LineEditAccessible*>(accessibleOf(panel.fieldBoxes[2])));
    const QString hidden = bullets(password, 4);
    QVERIFY(!hidden.contains(QLatin1Char('P')));
    QCOMPARE(iface->role(), QAccessible::EditableText);
    QVERIFY(iface->state().passwordEdit);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Password"));
    QCOMPARE(iface->text(QAccessible::Value), hidden);
    QAccessibleTextInterface* text = iface->textInterface();
    QCOMPARE(text->text(0, 4), hidden);
    int start = 0;
    int end = 0;
    QCOMPARE(text->textAtOffset(4, QAccessible::NoBoundary, &start, &end), hidden);
    QCOMPARE(text->textAtOffset(0, QAccessible::WordBoundary, &start, &end), hidden.mid(start, end - start));

    // The eye shows it: then it reads as it stands, and the tree is told that the box no longer hides its text, by
    // the state and by a new accessible object in place of the old one, so that a reader reads its role anew.
    auto* reveal = password->findChild<QAction*>(QStringLiteral("revealPassword"));
    QVERIFY(reveal);
    QCOMPARE(hidingChanges(password), 0);
    const QAccessible::Id hiddenId = QAccessible::uniqueId(iface);
    reveal->setChecked(true);
    QCOMPARE(hidingChanges(password), 1);
    QCOMPARE(QAccessible::accessibleInterface(hiddenId), nullptr);
    iface = accessibleOf(password);
    QVERIFY(iface);
    const QAccessible::Id shownId = QAccessible::uniqueId(iface);
    QVERIFY(shownId != hiddenId);
    QVERIFY(std::any_of(g_seen.cbegin(), g_seen.cend(), [&](const SeenEvent& e) {
        return e.object == password && e.type == QAccessible::ObjectCreated;
    }));
    QCOMPARE(iface->role(), QAccessible::EditableText);
    QVERIFY(!iface->state().passwordEdit);
    QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("Pw 1"));
    QCOMPARE(iface->textInterface()->text(0, 4), QStringLiteral("Pw 1"));
    // And hides it again.
    reveal->setChecked(false);
    QCOMPARE(hidingChanges(password), 2);
    iface = accessibleOf(password);
    QVERIFY(iface && QAccessible::uniqueId(iface) != shownId);
    QVERIFY(iface->state().passwordEdit);
    QCOMPARE(iface->text(QAccessible::Value), hidden);
}

void TestAccessibility::hiddenPasswordNeverReachesTheBus_data() {
    QTest::addColumn<BoxAction>("action");
    QTest::addColumn<bool>("shown");
    QTest::newRow("typed") << BoxAction::Type << false;
    QTest::newRow("deleted with Backspace") << BoxAction::Backspace << false;
    QTest::newRow("filled from a record") << BoxAction::Fill << false;
    QTest::newRow("cleared") << BoxAction::Clear << false;
    QTest::newRow("undone") << BoxAction::Undo << false;
    QTest::newRow("typed while shown") << BoxAction::Type << true;
    QTest::newRow("filled while shown") << BoxAction::Fill << true;
}

void TestAccessibility::hiddenPasswordNeverReachesTheBus() {
    QFETCH(BoxAction, action);
    QFETCH(bool, shown);
    const QString secret = QStringLiteral("Pw1");
    QWidget window;
    RecordFieldPanel panel(&window, FieldPanelLayout::Add);
    QLineEdit* password = panel.fieldBoxes[3];
    password->findChild<QAction*>(QStringLiteral("revealPassword"))->setChecked(shown);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    password->setFocus();

    if (action == BoxAction::Backspace || action == BoxAction::Clear)
        password->setText(secret);
    if (action == BoxAction::Undo)
        QTest::keyClicks(password, secret);
    g_seen.clear();
    switch (action) {
    case BoxAction::Type:
        QTest::keyClicks(password, secret);
        break;
    case BoxAction::Backspace:
        for (int k = 0; k < 3; ++k)
            QTest::keyClick(password, Qt::Key_Backspace);
        break;
    case BoxAction::Fill: {
        Record r;
        r[RecordField::Password] = secret;
        panel.setRecord(r);
        break;
    }
    case BoxAction::Clear:
        panel.clear();
        break;
    case BoxAction::Undo:
        password->undo();
        break;
    }
    QCOMPARE(password->text(), action == BoxAction::Type || action == BoxAction::Fill ? secret : QString());

    QString carried;
    int textEvents = 0;
    for (const SeenEvent& e : seenFor(password)) {
        QVERIFY(e.type != QAccessible::ValueChanged || shown);
        if (!e.texts.isEmpty())
            ++textEvents;
        carried += e.texts.join(QString());
    }
    QVERIFY2(textEvents > 0, "the change was not told at all");
    if (shown) {
        for (QChar c : secret)
            QVERIFY2(carried.contains(c), qPrintable(carried));
    } else {
        QVERIFY2(!carried.isEmpty(), "the change's length was not told");
        QCOMPARE(carried, bullets(password, carried.size()));
    }
}

// Tab and Shift+Tab through the add window: each box says it has the focus before anything about its caret or
// selection, and alone, as a reader takes the first it hears for where the user is and reads out the rest.
void TestAccessibility::tabIntoABoxSaysItsFocusFirst() {
    GuiFrame f;
    f.clickMenu(QStringLiteral("xadd"));
    auto* add = f.child<AddWindow>(ChildKind::Add);
    QVERIFY(add);
    QTRY_COMPARE(QApplication::focusWidget(), add->fileButton);
    // Empty boxes, and one with a text, which Tab selects and leaving unselects.
    add->panel()->fieldBoxes[1]->setText(QStringLiteral("https://bank.example"));

    QList<QWidget*> reached;
    auto check = [&](Qt::KeyboardModifiers modifiers) {
        g_seen.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(box);
        reached.append(box);
        const QList<SeenEvent> events = seenFor(box);
        QVERIFY2(!events.isEmpty(), qPrintable(box->objectName()));
        QVERIFY2(events.first().type == QAccessible::Focus, qPrintable(box->objectName()));
        // Nothing else, the window around it included, says it has the focus, and the box left says nothing.
        for (const SeenEvent& e : std::as_const(g_seen)) {
            QVERIFY2(e.type != QAccessible::Focus || e.object == box, qPrintable(box->objectName()));
            QVERIFY2(e.object == box || !qobject_cast<QLineEdit*>(e.object), qPrintable(box->objectName()));
        }
    };
    for (int k = 0; k < 3; ++k)
        check(Qt::NoModifier);
    QCOMPARE(reached,
             (QList<QWidget*>{add->panel()->fieldBoxes[0], add->panel()->fieldBoxes[1], add->panel()->fieldBoxes[2]}));
    check(Qt::ShiftModifier);
    QCOMPARE(reached.last(), add->panel()->fieldBoxes[1]);
}

// A reader started while a box had the focus: the guard never saw the box take it, and still hands on every move of
// its caret, in order.
void TestAccessibility::caretOfABoxFocusedBeforeTheGuard() {
    QWidget window;
    auto* box = new QLineEdit(&window);
    auto* other = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QAccessible::installUpdateHandler(&recordEvent); // no guard while the focus moves
    box->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), box);
    installAccessibility();
    g_seen.clear();

    QTest::keyClicks(box, QStringLiteral("abc"));
    QTRY_COMPARE(caretMoves(box), (QList<int>{1, 2, 3}));
    QTest::keyClick(box, Qt::Key_Home);
    QTRY_COMPARE(caretMoves(box), (QList<int>{1, 2, 3, 0}));
    // Tabbing on still says the focus first.
    g_seen.clear();
    QTest::keyClick(box, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), other);
    const QList<SeenEvent> events = seenFor(other);
    QVERIFY(!events.isEmpty());
    QCOMPARE(events.first().type, QAccessible::Focus);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
