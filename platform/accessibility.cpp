#include "platform/accessibility.h"

#include "platform/line_edit_accessible.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QList>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace {

// The toolkit takes the handler as a plain function: what it remembers between events lives here.
QAccessible::UpdateHandler g_next = nullptr; // the handler installed before the guard, if any

// What a box says of its caret and selection while it takes the focus, before it says it has the focus: held back
// until its focus event has gone out, and no longer than the present turn of the event loop.
struct HeldCaret {
    QPointer<QObject> box;
    QAccessible::Event type = QAccessible::TextCaretMoved;
    int position = 0;
    int selectionStart = 0;
    int selectionEnd = 0;
};

QPointer<QObject> g_lastFocus; // the object of the last focus event handed on
QList<HeldCaret> g_held;
// A box taking the focus says a few things of its caret before its focus: more are the oldest, not worth keeping.
constexpr qsizetype maxHeld = 4;

void guard(QAccessibleEvent* event);

// Hands the event on to the handler before the guard or, with none, to the platform's bridge: the toolkit sends it
// there only while no handler is installed.
void toBridge(QAccessibleEvent* event) {
    if (g_next) {
        g_next(event);
        return;
    }
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&guard);
}

// Hands on an event of a box that hides its text with bullets in place of every text; nothing when it shows none.
void forwardHidden(QAccessibleEvent* event, const QLineEdit* box) {
    QObject* object = event->object();
    const bool noEcho = box->echoMode() == QLineEdit::NoEcho;
    switch (event->type()) {
    case QAccessible::TextInserted: {
        if (noEcho)
            return;
        auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
        QAccessibleTextInsertEvent masked(object, inserted->changePosition(),
                                          bullets(box, inserted->textInserted().size()));
        toBridge(&masked);
        return;
    }
    case QAccessible::TextRemoved: {
        if (noEcho)
            return;
        auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
        QAccessibleTextRemoveEvent masked(object, removed->changePosition(),
                                          bullets(box, removed->textRemoved().size()));
        toBridge(&masked);
        return;
    }
    case QAccessible::TextUpdated: {
        if (noEcho)
            return;
        auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
        QAccessibleTextUpdateEvent masked(object, updated->changePosition(),
                                          bullets(box, updated->textRemoved().size()),
                                          bullets(box, updated->textInserted().size()));
        toBridge(&masked);
        return;
    }
    case QAccessible::ValueChanged:
        return; // a value would be the text itself
    default:
        toBridge(event);
    }
}

bool isCaretEvent(const QAccessibleEvent* event) {
    return event->type() == QAccessible::TextCaretMoved || event->type() == QAccessible::TextSelectionChanged;
}

// A window inside the frame says it has the focus when a control in it takes the focus: that is no news when the
// focus was in it already.
bool isRepeatedWindowFocus(const QAccessibleEvent* event) {
    auto* window = qobject_cast<QMdiSubWindow*>(event->object());
    auto* last = qobject_cast<QWidget*>(g_lastFocus.data());
    return window && last && (last == window || window->isAncestorOf(last));
}

void handOnHeld(QObject* focused) {
    const QList<HeldCaret> held = std::exchange(g_held, {});
    for (const HeldCaret& h : held) {
        if (!h.box || h.box != focused)
            continue;
        if (h.type == QAccessible::TextSelectionChanged) {
            QAccessibleTextSelectionEvent selection(focused, h.selectionStart, h.selectionEnd);
            selection.setCursorPosition(h.position);
            toBridge(&selection);
        } else {
            QAccessibleTextCursorEvent caret(focused, h.position);
            toBridge(&caret);
        }
    }
}

// The focus event follows the caret's in the same call that moves the focus. When the loop turns without it, the box
// had the focus before the guard saw any event (a reader started while the focus was there): its caret news goes on
// now, and from then on as it comes.
void handOnHeldWithoutFocusEvent() {
    QObject* focused = QApplication::focusWidget();
    if (g_held.isEmpty() || g_held.constLast().box != focused) {
        g_held.clear();
        return;
    }
    g_lastFocus = focused;
    handOnHeld(focused);
}

void guard(QAccessibleEvent* event) {
    QObject* object = event->object();
    auto* box = qobject_cast<QLineEdit*>(object);

    if (box && isCaretEvent(event) && box == QApplication::focusWidget() && g_lastFocus != object) {
        // The box is taking the focus and says so only after this: a reader would take the caret for the focus
        // and then not announce the box.
        auto* caret = static_cast<QAccessibleTextCursorEvent*>(event);
        HeldCaret held{object, event->type(), caret->cursorPosition()};
        if (event->type() == QAccessible::TextSelectionChanged) {
            auto* selection = static_cast<QAccessibleTextSelectionEvent*>(event);
            held.selectionStart = selection->selectionStart();
            held.selectionEnd = selection->selectionEnd();
        }
        if (g_held.isEmpty())
            QTimer::singleShot(0, qApp, &handOnHeldWithoutFocusEvent);
        else if (g_held.size() >= maxHeld)
            g_held.removeFirst();
        g_held.append(held);
        return;
    }
    if (event->type() == QAccessible::Focus && isRepeatedWindowFocus(event))
        return;
    if (box && isCaretEvent(event) && box != QApplication::focusWidget())
        return; // a box without the focus (the one just left drops its selection and goes back to its start): no
                // news, and a reader would read it out

    if (box && hidesText(box))
        forwardHidden(event, box);
    else
        toBridge(event);

    if (event->type() == QAccessible::Focus) {
        g_lastFocus = object;
        handOnHeld(object);
    }
}

} // namespace

void installAccessibility() {
    static const bool factory = [] {
        QAccessible::installFactory(&LineEditAccessible::create);
        return true;
    }();
    Q_UNUSED(factory);
    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(&guard);
    if (before == &guard)
        return;
    // Put in front of another handler: what the guard knew of the focus may be out of date.
    g_next = before;
    g_lastFocus = nullptr;
    g_held.clear();
}
